// The issue voucher screen over the demo firm: a voucher typed with two lines is saved and takes the
// goods out of stock at cost; View then Delete for editing voids it and the next Insert brings its
// lines back.
#include "../UiTest.h"

#include "db/Connection.h"
#include "documents/PurchaseInvoice.h"
#include "ui/documents/QtyOut.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

using namespace kv;
using kv::test::ModalScript;

namespace {

// The data folder is made once for the whole suite, so the second test runs over the stock and
// balances left by the first.
class IssueVoucherScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::uiApp();
        folder_ = new test::DataFolder(test::makeDataFolder(QStringLiteral("2026"), true));
        auto s = test::openSession(*folder_);
        db::Transaction tr(*s->MainDB);
        // One piece per unit at cost 4 and 50 on hand make the totals easy to follow: 3 + 2 pieces
        // at 4.00 give 20.00.
        tr.execute(QStringLiteral("update STOCK set QUNITS = 1, UCOST = 4, ONHAND = 50, QTYIN = 50, QTYOUT = 0, OUTCOST = 0"
                                  " where ITEMNO in ('10002', '10003')"));
        // Zeroing the debit account makes its DR after the save equal to this voucher's cost
        // alone.
        tr.execute(QStringLiteral("update ACCT set DR = 0 where ACCTNO = '200006'"));
        // The setup session commits before any test opens its own session on the same folder.
        tr.commit();
    }
    void SetUp() override
    {
        session = test::openSession(*folder_);
        session->msg.load(0);
        session->UNM = QStringLiteral("ADMIN");
        session->vAdmin = QStringLiteral("SV");
        // VAT at 15% makes 20.00 a total of 23.00.
        session->mVatTx = 15;
        // debitAccountEntered fills the credit account with gAcct4, so DBEAcctNo2 shows 130002.
        session->gAcct4 = QStringLiteral("130002");
    }
    QString value(const QString& sql) { return test::scalarText(*session->MainDB, sql); }

    static inline test::DataFolder* folder_ = nullptr;
    std::unique_ptr<core::Session> session;
};

} // namespace

TEST_F(IssueVoucherScreen, SaveThenDeleteForEditingAndInsertAgain)
{
    ui::TQtyOutF w(*session);
    w.SBInsert->trigger();
    ASSERT_NE(w.voucher(), nullptr);
    w.DBEAcctNo->setText(QStringLiteral("200006"));
    // The handler is called directly, since the test moves no focus.
    w.debitAccountEntered();
    EXPECT_FALSE(w.LblAcctName->text().isEmpty());
    EXPECT_EQ(w.DBEAcctNo2->text(), QStringLiteral("130002"));
    // Index 2 of the description list is stored as DESCR, which equals issueTypes()[2].
    w.DBCDescr->setCurrentIndex(2);
    const std::pair<const char*, const char*> lines[] = {{"10002", "3"}, {"10003", "2"}};
    int row = 0;
    for (const auto& [item, qty] : lines) {
        w.Grid->item(row, ui::TQtyOutF::ColItem)->setText(QString::fromLatin1(item));
        w.Grid->item(row, ui::TQtyOutF::ColQty)->setText(QString::fromLatin1(qty));
        ++row;
    }
    EXPECT_EQ(w.LblSubAmnt->text(), QStringLiteral("20.00")); // 5 pieces at 4.00
    EXPECT_EQ(w.LblInvTot->text(), QStringLiteral("23.00"));
    w.resize(1100, 660);
    kv::test::snapshot(&w, QStringLiteral("issue_voucher"));
    {
        ModalScript script;
        script.then(ModalScript::ok()); // save? (no print question)
        w.SBPost->trigger();
        ASSERT_EQ(script.seen().size(), 1u);
    }
    // shown() is the saved voucher's number, used in the queries below.
    const int saved = w.workflow().shown();
    EXPECT_EQ(value(QStringLiteral("select DESCR from TRANS2 where INVOUT = %1").arg(saved)), documents::issueTypes()[2]);
    // 50 on hand less 3 issued gives 47.00.
    EXPECT_EQ(value(QStringLiteral("select ONHAND from STOCK where ITEMNO = '10002'")), QStringLiteral("47.00"));
    // The debit account takes the goods at cost: 5 × 4.00 = 20.00.
    EXPECT_EQ(value(QStringLiteral("select DR from ACCT where ACCTNO = '200006'")), QStringLiteral("20.00"));

    {
        ModalScript script;
        script.then([saved](QWidget* d) {
            // Types the voucher number into the View prompt, if it has that edit, and then presses
            // its OK.
            if (auto* e = d->findChild<QLineEdit*>(QStringLiteral("EditTrNo"))) e->setText(QString::number(saved));
            ModalScript::press(QStringLiteral("BBOk"))(d);
        });
        w.SBView->trigger();
    }
    ASSERT_TRUE(w.SBDelete->isEnabled());
    {
        ModalScript script;
        script.then(ModalScript::ok()).then(ModalScript::ok()); // delete? for editing?
        // Two boxes: the delete question, then the question whether to delete for editing.
        w.SBDelete->trigger();
        ASSERT_EQ(script.seen().size(), 2u);
        EXPECT_EQ(script.seen()[1].text, documents::text::askDeleteForEdit());
    }
    EXPECT_EQ(w.LblDelReq->text(), documents::text::voidInvoice());
    // The void puts back both sides: 47 + 3 = 50.00 on hand, and DR back to 0.00.
    EXPECT_EQ(value(QStringLiteral("select ONHAND from STOCK where ITEMNO = '10002'")), QStringLiteral("50.00"));
    EXPECT_EQ(value(QStringLiteral("select DR from ACCT where ACCTNO = '200006'")), QStringLiteral("0.00"));

    // Insert after a delete for editing brings back the voided voucher's account and lines.
    w.SBInsert->trigger();
    ASSERT_NE(w.voucher(), nullptr);
    EXPECT_EQ(w.DBEAcctNo->text(), QStringLiteral("200006"));
    EXPECT_EQ(w.Grid->item(1, ui::TQtyOutF::ColItem)->text(), QStringLiteral("10003"));
    // Answers the question that Cancel raises on the half-typed voucher. It is set up before the
    // trigger, so the box is answered.
    ModalScript yes;
    yes.then(ModalScript::ok());
    w.SBCancel->trigger();
}

// Only the debit account is required: an empty credit account is pointed out, the save question
// follows and the voucher is saved without one.
TEST_F(IssueVoucherScreen, AnEmptyCreditAccountIsPointedOutAndTheSaveGoesOn)
{
    ui::TQtyOutF w(*session);
    w.SBInsert->trigger();
    ASSERT_NE(w.voucher(), nullptr);
    w.DBEAcctNo->setText(QStringLiteral("200006"));
    w.debitAccountEntered();
    // Clearing the credit account that debitAccountEntered filled in, so the save meets an empty
    // one.
    w.DBEAcctNo2->clear();
    w.creditAccountEntered();
    w.Grid->item(0, ui::TQtyOutF::ColItem)->setText(QStringLiteral("10002"));
    w.Grid->item(0, ui::TQtyOutF::ColQty)->setText(QStringLiteral("1"));
    {
        ModalScript script;
        // First the mNoAct notice about the empty credit account, then the mUSave question. The
        // save goes on after the notice.
        script.then(ModalScript::ok()).then(ModalScript::ok()); // the credit account; save?
        w.SBPost->trigger();
        ASSERT_EQ(script.seen().size(), 2u);
        EXPECT_EQ(script.seen()[0].text, session->msg.mNoAct);
        EXPECT_EQ(script.seen()[1].text, session->msg.mUSave);
    }
    EXPECT_EQ(w.voucher(), nullptr); // back to browsing, on the saved voucher
    // coalesce turns a missing ACCTNO2 into "-", so "- 200006" means the voucher was stored with a
    // debit account only.
    EXPECT_EQ(value(QStringLiteral("select coalesce(ACCTNO2, '-') || ' ' || ACCTNO from TRANS2 where INVOUT = %1")
                        .arg(w.workflow().shown())),
              QStringLiteral("- 200006"));
}
