/*
 * Reads and writes the signing unit and its documents in the main database. The unit is the single
 * EINVUNIT row with UNITID 1; it holds the key, certificates and credentials along with the chain
 * state: the counter ICV and PIH, the hash of the last recorded document. takeNext() advances the
 * counter and hands out the previous hash, recordDocument() stores a signed document and makes its
 * hash the new PIH, and the find and list functions read documents back with or without their XML.
 * All but loadUnit(Connection) and phase2On() work inside the caller's transaction.
 */
#include "einvoice/Store.h"
#include <QMutex>
#include "db/Connection.h"
#include "einvoice/Api.h"
#include "einvoice/Document.h"
#include "einvoice/Signer.h"

namespace kv::einvoice {

namespace {

const QString kUnitColumns = QStringLiteral(
    "UNITNAME, SERIAL, ENVIRON, PHASE2, TESTCERT, PRIVKEY, CSR, CERT, TOKEN, SECRET, COMPCERT, COMPTOKEN,"
    " COMPSECRET, COMPREQID, CERTEXP, ENDPOINT, ONBSTATE, ICV, PIH");

// Flags are stored as T or F; readers compare the trimmed text with T, so anything else reads as
// false.
QString flag(bool b) { return b ? QStringLiteral("T") : QStringLiteral("F"); }
db::Value textOrNull(const QString& s) { return s.isEmpty() ? db::Value(db::Null{}) : db::Value(s); }

// Certificate and token blobs are read back as Latin-1 text, the same encoding saveUnit() writes
// them in; an unknown environment name reads as Developer.
Unit unitFrom(db::Query& q)
{
    Unit u;
    u.name = q.text(QStringLiteral("UNITNAME"));
    u.serial = q.text(QStringLiteral("SERIAL"));
    u.environment = environmentFromName(q.text(QStringLiteral("ENVIRON"))).value_or(Environment::Developer);
    u.phase2 = q.text(QStringLiteral("PHASE2")).trimmed() == QLatin1String("T");
    u.testCertificate = q.text(QStringLiteral("TESTCERT")).trimmed() == QLatin1String("T");
    u.privateKeyPem = q.blob(QStringLiteral("PRIVKEY"));
    u.csrPem = q.blob(QStringLiteral("CSR"));
    u.certificate = QString::fromLatin1(q.blob(QStringLiteral("CERT")));
    u.token = QString::fromLatin1(q.blob(QStringLiteral("TOKEN")));
    u.secret = q.text(QStringLiteral("SECRET"));
    u.complianceCertificate = QString::fromLatin1(q.blob(QStringLiteral("COMPCERT")));
    u.complianceToken = QString::fromLatin1(q.blob(QStringLiteral("COMPTOKEN")));
    u.complianceSecret = q.text(QStringLiteral("COMPSECRET"));
    u.complianceRequestId = q.text(QStringLiteral("COMPREQID"));
    u.certificateExpiry = q.timestamp(QStringLiteral("CERTEXP"));
    u.endpoint = q.text(QStringLiteral("ENDPOINT"));
    u.state = q.text(QStringLiteral("ONBSTATE"));
    u.icv = q.integer(QStringLiteral("ICV"));
    u.pih = q.text(QStringLiteral("PIH"));
    return u;
}

// The insert in recordDocument() pairs these columns with its values in this order, so a column
// added here needs its value added there at the same place.
const QString kDocColumns = QStringLiteral(
    "ICV, FYEAR, KIND, DOCNO, UUID, SIMPL, TESTDOC, IHASH, PIH, QR, XML, CLEARED, STATUS, MESSAGES, TRIES, CREATED, SENTAT");
// The same without the XML, for the screens and prints that need a document's state and QR only.
const QString kSummaryColumns = QString(kDocColumns).replace(QStringLiteral("XML, CLEARED, "), QString());

StoredDocument documentFrom(db::Query& q)
{
    StoredDocument d;
    d.icv = q.integer(QStringLiteral("ICV"));
    d.year = q.text(QStringLiteral("FYEAR"));
    d.kind = q.text(QStringLiteral("KIND"));
    d.number = int(q.integer(QStringLiteral("DOCNO")));
    d.uuid = q.text(QStringLiteral("UUID"));
    d.simplified = q.text(QStringLiteral("SIMPL")).trimmed() == QLatin1String("T");
    d.test = q.text(QStringLiteral("TESTDOC")).trimmed() == QLatin1String("T");
    d.hash = q.text(QStringLiteral("IHASH"));
    d.pih = q.text(QStringLiteral("PIH"));
    d.qr = q.text(QStringLiteral("QR"));
    // Summary queries have no XML column, so both blobs stay empty for them.
    if (q.columnIndex(QStringLiteral("XML")) >= 0) {
        d.xml = q.blob(QStringLiteral("XML"));
        d.clearedXml = q.blob(QStringLiteral("CLEARED"));
    }
    d.status = q.text(QStringLiteral("STATUS"));
    d.messages = QString::fromUtf8(q.blob(QStringLiteral("MESSAGES")));
    d.tries = int(q.integer(QStringLiteral("TRIES")));
    d.created = q.timestamp(QStringLiteral("CREATED"));
    d.sentAt = q.timestamp(QStringLiteral("SENTAT"));
    return d;
}

std::optional<StoredDocument> documentOf(db::Transaction& main, const QString& columns, const QString& year, const QString& kind,
                                         int number)
{
    // Only the first row matching year, kind and number is read.
    db::Query q(main, QStringLiteral("select %1 from EINVDOC where FYEAR = :FYEAR and KIND = :KIND and DOCNO = :DOCNO").arg(columns));
    q.bind(QStringLiteral("FYEAR"), year).bind(QStringLiteral("KIND"), kind).bind(QStringLiteral("DOCNO"), number);
    q.execute();
    if (!q.next()) return std::nullopt;
    return documentFrom(q);
}

} // namespace

QString Unit::effectiveEndpoint() const { return endpoint.trimmed().isEmpty() ? defaultEndpoint(environment) : endpoint.trimmed(); }

// The parsed key and certificate are cached for the whole process, shared by every Unit, keyed by
// the PEM and certificate text joined with a NUL. The same pair returns the same shared object,
// and a changed key or certificate rebuilds it under the mutex. Missing parts throw before the
// cache is touched.
std::shared_ptr<const Identity> Unit::identity() const
{
    if (privateKeyPem.isEmpty() || certificate.isEmpty()) throw std::runtime_error("the signing unit has no key or certificate");
    static QMutex mutex;
    static QByteArray key;
    static std::shared_ptr<const Identity> cached;
    const QByteArray k = privateKeyPem + '\0' + certificate.toLatin1();
    QMutexLocker lock(&mutex);
    if (!cached || key != k) {
        cached = std::make_shared<const Identity>(Identity{SigningKey::fromPem(privateKeyPem), readCertificate(certificate.toLatin1())});
        key = k;
    }
    return cached;
}

std::optional<Unit> loadUnit(db::Transaction& main)
{
    db::Query q(main, QStringLiteral("select %1 from EINVUNIT where UNITID = 1").arg(kUnitColumns));
    q.execute();
    if (!q.next()) return std::nullopt;
    return unitFrom(q);
}

std::optional<Unit> loadUnit(db::Connection& main)
{
    db::Transaction tr(main);
    auto u = loadUnit(tr);
    tr.commit();
    return u;
}

bool phase2On(db::Connection& main)
{
    db::Transaction tr(main);
    const db::Value v = db::scalar(tr, QStringLiteral("select PHASE2 from EINVUNIT where UNITID = 1"));
    tr.commit();
    // No row or a null PHASE2 gives no string, and so false.
    const QString* s = std::get_if<QString>(&v);
    return s && s->trimmed() == QLatin1String("T");
}

// The update leaves ICV and PIH alone and the insert starts ICV at 0 with no PIH, so saving a
// unit, even after a new setup, never moves the chain; only takeNext() and recordDocument() do.
// Empty texts and blobs are stored as NULL.
void saveUnit(db::Transaction& main, const Unit& u)
{
    const bool exists = !std::holds_alternative<db::Null>(db::scalar(main, QStringLiteral("select 1 from EINVUNIT where UNITID = 1")));
    const QString sql = exists
        ? QStringLiteral("update EINVUNIT set UNITNAME = :UNITNAME, SERIAL = :SERIAL, ENVIRON = :ENVIRON, PHASE2 = :PHASE2,"
                         " TESTCERT = :TESTCERT, PRIVKEY = :PRIVKEY, CSR = :CSR, CERT = :CERT, TOKEN = :TOKEN, SECRET = :SECRET,"
                         " COMPCERT = :COMPCERT, COMPTOKEN = :COMPTOKEN, COMPSECRET = :COMPSECRET, COMPREQID = :COMPREQID,"
                         " CERTEXP = :CERTEXP, ENDPOINT = :ENDPOINT, ONBSTATE = :ONBSTATE where UNITID = 1")
        : QStringLiteral("insert into EINVUNIT (UNITID, UNITNAME, SERIAL, ENVIRON, PHASE2, TESTCERT, PRIVKEY, CSR, CERT, TOKEN,"
                         " SECRET, COMPCERT, COMPTOKEN, COMPSECRET, COMPREQID, CERTEXP, ENDPOINT, ONBSTATE, ICV)"
                         " values (1, :UNITNAME, :SERIAL, :ENVIRON, :PHASE2, :TESTCERT, :PRIVKEY, :CSR, :CERT, :TOKEN,"
                         " :SECRET, :COMPCERT, :COMPTOKEN, :COMPSECRET, :COMPREQID, :CERTEXP, :ENDPOINT, :ONBSTATE, 0)");
    db::Query q(main, sql);
    auto blobOrNull = [](const QByteArray& b) { return b.isEmpty() ? db::Value(db::Null{}) : db::Value(b); };
    q.bind(QStringLiteral("UNITNAME"), textOrNull(u.name));
    q.bind(QStringLiteral("SERIAL"), textOrNull(u.serial));
    q.bind(QStringLiteral("ENVIRON"), environmentName(u.environment));
    q.bind(QStringLiteral("PHASE2"), flag(u.phase2));
    q.bind(QStringLiteral("TESTCERT"), flag(u.testCertificate));
    q.bind(QStringLiteral("PRIVKEY"), blobOrNull(u.privateKeyPem));
    q.bind(QStringLiteral("CSR"), blobOrNull(u.csrPem));
    q.bind(QStringLiteral("CERT"), blobOrNull(u.certificate.toLatin1()));
    q.bind(QStringLiteral("TOKEN"), blobOrNull(u.token.toLatin1()));
    q.bind(QStringLiteral("SECRET"), textOrNull(u.secret));
    q.bind(QStringLiteral("COMPCERT"), blobOrNull(u.complianceCertificate.toLatin1()));
    q.bind(QStringLiteral("COMPTOKEN"), blobOrNull(u.complianceToken.toLatin1()));
    q.bind(QStringLiteral("COMPSECRET"), textOrNull(u.complianceSecret));
    q.bind(QStringLiteral("COMPREQID"), textOrNull(u.complianceRequestId));
    q.bind(QStringLiteral("CERTEXP"), db::toValue(u.certificateExpiry));
    q.bind(QStringLiteral("ENDPOINT"), textOrNull(u.endpoint));
    q.bind(QStringLiteral("ONBSTATE"), textOrNull(u.state));
    q.execute();
}

// Increments first and reads afterwards, so the returned ICV is the new value: a counter at 41
// gives 42. The update must touch exactly one row, or else the unit is missing. PIH is the hash of
// the last recorded document, or the genesis hash when none has been recorded.
ChainLink takeNext(db::Transaction& main)
{
    if (main.update(QStringLiteral("EINVUNIT"), QStringLiteral("ICV = ICV + 1"), QStringLiteral("UNITID = 1")) != 1)
        throw std::runtime_error("electronic invoicing is not set up");
    db::Query q(main, QStringLiteral("select ICV, PIH from EINVUNIT where UNITID = 1"));
    q.execute();
    q.next();
    ChainLink l;
    l.icv = q.integer(QStringLiteral("ICV"));
    l.pih = q.text(QStringLiteral("PIH")).trimmed();
    if (l.pih.isEmpty()) l.pih = genesisHash();
    return l;
}

// The unit's PIH becomes this document's hash in the same transaction, so the next takeNext()
// chains to it and a rollback undoes both together. CREATED falls back to the current local time
// when it is unset.
void recordDocument(db::Transaction& main, const StoredDocument& d)
{
    db::Query q(main, QStringLiteral("insert into EINVDOC (UNITID, %1) values (1, :ICV, :FYEAR, :KIND, :DOCNO, :UUID, :SIMPL,"
                                     " :TESTDOC, :IHASH, :PIH, :QR, :XML, :CLEARED, :STATUS, :MESSAGES, :TRIES, :CREATED, :SENTAT)")
                          .arg(kDocColumns));
    q.bind(QStringLiteral("ICV"), std::int64_t(d.icv));
    q.bind(QStringLiteral("FYEAR"), d.year);
    q.bind(QStringLiteral("KIND"), d.kind);
    q.bind(QStringLiteral("DOCNO"), d.number);
    q.bind(QStringLiteral("UUID"), d.uuid);
    q.bind(QStringLiteral("SIMPL"), flag(d.simplified));
    q.bind(QStringLiteral("TESTDOC"), flag(d.test));
    q.bind(QStringLiteral("IHASH"), d.hash);
    q.bind(QStringLiteral("PIH"), d.pih);
    q.bind(QStringLiteral("QR"), d.qr);
    q.bind(QStringLiteral("XML"), d.xml);
    q.bind(QStringLiteral("CLEARED"), d.clearedXml.isEmpty() ? db::Value(db::Null{}) : db::Value(d.clearedXml));
    q.bind(QStringLiteral("STATUS"), d.status);
    q.bind(QStringLiteral("MESSAGES"), d.messages.isEmpty() ? db::Value(db::Null{}) : db::Value(d.messages.toUtf8()));
    q.bind(QStringLiteral("TRIES"), d.tries);
    q.bind(QStringLiteral("CREATED"), db::toValue(d.created.isValid() ? d.created : QDateTime::currentDateTime()));
    q.bind(QStringLiteral("SENTAT"), db::toValue(d.sentAt));
    q.execute();
    main.execute(QStringLiteral("update EINVUNIT set PIH = :PIH where UNITID = 1"), {{"PIH", d.hash}});
}

std::optional<StoredDocument> findDocument(db::Transaction& main, const QString& year, const QString& kind, int number)
{
    return documentOf(main, kDocColumns, year, kind, number);
}

std::optional<StoredDocument> findSummary(db::Transaction& main, const QString& year, const QString& kind, int number)
{
    return documentOf(main, kSummaryColumns, year, kind, number);
}

QList<StoredDocument> listDocuments(db::Transaction& main, bool pendingOnly, int limit, bool withXml)
{
    // With a limit, the inner query takes the newest `limit` rows by counter and the outer one
    // puts them back in ascending order: counters 1 to 10 with a limit of 3 give 8, 9, 10. Without
    // a limit every matching row comes back in ascending order.
    const QString& columns = withXml ? kDocColumns : kSummaryColumns;
    const QString where = pendingOnly ? QStringLiteral("where STATUS = 'PENDING'") : QString();
    const QString sql = limit > 0 ? QStringLiteral("select * from (select first %1 %2 from EINVDOC %3 order by ICV desc) order by ICV")
                                        .arg(limit).arg(columns, where)
                                  : QStringLiteral("select %1 from EINVDOC %2 order by ICV").arg(columns, where);
    db::Query q(main, sql);
    q.execute();
    QList<StoredDocument> out;
    while (q.next())
        out.append(documentFrom(q));
    return out;
}

} // namespace kv::einvoice
