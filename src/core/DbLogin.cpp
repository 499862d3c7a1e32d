/*
 * Finds the database login for a server connection, explains a refused login file, applies a login
 * to a session and the process, and writes a new login file. findDbLogin tries three sources in
 * order. An empty server needs no file. Next come the ISC_USER and ISC_PASSWORD variables. Last is
 * the file, which must be a regular file with no group or other permission bits, holding a user
 * line and a password line. The two refused-file functions turn the same lookup into an Arabic
 * message and an English one. writeDbLoginFile creates its file exclusively with mode 0600.
 */
#include "core/DbLogin.h"
#include "core/Paths.h"
#include "core/Session.h"
#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::core {

QString dbLoginFile() { return programFile(QStringLiteral("AcDbUser.txt")); }

namespace {

// Reads at most 4 KB of an already opened file.
QByteArray readSmall(int fd) {
    QByteArray bytes;
    char buf[1024];
    for (;;) {
        // A read interrupted by a signal is retried. End of file or an error ends the loop, as
        // does the first read that takes the total past 4096 bytes.
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buf, int(n));
        if (bytes.size() > 4096) break;
    }
    return bytes;
}

// Shows the permission bits in octal. For example, a mode of 0100644 gives "0644".
QString modeText(mode_t mode) { return QStringLiteral("0%1").arg(mode & 0777, 3, 8, QLatin1Char('0')); }

} // namespace

DbLoginLookup findDbLogin(const QString& server, const QString& file) {
    DbLoginLookup r;
    r.file = file;
    // Without a server the effective login is returned with its password cleared.
    if (server.trimmed().isEmpty()) {
        r.outcome = DbLoginLookup::NotNeeded;
        r.login = db::effectiveLogin();
        r.login.password.clear();
        return r;
    }
    // A non-empty ISC_PASSWORD takes precedence over the file. The user defaults to SYSDBA when
    // ISC_USER is empty.
    const QByteArray envPassword = qgetenv("ISC_PASSWORD");
    if (!envPassword.isEmpty()) {
        const QByteArray envUser = qgetenv("ISC_USER");
        r.outcome = DbLoginLookup::Found;
        r.login = {envUser.isEmpty() ? QStringLiteral("SYSDBA") : QString::fromLocal8Bit(envUser), QString::fromLocal8Bit(envPassword)};
        r.source = QStringLiteral("ISC_USER/ISC_PASSWORD");
        return r;
    }
    // The file is judged by what was opened, not by its name (it cannot change in between).
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file leaves r with its default outcome and no problem text.
        if (errno == ENOENT) return r; // Missing
        r.outcome = DbLoginLookup::Refused;
        r.problem = QStringLiteral("it cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return r;
    }
    struct stat st {};
    const bool statted = ::fstat(fd, &st) == 0;
    QByteArray bytes;
    // Content is read only from a regular file that group and others cannot access.
    if (statted && S_ISREG(st.st_mode) && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0) bytes = readSmall(fd);
    ::close(fd);
    r.outcome = DbLoginLookup::Refused;
    if (!statted || !S_ISREG(st.st_mode)) {
        r.problem = QStringLiteral("it is not a plain file");
        return r;
    }
    if (st.st_mode & (S_IRWXG | S_IRWXO)) {
        r.exposed = true;
        r.problem = QStringLiteral("users other than its owner can read or change it (mode %1)").arg(modeText(st.st_mode));
        return r;
    }
    // The user comes from the first line, trimmed, and the password from the second line,
    // untrimmed. A trailing CR from CRLF files is cut off first.
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    const QString user = lines.value(0).trimmed();
    const QString password = lines.value(1);
    if (user.isEmpty() || password.isEmpty()) {
        r.problem = QStringLiteral("it does not hold a user on its first line and a password on its second");
        return r;
    }
    r.outcome = DbLoginLookup::Found;
    r.login = {user, password};
    r.source = file;
    return r;
}

QString refusedLoginFileMessage(const DbLoginLookup& lookup) {
    const QString why = lookup.exposed ? QStringLiteral("لأن غير مالكه يستطيع قراءته أو تغييره")
                                : QStringLiteral("لأنه لا يصلح: ") + lookup.problem;
    QString text = QStringLiteral("لا يُستخدم ملف الدخول إلى قاعدة البيانات\n%1\n%2.").arg(lookup.file, why);
    if (lookup.exposed)
        text += QStringLiteral("\nاجعله لمالكه وحده بالأمر:\nchmod 600 %1").arg(lookup.file);
    return text;
}

QString refusedLoginFileText(const DbLoginLookup& lookup) {
    QString text = QStringLiteral("the database login file %1 is not used: %2.").arg(lookup.file, lookup.problem);
    if (lookup.exposed)
        text += QStringLiteral(" Make it readable by its owner alone: chmod 600 %1").arg(lookup.file);
    return text;
}

void useDbLogin(Session& s, const db::Login& login) {
    s.mDbUser = login.user;
    s.mPWord = login.password;
    db::setProcessLogin(login);
}

QString writeDbLoginFile(const QString& path, const db::Login& login) {
    // O_EXCL makes the call fail when the path already exists, so an existing file is never
    // overwritten.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return QString::fromLocal8Bit(std::strerror(errno));
    const QByteArray bytes = (login.user + QLatin1Char('\n') + login.password + QLatin1Char('\n')).toUtf8();
    qsizetype done = 0;
    QString error;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = QString::fromLocal8Bit(std::strerror(errno));
            break;
        }
        done += n;
    }
    // The data is synced before closing. On any error the partly written file is removed and the
    // error text returned.
    if (error.isEmpty() && ::fsync(fd) != 0) error = QString::fromLocal8Bit(std::strerror(errno));
    if (::close(fd) != 0 && error.isEmpty()) error = QString::fromLocal8Bit(std::strerror(errno));
    if (!error.isEmpty()) QFile::remove(path);
    return error;
}

} // namespace kv::core
