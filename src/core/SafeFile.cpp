#include "core/SafeFile.h"
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtGlobal>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::core {

namespace {

constexpr qsizetype kBufferSize = 64 * 1024;

QString systemError(int error) { return qt_error_string(error); }

} // namespace

SafeFile::SafeFile(const QString& path) : path_(path) {}

SafeFile::~SafeFile() { discard(); }

bool SafeFile::fail(const QString& why) {
    if (!failed_) error_ = why; // the first failure is the one worth telling
    failed_ = true;
    discard();
    return false;
}

void SafeFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.isEmpty()) ::unlink(QFile::encodeName(temp_).constData());
    temp_.clear();
    buffer_.clear();
}

bool SafeFile::open() {
    if (failed_) return false;
    if (fd_ >= 0) return fail(QStringLiteral("the file is already open"));
    if (path_.isEmpty()) return fail(QStringLiteral("no file name"));

    // Follow a link to what it names, so that the link itself stays.
    const QFileInfo given(path_);
    target_ = path_;
    if (given.isSymLink()) target_ = given.exists() ? given.canonicalFilePath() : given.symLinkTarget();

    const QByteArray target = QFile::encodeName(target_);
    struct stat previous {};
    const bool exists = ::stat(target.constData(), &previous) == 0;
    if (exists && S_ISDIR(previous.st_mode)) return fail(systemError(EISDIR));

    if (exists && !S_ISREG(previous.st_mode)) {
        // A device or a FIFO: written where it is, never replaced by a file of ours.
        inPlace_ = true;
        do {
            fd_ = ::open(target.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        } while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0) return fail(systemError(errno));
        return true;
    }

    // A regular file: a new temporary file beside it, hidden, with the permissions a new file gets
    // (0666 less the umask) or those of the file it replaces.
    const QFileInfo t(target_);
    const QString stem = t.absolutePath() + QStringLiteral("/.") + t.fileName() + QLatin1Char('.');
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        const QString name = stem + QString::number(QRandomGenerator::global()->generate(), 36);
        fd_ = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) temp_ = name;
        else if (errno != EEXIST && errno != EINTR) return fail(systemError(errno));
    }
    if (fd_ < 0) return fail(systemError(EEXIST));
    if (exists) {
        ::fchmod(fd_, previous.st_mode & 07777);
        if (previous.st_uid != ::geteuid() || previous.st_gid != ::getegid())
            (void)!::fchown(fd_, previous.st_uid, previous.st_gid); // only an administrator may; a new owner is no failure
    }
    return true;
}

bool SafeFile::writeAll(const char* data, qsizetype size) {
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd_, data + done, size_t(size - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(systemError(errno));
        }
        if (n == 0) return fail(systemError(EIO));
        done += n; // a short write is followed by another, which then tells why it stopped
    }
    return true;
}

bool SafeFile::flushBuffer() {
    if (buffer_.isEmpty()) return true;
    const bool ok = writeAll(buffer_.constData(), buffer_.size());
    buffer_.clear();
    return ok;
}

bool SafeFile::write(const QByteArray& bytes) {
    if (failed_) return false;
    if (fd_ < 0) return fail(QStringLiteral("the file is not open"));
    if (buffer_.size() + bytes.size() <= kBufferSize) {
        buffer_ += bytes;
        return true;
    }
    return flushBuffer() && writeAll(bytes.constData(), bytes.size());
}

bool SafeFile::commit() {
    if (failed_) return false;
    if (fd_ < 0) return fail(QStringLiteral("the file is not open"));
    if (!flushBuffer()) return false;
    // Some file systems report a full disk only when the data reaches it.
    if (!inPlace_ && ::fsync(fd_) != 0 && errno != EINVAL) return fail(systemError(errno));
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0 && errno != EINTR) return fail(systemError(errno));
    if (inPlace_) return true;
    if (::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(target_).constData()) != 0)
        return fail(systemError(errno));
    temp_.clear();
    return true;
}

void SafeFile::cancel() {
    discard();
    failed_ = true;
}

QString writeFile(const QString& path, const QByteArray& bytes) {
    SafeFile f(path);
    if (f.open() && f.write(bytes) && f.commit()) return {};
    return f.errorString();
}

} // namespace kv::core
