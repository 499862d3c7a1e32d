// The backup screens over the demo firm: the open year's backup and every database's, each run
// once; a destination that cannot be made is said before anything runs.
#include "../UiTest.h"

#include "ui/admin/Backup.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

using namespace kv;
using kv::test::ModalScript;

namespace {

// Adds nothing to the shared demo-screen fixture; each test opens its backup screen on the session
// that fixture provides.
class BackupScreens : public test::DemoScreenTest {
};

} // namespace

// The open year's backup runs into an empty folder, leaves a non-empty AC2026.FBK there with one
// completed result line, then hides both run buttons and renames Exit to Finish, so the screen can
// run only once.
TEST_F(BackupScreens, ThisYearThenFinish)
{
    ui::TCTablesF w(*session);
    const QString target = test::freshDir(QStringLiteral("dest"));
    w.EdTarget->setText(target);
    w.BtnThisYear->click();
    EXPECT_GT(QFileInfo(target + QStringLiteral("/AC2026.FBK")).size(), 0);
    ASSERT_EQ(w.Results->count(), 1);
    EXPECT_TRUE(w.Results->item(0)->text().endsWith(QStringLiteral("...Completed")));
    EXPECT_TRUE(w.Memo->toPlainText().contains(QStringLiteral("Done...")));
    EXPECT_TRUE(w.BtnThisYear->isHidden() && w.BtnBackup->isHidden());
    EXPECT_EQ(w.BtnExit->text(), QStringLiteral("Finish"));
    test::snapshot(&w, QStringLiteral("backup-year"));
}

TEST_F(BackupScreens, EveryDatabaseAndAFolderThatCannotBeMade)
{
    ui::TKVBackF w(*session);
    // /dev/null is a device file on Unix systems, so no folder can be made under it and the click
    // must stop at the directory check with one message.
    w.EdTarget->setText(QStringLiteral("/dev/null/backups"));
    {
        ModalScript script;
        script.then(ModalScript::ok());
        w.BtnBackup->click();
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_TRUE(script.seen()[0].text.startsWith(QStringLiteral("Cannot create directory")));
    }
    // No result line and the run button still shown prove the failure came before any database was
    // backed up, leaving the screen ready for a second try.
    EXPECT_EQ(w.Results->count(), 0);
    EXPECT_FALSE(w.BtnBackup->isHidden());

    const QString target = test::freshDir(QStringLiteral("dest"));
    w.EdTarget->setText(target);
    w.BtnBackup->click();
    // The every-database run into a fresh folder leaves three non-empty files, matching its three
    // result lines and a progress bar at 100.
    for (const char* name : {"MAIN.FBK", "AC.FBK", "AC2026.FBK"})
        EXPECT_GT(QFileInfo(target + QLatin1Char('/') + QLatin1String(name)).size(), 0) << name;
    EXPECT_EQ(w.Results->count(), 3);
    EXPECT_EQ(w.Progress->value(), 100);
    EXPECT_TRUE(w.Memo->toPlainText().contains(QStringLiteral("Backup Completed...")));
}
