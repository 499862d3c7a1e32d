// The backup service: a backup with the service's verbose lines; a missing database and an
// unwritable folder are failures.
#include "support/TestDb.h"
#include "db/Connection.h"
#include "db/Service.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kv::db;

TEST(Service, BackupWithItsLinesAndFailuresAreFailures)
{
    QString path;
    {
        // The inner block closes the connection before the backup reads the same file.
        // makeDatabase passes the file's path out through path.
        auto c = kv::test::makeDatabase(QStringLiteral("year.sql"), &path);
        Transaction tr(*c);
        tr.execute(QStringLiteral("insert into SALREP (SALRID, NAME, PERC) values ('01', 'أحمد', 2.5)"));
        tr.commit();
    }
    const QString dir = kv::test::freshDir(QStringLiteral("svc"));
    const QString fbk = dir + QStringLiteral("/year.fbk");
    QStringList lines;
    // The callback is called with each verbose line. At least 11 lines are expected, and at least
    // one must name the SALREP table.
    backupDatabase({}, path, fbk, {}, [&](const QString& l) { lines << l; });
    EXPECT_TRUE(QFileInfo(fbk).size() > 0);
    EXPECT_GT(lines.size(), 10);
    EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("SALREP"))) << lines.join(QLatin1Char('\n')).toStdString();

    // fails returns true only when f throws DbError. Any other exception passes through.
    const auto fails = [](const std::function<void()>& f) {
        try {
            f();
            return false;
        } catch (const DbError&) {
            return true;
        }
    };
    // A missing source database and a target folder that does not exist must both throw DbError.
    EXPECT_TRUE(fails([&] { backupDatabase({}, dir + QStringLiteral("/none.fdb"), dir + QStringLiteral("/none.fbk"), {}); }));
    EXPECT_TRUE(fails([&] { backupDatabase({}, path, QStringLiteral("/nonexistent-folder/x.fbk"), {}); }));
}
