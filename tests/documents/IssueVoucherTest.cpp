// Issue vouchers over the demo firm's year database: the line's base quantity and cost from the item,
// the over-issue rule on the screen and inside the save, the discount both ways with VAT, and what a
// save, a delete (for editing too) do to the items and the debit account, each in one transaction.
#include "documents/IssueVoucher.h"
#include "documents/DocumentKind.h"
#include "documents/PurchaseInvoice.h"
#include "documents/Workflow.h"
#include "DocumentsFixture.h"
#include <gtest/gtest.h>

using namespace kv;
using test::money;
using test::price;
using test::qty;
using documents::IssueLine;
using documents::IssueVoucher;

namespace {

class IssueVoucherDb : public test::DemoFolderTest {
protected:
    static void SetUpTestSuite()
    {
        // 10001: cartons of 12 at 1.50 a piece, 100 on hand; 10002: one unit at 10.00, 5 on hand.
        makeFolder({
            "update STOCK set QUNITS = 12, UCOST = 1.5, QTYIN = 100, QTYOUT = 0, QTYSOLD = 0, QTYRET = 0, ONHAND = 100,"
            " OUTCOST = 0 where ITEMNO = '10001'",
            "update STOCK set QUNITS = 1, UCOST = 10, QTYIN = 5, QTYOUT = 0, QTYSOLD = 0, QTYRET = 0, ONHAND = 5, OUTCOST = 0"
            " where ITEMNO = '10002'",
            "update ACCT set DR = 0, CR = 0 where ACCTNO = '200005'",
        });
    }
    void SetUp() override
    {
        DemoFolderTest::SetUp();
        session->gAcct4 = QStringLiteral("130002");
        session->jAcctNo = QStringLiteral("110001");
        session->gXQIss = QStringLiteral("F");
        session->gNQOut = QStringLiteral("F");
        session->gCostPr = QStringLiteral("1");
        exec("update STOCK set UCOST = 1.5, QTYIN = 100, QTYOUT = 0, ONHAND = 100, OUTCOST = 0 where ITEMNO = '10001'");
        exec("update STOCK set UCOST = 10, QTYIN = 5, QTYOUT = 0, ONHAND = 5, OUTCOST = 0 where ITEMNO = '10002'");
        exec("update ACCT set DR = 0, CR = 0 where ACCTNO = '200005'");
    }

    std::unique_ptr<IssueVoucher> voucher()
    {
        auto v = std::make_unique<IssueVoucher>(*session);
        v->header.TRDATE = test::kInvoiceDate;
        EXPECT_TRUE(v->selectDebitAccount(QStringLiteral("200005")).ok);
        v->header.DESCR = documents::issueTypes()[1];
        return v;
    }
    static documents::Outcome add(IssueVoucher& v, const char* item, int unit, const char* q)
    {
        IssueLine l;
        l.ITEMNO = QString::fromLatin1(item);
        l.UINDEX = unit;
        l.QTYOUT = qty(q);
        return v.postLine(int(v.lines.size()), l, {});
    }
    documents::SaveResult save(IssueVoucher& v)
    {
        documents::Workflow flow(*session, documents::issueVoucherKind());
        flow.open();
        EXPECT_TRUE(flow.insert().done);
        flow.entry().date = v.header.TRDATE;
        flow.entry().number = v.header.INVOUT;
        documents::IssueVoucherWriter w(*session, v);
        return flow.save(w);
    }
    documents::Reply remove(int number, bool forEdit)
    {
        documents::Workflow flow(*session, documents::issueVoucherKind());
        flow.open();
        EXPECT_TRUE(flow.view(QString::number(number)).done);
        documents::IssueVoucherWriter w(*session, forEdit);
        return flow.remove(w);
    }
    QString item(const char* itemNo)
    {
        return value(QStringLiteral("select QTYOUT || ' ' || ONHAND || ' ' || UCOST || ' ' || OUTCOST from STOCK where ITEMNO = '%1'")
                         .arg(QLatin1String(itemNo)));
    }
    QString debit() { return value(QStringLiteral("select DR from ACCT where ACCTNO = '200005'")); }
};

} // namespace

TEST_F(IssueVoucherDb, LineRulesAndTheOverIssueRule)
{
    auto v = voucher();
    EXPECT_EQ(v->header.ACCTNO2, QStringLiteral("130002")); // the stock account
    // 2 cartons of 12 at 1.50 a piece: 24 pieces, 18.00 a carton, 36.00.
    ASSERT_TRUE(add(*v, "10001", 1, "2").ok);
    EXPECT_EQ(v->lines[0].QOUT, qty("24"));
    EXPECT_EQ(v->lines[0].UCOST, price("18"));
    EXPECT_EQ(v->lines[0].value(), money("36"));
    // A typed cost stays while item and unit stay; another unit takes the item's cost again.
    IssueLine l = v->lines[0];
    l.UCOST = price("17");
    ASSERT_TRUE(v->postLine(0, l, v->lineBefore(0)).ok);
    EXPECT_EQ(v->lines[0].UCOST, price("17"));
    l = v->lines[0];
    l.UINDEX = 2;
    ASSERT_TRUE(v->postLine(0, l, v->lineBefore(0)).ok);
    EXPECT_EQ(v->lines[0].UCOST, price("1.5"));
    EXPECT_EQ(v->lines[0].QOUT, qty("2"));

    // With gXQIss "T" the voucher's lines of an item may not take more than is on hand (5).
    session->gXQIss = QStringLiteral("T");
    ASSERT_TRUE(add(*v, "10002", 1, "3").ok);
    EXPECT_EQ(add(*v, "10002", 1, "3").message, documents::text::quantityNotAvailable());
    EXPECT_TRUE(add(*v, "10002", 1, "2").ok);
    session->gXQIss = QStringLiteral("F");
    EXPECT_TRUE(add(*v, "10002", 1, "30").ok);
    EXPECT_EQ(add(*v, "99999", 1, "1").message, session->msg.mNoItm);
}

TEST_F(IssueVoucherDb, DiscountVatAndTheAccountsTheSaveNeeds)
{
    auto v = voucher();
    ASSERT_TRUE(add(*v, "10002", 1, "20").ok); // 200.00
    EXPECT_TRUE(v->setDiscountPercent(*core::Fixed<4>::parse(QStringLiteral("10"))).ok);
    EXPECT_EQ(v->header.DISVAL, money("20"));
    EXPECT_EQ(v->header.AMOUNT, money("180"));
    EXPECT_EQ(v->header.VTAX, money("27"));
    EXPECT_EQ(v->header.INVTOT, money("207"));
    EXPECT_EQ(v->setDiscountValue(money("250")).message, documents::text::discountAboveTotal());
    EXPECT_TRUE(v->header.DISVAL.isZero());
    EXPECT_TRUE(v->header.DISPER.isZero());

    // Only the debit account is required: an empty credit account is pointed out (mNoAct on its
    // field) and the save goes on; an account typed must be on file.
    const struct {
        const char* what;
        const char *debit, *credit;
        bool saves;
        const char* field; // where mNoAct points ("" no message)
    } cases[] = {
        {"empty debit account", "", "130002", false, "ACCTNO"},
        {"unknown debit account", "209999", "130002", false, "ACCTNO"},
        {"empty credit account", "200005", "", true, "ACCTNO2"},
        {"unknown credit account", "200005", "139999", false, "ACCTNO2"},
        {"both on file", "200005", "130002", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        v->header.ACCTNO = QString::fromLatin1(c.debit);
        v->header.ACCTNO2 = QString::fromLatin1(c.credit);
        const documents::Outcome o = v->checkSave();
        EXPECT_EQ(o.ok, c.saves);
        EXPECT_EQ(o.field, QLatin1String(c.field));
        EXPECT_EQ(o.message, *c.field ? session->msg.mNoAct : QString());
    }

    // Saved without a credit account: the debit account takes the amount all the same.
    v->header.ACCTNO = QStringLiteral("200005");
    v->header.ACCTNO2.clear();
    ASSERT_TRUE(v->checkSave().ok);
    const documents::SaveResult r = save(*v);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(value(QStringLiteral("select coalesce(ACCTNO2, '-') || ' ' || AMOUNT from TRANS2 where INVOUT = %1").arg(r.number)),
              QStringLiteral("- 200.00"));
    EXPECT_EQ(debit(), QStringLiteral("200.00"));
}

// Save, delete for editing and the copy taken up again: items, costs and the debit account move
// with the voucher and come back; a void voucher carries no amounts and is not deleted twice.
TEST_F(IssueVoucherDb, SaveDeleteForEditingAndReentry)
{
    auto v = voucher();
    ASSERT_TRUE(add(*v, "10001", 1, "2").ok);  // 24 pieces, 36.00
    ASSERT_TRUE(add(*v, "10002", 1, "0").ok);  // dropped at the save
    ASSERT_TRUE(add(*v, "10002", 1, "1").ok);  // 10.00
    ASSERT_TRUE(v->checkSave().ok);
    const documents::SaveResult r = save(*v);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    const int n = r.number;
    EXPECT_EQ(value(QStringLiteral("select list(LNO || ':' || ITEMNO || ':' || QOUT, ' ') from"
                                   " (select LNO, ITEMNO, QOUT from TRANS2D where INVOUT = %1 order by LNO)").arg(n)),
              QStringLiteral("1:10001:24.0000 2:10002:1.0000"));
    EXPECT_EQ(item("10001"), QStringLiteral("24.00 76.00 1.50 36.00"));
    EXPECT_EQ(debit(), QStringLiteral("46.00"));

    // Costs moved meanwhile: the delete brings the goods back by the incoming rule at their value.
    exec("update STOCK set UCOST = 2 where ITEMNO = '10001'");
    ASSERT_TRUE(remove(n, true).done);
    // (2.00 × 76 + 36.00) / 100 = 1.88
    EXPECT_EQ(item("10001"), QStringLiteral("0.00 100.00 1.88 0.00"));
    EXPECT_EQ(debit(), QStringLiteral("0.00"));
    EXPECT_EQ(value(QStringLiteral("select DELREQ || coalesce(ACCTNO, '-') || AMOUNT || ' ' || VTAX || ' ' || INVTOT"
                                   " from TRANS2 where INVOUT = %1").arg(n)),
              QStringLiteral("D-0.00 0.00 0.00"));
    EXPECT_EQ(remove(n, false).message, session->msg.mDeltd);

    IssueVoucher again(*session);
    again.header.TRDATE = test::kInvoiceDate;
    {
        db::Transaction tr(*session->MainDB);
        ASSERT_TRUE(again.takeReentry(tr));
        tr.commit();
    }
    EXPECT_EQ(again.header.ACCTNO, QStringLiteral("200005"));
    EXPECT_EQ(again.header.DESCR, documents::issueTypes()[1]);
    ASSERT_EQ(again.lines.size(), 2);
    EXPECT_EQ(again.lines[0].UCOST, price("18"));
    ASSERT_TRUE(again.checkSave().ok);
    EXPECT_TRUE(save(again).ok());
    EXPECT_EQ(debit(), QStringLiteral("46.00"));
}

// The over-issue rule holds inside the save too: stock taken by another document after the lines
// were typed refuses the save, and nothing of it is written.
TEST_F(IssueVoucherDb, OverIssueIsCheckedInsideTheSave)
{
    session->gXQIss = QStringLiteral("T");
    auto v = voucher();
    ASSERT_TRUE(add(*v, "10002", 1, "4").ok);
    ASSERT_TRUE(v->checkSave().ok);
    exec("update STOCK set QTYOUT = 3, ONHAND = 2 where ITEMNO = '10002'"); // another workstation issued 3
    const QString before = value(QStringLiteral("select count(*) from TRANS2"));
    const documents::SaveResult r = save(*v);
    EXPECT_EQ(r.status, documents::SaveStatus::Refused);
    EXPECT_EQ(r.message, documents::text::quantityNotAvailable());
    EXPECT_EQ(value(QStringLiteral("select count(*) from TRANS2")), before);
    EXPECT_EQ(item("10002"), QStringLiteral("3.00 2.00 10.00 0.00"));
    EXPECT_EQ(debit(), QStringLiteral("0.00"));
}
