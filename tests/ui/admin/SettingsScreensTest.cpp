// The firm information, system settings and SMS provider screens over the demo firm: only the
// administrator edits, a refused save names the field, a save reaches the session, and the
// settings' account search left without a choice keeps the link account.
#include "../UiTest.h"

#include "admin/FirmSettings.h"
#include "db/Connection.h"
#include "ui/admin/Branch.h"
#include "ui/admin/FirmInfo.h"
#include "ui/common/ClickableLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace kv;
using kv::test::ModalScript;

namespace {

// Each test builds its own data folder and session in SetUp, so what one test saves never reaches
// the other. Members are destroyed in reverse order, so the session goes before the folder it was
// opened on.
class SettingsScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::uiApp();
        folder_ = std::make_unique<test::DataFolder>(test::makeDataFolder(QStringLiteral("2026"), true));
        session = test::openSession(*folder_);
        // Every test starts as the administrator ("SV"). Tests that check the refused path switch
        // vAdmin to "F" for one screen and then back.
        session->msg.load(0);
        session->UNM = QStringLiteral("ADMIN");
        session->vAdmin = QStringLiteral("SV");
    }
    // Reads one value from FirmDB, not MainDB. The FIRM table that these screens save to is
    // checked through it.
    QString system(const QString& sql) { return test::scalarText(*session->FirmDB, sql); }

    std::unique_ptr<test::DataFolder> folder_;
    std::unique_ptr<core::Session> session;
};

} // namespace

TEST_F(SettingsScreens, FirmInformation)
{
    // Another operator only looks.
    session->vAdmin = QStringLiteral("F");
    {
        // With vAdmin "F", Edit raises a single accessDenied box and the screen stays read-only.
        ui::TFirmInfoF w(*session);
        ModalScript script;
        script.then(ModalScript::ok());
        w.SBEdit->click();
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, admin::text::accessDenied());
        EXPECT_FALSE(w.editing());
        EXPECT_TRUE(w.field(QStringLiteral("TAXCODE"))->isReadOnly());
    }
    session->vAdmin = QStringLiteral("SV");
    ui::TFirmInfoF w(*session);
    EXPECT_EQ(w.field(QStringLiteral("CITY"))->text(), QStringLiteral("الرياض"));
    w.SBEdit->click();
    ASSERT_TRUE(w.editing());
    w.field(QStringLiteral("TAXCODE"))->setText(QStringLiteral("31012345670000"));
    // Clicking the logo caption shows the typed tax code's length. Here the 14 characters shown
    // are one short of the 15 digits that the later save accepts.
    w.LblLogo->clicked(); // the quick length check
    EXPECT_EQ(w.LblOtherId->text(), QStringLiteral("14"));
    {
        ModalScript script;
        script.then(ModalScript::ok());
        // The refused save names the tax number and keeps the screen in editing.
        EXPECT_FALSE(w.save());
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, admin::text::taxNumberDigits());
    }
    EXPECT_TRUE(w.editing());
    // The surrounding spaces are trimmed on save, as the FIRM query below shows: " 310123456700099
    // " is stored as "310123456700099".
    w.field(QStringLiteral("TAXCODE"))->setText(QStringLiteral(" 310123456700099 "));
    w.field(QStringLiteral("CITY"))->setText(QStringLiteral("الدمام"));
    kv::test::snapshot(&w, QStringLiteral("firm_info"));
    EXPECT_TRUE(w.save());
    EXPECT_FALSE(w.editing());
    // Both columns are joined with a space so that one query checks them together.
    EXPECT_EQ(system(QStringLiteral("select TAXCODE || ' ' || CITY from FIRM")), QStringLiteral("310123456700099 الدمام"));
    EXPECT_EQ(session->cCity, QStringLiteral("الدمام"));

    // Cancel puts back what is stored.
    w.SBEdit->click();
    w.field(QStringLiteral("CITY"))->setText(QStringLiteral("جدة"));
    // Cancel reloads what is stored, so the unsaved city is dropped.
    w.SBCancel->click();
    EXPECT_EQ(w.field(QStringLiteral("CITY"))->text(), QStringLiteral("الدمام"));

    // The SMS provider account.
    ui::TSmsProvF sms(*session);
    sms.SBEdit->click();
    // The SMS provider save reaches the session as well, through smUName.
    sms.DBEUName->setText(QStringLiteral("waha"));
    sms.DBETitle->setText(QStringLiteral("الواحة"));
    EXPECT_TRUE(sms.save());
    EXPECT_EQ(session->smUName, QStringLiteral("waha"));
}

TEST_F(SettingsScreens, SystemSettings)
{
    session->vAdmin = QStringLiteral("F");
    {
        ui::TBranchF w(*session);
        ModalScript script;
        script.then(ModalScript::ok());
        w.SBEdit->click();
        ASSERT_EQ(script.seen().size(), 1u);
        // The refused Edit also leaves the number checkboxes (NRVNO here) disabled.
        EXPECT_EQ(script.seen()[0].text, admin::text::supervisorOption());
        EXPECT_FALSE(w.check(QStringLiteral("NRVNO"))->isEnabled());
    }
    session->vAdmin = QStringLiteral("SV");
    ui::TBranchF w(*session);
    EXPECT_EQ(w.field(QStringLiteral("ACCTNO1"))->text(), QStringLiteral("110001"));
    EXPECT_FALSE(w.names(QStringLiteral("ACCTNO1"))->currentText().isEmpty());
    w.SBEdit->click();
    ASSERT_TRUE(w.editing());

    // Leaving the account search without a choice keeps the cash account.
    {
        ModalScript script;
        // Closing the search without choosing must leave ACCTNO1 as it was.
        script.then([](QWidget* d) { d->close(); });
        w.BtnSearch->click();
        ASSERT_EQ(script.seen().size(), 1u);
    }
    EXPECT_EQ(w.field(QStringLiteral("ACCTNO1"))->text(), QStringLiteral("110001"));
    // Choosing a name in the drop-down sets the number beside it.
    QComboBox* sales = w.names(QStringLiteral("ACCTNO3"));
    const int other = sales->findText(test::scalarText(*session->MainDB, QStringLiteral("select ACCTNAME from ACCT where ACCTNO = '410002'")));
    // findText gives -1 when the demo has no such name in the list, and the drop-down check is
    // then skipped.
    if (other >= 0) {
        sales->setCurrentIndex(other);
        // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
        // test emits it to run the screen's handler.
        emit sales->activated(other);
        EXPECT_EQ(w.field(QStringLiteral("ACCTNO3"))->text(), QStringLiteral("410002"));
    }

    // The backup folder opens for editing from its caption; a bad name is refused.
    EXPECT_TRUE(w.field(QStringLiteral("SYSBAK"))->isReadOnly());
    w.LblBackup->clicked();
    EXPECT_FALSE(w.field(QStringLiteral("SYSBAK"))->isReadOnly());
    // A name with a path separator is refused with badBackupFolder.
    w.field(QStringLiteral("SYSBAK"))->setText(QStringLiteral("a/b"));
    {
        ModalScript script;
        script.then(ModalScript::ok());
        EXPECT_FALSE(w.save());
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, admin::text::badBackupFolder());
    }
    w.field(QStringLiteral("SYSBAK"))->setText(QStringLiteral("JEDDAH"));
    w.field(QStringLiteral("VATPER"))->setText(QStringLiteral("5"));
    w.RBLast->setChecked(true);
    w.check(QStringLiteral("NPVNO"))->setChecked(true);
    kv::test::snapshot(&w, QStringLiteral("system_settings"));
    EXPECT_TRUE(w.save());
    // The folder is stored with a leading backslash ("\JEDDAH") while the session keeps it bare.
    // RBLast stores COSTPR "2".
    EXPECT_EQ(system(QStringLiteral("select SYSBAK || ' ' || COSTPR || ' ' || NPVNO from FIRM")), QStringLiteral("\\JEDDAH 2 T"));
    // VATPER "5" reaches the session as the number 5.0.
    EXPECT_EQ(session->mVatTx, 5.0);
    EXPECT_EQ(session->gCostPr, QStringLiteral("2"));
    EXPECT_EQ(session->gNPvNo, QStringLiteral("T"));
    EXPECT_EQ(session->mvSysBak, QStringLiteral("JEDDAH"));
}
