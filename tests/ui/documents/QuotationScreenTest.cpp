// The quotation and delivery-note screens over the demo firm: a quotation typed with a discount is
// saved with its totals and VAT, and a sales invoice made from its number takes its lines; a
// delivery note keeps its receiving party and request number and asks its own print question.
#include "../UiTest.h"

#include "db/Connection.h"
#include "documents/PurchaseOrder.h"
#include "ui/documents/QtySold.h"
#include "ui/documents/QtyReq.h"
#include "ui/documents/Quot.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

using namespace kv;
using kv::test::ModalScript;

TEST(QuotationScreen, ATypedQuotationIsSavedAndInvoicedFromItsNumber)
{
    test::uiApp();
    const test::DataFolder folder = test::makeDataFolder(QStringLiteral("2026"), true);
    auto s = test::openSession(folder);
    s->msg.load(0);
    s->UNM = QStringLiteral("ADMIN");
    s->vAdmin = QStringLiteral("SV");
    s->mVatTx = 15;
    {
        db::Transaction tr(*s->MainDB);
        tr.execute(QStringLiteral("update STOCK set QUNITS = 1, UPRICE = 25, ONHAND = 50 where ITEMNO = '10002'"));
        tr.execute(QStringLiteral("update ACCT set ISACTIVE = 0, CRLIMIT2 = 0 where ACCTNO = '120005'"));
        tr.commit();
    }
    int saved = 0;
    {
        ui::TQuotF w(*s);
        w.SBInsert->trigger();
        ASSERT_NE(w.quotation(), nullptr);
        w.DBEAcctNo->setText(QStringLiteral("120005"));
        // setText emits no editingFinished signal, so the test calls the account handler itself,
        // and it must come before the lines so that the account is set when they are priced.
        w.accountEntered();
        w.DBECustName->setText(QStringLiteral("مؤسسة الأمل"));
        // No handler is called for the grid cells: the 250.00 check right after shows that
        // changing an item's text is enough to price the line and recount the totals, 10 pieces at
        // the price 25 set above.
        w.Grid->item(0, ui::TQuotF::ColItem)->setText(QStringLiteral("10002"));
        w.Grid->item(0, ui::TQuotF::ColQty)->setText(QStringLiteral("10"));
        EXPECT_EQ(w.LblSubAmnt->text(), QStringLiteral("250.00"));
        w.DBEDisPer->setText(QStringLiteral("10"));
        // The total works out as 250 less 10% is 225, plus VAT at the session's 15% (33.75),
        // giving 258.75.
        w.discountPercentEntered();
        EXPECT_EQ(w.LblInvTot->text(), QStringLiteral("258.75"));
        w.resize(1100, 660);
        kv::test::snapshot(&w, QStringLiteral("quotation"));
        ModalScript script;
        // The script answers the next modal dialogs in order, OK to the save question and No to
        // the print question, and seen() records each dialog it met, so the count of 2 shows that
        // both questions were asked.
        script.then(ModalScript::ok()).then(ModalScript::no()); // save? print?
        w.SBPost->trigger();
        ASSERT_EQ(script.seen().size(), 2u);
        EXPECT_EQ(script.seen()[1].text, documents::text::askPrint());
        // shown() after the save is the number given to the new quotation; it is read here, before
        // the block destroys the screen.
        saved = w.workflow().shown();
    }
    ASSERT_GT(saved, 0);
    // Name and total are joined into one text so a single scalar query checks both stored values.
    EXPECT_EQ(test::scalarText(*s->MainDB, QStringLiteral("select CUSTNAME || ' ' || INVTOT from QUOT where QUOTNO = %1").arg(saved)),
              QStringLiteral("مؤسسة الأمل 258.75"));

    ui::TQtySoldF inv(*s);
    inv.SBInsert->trigger();
    inv.DBEQuotNo->setText(QString::number(saved));
    // Typing the saved quotation's number and calling its handler loads the quotation onto the
    // fresh invoice, which should then carry its account and first line.
    inv.quotationEntered();
    ASSERT_NE(inv.invoice(), nullptr);
    EXPECT_EQ(inv.invoice()->header.ACCTNO, QStringLiteral("120005"));
    EXPECT_EQ(inv.Grid->item(0, ui::TQtySoldF::ColItem)->text(), QStringLiteral("10002"));
    ModalScript yes;
    yes.then(ModalScript::ok());
    // Cancel on an entry with content asks whether to leave it; the script's OK answers that
    // question so no dialog stays open.
    inv.SBCancel->trigger();
}

TEST(DeliveryNoteScreen, ATypedNoteIsSavedWithItsPartyAndRequestNumber)
{
    test::uiApp();
    const test::DataFolder folder = test::makeDataFolder(QStringLiteral("2026"), true);
    auto s = test::openSession(folder);
    s->msg.load(0);
    s->UNM = QStringLiteral("ADMIN");
    s->vAdmin = QStringLiteral("SV");
    {
        db::Transaction tr(*s->MainDB);
        tr.execute(QStringLiteral("update STOCK set QUNITS = 1, UPRICE = 12 where ITEMNO = '10002'"));
        tr.execute(QStringLiteral("update ACCT set ISACTIVE = 0, CRLIMIT2 = 0 where ACCTNO = '120005'"));
        tr.commit();
    }
    ui::TQtyReqF w(*s);
    w.SBInsert->trigger();
    ASSERT_NE(w.note(), nullptr);
    w.DBEAcctNo->setText(QStringLiteral("120005"));
    w.accountEntered();
    w.DBELocat->setText(QStringLiteral("المستودع"));
    w.DBERefNo->setText(QStringLiteral("R-12"));
    w.Grid->item(0, ui::TQtyReqF::ColItem)->setText(QStringLiteral("10002"));
    w.Grid->item(0, ui::TQtyReqF::ColQty)->setText(QStringLiteral("3"));
    // The amount is 3 pieces at the price 12 set above, 36.00.
    EXPECT_EQ(w.LblAmount->text(), QStringLiteral("36.00"));
    ModalScript script;
    script.then(ModalScript::ok()).then(ModalScript::no()); // save? print?
    w.SBPost->trigger();
    ASSERT_EQ(script.seen().size(), 2u);
    // The second question is the delivery note's own print text, not the generic one the quotation
    // asks.
    EXPECT_EQ(script.seen()[1].text, documents::text::askPrintDeliveryNote());
    const int saved = w.workflow().shown();
    // The stored row keeps the receiving party typed into DBELocat, the request number and the
    // amount, joined into one text.
    EXPECT_EQ(test::scalarText(*s->MainDB, QStringLiteral("select LOCAT || ' ' || REFNO || ' ' || AMOUNT from QREQ where QREQNO = %1")
                                               .arg(saved)),
              QStringLiteral("المستودع R-12 36.00"));
}

// On the sales invoice a quotation and then a delivery note: the note's lines, name and request
// number replace the quotation's, whose number is cleared; the quotation's discount comes with it.
TEST(SalesInvoiceFromDocuments, TheNumberTypedLastIsTheInvoicesSource)
{
    test::uiApp();
    const test::DataFolder folder = test::makeDataFolder(QStringLiteral("2026"), true);
    auto s = test::openSession(folder);
    s->msg.load(0);
    s->UNM = QStringLiteral("ADMIN");
    s->vAdmin = QStringLiteral("SV");
    s->mVatTx = 15;
    {
        db::Transaction tr(*s->MainDB);
        tr.execute(QStringLiteral("update STOCK set QUNITS = 1, UPRICE = 25, ONHAND = 50 where ITEMNO = '10002'"));
        tr.execute(QStringLiteral("update ACCT set ISACTIVE = 0, CRLIMIT2 = 0 where ACCTNO = '120005'"));
        // This quotation is inserted with its totals already worked: one line of 4 at 37.33 is
        // 149.32, 5% off is 7.47, leaving 141.85, and VAT of 21.28 brings it to 163.13; the screen
        // must show these stored figures.
        tr.execute(QStringLiteral("insert into QUOT (QUOTNO, ACCTNO, CUSTNAME, SUBAMNT, DISPER, DISVAL, AMOUNT, VTAX, INVTOT,"
                                  " POSTED) values (9001, '120005', 'مؤسسة النور', 149.32, 5, 7.47, 141.85, 21.28, 163.13, 0)"));
        tr.execute(QStringLiteral("insert into QUOTD (QUOTNO, LNO, ITEMNO, UINDEX, QTYREQ, UPRICE) values (9001, 1, '10002', 1, 4, 37.33)"));
        // The delivery note has the same number 9001 but lives in its own tables, with a different
        // name and 3 pieces at 25, so each check below tells which document filled the invoice.
        tr.execute(QStringLiteral("insert into QREQ (QREQNO, ACCTNO, CUSTNAME, REFNO, POSTED) values (9001, '120005', 'أحمد', 'R-7', 0)"));
        tr.execute(QStringLiteral("insert into QREQD (QREQNO, LNO, ITEMNO, UINDEX, QTYREQ, UPRICE) values (9001, 1, '10002', 1, 3, 25)"));
        tr.commit();
    }
    ui::TQtySoldF inv(*s);
    inv.SBInsert->trigger();
    ASSERT_NE(inv.invoice(), nullptr);
    inv.DBEQuotNo->setText(QStringLiteral("9001"));
    inv.quotationEntered();
    EXPECT_EQ(inv.DBECustName->text(), QStringLiteral("مؤسسة النور"));
    EXPECT_EQ(inv.LblDisVal->text(), QStringLiteral("7.47"));
    EXPECT_EQ(inv.LblInvTot->text(), QStringLiteral("163.13")); // the quoted total

    inv.DBESalOrd->setText(QStringLiteral("9001"));
    // The delivery note entered second replaces the quotation: the quotation number is cleared,
    // the discount drops to 0.00 and the quantity 3 comes from the note's line.
    inv.deliveryNoteEntered();
    EXPECT_TRUE(inv.DBEQuotNo->text().isEmpty());
    EXPECT_EQ(inv.DBESalOrd->text(), QStringLiteral("9001"));
    EXPECT_EQ(inv.DBECustName->text(), QStringLiteral("أحمد"));
    EXPECT_EQ(inv.DBERefNo->text(), QStringLiteral("R-7"));
    EXPECT_EQ(inv.Grid->item(0, ui::TQtySoldF::ColQty)->text(), QStringLiteral("3.0000"));
    EXPECT_EQ(inv.LblDisVal->text(), QStringLiteral("0.00"));
    // The invoice remembers only the last source: the quotation link is 0 and the delivery note
    // link is 9001.
    EXPECT_EQ(inv.invoice()->convertedQuotation(), 0);
    EXPECT_EQ(inv.invoice()->convertedDeliveryNote(), 9001);
    ModalScript yes;
    yes.then(ModalScript::ok());
    inv.SBCancel->trigger();
}
