/*
 * Finds the :NAME parameters in SQL text and rewrites or inspects them. scanParameters is the
 * single scanner behind both rewriting functions. It walks the text once and copies literals,
 * quoted names and comments untouched. It hands each parameter name, upper-cased, to a callback
 * whose return value replaces it. parseNamedParameters turns parameters into ? and records their
 * names in order, renameNamedParameters substitutes text the caller chooses and caches each
 * statement's split pieces per thread, and parameterColumns pairs parameters with columns through
 * regular expressions of its own.
 */
#include "db/SqlParams.h"
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace kv::db {

namespace {
// A parameter name must start with a letter or underscore, but these characters (letters, digits,
// underscore and $) continue it and any other word.
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

QString firstWords(const QString& sql, int count) {
    static const QRegularExpression comments(QStringLiteral(R"(--[^\n]*|/\*.*?\*/)"),
                                             QRegularExpression::DotMatchesEverythingOption);
    QString s = sql;
    s.remove(comments);
    const QStringList words = s.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.mid(0, count).join(QLatin1Char(' ')).toUpper();
}
} // namespace

namespace {

// Copies `sql`, giving each :NAME parameter (outside literals, quoted names and comments; in an
// EXECUTE BLOCK only before the body's AS; none in DDL) to `param`, which appends what replaces it.
template <class OnParam>
QString scanParameters(const QString& sql, OnParam param) {
    struct Out { QString sql; } out;
    // Only the first word decides DDL; the second is needed just to recognise EXECUTE BLOCK.
    const QString head = firstWords(sql, 2);
    static const QStringList ddl = {QStringLiteral("CREATE"), QStringLiteral("ALTER"), QStringLiteral("RECREATE"),
                                    QStringLiteral("DROP"), QStringLiteral("DECLARE"), QStringLiteral("COMMENT"),
                                    QStringLiteral("GRANT"), QStringLiteral("REVOKE"), QStringLiteral("SET")};
    const QString first = head.section(QLatin1Char(' '), 0, 0);
    // DDL comes back unchanged and the callback is never called, so parseNamedParameters yields no
    // positions for it.
    if (ddl.contains(first)) return sql;
    const bool block = head == QLatin1String("EXECUTE BLOCK");

    const int n = int(sql.size());
    out.sql.reserve(n);
    // Parenthesis nesting outside literals and comments, so that in an EXECUTE BLOCK only an AS at
    // depth 0 ends the scanned part.
    int depth = 0;
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        // A doubled quote is an escaped quote and does not end the run, so 'it''s' is copied as
        // one piece; an unterminated literal runs to the end of the text.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) { // literal or quoted name, '' escapes
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            out.sql += sql.mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        // Copied up to the newline, which the loop then copies as an ordinary character; an
        // unclosed block comment below takes the rest of the text.
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const int j = sql.indexOf(QLatin1Char('\n'), i);
            const int end = j < 0 ? n : j;
            out.sql += sql.mid(i, end - i);
            i = end;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int j = sql.indexOf(QStringLiteral("*/"), i + 2);
            const int end = j < 0 ? n : j + 2;
            out.sql += sql.mid(i, end - i);
            i = end;
            continue;
        }
        if (c == QLatin1Char('(')) ++depth;
        if (c == QLatin1Char(')')) --depth;
        // A colon followed by a digit, a space or another colon is copied as a plain character;
        // the name is upper-cased, so :id and :ID are the same parameter.
        if (c == QLatin1Char(':') && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            int j = i + 1;
            while (j < n && isIdentChar(sql[j])) ++j;
            out.sql += param(sql.mid(i + 1, j - i - 1).toUpper());
            i = j;
            continue;
        }
        if (isIdentChar(c)) { // copy a whole word so that "AS" is found only as a word
            int j = i;
            while (j < n && isIdentChar(sql[j])) ++j;
            // Example: in EXECUTE BLOCK (X INT = :X) AS ... :Y, :X is replaced, then everything
            // from AS on, :Y included, is copied verbatim. Copying whole words keeps the AS inside
            // CAST from matching.
            if (block && depth == 0 && j - i == 2 && sql.mid(i, 2).compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0) {
                out.sql += sql.mid(i);
                break;
            }
            out.sql += sql.mid(i, j - i);
            i = j;
            continue;
        }
        out.sql += c;
        ++i;
    }
    return out.sql;
}

} // namespace

// Each occurrence becomes one ?, so a repeated name repeats in positions: "a = :A or b = :A" gives
// "a = ? or b = ?" and {A, A}.
ParsedSql parseNamedParameters(const QString& sql) {
    ParsedSql out;
    out.sql = scanParameters(sql, [&](const QString& name) {
        out.positions.push_back(name);
        return QStringLiteral("?");
    });
    return out;
}

QString renameNamedParameters(const QString& sql, const std::function<QString(const QString&)>& rename) {
    // The same statements are renamed over and over (a batch's lines): their pieces are kept.
    struct Pieces {
        std::vector<QString> text;  // text before each parameter, then the tail
        std::vector<QString> names;
    };
    // The cache is per thread and keyed by the exact statement text; only the scan is skipped, and
    // rename is still called for every parameter on every call.
    thread_local QHash<QString, Pieces> known;
    auto it = known.constFind(sql);
    if (it == known.constEnd()) {
        Pieces p;
        // Each parameter is replaced by this mark so that splitting gives the text between
        // parameters: "x = :a and y = :b" gives pieces "x = ", " and y = ", "" and names A, B.
        const QString mark = QStringLiteral("\x01");
        const QString marked = scanParameters(sql, [&](const QString& name) {
            p.names.push_back(name);
            return mark;
        });
        const QStringList parts = marked.split(mark);
        // Text that already contains the mark splits into more pieces than there are names; it is
        // scanned directly with rename and not cached.
        if (qsizetype(p.names.size()) + 1 != parts.size()) return scanParameters(sql, rename); // a mark in the text itself
        p.text.assign(parts.begin(), parts.end());
        // The whole cache is dropped once it holds more than 256 statements, which bounds it
        // without tracking use.
        if (known.size() > 256) known.clear();
        it = known.insert(sql, std::move(p));
    }
    // Pieces and names alternate: text[0], rename(names[0]), text[1], ... up to the tail.
    QString out = it->text.front();
    for (size_t i = 0; i < it->names.size(); ++i) out += rename(it->names[i]) + it->text[i + 1];
    return out;
}

QHash<QString, QString> parameterColumns(const QString& sql) {
    QHash<QString, QString> out;
    static const QRegularExpression insert(QStringLiteral(R"(\bINSERT\s+INTO\s+[\w$"]+\s*\(([^()]*)\)\s*VALUES\s*\()"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = insert.match(sql); m.hasMatch()) {
        // The values up to their closing parenthesis, split at the commas outside parentheses.
        QStringList values;
        QString current;
        int depth = 0;
        // Scanning starts after "VALUES (" and stops at the first ) at depth 0, so commas in
        // nested calls don't split: (:X, f(:Y, 1)) gives ":X" and "f(:Y, 1)".
        for (qsizetype i = m.capturedEnd(); i < sql.size(); ++i) {
            const QChar c = sql[i];
            if (c == QLatin1Char('(')) ++depth;
            if (c == QLatin1Char(')') && depth-- == 0) break;
            if (c == QLatin1Char(',') && depth == 0) {
                values << current.trimmed();
                current.clear();
                continue;
            }
            current += c;
        }
        values << current.trimmed();
        const QStringList columns = m.captured(1).split(QLatin1Char(','));
        static const QRegularExpression bare(QStringLiteral(R"(^:([A-Za-z_][\w$]*)$)"));
        // Columns and values pair by position, and only a value that is exactly one parameter
        // counts; in that example only X gets a column. Column names lose their quotes and are
        // upper-cased.
        for (qsizetype i = 0; i < columns.size() && i < values.size(); ++i)
            if (const QRegularExpressionMatch p = bare.match(values[i]); p.hasMatch())
                out.insert(p.captured(1).toUpper(), columns[i].trimmed().remove(QLatin1Char('"')).toUpper());
    }
    // Any "name = :param" adds a pair unless the parameter already has one, so INSERT pairs win
    // and, within WHERE A = :X AND B = :X, X maps to A.
    static const QRegularExpression compared(QStringLiteral(R"(([A-Za-z_][\w$]*)\s*=\s*:([A-Za-z_][\w$]*))"));
    for (auto it = compared.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(2).toUpper();
        if (!out.contains(name)) out.insert(name, m.captured(1).toUpper());
    }
    return out;
}

} // namespace kv::db
