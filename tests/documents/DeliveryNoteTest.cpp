// Delivery notes over the demo firm's year database: the 17-line limit counted on the lines that
// will be saved, the sum of unrounded line values, the discount message of its own, no VAT, and a
// void that keeps the customer's name but never takes a converted note.
#include "documents/DeliveryNote.h"
#include "documents/DocumentKind.h"
#include "documents/Workflow.h"
#include "DocumentsFixture.h"
#include <gtest/gtest.h>

using namespace kv;
using test::money;
using test::price;
using test::qty;
using documents::DeliveryLine;
using documents::DeliveryNote;

namespace {

class DeliveryNoteDb : public test::DemoFolderTest {
protected:
    static void SetUpTestSuite()
    {
        makeFolder({"update STOCK set QUNITS = 1, UPRICE = 2 where ITEMNO = '10002'",
                    "update ACCT set ISACTIVE = 0, CRLIMIT2 = 0 where ACCTNO = '120004'"});
    }
    DeliveryNote note()
    {
        DeliveryNote n(*session);
        n.header.TRDATE = test::kInvoiceDate;
        EXPECT_TRUE(n.selectAccount(QStringLiteral("120004")).ok);
        n.header.CUSTNAME = QStringLiteral("مؤسسة الأمل");
        return n;
    }
    static void add(DeliveryNote& n, const char* q, const char* p = nullptr)
    {
        DeliveryLine l;
        l.ITEMNO = QStringLiteral("10002");
        l.QTYREQ = qty(q);
        const int i = n.appendLine();
        ASSERT_TRUE(n.postLine(i, l, {}).ok);
        if (p) {
            l = n.lines[i];
            l.UPRICE = price(p);
            ASSERT_TRUE(n.postLine(i, l, n.lineBefore(i)).ok);
        }
    }
};

} // namespace

TEST_F(DeliveryNoteDb, LineLimitSumAndDiscount)
{
    const struct {
        const char* what;
        int priced, empty; // lines with a quantity, lines of quantity 0
        bool saves;
    } cases[] = {
        {"17 lines", 17, 0, true},
        {"18 lines", 18, 0, false},
        {"17 lines and one of quantity 0, which is not saved", 17, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeliveryNote n = note();
        for (int k = 0; k < c.priced; ++k) add(n, "1");
        for (int k = 0; k < c.empty; ++k) add(n, "0");
        const documents::Outcome o = n.checkSave();
        EXPECT_EQ(o.ok, c.saves);
        if (!c.saves) {
            EXPECT_EQ(o.message, documents::text::tooManyLines());
        }
    }

    // Three lines at 0.0049 are 0.0147 together: 0.01, where lines rounded one by one make 0.00.
    DeliveryNote n = note();
    for (int k = 0; k < 3; ++k) add(n, "1", "0.0049");
    EXPECT_EQ(n.header.SUBAMNT, money("0.01"));
    EXPECT_EQ(n.setDiscountValue(money("1")).message, documents::text::deliveryDiscountAboveTotal());
}

TEST_F(DeliveryNoteDb, SaveVoidAndNoConversionOfAVoidNote)
{
    DeliveryNote n = note();
    n.header.LOCAT = QStringLiteral("المستودع");
    n.header.REFNO = QStringLiteral("R-7");
    add(n, "5");       // 10.00 at the cash price
    add(n, "2", "0");  // no price: not saved
    ASSERT_TRUE(n.checkSave().ok);
    documents::Workflow flow(*session, documents::deliveryNoteKind());
    flow.open();
    ASSERT_TRUE(flow.insert().done);
    flow.entry().date = n.header.TRDATE;
    documents::DeliveryNoteWriter w(*session, n);
    const documents::SaveResult r = flow.save(w);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(value(QStringLiteral("select AMOUNT || ' ' || LOCAT || ' ' || REFNO from QREQ where QREQNO = %1").arg(r.number)),
              QStringLiteral("10.00 المستودع R-7"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from QREQD where QREQNO = %1").arg(r.number)), QStringLiteral("1"));

    ASSERT_TRUE(flow.view(QString::number(r.number)).done);
    documents::DeliveryNoteWriter voider(*session);
    exec(QStringLiteral("update QREQ set POSTED = 1 where QREQNO = %1").arg(r.number));
    EXPECT_EQ(flow.remove(voider).message, documents::text::deliveryNoteConverted());
    exec(QStringLiteral("update QREQ set POSTED = 0 where QREQNO = %1").arg(r.number));
    ASSERT_TRUE(flow.remove(voider).done);
    EXPECT_EQ(value(QStringLiteral("select CUSTNAME || ' ' || coalesce(ACCTNO, '-') || ' ' || AMOUNT from QREQ where QREQNO = %1")
                        .arg(r.number)),
              QStringLiteral("مؤسسة الأمل - 0.00"));

    // A void note is no note to invoice.
    documents::SalesInvoice inv(*session);
    inv.header.TRDATE = test::kInvoiceDate;
    EXPECT_EQ(inv.convertFromDeliveryNote(r.number).message, documents::text::deliveryNoteNotFound());
}
