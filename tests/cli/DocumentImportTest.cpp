// kvadmin import documents: a file with a bad row saves nothing and names the row; a good file's
// documents are the same rows, stock and balances as the same documents saved on their screens;
// a refused file uses up no document number; what is not a file to import is refused at once.
#include "KvadminRun.h"
#include "admin/NewYear.h"
#include "core/Session.h"
#include "core/Startup.h"
#include "db/Connection.h"
#include "documents/DocumentKind.h"
#include "documents/PurchaseInvoice.h"
#include "documents/ReturnVoucher.h"
#include "documents/SalesInvoice.h"
#include "documents/Workflow.h"
#include "support/ServerFirm.h"
#include "support/TestDb.h"
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace kv;

namespace {

using test::Ran;

Ran kvadmin(const QStringList& args) { return test::runKvadmin(args); }

QString writeFile(const QTemporaryDir& dir, const QString& name, const QString& text)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    return path;
}

// What two firms must agree on after the same documents: headers, lines, items and accounts.
QStringList snapshot(db::Connection& year)
{
    const char* const queries[] = {
        "select INVIN, TRDATE, ACCTNO, ACCTNO2, TIRMS, REFNO, SUBAMNT, DISVAL, AMOUNT, VTAX, INVTOT, TFCOST, XRATE, CUSTM,"
        " FRGHT from TRANS1 order by INVIN",
        "select INVIN, LNO, ITEMNO, UINDEX, QTYIN, QIN, UCOST, EDATE from TRANS1D order by INVIN, LNO",
        "select INVSEL, TRDATE, ACCTNO, SUBAMNT, DISVAL, AMOUNT, VTAX, INVTOT, TOTCOST from TRANS3 order by INVSEL",
        "select INVSEL, LNO, ITEMNO, UINDEX, QTYSOLD, QSOLD, UPRICE, UCOST, DISVAL, AMOUNT, VATAMNT from TRANS3D order by INVSEL, LNO",
        "select ITEMNO, QTYIN, QTYSOLD, ONHAND, UCOST, TOTCOST, OUTCOST, EDATE, LQTYIN from STOCK order by ITEMNO",
        "select ACCTNO, DR, CR from ACCT order by ACCTNO",
    };
    QStringList rows;
    db::Transaction tr(year);
    for (const char* sql : queries) {
        db::Query q(tr, QString::fromLatin1(sql));
        q.execute();
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.columnCount(); ++i) cells << q.text(q.columnName(i));
            rows << cells.join(QLatin1Char('|'));
        }
    }
    return rows;
}

// The demo's sales run up to today: dates before them are let in, whatever day the test runs.
void allowEarlierDates(const test::DataFolder& f)
{
    auto main = db::Connection::open({QString(), f.mainDb(), {}, {}});
    db::Transaction tr(*main);
    tr.execute(QStringLiteral("update FIRM set DQIN = 'T', DQSLD = 'T'"));
    tr.commit();
}

std::unique_ptr<core::Session> sessionOn(const test::DataFolder& f)
{
    auto s = test::openSession(f);
    core::Startup st(*s);
    st.loadFirmSettings();
    st.computeLTrDate();
    s->msg.load(0);
    s->vAdmin = QStringLiteral("SV");
    s->UNM = QStringLiteral("kvadmin");
    s->gXQSel = QStringLiteral("F");
    return s;
}

const char* const kPurchases =
    "DOC,TRDATE,ACCTNO,XRATE,CUSTM,FRGHT,DISVAL,ITEMNO,UINDEX,QTYIN,UCOST,EDATE\n"
    "A,2026-12-30,200001,3.75,150,225,0,10001,1,10,10,\n"
    "A,,,,,,,10002,2,40,5,2027-01-31\n"
    "B,2026-12-31,200002,1,0,0,12.5,10003,1,4,88.25,\n";
const char* const kSales =
    "DOC,TRDATE,ACCTNO,ITEMNO,UINDEX,QTYSOLD,UPRICE,DISVAL\n"
    "S1,2026-12-31,120004,10001,1,2,,\n"
    "S1,,,10002,2,3,7.5,1\n";

} // namespace

TEST(DocumentImport, ABadRowSavesNothingAndIsNamedByItsLine)
{
    const test::DataFolder f = test::makeDataFolder(QStringLiteral("2026"), true);
    allowEarlierDates(f);
    QTemporaryDir tmp;
    const QString bad = writeFile(tmp, QStringLiteral("bad.csv"),
                                  QStringLiteral("DOC,TRDATE,ACCTNO,ITEMNO,UINDEX,QTYIN,UCOST\n"
                                                 "A,2026-12-30,200001,10001,1,10,10\n"
                                                 "B,2026-12-30,200001,99999,1,1,1\n"   // no such item
                                                 "C,2026-12-30,200001,10001,1,x,1\n"));  // not a number
    const Ran r = kvadmin({QStringLiteral("import"), QStringLiteral("documents"), QStringLiteral("purchase"), bad,
                           QStringLiteral("--data"), f.dir, QStringLiteral("--allow-future")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains(bad + QStringLiteral(":3: "))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(bad + QStringLiteral(":4: QTYIN is not a number"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral(":2:"))) << r.err.toStdString();
    const QString unknown = writeFile(tmp, QStringLiteral("unknown.csv"), QStringLiteral("DOC,ACCTNO,ITEMNO,QTYIN,PRICE\n"));
    const Ran u = kvadmin({QStringLiteral("import"), QStringLiteral("documents"), QStringLiteral("purchase"), unknown,
                           QStringLiteral("--data"), f.dir});
    EXPECT_EQ(u.status, 1);
    EXPECT_TRUE(u.err.contains(QStringLiteral("unknown column PRICE"))) << u.err.toStdString();
    auto s = sessionOn(f);
    EXPECT_EQ(test::scalarText(*s->MainDB, QStringLiteral("select count(*) from TRANS1 where USERID = 'kvadmin'")), QStringLiteral("0"));
}

TEST(DocumentImport, AGoodFileEqualsTheSameDocumentsSavedOnTheirScreens)
{
    const test::DataFolder imported = test::makeDataFolder(QStringLiteral("2026"), true);
    const test::DataFolder typed = test::makeDataFolder(QStringLiteral("2026"), true);
    allowEarlierDates(imported);
    allowEarlierDates(typed);
    QTemporaryDir tmp;
    // Dated after the demo's documents, which run up to today.
    const Ran p = kvadmin({QStringLiteral("import"), QStringLiteral("documents"), QStringLiteral("purchase"),
                           writeFile(tmp, QStringLiteral("p.csv"), QString::fromUtf8(kPurchases)), QStringLiteral("--data"), imported.dir,
                           QStringLiteral("--allow-future")});
    ASSERT_EQ(p.status, 0) << p.err.toStdString();
    // One line per document: DOC and its number, the next numbers after the demo's purchases.
    const QStringList out = p.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(out.size(), 2) << p.out.toStdString();
    EXPECT_TRUE(out[0].startsWith(QStringLiteral("A ")));
    EXPECT_EQ(out[1], QStringLiteral("B %1").arg(out[0].mid(2).toInt() + 1));
    const Ran sales = kvadmin({QStringLiteral("import"), QStringLiteral("documents"), QStringLiteral("sales"),
                               writeFile(tmp, QStringLiteral("s.csv"), QString::fromUtf8(kSales)), QStringLiteral("--data"), imported.dir,
                               QStringLiteral("--allow-future")});
    ASSERT_EQ(sales.status, 0) << sales.err.toStdString();

    // The same documents typed through the models and saved by the workflow.
    auto s = sessionOn(typed);
    const auto savePurchase = [&](documents::PurchaseInvoice& inv) {
        documents::Workflow flow(*s, documents::purchaseInvoiceKind());
        flow.open();
        ASSERT_TRUE(flow.insert().done);
        flow.entry().date = inv.header.TRDATE;
        flow.entry().confirmedAfterToday = inv.header.TRDATE;
        ASSERT_TRUE(inv.checkSave().ok);
        documents::PurchaseInvoiceWriter w(*s, inv);
        ASSERT_TRUE(flow.save(w).ok());
    };
    const auto line = [](const char* item, int unit, int q, const char* cost, QDate expiry = {}) {
        documents::PurchaseLine l;
        l.ITEMNO = QString::fromLatin1(item);
        l.UINDEX = unit;
        l.QTYIN = core::Qty::fromInt(q);
        l.UCOST = *core::Price::parse(QString::fromLatin1(cost));
        l.EDATE = expiry;
        return l;
    };
    {
        documents::PurchaseInvoice a(*s);
        a.header.TRDATE = QDate(2026, 12, 30);
        ASSERT_TRUE(a.selectSupplier(QStringLiteral("200001")).ok);
        a.header.XRATE = *documents::Rate::parse(QStringLiteral("3.75"));
        a.header.CUSTM = core::Money::fromInt(150);
        a.header.FRGHT = core::Money::fromInt(225);
        ASSERT_TRUE(a.postLine(0, line("10001", 1, 10, "10"), {}).ok);
        ASSERT_TRUE(a.postLine(1, line("10002", 2, 40, "5", QDate(2027, 1, 31)), {}).ok);
        savePurchase(a);
        documents::PurchaseInvoice b(*s);
        b.header.TRDATE = QDate(2026, 12, 31);
        ASSERT_TRUE(b.selectSupplier(QStringLiteral("200002")).ok);
        ASSERT_TRUE(b.postLine(0, line("10003", 1, 4, "88.25"), {}).ok);
        b.header.DISVAL = *core::Money::parse(QStringLiteral("12.5"));
        savePurchase(b);
    }
    {
        documents::SalesInvoice inv(*s);
        inv.header.TRDATE = QDate(2026, 12, 31);
        ASSERT_TRUE(inv.selectCustomer(QStringLiteral("120004")).ok);
        documents::SalesLine a;
        a.ITEMNO = QStringLiteral("10001");
        a.UINDEX = 1;
        a.QTYSOLD = core::Qty::fromInt(2);
        ASSERT_TRUE(inv.postLine(0, a, {}).ok);
        documents::SalesLine b;
        b.ITEMNO = QStringLiteral("10002");
        b.UINDEX = 2;
        b.QTYSOLD = core::Qty::fromInt(3);
        ASSERT_TRUE(inv.postLine(1, b, {}).ok);
        b = inv.lines[1];
        b.UPRICE = *core::Price::parse(QStringLiteral("7.5"));
        b.DISVAL = core::Money::fromInt(1);
        ASSERT_TRUE(inv.postLine(1, b, inv.lineBefore(1)).ok);
        documents::Workflow flow(*s, documents::salesInvoiceKind());
        flow.open();
        ASSERT_TRUE(flow.insert().done);
        flow.entry().date = inv.header.TRDATE;
        flow.entry().confirmedAfterToday = inv.header.TRDATE;
        ASSERT_TRUE(inv.checkSave().ok);
        documents::SalesInvoiceWriter w(*s, inv);
        ASSERT_TRUE(flow.save(w).ok());
    }
    auto i = sessionOn(imported);
    const QStringList a = snapshot(*i->MainDB), b = snapshot(*s->MainDB);
    ASSERT_EQ(a.size(), b.size());
    for (int k = 0; k < a.size(); ++k) EXPECT_EQ(a[k].toStdString(), b[k].toStdString());
    EXPECT_GT(a.filter(QStringLiteral("10001|")).size(), 0);
}

// Issue vouchers, purchase orders and quotations come in through their own rules: the item's cost
// and cash price where the file leaves them empty, the discount either way, the debit account's DR.
TEST(DocumentImport, OtherKindsGoThroughTheirRules)
{
    // This year's folder: the documents take today's date.
    const test::DataFolder f = test::makeDataFolder(QString::number(QDate::currentDate().year()), true);
    allowEarlierDates(f);
    {
        auto s = sessionOn(f);
        db::Transaction tr(*s->MainDB);
        tr.execute(QStringLiteral("update STOCK set QUNITS = 1, UCOST = 4, UPRICE = 9, ONHAND = 100 where ITEMNO = '10002'"));
        tr.execute(QStringLiteral("update ACCT set DR = 0, CR = 0, CRLIMIT2 = 0, ISACTIVE = 0 where ACCTNO in ('200003', '120004')"));
        tr.commit();
    }
    QTemporaryDir tmp;
    const auto run = [&](const char* kind, const char* csv) {
        return kvadmin({QStringLiteral("import"), QStringLiteral("documents"), QString::fromLatin1(kind),
                        writeFile(tmp, QString::fromLatin1(kind) + QStringLiteral(".csv"), QString::fromUtf8(csv)),
                        QStringLiteral("--data"), f.dir});
    };
    // Dated today, as the quotation below (which is never back-dated) will be.
    const Ran issue = run("issue", "DOC,ACCTNO,ACCTNO2,DESCR,DISPER,ITEMNO,QTYOUT,UCOST\n"
                                   "I1,200003,130002,هدايا,10,10002,5,\n"
                                   "I1,,,,,10002,1,6\n");
    ASSERT_EQ(issue.status, 0) << issue.err.toStdString();
    const Ran order = run("purchase-order", "DOC,ACCTNO,NOTES,DISVAL,ITEMNO,QTYREQ,UPRICE\n"
                                            "O1,200003,عاجل,2,10002,10,3.5\n");
    ASSERT_EQ(order.status, 0) << order.err.toStdString();
    const Ran quotation = run("quotation", "DOC,ACCTNO,CUSTNAME,ITEMNO,QTYREQ,UPRICE\n"
                                           "Q1,120004,مؤسسة,10002,4,\n");
    ASSERT_EQ(quotation.status, 0) << quotation.err.toStdString();
    const Ran note = run("delivery-note", "DOC,ACCTNO,CUSTNAME,LOCAT,REFNO,ITEMNO,QTYREQ,UPRICE\n"
                                          "N1,120004,مؤسسة,المستودع,R9,10002,3,2.5\n");
    ASSERT_EQ(note.status, 0) << note.err.toStdString();
    const Ran bad = run("quotation", "DOC,ACCTNO,ITEMNO,QTYREQ\nQ2,120004,99999,1\n");
    EXPECT_EQ(bad.status, 1);

    auto s = sessionOn(f);
    const auto value = [&](const QString& sql) { return test::scalarText(*s->MainDB, sql); };
    // 5 at the item's cost of 4.00 and 1 at the typed 6.00: 26.00, less 10 %: 23.40 on the debit account.
    EXPECT_EQ(value(QStringLiteral("select SUBAMNT || ' ' || DISVAL || ' ' || AMOUNT from TRANS2 where USERID = 'kvadmin'")),
              QStringLiteral("26.00 2.60 23.40"));
    EXPECT_EQ(value(QStringLiteral("select DR from ACCT where ACCTNO = '200003'")), QStringLiteral("23.40"));
    EXPECT_EQ(value(QStringLiteral("select ONHAND from STOCK where ITEMNO = '10002'")), QStringLiteral("94.00"));
    EXPECT_EQ(value(QStringLiteral("select AMOUNT || ' ' || NOTES from PORDER where USERID = 'kvadmin'")), QStringLiteral("33.00 عاجل"));
    // The cash price of 9.00: 36.00 and its VAT.
    EXPECT_EQ(value(QStringLiteral("select SUBAMNT || ' ' || CUSTNAME from QUOT where USERID = 'kvadmin'")), QStringLiteral("36.00 مؤسسة"));
    EXPECT_EQ(value(QStringLiteral("select AMOUNT || ' ' || LOCAT || ' ' || REFNO from QREQ where USERID = 'kvadmin'")),
              QStringLiteral("7.50 المستودع R9"));
}

// Returns linked to invoices: each row names an invoice line and returns from it, no more than is
// left; a row asking for more saves nothing.
TEST(DocumentImport, ReturnsComeBackOntoTheirInvoiceLines)
{
    const test::DataFolder f = test::makeDataFolder(QString::number(QDate::currentDate().year()), true);
    allowEarlierDates(f);
    {
        auto main = db::Connection::open({QString(), f.mainDb(), {}, {}});
        db::Transaction m(*main);
        m.execute(QStringLiteral("update FIRM set QRETINV = 'T', DQRET = 'T'"));
        m.commit();
        auto s = sessionOn(f);
        db::Transaction tr(*s->MainDB);
        tr.execute(QStringLiteral("update ACCT set DR = 0, CR = 0 where ACCTNO = '120004'"));
        tr.execute(QStringLiteral("update STOCK set QUNITS = 1, ONHAND = 10 where ITEMNO = '10002'"));
        tr.execute(QStringLiteral("insert into TRANS3 (INVSEL, TRDATE, ACCTNO, TIRMS, SUBAMNT, AMOUNT, VTAX, INVTOT) values"
                                  " (9001, current_date, '120004', 1, 100, 100, 15, 115)"));
        tr.execute(QStringLiteral("insert into TRANS3D (INVSEL, LNO, ITEMNO, UINDEX, QTYSOLD, QSOLD, QTYRET, UPRICE, UCOST,"
                                  " SUBAMNT, DISVAL, AMOUNT, VATPER, VATAMNT) values (9001, 1, '10002', 2, 5, 5, 1, 20, 10, 100,"
                                  " 0, 100, 15, 15)"));
        tr.commit();
    }
    QTemporaryDir tmp;
    const auto run = [&](const char* csv) {
        return kvadmin({QStringLiteral("import"), QStringLiteral("documents"), QStringLiteral("return"),
                        writeFile(tmp, QStringLiteral("returns.csv"), QString::fromUtf8(csv)), QStringLiteral("--data"), f.dir});
    };
    // Two vouchers on the same line: 3 and 1 of the 4 left.
    const Ran ok = run("DOC,INVSEL,REFNO,LNO,ITEMNO,QTYRET\nR1,9001,X1,1,10002,3\nR2,9001,,1,,1\n");
    ASSERT_EQ(ok.status, 0) << ok.err.toStdString();
    // Nothing is left on the line now: the whole file is refused, its row named.
    const Ran more = run("DOC,INVSEL,LNO,QTYRET\nR3,9001,1,1\n");
    EXPECT_EQ(more.status, 1);
    EXPECT_TRUE(more.err.contains(QStringLiteral("returns.csv:2: ") + documents::text::returnAboveSold())) << more.err.toStdString();
    const Ran noLine = run("DOC,INVSEL,LNO,QTYRET\nR4,9001,7,1\n");
    EXPECT_EQ(noLine.status, 1);
    EXPECT_TRUE(noLine.err.contains(QStringLiteral("invoice 9001 has no line 7"))) << noLine.err.toStdString();

    auto s = sessionOn(f);
    const auto value = [&](const QString& sql) { return test::scalarText(*s->MainDB, sql); };
    EXPECT_EQ(value(QStringLiteral("select QTYRET from TRANS3D where INVSEL = 9001")), QStringLiteral("5.0000"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from TRANS4 where INVSEL = 9001")), QStringLiteral("2"));
    EXPECT_EQ(value(QStringLiteral("select sum(INVTOT) from TRANS4 where INVSEL = 9001")), QStringLiteral("92.00"));
    EXPECT_EQ(value(QStringLiteral("select CR from ACCT where ACCTNO = '120004'")), QStringLiteral("92.00"));
    EXPECT_EQ(value(QStringLiteral("select ONHAND from STOCK where ITEMNO = '10002'")), QStringLiteral("14.00"));
}

// A return against last year's invoice (PREVYR T) opens the previous year as the program does:
// through the firm's server and data folder, whatever folder kvadmin is started in.
TEST(DocumentImport, ReturnsAgainstLastYearsInvoiceFromAnyFolder)
{
    const QString lastYear = QString::number(QDate::currentDate().year() - 1);
    for (const bool onServer : {false, true}) {
        SCOPED_TRACE(onServer ? "through the server" : "embedded");
        // Last year's firm with its invoices, then this year opened after it.
        std::optional<test::DataFolder> local;
        std::unique_ptr<test::ServerFirm> remote;
        std::unique_ptr<core::Session> own;
        QStringList where;
        if (onServer) {
            const auto srv = test::server();
            if (!srv) {
                std::printf("no private server (KV_TEST_FB_SERVER, KV_TEST_FB_DIR): the server half is skipped\n");
                continue;
            }
            remote = test::serverFirm(*srv, lastYear);
            ASSERT_TRUE(remote);
            where = QStringList{QStringLiteral("--data"), remote->s->mIBPath, QStringLiteral("--server"), srv->host};
        } else {
            local = test::makeDataFolder(lastYear, true);
            own = test::openSession(*local);
            where = QStringList{QStringLiteral("--data"), local->dir};
        }
        core::Session& s = onServer ? *remote->s : *own;
        const QString invoice = test::scalarText(*s.MainDB, QStringLiteral("select min(d.INVSEL) from TRANS3D d join TRANS3 h on h.INVSEL = d.INVSEL "
                                                                            "where d.LNO = 1 and h.AMOUNT > 0 and d.QTYSOLD > coalesce(d.QTYRET, 0)"));
        ASSERT_FALSE(invoice.isEmpty());
        const auto returned = [&](db::Connection& lastYearDb) {
            return test::scalarText(lastYearDb, QStringLiteral("select QTYRET from TRANS3D where LNO = 1 and INVSEL = ") + invoice);
        };
        const QString before = returned(*s.MainDB);
        const admin::NewYearResult opened = admin::openNewYear(s, {});
        ASSERT_TRUE(opened.ok) << opened.message.toStdString();
        {
            db::Transaction tr(*s.FirmDB);
            tr.execute(QStringLiteral("update FIRM set QRETINV = 'T', DQRET = 'T'"));
            tr.commit();
        }
        const QString lastYearDb = core::Startup(s).yearDatabasePath(lastYear);
        const QString thisYearDb = core::Startup(s).yearDatabasePath(opened.year);
        const QString server = s.mServer;
        own.reset(); // the embedded engine lets one process at a time have a database

        QTemporaryDir elsewhere; // neither the data folder nor the build folder
        const QString file = writeFile(elsewhere, QStringLiteral("returns.csv"),
                                       QStringLiteral("DOC,PREVYR,INVSEL,LNO,QTYRET\nR1,T,%1,1,1\n").arg(invoice));
        const Ran r = test::runKvadmin(QStringList{QStringLiteral("import"), QStringLiteral("documents"), QStringLiteral("return"), file} + where,
                                       QProcessEnvironment::systemEnvironment(),
                                       [&](QProcess& p) { p.setWorkingDirectory(elsewhere.path()); });
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        auto last = db::Connection::open({server, lastYearDb, {}, {}});
        EXPECT_EQ(returned(*last).toDouble(), before.toDouble() + 1);
        last.reset();
        auto year = db::Connection::open({server, thisYearDb, {}, {}});
        EXPECT_EQ(test::scalarText(*year, QStringLiteral("select PREVYR || ' ' || INVSEL from TRANS4")), QStringLiteral("T ") + invoice);
    }
}

// What is not a file to import is refused on one line before anything is read: a device (the
// endless /dev/zero), a folder, a file over the limit; a file of NUL bytes ends at its first
// "record" of more than a million characters.
TEST(DocumentImport, WhatIsNotAnImportFileIsRefusedOnOneLine)
{
    const test::DataFolder f = test::makeDataFolder(QStringLiteral("2026"));
    QTemporaryDir tmp;
    const QString big = tmp.filePath(QStringLiteral("big.csv"));
    {
        QFile b(big);
        ASSERT_TRUE(b.open(QIODevice::WriteOnly));
        b.write("DOC,ACCTNO,ITEMNO,QTYIN\n");
        ASSERT_TRUE(b.resize(101LL * 1024 * 1024)); // sparse: no disk taken
    }
    const QString zeros = tmp.filePath(QStringLiteral("zeros.csv"));
    {
        QFile z(zeros);
        ASSERT_TRUE(z.open(QIODevice::WriteOnly));
        z.write(QByteArray(2 * 1024 * 1024, '\0'));
    }
    const struct {
        QString file;
        const char* says;
    } cases[] = {
        {QStringLiteral("/dev/zero"), "is not a file (a device, a pipe or a folder): import reads a CSV file saved on disk"},
        {tmp.path(), "is not a file (a device, a pipe or a folder)"},
        {big, "is 101 MB, more than the 100 MB an import takes: split it into smaller files"},
        {zeros, ":1: a record of more than a million characters"},
    };
    for (const auto& c : cases)
        for (const QStringList& command : {QStringList{QStringLiteral("import"), QStringLiteral("documents"), QStringLiteral("purchase")},
                                           QStringList{QStringLiteral("import"), QStringLiteral("items")}}) {
            SCOPED_TRACE((command.join(QLatin1Char(' ')) + QLatin1Char(' ') + c.file).toStdString());
            const Ran r = kvadmin(command + QStringList{c.file, QStringLiteral("--data"), f.dir});
            EXPECT_EQ(r.status, 1) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
            EXPECT_FALSE(r.err.contains(QStringLiteral("bad_alloc"))) << r.err.toStdString();
            if (!QString::fromUtf8(c.says).startsWith(QLatin1Char(':'))) {
                EXPECT_TRUE(r.err.startsWith(QStringLiteral("kvadmin: ") + c.file)) << r.err.toStdString();
                EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
            }
        }
}

// A file of many documents with bad rows among them: every bad row is named, nothing is written
// and no document number is used up (the next import numbers on from where the year was); the
// same file without them writes every line, as the sums over the lines show, and on a terminal
// tells how far it has come.
TEST(DocumentImport, ALongFileIsCheckedWholeBeforeAnythingIsWritten)
{
    const test::DataFolder f = test::makeDataFolder(QStringLiteral("2026"), true);
    allowEarlierDates(f);
    QTemporaryDir tmp;
    QString good = QStringLiteral("DOC,TRDATE,ACCTNO,ITEMNO,UINDEX,QTYIN,UCOST\n");
    QString bad = good;
    qint64 quantity = 0;
    int lines = 0;
    for (int d = 0; d < 120; ++d)
        for (int l = 0; l < 5; ++l) {
            const QString row = QStringLiteral("D%1,2026-12-31,20000%2,1000%3,1,%4,%5.25\n").arg(d).arg(1 + d % 5).arg(1 + l).arg(1 + (d + l) % 7).arg(2 + d % 9);
            good += row;
            quantity += 1 + (d + l) % 7;
            ++lines;
            if (d == 40 && l == 2) bad += QStringLiteral("D40,,,99999,1,1,1\n"); // no such item: line 204
            else if (d == 90 && l == 0) bad += QStringLiteral("D90,2026-12-31,200001,10001,1,-3,1\n"); // line 452
            else bad += row;
        }
    auto year = [&] { return db::Connection::open({QString(), f.yearDb(), {}, {}}); };
    const auto value = [&](const char* sql) {
        auto c = year();
        return test::scalarText(*c, QString::fromLatin1(sql));
    };
    const QString generator = value("select gen_id(INVIN_GEN, 0) from RDB$DATABASE");
    const QString lastInvoice = value("select max(INVIN) from TRANS1");
    const QString stock = value("select sum(ONHAND) from STOCK");

    const QString badFile = writeFile(tmp, QStringLiteral("bad.csv"), bad);
    const Ran refused = kvadmin({QStringLiteral("import"), QStringLiteral("documents"), QStringLiteral("purchase"), badFile, QStringLiteral("--data"), f.dir,
                                 QStringLiteral("--allow-future")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(badFile + QStringLiteral(":204: "))) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(badFile + QStringLiteral(":452: "))) << refused.err.toStdString();
    EXPECT_TRUE(refused.out.isEmpty());
    EXPECT_EQ(value("select gen_id(INVIN_GEN, 0) from RDB$DATABASE"), generator);
    EXPECT_EQ(value("select max(INVIN) from TRANS1"), lastInvoice);
    EXPECT_EQ(value("select sum(ONHAND) from STOCK"), stock);

    // On a terminal (script gives it one), with the lines done shown as it goes.
    const QString goodFile = writeFile(tmp, QStringLiteral("good.csv"), good);
    QStringList args{QStringLiteral("import"), QStringLiteral("documents"), QStringLiteral("purchase"), goodFile, QStringLiteral("--data"), f.dir,
                     QStringLiteral("--allow-future")};
    Ran ok;
    if (!QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty()) {
        QStringList quoted;
        for (const QString& a : QStringList{QStringLiteral(KVADMIN_PATH)} + args) quoted << QLatin1Char('\'') + a + QLatin1Char('\'');
        QProcess p;
        p.start(QStringLiteral("script"), {QStringLiteral("-qec"), quoted.join(QLatin1Char(' ')), QStringLiteral("/dev/null")});
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(120000));
        ok.status = p.exitCode();
        ok.out = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(ok.out.contains(QStringLiteral("written %1 of %1 lines (100%)").arg(lines))) << ok.out.toStdString();
    } else {
        ok = kvadmin(args);
    }
    ASSERT_EQ(ok.status, 0) << ok.out.toStdString() << ok.err.toStdString();
    // The documents take the numbers after the year's last, one each, in the file's order.
    EXPECT_EQ(value("select min(INVIN) from TRANS1 where USERID = 'kvadmin'"), QString::number(lastInvoice.toInt() + 1));
    EXPECT_EQ(value("select max(INVIN) from TRANS1 where USERID = 'kvadmin'"), QString::number(lastInvoice.toInt() + 120));
    EXPECT_EQ(value("select count(*) from TRANS1D d join TRANS1 h on h.INVIN = d.INVIN where h.USERID = 'kvadmin'"), QString::number(lines));
    EXPECT_EQ(value("select cast(sum(d.QTYIN) as integer) from TRANS1D d join TRANS1 h on h.INVIN = d.INVIN where h.USERID = 'kvadmin'"),
              QString::number(quantity));
    // The items' quantities grew by the lines' base quantities.
    EXPECT_DOUBLE_EQ(value("select sum(ONHAND) from STOCK").toDouble() - stock.toDouble(),
                     value("select sum(d.QIN) from TRANS1D d join TRANS1 h on h.INVIN = d.INVIN where h.USERID = 'kvadmin'").toDouble());
}

// A text longer than its column: the file is refused with the row and the column named in one
// line, and nothing of it is saved (no invoice, no stock taken out, no balance raised), whatever
// the length; 65,536 bytes and its multiples once wrapped to an empty name. On the embedded engine
// and through the private server.
TEST(DocumentImport, ATextLongerThanItsColumnNamesItsRowAndSavesNothing)
{
    // The year's figures, read through a connection of their own (the embedded engine's files are
    // free again for kvadmin once it closes).
    struct Firm { QString label; QStringList where; std::function<QString(const QString&)> read; };
    std::vector<Firm> firms;
    const test::DataFolder local = test::makeDataFolder(QStringLiteral("2026"), true);
    allowEarlierDates(local);
    firms.push_back({QStringLiteral("embedded"), {QStringLiteral("--data"), local.dir}, [&](const QString& sql) {
                         auto year = db::Connection::open({QString(), local.yearDb(), {}, {}});
                         return test::scalarText(*year, sql);
                     }});
    std::unique_ptr<test::ServerFirm> remote;
    if (auto srv = test::server()) {
        remote = test::serverFirm(*srv);
        ASSERT_TRUE(remote);
        db::Transaction tr(*remote->s->FirmDB);
        tr.execute(QStringLiteral("update FIRM set DQSLD = 'T'"));
        tr.commit();
        const QString dir = remote->mainDb.left(remote->mainDb.lastIndexOf(QLatin1Char('/')));
        firms.push_back({QStringLiteral("server"), {QStringLiteral("--data"), dir, QStringLiteral("--server"), srv->host},
                         [&](const QString& sql) { return test::scalarText(*remote->s->MainDB, sql); }});
    }
    QTemporaryDir tmp;
    for (Firm& f : firms) {
        const auto figures = [&] {
            return f.read(QStringLiteral("select (select count(*) from TRANS3) || ' ' || (select sum(DR) from ACCT) || ' ' ||"
                                         " (select sum(ONHAND) from STOCK) from RDB$DATABASE"));
        };
        const QString before = figures();
        for (const int length : {41, 65535, 65536, 65546, 900000, 1 << 20}) {
            SCOPED_TRACE(QStringLiteral("%1, %2 characters").arg(f.label).arg(length).toStdString());
            const QString file = writeFile(tmp, QStringLiteral("long.csv"),
                                           QStringLiteral("DOC,TRDATE,ACCTNO,CUSTNAME,ITEMNO,UINDEX,QTYSOLD,UPRICE\n"
                                                          "S1,2026-12-31,120004,%1,10001,1,2,\n")
                                               .arg(QString(length, QLatin1Char('n'))));
            const Ran r = kvadmin(QStringList{QStringLiteral("import"), QStringLiteral("documents"), QStringLiteral("sales"), file,
                                                      QStringLiteral("--allow-future")} + f.where);
            EXPECT_EQ(r.status, 1);
            // Past a million characters the reader stops at the record before any column is looked at.
            const QString why = length > 1000000 ? QStringLiteral(":2: a record of more than a million characters")
                                                 : QStringLiteral(":2: CUSTNAME is longer than 40 characters");
            EXPECT_TRUE(r.err.startsWith(file + why)) << r.err.left(400).toStdString();
            // The row's line, in one line, then the import's own closing line.
            EXPECT_EQ(r.err.split(QLatin1Char('\n')).mid(1), (QStringList{QStringLiteral("kvadmin: nothing was imported"), QString()}))
                << r.err.left(400).toStdString();
            EXPECT_EQ(figures(), before);
        }
    }
}
