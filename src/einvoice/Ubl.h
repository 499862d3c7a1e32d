#pragma once
// The UBL 2.1 XML of an electronic invoice in the authority's profile, written byte for byte the
// same way every time: UTF-8, four spaces of indentation, elements in the schema's order.
//
// The signature block (ext:UBLExtensions) and the QR reference are always present, so the
// whitespace around them is the same before and after signing: the invoice hash leaves them out
// (Hash.h), so filling them in never changes the hash.
//
//   QByteArray unsignedXml = einvoice::ublXml(doc, einvoice::totals(doc), {});
//   QByteArray hash = einvoice::invoiceHash(unsignedXml);          // Hash.h
//   ... sign ...
//   QByteArray finalXml = einvoice::ublXml(doc, totals, parts);
#include "einvoice/Document.h"
#include <QByteArray>
#include <QPair>
#include <QString>

namespace kv::einvoice {

// What the signature block and the QR reference carry. Empty values are written as they are
// (the unsigned form whose hash is taken).
struct SignatureParts {
    QString invoiceDigest;           // Base64 of the invoice hash
    QString signedPropertiesDigest;  // Base64 of the hex text of SHA-256 of the signed properties
    QString signatureValue;          // Base64 of the DER ECDSA signature
    QString certificate;             // the certificate's Base64 text (DER)
    QString signingTime;             // "2024-03-05T14:07:09"
    QString certificateDigest;       // Base64 of the hex text of SHA-256 of `certificate`
    QString issuerName;              // "CN=..., DC=..." as the authority writes it
    QString serialNumber;            // decimal
    QString qr;                      // the QR's Base64 text
};

// The signed properties element exactly as the document embeds it (its digest is over these bytes):
// from "<xades:SignedProperties" to "</xades:SignedProperties>", with the indentation of its place.
QByteArray signedPropertiesXml(const SignatureParts& parts);

QByteArray ublXml(const Document& d, const Totals& t, const SignatureParts& parts);

// The document with the bounds of the three elements the hash leaves out. It is written in
// canonical form (C14N escaping, attributes in canonical order, no empty-element tags outside the
// signature block), so its canonical form for the hash is the text itself without the XML
// declaration and those three elements; the signature block and QR are filled in afterwards by
// splicing them in, which leaves every other byte as it was.
struct UblDocument {
    QByteArray xml;
    QPair<qsizetype, qsizetype> extensions, qr, signature; // [first, second) of each element
    QByteArray canonical() const;                           // what the invoice hash is taken over
    QByteArray withSignature(const SignatureParts& parts) const;
};
UblDocument writeUbl(const Document& d, const Totals& t, const SignatureParts& parts);

// "yyyy-MM-dd" and "HH:mm:ss".
QString isoDate(const QDate& d);
QString isoTime(const QTime& t);

} // namespace kv::einvoice
