/*
 * Signs a document and checks a signed one. sign() writes the UBL, hashes its canonical form,
 * signs the hash, fills the signature parts, builds the QR from the results and then inserts both
 * into the XML; verify() recomputes the same values from a stored document and lists each one that
 * disagrees.
 */
#include "einvoice/Signer.h"
#include "einvoice/Hash.h"
#include "einvoice/Qr.h"
#include "einvoice/Ubl.h"
#include <QTimeZone>

namespace kv::einvoice {

// A fixed three-hour offset, not a named zone, so the result never shifts for daylight saving.
QDateTime riyadhTime(const QDateTime& utc) { return utc.toUTC().toTimeZone(QTimeZone(3 * 3600)); }

Signed sign(const Document& d, const Identity& id, const QDateTime& signingTimeUtc)
{
    Signed out;
    out.totals = totals(d);
    SignatureParts parts;
    const UblDocument doc = writeUbl(d, out.totals, parts);
    // The hash is taken before any part is filled in; the key signs the 32 raw digest bytes, and
    // both hash and signature are kept as Base64 text.
    const QByteArray hash = sha256(doc.canonical());
    out.hash = QString::fromLatin1(hash.toBase64());
    out.signature = QString::fromLatin1(id.key.sign(hash).toBase64());

    parts.invoiceDigest = out.hash;
    parts.signatureValue = out.signature;
    parts.certificate = id.certificate.base64;
    parts.signingTime = riyadhTime(signingTimeUtc).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    parts.certificateDigest = hexDigestBase64(id.certificate.base64.toLatin1());
    parts.issuerName = id.certificate.issuerName;
    parts.serialNumber = id.certificate.serialNumber;
    // Must follow the lines above, since the signed properties it digests carry the signing time,
    // the certificate digest, the issuer and the serial.
    parts.signedPropertiesDigest = hexDigestBase64(signedPropertiesXml(parts));

    QrValues q;
    q.sellerName = d.seller.name;
    q.vatNumber = d.seller.vatNumber;
    // The QR's time is the issue date and time, not the signing time.
    q.timeStamp = isoDate(d.issueDate) + QLatin1Char('T') + isoTime(d.issueTime);
    q.total = out.totals.payable.toString();
    q.vat = out.totals.vat.toString();
    q.invoiceHash = out.hash;
    q.signature = out.signature;
    q.publicKey = id.certificate.publicKeyDer;
    if (d.simplified) q.certificateSignature = id.certificate.signature;
    try {
        out.qr = phase2Qr(q);
    } catch (const std::invalid_argument& e) {
        // Rethrown as runtime_error, the one exception type the header promises.
        throw std::runtime_error(e.what());
    }
    parts.qr = out.qr;
    out.xml = doc.withSignature(parts);
    return out;
}

namespace {

// The first match, trimmed; empty when the path finds nothing, which then differs from any
// computed value.
QString first(const QByteArray& xml, const char* xpath)
{
    const QStringList l = xpathTexts(xml, xpath);
    return l.isEmpty() ? QString() : l.first().trimmed();
}

// The signed properties as the document carries them, byte for byte.
QByteArray embeddedSignedProperties(const QByteArray& xml)
{
    const qsizetype from = xml.indexOf("<xades:SignedProperties");
    const QByteArray endTag = "</xades:SignedProperties>";
    const qsizetype to = xml.indexOf(endTag, from);
    if (from < 0 || to < 0) return {};
    return xml.mid(from, to + endTag.size() - from);
}

} // namespace

// A hash that cannot be computed ends the check with that single entry. A certificate that cannot
// be read is reported and the signature, issuer, serial and tag 8 checks are left out, while its
// digest is still compared with the embedded text.
QStringList verify(const QByteArray& xml)
{
    QStringList out;
    QByteArray hash;
    try {
        hash = invoiceHash(xml);
    } catch (const std::exception& e) {
        return {QString::fromUtf8(e.what())};
    }
    const QString hashText = QString::fromLatin1(hash.toBase64());
    const QString digest = first(xml, "//ds:Reference[@Id='invoiceSignedData']/ds:DigestValue");
    if (digest != hashText) out << QStringLiteral("invoice hash: the document hashes to %1, its digest says %2").arg(hashText, digest);

    const QString certText = first(xml, "//ds:X509Certificate");
    std::optional<Certificate> cert;
    try {
        cert = readCertificate(certText.toLatin1());
    } catch (const std::exception& e) {
        out << QStringLiteral("certificate: ") + QString::fromUtf8(e.what());
    }
    const QByteArray signature = QByteArray::fromBase64(first(xml, "//ds:SignatureValue").toLatin1());
    if (cert && !verifySignature(cert->publicKeyDer, hash, signature))
        out << QStringLiteral("signature: it does not verify with the certificate's key");

    const QString certDigest = first(xml, "//xades:CertDigest/ds:DigestValue");
    if (certDigest != hexDigestBase64(certText.toLatin1())) out << QStringLiteral("certificate digest: it does not match the certificate");
    if (cert) {
        if (first(xml, "//ds:X509IssuerName") != cert->issuerName)
            out << QStringLiteral("issuer name: the signed properties say %1, the certificate %2").arg(first(xml, "//ds:X509IssuerName"), cert->issuerName);
        if (first(xml, "//ds:X509SerialNumber") != cert->serialNumber)
            out << QStringLiteral("serial number: the signed properties say %1, the certificate %2").arg(first(xml, "//ds:X509SerialNumber"), cert->serialNumber);
    }
    const QString propsDigest = first(xml, "//ds:Reference[@URI='#xadesSignedProperties']/ds:DigestValue");
    // Compared with the signed-properties element exactly as embedded, not rebuilt, so any byte
    // changed inside it shows here.
    if (propsDigest != hexDigestBase64(embeddedSignedProperties(xml)))
        out << QStringLiteral("signed properties digest: it does not match the signed properties");

    const QString qr = first(xml, "//cac:AdditionalDocumentReference[cbc:ID='QR']/cac:Attachment/cbc:EmbeddedDocumentBinaryObject");
    try {
        QHash<int, QByteArray> tags;
        // A repeated tag keeps its last value; a missing tag reads as empty and so fails its
        // comparison. Tag 7 is compared with the SignatureValue text itself.
        for (const QrField& f : readQr(qr))
            tags.insert(f.tag, f.value);
        if (tags.value(6) != hashText.toLatin1()) out << QStringLiteral("QR tag 6: it is not the invoice hash");
        if (tags.value(7) != first(xml, "//ds:SignatureValue").toLatin1()) out << QStringLiteral("QR tag 7: it is not the signature");
        if (cert && tags.value(8) != cert->publicKeyDer) out << QStringLiteral("QR tag 8: it is not the certificate's public key");
    } catch (const std::exception& e) {
        out << QStringLiteral("QR: ") + QString::fromUtf8(e.what());
    }
    return out;
}

} // namespace kv::einvoice
