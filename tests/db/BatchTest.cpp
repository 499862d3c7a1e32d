// Statements sent together (EXECUTE BLOCK trips) and the connection's reuse of prepared statements.
#include "support/TestDb.h"
#include "db/Batch.h"
#include "db/Connection.h"
#include <gtest/gtest.h>

using namespace kv::db;

namespace {

std::unique_ptr<Connection> sampleDb()
{
    auto c = kv::test::makeDatabase(QString());
    c->executeImmediate(QStringLiteral("create table T (ID integer not null primary key, A numeric(18,4), B numeric(18,2),"
                                       " S varchar(300), D date, N integer)"));
    return c;
}

Decimal dec(const char* t, int scale) { return *Decimal::parse(QString::fromLatin1(t), scale); }

QString row(Transaction& tr, int id)
{
    Query q(tr, QStringLiteral("select A, B, S, D, N from T where ID = :ID"));
    q.bind("ID", id).execute();
    if (!q.next()) return QStringLiteral("-");
    return QStringList{q.isNull("A") ? "null" : q.decimal("A", 4).toString(), q.isNull("B") ? "null" : q.decimal("B", 2).toString(),
                       q.isNull("S") ? "null" : q.text("S"), q.isNull("D") ? "null" : q.date("D").toString(Qt::ISODate),
                       q.isNull("N") ? "null" : QString::number(q.integer("N"))}
        .join(QLatin1Char('|'));
}

} // namespace

// Whatever the trip size, the statements run in the order they were queued, with NULLs, long and
// Arabic texts, dates and both scales as they were given; 37 statements go as 32 + 4 + 1.
TEST(Batch, StatementsRunInOrderWhateverTheTripSize)
{
    for (int perTrip : {1, 4, 32}) {
        SCOPED_TRACE(perTrip);
        auto c = sampleDb();
        Transaction tr(*c);
        Batch batch(tr, perTrip);
        const QString longText(200, QChar(0x0646));
        for (int id = 1; id <= 30; ++id) {
            batch.add(QStringLiteral("insert into T (ID, A, B, S, D, N) values (:ID, :A, :B, :S, :D, 0)"),
                      {{"ID", std::int64_t(id)},
                       {"A", id % 3 == 0 ? Value(Null{}) : Value(dec("1234.5678", 4))},
                       {"B", dec("-0.01", 2)},
                       {"S", id % 2 ? Value(QStringLiteral("صنف 'أ'")) : id % 5 == 0 ? Value(Null{}) : Value(longText)},
                       {"D", id % 4 == 0 ? Value(Null{}) : Value(QDate(2026, 1, id % 28 + 1))}});
        }
        // Two updates of one row: the second sees the first.
        for (int k : {5, 7})
            batch.addUpdate(QStringLiteral("T"), QStringLiteral("N = N * 10 + :K"), QStringLiteral("ID = :ID"),
                            {{"K", std::int64_t(k)}, {"ID", std::int64_t(2)}});
        for (int id = 31; id <= 35; ++id)
            batch.add(QStringLiteral("insert into T (ID, B, N) values (:ID, :B, :ID)"), {{"ID", std::int64_t(id)}, {"B", dec("3", 0)}});
        EXPECT_EQ(batch.queued(), 37 % perTrip);
        batch.flush();
        EXPECT_EQ(batch.queued(), 0);
        EXPECT_EQ(batch.trips(), perTrip == 32 ? 3 : perTrip == 4 ? 10 : 37);

        EXPECT_EQ(row(tr, 1), QStringLiteral("1234.5678|-0.01|صنف 'أ'|2026-01-02|0"));
        EXPECT_EQ(row(tr, 2), QStringLiteral("1234.5678|-0.01|") + longText + QStringLiteral("|2026-01-03|57"));
        EXPECT_EQ(row(tr, 3), QStringLiteral("null|-0.01|صنف 'أ'|2026-01-04|0"));
        EXPECT_EQ(row(tr, 4), QStringLiteral("1234.5678|-0.01|") + longText + QStringLiteral("|null|0"));
        EXPECT_EQ(row(tr, 10), QStringLiteral("1234.5678|-0.01|null|2026-01-11|0"));
        EXPECT_EQ(row(tr, 35), QStringLiteral("null|3.00|null|null|35"));
    }
}

// A statement that fails fails its trip with the engine's error, and nothing of that trip stays;
// an update that changed nothing although its row is there reports the conflict the engine should
// have raised (as Query::executeUpdate does).
TEST(Batch, AFailingStatementFailsItsTripAndAPassedOverRowIsBusy)
{
    auto c = sampleDb();
    Transaction tr(*c);
    tr.execute(QStringLiteral("insert into T (ID, N) values (1, 0)"));
    {
        Batch batch(tr, 8);
        batch.add(QStringLiteral("insert into T (ID, N) values (:ID, 1)"), {{"ID", std::int64_t(2)}});
        batch.add(QStringLiteral("insert into T (ID, N) values (:ID, 1)"), {{"ID", std::int64_t(1)}}); // taken
        try {
            batch.flush();
            FAIL() << "a duplicate key went through";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.isDuplicate()) << e.text().toStdString();
        }
        EXPECT_EQ(row(tr, 2), QStringLiteral("-"));
    }
    for (int perTrip : {1, 8}) {
        SCOPED_TRACE(perTrip);
        Batch batch(tr, perTrip);
        try {
            // A full trip goes at once.
            batch.add(BatchStatement{QStringLiteral("UPDATE T SET N = N + 1 WHERE ID = :ID AND N > 5"), QStringLiteral("T"),
                                     QStringLiteral("ID = :ID"), {{"ID", std::int64_t(1)}}});
            batch.flush();
            FAIL() << "a row that is there and was not changed passed as done";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.isBusy()) << e.text().toStdString();
        }
    }
    // A row that really is not there is no conflict.
    Batch batch(tr, 8);
    batch.addUpdate(QStringLiteral("T"), QStringLiteral("N = N + 1"), QStringLiteral("ID = :ID"), {{"ID", std::int64_t(9)}});
    EXPECT_NO_THROW(batch.flush());
}

// Prepared statements are kept for the next query of the same text; that never gets in the way:
// two open queries of one text, a table dropped after its statements were kept, a connection
// opened again.
TEST(StatementCache, KeptStatementsNeverGetInTheWay)
{
    auto c = sampleDb();
    {
        Transaction tr(*c);
        for (int id = 1; id <= 3; ++id) tr.execute(QStringLiteral("insert into T (ID, N) values (:ID, :ID)"), {{"ID", std::int64_t(id)}});
        const QString sql = QStringLiteral("select N from T where ID >= :ID order by ID");
        Query outer(tr, sql);
        outer.bind("ID", 1).execute();
        ASSERT_TRUE(outer.next());
        {
            Query inner(tr, sql); // the same text while the first is open: a statement of its own
            inner.bind("ID", 3).execute();
            ASSERT_TRUE(inner.next());
            EXPECT_EQ(inner.integer("N"), 3);
        }
        ASSERT_TRUE(outer.next());
        EXPECT_EQ(outer.integer("N"), 2);
        tr.commit();
    }
    c->reopen();
    {
        Transaction tr(*c);
        EXPECT_EQ(std::get<std::int64_t>(scalar(tr, QStringLiteral("select count(*) from T"))), 3);
        tr.commit();
    }
    c->executeImmediate(QStringLiteral("drop table T"));
    Transaction tr(*c);
    EXPECT_THROW(scalar(tr, QStringLiteral("select count(*) from T")), DbError);
}

// The block for two statements: each value a declared parameter of its own type, a name used
// twice in one statement one parameter, NULL written as such.
TEST(Batch, BlockText)
{
    const BlockText b = buildBlock({{QStringLiteral("insert into T (ID, S) values (:ID, :S)"), {}, {},
                                     {{"ID", std::int64_t(1)}, {"S", Value(Null{})}}},
                                    {QStringLiteral("update T set A = :A, B = :A where ID = :ID"), QStringLiteral("T"),
                                     QStringLiteral("ID = :ID"), {{"A", dec("1.5", 4)}, {"ID", std::int64_t(2)}}}});
    EXPECT_TRUE(b.sql.startsWith(QStringLiteral("EXECUTE BLOCK (P1 BIGINT = :P1, P2 NUMERIC(18,4) = :P2, P3 BIGINT = :P3)")))
        << b.sql.toStdString();
    EXPECT_TRUE(b.sql.contains(QStringLiteral("insert into T (ID, S) values (:P1, NULL);"))) << b.sql.toStdString();
    EXPECT_TRUE(b.sql.contains(QStringLiteral("update T set A = :P2, B = :P2 where ID = :P3;"))) << b.sql.toStdString();
    EXPECT_TRUE(b.sql.contains(QStringLiteral("SELECT 1 FROM T WHERE ID = :P3 WITH LOCK"))) << b.sql.toStdString();
    ASSERT_EQ(b.params.size(), 3u);
}
