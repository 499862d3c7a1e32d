#pragma once
// Debit and credit notices: an amount charged or credited to one account outside any document,
// which changes the account's running totals at once (not through the journal). The notice and
// its account's totals are saved, and deleted, together (documents/Workflow.h, noticeKind()).
//
//   accounting::NoticeEntry e(session);                  // as Insert starts it
//   e.selectAccount("120004");
//   e.notice.DR = Money::fromInt(100);
//   if (auto c = e.checkSave(); !c.ok) ...
//   accounting::NoticeWriter w(session, e);
//   flow.save(w);
#include "core/Money.h"
#include "documents/DocumentWriter.h"
#include "documents/SalesInvoice.h" // Outcome
#include <QDate>
#include <QString>
#include <optional>

namespace kv::core { struct Session; }
namespace kv::db { class Transaction; }

namespace kv::accounting {

struct Notice {
    int NOTENO = 0;
    QDate TRDATE;
    QString ACCTNO;
    core::Money DR, CR;
    QString DESCR;
    int OBAL = 0;        // 1: an opening balance written by the new year
    QString USERID;
};

class NoticeEntry {
public:
    // As Insert starts it: provisional number cvNoteNo + 1, the default date, the user.
    explicit NoticeEntry(const core::Session& s);
    Notice notice;

    // Leaving the account field: mNoAct when it is not on file.
    documents::Outcome selectAccount(const QString& acctNo);
    // The save checks in order: an account ("أدخل رقم الحساب"), a number ("أدخل رقم الاشعار"),
    // an amount on either side, none below 0 and not the same on both ("أدخل المبلغ"), the date
    // in the open year (mWInYr), the account on file (mNoAct: a notice that would change no
    // account is refused).
    documents::Outcome checkSave();

private:
    const core::Session& s_;
};

// Writes a checked notice and adds its DR and CR to its account's totals; voiding deletes the
// notice (in both numbering modes) and takes them out again, the row read with a lock so that two
// workstations deleting one notice take it out once. An opening-balance notice is not deleted.
class NoticeWriter : public documents::DocumentWriter {
public:
    NoticeWriter(const core::Session& s, const NoticeEntry& entry);
    explicit NoticeWriter(const core::Session& s);
    void write(db::Transaction& tr, int number) override;
    void voidDocument(db::Transaction& tr, int number) override;

private:
    const core::Session& s_;
    const NoticeEntry* entry_ = nullptr;
};

std::optional<Notice> loadNotice(db::Transaction& tr, int number);

// Whether a notice's amounts may be saved: a debit or a credit, neither below 0, the two not
// equal. The writer checks it again.
bool amountsSaved(const Notice& n);

namespace text {
inline QString enterAccount() { return QStringLiteral("أدخل رقم الحساب"); }
inline QString enterNoticeNumber() { return QStringLiteral("أدخل رقم الاشعار"); }
inline QString enterAmount() { return QStringLiteral("أدخل المبلغ"); }
inline QString noticeNotFound() { return QStringLiteral("إشعار القيد غير موجود"); }
inline QString openingBalanceKept() { return QStringLiteral("لا يمكن إلغاء الرصيد الافتتاحي."); }
} // namespace text

} // namespace kv::accounting
