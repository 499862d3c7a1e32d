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
#include "support/ServerFirm.h"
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
    QString error;
    if (!test::startWorkstation(s, args[1], args[2], &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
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
