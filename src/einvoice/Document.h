#pragma once
// An electronic invoice before it is written out: what the tax authority's UBL 2.1 profile needs
// of a sales invoice (type 388) or a credit note (381, a return), with its amounts in the program's
// fixed-point types. The amounts follow one rule, the one the saves book (Amounts.h):
//
//   line net     = quantity × unit price − line allowance            (rounded to the halala)
//   line VAT     = line net × rate / 100                              (rounded)
//   category VAT = the category's taxable amount × rate / 100         (rounded once per category)
//   VAT total    = the sum of the categories' VAT                     (what VTAX books)
//   payable      = taxable total + VAT total
//
//   einvoice::Document d;
//   d.type = einvoice::TypeCode::Invoice; d.simplified = buyerHasNoVatNumber;
//   d.lines.append({...});
//   einvoice::Totals t = einvoice::totals(d);
#include "core/Money.h"
#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

namespace kv::einvoice {

using core::Money;
using core::Price;
using core::Qty;
using Rate = core::Fixed<2>; // VAT percentage, "15.00"

enum class TypeCode : int {
    Invoice = 388,
    CreditNote = 381,
};

// VAT categories (UN/ECE 5305 as the authority uses them).
enum class Category : char {
    Standard = 'S',   // the standard rate
    ZeroRated = 'Z',
    Exempt = 'E',
    OutOfScope = 'O',
};
QString categoryCode(Category c);
// 'S', 'Z', 'E', 'O' (upper or lower case); nullopt for anything else.
std::optional<Category> categoryFromCode(const QString& code);

// The authority's exemption and zero-rating reason codes, with their English texts. A line of
// category Z, E or O names one of them; S needs none.
struct ExemptionReason {
    const char* code;
    Category category;
    const char* text;
};
const QList<ExemptionReason>& exemptionReasons();
const ExemptionReason* findExemptionReason(const QString& code);

struct Address {
    QString street;
    QString additionalStreet;
    QString building;        // 4 digits
    QString additionalNumber;
    QString district;        // CitySubdivisionName
    QString city;
    QString postalCode;      // 5 digits
    QString countryCode = QStringLiteral("SA");
};

struct Party {
    QString name;            // RegistrationName
    QString vatNumber;       // 15 digits, first and last 3; empty for a buyer without one
    QString otherId;         // commercial registration or another identifier
    QString otherIdScheme;   // CRN, MOM, MLS, 700, SAG, NAT, GCC, IQA, PAS, OTH
    Address address;
};

struct Line {
    QString id;              // 1, 2, 3 ... in the document's order
    QString name;            // the item's description
    QString unitCode = QStringLiteral("PCE");
    Qty quantity;
    Price unitPrice;         // before the line's allowance, VAT excluded
    Money allowance;         // the line's discount
    Category category = Category::Standard;
    Rate rate;               // 15.00 for S, 0.00 otherwise
    QString exemptionCode;   // VATEX-SA-..., for Z, E and O
    QString exemptionText;

    Money net() const;       // quantity × unitPrice − allowance, rounded
    Money vat() const;       // net × rate / 100, rounded
};

// A discount on the whole document, in one category.
struct Allowance {
    Money amount;
    Category category = Category::Standard;
    Rate rate;
    QString reason = QStringLiteral("discount");
    QString exemptionCode, exemptionText;
};

struct Document {
    TypeCode type = TypeCode::Invoice;
    bool simplified = true;         // B2C: no buyer VAT number; reported, not cleared
    QString id;                     // the document's number
    QString uuid;                   // v4, lower case
    QDate issueDate;                // Riyadh time
    QTime issueTime;
    QDate deliveryDate;             // the supply date; null: the issue date
    int paymentMeans = 10;          // 10 cash, 30 credit
    QString billingReference;       // 381: the number of the invoice it returns
    QString instructionNote;        // 381: the reason for the return
    QString currency = QStringLiteral("SAR");
    Party seller;
    Party buyer;
    QList<Line> lines;
    QList<Allowance> allowances;    // document-level discounts
    qint64 icv = 0;                 // the unit's counter
    QString pih;                    // the previous document's hash (Base64)
};

struct CategoryTotal {
    Category category = Category::Standard;
    Rate rate;
    Money taxable;
    Money vat;
    QString exemptionCode, exemptionText;
};

struct Totals {
    Money lineExtension;  // Σ line net
    Money allowances;     // Σ document allowances
    Money taxExclusive;   // lineExtension − allowances
    Money vat;            // Σ category VAT
    Money taxInclusive;   // taxExclusive + vat
    Money payable;        // taxInclusive (nothing prepaid)
    QList<CategoryTotal> categories; // in the order their first line appears
};

// amount × rate / 100, rounded half away from zero to the halala.
Money percentOf(Money amount, Rate rate);

// The totals by the one rule above.
Totals totals(const Document& d);

// The genesis value of PIH: the Base64 of SHA-256 of "0" as hex text.
QString genesisHash();

// What the authority's checks would refuse before anything is signed (empty: nothing). Each entry
// is one line naming the field: a seller VAT number that is not 15 digits beginning and ending
// with 3, a building number that is not 4 digits, a postal code that is not 5 digits, a standard
// document whose buyer lacks a VAT number or address, a credit note without the invoice it
// returns or its reason, a line of Z/E/O without its reason code.
QStringList problems(const Document& d);

bool isVatNumber(const QString& s); // 15 digits, first and last 3

} // namespace kv::einvoice
