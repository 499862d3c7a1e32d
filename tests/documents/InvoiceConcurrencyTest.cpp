// Four workstations saving sales and purchase invoices at once on the private server, over the same
// items, customer and supplier: every save lands, the numbers never repeat, and the items' running
// figures and the accounts' totals equal the sums of the saved documents. A workstation killed in
// the middle of its saves leaves no part of a document behind.
#include "admin/DataFolder.h"
#include "core/Money.h"
#include "core/Session.h"
#include "core/Startup.h"
#include "documents/ReturnVoucher.h"
#include "masters/AccountTotals.h"
#include "db/Connection.h"
#include "support/ServerFirm.h"
#include "support/TestDb.h"
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <vector>

using namespace kv;

namespace {

// Runs the query as a single value and turns it into text: a Decimal by its own toString, an
// integer as digits, a string trimmed of padding. Any other kind of value reads as "0", so callers
// that parse the result always get a number.
QString text(db::Transaction& tr, const QString& sql)
{
    const db::Value v = db::scalar(tr, sql);
    if (auto d = std::get_if<db::Decimal>(&v)) return d->toString();
    if (auto i = std::get_if<std::int64_t>(&v)) return QString::number(*i);
    if (auto s = std::get_if<QString>(&v)) return s->trimmed();
    return QStringLiteral("0");
}
// Compared as fixed-point values, so "10" and "10.0000" agree.
core::Fixed<4> number(db::Transaction& tr, const QString& sql) { return *core::Fixed<4>::parse(text(tr, sql)); }

// Starts the client program at its build-time path and returns at once, without waiting for it to
// start or finish. The caller owns the process through the pointer and must wait on it.
std::unique_ptr<QProcess> startClient(const QStringList& args)
{
    auto p = std::make_unique<QProcess>();
    p->setProgram(QStringLiteral(KV_INVOICE_CLIENT_PATH));
    p->setArguments(args);
    p->start();
    return p;
}

} // namespace

// Checks concurrent saves against the figures read before any client starts. Counts and sums are
// compared by difference, so documents already in the firm do not disturb the result.
TEST(InvoiceConcurrency, FourWorkstationsOnTheSameRows)
{
    const auto srv = test::server();
    // Skips rather than fails when no server is configured.
    if (!srv) GTEST_SKIP() << "no private server (KV_TEST_FB_SERVER, KV_TEST_FB_DIR)";

    const auto firm = test::serverFirm(*srv);
    ASSERT_TRUE(firm);
    core::Session& s = *firm->s;
    const QString mainDb = firm->mainDb;

    const QString customer = QStringLiteral("120004"); // a credit customer without a credit limit
    const QStringList items{QStringLiteral("10001"), QStringLiteral("11002"), QStringLiteral("12003")};
    const QString itemList = QStringLiteral("'10001', '11002', '12003'");
    {
        db::Transaction tr(*s.MainDB);
        // Committed in its own transaction before any client starts, so every client's attachment
        // sees the customer already changed.
        tr.execute(QStringLiteral("update ACCT set CRLIMIT2 = 0, ISACTIVE = 0 where ACCTNO = '%1'").arg(customer));
        tr.commit();
    }
    const QString supplier = QStringLiteral("200002");
    // Holds each item's five running figures before the run. They are pushed in the order of
    // `items`, so before[k] belongs to items[k] in the checks at the end.
    struct Before { core::Fixed<4> onhand, qtysold, outcost, qtyin, totcost; };
    std::vector<Before> before;
    core::Fixed<4> drBefore, crBefore;
    int invoicesBefore = 0, purchasesBefore = 0;
    {
        db::Transaction tr(*s.MainDB);
        for (const QString& i : items) {
            const QString w = QStringLiteral(" from STOCK where ITEMNO = '%1'").arg(i);
            before.push_back({number(tr, QStringLiteral("select ONHAND") + w), number(tr, QStringLiteral("select QTYSOLD") + w),
                              number(tr, QStringLiteral("select OUTCOST") + w), number(tr, QStringLiteral("select QTYIN") + w),
                              number(tr, QStringLiteral("select TOTCOST") + w)});
        }
        drBefore = number(tr, QStringLiteral("select DR from ACCT where ACCTNO = '%1'").arg(customer));
        crBefore = number(tr, QStringLiteral("select CR from ACCT where ACCTNO = '%1'").arg(supplier));
        // Header counts of sales (TRANS3) and purchases (TRANS1) are taken so the final counts can
        // be checked as "before plus what the clients reported".
        invoicesBefore = text(tr, QStringLiteral("select count(*) from TRANS3")).toInt();
        purchasesBefore = text(tr, QStringLiteral("select count(*) from TRANS1")).toInt();
    }

    // Two sellers and two buyers at 15 documents each expect 2 × 15 = 30 invoices and 30
    // purchases.
    constexpr int kClients = 4, kEach = 15;
    std::vector<std::unique_ptr<QProcess>> clients;
    QElapsedTimer clock;
    clock.start();
    // Two sell to the customer, two buy from the supplier, all over the same three items.
    for (int c = 0; c < kClients; ++c) {
        // Odd indexes buy, so c = 1 and 3 are buyers and c = 0 and 2 are sellers. Each gets an
        // optional --purchase, then host, database, account, count and the three item numbers.
        const bool buys = c % 2 == 1;
        clients.push_back(startClient((buys ? QStringList{QStringLiteral("--purchase")} : QStringList{}) +
                                      QStringList{srv->host, mainDb, buys ? supplier : customer, QString::number(kEach)} + items));
    }
    // Each client prints the number of every document it saved, one per line. Sets catch a number
    // given twice, since a repeat leaves the set smaller than the line count.
    std::set<int> numbers, purchaseNumbers;
    int saved = 0, bought = 0;
    for (int c = 0; c < kClients; ++c) {
        QProcess* p = clients[size_t(c)].get();
        // Waits up to 110 s for each client in turn; the later ones have usually finished by the
        // time their turn comes. A client that never finishes stops the test here.
        ASSERT_TRUE(p->waitForFinished(110000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        // Output is read only after the process ends. Blank lines, such as the one after the final
        // newline, are skipped. The same parity as at start-up decides which set a number belongs
        // to.
        for (const QByteArray& line : p->readAllStandardOutput().split('\n')) {
            if (line.trimmed().isEmpty()) continue;
            if (c % 2 == 1) {
                purchaseNumbers.insert(line.trimmed().toInt());
                ++bought;
            } else {
                numbers.insert(line.trimmed().toInt());
                ++saved;
            }
        }
    }
    // Measured from the first start to the last collected output. For example, 60 documents in
    // 12.00 s prints 5.0 invoices/s; a zero elapsed time prints 0.0 instead of dividing.
    const double seconds = double(clock.elapsed()) / 1000.0;
    std::printf("[ throughput ] %d invoices by %d clients in %.2f s: %.1f invoices/s\n", saved + bought, kClients, seconds,
                seconds > 0 ? (saved + bought) / seconds : 0.0);

    // kClients / 2 * kEach is 4 / 2 * 15 = 30 for each kind.
    EXPECT_EQ(saved, kClients / 2 * kEach);
    EXPECT_EQ(bought, kClients / 2 * kEach);
    EXPECT_EQ(int(numbers.size()), saved); // no number twice
    EXPECT_EQ(int(purchaseNumbers.size()), bought);
    EXPECT_EQ(purchaseNumbers.count(1), 0u);

    db::Transaction tr(*s.MainDB);
    EXPECT_EQ(text(tr, QStringLiteral("select count(*) from TRANS3")).toInt(), invoicesBefore + saved);
    // Joins each sales line to its header and keeps only headers saved by the clients (USERID
    // 'client'). %1 is filled with one item at a time.
    const QString mine = QStringLiteral(" from TRANS3D d join TRANS3 h on h.INVSEL = d.INVSEL"
                                        " where h.USERID = 'client' and d.ITEMNO = '%1'");
    EXPECT_EQ(text(tr, QStringLiteral("select count(*) from TRANS1")).toInt(), purchasesBefore + bought);
    const QString bought1 = QStringLiteral(" from TRANS1D d join TRANS1 h on h.INVIN = d.INVIN"
                                           " where h.USERID = 'client' and d.ITEMNO = '%1'");
    for (int k = 0; k < int(items.size()); ++k) {
        SCOPED_TRACE(items[k].toStdString());
        const QString w = QStringLiteral(" from STOCK where ITEMNO = '%1'").arg(items[k]);
        // Per item: q and v are the quantity and value sold, qin and vin the quantity and value
        // bought; coalesce makes an item with no lines sum to 0.
        const core::Fixed<4> q = number(tr, QStringLiteral("select coalesce(sum(d.QSOLD), 0)") + mine.arg(items[k]));
        const core::Fixed<4> v = number(tr, QStringLiteral("select coalesce(sum(d.SUBAMNT), 0)") + mine.arg(items[k]));
        const core::Fixed<4> qin = number(tr, QStringLiteral("select coalesce(sum(d.QIN), 0)") + bought1.arg(items[k]));
        // Each purchase line's value is rounded to numeric(18,2) before summing, so the sum is
        // built line by line like a per-line running total.
        const core::Fixed<4> vin =
            number(tr, QStringLiteral("select coalesce(sum(cast(d.UCOST * d.QTYIN as numeric(18,2))), 0)") + bought1.arg(items[k]));
        // Every item must have been both sold and bought; otherwise a zero movement would meet the
        // equalities below without testing any concurrent update.
        EXPECT_FALSE(q.isZero());
        EXPECT_FALSE(qin.isZero());
        // On hand falls by what was sold and rises by what was bought. For example, 50 before, 12
        // sold and 8 bought must read 46.
        EXPECT_EQ(number(tr, QStringLiteral("select ONHAND") + w), before[k].onhand - q + qin);
        EXPECT_EQ(number(tr, QStringLiteral("select QTYSOLD") + w), before[k].qtysold + q);
        EXPECT_EQ(number(tr, QStringLiteral("select OUTCOST") + w), before[k].outcost + v);
        EXPECT_EQ(number(tr, QStringLiteral("select QTYIN") + w), before[k].qtyin + qin);
        EXPECT_EQ(number(tr, QStringLiteral("select TOTCOST") + w), before[k].totcost + vin);
    }
    // The supplier's credit must grow by exactly the totals of the clients' purchases.
    const core::Fixed<4> owed = number(tr, QStringLiteral("select coalesce(sum(INVTOT), 0) from TRANS1 where USERID = 'client'"));
    EXPECT_EQ(number(tr, QStringLiteral("select CR from ACCT where ACCTNO = '%1'").arg(supplier)), crBefore + owed);
    // The customer's debit is compared with the clients' sales to that account alone.
    const core::Fixed<4> total = number(tr, QStringLiteral("select coalesce(sum(INVTOT), 0) from TRANS3 where USERID = 'client'"
                                                             " and ACCTNO = '%1'").arg(customer));
    EXPECT_EQ(number(tr, QStringLiteral("select DR from ACCT where ACCTNO = '%1'").arg(customer)), drBefore + total);
}

// A workstation killed (SIGKILL) while it saves large purchase invoices: the server rolls its open
// transaction back, so every invoice on file has its lines, no line is without its invoice, and
// the items moved by exactly the lines on file.
TEST(InvoiceConcurrency, AWorkstationKilledMidSaveLeavesNoPartOfADocument)
{
    const auto srv = test::server();
    if (!srv) GTEST_SKIP() << "no private server (KV_TEST_FB_SERVER, KV_TEST_FB_DIR)";
    const auto firm = test::serverFirm(*srv);
    ASSERT_TRUE(firm);
    core::Session& s = *firm->s;
    const QStringList items{QStringLiteral("10001"), QStringLiteral("11002"), QStringLiteral("12003")};
    core::Fixed<4> qtyinBefore;
    {
        db::Transaction tr(*s.MainDB);
        // Quantity received across the three items, taken before the client starts; the final
        // check compares against it.
        qtyinBefore = number(tr, QStringLiteral("select sum(QTYIN) from STOCK where ITEMNO in ('10001', '11002', '12003')"));
    }
    // Invoices of 600 lines, one after the other, until the kill.
    auto p = startClient(QStringList{QStringLiteral("--purchase"), QStringLiteral("--repeat"), QStringLiteral("200"), srv->host,
                                     firm->mainDb, QStringLiteral("200003"), QStringLiteral("1000")} + items);
    // Waits for the process to start so the read loop below sees a running process.
    ASSERT_TRUE(p->waitForStarted(10000));
    // Kill it once some invoices are in, in the middle of a later one.
    QElapsedTimer t;
    t.start();
    // Polls for up to 60 s until two numbers have been printed, meaning two invoices were reported
    // saved, or until the client stops. peek leaves the output in the buffer so it can still be
    // counted after the kill.
    while (t.elapsed() < 60000 && p->state() == QProcess::Running) {
        p->waitForReadyRead(100);
        if (p->peek(4096).count('\n') >= 2) break;
    }
    // A short pause after the second report, so the kill falls inside a later invoice rather than
    // between two.
    QThread::msleep(37);
    // The client must still be running, or the kill would interrupt nothing; its error output is
    // shown if it is not.
    ASSERT_EQ(p->state(), QProcess::Running) << p->readAllStandardError().toStdString();
    p->kill();
    p->waitForFinished(10000);
    // Numbers reported saved before the kill, one per line.
    const int reported = int(p->readAllStandardOutput().count('\n'));
    EXPECT_GE(reported, 2);

    // A new attachment sees what the server kept once the dead one is gone.
    s.MainDB->reopen();
    db::Transaction tr(*s.MainDB);
    const int headers = text(tr, QStringLiteral("select count(*) from TRANS1 where USERID = 'client'")).toInt();
    // At least as many headers as reports: an invoice can commit and then the client can die
    // before printing its number.
    EXPECT_GE(headers, reported);
    std::printf("[ kill ] %d invoices reported saved, %d on file\n", reported, headers);
    // Any client header whose line count is not 600 would be a partly written invoice.
    EXPECT_EQ(text(tr, QStringLiteral("select count(*) from TRANS1 h where USERID = 'client'"
                                      " and (select count(*) from TRANS1D d where d.INVIN = h.INVIN) <> 600")),
              QStringLiteral("0"));
    // Lines whose header does not exist would be a line saved without its invoice.
    EXPECT_EQ(text(tr, QStringLiteral("select count(*) from TRANS1D d where not exists"
                                      " (select 1 from TRANS1 h where h.INVIN = d.INVIN)")),
              QStringLiteral("0"));
    // The quantity received must equal the lines that survived, so no stock movement outlived its
    // document.
    const core::Fixed<4> qin = number(tr, QStringLiteral("select coalesce(sum(d.QIN), 0) from TRANS1D d join TRANS1 h"
                                                           " on h.INVIN = d.INVIN where h.USERID = 'client'"));
    EXPECT_EQ(number(tr, QStringLiteral("select sum(QTYIN) from STOCK where ITEMNO in ('10001', '11002', '12003')")),
              qtyinBefore + qin);
}

// Two workstations returning the last units of one invoice line at the same moment: each linked
// the invoice while all of the line was returnable, one save lands, the other is refused with the
// Part's message, and the line never shows more returned than sold. Several rounds, so that the
// saves meet both ways (one waiting on the other's row, or reading it committed).
TEST(InvoiceConcurrency, TwoWorkstationsReturningTheLastUnitsOfALine)
{
    const auto srv = test::server();
    if (!srv) GTEST_SKIP() << "no private server (KV_TEST_FB_SERVER, KV_TEST_FB_DIR)";
    const auto firm = test::serverFirm(*srv);
    ASSERT_TRUE(firm);
    core::Session& s = *firm->s;
    // Each round gets its own invoice, 9100 + k, with one line of 5 units of item 10002 and
    // nothing returned yet.
    constexpr int kRounds = 4;
    {
        db::Transaction tr(*s.MainDB);
        for (int k = 0; k < kRounds; ++k) {
            const int inv = 9100 + k;
            // Written directly with SQL and committed before any client starts, so both clients
            // read the line as fully returnable.
            tr.execute(QStringLiteral("insert into TRANS3 (INVSEL, TRDATE, ACCTNO, TIRMS, SUBAMNT, AMOUNT, VTAX, INVTOT)"
                                      " values (%1, '2026-02-01', '120004', 1, 100, 100, 15, 115)").arg(inv));
            tr.execute(QStringLiteral("insert into TRANS3D (INVSEL, LNO, ITEMNO, UINDEX, QTYSOLD, QSOLD, QTYRET, UPRICE, UCOST,"
                                      " SUBAMNT, DISVAL, AMOUNT, VATPER, VATAMNT) values (%1, 1, '10002', 2, 5, 5, 0, 20, 10, 100,"
                                      " 0, 100, 15, 15)").arg(inv));
        }
        tr.commit();
    }
    for (int k = 0; k < kRounds; ++k) {
        SCOPED_TRACE(k);
        const QString inv = QString::number(9100 + k);
        // A moment 1.5 s ahead, in milliseconds since the epoch. Both clients of the round get the
        // same value so their saves meet.
        const QString at = QString::number(QDateTime::currentMSecsSinceEpoch() + 1500);
        std::vector<std::unique_ptr<QProcess>> clients;
        for (int c = 0; c < 2; ++c)
            clients.push_back(startClient({QStringLiteral("--return"), srv->host, firm->mainDb, inv, QStringLiteral("1"),
                                           QStringLiteral("5"), at}));
        int saved = 0, refused = 0;
        for (auto& p : clients) {
            ASSERT_TRUE(p->waitForFinished(60000));
            const QString err = QString::fromUtf8(p->readAllStandardError()).trimmed();
            // Exit 0 is a saved return. Exit 2 counts as refused only with the over-return
            // message; any other outcome fails the round.
            if (p->exitCode() == 0) ++saved;
            else if (p->exitCode() == 2 && err == documents::text::returnAboveSold()) ++refused;
            else ADD_FAILURE() << "exit " << p->exitCode() << ": " << err.toStdString();
        }
        EXPECT_EQ(saved, 1);
        EXPECT_EQ(refused, 1);
        db::Transaction tr(*s.MainDB);
        // Compared as text, so the returned quantity must be exactly the 5 sold, at the column's
        // four decimals.
        EXPECT_EQ(text(tr, QStringLiteral("select QTYRET from TRANS3D where INVSEL = %1 and LNO = 1").arg(inv)), QStringLiteral("5.0000"));
        // Exactly one return header for the invoice means the refused save wrote nothing.
        EXPECT_EQ(text(tr, QStringLiteral("select count(*) from TRANS4 where INVSEL = %1").arg(inv)), QStringLiteral("1"));
    }
}

// Two workstations posting the same day's receipts at the same moment: one journal voucher, every
// receipt stamped with it, and the accounts counting the day once.
TEST(InvoiceConcurrency, TwoWorkstationsPostingOneDay)
{
    const auto srv = test::server();
    if (!srv) GTEST_SKIP() << "no private server (KV_TEST_FB_SERVER, KV_TEST_FB_DIR)";
    const auto firm = test::serverFirm(*srv);
    ASSERT_TRUE(firm);
    core::Session& s = *firm->s;
    // Each round k has three unposted receipts on day k + 1 of the month, numbered 9100 + 10k + r.
    // The account is built with r + 2 padded to two digits, so r = 0 gives 120002; the amount is
    // 10 × (r + 1).
    constexpr int kRounds = 3;
    {
        db::Transaction tr(*s.MainDB);
        for (int k = 0; k < kRounds; ++k)
            for (int r = 0; r < 3; ++r)
                tr.execute(QStringLiteral("insert into RECPT (RVNO, TRDATE, ACCTNO, ACCTNO2, CR, DESCR, DESC2, POSTED) values"
                                          " (%1, '2026-07-0%2', '1200%3', '110001', %4, 'دفعة', 'نقدية', 0)")
                               .arg(9100 + 10 * k + r).arg(k + 1).arg(2 + r, 2, 10, QLatin1Char('0')).arg(10 * (r + 1)));
        tr.commit();
    }
    for (int k = 0; k < kRounds; ++k) {
        SCOPED_TRACE(k);
        const QString day = QStringLiteral("2026-07-0%1").arg(k + 1);
        const QString at = QString::number(QDateTime::currentMSecsSinceEpoch() + 1500);
        std::vector<std::unique_ptr<QProcess>> clients;
        for (int c = 0; c < 2; ++c)
            clients.push_back(startClient({QStringLiteral("--post"), srv->host, firm->mainDb, day, at}));
        int posted = 0, refused = 0;
        for (auto& p : clients) {
            ASSERT_TRUE(p->waitForFinished(60000));
            const QString err = QString::fromUtf8(p->readAllStandardError()).trimmed();
            // Here any exit 2 counts as refused, whatever the message.
            if (p->exitCode() == 0) ++posted;
            else if (p->exitCode() == 2) ++refused;
            else ADD_FAILURE() << "exit " << p->exitCode() << ": " << err.toStdString();
        }
        EXPECT_EQ(posted, 1);
        EXPECT_EQ(refused, 1);
        db::Transaction tr(*s.MainDB);
        // One journal number on the day's entries, one POSTED value shared by all the day's
        // receipts, and no receipt of the day left at 0.
        EXPECT_EQ(text(tr, QStringLiteral("select count(distinct TRNO) from TRANS where TRDATE = '%1'").arg(day)), QStringLiteral("1"));
        EXPECT_EQ(text(tr, QStringLiteral("select count(distinct POSTED) from RECPT where TRDATE = '%1'").arg(day)), QStringLiteral("1"));
        EXPECT_EQ(text(tr, QStringLiteral("select count(*) from RECPT where TRDATE = '%1' and POSTED = 0").arg(day)), QStringLiteral("0"));
    }
    db::Transaction tr(*s.MainDB);
    // After all rounds, the account check must return an empty list.
    EXPECT_EQ(masters::accountsOffTheRule(tr), QStringList());
}
