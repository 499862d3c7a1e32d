/*
 * Runs the firm server's two scheduled jobs and keeps a record of how each went. nightlyBackup
 * makes a dated folder under the backup root and has backupAll write every database into it. It
 * then restores and checks each file, links the week's first set into a weekly folder and trims
 * both folders with rotate. sendInvoices passes the pending electronic invoices to
 * einvoice::sendPending when the firm signs documents. Outcomes go into one UPKEEP row per job
 * through recordUpkeep, and upkeepStates and upkeepWarning read those rows back for the
 * administrator's login.
 */
#include "admin/Upkeep.h"
#include "admin/Backup.h"
#include "core/Session.h"
#include "db/Connection.h"
#include "db/Error.h"
#include "documents/EInvoicing.h"
#include "einvoice/Sender.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::admin {

namespace {

// A folder made under `root` belongs to root's owner: on a firm's server the database server
// writes the backups into it.
bool makeOwnedLike(const QString& root, const QString& dir)
{
    if (!QDir().mkpath(dir)) return false;
    struct stat st {};
    // Ownership is handed over only when the process is root and root can be stat'ed. Each new
    // level then takes root's owner, group and mode bits, walking up while the path is longer than
    // root: for dir ROOT/nightly/D it changes ROOT/nightly/D, then ROOT/nightly, and stops at
    // ROOT. A failed chown ends the walk and makes the call false.
    if (::stat(QFile::encodeName(root).constData(), &st) == 0 && ::geteuid() == 0) {
        for (QString d = dir; d.size() > root.size(); d = QFileInfo(d).path()) {
            if (::chown(QFile::encodeName(d).constData(), st.st_uid, st.st_gid) != 0) return false;
            ::chmod(QFile::encodeName(d).constData(), st.st_mode & 07777);
        }
    }
    return true;
}

QString weekName(const QDate& d)
{
    int year = 0;
    // weekNumber gives the ISO week and writes that week's own year, which can differ from the
    // calendar year near New Year. Week 3 formats as <year>-W03, and the zero padding keeps the
    // names in week order for rotate.
    const int week = d.weekNumber(&year);
    return QStringLiteral("%1-W%2").arg(year).arg(week, 2, 10, QLatin1Char('0'));
}

} // namespace

QStringList rotate(const QString& dir, int keep)
{
    QDir d(dir);
    QStringList folders = d.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QStringList removed;
    // The entries are sorted by name, so with ISO dates or <year>-Wnn names the front is the
    // oldest: nine folders with keep 7 lose the first two. A folder that cannot be removed is left
    // out of the result but still counted as gone.
    while (folders.size() > keep) {
        const QString oldest = folders.takeFirst();
        if (QDir(d.filePath(oldest)).removeRecursively()) removed << d.filePath(oldest);
    }
    return removed;
}

UpkeepRun nightlyBackup(core::Session& s, const QString& root, const QDate& today, const Rotation& keep)
{
    UpkeepRun out;
    const QString nightly = QDir(root).filePath(QStringLiteral("nightly/") + today.toString(Qt::ISODate));
    // Every failure path records itself in UPKEEP with its reason and returns a copy of out,
    // keeping any files already listed.
    auto fail = [&](const QString& why) {
        out.ok = false;
        out.line = QStringLiteral("backup failed: ") + why;
        recordUpkeep(*s.FirmDB, job::backup(), false, why);
        return out;
    };
    if (!QFileInfo(root).isDir()) return fail(QStringLiteral("the backup folder %1 is missing").arg(root));
    if (!makeOwnedLike(root, nightly)) return fail(QStringLiteral("cannot make %1").arg(nightly));

    const BackupRun b = backupAll(s, nightly);
    out.files = b.files;
    if (!b.ok) return fail(b.error);
    // Every file restored and checked: a backup is only as good as its check.
    for (const QString& f : b.files) {
        const RestoreCheck c = restoreCheck(&s, f);
        if (!c.ok)
            return fail(QStringLiteral("%1 does not restore: %2").arg(QFileInfo(f).fileName(), c.problems.join(QStringLiteral("; "))));
    }
    // The week's first copy is kept as its weekly one (hard links: no second copy on the disk).
    const QString weekly = QDir(root).filePath(QStringLiteral("weekly/") + weekName(today));
    // Filled only when the weekly folder does not exist yet, so the first good night of a week
    // fills it and the later nights of that week leave it alone.
    if (!QFileInfo::exists(weekly)) {
        if (!makeOwnedLike(root, weekly)) return fail(QStringLiteral("cannot make %1").arg(weekly));
        for (const QString& backup : b.files)
            for (const QString& f : {backup, checksumFileOf(backup), figuresFileOf(backup)}) { // with its checks
                if (f != backup && !QFileInfo::exists(f)) continue;
                const QString to = QDir(weekly).filePath(QFileInfo(f).fileName());
                // A hard link is tried first; the file is copied only when linking fails, and a
                // failure of both fails the job.
                if (::link(QFile::encodeName(f).constData(), QFile::encodeName(to).constData()) != 0 && !QFile::copy(f, to))
                    return fail(QStringLiteral("cannot keep %1 as the weekly copy").arg(f));
            }
    }
    // Rotation runs only after a fully checked backup, so a failing night never deletes the older
    // copies.
    rotate(QDir(root).filePath(QStringLiteral("nightly")), keep.nightly);
    rotate(QDir(root).filePath(QStringLiteral("weekly")), keep.weekly);
    out.ok = true;
    out.line = QStringLiteral("backup of %1 databases into %2 checked (%3 ms)").arg(b.files.size()).arg(nightly).arg(b.ms);
    recordUpkeep(*s.FirmDB, job::backup(), true, out.line);
    return out;
}

UpkeepRun sendInvoices(core::Session& s)
{
    UpkeepRun out;
    if (!documents::signsDocuments(s)) {
        out.ok = true;
        out.line = QStringLiteral("electronic invoices are not signed: nothing to send");
        return out;
    }
    try {
        const einvoice::SendReport r = einvoice::sendPending(*s.FirmDB);
        // Only invoices still pending make the run fail; rejected ones are counted in the line but
        // leave ok true.
        out.ok = r.pending == 0;
        out.line = QStringLiteral("electronic invoices: %1 accepted, %2 rejected, %3 still pending").arg(r.accepted).arg(r.rejected).arg(r.pending);
        if (!out.ok && !r.lines.isEmpty()) out.line += QStringLiteral(" (") + r.lines.last().message + QLatin1Char(')');
    } catch (const std::exception& e) {
        out.ok = false;
        out.line = QStringLiteral("electronic invoices not sent: ") + QString::fromUtf8(e.what());
    }
    recordUpkeep(*s.FirmDB, job::einvoice(), out.ok, out.line);
    return out;
}

void recordUpkeep(db::Connection& main, const QString& jobName, bool ok, const QString& message)
{
    db::Transaction tr(main);
    const QString okFlag = ok ? QStringLiteral("T") : QStringLiteral("F");
    // LASTOK is set only on a good run, so after a failure it still holds the time of the last
    // good one that the login warning shows. The message is cut to 1000 characters.
    const int changed = tr.execute(QStringLiteral("update UPKEEP set LASTRUN = current_timestamp, OK = :OK, MESSAGE = :MESSAGE%1"
                                                  " where JOB = :JOB")
                                       .arg(ok ? QStringLiteral(", LASTOK = current_timestamp") : QString()),
                                   {{"OK", okFlag}, {"MESSAGE", message.left(1000)}, {"JOB", jobName}});
    // A job without a row yet gets one here, with LASTOK null when that first run failed.
    if (changed == 0)
        tr.execute(QStringLiteral("insert into UPKEEP (JOB, LASTRUN, LASTOK, OK, MESSAGE) values (:JOB, current_timestamp, %1, :OK, :MESSAGE)")
                       .arg(ok ? QStringLiteral("current_timestamp") : QStringLiteral("null")),
                   {{"JOB", jobName}, {"OK", okFlag}, {"MESSAGE", message.left(1000)}});
    tr.commit();
}

QList<UpkeepState> upkeepStates(db::Connection& main)
{
    db::Transaction tr(main);
    db::Query q(tr, QStringLiteral("select JOB, LASTRUN, LASTOK, OK, MESSAGE from UPKEEP order by JOB"));
    q.execute();
    QList<UpkeepState> out;
    while (q.next()) {
        UpkeepState u;
        u.job = q.text(QStringLiteral("JOB")).trimmed();
        u.lastRun = q.timestamp(QStringLiteral("LASTRUN"));
        u.lastOk = q.timestamp(QStringLiteral("LASTOK"));
        // Any OK value but F reads as good, so an empty value counts as a good run.
        u.ok = q.text(QStringLiteral("OK")).trimmed() != QLatin1String("F");
        u.message = q.text(QStringLiteral("MESSAGE"));
        out.append(u);
    }
    tr.commit();
    return out;
}

QString upkeepWarning(db::Connection& main)
{
    QStringList lines;
    try {
        for (const UpkeepState& u : upkeepStates(main)) {
            if (u.ok) continue;
            const QString what = u.job == job::backup() ? QStringLiteral("فشل النسخ الاحتياطي الليلي للخادم")
                                                        : QStringLiteral("فشل إرسال الفواتير الإلكترونية");
            const QString last = u.lastOk.isValid() ? u.lastOk.toString(QStringLiteral("yyyy/MM/dd hh:mm")) : QStringLiteral("لا يوجد");
            lines << QStringLiteral("%1 في %2\n%3\nآخر تشغيل ناجح: %4")
                         .arg(what, u.lastRun.toString(QStringLiteral("yyyy/MM/dd hh:mm")), u.message, last);
        }
    } catch (const db::DbError& e) {
        if (e.isConnectionLost()) throw;
    }
    return lines.join(QStringLiteral("\n\n"));
}

} // namespace kv::admin
