#pragma once
// The invoice hash: SHA-256 of the canonical form (C14N 1.1, no comments) of the document without
// ext:UBLExtensions, cac:Signature and the QR reference (cac:AdditionalDocumentReference whose
// cbc:ID is "QR"); the whitespace around the removed elements stays. Throws std::runtime_error for
// a text that is not well-formed XML.
//
//   QByteArray h = einvoice::invoiceHash(xml);            // 32 bytes
//   QString digest = QString::fromLatin1(h.toBase64());   // what DigestValue and PIH carry
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kv::einvoice {

QByteArray invoiceHash(const QByteArray& xml);
QByteArray canonicalWithoutSignature(const QByteArray& xml); // what invoiceHash() hashes

// The texts at an XPath in a document (the prefixes ext, cac, cbc, ds, xades, sig, sac, sbc and
// inv for the default namespace of the root are bound). Throws std::runtime_error for a text that
// is not well-formed XML or an XPath that is wrong.
QStringList xpathTexts(const QByteArray& xml, const char* xpath);

QByteArray sha256(const QByteArray& data);
// Base64 of the hex text of SHA-256: the form of the certificate and signed-properties digests.
QString hexDigestBase64(const QByteArray& data);

} // namespace kv::einvoice
