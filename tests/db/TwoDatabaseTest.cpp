// One transaction over two databases: both commit, or, when either database refuses at commit
// (its prepare), neither keeps anything. On the embedded engine always, and on the private server
// when the test run started one.
#include "support/TestDb.h"
#include "db/Connection.h"
#include <gtest/gtest.h>

using namespace kv::db;

namespace {

struct Pair {
    std::unique_ptr<Connection> one, two;
    QString label;
};

// A table T in each database, and in each a commit trigger that refuses when the transaction asked it to.
void prepare(Connection& c) {
    c.executeImmediate(QStringLiteral("create table T (ID integer not null primary key, S varchar(20))"));
    c.executeImmediate(QStringLiteral("create exception E_REFUSED 'refused at commit'"));
    c.executeImmediate(QStringLiteral("create trigger T_REFUSE on transaction commit as begin"
                                      " if (rdb$get_context('USER_TRANSACTION', 'REFUSE') = '1') then exception E_REFUSED; end"));
}

std::vector<Pair> pairs() {
    std::vector<Pair> out;
    Pair embedded{kv::test::makeDatabase(QString()), kv::test::makeDatabase(QString()), QStringLiteral("embedded")};
    prepare(*embedded.one);
    prepare(*embedded.two);
    out.push_back(std::move(embedded));
    if (auto s = kv::test::server()) {
        Pair remote;
        remote.one = Connection::open({s->host, kv::test::makeServerDatabase(*s, QString()), {}, {}});
        remote.two = Connection::open({s->host, kv::test::makeServerDatabase(*s, QString()), {}, {}});
        remote.label = QStringLiteral("server");
        prepare(*remote.one);
        prepare(*remote.two);
        out.push_back(std::move(remote));
    }
    return out;
}

int rows(Connection& c) {
    Transaction tr(c);
    return int(std::get<std::int64_t>(scalar(tr, QStringLiteral("select count(*) from T"))));
}

void refuseAtCommit(Transaction& tr) {
    scalar(tr, QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'REFUSE', '1') from rdb$database"));
}

} // namespace

TEST(TwoDatabases, BothCommitOrNeither) {
    for (Pair& p : pairs()) {
        SCOPED_TRACE(p.label.toStdString());
        int id = 0;
        {   // Committed: both rows are there.
            Transaction tr(*p.one, *p.two);
            EXPECT_TRUE(tr.spansTwoDatabases());
            tr.execute(QStringLiteral("insert into T (ID, S) values (:I, 'one')"), {{"I", std::int64_t(++id)}});
            tr.partner().execute(QStringLiteral("insert into T (ID, S) values (:I, 'two')"), {{"I", std::int64_t(id)}});
            EXPECT_THROW(tr.partner().commit(), std::logic_error);
            tr.commit();
            EXPECT_FALSE(tr.partner().isActive());
        }
        EXPECT_EQ(rows(*p.one), 1);
        EXPECT_EQ(rows(*p.two), 1);

        // Either database refusing at its prepare, the other having written too: neither keeps its row.
        for (bool second : {false, true}) {
            SCOPED_TRACE(second ? "the second refuses" : "the first refuses");
            Transaction tr(*p.one, *p.two);
            tr.execute(QStringLiteral("insert into T (ID, S) values (:I, 'one')"), {{"I", std::int64_t(++id)}});
            tr.partner().execute(QStringLiteral("insert into T (ID, S) values (:I, 'two')"), {{"I", std::int64_t(id)}});
            refuseAtCommit(second ? tr.partner() : tr);
            EXPECT_THROW(tr.commit(), DbError);
            EXPECT_TRUE(tr.isActive());
            tr.rollback();
            EXPECT_EQ(rows(*p.one), 1);
            EXPECT_EQ(rows(*p.two), 1);
        }

        {   // Abandoned: the destructor rolls both back.
            Transaction tr(*p.one, *p.two);
            tr.execute(QStringLiteral("insert into T (ID, S) values (99, 'one')"));
            tr.partner().execute(QStringLiteral("insert into T (ID, S) values (99, 'two')"));
        }
        EXPECT_EQ(rows(*p.one), 1);
        EXPECT_EQ(rows(*p.two), 1);

        // A one-database transaction has no partner.
        Transaction single(*p.one);
        EXPECT_FALSE(single.spansTwoDatabases());
        EXPECT_THROW(single.partner(), std::logic_error);
    }
}
