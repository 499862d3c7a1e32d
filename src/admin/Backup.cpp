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
#include <QCryptographicHash>
#include <QLockFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

// The earlier design started the backup tool in the background with the database
// administrator's password on its command line and logged "Completed" without knowing whether
// it ran; a failed run overwrote the previous file. Here the run is awaited, its outcome and
// its file are checked, and the file replaces the previous one only when it is whole. A check
// that only restores the file passes most damaged ones (a flipped bit often restores, into other
// data): the checksum written beside the file at the backup catches every change to it.

namespace kv::admin {

namespace {

QString toolPath(const QString& name = QStringLiteral("gbak")) { return QStandardPaths::findExecutable(name); }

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

struct ToolRun {
    bool ok = false;
    QString error;       // one line: the tool's own errors, or how it ended
    bool volumeFull = false; // it could not write on and asked for another volume
    QMap<QString, qint64> written; // gbak -b -v: the rows it wrote of each table
};

// The tool's error lines without their prefixes, its closing words left out.
QString errorOf(const QStringList& errors, const QString& last)
{
    QStringList parts;
    for (QString e : errors) {
        e.remove(QRegularExpression(QStringLiteral("^\\w+:\\s*ERROR:\\s*"))).remove(QRegularExpression(QStringLiteral("^ERROR:\\s*")));
        e = e.trimmed();
        if (e.isEmpty() || e.startsWith(QLatin1String("Exiting before completion")) || e == QLatin1String("Backup incomplete") ||
            parts.contains(e))
            continue;
        parts << e;
    }
    return parts.isEmpty() ? last : parts.join(QStringLiteral(": "));
}

// Runs a Firebird tool to its end, passing its output on line by line.
ToolRun runTool(const core::Session& s, const QString& program, const QStringList& args, const BackupLog& log)
{
    ToolRun run;
    const QString tool = toolPath(program);
    if (tool.isEmpty()) {
        run.error = program == QLatin1String("gbak") ? text::toolMissing() : program + QStringLiteral(" is not installed");
        return run;
    }
    QProcess p;
    p.setProcessEnvironment(toolEnvironment(s));
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice()); // a question for another volume ends the run
    const pid_t parent = ::getpid();
    p.setChildProcessModifier([parent] {
        // A backup holds all the firm's data: its files are their owner's alone.
        ::umask(077);
        // The tool ends with the process that started it, however that one ends (a SIGKILL runs
        // no clean-up): no tool goes on writing a file nobody waits for.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
    });
    p.start(tool, args);
    if (!p.waitForStarted()) {
        run.error = program == QLatin1String("gbak") ? text::toolMissing() : program + QStringLiteral(" does not start");
        return run;
    }
    static const QRegularExpression table(QStringLiteral("writing data for table (\\S+)"));
    static const QRegularExpression rows(QStringLiteral("^(?:gbak:)?\\s*(\\d+) records written"));
    QString last, current;
    QStringList errors;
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
            if (t.contains(QLatin1String("ERROR:"))) errors << t;
            if (t.startsWith(QLatin1String("Done with volume"))) run.volumeFull = true;
            if (const auto m = table.match(t); m.hasMatch()) current = m.captured(1);
            else if (const auto m = rows.match(t); m.hasMatch() && !current.isEmpty()) run.written.insert(current, m.captured(1).toLongLong());
            if (log) log(t);
        }
    };
    // The log may run the event loop (a screen shows each line as it comes), where the process's
    // end can be taken in: waitForFinished() then answers false for ever, so the state decides.
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(200)) take(false);
    take(true);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        run.error = errorOf(errors, last);
        if (run.error.isEmpty()) run.error = QStringLiteral("%1 ended with status %2").arg(program).arg(p.exitCode());
        return run;
    }
    run.ok = true;
    return run;
}

// The session's own attachment to `database`, when it has one open.
db::Connection* sessionConnectionTo(const core::Session& s, const QString& database)
{
    for (db::Connection* c : {s.MainDB.get(), s.FirmDB.get()}) {
        if (!c || !c->isOpen()) continue;
        if (s.mServer.isEmpty() ? QFileInfo(c->name()).canonicalFilePath() == QFileInfo(database).canonicalFilePath()
                                : c->name() == db::connectionName(s.mServer, database))
            return c;
    }
    return nullptr;
}

QString yearFile(const QString& year) { return QStringLiteral("AC") + year + QStringLiteral(".FBK"); }

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString sizeText(qint64 bytes)
{
    if (bytes < 10 * 1024) return QStringLiteral("%1 bytes").arg(bytes);
    if (bytes < 10 * 1024 * 1024) return QStringLiteral("%1 KB").arg(bytes / 1024);
    return QStringLiteral("%1 MB").arg(bytes / (1024 * 1024));
}

// Why a file cannot be made in `folder`, or empty when it can.
QString whyNotWritable(const QString& folder)
{
    const QByteArray probe = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".kvbackup.probe.%1").arg(::getpid())));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return systemError(errno);
    if (fd >= 0) ::close(fd);
    ::unlink(probe.constData());
    return {};
}

// The files a backup run writes under a temporary name: the backups, their figures and checksums.
bool isBackupPart(const QString& name)
{
    static const QRegularExpression part(QStringLiteral("^(MAIN|AC\\d*(-[1-7])?)\\.FBK(\\.tables|\\.sha256)?\\.part$"),
                                         QRegularExpression::CaseInsensitiveOption);
    return part.match(name).hasMatch();
}

// What a run that was killed left in the folder: taken while holding the folder's lock, so no
// run writes them any more.
void clearStaleParts(const QString& folder, const BackupLog& log)
{
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& f : files)
        if (isBackupPart(f.fileName()) && QFile::remove(f.filePath()) && log)
            log(QStringLiteral("removed %1, left by a backup that did not end").arg(f.filePath()));
}

// A file written completely or not at all, readable by its owner alone.
QString writeSmallFile(const QString& path, const QByteArray& bytes)
{
    const QString part = path + QStringLiteral(".part");
    const QByteArray p = QFile::encodeName(part);
    const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return QStringLiteral("cannot write %1: %2").arg(part, systemError(errno));
    qsizetype done = 0;
    int error = 0;
    while (done < bytes.size() && error == 0) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno != EINTR) error = errno;
        else if (n > 0) done += n;
    }
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(p.constData(), QFile::encodeName(path).constData()) != 0) error = errno;
    if (error != 0) {
        ::unlink(p.constData());
        return QStringLiteral("cannot write %1: %2").arg(path, systemError(error));
    }
    return {};
}

QString syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return systemError(errno);
    const int r = ::fsync(fd);
    const int e = errno;
    ::close(fd);
    return r == 0 ? QString() : systemError(e);
}

QByteArray sha256Of(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = f.errorString();
        return {};
    }
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f)) {
        if (error) *error = f.errorString();
        return {};
    }
    return h.result().toHex();
}

// Each table's row count and a checksum of its rows: the SHA-256 of each row's values, the first
// eight bytes of each added up (so the order the rows come in does not matter).
struct TableFigure {
    qint64 rows = -1;
    QByteArray sum; // 16 hex digits; empty when not recorded
};
using Figures = QMap<QString, TableFigure>;

QStringList userTables(db::Transaction& tr)
{
    QStringList tables;
    db::Query q(tr, QStringLiteral("select trim(RDB$RELATION_NAME) as N from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                                   "and RDB$VIEW_BLR is null and coalesce(RDB$RELATION_TYPE, 0) in (0, 3) order by 1"));
    q.execute();
    while (q.next()) tables << q.text(QStringLiteral("N"));
    return tables;
}

void addValue(QCryptographicHash& h, const db::Value& v)
{
    const auto put = [&](char tag, const void* data, qsizetype size) {
        h.addData(QByteArrayView(&tag, 1));
        const quint32 n = quint32(size);
        h.addData(QByteArrayView(reinterpret_cast<const char*>(&n), sizeof n));
        h.addData(QByteArrayView(static_cast<const char*>(data), size));
    };
    if (const auto* i = std::get_if<std::int64_t>(&v)) put('i', i, sizeof *i);
    else if (const auto* d = std::get_if<double>(&v)) put('f', d, sizeof *d);
    else if (const auto* n = std::get_if<db::Decimal>(&v)) {
        const qint64 parts[2] = {qint64(n->units), qint64(n->scale)};
        put('n', parts, sizeof parts);
    } else if (const auto* t = std::get_if<QString>(&v)) {
        const QByteArray u = t->toUtf8();
        put('s', u.constData(), u.size());
    } else if (const auto* day = std::get_if<QDate>(&v)) {
        const qint64 j = day->toJulianDay();
        put('d', &j, sizeof j);
    } else if (const auto* time = std::get_if<QTime>(&v)) {
        const qint64 ms = time->msecsSinceStartOfDay();
        put('t', &ms, sizeof ms);
    } else if (const auto* stamp = std::get_if<QDateTime>(&v)) {
        const qint64 parts[2] = {stamp->date().toJulianDay(), stamp->time().msecsSinceStartOfDay()};
        put('T', parts, sizeof parts);
    } else if (const auto* b = std::get_if<QByteArray>(&v)) put('b', b->constData(), b->size());
    else put('0', nullptr, 0);
}

Figures tableFigures(db::Connection& c)
{
    db::Transaction tr(c);
    Figures out;
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QString& t : userTables(tr)) {
        db::Query q(tr, QStringLiteral("select * from \"%1\"").arg(t));
        q.execute();
        const int columns = q.columnCount();
        quint64 sum = 0;
        qint64 rows = 0;
        while (q.next()) {
            h.reset();
            for (int i = 0; i < columns; ++i) addValue(h, q.value(i));
            const QByteArray d = h.result();
            quint64 first = 0;
            for (int i = 0; i < 8; ++i) first = (first << 8) | quint8(d[i]);
            sum += first;
            ++rows;
        }
        out.insert(t, {rows, QByteArray::number(sum, 16).rightJustified(16, '0')});
    }
    tr.commit();
    return out;
}

QByteArray figuresText(const QString& database, const Figures& f)
{
    QByteArray out = QStringLiteral("# %1 when it was backed up: table, rows, checksum of its rows"
                                    " (- where the table changed while it was backed up)\n")
                         .arg(QFileInfo(database).fileName())
                         .toUtf8();
    for (auto it = f.begin(); it != f.end(); ++it)
        out += it.key().toUtf8() + '\t' + (it->rows < 0 ? QByteArray("-") : QByteArray::number(it->rows)) + '\t' +
               (it->sum.isEmpty() ? QByteArray("-") : it->sum) + '\n';
    return out;
}

std::optional<Figures> readFigures(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    Figures out;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine(4096).trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QList<QByteArray> cells = line.split('\t');
        if (cells.size() != 3) continue;
        TableFigure t;
        bool ok = false;
        t.rows = cells[1].toLongLong(&ok);
        if (!ok) t.rows = -1;
        if (cells[2] != "-") t.sum = cells[2];
        out.insert(QString::fromUtf8(cells[0]), t);
    }
    return out;
}

} // namespace

QString checksumFileOf(const QString& backup) { return backup + QStringLiteral(".sha256"); }
QString figuresFileOf(const QString& backup) { return backup + QStringLiteral(".tables"); }

ChecksumCheck verifyChecksum(const QString& backup)
{
    ChecksumCheck c;
    QFile sums(checksumFileOf(backup));
    if (!sums.open(QIODevice::ReadOnly)) {
        c.detail = QStringLiteral("%1 has no checksum beside it (%2)").arg(QFileInfo(backup).fileName(), QFileInfo(sums).fileName());
        return c;
    }
    // Lines as sha256sum writes them: 64 hex digits, two spaces (or " *"), the file's name.
    static const QRegularExpression entry(QStringLiteral("^([0-9a-fA-F]{64}) [ *](.+)$"));
    QByteArray backupSum, figuresSum;
    const QString figuresName = QFileInfo(figuresFileOf(backup)).fileName();
    while (!sums.atEnd()) {
        const QString line = QString::fromUtf8(sums.readLine(4096)).trimmed();
        const QRegularExpressionMatch m = entry.match(line);
        if (!m.hasMatch()) continue;
        const QByteArray sum = m.captured(1).toLower().toLatin1();
        // The figures by their name; the backup is the other entry, whatever the file is called now.
        if (QFileInfo(m.captured(2)).fileName() == figuresName || m.captured(2).endsWith(QLatin1String(".tables"))) figuresSum = sum;
        else if (backupSum.isEmpty()) backupSum = sum;
    }
    if (backupSum.isEmpty()) {
        c.detail = QStringLiteral("%1 holds no checksum").arg(QFileInfo(sums).fileName());
        return c;
    }
    QString error;
    const QByteArray actual = sha256Of(backup, &error);
    if (actual.isEmpty()) {
        c.state = ChecksumState::Differs;
        c.detail = QStringLiteral("cannot read %1: %2").arg(backup, error);
        return c;
    }
    if (actual != backupSum) {
        c.state = ChecksumState::Differs;
        c.detail = QStringLiteral("the file's SHA-256 is %1, not %2 as written at the backup: the file has been changed or damaged since")
                       .arg(QString::fromLatin1(actual), QString::fromLatin1(backupSum));
        return c;
    }
    if (!figuresSum.isEmpty() && QFileInfo::exists(figuresFileOf(backup)) && sha256Of(figuresFileOf(backup), nullptr) != figuresSum) {
        c.state = ChecksumState::Differs;
        c.detail = QStringLiteral("%1 has been changed since the backup").arg(figuresName);
        return c;
    }
    c.state = ChecksumState::Matches;
    c.detail = QStringLiteral("SHA-256 %1 as written at the backup").arg(QString::fromLatin1(actual));
    return c;
}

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
    const auto fail = [&](const QString& error) {
        r.error = error;
        if (log) log(r.error);
        r.ms = clock.elapsed();
        return r;
    };
    if (const QString why = whyNotWritable(folder); !why.isEmpty())
        return fail(QStringLiteral("cannot write into %1: %2; back up into a folder this user can write to").arg(folder, why));
    // One run at a time writes into a folder (a lock a killed run left is seen to be stale); what
    // such a run left is cleared first.
    QLockFile lock(QDir(folder).filePath(QStringLiteral(".kvbackup.lock")));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(10000)) {
        qint64 pid = 0;
        QString host, app;
        lock.getLockInfo(&pid, &host, &app);
        return fail(QStringLiteral("another backup is writing into %1 (process %2); try again when it has ended").arg(folder).arg(pid));
    }
    clearStaleParts(folder, log);

    // The database's figures, read before the tool starts and, on a server where others may write
    // meanwhile, again after it: a table that changed in between keeps only the tool's row count.
    const db::Login login = db::effectiveLogin(s.mDbUser, s.mPWord);
    const auto figuresNow = [&]() -> Figures {
        if (db::Connection* c = sessionConnectionTo(s, database)) return tableFigures(*c);
        auto c = db::Connection::open({s.mServer, database, login.user, login.password});
        return tableFigures(*c);
    };
    Figures figures;
    try {
        figures = figuresNow();
    } catch (const db::DbError& e) {
        return fail(QStringLiteral("cannot read %1: %2").arg(database, e.text()));
    }

    QStringList args{QStringLiteral("-b"), QStringLiteral("-g"), QStringLiteral("-l"), QStringLiteral("-v")};
    if (!transportable) args << QStringLiteral("-nt");
    args << db::connectionName(s.mServer, database) << part;
    // The embedded engine keeps a database it has open to this process: the session lets go of
    // it while the tool reads it, and takes it up again afterwards.
    std::vector<db::Connection*> held;
    if (s.mServer.isEmpty())
        if (db::Connection* c = sessionConnectionTo(s, database)) {
            c->close();
            held.push_back(c);
        }
    const ToolRun run = runTool(s, QStringLiteral("gbak"), args, log);
    QString error = run.error;
    for (db::Connection* c : held) {
        try {
            c->reopen();
        } catch (const db::DbError& e) {
            if (error.isEmpty()) error = e.text();
        }
    }
    const qint64 written = QFileInfo(part).size();
    if (!run.ok && (run.volumeFull || run.error.contains(QLatin1String("No space left on device")))) {
        const QStorageInfo disk(folder);
        error = QStringLiteral("the disk holding %1 is full (%2 free; the backup stopped after %3): free some space there or back up into "
                               "another folder")
                    .arg(folder, sizeText(disk.bytesAvailable()), sizeText(written));
    }
    if (error.isEmpty() && written <= 0) error = QStringLiteral("the backup file %1 was not written").arg(part);
    if (error.isEmpty() && !s.mServer.isEmpty()) {
        try {
            const Figures after = figuresNow();
            for (auto it = figures.begin(); it != figures.end(); ++it) {
                const auto a = after.constFind(it.key());
                if (a != after.cend() && a->rows == it->rows && a->sum == it->sum) continue;
                it->sum.clear();
                it->rows = run.written.value(it.key(), -1);
            }
        } catch (const db::DbError& e) {
            error = QStringLiteral("cannot read %1: %2").arg(database, e.text());
        }
    }
    if (error.isEmpty()) {
        if (const QString e = syncFile(part); !e.isEmpty()) error = QStringLiteral("cannot write %1: %2").arg(part, e);
    }
    QByteArray sums;
    if (error.isEmpty()) {
        // The figures and the checksums first under temporary names, then the old ones go, then
        // the new backup takes its place and its figures and checksums theirs: a run ended half
        // way leaves a backup without a checksum, never one with another file's.
        const QString tables = figuresFileOf(target), sumFile = checksumFileOf(target);
        QString e;
        const QByteArray backupSum = sha256Of(part, &e);
        const QByteArray figuresBytes = figuresText(database, figures);
        const QByteArray figuresSum = QCryptographicHash::hash(figuresBytes, QCryptographicHash::Sha256).toHex();
        if (backupSum.isEmpty()) error = QStringLiteral("cannot read %1: %2").arg(part, e);
        sums = backupSum + "  " + QFile::encodeName(fileName) + '\n' + figuresSum + "  " + QFile::encodeName(QFileInfo(tables).fileName()) + '\n';
        if (error.isEmpty()) {
            QFile::remove(sumFile);
            QFile::remove(tables);
            // The new file takes the old one's place only now that it is whole.
            QFile::remove(target);
            if (!QFile::rename(part, target)) error = QStringLiteral("cannot rename %1 to %2").arg(part, target);
        }
        if (error.isEmpty()) error = writeSmallFile(tables, figuresBytes);
        if (error.isEmpty()) error = writeSmallFile(sumFile, sums);
    }
    if (!error.isEmpty()) {
        QFile::remove(part);
        return fail(error);
    }
    r.ok = true;
    r.files << target;
    if (log) log(target + text::completed());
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
    const QStringList tables = userTables(tr);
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
    const auto finish = [&] {
        c.ok = c.problems.isEmpty();
        c.verified = c.verified && c.ok;
        c.ms = clock.elapsed();
        return c;
    };
    if (!QFileInfo(file).isFile()) {
        problem(QStringLiteral("no backup file %1").arg(file));
        return finish();
    }
    // The file as it was written, before anything is read from it.
    const ChecksumCheck sum = verifyChecksum(file);
    switch (sum.state) {
    case ChecksumState::Matches:
        c.verified = true;
        c.report << QStringLiteral("checksum: %1").arg(sum.detail);
        break;
    case ChecksumState::Differs: problem(sum.detail); break;
    case ChecksumState::Missing:
        c.report << QStringLiteral("no checksum: %1; a damaged file may still restore").arg(sum.detail);
        if (log) log(c.report.last());
        break;
    }
    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        problem(QStringLiteral("cannot make a temporary folder"));
        return finish();
    }
    const QString restored = tmp.filePath(QStringLiteral("check.fdb"));
    // A local restore into a database of its own: the tool's exit status tells a whole backup
    // from one that ends too early.
    core::Session local;
    const ToolRun restore =
        runTool(local, QStringLiteral("gbak"), {QStringLiteral("-c"), QStringLiteral("-v"), QFileInfo(file).absoluteFilePath(), restored}, log);
    if (!restore.ok) {
        problem(QStringLiteral("the backup does not restore: %1").arg(restore.error));
        return finish();
    }
    // The engine's own check of every page, record and index of the restored database.
    const ToolRun validation = runTool(local, QStringLiteral("gfix"), {QStringLiteral("-v"), QStringLiteral("-full"), restored}, [&](const QString& line) {
        problem(QStringLiteral("gfix -v -full: %1").arg(line));
    });
    if (!validation.ok && validation.error.isEmpty()) problem(QStringLiteral("gfix -v -full failed"));
    else if (!validation.ok && !c.problems.join(QLatin1Char('\n')).contains(validation.error)) problem(QStringLiteral("gfix -v -full: %1").arg(validation.error));
    else if (validation.ok) c.report << QStringLiteral("the restored database passes gfix -v -full");
    std::unique_ptr<db::Connection> db;
    try {
        db = db::Connection::open({QString(), restored, {}, {}});
    } catch (const db::DbError& e) {
        problem(QStringLiteral("the restored database does not open: %1").arg(e.text()));
        return finish();
    }
    c.report << QStringLiteral("restored and opened %1").arg(QFileInfo(file).fileName());
    const Figures restoredFigures = tableFigures(*db);
    QMap<QString, qint64> counts;
    for (auto it = restoredFigures.begin(); it != restoredFigures.end(); ++it) counts.insert(it.key(), it->rows);

    // The figures recorded when the backup was made.
    if (const std::optional<Figures> recorded = readFigures(figuresFileOf(file))) {
        int agree = 0, countedOnly = 0;
        for (auto it = recorded->begin(); it != recorded->end(); ++it) {
            const auto got = restoredFigures.constFind(it.key());
            if (got == restoredFigures.cend()) {
                problem(QStringLiteral("%1: in the figures of the backup, not in the restored database").arg(it.key()));
                continue;
            }
            if (it->rows >= 0 && got->rows != it->rows) {
                problem(QStringLiteral("%1: %2 rows restored, %3 when it was backed up").arg(it.key()).arg(got->rows).arg(it->rows));
                continue;
            }
            if (!it->sum.isEmpty() && got->sum != it->sum) {
                problem(QStringLiteral("%1: its rows differ from those backed up (checksum %2, %3 when it was backed up)")
                            .arg(it.key(), QString::fromLatin1(got->sum), QString::fromLatin1(it->sum)));
                continue;
            }
            if (it->sum.isEmpty()) ++countedOnly;
            else ++agree;
        }
        for (auto it = restoredFigures.begin(); it != restoredFigures.end(); ++it)
            if (!recorded->contains(it.key())) problem(QStringLiteral("%1: restored, but not in the figures of the backup").arg(it.key()));
        c.report << QStringLiteral("%1 tables with the rows recorded when the backup was made").arg(agree);
        if (countedOnly > 0) c.report << QStringLiteral("%1 tables changed while they were backed up: their rows counted only").arg(countedOnly);
    } else {
        c.report << QStringLiteral("no figures beside the file (%1): rows not compared with the backup's").arg(QFileInfo(figuresFileOf(file)).fileName());
    }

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
    return finish();
}

} // namespace kv::admin
