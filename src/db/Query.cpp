/*
 * Runs SQL text against a Firebird attachment through prepared statements, binds named parameters,
 * and decodes result rows into Value variants. A Query either takes a PreparedStatement from its
 * connection's idle cache, keyed by the text, or prepares a new one. Preparing rewrites named
 * parameters into '?' positions and marks every output column nullable. When the Query is
 * destroyed, giveBack returns the statement to the cache and evicts the least recently used beyond
 * 128. execute() builds an input message whose types follow the bound values, then opens a cursor
 * or runs a singleton execute. next() decodes one row at a time for the typed accessors.
 */
#include "db/Connection.h"
#include "db/FbApi.h"
#include "db/SqlParams.h"
#include <ibase.h>
#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <optional>
#include <cstring>

using namespace Firebird;

namespace kv::db {

namespace {

// Character set ids written into and compared with message metadata: octets mark binary text,
// which travels as QByteArray, while UTF8 is set for QString parameters.
constexpr unsigned CS_OCTETS = 1;
constexpr unsigned CS_UTF8 = 4;

// Splits an engine date into year, month and day through the utility interface and builds a QDate
// from them.
QDate decodeDate(ISC_DATE d) {
    unsigned y = 0, m = 0, day = 0;
    fb::util()->decodeDate(d, &y, &m, &day);
    return QDate(int(y), int(m), int(day));
}
QTime decodeTime(ISC_TIME t) {
    unsigned h = 0, mi = 0, s = 0, frac = 0;
    fb::util()->decodeTime(t, &h, &mi, &s, &frac);
    // The engine's fraction counts ten-thousandths of a second, so dividing by ten gives
    // milliseconds: 12345 becomes 1234 ms, and the last digit is dropped.
    return QTime(int(h), int(mi), int(s), int(frac / 10));
}
ISC_DATE encodeDate(const QDate& d) { return fb::util()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day())); }
ISC_TIME encodeTime(const QTime& t) {
    // The inverse of decodeTime: milliseconds times ten give the engine's fraction, so 250 ms is
    // written as 2500.
    return fb::util()->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()), unsigned(t.msec() * 10));
}

// The longest text a message carries: a VARCHAR's length is kept in 16 bits, and the engine takes
// no VARCHAR longer than this.
constexpr qsizetype kMaxTextBytes = 32765;

// Bytes one character takes at most in a character set (UNICODE_FSS 3, UTF8 4); the databases are
// UTF8, the sets of one byte a character are the others that occur.
unsigned bytesPerCharacter(unsigned charSet) {
    // Only the low byte is compared, so anything in the higher bits of the id does not change the
    // result.
    switch (charSet & 0xFFu) {
    case 3: return 3;
    case 4: return 4;
    default: return 1;
    }
}

// Characters of UTF-8 text (code points, as the engine counts them).
qsizetype characters(const QByteArray& utf8) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx); the two bytes C3 A9 of
    // "é" therefore count as one character.
    qsizetype n = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) ++n;
    return n;
}

} // namespace

// A prepared statement with what Query needs of it; owned by one Query while in use, else by its
// connection's cache of idle statements.
struct PreparedStatement {
    // The generation the statement was prepared under; it is compared with conn->generation to
    // tell whether the handle still belongs to the live attachment.
    ConnectionImpl* conn = nullptr;
    unsigned generation = 0;
    QString text;                      // the statement as the caller wrote it
    IStatement* stmt = nullptr;
    // Output metadata with every column marked nullable; it stays null when the statement returns
    // no columns.
    IMessageMetadata* outMeta = nullptr;
    std::vector<QString> paramAt;      // name of each '?' in order
    QStringList names;                 // distinct names
    QHash<QString, int> index;         // name -> its place in names
    // For "a = :X OR b = :X AND c = :Y", paramAt is X, X, Y, names is X, Y, and slotAt is 0, 0, 1,
    // so one bound value fills both X positions.
    std::vector<int> slotAt;           // for each '?', the place of its name
    QHash<QString, QString> columnOf;  // parameter -> the column it is written into, where plain
    // Output column aliases, upper-cased, in column order; columnIndex searches these.
    QStringList columns;
    bool hasCursor = false;
    // False for statements that start like DDL and for texts of 100000 characters or more;
    // giveBack deletes these instead of caching them.
    bool cacheable = true;
    // The connection's clock at the last giveBack; the smallest value is evicted first.
    unsigned long long lastUse = 0;

    // With a live attachment, free() drops the server-side statement; otherwise, or if free()
    // fails, only the local interface is released.
    ~PreparedStatement() {
        if (outMeta) outMeta->release();
        if (stmt) {
            // A statement of an attachment that is gone only lets go of its handle.
            const bool live = conn && conn->att && generation == conn->generation;
            fb::Status st;
            if (live) stmt->free(&st);
            if (!live || st.failed()) stmt->release();
        }
    }
};

namespace {

// The most idle statements one connection keeps; giveBack evicts beyond this.
constexpr int kIdleStatements = 128;

// Deletes the statement when it is not cacheable, when the connection has no attachment, or when
// it is from an older generation. Otherwise it stamps the statement and files it in idle under its
// text.
void giveBack(PreparedStatement* ps) {
    ConnectionImpl* c = ps->conn;
    if (!ps->cacheable || !c || !c->att || ps->generation != c->generation) {
        delete ps;
        return;
    }
    // The pre-increment gives each giveBack a larger stamp than all earlier ones, so the scan
    // below finds the statement unused the longest.
    ps->lastUse = ++c->clock;
    c->idle.insert(ps->text, ps);
    // Eviction is a linear scan over at most 129 entries for the smallest lastUse.
    if (c->idle.size() > kIdleStatements) {
        auto oldest = c->idle.begin();
        for (auto it = c->idle.begin(); it != c->idle.end(); ++it)
            if (it.value()->lastUse < oldest.value()->lastUse) oldest = it;
        PreparedStatement* gone = oldest.value();
        c->idle.erase(oldest);
        delete gone;
    }
}

// The entry leaves idle in every case, so exactly one Query holds the statement. A statement from
// an older generation is deleted, and the caller prepares a new one.
PreparedStatement* takeIdle(ConnectionImpl* c, const QString& text) {
    const auto it = c->idle.find(text);
    if (it == c->idle.end()) return nullptr;
    PreparedStatement* ps = it.value();
    c->idle.erase(it);
    if (ps->generation != c->generation) {
        delete ps;
        return nullptr;
    }
    return ps;
}

// Matches when the text starts, after optional whitespace and in any case, with a listed keyword
// as a whole word. "  create table t" matches, "SETTINGS" does not because of \b, and "SELECT ...;
// DROP ..." does not because only the start is checked.
bool isDdl(const QString& sql) {
    static const QRegularExpression ddl(QStringLiteral(R"(^\s*(CREATE|ALTER|RECREATE|DROP|DECLARE|COMMENT|GRANT|REVOKE|SET|COMMIT|ROLLBACK)\b)"),
                                        QRegularExpression::CaseInsensitiveOption);
    return ddl.match(sql).hasMatch();
}

} // namespace

// The pointers are copied and the hash is cleared before the deletes run. Each destructor then
// frees its statement's server handle if the attachment is still current.
void freeIdleStatements(ConnectionImpl* c) {
    if (!c) return;
    const auto all = c->idle.values();
    c->idle.clear();
    for (PreparedStatement* ps : all) delete ps;
}

// Runs while the connection's members still exist, so each statement's destructor can still check
// att and generation.
ConnectionImpl::~ConnectionImpl() { freeIdleStatements(this); }

// Per-Query state: the borrowed statement, the open cursor, the output buffer, the bound values
// and the decoded current row.
struct QueryImpl {
    Transaction* tr = nullptr;
    PreparedStatement* ps = nullptr;
    IResultSet* cursor = nullptr;
    // Sized from outMeta; execute or fetchNext writes it, and decodeRow reads it.
    std::vector<unsigned char> outBuf;
    std::vector<std::optional<Value>> bound; // by the place of the name
    std::vector<Value> row;
    bool pendingRow = false;           // one row from a singleton execute waiting for next()
    // Set only after next() has decoded a row; value() refuses to read otherwise.
    bool onRow = false;
    // Set only by a successful non-cursor execute; execute() resets it to zero before each run.
    int affected = 0;

    // The cursor is closed before the statement is handed back, so a cached statement never
    // carries an open cursor.
    ~QueryImpl() {
        closeCursor();
        if (ps) giveBack(ps);
    }

    // A successful close() frees the cursor. On failure the interface is only released. Either way
    // the pointer is cleared, so repeated calls do nothing.
    void closeCursor() {
        if (!cursor) return;
        fb::Status st;
        cursor->close(&st);
        if (st.failed()) cursor->release();
        cursor = nullptr;
    }

    // Refuses a text bound to a parameter that cannot take it whole: longer than the column (or
    // parameter) the statement describes, or than any message carries. Never cut or wrapped.
    void checkTexts(IMessageMetadata* in) const {
        fb::Status st;
        for (unsigned i = 0; i < ps->paramAt.size(); ++i) {
            const std::optional<Value>& v = bound[size_t(ps->slotAt[i])];
            if (!v) continue; // execute() reports it
            const auto* text = std::get_if<QString>(&*v);
            const auto* octets = std::get_if<QByteArray>(&*v);
            if (!text && !octets) continue;
            // Masking off bit 0 drops the nullable flag, so SQL_VARYING and its nullable form
            // compare equal.
            const unsigned type = in->getType(&st, i) & ~1u;
            // Blob parameters are written by writeBlob in segments, so neither the column length
            // nor kMaxTextBytes applies to them.
            if (type == SQL_BLOB) continue;
            const QByteArray utf8 = text ? text->toUtf8() : QByteArray();
            const QByteArray& bytes = text ? utf8 : *octets;
            // The error names the column when parameterColumns found one for this parameter,
            // otherwise "the text for :NAME".
            const QString name = ps->columnOf.value(ps->paramAt[i], QStringLiteral("the text for :") + ps->paramAt[i]);
            if (type == SQL_TEXT || type == SQL_VARYING) {
                const unsigned length = in->getLength(&st, i);
                const unsigned perChar = octets ? 1 : bytesPerCharacter(in->getCharSet(&st, i));
                // A VARCHAR(10) in UTF8 reports 40 bytes; with 4 bytes per character the limit is
                // 10 characters, counted in code points. Octet values and one-byte sets count
                // bytes instead.
                const qsizetype limit = qsizetype(length / perChar);
                const auto size = [&](const QByteArray& b) { return perChar == 1 ? b.size() : characters(b); };
                if (size(bytes) > limit) {
                    // Blanks past the column are dropped by the engine without a word; anything else
                    // would be cut.
                    qsizetype end = bytes.size();
                    while (end > 0 && bytes[end - 1] == ' ') --end;
                    // "abc  " bound to a CHAR(3) has 5 characters; after the trailing blanks are
                    // dropped it has 3, so it passes. "abcd" still has 4 and throws.
                    if (size(bytes.left(end)) > limit) throw DbError::tooLong(name, limit, size(bytes), perChar == 1);
                }
            }
            // Every non-blob text must fit this cap whatever the column says, because execute()
            // sends texts as VARYING with a 16-bit length.
            if (bytes.size() > kMaxTextBytes) throw DbError::tooLong(name, kMaxTextBytes, bytes.size(), true);
        }
        // A failure left in st by the metadata calls is raised only after the loop.
        st.check();
    }

    // The attachment of the connection that owns this Query's transaction.
    IAttachment* att() const { return tr->connection().impl()->att; }
    ITransaction* tra() const {
        // Prepare, blob and execute calls all pass through here, so each of them throws once the
        // transaction has ended.
        if (!tr->isActive()) throw DbError(QStringLiteral("no active transaction"));
        return tr->impl()->tra;
    }

    // Reads the blob in chunks of 32768 bytes. RESULT_SEGMENT means the segment did not fit the
    // chunk: the part read is kept, and the rest comes on the next call. Any other result closes
    // the blob and raises.
    QByteArray readBlob(const ISC_QUAD& id) {
        fb::Status st;
        // openBlob takes a non-const id, so the id is copied first.
        ISC_QUAD q = id;
        IBlob* blob = att()->openBlob(&st, tra(), &q, 0, nullptr);
        st.check();
        QByteArray data;
        char chunk[32768];
        for (;;) {
            unsigned got = 0;
            const int r = blob->getSegment(&st, sizeof chunk, chunk, &got);
            if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT) {
                data.append(chunk, int(got));
                continue;
            }
            if (r == IStatus::RESULT_NO_DATA) break;
            blob->close(&st);
            st.raise();
        }
        blob->close(&st);
        st.check();
        return data;
    }

    // Creates a blob in the current transaction and writes it in pieces of at most 32768 bytes:
    // 70000 bytes go as 32768, 32768 and 4464. A failed write cancels the blob before raising.
    // Empty data still creates an empty blob.
    ISC_QUAD writeBlob(const QByteArray& data) {
        fb::Status st;
        ISC_QUAD q{};
        IBlob* blob = att()->createBlob(&st, tra(), &q, 0, nullptr);
        st.check();
        for (qsizetype pos = 0; pos < data.size(); pos += 32768) {
            const unsigned n = unsigned(std::min<qsizetype>(32768, data.size() - pos));
            blob->putSegment(&st, n, data.constData() + pos);
            if (st.failed()) {
                blob->cancel(&st);
                st.raise();
            }
        }
        blob->close(&st);
        st.check();
        return q;
    }

    void decodeRow() {
        fb::Status st;
        IMessageMetadata* outMeta = ps->outMeta;
        const unsigned n = outMeta->getCount(&st);
        // Every column starts as Null, so a column skipped for its null indicator reads as Null.
        row.assign(n, Null{});
        const unsigned char* buf = outBuf.data();
        for (unsigned i = 0; i < n; ++i) {
            const unsigned nullOff = outMeta->getNullOffset(&st, i);
            // Every column has this indicator because the constructor marked all output columns
            // nullable; a nonzero value means SQL NULL.
            if (*reinterpret_cast<const short*>(buf + nullOff)) continue;
            const unsigned off = outMeta->getOffset(&st, i);
            const unsigned type = outMeta->getType(&st, i) & ~1u;
            const int scale = outMeta->getScale(&st, i);
            const unsigned char* p = buf + off;
            // A negative scale marks a fixed-point column: a NUMERIC(9,2) value stored as 12345
            // with scale -2 becomes Decimal(12345, 2). Scale 0 keeps the plain integer.
            auto numeric = [&](std::int64_t v) -> Value {
                if (scale < 0) return Decimal(v, -scale);
                return v;
            };
            switch (type) {
            // Octet CHAR data is kept raw with its padding; text CHAR has its padding blanks
            // trimmed before UTF-8 decoding.
            case SQL_TEXT: {
                const unsigned len = outMeta->getLength(&st, i);
                if (outMeta->getCharSet(&st, i) == CS_OCTETS) {
                    row[i] = QByteArray(reinterpret_cast<const char*>(p), int(len));
                } else {
                    int end = int(len);
                    while (end > 0 && p[end - 1] == ' ') --end;
                    row[i] = QString::fromUtf8(reinterpret_cast<const char*>(p), end);
                }
                break;
            }
            case SQL_VARYING: {
                // A VARCHAR starts with a 16-bit byte count, and the data follows it, so no
                // padding is trimmed here.
                const unsigned short len = *reinterpret_cast<const unsigned short*>(p);
                const char* s = reinterpret_cast<const char*>(p + 2);
                if (outMeta->getCharSet(&st, i) == CS_OCTETS) row[i] = QByteArray(s, len);
                else row[i] = QString::fromUtf8(s, len);
                break;
            }
            case SQL_SHORT: row[i] = numeric(*reinterpret_cast<const std::int16_t*>(p)); break;
            case SQL_LONG: row[i] = numeric(*reinterpret_cast<const std::int32_t*>(p)); break;
            case SQL_INT64: row[i] = numeric(*reinterpret_cast<const std::int64_t*>(p)); break;
            // Booleans come back as the integers 0 and 1.
            case SQL_BOOLEAN: row[i] = std::int64_t(*p ? 1 : 0); break;
            case SQL_FLOAT: row[i] = double(*reinterpret_cast<const float*>(p)); break;
            case SQL_DOUBLE:
            case SQL_D_FLOAT: row[i] = *reinterpret_cast<const double*>(p); break;
            case SQL_TYPE_DATE: row[i] = decodeDate(*reinterpret_cast<const ISC_DATE*>(p)); break;
            case SQL_TYPE_TIME: row[i] = decodeTime(*reinterpret_cast<const ISC_TIME*>(p)); break;
            case SQL_TIMESTAMP: {
                const auto* ts = reinterpret_cast<const ISC_TIMESTAMP*>(p);
                row[i] = QDateTime(decodeDate(ts->timestamp_date), decodeTime(ts->timestamp_time));
                break;
            }
            case SQL_BLOB: {
                // The blob is read during decoding, so next() needs an active transaction for rows
                // with blob columns. Subtype 1 (text) decodes to QString, and every other subtype
                // stays bytes.
                const QByteArray data = readBlob(*reinterpret_cast<const ISC_QUAD*>(p));
                if (outMeta->getSubType(&st, i) == 1) row[i] = QString::fromUtf8(data);
                else row[i] = data;
                break;
            }
            // Types not listed here read as Null.
            default: row[i] = Null{}; break;
            }
        }
        st.check();
    }
};

Query::Query(Transaction& transaction, const QString& sql) : d(std::make_unique<QueryImpl>()) {
    // The transaction is set first because att() and tra() reach the attachment through it.
    d->tr = &transaction;
    ConnectionImpl* c = transaction.connection().impl();
    // Without a connection implementation, nothing is taken from a cache.
    d->ps = c ? takeIdle(c, sql) : nullptr;
    if (!d->ps) {
        const bool ddl = isDdl(sql);
        if (ddl) freeIdleStatements(c); // a prepared statement could hold up the change
        auto ps = std::make_unique<PreparedStatement>();
        ps->conn = c;
        ps->generation = c ? c->generation : 0;
        ps->text = sql;
        // DDL and very long texts are deleted after use instead of being cached.
        ps->cacheable = !ddl && sql.size() < 100000;
        ParsedSql parsed = parseNamedParameters(sql);
        // Parameter-to-column names are worked out only when there are parameters; checkTexts uses
        // them in its errors.
        if (!parsed.positions.empty()) ps->columnOf = parameterColumns(sql);
        ps->paramAt = std::move(parsed.positions);
        // Each '?' is mapped to the place of its name; a name's first occurrence appends it to
        // names and index.
        for (const auto& n : ps->paramAt) {
            auto it = ps->index.constFind(n);
            if (it == ps->index.constEnd()) {
                it = ps->index.insert(n, int(ps->names.size()));
                ps->names << n;
            }
            ps->slotAt.push_back(*it);
        }

        fb::Status st;
        const QByteArray text = parsed.sql.toUtf8();
        // The statement is prepared with the rewritten text, inside the current transaction, in
        // dialect 3, with metadata fetched up front.
        ps->stmt = d->att()->prepare(&st, d->tra(), unsigned(text.size()), text.constData(), SQL_DIALECT_V6,
                                     IStatement::PREPARE_PREFETCH_METADATA);
        st.check();
        ps->hasCursor = (ps->stmt->getFlags(&st) & IStatement::FLAG_HAS_CURSOR) != 0;
        IMessageMetadata* out = ps->stmt->getOutputMetadata(&st);
        st.check();
        const unsigned n = out->getCount(&st);
        // Statements without output columns keep outMeta null, and then no output buffer is made.
        if (n > 0) {
            // Every column gets a null indicator so that one decoder serves all statements.
            IMetadataBuilder* b = out->getBuilder(&st);
            st.check();
            for (unsigned i = 0; i < n; ++i) {
                // Setting bit 0 marks the column nullable, so decodeRow can read a null indicator
                // for every column.
                b->setType(&st, i, out->getType(&st, i) | 1u);
                ps->columns << QString::fromUtf8(out->getAlias(&st, i)).toUpper();
            }
            ps->outMeta = b->getMetadata(&st);
            b->release();
            st.check();
        }
        // Only the builder's copy is kept; the original metadata is released.
        out->release();
        d->ps = ps.release();
    }
    if (d->ps->outMeta) {
        fb::Status st;
        // The buffer is sized again for each Query, including one that reuses a cached statement.
        d->outBuf.assign(d->ps->outMeta->getMessageLength(&st), 0);
    }
    // One empty slot for each distinct name, so a reused statement starts with no values.
    d->bound.resize(size_t(d->ps->names.size()));
}

Query::~Query() = default;

QStringList Query::parameterNames() const { return d->ps->names; }

Query& Query::bind(const QString& name, const Value& value) {
    // The name is upper-cased before lookup; a value set by bind() serves every '?' of that name,
    // and binding again replaces it.
    const auto it = d->ps->index.constFind(name.toUpper());
    if (it == d->ps->index.constEnd()) throw DbError(QStringLiteral("unknown parameter :%1").arg(name));
    d->bound[size_t(*it)] = value;
    return *this;
}

// Resets cursor, row and count state. It then builds a fresh input message whose types follow the
// bound values rather than the declared parameter types, so the engine converts them.
void Query::execute() {
    d->closeCursor();
    d->pendingRow = d->onRow = false;
    d->affected = 0;
    fb::Status st;

    IMessageMetadata* inMeta = nullptr;
    std::vector<unsigned char> inBuf;
    if (!d->ps->paramAt.empty()) {
        IMessageMetadata* orig = d->ps->stmt->getInputMetadata(&st);
        st.check();
        try {
            // Texts are checked before the builder exists; on failure only the original metadata
            // needs releasing.
            d->checkTexts(orig);
        } catch (...) {
            orig->release();
            throw;
        }
        IMetadataBuilder* b = orig->getBuilder(&st);
        st.check();
        std::vector<QByteArray> texts(d->ps->paramAt.size());
        for (unsigned i = 0; i < d->ps->paramAt.size(); ++i) {
            const std::optional<Value>& it = d->bound[size_t(d->ps->slotAt[i])];
            // A name that was never bound throws after the builder and metadata are released.
            if (!it) {
                b->release();
                orig->release();
                throw DbError(QStringLiteral("parameter :%1 has no value").arg(d->ps->paramAt[i]));
            }
            const unsigned origType = orig->getType(&st, i) & ~1u;
            const Value& v = *it;
            // NULL values and blob parameters keep the declared type, marked nullable. A text or
            // byte value for a blob is kept in texts and written as a blob further down.
            if (std::holds_alternative<Null>(v) || origType == SQL_BLOB) {
                b->setType(&st, i, origType | 1u);
                if (std::holds_alternative<QString>(v)) texts[i] = std::get<QString>(v).toUtf8();
                else if (std::holds_alternative<QByteArray>(v)) texts[i] = std::get<QByteArray>(v);
            } else if (std::holds_alternative<std::int64_t>(v)) {
                b->setType(&st, i, SQL_INT64 | 1u); b->setScale(&st, i, 0); b->setLength(&st, i, 8);
            } else if (std::holds_alternative<Decimal>(v)) {
                // A Decimal with units 12345 and scale 2 goes as INT64 12345 with scale -2.
                b->setType(&st, i, SQL_INT64 | 1u); b->setScale(&st, i, -std::get<Decimal>(v).scale); b->setLength(&st, i, 8);
            } else if (std::holds_alternative<double>(v)) {
                b->setType(&st, i, SQL_DOUBLE | 1u); b->setScale(&st, i, 0); b->setLength(&st, i, 8);
            } else if (std::holds_alternative<QString>(v) || std::holds_alternative<QByteArray>(v)) {
                const bool octets = std::holds_alternative<QByteArray>(v);
                texts[i] = octets ? std::get<QByteArray>(v) : std::get<QString>(v).toUtf8();
                b->setType(&st, i, SQL_VARYING | 1u);
                b->setCharSet(&st, i, octets ? CS_OCTETS : CS_UTF8);
                // The declared length is the value's byte count, with a minimum of 1, so an empty
                // text gets length 1 and sends 0 bytes.
                b->setLength(&st, i, unsigned(std::max<qsizetype>(1, texts[i].size())));
                b->setScale(&st, i, 0);
            } else if (std::holds_alternative<QDate>(v)) {
                b->setType(&st, i, SQL_TYPE_DATE | 1u); b->setScale(&st, i, 0); b->setLength(&st, i, 4);
            } else if (std::holds_alternative<QTime>(v)) {
                b->setType(&st, i, SQL_TYPE_TIME | 1u); b->setScale(&st, i, 0); b->setLength(&st, i, 4);
            } else if (std::holds_alternative<QDateTime>(v)) {
                b->setType(&st, i, SQL_TIMESTAMP | 1u); b->setScale(&st, i, 0); b->setLength(&st, i, 8);
            }
        }
        inMeta = b->getMetadata(&st);
        b->release();
        orig->release();
        st.check();
        // The buffer is zero-filled, then each parameter's null indicator and value are written at
        // the offsets the built metadata reports.
        inBuf.assign(inMeta->getMessageLength(&st), 0);
        unsigned char* buf = inBuf.data();
        try {
            for (unsigned i = 0; i < d->ps->paramAt.size(); ++i) {
                const Value& v = *d->bound[size_t(d->ps->slotAt[i])];
                short* nul = reinterpret_cast<short*>(buf + inMeta->getNullOffset(&st, i));
                unsigned char* p = buf + inMeta->getOffset(&st, i);
                const unsigned type = inMeta->getType(&st, i) & ~1u;
                // -1 in the indicator marks NULL, and the value bytes are left zero.
                if (std::holds_alternative<Null>(v)) { *nul = -1; continue; }
                *nul = 0;
                if (type == SQL_BLOB) {
                    // The blob is created inside this transaction now, and only its id goes into
                    // the message.
                    ISC_QUAD q = d->writeBlob(texts[i]);
                    std::memcpy(p, &q, sizeof q);
                } else if (auto iv = std::get_if<std::int64_t>(&v)) {
                    std::memcpy(p, iv, 8);
                } else if (auto dv = std::get_if<Decimal>(&v)) {
                    std::memcpy(p, &dv->units, 8);
                } else if (auto fv = std::get_if<double>(&v)) {
                    std::memcpy(p, fv, 8);
                } else if (std::holds_alternative<QString>(v) || std::holds_alternative<QByteArray>(v)) {
                    // checkTexts() kept it within kMaxTextBytes: the 16 bits of the length hold it.
                    const unsigned short len = static_cast<unsigned short>(texts[i].size());
                    std::memcpy(p, &len, 2);
                    std::memcpy(p + 2, texts[i].constData(), len);
                } else if (auto date = std::get_if<QDate>(&v)) {
                    ISC_DATE x = encodeDate(*date); std::memcpy(p, &x, sizeof x);
                } else if (auto time = std::get_if<QTime>(&v)) {
                    ISC_TIME x = encodeTime(*time); std::memcpy(p, &x, sizeof x);
                } else if (auto ts = std::get_if<QDateTime>(&v)) {
                    ISC_TIMESTAMP x{encodeDate(ts->date()), encodeTime(ts->time())};
                    std::memcpy(p, &x, sizeof x);
                }
            }
        } catch (...) {
            inMeta->release();
            throw;
        }
    }

    if (d->ps->hasCursor) {
        // A statement with a cursor only opens it here; next() fetches the rows.
        d->cursor = d->ps->stmt->openCursor(&st, d->tra(), inMeta, inMeta ? inBuf.data() : nullptr, d->ps->outMeta, 0);
    } else {
        // A singleton statement writes its one output row straight into outBuf, and pendingRow
        // lets next() decode it once.
        d->ps->stmt->execute(&st, d->tra(), inMeta, inMeta ? inBuf.data() : nullptr, d->ps->outMeta,
                         d->ps->outMeta ? d->outBuf.data() : nullptr);
        if (!st.failed()) {
            // The count is read only when execute succeeded, so a failure leaves it at 0.
            d->affected = int(d->ps->stmt->getAffectedRecords(&st));
            d->pendingRow = d->ps->outMeta != nullptr;
        }
    }
    // The input metadata is released before st.check() raises, so a failed execute does not keep
    // it.
    if (inMeta) inMeta->release();
    st.check();
}

// Runs the same text checks as execute() without executing; it does nothing when the statement has
// no parameters, and it skips unbound parameters.
void Query::checkTexts() const {
    if (d->ps->paramAt.empty()) return;
    fb::Status st;
    IMessageMetadata* in = d->ps->stmt->getInputMetadata(&st);
    st.check();
    try {
        d->checkTexts(in);
    } catch (...) {
        in->release();
        throw;
    }
    in->release();
}

bool Query::next() {
    d->onRow = false;
    // A row from a singleton execute is served first, and only once.
    if (d->pendingRow) {
        d->pendingRow = false;
        d->decodeRow();
        d->onRow = true;
        return true;
    }
    if (!d->cursor) return false;
    fb::Status st;
    const int r = d->cursor->fetchNext(&st, d->outBuf.data());
    if (st.failed()) st.raise();
    // At the end of the data the cursor is closed, so later calls return false without fetching.
    if (r != IStatus::RESULT_OK) {
        d->closeCursor();
        return false;
    }
    d->decodeRow();
    d->onRow = true;
    return true;
}

int Query::rowsAffected() const { return d->affected; }

// Runs the update. When it changed no row, it runs "SELECT 1 FROM table WHERE where WITH LOCK" in
// the same transaction. That lock query gets each bound value whose name it shares with this
// query. If it finds a row, a DbError with the deadlock and update-conflict codes and SQLSTATE
// 40001 is thrown; otherwise it returns 0.
int Query::executeUpdate(const QString& table, const QString& where) {
    execute();
    if (d->affected > 0) return d->affected;
    Query lock(*d->tr, QStringLiteral("SELECT 1 FROM %1 WHERE %2 WITH LOCK").arg(table, where));
    for (const QString& name : lock.parameterNames())
        if (const auto it = d->ps->index.constFind(name); it != d->ps->index.constEnd() && d->bound[size_t(*it)])
            lock.bind(name, *d->bound[size_t(*it)]);
    lock.execute(); // reports a parameter left without a value
    if (lock.next())
        throw DbError(QStringLiteral("update conflicts with concurrent update (a row of %1 was passed over)").arg(table),
                      {gds::deadlock, gds::update_conflict}, QStringLiteral("40001"));
    return 0;
}
// Column names come from the prepared aliases; columnName gives an empty string out of range, and
// columnIndex upper-cases the name and gives -1 when it is absent.
int Query::columnCount() const { return int(d->ps->columns.size()); }
QString Query::columnName(int i) const { return d->ps->columns.value(i); }
int Query::columnIndex(const QString& name) const { return int(d->ps->columns.indexOf(name.toUpper())); }

namespace {
// Like columnIndex, but it throws DbError for an unknown name instead of returning -1.
int requireColumn(const Query& q, const QString& name) {
    const int i = q.columnIndex(name);
    if (i < 0) throw DbError(QStringLiteral("unknown column %1").arg(name));
    return i;
}
} // namespace

// Reads from the row that next() decoded; it throws when there is no current row or the index is
// outside 0..count-1.
Value Query::value(int i) const {
    if (!d->onRow) throw DbError(QStringLiteral("no current row"));
    if (i < 0 || i >= int(d->row.size())) throw DbError(QStringLiteral("column index out of range"));
    return d->row[size_t(i)];
}
Value Query::value(const QString& name) const { return value(requireColumn(*this, name)); }
bool Query::isNull(int i) const { return std::holds_alternative<Null>(value(i)); }
bool Query::isNull(const QString& name) const { return isNull(requireColumn(*this, name)); }

QString Query::text(const QString& name) const { return text(requireColumn(*this, name)); }

// Numbers are formatted, and doubles keep 15 significant digits, so 0.1 gives "0.1". Dates use ISO
// form, bytes decode as UTF-8, and times, timestamps and Null give an empty string.
QString Query::text(int i) const {
    const Value v = value(i);
    if (auto s = std::get_if<QString>(&v)) return *s;
    if (auto n = std::get_if<std::int64_t>(&v)) return QString::number(*n);
    if (auto dec = std::get_if<Decimal>(&v)) return dec->toString();
    if (auto f = std::get_if<double>(&v)) return QString::number(*f, 'g', 15);
    if (auto dt = std::get_if<QDate>(&v)) return dt->toString(Qt::ISODate);
    if (auto b = std::get_if<QByteArray>(&v)) return QString::fromUtf8(*b);
    return {};
}

std::int64_t Query::integer(const QString& name) const { return toInteger(value(name)); }
std::int64_t Query::integer(int i) const { return toInteger(value(i)); }

// Decimals are rescaled to zero digits. Doubles round half away from zero (2.5 gives 3). Strings
// are trimmed and parsed, and a non-number gives 0, as does every other type.
std::int64_t toInteger(const Value& v) {
    if (auto i = std::get_if<std::int64_t>(&v)) return *i;
    if (auto dec = std::get_if<Decimal>(&v)) return dec->rescaled(0).units;
    if (auto f = std::get_if<double>(&v)) return std::llround(*f);
    if (auto s = std::get_if<QString>(&v)) return s->trimmed().toLongLong();
    return 0;
}

// Converts the same way as toInteger but keeps fractions; non-numeric values give 0.
double Query::real(const QString& name) const {
    const Value v = value(name);
    if (auto f = std::get_if<double>(&v)) return *f;
    if (auto i = std::get_if<std::int64_t>(&v)) return double(*i);
    if (auto dec = std::get_if<Decimal>(&v)) return dec->toDouble();
    if (auto s = std::get_if<QString>(&v)) return s->trimmed().toDouble();
    return 0;
}

Decimal Query::decimal(const QString& name, int scale) const { return decimal(requireColumn(*this, name), scale); }

// A double is scaled by 10^scale and rounded, so 2.5 at scale 1 gives 25 units. An unparsable
// string or a non-numeric value gives zero at the requested scale.
Decimal Query::decimal(int i, int scale) const {
    const Value v = value(i);
    if (auto dec = std::get_if<Decimal>(&v)) return dec->rescaled(scale);
    if (auto n = std::get_if<std::int64_t>(&v)) return Decimal(*n, 0).rescaled(scale);
    if (auto f = std::get_if<double>(&v)) return Decimal(std::llround(*f * double(pow10i(scale))), scale);
    if (auto s = std::get_if<QString>(&v)) return Decimal::parse(*s, scale).value_or(Decimal(0, scale));
    return Decimal(0, scale);
}

QDate Query::date(const QString& name) const { return date(requireColumn(*this, name)); }

// A timestamp gives its date part; every other type gives an invalid QDate.
QDate Query::date(int i) const {
    const Value v = value(i);
    if (auto dt = std::get_if<QDate>(&v)) return *dt;
    if (auto ts = std::get_if<QDateTime>(&v)) return ts->date();
    return {};
}

// A date gives that date at midnight; every other type gives an invalid QDateTime.
QDateTime Query::timestamp(const QString& name) const {
    const Value v = value(name);
    if (auto ts = std::get_if<QDateTime>(&v)) return *ts;
    if (auto dt = std::get_if<QDate>(&v)) return QDateTime(*dt, QTime(0, 0));
    return {};
}

// Text comes back as its UTF-8 bytes; every non-text, non-byte value gives an empty array.
QByteArray Query::blob(const QString& name) const {
    const Value v = value(name);
    if (auto b = std::get_if<QByteArray>(&v)) return *b;
    if (auto s = std::get_if<QString>(&v)) return s->toUtf8();
    return {};
}

} // namespace kv::db
