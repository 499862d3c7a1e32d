// A server that goes away under a running invoice: the save reports a lost connection (never the
// busy message), writes nothing, keeps the invoice, and saves it once the server is back and the
// session has reconnected both databases in place.
#include "DocumentsFixture.h"

#include "admin/DataFolder.h"
#include "core/Startup.h"
#include "documents/SalesInvoice.h"
#include "documents/Workflow.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kv;

namespace {

const QString script = QStringLiteral(KV_FIXTURES_DIR "/../../scripts/fbserver.sh");

bool serverScript(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("bash"), QStringList{script} + args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

int freePort()
{
    for (int port = 3260; port < 3360; ++port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        if (free) return port;
    }
    return 0;
}

} // namespace

TEST(ConnectionLoss, ASaveAfterTheServerRestartedIsNotBusyAndWorksOnceReconnected)
{
    // Needs the server binary that test.sh's private server uses; a server of our own is stopped.
    if (!test::server()) GTEST_SKIP() << "no private server (KV_TEST_FB_SERVER, KV_TEST_FB_DIR)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const int port = freePort();
    ASSERT_NE(port, 0);
    const QString fb = dir.path() + QStringLiteral("/fb");
    ASSERT_TRUE(serverScript({QStringLiteral("start"), fb, QString::number(port)}));
    struct Stop {
        QString fb;
        ~Stop() {
            db::clearProcessLogin();
            serverScript({QStringLiteral("stop"), fb});
        }
    } stop{fb};
    const QString host = QStringLiteral("127.0.0.1/%1").arg(port);
    // This server's SYSDBA, for every connection of the test; it keeps its password across restarts.
    QFile passwordFile(fb + QStringLiteral("/sysdba.password"));
    ASSERT_TRUE(passwordFile.open(QIODevice::ReadOnly));
    db::setProcessLogin({QStringLiteral("SYSDBA"), QString::fromUtf8(passwordFile.readAll()).trimmed()});

    admin::InitOptions o;
    o.server = host;
    o.dir = fb + QStringLiteral("/data/firm");
    QDir().mkpath(o.dir);
    o.year = QStringLiteral("2026");
    o.adminPassword = QStringLiteral("1234");
    o.demo = true;
    const admin::InitResult init = admin::createDataFolder(o);
    ASSERT_TRUE(init.ok) << init.error.toStdString();

    core::Session s;
    s.mServer = host;
    s.mIBMain = init.acDbLines.value(1);
    s.mIBPath = init.acDbLines.value(2);
    core::Startup st(s);
    ASSERT_FALSE(st.openDatabases());
    ASSERT_FALSE(st.finish());
    test::useSalesTestSettings(s);

    documents::SalesInvoice inv(s);
    inv.header.TRDATE = QDate(2026, 3, 15);
    ASSERT_TRUE(inv.selectCustomer(QStringLiteral("120005")).ok);
    documents::SalesLine l;
    l.ITEMNO = QStringLiteral("10002");
    l.QTYSOLD = test::qty("2");
    ASSERT_TRUE(inv.postLine(0, l, {}).ok);

    // The server restarts while the invoice is typed.
    ASSERT_TRUE(serverScript({QStringLiteral("stop"), fb}));
    ASSERT_TRUE(serverScript({QStringLiteral("start"), fb, QString::number(port)}));

    documents::SaveOptions fast;
    fast.minPauseMs = fast.maxPauseMs = 0;
    {
        documents::SalesInvoiceWriter w(s, inv);
        try {
            const documents::SaveResult r = documents::saveDocument(s, documents::salesInvoiceKind(), w, fast);
            ADD_FAILURE() << "a save over a dead connection answered " << int(r.status) << " "
                          << r.message.toStdString();
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.isConnectionLost()) << e.text().toStdString();
            EXPECT_FALSE(e.isBusy());
        }
    }
    ASSERT_EQ(inv.lines.size(), 1); // the entry is still there

    db::Connection* const year = s.MainDB.get();
    s.reconnect();
    EXPECT_EQ(s.MainDB.get(), year); // reopened in place: references stay valid
    documents::SalesInvoiceWriter w(s, inv);
    const documents::SaveResult r = documents::saveDocument(s, documents::salesInvoiceKind(), w, fast);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(test::scalarText(*s.MainDB, QStringLiteral("select count(*) from TRANS3D where INVSEL = %1").arg(r.number)),
              QStringLiteral("1"));
    EXPECT_EQ(test::scalarText(*s.FirmDB, QStringLiteral("select count(*) from YEARS")), QStringLiteral("1"));

    // While the server is away, reopening fails as a lost connection too, and the next try works.
    ASSERT_TRUE(serverScript({QStringLiteral("stop"), fb}));
    try {
        s.reconnect();
        ADD_FAILURE() << "reconnected to a stopped server";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.isConnectionLost()) << e.text().toStdString();
    }
    try {
        db::Transaction tr(*s.MainDB); // the closed connection reports itself lost
        ADD_FAILURE() << "a transaction on a closed connection";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.isConnectionLost()) << e.text().toStdString();
    }
    ASSERT_TRUE(serverScript({QStringLiteral("start"), fb, QString::number(port)}));
    s.reconnect();
    EXPECT_EQ(test::scalarText(*s.MainDB, QStringLiteral("select count(*) from TRANS3 where INVSEL = %1").arg(r.number)),
              QStringLiteral("1"));
}
