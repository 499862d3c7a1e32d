/*
 * Writes an invoice as UBL XML with an enveloped XAdES signature, formatted so that the bytes as
 * written are already their own canonical (C14N 1.1) form. A Writer builds indented text and
 * reports byte offsets, and writeUbl records three ranges with them: the signature extensions, the
 * QR reference and the cac:Signature element. These are the three parts the signature's XPath
 * transforms leave out. canonical() cuts those ranges out to give the bytes that are hashed, and
 * withSignature() splices a new signature block and QR reference into the same slots. Both rely on
 * the ranges that writeUbl recorded for this exact `xml`.
 */
#include "einvoice/Ubl.h"
#include "einvoice/UblNames.h"

namespace kv::einvoice {

namespace {

// Text and attribute values escaped exactly as the canonical form (C14N) writes them, so that the
// document as written is its own canonical form, but for the parts the hash leaves out.
QByteArray escapedText(const QString& text)
{
    // Works on UTF-8 bytes. Bytes of multi-byte characters are 0x80 or above, so the unsigned cast
    // below lets them through unchanged even where char is signed. Example: "a<b\r" becomes
    // "a&lt;b&#xD;". Other control bytes are dropped without notice.
    QByteArray out;
    const QByteArray u = text.toUtf8();
    out.reserve(u.size());
    for (char c : u) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\r': out += "&#xD;"; break;
        default:
            // Control characters other than tab and line feed are not allowed in XML 1.0.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') break;
            out += c;
        }
    }
    return out;
}

// Unlike text, attribute values keep '>' as is but escape '"', tab and line feed, because
// attribute-value normalisation would otherwise turn tab and line feed into spaces.
QByteArray escapedAttribute(const QString& text)
{
    QByteArray out;
    const QByteArray u = text.toUtf8();
    out.reserve(u.size());
    for (char c : u) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '"': out += "&quot;"; break;
        case '\t': out += "&#x9;"; break;
        case '\n': out += "&#xA;"; break;
        case '\r': out += "&#xD;"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) break;
            out += c;
        }
    }
    return out;
}

// A small writer of indented XML: one element per line, four spaces a level.
class Writer {
public:
    explicit Writer(int level = 0) : level_(level) {}

    // The level rises after the opening line is written, so children are indented one step deeper
    // than their parent.
    Writer& open(const char* tag, const QByteArray& attrs = {})
    {
        indent();
        out_ += '<';
        out_ += tag;
        if (!attrs.isEmpty()) out_ += ' ' + attrs;
        out_ += ">\n";
        ++level_;
        return *this;
    }
    // The level drops before indenting, so the closing tag lines up with its opening tag.
    Writer& close(const char* tag)
    {
        --level_;
        indent();
        out_ += "</";
        out_ += tag;
        out_ += ">\n";
        return *this;
    }
    Writer& leaf(const char* tag, const QString& value, const QByteArray& attrs = {})
    {
        indent();
        out_ += '<';
        out_ += tag;
        if (!attrs.isEmpty()) out_ += ' ' + attrs;
        out_ += '>';
        out_ += escapedText(value);
        out_ += "</";
        out_ += tag;
        out_ += ">\n";
        return *this;
    }
    // Always writes a space before the attributes, so callers must pass a non-empty `attrs`.
    Writer& empty(const char* tag, const QByteArray& attrs)
    {
        indent();
        out_ += '<';
        out_ += tag;
        out_ += ' ' + attrs + "/>\n";
        return *this;
    }
    // Writes a preformatted fragment at the current indentation and ends its line. The fragment
    // must not carry its own leading indentation or trailing line feed.
    Writer& raw(const QByteArray& text)
    {
        indent();
        out_ += text;
        out_ += '\n';
        return *this;
    }
    Writer& money(const char* tag, core::Money m, const QString& currency)
    {
        return leaf(tag, m.toString(), "currencyID=\"" + escapedAttribute(currency) + '"');
    }
    int level() const { return level_; }
    // Where the next element starts (after its indentation), and where the last one ended
    // (before its line feed): the bounds of an element as a node of the document.
    qsizetype nextStart() const { return out_.size() + 4 * level_; }
    // Points at the line feed that closed the last element, so a range [nextStart, lastEnd) covers
    // the element from '<' to '>' only.
    qsizetype lastEnd() const { return out_.size() - 1; }
    // Leaves the writer empty; offsets taken before this call refer to the returned bytes.
    QByteArray take() { return std::move(out_); }

private:
    void indent() { out_ += QByteArray(4 * level_, ' '); }
    QByteArray out_;
    int level_ = 0;
};

const char* const kC14n11 = "http://www.w3.org/2006/12/xml-c14n11";
const char* const kSha256 = "http://www.w3.org/2001/04/xmlenc#sha256";

QByteArray attr(const char* name, const QString& value) { return QByteArray(name) + "=\"" + escapedAttribute(value) + '"'; }

// Document-level tax categories name their code list (agency and scheme). Party and line levels
// write the bare "VAT".
void taxScheme(Writer& w, bool withSchemes)
{
    w.open("cac:TaxScheme");
    if (withSchemes)
        w.leaf("cbc:ID", QStringLiteral("VAT"), "schemeAgencyID=\"6\" schemeID=\"UN/ECE 5153\"");
    else
        w.leaf("cbc:ID", QStringLiteral("VAT"));
    w.close("cac:TaxScheme");
}

// A tax category with its code lists named, as the document level writes it.
void taxCategory(Writer& w, Category c, Rate rate, const QString& code, const QString& text)
{
    w.open("cac:TaxCategory");
    w.leaf("cbc:ID", categoryCode(c), "schemeAgencyID=\"6\" schemeID=\"UN/ECE 5305\"");
    w.leaf("cbc:Percent", rate.toString());
    // Exemption reason code and text are written only for non-standard categories that have a
    // code. The text is written even when it is empty.
    if (c != Category::Standard && !code.isEmpty()) {
        w.leaf("cbc:TaxExemptionReasonCode", code);
        w.leaf("cbc:TaxExemptionReason", text);
    }
    taxScheme(w, true);
    w.close("cac:TaxCategory");
}

// Empty or blank address fields are omitted, and each value is trimmed. The country code falls
// back to "SA" when it is blank.
void postalAddress(Writer& w, const Address& a)
{
    w.open("cac:PostalAddress");
    if (!a.street.trimmed().isEmpty()) w.leaf("cbc:StreetName", a.street.trimmed());
    if (!a.additionalStreet.trimmed().isEmpty()) w.leaf("cbc:AdditionalStreetName", a.additionalStreet.trimmed());
    if (!a.building.trimmed().isEmpty()) w.leaf("cbc:BuildingNumber", a.building.trimmed());
    if (!a.additionalNumber.trimmed().isEmpty()) w.leaf("cbc:PlotIdentification", a.additionalNumber.trimmed());
    if (!a.district.trimmed().isEmpty()) w.leaf("cbc:CitySubdivisionName", a.district.trimmed());
    if (!a.city.trimmed().isEmpty()) w.leaf("cbc:CityName", a.city.trimmed());
    if (!a.postalCode.trimmed().isEmpty()) w.leaf("cbc:PostalZone", a.postalCode.trimmed());
    w.open("cac:Country");
    w.leaf("cbc:IdentificationCode", a.countryCode.trimmed().isEmpty() ? QStringLiteral("SA") : a.countryCode.trimmed());
    w.close("cac:Country");
    w.close("cac:PostalAddress");
}

void party(Writer& w, const char* role, const Party& p)
{
    w.open(role);
    w.open("cac:Party");
    // A party identification is written only when the other id is present. Its scheme attribute
    // may be empty.
    if (!p.otherId.trimmed().isEmpty()) {
        w.open("cac:PartyIdentification");
        w.leaf("cbc:ID", p.otherId.trimmed(), attr("schemeID", p.otherIdScheme.trimmed()));
        w.close("cac:PartyIdentification");
    }
    postalAddress(w, p.address);
    if (!p.vatNumber.trimmed().isEmpty()) {
        w.open("cac:PartyTaxScheme");
        w.leaf("cbc:CompanyID", p.vatNumber.trimmed());
        taxScheme(w, false);
        w.close("cac:PartyTaxScheme");
    }
    // The registration name is always written, even when the name is empty.
    w.open("cac:PartyLegalEntity");
    w.leaf("cbc:RegistrationName", p.name.trimmed());
    w.close("cac:PartyLegalEntity");
    w.close("cac:Party");
    w.close(role);
}

void signatureBlock(Writer& w, const SignatureParts& s)
{
    w.open("ext:UBLExtensions");
    w.open("ext:UBLExtension");
    w.leaf("ext:ExtensionURI", QStringLiteral(KV_UBL_URN "dsig:enveloped:xades"));
    w.open("ext:ExtensionContent");
    w.open("sig:UBLDocumentSignatures",
           "xmlns:sig=\"" KV_UBL_XSD("CommonSignatureComponents") "\""
           " xmlns:sac=\"" KV_UBL_XSD("SignatureAggregateComponents") "\""
           " xmlns:sbc=\"" KV_UBL_XSD("SignatureBasicComponents") "\"");
    w.open("sac:SignatureInformation");
    w.leaf("cbc:ID", QStringLiteral(KV_UBL_URN "signature:1"));
    w.leaf("sbc:ReferencedSignatureID", QStringLiteral(KV_UBL_URN "signature:Invoice"));
    w.open("ds:Signature", "xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\" Id=\"signature\"");
    w.open("ds:SignedInfo");
    w.empty("ds:CanonicalizationMethod", attr("Algorithm", QLatin1String(kC14n11)));
    w.empty("ds:SignatureMethod", "Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha256\"");
    w.open("ds:Reference", "Id=\"invoiceSignedData\" URI=\"\"");
    w.open("ds:Transforms");
    // These three exclusions match the three ranges writeUbl records and canonical() removes. A
    // change here must be mirrored there, or the digest will not match the transforms.
    for (const char* xpath : {"not(//ancestor-or-self::ext:UBLExtensions)", "not(//ancestor-or-self::cac:Signature)",
                              "not(//ancestor-or-self::cac:AdditionalDocumentReference[cbc:ID='QR'])"}) {
        w.open("ds:Transform", "Algorithm=\"http://www.w3.org/TR/1999/REC-xpath-19991116\"");
        w.leaf("ds:XPath", QString::fromLatin1(xpath));
        w.close("ds:Transform");
    }
    w.empty("ds:Transform", attr("Algorithm", QLatin1String(kC14n11)));
    w.close("ds:Transforms");
    w.empty("ds:DigestMethod", attr("Algorithm", QLatin1String(kSha256)));
    w.leaf("ds:DigestValue", s.invoiceDigest);
    w.close("ds:Reference");
    w.open("ds:Reference", "Type=\"http://www.w3.org/2000/09/xmldsig#SignatureProperties\" URI=\"#xadesSignedProperties\"");
    w.empty("ds:DigestMethod", attr("Algorithm", QLatin1String(kSha256)));
    w.leaf("ds:DigestValue", s.signedPropertiesDigest);
    w.close("ds:Reference");
    w.close("ds:SignedInfo");
    w.leaf("ds:SignatureValue", s.signatureValue);
    w.open("ds:KeyInfo");
    w.open("ds:X509Data");
    w.leaf("ds:X509Certificate", s.certificate);
    w.close("ds:X509Data");
    w.close("ds:KeyInfo");
    w.open("ds:Object");
    w.open("xades:QualifyingProperties", "xmlns:xades=\"http://uri.etsi.org/01903/v1.3.2#\" Target=\"signature\"");
    // raw() re-adds the depth-9 indentation and line feed that signedPropertiesXml stripped. The
    // signed properties therefore stand in the document byte for byte as that function returns
    // them. Depth 9 counts from Invoice 0: UBLExtensions 1, UBLExtension 2, ExtensionContent 3,
    // UBLDocumentSignatures 4, SignatureInformation 5, Signature 6, Object 7, QualifyingProperties
    // 8.
    w.raw(signedPropertiesXml(s));
    w.close("xades:QualifyingProperties");
    w.close("ds:Object");
    w.close("ds:Signature");
    w.close("sac:SignatureInformation");
    w.close("sig:UBLDocumentSignatures");
    w.close("ext:ExtensionContent");
    w.close("ext:UBLExtension");
    w.close("ext:UBLExtensions");
}

// The depth of xades:SignedProperties inside the document (Invoice is 0).
constexpr int kSignedPropertiesLevel = 9;

} // namespace

// QDate and QTime give an empty string for an invalid value, so a missing date writes an empty
// element.
QString isoDate(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
QString isoTime(const QTime& t) { return t.toString(QStringLiteral("HH:mm:ss")); }

QByteArray signedPropertiesXml(const SignatureParts& s)
{
    // The writer starts at the depth the element has in the document. Its children are therefore
    // indented exactly as they are when embedded, and hashing this text gives the same bytes as
    // the embedded copy.
    Writer w(kSignedPropertiesLevel);
    w.open("xades:SignedProperties", "Id=\"xadesSignedProperties\"");
    w.open("xades:SignedSignatureProperties");
    w.leaf("xades:SigningTime", s.signingTime);
    w.open("xades:SigningCertificate");
    w.open("xades:Cert");
    w.open("xades:CertDigest");
    w.empty("ds:DigestMethod", attr("Algorithm", QLatin1String(kSha256)));
    w.leaf("ds:DigestValue", s.certificateDigest);
    w.close("xades:CertDigest");
    w.open("xades:IssuerSerial");
    w.leaf("ds:X509IssuerName", s.issuerName);
    w.leaf("ds:X509SerialNumber", s.serialNumber);
    w.close("xades:IssuerSerial");
    w.close("xades:Cert");
    w.close("xades:SigningCertificate");
    w.close("xades:SignedSignatureProperties");
    w.close("xades:SignedProperties");
    // From the opening tag to the closing one: the indentation before the first line belongs to
    // the enclosing element, as does the line feed after the last.
    QByteArray text = w.take();
    // Removes the 36 spaces (4 × 9) before the opening tag. chop then removes the line feed after
    // the closing tag.
    text = text.mid(4 * kSignedPropertiesLevel);
    text.chop(1);
    return text;
}

namespace {

const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Writes the QR reference at the writer's current level. writeUbl and withSignature use it at
// level 1, so the slot and its replacement have the same shape.
void qrReference(Writer& w, const QString& qr)
{
    w.open("cac:AdditionalDocumentReference");
    w.leaf("cbc:ID", QStringLiteral("QR"));
    w.open("cac:Attachment");
    w.leaf("cbc:EmbeddedDocumentBinaryObject", qr, "mimeCode=\"text/plain\"");
    w.close("cac:Attachment");
    w.close("cac:AdditionalDocumentReference");
}

// One element written at `level` as it stands in the document: without the indentation before it
// and the line feed after it, which belong to the text around it.
template<class F>
QByteArray element(int level, F write)
{
    // Example at level 1: "    <a>\n        <b>x</b>\n    </a>\n" becomes "<a>\n        <b>x</b>\n
    // </a>". The inner indentation stays as it would be inside the document.
    Writer w(level);
    write(w);
    QByteArray t = w.take();
    t = t.mid(4 * level);
    t.chop(1);
    return t;
}

} // namespace

UblDocument writeUbl(const Document& d, const Totals& t, const SignatureParts& s)
{
    UblDocument out;
    Writer w;
    // Writer offsets do not count the declaration, which is only prepended at the end. Every
    // recorded offset is shifted by its length.
    const qsizetype base = kDeclaration.size();
    w.open("Invoice",
           "xmlns=\"" KV_UBL_XSD("Invoice") "\""
           " xmlns:cac=\"" KV_UBL_XSD("CommonAggregateComponents") "\""
           " xmlns:cbc=\"" KV_UBL_XSD("CommonBasicComponents") "\""
           " xmlns:ext=\"" KV_UBL_XSD("CommonExtensionComponents") "\"");
    // After the root's opening line the level is 1, so the start is the '<' of UBLExtensions,
    // after its four spaces.
    out.extensions.first = base + w.nextStart();
    signatureBlock(w, s);
    out.extensions.second = base + w.lastEnd();
    w.leaf("cbc:ProfileID", QStringLiteral("reporting:1.0"));
    w.leaf("cbc:ID", d.id);
    w.leaf("cbc:UUID", d.uuid);
    w.leaf("cbc:IssueDate", isoDate(d.issueDate));
    w.leaf("cbc:IssueTime", isoTime(d.issueTime));
    // The name attribute takes one of two fixed codes depending on whether the document is
    // simplified.
    w.leaf("cbc:InvoiceTypeCode", QString::number(int(d.type)),
           attr("name", d.simplified ? QStringLiteral("0200000") : QStringLiteral("0100000")));
    w.leaf("cbc:DocumentCurrencyCode", d.currency);
    w.leaf("cbc:TaxCurrencyCode", d.currency);
    // A billing reference is written only for credit notes.
    if (d.type == TypeCode::CreditNote) {
        w.open("cac:BillingReference");
        w.open("cac:InvoiceDocumentReference");
        w.leaf("cbc:ID", d.billingReference);
        w.close("cac:InvoiceDocumentReference");
        w.close("cac:BillingReference");
    }
    // The counter is written as the UUID of an ICV reference, and the previous hash as a text
    // attachment of a PIH reference.
    w.open("cac:AdditionalDocumentReference");
    w.leaf("cbc:ID", QStringLiteral("ICV"));
    w.leaf("cbc:UUID", QString::number(d.icv));
    w.close("cac:AdditionalDocumentReference");
    w.open("cac:AdditionalDocumentReference");
    w.leaf("cbc:ID", QStringLiteral("PIH"));
    w.open("cac:Attachment");
    w.leaf("cbc:EmbeddedDocumentBinaryObject", d.pih, "mimeCode=\"text/plain\"");
    w.close("cac:Attachment");
    w.close("cac:AdditionalDocumentReference");
    // The QR reference comes after ICV and PIH and before cac:Signature. canonical() and
    // withSignature() assume the order extensions, QR, signature in their slicing.
    out.qr.first = base + w.nextStart();
    qrReference(w, s.qr);
    out.qr.second = base + w.lastEnd();
    out.signature.first = base + w.nextStart();
    w.open("cac:Signature");
    w.leaf("cbc:ID", QStringLiteral(KV_UBL_URN "signature:Invoice"));
    w.leaf("cbc:SignatureMethod", QStringLiteral(KV_UBL_URN "dsig:enveloped:xades"));
    w.close("cac:Signature");
    out.signature.second = base + w.lastEnd();
    party(w, "cac:AccountingSupplierParty", d.seller);
    party(w, "cac:AccountingCustomerParty", d.buyer);
    w.open("cac:Delivery");
    // An invalid delivery date falls back to the issue date.
    w.leaf("cbc:ActualDeliveryDate", isoDate(d.deliveryDate.isValid() ? d.deliveryDate : d.issueDate));
    w.close("cac:Delivery");
    w.open("cac:PaymentMeans");
    w.leaf("cbc:PaymentMeansCode", QString::number(d.paymentMeans));
    if (!d.instructionNote.isEmpty()) w.leaf("cbc:InstructionNote", d.instructionNote);
    w.close("cac:PaymentMeans");
    for (const Allowance& a : d.allowances) {
        w.open("cac:AllowanceCharge");
        w.leaf("cbc:ChargeIndicator", QStringLiteral("false"));
        w.leaf("cbc:AllowanceChargeReason", a.reason);
        w.money("cbc:Amount", a.amount, d.currency);
        taxCategory(w, a.category, a.rate, a.exemptionCode, a.exemptionText);
        w.close("cac:AllowanceCharge");
    }
    // The first TaxTotal carries only the amount. The second repeats it with one subtotal per
    // category from `t`.
    w.open("cac:TaxTotal");
    w.money("cbc:TaxAmount", t.vat, d.currency);
    w.close("cac:TaxTotal");
    w.open("cac:TaxTotal");
    w.money("cbc:TaxAmount", t.vat, d.currency);
    for (const CategoryTotal& c : t.categories) {
        w.open("cac:TaxSubtotal");
        w.money("cbc:TaxableAmount", c.taxable, d.currency);
        w.money("cbc:TaxAmount", c.vat, d.currency);
        taxCategory(w, c.category, c.rate, c.exemptionCode, c.exemptionText);
        w.close("cac:TaxSubtotal");
    }
    w.close("cac:TaxTotal");
    w.open("cac:LegalMonetaryTotal");
    w.money("cbc:LineExtensionAmount", t.lineExtension, d.currency);
    w.money("cbc:TaxExclusiveAmount", t.taxExclusive, d.currency);
    w.money("cbc:TaxInclusiveAmount", t.taxInclusive, d.currency);
    w.money("cbc:AllowanceTotalAmount", t.allowances, d.currency);
    // The prepaid amount is always written as a default Money.
    w.money("cbc:PrepaidAmount", Money(), d.currency);
    w.money("cbc:PayableAmount", t.payable, d.currency);
    w.close("cac:LegalMonetaryTotal");
    for (const Line& l : d.lines) {
        const Money net = l.net();
        const Money vat = l.vat();
        w.open("cac:InvoiceLine");
        w.leaf("cbc:ID", l.id);
        w.leaf("cbc:InvoicedQuantity", l.quantity.toString(), attr("unitCode", l.unitCode));
        w.money("cbc:LineExtensionAmount", net, d.currency);
        // The line allowance element is written only for a non-zero allowance, with the fixed
        // reason "discount".
        if (l.allowance != Money()) {
            w.open("cac:AllowanceCharge");
            w.leaf("cbc:ChargeIndicator", QStringLiteral("false"));
            w.leaf("cbc:AllowanceChargeReason", QStringLiteral("discount"));
            w.money("cbc:Amount", l.allowance, d.currency);
            w.close("cac:AllowanceCharge");
        }
        w.open("cac:TaxTotal");
        w.money("cbc:TaxAmount", vat, d.currency);
        // The rounding amount is the line's gross. Example: net 100.00 and VAT 15.00 give 115.00.
        w.money("cbc:RoundingAmount", net + vat, d.currency);
        w.close("cac:TaxTotal");
        w.open("cac:Item");
        w.leaf("cbc:Name", l.name);
        w.open("cac:ClassifiedTaxCategory");
        w.leaf("cbc:ID", categoryCode(l.category));
        w.leaf("cbc:Percent", l.rate.toString());
        taxScheme(w, false);
        w.close("cac:ClassifiedTaxCategory");
        w.close("cac:Item");
        w.open("cac:Price");
        w.leaf("cbc:PriceAmount", l.unitPrice.toString(), attr("currencyID", d.currency));
        w.close("cac:Price");
        w.close("cac:InvoiceLine");
    }
    w.close("Invoice");
    out.xml = kDeclaration + w.take();
    // The canonical form ends at the root's closing tag, so removing the line feed keeps the
    // written document equal to its canonical form up to the last byte.
    out.xml.chop(1); // no line feed after the root element
    return out;
}

QByteArray UblDocument::canonical() const
{
    // What C14N gives of the document without the three elements: the document itself (it is
    // written in canonical form), with no XML declaration and those elements cut out.
    QByteArray c;
    c.reserve(xml.size());
    // C14N drops the XML declaration, so copying starts after it. Each removed element leaves its
    // leading indentation and trailing line feed behind, as the whitespace text nodes around it
    // survive the XPath exclusion. Example: "…>\n    " + "\n    <cbc:ProfileID>…".
    const qsizetype start = kDeclaration.size();
    c.append(xml.constData() + start, extensions.first - start);
    c.append(xml.constData() + extensions.second, qr.first - extensions.second);
    c.append(xml.constData() + qr.second, signature.first - qr.second);
    c.append(xml.constData() + signature.second, xml.size() - signature.second);
    return c;
}

// The returned bytes carry no ranges, and if the new parts differ in length, this object's ranges
// do not describe them. The cac:Signature element is copied unchanged.
QByteArray UblDocument::withSignature(const SignatureParts& parts) const
{
    // Both parts are written at level 1 and stripped of indentation and line feed, because the
    // slots keep the surrounding whitespace from `xml`.
    const QByteArray ext = element(1, [&](Writer& w) { signatureBlock(w, parts); });
    const QByteArray qrRef = element(1, [&](Writer& w) { qrReference(w, parts.qr); });
    QByteArray x;
    x.reserve(xml.size() + ext.size() + qrRef.size());
    // This copy includes the declaration, since extensions.first is an offset into the whole of
    // `xml`.
    x.append(xml.constData(), extensions.first);
    x += ext;
    x.append(xml.constData() + extensions.second, qr.first - extensions.second);
    x += qrRef;
    x.append(xml.constData() + qr.second, xml.size() - qr.second);
    return x;
}

// Returns only the XML; the ranges needed by canonical() and withSignature() are dropped.
QByteArray ublXml(const Document& d, const Totals& t, const SignatureParts& s) { return writeUbl(d, t, s).xml; }

} // namespace kv::einvoice
