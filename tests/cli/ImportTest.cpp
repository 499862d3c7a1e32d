// kvadmin import / export of the item and account files.
#include "KvadminRun.h"
#include "core/Csv.h"
#include "db/Connection.h"
#include "support/FileFaults.h"
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Outcome = kv::test::Ran;

Outcome kvadmin(const QStringList& args) { return kv::test::runKvadmin(args); }

// Writes the bytes as the whole file; the QFile closes when the helper returns, so the file is
// complete before kvadmin reads it. A failed open ends only this helper, not the calling test.
void write(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Opens its own connection for each query and reads the single value as a 64-bit integer; std::get
// throws if the scalar comes back as another type.
qint64 count(const QString& db, const QString& sql) {
    auto c = kv::db::Connection::open({QString(), db, {}, {}});
    kv::db::Transaction tr(*c);
    return std::get<std::int64_t>(kv::db::scalar(tr, sql));
}

// A new firm in its own temporary folder, with the rows the tests lean on: group 10 (a valid
// ARTNO, while 99 is unknown), main account 12 whose only account is 120001, and item 900, which
// an import must find already there.
struct Firm {
    QTemporaryDir tmp;
    QString dir, year;
    // tmp is declared before dir, so it is built first and tmp.path() is ready here; the subfolder
    // f does not exist yet and init makes it.
    Firm() : dir(tmp.path() + QStringLiteral("/f")), year(QStringLiteral("2026")) {
        const Outcome r = kvadmin({"init", dir, "--year", year, "--admin-password", "1"});
        // A failed init is recorded, but construction goes on, so the inserts below then fail too.
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        auto c = kv::db::Connection::open({QString(), yearDb(), {}, {}});
        kv::db::Transaction tr(*c);
        tr.execute(QStringLiteral("insert into MSTOCK (ARTNO, ARTNM) values ('10', 'مواد غذائية')"));
        tr.execute(QStringLiteral("insert into MACT (MACTNO, MACTNM, ACCTTYPE) values ('12', 'العملاء', '12')"));
        tr.execute(QStringLiteral("insert into ACCT (ACCTNO, ACCTNAME, ACCTTYPE, MACTNO) values ('120001', 'قديم', '12', '12')"));
        tr.execute(QStringLiteral("insert into STOCK (ITEMNO, DESCR) values ('900', 'موجود')"));
        tr.commit();
    }
    // The year database is named after the year given to init, AC2026.FDB.
    QString yearDb() const { return dir + QStringLiteral("/AC2026.FDB"); }
    QStringList data() const { return {"--data", dir}; }
};

} // namespace

// The import is all or nothing: with one good row among eight, every bad row is named and STOCK
// keeps only the seeded item 900.
TEST(Import, ABadFileReportsEveryBadRowByLineAndImportsNothing) {
    Firm f;
    const QString csv = f.tmp.path() + QStringLiteral("/items.csv");
    write(csv, "\xEF\xBB\xBFITEMNO,DESCR,UNIT,SUBUNIT,QUNITS,UPRICE,ARTNO\r\n"
               "100,\"سكر، كيس 'أبيض'\",كرتون,كيس,12,45.50,10\r\n"   // line 2: good (comma and quotes inside)
               "101,أرز,كرتون,كيس,abc,10,10\r\n"                      // line 3: QUNITS not a number
               "102,\"زيت\n5 لتر\",كرتون,علبة,6,1.005,10\r\n"          // line 4-5: a line break, three decimals
               "103,عدس,كرتون,كيس,1,10,99\r\n"                        // line 6: unknown group
               "100,مكرر,كرتون,كيس,1,10,10\r\n"                       // line 7: duplicate in the file
               "900,موجود,كرتون,كيس,1,10,10\r\n"                      // line 8: already in the table
               "104,,كرتون,كيس,1,10,10\r\n"                           // line 9: no description
               "105,فول,كرتون,كيس,1,10\r\n");                         // line 10: a field missing
    const Outcome r = kvadmin(QStringList{"import", "items", csv} + f.data());
    EXPECT_EQ(r.status, 1);
    QStringList lines;
    // Keeps the messages of the form "path:N: reason" and takes N; for example "…/items.csv:3: …"
    // gives "3".
    for (const QString& l : r.err.split('\n'))
        if (l.startsWith(csv)) lines << l.mid(csv.size() + 1).section(':', 0, 0);
    EXPECT_EQ(lines, (QStringList{"3", "4", "6", "7", "8", "9", "10"})) << r.err.toStdString();
    // The duplicate in the file points back to the row that first used the number.
    EXPECT_TRUE(r.err.contains(QStringLiteral("already on line 2")));
    EXPECT_EQ(count(f.yearDb(), "select count(*) from STOCK"), 1); // nothing imported
}

TEST(Import, TextThatIsNotOneLineOfUtf8IsRefusedOnItsLine) {
    Firm f;
    using namespace Qt::Literals::StringLiterals;
    const struct {
        QByteArray row;     // ITEMNO,DESCR,ARTNO without its line end
        int line;           // where the problem is reported, from the header (line 1); 0: a good row
        const char* reason;
    } cases[] = {
        {"200,سكر أبيض\u00A0ناعم \"ممتاز\",10"_ba, 0, nullptr},          // a no-break space is text
        {"201,caf\xE9 latin-1,10"_ba, 3, "not UTF-8"},
        {"202,\xC3( a lead byte without its continuation,10"_ba, 4, "not UTF-8"},
        {"203,\x80 a continuation byte alone,10"_ba, 5, "not UTF-8"},
        {"204,\xC0\xAF an overlong slash,10"_ba, 6, "not UTF-8"},
        {"205,\xED\xA0\x80 a surrogate,10"_ba, 7, "not UTF-8"},
        {"\xF4\x90\x80\x80,beyond U+10FFFF in the key,10"_ba, 8, "not UTF-8"},
        {"20\0""7,a NUL in the key,10"_ba, 9, "ITEMNO holds the control character U+0000"},
        {"208,a NUL\0 in the text,10"_ba, 10, "DESCR holds the control character U+0000"},
        {"209\t,a tab after the key,10"_ba, 11, "ITEMNO holds a tab"},
        {"210,a\ttab,10"_ba, 12, "DESCR holds a tab"},
        {"211,\"two\r\nlines\",10"_ba, 13, "DESCR holds a line break"},
        {"\"212\n\",a line break after the key,10"_ba, 15, "ITEMNO holds a line break"},
        {"213,\"first line\nsecond \xFF line\",10"_ba, 18, "not UTF-8"}, // the record's second line
        {"214,escape \x1B[0m,10"_ba, 19, "DESCR holds the control character U+001B"},
        {"215,delete \x7F,10"_ba, 20, "DESCR holds the control character U+007F"},
        {"216,next line \xC2\x85 (NEL),10"_ba, 21, "DESCR holds a line break"},
        {"217,عدس,10"_ba, 0, nullptr},
    };
    // file gets every row; good gets the header and only the rows without a reason, for the second
    // run. The _ba literals keep their embedded NUL bytes because they take the literal's full
    // length, and "20\0""7" is split so that the 7 is not read into the escape.
    QByteArray file = "ITEMNO,DESCR,ARTNO\r\n"_ba, good = file;
    std::map<int, QString> expected;
    int line = 2;
    for (const auto& c : cases) {
        file += c.row + "\r\n";
        if (c.reason) expected[c.line] = QString::fromUtf8(c.reason);
        else good += c.row + "\r\n";
        line += int(c.row.count('\n')) + 1;
    }
    ASSERT_EQ(line, 23); // the line numbers of the table add up
    const QString csv = f.tmp.path() + QStringLiteral("/items.csv");
    write(csv, file);
    const Outcome r = kvadmin(QStringList{"import", "items", csv} + f.data());
    EXPECT_EQ(r.status, 1);
    std::map<int, QString> reported;
    for (const QString& l : r.err.split('\n'))
        if (l.startsWith(csv + ':')) reported[l.mid(csv.size() + 1).section(':', 0, 0).toInt()] = l.section(": ", 1);
    for (const auto& [at, reason] : expected)
        EXPECT_TRUE(reported[at].startsWith(reason)) << "line " << at << ": " << reported[at].toStdString();
    EXPECT_EQ(reported.size(), expected.size()) << r.err.toStdString();
    EXPECT_EQ(count(f.yearDb(), "select count(*) from STOCK"), 1); // nothing imported

    // Only items 200 and 217; they must load with their bytes unchanged, including the no-break
    // space and the quotes.
    write(csv, good); // the good rows alone load, their text as it was
    const Outcome ok = kvadmin(QStringList{"import", "items", csv} + f.data());
    ASSERT_EQ(ok.status, 0) << ok.err.toStdString();
    EXPECT_EQ(count(f.yearDb(), "select count(*) from STOCK where ITEMNO in ('200', '217')"), 2);
    auto c = kv::db::Connection::open({QString(), f.yearDb(), {}, {}});
    kv::db::Transaction tr(*c);
    EXPECT_EQ(std::get<QString>(kv::db::scalar(tr, QStringLiteral("select DESCR from STOCK where ITEMNO = '200'"))),
              QStringLiteral("سكر أبيض\u00A0ناعم \"ممتاز\""));
}

TEST(Import, ItemsAndAccountsRoundTripThroughExport) {
    Firm f;
    const QString items = f.tmp.path() + QStringLiteral("/items.csv");
    // LF line ends and no byte order mark; quotes doubled inside a quoted field, a date in ISO
    // form, an empty date, one in day/month/year form, and a price with 14 integer digits.
    write(items, "ITEMNO,DESCR,UNIT,SUBUNIT,QUNITS,UPRICE,UPRICE2,ARTNO,EDATE\n"
                 "100,\"سكر، كيس\",كرتون,كيس,12,45.50,4.25,10,2027-01-31\n"
                 "102,\"زيت \"\"ممتاز\"\", 5,0 لتر\",كرتون,علبة,6,30,5,10,\n"
                 "101,أرز,كرتون,كيس,10,99999999999999.99,1,10,31/12/2026\n");
    Outcome r = kvadmin(QStringList{"import", "items", items} + f.data());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QString accounts = f.tmp.path() + QStringLiteral("/accounts.csv");
    // Rows without ACCTNO get the next numbers under main account 12: 120002 and 120003, after the
    // seeded 120001.
    write(accounts, "ACCTNAME,MACTNO,TEL,CRLIMIT2\nمؤسسة الأمل,12,0501234567,5000\nشركة النور,12,,\n");
    r = kvadmin(QStringList{"import", "accounts", accounts} + f.data());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(count(f.yearDb(), "select count(*) from ACCT where ACCTNO in ('120002', '120003') and ACCTTYPE = '12'"), 2);

    const QString out = f.tmp.path() + QStringLiteral("/out.csv");
    r = kvadmin(QStringList{"export", "items", out} + f.data());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QFile e(out);
    ASSERT_TRUE(e.open(QIODevice::ReadOnly));
    // Export ends its lines with CRLF. Its rows come in item order, not file order: 100, 101, 102,
    // then 900, which is why 101's price is on got[2].
    const QStringList got = QString::fromUtf8(e.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_GE(got.size(), 5);
    EXPECT_TRUE(got[0].startsWith(QLatin1String("ITEMNO,DESCR,")));
    // The Arabic comma is not the separator, so this field goes out unquoted; the export has more
    // columns than the file, and quantities get two decimals.
    EXPECT_TRUE(got[1].startsWith(QStringLiteral("100,سكر، كيس,,,كرتون,,كيس,,12.00,10,45.50,4.25,"))) << got[1].toStdString();
    EXPECT_TRUE(got[1].contains(QLatin1String("2027-01-31")));
    EXPECT_TRUE(got[2].contains(QLatin1String("99999999999999.99")));
    // An ASCII comma and quotes force quoting, with the inner quotes doubled.
    EXPECT_TRUE(got[3].startsWith(QStringLiteral("102,\"زيت \"\"ممتاز\"\", 5,0 لتر\",,,كرتون"))) << got[3].toStdString();
    // The exported file loads into another year as it is.
    Firm g;
    r = kvadmin(QStringList{"import", "items", out} + g.data());
    EXPECT_EQ(r.status, 1); // item 900 exists there too
    EXPECT_TRUE(r.err.contains(QLatin1String(":5: ITEMNO 900 is already in the STOCK table"))) << r.err.toStdString();
}

TEST(Import, ExportWritesADeviceOrAFifoWhereItIs) {
    Firm f;
    // A FIFO with its reading end already open: the export's open does not wait, and the bytes
    // wait in the pipe until read.
    const QString fifo = f.tmp.path() + QStringLiteral("/pipe");
    const QByteArray fifoName = QFile::encodeName(fifo);
    ASSERT_EQ(::mkfifo(fifoName.constData(), 0600), 0);
    // The read end is opened first and without blocking: opening a FIFO for writing blocks until a
    // reader exists.
    const int reader = ::open(fifoName.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    const struct {
        const char* what;
        QString path;
        int status;
    } cases[] = {
        {"/dev/null", kv::test::deviceNode("null"), 0},
        {"/dev/full", kv::test::deviceNode("full"), 1},
        {"a FIFO", fifo, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // deviceNode gives an empty path when there is no such node.
        if (c.path.isEmpty()) continue; // no device node that is safe to write
        const Outcome r = kvadmin(QStringList{"export", "items", c.path} + f.data());
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        EXPECT_EQ(r.out.contains(QLatin1String("exported")), c.status == 0) << r.out.toStdString();
        // /dev/full fails every write with ENOSPC, and the export reports it.
        EXPECT_EQ(r.err.contains(QLatin1String("No space left")), c.status != 0) << r.err.toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(c.path).constData(), &st), 0);
        // Still a device or FIFO afterwards, so the export wrote through the path instead of
        // putting a regular file there.
        EXPECT_TRUE(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)); // not replaced by a file
    }
    // One byte is kept free so got stays zero-ended for the failure message; read returns -1 when
    // nothing came, which is clamped to 0.
    char got[4096] = {};
    const ssize_t n = ::read(reader, got, sizeof got - 1);
    ::close(reader);
    EXPECT_TRUE(QByteArray(got, int(std::max<ssize_t>(n, 0))).startsWith("ITEMNO,DESCR,")) << got;
}

// Names a spreadsheet would run: export writes them as text (behind an apostrophe), never as a
// formula, and they load back as they were.
TEST(Import, FormulasInNamesAreExportedAsTextAndLoadBack) {
    Firm f;
    // Each begins with = @ + or -, and the last already begins with an apostrophe, so export has
    // to add another one for it to load back unchanged.
    const QStringList names{QStringLiteral("=cmd|' /C calc'!A0"), QStringLiteral("=HYPERLINK(\"http://x.example\",\"هنا\")"),
                            QStringLiteral("@SUM(1+1)"), QStringLiteral("+1+1"), QStringLiteral("-5 mm"), QStringLiteral("'=quoted")};
    // The file as export writes it: an import takes an apostrophe before such a text off.
    QByteArray csv = "ITEMNO,DESCR\n";
    // Items 300 to 305, written by the same csvLine the export uses.
    for (int i = 0; i < names.size(); ++i) csv += (kv::core::csvLine({QString::number(300 + i), names[i]}) + QLatin1Char('\n')).toUtf8();
    const QString in = f.tmp.path() + QStringLiteral("/in.csv");
    write(in, csv);
    Outcome r = kvadmin(QStringList{"import", "items", in} + f.data());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();

    const QString out = f.tmp.path() + QStringLiteral("/out.csv");
    r = kvadmin(QStringList{"export", "items", out} + f.data());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QFile e(out);
    ASSERT_TRUE(e.open(QIODevice::ReadOnly));
    const QByteArray written = e.readAll();
    // No cell a spreadsheet would run: one that begins with = + - @ is a number.
    const kv::core::CsvParse parsed = kv::core::parseCsv(written);
    // The parse also holds the header and item 900.
    ASSERT_GT(parsed.records.size(), size_t(names.size()));
    for (const kv::core::CsvRecord& rec : parsed.records)
        for (const QString& cell : rec.fields) {
            // Any cell starting with = + - @, a tab or CR must be a plain number such as -1.5; "-5
            // mm" passes only if written behind an apostrophe.
            if (cell.isEmpty() || !QStringLiteral("=+-@\t\r").contains(cell.front())) continue;
            bool number = false;
            cell.toDouble(&number);
            EXPECT_TRUE(number) << "line " << rec.line << ": " << cell.toStdString();
        }
    // The apostrophe goes in front, and the apostrophe inside the name is left as it is.
    EXPECT_TRUE(QString::fromUtf8(written).contains(QStringLiteral("300,'=cmd|' /C calc'!A0,"))) << written.toStdString();

    // Into another firm: the names as they were typed.
    Firm g;
    {
        auto c = kv::db::Connection::open({QString(), g.yearDb(), {}, {}});
        kv::db::Transaction tr(*c);
        // Firm g is seeded with 900 as well, and without this delete the import would fail as a
        // duplicate.
        tr.execute(QStringLiteral("delete from STOCK")); // item 900 is in the file too
        tr.commit();
    }
    r = kvadmin(QStringList{"import", "items", out} + g.data());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    auto c = kv::db::Connection::open({QString(), g.yearDb(), {}, {}});
    kv::db::Transaction tr(*c);
    // Each name must come back exactly as typed, "'=quoted" with its own leading apostrophe too.
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(std::get<QString>(kv::db::scalar(tr, QStringLiteral("select DESCR from STOCK where ITEMNO = '%1'").arg(300 + i))), names[i]);
}
