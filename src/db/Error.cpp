#include "db/Error.h"
#include <QRegularExpression>
#include <QStringList>

namespace kv::db {

DbError::DbError(const QString& text, std::vector<std::intptr_t> gdsCodes, QString sqlState)
    : std::runtime_error(text.toStdString()), text_(text), codes_(std::move(gdsCodes)),
      sqlState_(std::move(sqlState)) {}

bool DbError::hasCode(std::intptr_t code) const {
    for (auto c : codes_)
        if (c == code) return true;
    return false;
}

bool DbError::isBusy() const {
    if (hasCode(gds::deadlock) || hasCode(gds::update_conflict) || hasCode(gds::concurrent_tran) || hasCode(gds::lock_conflict) ||
        sqlState_ == QLatin1String("40001"))
        return true;
    // The exception's name is the second line of its text: "exception 1", "-E_BUSY", "-message".
    return hasCode(gds::except) && text_.split(QLatin1Char('\n')).contains(QLatin1String("-E_BUSY"));
}

bool DbError::isCancelled() const { return hasCode(gds::cancelled); }

bool DbError::isDuplicate() const { return hasCode(gds::unique_key) || hasCode(gds::no_dup); }

bool DbError::isTooLong() const { return hasCode(gds::string_truncation) || sqlState_ == QLatin1String("22001"); }

DbError DbError::tooLong(const QString& column, qsizetype limit, qsizetype given, bool bytes) {
    DbError e(QStringLiteral("%1 is longer than %2 %3 (%4 given)")
                  .arg(column).arg(limit).arg(bytes ? QStringLiteral("bytes") : QStringLiteral("characters")).arg(given),
              {gds::arith_except, gds::string_truncation}, QStringLiteral("22001"));
    e.column_ = column;
    return e;
}

QString DbError::oneLine() const {
    if (!column_.isEmpty()) return text_;
    QStringList parts;
    for (QString line : text_.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        while (line.startsWith(QLatin1Char('-'))) line = line.mid(1).trimmed();
        // The engine's headings and where in a trigger or procedure it happened are no news to a
        // person; a user exception's name and message are.
        static const QRegularExpression noise(QStringLiteral(R"(^(Dynamic SQL Error|SQL error code = .*|exception \d+|At (trigger|procedure|block)\b.*)$)"));
        if (line.isEmpty() || noise.match(line).hasMatch()) continue;
        parts << line;
    }
    if (isTooLong()) {
        // "arithmetic exception, numeric overflow, or string truncation; string right truncation;
        // expected length 40, actual 41" says less than this.
        QStringList detail;
        for (const QString& p : parts)
            if (p.startsWith(QLatin1String("expected length"))) detail << p;
        return QStringLiteral("a text is longer than its column takes") +
               (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail.join(QStringLiteral("; ")) + QLatin1Char(')'));
    }
    return parts.isEmpty() ? text_.simplified() : parts.join(QStringLiteral("; "));
}

bool DbError::isConnectionLost() const {
    for (auto c : {gds::network_error, gds::net_connect_err, gds::net_read_err, gds::net_write_err,
                   gds::lost_db_connection, gds::conn_lost, gds::shutdown, gds::att_shutdown, gds::connect_reject})
        if (hasCode(c)) return true;
    // SQLSTATE class 08: connection exception.
    return sqlState_.startsWith(QLatin1String("08"));
}

} // namespace kv::db
