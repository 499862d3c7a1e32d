#pragma once
// Signing a document: its XML with the hash, the stamp (ECDSA over the hash), the signed
// properties and the QR filled in. The hash is taken over the XML before the signature block and
// the QR are filled in; filling them in leaves it unchanged (Ubl.h).
//
//   einvoice::Identity id{std::move(key), einvoice::readCertificate(certText)};
//   einvoice::Signed s = einvoice::sign(doc, id, QDateTime::currentDateTimeUtc());
//   store(s.xml, s.hash);                       // the next document's PIH is s.hash
#include "einvoice/Crypto.h"
#include "einvoice/Document.h"
#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace kv::einvoice {

struct Identity {
    SigningKey key;
    Certificate certificate;
};

struct Signed {
    QByteArray xml;        // the document as stored and sent
    QString hash;          // Base64 of the invoice hash
    QString signature;     // Base64
    QString qr;            // the QR's Base64 text
    Totals totals;
};

// The time a document is issued in Riyadh (UTC+3 the whole year).
QDateTime riyadhTime(const QDateTime& utc);

// Signs `d` (its id, uuid, dates, icv and pih already set). Throws std::runtime_error when a value
// does not fit (a QR field over 255 bytes) or OpenSSL fails.
Signed sign(const Document& d, const Identity& id, const QDateTime& signingTimeUtc);

// What differs in a signed document (empty: it verifies): the hash against its digest, the
// signature against the certificate's key, the certificate and signed-properties digests, the
// issuer and serial against the certificate, the QR's tags 6 to 8. Each entry is one line.
QStringList verify(const QByteArray& xml);

} // namespace kv::einvoice
