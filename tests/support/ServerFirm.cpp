/*
 * Creates demo firms on the private server and runs a workstation's start-up against them, both
 * through core::Startup's openDatabases and finish, where either call returning a value means
 * failure.
 */
#include "support/ServerFirm.h"
#include "admin/DataFolder.h"
#include "core/Startup.h"
#include <QDir>
#include <QUuid>

namespace kv::test {

std::unique_ptr<ServerFirm> serverFirm(const Server& srv, const QString& year)
{
    admin::InitOptions o;
    o.server = srv.host;
    // A random 10-character suffix keeps the firms of separate tests apart.
    o.dir = srv.dir + QStringLiteral("/inv") + QUuid::createUuid().toString(QUuid::Id128).left(10);
    QDir().mkpath(o.dir); // the server runs on this machine: its folder is ours too
    o.year = year;
    o.adminPassword = QStringLiteral("1234");
    o.demo = true;
    const admin::InitResult init = admin::createDataFolder(o);
    if (!init.ok) return nullptr;
    auto f = std::make_unique<ServerFirm>();
    f->mainDb = init.acDbLines.value(1);
    f->s->mServer = srv.host;
    f->s->mIBMain = f->mainDb;
    f->s->mIBPath = init.acDbLines.value(2);
    core::Startup st(*f->s);
    if (st.openDatabases() || st.finish()) return nullptr;
    return f;
}

bool startWorkstation(core::Session& s, const QString& server, const QString& mainDb, QString* error)
{
    s.mServer = server;
    s.mIBMain = mainDb;
    // The data path is the folder of mainDb, cut at its last slash or backslash: "C:\kv\MAIN.FDB"
    // gives "C:\kv".
    s.mIBPath = mainDb.left(std::max(mainDb.lastIndexOf(QLatin1Char('/')), mainDb.lastIndexOf(QLatin1Char('\\'))));
    core::Startup st(s);
    auto e = st.openDatabases();
    if (!e) e = st.finish();
    if (e && error) *error = e->message;
    return !e;
}

} // namespace kv::test
