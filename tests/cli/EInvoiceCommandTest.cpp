// kvadmin einvoice on the demo firm, which signs with a test certificate: the stored XML byte for
// byte, its hash and verification, the print refused before clearance, and sending the queue to a
// stand-in for the authority with the sender killed half way.
#include "KvadminRun.h"
#include "db/Connection.h"
#include "einvoice/Store.h"
#include "support/MockAuthority.h"
#include "support/TestDb.h"
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace kv;

namespace {

class EInvoiceCommand : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        const test::Ran r = test::runKvadmin({QStringLiteral("init"), dir_->path(), QStringLiteral("--year"), QStringLiteral("2026"),
                                              QStringLiteral("--admin-password"), QStringLiteral("1234"), QStringLiteral("--demo")});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    static test::Ran kv(QStringList args)
    {
        return test::runKvadmin(args << QStringLiteral("--data") << dir_->path());
    }
    static QList<einvoice::StoredDocument> documents()
    {
        auto main = db::Connection::open({QString(), dir_->path() + QStringLiteral("/MAIN.FDB"), QString(), QString()});
        db::Transaction tr(*main);
        auto docs = einvoice::listDocuments(tr, false);
        tr.commit();
        return docs;
    }
    static std::optional<einvoice::Unit> unit()
    {
        auto main = db::Connection::open({QString(), dir_->path() + QStringLiteral("/MAIN.FDB"), QString(), QString()});
        return einvoice::loadUnit(*main);
    }
    static inline QTemporaryDir* dir_ = nullptr;
};

} // namespace

TEST_F(EInvoiceCommand, TheStoredXmlIsHandedOutAsItIsAndVerifies)
{
    const QList<einvoice::StoredDocument> docs = documents();
    ASSERT_FALSE(docs.isEmpty());
    const einvoice::StoredDocument& d = docs.first();
    const QString file = dir_->filePath(QStringLiteral("doc.xml"));
    test::Ran r = kv({QStringLiteral("einvoice"), QStringLiteral("xml"), d.kind, QString::number(d.number), QStringLiteral("--out"), file});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    EXPECT_EQ(bytes, d.xml);

    r = test::runKvadmin({QStringLiteral("einvoice"), QStringLiteral("hash"), file});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.trimmed(), d.hash);
    r = test::runKvadmin({QStringLiteral("einvoice"), QStringLiteral("verify"), file});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();

    // One changed amount: the hash no longer matches its digest, and the verification says so.
    QByteArray changed = bytes;
    const qsizetype at = changed.indexOf("<cbc:PayableAmount");
    ASSERT_GT(at, 0);
    const qsizetype digit = changed.indexOf('>', at) + 1;
    changed[digit] = changed[digit] == '9' ? '8' : char(changed[digit] + 1);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(changed);
    f.close();
    r = test::runKvadmin({QStringLiteral("einvoice"), QStringLiteral("verify"), file});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("invoice hash"))) << r.err.toStdString();

    r = kv({QStringLiteral("einvoice"), QStringLiteral("status")});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.startsWith(QLatin1String("unit Demo-Unit, developer, signing"))) << r.out.toStdString();
}

// A standard (B2B) invoice is handed over only after clearance: its print is refused until then.
TEST_F(EInvoiceCommand, AStandardInvoiceIsNotPrintedBeforeClearance)
{
    int standard = 0;
    for (const einvoice::StoredDocument& d : documents())
        if (!d.simplified && d.kind == QLatin1String("sales") && d.status == einvoice::state::pending) standard = d.number;
    if (standard == 0) GTEST_SKIP() << "every standard invoice was sent already";
    const test::Ran r = kv({QStringLiteral("print"), QStringLiteral("sales-invoice"), QString::number(standard),
                            QStringLiteral("--pdf"), dir_->filePath(QStringLiteral("p.pdf"))});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("لم تعتمد الهيئة"))) << r.err.toStdString();
}

// The sender killed while the authority has not answered yet leaves the document pending; the next
// run sends it again (the authority answers that it has it) and everything else once.
TEST_F(EInvoiceCommand, ASenderKilledHalfWayLeavesTheQueueConsistent)
{
    const std::optional<einvoice::Unit> u = unit();
    ASSERT_TRUE(u);
    test::MockAuthority mock(u->token, u->secret);
    mock.script({test::MockAnswer{200, {}, true}}); // never answers
    QProcess p;
    p.start(QStringLiteral(KVADMIN_PATH), {QStringLiteral("einvoice"), QStringLiteral("send"), QStringLiteral("--endpoint"), mock.url(),
                                           QStringLiteral("--data"), dir_->path()});
    QElapsedTimer t;
    t.start();
    while (mock.requests().isEmpty() && t.elapsed() < 30000)
        QThread::msleep(20);
    ASSERT_EQ(mock.requests().size(), 1);
    p.kill(); // SIGKILL
    ASSERT_TRUE(p.waitForFinished(10000));
    const QString first = mock.requests().first().uuid;

    QList<einvoice::StoredDocument> docs = documents();
    for (const einvoice::StoredDocument& d : docs) {
        EXPECT_EQ(d.status, einvoice::state::pending) << d.kind.toStdString() << ' ' << d.number;
        EXPECT_EQ(d.tries, 0);
    }

    mock.script({test::MockAnswer{409, QByteArrayLiteral("{}")}, test::MockAnswer{200, QByteArrayLiteral("@cleared")}});
    const test::Ran r = kv({QStringLiteral("einvoice"), QStringLiteral("send"), QStringLiteral("--endpoint"), mock.url()});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.count(QLatin1Char('\n')), docs.size());
    const QList<test::MockRequest> all = mock.requests();
    ASSERT_EQ(all.size(), docs.size() + 1);
    EXPECT_EQ(all[1].uuid, first); // sent again, and answered as a duplicate
    QSet<QString> uuids;
    for (const test::MockRequest& q : all.mid(1))
        uuids.insert(q.uuid);
    EXPECT_EQ(uuids.size(), docs.size()); // nothing else twice
    EXPECT_TRUE(mock.problems().isEmpty()) << mock.problems().join(QLatin1Char('\n')).toStdString();
    for (const einvoice::StoredDocument& d : documents()) {
        EXPECT_EQ(d.status, d.simplified ? einvoice::state::reported : einvoice::state::cleared);
        if (!d.simplified) EXPECT_EQ(d.clearedXml, d.xml); // the stand-in clears it unchanged
    }
    // Nothing is left to send.
    EXPECT_EQ(kv({QStringLiteral("einvoice"), QStringLiteral("send"), QStringLiteral("--endpoint"), mock.url()}).out, QString());
    EXPECT_EQ(mock.requests().size(), all.size());
}
