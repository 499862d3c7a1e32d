/*
 * Enters, checks, saves, voids and reloads receipt and payment vouchers. ReceiptEntry and
 * PaymentEntry hold the record a screen edits. Their select methods look accounts and cost centres
 * up on file and store the filed, trimmed account number, and checkSave runs the same lookups
 * again in a fixed order. The writers work inside the caller's transaction and take the voucher
 * number as an argument. voidDocument first locks the row and refuses a posted voucher, then
 * either blanks the header or deletes it, as the document kind's keepsVoidHeaders decides.
 * loadReceipt and loadPayment read rows back, trimming the codes.
 */
#include "accounting/Vouchers.h"
#include "accounting/Journal.h"
#include "core/Services.h"
#include "core/Session.h"
#include "db/Batch.h"
#include "db/Connection.h"
#include "documents/DocumentKind.h"
#include "documents/Fields.h"
#include "masters/Accounts.h"
#include <stdexcept>

namespace kv::accounting {

using core::Money;
using documents::dateOrNull;
using documents::textOrNull;

namespace {

// A blank or all-space number gives nullopt without querying the repository.
std::optional<masters::Account> accountOf(const core::Session& s, const QString& acctNo)
{
    const QString no = acctNo.trimmed();
    if (no.isEmpty()) return std::nullopt;
    return masters::AccountRepository(s).find(no);
}

// Opens its own transaction on MainDB, apart from any save in progress. The scalar is db::Null
// when no CCENT row matches.
bool costCentreExists(const core::Session& s, int centNo)
{
    db::Transaction tr(*s.MainDB);
    return !std::holds_alternative<db::Null>(
        db::scalar(tr, QStringLiteral("select CENTNO from CCENT where CENTNO = :C"), {{"C", db::toValue(centNo)}}));
}

// An invalid date fails. A CurrYr that is not a number becomes 0, which no valid date's year
// matches, so every date fails.
bool inOpenYear(const core::Session& s, const QDate& d)
{
    return d.isValid() && d.year() == s.CurrYr.trimmed().toInt();
}

// Columns are read as decimals with 2 places before becoming Money.
Money moneyAt(const db::Query& q, const char* column) { return Money::fromDecimal(q.decimal(QLatin1String(column), 2)); }

// The posted check inside the void's transaction, with the row locked: a posting that committed
// after Delete's checks is seen here, and one still running makes this delete wait its turn.
void refusePosted(db::Transaction& tr, const QString& table, const QString& column, int number)
{
    // coalesce reads a null POSTED as 0, the unposted case.
    db::Query q(tr, QStringLiteral("select coalesce(POSTED, 0) as P from %1 where %2 = :N with lock").arg(table, column));
    q.bind(QStringLiteral("N"), number).execute();
    // A number with no row is refused with the no-records message rather than passing silently.
    if (!q.next()) throw std::runtime_error(QStringLiteral("لا توجد سجلات حاليا").toStdString());
    const qint64 by = q.integer(QStringLiteral("P"));
    // The rest of the result set is drained before the query goes out of scope.
    while (q.next()) {}
    // The message carries the posting journal voucher's number, e.g. POSTED 37 gives postedBy()
    // followed by "37".
    if (by != 0) throw std::runtime_error((text::postedBy() + QString::number(by)).toStdString());
}

} // namespace

const QStringList& receiptMethods()
{
    // Built once and shared. The first entry is the cash method that the constructors default to
    // and chooseMethod tests for.
    static const QStringList m{QStringLiteral("نـقــدا"), QStringLiteral("شـيـك"), QStringLiteral("شـبكة"), QStringLiteral("حـوالة")};
    return m;
}

const QStringList& paymentMethods()
{
    // Same first entry as receipts, but the other methods differ in set and order.
    static const QStringList m{QStringLiteral("نـقــدا"), QStringLiteral("شـيـك"), QStringLiteral("حـوالة"), QStringLiteral("عـهـدة")};
    return m;
}

Money Payment::linesTotal() const
{
    Money sum;
    // Every line counts, including blank-account lines. checkSave refuses a blank line with a
    // nonzero amount, so those add nothing by save time.
    for (const PaymentLine& l : lines) sum += l.DR;
    return sum;
}

// --- Receipts ------------------------------------------------------------------------------------

ReceiptEntry::ReceiptEntry(const core::Session& s) : s_(s)
{
    // The number is only provisional. write() stores the number the workflow passes and never
    // reads receipt.RVNO.
    receipt.RVNO = s.cvRvNo + 1;
    // defaultDocumentDate takes a non-const Session, hence the const_cast.
    receipt.TRDATE = core::defaultDocumentDate(const_cast<core::Session&>(s));
    receipt.TIRMS = receiptMethods().first();
    receipt.ACCTNO2 = s.jAcctNo.trimmed();
    receipt.USERID = s.UNM;
}

Outcome ReceiptEntry::selectPayer(const QString& acctNo)
{
    const auto a = accountOf(s_, acctNo);
    if (!a) return Outcome::stop(text::creditAccountNotFound(), QStringLiteral("ACCTNO"));
    // The account's filed number is stored, not the text typed, and its salesman comes along in
    // SALRID.
    receipt.ACCTNO = a->ACCTNO.trimmed();
    receipt.SALRID = a->SALRID.trimmed();
    return Outcome::pass();
}

Outcome ReceiptEntry::selectReceiver(const QString& acctNo)
{
    const auto a = accountOf(s_, acctNo);
    if (!a) return Outcome::stop(text::debitAccountNotFound(), QStringLiteral("ACCTNO2"));
    receipt.ACCTNO2 = a->ACCTNO.trimmed();
    return Outcome::pass();
}

void ReceiptEntry::chooseMethod(const QString& method)
{
    receipt.TIRMS = method;
    // Only the first method (cash) clears the cheque fields. Switching to another method keeps
    // whatever was typed.
    if (method == receiptMethods().first()) {
        receipt.CHKNO.clear();
        receipt.CHKBANK.clear();
        receipt.CHKDATE = QDate();
    }
}

void ReceiptEntry::creditDescriptionEntered()
{
    // Text that is only spaces counts as empty and is replaced. Otherwise the debit description
    // the user typed is kept.
    if (receipt.DESC2.trimmed().isEmpty()) receipt.DESC2 = receipt.DESCR;
}

Outcome ReceiptEntry::selectCostCentre(int centNo)
{
    // 0 means no cost centre and passes without a lookup. An unknown one resets CENTNO to 0 before
    // stopping.
    if (centNo != 0 && !costCentreExists(s_, centNo)) {
        receipt.CENTNO = 0;
        return Outcome::stop(text::costCentreNotFound(), QStringLiteral("CENTNO"));
    }
    receipt.CENTNO = centNo;
    return Outcome::pass();
}

Outcome ReceiptEntry::checkSave()
{
    // An amount of 0 is refused here, so a saved receipt never looks cancelled (CR 0) unless
    // voided.
    if (receipt.RVNO <= 0 || receipt.CR <= Money()) return Outcome::stop(text::incompleteVoucher(), QStringLiteral("RVNO"));
    if (!inOpenYear(s_, receipt.TRDATE)) return Outcome::stop(s_.msg.mWInYr, QStringLiteral("TRDATE"));
    // Rerunning the select methods also re-normalises ACCTNO, ACCTNO2 and SALRID from the file
    // just before saving.
    if (Outcome o = selectPayer(receipt.ACCTNO); !o.ok) return o;
    if (Outcome o = selectReceiver(receipt.ACCTNO2); !o.ok) return o;
    if (receipt.CENTNO != 0)
        if (Outcome o = selectCostCentre(receipt.CENTNO); !o.ok) return o;
    return Outcome::pass();
}

ReceiptWriter::ReceiptWriter(const core::Session& s, const ReceiptEntry& entry) : s_(s), entry_(&entry) {}
ReceiptWriter::ReceiptWriter(const core::Session& s) : s_(s) {}

void ReceiptWriter::write(db::Transaction& tr, int number)
{
    // A writer built with the session alone can only void.
    if (!entry_) throw std::logic_error("nothing to write");
    const Receipt& r = entry_->receipt;
    // Text is cut to the column widths (method 8, cheque 10, bank 20, descriptions 75, user 12),
    // and POSTED always starts at 0.
    tr.execute(QStringLiteral("insert into RECPT (RVNO, TRDATE, ACCTNO, ACCTNO2, CR, TIRMS, CHKNO, CHKBANK, CHKDATE, DESCR,"
                              " DESC2, SALRID, CENTNO, USERID, POSTED) values (:N, :D, :A, :A2, :CR, :T, :CN, :CB, :CD, :D1,"
                              " :D2, :S, :C, :U, 0)"),
               {{"N", db::toValue(number)},
                {"D", db::toValue(r.TRDATE)},
                {"A", textOrNull(r.ACCTNO)},
                {"A2", textOrNull(r.ACCTNO2)},
                {"CR", r.CR.toDecimal()},
                {"T", textOrNull(r.TIRMS.left(8))},
                {"CN", textOrNull(r.CHKNO.left(10))},
                {"CB", textOrNull(r.CHKBANK.left(20))},
                {"CD", dateOrNull(r.CHKDATE)},
                {"D1", textOrNull(r.DESCR.left(75))},
                {"D2", textOrNull(r.DESC2.left(75))},
                {"S", textOrNull(r.SALRID)},
                {"C", db::toValue(r.CENTNO)},
                {"U", textOrNull(s_.UNM.left(12))}});
}

void ReceiptWriter::voidDocument(db::Transaction& tr, int number)
{
    refusePosted(tr, QStringLiteral("RECPT"), QStringLiteral("RVNO"), number);
    // When headers are kept, TRDATE, ACCTNO2, DESC2, SALRID and CENTNO stay in the row. Only the
    // paying side, method, cheque, credit description and amount are cleared.
    if (documents::receiptKind().keepsVoidHeaders(s_))
        tr.execute(QStringLiteral("update RECPT set ACCTNO = null, TIRMS = null, CHKNO = null, CHKBANK = null, CHKDATE = null,"
                                  " DESCR = null, CR = 0 where RVNO = :N"),
                   {{"N", db::toValue(number)}});
    else
        tr.execute(QStringLiteral("delete from RECPT where RVNO = :N"), {{"N", db::toValue(number)}});
}

std::optional<Receipt> loadReceipt(db::Transaction& tr, int number)
{
    // RVNO is taken from the argument. The descriptions are kept untrimmed, while codes are
    // trimmed.
    db::Query q(tr, QStringLiteral("select * from RECPT where RVNO = :N"));
    q.bind(QStringLiteral("N"), number).execute();
    if (!q.next()) return std::nullopt;
    Receipt r;
    r.RVNO = number;
    r.TRDATE = q.date(QStringLiteral("TRDATE"));
    r.ACCTNO = q.text(QStringLiteral("ACCTNO")).trimmed();
    r.ACCTNO2 = q.text(QStringLiteral("ACCTNO2")).trimmed();
    r.CR = moneyAt(q, "CR");
    r.TIRMS = q.text(QStringLiteral("TIRMS")).trimmed();
    r.CHKNO = q.text(QStringLiteral("CHKNO")).trimmed();
    r.CHKBANK = q.text(QStringLiteral("CHKBANK")).trimmed();
    r.CHKDATE = q.date(QStringLiteral("CHKDATE"));
    r.DESCR = q.text(QStringLiteral("DESCR"));
    r.DESC2 = q.text(QStringLiteral("DESC2"));
    r.SALRID = q.text(QStringLiteral("SALRID")).trimmed();
    r.CENTNO = int(q.integer(QStringLiteral("CENTNO")));
    r.USERID = q.text(QStringLiteral("USERID")).trimmed();
    r.POSTED = int(q.integer(QStringLiteral("POSTED")));
    while (q.next()) {}
    return r;
}

// --- Payments ------------------------------------------------------------------------------------

PaymentEntry::PaymentEntry(const core::Session& s) : s_(s)
{
    payment.PVNO = s.cvPvNo + 1;
    payment.TRDATE = core::defaultDocumentDate(const_cast<core::Session&>(s));
    payment.TIRMS = paymentMethods().first();
    payment.ACCTNO2 = s.jAcctNo.trimmed();
    payment.USERID = s.UNM;
}

Outcome PaymentEntry::selectPayer(const QString& acctNo)
{
    const auto a = accountOf(s_, acctNo);
    // For payments the paying account is ACCTNO2, the credited side, so a failure points at that
    // field.
    if (!a) return Outcome::stop(text::creditAccountNotFound(), QStringLiteral("ACCTNO2"));
    payment.ACCTNO2 = a->ACCTNO.trimmed();
    return Outcome::pass();
}

int PaymentEntry::appendLine()
{
    PaymentLine l;
    // The new line copies the voucher's credit description, and the returned index is its
    // position, size - 1.
    l.DESCR = payment.DESC2;
    payment.lines.append(l);
    return int(payment.lines.size()) - 1;
}

Outcome PaymentEntry::postLine(int i, const PaymentLine& edited)
{
    PaymentLine l = edited;
    l.ACCTNO = l.ACCTNO.trimmed();
    // An empty message with Information severity lets the screen drop the edit without an error
    // box.
    if (l.ACCTNO.isEmpty()) return Outcome::stop(QString(), QStringLiteral("ACCTNO"), masters::Severity::Information);
    const auto a = accountOf(s_, l.ACCTNO);
    if (!a) return Outcome::stop(text::accountNotFound(), QStringLiteral("ACCTNO"));
    // Zero is accepted while editing, but checkSave refuses a zero amount on any line that has an
    // account.
    if (l.DR < Money()) return Outcome::stop(text::badLineAmount(), QStringLiteral("DR"));
    l.ACCTNO = a->ACCTNO.trimmed();
    Outcome o = Outcome::pass();
    // The line is still stored with CENTNO cleared, and the notice is raised to Error severity.
    if (l.CENTNO != 0 && !costCentreExists(s_, l.CENTNO)) {
        l.CENTNO = 0;
        o = Outcome::notice(text::costCentreNotFound(), QStringLiteral("CENTNO"));
        o.severity = masters::Severity::Error;
    }
    // An index out of range, e.g. -1 or lines.size(), appends the line instead.
    if (i >= 0 && i < payment.lines.size()) payment.lines[i] = l;
    else payment.lines.append(l);
    return o;
}

void PaymentEntry::removeLine(int i)
{
    // Out-of-range indexes are ignored.
    if (i >= 0 && i < payment.lines.size()) payment.lines.removeAt(i);
}

Outcome PaymentEntry::checkSave()
{
    if (payment.PVNO <= 0 || payment.DR <= Money()) return Outcome::stop(text::incompleteVoucher(), QStringLiteral("PVNO"));
    if (!inOpenYear(s_, payment.TRDATE)) return Outcome::stop(s_.msg.mWInYr, QStringLiteral("TRDATE"));
    if (Outcome o = selectPayer(payment.ACCTNO2); !o.ok) return o;
    bool any = false;
    for (const PaymentLine& l : payment.lines) {
        // Blank-account lines are skipped only when their amount is zero.
        if (l.ACCTNO.trimmed().isEmpty()) {
            if (!l.DR.isZero()) return Outcome::stop(text::accountNotFound(), QStringLiteral("LINES"));
            continue; // an empty line at the end
        }
        if (!accountOf(s_, l.ACCTNO)) return Outcome::stop(text::accountNotFound(), QStringLiteral("LINES"));
        if (l.DR <= Money()) return Outcome::stop(text::badLineAmount(), QStringLiteral("LINES"));
        any = true;
    }
    if (!any || payment.linesTotal() != payment.DR) return Outcome::stop(text::linesDoNotAddUp(), QStringLiteral("DR"));
    return Outcome::pass();
}

PaymentWriter::PaymentWriter(const core::Session& s, const PaymentEntry& entry) : s_(s), entry_(&entry) {}
PaymentWriter::PaymentWriter(const core::Session& s) : s_(s) {}

void PaymentWriter::write(db::Transaction& tr, int number)
{
    if (!entry_) throw std::logic_error("nothing to write");
    const Payment& p = entry_->payment;
    // The payment's credit description is cut to 40 characters, not the 75 used for receipts.
    tr.execute(QStringLiteral("insert into PAID (PVNO, TRDATE, ACCTNO2, DR, TIRMS, CHKNO, CHKBANK, CHKDATE, DESC2, USERID, POSTED)"
                              " values (:N, :D, :A2, :DR, :T, :CN, :CB, :CD, :D2, :U, 0)"),
               {{"N", db::toValue(number)},
                {"D", db::toValue(p.TRDATE)},
                {"A2", textOrNull(p.ACCTNO2)},
                {"DR", p.DR.toDecimal()},
                {"T", textOrNull(p.TIRMS.left(8))},
                {"CN", textOrNull(p.CHKNO.left(10))},
                {"CB", textOrNull(p.CHKBANK.left(20))},
                {"CD", dateOrNull(p.CHKDATE)},
                {"D2", textOrNull(p.DESC2.left(40))},
                {"U", textOrNull(s_.UNM.left(12))}});
    db::Batch batch(tr);
    // Only kept lines are numbered. Lines [A, blank, B] are stored as LNO 1 and 2, and each line's
    // own LNO is ignored.
    int lno = 0;
    for (const PaymentLine& l : p.lines) {
        if (l.ACCTNO.trimmed().isEmpty()) continue;
        batch.add(QStringLiteral("insert into PAIDD (PVNO, LNO, ACCTNO, DR, DESCR, CENTNO) values (:N, :L, :A, :DR, :D, :C)"),
                  {{QStringLiteral("N"), db::toValue(number)},
                   {QStringLiteral("L"), db::toValue(++lno)},
                   {QStringLiteral("A"), l.ACCTNO.trimmed()},
                   {QStringLiteral("DR"), l.DR.toDecimal()},
                   {QStringLiteral("D"), textOrNull(l.DESCR.left(40))},
                   {QStringLiteral("C"), db::toValue(l.CENTNO)}});
    }
    // The queued line inserts are sent within tr here, after the header insert.
    batch.flush();
}

void PaymentWriter::voidDocument(db::Transaction& tr, int number)
{
    refusePosted(tr, QStringLiteral("PAID"), QStringLiteral("PVNO"), number);
    // Lines are deleted first under both void modes, so a kept header has no lines.
    tr.execute(QStringLiteral("delete from PAIDD where PVNO = :N"), {{"N", db::toValue(number)}});
    if (documents::paymentKind().keepsVoidHeaders(s_))
        tr.execute(QStringLiteral("update PAID set ACCTNO = null, TIRMS = null, CHKNO = null, CHKBANK = null, CHKDATE = null,"
                                  " DESCR = null, DR = 0 where PVNO = :N"),
                   {{"N", db::toValue(number)}});
    else
        tr.execute(QStringLiteral("delete from PAID where PVNO = :N"), {{"N", db::toValue(number)}});
}

std::optional<Payment> loadPayment(db::Transaction& tr, int number)
{
    db::Query q(tr, QStringLiteral("select * from PAID where PVNO = :N"));
    q.bind(QStringLiteral("N"), number).execute();
    if (!q.next()) return std::nullopt;
    Payment p;
    p.PVNO = number;
    p.TRDATE = q.date(QStringLiteral("TRDATE"));
    p.ACCTNO2 = q.text(QStringLiteral("ACCTNO2")).trimmed();
    p.DR = moneyAt(q, "DR");
    p.TIRMS = q.text(QStringLiteral("TIRMS")).trimmed();
    p.CHKNO = q.text(QStringLiteral("CHKNO")).trimmed();
    p.CHKBANK = q.text(QStringLiteral("CHKBANK")).trimmed();
    p.CHKDATE = q.date(QStringLiteral("CHKDATE"));
    p.DESC2 = q.text(QStringLiteral("DESC2"));
    p.USERID = q.text(QStringLiteral("USERID")).trimmed();
    p.POSTED = int(q.integer(QStringLiteral("POSTED")));
    while (q.next()) {}
    // Lines come back in LNO order after the header query has been drained. A header with no lines
    // loads with an empty list.
    db::Query l(tr, QStringLiteral("select * from PAIDD where PVNO = :N order by LNO"));
    l.bind(QStringLiteral("N"), number).execute();
    while (l.next()) {
        PaymentLine line;
        line.LNO = int(l.integer(QStringLiteral("LNO")));
        line.ACCTNO = l.text(QStringLiteral("ACCTNO")).trimmed();
        line.DR = moneyAt(l, "DR");
        line.DESCR = l.text(QStringLiteral("DESCR"));
        line.CENTNO = int(l.integer(QStringLiteral("CENTNO")));
        p.lines.append(line);
    }
    return p;
}

} // namespace kv::accounting
