// The schema upgrade over a database made from the older year fixture: the item search's table
// and the items' monthly figures are created, filled from the items and lines the year already
// has, and kept by their triggers afterwards.
#include "support/TestDb.h"
#include "core/SchemaUpgrade.h"
#include "db/Script.h"
#include <QFile>
#include <gtest/gtest.h>

using namespace kv;

namespace {

void run(db::Connection& c, std::initializer_list<const char*> statements) {
    db::Transaction tr(c);
    for (const char* s : statements) tr.execute(QString::fromUtf8(s));
    tr.commit();
}

qint64 count(db::Connection& c, const char* sql) {
    db::Transaction tr(c);
    return std::get<std::int64_t>(db::scalar(tr, QString::fromLatin1(sql)));
}

// ITEMSRCH as "ITEMNO|DESCR" lines in number order.
QStringList searchRows(db::Connection& c) {
    db::Transaction tr(c);
    db::Query q(tr, QStringLiteral("SELECT ITEMNO, DESCR FROM ITEMSRCH ORDER BY ITEMNO"));
    q.execute();
    QStringList out;
    while (q.next()) out << q.text(QStringLiteral("ITEMNO")) + u'|' + q.text(QStringLiteral("DESCR"));
    return out;
}

// ITEMMON's rows of item 1 as "MONTH1|QIN|VIN|QSOLD|NSOLD|SAMOUNT|SCOST" lines in month order.
QStringList monthRows(db::Connection& c) {
    db::Transaction tr(c);
    db::Query q(tr, QStringLiteral("SELECT MONTH1 || '|' || QIN || '|' || VIN || '|' || QSOLD || '|' || NSOLD || '|' || SAMOUNT || '|' || SCOST AS R "
                                   "FROM ITEMMON WHERE ITEMNO = '1' ORDER BY MONTH1"));
    q.execute();
    QStringList out;
    while (q.next()) out << q.text(QStringLiteral("R"));
    return out;
}

} // namespace

TEST(SchemaUpgrade, GivesAnOlderYearTheItemSearchTableFilledFromItsItems) {
    QFile fixture(QStringLiteral(KV_FIXTURES_DIR "/year_old.sql"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    auto c = test::makeDatabase(QString());
    db::runScript(*c, QString::fromUtf8(fixture.readAll()));
    ASSERT_EQ(count(*c, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'ITEMSRCH'"), 0);
    run(*c, {"INSERT INTO STOCK (ITEMNO, DESCR) VALUES ('1', 'Pen blue')",
             "INSERT INTO STOCK (ITEMNO, DESCR) VALUES ('2', 'قلم')",
             "INSERT INTO RECPT (RVNO, CR) VALUES (41, 10)", "INSERT INTO RECPT (RVNO, CR) VALUES (7, 10)",
             // Lines of two months, and the opening stock, which the monthly figures leave out.
             "INSERT INTO TRANS1D (INVIN, LNO, TRDATE, ITEMNO, QTYIN, QIN, UCOST) VALUES (1, 1, '2026-01-01', '1', 5, 5, 2)",
             "INSERT INTO TRANS1D (INVIN, LNO, TRDATE, ITEMNO, QTYIN, QIN, UCOST) VALUES (7, 1, '2026-02-03', '1', 4, 4, 2.5)",
             "INSERT INTO TRANS3D (INVSEL, LNO, TRDATE, ITEMNO, UINDEX, QTYSOLD, QSOLD, AMOUNT, UCOST) VALUES (1, 1, '2026-02-10', '1', 2, 1, 1, 7, 2.5)",
             "INSERT INTO TRANS3D (INVSEL, LNO, TRDATE, ITEMNO, UINDEX, QTYSOLD, QSOLD, AMOUNT, UCOST) VALUES (2, 1, '2026-03-01', '1', 2, 2, 2, 14, 2.5)"});

    core::upgradeYearDatabase(*c);
    const QStringList filled = {"1|Pen blue", "2|قلم"};
    EXPECT_EQ(searchRows(*c), filled);
    EXPECT_EQ(count(*c, "SELECT COUNT(*) FROM ITEMSRCH WHERE SRCH = CAST('PEN BLUE' AS VARCHAR(160) CHARACTER SET OCTETS)"), 1);
    EXPECT_EQ(count(*c, "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_ITEMSRCH_DESCR'"), 1);
    // The document numbers gain their descending indexes (one per header table), and the
    // sales invoice date its own.
    EXPECT_EQ(count(*c, "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME STARTING WITH 'IXD_'"
                        " AND RDB$INDEX_TYPE = 1"), 8);

    // Receipts and payments are numbered at save time from now on, after the numbers on file.
    EXPECT_EQ(count(*c, "SELECT GEN_ID(RVNO_GEN, 0) FROM RDB$DATABASE"), 41);
    EXPECT_EQ(count(*c, "SELECT GEN_ID(PVNO_GEN, 0) FROM RDB$DATABASE"), 0);
    EXPECT_EQ(count(*c, "EXECUTE PROCEDURE SPRECPT"), 41);
    EXPECT_EQ(count(*c, "EXECUTE PROCEDURE SPPAID"), 0);
    // And the notices have their table and numbers.
    EXPECT_EQ(count(*c, "SELECT COUNT(*) FROM NOTICE"), 0);
    EXPECT_EQ(count(*c, "EXECUTE PROCEDURE SPNOTICE"), 0);

    // Purchase lines are numbered beyond a SMALLINT (the opening stock has a line per item).
    run(*c, {"INSERT INTO TRANS1D (INVIN, LNO) VALUES (1, 50000)"});
    EXPECT_EQ(count(*c, "SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = 'PK_TRANS1D'"), 1);
    // Lines written from now on are numbered in the order they reach the items; those there were
    // keep none. Purchase lines keep their typed cost.
    run(*c, {"INSERT INTO TRANS3D (INVSEL, LNO, UINDEX) VALUES (3, 1, 2)"});
    EXPECT_EQ(count(*c, "SELECT COUNT(*) FROM TRANS1D WHERE STKSEQ IS NULL AND FCOST IS NULL"), 2);
    EXPECT_EQ(count(*c, "SELECT MAX(STKSEQ) - MIN(STKSEQ) FROM (SELECT STKSEQ FROM TRANS1D WHERE LNO = 50000 "
                        "UNION ALL SELECT STKSEQ FROM TRANS3D WHERE INVSEL = 3)"), 1);
    EXPECT_EQ(count(*c, "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE TRIM(RDB$TRIGGER_NAME) LIKE 'TRANS_D!_STKSEQ' ESCAPE '!'"), 4);

    // The items' monthly and yearly figures are filled from the lines there are.
    const QStringList months = {"2026-02-01|4.0000|10.0000|1.0000|1|7.00|2.500000", "2026-03-01|0.0000|0.0000|2.0000|1|14.00|5.000000"};
    EXPECT_EQ(monthRows(*c), months);
    EXPECT_EQ(test::scalarText(*c, QStringLiteral("SELECT QIN || '|' || QSOLD || '|' || NSOLD FROM ITEMYEAR WHERE ITEMNO = '1'")),
              QStringLiteral("4.0000|3.0000|2"));
    EXPECT_EQ(count(*c, "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_ITEMMON_MONTH1'"), 1);

    core::upgradeYearDatabase(*c); // a second run changes nothing
    EXPECT_EQ(searchRows(*c), filled);
    EXPECT_EQ(monthRows(*c), months);
    EXPECT_EQ(count(*c, "SELECT GEN_ID(RVNO_GEN, 0) FROM RDB$DATABASE"), 42);

    // The triggers keep the tables from now on.
    run(*c, {"INSERT INTO STOCK (ITEMNO, DESCR) VALUES ('3', 'Ink')", "DELETE FROM STOCK WHERE ITEMNO = '1'"});
    EXPECT_EQ(searchRows(*c), (QStringList{"2|قلم", "3|Ink"}));
    run(*c, {"DELETE FROM TRANS3D WHERE INVSEL = 2"});
    EXPECT_EQ(monthRows(*c), (QStringList{months[0], "2026-03-01|0.0000|0.0000|0.0000|0|0.00|0.000000"}));
}
