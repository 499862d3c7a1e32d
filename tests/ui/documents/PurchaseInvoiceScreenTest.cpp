// The purchase invoice and purchase order screens over the demo firm: an invoice typed with a landed cost is saved and
// raises stock and the supplier's balance; View then Delete for editing voids it and the next
// Insert brings it back; the VAT exclusion and the cost edit work on the shown invoice.
#include "../UiTest.h"

#include "db/Connection.h"
#include "ui/documents/POrder.h"
#include "ui/documents/QtyIn.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

using namespace kv;
using kv::test::ModalScript;

namespace {

// Builds a handler for the number prompts of View and of the reference search. It types the text
// into EditTrNo when the prompt has it, then presses BBOk.
ModalScript::Handler answerPrompt(const QString& text)
{
    return [text](QWidget* w) {
        if (auto* e = w->findChild<QLineEdit*>(QStringLiteral("EditTrNo"))) e->setText(text);
        ModalScript::press(QStringLiteral("BBOk"))(w);
    };
}

// The folder is shared by every test in the suite, so later tests see the invoices, stock and
// balances left by earlier ones.
class PurchaseInvoiceScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::uiApp();
        folder_ = new test::DataFolder(test::makeDataFolder(QStringLiteral("2026"), true));
        auto s = test::openSession(*folder_);
        db::Transaction tr(*s->MainDB);
        // Both items start empty at one piece per unit, so the first invoice alone sets their
        // stock: after it, 10002 holds 4.00 at a cost of 5.63.
        tr.execute(QStringLiteral("update STOCK set QUNITS = 1, ONHAND = 0, QTYIN = 0, QTYSOLD = 0, UCOST = 0, TOTCOST = 0"
                                  " where ITEMNO in ('10002', '10003')"));
        // The supplier starts at zero, so its CR after the first save equals that invoice's total,
        // 103.50.
        tr.execute(QStringLiteral("update ACCT set DR = 0, CR = 0 where ACCTNO = '200004'"));
        tr.commit();
    }
    void SetUp() override
    {
        session = test::openSession(*folder_);
        session->msg.load(0);
        session->UNM = QStringLiteral("ADMIN");
        session->vAdmin = QStringLiteral("SV");
        session->gDQin = QStringLiteral("T"); // the demo's sales run up to today
        // VAT at 15% on 90.00 is 13.50, which makes the 103.50 total.
        session->mVatTx = 15;
    }
    QString value(const QString& sql) { return test::scalarText(*session->MainDB, sql); }

    // Supplier 200004, freight 10.00, 4 of 10002 at 5.00 and 6 of 10003 at 10.00.
    void typeInvoice(ui::TQtyInF& w)
    {
        w.SBInsert->trigger();
        ASSERT_NE(w.invoice(), nullptr);
        w.DBEAcctNo->setText(QStringLiteral("200004"));
        // Loads the supplier into the invoice header and its name into DBESuppName.
        w.accountEntered();
        ASSERT_EQ(w.invoice()->header.ACCTNO, QStringLiteral("200004"));
        EXPECT_FALSE(w.DBESuppName->text().isEmpty());
        w.DBEFrght->setText(QStringLiteral("10"));
        // Called after the freight is typed, so the 10.00 is counted before any line exists.
        w.ratesEntered();
        const std::tuple<const char*, const char*, const char*> lines[] = {{"10002", "4", "5"}, {"10003", "6", "10"}};
        int row = 0;
        for (const auto& [item, qty, cost] : lines) {
            w.Grid->item(row, ui::TQtyInF::ColItem)->setText(QString::fromLatin1(item));
            w.Grid->item(row, ui::TQtyInF::ColQty)->setText(QString::fromLatin1(qty));
            w.Grid->item(row, ui::TQtyInF::ColCost)->setText(QString::fromLatin1(cost));
            ++row;
        }
        // The two typed lines plus one empty row for the next line. After the save the empty row
        // is gone and two rows remain.
        ASSERT_EQ(w.Grid->rowCount(), 3);
    }

    static inline test::DataFolder* folder_ = nullptr;
    std::unique_ptr<core::Session> session;
};

} // namespace

TEST_F(PurchaseInvoiceScreen, SaveThenDeleteForEditingAndInsertAgain)
{
    ui::TQtyInF w(*session);
    // An ASSERT inside the helper returns only from the helper, so its fatal failure is checked
    // here to stop the test.
    ASSERT_NO_FATAL_FAILURE(typeInvoice(w));
    // Goods 80.00 plus freight 10.00 spread by value: 90.00 before VAT.
    EXPECT_EQ(w.LblTFCost->text(), QStringLiteral("80.00"));
    // 4 × 5.00 + 6 × 10.00 = 80.00 of goods, plus 10.00 freight, gives 90.00.
    EXPECT_EQ(w.LblSubAmnt->text(), QStringLiteral("90.00"));
    // 90.00 + 13.50 VAT = 103.50.
    EXPECT_EQ(w.LblInvTot->text(), QStringLiteral("103.50"));
    w.resize(1180, 700);
    kv::test::snapshot(&w, QStringLiteral("purchase_invoice"));

    {
        ModalScript script;
        script.then(ModalScript::ok()).then(ModalScript::no()); // save? yes; print? no
        w.SBPost->trigger();
        ASSERT_EQ(script.seen().size(), 2u);
        EXPECT_EQ(script.seen()[1].text, documents::text::askPrintPurchase());
    }
    const int saved = w.workflow().shown();
    ASSERT_GT(saved, 1);
    EXPECT_EQ(value(QStringLiteral("select INVTOT from TRANS1 where INVIN = %1").arg(saved)), QStringLiteral("103.50"));
    EXPECT_EQ(value(QStringLiteral("select CR from ACCT where ACCTNO = '200004'")), QStringLiteral("103.50"));
    // The freight is spread by value. Item 10002 is 20.00 of the 80.00 of goods, so it takes 2.50
    // of freight: 22.50 / 4 = 5.625, shown as 5.63.
    EXPECT_EQ(value(QStringLiteral("select ONHAND || ' ' || UCOST from STOCK where ITEMNO = '10002'")), QStringLiteral("4.00 5.63"));
    EXPECT_EQ(w.Grid->rowCount(), 2);
    EXPECT_FALSE(w.SBDelete->isEnabled()); // only after View

    // View, Delete, "for editing?" Yes.
    {
        ModalScript script;
        // Opens the saved invoice through the View prompt, which enables Delete.
        script.then(answerPrompt(QString::number(saved)));
        w.SBView->trigger();
    }
    ASSERT_TRUE(w.SBDelete->isEnabled());
    {
        ModalScript script;
        script.then(ModalScript::ok()).then(ModalScript::ok()); // mUDele, then for editing
        w.SBDelete->trigger();
        ASSERT_EQ(script.seen().size(), 2u);
        EXPECT_EQ(script.seen()[0].text, session->msg.mUDele);
        EXPECT_EQ(script.seen()[1].text, documents::text::askDeleteForEdit());
    }
    // DELREQ "D" marks the invoice void, and the supplier's CR goes back to 0.00.
    EXPECT_EQ(value(QStringLiteral("select DELREQ from TRANS1 where INVIN = %1").arg(saved)), QStringLiteral("D"));
    EXPECT_EQ(value(QStringLiteral("select CR from ACCT where ACCTNO = '200004'")), QStringLiteral("0.00"));
    EXPECT_EQ(w.LblStatus->text(), documents::text::voidInvoice());
    EXPECT_FALSE(w.SBDelete->isEnabled());

    // The next Insert takes the copy up.
    w.SBInsert->trigger();
    // The voided invoice's copy fills the new one: the same supplier, and lines starting with
    // 10002.
    ASSERT_NE(w.invoice(), nullptr);
    EXPECT_EQ(w.DBEAcctNo->text(), QStringLiteral("200004"));
    ASSERT_GE(w.invoice()->lines.size(), 2);
    EXPECT_EQ(w.Grid->item(0, ui::TQtyInF::ColItem)->text(), QStringLiteral("10002"));
    // Answers the question raised by Cancel, which leaves the screen browsing.
    ModalScript yes;
    yes.then(ModalScript::ok());
    w.SBCancel->trigger();
    EXPECT_EQ(w.workflow().state(), documents::State::Browse);
}

TEST_F(PurchaseInvoiceScreen, VatExclusionAndCostEditOnTheShownInvoice)
{
    ui::TQtyInF w(*session);
    ASSERT_NO_FATAL_FAILURE(typeInvoice(w));
    {
        ModalScript script;
        script.then(ModalScript::ok()).then(ModalScript::no());
        w.SBPost->trigger();
    }
    const int saved = w.workflow().shown();
    const QString crBefore = value(QStringLiteral("select CR from ACCT where ACCTNO = '200004'"));
    // After the save, SBReNum runs the VAT exclusion on the shown invoice.
    ASSERT_TRUE(w.SBReNum->isEnabled());
    {
        ModalScript script;
        script.then(ModalScript::ok());
        w.SBReNum->trigger();
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, documents::text::askExcludeVat());
    }
    // Without VAT the total falls to the 90.00 before VAT.
    EXPECT_EQ(w.LblVTax->text(), QStringLiteral("0.00"));
    EXPECT_EQ(w.LblInvTot->text(), QStringLiteral("90.00"));
    // The supplier loses the 13.50 of VAT. It is formatted to two places so it matches the stored
    // text.
    EXPECT_EQ(value(QStringLiteral("select CR from ACCT where ACCTNO = '200004'")),
              QString::number(crBefore.toDouble() - 13.5, 'f', 2));
    // Disabled after the exclusion, so VAT cannot be taken off twice.
    EXPECT_FALSE(w.SBReNum->isEnabled());

    // The cost edit: only the cost column is typed; the save asks first.
    ASSERT_TRUE(w.SBEdit->isEnabled());
    w.SBEdit->trigger();
    ASSERT_TRUE(w.editingCosts());
    EXPECT_FALSE(w.SBInsert->isEnabled());
    // In the cost edit only the cost column keeps ItemIsEditable.
    EXPECT_FALSE(w.Grid->item(0, ui::TQtyInF::ColQty)->flags() & Qt::ItemIsEditable);
    w.Grid->item(0, ui::TQtyInF::ColCost)->setText(QStringLiteral("7"));
    {
        ModalScript script;
        script.then(ModalScript::ok());
        w.SBCommit->trigger();
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, documents::text::askSaveCosts());
    }
    EXPECT_FALSE(w.editingCosts());
    // The line stores its cost to four places and the item to two: 7.0000 and 7.00.
    EXPECT_EQ(value(QStringLiteral("select UCOST from TRANS1D where INVIN = %1 and LNO = 1").arg(saved)), QStringLiteral("7.0000"));
    EXPECT_EQ(value(QStringLiteral("select UCOST from STOCK where ITEMNO = '10002'")), QStringLiteral("7.00"));
}

// The cost edit corrects the goods' cost and leaves the supplier's bill: the totals stay as
// billed, the discount cannot be typed, and the corrected cost shows beside them while the costs
// are typed and once they are saved.
TEST_F(PurchaseInvoiceScreen, TheCostEditKeepsTheBillAndShowsTheCorrectedCost)
{
    ui::TQtyInF w(*session);
    ASSERT_NO_FATAL_FAILURE(typeInvoice(w));
    {
        ModalScript script;
        script.then(ModalScript::ok()).then(ModalScript::no());
        w.SBPost->trigger();
    }
    // The bill is captured before the cost edit, to compare with it afterwards.
    const QString bill = w.LblSubAmnt->text() + QLatin1Char(' ') + w.LblAmount->text() + QLatin1Char(' ') + w.LblVTax->text() +
                         QLatin1Char(' ') + w.LblInvTot->text();
    // Sub-amount 90.00, amount 90.00 with no discount, VAT 13.50, total 103.50.
    EXPECT_EQ(bill, QStringLiteral("90.00 90.00 13.50 103.50"));
    // The corrected cost shows only from the cost edit on.
    EXPECT_TRUE(w.LblCostVal->isHidden());
    w.SBEdit->trigger();
    ASSERT_TRUE(w.editingCosts());
    EXPECT_TRUE(w.DBEDisVal->isReadOnly());
    EXPECT_FALSE(w.DBENotes->isReadOnly());
    EXPECT_FALSE(w.LblCostVal->isHidden());
    // 4 of 10002 at 5.625 landed (22.50) go to 4 at 7 (28.00), beside 6 of 10003 at 11.25 (67.50).
    w.Grid->item(0, ui::TQtyInF::ColCost)->setText(QStringLiteral("7"));
    // 28.00 for 10002 plus 67.50 for 10003 (60.00 of goods with 7.50 of freight) gives 95.50.
    EXPECT_EQ(w.LblCostVal->text(), QStringLiteral("95.50"));
    {
        ModalScript script;
        script.then(ModalScript::ok());
        w.SBCommit->trigger();
    }
    // The commit changes the goods' cost only. The billed figures stay as they were.
    EXPECT_EQ(w.LblSubAmnt->text() + QLatin1Char(' ') + w.LblAmount->text() + QLatin1Char(' ') + w.LblVTax->text() + QLatin1Char(' ') +
                  w.LblInvTot->text(),
              bill);
    EXPECT_FALSE(w.LblCostVal->isHidden());
    EXPECT_EQ(w.LblCostVal->text(), QStringLiteral("95.50"));
}

// The reference search takes the supplier's reference as typed: letters, digits and signs.
TEST_F(PurchaseInvoiceScreen, TheReferenceSearchTakesTheTextAsTyped)
{
    ui::TQtyInF w(*session);
    ASSERT_NO_FATAL_FAILURE(typeInvoice(w));
    w.DBERefNo->setText(QStringLiteral("INV-7781"));
    {
        ModalScript script;
        script.then(ModalScript::ok()).then(ModalScript::no());
        w.SBPost->trigger();
    }
    const int saved = w.workflow().shown();
    ASSERT_EQ(value(QStringLiteral("select REFNO from TRANS1 where INVIN = %1").arg(saved)), QStringLiteral("INV-7781"));
    const struct {
        const char* typed;
        bool found;
    } cases[] = {{"INV-7781", true}, {"  INV-7781 ", true}, {"INV-778", false}, {"7781", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Moving to the first invoice makes each found case travel back to the saved one. The
        // ASSERT makes sure the first invoice is not the saved one.
        w.SBFirst->trigger();
        ASSERT_NE(w.workflow().shown(), saved);
        ModalScript script;
        script.then(answerPrompt(QString::fromLatin1(c.typed)));
        // An unmatched reference raises a second box, referenceNotFound, after the prompt.
        if (!c.found) script.then(ModalScript::ok());
        w.referenceSearch();
        if (c.found) {
            EXPECT_EQ(w.workflow().shown(), saved);
            EXPECT_TRUE(w.SBDelete->isEnabled());
            EXPECT_EQ(script.seen().size(), 1u);
        } else {
            ASSERT_EQ(script.seen().size(), 2u);
            EXPECT_EQ(script.seen()[1].text, documents::text::referenceNotFound());
        }
    }
}


// An order typed on its screen becomes the lines of an invoice typed with its number; the saved
// invoice marks it converted.
TEST_F(PurchaseInvoiceScreen, AnOrderBecomesTheInvoicesLines)
{
    int orderNo = 0;
    {
        ui::TPOrderF o(*session);
        o.SBInsert->trigger();
        ASSERT_NE(o.order(), nullptr);
        o.DBEAcctNo->setText(QStringLiteral("200004"));
        o.accountEntered();
        o.Grid->item(0, ui::TPOrderF::ColItem)->setText(QStringLiteral("10003"));
        o.Grid->item(0, ui::TPOrderF::ColQty)->setText(QStringLiteral("5"));
        o.Grid->item(0, ui::TPOrderF::ColPrice)->setText(QStringLiteral("8"));
        // 5 × 8.00 = 40.00.
        EXPECT_EQ(o.LblAmount->text(), QStringLiteral("40.00"));
        o.resize(1100, 640);
        kv::test::snapshot(&o, QStringLiteral("purchase_order"));
        ModalScript script;
        script.then(ModalScript::ok()).then(ModalScript::no()); // save? yes; print? no
        o.SBPost->trigger();
        ASSERT_EQ(script.seen().size(), 2u);
        // Read before the order screen is destroyed at the end of the scope.
        orderNo = o.workflow().shown();
    }
    ASSERT_GT(orderNo, 0);
    EXPECT_EQ(value(QStringLiteral("select AMOUNT from PORDER where PORDNO = %1").arg(orderNo)), QStringLiteral("40.00"));

    ui::TQtyInF w(*session);
    w.SBInsert->trigger();
    w.DBEAcctNo->setText(QStringLiteral("200004"));
    w.accountEntered();
    w.DBEPOrdNo->setText(QString::number(orderNo));
    {
        ModalScript script;
        script.then(ModalScript::ok()); // convert the order?
        // Entering the order number asks whether to convert the order, and the answer fills the
        // lines.
        w.orderEntered();
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, documents::text::askConvertOrder());
    }
    ASSERT_GE(w.invoice()->lines.size(), 1);
    EXPECT_EQ(w.Grid->item(0, ui::TQtyInF::ColItem)->text(), QStringLiteral("10003"));
    // The invoice carries no freight, so its sub-amount equals the order's 40.00.
    EXPECT_EQ(w.LblSubAmnt->text(), QStringLiteral("40.00"));
    {
        ModalScript script;
        script.then(ModalScript::ok()).then(ModalScript::no());
        w.SBPost->trigger();
    }
    // POSTED 1 marks the order converted once the invoice is saved.
    EXPECT_EQ(value(QStringLiteral("select POSTED from PORDER where PORDNO = %1").arg(orderNo)), QStringLiteral("1"));
}

// The order's account is a supplier's, and Enter on it goes on to the first cell of the lines:
// what is typed next is the first line's item.
TEST_F(PurchaseInvoiceScreen, EnterOnTheSupplierGoesToTheLines)
{
    ui::TPOrderF o(*session);
    QStringList captions;
    // Gathers every caption on the screen, so the test can check the supplier caption is there and
    // the customer caption is not.
    for (const QLabel* l : o.findChildren<QLabel*>()) captions << l->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("رقــم الـمـــورد")));
    EXPECT_FALSE(captions.contains(QStringLiteral("رقـم العميـل")));

    o.show();
    QApplication::setActiveWindow(&o);
    // Key events go to the focus widget, so the window must be shown and active before typing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&o));
    o.SBInsert->trigger();
    ASSERT_NE(o.order(), nullptr);
    // Insert puts the focus on the account number.
    ASSERT_EQ(QApplication::focusWidget(), o.DBEAcctNo);
    // Each key goes to whatever has the focus at that moment, so typing follows the focus as it
    // moves into the grid.
    const auto type = [](const char* keys) {
        for (const char* k = keys; *k; ++k) QTest::keyClick(QApplication::focusWidget(), *k);
    };
    o.DBEAcctNo->clear();
    type("200004");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::qWait(20); // the account is looked up once the focus has left it
    EXPECT_EQ(o.order()->header.ACCTNO, QStringLiteral("200004"));
    // Enter on the account moves the focus to the grid, on row 0 at the item column.
    EXPECT_EQ(QApplication::focusWidget(), o.Grid);
    EXPECT_EQ(o.Grid->currentRow(), 0);
    EXPECT_EQ(o.Grid->currentColumn(), int(ui::TPOrderF::ColItem));

    type("10003");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::qWait(50); // the cell is taken after its editor's commit
    // The typed item goes into the first line, and nothing of it lands in the notes.
    EXPECT_TRUE(o.DBENotes->text().isEmpty());
    ASSERT_GE(o.order()->lines.size(), 1);
    EXPECT_EQ(o.order()->lines[0].ITEMNO, QStringLiteral("10003"));
    EXPECT_EQ(o.Grid->item(0, ui::TPOrderF::ColItem)->text(), QStringLiteral("10003"));
    // Answers the question raised by Cancel on the unsaved order.
    ModalScript yes;
    yes.then(ModalScript::ok());
    o.SBCancel->trigger();
}
