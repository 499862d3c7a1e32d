// The Firebird layer against real databases: exact numerics, text, parameters, errors.
#include "support/TestDb.h"
#include "db/Batch.h"
#include "db/Connection.h"
#include "db/SqlParams.h"
#include "db/Script.h"
#include <QFile>
#include <chrono>
#include <optional>
#include <thread>
#include <gtest/gtest.h>

using namespace kv::db;
using kv::test::makeDatabase;

namespace {

// Creates a fresh database through makeDatabase with an empty QString argument and adds table T,
// with one column for each type the tests below exercise: exact numerics at scales 4 and 2,
// varchar, char, date, timestamp, double, and text and binary blobs. The caller owns the returned
// connection.
std::unique_ptr<Connection> sampleDb() {
    auto c = makeDatabase(QString());
    c->executeImmediate(QStringLiteral(
        "create table T (ID integer not null primary key, A numeric(18,4), B numeric(18,2), S varchar(40),"
        " C char(10), D date, TS timestamp, F double precision, BL blob sub_type text, BB blob sub_type binary)"));
    return c;
}

} // namespace

// Each case inserts one row into A, a numeric(18,4), and B, a numeric(18,2), then reads it back as
// text. For example, "1.005" parsed at scale 3 comes back from B as "1.01", and "0.00005" at scale
// 5 comes back from A as "0.0001". The first and third cases use all 18 digits the columns allow.
TEST(Query, NumericRoundTripsAreExact) {
    auto c = sampleDb();
    Transaction tr(*c);
    // Values are bound with the scale they are typed in; the server rounds to the column's scale.
    struct Case { const char* in4; int s4; const char* in2; int s2; const char* out4; const char* out2; };
    const Case cases[] = {
        {"99999999999999.9999", 4, "9999999999999999.99", 2, "99999999999999.9999", "9999999999999999.99"},
        {"-0.0001", 4, "-0.01", 2, "-0.0001", "-0.01"},
        {"-99999999999999.9999", 4, "0", 0, "-99999999999999.9999", "0.00"},
        {"12345678901234.5678", 4, "1.005", 3, "12345678901234.5678", "1.01"}, // half away from zero
        {"0.00005", 5, "-1.005", 3, "0.0001", "-1.01"},
    };
    // The id is incremented before each insert, so the cases get primary keys 1, 2, 3 and so on,
    // and each select reads back only its own row.
    int id = 0;
    for (const auto& k : cases) {
        const auto a = Decimal::parse(QString::fromLatin1(k.in4), k.s4);
        const auto b = Decimal::parse(QString::fromLatin1(k.in2), k.s2);
        // A failed parse stops the test here and shows the input, so the dereferences below never
        // touch an empty result.
        ASSERT_TRUE(a && b) << k.in4;
        // A new Query is made for each case. Every statement runs in the same transaction tr, so
        // each select sees the row inserted just before it without a commit.
        Query ins(tr, QStringLiteral("insert into T (ID, A, B) values (:ID, :A, :B)"));
        ins.bind("ID", ++id).bind("A", *a).bind("B", *b);
        ins.execute();
        Query sel(tr, QStringLiteral("select A, B from T where ID = :ID"));
        sel.bind("ID", id).execute();
        ASSERT_TRUE(sel.next());
        // decimal(name, scale) is given the scale to read at, and toString writes exactly that
        // many fraction digits.
        EXPECT_EQ(sel.decimal("A", 4).toString().toStdString(), k.out4) << k.in4;
        EXPECT_EQ(sel.decimal("B", 2).toString().toStdString(), k.out2) << k.in2;
        // The column's own scale comes back as a Decimal, never through double.
        EXPECT_EQ(std::get<Decimal>(sel.value("A")).scale, 4);
    }
}

TEST(Query, TextDatesAndBlobsRoundTrip) {
    auto c = sampleDb();
    Transaction tr(*c);
    // The value contains single quotes. Because it is bound as a parameter rather than spliced
    // into the SQL, it needs no escaping.
    const QString arabic = QStringLiteral("شركة النور للتجارة 'المحدودة'");
    // Each U+0645 takes two bytes in UTF-8, so this text is 10,000 bytes.
    const QString longText = QString(5000, QChar(0x0645)); // longer than one blob segment in bytes
    // The explicit length of 4 keeps the leading zero byte, which would otherwise end the string
    // at once.
    const QByteArray bytes("\x00\x01\xff\x10", 4);
    Query ins(tr, QStringLiteral("insert into T (ID, S, C, D, TS, F, BL, BB) values (1, :S, :C, :D, :TS, :F, :BL, :BB)"));
    ins.bind("S", arabic).bind("C", QStringLiteral("صنف"))
        .bind("D", QDate(1445, 6, 15))
        .bind("TS", QDateTime(QDate(2026, 12, 11), QTime(9, 30, 15, 250)))
        .bind("F", 15.5).bind("BL", longText).bind("BB", bytes);
    ins.execute();
    EXPECT_EQ(ins.rowsAffected(), 1);
    Query q(tr, QStringLiteral("select * from T"));
    q.execute();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text("S"), arabic);
    EXPECT_EQ(q.text("C"), QStringLiteral("صنف")); // CHAR padding trimmed
    EXPECT_EQ(q.date("D"), QDate(1445, 6, 15));
    EXPECT_EQ(q.timestamp("TS"), QDateTime(QDate(2026, 12, 11), QTime(9, 30, 15, 250)));
    EXPECT_DOUBLE_EQ(q.real("F"), 15.5);
    EXPECT_EQ(q.text("BL"), longText);
    EXPECT_EQ(q.blob("BB"), bytes);
    // A was not in the insert, so it is NULL. decimal() on a NULL then gives zero at the requested
    // scale instead of throwing.
    EXPECT_TRUE(q.isNull("A"));
    EXPECT_EQ(q.decimal("A", 2).toString(), QStringLiteral("0.00"));
    // T holds only the one row inserted above.
    EXPECT_FALSE(q.next());
}

TEST(Query, NamedParameterUsedTwiceAndNulls) {
    auto c = sampleDb();
    Transaction tr(*c);
    tr.execute(QStringLiteral("insert into T (ID, S, B) values (1, 'x', 5)"));
    tr.execute(QStringLiteral("insert into T (ID, S, B) values (2, 'y', 7)"));
    tr.execute(QStringLiteral("insert into T (ID, S, B) values (3, :S, null)"), {{"S", QStringLiteral("a:b -- ':X'")}});
    // :V appears twice but counts as one parameter. The quoted ':V' and the :NOTAPARAM after --
    // are not parameters, so parameterNames lists only V.
    Query q(tr, QStringLiteral("select count(*) as N from T where ID = :V or B = :V or S = ':V' -- :NOTAPARAM\n"));
    EXPECT_EQ(q.parameterNames(), QStringList{QStringLiteral("V")});
    // With V = 5, no row has ID 5 and no S equals ':V', but row 1 has B = 5, so the count is 1.
    q.bind("v", 5).execute(); // names are not case sensitive
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer("N"), 1);
    // Rebinding and executing the same Query again gives a new result. With V = 2, only row 2
    // matches, through its ID, so the count is again 1.
    q.bind("V", 2).execute(); // re-executed with a new value
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer("N"), 1);
    Query n(tr, QStringLiteral("select S from T where ID = 3"));
    n.execute();
    ASSERT_TRUE(n.next());
    EXPECT_EQ(n.text("S"), QStringLiteral("a:b -- ':X'"));
    // Binding Null{} stores SQL NULL, and scalar then returns a variant that holds Null.
    tr.execute(QStringLiteral("update T set S = :S where ID = 3"), {{"S", Null{}}});
    EXPECT_TRUE(std::holds_alternative<Null>(scalar(tr, QStringLiteral("select S from T where ID = 3"))));
    // Binding a name that is not one of the statement's parameters throws DbError.
    EXPECT_THROW(q.bind("NOPE", 1), DbError);
}

TEST(Query, ParameterParsingSkipsLiteralsCommentsAndPsql) {
    // names lists the parameters in the order they occur, in upper case ("y" becomes "Y").
    // rewritten is the expected SQL with each parameter replaced by ?, and nullptr means the SQL
    // must come back unchanged.
    struct Case { const char* sql; std::vector<QString> names; const char* rewritten; };
    const Case cases[] = {
        {"select * from A where X = :X and Y = :y", {"X", "Y"}, "select * from A where X = ? and Y = ?"},
        {"select ':X', \"A:B\" from A /* :C */ where Z = :Z", {"Z"}, "select ':X', \"A:B\" from A /* :C */ where Z = ?"},
        {"select 'it''s :no' from A where B = :B", {"B"}, "select 'it''s :no' from A where B = ?"},
        {"create procedure P returns (N integer) as begin N = :N; end", {}, nullptr},
        {"execute block (X integer = :X) returns (Y integer) as begin Y = :X; suspend; end", {"X"},
         "execute block (X integer = ?) returns (Y integer) as begin Y = :X; suspend; end"},
    };
    for (const auto& k : cases) {
        const ParsedSql p = parseNamedParameters(QString::fromUtf8(k.sql));
        EXPECT_EQ(p.positions, k.names) << k.sql;
        EXPECT_EQ(p.sql.toStdString(), k.rewritten ? k.rewritten : k.sql);
    }
}

TEST(Query, ErrorsCarryCodesAndText) {
    auto c = sampleDb();
    Transaction tr(*c);
    try {
        Query q(tr, QStringLiteral("select NOSUCH from T"));
        FAIL() << "prepared a statement with an unknown column";
    } catch (const DbError& e) {
        // Either the engine's field error code or the SQLSTATE is accepted, and the message must
        // name the bad column.
        EXPECT_TRUE(e.hasCode(gds::dsql_field_err) || e.sqlState() == QLatin1String("42S22")) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QLatin1String("NOSUCH")));
        EXPECT_FALSE(e.isBusy());
    }
    tr.execute(QStringLiteral("insert into T (ID) values (1)"));
    try {
        // Inserting the same primary key a second time must fail with the unique_key code and not
        // be classed as anything else.
        tr.execute(QStringLiteral("insert into T (ID) values (1)"));
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.hasCode(gds::unique_key)) << e.text().toStdString();
    }
    // Opening a database file that does not exist throws DbError instead of returning an empty
    // pointer.
    EXPECT_THROW(Connection::open({QString(), QStringLiteral("/nonexistent/dir/X.FDB"), {}, {}}), DbError);
}

TEST(Script, SplitsOnTerminatorsAndSkipsIsqlCommands) {
    // The ';' inside the line comment, inside the string default and inside the block comment
    // splits nothing. SET SQL DIALECT, both SET TERM lines and COMMIT WORK are dropped. After SET
    // TERM ^, the procedure's inner ';' stays and '^' ends the statement. That leaves three
    // statements, each without its terminator.
    const QString script = QStringLiteral(
        "-- header; with a semicolon\n"
        "create table A (X varchar(10) default ';');\n"
        "SET SQL DIALECT 3;\n"
        "/* block ; comment */\n"
        "SET TERM ^ ;\n"
        "create procedure P returns (N integer) as begin N = 1; end^\n"
        "SET TERM ; ^\n"
        "COMMIT WORK;\n"
        "set generator G to 5;\n");
    const QStringList s = splitScript(script);
    ASSERT_EQ(s.size(), 3) << s.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(s[0].contains(QLatin1String("create table A (X varchar(10) default ';')")));
    EXPECT_TRUE(s[1].startsWith(QLatin1String("create procedure P")));
    EXPECT_TRUE(s[1].endsWith(QLatin1String("end")));
    EXPECT_EQ(s[2], QStringLiteral("set generator G to 5"));
}

TEST(Connection, NameRule) {
    // An empty server gives the path alone, and an empty path gives the server alone. Otherwise
    // the result is server, then ':', then path, and a server written with "/port" is kept exactly
    // as given.
    struct Case { const char* server; const char* path; const char* name; };
    const Case cases[] = {
        {"", "/data/MAIN.FDB", "/data/MAIN.FDB"},
        {"SRV1", "D:\\Data\\MAIN.FDB", "SRV1:D:\\Data\\MAIN.FDB"},
        {"127.0.0.1/3057", "/srv/a.fdb", "127.0.0.1/3057:/srv/a.fdb"},
        {"SRV1", "", "SRV1"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(connectionName(QString::fromUtf8(k.server), QString::fromUtf8(k.path)).toStdString(), k.name);
}

TEST(Connection, DropRemovesTheFile) {
    QString path;
    // makeDatabase passes the new file's path back through its second argument.
    auto c = makeDatabase(QString(), &path);
    ASSERT_TRUE(QFile::exists(path));
    c->drop();
    EXPECT_FALSE(c->isOpen());
    EXPECT_FALSE(QFile::exists(path));
}

// A long statement stopped from another thread fails as cancelled; the connection goes on.
TEST(Query, ARunningStatementCanBeCancelled) {
    auto c = makeDatabase(QString());
    // failed stays empty until the worker's statement throws, and the loop below stops polling
    // once it is set.
    std::optional<DbError> failed;
    std::thread worker([&] {
        try {
            Transaction tr(*c);
            // A cross join of four copies of a system table makes count(*) run long enough to be
            // cancelled.
            scalar(tr, QStringLiteral("select count(*) from RDB$TYPES a, RDB$TYPES b, RDB$TYPES c, RDB$TYPES d"));
        } catch (const DbError& e) {
            failed = e;
        }
    });
    // Asked again until the statement is running and stops.
    for (int i = 0; i < 100 && !failed; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        c->cancelRunning();
    }
    worker.join();
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->isCancelled()) << failed->text().toStdString();
    EXPECT_FALSE(failed->isBusy());
    // A new transaction on the same connection still works after the cancel. The constant comes
    // back as std::int64_t.
    Transaction tr(*c);
    EXPECT_EQ(std::get<std::int64_t>(scalar(tr, QStringLiteral("select 1 from RDB$DATABASE"))), 1);
}

// A text longer than its column takes is refused with a message that names the column, whatever
// its length: the message buffer keeps a text's length in 16 bits, so 65,536 bytes would wrap to
// an empty value (and 65,546 to ten characters, shifting the fields after it). Nothing of the row
// is written. Texts that fit are stored whole, trailing blanks past the column aside (the engine
// drops those itself); a BLOB takes any length. Alone and in a batch's block, on the embedded
// engine and through the private server.
TEST(Query, TextsLongerThanTheirColumnAreRefusedNeverCut) {
    // Each target owns its connection. The server target is added only when kv::test::server()
    // yields a server.
    struct Target { QString label; std::unique_ptr<Connection> c; };
    std::vector<Target> targets;
    targets.push_back({QStringLiteral("embedded"), makeDatabase(QString())});
    if (auto s = kv::test::server())
        targets.push_back({QStringLiteral("server"), Connection::open({s->host, kv::test::makeServerDatabase(*s, QString()), {}, {}})});
    // 'a' takes one byte in UTF-8 and alef takes two, so the CUSTNAME cases compare characters
    // against the varchar(40) limit, not bytes.
    const QString a(1, QLatin1Char('a')), alef(1, QChar(0x0627));
    struct Case { const char* column; QString value; bool stored; };
    const Case cases[] = {
        {"CUSTNAME", a.repeated(40), true},
        {"CUSTNAME", alef.repeated(40), true},                          // 80 bytes: characters count
        {"CUSTNAME", a.repeated(40) + QString(5, QLatin1Char(' ')), true},
        {"CUSTNAME", a.repeated(41), false},
        {"CUSTNAME", alef.repeated(41), false},
        {"CUSTNAME", a.repeated(65535), false},
        {"CUSTNAME", a.repeated(65536), false},
        {"CUSTNAME", a.repeated(65546), false},
        {"CUSTNAME", a.repeated(1 << 20), false},
        {"NOTES", alef.repeated(8191), true},                           // 16,382 bytes
        {"NOTES", a.repeated(65536), false},
        {"MEMO", a.repeated(1 << 20), true},
    };
    for (Target& t : targets) {
        t.c->executeImmediate(QStringLiteral("create table T (ID integer not null primary key, CUSTNAME varchar(40),"
                                             " NOTES varchar(8191), TIRMS smallint, USERID varchar(12), MEMO blob sub_type text)"));
        // Pass 0 inserts with tr.execute alone. Pass 1 queues the insert and an update in a Batch
        // and flushes them. The ids run 1–12 and 101–112, which keeps the two passes apart.
        for (int viaBatch = 0; viaBatch < 2; ++viaBatch) {
            int id = viaBatch * 100;
            for (const Case& k : cases) {
                ++id;
                SCOPED_TRACE(QStringLiteral("%1, %2, %3 characters of %4").arg(t.label, viaBatch ? QStringLiteral("batch") : QStringLiteral("query"))
                                 .arg(k.value.size()).arg(QLatin1String(k.column)).toStdString());
                const QString column = QString::fromLatin1(k.column);
                const QString sql = QStringLiteral("insert into T (ID, %1, TIRMS, USERID) values (:ID, :%1, 3, :USERID)").arg(column);
                Transaction tr(*t.c);
                try {
                    if (viaBatch) {
                        Batch batch(tr, 4);
                        batch.add(sql, {{"ID", std::int64_t(id)}, {column, k.value}, {"USERID", QStringLiteral("kv")}});
                        batch.add(QStringLiteral("update T set TIRMS = TIRMS + 1 where ID = :ID"), {{"ID", std::int64_t(id)}});
                        batch.flush();
                    } else {
                        tr.execute(sql, {{"ID", std::int64_t(id)}, {k.column, k.value}, {"USERID", QStringLiteral("kv")}});
                    }
                    // When the insert throws, commit is skipped and tr goes out of scope
                    // uncommitted at the end of the iteration.
                    tr.commit();
                    EXPECT_TRUE(k.stored) << "stored";
                } catch (const DbError& e) {
                    EXPECT_FALSE(k.stored) << e.text().toStdString();
                    EXPECT_TRUE(e.hasCode(335544914)) << e.text().toStdString(); // string truncation
                    // The message must begin with the column name followed by " is longer than ",
                    // and must stay on a single line.
                    EXPECT_TRUE(e.text().startsWith(column + QStringLiteral(" is longer than "))) << e.text().left(300).toStdString();
                    EXPECT_FALSE(e.text().contains(QLatin1Char('\n'))) << e.text().left(300).toStdString();
                    EXPECT_FALSE(e.isBusy());
                }
                // A separate transaction reads only what was committed, so a refused row must be
                // missing here.
                Transaction rd(*t.c);
                Query q(rd, QStringLiteral("select %1 as V, TIRMS, USERID from T where ID = :ID").arg(column));
                q.bind("ID", id).execute();
                if (!k.stored) {
                    EXPECT_FALSE(q.next()) << "a row was written";
                    continue;
                }
                ASSERT_TRUE(q.next());
                // For CUSTNAME the expected value is cut to 40 characters, so the five trailing
                // blanks of the padded case are not expected back. Every other stored value must
                // return in full.
                EXPECT_TRUE(q.text("V") == (column == QLatin1String("CUSTNAME") ? k.value.left(40) : k.value));
                EXPECT_EQ(q.integer("TIRMS"), viaBatch ? 4 : 3);
                EXPECT_EQ(q.text("USERID"), QStringLiteral("kv"));
            }
        }
    }
}
