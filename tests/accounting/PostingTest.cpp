// Posting a day's receipts and payments to the journal over the demo firm: the voucher's lines,
// descriptions and totals, the accounts after, un-posting restoring them to the halala and
// re-posting under a new number; a day that changed since it was listed is refused whole.
#include "accounting/Journal.h"
#include "accounting/Posting.h"
#include "documents/DocumentsFixture.h"
#include "masters/AccountTotals.h"
#include <gtest/gtest.h>

using namespace kv;
using accounting::PostingKind;
using test::money;

namespace {

const QDate kDay(2026, 3, 15);

class Posting : public test::DemoFolderTest {
protected:
    static void SetUpTestSuite()
    {
        // Three receipts of the day into the cash box, the third one cancelled; two payments out
        // of it, one of them spread over two accounts; a receipt of another day.
        makeFolder({
            "insert into RECPT (RVNO, TRDATE, ACCTNO, ACCTNO2, CR, TIRMS, DESCR, DESC2, CENTNO, POSTED) values"
            " (901, '2026-03-15', '120004', '110001', 100, 'cash', 'دفعة من الحساب', 'نقدية', 0, 0)",
            "insert into RECPT (RVNO, TRDATE, ACCTNO, ACCTNO2, CR, TIRMS, DESCR, DESC2, CENTNO, POSTED) values"
            " (902, '2026-03-15', '120003', '110001', 50.25, 'cash', 'سداد فاتورة', 'نقدية', 0, 0)",
            "insert into RECPT (RVNO, TRDATE, ACCTNO, ACCTNO2, CR, POSTED) values (903, '2026-03-15', null, '110001', 0, 0)",
            "insert into RECPT (RVNO, TRDATE, ACCTNO, ACCTNO2, CR, DESCR, POSTED) values"
            " (904, '2026-03-16', '120004', '110001', 7, 'غدا', 0)",
            "insert into PAID (PVNO, TRDATE, ACCTNO2, DR, DESC2, POSTED) values (801, '2026-03-15', '110001', 300, 'مصروفات الشهر', 0)",
            "insert into PAIDD (PVNO, LNO, ACCTNO, DR, DESCR, CENTNO) values (801, 1, '610001', 100, 'نقل', 0)",
            "insert into PAIDD (PVNO, LNO, ACCTNO, DR, DESCR, CENTNO) values (801, 2, '200005', 200, 'دفعة للمورد', 0)",
            "insert into PAID (PVNO, TRDATE, ACCTNO2, DR, DESC2, POSTED) values (802, '2026-03-15', '110001', 20, 'متفرقات', 0)",
            "insert into PAIDD (PVNO, LNO, ACCTNO, DR, DESCR, CENTNO) values (802, 1, '610001', 20, 'شحن', 0)",
        });
    }
    void SetUp() override
    {
        DemoFolderTest::SetUp();
        session->vAdmin = QStringLiteral("SV");
    }
    // An account's DR and CR, "DR/CR".
    QString totals(const char* acct)
    {
        return value(QStringLiteral("select DR || '/' || CR from ACCT where ACCTNO = '%1'").arg(QLatin1String(acct)));
    }
    // The accounts whose running totals are not what their documents and journal lines add up to.
    QStringList offTheRule()
    {
        db::Transaction tr(*session->MainDB);
        return masters::accountsOffTheRule(tr);
    }
    QStringList allTotals()
    {
        QStringList out;
        for (const char* a : {"110001", "120003", "120004", "200005", "610001"}) out << totals(a);
        return out;
    }
};

TEST_F(Posting, ADayOfReceiptsAndPaymentsPostsUnpostsAndPostsAgain)
{
    const QStringList before = allTotals();
    EXPECT_EQ(offTheRule(), QStringList()); // the demo's sales, purchases, issues and returns

    // Receipts: the cancelled one is listed by nobody, the other day's waits.
    accounting::DayListing day = accounting::listDay(*session, PostingKind::Receipts, kDay);
    ASSERT_EQ(day.vouchers.size(), 2);
    EXPECT_EQ(day.unpostedCount(), 2);
    EXPECT_EQ(day.total, money("150.25"));
    EXPECT_EQ(accounting::oldestUnpostedDay(*session, PostingKind::Receipts), kDay);
    const accounting::PostResult r = accounting::postDay(*session, day);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_GE(r.number, accounting::kFirstJournalNumber);
    EXPECT_EQ(session->mTrNo, r.number);
    {
        db::Transaction tr(*session->MainDB);
        const QList<accounting::JournalLine> lines = accounting::loadJournalVoucher(tr, r.number);
        ASSERT_EQ(lines.size(), 4);
        const struct {
            const char* acct;
            const char* dr;
            const char* cr;
            QString desc1;
        } want[] = {
            {"110001", "100.00", "0.00", QStringLiteral("نقدية.ق:901")},
            {"120004", "0.00", "100.00", QStringLiteral("دفعة من الحساب.ق:901")},
            {"110001", "50.25", "0.00", QStringLiteral("نقدية.ق:902")},
            {"120003", "0.00", "50.25", QStringLiteral("سداد فاتورة.ق:902")},
        };
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(lines[i].LNO, i + 1);
            EXPECT_EQ(lines[i].ACCTNO, QLatin1String(want[i].acct));
            EXPECT_EQ(lines[i].DR, money(want[i].dr));
            EXPECT_EQ(lines[i].CR, money(want[i].cr));
            EXPECT_EQ(lines[i].DESC1, want[i].desc1);
            EXPECT_EQ(lines[i].TRDATE, kDay);
            EXPECT_EQ(lines[i].LOCKED, QStringLiteral("P"));
            EXPECT_EQ(lines[i].DESC2, QString::number(901 + i / 2));
        }
    }
    EXPECT_EQ(value("select count(*) from RECPT where POSTED = " + QString::number(r.number)), QStringLiteral("2"));
    EXPECT_EQ(value("select POSTED from RECPT where RVNO = 904"), QStringLiteral("0"));

    // Payments: one debit line per payment line, the cash box credited once per payment.
    day = accounting::listDay(*session, PostingKind::Payments, kDay);
    EXPECT_EQ(day.total, money("320.00"));
    ASSERT_EQ(day.lines.size(), 5);
    EXPECT_EQ(day.lines[0].DESC1, QStringLiteral("نقل. صرف رقم: 801 في 2026/03/15"));
    EXPECT_EQ(day.lines[2].DESC1, QStringLiteral("مصروفات الشهر. صرف رقم: 801 في 2026/03/15"));
    EXPECT_EQ(day.lines[2].CR, money("300.00"));
    const accounting::PostResult p = accounting::postDay(*session, day);
    ASSERT_TRUE(p.ok) << p.message.toStdString();
    EXPECT_EQ(p.number, r.number + 1);
    // Cash: +150.25 in, -320.00 out; the customers credited, the supplier and the expense debited.
    const QStringList after = allTotals();
    EXPECT_NE(after, before);
    EXPECT_EQ(offTheRule(), QStringList());
    EXPECT_EQ(value("select sum(DR) - sum(CR) from TRANS where TRNO in (" + QString::number(r.number) + ", " +
                    QString::number(p.number) + ")"),
              QStringLiteral("0.00"));

    // A posted day lists nothing to post.
    EXPECT_EQ(accounting::listDay(*session, PostingKind::Payments, kDay).total, money("0"));
    EXPECT_FALSE(accounting::postDay(*session, accounting::listDay(*session, PostingKind::Payments, kDay)).ok);

    // Un-posting both: every account back to the halala, the vouchers unposted.
    session->vAdmin = QStringLiteral("OP");
    EXPECT_EQ(accounting::unpostVoucher(*session, r.number).message, session->msg.mAdmnP);
    session->vAdmin = QStringLiteral("SV");
    ASSERT_TRUE(accounting::unpostVoucher(*session, r.number).ok);
    ASSERT_TRUE(accounting::unpostVoucher(*session, p.number).ok);
    EXPECT_EQ(allTotals(), before);
    EXPECT_EQ(offTheRule(), QStringList());
    EXPECT_EQ(value("select count(*) from TRANS where TRNO in (" + QString::number(r.number) + ", " +
                    QString::number(p.number) + ")"),
              QStringLiteral("0"));
    EXPECT_EQ(value("select count(*) from RECPT where TRDATE = '2026-03-15' and POSTED <> 0"), QStringLiteral("0"));

    // Posted again: a new number, never one taken back.
    const accounting::PostResult again = accounting::postDay(*session, accounting::listDay(*session, PostingKind::Receipts, kDay));
    ASSERT_TRUE(again.ok);
    EXPECT_GT(again.number, p.number);
    ASSERT_TRUE(accounting::unpostVoucher(*session, again.number).ok);
    EXPECT_EQ(allTotals(), before);
}

TEST_F(Posting, ADayThatChangedSinceItWasListedIsRefusedWhole)
{
    const accounting::DayListing day = accounting::listDay(*session, PostingKind::Receipts, QDate(2026, 3, 16));
    ASSERT_EQ(day.unpostedCount(), 1);
    // Another workstation saves a receipt of the same day after the listing.
    exec("insert into RECPT (RVNO, TRDATE, ACCTNO, ACCTNO2, CR, POSTED) values (905, '2026-03-16', '120004', '110001', 3, 0)");
    const QString journal = value("select count(*) from TRANS");
    const accounting::PostResult r = accounting::postDay(*session, day);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.relist);
    EXPECT_EQ(r.message, accounting::text::dayChanged());
    EXPECT_EQ(value("select count(*) from TRANS"), journal);
    EXPECT_EQ(value("select count(*) from RECPT where TRDATE = '2026-03-16' and POSTED <> 0"), QStringLiteral("0"));
    exec("delete from RECPT where RVNO = 905");
}

// A line whose account is not on file or whose amount is below 0 cannot be written: its voucher is
// left out whole (each bad line named with its message, in line order), stays unposted, and the
// rest of the day posts as a balanced voucher.
TEST_F(Posting, BadLinesLeaveTheirVoucherOutAndTheRestPosts)
{
    exec("insert into RECPT (RVNO, TRDATE, ACCTNO, ACCTNO2, CR, DESCR, POSTED) values (911, '2026-03-20', '120004', '110001', 40, 'a', 0)");
    exec("insert into RECPT (RVNO, TRDATE, ACCTNO, ACCTNO2, CR, DESCR, POSTED) values (912, '2026-03-20', '999991', '999992', 25, 'b', 0)");
    exec("insert into RECPT (RVNO, TRDATE, ACCTNO, ACCTNO2, CR, DESCR, POSTED) values (913, '2026-03-20', '120003', '110001', 15, 'c', 0)");
    exec("insert into PAID (PVNO, TRDATE, ACCTNO2, DR, DESC2, POSTED) values (811, '2026-03-20', '110001', 100, 'x', 0)");
    exec("insert into PAIDD (PVNO, LNO, ACCTNO, DR, DESCR, CENTNO) values (811, 1, '610001', 150, 'x', 0)");
    exec("insert into PAIDD (PVNO, LNO, ACCTNO, DR, DESCR, CENTNO) values (811, 2, '200005', -50, 'x', 0)");
    exec("insert into PAID (PVNO, TRDATE, ACCTNO2, DR, DESC2, POSTED) values (812, '2026-03-20', '110001', 30, 'y', 0)");
    exec("insert into PAIDD (PVNO, LNO, ACCTNO, DR, DESCR, CENTNO) values (812, 1, '610001', 30, 'y', 0)");
    const QDate day(2026, 3, 20);
    const QStringList before = allTotals();

    struct Case {
        PostingKind kind;
        QList<int> badLines, badVouchers; // the bad lines' indexes and vouchers, in order
        QStringList messages;
        QList<int> leftOut, posted;
        const char* postedTotal;
    } cases[] = {
        {PostingKind::Receipts, {2, 3}, {912, 912},
         {accounting::text::accountNotFound(), accounting::text::accountNotFound()}, {912}, {911, 913}, "55.00"},
        {PostingKind::Payments, {1}, {811}, {accounting::text::badLineAmount()}, {811}, {812}, "30.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        const accounting::DayListing listed = accounting::listDay(*session, c.kind, day);
        QList<int> lines, vouchers;
        QStringList messages;
        for (const accounting::BadLine& b : listed.badLines) {
            lines << b.line;
            vouchers << b.voucher;
            messages << b.message;
        }
        EXPECT_EQ(lines, c.badLines);
        EXPECT_EQ(vouchers, c.badVouchers);
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(listed.leftOut, c.leftOut);
        EXPECT_EQ(listed.toPostCount(), c.posted.size());
        EXPECT_EQ(listed.totalToPost(), money(c.postedTotal));
        const accounting::PostResult r = accounting::postDay(*session, listed);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        const QString table = c.kind == PostingKind::Receipts ? QStringLiteral("RECPT") : QStringLiteral("PAID");
        const QString key = c.kind == PostingKind::Receipts ? QStringLiteral("RVNO") : QStringLiteral("PVNO");
        for (int n : c.posted)
            EXPECT_EQ(value(QStringLiteral("select POSTED from %1 where %2 = %3").arg(table, key).arg(n)), QString::number(r.number));
        for (int n : c.leftOut)
            EXPECT_EQ(value(QStringLiteral("select POSTED from %1 where %2 = %3").arg(table, key).arg(n)), QStringLiteral("0"));
        // The voucher written: only the posted vouchers' lines, balanced.
        EXPECT_EQ(value(QStringLiteral("select sum(DR) || '/' || sum(CR) from TRANS where TRNO = %1").arg(r.number)),
                  QStringLiteral("%1/%1").arg(QLatin1String(c.postedTotal)));
        // The day again: only the vouchers left out wait, and they still cannot post.
        const accounting::DayListing again = accounting::listDay(*session, c.kind, day);
        EXPECT_EQ(again.unpostedCount(), c.leftOut.size());
        const accounting::PostResult none = accounting::postDay(*session, again);
        EXPECT_FALSE(none.ok);
        EXPECT_EQ(none.message, accounting::text::emptyVoucher());
        ASSERT_TRUE(accounting::unpostVoucher(*session, r.number).ok);
    }
    EXPECT_EQ(allTotals(), before);
    EXPECT_EQ(offTheRule(), QStringList());
    exec("delete from PAIDD where PVNO in (811, 812)");
    exec("delete from PAID where PVNO in (811, 812)");
    exec("delete from RECPT where RVNO in (911, 912, 913)");
}

// Two workstations posting under one typed number: the one that comes second is told in one line
// that the number is taken (or, while the first has not committed, that the file is busy), and
// nothing of its posting is written.
TEST_F(Posting, ATypedNumberTakenByAnotherWorkstationMeanwhileIsOneLine)
{
    const accounting::DayListing day = accounting::listDay(*session, PostingKind::Receipts, QDate(2026, 3, 16));
    ASSERT_EQ(day.unpostedCount(), 1);
    int number = 0;
    {
        db::Transaction tr(*session->MainDB);
        number = accounting::proposedJournalNumber(tr) + 100;
    }
    auto other = test::openSession(*folder_);
    db::Transaction theirs(*other->MainDB);
    theirs.execute(QStringLiteral("insert into TRANS (TRNO, LNO, TRDATE, ACCTNO, DR, CR) values (:N, 1, '2026-03-16', '110001', 0, 0)"),
                   {{"N", db::toValue(number)}});
    const QStringList before = allTotals();
    for (int committed = 0; committed < 2; ++committed) {
        SCOPED_TRACE(committed ? "committed" : "not committed yet");
        if (committed) theirs.commit();
        const accounting::PostResult r = accounting::postDay(*session, day, number);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.message == accounting::text::journalNumberTaken() || (!committed && r.message == session->msg.mInUse))
            << r.message.toStdString();
        EXPECT_EQ(value(QStringLiteral("select count(*) from RECPT where TRDATE = '2026-03-16' and POSTED <> 0")), QStringLiteral("0"));
        EXPECT_EQ(allTotals(), before);
    }
    exec(QStringLiteral("delete from TRANS where TRNO = %1").arg(number));
}

TEST_F(Posting, JournalNumbersAndChecks)
{
    db::Transaction tr(*session->MainDB);
    const int proposed = accounting::proposedJournalNumber(tr);
    EXPECT_GE(proposed, accounting::kFirstJournalNumber);
    EXPECT_EQ(accounting::proposedJournalNumber(tr), proposed); // reading does not reserve
    // Typed numbers: below 2 and on file are refused; one far ahead moves the automatic ones past it.
    EXPECT_THROW(accounting::reserveJournalNumber(tr, 1), std::runtime_error);
    const int ahead = proposed + 50;
    EXPECT_EQ(accounting::reserveJournalNumber(tr, ahead), ahead);
    const QList<accounting::JournalEntry> lines{{QStringLiteral("110001"), money("5"), {}, QStringLiteral("x"), {}, 0},
                                                {QStringLiteral("120004"), {}, money("5"), QStringLiteral("y"), {}, 0}};
    accounting::writeJournalVoucher(tr, ahead, kDay, lines, QStringLiteral("tester"));
    EXPECT_THROW(accounting::reserveJournalNumber(tr, ahead), std::runtime_error);
    EXPECT_EQ(accounting::reserveJournalNumber(tr, 0), ahead + 1);

    struct Case {
        QList<accounting::JournalEntry> lines;
        QString why;
    };
    const Case cases[] = {
        {{}, accounting::text::emptyVoucher()},
        {{{QStringLiteral("999999"), money("5"), {}, {}, {}, 0}, {QStringLiteral("110001"), {}, money("5"), {}, {}, 0}},
         accounting::text::accountNotFound()},
        {{{QStringLiteral("110001"), money("-5"), {}, {}, {}, 0}, {QStringLiteral("120004"), {}, money("-5"), {}, {}, 0}},
         accounting::text::badLineAmount()},
        {{{QStringLiteral("110001"), money("5"), {}, {}, {}, 0}, {QStringLiteral("120004"), {}, money("4.99"), {}, {}, 0}},
         accounting::text::unbalancedVoucher()},
        {{{QStringLiteral("110001"), {}, {}, {}, {}, 0}}, accounting::text::emptyVoucher()},
        {lines, QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(accounting::checkJournalVoucher(tr, c.lines), c.why);

    // A locked voucher is not deleted; deleting takes both sides of every line out.
    tr.execute(QStringLiteral("update TRANS set LOCKED = 'T' where TRNO = :N and LNO = 2"), {{"N", db::toValue(ahead)}});
    EXPECT_THROW(accounting::deleteJournalVoucher(tr, ahead), std::runtime_error);
    tr.execute(QStringLiteral("update TRANS set LOCKED = 'P' where TRNO = :N"), {{"N", db::toValue(ahead)}});
    accounting::deleteJournalVoucher(tr, ahead);
    EXPECT_TRUE(accounting::loadJournalVoucher(tr, ahead).isEmpty());
    EXPECT_THROW(accounting::deleteJournalVoucher(tr, ahead), std::runtime_error);
    tr.rollback();
}

} // namespace
