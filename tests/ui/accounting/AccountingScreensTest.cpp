// The accounting screens over the demo firm: receipts, payments and notices typed and saved
// through their screens, and a day posted and taken back through the posting screen.
#include "../UiTest.h"

#include "db/Connection.h"
#include "ui/accounting/Notice.h"
#include "ui/accounting/Paid.h"
#include "ui/accounting/Posting.h"
#include "ui/accounting/Recpt.h"
#include "ui/documents/DocumentWindow.h"
#include "ui/tools/Preview.h"
#include "ui/common/SearchList.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QLabel>
#include <QLineEdit>

using namespace kv;
using kv::test::ModalScript;

namespace {

// The demo firm, made once for these tests, and a session as the administrator on it.
class AccountingScreens : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::uiApp();
        folder_ = new test::DataFolder(test::makeDataFolder(QStringLiteral("2026"), true));
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override
    {
        session = test::openSession(*folder_);
        session->msg.load(0);
        session->UNM = QStringLiteral("ADMIN");
        session->vAdmin = QStringLiteral("SV");
    }
    QString value(const QString& sql) { return test::scalarText(*session->MainDB, sql); }

    static inline test::DataFolder* folder_ = nullptr;
    std::unique_ptr<core::Session> session;
};

} // namespace

// A receipt typed and saved under the next number touches no account; Delete then cancels it,
// keeping its number with amount 0.
TEST_F(AccountingScreens, ReceiptScreenSaveThenCancelTheReceipt)
{
    const QString totals = value(QStringLiteral("select sum(DR) || '/' || sum(CR) from ACCT"));

    ui::TRecptF w(*session);
    w.SBInsert->trigger();
    ASSERT_NE(w.entry(), nullptr);
    EXPECT_EQ(w.DBEAcctNo2->text(), session->jAcctNo.trimmed());
    w.DBEAcctNo->setText(QStringLiteral("120004"));
    w.payerEntered();
    EXPECT_FALSE(w.LblAcctName->text().isEmpty());
    w.DBECr->setText(QStringLiteral("250.5"));
    w.DBCTirms->setCurrentIndex(1);
    w.DBEChkNo->setText(QStringLiteral("12345"));
    w.DBEDescr->setText(QStringLiteral("دفعة على الحساب"));
    w.descriptionEntered();
    EXPECT_EQ(w.DBEDesc2->text(), QStringLiteral("دفعة على الحساب"));
    kv::test::snapshot(&w, QStringLiteral("receipt"));
    {
        ModalScript script;
        script.then(ModalScript::ok()); // save?
        w.SBPost->trigger();
        ASSERT_EQ(script.seen().size(), 1u);
    }
    const int saved = w.workflow().shown();
    ASSERT_GT(saved, 0);
    EXPECT_EQ(value(QStringLiteral("select CR || ' ' || CHKNO || ' ' || ACCTNO from RECPT where RVNO = %1").arg(saved)),
              QStringLiteral("250.50 12345 120004"));
    EXPECT_EQ(value(QStringLiteral("select sum(DR) || '/' || sum(CR) from ACCT")), totals);

    ASSERT_TRUE(w.SBDelete->isEnabled());
    {
        ModalScript script;
        script.then(ModalScript::ok()); // delete?
        w.SBDelete->trigger();
    }
    EXPECT_EQ(value(QStringLiteral("select CR from RECPT where RVNO = %1").arg(saved)), QStringLiteral("0.00"));
    EXPECT_EQ(w.DBECr->text(), QStringLiteral("0.00"));
}

// A receipt dated after today: the save asks first (at the save, not when the date is left); No
// keeps the entry and writes nothing, Yes and the save question save it under that date.
TEST_F(AccountingScreens, ReceiptScreenAsksBeforeSavingADateAfterToday)
{
    // The server's today is 2026/06/15 for this test.
    const auto spcdate = [&](const QString& body) {
        db::Transaction tr(*session->MainDB);
        tr.execute(QStringLiteral("alter procedure SPCDATE returns (CDATE date, CTIME time) as begin %1; CTIME = current_time; end").arg(body));
        tr.commit();
    };
    spcdate(QStringLiteral("CDATE = date '2026-06-15'"));
    struct Restore {
        std::function<void()> f;
        ~Restore() { f(); }
    } restore{[&] { spcdate(QStringLiteral("CDATE = current_date")); }};
    session->gDRvNo = QStringLiteral("T");

    ui::TRecptF w(*session);
    w.SBInsert->trigger();
    ASSERT_NE(w.entry(), nullptr);
    w.DBEAcctNo->setText(QStringLiteral("120004"));
    w.payerEntered();
    w.DBECr->setText(QStringLiteral("75"));
    w.DBEDate->setDate(QDate(2026, 6, 27));
    const QString count = QStringLiteral("select count(*) from RECPT where TRDATE = '2026-06-27'");
    {
        ModalScript script;
        script.then(ModalScript::no());
        w.SBPost->trigger();
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, documents::text::askDateAfterToday());
    }
    EXPECT_EQ(w.workflow().state(), documents::State::Entry);
    EXPECT_EQ(value(count), QStringLiteral("0"));
    {
        ModalScript script;
        script.then(ModalScript::ok()).then(ModalScript::ok()); // the date, then save?
        w.SBPost->trigger();
        ASSERT_EQ(script.seen().size(), 2u);
        EXPECT_EQ(script.seen()[1].text, session->msg.mUSave);
    }
    EXPECT_EQ(w.workflow().state(), documents::State::Browse);
    EXPECT_EQ(value(count), QStringLiteral("1"));
}

// The notice screen: a notice saved changes its account at once; deleted, it changes it back.
TEST_F(AccountingScreens, NoticeScreenSaveThenDelete)
{
    session->gDNotc = QStringLiteral("T");
    const QString before = value(QStringLiteral("select DR || '/' || CR from ACCT where ACCTNO = '120004'"));

    ui::TNoticeF w(*session);
    w.SBInsert->trigger();
    ASSERT_NE(w.entry(), nullptr);
    w.DBEAcctNo->setText(QStringLiteral("120004"));
    w.accountEntered();
    w.DBEDr->setText(QStringLiteral("100"));
    w.DBECr->setText(QStringLiteral("50"));
    w.DBEDescr->setText(QStringLiteral("تسوية"));
    {
        ModalScript script;
        script.then(ModalScript::ok()); // save?
        w.SBPost->trigger();
        ASSERT_EQ(script.seen().size(), 1u);
    }
    const int saved = w.workflow().shown();
    ASSERT_GT(saved, 0);
    EXPECT_NE(value(QStringLiteral("select DR || '/' || CR from ACCT where ACCTNO = '120004'")), before);
    {
        ModalScript script;
        script.then(ModalScript::ok()); // delete?
        w.SBDelete->trigger();
    }
    EXPECT_EQ(value(QStringLiteral("select count(*) from NOTICE where NOTENO = %1").arg(saved)), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("select DR || '/' || CR from ACCT where ACCTNO = '120004'")), before);
}

// The payment screen: lines typed in the grid must add up to the amount before the save.
TEST_F(AccountingScreens, PaymentScreenLinesAddUpThenSave)
{

    ui::TPaidF w(*session);
    w.SBInsert->trigger();
    ASSERT_NE(w.entry(), nullptr);
    w.DBEDr->setText(QStringLiteral("300"));
    w.amountEntered();
    w.DBEDesc2->setText(QStringLiteral("مصروفات"));
    const std::pair<const char*, const char*> lines[] = {{"610001", "100"}, {"200005", "150"}};
    int row = 0;
    for (const auto& [acct, amount] : lines) {
        w.Grid->item(row, ui::TPaidF::ColAcct)->setText(QString::fromLatin1(acct));
        w.Grid->item(row, ui::TPaidF::ColAmount)->setText(QString::fromLatin1(amount));
        ++row;
    }
    EXPECT_EQ(w.LblTotal->text(), QStringLiteral("250.00"));
    EXPECT_EQ(w.LblDifference->text(), QStringLiteral("50.00"));
    kv::test::snapshot(&w, QStringLiteral("payment"));
    {
        ModalScript script;
        script.then(ModalScript::ok()); // the lines do not add up
        w.SBPost->trigger();
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, accounting::text::linesDoNotAddUp());
    }
    w.Grid->item(2, ui::TPaidF::ColAcct)->setText(QStringLiteral("610001"));
    w.Grid->item(2, ui::TPaidF::ColAmount)->setText(QStringLiteral("50"));
    EXPECT_TRUE(w.LblDifference->text().isEmpty());
    // F8 in the grid: the cost centre chosen in the search goes into the current line.
    {
        db::Transaction tr(*session->MainDB);
        tr.execute(QStringLiteral("update or insert into CCENT (CENTNO, CENTNM) values (4, 'مركز النقل') matching (CENTNO)"));
        tr.commit();
    }
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.Grid->setCurrentCell(2, ui::TPaidF::ColAmount);
    w.Grid->setFocus();
    {
        ModalScript script;
        script.then([](QWidget* d) {
            auto* search = qobject_cast<ui::SearchWindow*>(d);
            ASSERT_NE(search, nullptr);
            QTest::keyClick(search->list()->edit(), Qt::Key_Return); // to the list, on the centre
            QTest::keyClick(search->list()->grid(), Qt::Key_Return); // chosen
        });
        QTest::keyClick(w.Grid, Qt::Key_F8);
        ASSERT_EQ(script.seen().size(), 1u);
    }
    EXPECT_EQ(w.Grid->item(2, ui::TPaidF::ColCentre)->text(), QStringLiteral("4"));
    {
        ModalScript script;
        script.then(ModalScript::ok()); // save?
        w.SBPost->trigger();
    }
    const int saved = w.workflow().shown();
    ASSERT_GT(saved, 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) || ' ' || sum(DR) || ' ' || max(CENTNO) from PAIDD where PVNO = %1").arg(saved)),
              QStringLiteral("3 300.00 4"));
}

// The posting screen lists a day, posts it through the posting dialog, and takes the posting back
// through the journal voucher viewer.
TEST_F(AccountingScreens, PostingScreenPostAndTakeBackADay)
{
    {
        db::Transaction tr(*session->MainDB);
        tr.execute(QStringLiteral("insert into RECPT (RVNO, TRDATE, ACCTNO, ACCTNO2, CR, DESCR, DESC2, POSTED) values"
                                  " (901, '2026-02-10', '120004', '110001', 60, 'دفعة', 'نقدية', 0)"));
        tr.commit();
    }
    const QString before = value(QStringLiteral("select DR || '/' || CR from ACCT where ACCTNO = '120004'"));

    ui::TPostingF w(*session, accounting::PostingKind::Receipts);
    w.findOldest();
    EXPECT_EQ(w.DBEDate->date(), QDate(2026, 2, 10));
    w.listDay();
    ASSERT_EQ(w.Grid->rowCount(), 1);
    EXPECT_EQ(w.LblTotal->text(), QStringLiteral("60.00"));
    ASSERT_TRUE(w.BtnPost->isEnabled());
    {
        ModalScript script;
        script.then([](QWidget* d) {
                  kv::test::snapshot(d, QStringLiteral("posting_dialog"));
                  ModalScript::press(QStringLiteral("BBPost"))(d);
              })
            .then(ModalScript::ok())  // save the voucher?
            .then(ModalScript::ok()); // "Posted"
        w.BtnPost->click();
        ASSERT_EQ(script.seen().size(), 3u);
    }
    const QString posted = value(QStringLiteral("select POSTED from RECPT where RVNO = 901"));
    EXPECT_NE(posted, QStringLiteral("0"));
    EXPECT_NE(value(QStringLiteral("select DR || '/' || CR from ACCT where ACCTNO = '120004'")), before);
    EXPECT_FALSE(w.BtnPost->isEnabled()); // listed again: nothing left to post
    EXPECT_EQ(w.Grid->item(0, 5)->text(), posted);

    w.Grid->setCurrentCell(0, 0);
    {
        ModalScript script;
        script.then(ModalScript::ok()) // the posting voucher must go first: delete it?
            .then([](QWidget* d) { ModalScript::press(QStringLiteral("BtnDelete"))(d); })
            .then(ModalScript::ok())  // delete this voucher?
            .then(ModalScript::ok()); // done
        w.BtnUnpost->click();
        ASSERT_EQ(script.seen().size(), 4u);
    }
    EXPECT_EQ(value(QStringLiteral("select POSTED from RECPT where RVNO = 901")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("select DR || '/' || CR from ACCT where ACCTNO = '120004'")), before);
    EXPECT_TRUE(w.BtnPost->isEnabled());
}

// Receipts and payments print on the form chosen beside the print button, which the session keeps
// for the last-user file; with nothing shown there is nothing to print.
TEST_F(AccountingScreens, VouchersPrintOnTheChosenForm)
{
    session->mRVPFrm = session->mPVPFrm = QStringLiteral("0");
    const auto previewPages = [](QAction* print) {
        ModalScript script;
        int pages = 0;
        script.then([](QWidget* d) {
                  d->findChild<QAbstractButton*>(QStringLiteral("RBPreview"))->click();
                  ModalScript::press(QStringLiteral("BBOk"))(d);
              })
            .then([&pages](QWidget* d) {
                if (auto* pv = qobject_cast<ui::TPreviewF*>(d)) pages = pv->pageCount();
                d->close();
            });
        print->trigger();
        return pages;
    };
    {
        ui::TRecptF w(*session);
        ASSERT_GT(w.workflow().shown(), 0); // the demo's last receipt
        EXPECT_EQ(w.CBPrintOn->currentIndex(), 0);
        w.CBPrintOn->setCurrentIndex(2);
        EXPECT_EQ(session->mRVPFrm, QStringLiteral("2"));
        EXPECT_EQ(previewPages(w.SBPrint), 1);
    }
    {
        ui::TPaidF w(*session);
        ASSERT_GT(w.workflow().shown(), 0);
        w.CBPrintOn->setCurrentIndex(1);
        EXPECT_EQ(session->mPVPFrm, QStringLiteral("1"));
        EXPECT_EQ(session->mRVPFrm, QStringLiteral("2"));
        EXPECT_EQ(previewPages(w.SBPrint), 1);
    }
    {
        ui::TRecptF again(*session);
        EXPECT_EQ(again.CBPrintOn->currentIndex(), 2); // where it was left
    }
    {
        ui::TNoticeF w(*session);
        ASSERT_EQ(w.workflow().shown(), 0); // the demo has no notices
        EXPECT_FALSE(w.SBPrint->isEnabled());
    }
}

// The posting dialog's number box shows the number the voucher is posted under: after a typed
// number is refused and automatic numbering is chosen again, it shows the automatic number, not
// the refused one.
TEST_F(AccountingScreens, PostingDialogShowsTheNumberItPostsUnder)
{
    {
        db::Transaction tr(*session->MainDB);
        tr.execute(QStringLiteral("insert into RECPT (RVNO, TRDATE, ACCTNO, ACCTNO2, CR, DESCR, DESC2, POSTED) values"
                                  " (931, '2026-02-12', '120004', '110001', 35, 'دفعة', 'نقدية', 0)"));
        tr.commit();
    }
    const QString taken = value(QStringLiteral("select max(TRNO) from TRANS"));
    ASSERT_FALSE(taken.isEmpty()); // the demo's postings
    ui::TPostingF w(*session, accounting::PostingKind::Receipts);
    w.DBEDate->setDate(QDate(2026, 2, 12));
    w.listDay();
    QString refusedShown, automaticShown;
    {
        ModalScript script;
        script.then([&](QWidget* d) {
                  auto* dialog = qobject_cast<ui::TLedPostF*>(d);
                  ASSERT_NE(dialog, nullptr);
                  dialog->RBOptional->setChecked(true);
                  dialog->EditTrNo->setText(taken);
                  dialog->BBPost->click(); // refused: the number is on file
                  refusedShown = dialog->EditTrNo->text();
                  dialog->RBAuto->setChecked(true);
                  automaticShown = dialog->EditTrNo->text();
                  dialog->BBPost->click();
              })
            .then(ModalScript::ok())  // save the voucher?
            .then(ModalScript::ok())  // the number is on file
            .then(ModalScript::ok())  // save the voucher?
            .then(ModalScript::ok()); // "Posted"
        w.BtnPost->click();
        ASSERT_EQ(script.seen().size(), 5u);
        EXPECT_EQ(script.seen()[2].text, accounting::text::journalNumberTaken());
    }
    EXPECT_EQ(refusedShown, taken);
    const QString posted = value(QStringLiteral("select POSTED from RECPT where RVNO = 931"));
    EXPECT_EQ(automaticShown, posted);
    EXPECT_EQ(value(QStringLiteral("select count(*) from TRANS where TRNO = %1").arg(posted)), QStringLiteral("2"));
    ASSERT_TRUE(accounting::unpostVoucher(*session, posted.toInt()).ok);
    db::Transaction tr(*session->MainDB);
    tr.execute(QStringLiteral("delete from RECPT where RVNO = 931"));
    tr.commit();
}

// Lines the posting cannot write go when the posting dialog opens, each after its message, in
// line order, with the rest of their payment; what is left posts, and the payments left out stay
// unposted.
TEST_F(AccountingScreens, PostingDialogLeavesOutBadLinesWhenItOpens)
{
    {
        db::Transaction tr(*session->MainDB);
        for (const char* sql :
             {"insert into PAID (PVNO, TRDATE, ACCTNO2, DR, DESC2, POSTED) values (821, '2026-02-13', '110001', 100, 'a', 0)",
              "insert into PAIDD (PVNO, LNO, ACCTNO, DR, DESCR, CENTNO) values (821, 1, '610001', 150, 'a', 0)",
              "insert into PAIDD (PVNO, LNO, ACCTNO, DR, DESCR, CENTNO) values (821, 2, '200005', -50, 'a', 0)",
              "insert into PAID (PVNO, TRDATE, ACCTNO2, DR, DESC2, POSTED) values (822, '2026-02-13', '110001', 30, 'b', 0)",
              "insert into PAIDD (PVNO, LNO, ACCTNO, DR, DESCR, CENTNO) values (822, 1, '610001', 30, 'b', 0)",
              "insert into PAID (PVNO, TRDATE, ACCTNO2, DR, DESC2, POSTED) values (823, '2026-02-13', '110001', 12, 'c', 0)",
              "insert into PAIDD (PVNO, LNO, ACCTNO, DR, DESCR, CENTNO) values (823, 1, '999994', 12, 'c', 0)"})
            tr.execute(QString::fromUtf8(sql));
        tr.commit();
    }
    ui::TPostingF w(*session, accounting::PostingKind::Payments);
    w.DBEDate->setDate(QDate(2026, 2, 13));
    w.listDay();
    ASSERT_EQ(w.Grid->rowCount(), 3);
    int rowsLeft = -1;
    QString dr, cr;
    // The dialog and its messages may come up in either order: each handler answers what it finds.
    const ModalScript::Handler answer = [&](QWidget* d) {
        if (auto* dialog = qobject_cast<ui::TLedPostF*>(d)) {
            dialog->leaveOutBadLines(); // as when it shows; does nothing a second time
            rowsLeft = dialog->Grid->rowCount();
            dr = dialog->LblDr->text();
            cr = dialog->LblCr->text();
            dialog->BBPost->click();
        } else {
            ModalScript::ok()(d);
        }
    };
    QStringList messages;
    {
        ModalScript script;
        for (int i = 0; i < 5; ++i) script.then(answer);
        w.BtnPost->click();
        for (const test::SeenModal& m : script.seen())
            if (m.className == QLatin1String("QMessageBox")) messages << m.text;
    }
    EXPECT_EQ(messages, (QStringList{accounting::text::badLineAmount(), accounting::text::accountNotFound(),
                                     QStringLiteral("هل تريد حفظ القيد؟"), accounting::text::posted()}));
    EXPECT_EQ(rowsLeft, 2); // payment 822: its line and the cash box
    EXPECT_EQ(dr, QStringLiteral("30.00"));
    EXPECT_EQ(cr, QStringLiteral("30.00"));
    const QString posted = value(QStringLiteral("select POSTED from PAID where PVNO = 822"));
    EXPECT_NE(posted, QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("select count(*) || ' ' || sum(DR) || ' ' || sum(CR) from TRANS where TRNO = %1").arg(posted)),
              QStringLiteral("2 30.00 30.00"));
    EXPECT_EQ(value(QStringLiteral("select list(POSTED) from PAID where PVNO in (821, 823)")), QStringLiteral("0,0"));
    ASSERT_TRUE(accounting::unpostVoucher(*session, posted.toInt()).ok);
    db::Transaction tr(*session->MainDB);
    tr.execute(QStringLiteral("delete from PAIDD where PVNO in (821, 822, 823)"));
    tr.execute(QStringLiteral("delete from PAID where PVNO in (821, 822, 823)"));
    tr.commit();
}

// The notice screen's own keys and messages: F5 the next notice and F6 the previous one, Ctrl+C
// Cancel (also from inside an edit, where it would otherwise copy), "إشعار القيد غير موجود" for a
// number no notice has, and the date checks before the save's question.
TEST_F(AccountingScreens, NoticeScreenKeysAndMessages)
{
    {
        db::Transaction tr(*session->MainDB);
        for (int n : {1, 2, 3})
            tr.execute(QStringLiteral("insert into NOTICE (NOTENO, TRDATE, ACCTNO, DR, CR, DESCR, USERID) values"
                                      " (%1, '2026-01-0%1', '120004', 10, 0, 'x', 'ADMIN')").arg(n));
        tr.commit();
    }
    struct Cleanup {
        core::Session& s;
        ~Cleanup()
        {
            db::Transaction tr(*s.MainDB);
            tr.execute(QStringLiteral("delete from NOTICE where NOTENO in (1, 2, 3)"));
            tr.commit();
        }
    } cleanup{*session};
    session->gDNotc = QStringLiteral("F");
    session->cvNoteNo = 0;
    ui::TNoticeF w(*session);
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_EQ(w.workflow().shown(), 3);
    w.SBFirst->trigger();
    ASSERT_EQ(w.workflow().shown(), 1);
    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_EQ(w.workflow().shown(), 2);
    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_EQ(w.workflow().shown(), 3);
    QTest::keyClick(&w, Qt::Key_F6);
    EXPECT_EQ(w.workflow().shown(), 2);
    EXPECT_EQ(w.SBNext->text(), QStringLiteral("التالي F5"));

    {
        ModalScript script;
        script.then([](QWidget* d) {
                  auto* prompt = qobject_cast<ui::TTrnSrchF*>(d);
                  ASSERT_NE(prompt, nullptr);
                  prompt->EditTrNo->setText(QStringLiteral("77"));
                  ModalScript::press(QStringLiteral("BBOk"))(d);
              })
            .then(ModalScript::ok());
        QTest::keyClick(&w, Qt::Key_F7);
        ASSERT_EQ(script.seen().size(), 2u);
        EXPECT_EQ(script.seen()[1].text, QStringLiteral("إشعار القيد غير موجود"));
    }

    // A notice dated before the latest document date, its date not editable: refused before the
    // save is asked for.
    session->LTrDate = QDate(2026, 6, 1);
    w.SBInsert->trigger();
    ASSERT_EQ(w.workflow().state(), documents::State::Entry);
    w.DBEAcctNo->setText(QStringLiteral("120004"));
    w.DBEDr->setText(QStringLiteral("10"));
    w.DBEDate->setDate(QDate(2026, 3, 1));
    {
        ModalScript script;
        script.then(ModalScript::ok());
        w.SBPost->trigger();
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_TRUE(script.seen()[0].text.startsWith(session->msg.mNoTrN)) << script.seen()[0].text.toStdString();
    }
    ASSERT_EQ(w.workflow().state(), documents::State::Entry);
    w.DBEAcctNo->clear();
    w.DBEDr->clear();
    QApplication::setActiveWindow(&w); // back from the boxes
    w.DBEAcctNo->setFocus();
    QTest::keyClick(w.DBEAcctNo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(w.workflow().state(), documents::State::Browse);
    EXPECT_EQ(value(QStringLiteral("select count(*) from NOTICE")), QStringLiteral("3"));
}

// Receipts and payments: Cancel goes back to the last voucher with Delete offered, and Delete asks
// "هل تريد إلغاء هذا السجل؟".
TEST_F(AccountingScreens, VoucherScreensCancelOffersDeleteWhichAsksItsQuestion)
{
    {
        db::Transaction tr(*session->MainDB);
        tr.execute(QStringLiteral("insert into RECPT (RVNO, TRDATE, ACCTNO, ACCTNO2, CR, POSTED) values"
                                  " (990, '2026-12-30', '120004', '110001', 5, 0)"));
        tr.execute(QStringLiteral("insert into PAID (PVNO, TRDATE, ACCTNO2, DR, POSTED) values (990, '2026-12-30', '110001', 5, 0)"));
        tr.execute(QStringLiteral("insert into PAIDD (PVNO, LNO, ACCTNO, DR, CENTNO) values (990, 1, '610001', 5, 0)"));
        tr.commit();
    }
    const auto check = [&](ui::DocumentWindow& w, const char* table, const char* key) {
        SCOPED_TRACE(table);
        {
            ModalScript quit; // should lines from an earlier entry come back, leaving them is asked
            quit.then(ModalScript::ok());
            w.SBInsert->trigger();
            w.SBCancel->trigger();
        }
        ASSERT_EQ(w.workflow().shown(), 990);
        EXPECT_TRUE(w.SBDelete->isEnabled());
        ModalScript script;
        script.then(ModalScript::no());
        w.SBDelete->trigger();
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, QStringLiteral("هل تريد إلغاء هذا السجل؟"));
        EXPECT_EQ(value(QStringLiteral("select count(*) from %1 where %2 = 990 and %3 = 5")
                            .arg(QLatin1String(table), QLatin1String(key), QLatin1String(table[0] == 'R' ? "CR" : "DR"))),
                  QStringLiteral("1"));
    };
    {
        ui::TRecptF w(*session);
        check(w, "RECPT", "RVNO");
    }
    {
        ui::TPaidF w(*session);
        check(w, "PAID", "PVNO");
    }
    db::Transaction tr(*session->MainDB);
    tr.execute(QStringLiteral("delete from PAIDD where PVNO = 990"));
    tr.execute(QStringLiteral("delete from PAID where PVNO = 990"));
    tr.execute(QStringLiteral("delete from RECPT where RVNO = 990"));
    tr.commit();
}
