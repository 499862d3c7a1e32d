// A workstation opening the next year that stops half way: it connects to a data folder on a
// server, opens the year, and when the run reports STEP prints it and waits a minute before going
// on, so that the test can kill it there.
//
//   kv_newyear_client SERVER MAINDB STEP
//
// Exit status: 0 the year was opened, 1 bad arguments or no connection, 2 the run failed.
#include "admin/NewYear.h"
#include "core/Session.h"
#include "support/ServerFirm.h"
#include <QCoreApplication>
#include <QThread>
#include <cstdio>

using namespace kv;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: kv_newyear_client SERVER MAINDB STEP\n");
        return 1;
    }
    core::Session s;
    QString error;
    if (!test::startWorkstation(s, args[1], args[2], &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString stopAt = args[3];
    const admin::NewYearResult r = admin::openNewYear(s, {}, [&](const QString& step, int) {
        if (step != stopAt) return;
        std::printf("%s\n", qPrintable(step));
        std::fflush(stdout);
        QThread::sleep(60);
    });
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(r.message));
        return 2;
    }
    return 0;
}
