#pragma once
// An account's running debit and credit totals of the year (ACCT.DR, ACCT.CR): the one function
// every document, notice and journal voucher calls, inside its own transaction.
//
//   db::Transaction tr(*session.MainDB);
//   ... write the sales invoice ...
//   masters::addToAccountTotals(tr, invoice.ACCTNO, invoice.INVTOT, {});          // DR += INVTOT
//   tr.commit();
//
//   deleting it:  masters::addToAccountTotals(tr, acctNo, -invoice.INVTOT, {});   // DR -= INVTOT
//   a journal line deleted:  auto d = masters::journalLineRemoval(line.DR, line.CR);
//                            masters::addToAccountTotals(tr, line.ACCTNO, d.dr, d.cr);
//
// The change is ONE UPDATE "DR = DR + :D, CR = CR + :C": two workstations posting to the same
// account at once cannot lose an update; the second one fails at once as busy (DbError::isBusy())
// and retries its whole save.
//
// Which events add what (the callers' rule): sales invoice DR ± INVTOT; purchase invoice
// CR ± INVTOT; issue voucher DR ± AMOUNT; return voucher CR + INVTOT; debit/credit notice
// DR ± notice DR and CR ± notice CR; journal voucher posted DR + line DR, CR + line CR; journal
// voucher deleted: journalLineRemoval(). Receipt and payment vouchers reach the totals only
// through the journal voucher that posts them.
#include "core/Money.h"
#include <QString>
#include <QStringList>

namespace kv::db { class Transaction; }

namespace kv::masters {

struct TotalsDelta {
    core::Money dr;
    core::Money cr;
};

// Adds dr to ACCT.DR and cr to ACCT.CR of the account (negative amounts subtract). Returns false
// when the account does not exist (nothing changes). Throws db::DbError on a database failure.
bool addToAccountTotals(db::Transaction& tr, const QString& acctNo, core::Money dr, core::Money cr);
inline bool addToAccountTotals(db::Transaction& tr, const QString& acctNo, TotalsDelta d)
{
    return addToAccountTotals(tr, acctNo, d.dr, d.cr);
}

// Deleting a journal line: when its DR is above 0, DR -= line DR, otherwise CR -= line CR.
TotalsDelta journalLineRemoval(core::Money lineDr, core::Money lineCr);

// The one rule for an account's running totals: what ACCT.DR and ACCT.CR are the sum of, which
// every save, delete, posting and un-posting keeps, and from which maintenance rebuilds them.
//   DR = sales invoices' INVTOT (TRANS3) + issue vouchers' AMOUNT (TRANS2)
//        + notices' DR (NOTICE, in a year that has the table) + journal lines' DR (TRANS)
//   CR = purchase invoices' INVTOT (TRANS1) + return vouchers' INVTOT (TRANS4)
//        + notices' CR + journal lines' CR
// Receipts and payments count only through the journal voucher that posted them; the opening
// balances are journal voucher 1. A void document counts 0 (its amounts are 0).
TotalsDelta totalsByRule(db::Transaction& tr, const QString& acctNo);
// The accounts whose ACCT.DR or ACCT.CR differ from the rule, by number.
QStringList accountsOffTheRule(db::Transaction& tr);
// Sets every account's DR and CR to what the rule gives (0 and 0 for an account without any
// document), in one statement; returns the number of accounts that changed. The caller's
// transaction should keep other writers out of ACCT and the sources until it ends.
int rebuildAccountTotals(db::Transaction& tr);

// The balance as the screens show it: DR - CR as a positive amount "0.00" followed by " م"
// (debit) when DR exceeds CR, otherwise by " د" (credit).
QString balanceText(core::Money dr, core::Money cr);

} // namespace kv::masters
