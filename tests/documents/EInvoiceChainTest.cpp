// Workstations saving signed invoices and returns at once on the private server: one chain for the
// firm, gap-free, each link naming the previous document's hash, every stored document verifying,
// and every document saved exactly once in it.
#include "support/ServerFirm.h"
#include "support/TestDb.h"
#include "core/Session.h"
#include "db/Connection.h"
#include "einvoice/Document.h"
#include "einvoice/Hash.h"
#include "einvoice/Onboarding.h"
#include "einvoice/Signer.h"
#include "einvoice/Store.h"
#include <QDateTime>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>
#include <set>

using namespace kv;

namespace {

// Starts the invoice client program at KV_INVOICE_CLIENT_PATH without waiting for it, so that
// several clients run at once; each returned process must later go through finish.
std::unique_ptr<QProcess> startClient(const QStringList& args)
{
    auto p = std::make_unique<QProcess>();
    p->setProgram(QStringLiteral(KV_INVOICE_CLIENT_PATH));
    p->setArguments(args);
    p->start();
    return p;
}

QStringList finish(QProcess& p)
{
    // Waits up to 110 seconds, expects exit code 0 with the client's standard error as the failure
    // text, and returns the non-empty trimmed lines of standard output, which the test counts as
    // saved documents.
    EXPECT_TRUE(p.waitForFinished(110000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QStringList out;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty()) out << QString::fromLatin1(line.trimmed());
    return out;
}

} // namespace

TEST(EInvoiceChain, WorkstationsSavingAtOnceKeepOneUnbrokenChain)
{
    const auto srv = test::server();
    if (!srv) GTEST_SKIP() << "no private server (KV_TEST_FB_SERVER, KV_TEST_FB_DIR)";
    const auto firm = test::serverFirm(*srv);
    ASSERT_TRUE(firm);
    core::Session& s = *firm->s;
    einvoice::SetupOptions o;
    o.unitName = QStringLiteral("Chain-Unit");
    o.serial = QStringLiteral("C-1");
    ASSERT_TRUE(einvoice::setupUnit(s, o).ok);
    ASSERT_TRUE(einvoice::useTestCertificate(s).ok);

    const QString customer = QStringLiteral("120004");
    const QStringList items{QStringLiteral("10001"), QStringLiteral("11002"), QStringLiteral("12003")};
    {
        db::Transaction tr(*s.MainDB);
        tr.execute(QStringLiteral("update ACCT set CRLIMIT2 = 0, ISACTIVE = 0, TAXCODE = NULL where ACCTNO = '%1'").arg(customer));
        tr.commit();
    }
    // The highest INVSEL before any client runs (0 on an empty table), so the count at the end
    // takes in only invoices saved during this test.
    const int before = test::scalarText(*s.MainDB, QStringLiteral("select coalesce(max(INVSEL), 0) from TRANS3")).toInt();

    // Invoices to return from, saved first.
    auto base = startClient(QStringList{srv->host, firm->mainDb, customer, QStringLiteral("6")} + items);
    // Six lines are expected, and each one becomes the invoice argument of one return client
    // below.
    const QStringList toReturn = finish(*base);
    ASSERT_EQ(toReturn.size(), 6);

    // Two workstations selling and six returning, all at once.
    const qint64 at = QDateTime::currentMSecsSinceEpoch() + 1500;
    std::vector<std::unique_ptr<QProcess>> clients;
    for (int c = 0; c < 2; ++c)
        clients.push_back(startClient(QStringList{srv->host, firm->mainDb, customer, QStringLiteral("12")} + items));
    for (const QString& inv : toReturn)
        clients.push_back(startClient({QStringLiteral("--return"), srv->host, firm->mainDb, inv, QStringLiteral("1"),
                                       QStringLiteral("1"), QString::number(at)}));
    int invoices = 0, returns = 0;
    // Clients 0 and 1 are the sellers and every later index is a return client, so the index
    // decides which total gets the lines; the test expects 2 × 12 = 24 invoices and one return per
    // client.
    for (size_t c = 0; c < clients.size(); ++c) {
        const int saved = int(finish(*clients[c]).size());
        (c < 2 ? invoices : returns) += saved;
    }
    EXPECT_EQ(invoices, 24);
    EXPECT_EQ(returns, 6);

    db::Transaction tr(*s.FirmDB);
    const QList<einvoice::StoredDocument> docs = einvoice::listDocuments(tr, false);
    tr.commit();
    // The chain must hold exactly the 6 base invoices plus everything the clients reported, so any
    // document signed twice or lost breaks this count.
    ASSERT_EQ(docs.size(), 6 + invoices + returns);
    // The walk starts from the genesis hash. Each document must carry ICV i + 1, name the previous
    // hash as its PIH, verify, repeat its ICV inside the XML and be the first of its kind and
    // number.
    QString previous = einvoice::genesisHash();
    std::set<std::pair<QString, int>> seen;
    for (int i = 0; i < docs.size(); ++i) {
        SCOPED_TRACE(i);
        const einvoice::StoredDocument& d = docs[i];
        EXPECT_EQ(d.icv, i + 1);
        EXPECT_EQ(d.pih, previous);
        EXPECT_TRUE(einvoice::verify(d.xml).isEmpty()) << einvoice::verify(d.xml).join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(QString::number(d.icv), einvoice::xpathTexts(d.xml, "//cac:AdditionalDocumentReference[cbc:ID='ICV']/cbc:UUID").value(0));
        EXPECT_TRUE(seen.insert({d.kind, d.number}).second) << "signed twice: " << d.kind.toStdString() << ' ' << d.number;
        previous = d.hash;
    }
    // Every document saved by the workstations is in the chain, and nothing else is.
    EXPECT_EQ(test::scalarText(*s.MainDB, QStringLiteral("select count(*) from TRANS3 where INVSEL > %1").arg(before)).toInt(),
              6 + invoices);
    EXPECT_EQ(int(std::count_if(docs.begin(), docs.end(), [](const auto& d) { return d.kind == QLatin1String("sales"); })), 6 + invoices);
    // The unit's stored counter must equal the number of documents, meaning it stands on the last
    // link.
    EXPECT_EQ(test::scalarText(*s.FirmDB, QStringLiteral("select ICV from EINVUNIT")).toInt(), docs.size());
    std::printf("[ chain ] %lld documents from %zu workstations, ICV 1..%lld without a gap\n", qlonglong(docs.size()),
                clients.size() + 1, qlonglong(docs.size()));
}
