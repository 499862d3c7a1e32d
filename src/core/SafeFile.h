#pragma once
// Files that are written completely or not at all; every file the program writes goes through here.
//
// A regular file (or a path where nothing is yet) is written under a temporary name in its own
// folder, synced, closed and only then renamed over the path: a failed write (a full disk, a file
// size limit, an I/O error) leaves no partial file, and a previous file at the path stays as it was.
// A path that is something else (a device such as /dev/null or a printer port, a FIFO) is written
// in place and never replaced; its write errors are reported all the same. A symbolic link is
// followed: the file it points at is replaced, the link stays.
//
//   core::SafeFile f(path);
//   if (!f.open()) return f.errorString();
//   f.write(header);
//   for (...) f.write(line);                    // a failure sticks: later writes do nothing
//   if (!f.commit()) return f.errorString();    // the file is at `path` only now
//
//   QString err = core::writeFile(path, bytes); // the same for bytes already in memory; empty: written
#include <QByteArray>
#include <QString>

namespace kv::core {

class SafeFile {
public:
    explicit SafeFile(const QString& path);
    ~SafeFile(); // a file not committed is discarded: its temporary file is removed
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    bool open();
    // Writes are buffered; false once anything has failed.
    bool write(const QByteArray& bytes);
    // Writes what is buffered, syncs, closes and puts the file in place. False on any failure,
    // after which nothing of this write is left at the path.
    bool commit();
    // Gives up: the temporary file is removed, the path left as it was.
    void cancel();

    // Why the last step failed, as the system says it ("No space left on device"); empty when none did.
    const QString& errorString() const { return error_; }
    const QString& path() const { return path_; }

private:
    bool writeAll(const char* data, qsizetype size);
    bool flushBuffer();
    bool fail(const QString& why);
    void discard();

    QString path_;
    QString target_; // the path the file ends at (a link's target)
    QString temp_;   // the temporary file, empty for a path written in place
    QByteArray buffer_;
    QString error_;
    int fd_ = -1;
    bool inPlace_ = false;
    bool failed_ = false;
};

// Writes `bytes` to `path` as SafeFile does; an empty text on success, else the reason.
QString writeFile(const QString& path, const QByteArray& bytes);

} // namespace kv::core
