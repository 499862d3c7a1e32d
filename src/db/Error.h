#pragma once
#include <QString>
#include <stdexcept>
#include <vector>
#include <cstdint>

namespace kv::db {

// A failure reported by the Firebird client or server, with its status vector.
class DbError : public std::runtime_error {
public:
    DbError(const QString& text, std::vector<std::intptr_t> gdsCodes = {}, QString sqlState = {});

    const QString& text() const { return text_; }           // the client's own error text
    const std::vector<std::intptr_t>& gdsCodes() const { return codes_; }
    const QString& sqlState() const { return sqlState_; }    // e.g. "40001"
    std::intptr_t primaryCode() const { return codes_.empty() ? 0 : codes_.front(); }
    bool hasCode(std::intptr_t code) const;

    // Lock conflict, update conflict, deadlock, object in use, or the schema's own E_BUSY
    // exception (a row another transaction has just inserted): another workstation holds the row.
    bool isBusy() const;
    // The connection to the server is gone (network failure, server stopped or restarted, the
    // attachment shut down): nothing on it works until it is opened again. Never a busy row.
    bool isConnectionLost() const;
    // The statement was stopped on request (Connection::cancelRunning).
    bool isCancelled() const;
    // A primary, unique key or unique index refused the row.
    bool isDuplicate() const;
    // A text longer than its column takes: refused by this layer before it reached the engine
    // (tooLong(), naming the column) or by the engine itself (string truncation).
    bool isTooLong() const;
    // The column (or parameter) of a text this layer refused as too long; empty otherwise.
    const QString& column() const { return column_; }

    // The error for a person, in one line: the engine's lines joined, without its "Dynamic SQL
    // Error" and SQL code lines.
    QString oneLine() const;

    // "CUSTNAME is longer than 40 characters (65536 given)": a text refused before it reached the
    // engine, with the engine's own codes for a string truncation.
    static DbError tooLong(const QString& column, qsizetype limit, qsizetype given, bool bytes);

private:
    QString text_;
    std::vector<std::intptr_t> codes_;
    QString sqlState_;
    QString column_;
};

// Known status codes.
namespace gds {
constexpr std::intptr_t deadlock = 335544336;        // isc_deadlock (lock conflict on no wait)
constexpr std::intptr_t cancelled = 335544794;       // isc_cancelled (operation cancelled)
constexpr std::intptr_t lock_conflict = 335544345;   // isc_lock_conflict (object in use)
constexpr std::intptr_t update_conflict = 335544451; // isc_update_conflict
constexpr std::intptr_t concurrent_tran = 335544878; // isc_concurrent_transaction
constexpr std::intptr_t dsql_field_err = 335544578;  // column unknown
constexpr std::intptr_t arith_except = 335544321;    // arithmetic exception, numeric overflow, or string truncation
constexpr std::intptr_t string_truncation = 335544914; // string right truncation
constexpr std::intptr_t except = 335544517;          // a user-defined exception was raised
constexpr std::intptr_t unique_key = 335544665;      // violation of PRIMARY or UNIQUE KEY
constexpr std::intptr_t no_dup = 335544349;          // unique index violation
constexpr std::intptr_t io_error = 335544344;        // file cannot be opened
constexpr std::intptr_t network_error = 335544721;   // unable to complete network request
constexpr std::intptr_t net_connect_err = 335544722; // failed to establish a connection
constexpr std::intptr_t net_read_err = 335544726;    // error reading data from the connection
constexpr std::intptr_t net_write_err = 335544727;   // error writing data to the connection
constexpr std::intptr_t lost_db_connection = 335544741; // connection lost to database
constexpr std::intptr_t conn_lost = 335544648;       // connection lost to pipe server
constexpr std::intptr_t shutdown = 335544528;        // database shut down
constexpr std::intptr_t att_shutdown = 335544856;    // connection shut down
constexpr std::intptr_t connect_reject = 335544421;  // connection rejected by remote interface
constexpr std::intptr_t login = 335544472;           // user name and password are not defined
constexpr std::intptr_t exclusive_open = 335545107;  // file in use by another process (embedded)
} // namespace gds

} // namespace kv::db
