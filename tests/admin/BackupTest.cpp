// Backups: the automatic backup's weekday name and the firm's folder; a backup of the open year
// that restore-check passes, and that fails the check once the live year has moved on or when the
// file is cut short; a failing backup keeps the previous file.
#include "admin/Backup.h"
#include "core/Session.h"
#include "core/Startup.h"
#include "db/Connection.h"
#include "support/ServerFirm.h"
#include "support/GuiApp.h"
#include "support/TestDb.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace kv;

TEST(Backup, NamesAndFolders)
{
    struct Case {
        QDate day;
        const char* name;
    } cases[] = {
        {QDate(2024, 3, 5), "AC2024-3.fbk"},  // a Tuesday
        {QDate(2024, 3, 12), "AC2024-3.fbk"}, // the Tuesday after: the same file
        {QDate(2024, 3, 3), "AC2024-1.fbk"},  // Sunday
        {QDate(2024, 3, 9), "AC2024-7.fbk"},  // Saturday
    };
    for (const Case& c : cases) EXPECT_EQ(admin::automaticBackupName(QStringLiteral("2024"), c.day), QString::fromLatin1(c.name));

    const QString root = test::freshDir(QStringLiteral("bk"));
    qputenv("KV_BACKUP_DIR", root.toLocal8Bit());
    core::Session s;
    for (const auto& [sysbak, folder] : {std::pair{"", ""}, std::pair{"AB", ""}, std::pair{"FIRM1", "/FIRM1"}}) {
        s.mvSysBak = QString::fromLatin1(sysbak);
        EXPECT_EQ(admin::firmBackupFolder(s), root + QString::fromLatin1(folder)) << sysbak;
    }
    QString error;
    qputenv("KV_BACKUP_DIR", "/dev/null/backups");
    EXPECT_TRUE(admin::firmBackupFolder(s, &error).isEmpty());
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot create directory"))) << error.toStdString();
    EXPECT_FALSE(admin::automaticBackup(s, QDate(2024, 3, 5)).ok);
    qunsetenv("KV_BACKUP_DIR");
}

TEST(Backup, AYearBacksUpAndChecksOut)
{
    const test::DataFolder f = test::makeDataFolder(QStringLiteral("2026"), true);
    auto s = test::openSession(f);
    s->mIBPath = f.dir;
    const QString folder = test::freshDir(QStringLiteral("bk"));
    QStringList lines;
    const admin::BackupRun r = admin::backupCurrentYear(*s, folder, [&](const QString& l) { lines << l; });
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QString file = folder + QStringLiteral("/AC2026.FBK");
    EXPECT_EQ(r.files, QStringList{file});
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".part")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("...Completed")));
    // The firm's data, readable by the owner alone.
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    const admin::RestoreCheck good = admin::restoreCheck(s.get(), file);
    EXPECT_TRUE(good.ok) << good.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(good.report.size(), 3);

    // The live year moved on: the counts no longer match.
    {
        db::Transaction tr(*s->MainDB);
        tr.execute(QStringLiteral("insert into SALREP (SALRID, NAME) values ('99', 'x')"));
        tr.commit();
    }
    const admin::RestoreCheck moved = admin::restoreCheck(s.get(), file);
    EXPECT_FALSE(moved.ok);
    EXPECT_TRUE(moved.problems.join(QLatin1Char('\n')).contains(QStringLiteral("SALREP"))) << moved.problems.join(QLatin1Char('\n')).toStdString();
    // Without a live database to compare, the file itself checks out.
    EXPECT_TRUE(admin::restoreCheck(nullptr, file).ok);

    // A backup whose file cannot be written fails and keeps the previous file.
    const qint64 size = QFileInfo(file).size();
    ASSERT_TRUE(QDir().mkpath(file + QStringLiteral(".part"))); // a folder where the new file would go
    const admin::BackupRun failed = admin::backupCurrentYear(*s, folder);
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.error.isEmpty());
    EXPECT_EQ(QFileInfo(file).size(), size);
    QDir(file + QStringLiteral(".part")).removeRecursively();

    // A file cut short does not restore.
    const QString cut = folder + QStringLiteral("/cut.fbk");
    ASSERT_TRUE(QFile::copy(file, cut));
    {
        QFile c(cut);
        ASSERT_TRUE(c.open(QIODevice::ReadWrite));
        c.resize(c.size() / 2);
    }
    const admin::RestoreCheck truncated = admin::restoreCheck(nullptr, cut);
    EXPECT_FALSE(truncated.ok);
    EXPECT_TRUE(truncated.problems.join(QLatin1Char('\n')).contains(QStringLiteral("does not restore")));
}

// A year on a server is backed up by the tool over the network, the login in its environment.
// Every database: the system database is taken where AcDb.txt names it, which need not be the
// data folder of the years.
TEST(Backup, EveryDatabaseTakesTheSystemDatabaseWhereItIs)
{
    const test::DataFolder f = test::makeDataFolder(QStringLiteral("2026"));
    const QString elsewhere = test::freshDir(QStringLiteral("sys")) + QStringLiteral("/MAIN.FDB");
    ASSERT_TRUE(QFile::rename(f.mainDb(), elsewhere));
    core::Session s;
    s.mIBMain = elsewhere;
    s.mIBPath = f.dir;
    core::Startup st(s);
    ASSERT_FALSE(st.openDatabases());
    ASSERT_FALSE(st.finish());
    const QString folder = test::freshDir(QStringLiteral("bk"));
    const admin::BackupRun r = admin::backupAll(s, folder, {});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.files, (QStringList{folder + QStringLiteral("/MAIN.FBK"), folder + QStringLiteral("/AC.FBK"),
                                    folder + QStringLiteral("/AC2026.FBK")}));
    const admin::RestoreCheck main = admin::restoreCheck(&s, folder + QStringLiteral("/MAIN.FBK"));
    EXPECT_TRUE(main.ok) << main.problems.join(QLatin1Char('\n')).toStdString();
}

TEST(Backup, AYearOnAServer)
{
    const auto srv = test::server();
    if (!srv) GTEST_SKIP() << "no private server (KV_TEST_FB_SERVER, KV_TEST_FB_DIR)";
    const auto firm = test::serverFirm(*srv);
    ASSERT_TRUE(firm);
    const QString folder = test::freshDir(QStringLiteral("bk"));
    QStringList lines;
    const admin::BackupRun r = admin::backupCurrentYear(*firm->s, folder, [&](const QString& l) { lines << l; });
    ASSERT_TRUE(r.ok) << r.error.toStdString() << "\n" << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("TRANS3D")));
    const admin::RestoreCheck c = admin::restoreCheck(firm->s.get(), r.files.value(0));
    EXPECT_TRUE(c.ok) << c.problems.join(QLatin1Char('\n')).toStdString();
}

// A screen shows each line of the backup as it comes and lets the event loop run meanwhile; the
// tool's end taken in there must not leave the backup waiting for it for ever. The tool here is a
// stand-in that ends while the first line is still being shown.
TEST(Backup, ALogThatRunsTheEventLoopDoesNotHoldTheBackupUp)
{
    test::guiApp();
    const test::DataFolder f = test::makeDataFolder();
    auto s = test::openSession(f);
    const QString bin = test::freshDir(QStringLiteral("bin"));
    QFile tool(bin + QStringLiteral("/gbak"));
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    tool.write("#!/bin/sh\necho 'gbak:readied database'\nsleep 0.5\necho 'gbak:closing file'\n"
               "for last; do :; done\necho backup > \"$last\"\nexit 0\n");
    tool.close();
    tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toLocal8Bit() + ':' + path);
    const QString target = test::freshDir(QStringLiteral("bk"));
    bool waited = false;
    const admin::BackupRun r = admin::backupCurrentYear(*s, target, [&](const QString&) {
        if (!waited) {
            waited = true;
            QThread::msleep(1200); // the tool ends meanwhile
        }
        QCoreApplication::processEvents();
    });
    qputenv("PATH", path);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/AC2026.FBK")));
}
