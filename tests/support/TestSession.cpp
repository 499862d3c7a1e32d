// Data folders and sessions for tests (kept apart so db-only tests need no area library).
#include "TestDb.h"
#include "admin/DataFolder.h"
#include "core/Startup.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <gtest/gtest.h>

namespace kv::test {

QString DataFolder::mainDb() const { return dir + QStringLiteral("/MAIN.FDB"); }
QString DataFolder::yearDb() const { return dir + QStringLiteral("/AC") + year + QStringLiteral(".FDB"); }

namespace {

// The databases of a new folder, made once per test run (the temporary folder test.sh gives each
// run) and test program (its build), then copied for every test: the same files a creation would
// make, in a fraction of its time. Several test programs run at once: the first one makes a
// folder, under a lock, and the others wait for it.
QString cachedFolder(const QString& year, bool demo)
{
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    const QFileInfo self(exe.symLinkTarget());
    const QString key = QStringLiteral("%1-%2-%3-%4-%5")
                            .arg(self.fileName(), year, demo ? QStringLiteral("demo") : QStringLiteral("empty"))
                            .arg(self.size())
                            .arg(self.lastModified().toMSecsSinceEpoch());
    const QString root = QDir::tempPath() + QStringLiteral("/kv-fixtures");
    const QString dir = root + QLatin1Char('/') + key;
    if (QFileInfo::exists(dir + QStringLiteral("/complete"))) return dir;
    QDir().mkpath(root);
    QLockFile lock(dir + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.lock()) return {};
    if (QFileInfo::exists(dir + QStringLiteral("/complete"))) return dir;
    QDir(dir).removeRecursively();
    admin::InitOptions o;
    o.dir = dir;
    o.year = year;
    o.adminPassword = QStringLiteral("1234");
    o.demo = demo;
    const admin::InitResult r = admin::createDataFolder(o);
    if (!r.ok) {
        ADD_FAILURE() << r.error.toStdString();
        return {};
    }
    QFile done(dir + QStringLiteral("/complete"));
    done.open(QIODevice::WriteOnly);
    return dir;
}

} // namespace

DataFolder makeDataFolder(const QString& year, bool demo) {
    DataFolder f{freshDir(QStringLiteral("data")), year};
    const QString cache = cachedFolder(year, demo);
    if (!cache.isEmpty()) {
        bool copied = true;
        for (const QString& name : QDir(cache).entryList({QStringLiteral("*.FDB")}, QDir::Files))
            copied = QFile::copy(cache + QLatin1Char('/') + name, f.dir + QLatin1Char('/') + name) && copied;
        if (copied) return f;
        for (const QString& name : QDir(f.dir).entryList(QDir::Files)) QFile::remove(f.dir + QLatin1Char('/') + name);
    }
    admin::InitOptions o;
    o.dir = f.dir;
    o.year = year;
    o.adminPassword = QStringLiteral("1234");
    o.demo = demo;
    const admin::InitResult r = admin::createDataFolder(o);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    return f;
}

std::unique_ptr<core::Session> openSession(const DataFolder& f) {
    auto s = std::make_unique<core::Session>();
    s->mIBMain = f.mainDb();
    s->mIBPath = f.dir;
    core::Startup st(*s);
    if (auto e = st.openDatabases()) ADD_FAILURE() << e->message.toStdString();
    else if (auto e2 = st.finish()) ADD_FAILURE() << e2->message.toStdString();
    s->msg.load(0); // the catalogue, as the login loads it
    return s;
}

void useSalesTestSettings(core::Session& s) {
    s.msg.load(0);
    s.vAdmin = QStringLiteral("SV");
    s.UNM = QStringLiteral("tester");
    s.LTrDate = QDate(2026, 1, 1);
    s.gXQSel = QStringLiteral("F");
    s.gBCUse = QStringLiteral("F");
}

} // namespace kv::test
