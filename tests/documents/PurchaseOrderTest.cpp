// Purchase orders over the demo firm's year database: the discount both ways, the line total,
// the price that starts again with a new item or unit, the save that drops empty lines, and a
// delete that keeps a void header but never takes an order an invoice was made from.
#include "documents/PurchaseOrder.h"
#include "documents/PurchaseInvoice.h"
#include "documents/DocumentKind.h"
#include "documents/Workflow.h"
#include "DocumentsFixture.h"
#include <gtest/gtest.h>

using namespace kv;
using test::money;
using test::price;
using test::qty;
using documents::OrderLine;
using documents::PurchaseOrder;

namespace {

class PurchaseOrderDb : public test::DemoFolderTest {
protected:
    static void SetUpTestSuite()
    {
        makeFolder({"update STOCK set QUNITS = 12 where ITEMNO = '10001'", "update STOCK set QUNITS = 1 where ITEMNO = '10002'"});
    }

    // A line typed as on the screen: the item first (its price starts at 0), then quantity and price.
    static void add(PurchaseOrder& o, const char* item, int unit, const char* q, const char* p)
    {
        const int i = o.appendLine();
        OrderLine l = o.lines[i];
        l.ITEMNO = QString::fromLatin1(item);
        l.UINDEX = unit;
        ASSERT_TRUE(o.postLine(i, l, o.lineBefore(i)).ok);
        l = o.lines[i];
        l.QTYREQ = qty(q);
        l.UPRICE = price(p);
        ASSERT_TRUE(o.postLine(i, l, o.lineBefore(i)).ok);
    }

    int save(PurchaseOrder& o)
    {
        documents::Workflow flow(*session, documents::purchaseOrderKind());
        flow.open();
        EXPECT_TRUE(flow.insert().done);
        flow.entry().date = o.header.TRDATE;
        documents::PurchaseOrderWriter w(*session, o);
        const documents::SaveResult r = flow.save(w);
        EXPECT_TRUE(r.ok()) << r.message.toStdString();
        return r.number;
    }
};

} // namespace

TEST_F(PurchaseOrderDb, DiscountLineTotalAndPrices)
{
    PurchaseOrder o(*session);
    o.header.TRDATE = test::kInvoiceDate;
    ASSERT_TRUE(o.selectAccount(QStringLiteral("200002")).ok);
    add(o, "10001", 1, "10", "20"); // lines worth 200.00
    ASSERT_EQ(o.header.SUBAMNT, money("200"));

    const struct {
        const char* what;
        bool percent;
        const char* typed;
        const char *disper, *disval, *amount;
        bool refused;
    } cases[] = {
        {"a value of 30", false, "30", "15", "30", "170", false},
        {"ten per cent", true, "10", "10", "20", "180", false},
        {"a value above the lines", false, "250", "0", "0", "200", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const documents::Outcome r = c.percent ? o.setDiscountPercent(*core::Fixed<4>::parse(QString::fromLatin1(c.typed)))
                                               : o.setDiscountValue(money(c.typed));
        EXPECT_EQ(r.message.isEmpty(), !c.refused);
        EXPECT_EQ(o.header.DISPER, *core::Fixed<4>::parse(QString::fromLatin1(c.disper)));
        EXPECT_EQ(o.header.DISVAL, money(c.disval));
        EXPECT_EQ(o.header.AMOUNT, money(c.amount));
    }

    // F3: 100 over a quantity of 8 is 12.5; a line without a quantity asks for one.
    add(o, "10002", 1, "8", "1");
    EXPECT_TRUE(o.setLineTotal(1, QStringLiteral("100")).ok);
    EXPECT_EQ(o.lines[1].UPRICE, price("12.5"));
    add(o, "10003", 1, "0", "0");
    EXPECT_EQ(o.setLineTotal(2, QStringLiteral("100")).message, documents::text::enterQuantity());

    // Another unit starts the price again.
    OrderLine l = o.lines[0];
    l.UINDEX = 2;
    ASSERT_TRUE(o.postLine(0, l, o.lineBefore(0)).ok);
    EXPECT_TRUE(o.lines[0].UPRICE.isZero());
}

TEST_F(PurchaseOrderDb, SaveDropsEmptyLinesAndDeleteKeepsAVoidHeader)
{
    PurchaseOrder empty(*session);
    empty.header.TRDATE = test::kInvoiceDate;
    ASSERT_TRUE(empty.selectAccount(QStringLiteral("200002")).ok);
    add(empty, "10001", 1, "0", "5");
    EXPECT_EQ(empty.checkSave().message, documents::text::badOrder()); // nothing left to order

    PurchaseOrder o(*session);
    o.header.TRDATE = test::kInvoiceDate;
    ASSERT_TRUE(o.selectAccount(QStringLiteral("200002")).ok);
    add(o, "10001", 2, "3", "2");
    add(o, "10002", 1, "0", "9");
    add(o, "10003", 1, "1", "4");
    ASSERT_TRUE(o.checkSave().ok);
    const int n = save(o);
    EXPECT_EQ(value(QStringLiteral("select list(LNO || ':' || ITEMNO || ':' || UINDEX, ' ') from"
                                   " (select LNO, ITEMNO, UINDEX from PORDERD where PORDNO = %1 order by LNO)").arg(n)),
              QStringLiteral("1:10001:2 2:10003:1"));
    EXPECT_EQ(value(QStringLiteral("select AMOUNT from PORDER where PORDNO = %1").arg(n)), QStringLiteral("10.00"));

    documents::Workflow flow(*session, documents::purchaseOrderKind());
    flow.open();
    ASSERT_TRUE(flow.view(QString::number(n)).done);
    documents::PurchaseOrderWriter w(*session);
    // Converted into an invoice: not deleted.
    exec(QStringLiteral("update PORDER set POSTED = 1 where PORDNO = %1").arg(n));
    EXPECT_EQ(flow.remove(w).message, documents::text::orderConverted());
    exec(QStringLiteral("update PORDER set POSTED = 0 where PORDNO = %1").arg(n));
    ASSERT_TRUE(flow.remove(w).done);
    EXPECT_EQ(value(QStringLiteral("select count(*) from PORDERD where PORDNO = %1").arg(n)), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("select coalesce(ACCTNO, '-') || ' ' || AMOUNT from PORDER where PORDNO = %1").arg(n)),
              QStringLiteral("- 0.00"));
    EXPECT_TRUE(flow.checkRemove().done); // a void order may be deleted again
}
