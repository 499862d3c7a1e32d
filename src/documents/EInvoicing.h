#pragma once
// Sales invoices and return vouchers as signed electronic documents, once the firm's signing unit
// is set up (einvoice/Store.h): the writer of each kind signs its document in the save's own
// transaction, which then also spans the system database. What is signed is read back from the
// rows just written, so the XML says exactly what the books hold.
//
// The VAT of a signed document follows one rule, the electronic invoice's: each VAT category's
// amount is its taxable amount × rate, rounded once (vatByCategory). The models book that figure
// as VTAX while signing is on, so an invoice never carries two VAT totals.
//
// A signed document is final: it is never voided, re-entered, repaired or given a buyer VAT
// number afterwards (a return voucher is the correction); documents saved before signing was
// switched on keep their old ways.
#include "core/Money.h"
#include <QList>
#include <QString>
#include <optional>

namespace kv::core { struct Session; }
namespace kv::db {
class Connection;
class Transaction;
} // namespace kv::db

namespace kv::documents {

// Whether documents are signed now: the unit has a certificate and phase 2 is on. False without a
// system database or before its upgrade.
bool signsDocuments(const core::Session& s);

// The kinds as the signed documents' table names them.
inline QString salesKind() { return QStringLiteral("sales"); }
inline QString returnKind() { return QStringLiteral("return"); }

// Signs the document just written under `number` in `year` (the open year's part of the save's
// transaction) and records it in `main` (its part on the system database), taking the chain's
// next counter. Throws std::runtime_error naming what is missing (the firm's or the buyer's
// address, a VAT number, an exemption reason) so that the save is refused as a whole.
void signSalesInvoice(const core::Session& s, db::Transaction& year, db::Transaction& main, int number);
void signReturnVoucher(const core::Session& s, db::Transaction& year, db::Transaction& main, int number);

// The state of a document's electronic copy (PENDING, REPORTED, CLEARED, WARNINGS, REJECTED), or
// nothing when it was not signed.
std::optional<QString> signedState(const core::Session& s, const QString& kind, int number);
// The QR of a signed document (its phase-2 TLV), or nothing.
std::optional<QString> signedQr(const core::Session& s, const QString& kind, int number);

// Why a signed document may not be printed yet: a standard (B2B) one is handed over only once the
// authority cleared it. Empty: it may be printed (simplified, cleared, or not signed at all).
QString printRefusal(const core::Session& s, const QString& kind, int number);

// Sends one signed document now (clearance for a standard one, report for a simplified one) and
// returns its state afterwards; the authority's messages, or why it could not be sent, in `message`.
// Nothing when the document was not signed.
std::optional<QString> sendNow(const core::Session& s, const QString& kind, int number, QString* message = nullptr,
                               int timeoutMs = 20000);

// The screens' words for a state.
QString stateText(const QString& state);

// VAT by category: the lines' taxable amounts summed per rate, each sum × rate / 100 rounded once.
struct TaxableLine {
    core::Money amount;
    core::Money rate;
};
core::Money vatByCategory(const QList<TaxableLine>& lines);

namespace text {
// A signed document is corrected by a return voucher, never changed.
inline QString signedIsFinal()
{
    return QStringLiteral("هذه الفاتورة إلكترونية موقعة ولا يجوز إلغاؤها أو تعديلها؛ صححها بسند مرتجع");
}
inline QString notIssued() { return QStringLiteral("تعذر إصدار الفاتورة الإلكترونية: "); }
inline QString notCleared()
{
    return QStringLiteral("لم تعتمد الهيئة الفاتورة الضريبية بعد؛ لا تطبع قبل اعتمادها");
}
inline QString returnNeedsInvoice()
{
    return QStringLiteral("أدخل رقم الفاتورة المرتجعة في الرقم المرجعي");
}
} // namespace text

} // namespace kv::documents
