#include "admin/NewYear.h"
#include "core/Paths.h"
#include "core/SafeFile.h"
#include "core/SchemaUpgrade.h"
#include "core/Session.h"
#include "core/Startup.h"
#include "db/Batch.h"
#include "db/Connection.h"
#include "db/Script.h"
#include "documents/OpeningStock.h"
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <stdexcept>

// The earlier design registered the year and copied the template before it knew whether the
// copy would work, committed table by table, and left a half-filled year (and its YEARS row)
// behind on any failure; it also kept the old year as the latest, which refused every entry
// until a restart. Here every check comes first, the new database is filled completely under a
// temporary name, and only then is it put in place and registered.
//
// Through a server the database can only be made in place, and a process that is killed runs no
// clean-up: the note in NEWYR, written before the database is made, and the mark in the
// database's own description, written at once after, let the next run tell its predecessor's
// database from anybody else's. The note alone would not do (a database someone put there after
// a run died before making its own would pass for the run's); the mark alone would leave the
// moments while the server makes the file, when there is a file but no mark yet. The mark is
// removed after the registration, and the note with it, so a registered year is never taken for
// a leftover even when its YEARS row is later deleted by hand.

namespace kv::admin {

namespace {

// The master files carried over, in order.
const char* const kCarried[] = {"BSSECT", "BSFILE", "MACT", "ACCT", "MSTOCK", "STOCK", "ITEMBC", "MFR", "SALREP"};

bool noted(const core::Session& s, const QString& year)
{
    db::Transaction tr(*s.FirmDB);
    return !std::holds_alternative<db::Null>(
        db::scalar(tr, QStringLiteral("select 1 from NEWYR where CYEAR = :Y"), {{"Y", db::Value(std::int64_t(year.toInt()))}}));
}

enum class Found { None, Leftover, Other };

// What is under the new year's name: nothing, a killed run's database, or anything else.
Found findYearDatabase(const core::Session& s, const QString& year, const QString& path,
                       std::unique_ptr<db::Connection>* leftover = nullptr)
{
    if (s.mServer.isEmpty()) return QFileInfo::exists(path) ? Found::Other : Found::None;
    std::unique_ptr<db::Connection> c;
    try {
        c = db::Connection::open(s.dbOptions(path));
    } catch (const db::DbError&) {
        return Found::None;
    }
    if (core::firmYears(*s.FirmDB).contains(year) || !noted(s, year)) return Found::Other;
    QString description;
    std::int64_t tables = 0;
    {
        db::Transaction tr(*c);
        const db::Value d = db::scalar(tr, QStringLiteral("select cast(RDB$DESCRIPTION as varchar(1000)) from RDB$DATABASE"));
        if (const auto* t = std::get_if<QString>(&d)) description = *t;
        const db::Value n = db::scalar(tr, QStringLiteral("select count(*) from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
        if (const auto* i = std::get_if<std::int64_t>(&n)) tables = *i;
        tr.commit();
    }
    const bool ours = description == unfinishedMark(s, year) || (description.isEmpty() && tables == 0);
    if (!ours) return Found::Other;
    if (leftover) *leftover = std::move(c);
    return Found::Leftover;
}

// Drops a killed run's database. The dead process's attachment may take the server a moment to
// let go of ("object ... is in use"); a live run's is not let go of, and the drop fails.
void dropLeftover(std::unique_ptr<db::Connection> c, const core::Session& s, const QString& path)
{
    for (int attempt = 0;; ++attempt) {
        try {
            c->drop();
            return;
        } catch (const db::DbError&) {
            if (attempt >= 12) throw;
        }
        QThread::msleep(250);
        if (!c->isOpen()) c = db::Connection::open(s.dbOptions(path));
    }
}

QStringList columnsOf(db::Transaction& tr, const QString& table)
{
    db::Query q(tr, QStringLiteral("select trim(RDB$FIELD_NAME) as F from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :T "
                                   "order by RDB$FIELD_POSITION"));
    q.bind(QStringLiteral("T"), table);
    q.execute();
    QStringList out;
    while (q.next()) out << q.text(QStringLiteral("F"));
    return out;
}

// Copies a table's rows, every column both databases have, and returns the count.
int copyTable(db::Transaction& from, db::Transaction& to, const QString& table)
{
    const QStringList source = columnsOf(from, table), target = columnsOf(to, table);
    QStringList columns;
    for (const QString& c : source)
        if (target.contains(c)) columns << c;
    to.execute(QStringLiteral("delete from %1").arg(table)); // the template's own rows make way
    if (columns.isEmpty()) return 0;
    QStringList quoted, params;
    for (int i = 0; i < columns.size(); ++i) {
        quoted << QLatin1Char('"') + columns[i] + QLatin1Char('"');
        params << QStringLiteral(":P%1").arg(i);
    }
    const QString insert = QStringLiteral("insert into %1 (%2) values (%3)").arg(table, quoted.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
    db::Query q(from, QStringLiteral("select %1 from %2").arg(quoted.join(QStringLiteral(", ")), table));
    q.execute();
    db::Batch batch(to);
    int n = 0;
    while (q.next()) {
        db::Params p;
        p.reserve(std::size_t(columns.size()));
        for (int i = 0; i < columns.size(); ++i) p.emplace_back(QStringLiteral("P%1").arg(i), q.value(i));
        batch.add(insert, std::move(p));
        ++n;
    }
    batch.flush();
    return n;
}

} // namespace

QString unfinishedMark(const core::Session& s, const QString& year)
{
    return QStringLiteral("new year %1 of %2, not registered yet").arg(year, s.mIBMain);
}

NewYearCheck checkNewYear(const core::Session& s, const NewYearOptions& options)
{
    NewYearCheck c;
    const QStringList years = core::firmYears(*s.FirmDB);
    const QString latest = years.isEmpty() ? s.CurrYr : years.last();
    if (s.CurrYr != latest) {
        c.message = text::notLatestYear();
        return c;
    }
    c.newYear = QString::number(latest.toInt() + 1);
    const QString templatePath = core::joinServerPath(s.mIBPath, QStringLiteral("AC.FDB"));
    if (s.mServer.isEmpty() && !QFileInfo::exists(templatePath)) {
        c.message = text::onTheHost();
        return c;
    }
    switch (findYearDatabase(s, c.newYear, core::yearDatabasePath(s.mIBPath, c.newYear))) {
    case Found::None: break;
    case Found::Leftover: c.leftover = true; break;
    case Found::Other: c.message = text::yearExists(); return c;
    }
    c.unposted = accounting::unpostedVouchers(s);
    if (!c.unposted.isEmpty() && !options.postPending) {
        c.message = text::unposted(int(c.unposted.size()));
        return c;
    }
    {
        db::Transaction tr(*s.MainDB);
        const db::Value last = db::scalar(tr, QStringLiteral("select max(TRDATE) from TRANS3"));
        const QDate* d = std::get_if<QDate>(&last);
        if (!d || *d < QDate(latest.toInt(), 12, 1)) c.warning = text::tooEarly();
        tr.commit();
    }
    c.ok = true;
    return c;
}

NewYearResult openNewYear(core::Session& s, const NewYearOptions& options, const NewYearProgress& progress)
{
    QElapsedTimer clock;
    clock.start();
    NewYearResult r;
    NewYearCheck check = checkNewYear(s, options);
    if (!check.ok) {
        r.message = check.message;
        return r;
    }
    r.year = check.newYear;
    const auto step = [&](const QString& name, int percent) {
        if (progress) progress(name, percent);
    };
    if (!check.unposted.isEmpty()) {
        // The balances carried must hold every receipt and payment the statements show.
        const accounting::PostAllResult posted = accounting::postAllUnposted(s);
        r.postedVouchers = posted.vouchers;
        r.postings = posted.journal;
        if (!posted.ok) {
            r.message = posted.message;
            return r;
        }
        check = checkNewYear(s, {}); // one saved meanwhile at another workstation is refused
        if (!check.ok) {
            r.message = check.message;
            return r;
        }
        try {
            step(QStringLiteral("post"), 2);
        } catch (const std::exception& e) {
            r.message = QString::fromLocal8Bit(e.what());
            return r;
        }
    }
    core::Startup st(s);
    const QString finalPath = st.yearDatabasePath(r.year);
    const bool local = s.mServer.isEmpty();
    // A local year is made beside its final name and moved there when whole; through a server it
    // is made in place (the server's files cannot be renamed from here) and dropped on failure.
    const QString workPath = local ? finalPath + QStringLiteral(".new") : finalPath;
    const QDate opening(r.year.toInt(), 1, 1);
    const db::Value yearValue(std::int64_t(r.year.toInt()));
    std::unique_ptr<db::Connection> year;
    bool made = false;
    if (check.leftover) {
        std::unique_ptr<db::Connection> leftover;
        try {
            if (findYearDatabase(s, r.year, finalPath, &leftover) == Found::Leftover) dropLeftover(std::move(leftover), s, finalPath);
        } catch (const db::DbError& e) {
            r.message = text::yearExists() + QStringLiteral(" (") + e.text() + QLatin1Char(')');
            r.ms = clock.elapsed();
            return r;
        }
    }
    try {
        if (local) {
            QFile::remove(workPath);
            QFile tmpl(core::joinServerPath(s.mIBPath, QStringLiteral("AC.FDB")));
            if (!tmpl.open(QIODevice::ReadOnly)) throw db::DbError(QStringLiteral("cannot read %1: %2").arg(tmpl.fileName(), tmpl.errorString()));
            const QByteArray bytes = tmpl.readAll();
            made = true;
            const QString why = core::writeFile(workPath, bytes);
            if (!why.isEmpty()) throw db::DbError(QStringLiteral("cannot write %1: %2").arg(workPath, why));
            year = db::Connection::open(s.dbOptions(workPath));
        } else {
            {
                db::Transaction tr(*s.FirmDB);
                tr.execute(QStringLiteral("update or insert into NEWYR (CYEAR, STARTED) values (:Y, current_timestamp) matching (CYEAR)"),
                           {{"Y", yearValue}});
                tr.commit();
            }
            year = db::Connection::create(s.dbOptions(workPath));
            made = true;
            year->executeImmediate(QStringLiteral("COMMENT ON DATABASE IS '%1'").arg(unfinishedMark(s, r.year).replace(QLatin1Char('\''), QStringLiteral("''"))));
            db::runScript(*year, db::schemaScript(QStringLiteral("year.sql")));
        }
        core::upgradeYearDatabase(*year); // a template of an earlier version gets the new tables
        step(QStringLiteral("create"), 5);

        {
            db::Transaction from(*s.MainDB);
            db::Transaction to(*year);
            int i = 0;
            for (const char* table : kCarried) {
                r.rowsCopied += copyTable(from, to, QString::fromLatin1(table));
                ++r.tablesCopied;
                step(QString::fromLatin1(table), 5 + 70 * ++i / int(std::size(kCarried)));
            }
            // The balances: each account's net balance on one side, and as its opening notice.
            to.execute(QStringLiteral("update ACCT set DR = iif(coalesce(CR, 0) < coalesce(DR, 0), coalesce(DR, 0) - coalesce(CR, 0), 0), "
                                      "CR = iif(coalesce(CR, 0) < coalesce(DR, 0), 0, coalesce(CR, 0) - coalesce(DR, 0)), "
                                      "ACCTTYPE = coalesce(nullif(trim(ACCTTYPE), ''), '000')"));
            r.notices = to.execute(QStringLiteral("insert into NOTICE (NOTENO, TRDATE, ACCTNO, DR, CR, DESCR, OBAL) "
                                                  "select row_number() over (order by ACCTNO), :D, ACCTNO, DR, CR, :T, 1 from ACCT "
                                                  "where DR + CR > 0"),
                                   {{"D", opening}, {"T", text::broughtForward(r.year)}});
            db::scalar(to, QStringLiteral("select gen_id(NOTENO_GEN, %1 - gen_id(NOTENO_GEN, 0)) from RDB$DATABASE").arg(r.notices));
            step(QStringLiteral("balances"), 85);
            // The stock: each item's quantity as its opening row; the year's running figures start at 0.
            const std::vector<documents::OpeningRow> rows = documents::openingRowsFromItems(from, options.counted, opening, &r.neverCounted);
            documents::replaceOpeningRows(to, rows);
            r.openingRows = int(rows.size());
            to.execute(QStringLiteral("update STOCK set QTYIN = 0, QTYOUT = 0, QTYSOLD = 0, QTYRET = 0, ONHAND = 0, TOTCOST = 0, "
                                      "OUTCOST = 0, FSTOCK = 0"));
            step(QStringLiteral("stock"), 95);
            to.commit();
            from.commit();
        }
        if (local) {
            year.reset();
            if (!QFile::rename(workPath, finalPath)) throw db::DbError(QStringLiteral("cannot rename %1 to %2").arg(workPath, finalPath));
        }
        {
            db::Transaction tr(*s.FirmDB);
            tr.execute(QStringLiteral("insert into YEARS (CYEAR) values (:Y)"), {{"Y", yearValue}});
            if (!local) tr.execute(QStringLiteral("delete from NEWYR where CYEAR = :Y"), {{"Y", yearValue}});
            step(QStringLiteral("register"), 100);
            tr.commit();
        }
    } catch (const std::exception& e) {
        // Nothing of the run stays: the new database goes, YEARS was not touched.
        const db::DbError* dbe = dynamic_cast<const db::DbError*>(&e);
        r.message = dbe ? dbe->text() : QString::fromLocal8Bit(e.what());
        bool dropped = false;
        if (year && !local) {
            try {
                year->drop();
                dropped = true;
            } catch (...) {
            }
        }
        year.reset();
        if (local && made) {
            QFile::remove(workPath);
            QFile::remove(finalPath);
        } else if (!local && made && !dropped) {
            try {
                db::Connection::open(s.dbOptions(workPath))->drop();
                dropped = true;
            } catch (...) {
            }
        }
        // The note goes with the database; one that stays keeps the note for the next run.
        if (!local && made && dropped) {
            try {
                db::Transaction tr(*s.FirmDB);
                tr.execute(QStringLiteral("delete from NEWYR where CYEAR = :Y"), {{"Y", yearValue}});
                tr.commit();
            } catch (...) {
            }
        }
        r.ms = clock.elapsed();
        return r;
    }
    if (year) {
        // Registered: no longer unfinished.
        try {
            year->executeImmediate(QStringLiteral("COMMENT ON DATABASE IS NULL"));
        } catch (const db::DbError&) {
        }
        year.reset();
    }
    // Work goes on in the new year, now the latest.
    st.openYear(r.year);
    s.LastYr = r.year;
    st.computeLTrDate();
    r.ok = true;
    r.message = text::opened();
    r.ms = clock.elapsed();
    return r;
}

} // namespace kv::admin
