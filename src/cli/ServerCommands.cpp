// kvadmin server ...: a firm's server set up in one command, its scheduled upkeep switched on, and
// the upkeep's runs (the nightly backup with its check and rotation, the electronic invoices'
// sending), as the server package's timers run them.
#include "admin/Upkeep.h"
#include "cli/Commands.h"
#include "core/DbLogin.h"
#include "core/Paths.h"
#include "core/Rights.h"
#include "core/Session.h"
#include "db/Connection.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::cli {

namespace {

// KV_ETC_DIR replaces /etc/kordavan for every path built from it. enableUpkeep also treats it as a
// sign to skip the root check and systemctl.
QString etcDir()
{
    const QString env = qEnvironmentVariable("KV_ETC_DIR");
    return env.isEmpty() ? QStringLiteral("/etc/kordavan") : env;
}

// firebird.conf's setting `name`, or empty when it is left at its default (commented out).
QString confValue(const QString& conf, const QString& name)
{
    // An unreadable file gives empty text, the same as a setting left at its default.
    QFile f(conf);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // Anchored at the line start, so a line beginning with # never matches. "RemoteServicePort =
    // 3051" captures "3051". Later matching lines overwrite earlier ones, so the last one wins.
    const QRegularExpression re(QStringLiteral("^\\s*%1\\s*=\\s*(.*?)\\s*$").arg(name), QRegularExpression::CaseInsensitiveOption);
    QString value;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (const auto m = re.match(QString::fromUtf8(line)); m.hasMatch()) value = m.captured(1);
    return value;
}

// The user's uid and primary gid, read from the password database.
struct Owner {
    uid_t uid = 0;
    gid_t gid = 0;
};
// nullopt when getpwnam knows no such user.
std::optional<Owner> ownerOf(const QString& user)
{
    const QByteArray u = user.toUtf8();
    if (const passwd* p = ::getpwnam(u.constData())) return Owner{p->pw_uid, p->pw_gid};
    return std::nullopt;
}

// Made when missing, owned by `o`, mode 2770 (the database server reads and writes in it, the
// folder's group keeps new files). True when something changed.
bool ensureFolder(const QString& dir, const Owner& o, QStringList& done)
{
    bool changed = false;
    if (!QFileInfo(dir).isDir()) {
        if (!QDir().mkpath(dir)) throw CliError(QStringLiteral("cannot make %1").arg(dir));
        done << QStringLiteral("made %1").arg(dir);
        changed = true;
    }
    struct stat st {};
    const QByteArray path = QFile::encodeName(dir);
    // stat runs after a possible mkpath, so the owner and mode compared below are the folder's
    // current ones.
    if (::stat(path.constData(), &st) != 0) throw CliError(QStringLiteral("cannot read %1").arg(dir));
    if (st.st_uid != o.uid || st.st_gid != o.gid) {
        if (::chown(path.constData(), o.uid, o.gid) != 0) throw CliError(QStringLiteral("cannot give %1 to its owner").arg(dir));
        done << QStringLiteral("gave %1 to the database server's user").arg(dir);
        changed = true;
    }
    // 07777 keeps the permission, setuid, setgid and sticky bits. 02770 is setgid plus rwx for
    // owner and group, and nothing for others. The rights line is only recorded when neither
    // creation nor chown already reported this folder.
    if ((st.st_mode & 07777) != 02770) {
        ::chmod(path.constData(), 02770);
        if (!changed) done << QStringLiteral("set the rights of %1 to 2770").arg(dir);
        changed = true;
    }
    return changed;
}

// The LAN the workstations are on: the first IPv4 network of this machine that is not loopback.
QString localNetwork()
{
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        if (i.flags().testFlag(QNetworkInterface::IsLoopBack) || !i.flags().testFlag(QNetworkInterface::IsUp)) continue;
        for (const QNetworkAddressEntry& e : i.addressEntries()) {
            if (e.ip().protocol() != QAbstractSocket::IPv4Protocol) continue;
            const quint32 mask = e.netmask().toIPv4Address();
            return QStringLiteral("%1/%2").arg(QHostAddress(e.ip().toIPv4Address() & mask).toString()).arg(e.prefixLength());
        }
    }
    // Used only when no interface qualifies, so the firewall advice still shows a network.
    return QStringLiteral("192.168.1.0/24");
}

// A failed open, a short write or a failed flush throws with QFile's error text. Permissions are
// applied only after the contents are written.
void writeFile(const QString& path, const QByteArray& data, QFile::Permissions perms)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size() || !f.flush())
        throw CliError(QStringLiteral("cannot write %1: %2").arg(path, f.errorString()));
    f.setPermissions(perms);
}

int setup(const Args& args, Io& io)
{
    const QString dir = QDir::cleanPath(args.value(QStringLiteral("data")));
    if (dir.isEmpty() || !QDir::isAbsolutePath(dir))
        throw usageError(QStringLiteral("usage: kvadmin server setup --data DIR [--firm NAME] (DIR an absolute path)"));
    if (::geteuid() != 0) throw CliError(QStringLiteral("server setup runs as root (sudo kvadmin server setup ...)"));
    const QString conf = args.has(QStringLiteral("firebird-conf")) ? args.value(QStringLiteral("firebird-conf"))
                                                                  : QStringLiteral("/etc/firebird/3.0/firebird.conf");
    const QString server = args.has(QStringLiteral("server")) ? args.value(QStringLiteral("server")) : QStringLiteral("localhost");
    // The firm's name is the data folder's last component. /srv/kv/shop gives
    // /etc/kordavan/firms/shop and /var/backups/kordavan/shop unless --out or --backup-dir are
    // given.
    const QString name = QFileInfo(dir).fileName();
    const QString out = args.has(QStringLiteral("out")) ? args.value(QStringLiteral("out")) : etcDir() + QStringLiteral("/firms/") + name;
    const QString backups = args.has(QStringLiteral("backup-dir")) ? args.value(QStringLiteral("backup-dir"))
                                                                   : QStringLiteral("/var/backups/kordavan/") + name;
    const QString ownerName = args.has(QStringLiteral("owner")) ? args.value(QStringLiteral("owner")) : QStringLiteral("firebird");
    const std::optional<Owner> owner = ownerOf(ownerName);
    if (!owner) throw CliError(QStringLiteral("no user %1: is the Firebird server installed (firebird3.0-server)?").arg(ownerName));

    // The server administrator's login: ISC_USER/ISC_PASSWORD, else the one Debian's Firebird
    // package keeps for root.
    if (qEnvironmentVariableIsEmpty("ISC_PASSWORD")) {
        // Only consulted when ISC_PASSWORD is unset. ISC_USER and ISC_PASSWORD lines, quoted or
        // not, are copied into the process environment for the connections made later.
        QFile f(QStringLiteral("/etc/firebird/3.0/SYSDBA.password"));
        if (f.open(QIODevice::ReadOnly)) {
            const QRegularExpression re(QStringLiteral("^ISC_(USER|PASSWORD)=\"?([^\"]*)\"?$"));
            for (const QByteArray& line : f.readAll().split('\n'))
                if (const auto m = re.match(QString::fromUtf8(line.trimmed())); m.hasMatch())
                    qputenv(m.captured(1) == QLatin1String("USER") ? "ISC_USER" : "ISC_PASSWORD", m.captured(2).toUtf8());
        }
    }

    QStringList done, todo;
    // 1. The server answers, and only where it should.
    const QString host = server.section(QLatin1Char('/'), 0, 0);
    // "host/3051" takes the port after the slash. Otherwise RemoteServicePort from the config is
    // used. An empty or unreadable value converts to 0, which falls back to 3050.
    int port = server.contains(QLatin1Char('/')) ? server.section(QLatin1Char('/'), 1).toInt() : confValue(conf, QStringLiteral("RemoteServicePort")).toInt();
    if (port <= 0) port = 3050;
    {
        // The probe socket lives only in this block and is closed at its end. 3000 ms is the wait
        // for a connection.
        QTcpSocket probe;
        probe.connectToHost(host, quint16(port));
        if (!probe.waitForConnected(3000))
            throw CliError(QStringLiteral("the Firebird server does not answer on %1 port %2: start it (systemctl start firebird3.0)").arg(host).arg(port));
    }
    const QString bind = confValue(conf, QStringLiteral("RemoteBindAddress"));
    if (bind.isEmpty() || bind == QLatin1String("0.0.0.0"))
        todo << QStringLiteral("Firebird listens on every network: let only the workstations reach its port:\n"
                               "    ufw allow from %1 to any port %2 proto tcp && ufw deny %2/tcp")
                    .arg(localNetwork())
                    .arg(port);
    else if (bind == QLatin1String("127.0.0.1") || bind == QLatin1String("localhost"))
        todo << QStringLiteral("Firebird listens on this machine only (RemoteBindAddress = %1): set it to the server's address\n"
                               "    on the workstations' network in %2, then: systemctl restart firebird3.0").arg(bind, conf);
    const QString access = confValue(conf, QStringLiteral("DatabaseAccess"));
    const QString parent = QFileInfo(dir).path();
    // The data folder's parent must appear in a Restrict setting. For /srv/kv/shop that is
    // /srv/kv.
    if (!access.startsWith(QLatin1String("Restrict"), Qt::CaseInsensitive) || !access.contains(parent))
        todo << QStringLiteral("the firm's database user may create databases anywhere the server writes: in %1 set\n"
                               "    DatabaseAccess = Restrict %2\n    then: systemctl restart firebird3.0").arg(conf, parent);

    // 2. The data and backup folders, the server's to write in.
    ensureFolder(dir, *owner, done);
    // The backup folder gets the same owner and 2770 mode as the data folder.
    ensureFolder(backups, *owner, done);

    // 3. The firm: its database user and databases, the workstations' AcDb.txt and login file.
    const QString acDb = out + QStringLiteral("/AcDb.txt"), loginFile = out + QStringLiteral("/AcDbUser.txt");
    // Existing databases are never recreated. Only the workstations' two files are checked for.
    if (QFileInfo::exists(dir + QStringLiteral("/MAIN.FDB"))) {
        if (!QFileInfo::exists(acDb) || !QFileInfo::exists(loginFile))
            todo << QStringLiteral("the firm's databases are there but %1 or its login file is not: copy them from where\n"
                                   "    they were made, or make the login file by hand (kvadmin help init)").arg(acDb);
    } else {
        if (QFileInfo::exists(loginFile)) throw CliError(QStringLiteral("%1 exists but the firm's databases do not; nothing was changed").arg(loginFile));
        // The firm's config folder is made for root alone, mode 0700, because it holds the login
        // file.
        if (!QDir().mkpath(out)) throw CliError(QStringLiteral("cannot make %1").arg(out));
        ::chmod(QFile::encodeName(out).constData(), 0700);
        NewFirm f;
        f.options.dir = dir;
        f.options.year = args.has(QStringLiteral("year")) ? args.value(QStringLiteral("year")) : QString::number(QDate::currentDate().year());
        f.options.server = server;
        // The program's administrator: a password to change at the first login.
        f.options.adminPassword = QString::number(QRandomGenerator::system()->bounded(100000, 999999));
        f.loginFile = loginFile;
        const QString workstationServer = args.has(QStringLiteral("host")) ? args.value(QStringLiteral("host"))
                                                                           : QHostInfo::localHostName();
        // createFirm passes the AcDb.txt lines to this callback. The first line names the server,
        // and is replaced because setup itself may reach it as localhost. The file is written with
        // mode 0644.
        f.lines = [&](QStringList lines) {
            lines[0] = workstationServer; // the workstations reach the server by its name
            writeFile(acDb, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(),
                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        };
        // The returned login is the firm's own database user, used just below to set the firm's
        // name.
        const db::Login firm = createFirm(f);
        if (args.has(QStringLiteral("firm"))) {
            auto main = db::Connection::open({server, dir + QStringLiteral("/MAIN.FDB"), firm.user, firm.password});
            db::Transaction tr(*main);
            // --firm is cut to its first 60 characters before the update.
            tr.execute(QStringLiteral("update FIRM set FIRMNAME = :N"), {{"N", args.value(QStringLiteral("firm")).left(60)}});
            tr.commit();
        }
        done << QStringLiteral("made the firm's database user %1 and its databases in %2").arg(firm.user, dir);
        done << QStringLiteral("wrote %1 and %2 (readable by root alone) for the workstations").arg(acDb, loginFile);
        done << QStringLiteral("the program's administrator %1 has the password %2 (shown this once: change it at the first login)")
                    .arg(core::adminName(), f.options.adminPassword);
    }

    if (done.isEmpty()) io.out << "nothing to change: the firm in " << dir << " is set up\n";
    for (const QString& d : done) io.out << "done: " << d << '\n';
    for (const QString& t : todo) io.out << "to do by hand: " << t << '\n';
    // Workstation instructions follow whenever anything was done or is left to do.
    if (!todo.isEmpty() || !done.isEmpty())
        io.out << "on each workstation: install the kordavan package and copy " << acDb << " and " << loginFile
               << "\n    into ~/.config/kordavan/ (chmod 600 AcDbUser.txt)\n";
    return 0;
}

int enableUpkeep(const Args& args, Io& io)
{
    // Setting KV_ETC_DIR allows a non-root run, and the same variable below keeps systemctl from
    // being called.
    if (::geteuid() != 0 && qEnvironmentVariableIsEmpty("KV_ETC_DIR"))
        throw CliError(QStringLiteral("enable-upkeep runs as root (sudo kvadmin server enable-upkeep ...)"));
    const QString dir = QDir::cleanPath(args.value(QStringLiteral("data")));
    if (dir.isEmpty()) throw usageError(QStringLiteral("usage: kvadmin server enable-upkeep --data DIR [--backup-dir DIR]"));
    const QString name = QFileInfo(dir).fileName();
    const QString config = args.has(QStringLiteral("out")) ? args.value(QStringLiteral("out")) : etcDir() + QStringLiteral("/firms/") + name;
    const QString backups = args.has(QStringLiteral("backup-dir")) ? args.value(QStringLiteral("backup-dir"))
                                                                   : QStringLiteral("/var/backups/kordavan/") + name;
    // enable-upkeep depends on setup having written AcDb.txt in the firm's config folder.
    if (!QFileInfo::exists(config + QStringLiteral("/AcDb.txt")))
        throw CliError(QStringLiteral("%1/AcDb.txt is missing: run kvadmin server setup --data %2 first").arg(config, dir));
    if (!QDir().mkpath(etcDir())) throw CliError(QStringLiteral("cannot make %1").arg(etcDir()));
    const QString env = etcDir() + QStringLiteral("/upkeep.env");
    const QByteArray text = QStringLiteral("# The firm whose upkeep the kordavan-backup and kordavan-einvoice timers run.\n"
                                           "KV_CONFIG_DIR=%1\nKV_BACKUP_DIR=%2\n").arg(config, backups).toUtf8();
    QFile old(env);
    // The file is rewritten only when its bytes differ, so repeated runs report "unchanged".
    const bool same = old.open(QIODevice::ReadOnly) && old.readAll() == text;
    if (!same) writeFile(env, text, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    io.out << (same ? "unchanged: " : "wrote ") << env << '\n';
    // /run/systemd/system exists only while systemd is the running init. Without it, the timers'
    // jobs must be scheduled by other means.
    if (QFileInfo::exists(QStringLiteral("/run/systemd/system")) && qEnvironmentVariableIsEmpty("KV_ETC_DIR")) {
        const int rc = QProcess::execute(QStringLiteral("systemctl"), {QStringLiteral("enable"), QStringLiteral("--now"),
                                                                      QStringLiteral("kordavan-backup.timer"), QStringLiteral("kordavan-einvoice.timer")});
        if (rc != 0) throw CliError(QStringLiteral("systemctl enable --now kordavan-backup.timer kordavan-einvoice.timer failed"));
        io.out << "enabled kordavan-backup.timer (nightly) and kordavan-einvoice.timer (every 15 minutes)\n";
    } else {
        io.out << "no systemd here: run kvadmin server upkeep backup and send from the system's scheduler\n";
    }
    return 0;
}

int upkeep(const Args& args, Io& io)
{
    // positional[0] is "upkeep", so the job name is the second word. A missing word reads as empty
    // and ends in the usage error.
    const QString what = args.positional.value(1);
    if (what != QLatin1String("backup") && what != QLatin1String("send"))
        throw usageError(QStringLiteral("usage: kvadmin server upkeep backup|send"));
    auto s = openAdminSession(args);
    admin::UpkeepRun r;
    if (what == QLatin1String("backup")) {
        const QString root = core::backupFolder();
        QDate day = QDate::currentDate();
        // --date replaces today and must be ISO yyyy-mm-dd. Any text that does not parse gives an
        // invalid date and a usage error.
        if (args.has(QStringLiteral("date"))) day = QDate::fromString(args.value(QStringLiteral("date")), Qt::ISODate);
        if (!day.isValid()) throw usageError(QStringLiteral("--date is yyyy-mm-dd"));
        r = admin::nightlyBackup(*s, root, day);
    } else {
        r = admin::sendInvoices(*s);
    }
    (r.ok ? io.out : io.err) << (r.ok ? QString() : QStringLiteral("kvadmin: ")) << r.line << '\n';
    return r.ok ? 0 : 1;
}

int status(const Args& args, Io& io)
{
    auto s = openAdminSession(args);
    // One line per upkeep job from the firm database: whether its last run was ok, when it last
    // ran, and when it last succeeded ("never" when it has not).
    for (const admin::UpkeepState& u : admin::upkeepStates(*s->FirmDB))
        io.out << u.job << ' ' << (u.ok ? "ok" : "FAILED") << " last run " << u.lastRun.toString(Qt::ISODate) << " last good "
               << (u.lastOk.isValid() ? u.lastOk.toString(Qt::ISODate) : QStringLiteral("never")) << ": " << u.message << '\n';
    return 0;
}

} // namespace

// The first positional word picks the subcommand. Any other word, or none, is a usage error.
int runServer(const Args& args, Io& io)
{
    const QString what = args.positional.value(0);
    if (what == QLatin1String("setup")) return setup(args, io);
    if (what == QLatin1String("enable-upkeep")) return enableUpkeep(args, io);
    if (what == QLatin1String("upkeep")) return upkeep(args, io);
    if (what == QLatin1String("status")) return status(args, io);
    throw usageError(QStringLiteral("usage: kvadmin server setup|enable-upkeep|upkeep|status (see kvadmin help server)"));
}

} // namespace kv::cli
