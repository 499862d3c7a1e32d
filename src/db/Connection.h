#pragma once
#include "db/Error.h"
#include "db/Value.h"
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace kv::db {

// The connection-name rule: "server:path" when both are non-empty, otherwise the two joined
// (an empty server gives a local path, opened by the embedded engine).
QString connectionName(const QString& server, const QString& path);

struct ConnectOptions {
    QString server;   // host, host/port, or empty for the embedded engine
    QString path;     // database file path on the server machine
    QString user;     // empty: the process's database login (see setProcessLogin)
    QString password; // empty: the process's database login
    QString name() const { return connectionName(server, path); }
};

// A database login: the server checks it; the embedded engine takes the user name alone.
struct Login {
    QString user;
    QString password;
};

// The login of every connection opened without one: the workstation's database login, found
// once at start-up. Until it is set, ISC_USER and ISC_PASSWORD from the environment, else the
// user SYSDBA with no password (enough for the embedded engine; a server refuses it).
void setProcessLogin(const Login& login);
void clearProcessLogin();
// The login a connection actually uses: the given one when it names a user, else the process's.
Login effectiveLogin(const QString& user = QString(), const QString& password = QString());

class Transaction;
struct ConnectionImpl;

// One attachment to a database. Not copyable; close() or the destructor detaches.
class Connection {
public:
    static std::unique_ptr<Connection> open(const ConnectOptions& options);
    // Creates a new database (DEFAULT CHARACTER SET UTF8, page size 8192) and returns it open.
    static std::unique_ptr<Connection> create(const ConnectOptions& options);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool isOpen() const;
    // Through a server (every statement a round trip), not the embedded engine.
    bool isRemote() const;
    void close();
    // Attaches again with the options it was opened with, after a lost connection; the object
    // (and every reference to it) stays the same. Transactions of the old attachment are gone.
    void reopen();
    // Deletes the database file (on the server, for a remote one) and closes the connection.
    // Fails when other attachments are open.
    void drop();
    const QString& name() const;

    // Asks the engine to stop the statement running on this attachment (from another thread:
    // the one running it gets a DbError with isCancelled()). Nothing when none runs.
    void cancelRunning();

    // Runs a DDL or other statement in its own transaction and commits it.
    void executeImmediate(const QString& sql);

    ConnectionImpl* impl() const { return d.get(); }

private:
    explicit Connection(std::unique_ptr<ConnectionImpl> impl);
    std::unique_ptr<ConnectionImpl> d;
};

struct TransactionImpl;

// Tables a transaction takes for itself when it starts (Firebird's table reservation, protected):
// no other transaction may write to the `write` tables, nor to the `read` ones, until it ends;
// others still read both. Starting fails at once as busy (DbError::isBusy()) while another
// transaction has changed one of them and not ended.
struct TableReservation {
    QStringList write;
    QStringList read;
};

// write, read committed, record version, no wait. Starts on construction;
// the destructor rolls back a transaction still active.
//
// Over two databases (a document that changes the open year and an earlier one), the transaction
// is one unit of work committed in two phases: both databases prepare, then both commit; when
// either fails nothing of it stays in either.
//   db::Transaction tr(*year, *previousYear);
//   tr.execute(...);                       // the open year
//   tr.partner().execute(...);             // the previous year, in the same transaction
//   tr.commit();
class Transaction {
public:
    explicit Transaction(Connection& connection);
    Transaction(Connection& connection, const TableReservation& reservation);
    Transaction(Connection& connection, Connection& second);
    // Over `connection` and every one of `others` (distinct databases), committed in two phases.
    Transaction(Connection& connection, const std::vector<Connection*>& others);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void commitRetaining();
    void rollback();
    void rollbackRetaining();
    bool isActive() const;
    void restart(); // rollback if active, then start again

    Connection& connection() const { return conn_; }
    TransactionImpl* impl() const { return d.get(); }
    // The same transaction on the second database of a two-database transaction (std::logic_error
    // for a transaction over one). It is ended through this one: its own commit and rollback throw.
    Transaction& partner();
    // The same transaction on `c`: this one for its own database, a partner for another it spans
    // (std::logic_error for a database it does not span).
    Transaction& on(Connection& c);
    bool spansTwoDatabases() const;

    // Convenience: prepare, bind by name in order of the list, execute; returns rows affected.
    int execute(const QString& sql, std::initializer_list<std::pair<const char*, Value>> params = {});
    // UPDATE table SET set WHERE where, through Query::executeUpdate; returns rows changed.
    int update(const QString& table, const QString& set, const QString& where,
               std::initializer_list<std::pair<const char*, Value>> params = {});

private:
    struct Borrowed {};
    Transaction(Connection& connection, Borrowed);
    void start();
    void ended();
    void refuseOnView() const;

    Connection& conn_;
    std::unique_ptr<TransactionImpl> d;
};

struct QueryImpl;

// A prepared statement with :NAME parameters (a name may occur more than once).
// Values bound stay bound across executions.
//   Query q(tr, "select DESCR from STOCK where ITEMNO = :ITEMNO");
//   q.bind("ITEMNO", itemNo); q.execute(); while (q.next()) q.text("DESCR");
class Query {
public:
    Query(Transaction& transaction, const QString& sql);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& bind(const QString& name, const Value& value); // throws DbError for an unknown name
    Query& bind(const QString& name, const QString& v) { return bind(name, Value(v)); }
    Query& bind(const QString& name, const char* v) { return bind(name, Value(QString::fromUtf8(v))); }
    Query& bind(const QString& name, int v) { return bind(name, Value(std::int64_t(v))); }
    Query& bind(const QString& name, std::int64_t v) { return bind(name, Value(v)); }
    Query& bind(const QString& name, double v) { return bind(name, Value(v)); }
    Query& bind(const QString& name, const Decimal& v) { return bind(name, Value(v)); }
    Query& bind(const QString& name, const QDate& v) { return bind(name, toValue(v)); }
    Query& bind(const QString& name, const QDateTime& v) { return bind(name, toValue(v)); }
    Query& bind(const QString& name, const QByteArray& v) { return bind(name, Value(v)); }
    Query& bindNull(const QString& name) { return bind(name, Value(Null{})); }
    QStringList parameterNames() const; // distinct names in order of first appearance

    // Refuses (DbError::tooLong, naming the column) a bound text longer than its parameter takes:
    // the column's length, and at most 32,765 bytes anywhere. execute() checks the same first;
    // a batch checks its statements with it before it sends them inside a block.
    void checkTexts() const;

    // Executes; for a select opens the cursor (call next()), otherwise runs it.
    // A select of a single row (or EXECUTE PROCEDURE ... RETURNING) may also be read with next().
    void execute();
    bool next();               // moves to the next row; false at the end
    int rowsAffected() const;  // for insert / update / delete

    // Executes an UPDATE of rows that other workstations change too (an item's or an account's
    // running figures, their cards) and returns the rows changed. Under contention Firebird 3 can
    // let an UPDATE on a read-committed no-wait transaction pass over a row that a concurrent
    // transaction has just changed: no row changed and no error. So when no row changed, the row
    // is read with SELECT 1 FROM `table` WHERE `where` WITH LOCK (the statement's own WHERE and
    // parameters), which does not pass over it; a row found there throws the update conflict the
    // engine should have raised, and the caller's retry runs the transaction again.
    int executeUpdate(const QString& table, const QString& where);

    int columnCount() const;
    QString columnName(int i) const; // alias as the server gives it, upper case
    int columnIndex(const QString& name) const; // -1 when absent

    bool isNull(int i) const;
    bool isNull(const QString& name) const;
    Value value(int i) const;
    Value value(const QString& name) const;
    // Typed reads; a NULL gives the empty value (empty text, 0, invalid date). CHAR is trimmed on the right.
    QString text(const QString& name) const;
    std::int64_t integer(const QString& name) const;
    double real(const QString& name) const;
    Decimal decimal(const QString& name, int scale) const; // rescaled to `scale`
    QDate date(const QString& name) const;
    QDateTime timestamp(const QString& name) const;
    QByteArray blob(const QString& name) const;
    // The same by column index (columnIndex), for loops over many rows.
    QString text(int i) const;
    std::int64_t integer(int i) const;
    Decimal decimal(int i, int scale) const;
    QDate date(int i) const;

private:
    std::unique_ptr<QueryImpl> d;
};

// Returns the single value of a one-row query (or Null when no row).
Value scalar(Transaction& tr, const QString& sql, std::initializer_list<std::pair<const char*, Value>> params = {});

} // namespace kv::db
