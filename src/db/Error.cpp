#include "db/Error.h"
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

bool DbError::isConnectionLost() const {
    for (auto c : {gds::network_error, gds::net_connect_err, gds::net_read_err, gds::net_write_err,
                   gds::lost_db_connection, gds::conn_lost, gds::shutdown, gds::att_shutdown, gds::connect_reject})
        if (hasCode(c)) return true;
    // SQLSTATE class 08: connection exception.
    return sqlState_.startsWith(QLatin1String("08"));
}

} // namespace kv::db
