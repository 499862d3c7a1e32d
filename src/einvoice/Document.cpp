/*
 * Implements the VAT category codes, the table of exemption reasons, the amounts of lines and
 * whole documents, and the checks an invoice must pass before signing. totals() adds the lines and
 * then the document allowances into one entry per category and rate, and only then works out VAT
 * once per entry with percentOf. So rounding happens per category, not per line. problems() never
 * throws: it gathers one readable message per fault it finds, and an empty list means it found
 * none. The static reason table is read by findExemptionReason, and so by problems().
 */
#include "einvoice/Document.h"
#include <QCryptographicHash>
#include <QRegularExpression>

namespace kv::einvoice {

// The enum's underlying char is the code letter itself, so Category::ZeroRated gives "Z" with no
// lookup.
QString categoryCode(Category c) { return QString(QChar(char(c))); }

std::optional<Category> categoryFromCode(const QString& code)
{
    // Trimming and upper-casing let " s " or "e" match; an empty or longer text falls through to
    // nullopt.
    const QString c = code.trimmed().toUpper();
    if (c == QLatin1String("S")) return Category::Standard;
    if (c == QLatin1String("Z")) return Category::ZeroRated;
    if (c == QLatin1String("E")) return Category::Exempt;
    if (c == QLatin1String("O")) return Category::OutOfScope;
    return std::nullopt;
}

const QList<ExemptionReason>& exemptionReasons()
{
    // A function-local static is built once, on the first call. Pointers that findExemptionReason
    // hands out into it stay valid for the rest of the program.
    static const QList<ExemptionReason> list = {
        {"VATEX-SA-29", Category::Exempt, "Financial services mentioned in Article 29 of the VAT Regulations"},
        {"VATEX-SA-29-7", Category::Exempt, "Life insurance services mentioned in Article 29 of the VAT Regulations"},
        {"VATEX-SA-30", Category::Exempt, "Real estate transactions mentioned in Article 30 of the VAT Regulations"},
        {"VATEX-SA-32", Category::ZeroRated, "Export of goods"},
        {"VATEX-SA-33", Category::ZeroRated, "Export of services"},
        {"VATEX-SA-34-1", Category::ZeroRated, "The international transport of Goods"},
        {"VATEX-SA-34-2", Category::ZeroRated, "International transport of passengers"},
        {"VATEX-SA-34-3", Category::ZeroRated,
         "Services directly connected and incidental to a Supply of international passenger transport"},
        {"VATEX-SA-34-4", Category::ZeroRated, "Supply of a qualifying means of transport"},
        {"VATEX-SA-34-5", Category::ZeroRated,
         "Any services relating to Goods or passenger transportation, as defined in article twenty five of these Regulations"},
        {"VATEX-SA-35", Category::ZeroRated, "Medicines and medical equipment"},
        {"VATEX-SA-36", Category::ZeroRated, "Qualifying metals"},
        {"VATEX-SA-EDU", Category::ZeroRated, "Private education to citizen"},
        {"VATEX-SA-HEA", Category::ZeroRated, "Private healthcare to citizen"},
        {"VATEX-SA-MLTRY", Category::ZeroRated, "Supply of qualified military goods"},
        {"VATEX-SA-OOS", Category::OutOfScope, "Not subject to VAT"},
    };
    return list;
}

const ExemptionReason* findExemptionReason(const QString& code)
{
    // Only the input is normalised; the table codes are already upper case. The result points into
    // the static list, and is nullptr for an empty or unknown code.
    const QString c = code.trimmed().toUpper();
    for (const ExemptionReason& r : exemptionReasons())
        if (c == QLatin1String(r.code)) return &r;
    return nullptr;
}

// core::mul<2> brings quantity × unit price to two decimals before the allowance is taken off,
// e.g. 2 × 10.00 − 0.00 = 20.00.
Money Line::net() const { return core::mul<2>(quantity, unitPrice) - allowance; }

Money percentOf(Money amount, Rate rate)
{
    // The exact product at four decimals, divided by 100 and rounded once.
    return core::div<2>(core::mul<4>(amount, rate), Money::fromInt(100));
}

// This is per-line VAT, which totals() does not add up, so the sum over lines can differ from
// Totals::vat. Three lines of 0.10 at 15 give 0.02 each, 0.06 in all, while their category gives
// 0.30 → 0.045 → 0.05.
Money Line::vat() const { return percentOf(net(), rate); }

namespace {

// The key of a category total: its code and rate (two standard rates are two categories).
bool sameCategory(const CategoryTotal& t, Category c, Rate r) { return t.category == c && t.rate == r; }

// A linear search keeps entries in the order of first appearance. An existing entry keeps the
// exemption code and text of the first line that made it. Callers use the returned reference at
// once, because a later append may move the list's elements.
CategoryTotal& categoryOf(QList<CategoryTotal>& list, Category c, Rate r, const QString& code, const QString& text)
{
    for (CategoryTotal& t : list)
        if (sameCategory(t, c, r)) return t;
    CategoryTotal t;
    t.category = c;
    t.rate = r;
    t.exemptionCode = code;
    t.exemptionText = text;
    list.append(t);
    return list.last();
}

} // namespace

Totals totals(const Document& d)
{
    Totals t;
    for (const Line& l : d.lines) {
        const Money net = l.net();
        t.lineExtension += net;
        categoryOf(t.categories, l.category, l.rate, l.exemptionCode, l.exemptionText).taxable += net;
    }
    for (const Allowance& a : d.allowances) {
        t.allowances += a.amount;
        // An allowance whose category and rate no line has gets an entry of its own, with a
        // taxable amount below zero.
        categoryOf(t.categories, a.category, a.rate, a.exemptionCode, a.exemptionText).taxable -= a.amount;
    }
    for (CategoryTotal& c : t.categories) {
        // VAT is rounded once on each category's whole taxable amount, after every line and
        // allowance has been added in.
        c.vat = percentOf(c.taxable, c.rate);
        t.vat += c.vat;
    }
    // This equals the sum of the categories' taxable amounts, since each net and each allowance
    // went into exactly one of them.
    t.taxExclusive = t.lineExtension - t.allowances;
    t.taxInclusive = t.taxExclusive + t.vat;
    t.payable = t.taxInclusive;
    return t;
}

QString genesisHash()
{
    // toHex yields the 64 lower-case hex characters of the digest of the one-byte text "0". The
    // Base64 is taken of those characters, not of the 32 raw bytes.
    const QByteArray hex = QCryptographicHash::hash("0", QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(hex.toBase64());
}

bool isVatNumber(const QString& s)
{
    // The pattern is anchored: exactly 15 ASCII digits, the first and the last a 3. Nothing here
    // trims, so callers trim first, and an empty text fails.
    static const QRegularExpression re(QStringLiteral("^3[0-9]{13}3$"));
    return re.match(s).hasMatch();
}

namespace {

// Only the ASCII digits 0–9 count, and the length must be exactly n. So "12345" passes for n = 5
// but " 1234" fails.
bool digits(const QString& s, int n)
{
    if (s.size() != n) return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// Every missing or malformed field adds its own line, prefixed with `who`. The additional street,
// additional number and country code are not checked.
void addressProblems(QStringList& out, const QString& who, const Address& a)
{
    if (a.street.trimmed().isEmpty()) out << who + QStringLiteral(": the street name is missing");
    if (!digits(a.building.trimmed(), 4)) out << who + QStringLiteral(": the building number must be 4 digits");
    if (!digits(a.postalCode.trimmed(), 5)) out << who + QStringLiteral(": the postal code must be 5 digits");
    if (a.district.trimmed().isEmpty()) out << who + QStringLiteral(": the district is missing");
    if (a.city.trimmed().isEmpty()) out << who + QStringLiteral(": the city is missing");
}

} // namespace

QStringList problems(const Document& d)
{
    // Messages come in a fixed order: seller, buyer (standard documents only), credit-note fields,
    // lines, counter, previous hash. setupUnit filters on the "seller" prefix.
    QStringList out;
    if (d.seller.name.trimmed().isEmpty()) out << QStringLiteral("seller: the name is missing");
    if (!isVatNumber(d.seller.vatNumber.trimmed()))
        out << QStringLiteral("seller: the VAT number must be 15 digits beginning and ending with 3");
    addressProblems(out, QStringLiteral("seller"), d.seller.address);
    // An identifier is optional, but once it is given it needs a scheme.
    if (!d.seller.otherId.trimmed().isEmpty() && d.seller.otherIdScheme.trimmed().isEmpty())
        out << QStringLiteral("seller: the identifier has no scheme");
    // A simplified document skips all buyer checks, which lets its buyer have no VAT number or
    // address.
    if (!d.simplified) {
        if (d.buyer.name.trimmed().isEmpty()) out << QStringLiteral("buyer: the name is missing");
        if (!isVatNumber(d.buyer.vatNumber.trimmed()))
            out << QStringLiteral("buyer: the VAT number must be 15 digits beginning and ending with 3");
        addressProblems(out, QStringLiteral("buyer"), d.buyer.address);
    }
    if (d.type == TypeCode::CreditNote) {
        if (d.billingReference.trimmed().isEmpty()) out << QStringLiteral("the returned invoice's number is missing");
        if (d.instructionNote.trimmed().isEmpty()) out << QStringLiteral("the reason for the return is missing");
    }
    if (d.lines.isEmpty()) out << QStringLiteral("the document has no lines");
    for (const Line& l : d.lines) {
        if (l.category == Category::Standard) {
            if (l.rate <= Rate()) out << QStringLiteral("line %1: a standard-rated line needs its rate").arg(l.id);
        } else {
            const ExemptionReason* r = findExemptionReason(l.exemptionCode);
            // The reason must be in the table and belong to the line's own category. A Z line
            // carrying VATEX-SA-29, an E reason, is refused.
            if (!r || r->category != l.category)
                out << QStringLiteral("line %1: category %2 needs its exemption reason code").arg(l.id, categoryCode(l.category));
            if (l.rate != Rate()) out << QStringLiteral("line %1: category %2 is at 0 %").arg(l.id, categoryCode(l.category));
        }
        if (l.quantity <= Qty()) out << QStringLiteral("line %1: the quantity must be above 0").arg(l.id);
        // The net falls below zero when the line's allowance exceeds quantity × unit price.
        if (l.net() < Money()) out << QStringLiteral("line %1: the net amount is below 0").arg(l.id);
    }
    if (d.icv <= 0) out << QStringLiteral("the invoice counter is missing");
    // Only emptiness is checked; the form of the Base64 text is not.
    if (d.pih.isEmpty()) out << QStringLiteral("the previous invoice hash is missing");
    return out;
}

} // namespace kv::einvoice
