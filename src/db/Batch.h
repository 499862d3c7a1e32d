#pragma once
// Many statements in few round trips. Statements with :NAME parameters are queued with their
// values and sent together as one EXECUTE BLOCK per trip; a document's lines, their stock and
// their accounts go to the server in a handful of messages instead of several per line.
//
//   db::Batch batch(tr);
//   for (const Line& l : lines) {
//       batch.add("insert into TRANS1D (INVIN, LNO, ITEMNO) values (:INVIN, :LNO, :ITEMNO)",
//                 {{"INVIN", n}, {"LNO", l.no}, {"ITEMNO", l.item}});
//       batch.addUpdate("STOCK", "QTYIN = COALESCE(QTYIN, 0) + :Q", "ITEMNO = :ITEMNO",
//                       {{"Q", l.qty}, {"ITEMNO", l.item}});
//   }
//   batch.flush();   // sends what is still queued; an error is the first failing statement's
//
// Statements run in the order they were queued, inside the caller's transaction; a statement that
// fails fails its whole trip (nothing of that trip remains) and the caller rolls back. Only
// statements without results can be queued (INSERT, UPDATE, DELETE, EXECUTE PROCEDURE without
// output). A value that is NULL is written into the statement as NULL; every other value becomes
// a parameter of the block, declared by the type of the value (a decimal keeps its scale, a text
// is a UTF8 VARCHAR wide enough for it, a BLOB beyond 8191 characters). A text is first checked
// against the statement's own column: one longer than its column is refused as Query::execute
// refuses it (DbError::tooLong). The block texts repeat from one save to the next, so the
// connection's statement cache prepares each of them once.
#include "db/Value.h"
#include <QString>
#include <utility>
#include <vector>

namespace kv::db {

class Transaction;

using Params = std::vector<std::pair<QString, Value>>;

// One queued statement.
struct BatchStatement {
    QString sql;   // with :NAME parameters
    QString table; // addUpdate: the table and the WHERE of the passed-over check
    QString where;
    Params params;
};


class Batch {
public:
    // At most `perTrip` statements go in one block (a trip of fewer is split into powers of two,
    // so that few distinct block texts exist). By default 32 on a server; on the embedded engine
    // there is no trip to save, and each statement runs as it stands (a block costs more there).
    explicit Batch(Transaction& tr, int perTrip = 0);
    ~Batch(); // what is still queued is dropped: a batch left by an exception sends nothing
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    void add(const QString& sql, Params params);
    void add(BatchStatement statement);
    // An UPDATE of rows other workstations change too, with the check of Query::executeUpdate:
    // when it changed no row but a row matching `where` exists (the engine passed over a row a
    // concurrent transaction had just changed), the trip throws the update conflict.
    void addUpdate(const QString& table, const QString& set, const QString& where, Params params);

    // Sends every queued statement. Sends by itself when a trip is full.
    void flush();
    int queued() const { return int(pending_.size()); }
    int trips() const { return trips_; } // blocks sent so far

private:
    void send(int count);

    Transaction& tr_;
    int perTrip_;
    std::vector<BatchStatement> pending_;
    int trips_ = 0;
};

// The block for `statements`, as a trip sends it: its text (parameters :P1, :P2 ... declared in
// its head) and their values.
struct BlockText {
    QString sql;
    Params params;
};
BlockText buildBlock(const std::vector<BatchStatement>& statements);

} // namespace kv::db
