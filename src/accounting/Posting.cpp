/*
 * Lists one day's receipts (RECPT) or payments (PAID and its PAIDD lines), builds the balancing
 * journal lines for the unposted ones, and marks every voucher with a bad line as left out.
 * postDay lists the day again inside one transaction and compares it with the caller's listing. If
 * they match, it writes the journal voucher and stamps POSTED on each expected voucher, so that
 * the lines and the stamps commit together. postAllUnposted runs listDay and then postDay for each
 * date and kind that unpostedVouchers returns. unpostVoucher deletes a journal voucher and clears
 * the POSTED stamps that carry its number. DayListing's lines and lineVouchers are parallel lists,
 * and every helper here indexes them together.
 */
#include "accounting/Posting.h"
#include "core/Session.h"
#include "db/Connection.h"
#include "documents/Workflow.h"
#include <QMap>
#include <stdexcept>

namespace kv::accounting {

using core::Money;

namespace {

// Every amount column is read through this one helper, so receipts, payments and PAIDD lines all
// pass q.decimal with the same argument 2 before becoming Money.
Money moneyOf(const db::Query& q, const char* column) { return Money::fromDecimal(q.decimal(QLatin1String(column), 2)); }

void listReceipts(db::Transaction& tr, DayListing& d)
{
    // Only receipts of the date with CR above 0 are read. The left join keeps a receipt whose
    // ACCTNO has no ACCT row, giving it an empty name, and findBadLines then reports that account.
    db::Query q(tr, QStringLiteral("select r.RVNO, r.CR, r.ACCTNO, r.ACCTNO2, r.DESCR, r.DESC2, r.CENTNO, r.POSTED, a.ACCTNAME"
                                   " from RECPT r left join ACCT a on a.ACCTNO = r.ACCTNO"
                                   " where r.TRDATE = :D and r.CR > 0 order by r.RVNO"));
    q.bind(QStringLiteral("D"), d.date).execute();
    while (q.next()) {
        ListedVoucher v;
        v.number = int(q.integer(QStringLiteral("RVNO")));
        v.amount = moneyOf(q, "CR");
        v.acctNo = q.text(QStringLiteral("ACCTNO")).trimmed();
        v.acctName = q.text(QStringLiteral("ACCTNAME")).trimmed();
        v.descr = q.text(QStringLiteral("DESCR")).trimmed();
        v.posted = int(q.integer(QStringLiteral("POSTED")));
        d.vouchers.append(v);
        // Posted receipts still appear in vouchers for the grid but produce no journal lines, so
        // lines and lineVouchers hold only the unposted ones.
        if (v.posted != 0) continue;
        const QString no = QString::number(v.number);
        JournalEntry debit;
        debit.ACCTNO = q.text(QStringLiteral("ACCTNO2")).trimmed();
        debit.DR = v.amount;
        // Each receipt gives exactly two lines for the full CR: a debit on ACCTNO2 and a credit on
        // ACCTNO. For example, receipt 17 for 250.00 gives DR 250.00 and CR 250.00, both with
        // DESC2 "17", and appends 17, 17 to lineVouchers. left(75) trims only the description,
        // before the mark and number are added.
        debit.DESC1 = q.text(QStringLiteral("DESC2")).left(75) + text::receiptMark() + no;
        debit.DESC2 = no;
        debit.CENTNO = int(q.integer(QStringLiteral("CENTNO")));
        JournalEntry credit;
        credit.ACCTNO = v.acctNo;
        credit.CR = v.amount;
        credit.DESC1 = q.text(QStringLiteral("DESCR")).left(75) + text::receiptMark() + no;
        credit.DESC2 = no;
        // Appending to lines and lineVouchers in the same step keeps index i of one matched to
        // index i of the other; findBadLines and linesToPost rely on that.
        d.lines << debit << credit;
        d.lineVouchers << v.number << v.number;
        // total includes every unposted receipt, including those findBadLines later leaves out;
        // totalToPost is the figure without them.
        d.total += v.amount;
    }
}

void listPayments(db::Transaction& tr, DayListing& d)
{
    db::Query q(tr, QStringLiteral("select p.PVNO, p.DR, p.ACCTNO2, p.DESC2, p.POSTED, a.ACCTNAME"
                                   " from PAID p left join ACCT a on a.ACCTNO = p.ACCTNO2"
                                   " where p.TRDATE = :D and p.DR > 0 order by p.PVNO"));
    q.bind(QStringLiteral("D"), d.date).execute();
    // The unposted payments are collected first, and their PAIDD lines are read only after the
    // header query has been read to its end.
    QList<ListedVoucher> unposted;
    while (q.next()) {
        ListedVoucher v;
        v.number = int(q.integer(QStringLiteral("PVNO")));
        v.amount = moneyOf(q, "DR");
        v.acctNo = q.text(QStringLiteral("ACCTNO2")).trimmed();
        v.acctName = q.text(QStringLiteral("ACCTNAME")).trimmed();
        v.descr = q.text(QStringLiteral("DESC2")).trimmed();
        v.posted = int(q.integer(QStringLiteral("POSTED")));
        d.vouchers.append(v);
        if (v.posted == 0) unposted.append(v);
    }
    // One date suffix serves every payment of the listing, since all of them share d.date.
    const QString on = QStringLiteral(" في ") + d.date.toString(QStringLiteral("yyyy/MM/dd"));
    // The detail query is prepared once and bound again for each payment number.
    db::Query l(tr, QStringLiteral("select ACCTNO, DR, DESCR, CENTNO from PAIDD where PVNO = :N order by LNO"));
    for (const ListedVoucher& v : unposted) {
        const QString suffix = QStringLiteral(". ") + text::paymentMark() + QString::number(v.number) + on;
        l.bind(QStringLiteral("N"), v.number).execute();
        // Each PAIDD line becomes one debit, and the payment's DR becomes one credit on ACCTNO2
        // after them. For example, payment 8 with lines of 100.00 and 50.00 yields debits 100.00
        // and 50.00, then a credit of its DR, and appends 8, 8, 8 to lineVouchers.
        while (l.next()) {
            JournalEntry debit;
            debit.ACCTNO = l.text(QStringLiteral("ACCTNO")).trimmed();
            debit.DR = moneyOf(l, "DR");
            debit.DESC1 = l.text(QStringLiteral("DESCR")).trimmed() + suffix;
            debit.CENTNO = int(l.integer(QStringLiteral("CENTNO")));
            d.lines << debit;
            d.lineVouchers << v.number;
        }
        JournalEntry credit;
        credit.ACCTNO = v.acctNo;
        credit.CR = v.amount;
        credit.DESC1 = v.descr + suffix;
        // Only the credit line carries the payment number in DESC2; the debit lines carry it only
        // inside DESC1's suffix.
        credit.DESC2 = QString::number(v.number);
        d.lines << credit;
        d.lineVouchers << v.number;
        d.total += v.amount;
    }
}

// The lines' checks, in line order: the account on file first, then no amount below 0. The
// voucher of a bad line is left out whole.
void findBadLines(db::Transaction& tr, DayListing& d)
{
    // onFile caches the answer per trimmed account number, so each account is queried at most once
    // per listing. An empty number is never queried and counts as not on file.
    QMap<QString, bool> onFile;
    db::Query account(tr, QStringLiteral("select ACCTNO from ACCT where ACCTNO = :A"));
    for (int i = 0; i < d.lines.size(); ++i) {
        const JournalEntry& l = d.lines[i];
        const QString no = l.ACCTNO.trimmed();
        auto known = onFile.find(no);
        if (known == onFile.end()) {
            bool found = false;
            if (!no.isEmpty()) {
                account.bind(QStringLiteral("A"), no).execute();
                found = account.next();
                // Any rows after the first are read out, which leaves the query at its end before
                // it is bound for the next account.
                while (account.next()) {}
            }
            known = onFile.insert(no, found);
        }
        QString why;
        // The account is checked first, so a line with both a missing account and a negative
        // amount is reported once, as a missing account.
        if (!*known) why = text::accountNotFound();
        else if (l.DR < Money() || l.CR < Money()) why = text::badLineAmount();
        if (why.isEmpty()) continue;
        // lineVouchers.value(i) yields 0 if the parallel list were shorter than lines.
        const int voucher = d.lineVouchers.value(i);
        d.badLines.append({i, voucher, why});
        // A voucher with several bad lines gets one badLines entry per line but only one leftOut
        // entry, kept in the order of its first bad line.
        if (!d.leftOut.contains(voucher)) d.leftOut.append(voucher);
    }
}

// The unposted vouchers of a listing, as (number, amount) pairs: what a posting must still find.
QList<QPair<int, Money>> unpostedOf(const DayListing& d)
{
    // The list is built from vouchers, not from lines, so a left-out voucher is still counted
    // here. postDay compares exactly these pairs to detect a changed day.
    QList<QPair<int, Money>> out;
    for (const ListedVoucher& v : d.vouchers)
        if (v.posted == 0) out.append({v.number, v.amount});
    return out;
}

// The unposted vouchers a posting stamps: those left out stay unposted.
QList<QPair<int, Money>> toPostOf(const DayListing& d)
{
    QList<QPair<int, Money>> out;
    for (const auto& v : unpostedOf(d))
        if (!d.leftOut.contains(v.first)) out.append(v);
    return out;
}

} // namespace

int DayListing::unpostedCount() const { return int(unpostedOf(*this).size()); }

int DayListing::toPostCount() const { return int(toPostOf(*this).size()); }

Money DayListing::totalToPost() const
{
    Money sum;
    for (const auto& v : toPostOf(*this)) sum += v.second;
    return sum;
}

// A line is kept unless the voucher recorded for its index is in leftOut, so a left-out voucher
// loses all of its lines at once.
QList<JournalEntry> DayListing::linesToPost() const
{
    QList<JournalEntry> out;
    for (int i = 0; i < lines.size(); ++i)
        if (!leftOut.contains(lineVouchers.value(i))) out.append(lines[i]);
    return out;
}

DayListing listDay(db::Transaction& tr, PostingKind kind, const QDate& date)
{
    // Any kind other than Receipts is listed as payments. findBadLines must run after the lines
    // exist because it walks them.
    DayListing d;
    d.kind = kind;
    d.date = date;
    if (kind == PostingKind::Receipts) listReceipts(tr, d);
    else listPayments(tr, d);
    findBadLines(tr, d);
    return d;
}

DayListing listDay(const core::Session& s, PostingKind kind, const QDate& date)
{
    db::Transaction tr(*s.MainDB);
    return listDay(tr, kind, date);
}

QDate oldestUnpostedDay(const core::Session& s, PostingKind kind)
{
    db::Transaction tr(*s.MainDB);
    // min(TRDATE) counts a NULL POSTED as unposted and ignores vouchers without an amount. When no
    // row qualifies, the value is not a QDate, get_if gives null, and an invalid date is returned.
    const db::Value v = db::scalar(tr, kind == PostingKind::Receipts
                                           ? QStringLiteral("select min(TRDATE) from RECPT where coalesce(POSTED, 0) = 0 and CR > 0")
                                           : QStringLiteral("select min(TRDATE) from PAID where coalesce(POSTED, 0) = 0 and DR > 0"));
    const auto* d = std::get_if<QDate>(&v);
    return d ? *d : QDate();
}

// The earlier design wrote the lines one commit at a time, then the account totals one account
// at a time, then stamped every unposted voucher of the day, including ones saved after the day
// was listed; two workstations posting one day wrote two journal vouchers. Here the journal
// voucher, the totals and the stamps on exactly the listed vouchers commit together or not at all.
PostResult postDay(core::Session& s, const DayListing& listed, int typedNumber)
{
    PostResult out;
    // This early exit counts unposted vouchers before any are left out, so it fires only when the
    // listing had none at all.
    if (unpostedOf(listed).isEmpty()) {
        out.message = text::nothingToPost();
        return out;
    }
    // The stamps below use the caller's listing, minus left-out vouchers. The re-read inside the
    // transaction has already shown that this listing still matches the database.
    const QList<QPair<int, Money>> expected = toPostOf(listed);
    const bool receipts = listed.kind == PostingKind::Receipts;
    int number = 0;
    // The lambda may run more than once, so number and out.relist are set anew on each attempt.
    // Returning a SaveResult stops with its message, and returning nullopt lets the transaction
    // commit.
    const documents::SaveResult r = documents::inOneTransaction(s, {}, [&](db::Transaction& tr) -> std::optional<documents::SaveResult> {
        const DayListing now = listDay(tr, listed.kind, listed.date);
        // Both sides are (number, amount) pairs in voucher order, plus leftOut. A voucher that was
        // added, deleted or posted elsewhere, a changed amount, or an account that has gone since
        // the listing makes them differ. For example, a listed (17, 250.00) that now reads (17,
        // 260.00) forces a relist.
        if (unpostedOf(now) != unpostedOf(listed) || now.leftOut != listed.leftOut) {
            out.relist = true;
            documents::SaveResult stop;
            stop.message = text::dayChanged();
            return stop;
        }
        // The lines come from the fresh listing, whose unposted vouchers and left-out set were
        // just shown equal to the caller's.
        const QList<JournalEntry> lines = now.linesToPost();
        if (const QString why = checkJournalVoucher(tr, lines); !why.isEmpty()) throw std::runtime_error(why.toStdString());
        // A typedNumber of 0 asks for the automatic number; the duplicate handler below treats the
        // two cases differently.
        number = reserveJournalNumber(tr, typedNumber);
        try {
            writeJournalVoucher(tr, number, listed.date, lines, s.UNM);
        } catch (const db::DbError& e) {
            if (!e.isDuplicate()) throw;
            // Another workstation wrote this number after the check above, committed or not yet: a
            // typed number is taken; an automatic one gives way to the next on the retry.
            if (typedNumber != 0) throw std::runtime_error(text::journalNumberTaken().toStdString());
            throw db::DbError(e.text(), {db::gds::update_conflict}, QStringLiteral("40001"));
        }
        // Each update repeats the voucher number, POSTED = 0 and the listed amount. A voucher
        // posted or changed since the re-read therefore updates no row, and any count other than 1
        // throws, so nothing from this attempt commits, the journal voucher included.
        for (const auto& [voucher, amount] : expected) {
            const int stamped =
                receipts ? tr.update(QStringLiteral("RECPT"), QStringLiteral("POSTED = :T"),
                                     QStringLiteral("RVNO = :N and coalesce(POSTED, 0) = 0 and CR = :A"),
                                     {{"T", db::toValue(number)}, {"N", db::toValue(voucher)}, {"A", amount.toDecimal()}})
                         : tr.update(QStringLiteral("PAID"), QStringLiteral("POSTED = :T"),
                                     QStringLiteral("PVNO = :N and coalesce(POSTED, 0) = 0 and DR = :A"),
                                     {{"T", db::toValue(number)}, {"N", db::toValue(voucher)}, {"A", amount.toDecimal()}});
            if (stamped != 1) {
                out.relist = true;
                throw std::runtime_error(text::dayChanged().toStdString());
            }
        }
        return std::nullopt;
    });
    // relist is cleared on success because an earlier attempt of the lambda may have set it. mTrNo
    // changes only when the posting committed.
    out.ok = r.ok();
    out.message = r.message;
    if (out.ok) {
        out.number = number;
        out.relist = false;
        s.mTrNo = number;
    }
    return out;
}

QList<UnpostedVoucher> unpostedVouchers(db::Transaction& tr)
{
    // Receipts are tagged KIND 1 and payments KIND 2, and the result is ordered by TRDATE, then
    // KIND, then number. Payments show ACCTNO2, the account credited.
    db::Query q(tr, QStringLiteral("select 1 as KIND, r.RVNO as DOCNO, r.TRDATE, r.CR as AMOUNT, r.ACCTNO, a.ACCTNAME"
                                   " from RECPT r left join ACCT a on a.ACCTNO = r.ACCTNO"
                                   " where coalesce(r.POSTED, 0) = 0 and r.CR > 0"
                                   " union all select 2, p.PVNO, p.TRDATE, p.DR, p.ACCTNO2, a.ACCTNAME"
                                   " from PAID p left join ACCT a on a.ACCTNO = p.ACCTNO2"
                                   " where coalesce(p.POSTED, 0) = 0 and p.DR > 0"
                                   " order by 3, 1, 2"));
    q.execute();
    QList<UnpostedVoucher> out;
    while (q.next()) {
        UnpostedVoucher v;
        v.kind = q.integer(QStringLiteral("KIND")) == 1 ? PostingKind::Receipts : PostingKind::Payments;
        v.number = int(q.integer(QStringLiteral("DOCNO")));
        v.date = q.date(QStringLiteral("TRDATE"));
        v.amount = moneyOf(q, "AMOUNT");
        v.acctNo = q.text(QStringLiteral("ACCTNO")).trimmed();
        v.acctName = q.text(QStringLiteral("ACCTNAME")).trimmed();
        out.append(v);
    }
    return out;
}

QList<UnpostedVoucher> unpostedVouchers(const core::Session& s)
{
    db::Transaction tr(*s.MainDB);
    return unpostedVouchers(tr);
}

PostAllResult postAllUnposted(core::Session& s)
{
    PostAllResult out;
    // The days in order, each kind of a day once (the list is sorted by date, then kind).
    QList<QPair<QDate, PostingKind>> days;
    // Because the list is sorted by date and then kind, comparing with the last pair appended is
    // enough to keep each (date, kind) once.
    for (const UnpostedVoucher& v : unpostedVouchers(s))
        if (days.isEmpty() || days.last() != qMakePair(v.date, v.kind)) days.append({v.date, v.kind});
    for (const auto& [date, kind] : days) {
        const DayListing day = listDay(s, kind, date);
        const int count = day.unpostedCount();
        if (count == 0) continue; // posted meanwhile at another workstation
        // Each day is posted with an automatic journal number in its own transaction, so the days
        // already posted stay committed if a later one fails.
        const PostResult r = postDay(s, day);
        if (!r.ok) {
            out.ok = false;
            out.message = date.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(": ") + r.message;
            return out;
        }
        out.vouchers += count;
        out.journal.append(r.number);
    }
    return out;
}

PostResult unpostVoucher(core::Session& s, int number)
{
    PostResult out;
    // Only a session whose trimmed vAdmin equals "SV" may take a posting back.
    if (s.vAdmin.trimmed() != QLatin1String("SV")) {
        out.message = s.msg.mAdmnP;
        return out;
    }
    if (number < kFirstJournalNumber) { // voucher 1 holds the opening balances: no posting made it
        out.message = text::badJournalNumber();
        return out;
    }
    const documents::SaveResult r = documents::inOneTransaction(s, {}, [&](db::Transaction& tr) -> std::optional<documents::SaveResult> {
        // The journal voucher counts as on file when at least one TRANS row has this TRNO.
        const bool onFile = !std::holds_alternative<db::Null>(
            db::scalar(tr, QStringLiteral("select first 1 LNO from TRANS where TRNO = :N"), {{"N", db::toValue(number)}}));
        if (!onFile) {
            // No journal voucher of that number: only a posting whose voucher was deleted in the
            // journal screen leaves stamps to clear; anything else is a number that is not there.
            const db::Value stamped = db::scalar(tr, QStringLiteral("select first 1 1 from RECPT where POSTED = :N "
                                                                     "union all select first 1 1 from PAID where POSTED = :N"),
                                                 {{"N", db::toValue(number)}});
            if (std::holds_alternative<db::Null>(stamped)) {
                documents::SaveResult stop;
                stop.message = s.msg.mNoDoc;
                return stop;
            }
        }
        // Stamps are cleared in both RECPT and PAID because a journal number identifies one
        // voucher, whichever kind it posted.
        if (onFile) deleteJournalVoucher(tr, number);
        tr.execute(QStringLiteral("update RECPT set POSTED = 0 where POSTED = :N"), {{"N", db::toValue(number)}});
        tr.execute(QStringLiteral("update PAID set POSTED = 0 where POSTED = :N"), {{"N", db::toValue(number)}});
        return std::nullopt;
    });
    out.ok = r.ok();
    // On success the message becomes text::done(). The number is returned whether or not the call
    // succeeded.
    out.message = r.ok() ? text::done() : r.message;
    out.number = number;
    return out;
}

} // namespace kv::accounting
