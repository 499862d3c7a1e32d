/*
 * Tests the path helpers: joining a server folder with a file name in that folder's own separator
 * style, and program, public and backup folders that follow the KV_CONFIG_DIR, KV_PUBLIC_DIR and
 * KV_BACKUP_DIR variables. ScopedEnv sets a variable for one test and puts the old state back on
 * destruction. The public folder is created when asked for, and an empty string stands for one
 * that cannot be created.
 */
#include "core/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv::core;

namespace {

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
public:
    // had_ records whether the variable existed, so the destructor can unset it instead of leaving
    // it set to an empty value; name_ keeps only the pointer, so the name must outlive the object,
    // as the string literals here do.
    ScopedEnv(const char* name, const QString& value) : name_(name), had_(qEnvironmentVariableIsSet(name)),
        old_(qgetenv(name)) { qputenv(name, value.toUtf8()); }
    ~ScopedEnv() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }
private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

TEST(Paths, JoinServerPath)
{
    struct Case { const char* folder; const char* file; const char* joined; };
    // A folder with a drive letter gets a backslash, others a slash; a trailing separator is not
    // doubled, and an empty folder leaves the bare file name.
    const Case cases[] = {
        {"D:\\Data", "AC2024.FDB", "D:\\Data\\AC2024.FDB"},
        {"D:\\Data\\", "AC2024.FDB", "D:\\Data\\AC2024.FDB"},
        {"C:\\", "MAIN.FDB", "C:\\MAIN.FDB"},
        {"/srv/kv", "AC1445.FDB", "/srv/kv/AC1445.FDB"},
        {"/srv/kv/", "AC1445.FDB", "/srv/kv/AC1445.FDB"},
        {"data", "AC.FDB", "data/AC.FDB"},
        {"", "MAIN.FDB", "MAIN.FDB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(joinServerPath(QString::fromLatin1(c.folder), QString::fromLatin1(c.file)),
                  QString::fromLatin1(c.joined)) << c.folder;
}

TEST(Paths, ProgramFilesFollowConfigOverride)
{
    QTemporaryDir dir;
    ScopedEnv env("KV_CONFIG_DIR", dir.path());
    // appPath ends in a slash, so file names can be appended to it directly.
    EXPECT_EQ(appPath(), dir.path() + QLatin1Char('/'));
    EXPECT_EQ(programFile(QStringLiteral("AcDb.txt")), dir.path() + QStringLiteral("/AcDb.txt"));
}

TEST(Paths, PublicFolderIsCreatedOnDemand)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("a/b"));
    ScopedEnv env("KV_PUBLIC_DIR", folder);
    EXPECT_EQ(publicFolder(), folder + QLatin1Char('/'));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(lastUserFile(), folder + QStringLiteral("/KVLSTUNM.txt"));
}

TEST(Paths, PublicFolderThatCannotBeCreatedIsEmpty)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plain"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The parent of the asked-for folder is a plain file, so the folder cannot be made and both
    // helpers return an empty string rather than a path that would fail later.
    ScopedEnv env("KV_PUBLIC_DIR", file + QStringLiteral("/sub"));
    EXPECT_EQ(publicFolder(), QString());
    EXPECT_EQ(lastUserFile(), QString());
}

TEST(Paths, BackupFolder)
{
    {
        ScopedEnv env("KV_BACKUP_DIR", QStringLiteral("/var/backups/kv/"));
        // A trailing slash in the variable is dropped.
        EXPECT_EQ(backupFolder(), QStringLiteral("/var/backups/kv"));
    }
    // An empty value counts as unset, so the folder falls back to KVBackup in the home folder.
    ScopedEnv env("KV_BACKUP_DIR", QString());
    EXPECT_EQ(backupFolder(), QDir::homePath() + QStringLiteral("/KVBackup"));
}

} // namespace

// An installed program's folder is never where the user's files go, though root may write there.
TEST(Paths, SystemProgramFoldersAreNotTheProgramFolder)
{
    struct Case {
        const char* dir;
        bool system;
    } cases[] = {{"/usr/bin", true},       {"/usr/sbin", true},      {"/usr/local/bin", true}, {"/usr/lib/kordavan", true},
                 {"/usr/binaries", false}, {"/opt/kordavan", false}, {"/home/a/kv", false},    {"/srv/apps/kv", false}};
    for (const Case& c : cases)
        EXPECT_EQ(kv::core::isSystemProgramDir(QString::fromLatin1(c.dir)), c.system) << c.dir;
}
