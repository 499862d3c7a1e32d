// kvadmin import documents: a file with a bad row saves nothing and names the row; a good file's
// documents are the same rows, stock and balances as the same documents saved on their screens.
#include "KvadminRun.h"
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
                           QStringLiteral("--data"), f.dir});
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
    const Ran p = kvadmin({QStringLiteral("import"), QStringLiteral("documents"), QStringLiteral("purchase"),
                           writeFile(tmp, QStringLiteral("p.csv"), QString::fromUtf8(kPurchases)), QStringLiteral("--data"), imported.dir});
    ASSERT_EQ(p.status, 0) << p.err.toStdString();
    // One line per document: DOC and its number, the next numbers after the demo's purchases.
    const QStringList out = p.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(out.size(), 2) << p.out.toStdString();
    EXPECT_TRUE(out[0].startsWith(QStringLiteral("A ")));
    EXPECT_EQ(out[1], QStringLiteral("B %1").arg(out[0].mid(2).toInt() + 1));
    const Ran sales = kvadmin({QStringLiteral("import"), QStringLiteral("documents"), QStringLiteral("sales"),
                               writeFile(tmp, QStringLiteral("s.csv"), QString::fromUtf8(kSales)), QStringLiteral("--data"), imported.dir});
    ASSERT_EQ(sales.status, 0) << sales.err.toStdString();

    // The same documents typed through the models and saved by the workflow.
    auto s = sessionOn(typed);
    const auto savePurchase = [&](documents::PurchaseInvoice& inv) {
        documents::Workflow flow(*s, documents::purchaseInvoiceKind());
        flow.open();
        ASSERT_TRUE(flow.insert().done);
        flow.entry().date = inv.header.TRDATE;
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
        for (const int length : {41, 65535, 65536, 65546, 1 << 20}) {
            SCOPED_TRACE(QStringLiteral("%1, %2 characters").arg(f.label).arg(length).toStdString());
            const QString file = writeFile(tmp, QStringLiteral("long.csv"),
                                           QStringLiteral("DOC,TRDATE,ACCTNO,CUSTNAME,ITEMNO,UINDEX,QTYSOLD,UPRICE\n"
                                                          "S1,2026-12-31,120004,%1,10001,1,2,\n")
                                               .arg(QString(length, QLatin1Char('n'))));
            const Ran r = kvadmin(QStringList{QStringLiteral("import"), QStringLiteral("documents"), QStringLiteral("sales"), file} + f.where);
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(r.err.startsWith(file + QStringLiteral(":2: CUSTNAME is longer than 40 characters"))) << r.err.left(400).toStdString();
            // The row's line, in one line, then the import's own closing line.
            EXPECT_EQ(r.err.split(QLatin1Char('\n')).mid(1), (QStringList{QStringLiteral("kvadmin: nothing was imported"), QString()}))
                << r.err.left(400).toStdString();
            EXPECT_EQ(figures(), before);
        }
    }
}
