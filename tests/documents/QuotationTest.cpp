// Quotations over the demo firm's year database: cash prices by unit, the discount both ways with
// VAT, the save that keeps only lines with a quantity and a price, the credit limit that only
// warns, and a delete that voids the header but never a converted quotation.
#include "documents/Quotation.h"
#include "documents/PurchaseInvoice.h"
#include "documents/DocumentKind.h"
#include "documents/Workflow.h"
#include "DocumentsFixture.h"
#include <gtest/gtest.h>

using namespace kv;
using test::money;
using test::price;
using test::qty;
using documents::Quotation;
using documents::QuotationLine;

namespace {

// Seeds the suite's data: item 10001 at 50 a big unit and 5 a small unit, item 10002 at 25, and
// account 120006 with a credit limit of 100 and a zero balance. Account 120007 is the one the save
// check later refuses as suspended.
class QuotationDb : public test::DemoFolderTest {
protected:
    static void SetUpTestSuite()
    {
        makeFolder({
            "update STOCK set QUNITS = 12, UPRICE = 50, UPRICE2 = 5 where ITEMNO = '10001'",
            "update STOCK set QUNITS = 1, UPRICE = 25 where ITEMNO = '10002'",
            "update ACCT set ISACTIVE = 0, CRLIMIT2 = 100, DR = 0, CR = 0 where ACCTNO = '120006'",
            "update ACCT set ISACTIVE = 1 where ACCTNO = '120007'",
        });
    }
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions that return
    // void. A failed account selection therefore still returns the quotation.
    Quotation quotation()
    {
        Quotation q(*session);
        q.header.TRDATE = test::kInvoiceDate;
        EXPECT_TRUE(q.selectAccount(QStringLiteral("120006")).ok);
        return q;
    }
    // Appends at index lines.size() with an empty previous line, so postLine treats it as a new
    // line. The price is left unset; postLine fills it from the item's price for the unit.
    static documents::Outcome add(Quotation& q, const char* item, int unit, const char* n)
    {
        QuotationLine l;
        l.ITEMNO = QString::fromLatin1(item);
        l.UINDEX = unit;
        l.QTYREQ = qty(n);
        return q.postLine(int(q.lines.size()), l, {});
    }
};

} // namespace

TEST_F(QuotationDb, PricesDiscountAndVat)
{
    Quotation q = quotation();
    ASSERT_TRUE(add(q, "10001", 1, "4").ok); // 4 cartons at 50.00
    EXPECT_EQ(q.lines[0].UPRICE, price("50"));
    // lineBefore(0) passes the line as it stood, so postLine sees the unit change and takes the
    // new unit's price. Setting unit 1 again restores 50, which the 250 subtotal relies on: 4 × 50
    // + 2 × 25.
    QuotationLine l = q.lines[0];
    l.UINDEX = 2; // pieces: the small unit's price
    ASSERT_TRUE(q.postLine(0, l, q.lineBefore(0)).ok);
    EXPECT_EQ(q.lines[0].UPRICE, price("5"));
    l = q.lines[0];
    l.UINDEX = 1;
    ASSERT_TRUE(q.postLine(0, l, q.lineBefore(0)).ok);
    ASSERT_TRUE(add(q, "10002", 1, "2").ok); // 50.00: 250.00 in all
    ASSERT_EQ(q.header.SUBAMNT, money("250"));

    // 10 % of 250 is 25, leaving 225; 15 % VAT on 225 is 33.75, for 258.75 in all.
    EXPECT_TRUE(q.setDiscountPercent(*core::Fixed<4>::parse(QStringLiteral("10"))).ok);
    EXPECT_EQ(q.header.DISVAL, money("25"));
    EXPECT_EQ(q.header.AMOUNT, money("225"));
    EXPECT_EQ(q.header.VTAX, money("33.75"));
    EXPECT_EQ(q.header.INVTOT, money("258.75"));
    // A value of 50 on 250 derives a percent of 20.
    EXPECT_TRUE(q.setDiscountValue(money("50")).ok);
    EXPECT_EQ(q.header.DISPER, *core::Fixed<4>::parse(QStringLiteral("20")));
    // 300 is more than the 250 subtotal, so it is refused and both discount fields are cleared.
    EXPECT_EQ(q.setDiscountValue(money("300")).message, documents::text::discountAboveTotal());
    EXPECT_TRUE(q.header.DISVAL.isZero());
    EXPECT_TRUE(q.header.DISPER.isZero());

    // F12 only when the firm hides discounts.
    session->gHideDis = QStringLiteral("F");
    // With gHideDis "F" the toggle is refused; with "T" it succeeds and sets DISFLG to 1.
    EXPECT_FALSE(q.toggleDiscountHiding());
    session->gHideDis = QStringLiteral("T");
    EXPECT_TRUE(q.toggleDiscountHiding());
    EXPECT_EQ(q.header.DISFLG, 1);
}

TEST_F(QuotationDb, SaveChecksKeepOnlyPricedLinesAndVoid)
{
    Quotation empty = quotation();
    // A quotation with no lines is refused.
    EXPECT_EQ(empty.checkSave().message, documents::text::badQuotation());

    Quotation stopped = quotation();
    ASSERT_TRUE(add(stopped, "10002", 1, "1").ok);
    // The account is changed after a line was added, and the save check then refuses it as
    // suspended.
    ASSERT_TRUE(stopped.selectAccount(QStringLiteral("120007")).ok);
    EXPECT_EQ(stopped.checkSave().message, documents::text::accountSuspended());

    Quotation q = quotation();
    // 5 × 25 = 125 is above 120006's limit of 100. checkSave still passes but carries a warning
    // message.
    ASSERT_TRUE(add(q, "10002", 1, "5").ok);   // 125.00: above the limit of 100
    ASSERT_TRUE(add(q, "10001", 1, "0").ok);   // no quantity: not saved
    const documents::Outcome warned = q.checkSave();
    EXPECT_TRUE(warned.ok);
    EXPECT_EQ(warned.message, documents::text::creditLimitExceeded());

    documents::Workflow flow(*session, documents::quotationKind());
    flow.open();
    ASSERT_TRUE(flow.insert().done);
    flow.entry().date = q.header.TRDATE;
    documents::QuotationWriter w(*session, q);
    const documents::SaveResult r = flow.save(w);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // The line with quantity 0 is dropped. The saved total is 125 plus 15 % VAT, which is 143.75.
    EXPECT_EQ(value(QStringLiteral("select count(*) from QUOTD where QUOTNO = %1").arg(r.number)), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("select INVTOT from QUOT where QUOTNO = %1").arg(r.number)), QStringLiteral("143.75"));

    ASSERT_TRUE(flow.view(QString::number(r.number)).done);
    documents::QuotationWriter voider(*session);
    // POSTED = 1 marks the quotation as converted, and removal is refused. After resetting it to
    // 0, removal voids the header: no account and zero totals.
    exec(QStringLiteral("update QUOT set POSTED = 1 where QUOTNO = %1").arg(r.number));
    EXPECT_EQ(flow.remove(voider).message, documents::text::quotationConverted());
    exec(QStringLiteral("update QUOT set POSTED = 0 where QUOTNO = %1").arg(r.number));
    ASSERT_TRUE(flow.remove(voider).done);
    EXPECT_EQ(value(QStringLiteral("select coalesce(ACCTNO, '-') || ' ' || AMOUNT || ' ' || VTAX || ' ' || INVTOT from QUOT"
                                   " where QUOTNO = %1").arg(r.number)),
              QStringLiteral("- 0.00 0.00 0.00"));
    // A quotation that is already voided is reported as deleted rather than offered for deletion
    // again.
    EXPECT_EQ(flow.checkRemove().message, session->msg.mDeltd);
}
