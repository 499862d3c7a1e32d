// kvadmin: administration commands over the data folders (see kvadmin --help).
#include "cli/Commands.h"
#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    // Printing paints with fonts, which needs a QGuiApplication (offscreen: no display needed);
    // so may a report, written as a PDF file.
    const bool printing = argc > 1 && (std::strcmp(argv[1], "print") == 0 || std::strcmp(argv[1], "report") == 0);
    if (printing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app =
        printing ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    kv::cli::Io io{out, err};
    int status = kv::cli::run(app->arguments().mid(1), io);
    // What a command printed is part of its work: a listing cut short is no success.
    if (const QString why = kv::cli::flushOutput(out); !why.isEmpty() && status == 0) {
        err << "kvadmin: cannot write the standard output: " << why << '\n';
        status = 1;
    }
    err.flush();
    return status;
}
