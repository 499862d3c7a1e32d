// The return voucher screen over the demo firm: a voucher linked to an invoice takes its customer
// and lines from the invoice number, refuses more than is left on a line, and its save brings the
// goods back, credits the customer and writes the quantity back onto the invoice line.
#include "../UiTest.h"

#include "db/Connection.h"
#include "documents/PurchaseOrder.h"
#include "documents/ReturnVoucher.h"
#include "ui/documents/QtyRet.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

using namespace kv;
using kv::test::ModalScript;

namespace {

class ReturnVoucherScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::uiApp();
        // One data folder is built and seeded once for the whole suite; each test opens its own
        // session on it in SetUp.
        folder_ = new test::DataFolder(test::makeDataFolder(QStringLiteral("2026"), true));
        auto s = test::openSession(*folder_);
        db::Transaction tr(*s->MainDB);
        tr.execute(QStringLiteral("update STOCK set QUNITS = 1, UCOST = 10, ONHAND = 50 where ITEMNO = '10002'"));
        // Zeroing the account's DR and CR makes the credit after a save equal to the return's own
        // total.
        tr.execute(QStringLiteral("update ACCT set DR = 0, CR = 0 where ACCTNO = '120004'"));
        tr.execute(QStringLiteral("insert into TRANS3 (INVSEL, TRDATE, ACCTNO, TIRMS, SALRID, SUBAMNT, AMOUNT, VTAX, INVTOT) values"
                                  " (9001, '2026-02-01', '120004', 1, '01', 100, 100, 15, 115)"));
        // The invoice line has 5 sold and 1 already returned, so 4 can still be returned, at the
        // price 20 with VAT at 15%.
        tr.execute(QStringLiteral("insert into TRANS3D (INVSEL, LNO, ITEMNO, UINDEX, QTYSOLD, QSOLD, QTYRET, UPRICE, UCOST,"
                                  " SUBAMNT, DISVAL, AMOUNT, VATPER, VATAMNT) values (9001, 1, '10002', 2, 5, 5, 1, 20, 10, 100,"
                                  " 0, 100, 15, 15)"));
        tr.commit();
    }
    void SetUp() override
    {
        // A fresh session for each test, with the user, VAT rate and the two "T" flags set again
        // before every test.
        session = test::openSession(*folder_);
        session->msg.load(0);
        session->UNM = QStringLiteral("ADMIN");
        session->vAdmin = QStringLiteral("SV");
        session->mVatTx = 15;
        session->gQRetInv = QStringLiteral("T");
        session->gDQRet = QStringLiteral("T");
    }
    // value reads a single value as text from the session's main database.
    QString value(const QString& sql) { return test::scalarText(*session->MainDB, sql); }

    static inline test::DataFolder* folder_ = nullptr;
    std::unique_ptr<core::Session> session;
};

} // namespace

TEST_F(ReturnVoucherScreen, ALinkedVoucherFromTheInvoiceNumberToTheSave)
{
    ui::TQtyRetF w(*session);
    w.SBInsert->trigger();
    ASSERT_NE(w.voucher(), nullptr);
    // Before an invoice is entered only its number can be typed; the account is locked because it
    // comes from the invoice.
    EXPECT_FALSE(w.DBEInvSel->isReadOnly());
    EXPECT_TRUE(w.DBEAcctNo->isReadOnly());
    w.togglePreviousYear();
    EXPECT_TRUE(w.DBCPrevYr->isChecked());
    // Toggling twice leaves the checkbox unchecked again for the lookups below.
    w.togglePreviousYear();
    EXPECT_FALSE(w.DBCPrevYr->isChecked());

    {   // An unknown invoice: its message, and the voucher still waits for one.
        ModalScript script;
        script.then(ModalScript::ok());
        w.DBEInvSel->setText(QStringLiteral("4242"));
        // Invoice 4242 is not in TRANS3, so the not-found message is expected and the number field
        // stays open.
        w.invoiceEntered();
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, documents::text::invoiceNotFound());
    }
    w.DBEInvSel->setText(QStringLiteral("9001"));
    w.invoiceEntered();
    EXPECT_EQ(w.DBEAcctNo->text(), QStringLiteral("120004"));
    EXPECT_FALSE(w.LblAcctName->text().isEmpty());
    // Once a known invoice is entered, its number locks, its item column is not editable and only
    // the quantity can be changed.
    EXPECT_TRUE(w.DBEInvSel->isReadOnly());
    ASSERT_EQ(w.Grid->rowCount(), 1);
    EXPECT_FALSE(w.Grid->item(0, ui::TQtyRetF::ColItem)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(w.Grid->item(0, ui::TQtyRetF::ColQty)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(w.LblQtySold->text(), QStringLiteral("5.0000"));
    EXPECT_EQ(w.LblQtyXRet->text(), QStringLiteral("1.0000"));

    {   // 5 of the 4 left: the message, and the line returns nothing.
        ModalScript script;
        script.then(ModalScript::ok());
        // Five is more than the 4 left (5 sold less 1 returned); the message shows while the cell
        // text is being set, and the cell goes back to 0.
        w.Grid->item(0, ui::TQtyRetF::ColQty)->setText(QStringLiteral("5"));
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, documents::text::returnAboveSold());
        EXPECT_EQ(w.Grid->item(0, ui::TQtyRetF::ColQty)->text(), QStringLiteral("0.0000"));
    }
    w.Grid->item(0, ui::TQtyRetF::ColQty)->setText(QStringLiteral("2"));
    // The amount is 2 at 20, which is 40.00, and with 15% VAT the total is 46.00.
    EXPECT_EQ(w.LblAmount->text(), QStringLiteral("40.00"));
    EXPECT_EQ(w.LblInvTot->text(), QStringLiteral("46.00"));
    kv::test::snapshot(&w, QStringLiteral("return_voucher"));
    {
        ModalScript script;
        script.then(ModalScript::ok()).then(ModalScript::no()); // save? print?
        w.SBPost->trigger();
        ASSERT_EQ(script.seen().size(), 2u);
        EXPECT_EQ(script.seen()[1].text, documents::text::askPrint());
    }
    const int saved = w.workflow().shown();
    ASSERT_GT(saved, 0);
    EXPECT_EQ(w.shownVoucher()->header.INVSEL, 9001);
    // After the save the invoice line has 1 + 2 = 3 returned, stock is 50 + 2 = 52 on hand, and
    // the account has a credit of 46.00.
    EXPECT_EQ(value(QStringLiteral("select QTYRET from TRANS3D where INVSEL = 9001")), QStringLiteral("3.0000"));
    EXPECT_EQ(value(QStringLiteral("select ONHAND from STOCK where ITEMNO = '10002'")), QStringLiteral("52.00"));
    EXPECT_EQ(value(QStringLiteral("select CR from ACCT where ACCTNO = '120004'")), QStringLiteral("46.00"));
    EXPECT_EQ(w.LblInvTot->text(), QStringLiteral("46.00"));
    EXPECT_FALSE(w.SBDelete); // a saved return is final
}
