#pragma once
// Bringing documents in from a CSV file, as another system or a bulk job writes them: UTF-8, a
// header row naming the columns by their table names, one row per document line. A column DOC
// groups consecutive rows into one document (any text: the file's own document key); the header
// columns are read from a document's first row, the line columns from every row.
//
//   sales:    DOC, TRDATE, ACCTNO, CUSTNAME, REFNO, DISVAL, SALRID, DAYS, LOCAT (header);
//             ITEMNO, UINDEX, QTYSOLD, UPRICE (empty: the price the screen proposes) (lines)
//   purchase: DOC, TRDATE, ACCTNO, ACCTNO2, TIRMS, REFNO, NOTES, SALRID, XRATE, CUSTM, CLRNC, FRGHT,
//             DLVRY, OTHRS, DISVAL, PORDNO (header); ITEMNO, UINDEX, QTYIN, UCOST, EDATE (lines)
//   issue:    DOC, TRDATE, ACCTNO, ACCTNO2, DESCR, REFNO, DISPER, DISVAL (header);
//             ITEMNO, UINDEX, QTYOUT, UCOST (empty: the item's cost) (lines)
//   purchase-order: DOC, ACCTNO, ATTN, SALRID, NOTES, DISPER, DISVAL; ITEMNO, UINDEX, QTYREQ, UPRICE
//   quotation: DOC, ACCTNO, CUSTNAME, DISPER, DISVAL; ITEMNO, UINDEX, QTYREQ, UPRICE (empty: the
//             item's cash price)
//   delivery-note: as quotation, with LOCAT and REFNO in the header
//   return:   DOC, TRDATE, INVSEL, PREVYR ("T": the invoice is of the previous year), ACCTNO, REFNO
//             (header); LNO (the invoice line), ITEMNO, UINDEX, QTYRET, UPRICE (lines). When the
//             firm links returns to invoices (gQRetInv "T") a voucher names its invoice and each
//             row an invoice line by LNO (ITEMNO, when given, must be that line's item); otherwise
//             lines are typed with ITEMNO and the customer is ACCTNO (empty: the cash account).
//   receipt:  DOC, TRDATE, ACCTNO, ACCTNO2 (empty: the cash account), CR, TIRMS, CHKNO, CHKBANK,
//             CHKDATE, DESCR, DESC2, CENTNO; one row per voucher
//   payment:  DOC, TRDATE, ACCTNO2 (empty: the cash account), TIRMS, CHKNO, CHKBANK, CHKDATE, DESC2
//             (header); ACCTNO, DR, DESCR, CENTNO (lines); the voucher's amount is its lines' sum
//   notice:   DOC, TRDATE, ACCTNO, DR, CR, DESCR; one row per notice
// Documents are numbered as on their screens; where the firm types numbers, the next free ones.
//
// Each document goes through the rules of its screen (the line rules, the save checks, the date
// checks of documents::checkDocumentDate) and then through the same writer, numbering and stock
// and balance effects as a document saved on the screen. The whole file is one transaction: a bad row anywhere is reported by its line and
// nothing is saved. Every document is checked against the year as it stood before the file (the
// rows the file itself writes are not yet committed), as when each was typed on a screen.
#include "admin/MasterFiles.h"
#include <QByteArray>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace kv::core { struct Session; }

namespace kv::admin {

enum class DocumentFile { Sales, Purchase, Issue, PurchaseOrder, Quotation, DeliveryNote, Return, Receipt, Payment, Notice };

// "sales", "purchase", "issue", "purchase-order", "quotation", "delivery-note", "return", "receipt",
// "payment", "notice"; false otherwise.
bool documentFileKind(const QString& name, DocumentFile* kind);

struct DocumentImportResult {
    bool ok = false;
    std::vector<RowProblem> problems;           // nothing was saved when not empty
    QString error;                              // a failure that is not one row's
    std::vector<std::pair<QString, int>> saved; // DOC and the number it was saved under, in file order
};

// Told after each document: the file's records done so far and all of them, while checking them
// and then while writing them.
using ImportProgress = std::function<void(qint64 records, qint64 total, bool writing)>;

// The session must be open on the year (MainDB) with the firm's settings loaded. A document dated
// after today is refused unless `allowFutureDates` (the screens ask the user instead).
DocumentImportResult importDocuments(core::Session& s, DocumentFile kind, const QByteArray& csv,
                                     bool allowFutureDates = false);
// The same from a file, read as it comes and never held whole (one document's rows at a time):
// once for its form (every problem of form is reported, and nothing is saved) and the item and
// account numbers it names (then read in a few statements); once through the documents' rules
// (every bad row is reported, and nothing is saved); once more to write each document as it comes,
// all in one transaction. A file that importFileProblem() refuses is not read.
DocumentImportResult importDocuments(core::Session& s, DocumentFile kind, const QString& path, const ImportProgress& progress = {},
                                     bool allowFutureDates = false);

} // namespace kv::admin
