#pragma once
// The purchase invoice screen "فواتير المشتريات": the supplier and the account debited, terms,
// reference, purchase order, exchange rate and the five landed costs, the line grid in the
// supplier's currency with each line's landed cost below it, totals and VAT, over the invoice
// model (documents/PurchaseInvoice.h) and the entry workflow. Besides the cycle: delete (for
// editing too), the cost edit (R21), the VAT exclusion, the reference search, F1 barcode, F3
// line total, F4 searches, F9 the item file, print.
#include "documents/PurchaseInvoice.h"
#include "documents/PurchasePrint.h"
#include "ui/common/EntryGrid.h"
#include "ui/documents/DocumentWindow.h"
#include <QHash>
#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace kv::ui {

class TQtyInF : public DocumentWindow {
    Q_OBJECT
public:
    explicit TQtyInF(core::Session& session, QWidget* parent = nullptr);
    ~TQtyInF() override;

    enum Column { ColItem, ColDescr, ColUIndex, ColUnit, ColQty, ColCost, ColValue, ColumnCount };

    // Header.
    QLabel* LblBranch = nullptr;
    QLineEdit* DBEInvIn = nullptr;
    QDateEdit* DBEDate = nullptr;
    QComboBox* DBRGTirms = nullptr;   // TIRMS 0..3
    QLineEdit* DBEAcctNo = nullptr;
    QLineEdit* DBESuppName = nullptr;
    QLabel* LblTel = nullptr;
    QLineEdit* DBEAcctNo2 = nullptr;
    QLabel* LblAcctNam2 = nullptr;
    QLineEdit* DBERefNo = nullptr;
    QLineEdit* DBEPOrdNo = nullptr;
    QLineEdit* DBETaxCode = nullptr;
    QComboBox* DBLCSalRep = nullptr;  // SALRID as item data
    QLineEdit* DBENotes = nullptr;
    QLabel* LblStatus = nullptr;      // "السند ملغي"
    // Exchange rate and landed costs.
    QLineEdit* DBEXRate = nullptr;
    QLineEdit* DBECustm = nullptr;
    QLineEdit* DBEClrnc = nullptr;
    QLineEdit* DBEFrght = nullptr;
    QLineEdit* DBEDlvry = nullptr;
    QLineEdit* DBEOthrs = nullptr;
    QLabel* LblTotlCst = nullptr;
    QLabel* LblTFCost = nullptr;
    QLabel* LblFCostSR = nullptr;
    // Grid and the current line below it.
    EntryGrid* Grid = nullptr;
    QLabel* LblDescr = nullptr;
    QLabel* LblLCost = nullptr;
    QLabel* LblLAmnt = nullptr;
    QLineEdit* DBEEDate = nullptr;    // the line's expiry, typed dd/mm/yyyy
    QLabel* LblQIn = nullptr;         // "Base Units"
    // Totals.
    QLabel* LblSubAmnt = nullptr;
    QLineEdit* DBEDisVal = nullptr;
    QLabel* LblAmount = nullptr;
    QLabel* LblVTax = nullptr;
    QLabel* LblVatPer = nullptr;
    QLabel* LblInvTot = nullptr;
    // The goods at their corrected costs, beside the bill the totals show (the cost edit).
    QLabel* LblCostValCaption = nullptr;
    QLabel* LblCostVal = nullptr;
    QLabel* LblUser = nullptr;
    QLabel* LblPosted = nullptr;
    // Commands of this screen.
    QAction* SBView2 = nullptr;   // "بحث بالمرجع"
    QAction* SBEdit = nullptr;    // "تعديل": the cost edit
    QAction* SBCommit = nullptr;  // "حفظ أسعار التكلفة"
    QAction* SBReNum = nullptr;   // "اسبعاد الضريبة"
    QAction* SBStock = nullptr;   // F9

    documents::PurchaseInvoice* invoice() { return inv_.get(); }
    const std::optional<documents::PrintedPurchase>& shownInvoice() const { return shown_; }
    bool editingCosts() const { return costEdit_; }

    // Commands (keys and buttons call these; tests too).
    void accountEntered();
    void debitAccountEntered();
    void termsChosen(int index);
    void referenceEntered();
    void orderEntered();
    void ratesEntered();          // leaving the rate, a landed cost or the discount: the totals
    void expiryEntered();         // leaving the current line's expiry
    void search();                // F4
    void readBarcode();           // F1
    void enterLineTotal();        // F3
    void openItemFile();          // F9
    void deleteLine();            // Ctrl+Delete
    void referenceSearch();       // SBView2
    void startCostEdit();         // SBEdit
    void saveCosts();             // SBCommit
    void excludeVat();            // SBReNum

protected:
    void showDocument(int number) override;
    void startEntry() override;
    bool finishEdits() override;
    bool hasUnsavedWork() const override;
    bool saveEntry() override;
    void endEntry() override;
    void afterSave() override;
    std::unique_ptr<documents::DocumentWriter> voidWriter() override;
    void printDocument() override;
    void setEditable(bool editable) override;
    void refreshCommands() override;

private:
    void buildHeader();
    void buildGrid();
    void buildTotals();
    void showHeader(const documents::PurchaseHeader& h, const QString& acctName);
    void showTotals(const documents::PurchaseHeader& h);
    void showCostValue();
    void showLines();
    void showLine(int row);
    void showCurrentLine();
    bool cellEdited(int row, int column);
    bool postRow(int row, int column);
    void appendRow();
    void moveInGrid(int row, int column);
    void takeHeaderEdits();
    void focusField(const QString& field);
    void endCostEdit();
    int currentRow() const;

    std::unique_ptr<documents::PurchaseInvoice> inv_;
    std::optional<documents::PrintedPurchase> shown_;
    bool costEdit_ = false;
    QHash<int, core::Price> costs_; // the cost edit: new landed cost by LNO
    bool showsCost_ = false;
    QString entryAccount_;
};

} // namespace kv::ui
