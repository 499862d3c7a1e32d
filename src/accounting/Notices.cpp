/*
 * Enters, checks, saves and deletes debit and credit notices. A NoticeEntry holds the notice being
 * typed, starting from the session's provisional number, default date and user, and checkSave runs
 * its checks in a fixed order, ending with the account lookup. NoticeWriter then inserts the
 * notice under the number the save hands it and adds its DR and CR to the account's running
 * totals, both inside the caller's transaction. voidDocument reads the row, takes the same amounts
 * out again and deletes it. amountsSaved is applied both by the entry's checks and again by the
 * writer.
 */
#include "accounting/Notices.h"
#include "core/Services.h"
#include "core/Session.h"
#include "db/Connection.h"
#include "documents/Fields.h"
#include "masters/AccountTotals.h"
#include "masters/Accounts.h"
#include <stdexcept>

namespace kv::accounting {

using core::Money;
using documents::Outcome;

NoticeEntry::NoticeEntry(const core::Session& s) : s_(s)
{
    notice.NOTENO = s.cvNoteNo + 1;
    notice.TRDATE = core::defaultDocumentDate(const_cast<core::Session&>(s));
    notice.USERID = s.UNM;
}

// A debit or a credit, neither below 0, and not the same on both sides: equal sides would change
// the account's balance by nothing while both of its totals grow.
bool amountsSaved(const Notice& n)
{
    // Worked cases: DR 100 and CR 0 pass; DR 0 and CR 0 fail because the sum is zero; DR 50 and CR
    // 50 fail as equal; any negative side fails.
    return n.DR >= Money() && n.CR >= Money() && !(n.DR + n.CR).isZero() && n.DR != n.CR;
}

Outcome NoticeEntry::selectAccount(const QString& acctNo)
{
    const QString no = acctNo.trimmed();
    // A blank number is not looked up at all, so it also ends in mNoAct.
    const auto a = no.isEmpty() ? std::nullopt : masters::AccountRepository(s_).find(no);
    if (!a) return Outcome::stop(s_.msg.mNoAct, QStringLiteral("ACCTNO"));
    // The stored account number is taken from the record found, trimmed, rather than from what was
    // typed.
    notice.ACCTNO = a->ACCTNO.trimmed();
    return Outcome::pass();
}

Outcome NoticeEntry::checkSave()
{
    // The checks stop at the first failure and name the field to return to, so their order decides
    // which message the user sees.
    if (notice.ACCTNO.trimmed().isEmpty()) return Outcome::stop(text::enterAccount(), QStringLiteral("ACCTNO"));
    if (notice.NOTENO <= 0) return Outcome::stop(text::enterNoticeNumber(), QStringLiteral("NOTENO"));
    if (!amountsSaved(notice)) return Outcome::stop(text::enterAmount(), QStringLiteral("DR"));
    // The year is compared with CurrYr as an integer; a CurrYr that does not parse gives 0, and
    // then every date is refused.
    if (!notice.TRDATE.isValid() || notice.TRDATE.year() != s_.CurrYr.trimmed().toInt())
        return Outcome::stop(s_.msg.mWInYr, QStringLiteral("TRDATE"));
    // Runs the account lookup last, so an account deleted since it was picked still stops the
    // save.
    return selectAccount(notice.ACCTNO);
}

NoticeWriter::NoticeWriter(const core::Session& s, const NoticeEntry& entry) : s_(s), entry_(&entry) {}
NoticeWriter::NoticeWriter(const core::Session& s) : s_(s) {}

// The earlier design stored the notice and changed the account in transactions of their own, and
// a notice whose account was not on file was saved without effect. Here both commit together, and
// such a notice is refused.
void NoticeWriter::write(db::Transaction& tr, int number)
{
    // A writer built with the session alone has no entry, so it can only void.
    if (!entry_) throw std::logic_error("nothing to write");
    const Notice& n = entry_->notice;
    // Checked again because write can be reached without checkSave having been run.
    if (!amountsSaved(n)) throw std::runtime_error(text::enterAmount().toStdString());
    tr.execute(QStringLiteral("insert into NOTICE (NOTENO, TRDATE, ACCTNO, DR, CR, DESCR, OBAL, USERID)"
                              " values (:N, :D, :A, :DR, :CR, :T, :O, :U)"),
               {{"N", db::toValue(number)},
                {"D", db::toValue(n.TRDATE)},
                {"A", n.ACCTNO.trimmed()},
                {"DR", n.DR.toDecimal()},
                {"CR", n.CR.toDecimal()},
                {"T", documents::textOrNull(n.DESCR.left(40))},
                {"O", n.OBAL == 1 ? db::toValue(1) : db::Value(db::Null{})},
                {"U", documents::textOrNull(s_.UNM.left(12))}});
    // A false result means the account is not on file; throwing leaves the inserted row
    // uncommitted with the rest of the caller's transaction.
    if (!masters::addToAccountTotals(tr, n.ACCTNO, n.DR, n.CR)) throw std::runtime_error(s_.msg.mNoAct.toStdString());
}

void NoticeWriter::voidDocument(db::Transaction& tr, int number)
{
    db::Query q(tr, QStringLiteral("select ACCTNO, DR, CR, OBAL from NOTICE where NOTENO = :N with lock"));
    q.bind(QStringLiteral("N"), number).execute();
    if (!q.next()) throw std::runtime_error(s_.msg.mNoEnt.toStdString());
    const QString acctNo = q.text(QStringLiteral("ACCTNO")).trimmed();
    const Money dr = Money::fromDecimal(q.decimal(QStringLiteral("DR"), 2));
    const Money cr = Money::fromDecimal(q.decimal(QStringLiteral("CR"), 2));
    // The OBAL flag is read before anything is changed, so an opening balance is refused without
    // touching totals.
    const bool opening = q.integer(QStringLiteral("OBAL")) == 1;
    while (q.next()) {}
    if (opening) throw std::runtime_error(text::openingBalanceKept().toStdString());
    // Negated amounts undo what write added. A row with no account changes no totals but is still
    // deleted.
    if (!acctNo.isEmpty()) masters::addToAccountTotals(tr, acctNo, -dr, -cr);
    tr.execute(QStringLiteral("delete from NOTICE where NOTENO = :N"), {{"N", db::toValue(number)}});
}

std::optional<Notice> loadNotice(db::Transaction& tr, int number)
{
    db::Query q(tr, QStringLiteral("select * from NOTICE where NOTENO = :N"));
    q.bind(QStringLiteral("N"), number).execute();
    if (!q.next()) return std::nullopt;
    Notice n;
    n.NOTENO = number;
    n.TRDATE = q.date(QStringLiteral("TRDATE"));
    n.ACCTNO = q.text(QStringLiteral("ACCTNO")).trimmed();
    n.DR = Money::fromDecimal(q.decimal(QStringLiteral("DR"), 2));
    n.CR = Money::fromDecimal(q.decimal(QStringLiteral("CR"), 2));
    n.DESCR = q.text(QStringLiteral("DESCR"));
    n.OBAL = int(q.integer(QStringLiteral("OBAL")));
    n.USERID = q.text(QStringLiteral("USERID")).trimmed();
    // Drains any further rows, so the query is finished before the notice is returned.
    while (q.next()) {}
    return n;
}

} // namespace kv::accounting
