#include "admin/Backup.h"
#include "core/Paths.h"
#include "core/Session.h"
#include "core/Startup.h"
#include "db/Connection.h"
#include "masters/AccountTotals.h"
#include "masters/StockRules.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sys/stat.h>

// The earlier design started the backup tool in the background with the database
// administrator's password on its command line and logged "Completed" without knowing whether
// it ran; a failed run overwrote the previous file. Here the run is awaited, its outcome and
// its file are checked, and the file replaces the previous one only when it is whole.

namespace kv::admin {

namespace {

QString toolPath() { return QStandardPaths::findExecutable(QStringLiteral("gbak")); }

// The tool's environment: the database login through ISC_USER / ISC_PASSWORD.
QProcessEnvironment toolEnvironment(const core::Session& s)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const db::Login login = db::effectiveLogin(s.mDbUser, s.mPWord);
    env.insert(QStringLiteral("ISC_USER"), login.user);
    if (login.password.isEmpty())
        env.remove(QStringLiteral("ISC_PASSWORD"));
    else
        env.insert(QStringLiteral("ISC_PASSWORD"), login.password);
    return env;
}

// Runs the tool to its end, passing its output on line by line; the error text, or empty.
QString runTool(const core::Session& s, const QStringList& args, const BackupLog& log)
{
    const QString tool = toolPath();
    if (tool.isEmpty()) return text::toolMissing();
    QProcess p;
    p.setProcessEnvironment(toolEnvironment(s));
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice()); // a question for another volume ends the run
    // A backup holds all the firm's data: its files are their owner's alone.
    p.setChildProcessModifier([] { ::umask(077); });
    p.start(tool, args);
    if (!p.waitForStarted()) return text::toolMissing();
    QString last;
    QByteArray pending;
    const auto take = [&](bool all) {
        pending += p.readAll();
        int nl;
        while ((nl = pending.indexOf('\n')) >= 0 || (all && !pending.isEmpty())) {
            const QByteArray line = nl >= 0 ? pending.left(nl) : pending;
            pending.remove(0, nl >= 0 ? nl + 1 : pending.size());
            const QString t = QString::fromLocal8Bit(line).trimmed();
            if (t.isEmpty()) continue;
            last = t;
            if (log) log(t);
        }
    };
    // The log may run the event loop (a screen shows each line as it comes), where the process's
    // end can be taken in: waitForFinished() then answers false for ever, so the state decides.
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(200)) take(false);
    take(true);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return last.isEmpty() ? QStringLiteral("gbak ended with status %1").arg(p.exitCode()) : last;
    return {};
}

QString yearFile(const QString& year) { return QStringLiteral("AC") + year + QStringLiteral(".FBK"); }

} // namespace

QString firmBackupPath(const core::Session& s)
{
    QString dir = core::backupFolder();
    const QString sub = s.mvSysBak.trimmed();
    if (sub.size() > 2) dir += QLatin1Char('/') + sub;
    return dir;
}

QString firmBackupFolder(const core::Session& s, QString* error)
{
    const QString dir = firmBackupPath(s);
    if (!QDir().mkpath(dir) || !QFileInfo(dir).isDir()) {
        if (error) *error = text::cannotCreateDirectory() + QStringLiteral(" ") + dir;
        return {};
    }
    return dir;
}

QString automaticBackupName(const QString& year, const QDate& day)
{
    return QStringLiteral("AC%1-%2.fbk").arg(year).arg(day.dayOfWeek() % 7 + 1); // Sunday 1 ... Saturday 7
}

BackupRun backupDatabaseFile(const core::Session& s, const QString& database, const QString& folder, const QString& fileName,
                             bool transportable, const BackupLog& log)
{
    QElapsedTimer clock;
    clock.start();
    BackupRun r;
    const QString target = QDir(folder).filePath(fileName);
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    QStringList args{QStringLiteral("-b"), QStringLiteral("-g"), QStringLiteral("-l"), QStringLiteral("-v")};
    if (!transportable) args << QStringLiteral("-nt");
    args << db::connectionName(s.mServer, database) << part;
    // The embedded engine keeps a database it has open to this process: the session lets go of
    // it while the tool reads it, and takes it up again afterwards.
    std::vector<db::Connection*> held;
    if (s.mServer.isEmpty())
        for (db::Connection* c : {s.MainDB.get(), s.FirmDB.get()})
            if (c && c->isOpen() && QFileInfo(c->name()).canonicalFilePath() == QFileInfo(database).canonicalFilePath()) {
                c->close();
                held.push_back(c);
            }
    r.error = runTool(s, args, log);
    for (db::Connection* c : held) {
        try {
            c->reopen();
        } catch (const db::DbError& e) {
            if (r.error.isEmpty()) r.error = e.text();
        }
    }
    if (r.error.isEmpty() && QFileInfo(part).size() <= 0) r.error = QStringLiteral("the backup file %1 was not written").arg(part);
    if (r.error.isEmpty()) {
        // The new file takes the old one's place only now that it is whole.
        QFile::remove(target);
        if (!QFile::rename(part, target)) r.error = QStringLiteral("cannot rename %1 to %2").arg(part, target);
    }
    if (!r.error.isEmpty()) {
        QFile::remove(part);
        if (log) log(r.error);
    } else {
        r.ok = true;
        r.files << target;
        if (log) log(target + text::completed());
    }
    r.ms = clock.elapsed();
    return r;
}

BackupRun backupCurrentYear(const core::Session& s, const QString& folder, const BackupLog& log)
{
    return backupDatabaseFile(s, core::yearDatabasePath(s.mIBPath, s.CurrYr), folder, yearFile(s.CurrYr), true, log);
}

BackupRun backupAll(const core::Session& s, const QString& folder, const BackupLog& log, const std::function<void(int)>& progress)
{
    QElapsedTimer clock;
    clock.start();
    struct Job {
        QString database, file; // the database as the server sees it
        bool transportable;
    };
    // The system database where AcDb.txt names it, which need not be the data folder.
    std::vector<Job> jobs{{s.mIBMain, QStringLiteral("MAIN.FBK"), true},
                          {core::joinServerPath(s.mIBPath, QStringLiteral("AC.FDB")), QStringLiteral("AC.FBK"), true}};
    for (const QString& y : core::firmYears(*s.FirmDB)) jobs.push_back({core::yearDatabasePath(s.mIBPath, y), yearFile(y), false});
    BackupRun all;
    all.ok = true;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const BackupRun r = backupDatabaseFile(s, jobs[i].database, folder, jobs[i].file, jobs[i].transportable, log);
        all.files << r.files;
        if (!r.ok) {
            all.ok = false;
            all.error = r.error;
            break;
        }
        if (log) log(text::done());
        if (progress) progress(int((i + 1) * 100 / jobs.size()));
    }
    all.ms = clock.elapsed();
    return all;
}

BackupRun automaticBackup(const core::Session& s, const QDate& day, const BackupLog& log)
{
    QString error;
    const QString folder = firmBackupFolder(s, &error);
    if (folder.isEmpty()) {
        BackupRun r;
        r.error = error;
        return r;
    }
    return backupDatabaseFile(s, core::yearDatabasePath(s.mIBPath, s.CurrYr), folder, automaticBackupName(s.CurrYr, day), true, log);
}

namespace {

// The user tables and their row counts.
QMap<QString, qint64> rowCounts(db::Connection& c)
{
    db::Transaction tr(c);
    QStringList tables;
    {
        db::Query q(tr, QStringLiteral("select trim(RDB$RELATION_NAME) as N from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                                       "and RDB$VIEW_BLR is null and coalesce(RDB$RELATION_TYPE, 0) in (0, 3) order by 1"));
        q.execute();
        while (q.next()) tables << q.text(QStringLiteral("N"));
    }
    QMap<QString, qint64> out;
    for (const QString& t : tables) {
        const db::Value v = db::scalar(tr, QStringLiteral("select count(*) from \"%1\"").arg(t));
        out.insert(t, db::toInteger(v));
    }
    tr.commit();
    return out;
}

} // namespace

RestoreCheck restoreCheck(const core::Session* live, const QString& file, const BackupLog& log)
{
    QElapsedTimer clock;
    clock.start();
    RestoreCheck c;
    const auto problem = [&](const QString& p) {
        c.problems << p;
        if (log) log(p);
    };
    if (!QFileInfo(file).isFile()) {
        problem(QStringLiteral("no backup file %1").arg(file));
        return c;
    }
    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        problem(QStringLiteral("cannot make a temporary folder"));
        return c;
    }
    const QString restored = tmp.filePath(QStringLiteral("check.fdb"));
    // A local restore into a database of its own: the tool's exit status tells a whole backup
    // from one that ends too early.
    core::Session local;
    const QString error = runTool(local, {QStringLiteral("-c"), QStringLiteral("-v"), QFileInfo(file).absoluteFilePath(), restored}, log);
    if (!error.isEmpty()) {
        problem(QStringLiteral("the backup does not restore: %1").arg(error));
        c.ms = clock.elapsed();
        return c;
    }
    std::unique_ptr<db::Connection> db;
    try {
        db = db::Connection::open({QString(), restored, {}, {}});
    } catch (const db::DbError& e) {
        problem(QStringLiteral("the restored database does not open: %1").arg(e.text()));
        c.ms = clock.elapsed();
        return c;
    }
    c.report << QStringLiteral("restored and opened %1").arg(QFileInfo(file).fileName());
    const QMap<QString, qint64> counts = rowCounts(*db);

    // Which live database it is a backup of, by its name.
    const QString name = QFileInfo(file).fileName().toUpper();
    db::Connection* source = nullptr;
    if (live) {
        if (name.startsWith(QStringLiteral("MAIN"))) source = live->FirmDB.get();
        else if (name.startsWith(QStringLiteral("AC") + live->CurrYr.toUpper())) source = live->MainDB.get();
    }
    if (source) {
        const QMap<QString, qint64> liveCounts = rowCounts(*source);
        int equal = 0;
        for (auto it = liveCounts.begin(); it != liveCounts.end(); ++it) {
            const qint64 restoredCount = counts.value(it.key(), -1);
            if (restoredCount != it.value())
                problem(QStringLiteral("%1: %2 rows in the backup, %3 in the live database").arg(it.key()).arg(restoredCount).arg(it.value()));
            else
                ++equal;
        }
        c.report << QStringLiteral("%1 tables with the live database's row counts").arg(equal);
    }
    if (counts.contains(QStringLiteral("STOCK")) && counts.contains(QStringLiteral("ACCT")) && counts.contains(QStringLiteral("TRANS3D"))) {
        db::Transaction tr(*db);
        const QStringList items = masters::itemsOffTheirLines(tr);
        const QStringList accounts = masters::accountsOffTheRule(tr);
        tr.commit();
        if (!items.isEmpty())
            problem(QStringLiteral("%1 items whose totals differ from their lines: %2").arg(items.size()).arg(items.mid(0, 10).join(QStringLiteral(", "))));
        if (!accounts.isEmpty())
            problem(QStringLiteral("%1 accounts whose totals differ from their documents: %2")
                        .arg(accounts.size())
                        .arg(accounts.mid(0, 10).join(QStringLiteral(", "))));
        c.report << QStringLiteral("%1 items and %2 accounts checked against their documents").arg(counts.value(QStringLiteral("STOCK"))).arg(counts.value(QStringLiteral("ACCT")));
    }
    db.reset();
    c.ok = c.problems.isEmpty();
    c.ms = clock.elapsed();
    return c;
}

} // namespace kv::admin
