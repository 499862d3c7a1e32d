#pragma once
// The QR of a signed document: tags 1 to 5 as on every tax invoice (seller, VAT number, time,
// total with VAT, VAT), then 6 the invoice hash (its Base64 text), 7 the signature (its Base64
// text), 8 the public key (DER) and, on simplified documents, 9 the signature of the certificate
// (DER). Each field is a tag byte, a length byte (the value's length in bytes) and the value; the
// whole is written in padded Base64 on one line.
//
// A value longer than 255 bytes cannot be written: phase2Qr() throws std::invalid_argument naming
// the tag rather than cutting it.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace kv::einvoice {

struct QrValues {
    QString sellerName;
    QString vatNumber;
    QString timeStamp;      // "2024-03-05T14:07:09", the document's issue date and time
    QString total;          // "1150.00"
    QString vat;            // "150.00"
    QString invoiceHash;    // Base64
    QString signature;      // Base64
    QByteArray publicKey;   // DER
    QByteArray certificateSignature; // DER; empty on standard documents
};

QString phase2Qr(const QrValues& v);

struct QrField {
    std::uint8_t tag = 0;
    QByteArray value;
};
// The fields of a QR text (Base64 of TLV); throws std::invalid_argument when it is malformed.
QList<QrField> readQr(const QString& base64);

} // namespace kv::einvoice
