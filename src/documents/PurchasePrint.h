#pragma once
// Printing a saved purchase invoice on the shared compact document layout (InvoicePrint.h): the
// supplier's header labels, the lines at their landed costs with their makers and units, the
// totals, the VAT percentage, the amount and quantity in words and the user. No QR symbol: the
// invoice is the supplier's, not ours.
//
//   auto p = documents::loadPrintedPurchase(session, 12);    // nullopt: no such invoice
//   tools::Document doc = documents::layoutPurchaseInvoice(session, *p);
//   tools::ReportRenderer::writePdf(doc, "/tmp/p12.pdf");
#include "documents/InvoicePrint.h"
#include "documents/PurchaseInvoice.h"

namespace kv::documents {

struct PrintedPurchase {
    SavedPurchase invoice;
    QString accountName;              // ACCT.ACCTNAME of the supplier
    QStringList descriptions, makers, units; // per line: STOCK.DESCR, MFR.MFRNM, UNIT or SUBUNIT
    core::Qty quantitySum() const;    // sum of QTYIN
};
std::optional<PrintedPurchase> loadPrintedPurchase(const core::Session& s, int number);

// The terms selector's text for TIRMS ("" for -1, the opening balances).
QString purchaseTermsText(int tirms);

// `showCosts` false (an operator without R21): prices, values and every money total print empty.
tools::Document layoutPurchaseInvoice(const core::Session& s, const PrintedPurchase& p, bool showCosts = true,
                                      Output out = Output::Paper);

namespace text {
inline QString purchasePrintTitle() { return QStringLiteral("سند توريد - فاتورة مشتريات"); }
} // namespace text

} // namespace kv::documents
