/*
 * Builds and parses the phase-2 QR text: phase2Qr() appends fields 1 to 8, and 9 when given, as
 * tag-length-value triples and Base64-encodes the bytes; readQr() decodes the Base64 and walks the
 * same triples back into a list.
 */
#include "einvoice/Qr.h"
#include <QList>
#include <stdexcept>

namespace kv::einvoice {

namespace {

// Appends one triple; a 10-byte value under tag 1 adds 01 0A and then the 10 bytes. The size check
// runs first, so `out` is unchanged when it throws.
void field(QByteArray& out, std::uint8_t tag, const QByteArray& value)
{
    if (value.size() > 255)
        throw std::invalid_argument("QR tag " + std::to_string(tag) + " is " + std::to_string(value.size())
                                    + " bytes long; a QR field holds at most 255");
    out += char(tag);
    out += char(static_cast<unsigned char>(value.size()));
    out += value;
}

} // namespace

QString phase2Qr(const QrValues& v)
{
    QByteArray tlv;
    field(tlv, 1, v.sellerName.trimmed().toUtf8());
    field(tlv, 2, v.vatNumber.trimmed().toUtf8());
    field(tlv, 3, v.timeStamp.toUtf8());
    field(tlv, 4, v.total.toUtf8());
    field(tlv, 5, v.vat.toUtf8());
    field(tlv, 6, v.invoiceHash.toLatin1());
    field(tlv, 7, v.signature.toLatin1());
    field(tlv, 8, v.publicKey);
    if (!v.certificateSignature.isEmpty()) field(tlv, 9, v.certificateSignature);
    return QString::fromLatin1(tlv.toBase64());
}

QList<QrField> readQr(const QString& base64)
{
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) throw std::invalid_argument("the QR text is not Base64");
    const QByteArray& b = *decoded;
    QList<QrField> out;
    qsizetype i = 0;
    // Each pass needs two header bytes and then `len` value bytes inside the buffer; an empty text
    // gives an empty list, and repeated tags are all kept in their order.
    while (i < b.size()) {
        if (i + 2 > b.size()) throw std::invalid_argument("the QR text ends inside a field");
        const auto tag = std::uint8_t(b[i]);
        const int len = static_cast<unsigned char>(b[i + 1]);
        if (i + 2 + len > b.size()) throw std::invalid_argument("the QR text ends inside a field");
        out.append({tag, b.mid(i + 2, len)});
        i += 2 + len;
    }
    return out;
}

} // namespace kv::einvoice
