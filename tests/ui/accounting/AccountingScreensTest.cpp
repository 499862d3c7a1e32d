// The accounting screens over the demo firm: receipts, payments and notices typed and saved
// through their screens, and a day posted and taken back through the posting screen.
#include "../UiTest.h"

#include "db/Connection.h"
#include "ui/accounting/Notice.h"
#include "ui/accounting/Paid.h"
#include "ui/accounting/Posting.h"
#include "ui/accounting/Recpt.h"
#include "ui/tools/Preview.h"
#include "ui/common/SearchList.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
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
