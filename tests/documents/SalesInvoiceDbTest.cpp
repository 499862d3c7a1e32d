// The sales invoice over the demo firm's year database: customer selection and previous balance,
// lines posted with the item file and the customer's prices, the save checks in their order, and
// the writer inside a transaction that is rolled back or committed.
#include "documents/SalesInvoice.h"
#include "documents/DocumentKind.h"
#include "documents/Workflow.h"
#include "DocumentsFixture.h"
#include "support/TestDb.h"
#include "core/Session.h"
#include "db/Connection.h"
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>

using namespace kv;
using test::money;
using test::price;
using test::qty;
using core::Money;
using core::Price;
using core::Qty;
using documents::LineBefore;
using documents::Outcome;
using documents::SalesInvoice;
using documents::SalesLine;

namespace {

// The invoice date the fixture's invoices carry; the save checks compare against the session's
// latest date and year.
const QDate kDate = test::kInvoiceDate;
// The account a new invoice starts on and the one chooseCash returns to.
const QString kCash = QStringLiteral("110001");

class SalesInvoiceDb : public test::DemoFolderTest {
protected:
    // 10004 has no stock on hand, which StockCheckIsPerLine uses to show that its group is not
    // stock-checked. The credit limits (CRLIMIT2) are what SaveChecksInOrder compares the 220.00
    // invoice against: 200 for 120007, and 230 for 120008 and 120009, the latter with a balance of
    // 20 from its TRANS row.
    static void SetUpTestSuite()
    {
        // Items: cartons of 6 (10003, 10006) and of 24 (10002, 10005); 10004 is of group "LB".
        makeFolder({
            "update STOCK set QUNITS = 6, UPRICE = 100, UPRICE2 = 20, UPRICEC = 110, UPRICE2C = 22, UCOST = 12.5,"
            " ONHAND = 600, QTYIN = 600, QTYSOLD = 0, OUTCOST = 0 where ITEMNO in ('10003', '10006')",
            "update STOCK set QUNITS = 24, UPRICE = 48, UPRICE2 = 2.25, UPRICEC = 0, UPRICE2C = 0, UCOST = 1.5,"
            " ONHAND = 240, QTYIN = 240, QTYSOLD = 0, OUTCOST = 0 where ITEMNO in ('10002', '10005')",
            "update STOCK set QUNITS = 1, UPRICE = 10, ARTNO = 'LB', ONHAND = 0 where ITEMNO = '10004'",
            // Customers: 120005 the usual one, 120006 suspended, 120007 limit 200, 120008 limit 230,
            // 120009 limit 230 with an opening balance of 20, 120010 for balances, 120012 for writes.
            "update ACCT set CRLIMIT1 = 30, CRLIMIT2 = 1000, ISACTIVE = 0, SALRID = '01', TAXCODE = NULL"
            " where ACCTNO between '120005' and '120012'",
            "update ACCT set ISACTIVE = 1 where ACCTNO = '120006'",
            "update ACCT set CRLIMIT2 = 200 where ACCTNO = '120007'",
            "update ACCT set CRLIMIT2 = 230 where ACCTNO in ('120008', '120009')",
            "insert into TRANS (TRNO, LNO, ACCTNO, DR, CR) values (1, 1, '120009', 20, 0)",
            "update ACCT set CRLIMIT2 = 1, TAXCODE = '300000000000003', CITY = 'جدة', BUILDNO = '12'"
            " where ACCTNO = '120011'",
            "update ACCT set CRLIMIT2 = 1 where ACCTNO = '110001'",
            "insert into PRICES (ACCTNO, ITEMNO, UPRICE) values ('120005', '10006', 95.5)",
        });
    }
    void SetUp() override
    {
        DemoFolderTest::SetUp();
        // gDQSld "F" is the case where a back-dated invoice is refused; the back-dated case in
        // SaveChecksInOrder turns it on.
        session->gDQSld = QStringLiteral("F");
        session->SalOnly = 1;
    }

    // Reads one value as text. An empty result becomes a default Money, and anything else is
    // parsed and taken as it stands.
    Money moneyValue(const QString& sql)
    {
        const QString t = value(sql);
        return t.isEmpty() ? Money() : *Money::parse(t);
    }

    // Unlike the commands suite, a price can be given. The default "0" leaves the choice of price
    // to posting.
    static SalesLine typed(const char* itemNo, int uIndex, const char* q, const char* p = "0", const char* disval = "0")
    {
        SalesLine l;
        l.ITEMNO = QString::fromLatin1(itemNo);
        l.UINDEX = uIndex;
        l.QTYSOLD = qty(q);
        l.UPRICE = price(p);
        l.DISVAL = money(disval);
        return l;
    }

    // Runs SPTRANS3 in the caller's transaction and returns one past the LINVSEL it yields, or 1
    // when it yields no row.
    static int reserveNumber(db::Transaction& tr)
    {
        db::Query q(tr, QStringLiteral("execute procedure SPTRANS3"));
        q.execute();
        return (q.next() ? int(q.integer(QStringLiteral("LINVSEL"))) : 0) + 1;
    }
};

} // namespace

TEST_F(SalesInvoiceDb, CustomerSelection)
{
    SalesInvoice inv(*session);
    // A new invoice starts on the cash account and is stamped with the test user.
    EXPECT_EQ(inv.header.ACCTNO, kCash);
    EXPECT_EQ(inv.header.USERID, QStringLiteral("tester"));

    // An unknown account is refused with the no-account message and the focus goes to ACCTNO.
    const Outcome unknown = inv.selectCustomer(QStringLiteral("129999"));
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.message, session->msg.mNoAct);
    EXPECT_EQ(unknown.field, QStringLiteral("ACCTNO"));

    // The padded number is accepted as 120011. Its CRLIMIT1 of 30 gives 30 days of credit, and its
    // salesman 01 is taken because none was set.
    ASSERT_TRUE(inv.selectCustomer(QStringLiteral(" 120011 ")).ok);
    EXPECT_EQ(inv.header.ACCTNO, QStringLiteral("120011"));
    EXPECT_EQ(inv.header.terms(), documents::Terms::Credit);
    EXPECT_EQ(inv.header.DAYS, 30);
    EXPECT_EQ(inv.header.SALRID, QStringLiteral("01"));
    EXPECT_EQ(inv.header.address.TAXCODE, QStringLiteral("300000000000003")); // copied: it has a VAT number
    EXPECT_EQ(inv.header.address.CITY, QStringLiteral("جدة"));

    // A salesman already on the invoice stays; an account without a VAT number leaves the address.
    inv.header.SALRID = QStringLiteral("02");
    ASSERT_TRUE(inv.selectCustomer(QStringLiteral("120005")).ok);
    EXPECT_EQ(inv.header.SALRID, QStringLiteral("02"));
    EXPECT_EQ(inv.header.address.CITY, QStringLiteral("جدة"));
    // Selecting 120005 loads its price list, including 95.5 for 10006.
    EXPECT_EQ(inv.customerPrices().value(QStringLiteral("10006")), price("95.5"));

    // Back on cash: cash terms, no previous balance and no customer prices.
    inv.chooseCash();
    EXPECT_EQ(inv.header.ACCTNO, kCash);
    EXPECT_EQ(inv.header.terms(), documents::Terms::Cash);
    EXPECT_TRUE(inv.previousBalance().isZero());
    EXPECT_TRUE(inv.customerPrices().isEmpty());
}

// Posting lines reads the item file, the terms and the customer's prices.
TEST_F(SalesInvoiceDb, PostingLines)
{
    struct Case {
        const char* name;
        const char* acct;        // "" the cash account
        bool operatorWithoutR22;
        SalesLine line;
        bool ok;
        QString message;
        const char* price;
    };
    const QString none;
    // Cash pays the list carton price of 100, credit a piece of 10003 at 22, and 10002 on credit
    // falls back to the list 48 because its credit price is 0. The customer's 95.5 is used even
    // for an operator subject to the minimum. An unknown item gives the no-item message, and a
    // blank item gives none.
    const Case cases[] = {
        {"cash terms, carton", "", false, typed("10003", 1, "1"), true, none, "100"},
        {"credit terms, piece", "120005", false, typed("10003", 2, "1"), true, none, "22"},
        {"credit without credit price", "120005", false, typed("10002", 1, "1"), true, none, "48"},
        {"customer price", "120005", false, typed("10006", 2, "1"), true, none, "95.5"},
        {"customer price under the minimum", "120005", true, typed("10006", 1, "1"), true, none, "95.5"},
        {"unknown item", "", false, typed("99999", 1, "1"), false, session->msg.mNoItm, nullptr},
        {"blank item is refused without a word", "", false, typed("  ", 1, "1"), false, none, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session->vAdmin = c.operatorWithoutR22 ? QStringLiteral("OP") : QStringLiteral("SV");
        auto inv = std::make_unique<SalesInvoice>(*session);
        // An empty acct means the cash account.
        if (*c.acct) ASSERT_TRUE(inv->selectCustomer(QString::fromLatin1(c.acct)).ok);
        else inv->chooseCash();
        const Outcome o = add(*inv, c.line);
        EXPECT_EQ(o.ok, c.ok);
        if (!c.ok) {
            EXPECT_EQ(o.message, c.message);
            EXPECT_EQ(o.field, QStringLiteral("ITEMNO"));
            // A refused line is not added to the grid.
            EXPECT_TRUE(inv->lines.isEmpty());
            continue;
        }
        ASSERT_EQ(inv->lines.size(), 1);
        EXPECT_EQ(inv->lines[0].UPRICE, price(c.price));
        EXPECT_EQ(inv->header.SUBAMNT, inv->lines[0].SUBAMNT); // the totals follow every post
    }
}

// With gXQSel on, each line is compared with ONHAND alone: two lines that are each within stock
// are both accepted although together they are not.
TEST_F(SalesInvoiceDb, StockCheckIsPerLine)
{
    // Turns on the stock check on quantity: each line is compared with ONHAND on its own.
    session->gXQSel = QStringLiteral("T");
    auto inv = invoiceFor(QStringLiteral("120005"));
    // 8 cartons × 24 = 192 pieces; the second identical line brings the total to 384, more than
    // the 240 on hand, and is still accepted.
    EXPECT_TRUE(add(*inv, typed("10002", 1, "8")).ok);  // 192 of 240 pieces
    EXPECT_TRUE(add(*inv, typed("10002", 1, "8")).ok);
    // 241 pieces exceed the 240 on hand on their own, so this line is refused and the grid keeps 2
    // lines.
    const Outcome over = add(*inv, typed("10002", 2, "241"));
    EXPECT_EQ(over.message, documents::text::quantityNotAvailable());
    EXPECT_EQ(inv->lines.size(), 2);
    // 10004 has 0 on hand, yet 5 are accepted.
    EXPECT_TRUE(add(*inv, typed("10004", 1, "5")).ok); // "LB": no stock kept
}

TEST_F(SalesInvoiceDb, PreviousBalance)
{
    const char* rows[] = {
        "insert into TRANS1 (INVIN, ACCTNO, INVTOT) values (9001, '120010', 100)",
        "insert into TRANS2 (INVOUT, ACCTNO, AMOUNT) values (9001, '120010', 40)",
        "insert into TRANS3 (INVSEL, ACCTNO, INVTOT) values (9001, '120010', 300)",
        "insert into TRANS3 (INVSEL, ACCTNO, INVTOT) values (9002, '120010', 200)",
        "insert into TRANS3 (INVSEL, ACCTNO, INVTOT) values (9003, '120011', 999)",
        "insert into TRANS4 (INVRET, ACCTNO, INVTOT) values (9001, '120010', 30)",
        "insert into RECPT (RVNO, ACCTNO, CR) values (9001, '120010', 150)",
        "insert into PAID (PVNO, ACCTNO, DR) values (9001, '120010', 25)",
        "insert into TRANS (TRNO, LNO, ACCTNO, DR, CR) values (1, 2, '120010', 70, 10)",
        "insert into TRANS (TRNO, LNO, ACCTNO, DR, CR) values (1, 3, '120010', 5, null)",
        "insert into TRANS (TRNO, LNO, ACCTNO, DR, CR) values (1, 4, '120010', null, 2)",
        "insert into TRANS (TRNO, LNO, ACCTNO, DR, CR) values (9002, 1, '120010', 1000, 0)",
    };
    for (const char* r : rows) exec(QString::fromLatin1(r));
    // The account's totals by the one rule: (500 + 40 + 70 + 5 + 1000) - (100 + 30 + 10 + 2) = 1473;
    // an empty side counts as 0; the receipt and the payment count only once a journal voucher
    // posted them; other accounts do not count.
    EXPECT_EQ(documents::previousBalance(*session, QStringLiteral("120010")), money("1473"));
    // An account with no movements has a zero balance.
    EXPECT_TRUE(documents::previousBalance(*session, QStringLiteral("120005")).isZero());

    auto inv = invoiceFor(QStringLiteral("120010"));
    EXPECT_EQ(inv->previousBalance(), money("1473"));
    // True here, for an invoice whose account carries a balance of 1473.
    EXPECT_TRUE(inv->balanceBlinks());
    ASSERT_TRUE(add(*inv, typed("10003", 1, "1")).ok); // 110.00 + 16.50 VAT
    // 1473 + 126.50 = 1599.50: one carton at the credit price of 110 plus its 15 % VAT.
    EXPECT_EQ(inv->currentBalance(), money("1599.5"));
}

// The save checks stop at the first one that fails, with its message and field.
TEST_F(SalesInvoiceDb, SaveChecksInOrder)
{
    using Change = std::function<void(SalesInvoice&, core::Session&)>;
    struct Case {
        const char* name;
        Change change;
        QString message;
        const char* field;
    };
    const core::Messages m = session->msg; // SetUp() below opens a new session
    // Each row changes a valid invoice of 2 cartons, 220.00 before tax. 120007's limit of 200 is
    // exceeded. 120008's 230 passes although 253.00 with tax would not. 120009's 230 fails because
    // its balance of 20 brings the total to 240. Rows that change two things show which check
    // comes first.
    const Case cases[] = {
        {"a valid invoice", [](SalesInvoice&, core::Session&) {}, {}, ""},
        {"number 0", [](SalesInvoice& i, core::Session&) { i.header.INVSEL = 0; },
         documents::text::badInvoiceNumber(), "INVSEL"},
        {"number 0 comes before an empty invoice",
         [](SalesInvoice& i, core::Session&) { i.header.INVSEL = 0; i.removeLine(0); },
         documents::text::badInvoiceNumber(), "INVSEL"},
        {"no amount", [](SalesInvoice& i, core::Session&) { i.removeLine(0); }, documents::text::badInvoice(), "ACCTNO"},
        {"date of another year", [](SalesInvoice& i, core::Session&) { i.header.TRDATE = QDate(2025, 12, 31); },
         m.mWInYr, "TRDATE"},
        {"date before the latest document", [](SalesInvoice&, core::Session& s) { s.LTrDate = QDate(2026, 3, 20); },
         m.mNoTrN + QStringLiteral(" - تاريخ آخر معاملة: 2026/03/20"), "TRDATE"},
        {"back-dated with the date editable",
         [](SalesInvoice&, core::Session& s) { s.LTrDate = QDate(2026, 3, 20); s.gDQSld = QStringLiteral("T"); },
         {}, ""},
        {"no account", [](SalesInvoice& i, core::Session&) { i.header.ACCTNO.clear(); }, m.mNoAct, "ACCTNO"},
        {"unknown account", [](SalesInvoice& i, core::Session&) { i.header.ACCTNO = QStringLiteral("129999"); },
         m.mNoAct, "ACCTNO"},
        {"suspended account", [](SalesInvoice& i, core::Session&) { i.header.ACCTNO = QStringLiteral("120006"); },
         documents::text::accountSuspended(), "ACCTNO"},
        {"amount above the limit", [](SalesInvoice& i, core::Session&) { i.header.ACCTNO = QStringLiteral("120007"); },
         documents::text::creditLimitExceeded(), "ACCTNO"},
        {"the limit ignores the tax", [](SalesInvoice& i, core::Session&) { i.header.ACCTNO = QStringLiteral("120008"); },
         {}, ""},
        {"the limit counts the previous balance",
         [](SalesInvoice& i, core::Session&) { i.header.ACCTNO = QStringLiteral("120009"); },
         documents::text::creditLimitExceeded(), "ACCTNO"},
        {"never on the cash account",
         [](SalesInvoice& i, core::Session&) { i.chooseCash(); i.header.CUSTNAME = QStringLiteral("زائر"); }, {}, ""},
        {"unknown salesman", [](SalesInvoice& i, core::Session&) { i.header.SALRID = QStringLiteral("99"); },
         masters::text::salesmanNotFound(), "SALRID"},
        {"suspended before the salesman",
         [](SalesInvoice& i, core::Session&) { i.header.SALRID = QStringLiteral("99"); i.header.ACCTNO = QStringLiteral("120006"); },
         documents::text::accountSuspended(), "ACCTNO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp opens a new session for each case, so session changes such as LTrDate or gDQSld do
        // not carry into the next case.
        SetUp();
        auto inv = invoiceFor(QStringLiteral("120005"));
        ASSERT_TRUE(add(*inv, typed("10003", 1, "2")).ok); // 220.00 before tax, 253.00 with it
        c.change(*inv, *session);
        const Outcome o = inv->checkSave();
        // A case passes the checks exactly when it expects no message.
        EXPECT_EQ(o.ok, c.message.isEmpty());
        EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(o.field, QString::fromLatin1(c.field));
    }
}

// A cash invoice without a customer name is not saved the first time: the name is filled in and
// the focus goes to it; the second attempt passes. The terms follow the account at save.
TEST_F(SalesInvoiceDb, CashInvoiceGetsItsNameOnTheFirstSave)
{
    auto inv = invoiceFor(kCash);
    ASSERT_TRUE(add(*inv, typed("10003", 2, "1")).ok);
    // Credit terms are forced onto a cash invoice; the check below resets them to cash.
    inv->header.TIRMS = 1;
    // The first check fills CUSTNAME and fails without a message, with the focus on the name.
    const Outcome first = inv->checkSave();
    EXPECT_FALSE(first.ok);
    EXPECT_TRUE(first.message.isEmpty());
    EXPECT_EQ(first.field, QStringLiteral("CUSTNAME"));
    EXPECT_EQ(inv->header.CUSTNAME, documents::text::cashSalesName());
    EXPECT_EQ(inv->header.terms(), documents::Terms::Cash);
    EXPECT_TRUE(inv->checkSave().ok);
}

// Everything the writer does happens in the caller's transaction: rolled back, nothing remains.
TEST_F(SalesInvoiceDb, WriteRolledBackLeavesNothing)
{
    // On-hand, sold and out-cost of both items as one text, compared whole after the rollback.
    const QString items = QStringLiteral("select list(ITEMNO || ':' || ONHAND || ':' || QTYSOLD || ':' || OUTCOST, ' ')"
                                         " from STOCK where ITEMNO in ('10005', '10006')");
    const QString before = value(items);
    const Money dr = moneyValue(QStringLiteral("select DR from ACCT where ACCTNO = '120012'"));

    auto inv = invoiceFor(QStringLiteral("120012"));
    ASSERT_TRUE(add(*inv, typed("10005", 1, "2")).ok);
    ASSERT_TRUE(add(*inv, typed("10006", 2, "3")).ok);
    ASSERT_TRUE(inv->checkSave().ok);
    int number = 0;
    {
        db::Transaction tr(*session->MainDB);
        // The number is reserved inside the same transaction, so the rollback undoes whatever the
        // procedure and the writer did.
        number = reserveNumber(tr);
        documents::SalesInvoiceWriter w(*session, *inv);
        w.write(tr, number);
        tr.rollback();
    }
    // Stock, the customer's DR and both invoice tables are as before the write.
    EXPECT_EQ(value(items), before);
    EXPECT_EQ(moneyValue(QStringLiteral("select DR from ACCT where ACCTNO = '120012'")), dr);
    EXPECT_EQ(value(QStringLiteral("select count(*) from TRANS3 where INVSEL = %1").arg(number)), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from TRANS3D where INVSEL = %1").arg(number)), QStringLiteral("0"));
}

// After a committed write the items and the customer moved by exactly the saved lines.
TEST_F(SalesInvoiceDb, WriteCommittedMovesStockAndBalance)
{
    // Quantities are read through moneyValue as well, so on-hand and sold are held as Money.
    struct ItemState {
        Money onHand, sold, outCost;
    };
    auto state = [&](const char* itemNo) {
        const QString w = QStringLiteral(" from STOCK where ITEMNO = '%1'").arg(QString::fromLatin1(itemNo));
        return ItemState{moneyValue(QStringLiteral("select ONHAND") + w), moneyValue(QStringLiteral("select QTYSOLD") + w),
                         moneyValue(QStringLiteral("select OUTCOST") + w)};
    };
    const ItemState a0 = state("10003"), b0 = state("10002");
    const Money dr0 = moneyValue(QStringLiteral("select DR from ACCT where ACCTNO = '120012'"));

    auto inv = invoiceFor(QStringLiteral("120012"));
    ASSERT_TRUE(add(*inv, typed("10003", 1, "2")).ok);                  // 12 pieces, 2 × 110.00
    ASSERT_TRUE(add(*inv, typed("10003", 2, "5", "0", "1.10")).ok);     // 5 pieces, 5 × 22.00 - 1.10
    // A line with quantity 0 stays in the grid but is not written, so the stored lines skip LNO 3.
    ASSERT_TRUE(add(*inv, typed("10002", 1, "0")).ok);                  // kept in the grid, not saved
    ASSERT_TRUE(add(*inv, typed("10002", 2, "1.5")).ok);                // 1.5 pieces × 2.25
    inv->header.DELDATE = QDate(2026, 3, 16);
    inv->header.REFNO = QStringLiteral("R-7");
    ASSERT_TRUE(inv->checkSave().ok);
    EXPECT_EQ(inv->header.AMOUNT, money("332.28"));  // 220 + 108.90 + 3.38
    EXPECT_EQ(inv->header.VTAX, money("49.85"));     // 33.00 + 16.34 (16.335) + 0.51 (0.507)
    EXPECT_EQ(inv->header.DISPER, price("0.33"));    // 1.10 of 333.38

    int number = 0;
    {
        db::Transaction tr(*session->MainDB);
        number = reserveNumber(tr);
        documents::SalesInvoiceWriter w(*session, *inv);
        w.write(tr, number);
        tr.commit();
    }

    const ItemState a1 = state("10003"), b1 = state("10002");
    // 12 pieces + 5 pieces = 17 off the shelf and onto QTYSOLD.
    EXPECT_EQ(a0.onHand - a1.onHand, money("17"));
    EXPECT_EQ(a1.sold - a0.sold, money("17"));
    EXPECT_EQ(a1.outCost - a0.outCost, money("330"));    // the gross line values 220 + 110
    EXPECT_EQ(b0.onHand - b1.onHand, money("1.5"));
    EXPECT_EQ(b1.sold - b0.sold, money("1.5"));
    // Out-cost grows by the line value 1.5 × 2.25 = 3.375, kept as 3.38.
    EXPECT_EQ(b1.outCost - b0.outCost, money("3.38"));
    // The customer's DR grows by the invoice total, tax included.
    EXPECT_EQ(moneyValue(QStringLiteral("select DR from ACCT where ACCTNO = '120012'")) - dr0, inv->header.INVTOT);

    const QString where = QStringLiteral(" from TRANS3 where INVSEL = %1").arg(number);
    // TIRMS 1 and salesman 01 come from the account, REFNO from the header, and USERID from the
    // session.
    EXPECT_EQ(value(QStringLiteral("select ACCTNO || '|' || TIRMS || '|' || SALRID || '|' || REFNO || '|' || USERID") + where),
              QStringLiteral("120012|1|01|R-7|tester"));
    EXPECT_EQ(value(QStringLiteral("select INVTOT") + where), inv->header.INVTOT.toString());
    EXPECT_EQ(value(QStringLiteral("select TOTCOST") + where), inv->header.TOTCOST.toString());
    // UCOST is stored per unit sold: 75 a carton of 6, 12.50 a piece, 1.50 a piece of 10002.
    EXPECT_EQ(value(QStringLiteral("select list(LNO || ':' || QSOLD || ':' || UCOST, ' ') from "
                                   "(select LNO, QSOLD, UCOST from TRANS3D where INVSEL = %1 order by LNO)")
                        .arg(number)),
              QStringLiteral("1:12.0000:75.00 2:5.0000:12.50 4:1.5000:1.50"));
    EXPECT_EQ(value(QStringLiteral("select cast(DISPER * 100 as integer) from TRANS3D where INVSEL = %1 and LNO = 2").arg(number)),
              QStringLiteral("100")); // 1.10 of 110.00 is 1 %
}

// A quotation and a delivery note become the invoice's lines once; the save marks them converted.
TEST_F(SalesInvoiceDb, ConversionFromQuotationAndDeliveryNote)
{
    // Quotation 501 is open, while delivery note 601 is already marked converted (POSTED 1).
    exec(QStringLiteral("insert into QUOT (QUOTNO, ACCTNO, POSTED) values (501, '120005', 0)"));
    exec(QStringLiteral("insert into QUOTD (QUOTNO, LNO, ITEMNO, UINDEX, QTYREQ, UPRICE) values (501, 1, '10003', 2, 4, 23.5)"));
    exec(QStringLiteral("insert into QUOTD (QUOTNO, LNO, ITEMNO, UINDEX, QTYREQ, UPRICE) values (501, 2, '10006', 1, 1, 120)"));
    exec(QStringLiteral("insert into QREQ (QREQNO, ACCTNO, REFNO, LOCAT, POSTED) values (601, '120008', 'PO-9', 'المستودع', 1)"));

    auto inv = invoiceFor(kCash);
    // An unknown quotation is refused and QUOTNO stays 0.
    Outcome o = inv->convertFromQuotation(777);
    EXPECT_EQ(o.message, documents::text::quotationNotFound());
    EXPECT_EQ(o.field, QStringLiteral("QUOTNO"));
    EXPECT_EQ(inv->header.QUOTNO, 0);

    o = inv->convertFromDeliveryNote(601);
    EXPECT_EQ(o.message, documents::text::deliveryNoteConverted());
    EXPECT_EQ(o.field, QStringLiteral("SALORD"));

    // This line is typed before the conversion, which replaces it with the quotation's lines.
    ASSERT_TRUE(add(*inv, typed("10002", 1, "1")).ok);
    o = inv->convertFromQuotation(501);
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(inv->header.ACCTNO, QStringLiteral("120005"));
    EXPECT_EQ(inv->header.QUOTNO, 501);
    ASSERT_EQ(inv->lines.size(), 2); // the earlier line is gone
    EXPECT_EQ(inv->lines[0].UINDEX, 2);
    EXPECT_EQ(inv->lines[0].QTYSOLD, qty("4"));
    EXPECT_EQ(inv->lines[0].UPRICE, price("23.5"));  // the quoted price
    // The quoted 120 for a carton of 10006 gives way to the customer's own 95.5.
    EXPECT_EQ(inv->lines[1].UPRICE, price("95.5"));  // the customer's own price still wins
    // 4 × 23.5 = 94 plus 95.5 = 189.5.
    EXPECT_EQ(inv->header.SUBAMNT, money("189.5"));

    ASSERT_TRUE(inv->checkSave().ok);
    {
        db::Transaction tr(*session->MainDB);
        documents::SalesInvoiceWriter w(*session, *inv);
        w.write(tr, reserveNumber(tr));
        tr.commit();
    }
    // Only the committed save marks the quotation converted; converting it again is then refused.
    EXPECT_EQ(value(QStringLiteral("select POSTED from QUOT where QUOTNO = 501")), QStringLiteral("1"));
    auto again = invoiceFor(kCash);
    EXPECT_EQ(again->convertFromQuotation(501).message, documents::text::quotationConverted());
}

// Two invoices for one customer typed at the same time, each within the credit limit on its own
// but not together: the save checks the limit again, so the second is refused.
TEST_F(SalesInvoiceDb, TheCreditLimitHoldsForInvoicesSavedAtOnce)
{
    const Money before = documents::previousBalance(*session, QStringLiteral("120012"));
    // The limit leaves exactly 230 of room above the current balance.
    exec(QStringLiteral("update ACCT set CRLIMIT2 = %1 where ACCTNO = '120012'").arg((before + money("230")).toString()));
    auto first = invoiceFor(QStringLiteral("120012")), second = invoiceFor(QStringLiteral("120012"));
    for (auto* inv : {first.get(), second.get()}) {
        // Each invoice alone needs 110 of the 230, so both pass checkSave.
        ASSERT_TRUE(add(*inv, typed("10003", 2, "5")).ok); // 5 × 22.00, 126.50 with tax
        ASSERT_TRUE(inv->checkSave().ok);
    }
    documents::SalesInvoiceWriter w1(*session, *first), w2(*session, *second);
    EXPECT_TRUE(documents::saveDocument(*session, documents::salesInvoiceKind(), w1).ok());
    // After the first save adds 126.50, the second needs 126.50 + 110 = 236.50 of room, more than
    // 230.
    const documents::SaveResult r = documents::saveDocument(*session, documents::salesInvoiceKind(), w2);
    EXPECT_EQ(r.status, documents::SaveStatus::Refused);
    EXPECT_EQ(r.message, documents::text::creditLimitExceeded());
    EXPECT_EQ(documents::previousBalance(*session, QStringLiteral("120012")), before + money("126.50"));
    // Restores the suite's limit of 1000 for the tests that write to 120012.
    exec(QStringLiteral("update ACCT set CRLIMIT2 = 1000 where ACCTNO = '120012'"));
}

// Two workstations convert the same quotation: the first save marks it converted, the second is
// refused with nothing written instead of billing the quotation twice. A delivery note deleted
// after it was converted refuses the save as well.
TEST_F(SalesInvoiceDb, AQuotationOrDeliveryNoteIsInvoicedOnce)
{
    exec(QStringLiteral("insert into QUOT (QUOTNO, ACCTNO, POSTED) values (502, '120005', 0)"));
    exec(QStringLiteral("insert into QUOTD (QUOTNO, LNO, ITEMNO, UINDEX, QTYREQ, UPRICE) values (502, 1, '10003', 2, 1, 23.5)"));
    exec(QStringLiteral("insert into QREQ (QREQNO, ACCTNO, POSTED) values (602, '120005', 0)"));
    exec(QStringLiteral("insert into QREQD (QREQNO, LNO, ITEMNO, UINDEX, QTYREQ, UPRICE) values (602, 1, '10003', 2, 1, 23.5)"));
    // Counts taken before any save: only one header and one piece should be added.
    const QString headers = value(QStringLiteral("select count(*) from TRANS3"));
    const QString onHand = value(QStringLiteral("select ONHAND from STOCK where ITEMNO = '10003'"));

    auto first = invoiceFor(kCash), second = invoiceFor(kCash), third = invoiceFor(kCash);
    ASSERT_TRUE(first->convertFromQuotation(502).ok);
    // Both invoices convert quotation 502 while it is still open, because neither has been saved
    // yet.
    ASSERT_TRUE(second->convertFromQuotation(502).ok); // typed on another workstation meanwhile
    ASSERT_TRUE(third->convertFromDeliveryNote(602).ok);
    for (auto* inv : {first.get(), second.get(), third.get()}) ASSERT_TRUE(inv->checkSave().ok);

    documents::SalesInvoiceWriter w1(*session, *first);
    EXPECT_TRUE(documents::saveDocument(*session, documents::salesInvoiceKind(), w1).ok());
    documents::SalesInvoiceWriter w2(*session, *second);
    documents::SaveResult r = documents::saveDocument(*session, documents::salesInvoiceKind(), w2);
    EXPECT_EQ(r.status, documents::SaveStatus::Refused);
    // The second save finds 502 already marked and is refused with nothing written.
    EXPECT_EQ(r.message, documents::text::quotationConverted());

    // The note is deleted after the third invoice converted it, so its save finds no note.
    exec(QStringLiteral("delete from QREQD where QREQNO = 602"));
    exec(QStringLiteral("delete from QREQ where QREQNO = 602"));
    documents::SalesInvoiceWriter w3(*session, *third);
    r = documents::saveDocument(*session, documents::salesInvoiceKind(), w3);
    EXPECT_EQ(r.status, documents::SaveStatus::Refused);
    EXPECT_EQ(r.message, documents::text::deliveryNoteNotFound());

    // Only the first invoice and its one piece.
    EXPECT_EQ(value(QStringLiteral("select count(*) from TRANS3")).toInt(), headers.toInt() + 1);
    // One piece off the on-hand of 10003, from the first invoice only.
    EXPECT_EQ(*core::Qty::parse(value(QStringLiteral("select ONHAND from STOCK where ITEMNO = '10003'"))),
              *core::Qty::parse(onHand) - qty("1"));
}

// A quotation or a delivery note offered the customer a discount with its prices and a name: the
// invoice made from it carries both, the discount spread over the lines to the cent.
TEST_F(SalesInvoiceDb, ConversionCarriesTheDocumentsDiscountAndName)
{
    // 511: the quoted 163.13 of 149.32 less 5 %; 512: 0.10 over three equal lines; 513: the
    // customer's price list lowers a line (120 -> 95.5), so the discount follows at its 10 %;
    // 611: a delivery note's discount, name, request number and party.
    exec("insert into QUOT (QUOTNO, ACCTNO, CUSTNAME, SUBAMNT, DISPER, DISVAL, AMOUNT, VTAX, INVTOT, POSTED) values"
         " (511, '120005', 'مؤسسة النور', 149.32, 5, 7.47, 141.85, 21.28, 163.13, 0)");
    // One line, 4 × 37.33 = 149.32; 5 % of it is 7.466, quoted as 7.47.
    exec("insert into QUOTD (QUOTNO, LNO, ITEMNO, UINDEX, QTYREQ, UPRICE) values (511, 1, '10003', 2, 4, 37.33)");
    exec("insert into QUOT (QUOTNO, ACCTNO, SUBAMNT, DISVAL, AMOUNT, VTAX, INVTOT, POSTED) values"
         " (512, '120005', 30, 0.10, 29.90, 4.49, 34.39, 0)");
    // Three lines of one piece at 10, so 0.10 cannot be split evenly.
    for (const char* line : {"1, '10003'", "2, '10005'", "3, '10002'"})
        exec(QStringLiteral("insert into QUOTD (QUOTNO, LNO, ITEMNO, UINDEX, QTYREQ, UPRICE) values (512, %1, 2, 1, 10)")
                 .arg(QString::fromLatin1(line)));
    // 5 × 20 + 120 = 220 with a discount of 22, that is 10 %. After 120 becomes 95.5 the lines are
    // worth 195.50, so 10 % gives 10.00 + 9.55 = 19.55 and AMOUNT 175.95, which with 15 % VAT
    // makes 202.34.
    exec("insert into QUOT (QUOTNO, ACCTNO, SUBAMNT, DISVAL, AMOUNT, POSTED) values (513, '120005', 220, 22, 198, 0)");
    exec("insert into QUOTD (QUOTNO, LNO, ITEMNO, UINDEX, QTYREQ, UPRICE) values (513, 1, '10003', 2, 5, 20)");
    exec("insert into QUOTD (QUOTNO, LNO, ITEMNO, UINDEX, QTYREQ, UPRICE) values (513, 2, '10006', 1, 1, 120)");
    exec("insert into QREQ (QREQNO, ACCTNO, CUSTNAME, REFNO, LOCAT, SUBAMNT, DISVAL, AMOUNT, POSTED) values"
         " (611, '120005', 'أحمد', 'R-7', 'الفرع', 100, 15, 85, 0)");
    exec("insert into QREQD (QREQNO, LNO, ITEMNO, UINDEX, QTYREQ, UPRICE) values (611, 1, '10003', 2, 2, 50)");

    const struct {
        const char* what;
        bool quotation;
        int number;
        const char* expected; // name|DISVAL|AMOUNT|INVTOT|lines' DISVAL
    } cases[] = {
        {"quoted total kept", true, 511, "مؤسسة النور|7.47|141.85|163.13|7.47"},
        {"cents to the largest remainders", true, 512, "|0.10|29.90|34.39|0.04 0.03 0.03"},
        {"a repriced line: the rate", true, 513, "|19.55|175.95|202.34|10.00 9.55"},
        {"delivery note", false, 611, "أحمد|15.00|85.00|97.75|15.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto inv = invoiceFor(kCash);
        const Outcome o = c.quotation ? inv->convertFromQuotation(c.number) : inv->convertFromDeliveryNote(c.number);
        ASSERT_TRUE(o.ok) << o.message.toStdString();
        QStringList lineDiscounts;
        // Each line's discount, in line order, to compare with the header's.
        for (const SalesLine& l : inv->lines) lineDiscounts << l.DISVAL.toString();
        EXPECT_EQ(QStringList({inv->header.CUSTNAME, inv->header.DISVAL.toString(), inv->header.AMOUNT.toString(),
                               inv->header.INVTOT.toString(), lineDiscounts.join(QLatin1Char(' '))})
                      .join(QLatin1Char('|'))
                      .toStdString(),
                  c.expected);

        // The stored invoice against its source: the lines' discounts add up to the header's,
        // which is the source's while the lines are worth what the source's were.
        db::Transaction tr(*session->MainDB);
        // The invoice is written into a transaction that is rolled back at the end of the case, so
        // the quotations stay open for the other cases.
        documents::SalesInvoiceWriter w(*session, *inv);
        const int n = reserveNumber(tr);
        w.write(tr, n);
        // Substitutes the reserved number and reads one value in the open transaction. Decimals
        // are compared as text, strings trimmed, and anything else becomes empty.
        const auto text = [&](const char* sql) {
            QString q = QString::fromUtf8(sql);
            if (q.contains(QLatin1String("%1"))) q = q.arg(n);
            const db::Value v = db::scalar(tr, q);
            if (auto d = std::get_if<db::Decimal>(&v)) return d->toString().toStdString();
            if (auto t = std::get_if<QString>(&v)) return t->trimmed().toStdString();
            return std::string();
        };
        EXPECT_EQ(text("select sum(DISVAL) from TRANS3D where INVSEL = %1"), text("select DISVAL from TRANS3 where INVSEL = %1"));
        EXPECT_EQ(text("select sum(AMOUNT) from TRANS3D where INVSEL = %1"), text("select AMOUNT from TRANS3 where INVSEL = %1"));
        EXPECT_EQ(text("select CUSTNAME from TRANS3 where INVSEL = %1"), inv->header.CUSTNAME.toStdString());
        // Only 511 is expected to reproduce the quoted INVTOT of 163.13 to the cent.
        if (c.number == 511) {
            EXPECT_EQ(text("select INVTOT from TRANS3 where INVSEL = %1"), text("select INVTOT from QUOT where QUOTNO = 511"));
        }
        // A delivery note also brings its reference and location into the stored header.
        if (!c.quotation) {
            EXPECT_EQ(text("select REFNO || '/' || LOCAT from TRANS3 where INVSEL = %1"), "R-7/الفرع");
        }
        tr.rollback();
    }
}

// The lines of a quotation and of a delivery note never share an invoice: the one typed last
// replaces the other, whose number is cleared and which the save leaves open; a number that
// cannot be taken leaves the invoice as it was.
TEST_F(SalesInvoiceDb, TheInvoiceIsMadeFromOneDocument)
{
    exec("insert into QUOT (QUOTNO, ACCTNO, CUSTNAME, POSTED) values (521, '120005', 'من العرض', 0)");
    exec("insert into QUOTD (QUOTNO, LNO, ITEMNO, UINDEX, QTYREQ, UPRICE) values (521, 1, '10003', 2, 1, 20)");
    exec("insert into QREQ (QREQNO, ACCTNO, CUSTNAME, REFNO, LOCAT, POSTED) values (621, '120005', 'من السند', 'R-1', 'المستودع', 0)");
    exec("insert into QREQD (QREQNO, LNO, ITEMNO, UINDEX, QTYREQ, UPRICE) values (621, 1, '10003', 2, 3, 20)");
    // Note 622 is already marked converted, so typing it after a quotation must change nothing.
    exec("insert into QREQ (QREQNO, ACCTNO, POSTED) values (622, '120005', 1)");
    exec("insert into QREQD (QREQNO, LNO, ITEMNO, UINDEX, QTYREQ, UPRICE) values (622, 1, '10003', 2, 7, 20)");

    const struct {
        const char* what;
        const char* typed; // "Q521 N621": the numbers typed, in order
        const char* invoice; // QUOTNO|SALORD|name|REFNO|LOCAT|quantity of the line
        const char* marks;   // POSTED of quotation 521 and note 621 after the save
    } cases[] = {
        {"quotation", "Q521", "521|0|من العرض|||1.0000", "1 0"},
        {"quotation, then delivery note", "Q521 N621", "0|621|من السند|R-1|المستودع|3.0000", "0 1"},
        {"delivery note, then quotation", "N621 Q521", "521|0|من العرض|||1.0000", "1 0"},
        {"quotation, then an unknown note", "Q521 N999", "521|0|من العرض|||1.0000", "1 0"},
        {"quotation, then a converted note", "Q521 N622", "521|0|من العرض|||1.0000", "1 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto inv = invoiceFor(kCash);
        for (const QString& t : QString::fromLatin1(c.typed).split(QLatin1Char(' '))) {
            // The number follows the one-letter prefix: "Q521" gives 521.
            const int n = t.mid(1).toInt();
            if (t.startsWith(QLatin1Char('Q'))) inv->convertFromQuotation(n);
            else inv->convertFromDeliveryNote(n);
        }
        const documents::SalesHeader& h = inv->header;
        ASSERT_EQ(inv->lines.size(), 1);
        EXPECT_EQ(QStringList({QString::number(h.QUOTNO), QString::number(h.SALORD), h.CUSTNAME, h.REFNO, h.LOCAT,
                               inv->lines[0].QTYSOLD.toString()})
                      .join(QLatin1Char('|'))
                      .toStdString(),
                  c.invoice);
        // The converted numbers the invoice reports are the same as those in its header.
        EXPECT_EQ(inv->convertedQuotation(), h.QUOTNO);
        EXPECT_EQ(inv->convertedDeliveryNote(), h.SALORD);

        db::Transaction tr(*session->MainDB);
        documents::SalesInvoiceWriter w(*session, *inv);
        w.write(tr, reserveNumber(tr));
        // Reads POSTED as an integer; anything else reads as 0.
        const auto posted = [&](const char* sql) {
            const db::Value v = db::scalar(tr, QString::fromLatin1(sql));
            const auto* i = std::get_if<std::int64_t>(&v);
            return std::to_string(i ? *i : 0);
        };
        EXPECT_EQ(posted("select POSTED from QUOT where QUOTNO = 521") + ' ' + posted("select POSTED from QREQ where QREQNO = 621"),
                  c.marks);
        // Rolled back so that 521 and 621 start open for the next case.
        tr.rollback();
    }

    // A reference typed before is the invoice's own: a quotation, which brings none, keeps it.
    auto inv = invoiceFor(kCash);
    // Typed before the quotation; 1028 shows that converting 521 does not clear it.
    inv->header.REFNO = QStringLiteral("T-5");
    ASSERT_TRUE(inv->convertFromQuotation(521).ok);
    EXPECT_EQ(inv->header.REFNO, QStringLiteral("T-5"));
}

// The entry workflow's save reserves the number and commits what the writer wrote.
TEST_F(SalesInvoiceDb, SavedThroughTheWorkflow)
{
    auto inv = invoiceFor(QStringLiteral("120005"));
    // 2 cartons of 10006 at the customer's 95.5 = 191.00, plus 15 % VAT of 28.65 = 219.65.
    ASSERT_TRUE(add(*inv, typed("10006", 2, "2")).ok);
    ASSERT_TRUE(inv->checkSave().ok);
    documents::SalesInvoiceWriter w(*session, *inv);
    // saveDocument reserves the number and commits the writer's work itself.
    const documents::SaveResult r = documents::saveDocument(*session, documents::salesInvoiceKind(), w);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // The writer's copy of the saved header carries the number the save reserved.
    EXPECT_EQ(w.written().INVSEL, r.number);
    EXPECT_EQ(value(QStringLiteral("select INVTOT from TRANS3 where INVSEL = %1").arg(r.number)), QStringLiteral("219.65"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from TRANS3D where INVSEL = %1").arg(r.number)), QStringLiteral("1"));
}

// A header text longer than its column is refused by the save, whichever way the invoice came
// (screen, import, command): the message names the column, which is the field to focus, and
// nothing is written. One that fits is saved whole.
TEST_F(SalesInvoiceDb, ATextLongerThanItsColumnIsRefusedByTheSave)
{
    // The field is a member pointer, so one loop can fill CUSTNAME, LOCAT or REFNO.
    struct Case { QString documents::SalesHeader::*field; const char* column; int limit, length; };
    // The lengths of 65536 and 65546 check that the message reports the full count given.
    const Case cases[] = {
        {&documents::SalesHeader::CUSTNAME, "CUSTNAME", 40, 41},
        {&documents::SalesHeader::CUSTNAME, "CUSTNAME", 40, 65536},
        {&documents::SalesHeader::CUSTNAME, "CUSTNAME", 40, 65546},
        {&documents::SalesHeader::LOCAT, "LOCAT", 30, 31},
        {&documents::SalesHeader::REFNO, "REFNO", 12, 13},
        {&documents::SalesHeader::CUSTNAME, "CUSTNAME", 40, 40},
    };
    // Header count, 120005's DR and 10006's on-hand in one row read from RDB$DATABASE; a refused
    // save must leave all three as they were.
    const QString figures = QStringLiteral("select (select count(*) from TRANS3) || ' ' || (select DR from ACCT where ACCTNO = '120005')"
                                           " || ' ' || (select ONHAND from STOCK where ITEMNO = '10006') from RDB$DATABASE");
    for (const Case& k : cases) {
        SCOPED_TRACE(QStringLiteral("%1 of %2").arg(QLatin1String(k.column)).arg(k.length).toStdString());
        const QString before = value(figures);
        auto inv = invoiceFor(QStringLiteral("120005"));
        ASSERT_TRUE(add(*inv, typed("10006", 2, "1")).ok);
        ASSERT_TRUE(inv->checkSave().ok);
        // The text is one non-ASCII character repeated, so the limit is counted in characters.
        const QString text = QString(k.length, QChar(0x0646));
        inv->header.*k.field = text;
        documents::SalesInvoiceWriter w(*session, *inv);
        const documents::SaveResult r = documents::saveDocument(*session, documents::salesInvoiceKind(), w);
        // The save succeeds exactly when the text fits its column.
        EXPECT_EQ(r.ok(), k.length <= k.limit) << r.message.left(200).toStdString();
        if (r.ok()) {
            // A text that fits is stored whole, not cut.
            EXPECT_EQ(value(QStringLiteral("select %1 from TRANS3 where INVSEL = %2").arg(QLatin1String(k.column)).arg(r.number)), text);
            continue;
        }
        EXPECT_EQ(r.status, documents::SaveStatus::Refused);
        EXPECT_EQ(r.message, QStringLiteral("%1 is longer than %2 characters (%3 given)")
                                 .arg(QLatin1String(k.column)).arg(k.limit).arg(k.length));
        // The refused save names the column, which is also the field to focus.
        EXPECT_EQ(r.field, QLatin1String(k.column));
        EXPECT_EQ(value(figures), before);
    }
}
