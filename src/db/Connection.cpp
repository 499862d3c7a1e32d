/*
 * Opens, creates and closes Firebird attachments through the OO API, and runs transactions over
 * one database or several. Each API call reports into a short-lived fb::Status, which turns a
 * failure into a DbError carrying the status vector's gds codes, the formatted text and the
 * SQLSTATE. Connection::open and create both go through attach(), which builds a DPB from the
 * options and the effective login. close, drop and reopen free the idle prepared statements and
 * raise the generation before the attachment goes. A Transaction starts in its constructor; one
 * over several databases starts through the DTC coordinator and hands the same ITransaction to
 * borrowed views, which only the owner may end.
 */
#include "db/Connection.h"
#include <stdexcept>
#include "db/FbApi.h"
#include <ibase.h>
#include <QByteArray>
#include <cstring>
#include <algorithm>
#include <mutex>
#include <optional>

using namespace Firebird;

namespace kv::db {

namespace fb {

// A function-local static, so the master interface is fetched once, on first use; C++ makes that
// initialisation thread-safe.
IMaster* master() {
    static IMaster* m = fb_get_master_interface();
    return m;
}
IUtil* util() {
    static IUtil* u = master()->getUtilInterface();
    return u;
}

// Each Status takes its own IStatus from the master and disposes of it in the destructor, so one
// Status serves the calls of one operation.
Status::Status() : status_(master()->getStatus()), wrapper_(status_) {}
Status::~Status() { status_->dispose(); }
// Only error bits count; a status holding only warnings is not a failure.
bool Status::failed() const { return (wrapper_.getState() & IStatus::STATE_ERRORS) != 0; }
void Status::check() {
    if (failed()) raise();
}
// The error is built before init() resets the wrapper, because init() clears the vector it is read
// from.
void Status::raise() {
    DbError e = errorFrom(&wrapper_);
    wrapper_.init();
    throw e;
}

// The vector is a run of (type, argument) entries ending at isc_arg_end. isc_arg_cstring carries a
// length and a pointer, so it takes 3 slots; every other type takes 2. Only isc_arg_gds codes are
// kept, in order, so primaryCode() is the first of them.
DbError errorFrom(IStatus* status) {
    const intptr_t* v = status->getErrors();
    std::vector<std::intptr_t> codes;
    for (int i = 0; v[i] != isc_arg_end;) {
        const intptr_t type = v[i];
        if (type == isc_arg_gds) codes.push_back(v[i + 1]);
        i += (type == isc_arg_cstring) ? 3 : 2;
    }
    char buf[2048];
    // formatStatus gets one byte less than the buffer, and the last byte is forced to zero, so the
    // text ends even when it is cut short.
    util()->formatStatus(buf, sizeof buf - 1, status);
    buf[sizeof buf - 1] = 0;
    // The SQLSTATE is five characters plus a terminator; the zeroed buffer gives five empty
    // characters when none is written.
    char state[6] = {0};
    fb_sqlstate(state, reinterpret_cast<const ISC_STATUS*>(v));
    QString text = QString::fromUtf8(buf).trimmed();
    if (text.isEmpty()) text = QStringLiteral("database error");
    return DbError(text, std::move(codes), QString::fromLatin1(state, 5));
}

} // namespace fb

// For example, "host" and "/data/a.fdb" give "host:/data/a.fdb"; an empty server gives
// "/data/a.fdb" alone.
QString connectionName(const QString& server, const QString& path) {
    if (!server.isEmpty() && !path.isEmpty()) return server + QLatin1Char(':') + path;
    return server + path;
}

namespace {
// Shared by setProcessLogin, clearProcessLogin and effectiveLogin, each of which holds the mutex
// while it touches the login.
std::mutex loginMutex;
std::optional<Login> processLogin;
} // namespace

void setProcessLogin(const Login& login) {
    std::lock_guard<std::mutex> lock(loginMutex);
    processLogin = login;
}

void clearProcessLogin() {
    std::lock_guard<std::mutex> lock(loginMutex);
    processLogin.reset();
}

// Precedence: a non-empty user wins together with its password, even an empty one. Next comes the
// process login, then ISC_USER and ISC_PASSWORD, with SYSDBA when ISC_USER is empty. A password
// given without a user is ignored.
Login effectiveLogin(const QString& user, const QString& password) {
    if (!user.isEmpty()) return {user, password};
    {
        std::lock_guard<std::mutex> lock(loginMutex);
        if (processLogin) return *processLogin;
    }
    const QByteArray envUser = qgetenv("ISC_USER");
    return {envUser.isEmpty() ? QStringLiteral("SYSDBA") : QString::fromLocal8Bit(envUser),
            QString::fromLocal8Bit(qgetenv("ISC_PASSWORD"))};
}

namespace {

// The caller owns the returned builder and disposes of it. The inserts are checked together once
// at the end. The page size, database charset and dialect 3 are sent only when creating.
IXpbBuilder* makeDpb(fb::Status& st, const ConnectOptions& o, bool create) {
    IXpbBuilder* dpb = fb::util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    st.check();
    const Login login = effectiveLogin(o.user, o.password);
    dpb->insertString(&st, isc_dpb_user_name, login.user.toUtf8().constData());
    if (!login.password.isEmpty()) dpb->insertString(&st, isc_dpb_password, login.password.toUtf8().constData());
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    if (create) {
        dpb->insertInt(&st, isc_dpb_page_size, 8192);
        dpb->insertString(&st, isc_dpb_set_db_charset, "UTF8");
        dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
    }
    st.check();
    return dpb;
}

// The DPB is disposed of and the dispatcher released before the status is checked, so both are
// freed whether the attach worked or not. The options are kept in the impl for reopen().
std::unique_ptr<ConnectionImpl> attach(const ConnectOptions& o, bool create) {
    fb::Status st;
    IXpbBuilder* dpb = makeDpb(st, o, create);
    IProvider* prov = fb::master()->getDispatcher();
    const QByteArray name = o.name().toUtf8();
    const unsigned len = dpb->getBufferLength(&st);
    const unsigned char* buf = dpb->getBuffer(&st);
    IAttachment* att = create ? prov->createDatabase(&st, name.constData(), len, buf)
                              : prov->attachDatabase(&st, name.constData(), len, buf);
    dpb->dispose();
    prov->release();
    if (st.failed()) st.raise();
    auto impl = std::make_unique<ConnectionImpl>();
    impl->att = att;
    impl->name = o.name();
    impl->options = o;
    return impl;
}

} // namespace

Connection::Connection(std::unique_ptr<ConnectionImpl> impl) : d(std::move(impl)) {}

std::unique_ptr<Connection> Connection::open(const ConnectOptions& options) {
    return std::unique_ptr<Connection>(new Connection(attach(options, false)));
}

std::unique_ptr<Connection> Connection::create(const ConnectOptions& options) {
    return std::unique_ptr<Connection>(new Connection(attach(options, true)));
}

// Errors from close() are swallowed, because a destructor must not throw.
Connection::~Connection() {
    try {
        close();
    } catch (...) {
    }
}

bool Connection::isOpen() const { return d && d->att; }

// Remote means the server is non-blank after trimming; an empty server opens the embedded engine.
bool Connection::isRemote() const { return d && !d->options.server.trimmed().isEmpty(); }

void Connection::close() {
    if (!d || !d->att) return;
    freeIdleStatements(d.get());
    // Raising the generation marks statements prepared on this attachment as belonging to a dead
    // one.
    ++d->generation;
    fb::Status st;
    d->att->detach(&st);
    if (st.failed()) {
        // Detach failed (e.g. the server went away): drop the handle anyway.
        d->att->release();
    }
    d->att = nullptr;
}

// Only the handle is swapped into the existing impl, so the Connection and its name stay the same.
// The fresh impl's handle is nulled so it no longer holds it. If attach throws, the connection
// stays closed, and requireOpen reports it as lost.
void Connection::reopen() {
    const ConnectOptions o = d->options;
    close();
    std::unique_ptr<ConnectionImpl> fresh = attach(o, false);
    d->att = fresh->att;
    fresh->att = nullptr;
}

// Unlike close(), a failed drop throws with att still set, so the connection stays open; its idle
// statements are gone all the same.
void Connection::drop() {
    if (!d || !d->att) return;
    fb::Status st;
    freeIdleStatements(d.get());
    ++d->generation;
    d->att->dropDatabase(&st);
    st.check();
    d->att = nullptr;
}

const QString& Connection::name() const { return d->name; }

void Connection::cancelRunning() {
    if (!d || !d->att) return;
    fb::Status st;
    // The Status is destroyed unchecked, so any error from the cancel is dropped.
    d->att->cancelOperation(&st, fb_cancel_raise); // fails harmlessly when nothing runs
}

void Connection::executeImmediate(const QString& sql) {
    // Idle statements are freed first so they cannot hold up DDL. If execute throws, the
    // Transaction destructor rolls back.
    freeIdleStatements(d.get());
    Transaction tr(*this);
    tr.execute(sql);
    tr.commit();
}

// ---- Transaction

namespace {
// The lost_db_connection code and SQLSTATE 08003 make isConnectionLost() true for a closed
// connection.
void requireOpen(ConnectionImpl* c) {
    // A connection whose reopening failed stays closed: that is a lost connection too.
    if (!c || !c->att)
        throw DbError(QStringLiteral("the database connection is closed"), {gds::lost_db_connection},
                      QStringLiteral("08003"));
}

// With no wait, a conflict fails at once as busy instead of blocking. Each reserved table is
// upper-cased and followed by isc_tpb_protected; for example, write {"stock"} gives lock_write
// "STOCK", protected.
IXpbBuilder* transactionOptions(fb::Status& st, const TableReservation* reservation = nullptr) {
    IXpbBuilder* tpb = fb::util()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
    st.check();
    tpb->insertTag(&st, isc_tpb_write);
    tpb->insertTag(&st, isc_tpb_read_committed);
    tpb->insertTag(&st, isc_tpb_rec_version);
    tpb->insertTag(&st, isc_tpb_nowait);
    if (reservation) {
        const auto reserve = [&](const QStringList& tables, unsigned char lock) {
            for (const QString& t : tables) {
                tpb->insertString(&st, lock, t.toUpper().toUtf8().constData());
                tpb->insertTag(&st, isc_tpb_protected);
            }
        };
        reserve(reservation->write, isc_tpb_lock_write);
        reserve(reservation->read, isc_tpb_lock_read);
    }
    return tpb;
}

ITransaction* startTransaction(ConnectionImpl* c, const TableReservation* reservation = nullptr) {
    requireOpen(c);
    fb::Status st;
    IXpbBuilder* tpb = transactionOptions(st, reservation);
    ITransaction* tra = c->att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
    tpb->dispose();
    st.check();
    return tra;
}

// One transaction over every attachment through the coordinator of the client library: its
// commit prepares every database before it commits any.
ITransaction* startDistributedTransaction(const std::vector<ConnectionImpl*>& attachments) {
    // Every attachment is checked before anything is built, so a closed one throws without
    // creating a DTC builder.
    for (ConnectionImpl* a : attachments) requireOpen(a);
    fb::Status st;
    IXpbBuilder* tpb = transactionOptions(st);
    IDtcStart* start = fb::master()->getDtc()->startBuilder(&st);
    if (st.failed()) {
        tpb->dispose();
        st.raise();
    }
    const unsigned length = tpb->getBufferLength(&st);
    const unsigned char* buffer = tpb->getBuffer(&st);
    // Once any call fails, the rest are skipped, so the status keeps the first failure.
    for (ConnectionImpl* a : attachments)
        if (!st.failed()) start->addWithTpb(&st, a->att, length, buffer);
    ITransaction* tra = nullptr;
    if (!st.failed()) tra = start->start(&st); // disposes of the builder when it succeeds
    if (!tra) start->dispose();
    tpb->dispose();
    st.check();
    return tra;
}
} // namespace

Transaction::Transaction(Connection& connection) : conn_(connection), d(std::make_unique<TransactionImpl>()) {
    start();
}

Transaction::Transaction(Connection& connection, const TableReservation& reservation)
    : conn_(connection), d(std::make_unique<TransactionImpl>()) {
    d->reservation = reservation;
    start();
}

Transaction::Transaction(Connection& connection, Connection& second) : Transaction(connection, std::vector<Connection*>{&second}) {}

// Null, the owner's own connection and duplicates are refused. Each view is pushed beside its
// connection, so others[i] and views[i] match, and the views exist before start() gives them the
// handle.
Transaction::Transaction(Connection& connection, const std::vector<Connection*>& others)
    : conn_(connection), d(std::make_unique<TransactionImpl>()) {
    for (Connection* c : others) {
        if (!c || c == &connection || std::find(d->others.begin(), d->others.end(), c) != d->others.end())
            throw std::logic_error("a transaction spans distinct databases");
        d->others.push_back(c);
        d->views.emplace_back(new Transaction(*c, Borrowed{}));
    }
    start();
}

// A view never starts: its handle comes from the owner's start() and is cleared by the owner's
// ended().
Transaction::Transaction(Connection& connection, Borrowed) : conn_(connection), d(std::make_unique<TransactionImpl>()) {
    d->borrowed = true;
}

void Transaction::start() {
    // A reservation applies only to a single database; the distributed path takes none.
    const bool reserved = !d->reservation.write.isEmpty() || !d->reservation.read.isEmpty();
    if (d->others.empty()) {
        d->tra = startTransaction(conn_.impl(), reserved ? &d->reservation : nullptr);
    } else {
        std::vector<ConnectionImpl*> all{conn_.impl()};
        for (Connection* c : d->others) all.push_back(c->impl());
        d->tra = startDistributedTransaction(all);
    }
    for (auto& v : d->views) v->d->tra = d->tra;
}

// Clearing the views too leaves them inactive once the owner has ended.
void Transaction::ended() {
    d->tra = nullptr;
    for (auto& v : d->views) v->d->tra = nullptr;
}

void Transaction::refuseOnView() const {
    if (d->borrowed) throw std::logic_error("a two-database transaction is ended as a whole");
}

Transaction& Transaction::partner() {
    if (d->views.empty()) throw std::logic_error("the transaction spans one database");
    return *d->views.front();
}

Transaction& Transaction::on(Connection& c) {
    if (&c == &conn_) return *this;
    for (std::size_t i = 0; i < d->others.size(); ++i)
        if (d->others[i] == &c) return *d->views[i];
    throw std::logic_error("the transaction does not span that database");
}

bool Transaction::spansTwoDatabases() const { return !d->views.empty(); }

// Views never roll back; only the owner does. When the rollback fails, the handle is released
// instead.
Transaction::~Transaction() {
    if (d->tra && !d->borrowed) {
        fb::Status st;
        d->tra->rollback(&st);
        if (st.failed()) d->tra->release();
        ended();
    }
}

bool Transaction::isActive() const { return d->tra != nullptr; }

void Transaction::commit() {
    refuseOnView();
    if (!d->tra) return;
    fb::Status st;
    d->tra->commit(&st);
    st.check(); // on failure the transaction stays active: the caller rolls back
    ended();
}

// The retaining forms keep the same handle active, so ended() is not called.
void Transaction::commitRetaining() {
    refuseOnView();
    if (!d->tra) throw DbError(QStringLiteral("no active transaction"));
    fb::Status st;
    d->tra->commitRetaining(&st);
    st.check();
}

// On failure the handle is released and ended before the throw, so unlike commit() the transaction
// is always inactive afterwards.
void Transaction::rollback() {
    refuseOnView();
    if (!d->tra) return;
    fb::Status st;
    d->tra->rollback(&st);
    if (st.failed()) {
        d->tra->release();
        ended();
        st.raise();
    }
    ended();
}

void Transaction::rollbackRetaining() {
    refuseOnView();
    if (!d->tra) throw DbError(QStringLiteral("no active transaction"));
    fb::Status st;
    d->tra->rollbackRetaining(&st);
    st.check();
}

// rollback() does nothing when inactive. The reservation and the other connections stay in d, so
// start() repeats the same kind of transaction.
void Transaction::restart() {
    rollback();
    start();
}

int Transaction::execute(const QString& sql, std::initializer_list<std::pair<const char*, Value>> params) {
    Query q(*this, sql);
    for (const auto& p : params) q.bind(QString::fromUtf8(p.first), p.second);
    q.execute();
    return q.rowsAffected();
}

// The table, set and where strings become statement text as given; only the listed values go
// through parameters. The table and where are passed on so executeUpdate can read the row again
// WITH LOCK.
int Transaction::update(const QString& table, const QString& set, const QString& where,
                        std::initializer_list<std::pair<const char*, Value>> params) {
    Query q(*this, QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, set, where));
    for (const auto& p : params) q.bind(QString::fromUtf8(p.first), p.second);
    return q.executeUpdate(table, where);
}

// Only the first column of the first row is read; any further rows are ignored.
Value scalar(Transaction& tr, const QString& sql, std::initializer_list<std::pair<const char*, Value>> params) {
    Query q(tr, sql);
    for (const auto& p : params) q.bind(QString::fromUtf8(p.first), p.second);
    q.execute();
    if (!q.next()) return Null{};
    return q.value(0);
}

} // namespace kv::db
