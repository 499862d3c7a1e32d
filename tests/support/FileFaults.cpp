#include "FileFaults.h"
#include "TestDb.h"
#include <QFile>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace kv::test {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &previous_), 0);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
}

FileSizeLimit::~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
}

void limitFileSize(QProcess& p, rlim_t bytes) {
    // Runs in the child between fork and exec: only async-signal-safe calls. An ignored signal
    // stays ignored across exec.
    p.setChildProcessModifier([bytes] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    });
}

bool isCharDevice(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

QString deviceNode(const char* name) {
    const QString system = QStringLiteral("/dev/") + QLatin1String(name);
    struct stat st {};
    if (::stat(QFile::encodeName(system).constData(), &st) != 0 || !S_ISCHR(st.st_mode)) return {};
    const QString copy = freshDir(QStringLiteral("dev")) + QLatin1Char('/') + QLatin1String(name);
    const QByteArray node = QFile::encodeName(copy);
    if (::mknod(node.constData(), S_IFCHR | 0666, st.st_rdev) == 0) {
        const int fd = ::open(node.constData(), O_WRONLY);
        if (fd >= 0) {
            ::close(fd);
            return copy;
        }
        ::unlink(node.constData()); // made, but not usable there (a folder on a "nodev" mount)
    }
    // Without the right to make nodes there is none to replace /dev entries either.
    return ::access("/dev", W_OK) == 0 ? QString() : system;
}

} // namespace kv::test
