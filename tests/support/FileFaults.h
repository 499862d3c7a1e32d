#pragma once
// Outputs that fail: a full disk as a writer sees it, and devices.
//
// The full disk: writes that would make any file larger than a limit fail with EFBIG
// (RLIMIT_FSIZE, with SIGXFSZ ignored so that the failing write returns instead of ending the
// process).
#include <QProcess>
#include <QString>
#include <sys/resource.h>

namespace kv::test {

// Limits the files of this process while the object lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

// Limits the files of the program `p` starts next. Firebird's embedded engine maps a lock file of
// about 1 MiB: a program that opens a database needs a limit above that.
void limitFileSize(QProcess& p, rlim_t bytes);

// A character device like /dev/`name` ("null", "full") for a writer to be tried on: a node of the
// same device in a fresh folder when this process may make one, so that a writer that wrongly
// replaces it replaces only that copy; else the system's own, which a process that cannot make
// nodes cannot replace either. Empty when neither is safe to use.
QString deviceNode(const char* name);
bool isCharDevice(const QString& path);

} // namespace kv::test
