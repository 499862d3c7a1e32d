#pragma once
// Internal: the Firebird OO API objects behind Connection, Transaction and Query.
#include "db/Connection.h"
#include "db/Error.h"
#include <firebird/Interface.h>
#include <QMultiHash>
#include <memory>
#include <vector>
#include <QString>

namespace kv::db::fb {

Firebird::IMaster* master();
Firebird::IUtil* util();

// A status holder that turns errors into DbError.
class Status {
public:
    Status();
    ~Status();
    Firebird::CheckStatusWrapper* operator&() { return &wrapper_; }
    Firebird::CheckStatusWrapper* get() { return &wrapper_; }
    bool failed() const;
    // Throws DbError when the last call failed. `context` prefixes nothing: the client's text is kept.
    void check();
    [[noreturn]] void raise();

private:
    Firebird::IStatus* status_;
    Firebird::CheckStatusWrapper wrapper_;
};

DbError errorFrom(Firebird::IStatus* status);

} // namespace kv::db::fb

namespace kv::db {
struct PreparedStatement; // Query.cpp

struct ConnectionImpl {
    Firebird::IAttachment* att = nullptr;
    QString name;
    ConnectOptions options; // to attach again after a lost connection
    // Statements no Query is using, by their text: the next Query of the same text takes one
    // instead of preparing it again. They belong to the attachment of their `generation`.
    QMultiHash<QString, PreparedStatement*> idle;
    unsigned generation = 0;  // goes up whenever the attachment goes away
    unsigned long long clock = 0;
    ~ConnectionImpl();
};
// Frees the idle statements (before the attachment goes, and before DDL, which a prepared
// statement could hold up).
void freeIdleStatements(ConnectionImpl* c);
struct TransactionImpl {
    Firebird::ITransaction* tra = nullptr;
    // A transaction over several databases: the other attachments, and the view of the
    // transaction on each (which shares `tra` and never ends it itself).
    std::vector<Connection*> others;
    TableReservation reservation; // kept for restart()
    std::vector<std::unique_ptr<Transaction>> views;
    bool borrowed = false; // this is such a view
};
} // namespace kv::db
