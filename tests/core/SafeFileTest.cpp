// Files written completely or not at all: a full disk leaves nothing (or the previous file), a
// device or FIFO is written in place and never replaced.
#include "core/SafeFile.h"
#include "support/FileFaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kv;

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    // The marker keeps a failed open from comparing equal to an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Everything in a folder, hidden files and FIFOs too, as "a b c".
std::string entries(const QString& dir)
{
    // Hidden and System entries are listed too, so a leftover temporary file or a FIFO would show
    // up in the text the tests compare.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).join(' ').toStdString();
}

// Writes `pieces` of `size` bytes one by one through SafeFile; the error, or empty.
QString streamed(const QString& path, int pieces, int size)
{
    // Return values of write are not checked, so any write failure has to be reported by commit
    // through errorString; the letter changes per piece so the bytes differ.
    core::SafeFile f(path);
    if (!f.open())
        return f.errorString();
    for (int i = 0; i < pieces; ++i)
        f.write(QByteArray(size, char('a' + i % 26)));
    return f.commit() ? QString() : f.errorString();
}

} // namespace

TEST(SafeFile, AFullDiskLeavesNoFileOrThePreviousOne)
{
    struct Case {
        const char* what;
        bool previous;
        bool whole; // writeFile, else many small writes
    };
    const Case cases[] = {
        {"new file, streamed", false, false},
        {"new file, at once", false, true},
        {"previous file, streamed", true, false},
        {"previous file, at once", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.csv"));
        if (c.previous)
            put(path, "the previous file\n");
        QString error;
        {
            // The limit holds only inside this block, and either path writes 100000 bytes, well
            // past 16 KiB; the expected "too large" text is the system's message for a write past
            // the file size limit.
            const test::FileSizeLimit full(16 * 1024);
            error = c.whole ? core::writeFile(path, QByteArray(100000, 'x')) : streamed(path, 1000, 100);
        }
        EXPECT_TRUE(error.contains(QLatin1String("too large"))) << error.toStdString();
        // The listing must be empty or just out.csv, so no partial or temporary file is left
        // behind.
        EXPECT_EQ(entries(dir.path()), c.previous ? "out.csv" : "");
        if (c.previous) {
            EXPECT_EQ(bytesOf(path), QByteArray("the previous file\n"));
        }
    }
}

TEST(SafeFile, ReplacesAFileWholeKeepingItsPermissionsAndLinks)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.txt"));
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    put(real, QByteArray(200000, 'o'));
    // The real file is made owner read and write plus group read, and a symlink to it is what
    // SafeFile is given.
    ASSERT_TRUE(QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    ASSERT_TRUE(QFile::link(real, link));

    const QByteArray text = QByteArray(70000, 'n') + "end";
    // One piece of zero bytes followed by commit must produce an empty file, not an error.
    ASSERT_EQ(streamed(link, 1, 0), QString()); // an empty file is a file too
    EXPECT_EQ(bytesOf(real), QByteArray());
    ASSERT_EQ(core::writeFile(link, text), QString());

    EXPECT_EQ(bytesOf(real), text);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // Qt's User flags mirror the Owner ones for a file the test process owns, so these are the
    // same three bits set above.
    EXPECT_EQ(QFile::permissions(real), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                            QFileDevice::WriteUser | QFileDevice::ReadGroup);
    // The link is still a link and no temporary file is left beside the two names.
    EXPECT_EQ(entries(dir.path()), "link.txt real.txt");
}

TEST(SafeFile, DevicesAreWrittenInPlaceAndTheirErrorsReported)
{
    const struct {
        const char* device;
        const char* error; // nullptr: written
    } cases[] = {{"null", nullptr}, {"full", "No space"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        // An empty path means no suitable device node was found, and the test is skipped rather
        // than failed.
        const QString path = test::deviceNode(c.device);
        if (path.isEmpty())
            GTEST_SKIP() << "no device node that is safe to write";
        const QString whole = core::writeFile(path, QByteArray(100000, 'x'));
        // Thirty bytes fit in the buffer, so the error from the full device can only come at
        // commit, and the error text must still carry it.
        const QString small = streamed(path, 3, 10); // stays in the buffer until the commit
        if (c.error) {
            EXPECT_TRUE(whole.contains(QLatin1String(c.error))) << whole.toStdString();
            EXPECT_TRUE(small.contains(QLatin1String(c.error))) << small.toStdString();
        } else {
            EXPECT_EQ(whole, QString());
            EXPECT_EQ(small, QString());
        }
        // The device must still be a character device afterwards, not replaced by a regular file.
        EXPECT_TRUE(test::isCharDevice(path));
    }
}

TEST(SafeFile, AFifoReceivesTheBytesAndStaysAFifo)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    const QByteArray name = QFile::encodeName(fifo);
    ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
    // The reading end first, without blocking, so that the writer's open does not wait.
    const int reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(core::writeFile(fifo, "through the pipe\n"), QString());
    char got[64] = {};
    // The read does not block; n is -1 if nothing arrived, hence the clamp to zero before building
    // the compared bytes.
    const ssize_t n = ::read(reader, got, sizeof got);
    ::close(reader);
    EXPECT_EQ(QByteArray(got, int(std::max<ssize_t>(n, 0))), QByteArray("through the pipe\n"));
    struct stat st {};
    ASSERT_EQ(::stat(name.constData(), &st), 0);
    // The path must still be a FIFO and the only entry in the folder.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(entries(dir.path()), "pipe");
}

TEST(SafeFile, AFolderOrAMissingFolderIsRefused)
{
    QTemporaryDir dir;
    // A path naming the folder itself and one under parents that do not exist must both return an
    // error and create nothing.
    for (const QString& path : {dir.path(), dir.filePath(QStringLiteral("no/such/out.txt"))}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(core::writeFile(path, "x").isEmpty());
        EXPECT_EQ(entries(dir.path()), "");
    }
}
