#include "accounting/Journal.h"
#include "db/Batch.h"
#include "db/Connection.h"
#include "masters/AccountTotals.h"
#include <QMap>
#include <QSet>
#include <algorithm>
#include <stdexcept>

namespace kv::accounting {

using core::Money;

namespace {

bool voucherExists(db::Transaction& tr, int number)
{
    return !std::holds_alternative<db::Null>(
        db::scalar(tr, QStringLiteral("select first 1 LNO from TRANS where TRNO = :N"), {{"N", db::toValue(number)}}));
}

std::int64_t moveGenerator(db::Transaction& tr, std::int64_t by)
{
    return db::toInteger(db::scalar(tr, QStringLiteral("select gen_id(TRNO_GEN, %1) from RDB$DATABASE").arg(by)));
}

// The sums each account receives from the lines, by account number in order: the same accounts
// are always changed in the same order.
QMap<QString, masters::TotalsDelta> sumsByAccount(const QList<JournalEntry>& lines, int sign)
{
    QMap<QString, masters::TotalsDelta> sums;
    for (const JournalEntry& l : lines) {
        masters::TotalsDelta& d = sums[l.ACCTNO.trimmed()];
        d.dr += sign > 0 ? l.DR : -l.DR;
        d.cr += sign > 0 ? l.CR : -l.CR;
    }
    return sums;
}

} // namespace

// The number reserveJournalNumber(tr, 0) takes, found the same way: the number after the last
// one issued, never below 2, passing over vouchers on file.
int proposedJournalNumber(db::Transaction& tr)
{
    int n = int(std::max<std::int64_t>(moveGenerator(tr, 0) + 1, kFirstJournalNumber));
    while (voucherExists(tr, n)) ++n;
    return n;
}

int reserveJournalNumber(db::Transaction& tr, int typed)
{
    if (typed != 0) {
        if (typed < kFirstJournalNumber) throw std::runtime_error(text::badJournalNumber().toStdString());
        if (voucherExists(tr, typed)) throw std::runtime_error(text::journalNumberTaken().toStdString());
        // The automatic numbers go on after the highest typed one.
        const std::int64_t issued = moveGenerator(tr, 0);
        if (typed > issued) moveGenerator(tr, typed - issued);
        return typed;
    }
    std::int64_t n = moveGenerator(tr, 1);
    if (n < kFirstJournalNumber) n = moveGenerator(tr, kFirstJournalNumber - n);
    // A voucher typed under a number the generator had not reached yet is passed over.
    while (voucherExists(tr, int(n))) n = moveGenerator(tr, 1);
    return int(n);
}

QString checkJournalVoucher(db::Transaction& tr, const QList<JournalEntry>& lines)
{
    if (lines.isEmpty()) return text::emptyVoucher();
    QSet<QString> known;
    db::Query account(tr, QStringLiteral("select ACCTNO from ACCT where ACCTNO = :A"));
    Money dr, cr;
    for (const JournalEntry& l : lines) {
        const QString no = l.ACCTNO.trimmed();
        if (!known.contains(no)) {
            account.bind(QStringLiteral("A"), no).execute();
            const bool found = account.next();
            while (account.next()) {}
            if (!found) return text::accountNotFound();
            known.insert(no);
        }
        if (l.DR < Money() || l.CR < Money() || (l.DR > Money() && l.CR > Money())) return text::badLineAmount();
        dr += l.DR;
        cr += l.CR;
    }
    if ((dr + cr).isZero()) return text::emptyVoucher();
    if (dr != cr) return text::unbalancedVoucher();
    return {};
}

void writeJournalVoucher(db::Transaction& tr, int number, const QDate& date, const QList<JournalEntry>& lines,
                         const QString& user)
{
    if (const QString why = checkJournalVoucher(tr, lines); !why.isEmpty()) throw std::runtime_error(why.toStdString());
    db::Batch batch(tr);
    int lno = 0;
    for (const JournalEntry& l : lines)
        batch.add(QStringLiteral("insert into TRANS (TRNO, LNO, TRDATE, ACCTNO, ACCTTYPE, DR, CR, DESC1, DESC2, SALRID, MNTH,"
                                 " CENTNO, MCLNT, USERID, LOCKED) select :N, :L, :D, a.ACCTNO, a.ACCTTYPE, :DR, :CR, :D1, :D2,"
                                 " a.SALRID, 0, :C, a.MCLNT, :U, 'P' from ACCT a where a.ACCTNO = :A"),
                  {{QStringLiteral("N"), db::toValue(number)},
                   {QStringLiteral("L"), db::toValue(++lno)},
                   {QStringLiteral("D"), db::toValue(date)},
                   {QStringLiteral("DR"), l.DR.toDecimal()},
                   {QStringLiteral("CR"), l.CR.toDecimal()},
                   {QStringLiteral("D1"), l.DESC1.left(85)},
                   {QStringLiteral("D2"), l.DESC2.left(40)},
                   {QStringLiteral("C"), db::toValue(l.CENTNO)},
                   {QStringLiteral("U"), user.left(12)},
                   {QStringLiteral("A"), l.ACCTNO.trimmed()}});
    batch.flush();
    const QMap<QString, masters::TotalsDelta> sums = sumsByAccount(lines, +1);
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) masters::addToAccountTotals(tr, it.key(), it.value());
}

QList<JournalLine> loadJournalVoucher(db::Transaction& tr, int number)
{
    QList<JournalLine> out;
    db::Query q(tr, QStringLiteral("select * from TRANS where TRNO = :N order by LNO"));
    q.bind(QStringLiteral("N"), number).execute();
    while (q.next()) {
        JournalLine l;
        const auto money = [&](const char* c) { return Money::fromDecimal(q.decimal(QLatin1String(c), 2)); };
        l.TRNO = number;
        l.LNO = int(q.integer(QStringLiteral("LNO")));
        l.TRDATE = q.date(QStringLiteral("TRDATE"));
        l.ACCTNO = q.text(QStringLiteral("ACCTNO")).trimmed();
        l.ACCTTYPE = q.text(QStringLiteral("ACCTTYPE")).trimmed();
        l.DR = money("DR");
        l.CR = money("CR");
        l.DESC1 = q.text(QStringLiteral("DESC1"));
        l.DESC2 = q.text(QStringLiteral("DESC2"));
        l.SALRID = q.text(QStringLiteral("SALRID")).trimmed();
        l.MNTH = int(q.integer(QStringLiteral("MNTH")));
        l.CENTNO = int(q.integer(QStringLiteral("CENTNO")));
        l.MCLNT = int(q.integer(QStringLiteral("MCLNT")));
        l.USERID = q.text(QStringLiteral("USERID")).trimmed();
        l.LOCKED = q.text(QStringLiteral("LOCKED")).trimmed();
        out.append(l);
    }
    return out;
}

// The earlier design took each line out of its account in a transaction of its own and then
// deleted the lines: a failure half way left accounts changed for lines still on file. It also
// took only one side of a line out. Here both sides of every line go with the lines, together.
void deleteJournalVoucher(db::Transaction& tr, int number)
{
    // The lines are read with a lock, so that a second workstation deleting the same voucher
    // waits its turn (busy) instead of taking the amounts out twice.
    QList<JournalEntry> lines;
    db::Query q(tr, QStringLiteral("select ACCTNO, DR, CR, LOCKED from TRANS where TRNO = :N order by LNO with lock"));
    q.bind(QStringLiteral("N"), number).execute();
    bool locked = false;
    while (q.next()) {
        JournalEntry l;
        l.ACCTNO = q.text(QStringLiteral("ACCTNO")).trimmed();
        l.DR = Money::fromDecimal(q.decimal(QStringLiteral("DR"), 2));
        l.CR = Money::fromDecimal(q.decimal(QStringLiteral("CR"), 2));
        locked = locked || q.text(QStringLiteral("LOCKED")).trimmed() == QLatin1String("T");
        lines.append(l);
    }
    if (lines.isEmpty()) throw std::runtime_error(text::noRecords().toStdString());
    if (locked) throw std::runtime_error(text::voucherLocked().toStdString());
    const QMap<QString, masters::TotalsDelta> sums = sumsByAccount(lines, -1);
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        if (!it.key().isEmpty()) masters::addToAccountTotals(tr, it.key(), it.value());
    tr.execute(QStringLiteral("delete from TRANS where TRNO = :N"), {{"N", db::toValue(number)}});
}

std::optional<int> toggleCollectionMark(db::Transaction& tr, int number, int lno)
{
    db::Query q(tr, QStringLiteral("select CR, SALRID, MNTH from TRANS where TRNO = :N and LNO = :L with lock"));
    q.bind(QStringLiteral("N"), number).bind(QStringLiteral("L"), lno).execute();
    if (!q.next()) return std::nullopt;
    const Money cr = Money::fromDecimal(q.decimal(QStringLiteral("CR"), 2));
    const bool salesman = !q.text(QStringLiteral("SALRID")).trimmed().isEmpty();
    const int mark = int(q.integer(QStringLiteral("MNTH")));
    while (q.next()) {}
    if (cr.isZero() || !salesman) return std::nullopt;
    const int next = mark == 0 || mark == 14 ? 13 : 14;
    tr.execute(QStringLiteral("update TRANS set MNTH = :M where TRNO = :N and LNO = :L"),
               {{"M", db::toValue(next)}, {"N", db::toValue(number)}, {"L", db::toValue(lno)}});
    return next;
}

} // namespace kv::accounting
