// Return vouchers over the demo firm's year database: a voucher linked to a sales invoice takes its
// lines with their own discount and VAT and returns no more than is left on each; the save brings
// the goods back at the invoice's cost, credits the customer and writes every quantity back onto
// its invoice line. A return against last year's invoice changes both years' databases in one
// transaction: a failure at the commit leaves neither changed.
#include "documents/ReturnVoucher.h"
#include "documents/DocumentKind.h"
#include "documents/PurchaseInvoice.h"
#include "documents/Workflow.h"
#include "core/Paths.h"
#include "DocumentsFixture.h"
#include <QFile>
#include <gtest/gtest.h>

using namespace kv;
using test::money;
using test::qty;
using documents::ReturnLine;
using documents::ReturnVoucher;

namespace {

// Invoice 9001 to customer 120004: line 1 ten cartons of 10001 (12 pieces, cost 18.00 a carton)
// at 50.00, 3 returned before, discount 10 %, VAT 15 %; line 2 five pieces of 10002 at 20.00
// without discount. Invoice 9002 is void.
const char* const kInvoices[] = {
    "insert into TRANS3 (INVSEL, TRDATE, ACCTNO, TIRMS, DISPER, SUBAMNT, DISVAL, AMOUNT, VTAX, INVTOT, SALRID, TAXCODE,"
    " CITY) values (9001, '2026-02-01', '120004', 1, 0, 600, 50, 550, 82.5, 632.5, '01', '300123456700003', 'الرياض')",
    "insert into TRANS3D (INVSEL, LNO, ITEMNO, UINDEX, QTYSOLD, QSOLD, QTYRET, UPRICE, UCOST, SUBAMNT, DISVAL, DISPER, AMOUNT,"
    " VATPER, VATAMNT) values (9001, 1, '10001', 1, 10, 120, 3, 50, 18, 500, 50, 10, 450, 15, 67.5)",
    "insert into TRANS3D (INVSEL, LNO, ITEMNO, UINDEX, QTYSOLD, QSOLD, QTYRET, UPRICE, UCOST, SUBAMNT, DISVAL, DISPER, AMOUNT,"
    " VATPER, VATAMNT) values (9001, 2, '10002', 2, 5, 5, 0, 20, 10, 100, 0, 0, 100, 15, 15)",
    "insert into TRANS3 (INVSEL, TRDATE, ACCTNO, TIRMS, AMOUNT, INVTOT) values (9002, '2026-02-01', '120004', 1, 0, 0)",
};

class ReturnVoucherDb : public test::DemoFolderTest {
protected:
    static void SetUpTestSuite()
    {
        makeFolder({kInvoices[0], kInvoices[1], kInvoices[2], kInvoices[3]});
    }
    void SetUp() override
    {
        DemoFolderTest::SetUp();
        session->gQRetInv = QStringLiteral("T");
        session->gCostPr = QStringLiteral("1");
        session->jAcctNo = QStringLiteral("110001");
        exec("update STOCK set QUNITS = 12, UCOST = 2, QTYRET = 0, ONHAND = 120, OUTCOST = 0 where ITEMNO = '10001'");
        exec("update STOCK set QUNITS = 1, UCOST = 10, QTYRET = 0, ONHAND = 5, OUTCOST = 0 where ITEMNO = '10002'");
        exec("update ACCT set DR = 0, CR = 0 where ACCTNO = '120004'");
        exec("update TRANS3D set QTYRET = 3 where INVSEL = 9001 and LNO = 1");
        exec("update TRANS3D set QTYRET = 0 where INVSEL = 9001 and LNO = 2");
    }

    std::unique_ptr<ReturnVoucher> linkedTo(int invoice, bool previousYear = false)
    {
        auto v = std::make_unique<ReturnVoucher>(*session);
        v->header.TRDATE = test::kInvoiceDate;
        if (previousYear) {
            EXPECT_TRUE(v->togglePreviousYear());
        }
        const documents::Outcome o = v->linkInvoice(invoice);
        EXPECT_TRUE(o.ok) << o.message.toStdString();
        return v;
    }
    documents::SaveResult save(ReturnVoucher& v)
    {
        EXPECT_TRUE(v.checkSave().ok);
        documents::ReturnVoucherWriter w(*session, v);
        return documents::saveDocument(*session, documents::returnVoucherKind(), w);
    }
    QString stock(const char* column, const char* item)
    {
        return value(QStringLiteral("select %1 from STOCK where ITEMNO = '%2'").arg(QLatin1String(column), QLatin1String(item)));
    }
};

TEST_F(ReturnVoucherDb, ALinkedVoucherTakesTheInvoiceLinesAndReturnsNoMoreThanIsLeft)
{
    auto v = linkedTo(9001);
    EXPECT_EQ(v->header.ACCTNO, QStringLiteral("120004"));
    EXPECT_EQ(v->header.SALRID, QStringLiteral("01"));
    EXPECT_EQ(v->header.TIRMS, 1);
    EXPECT_EQ(v->header.address.TAXCODE, QStringLiteral("300123456700003"));
    ASSERT_EQ(v->lines.size(), 2);
    const ReturnLine& l = v->lines[0];
    EXPECT_EQ(l.INVLNO, 1);
    EXPECT_EQ(l.QTYSOLD, qty("10"));
    EXPECT_EQ(l.QTYXRET, qty("3"));
    EXPECT_EQ(l.returnable(), qty("7"));
    EXPECT_TRUE(l.QTYRET.isZero());
    EXPECT_EQ(l.VATPER, money("15"));

    // 8 of the 7 left: the message, and the line returns nothing.
    documents::Outcome o = v->setReturnedQuantity(0, qty("8"));
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(o.message, documents::text::returnAboveSold());
    EXPECT_TRUE(v->lines[0].QTYRET.isZero());
    EXPECT_EQ(v->checkSave().message, documents::text::badReturn());
    EXPECT_FALSE(v->setReturnedQuantity(0, qty("-1")).ok);

    // 2 cartons at 50.00, 10 % off, 15 % VAT: the Part's worked figures.
    o = v->setReturnedQuantity(0, qty("2"));
    EXPECT_TRUE(o.ok && o.message.isEmpty());
    const ReturnLine& r = v->lines[0];
    EXPECT_EQ(r.SUBAMNT, money("100.00"));
    EXPECT_EQ(r.DISVAL, money("10.00"));
    EXPECT_EQ(r.AMOUNT, money("90.00"));
    EXPECT_EQ(r.VATAMNT, money("13.50"));
    EXPECT_EQ(r.valueWithTax(), money("103.50"));
    EXPECT_EQ(r.QRET, qty("24"));
    EXPECT_EQ(v->header.INVTOT, money("103.50"));
    EXPECT_EQ(v->header.TOTCOST, money("36.00"));
    // VAT once, to the halala: 1 piece at 20.00 without discount, 15 % of 20.00; 7 left of line 1.
    EXPECT_TRUE(v->setReturnedQuantity(1, qty("1")).ok);
    EXPECT_EQ(v->lines[1].VATAMNT, money("3.00"));
    EXPECT_EQ(v->header.INVTOT, money("126.50"));
}

TEST_F(ReturnVoucherDb, LinkingRefusals)
{
    struct Case {
        int invoice;
        bool previousYear;
        QString message;
    };
    const Case cases[] = {
        {4242, false, documents::text::invoiceNotFound()},
        {9002, false, documents::text::invoiceVoid()},
        {0, false, documents::text::invoiceNotFound()},
        {9001, true, documents::text::noPreviousYear()}, // no 2025 database in this folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.invoice);
        ReturnVoucher v(*session);
        if (c.previousYear) {
            ASSERT_TRUE(v.togglePreviousYear());
        }
        const documents::Outcome o = v.linkInvoice(c.invoice);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(o.field, QStringLiteral("INVSEL"));
    }
    // F9 only before an invoice is linked.
    auto v = linkedTo(9001);
    EXPECT_FALSE(v->togglePreviousYear());
}

TEST_F(ReturnVoucherDb, SavingBringsTheGoodsBackCreditsTheCustomerAndWritesBackTheQuantity)
{
    auto v = linkedTo(9001);
    v->header.REFNO = QStringLiteral("R-1");
    ASSERT_TRUE(v->setReturnedQuantity(0, qty("2")).ok); // line 2 stays at 0 and is not kept
    const documents::SaveResult r = save(*v);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    const QString n = QString::number(r.number);
    EXPECT_EQ(session->mInvRet, r.number);

    EXPECT_EQ(value("select count(*) from TRANS4D where INVRET = " + n), QStringLiteral("1"));
    EXPECT_EQ(value("select QRET from TRANS4D where INVRET = " + n), QStringLiteral("24.0000"));
    EXPECT_EQ(value("select INVTOT from TRANS4 where INVRET = " + n), QStringLiteral("103.50"));
    EXPECT_EQ(value("select INVSEL from TRANS4 where INVRET = " + n), QStringLiteral("9001"));
    EXPECT_EQ(value("select count(*) from TRANS4 where TRTIME is not null and INVRET = " + n), QStringLiteral("1"));
    EXPECT_EQ(value("select QTYRET from TRANS3D where INVSEL = 9001 and LNO = 1"), QStringLiteral("5.0000"));
    EXPECT_EQ(value("select QTYRET from TRANS3D where INVSEL = 9001 and LNO = 2"), QStringLiteral("0.0000"));
    // 24 pieces back at 18.00 / 12 = 1.50 each onto 120 at 2.00: (240 + 36) / 144.
    EXPECT_EQ(stock("QTYRET", "10001"), QStringLiteral("24.00"));
    EXPECT_EQ(stock("ONHAND", "10001"), QStringLiteral("144.00"));
    EXPECT_EQ(stock("UCOST", "10001"), QStringLiteral("1.92"));
    EXPECT_EQ(stock("OUTCOST", "10001"), QStringLiteral("-100.00"));
    EXPECT_EQ(value("select CR from ACCT where ACCTNO = '120004'"), QStringLiteral("103.50"));

    // A second voucher on the same invoice sees what is left; once the line is spent a save that
    // still believes otherwise is refused and writes nothing.
    auto again = linkedTo(9001);
    EXPECT_EQ(again->lines[0].QTYXRET, qty("5"));
    auto stale = linkedTo(9001);
    ASSERT_TRUE(again->setReturnedQuantity(0, qty("5")).ok);
    ASSERT_TRUE(save(*again).ok());
    ASSERT_TRUE(stale->setReturnedQuantity(0, qty("1")).ok);
    const documents::SaveResult refused = save(*stale);
    EXPECT_EQ(refused.status, documents::SaveStatus::Refused);
    EXPECT_EQ(refused.message, documents::text::returnAboveSold());
    EXPECT_EQ(value("select QTYRET from TRANS3D where INVSEL = 9001 and LNO = 1"), QStringLiteral("10.0000"));
    EXPECT_EQ(stock("QTYRET", "10001"), QStringLiteral("84.00"));
    EXPECT_EQ(value("select count(*) from TRANS4 where INVSEL = 9001"), QStringLiteral("2"));

    // The saved voucher as the screen and the print read it.
    const auto saved = documents::loadReturn(*session, r.number);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->header.REFNO, QStringLiteral("R-1"));
    EXPECT_EQ(saved->lines.size(), 1);
    EXPECT_EQ(saved->lines[0].VATAMNT, money("13.50"));
    EXPECT_TRUE(saved->header.TRTIME.isValid());
}

TEST_F(ReturnVoucherDb, TypedLinesWithoutAnInvoice)
{
    session->gQRetInv = QStringLiteral("F");
    ReturnVoucher v(*session);
    v.header.TRDATE = test::kInvoiceDate;
    EXPECT_FALSE(v.linked());
    EXPECT_EQ(v.header.ACCTNO, QStringLiteral("110001"));
    EXPECT_EQ(v.header.TIRMS, 0);
    EXPECT_FALSE(v.selectAccount(QStringLiteral("999999")).ok);
    ASSERT_TRUE(v.selectAccount(QStringLiteral("120004")).ok);
    EXPECT_EQ(v.header.TIRMS, 1);
    ReturnLine l;
    l.ITEMNO = QStringLiteral("10002");
    l.QTYRET = qty("2");
    const int i = v.appendLine();
    ASSERT_TRUE(v.postLine(i, l, v.lineBefore(i)).ok);
    EXPECT_EQ(v.lines[0].VATPER, money("15"));
    EXPECT_EQ(v.lines[0].UCOST, test::price("10")); // at the item's cost: its average stays
    EXPECT_FALSE(v.lines[0].UPRICE.isZero());
    const documents::SaveResult r = save(v);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(stock("ONHAND", "10002"), QStringLiteral("7.00"));
    EXPECT_EQ(stock("UCOST", "10002"), QStringLiteral("10.00"));
    EXPECT_EQ(value("select CR from ACCT where ACCTNO = '120004'"), v.header.INVTOT.toString());
}

// Last year's invoice: the return is written in this year and the quantity onto last year's line,
// in one transaction over both databases.
class PreviousYearReturn : public ReturnVoucherDb {
protected:
    void SetUp() override
    {
        ReturnVoucherDb::SetUp();
        const QString previous = core::joinServerPath(session->mIBPath, QStringLiteral("AC2025.FDB"));
        if (!QFile::exists(previous)) {
            ASSERT_TRUE(QFile::copy(core::joinServerPath(session->mIBPath, QStringLiteral("AC.FDB")), previous));
            auto c = db::Connection::open({QString(), previous, {}, {}});
            db::Transaction tr(*c);
            for (const char* sql : kInvoices) tr.execute(QString::fromUtf8(sql).replace(QStringLiteral("2026-"), QStringLiteral("2025-")));
            tr.commit();
        }
        lastYear = db::Connection::open({QString(), previous, {}, {}});
        db::Transaction tr(*lastYear);
        tr.execute(QStringLiteral("update TRANS3D set QTYRET = 3 where INVSEL = 9001 and LNO = 1"));
        tr.commit();
    }
    QString lastYearLine()
    {
        return test::scalarText(*lastYear, QStringLiteral("select QTYRET from TRANS3D where INVSEL = 9001 and LNO = 1"));
    }
    std::unique_ptr<db::Connection> lastYear;
};

TEST_F(PreviousYearReturn, BothYearsChangeTogetherOrNeither)
{
    // The open year refuses at its commit, after everything was written in both databases.
    session->MainDB->executeImmediate(QStringLiteral("create or alter exception E_REFUSE_RETURN 'refused at commit'"));
    session->MainDB->executeImmediate(QStringLiteral(
        "create or alter trigger T_REFUSE_RETURN on transaction commit as begin"
        " if (exists(select 1 from TRANS4 where REFNO = 'REFUSE')) then exception E_REFUSE_RETURN; end"));
    const QString before = value("select count(*) from TRANS4");
    {
        auto v = linkedTo(9001, true);
        ASSERT_TRUE(v->setReturnedQuantity(0, qty("2")).ok);
        v->header.REFNO = QStringLiteral("REFUSE");
        const documents::SaveResult r = save(*v);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(lastYearLine(), QStringLiteral("3.0000"));
        EXPECT_EQ(value("select count(*) from TRANS4"), before);
        EXPECT_EQ(stock("ONHAND", "10001"), QStringLiteral("120.00"));
        EXPECT_EQ(value("select CR from ACCT where ACCTNO = '120004'"), QStringLiteral("0.00"));
    }
    {
        auto v = linkedTo(9001, true);
        ASSERT_TRUE(v->setReturnedQuantity(0, qty("2")).ok);
        const documents::SaveResult r = save(*v);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_EQ(lastYearLine(), QStringLiteral("5.0000"));
        EXPECT_EQ(value("select PREVYR from TRANS4 where INVRET = " + QString::number(r.number)), QStringLiteral("T"));
        EXPECT_EQ(stock("ONHAND", "10001"), QStringLiteral("144.00"));
        EXPECT_EQ(value("select CR from ACCT where ACCTNO = '120004'"), QStringLiteral("103.50"));
        // This year's invoice 9001 was not touched.
        EXPECT_EQ(value("select QTYRET from TRANS3D where INVSEL = 9001 and LNO = 1"), QStringLiteral("3.0000"));
    }
    session->MainDB->executeImmediate(QStringLiteral("drop trigger T_REFUSE_RETURN"));
}

} // namespace
