#pragma once
// Running the kvadmin program as an administrator's script does: arguments, standard input a
// closed pipe, and what it wrote to standard output and standard error.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace kv::test {

struct Ran {
    int status = -1; // the exit status; -1 when it crashed or did not end
    QString out, err;
};

inline Ran runKvadmin(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                      const std::function<void(QProcess&)>& prepare = {})
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (prepare) prepare(p);
    p.start(QStringLiteral(KVADMIN_PATH), args);
    p.closeWriteChannel(); // stdin is a pipe, never a terminal
    EXPECT_TRUE(p.waitForFinished(120000)) << "kvadmin " << args.join(QLatin1Char(' ')).toStdString();
    Ran r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace kv::test
