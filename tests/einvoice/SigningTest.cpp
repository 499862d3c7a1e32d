// The signed electronic invoice checked against independent tools: xmllint's C14N 1.1 and
// OpenSSL's command line compute the hash and check the stamp; the code under test is never its
// own oracle.
#include "einvoice/Document.h"
#include "einvoice/Hash.h"
#include "einvoice/Qr.h"
#include "einvoice/Signer.h"
#include "einvoice/Ubl.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::einvoice;
using core::Money;
using core::Price;
using core::Qty;

namespace {

Money m(const char* t) { return *Money::parse(QString::fromLatin1(t)); }
Qty q(const char* t) { return *Qty::parse(QString::fromLatin1(t)); }
Price p(const char* t) { return *Price::parse(QString::fromLatin1(t)); }
Rate r(const char* t) { return *Rate::parse(QString::fromLatin1(t)); }

// Runs a shell command line; its standard output, or a failure of the test.
QByteArray sh(const QString& command, const QByteArray& input = {})
{
    // Runs the command through /bin/sh -c so that pipes and redirections work. The input is
    // written, and the write channel is then closed so that commands reading standard input see
    // its end. A nonzero exit is reported with the command and its standard error, but the test
    // goes on and whatever output there is gets returned.
    QProcess p;
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << command.toStdString() << "\n" << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // ASSERT_TRUE in a void helper returns only from the helper. The QFile closes at the end of
    // scope, so the bytes are on disk before a later sh call reads the file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The defaults give a standard-rated line at 15 with no allowance and no exemption code. The
// exemption text is filled in only when the lookup finds the code.
Line line(const char* id, const QString& name, const char* qty, const char* price, const char* allowance = "0",
          Category c = Category::Standard, const char* rate = "15", const char* code = "")
{
    Line l;
    l.id = QLatin1String(id);
    l.name = name;
    l.quantity = q(qty);
    l.unitPrice = p(price);
    l.allowance = m(allowance);
    l.category = c;
    l.rate = r(rate);
    l.exemptionCode = QLatin1String(code);
    // A zero-rated line with code VATEX-SA-35 gets its text from the same table the code under
    // test uses.
    if (const ExemptionReason* e = findExemptionReason(l.exemptionCode)) l.exemptionText = QLatin1String(e->text);
    return l;
}

// The two variants differ in payment means and the buyer. The lines come to 3 × 2.5000 = 7.50,
// then 2 × 19.9900 = 39.98 less 1.98 = 38.00 (both standard), and 12.00 zero-rated.
Document fixture(bool simplified)
{
    Document d;
    d.type = TypeCode::Invoice;
    d.simplified = simplified;
    d.id = QStringLiteral("1042");
    d.uuid = QStringLiteral("3cf5ee18-ee25-44ea-a444-2c37ba7f28be");
    d.issueDate = QDate(2026, 12, 13);
    d.issueTime = QTime(14, 7, 9);
    d.paymentMeans = simplified ? 10 : 30;
    d.seller.name = QStringLiteral("شركة المخازن الحديثة للتجارة");
    d.seller.vatNumber = QStringLiteral("300000000000003");
    d.seller.otherId = QStringLiteral("1010010000");
    d.seller.otherIdScheme = QStringLiteral("CRN");
    d.seller.address = {QStringLiteral("طريق الملك فهد"), {}, QStringLiteral("1234"), QStringLiteral("5678"),
                        QStringLiteral("العليا"), QStringLiteral("الرياض"), QStringLiteral("12345"), QStringLiteral("SA")};
    if (!simplified) {
        // The ampersand and angle brackets in the buyer's name make the writer escape text in the
        // signed XML.
        d.buyer.name = QStringLiteral("مؤسسة النور & شركاه <فرع>");
        d.buyer.vatNumber = QStringLiteral("311111111100003");
        d.buyer.address = {QStringLiteral("شارع التحلية"), {}, QStringLiteral("4321"), {}, QStringLiteral("السلامة"),
                           QStringLiteral("جدة"), QStringLiteral("23525"), QStringLiteral("SA")};
    }
    d.lines = {line("1", QStringLiteral("قلم رصاص"), "3", "2.5000"),
               line("2", QStringLiteral("Printer paper A4"), "2", "19.9900", "1.98"),
               line("3", QStringLiteral("دواء"), "1", "12.0000", "0", Category::ZeroRated, "0", "VATEX-SA-35")};
    d.icv = 7;
    // The previous-hash field starts from genesisHash, the value checked by the first test.
    d.pih = genesisHash();
    return d;
}

struct Unit {
    Identity id;
    // The certificate as Base64 text, kept for the openssl commands, which decode it themselves.
    QByteArray certBase64;
};

Unit unit()
{
    // A fresh key and a self-signed certificate per call, so two calls give two different signers.
    SigningKey key = SigningKey::generate();
    CsrRequest req;
    req.commonName = QStringLiteral("Kordavan-Unit-1");
    req.organizationName = QStringLiteral("Modern Stores");
    req.organizationUnit = QStringLiteral("Riyadh Branch");
    req.serial = QStringLiteral("1-Kordavan|2-3.0|3-0001");
    req.vatNumber = QStringLiteral("300000000000003");
    req.registeredAddress = QStringLiteral("Riyadh");
    req.businessCategory = QStringLiteral("Trading");
    const QByteArray cert = selfSignedCertificate(key, req, 365);
    return {Identity{std::move(key), readCertificate(cert)}, cert};
}

// The first node's text for the XPath, trimmed. It is an empty string when nothing matches,
// because value(0) on an empty list gives a default QString.
QString attrOrText(const QByteArray& xml, const char* xpath) { return xpathTexts(xml, xpath).value(0).trimmed(); }

} // namespace

TEST(EInvoiceHash, GenesisIsTheHashOfZero)
{
    EXPECT_EQ(genesisHash(), QStringLiteral("NWZlY2ViNjZmZmM4NmYzOGQ5NTI3ODZjNmQ2OTZjNzljMmRiYzIzOWRkNGU5MWI0NjcyOWQ3M2EyN2ZiNTdlOQ=="));
}

// Hash, stamp, certificate digest and QR of a signed invoice, each recomputed by xmllint and
// openssl from the stored bytes.
TEST(EInvoiceSigning, HashAndStampAgreeWithXmllintAndOpenssl)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Unit u = unit();
    for (bool simplified : {true, false}) {
        SCOPED_TRACE(simplified ? "simplified" : "standard");
        const Document d = fixture(simplified);
        // The signing time differs from the issue time. The QR check below expects the issue time,
        // so the two cannot be mixed up unnoticed.
        const Signed s = sign(d, u.id, QDateTime(QDate(2026, 12, 13), QTime(11, 7, 9), Qt::UTC));
        const QString file = dir.filePath(QStringLiteral("invoice.xml"));
        writeFile(file, s.xml);

        // xmllint reads the file back as well-formed XML.
        sh(QStringLiteral("xmllint --noout '%1'").arg(file));

        // The hash: the three elements cut out as text (independently of the DOM the code uses),
        // then xmllint's C14N 1.1 and openssl's SHA-256.
        QString text = QString::fromUtf8(s.xml);
        // The extensions block is cut greedily from its first opening tag to its last closing one.
        // The signature and the QR reference are cut lazily, so that only their own elements go.
        text.remove(QRegularExpression(QStringLiteral("<ext:UBLExtensions>.*</ext:UBLExtensions>"),
                                       QRegularExpression::DotMatchesEverythingOption));
        text.remove(QRegularExpression(QStringLiteral("<cac:Signature>.*?</cac:Signature>"),
                                       QRegularExpression::DotMatchesEverythingOption));
        text.remove(QRegularExpression(QStringLiteral("<cac:AdditionalDocumentReference>\\s*<cbc:ID>QR</cbc:ID>.*?</cac:AdditionalDocumentReference>"),
                                       QRegularExpression::DotMatchesEverythingOption));
        const QString cut = dir.filePath(QStringLiteral("cut.xml"));
        writeFile(cut, text.toUtf8());
        // Canonicalisation, SHA-256 and Base64 all come from outside tools. The value the code
        // stores must match what they produce from the cut text.
        const QByteArray oracle = sh(QStringLiteral("xmllint --c14n11 '%1' | openssl dgst -sha256 -binary | base64 -w0").arg(cut)).trimmed();
        EXPECT_EQ(QString::fromLatin1(oracle), s.hash);
        EXPECT_EQ(attrOrText(s.xml, "//ds:Reference[@Id='invoiceSignedData']/ds:DigestValue"), s.hash);
        // The hash taken again from the final signed bytes must equal the one computed before the
        // signature parts were filled in.
        EXPECT_EQ(QString::fromLatin1(invoiceHash(s.xml).toBase64()), s.hash) << "filling in the signature changed the hash";

        // The stamp: ECDSA/SHA-256 over the 32 bytes of the hash, checked with the certificate's key.
        writeFile(dir.filePath(QStringLiteral("hash.bin")), QByteArray::fromBase64(s.hash.toLatin1()));
        writeFile(dir.filePath(QStringLiteral("sig.der")), QByteArray::fromBase64(s.signature.toLatin1()));
        writeFile(dir.filePath(QStringLiteral("cert.b64")), u.certBase64);
        // The stored Base64 certificate is decoded to DER, and its public key is written as PEM
        // for the verification that follows.
        sh(QStringLiteral("cd '%1' && base64 -d cert.b64 > cert.der && openssl x509 -inform DER -in cert.der -pubkey -noout > pub.pem").arg(dir.path()));
        // openssl prints Verified OK only when the DER signature matches hash.bin under that
        // public key.
        const QByteArray verified = sh(QStringLiteral("cd '%1' && openssl dgst -sha256 -verify pub.pem -signature sig.der hash.bin").arg(dir.path()));
        EXPECT_EQ(verified.trimmed(), QByteArray("Verified OK"));

        // The certificate digest: Base64 of the hex text of SHA-256 of the certificate's Base64 text.
        const QByteArray certDigest = sh(QStringLiteral("printf '%s' \"$(cat '%1')\" | sha256sum | cut -c1-64 | tr -d '\\n' | base64 -w0")
                                             .arg(dir.filePath(QStringLiteral("cert.b64"))));
        // The $(...) drops trailing newlines, so the digest covers the Base64 text alone. The
        // digest is Base64 of the 64 hex characters, not of the 32 raw bytes.
        EXPECT_EQ(attrOrText(s.xml, "//xades:CertDigest/ds:DigestValue"), QString::fromLatin1(certDigest));

        // The signed properties digest over the element exactly as embedded.
        const qsizetype a = s.xml.indexOf("<xades:SignedProperties");
        // The end offset reaches past the closing tag, so the slice holds the whole element as
        // written, and it goes to sha256sum on standard input.
        const qsizetype b = s.xml.indexOf("</xades:SignedProperties>") + qsizetype(strlen("</xades:SignedProperties>"));
        const QByteArray props = sh(QStringLiteral("sha256sum | cut -c1-64 | tr -d '\\n' | base64 -w0"), s.xml.mid(a, b - a));
        EXPECT_EQ(attrOrText(s.xml, "//ds:Reference[@URI='#xadesSignedProperties']/ds:DigestValue"), QString::fromLatin1(props));

        // The issuer name and serial, as openssl prints them.
        const QByteArray serialHex = sh(QStringLiteral("openssl x509 -inform DER -in '%1' -noout -serial | cut -d= -f2").arg(dir.filePath(QStringLiteral("cert.der")))).trimmed();
        bool ok = false;
        // openssl prints the serial in hex, while the XML holds it in decimal, so the hex is
        // converted before comparing.
        EXPECT_EQ(attrOrText(s.xml, "//ds:X509SerialNumber"), QString::number(serialHex.toULongLong(&ok, 16)));
        // The certificate is self-signed, so the issuer is the request's subject, written CN, O,
        // OU, C. C=SA appears although the request sets no country.
        EXPECT_EQ(attrOrText(s.xml, "//ds:X509IssuerName"), QStringLiteral("CN=Kordavan-Unit-1, O=Modern Stores, OU=Riyadh Branch, C=SA"));

        // verify returns a list of problems, and an empty list means every digest and the
        // signature check out.
        EXPECT_TRUE(verify(s.xml).isEmpty()) << verify(s.xml).join(QLatin1Char('\n')).toStdString();

        // The QR: tags 1 to 8, and 9 on simplified documents only.
        const QList<QrField> f = readQr(s.qr);
        // f[0] is tag 1, so f[2] is tag 3 and so on. f[1] is not checked here.
        ASSERT_EQ(f.size(), simplified ? 9 : 8);
        EXPECT_EQ(f[0].value, d.seller.name.toUtf8());
        // Lengths are UTF-8 byte counts, so the Arabic name takes more bytes than characters.
        EXPECT_EQ(f[0].value.size(), d.seller.name.toUtf8().size()); // Arabic: counted in bytes
        EXPECT_GT(f[0].value.size(), d.seller.name.size());
        EXPECT_EQ(f[2].value, QByteArray("2026-12-13T14:07:09"));
        EXPECT_EQ(f[3].value, s.totals.payable.toString().toLatin1());
        EXPECT_EQ(f[4].value, s.totals.vat.toString().toLatin1());
        EXPECT_EQ(f[5].value, s.hash.toLatin1());
        EXPECT_EQ(f[6].value, s.signature.toLatin1());
        const QByteArray spki = sh(QStringLiteral("openssl pkey -pubin -in '%1' -outform DER | base64 -w0").arg(dir.filePath(QStringLiteral("pub.pem"))));
        // Tag 8 holds the DER SubjectPublicKeyInfo that openssl writes for the same key.
        EXPECT_EQ(f[7].value.toBase64(), spki);
        if (simplified) EXPECT_EQ(f[8].value, u.id.certificate.signature);
        EXPECT_EQ(attrOrText(s.xml, "//cac:AdditionalDocumentReference[cbc:ID='QR']/cac:Attachment/cbc:EmbeddedDocumentBinaryObject"), s.qr);
    }
}

// The document is written in canonical form, so the hash is taken without parsing it; the parsed
// and canonicalised document (libxml2) gives the same bytes, whatever the texts hold.
TEST(EInvoiceHash, TheWrittenCanonicalFormIsLibxml2s)
{
    for (bool simplified : {true, false}) {
        Document d = fixture(simplified);
        // Quotes, ampersands, angle brackets, a tab and CRLF are all characters that
        // canonicalisation escapes or normalises, so any difference from libxml2 shows here.
        d.lines[0].name = QStringLiteral("A \"quoted\" & <odd> name\twith a tab\r\nand a line");
        d.seller.otherIdScheme = QStringLiteral("C\"R&N");
        // The credit note, with a billing reference and an instruction note, brings in elements
        // that the plain invoice does not write.
        d.type = simplified ? TypeCode::Invoice : TypeCode::CreditNote;
        d.billingReference = QStringLiteral("INV-7781 <b>");
        d.instructionNote = QStringLiteral("إرجاع & استبدال");
        const UblDocument u = writeUbl(d, totals(d), {});
        // The writer's own canonical bytes must equal libxml2's canonical form of the written XML
        // with the signature parts left out.
        EXPECT_EQ(u.canonical(), canonicalWithoutSignature(u.xml));
        SignatureParts parts;
        parts.qr = QStringLiteral("AQ==");
        parts.signatureValue = QStringLiteral("xyz");
        // Placeholder QR and signature values are inserted, and the hash stays the SHA-256 of the
        // unsigned canonical form.
        EXPECT_EQ(invoiceHash(u.withSignature(parts)), sha256(u.canonical()));
    }
}

// Each part of a signed document that is changed afterwards is named by verify().
TEST(EInvoiceSigning, VerifyNamesWhatWasChanged)
{
    Unit u = unit();
    // The current time is fine here, since only changes made after signing are checked.
    const Signed s = sign(fixture(true), u.id, QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(verify(s.xml).isEmpty());
    struct Case {
        const char* from;
        const char* to;
        const char* named;
    } cases[] = {
        {"<cbc:ID>1042</cbc:ID>", "<cbc:ID>1043</cbc:ID>", "invoice hash"},
        {"<xades:SigningTime>", "<xades:SigningTime>1", "signed properties digest"},
        {"<ds:X509SerialNumber>", "<ds:X509SerialNumber>9", "serial number"},
    };
    for (const Case& c : cases) {
        QByteArray x = s.xml;
        // Each edit touches one covered part: the ID lies in the hashed content, a digit added to
        // SigningTime lies in the signed properties, and a digit added to the serial changes the
        // issuer serial.
        x.replace(c.from, c.to);
        const QStringList problems = verify(x);
        EXPECT_TRUE(problems.join(QLatin1Char('\n')).contains(QLatin1String(c.named))) << c.named << ": " << problems.join(QLatin1Char('\n')).toStdString();
    }
    // Another key's signature.
    Unit other = unit();
    const Signed s2 = sign(fixture(true), other.id, QDateTime::currentDateTimeUtc());
    QByteArray x = s.xml;
    // A well-formed signature from another key, checked against this certificate, must be reported
    // under "signature:".
    x.replace(attrOrText(s.xml, "//ds:SignatureValue").toLatin1(), attrOrText(s2.xml, "//ds:SignatureValue").toLatin1());
    EXPECT_TRUE(verify(x).join(QLatin1Char('\n')).contains(QLatin1String("signature:")));
}

TEST(EInvoiceQr, AValueOverTwoHundredFiftyFiveBytesIsRefused)
{
    QrValues v;
    // U+0645 takes two bytes in UTF-8: 128 letters come to 256 bytes, one more than a QR value may
    // hold, while 127 letters come to 254.
    v.sellerName = QString(128, QChar(0x0645)); // 128 Arabic letters: 256 bytes
    EXPECT_THROW(phase2Qr(v), std::invalid_argument);
    v.sellerName = QString(127, QChar(0x0645)); // 254 bytes
    const QList<QrField> f = readQr(phase2Qr(v));
    EXPECT_EQ(f[0].value.size(), 254);
}

// The amounts: line net and VAT rounded per line, each category's VAT rounded once on its taxable
// amount, the VAT total their sum.
TEST(EInvoiceAmounts, OneRuleForLinesCategoriesAndTotals)
{
    struct Case {
        const char* name;
        QList<Line> lines;
        QList<Allowance> allowances;
        const char* taxExclusive;
        const char* vat;
        const char* payable;
        const char* lineVatSum;
    };
    // 4 × 25.00 = 100.00 less this 10.00 gives 90.00 taxable, so 13.50 VAT, while the line alone
    // carries 15.00.
    Allowance discount;
    discount.amount = m("10.00");
    discount.rate = r("15");
    // In the first case 10.00 + 61.50 + 6.93 = 78.43, and 15 percent is 11.7645, so 11.76. Per
    // line it is 1.50 + 9.225 + 1.0395, rounded to 1.50 + 9.23 + 1.04 = 11.77. In the fourth case
    // each line's 0.0045 rounds to 0.00, while 0.09 at 15 percent is 0.0135, so 0.01.
    const Case cases[] = {
        {"three lines at 15 %",
         {line("1", "a", "1", "10.0000"), line("2", "b", "3", "20.5000"), line("3", "c", "7", "0.9900")},
         {}, "78.43", "11.76", "90.19", "11.77"},
        {"a zero-rated line",
         {line("1", "a", "2", "50.0000"), line("2", "b", "1", "30.0000", "0", Category::ZeroRated, "0", "VATEX-SA-32")},
         {}, "130.00", "15.00", "145.00", "15.00"},
        {"a document discount", {line("1", "a", "4", "25.0000")}, {discount}, "90.00", "13.50", "103.50", "15.00"},
        {"line rounding and category rounding differ",
         {line("1", "a", "1", "0.0300"), line("2", "b", "1", "0.0300"), line("3", "c", "1", "0.0300")},
         {}, "0.09", "0.01", "0.10", "0.00"},
        {"a line discount", {line("1", "a", "3", "33.3333", "0.01")}, {}, "99.99", "15.00", "114.99", "15.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document d;
        d.lines = c.lines;
        d.allowances = c.allowances;
        const Totals t = totals(d);
        EXPECT_EQ(t.taxExclusive, m(c.taxExclusive));
        EXPECT_EQ(t.vat, m(c.vat));
        EXPECT_EQ(t.payable, m(c.payable));
        EXPECT_EQ(t.taxInclusive, t.taxExclusive + t.vat);
        Money catVat, lineVat;
        for (const CategoryTotal& ct : t.categories) {
            catVat += ct.vat;
            // Each category's VAT is the rounded percentage of its taxable amount, and the
            // document VAT is their sum, never the sum of the line VATs.
            EXPECT_EQ(ct.vat, percentOf(ct.taxable, ct.rate));
        }
        EXPECT_EQ(catVat, t.vat);
        for (const Line& l : c.lines)
            lineVat += l.vat();
        EXPECT_EQ(lineVat, m(c.lineVatSum));
    }
}

TEST(EInvoiceDocument, ProblemsNameTheFields)
{
    Document d = fixture(false);
    // The untouched standard fixture must pass, so every problem found below comes from the edits
    // that follow.
    EXPECT_TRUE(problems(d).isEmpty()) << problems(d).join(QLatin1Char('\n')).toStdString();
    d.seller.vatNumber = QStringLiteral("300000000000004");
    d.buyer.address.building = QStringLiteral("12");
    d.buyer.address.postalCode = QStringLiteral("1234A");
    d.lines[2].exemptionCode.clear();
    d.type = TypeCode::CreditNote;
    const QString all = problems(d).join(QLatin1Char('\n'));
    for (const char* expected : {"seller: the VAT number", "buyer: the building number", "buyer: the postal code",
                                 "line 3: category Z", "returned invoice", "reason for the return"})
        EXPECT_TRUE(all.contains(QLatin1String(expected))) << expected << "\n" << all.toStdString();
}

// The request carries the authority's subject and alternative names; openssl reads and verifies it.
TEST(EInvoiceOnboarding, CsrCarriesTheSubjectAndAlternativeNames)
{
    QTemporaryDir dir;
    SigningKey key = SigningKey::generate();
    CsrRequest req;
    req.commonName = QStringLiteral("Unit-7");
    req.organizationName = QStringLiteral("مؤسسة المخازن");
    req.organizationUnit = QStringLiteral("3101234567");
    req.serial = QStringLiteral("1-Kordavan|2-3.0|3-7");
    req.vatNumber = QStringLiteral("310122393500003");
    req.registeredAddress = QStringLiteral("Riyadh 12345");
    req.businessCategory = QStringLiteral("Retail");
    req.environment = Environment::Simulation;
    const QString file = dir.filePath(QStringLiteral("unit.csr"));
    writeFile(file, makeCsr(key, req));
    // 2>&1 captures openssl's verify message whatever stream it is printed on. utf8 in -nameopt
    // prints the Arabic organisation as text rather than escapes, which the check on O= below
    // depends on.
    const QString text = QString::fromUtf8(sh(QStringLiteral("openssl req -in '%1' -noout -verify -text -nameopt utf8,sep_comma_plus_space 2>&1").arg(file)));
    for (const char* expected : {"verify OK", "C=SA", "OU=3101234567", "CN=Unit-7", "1-Kordavan|2-3.0|3-7",
                                 "310122393500003", "title=1100", "registeredAddress=Riyadh 12345", "businessCategory=Retail",
                                 "PREZATCA-Code-Signing", "secp256k1"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("O=مؤسسة المخازن")));
    // The private key written out reads back as the same key.
    const SigningKey again = SigningKey::fromPem(key.privatePem());
    // Writing the private key out as PEM and reading it back must yield the same public key.
    EXPECT_EQ(again.publicKeyDer(), key.publicKeyDer());
}
