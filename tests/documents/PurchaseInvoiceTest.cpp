// The purchase invoice over the demo firm's year database: landed costs, the line rules, totals and
// VAT, and what a save, a delete (for editing too), a VAT exclusion and a cost edit do to the
// invoice, its items and the supplier, each in one transaction.
#include "documents/PurchaseInvoice.h"
#include "documents/DocumentKind.h"
#include "documents/Workflow.h"
#include "DocumentsFixture.h"
#include "core/Session.h"
#include "db/Connection.h"
#include <gtest/gtest.h>

using namespace kv;
using test::money;
using test::price;
using test::qty;
using core::Money;
using documents::PurchaseInvoice;
using documents::PurchaseLine;
using documents::Rate;

namespace {

const QString kSupplier = QStringLiteral("200001");

Rate rate(const char* t) { return *Rate::parse(QString::fromLatin1(t)); }

class PurchaseInvoiceDb : public test::DemoFolderTest {
protected:
    static void SetUpTestSuite()
    {
        makeFolder({
            // 10001: cartons of 12, 20 pieces at 1.00; 10002: one unit; 10003: cartons of 6, none on hand.
            "update STOCK set QUNITS = 12, QTYIN = 20, QTYOUT = 0, QTYSOLD = 0, QTYRET = 0, ONHAND = 20, UCOST = 1,"
            " TOTCOST = 20, EDATE = NULL where ITEMNO = '10001'",
            "update STOCK set QUNITS = 1, QTYIN = 0, QTYSOLD = 0, ONHAND = 0, UCOST = 0, TOTCOST = 0 where ITEMNO = '10002'",
            "update STOCK set QUNITS = 6, QTYIN = 0, QTYSOLD = 0, ONHAND = 0, UCOST = 0, TOTCOST = 0, EDATE = NULL"
            " where ITEMNO = '10003'",
            "update ACCT set DR = 0, CR = 0 where ACCTNO = '200001'",
        });
    }
    void SetUp() override
    {
        DemoFolderTest::SetUp();
        session->gAcct2 = QStringLiteral("130001");
        session->jAcctNo = QStringLiteral("110001");
        session->gDQin = QStringLiteral("F");
        session->gNQin = QStringLiteral("F");
        session->gCostPr = QStringLiteral("1");
        session->SalOnly = 1;
        // Every test starts from the same items and supplier.
        exec("update STOCK set QTYIN = 20, ONHAND = 20, UCOST = 1, TOTCOST = 20, EDATE = NULL, LQTYIN = NULL where ITEMNO = '10001'");
        exec("update STOCK set QTYIN = 0, ONHAND = 0, UCOST = 0, TOTCOST = 0, EDATE = NULL where ITEMNO in ('10002', '10003')");
        exec("update ACCT set DR = 0, CR = 0 where ACCTNO = '200001'");
    }

    std::unique_ptr<PurchaseInvoice> invoice()
    {
        auto inv = std::make_unique<PurchaseInvoice>(*session);
        inv->header.TRDATE = test::kInvoiceDate;
        EXPECT_TRUE(inv->selectSupplier(kSupplier).ok);
        return inv;
    }
    static documents::Outcome add(PurchaseInvoice& inv, const char* item, int uIndex, const char* q, const char* cost,
                                  QDate expiry = {})
    {
        PurchaseLine l;
        l.ITEMNO = QString::fromLatin1(item);
        l.UINDEX = uIndex;
        l.QTYIN = qty(q);
        l.UCOST = price(cost);
        l.EDATE = expiry;
        return inv.postLine(int(inv.lines.size()), l, {});
    }
    int save(PurchaseInvoice& inv)
    {
        documents::Workflow flow(*session, documents::purchaseInvoiceKind());
        flow.open();
        EXPECT_TRUE(flow.insert().done);
        flow.entry().date = inv.header.TRDATE;
        EXPECT_TRUE(inv.checkSave().ok);
        documents::PurchaseInvoiceWriter w(*session, inv);
        const documents::SaveResult r = flow.save(w);
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return r.number;
    }
    documents::Reply remove(int number, bool forEdit)
    {
        documents::Workflow flow(*session, documents::purchaseInvoiceKind());
        flow.open();
        EXPECT_TRUE(flow.view(QString::number(number)).done);
        documents::PurchaseInvoiceWriter w(*session, forEdit);
        return flow.remove(w);
    }
    QString item(const char* itemNo)
    {
        return value(QStringLiteral("select QTYIN || ' ' || ONHAND || ' ' || UCOST || ' ' || TOTCOST || ' ' ||"
                                    " coalesce(cast(EDATE as varchar(10)), '-') from STOCK where ITEMNO = '%1'")
                         .arg(QLatin1String(itemNo)));
    }
    QString supplierCr() { return value(QStringLiteral("select CR from ACCT where ACCTNO = '200001'")); }
};

} // namespace

// LCOST = XRATE × UCOST × (FCOSTSR + TOTLCST) / FCOSTSR, rounded once to four decimals.
TEST(PurchaseRules, LandedCostOfALine)
{
    const struct {
        const char *ucost, *xrate, *fcostsr, *totlcst, *lcost;
    } cases[] = {
        {"10", "3.75", "3750", "375", "41.25"},          // the worked example: CUCST 0.1
        {"10", "1", "0", "50", "10"},                    // no goods value: no share of the costs
        {"0.3333", "3", "1000", "1", "1.0009"},          // 0.9999 × 1.001 = 1.0008999
        {"12.0599", "1", "100", "0", "12.0599"},
        {"2", "0.5", "400", "100", "1.25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ucost);
        EXPECT_EQ(documents::landedCost(price(c.ucost), rate(c.xrate), money(c.fcostsr), money(c.totlcst)), price(c.lcost));
    }
}

TEST_F(PurchaseInvoiceDb, LandedCostsTotalsAndVat)
{
    auto inv = invoice();
    EXPECT_EQ(inv->header.ACCTNO2, QStringLiteral("130001"));
    EXPECT_EQ(inv->header.TIRMS, 1);
    inv->header.XRATE = rate("3.75");
    inv->header.CUSTM = money("150");
    inv->header.FRGHT = money("225");
    ASSERT_TRUE(add(*inv, "10003", 2, "100", "10").ok);
    EXPECT_EQ(inv->goodsInLocalCurrency(), money("3750"));
    EXPECT_EQ(inv->landedCostOf(inv->lines[0]), price("41.25"));
    EXPECT_EQ(inv->header.TFCOST, money("1000"));
    EXPECT_EQ(inv->header.SUBAMNT, money("4125"));
    EXPECT_EQ(inv->header.VTAX, money("618.75"));
    EXPECT_EQ(inv->header.INVTOT, money("4743.75"));

    // A discount above the goods is reset with its message; a rate of 0 and a negative cost are refused.
    inv->header.DISVAL = money("5000");
    const documents::Outcome o = inv->recomputeTotals();
    EXPECT_EQ(o.message, documents::text::discountAboveTotal());
    EXPECT_TRUE(inv->header.DISVAL.isZero());
    inv->header.XRATE = Rate();
    EXPECT_EQ(inv->checkRates().field, QStringLiteral("XRATE"));
    inv->header.XRATE = Rate::fromInt(1);
    inv->header.OTHRS = money("-1");
    EXPECT_EQ(inv->checkRates().field, QStringLiteral("OTHRS"));
    inv->header.OTHRS = Money();
    session->mVatTx = 0;
    inv->recomputeTotals();
    EXPECT_TRUE(inv->header.VTAX.isZero());
}

TEST_F(PurchaseInvoiceDb, LineRules)
{
    auto inv = invoice();
    const struct {
        const char* name;
        const char* item;
        int uIndex;
        const char *q, *cost;
        QString message;    // "" posted
        int uIndexAfter;
        const char* qAfter;
    } cases[] = {
        {"unknown item", "99999", 1, "1", "1", session->msg.mNoItm, 0, ""},
        {"quantity 0", "10001", 1, "0", "1", documents::text::badQuantity(), 0, ""},
        {"negative cost", "10001", 1, "1", "-0.01", documents::text::badPrice(), 0, ""},
        {"cost 0 is taken", "10001", 2, "1.005", "0", QString(), 2, "1.01"},
        {"a one-unit item is always in its large unit", "10002", 2, "3", "1", QString(), 1, "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = int(inv->lines.size());
        const documents::Outcome o = add(*inv, c.item, c.uIndex, c.q, c.cost);
        EXPECT_EQ(o.message, c.message);
        if (c.message.isEmpty()) {
            ASSERT_EQ(int(inv->lines.size()), before + 1);
            EXPECT_EQ(inv->lines.last().UINDEX, c.uIndexAfter);
            EXPECT_EQ(inv->lines.last().QTYIN, qty(c.qAfter));
        } else {
            EXPECT_EQ(int(inv->lines.size()), before);
        }
    }
    // A line whose item is emptied goes without a word.
    PurchaseLine blank = inv->lines[0];
    blank.ITEMNO.clear();
    EXPECT_TRUE(inv->postLine(0, blank, inv->lineBefore(0)).message.isEmpty());
    EXPECT_EQ(inv->lines.size(), 1);
    // Terms: cash puts the cash account in, credit takes it out again, warehouse clears any.
    inv->chooseTerms(documents::PurchaseTerms::Cash);
    EXPECT_EQ(inv->header.ACCTNO, QStringLiteral("110001"));
    inv->chooseTerms(documents::PurchaseTerms::Credit);
    EXPECT_TRUE(inv->header.ACCTNO.isEmpty());
    ASSERT_TRUE(inv->selectSupplier(kSupplier).ok);
    inv->chooseTerms(documents::PurchaseTerms::Warehouse);
    EXPECT_TRUE(inv->header.ACCTNO.isEmpty());
    EXPECT_EQ(inv->selectSupplier(QStringLiteral("209999")).message, session->msg.mNoAct);
}

// Save, then delete for editing, then the re-entry saved again: stock, cost and the supplier's
// balance move together with the invoice, and come back exactly.
TEST_F(PurchaseInvoiceDb, SaveDeleteForEditingAndSaveAgain)
{
    auto inv = invoice();
    inv->chooseTerms(documents::PurchaseTerms::Factory); // kept by the save
    ASSERT_TRUE(add(*inv, "10001", 1, "2", "37.5").ok);                       // 24 pieces worth 75.00
    ASSERT_TRUE(add(*inv, "10003", 2, "5", "3", QDate(2026, 12, 1)).ok);      // 5 pieces worth 15.00
    const int n = save(*inv);
    EXPECT_GE(n, 2); // 1 is the opening balances
    EXPECT_EQ(value(QStringLiteral("select TIRMS || ' ' || SUBAMNT || ' ' || VTAX || ' ' || INVTOT || ' ' || ACCTNO2"
                                   " from TRANS1 where INVIN = %1").arg(n)),
              QStringLiteral("2 90.00 13.50 103.50 130001"));
    EXPECT_EQ(value(QStringLiteral("select list(QIN || '@' || UCOST, ' ') from (select QIN, UCOST from TRANS1D"
                                   " where INVIN = %1 order by LNO)").arg(n)),
              QStringLiteral("24.0000@37.5000 5.0000@3.0000"));
    // (1.00 × 20 + 75.00) / 44 = 2.159 -> 2.16; an item without expiry takes the line's.
    EXPECT_EQ(item("10001"), QStringLiteral("44.00 44.00 2.16 95.00 -"));
    EXPECT_EQ(item("10003"), QStringLiteral("5.00 5.00 3.00 15.00 2026-12-01"));
    EXPECT_EQ(supplierCr(), QStringLiteral("103.50"));

    ASSERT_TRUE(remove(n, true).done);
    EXPECT_EQ(value(QStringLiteral("select DELREQ || ' ' || AMOUNT || ' ' || INVTOT || coalesce(ACCTNO, '-')"
                                   " from TRANS1 where INVIN = %1").arg(n)),
              QStringLiteral("D 0.00 0.00-"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from TRANS1D where INVIN = %1").arg(n)), QStringLiteral("0"));
    // (2.16 × 44 - 75.00) / 20 = 1.002 -> 1.00; nothing left of 10003 -> 0.
    EXPECT_EQ(item("10001"), QStringLiteral("20.00 20.00 1.00 20.00 -"));
    EXPECT_EQ(item("10003"), QStringLiteral("0.00 0.00 0.00 0.00 2026-12-01"));
    EXPECT_EQ(supplierCr(), QStringLiteral("0.00"));
    EXPECT_EQ(remove(n, false).message, session->msg.mDeltd);

    // The next Insert on this connection takes the copy up: supplier, terms, lines in their units.
    PurchaseInvoice again(*session);
    again.header.TRDATE = test::kInvoiceDate;
    {
        db::Transaction tr(*session->MainDB);
        ASSERT_TRUE(again.takeReentry(tr));
        tr.commit();
    }
    EXPECT_EQ(again.header.ACCTNO, kSupplier);
    EXPECT_EQ(again.header.TIRMS, 2);
    ASSERT_EQ(again.lines.size(), 2);
    EXPECT_EQ(again.lines[1].UINDEX, 2);
    EXPECT_EQ(again.lines[0].UCOST, price("37.5"));
    EXPECT_EQ(save(again), n + 1);
    EXPECT_EQ(supplierCr(), QStringLiteral("103.50"));
    EXPECT_EQ(item("10001"), QStringLiteral("44.00 44.00 2.16 95.00 -"));
}

// The VAT exclusion takes the VAT off the supplier's balance too, so a later delete leaves nothing.
TEST_F(PurchaseInvoiceDb, VatExclusionThenDelete)
{
    auto inv = invoice();
    ASSERT_TRUE(add(*inv, "10002", 1, "10", "10").ok);
    const int n = save(*inv);
    EXPECT_EQ(supplierCr(), QStringLiteral("115.00"));
    {
        db::Transaction tr(*session->MainDB);
        EXPECT_TRUE(documents::excludeVat(tr, n));
        EXPECT_FALSE(documents::excludeVat(tr, n)); // nothing left to exclude
        tr.commit();
    }
    EXPECT_EQ(value(QStringLiteral("select VTAX || ' ' || INVTOT from TRANS1 where INVIN = %1").arg(n)), QStringLiteral("0.00 100.00"));
    EXPECT_EQ(supplierCr(), QStringLiteral("100.00"));
    ASSERT_TRUE(remove(n, false).done);
    EXPECT_EQ(supplierCr(), QStringLiteral("0.00"));
}

// Corrected costs: the line, the item's cost of a small unit whatever the method, its purchase
// value by the difference. The supplier's bill stays as billed: sums, discount, VAT, total,
// balance, and so what the purchase VAT report lists.
TEST_F(PurchaseInvoiceDb, CostEdit)
{
    auto inv = invoice();
    ASSERT_TRUE(add(*inv, "10001", 1, "1", "12").ok);
    inv->header.DISVAL = money("10");
    const int n = save(*inv);
    EXPECT_EQ(item("10001"), QStringLiteral("32.00 32.00 1.00 32.00 -"));
    const QString bill = QStringLiteral("select SUBAMNT || ' ' || DISVAL || ' ' || AMOUNT || ' ' || VTAX || ' ' || INVTOT || ' ' || TFCOST"
                                        " from TRANS1 where INVIN = %1").arg(n);
    EXPECT_EQ(value(bill), QStringLiteral("12.00 10.00 2.00 0.30 2.30 12.00"));
    {
        db::Transaction tr(*session->MainDB);
        EXPECT_EQ(documents::saveEditedCosts(tr, n, {{1, price("24")}}).costValue, money("24"));
        tr.commit();
    }
    EXPECT_EQ(value(QStringLiteral("select UCOST from TRANS1D where INVIN = %1").arg(n)), QStringLiteral("24.0000"));
    EXPECT_EQ(item("10001"), QStringLiteral("32.00 32.00 2.00 44.00 -"));
    EXPECT_EQ(value(bill), QStringLiteral("12.00 10.00 2.00 0.30 2.30 12.00"));
    EXPECT_EQ(supplierCr(), QStringLiteral("2.30"));
    // The VAT stays the tax charged on the amount it was charged on; the invoice shows the goods'
    // corrected cost beside the bill.
    EXPECT_EQ(value(QStringLiteral("select count(*) from TRANS1 where INVIN = %1 and VTAX = cast(AMOUNT * VATPER / 100 as numeric(18,2))"
                                   " and INVTOT = AMOUNT + VTAX").arg(n)),
              QStringLiteral("1"));
    db::Transaction tr(*session->MainDB);
    const auto shown = documents::loadPurchase(tr, n);
    ASSERT_TRUE(shown);
    EXPECT_EQ(documents::costValueOf(*shown), money("24"));
}

// Every line of a cost edit gives its item the line's cost of a small unit, the lines whose cost
// was not typed again too, whatever the item's cost moved to since.
TEST_F(PurchaseInvoiceDb, CostEditSetsTheCostOfEveryLinesItem)
{
    auto inv = invoice();
    ASSERT_TRUE(add(*inv, "10001", 1, "2", "24.06").ok);  // cartons of 12
    ASSERT_TRUE(add(*inv, "10003", 2, "5", "3").ok);      // pieces
    ASSERT_TRUE(add(*inv, "10002", 1, "4", "7.005").ok);  // one unit
    const int n = save(*inv);
    // The items' costs moved since: another purchase, a hand edit, QUNITS lost.
    exec("update STOCK set UCOST = 9 where ITEMNO in ('10001', '10002')");
    exec("update STOCK set UCOST = 9, QUNITS = 0 where ITEMNO = '10003'");
    {
        db::Transaction tr(*session->MainDB);
        documents::saveEditedCosts(tr, n, {{3, price("7.115")}}); // only the last line's cost typed
        tr.commit();
    }
    const struct {
        const char *item, *cost;
    } cases[] = {
        {"10001", "2.01"},  // 24.06 / 12 = 2.005: rounded once
        {"10003", "3.00"},  // its QUNITS 0 becomes 1 on the way
        {"10002", "7.12"},  // the cost typed: 7.115
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(value(QStringLiteral("select UCOST from STOCK where ITEMNO = '%1'").arg(QLatin1String(c.item))), QLatin1String(c.cost));
    }
    EXPECT_EQ(value("select QUNITS from STOCK where ITEMNO = '10003'"), QStringLiteral("1.00"));
}

// Delete for editing brings the invoice back as it was typed: the lines at their costs in the
// supplier's currency with the exchange rate, the landed costs and the discount, the purchase
// order; saved again unchanged, it gives the same bill, lines, items and balance.
TEST_F(PurchaseInvoiceDb, DeleteForEditingBringsBackTheInvoiceAsTyped)
{
    exec("insert into PORDER (PORDNO, TRDATE, ACCTNO, AMOUNT, POSTED) values (31, '2026-03-01', '200001', 10, 0)");
    const struct {
        const char* name;
        const char *xrate, *customs, *freight, *discount;
        const char* before; // done to the saved invoice before the delete
        bool asTyped;       // false: the lines as they stand, at rate 1 without landed costs
    } cases[] = {
        {"landed costs and a discount", "3.75", "150", "225", "100", "", true},
        {"a weak currency", "0.0267", "10", "0", "0", "", true},
        // Saved before the typed cost was kept: worked back from the landed cost.
        {"typed cost not kept", "3.75", "150", "225", "100", "update TRANS1D set FCOST = null where INVIN = %1", true},
        // The bill as typed, not the costs corrected since.
        {"after a cost edit", "1", "0", "40", "0", "update TRANS1D set UCOST = UCOST + 1 where INVIN = %1", true},
        {"not kept, and corrected since", "3.75", "150", "0", "0",
         "update TRANS1D set FCOST = null, UCOST = UCOST + 1 where INVIN = %1", false},
    };
    const QString bill = QStringLiteral("select SUBAMNT || ' ' || DISVAL || ' ' || AMOUNT || ' ' || VTAX || ' ' || INVTOT from TRANS1 where INVIN = %1");
    const QString typed = QStringLiteral("select TFCOST || ' ' || XRATE || ' ' || CUSTM || ' ' || FRGHT from TRANS1 where INVIN = %1");
    const QString lines = QStringLiteral("select list(QIN || '@' || UCOST, ' ') from (select QIN, UCOST from TRANS1D where INVIN = %1 order by LNO)");
    const QString stockSql = QStringLiteral("select list(ONHAND || '/' || TOTCOST, ' ') from (select ONHAND, TOTCOST from STOCK"
                                            " where ITEMNO in ('10001', '10003') order by ITEMNO)");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec("update PORDER set POSTED = 0 where PORDNO = 31");
        auto inv = invoice();
        inv->header.XRATE = rate(c.xrate);
        inv->header.CUSTM = money(c.customs);
        inv->header.FRGHT = money(c.freight);
        inv->header.PORDNO = 31;
        ASSERT_TRUE(add(*inv, "10001", 1, "3", "37.1234").ok);
        ASSERT_TRUE(add(*inv, "10003", 2, "700", "12.5").ok);
        inv->header.DISVAL = money(c.discount);
        const int n = save(*inv);
        const QString billed = value(bill.arg(n)), asTyped = value(typed.arg(n)), saved = value(lines.arg(n));
        const QString stock = value(stockSql), cr = supplierCr();
        if (*c.before) exec(QString::fromLatin1(c.before).arg(n));
        const QString standing = value(lines.arg(n));

        ASSERT_TRUE(remove(n, true).done);
        EXPECT_EQ(value("select POSTED from PORDER where PORDNO = 31"), QStringLiteral("0"));
        PurchaseInvoice again(*session);
        again.header.TRDATE = test::kInvoiceDate;
        {
            db::Transaction tr(*session->MainDB);
            ASSERT_TRUE(again.takeReentry(tr));
            tr.commit();
        }
        EXPECT_EQ(again.header.PORDNO, 31);
        EXPECT_EQ(again.header.DISVAL, money(c.discount));
        const int m = save(again);
        EXPECT_EQ(value("select POSTED from PORDER where PORDNO = 31"), QStringLiteral("1"));
        if (c.asTyped) {
            EXPECT_EQ(value(typed.arg(m)), asTyped);
            EXPECT_EQ(value(bill.arg(m)), billed);
            EXPECT_EQ(value(lines.arg(m)), saved);
            EXPECT_EQ(supplierCr(), cr);
            if (!*c.before) {
                EXPECT_EQ(value(stockSql), stock);
            }
        } else {
            EXPECT_EQ(again.header.XRATE, Rate::fromInt(1));
            EXPECT_TRUE(again.header.landedCosts().isZero());
            EXPECT_EQ(value(lines.arg(m)), standing);
        }
        ASSERT_TRUE(remove(m, false).done);
    }
}

// View of a number without an invoice says so in the purchase invoice's own words.
TEST_F(PurchaseInvoiceDb, ViewOfAnUnknownNumber)
{
    const struct {
        const documents::DocumentKind& kind;
        const char* typed;
        QString message;
    } cases[] = {
        {documents::purchaseInvoiceKind(), "99999", documents::text::purchaseNotFound()},
        {documents::purchaseInvoiceKind(), "9x", documents::text::notANumber()},
        {documents::salesInvoiceKind(), "99999", session->msg.mNoDoc},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        documents::Workflow flow(*session, c.kind);
        flow.open();
        const documents::Reply r = flow.view(QString::fromLatin1(c.typed));
        EXPECT_FALSE(r.done);
        EXPECT_EQ(r.message, c.message);
    }
}

// A purchase order becomes the invoice's lines in their own units; the save marks it converted
// (once), and a delete frees it again.
TEST_F(PurchaseInvoiceDb, PurchaseOrderConversion)
{
    exec("insert into PORDER (PORDNO, TRDATE, ACCTNO, AMOUNT, POSTED) values (7, '2026-03-01', '200001', 10, 0)");
    exec("insert into PORDERD (PORDNO, LNO, ITEMNO, UINDEX, QTYREQ, UPRICE) values (7, 1, '10001', 2, 3, 2)");
    exec("insert into PORDERD (PORDNO, LNO, ITEMNO, UINDEX, QTYREQ, UPRICE) values (7, 2, '10003', 1, 0, 9)");
    exec("insert into PORDER (PORDNO, TRDATE, AMOUNT, POSTED) values (8, '2026-03-01', 0, 0)");
    auto inv = invoice();
    EXPECT_EQ(inv->checkOrder(99).message, documents::text::orderNotFound());
    EXPECT_EQ(inv->convertOrder(8).message, documents::text::orderWithoutLines());
    ASSERT_TRUE(inv->convertOrder(7).ok);
    ASSERT_EQ(inv->lines.size(), 1); // the line of quantity 0 is left out
    EXPECT_EQ(inv->lines[0].UINDEX, 2);
    EXPECT_EQ(inv->header.PORDNO, 7);
    const int n = save(*inv);
    EXPECT_EQ(value(QStringLiteral("select POSTED from PORDER where PORDNO = 7")), QStringLiteral("1"));
    EXPECT_EQ(inv->checkOrder(7).message, documents::text::orderConverted());
    // Another invoice typed from the same order before it was converted is refused at its save.
    auto late = invoice();
    late->header.PORDNO = 7;
    ASSERT_TRUE(add(*late, "10002", 1, "1", "1").ok);
    documents::Workflow flow(*session, documents::purchaseInvoiceKind());
    flow.open();
    ASSERT_TRUE(flow.insert().done);
    flow.entry().date = late->header.TRDATE;
    documents::PurchaseInvoiceWriter w(*session, *late);
    EXPECT_EQ(flow.save(w).message, documents::text::orderConverted());
    flow.cancel();
    ASSERT_TRUE(remove(n, false).done);
    EXPECT_EQ(value(QStringLiteral("select POSTED from PORDER where PORDNO = 7")), QStringLiteral("0"));
}
