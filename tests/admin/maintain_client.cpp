// A workstation running the maintenance that stops half way: it connects to a data folder on a
// server, runs every step, and when the item totals are rebuilt (inside the run's transaction,
// nothing committed yet) prints "stock" and waits a minute before going on, so that the test can
// kill it there.
//
//   kv_maintain_client SERVER MAINDB
//
// Exit status: 0 the run finished, 1 bad arguments or no connection, 2 the run failed.
#include "admin/Maintenance.h"
#include "core/Session.h"
#include "core/Startup.h"
#include "db/Error.h"
#include <QCoreApplication>
#include <QThread>
#include <cstdio>

using namespace kv;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: kv_maintain_client SERVER MAINDB\n");
        return 1;
    }
    core::Session s;
    s.mServer = args[1];
    s.mIBMain = args[2];
    s.mIBPath = args[2].left(args[2].lastIndexOf(QLatin1Char('/')));
    core::Startup st(s);
    if (auto e = st.openDatabases()) {
        std::fprintf(stderr, "%s\n", qPrintable(e->message));
        return 1;
    }
    if (auto e = st.finish()) {
        std::fprintf(stderr, "%s\n", qPrintable(e->message));
        return 1;
    }
    try {
        admin::MaintenanceOptions o;
        o.costs = true;
        admin::runMaintenance(s, o, [](const admin::MaintenanceStep& done) {
            if (done.key != QLatin1String("stock")) return;
            std::printf("stock\n");
            std::fflush(stdout);
            QThread::sleep(60);
        });
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 2;
    }
    return 0;
}
