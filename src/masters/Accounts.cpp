/*
 * Reads and writes the chart of accounts: sub-accounts in ACCT, main accounts in MACT, and the
 * balance-sheet items of BSFILE. AccountRepository and MainAccountRepository keep the session and
 * run each read or write through inTransaction. The file-local findAccount and findMain look up
 * rows inside a transaction the caller already holds, so insert, update and the removals check
 * MACT or ACCT in the same transaction as their write. A sub-account number is its main number
 * followed by a four-digit serial, and renumbering a main account rewrites its sub-accounts'
 * numbers to match. Results come back as Check values: a refused value from the database becomes a
 * Check through refusalOf, and any other DbError is rethrown.
 */
#include "masters/Accounts.h"
#include "masters/Internal.h"
#include "masters/Preload.h"

namespace kv::masters {

using detail::fixedAt;
using detail::inTransaction;

namespace {

// Shared by findAccount, findMany and the INSERT in insert. That INSERT lists its placeholders in
// this same order, with literal 0 in the DR, CR and ISACTIVE places, so a column added here needs
// a value at the matching position there.
const char* const kAccountColumns =
    "ACCTNO, ACCTNAME, ACCTNAM2, ACCTTYPE, TEL, TEL2, FAX, MACTNO, DR, CR, ATTN, LOCAT, LOCAT2, LOCATNO, "
    "POBOX, CRLIMIT1, CRLIMIT2, SALRID, SPRICE, ISACTIVE, ISSMS, NDATE, MCLNT, BUILDNO, STREETNM, "
    "STREETNME, DISTRICT, DISTRICTE, CITY, CITYE, COUNTRY, COUNTRYE, PCODE, ADDRN2, TAXCODE, OTHERID";

// Reads one column of the current row as text, by name.
QString t(const db::Query& q, const char* c) { return q.text(QLatin1String(c)); }

// Maps a row selected with kAccountColumns. The number, type, main number and salesman are
// trimmed, so that later comparisons (salesmanChanged in update, the type test in
// toggleSuspension) do not depend on surrounding spaces. Names, phones and addresses are kept as
// stored, and money columns are read at two decimals.
Account readAccount(const db::Query& q)
{
    Account a;
    a.ACCTNO = t(q, "ACCTNO").trimmed();
    a.ACCTNAME = t(q, "ACCTNAME");
    a.ACCTNAM2 = t(q, "ACCTNAM2");
    a.ACCTTYPE = t(q, "ACCTTYPE").trimmed();
    a.TEL = t(q, "TEL");
    a.TEL2 = t(q, "TEL2");
    a.FAX = t(q, "FAX");
    a.MACTNO = t(q, "MACTNO").trimmed();
    a.DR = fixedAt<2>(q, "DR");
    a.CR = fixedAt<2>(q, "CR");
    a.ATTN = t(q, "ATTN");
    a.LOCAT = t(q, "LOCAT");
    a.LOCAT2 = t(q, "LOCAT2");
    a.LOCATNO = t(q, "LOCATNO");
    a.POBOX = t(q, "POBOX");
    a.CRLIMIT1 = fixedAt<2>(q, "CRLIMIT1");
    a.CRLIMIT2 = fixedAt<2>(q, "CRLIMIT2");
    a.SALRID = t(q, "SALRID").trimmed();
    a.SPRICE = int(q.integer(QStringLiteral("SPRICE")));
    a.ISACTIVE = int(q.integer(QStringLiteral("ISACTIVE")));
    a.ISSMS = t(q, "ISSMS");
    a.NDATE = q.date(QStringLiteral("NDATE"));
    a.MCLNT = int(q.integer(QStringLiteral("MCLNT")));
    a.address = addressFrom(q);
    return a;
}

// Binds every address placeholder by name. Both statements that use it (the INSERT in insert and
// the UPDATE in updateAddress) must name each of these columns.
void bindAddress(db::Query& q, const AccountAddress& d)
{
    q.bind(QStringLiteral("BUILDNO"), d.BUILDNO)
        .bind(QStringLiteral("STREETNM"), d.STREETNM)
        .bind(QStringLiteral("STREETNME"), d.STREETNME)
        .bind(QStringLiteral("DISTRICT"), d.DISTRICT)
        .bind(QStringLiteral("DISTRICTE"), d.DISTRICTE)
        .bind(QStringLiteral("CITY"), d.CITY)
        .bind(QStringLiteral("CITYE"), d.CITYE)
        .bind(QStringLiteral("COUNTRY"), d.COUNTRY)
        .bind(QStringLiteral("COUNTRYE"), d.COUNTRYE)
        .bind(QStringLiteral("PCODE"), d.PCODE)
        .bind(QStringLiteral("ADDRN2"), d.ADDRN2)
        .bind(QStringLiteral("TAXCODE"), d.TAXCODE)
        .bind(QStringLiteral("OTHERID"), d.OTHERID);
}

// An empty number, or one longer than the nine characters ACCTNO allows, returns nothing without
// running a query. For example, "  1200001 " is looked up as "1200001".
std::optional<Account> findAccount(db::Transaction& tr, const QString& acctNo)
{
    const QString no = acctNo.trimmed();
    if (no.isEmpty() || no.size() > 9) return std::nullopt;
    db::Query q(tr, QStringLiteral("SELECT %1 FROM ACCT WHERE ACCTNO = :A").arg(QLatin1String(kAccountColumns)));
    q.bind(QStringLiteral("A"), no);
    q.execute();
    if (q.next()) return readAccount(q);
    return std::nullopt;
}

// Same pattern as findAccount, with five characters as the limit for a main number.
std::optional<MainAccount> findMain(db::Transaction& tr, const QString& mactNo)
{
    const QString no = mactNo.trimmed();
    if (no.isEmpty() || no.size() > 5) return std::nullopt;
    db::Query q(tr, QStringLiteral("SELECT MACTNO, MACTNM, ACCTTYPE FROM MACT WHERE MACTNO = :M"));
    q.bind(QStringLiteral("M"), no);
    q.execute();
    if (q.next()) return MainAccount{t(q, "MACTNO").trimmed(), t(q, "MACTNM"), t(q, "ACCTTYPE").trimmed()};
    return std::nullopt;
}

// Serves both list and listByMainAccount. With byMain the WHERE clause is added and the first five
// characters of the trimmed number are bound. Rows always come in ACCTNO order.
QList<AccountListRow> readList(const core::Session& s, const QString& mactNo, bool byMain)
{
    return inTransaction(s, [&](db::Transaction& tr) {
        db::Query q(tr, QStringLiteral("SELECT ACCTNO, MACTNO, ACCTNAME, ACCTNAM2, ACCTTYPE, SALRID, TEL, ISACTIVE, "
                                       "CRLIMIT2 FROM ACCT %1 ORDER BY ACCTNO")
                            .arg(byMain ? QStringLiteral("WHERE MACTNO = :M") : QString()));
        if (byMain) q.bind(QStringLiteral("M"), mactNo.trimmed().left(5));
        q.execute();
        QList<AccountListRow> r;
        while (q.next()) {
            AccountListRow row;
            row.ACCTNO = t(q, "ACCTNO").trimmed();
            row.MACTNO = t(q, "MACTNO").trimmed();
            row.ACCTNAME = t(q, "ACCTNAME");
            row.ACCTNAM2 = t(q, "ACCTNAM2");
            row.ACCTTYPE = t(q, "ACCTTYPE").trimmed();
            row.SALRID = t(q, "SALRID").trimmed();
            row.TEL = t(q, "TEL");
            row.ISACTIVE = int(q.integer(QStringLiteral("ISACTIVE")));
            row.CRLIMIT2 = fixedAt<2>(q, "CRLIMIT2");
            r << row;
        }
        return r;
    });
}

// Accepts only the characters '0' to '9'. An empty string, a sign, a space or a decimal point all
// make it false.
bool isWholeNumber(const QString& s)
{
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

} // namespace

// The row must include every address column. readAccount relies on kAccountColumns carrying them.
AccountAddress addressFrom(const db::Query& q)
{
    AccountAddress d;
    d.BUILDNO = t(q, "BUILDNO");
    d.STREETNM = t(q, "STREETNM");
    d.STREETNME = t(q, "STREETNME");
    d.DISTRICT = t(q, "DISTRICT");
    d.DISTRICTE = t(q, "DISTRICTE");
    d.CITY = t(q, "CITY");
    d.CITYE = t(q, "CITYE");
    d.COUNTRY = t(q, "COUNTRY");
    d.COUNTRYE = t(q, "COUNTRYE");
    d.PCODE = t(q, "PCODE");
    d.ADDRN2 = t(q, "ADDRN2");
    d.TAXCODE = t(q, "TAXCODE");
    d.OTHERID = t(q, "OTHERID");
    return d;
}

// "600" maps to Trading and "700" to ProfitLoss. A blank type maps to None, and any other
// non-blank code, such as "110", maps to BalanceSheet.
ItemCategory categoryOf(const QString& acctType)
{
    const QString c = acctType.trimmed();
    if (c.isEmpty()) return ItemCategory::None;
    if (c == QLatin1String("600")) return ItemCategory::Trading;
    if (c == QLatin1String("700")) return ItemCategory::ProfitLoss;
    return ItemCategory::BalanceSheet;
}

// The reverse of categoryOf. The two fixed categories give their fixed codes, None gives an empty
// code, and BalanceSheet gives the item the operator chose, trimmed.
QString itemForCategory(ItemCategory c, const QString& chosenBalanceSheetItem)
{
    switch (c) {
    case ItemCategory::None: return {};
    case ItemCategory::Trading: return QStringLiteral("600");
    case ItemCategory::ProfitLoss: return QStringLiteral("700");
    case ItemCategory::BalanceSheet: break;
    }
    return chosenBalanceSheetItem.trimmed();
}

// The final return is reached only for a value outside the four enumerators.
QString categoryCaption(ItemCategory c)
{
    switch (c) {
    case ItemCategory::None: return QStringLiteral(".");
    case ItemCategory::BalanceSheet: return QStringLiteral("  الـميــزانــيــــــــــــة");
    case ItemCategory::Trading: return QStringLiteral("  المتاجرة والتشـغيـل");
    case ItemCategory::ProfitLoss: return QStringLiteral("  الأربـاح والخـسـائـر");
    }
    return {};
}

// The length test comes before toInt, so at most nine digits reach it and the value fits in an
// int. Examples: " 12" becomes "0012", "0000007" becomes "0007", and "12345" is refused because it
// is above 9999.
std::optional<QString> paddedSerial(const QString& typed)
{
    const QString s = typed.trimmed();
    if (!isWholeNumber(s) || s.size() > 9) return std::nullopt;
    const int n = s.toInt();
    if (n > 9999) return std::nullopt;
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

// ---------------------------------------------------------------------------------------------

AccountRepository::AccountRepository(const core::Session& s) : s_(s) {}

// A Preload for this session can answer first. A non-null pointer to an empty optional means the
// account is known to be absent, so no query runs. Only a null pointer falls through to the
// database.
std::optional<Account> AccountRepository::find(const QString& acctNo) const
{
    if (const Preload* ahead = Preload::of(s_))
        if (const std::optional<Account>* row = ahead->account(acctNo)) return *row;
    return inTransaction(s_, [&](db::Transaction& tr) { return findAccount(tr, acctNo); });
}

// Looks up the numbers in batches of 200 placeholders, each batch in its own transaction, and adds
// one to *statements per batch. For example, 450 numbers take three statements (200, 200, 50). An
// empty list runs none. Numbers that are not found are simply absent from the hash, and a repeated
// number gives one entry.
QHash<QString, Account> AccountRepository::findMany(const QStringList& acctNos, int* statements) const
{
    QHash<QString, Account> out;
    constexpr int kAtOnce = 200;
    for (qsizetype from = 0; from < acctNos.size(); from += kAtOnce) {
        const QStringList some = acctNos.mid(from, kAtOnce);
        QStringList params;
        for (int i = 0; i < some.size(); ++i) params << QStringLiteral(":A%1").arg(i);
        inTransaction(s_, [&](db::Transaction& tr) {
            db::Query q(tr, QStringLiteral("SELECT %1 FROM ACCT WHERE ACCTNO IN (%2)").arg(QLatin1String(kAccountColumns), params.join(QLatin1Char(','))));
            for (int i = 0; i < some.size(); ++i) q.bind(QStringLiteral("A%1").arg(i), some[i].trimmed());
            q.execute();
            while (q.next()) {
                // Only trailing spaces are removed from the key, while the stored Account's ACCTNO
                // is fully trimmed by readAccount.
                QString key = q.text(QStringLiteral("ACCTNO"));
                while (key.endsWith(QLatin1Char(' '))) key.chop(1);
                out.insert(key, readAccount(q));
            }
        });
        if (statements) ++*statements;
    }
    return out;
}

bool AccountRepository::exists(const QString& acctNo) const { return find(acctNo).has_value(); }

// MAX compares the numbers as text. On an empty ACCT the result is NULL rather than text, and the
// function then returns an empty string.
QString AccountRepository::lastAccountNo() const
{
    return inTransaction(s_, [&](db::Transaction& tr) {
        const db::Value v = db::scalar(tr, QStringLiteral("SELECT MAX(ACCTNO) FROM ACCT"));
        return std::holds_alternative<QString>(v) ? std::get<QString>(v).trimmed() : QString();
    });
}

QList<AccountListRow> AccountRepository::list() const { return readList(s_, {}, false); }

QList<AccountListRow> AccountRepository::listByMainAccount(const QString& mactNo) const
{
    return readList(s_, mactNo, true);
}

// Builds an unsaved account under the given main number. ACCTTYPE is taken from MACT and stays at
// its default when the main account is not found.
Account AccountRepository::newAccount(const QString& mactNo) const
{
    Account a;
    a.MACTNO = mactNo.trimmed();
    if (auto m = inTransaction(s_, [&](db::Transaction& tr) { return findMain(tr, mactNo); }))
        a.ACCTTYPE = m->ACCTTYPE;
    return a;
}

// Takes characters 3 to 6 of the highest number under the main account as the serial and adds one.
// For example, "120042" gives 42 and then "43". With no accounts it returns "1". The result is not
// padded; insert pads it through paddedSerial.
QString AccountRepository::proposeSerial(const QString& mactNo) const
{
    return inTransaction(s_, [&](db::Transaction& tr) {
        const db::Value v = db::scalar(tr, QStringLiteral("SELECT MAX(ACCTNO) FROM ACCT WHERE MACTNO = :M"),
                                       {{"M", mactNo.trimmed().left(5)}});
        if (!std::holds_alternative<QString>(v)) return QStringLiteral("1");
        const int serial = std::get<QString>(v).trimmed().mid(2, 4).toInt(); // characters 3 to 6
        return QString::number(serial + 1);
    });
}

namespace {

// The payment period and the credit limit, neither below 0.
Check limitsCheck(const Account& a)
{
    if (a.CRLIMIT1.isNegative()) return Check::error(belowZeroRefusal(QStringLiteral("CRLIMIT1")), QStringLiteral("CRLIMIT1"));
    if (a.CRLIMIT2.isNegative()) return Check::error(belowZeroRefusal(QStringLiteral("CRLIMIT2")), QStringLiteral("CRLIMIT2"));
    return Check::pass();
}

} // namespace

// Checks the serial, the name and the limits before opening a transaction. The main account is
// then looked up inside the same transaction as the INSERT. For example, main "12" and typed "7"
// give number "120007".
Check AccountRepository::insert(Account& account, const QString& typedSerial)
{
    const std::optional<QString> serial = paddedSerial(typedSerial);
    if (!serial) return Check::error(text::badAccountNumber(), QStringLiteral("ACCTNO"));
    if (account.ACCTNAME.trimmed().isEmpty()) return Check::error(text::enterAccountName(), QStringLiteral("ACCTNAME"));
    if (Check c = limitsCheck(account); !c.ok()) return c;
    return inTransaction(s_, [&](db::Transaction& tr) {
        const std::optional<MainAccount> main = findMain(tr, account.MACTNO);
        if (!main) return Check::error(text::mainAccountNotFound(), QStringLiteral("MACTNO"));
        Account row = account;
        row.MACTNO = main->MACTNO;
        row.ACCTNO = main->MACTNO + *serial;
        // With a four-digit serial, a length of five or less means a one-character main number,
        // which is refused. Because findMain caps main numbers at five characters, a result longer
        // than nine cannot come from here.
        if (row.ACCTNO.size() <= 5 || row.ACCTNO.size() > 9)
            return Check::error(text::badAccountNumber(), QStringLiteral("ACCTNO"));
        // The type, the zero totals and the inactive flag are forced whatever the caller passed,
        // so that row matches what the INSERT writes.
        row.ACCTTYPE = main->ACCTTYPE;
        row.DR = row.CR = core::Money();
        row.ISACTIVE = 0;
        try {
            db::Query q(tr, QStringLiteral(
                "INSERT INTO ACCT (%1) VALUES (:ACCTNO, :ACCTNAME, :ACCTNAM2, :ACCTTYPE, :TEL, :TEL2, :FAX, "
                ":MACTNO, 0, 0, :ATTN, :LOCAT, :LOCAT2, :LOCATNO, :POBOX, :CRLIMIT1, :CRLIMIT2, :SALRID, "
                ":SPRICE, 0, :ISSMS, :NDATE, :MCLNT, :BUILDNO, :STREETNM, :STREETNME, :DISTRICT, :DISTRICTE, "
                ":CITY, :CITYE, :COUNTRY, :COUNTRYE, :PCODE, :ADDRN2, :TAXCODE, :OTHERID)")
                                .arg(QLatin1String(kAccountColumns)));
            q.bind(QStringLiteral("ACCTNO"), row.ACCTNO)
                .bind(QStringLiteral("ACCTNAME"), row.ACCTNAME)
                .bind(QStringLiteral("ACCTNAM2"), row.ACCTNAM2)
                .bind(QStringLiteral("ACCTTYPE"), row.ACCTTYPE)
                .bind(QStringLiteral("TEL"), row.TEL)
                .bind(QStringLiteral("TEL2"), row.TEL2)
                .bind(QStringLiteral("FAX"), row.FAX)
                .bind(QStringLiteral("MACTNO"), row.MACTNO)
                .bind(QStringLiteral("ATTN"), row.ATTN)
                .bind(QStringLiteral("LOCAT"), row.LOCAT)
                .bind(QStringLiteral("LOCAT2"), row.LOCAT2)
                .bind(QStringLiteral("LOCATNO"), row.LOCATNO)
                .bind(QStringLiteral("POBOX"), row.POBOX)
                .bind(QStringLiteral("CRLIMIT1"), row.CRLIMIT1.toDecimal())
                .bind(QStringLiteral("CRLIMIT2"), row.CRLIMIT2.toDecimal())
                .bind(QStringLiteral("SALRID"), row.SALRID.trimmed())
                .bind(QStringLiteral("SPRICE"), row.SPRICE)
                .bind(QStringLiteral("ISSMS"), row.ISSMS)
                .bind(QStringLiteral("NDATE"), db::toValue(row.NDATE));
            // A zero MCLNT is stored as NULL.
            if (row.MCLNT != 0) q.bind(QStringLiteral("MCLNT"), row.MCLNT);
            else q.bindNull(QStringLiteral("MCLNT"));
            bindAddress(q, row.address);
            q.execute();
        } catch (const db::DbError& e) {
            // A refused value, such as a duplicate number, becomes a Check with accountExists as
            // the fallback text. Any other database error goes up to inTransaction's caller.
            if (isRefusedValue(e)) return refusalOf(e, Check::error(text::accountExists(), QStringLiteral("ACCTNO")));
            throw;
        }
        // The caller's account is replaced only after the INSERT succeeded, so the caller sees the
        // final number and the forced values.
        account = row;
        return Check::pass();
    });
}

// Validation runs outside the transaction; the stored row and its main account are then read
// inside it. Only the columns listed in the UPDATE change. ACCTTYPE comes from the stored main
// account, not from the edit, and the number and main number never change here. salesmanChanged
// compares the stored salesman with the trimmed edited one.
AccountUpdate AccountRepository::update(const Account& edited)
{
    AccountUpdate r;
    if (edited.ACCTNAME.trimmed().isEmpty()) {
        r.check = Check::error(text::enterAccountName(), QStringLiteral("ACCTNAME"));
        return r;
    }
    if (Check c = limitsCheck(edited); !c.ok()) {
        r.check = c;
        return r;
    }
    return inTransaction(s_, [&](db::Transaction& tr) {
        const std::optional<Account> stored = findAccount(tr, edited.ACCTNO);
        if (!stored) {
            r.check = Check::error(text::accountNotFound(), QStringLiteral("ACCTNO"));
            return r;
        }
        const std::optional<MainAccount> main = findMain(tr, stored->MACTNO);
        if (!main) {
            r.check = Check::error(text::mainAccountNotFound(), QStringLiteral("MACTNO"));
            return r;
        }
        try {
            db::Query q(tr, QStringLiteral(
                "UPDATE ACCT SET ACCTNAME = :ACCTNAME, ACCTTYPE = :ACCTTYPE, TEL = :TEL, LOCAT = :LOCAT, "
                "TAXCODE = :TAXCODE, ATTN = :ATTN, SALRID = :SALRID, CRLIMIT1 = :CRLIMIT1, CRLIMIT2 = :CRLIMIT2, "
                "POBOX = :POBOX, PCODE = :PCODE, NDATE = :NDATE WHERE ACCTNO = :ACCTNO"));
            q.bind(QStringLiteral("ACCTNO"), stored->ACCTNO)
                .bind(QStringLiteral("ACCTNAME"), edited.ACCTNAME)
                .bind(QStringLiteral("ACCTTYPE"), main->ACCTTYPE)
                .bind(QStringLiteral("TEL"), edited.TEL)
                .bind(QStringLiteral("LOCAT"), edited.LOCAT)
                .bind(QStringLiteral("TAXCODE"), edited.address.TAXCODE)
                .bind(QStringLiteral("ATTN"), edited.ATTN)
                .bind(QStringLiteral("SALRID"), edited.SALRID.trimmed())
                .bind(QStringLiteral("CRLIMIT1"), edited.CRLIMIT1.toDecimal())
                .bind(QStringLiteral("CRLIMIT2"), edited.CRLIMIT2.toDecimal())
                .bind(QStringLiteral("POBOX"), edited.POBOX)
                .bind(QStringLiteral("PCODE"), edited.address.PCODE)
                .bind(QStringLiteral("NDATE"), db::toValue(edited.NDATE));
            q.executeUpdate(QStringLiteral("ACCT"), QStringLiteral("ACCTNO = :ACCTNO"));
        } catch (const db::DbError& e) {
            if (isRefusedValue(e)) {
                r.check = refusalOf(e, Check::error(text::accountExists(), QStringLiteral("ACCTNO")));
                return r;
            }
            throw;
        }
        r.salesmanChanged = stored->SALRID != edited.SALRID.trimmed();
        return r;
    });
}

// The number is trimmed and cut to nine characters. A write that touches no row reports
// accountNotFound, and a refused value reports incompleteData.
Check AccountRepository::updateAddress(const QString& acctNo, const AccountAddress& address)
{
    return inTransaction(s_, [&](db::Transaction& tr) {
        try {
            db::Query q(tr, QStringLiteral(
                "UPDATE ACCT SET BUILDNO = :BUILDNO, STREETNM = :STREETNM, STREETNME = :STREETNME, "
                "DISTRICT = :DISTRICT, DISTRICTE = :DISTRICTE, CITY = :CITY, CITYE = :CITYE, COUNTRY = :COUNTRY, "
                "COUNTRYE = :COUNTRYE, PCODE = :PCODE, ADDRN2 = :ADDRN2, TAXCODE = :TAXCODE, OTHERID = :OTHERID "
                "WHERE ACCTNO = :ACCTNO"));
            q.bind(QStringLiteral("ACCTNO"), acctNo.trimmed().left(9));
            bindAddress(q, address);
            if (q.executeUpdate(QStringLiteral("ACCT"), QStringLiteral("ACCTNO = :ACCTNO")) == 0)
                return Check::error(text::accountNotFound());
        } catch (const db::DbError& e) {
            if (isRefusedValue(e)) return refusalOf(e, Check::error(text::incompleteData()));
            throw;
        }
        return Check::pass();
    });
}

// Users whose vAdmin is "OP" may remove only accounts whose main number is the session's gAType or
// gATyp2. Any other user passes once the account exists.
Check AccountRepository::canRemove(const QString& acctNo) const
{
    const std::optional<Account> a = find(acctNo);
    if (!a) return Check::info(text::noRecords());
    if (s_.vAdmin == QLatin1String("OP") && a->MACTNO != s_.gAType.trimmed() && a->MACTNO != s_.gATyp2.trimmed())
        return Check::error(text::mustBeCustomerOrSupplier());
    return Check::pass();
}

// The DELETE itself requires DR + CR to be 0, so the movement test and the removal are one
// statement. When it touches no row, exists tells an account with movement (for example DR 50 and
// CR 50) apart from one that is already gone. canRemove and the DELETE run in separate
// transactions.
Check AccountRepository::remove(const QString& acctNo)
{
    if (Check c = canRemove(acctNo); !c.ok()) return c;
    const int n = inTransaction(s_, [&](db::Transaction& tr) {
        return tr.execute(QStringLiteral("DELETE FROM ACCT WHERE ACCTNO = :A AND COALESCE(DR, 0) + COALESCE(CR, 0) = 0"),
                          {{"A", acctNo.trimmed()}});
    });
    if (n > 0) return Check::pass();
    return exists(acctNo) ? Check::error(text::accountHasMovement()) : Check::info(text::noRecords());
}

// Admins only, and only for accounts whose ACCTTYPE equals the session's gAType. The flip happens
// in SQL: 0 or NULL becomes 1, and any other value becomes 0.
Check AccountRepository::toggleSuspension(const QString& acctNo)
{
    if (!s_.isAdmin()) return Check::error(text::adminOnly());
    return inTransaction(s_, [&](db::Transaction& tr) {
        const std::optional<Account> a = findAccount(tr, acctNo);
        if (!a) return Check::info(text::noRecords());
        if (a->ACCTTYPE != s_.gAType.trimmed()) return Check::error(text::notACustomer());
        tr.update(QStringLiteral("ACCT"), QStringLiteral("ISACTIVE = CASE WHEN COALESCE(ISACTIVE, 0) = 0 THEN 1 ELSE 0 END"),
                  QStringLiteral("ACCTNO = :A"), {{"A", a->ACCTNO}});
        return Check::pass();
    });
}

// ---------------------------------------------------------------------------------------------

MainAccountRepository::MainAccountRepository(const core::Session& s) : s_(s) {}

// Main accounts come in MACTNO order, with number and type trimmed.
QList<MainAccount> MainAccountRepository::list() const
{
    return inTransaction(s_, [&](db::Transaction& tr) {
        db::Query q(tr, QStringLiteral("SELECT MACTNO, MACTNM, ACCTTYPE FROM MACT ORDER BY MACTNO"));
        q.execute();
        QList<MainAccount> r;
        while (q.next()) r << MainAccount{t(q, "MACTNO").trimmed(), t(q, "MACTNM"), t(q, "ACCTTYPE").trimmed()};
        return r;
    });
}

std::optional<MainAccount> MainAccountRepository::find(const QString& mactNo) const
{
    return inTransaction(s_, [&](db::Transaction& tr) { return findMain(tr, mactNo); });
}

// Adds one to the highest main number and pads values below 10 with a leading zero. For example,
// "09" gives "10", and an empty MACT gives "01".
QString MainAccountRepository::proposeNumber() const
{
    const int n = inTransaction(s_, [&](db::Transaction& tr) {
        const db::Value v = db::scalar(tr, QStringLiteral("SELECT MAX(MACTNO) FROM MACT"));
        return std::holds_alternative<QString>(v) ? std::get<QString>(v).trimmed().toInt() + 1 : 1;
    });
    return n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n);
}

// Searches TRANS from number + "0000" to number + "9999" for its first line, then confirms that
// the line's account begins with the main number. An empty number, or one longer than five
// characters, returns false without a query.
bool MainAccountRepository::hasJournalLines(const QString& mactNo) const
{
    const QString no = mactNo.trimmed();
    if (no.isEmpty() || no.size() > 5) return false;
    return inTransaction(s_, [&](db::Transaction& tr) {
        const db::Value v = db::scalar(tr, QStringLiteral("SELECT FIRST 1 ACCTNO FROM TRANS "
                                                          "WHERE ACCTNO >= :A1 AND ACCTNO <= :A2 ORDER BY ACCTNO"),
                                       {{"A1", no + QStringLiteral("0000")}, {"A2", no + QStringLiteral("9999")}});
        return std::holds_alternative<QString>(v) && std::get<QString>(v).trimmed().left(no.size()) == no;
    });
}

// The typed number must be digits only, at most three characters and below 100. It is padded to
// two digits, so "7" and "007" both become "07". An empty originalMactNo means a new main account.
// A renumbering is refused when the old number has journal lines, and that test runs in its own
// transaction before the write.
Check MainAccountRepository::save(MainAccount& main, const QString& originalMactNo)
{
    const QString typed = main.MACTNO.trimmed();
    if (!isWholeNumber(typed) || typed.size() > 3 || typed.toInt() >= 100)
        return Check::error(text::badAccountNumber(), QStringLiteral("MACTNO"));
    const QString no = QStringLiteral("%1").arg(typed.toInt(), 2, 10, QLatin1Char('0'));
    const QString old = originalMactNo.trimmed();
    const bool renumbered = !old.isEmpty() && old != no;
    if (renumbered && hasJournalLines(old)) return Check::error(text::mainAccountHasJournal(), QStringLiteral("MACTNO"));
    const Check taken = Check::error(text::mainAccountExists(), QStringLiteral("MACTNO"));
    const QString type = main.ACCTTYPE.trimmed();
    Check r = inTransaction(s_, [&](db::Transaction& tr) {
        try {
            if (old.isEmpty()) {
                tr.execute(QStringLiteral("INSERT INTO MACT (MACTNO, MACTNM, ACCTTYPE) VALUES (:M, :N, :T)"),
                           {{"M", no}, {"N", main.MACTNM}, {"T", type}});
                return Check::pass();
            }
            // Zero rows touched means the original main account is gone, which is reported as
            // information rather than an error.
            const int n = tr.execute(QStringLiteral("UPDATE MACT SET MACTNO = :M, MACTNM = :N, ACCTTYPE = :T WHERE MACTNO = :OLD"),
                                     {{"M", no}, {"N", main.MACTNM}, {"T", type}, {"OLD", old}});
            if (n == 0) return Check::info(text::noRecords());
            if (renumbered) {
                // The sub-accounts follow: new main number + the serial (the rest of the old number).
                tr.execute(QStringLiteral("UPDATE ACCT SET MACTNO = :M, ACCTNO = :M || SUBSTRING(ACCTNO FROM 3), "
                                          "ACCTTYPE = :T WHERE MACTNO = :OLD"),
                           {{"M", no}, {"T", type}, {"OLD", old}});
            }
        } catch (const db::DbError& e) {
            // A refused value, such as a number already taken, reports mainAccountExists as the
            // fallback text.
            if (isRefusedValue(e)) return refusalOf(e, taken);
            throw;
        }
        return Check::pass();
    });
    // The caller's number becomes the padded form only when the save succeeded.
    if (r.ok()) main.MACTNO = no;
    return r;
}

// The NOT EXISTS guard makes the DELETE touch no row while any sub-account still uses the main
// number, and that case reports mainAccountInUse. A main account that is not found reports
// information.
Check MainAccountRepository::remove(const QString& mactNo)
{
    return inTransaction(s_, [&](db::Transaction& tr) {
        const std::optional<MainAccount> m = findMain(tr, mactNo);
        if (!m) return Check::info(text::noRecords());
        const int n = tr.execute(QStringLiteral("DELETE FROM MACT WHERE MACTNO = :M "
                                                "AND NOT EXISTS (SELECT 1 FROM ACCT WHERE MACTNO = :M)"),
                                 {{"M", m->MACTNO}});
        return n > 0 ? Check::pass() : Check::error(text::mainAccountInUse());
    });
}

// BSFILE rows come in ACCTTYPE order. The code is trimmed, and NAME and CAT are kept as stored.
QList<BalanceSheetItem> balanceSheetItems(const core::Session& s)
{
    return inTransaction(s, [&](db::Transaction& tr) {
        db::Query q(tr, QStringLiteral("SELECT ACCTTYPE, NAME, CAT FROM BSFILE ORDER BY ACCTTYPE"));
        q.execute();
        QList<BalanceSheetItem> r;
        while (q.next()) r << BalanceSheetItem{t(q, "ACCTTYPE").trimmed(), t(q, "NAME"), t(q, "CAT")};
        return r;
    });
}

} // namespace kv::masters
