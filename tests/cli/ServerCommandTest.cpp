// kvadmin server on the private server: a firm set up from nothing in one command, and again with
// nothing to change; the nightly upkeep's backup, checked and rotated to the newest 7 nightly and 4
// weekly copies; a failed backup recorded for the next login.
#include "KvadminRun.h"
#include "admin/Upkeep.h"
#include "db/Connection.h"
#include "support/TestDb.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kv;

namespace {

struct Firm {
    QString data, out, backups;
    QProcessEnvironment env;
};

QProcessEnvironment serverEnv()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KV_ETC_DIR"), test::freshDir(QStringLiteral("etc")));
    return env;
}

test::Ran kvadmin(const QStringList& args, const QProcessEnvironment& env)
{
    return test::runKvadmin(args, env);
}

QStringList setupArgs(const test::Server& srv, const Firm& f, const QString& conf)
{
    return {QStringLiteral("server"), QStringLiteral("setup"), QStringLiteral("--data"), f.data, QStringLiteral("--server"), srv.host,
            QStringLiteral("--host"), srv.host, QStringLiteral("--owner"), QStringLiteral("root"), QStringLiteral("--firebird-conf"), conf,
            QStringLiteral("--out"), f.out, QStringLiteral("--backup-dir"), f.backups, QStringLiteral("--firm"),
            QStringLiteral("مؤسسة الخادم"), QStringLiteral("--year"), QStringLiteral("2026")};
}

// A firm set up on the private server, the environment its upkeep runs in.
Firm setUpFirm(const test::Server& srv, const QString& conf, test::Ran* first = nullptr)
{
    Firm f;
    f.data = srv.dir + QStringLiteral("/srv") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString tmp = test::freshDir(QStringLiteral("server"));
    f.out = tmp + QStringLiteral("/ws");
    f.backups = tmp + QStringLiteral("/backups");
    f.env = serverEnv();
    const test::Ran r = kvadmin(setupArgs(srv, f, conf), f.env);
    if (first) *first = r;
    f.env.insert(QStringLiteral("KV_CONFIG_DIR"), f.out);
    f.env.insert(QStringLiteral("KV_BACKUP_DIR"), f.backups);
    f.env.remove(QStringLiteral("ISC_USER")); // the upkeep runs under the firm's own login file
    f.env.remove(QStringLiteral("ISC_PASSWORD"));
    return f;
}

QStringList folders(const QString& dir) { return QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name); }

} // namespace

TEST(ServerCommand, SetupMakesAFirmFromNothingAndTheSecondRunChangesNothing)
{
    const auto srv = test::server();
    if (!srv) GTEST_SKIP() << "no private server (KV_TEST_FB_SERVER, KV_TEST_FB_DIR)";
    if (::geteuid() != 0) GTEST_SKIP() << "server setup runs as root";
    const QString conf = test::freshDir(QStringLiteral("conf")) + QStringLiteral("/firebird.conf");
    QFile c(conf);
    ASSERT_TRUE(c.open(QIODevice::WriteOnly));
    c.write("#RemoteBindAddress =\n#DatabaseAccess = Full\n");
    c.close();

    test::Ran first;
    const Firm f = setUpFirm(*srv, conf, &first);
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains(QLatin1String("done: made the firm's database user KV_"))) << first.out.toStdString();
    EXPECT_TRUE(first.out.contains(QLatin1String("ufw allow from"))) << first.out.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral("DatabaseAccess = Restrict ") + QFileInfo(f.data).path()));
    EXPECT_TRUE(QFileInfo::exists(f.data + QStringLiteral("/MAIN.FDB")));
    EXPECT_TRUE(QFileInfo::exists(f.data + QStringLiteral("/AC2026.FDB")));
    EXPECT_TRUE(QFileInfo(f.backups).isDir());
    QFile acDb(f.out + QStringLiteral("/AcDb.txt"));
    ASSERT_TRUE(acDb.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = acDb.readAll().split('\n');
    EXPECT_EQ(QString::fromUtf8(lines.value(0)), srv->host);
    EXPECT_EQ(QString::fromUtf8(lines.value(1)), f.data + QStringLiteral("/MAIN.FDB"));
    EXPECT_EQ(QFileInfo(f.out + QStringLiteral("/AcDbUser.txt")).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // The firm's name went into its databases, which the workstations reach with the files written.
    const test::Ran years = kvadmin({QStringLiteral("years")}, f.env);
    EXPECT_EQ(years.status, 0) << years.err.toStdString();
    EXPECT_TRUE(years.out.contains(QLatin1String("2026"))) << years.out.toStdString();

    const test::Ran again = kvadmin(setupArgs(*srv, f, conf), serverEnv());
    ASSERT_EQ(again.status, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.startsWith(QLatin1String("nothing to change"))) << again.out.toStdString();
    EXPECT_FALSE(again.out.contains(QLatin1String("done:")));
}

// The nightly run: every database backed up and restored, the week's first copy kept as the
// weekly one, and the older copies rotated away; then a run that fails is recorded.
TEST(ServerCommand, TheNightlyUpkeepBacksUpChecksRotatesAndRecordsAFailure)
{
    const auto srv = test::server();
    if (!srv) GTEST_SKIP() << "no private server (KV_TEST_FB_SERVER, KV_TEST_FB_DIR)";
    if (::geteuid() != 0) GTEST_SKIP() << "server setup runs as root";
    const QString conf = test::freshDir(QStringLiteral("conf")) + QStringLiteral("/firebird.conf");
    test::Ran first;
    const Firm f = setUpFirm(*srv, conf, &first);
    ASSERT_EQ(first.status, 0) << first.err.toStdString();

    // Eight earlier nights and five earlier weeks on file.
    for (int d = 1; d <= 8; ++d) ASSERT_TRUE(QDir().mkpath(f.backups + QStringLiteral("/nightly/2026-11-%1").arg(d, 2, 10, QLatin1Char('0'))));
    for (int w = 40; w <= 44; ++w) ASSERT_TRUE(QDir().mkpath(f.backups + QStringLiteral("/weekly/2026-W%1").arg(w)));

    const test::Ran r = kvadmin({QStringLiteral("server"), QStringLiteral("upkeep"), QStringLiteral("backup"), QStringLiteral("--date"),
                                 QStringLiteral("2026-12-13")},
                                f.env);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QLatin1String("backup of 3 databases into "))) << r.out.toStdString();
    const QStringList nightly = folders(f.backups + QStringLiteral("/nightly"));
    EXPECT_EQ(nightly, (QStringList{QStringLiteral("2026-11-03"), QStringLiteral("2026-11-04"), QStringLiteral("2026-11-05"),
                                    QStringLiteral("2026-11-06"), QStringLiteral("2026-11-07"), QStringLiteral("2026-11-08"),
                                    QStringLiteral("2026-12-13")}));
    EXPECT_EQ(folders(f.backups + QStringLiteral("/weekly")),
              (QStringList{QStringLiteral("2026-W42"), QStringLiteral("2026-W43"), QStringLiteral("2026-W44"), QStringLiteral("2026-W50")}));
    for (const char* file : {"MAIN.FBK", "AC.FBK", "AC2026.FBK"}) {
        EXPECT_GT(QFileInfo(f.backups + QStringLiteral("/nightly/2026-12-13/") + QLatin1String(file)).size(), 0) << file;
        EXPECT_GT(QFileInfo(f.backups + QStringLiteral("/weekly/2026-W50/") + QLatin1String(file)).size(), 0) << file;
    }

    // The backup folder gone: the run fails, says so in one line, and the failure is recorded with
    // the time it last went well.
    QProcessEnvironment broken = f.env;
    broken.insert(QStringLiteral("KV_BACKUP_DIR"), f.backups + QStringLiteral("-gone"));
    const test::Ran bad = kvadmin({QStringLiteral("server"), QStringLiteral("upkeep"), QStringLiteral("backup")}, broken);
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err.count(QLatin1Char('\n')), 1) << bad.err.toStdString();
    EXPECT_TRUE(bad.err.contains(QLatin1String("backup failed"))) << bad.err.toStdString();
    const test::Ran status = kvadmin({QStringLiteral("server"), QStringLiteral("status")}, f.env);
    EXPECT_TRUE(status.out.startsWith(QLatin1String("backup FAILED"))) << status.out.toStdString();
    EXPECT_FALSE(status.out.contains(QLatin1String("last good never")));
}
