#pragma once
// Printing receipts, payments, notices and journal vouchers as tools pages (tools/Page.h).
//
// Receipts and payments have three forms, chosen on their screens ("طباعة على"):
//   - PrePrinted: the voucher stationery (8.5 x 5.5 inches) carries the captions; the print puts
//     the voucher's type, the party caption and the values in their places. A PDF file, which has
//     no stationery under it, gets the blank form's captions (it rides along as pdfFile).
//   - Blank: the same page on plain paper, with the captions and their English twins.
//   - A4: plain A4 with the firm's heading and the signature captions; a payment's A4 form lists
//     the accounts paid.
// The page's top and left margins are the user's voucher margins (REPINFO RVTMAR, RVLMAR).
//
//   auto r = accounting::loadPrintedReceipt(session, 12);          // nullopt: no such receipt
//   tools::Document doc = accounting::layoutReceipt(session, *r, accounting::VoucherForm::A4);
//   tools::ReportRenderer::writePdf(doc, "/tmp/r12.pdf");
//
// Needs a QGuiApplication (fonts).
#include "accounting/Journal.h"
#include "accounting/Notices.h"
#include "accounting/Vouchers.h"
#include "documents/InvoicePrint.h" // Output
#include "tools/Page.h"
#include <QStringList>
#include <optional>

namespace kv::core { struct Session; }

namespace kv::accounting {

enum class VoucherForm { PrePrinted = 0, Blank = 1, A4 = 2 };

// The form of the screens' selector index as the last-user file keeps it ("0", "1", "2");
// anything else is the pre-printed form.
VoucherForm voucherFormAt(const QString& index);
// The command line's names: "preprinted", "blank", "a4"; nullopt for others.
std::optional<VoucherForm> voucherFormNamed(const QString& name);

struct PrintedReceipt {
    Receipt receipt;
    QString accountName; // of the paying account
};
struct PrintedPayment {
    Payment payment;
    QString payerName;       // of the paying account
    QStringList lineNames;   // per line, its account's name
};
struct PrintedNotice {
    Notice notice;
    QString accountName;
};
struct PrintedJournalVoucher {
    int number = 0;
    QList<JournalLine> lines;
    QStringList names;       // per line, its account's name
    core::Money totalDr() const;
    core::Money totalCr() const;
};

std::optional<PrintedReceipt> loadPrintedReceipt(const core::Session& s, int number);
std::optional<PrintedPayment> loadPrintedPayment(const core::Session& s, int number);
std::optional<PrintedNotice> loadPrintedNotice(const core::Session& s, int number);
std::optional<PrintedJournalVoucher> loadPrintedJournalVoucher(const core::Session& s, int number);

tools::Document layoutReceipt(const core::Session& s, const PrintedReceipt& r, VoucherForm form,
                              documents::Output out = documents::Output::Paper);
// The pre-printed and blank forms show one account: the line `currentLine` (the lines grid's
// current row), with the credit side's description and the voucher's whole amount.
tools::Document layoutPayment(const core::Session& s, const PrintedPayment& p, VoucherForm form, int currentLine = 0,
                              documents::Output out = documents::Output::Paper);
// Portrait A4; the firm's heading only in a PDF file (paper is the firm's letterhead).
tools::Document layoutNotice(const core::Session& s, const PrintedNotice& n,
                             documents::Output out = documents::Output::Paper);
// A4 list of the voucher's lines with the debit and credit totals.
tools::Document layoutJournalVoucher(const core::Session& s, const PrintedJournalVoucher& v);

namespace text {
inline QString receiptTitle() { return QStringLiteral("ســنـد قـبـض"); }
inline QString paymentTitle() { return QStringLiteral("ســنـد صــرف"); }
inline QString paymentA4Title() { return QStringLiteral("ســــنــد صـــــرف"); }
inline QString noticeTitle() { return QStringLiteral("إشـــعـار قــيــــــــــد"); }
inline QString journalTitle() { return QStringLiteral("قـيـد يـومـيـة"); }
} // namespace text

} // namespace kv::accounting
