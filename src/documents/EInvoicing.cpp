/*
 * Links saved sales invoices and return voucher documents to the electronic-invoicing library. It
 * rebuilds a signable document from the header and line rows just written in the year transaction.
 * It then checks the document's VAT against the booked VTAX, takes the next chain link, signs it,
 * and records it as pending in the main transaction. The lookup helpers read that record back by
 * year, kind and number for the status, the QR, a print refusal and sending. Each lookup treats a
 * missing firm database, or any database error other than a lost connection, as no record.
 */
#include "documents/EInvoicing.h"
#include "core/Session.h"
#include "db/Connection.h"
#include "db/Error.h"
#include "einvoice/Onboarding.h"
#include "einvoice/Sender.h"
#include "einvoice/Signer.h"
#include "einvoice/Store.h"
#include <QMap>

namespace kv::documents {

using core::Money;
using namespace kv::einvoice;

bool signsDocuments(const core::Session& s)
{
    if (!s.FirmDB || !s.FirmDB->isOpen()) return false;
    try {
        return einvoice::phase2On(*s.FirmDB);
    } catch (const db::DbError& e) {
        // Only a lost connection reaches the caller. Any other database error is taken to mean
        // that documents are not signed.
        if (e.isConnectionLost()) throw;
        return false; // a system database without the tables
    }
}

Money vatByCategory(const QList<TaxableLine>& lines)
{
    // Amounts are grouped by the exact rate units, and VAT is taken once per group. Rounding
    // therefore happens per rate rather than per line, which can differ from adding up per-line
    // VAT.
    QMap<qint64, Money> byRate;
    for (const TaxableLine& l : lines)
        byRate[l.rate.units()] += l.amount;
    Money vat;
    for (auto it = byRate.cbegin(); it != byRate.cend(); ++it)
        vat += einvoice::percentOf(it.value(), einvoice::Rate::fromUnits(it.key()));
    return vat;
}

namespace {

// The buyer of a saved document from its address columns (copied from the account when it was
// entered) and its name.
Party buyerFrom(const db::Query& q, const QString& name)
{
    Party p;
    p.name = name.trimmed();
    p.vatNumber = q.text(QStringLiteral("TAXCODE")).trimmed();
    const QString other = q.text(QStringLiteral("OTHERID")).trimmed();
    if (!other.isEmpty()) {
        p.otherId = other;
        // A ten-character id that parses as a positive number is tagged CRN. Any other non-empty
        // id, including one with non-digits (`toLongLong` gives 0), is tagged OTH.
        p.otherIdScheme = other.size() == 10 && other.toLongLong() > 0 ? QStringLiteral("CRN") : QStringLiteral("OTH");
    }
    p.address.street = q.text(QStringLiteral("STREETNM")).trimmed();
    p.address.building = q.text(QStringLiteral("BUILDNO")).trimmed();
    p.address.additionalNumber = q.text(QStringLiteral("ADDRN2")).trimmed();
    p.address.district = q.text(QStringLiteral("DISTRICT")).trimmed();
    p.address.city = q.text(QStringLiteral("CITY")).trimmed();
    p.address.postalCode = q.text(QStringLiteral("PCODE")).trimmed();
    p.address.countryCode = countryCode(q.text(QStringLiteral("COUNTRY")), q.text(QStringLiteral("COUNTRYE")));
    return p;
}

// The lines of a saved document with their items' names and VAT categories.
QList<Line> linesOf(db::Transaction& year, const QString& table, const QString& key, const QString& qtyColumn, int number)
{
    // The left join keeps a line whose item has no STOCK row, and `coalesce` then names the line
    // by its item number. Columns are read by position 0 to 8, in the select's order.
    db::Query q(year, QStringLiteral("select d.LNO, d.ITEMNO, coalesce(s.DESCR, d.ITEMNO) as DESCR, d.%1 as QTY, d.UPRICE,"
                                     " d.DISVAL, d.VATPER, s.VATCAT, s.VATEXC from %2 d left join STOCK s on s.ITEMNO = d.ITEMNO"
                                     " where d.%3 = :N order by d.LNO")
                          .arg(qtyColumn, table, key));
    q.bind(QStringLiteral("N"), number);
    q.execute();
    QList<Line> out;
    while (q.next()) {
        Line l;
        // The line id is the stored LNO, so signed lines keep their saved numbering.
        l.id = QString::number(q.integer(0));
        // A blank description also falls back to the trimmed item number.
        l.name = q.text(2).trimmed().isEmpty() ? q.text(1).trimmed() : q.text(2).trimmed();
        l.quantity = core::Qty::fromDecimal(q.decimal(3, 4));
        l.unitPrice = core::Price::fromDecimal(q.decimal(4, 4));
        l.allowance = Money::fromDecimal(q.decimal(5, 2));
        l.rate = Rate::fromDecimal(q.decimal(6, 2));
        const std::optional<Category> c = categoryFromCode(q.text(7));
        // A non-standard category of the item's own takes its exemption code from VATEXC. A
        // standard or unreadable category keeps the Line's defaults unless the rate is 0 or below.
        if (c && *c != Category::Standard) {
            l.category = *c;
            l.exemptionCode = q.text(8).trimmed();
        } else if (l.rate <= Rate()) {
            // A line at 0 % of an item with no category of its own: outside the tax's scope.
            l.category = Category::OutOfScope;
            l.exemptionCode = QStringLiteral("VATEX-SA-OOS");
        }
        // The reason text is looked up from the final exemption code. When there is no match,
        // `exemptionText` is left unchanged.
        if (const ExemptionReason* r = findExemptionReason(l.exemptionCode)) l.exemptionText = QString::fromLatin1(r->text);
        out.append(l);
    }
    return out;
}

void signAndRecord(const core::Session& s, db::Transaction& main, Document& d, const QString& kind, Money bookedVat, int number)
{
    const std::optional<Unit> unit = loadUnit(main);
    // Refuses before touching the chain when no unit is loaded or phase 2 is off.
    if (!unit || !unit->phase2) throw std::runtime_error("electronic invoicing is not switched on");
    const Totals t = totals(d);
    // The booked VTAX must equal the library's own computed VAT exactly. Any difference, including
    // one from rounding, throws, and the save fails instead of signing a document whose tax
    // disagrees.
    if (t.vat != bookedVat)
        throw std::runtime_error(QStringLiteral("%1the document's VAT %2 is not the electronic invoice's %3")
                                     .arg(text::notIssued(), bookedVat.toString(), t.vat.toString())
                                     .toStdString());
    // `icv` and `pih` are filled in before `problems()` runs, so the check sees the chained
    // document.
    const ChainLink link = takeNext(main);
    d.icv = link.icv;
    d.pih = link.pih;
    if (const QStringList p = problems(d); !p.isEmpty())
        throw std::runtime_error((text::notIssued() + p.mid(0, 4).join(QStringLiteral("؛ "))).toStdString());
    const std::shared_ptr<const Identity> id = unit->identity();
    // Signed at the current UTC time. The record keeps the hash, QR and XML of that signature.
    const Signed sd = sign(d, *id, QDateTime::currentDateTimeUtc());
    StoredDocument r;
    r.icv = d.icv;
    r.year = s.CurrYr.trimmed();
    r.kind = kind;
    r.number = number;
    r.uuid = d.uuid;
    r.simplified = d.simplified;
    r.test = unit->testCertificate;
    r.hash = sd.hash;
    r.pih = d.pih;
    r.qr = sd.qr;
    r.xml = sd.xml;
    // Every newly recorded document starts in the pending state.
    r.status = state::pending;
    recordDocument(main, r);
}

// What a sales invoice and a return voucher give alike from their header row: the buyer (under
// `name`), simplified or standard, the dates and the means of payment.
Document documentFrom(const core::Session& s, const db::Query& q, TypeCode type, int number, const QString& name)
{
    Document d;
    d.type = type;
    d.id = QString::number(number);
    // Each call draws a fresh UUID.
    d.uuid = newUuid();
    d.buyer = buyerFrom(q, name);
    // Without a valid VAT number the buyer is treated as simplified, and whatever number was
    // stored is dropped.
    d.simplified = !isVatNumber(d.buyer.vatNumber);
    if (d.simplified) d.buyer.vatNumber.clear();
    d.issueDate = q.date(QStringLiteral("TRDATE"));
    // The date comes from the saved row; the time is now, in Riyadh time.
    d.issueTime = riyadhTime(QDateTime::currentDateTimeUtc()).time();
    d.deliveryDate = d.issueDate;
    // TIRMS 0 gives payment means 10; any other value gives 30.
    d.paymentMeans = q.integer(QStringLiteral("TIRMS")) == 0 ? 10 : 30;
    d.seller = sellerOf(s);
    return d;
}

} // namespace

void signSalesInvoice(const core::Session& s, db::Transaction& year, db::Transaction& main, int number)
{
    db::Query q(year, QStringLiteral("select h.*, a.ACCTNAME from TRANS3 h left join ACCT a on a.ACCTNO = h.ACCTNO where h.INVSEL = :N"));
    q.bind(QStringLiteral("N"), number);
    q.execute();
    // Reads back the row written in this same year transaction. No row means the invoice write did
    // not produce one.
    if (!q.next()) throw std::runtime_error("the invoice to sign was not written");
    // A cash sale names its customer as typed; a credit sale, the account's name.
    const bool credit = q.integer(QStringLiteral("TIRMS")) != 0;
    // A credit sale whose account name is blank also falls back to the typed customer name.
    const QString name = credit && !q.text(QStringLiteral("ACCTNAME")).trimmed().isEmpty() ? q.text(QStringLiteral("ACCTNAME"))
                                                                                           : q.text(QStringLiteral("CUSTNAME"));
    Document d = documentFrom(s, q, TypeCode::Invoice, number, name);
    // A valid DELDATE replaces the issue date as the delivery date.
    if (q.date(QStringLiteral("DELDATE")).isValid()) d.deliveryDate = q.date(QStringLiteral("DELDATE"));
    const Money bookedVat = Money::fromDecimal(q.decimal(QStringLiteral("VTAX"), 2));
    d.lines = linesOf(year, QStringLiteral("TRANS3D"), QStringLiteral("INVSEL"), QStringLiteral("QTYSOLD"), number);
    signAndRecord(s, main, d, salesKind(), bookedVat, number);
}

void signReturnVoucher(const core::Session& s, db::Transaction& year, db::Transaction& main, int number)
{
    db::Query q(year, QStringLiteral("select h.*, a.ACCTNAME from TRANS4 h left join ACCT a on a.ACCTNO = h.ACCTNO where h.INVRET = :N"));
    q.bind(QStringLiteral("N"), number);
    q.execute();
    if (!q.next()) throw std::runtime_error("the return voucher to sign was not written");
    // Unlike the invoice, a return prefers the account's name whatever its terms.
    const QString name = !q.text(QStringLiteral("ACCTNAME")).trimmed().isEmpty() ? q.text(QStringLiteral("ACCTNAME"))
                                                                               : q.text(QStringLiteral("CUSTNAME"));
    Document d = documentFrom(s, q, TypeCode::CreditNote, number, name);
    const int invoice = int(q.integer(QStringLiteral("INVSEL")));
    const QString ref = q.text(QStringLiteral("REFNO")).trimmed();
    // The reference is chosen in order: the original invoice number, else the typed REFNO, else
    // the return cannot be signed. For example, with PREVYR "T" and invoice 57, the reference is
    // the year before CurrYr, a slash, and 57.
    if (invoice > 0) {
        // An invoice of last year is named with its year.
        d.billingReference = q.text(QStringLiteral("PREVYR")).trimmed() == QLatin1String("T")
                                 ? QStringLiteral("%1/%2").arg(s.CurrYr.trimmed().toInt() - 1).arg(invoice)
                                 : QString::number(invoice);
    } else if (!ref.isEmpty()) {
        d.billingReference = ref;
    } else {
        throw std::runtime_error(text::returnNeedsInvoice().toStdString());
    }
    d.instructionNote = QStringLiteral("إرجاع بضاعة");
    const Money bookedVat = Money::fromDecimal(q.decimal(QStringLiteral("VTAX"), 2));
    d.lines = linesOf(year, QStringLiteral("TRANS4D"), QStringLiteral("INVRET"), QStringLiteral("QTYRET"), number);
    signAndRecord(s, main, d, returnKind(), bookedVat, number);
}

namespace {

std::optional<einvoice::StoredDocument> stored(const core::Session& s, const QString& kind, int number)
{
    if (!s.FirmDB || !s.FirmDB->isOpen()) return std::nullopt;
    try {
        db::Transaction tr(*s.FirmDB);
        auto d = einvoice::findSummary(tr, s.CurrYr.trimmed(), kind, number);
        // The transaction only reads, and it is committed once the summary is fetched.
        tr.commit();
        return d;
    } catch (const db::DbError& e) {
        if (e.isConnectionLost()) throw;
        return std::nullopt;
    }
}

} // namespace

std::optional<QString> signedState(const core::Session& s, const QString& kind, int number)
{
    if (auto d = stored(s, kind, number)) return d->status;
    return std::nullopt;
}

std::optional<QString> signedQr(const core::Session& s, const QString& kind, int number)
{
    if (auto d = stored(s, kind, number)) return d->qr;
    return std::nullopt;
}

QString printRefusal(const core::Session& s, const QString& kind, int number)
{
    const auto d = stored(s, kind, number);
    // Returns empty, which lets printing proceed, when there is no record, the document is
    // simplified, or its status is cleared or warnings. Any other status of a standard document
    // gives a reason.
    if (!d || d->simplified || d->status == state::cleared || d->status == state::warnings) return {};
    QString why = text::notCleared();
    // Only a rejection names its state. Stored messages follow on a new line.
    if (d->status == state::rejected) why += QStringLiteral(" (") + stateText(d->status) + QStringLiteral(")");
    if (!d->messages.isEmpty()) why += QStringLiteral("\n") + d->messages;
    return why;
}

std::optional<QString> sendNow(const core::Session& s, const QString& kind, int number, QString* message, int timeoutMs)
{
    // Nothing is sent for a document with no record.
    if (!stored(s, kind, number)) return std::nullopt;
    SendOptions o;
    o.year = s.CurrYr.trimmed();
    o.kind = kind;
    o.number = number;
    o.timeoutMs = timeoutMs;
    // The options narrow the send to this year, kind and number. The record is read again
    // afterwards, so the returned status is the one after sending.
    const SendReport r = sendPending(*s.FirmDB, o);
    // Only the first report line's message is passed out; it is empty when the report has no
    // lines.
    if (message) *message = r.lines.isEmpty() ? QString() : r.lines.first().message;
    const auto d = stored(s, kind, number);
    return d ? std::optional<QString>(d->status) : std::nullopt;
}

QString stateText(const QString& st)
{
    if (st == state::pending) return QStringLiteral("بانتظار الإرسال");
    if (st == state::reported) return QStringLiteral("مبلغ عنها");
    if (st == state::cleared) return QStringLiteral("معتمدة");
    if (st == state::warnings) return QStringLiteral("مقبولة مع ملاحظات");
    if (st == state::rejected) return QStringLiteral("مرفوضة");
    // An unrecognised state is shown as stored.
    return st;
}

} // namespace kv::documents
