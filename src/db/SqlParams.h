#pragma once
#include <QHash>
#include <QString>
#include <functional>
#include <vector>

namespace kv::db {

struct ParsedSql {
    QString sql;                      // the statement with every :NAME replaced by ?
    std::vector<QString> positions;   // the (upper-case) name of each ? in order
};

// Finds :NAME parameters outside string literals, quoted names and comments. DDL statements
// (CREATE, ALTER, RECREATE, DROP, ...) are left alone, since their PSQL bodies use :variables;
// in EXECUTE BLOCK only the part before the body's AS is scanned.
ParsedSql parseNamedParameters(const QString& sql);

// The column each :NAME parameter goes into or is compared with, where the statement says so plainly:
// INSERT INTO T (A, B) VALUES (:X, :Y) (also UPDATE OR INSERT), and A = :X anywhere (SET, WHERE).
// Names in upper case; a parameter used otherwise is absent.
QHash<QString, QString> parameterColumns(const QString& sql);

// The statement with each :NAME parameter (found as above, NAME in upper case) replaced by what
// `rename` returns for it (":P7", "NULL", ...).
QString renameNamedParameters(const QString& sql, const std::function<QString(const QString&)>& rename);

} // namespace kv::db
