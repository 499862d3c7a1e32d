#pragma once
// The signing unit and its documents in the system database (MAIN.FDB), so that every workstation
// and every fiscal year share one chain:
//
//   EINVUNIT  the firm's unit: key, certificates, environment, and the chain's head (ICV, PIH)
//   EINVDOC   every signed document: counter, year, kind and number, hash, the XML as hashed and
//             sent, the authority's answer and the document's state in the queue
//
// One unit per firm, not per workstation: a firm with a server and a few workstations onboards
// once, the key lives with the firm's data (readable through the firm's database login only), and
// the chain's head is one row, so two workstations saving at once meet on it (the second save is
// busy and is retried) and never take the same counter. The document is signed and its row
// written in the save's own transaction, which spans the year database and this one.
#include "einvoice/Crypto.h"
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace kv::db {
class Connection;
class Transaction;
} // namespace kv::db

namespace kv::einvoice {

struct Identity;

// States of a document in the queue.
namespace state {
inline const QString pending = QStringLiteral("PENDING");
inline const QString reported = QStringLiteral("REPORTED");
inline const QString cleared = QStringLiteral("CLEARED");
inline const QString warnings = QStringLiteral("WARNINGS"); // accepted with warnings
inline const QString rejected = QStringLiteral("REJECTED");
} // namespace state

// Onboarding steps of the unit.
namespace onboarding {
inline const QString keyMade = QStringLiteral("KEY");            // key and request made
inline const QString compliance = QStringLiteral("COMPLIANCE");  // compliance certificate received
inline const QString checked = QStringLiteral("CHECKED");        // compliance checks passed
inline const QString production = QStringLiteral("PRODUCTION");  // production certificate in use
inline const QString test = QStringLiteral("TEST");              // a self-signed test certificate
} // namespace onboarding

struct Unit {
    QString name;
    QString serial;              // "1-maker|2-model|3-serial"
    Environment environment = Environment::Developer;
    bool phase2 = false;         // documents are signed
    bool testCertificate = false;
    QByteArray privateKeyPem;
    QByteArray csrPem;
    QString certificate;         // Base64 DER of the certificate in use
    QString token, secret;       // its credentials for the API
    QString complianceCertificate, complianceToken, complianceSecret, complianceRequestId;
    QDateTime certificateExpiry;
    QString endpoint;            // empty: the environment's default
    QString state;               // onboarding::...
    qint64 icv = 0;              // the last counter taken
    QString pih;                 // the last document's hash; empty before the first

    QString effectiveEndpoint() const;
    // The key and certificate that sign documents now, read once and kept while they stay the
    // same (a save reads the unit each time; parsing them each time would cost more than signing).
    std::shared_ptr<const Identity> identity() const;
};

// The unit, or nothing when electronic invoicing was never set up.
std::optional<Unit> loadUnit(db::Transaction& main);
std::optional<Unit> loadUnit(db::Connection& main);
void saveUnit(db::Transaction& main, const Unit& u); // everything but ICV and PIH
// True when documents are signed now.
bool phase2On(db::Connection& main);

// The next counter and the hash to chain to (the genesis hash for the first), taken by updating the
// chain's head in `main`: the row stays locked until the transaction ends.
struct ChainLink {
    qint64 icv = 0;
    QString pih;
};
ChainLink takeNext(db::Transaction& main);

struct StoredDocument {
    qint64 icv = 0;
    QString year;           // the fiscal year
    QString kind;           // "sales" or "return"
    int number = 0;
    QString uuid;
    bool simplified = true;
    bool test = false;      // signed with a test certificate
    QString hash, pih, qr;
    QByteArray xml;
    QByteArray clearedXml;
    QString status;
    QString messages;
    int tries = 0;
    QDateTime created, sentAt;
};

// Writes the signed document and moves the chain's head to its hash (after takeNext in the same
// transaction).
void recordDocument(db::Transaction& main, const StoredDocument& d);

std::optional<StoredDocument> findDocument(db::Transaction& main, const QString& year, const QString& kind, int number);
// The same without the XML (state, type, QR, messages): what a print or a screen needs.
std::optional<StoredDocument> findSummary(db::Transaction& main, const QString& year, const QString& kind, int number);
// The documents in counter order; `limit` > 0: the newest that many. Without `withXml` their XML
// is left unread (a year's documents are megabytes of it).
QList<StoredDocument> listDocuments(db::Transaction& main, bool pendingOnly, int limit = 0, bool withXml = true);

} // namespace kv::einvoice
