/*
 * Test database helpers: scalarText reads one value through its own transaction, and freshDir
 * hands out temporary folders kept until the process exits. makeDatabase and makeServerDatabase
 * create databases from schema scripts on the embedded engine or the private server, and
 * DemoYearTest gives each test a copied demo data folder with an open session.
 */
#include "TestDb.h"
#include "db/Script.h"
#include <QDir>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <vector>

namespace kv::test {

QString scalarText(db::Connection& c, const QString& sql) {
    db::Transaction tr(c);
    const db::Value v = db::scalar(tr, sql);
    // Each variant type has its own text form; any other alternative gives an empty string.
    if (auto t = std::get_if<QString>(&v)) return t->trimmed();
    if (auto d = std::get_if<db::Decimal>(&v)) return d->toString();
    if (auto i = std::get_if<std::int64_t>(&v)) return QString::number(*i);
    if (auto dt = std::get_if<QDate>(&v)) return dt->toString(Qt::ISODate);
    return {};
}

QString freshDir(const QString& tag) {
    // Holding each QTemporaryDir keeps its folder alive; the XXXXXX is replaced to make each name
    // unique.
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs; // removed when the process ends
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kv-") + tag + QStringLiteral("-XXXXXX"));
    const QString path = dir->path();
    dirs.push_back(std::move(dir));
    return path;
}

std::unique_ptr<db::Connection> makeDatabase(const QString& script, QString* pathOut) {
    const QString path = freshDir(QStringLiteral("db")) + QStringLiteral("/T.FDB");
    // An empty host creates the database on the embedded engine.
    auto c = db::Connection::create({QString(), path, QString(), QString()});
    if (!script.isEmpty()) db::runScript(*c, db::schemaScript(script));
    if (pathOut) *pathOut = path;
    return c;
}

std::optional<Server> server() {
    const QString host = qEnvironmentVariable("KV_TEST_FB_SERVER");
    const QString dir = qEnvironmentVariable("KV_TEST_FB_DIR");
    if (host.isEmpty() || dir.isEmpty()) return std::nullopt;
    return Server{host, dir};
}

QString makeServerDatabase(const Server& s, const QString& script) {
    // A random 12-character name keeps databases in the shared server folder apart; only the path
    // is returned, and the connection closes on return.
    const QString path = s.dir + QStringLiteral("/T") + QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".FDB");
    auto c = db::Connection::create({s.host, path, QString(), QString()});
    if (!script.isEmpty()) db::runScript(*c, db::schemaScript(script));
    return path;
}

void DemoYearTest::SetUp()
{
    folder_ = std::make_unique<DataFolder>(makeDataFolder(QStringLiteral("2026"), true));
    session = openSession(*folder_);
}

void DemoYearTest::exec(const QString& sql)
{
    db::Transaction tr(*session->MainDB);
    tr.execute(sql);
    tr.commit();
}

QString DemoYearTest::value(const QString& sql) { return scalarText(*session->MainDB, sql); }

} // namespace kv::test
