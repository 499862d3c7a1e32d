#include "core/SchemaUpgrade.h"
#include "db/Connection.h"
#include "db/Script.h"
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <array>
#include <vector>

namespace kv::core {

using db::Query;
using db::Transaction;

namespace {

// Whether a query of the catalogue finds a row, in a transaction of its own.
bool found(db::Connection& c, const char* sql, std::initializer_list<std::pair<const char*, db::Value>> params) {
    Transaction tr(c);
    return !std::holds_alternative<db::Null>(db::scalar(tr, QString::fromLatin1(sql), params));
}

bool hasTable(db::Connection& c, const char* table) {
    return found(c, "select 1 from RDB$RELATIONS where RDB$RELATION_NAME = :T", {{"T", QString::fromLatin1(table)}});
}

bool hasColumn(db::Connection& c, const char* table, const char* column) {
    return found(c, "select 1 from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :T and RDB$FIELD_NAME = :C",
                 {{"T", QString::fromLatin1(table)}, {"C", QString::fromLatin1(column)}});
}

bool hasIndex(db::Connection& c, const char* index) {
    return found(c, "select 1 from RDB$INDICES where RDB$INDEX_NAME = :I", {{"I", QString::fromLatin1(index)}});
}

bool hasTrigger(db::Connection& c, const char* trigger) {
    return found(c, "select 1 from RDB$TRIGGERS where RDB$TRIGGER_NAME = :T", {{"T", QString::fromLatin1(trigger)}});
}

bool hasGenerator(db::Connection& c, const QString& generator) {
    return found(c, "select 1 from RDB$GENERATORS where RDB$GENERATOR_NAME = :G", {{"G", generator}});
}

bool hasProcedure(db::Connection& c, const QString& procedure) {
    return found(c, "select 1 from RDB$PROCEDURES where RDB$PROCEDURE_NAME = :P", {{"P", procedure}});
}

bool hasException(db::Connection& c, const char* name) {
    return found(c, "select 1 from RDB$EXCEPTIONS where RDB$EXCEPTION_NAME = :E", {{"E", QString::fromLatin1(name)}});
}

// Whether a procedure's source holds `text`.
bool procedureMentions(db::Connection& c, const char* procedure, const char* text) {
    return found(c, "select 1 from RDB$PROCEDURES where RDB$PROCEDURE_NAME = :P and RDB$PROCEDURE_SOURCE containing :T",
                 {{"P", QString::fromLatin1(procedure)}, {"T", QString::fromLatin1(text)}});
}

// The field type of a column (RDB$FIELD_TYPE: 7 SMALLINT, 8 INTEGER), 0 when there is none.
int columnType(db::Connection& c, const char* table, const char* column) {
    Transaction tr(c);
    Query q(tr, QStringLiteral("select f.RDB$FIELD_TYPE as T from RDB$RELATION_FIELDS r join RDB$FIELDS f on f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE "
                               "where r.RDB$RELATION_NAME = :T and r.RDB$FIELD_NAME = :C"));
    q.bind("T", QString::fromLatin1(table)).bind("C", QString::fromLatin1(column)).execute();
    return q.next() ? int(q.integer(QStringLiteral("T"))) : 0;
}

int columnCount(db::Connection& c, const char* table) {
    Transaction tr(c);
    Query q(tr, QStringLiteral("select count(*) as N from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :T"));
    q.bind("T", QString::fromLatin1(table)).execute();
    return q.next() ? int(q.integer(QStringLiteral("N"))) : 0;
}

// Adds a column when it is missing and moves it to its place (when the table is wide enough).
void addColumn(db::Connection& c, const char* table, const char* column, const char* type, int position) {
    if (!hasTable(c, table) || hasColumn(c, table, column)) return;
    const QString t = QString::fromLatin1(table), col = QString::fromLatin1(column);
    c.executeImmediate(QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(t, col, QString::fromLatin1(type)));
    if (position > 0 && position <= columnCount(c, table))
        c.executeImmediate(QStringLiteral("ALTER TABLE %1 ALTER %2 POSITION %3").arg(t, col).arg(position));
}

// The statement of a schema script (the year template unless named) that creates `object`
// ("TABLE ITEMSRCH", "TRIGGER ..."),
// so that an upgraded database gets exactly what a new one has.
QString templateStatement(const QString& object, const char* script = "year.sql") {
    const QRegularExpression comments(QStringLiteral(R"(--[^\n]*|/\*.*?\*/)"),
                                      QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression creates(QStringLiteral(R"(^CREATE\s+%1\b)").arg(object),
                                     QRegularExpression::CaseInsensitiveOption);
    for (const QString& s : db::splitScript(db::schemaScript(QString::fromLatin1(script)))) {
        const QString bare = QString(s).remove(comments).trimmed();
        if (creates.match(bare).hasMatch()) return bare;
    }
    throw db::DbError(QStringLiteral("the schema %1 has no ").arg(QString::fromLatin1(script)) + object);
}

// The item search's table ITEMSRCH and the trigger on STOCK that keeps it. The index, built
// last over the filled table, marks the step as done: until it exists the table is refilled
// from STOCK (MERGE, so rows the trigger wrote meanwhile are only brought up to date).
void addItemSearchTable(db::Connection& c) {
    if (!hasTable(c, "STOCK")) return;
    if (!hasTable(c, "ITEMSRCH")) c.executeImmediate(templateStatement(QStringLiteral("TABLE ITEMSRCH")));
    if (!hasTrigger(c, "STOCK_ITEMSRCH")) c.executeImmediate(templateStatement(QStringLiteral("TRIGGER STOCK_ITEMSRCH")));
    if (hasIndex(c, "IX_ITEMSRCH_DESCR")) return;
    {
        Transaction tr(c);
        tr.execute(QStringLiteral("DELETE FROM ITEMSRCH X WHERE NOT EXISTS (SELECT 1 FROM STOCK S WHERE S.ITEMNO = X.ITEMNO)"));
        tr.execute(QStringLiteral("MERGE INTO ITEMSRCH X USING STOCK S ON X.ITEMNO = S.ITEMNO "
                                  "WHEN MATCHED THEN UPDATE SET X.DESCR = S.DESCR, X.SRCH = UPPER(S.DESCR) "
                                  "WHEN NOT MATCHED THEN INSERT (ITEMNO, DESCR, SRCH) VALUES (S.ITEMNO, S.DESCR, UPPER(S.DESCR))"));
        tr.commit();
    }
    c.executeImmediate(templateStatement(QStringLiteral("INDEX IX_ITEMSRCH_DESCR")));
}


// The items' monthly and yearly figures, the procedure and the line triggers that keep them. The
// index, built last, marks the step as done: until it exists the tables are filled from the
// lines, in a transaction that holds the line tables so that no save on another workstation
// falls between the triggers and the fill (one under way is waited for a little; a start-up
// that still finds one fails as busy and fills at the next).
void addItemMonths(db::Connection& c) {
    // Done (the index is made last, the flush procedure after its companion is brought up to
    // date): one look at start-up instead of one per object.
    if (found(c, "select 1 from RDB$INDICES where RDB$INDEX_NAME = 'IX_ITEMMON_MONTH1' "
                 "and exists (select 1 from RDB$PROCEDURES where RDB$PROCEDURE_NAME = 'ITEMMON_FLUSH')", {}))
        return;
    for (const char* table : kItemMonthTables)
        if (!hasTable(c, table)) return;
    if (!hasTable(c, "ITEMMON")) c.executeImmediate(templateStatement(QStringLiteral("TABLE ITEMMON")));
    if (!hasTable(c, "ITEMYEAR")) c.executeImmediate(templateStatement(QStringLiteral("TABLE ITEMYEAR")));
    if (!hasException(c, "E_BUSY")) c.executeImmediate(templateStatement(QStringLiteral("EXCEPTION E_BUSY")));
    if (!hasTable(c, "ZGT_ITEMMON")) c.executeImmediate(templateStatement(QStringLiteral("GLOBAL TEMPORARY TABLE ZGT_ITEMMON")));
    if (!hasProcedure(c, QStringLiteral("ITEMMON_ADD"))) {
        c.executeImmediate(templateStatement(QStringLiteral("PROCEDURE ITEMMON_ADD")));
    } else if (!procedureMentions(c, "ITEMMON_ADD", "KV_ITEMMON_LATER")) {
        // The first version added every line at once; this one can gather a save's lines.
        c.executeImmediate(QStringLiteral("CREATE OR ALTER") + templateStatement(QStringLiteral("PROCEDURE ITEMMON_ADD")).mid(6));
    }
    if (!hasProcedure(c, QStringLiteral("ITEMMON_FLUSH"))) c.executeImmediate(templateStatement(QStringLiteral("PROCEDURE ITEMMON_FLUSH")));
    for (const char* table : kItemMonthTables) {
        const QString trigger = QString::fromLatin1(table) + QStringLiteral("_ITEMMON");
        if (!hasTrigger(c, trigger.toLatin1().constData())) c.executeImmediate(templateStatement(QStringLiteral("TRIGGER ") + trigger));
    }
    if (hasIndex(c, "IX_ITEMMON_MONTH1")) return;
    db::TableReservation tables;
    tables.write << QStringLiteral("ITEMMON") << QStringLiteral("ITEMYEAR");
    tables.read << QStringLiteral("TRANS1D") << QStringLiteral("TRANS2D") << QStringLiteral("TRANS3D") << QStringLiteral("TRANS4D");
    // A save lasts moments: a few tries wait for one under way on another workstation.
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction tr(c, tables);
            rebuildItemMonths(tr);
            tr.commit();
            break;
        } catch (const db::DbError& e) {
            if (!e.isBusy() || attempt == 10) throw;
            QThread::msleep(200);
        }
    }
    c.executeImmediate(templateStatement(QStringLiteral("INDEX IX_ITEMMON_MONTH1")));
}

// The order in which lines reach the items (STKSEQ and the triggers that number it) and the
// purchase line's cost as typed (FCOST). The last trigger marks the step as done. The lines on
// file keep no number: they were all written before any that gets one.
void addLineOrder(db::Connection& c) {
    if (hasTrigger(c, "TRANS4D_STKSEQ")) return;
    for (const char* table : kItemMonthTables)
        if (!hasTable(c, table)) return;
    addColumn(c, "TRANS1D", "FCOST", "NUMERIC(18,4)", 0);
    for (const char* table : kItemMonthTables) addColumn(c, table, "STKSEQ", "BIGINT", 0);
    if (!hasGenerator(c, QStringLiteral("STKSEQ_GEN"))) c.executeImmediate(QStringLiteral("CREATE GENERATOR STKSEQ_GEN"));
    for (const char* table : kItemMonthTables) {
        const QString trigger = QString::fromLatin1(table) + QStringLiteral("_STKSEQ");
        if (!hasTrigger(c, trigger.toLatin1().constData())) c.executeImmediate(templateStatement(QStringLiteral("TRIGGER ") + trigger));
    }
}

// Numbers handed out at save time for a table that was numbered as its highest number + 1: its
// generator starts at that highest number, and its procedure reserves the next one.
void addNumbering(db::Connection& c, const char* table, const char* column) {
    if (!hasTable(c, table)) return;
    const QString col = QString::fromLatin1(column);
    const QString generator = col + QStringLiteral("_GEN");
    const QString procedure = QStringLiteral("SP") + QString::fromLatin1(table);
    if (!hasGenerator(c, generator)) {
        c.executeImmediate(QStringLiteral("CREATE GENERATOR ") + generator);
        Transaction tr(c);
        db::scalar(tr, QStringLiteral("select gen_id(%1, (select coalesce(max(%2), 0) from %3)) from RDB$DATABASE")
                       .arg(generator, col, QString::fromLatin1(table)));
        tr.commit();
    }
    if (!hasProcedure(c, procedure)) c.executeImmediate(templateStatement(QStringLiteral("PROCEDURE ") + procedure));
}

} // namespace

namespace {

// One source of a figures table's rows: the rows it gives (L) or the rows the table has (X).
struct FigureRows {
    QString from;                      // "TRANS2D where ...", "ITEMMON"
    QStringList keys;                  // the key's expressions, in the table's key order
    std::array<QString, 8> values;     // kItemFigures' values on one row
};

// Brings `table` (key columns `keys`, kItemFigures) to the sums of `sources` by key, in one MERGE:
// what the sources give (L) and what the table holds (X) are grouped together in one sort, and
// only the keys that differ reach the MERGE; a row of zeros without a source row is as good as
// none, a row with figures and none is removed. Returns the number of rows corrected.
int mergeFigures(db::Transaction& tr, const QString& table, const QStringList& keys, const std::vector<FigureRows>& sources)
{
    QStringList parts;
    const auto part = [&](const FigureRows& rows, bool existing) {
        QStringList cols;
        for (int i = 0; i < keys.size(); ++i) cols << rows.keys[i] + QStringLiteral(" as ") + keys[i];
        cols << QStringLiteral("%1 as L").arg(existing ? 0 : 1) << QStringLiteral("%1 as X").arg(existing ? 1 : 0);
        for (int i = 0; i < 8; ++i) {
            const QString type = QString::fromLatin1(kItemFigures[i].type);
            const QString v = QStringLiteral("cast(%1 as %2)").arg(rows.values[i], type), zero = QStringLiteral("cast(0 as %1)").arg(type);
            cols << (existing ? zero : v) + QStringLiteral(" as ") + QString::fromLatin1(kItemFigures[i].name)
                 << (existing ? v : zero) + QStringLiteral(" as X") + QString::fromLatin1(kItemFigures[i].name);
        }
        parts << QStringLiteral("select %1 from %2").arg(cols.join(QStringLiteral(", ")), rows.from);
    };
    for (const FigureRows& rows : sources) part(rows, false);
    FigureRows held{table, keys, {}};
    for (int i = 0; i < 8; ++i) held.values[i] = QString::fromLatin1(kItemFigures[i].name);
    part(held, true);

    QStringList sums, differs, nonzero, set, values, on, keyValues, names;
    for (const ItemFigure& f : kItemFigures) {
        const QString n = QString::fromLatin1(f.name);
        names << n;
        sums << QStringLiteral("sum(%1) as %1").arg(n);
        differs << QStringLiteral("sum(%1) <> sum(X%1)").arg(n);
        nonzero << QStringLiteral("sum(X%1) <> 0").arg(n);
        set << QStringLiteral("%1 = s.%1").arg(n);
        values << QStringLiteral("s.%1").arg(n);
    }
    for (const QString& k : keys) {
        on << QStringLiteral("t.%1 = s.%1").arg(k);
        keyValues << QStringLiteral("s.") + k;
    }
    const QString keyList = keys.join(QStringLiteral(", "));
    return tr.execute(
        QStringLiteral("merge into %1 t using (select %2, max(L) as L, %3 from (%4) group by %2 "
                       "having max(X) = 0 or (max(L) = 0 and (%5)) or %6) s on %7 "
                       "when matched and s.L = 0 then delete "
                       "when matched then update set %8 "
                       "when not matched then insert (%2, %9) values (%10, %11)")
            .arg(table, keyList, sums.join(QStringLiteral(", ")), parts.join(QStringLiteral(" union all ")),
                 nonzero.join(QStringLiteral(" or ")), differs.join(QStringLiteral(" or ")), on.join(QStringLiteral(" and ")),
                 set.join(QStringLiteral(", ")), names.join(QStringLiteral(", ")))
            .arg(keyValues.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
}

} // namespace

void gatherItemMonths(db::Transaction& tr)
{
    db::scalar(tr, QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'KV_ITEMMON_LATER', '1') from RDB$DATABASE"));
}

void addGatheredItemMonths(db::Transaction& tr) { tr.execute(QStringLiteral("execute procedure ITEMMON_FLUSH")); }

int rebuildItemMonths(db::Transaction& tr)
{
    addGatheredItemMonths(tr); // what the transaction gathered first, so that the lines and the rows agree
    // The lines as the triggers on the line tables add them up, by item and month; the key in
    // the table's own character set, whose comparison ITEMMON's key follows.
    const QStringList byMonth{QStringLiteral("ITEMNO"), QStringLiteral("dateadd(1 - extract(day from TRDATE) day to TRDATE)")};
    std::vector<FigureRows> lines;
    for (const char* table : kItemMonthTables) {
        const bool purchases = qstrcmp(table, "TRANS1D") == 0;
        FigureRows rows{QStringLiteral("%1 where ITEMNO is not null and TRDATE is not null%2")
                            .arg(QString::fromLatin1(table), purchases ? QStringLiteral(" and ") + QString::fromLatin1(kItemMonthPurchases) : QString()),
                        byMonth, {}};
        for (int i = 0; i < 8; ++i)
            rows.values[i] = QString::fromLatin1(qstrcmp(kItemFigures[i].table, table) == 0 ? kItemFigures[i].line : "0");
        lines.push_back(rows);
    }
    int corrected = mergeFigures(tr, QStringLiteral("ITEMMON"), {QStringLiteral("ITEMNO"), QStringLiteral("MONTH1")}, lines);
    // The year's figures are the months' sums.
    FigureRows months{QStringLiteral("ITEMMON"), {QStringLiteral("ITEMNO")}, {}};
    for (int i = 0; i < 8; ++i) months.values[i] = QString::fromLatin1(kItemFigures[i].name);
    corrected += mergeFigures(tr, QStringLiteral("ITEMYEAR"), {QStringLiteral("ITEMNO")}, {months});
    return corrected;
}

void upgradeSystemDatabase(db::Connection& main) {
    addColumn(main, "SUSERS", "PWHASH", "Varchar(120)", 0);
    addColumn(main, "SUSERS", "PWFAILS", "Smallint", 0);
    addColumn(main, "SUSERS", "PWFAILAT", "Timestamp", 0);
    // The electronic invoices' unit and documents.
    if (!hasTable(main, "EINVUNIT")) main.executeImmediate(templateStatement(QStringLiteral("TABLE EINVUNIT"), "system.sql"));
    if (!hasTable(main, "EINVDOC")) {
        main.executeImmediate(templateStatement(QStringLiteral("TABLE EINVDOC"), "system.sql"));
        main.executeImmediate(templateStatement(QStringLiteral("UNIQUE INDEX IX_EINVDOC_DOC"), "system.sql"));
        main.executeImmediate(templateStatement(QStringLiteral("INDEX IX_EINVDOC_STATUS"), "system.sql"));
    }
    if (!hasTable(main, "UPKEEP")) main.executeImmediate(templateStatement(QStringLiteral("TABLE UPKEEP"), "system.sql"));
    if (!hasTable(main, "NEWYR"))
        main.executeImmediate(QStringLiteral("CREATE TABLE NEWYR (CYEAR Smallint NOT NULL, STARTED Timestamp, CONSTRAINT PK_NEWYR PRIMARY KEY (CYEAR))"));
}

void upgradeYearDatabase(db::Connection& year) {
    addColumn(year, "STOCK", "VATCAT", "Char(1)", 0);
    addColumn(year, "STOCK", "VATEXC", "Varchar(20)", 0);
    addColumn(year, "CCENT", "CENTGNO", "Integer", 0);
    addColumn(year, "ACCT", "TEL2", "Varchar(22)", 6);
    addColumn(year, "ACCT", "ISSMS", "Varchar(1)", 21);
    addColumn(year, "TRANS", "CENTGNO", "Integer", 13);
    addColumn(year, "ZGT_TRANS", "CENTGNO", "Integer", 0);
    if (!hasTable(year, "CCENTG"))
        year.executeImmediate(QStringLiteral("CREATE TABLE CCENTG (CENTGNO Integer NOT NULL, CENTGNM Varchar(50), PRIMARY KEY (CENTGNO))"));
    addItemSearchTable(year);
    if (!hasTable(year, "OPENSTK")) year.executeImmediate(templateStatement(QStringLiteral("TABLE OPENSTK")));
    // Purchase invoice 1, the opening stock, has a line per item: more than a SMALLINT counts.
    // The key holds the column, so it goes and comes back around the change.
    if (columnType(year, "TRANS1D", "LNO") == 7) {
        QString key;
        {
            Transaction tr(year);
            Query q(tr, QStringLiteral("select trim(RDB$CONSTRAINT_NAME) as N from RDB$RELATION_CONSTRAINTS "
                                       "where RDB$RELATION_NAME = 'TRANS1D' and RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"));
            q.execute();
            if (q.next()) key = q.text(QStringLiteral("N"));
        }
        if (!key.isEmpty()) year.executeImmediate(QStringLiteral("ALTER TABLE TRANS1D DROP CONSTRAINT \"%1\"").arg(key));
        year.executeImmediate(QStringLiteral("ALTER TABLE TRANS1D ALTER LNO TYPE INTEGER"));
        year.executeImmediate(QStringLiteral("ALTER TABLE TRANS1D ADD CONSTRAINT PK_TRANS1D PRIMARY KEY (INVIN, LNO)"));
    }
    if (!hasTable(year, "ZGT_STKCHK"))
        year.executeImmediate(templateStatement(QStringLiteral("GLOBAL TEMPORARY TABLE ZGT_STKCHK")));
    addNumbering(year, "RECPT", "RVNO");
    addNumbering(year, "PAID", "PVNO");
    if (!hasTable(year, "NOTICE")) {
        year.executeImmediate(templateStatement(QStringLiteral("TABLE NOTICE")));
        year.executeImmediate(templateStatement(QStringLiteral("INDEX IX_NOTICE_ACCTNO")));
        year.executeImmediate(templateStatement(QStringLiteral("INDEX IX_NOTICE_TRDATE")));
    }
    addNumbering(year, "NOTICE", "NOTENO");
    for (const char* index : {"IXD_TRANS1_INVIN", "IXD_TRANS2_INVOUT", "IXD_TRANS3_INVSEL", "IXD_TRANS4_INVRET",
                              "IXD_QREQ_QREQNO", "IXD_QUOT_QUOTNO", "IXD_PORDER_PORDNO", "IXD_TRANS3_TRDATE"})
        if (!hasIndex(year, index))
            year.executeImmediate(templateStatement(QStringLiteral("DESCENDING INDEX ") + QString::fromLatin1(index)));
    // The reports' lookups: an item's or an account's lines in a period, a salesman's invoices.
    for (const char* index : {"IX_TRANS1D_ITEMDATE", "IX_TRANS2D_ITEMDATE", "IX_TRANS3D_ITEMDATE", "IX_TRANS4D_ITEMDATE",
                              "IX_TRANS1D_ACCTDATE", "IX_TRANS2D_ACCTDATE", "IX_TRANS3D_ACCTDATE", "IX_TRANS3_SALRID"})
        if (!hasIndex(year, index))
            year.executeImmediate(templateStatement(QStringLiteral("INDEX ") + QString::fromLatin1(index)));
    addLineOrder(year);
    addItemMonths(year); // last: its fill may meet a save under way
}

} // namespace kv::core
