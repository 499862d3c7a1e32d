/*
 * Decides where the program's files go: the configuration, public and backup folders come from an
 * environment variable when set, else from the executable's folder or the platform's standard
 * locations, and local folders are returned ending in '/'. Paths of year databases on the server
 * are joined with whichever separator the server folder already uses.
 */
#include "core/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kv::core {

namespace {

QString withSlash(QString dir)
{
    dir = QDir::fromNativeSeparators(dir);
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString envDir(const char* name)
{
    // Trimmed, so a variable holding only spaces counts as unset.
    return qEnvironmentVariable(name).trimmed();
}

bool isWritableDir(const QString& dir)
{
    const QFileInfo fi(dir);
    return fi.isDir() && fi.isWritable();
}

} // namespace

// A folder the system's packages install programs into: never the place of a user's files, even
// for an administrator who may write there.
bool isSystemProgramDir(const QString& dir)
{
    // The canonical path resolves links, so a link to /usr/bin counts as /usr/bin; for a path that
    // does not exist it is empty and the text as given is used.
    const QString d = QDir::cleanPath(QFileInfo(dir).canonicalFilePath().isEmpty() ? dir : QFileInfo(dir).canonicalFilePath());
    // The added '/' keeps /usr/binx from matching /usr/bin, while /usr/bin/kv still does.
    for (const char* system : {"/usr/bin", "/usr/sbin", "/bin", "/sbin", "/usr/local/bin", "/usr/local/sbin", "/usr/lib", "/usr/libexec"})
        if (d == QLatin1String(system) || d.startsWith(QLatin1String(system) + QLatin1Char('/'))) return true;
    return false;
}

QString appPath()
{
    const QString env = envDir("KV_CONFIG_DIR");
    if (!env.isEmpty())
        return withSlash(env);
    // applicationDirPath needs an application object; without one the executable's folder is not
    // tried.
    if (QCoreApplication::instance()) {
        const QString exeDir = QCoreApplication::applicationDirPath();
        if (!exeDir.isEmpty() && isWritableDir(exeDir) && !isSystemProgramDir(exeDir))
            return withSlash(exeDir);
    }
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/kordavan");
    QDir().mkpath(config);
    return withSlash(config);
}

QString programFile(const QString& fileName)
{
    return appPath() + fileName;
}

QString publicFolder()
{
    QString dir = envDir("KV_PUBLIC_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/kordavan/public");
    if (!QDir().mkpath(dir) || !QFileInfo(dir).isDir())
        return {};
    return withSlash(dir);
}

QString lastUserFile()
{
    const QString dir = publicFolder();
    return dir.isEmpty() ? QString() : dir + QStringLiteral("KVLSTUNM.txt");
}

QString backupFolder()
{
    const QString env = envDir("KV_BACKUP_DIR");
    QString dir = env.isEmpty() ? QDir::homePath() + QStringLiteral("/KVBackup") : QDir::fromNativeSeparators(env);
    // Trailing slashes are dropped but the root "/" is kept: "/data//" gives "/data".
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

QString joinServerPath(const QString& folder, const QString& fileName)
{
    if (folder.isEmpty())
        return fileName;
    if (folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/')))
        return folder + fileName;
    // "C:\KV" and "AC5.FDB" give "C:\KV\AC5.FDB"; "/srv/kv" gives "/srv/kv/AC5.FDB".
    const QChar sep = folder.contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/');
    return folder + sep + fileName;
}

QString yearDatabasePath(const QString& dataDir, const QString& year)
{
    return joinServerPath(dataDir, QStringLiteral("AC") + year.trimmed() + QStringLiteral(".FDB"));
}

} // namespace kv::core
