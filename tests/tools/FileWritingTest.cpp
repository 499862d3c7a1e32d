// The PDF and Excel writers on a full disk and on devices: an error and no file (or the previous
// one), never a false success; a device is written, not replaced.
#include "ToolsTest.h"

#include "support/FileFaults.h"
#include "support/TestDb.h"
#include "tools/ListReport.h"
#include "tools/ReportRenderer.h"
#include "tools/XlsxExport.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::tools;

namespace {

// format names the file extension and the trace label; write returns an error text, empty on
// success.
struct Writer {
    const char* what;
    std::function<QString(const QString& path)> write;
};

std::vector<Writer> writers()
{
    // The GUI application is set up first because the layout below needs it.
    test::guiApp();
    ListReport r;
    r.title = QStringLiteral("جرد المخزون");
    r.table = test::itemTable(120);
    const Document doc = layoutList(r); // laid out before any limit: fonts are loaded here
    // 2000 rows make the Excel file larger than the 8 KiB limit, so the limited write must fail
    // and the unlimited one must pass the size check.
    const Table table = test::itemTable(2000);
    // Both lambdas capture by value, so every call writes the same content.
    return {{"pdf", [doc](const QString& path) { return ReportRenderer::writePdf(doc, path); }},
            {"xlsx", [table](const QString& path) { return writeXlsx(path, table); }}};
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened yields a marker instead of an empty array, so it cannot match
    // the expected content by accident.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

std::string entries(const QString& dir)
{
    // Hidden and system entries are listed too, so a leftover temporary file next to the output
    // makes the comparison fail.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).join(' ').toStdString();
}

} // namespace

TEST(FileWriting, AFullDiskIsAnErrorAndLeavesNoFileOrThePreviousOne)
{
    for (const Writer& w : writers()) {
        for (const bool previous : {false, true}) {
            SCOPED_TRACE(std::string(w.what) + (previous ? ", over a previous file" : ", a new file"));
            // entries() compares the whole directory, so it must hold only what this case writes.
            const QString dir = test::freshDir(QStringLiteral("full"));
            const QString path = dir + QStringLiteral("/out.") + QLatin1String(w.what);
            if (previous) {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("the previous file");
            }
            QString error;
            {
                // The limit holds only inside this block and is lifted before the second write.
                const test::FileSizeLimit full(8 * 1024);
                error = w.write(path);
            }
            EXPECT_FALSE(error.isEmpty());
            // Without a previous file the directory must be empty: no partial output and no
            // leftover.
            EXPECT_EQ(entries(dir), previous ? "out." + std::string(w.what) : "");
            if (previous) {
                EXPECT_EQ(bytesOf(path), QByteArray("the previous file"));
            }
            // The same disk with room again.
            EXPECT_EQ(w.write(path), QString());
            // A file larger than the limit shows that the first write failed because of the limit.
            EXPECT_GT(QFileInfo(path).size(), 8 * 1024);
            EXPECT_EQ(entries(dir), "out." + std::string(w.what));
        }
    }
}

TEST(FileWriting, ADeviceIsWrittenNotReplaced)
{
    for (const Writer& w : writers()) {
        // Each device is paired with the result expected from writing to it: the null device
        // accepts the data and the full one must report an error.
        for (const auto& [device, ok] : {std::pair{"null", true}, std::pair{"full", false}}) {
            SCOPED_TRACE(std::string(w.what) + " to a device like /dev/" + device);
            const QString path = test::deviceNode(device);
            if (path.isEmpty())
                GTEST_SKIP() << "no device node that is safe to write";
            EXPECT_EQ(w.write(path).isEmpty(), ok);
            // The path must still be a character device afterwards, so a writer that puts a new
            // file in its place fails here.
            EXPECT_TRUE(test::isCharDevice(path));
        }
    }
}
