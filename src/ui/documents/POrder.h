/*
 * Declares a document window that sits on DocumentWindow's entry workflow and overrides its hooks
 * for showing a numbered document, starting, checking, saving and ending an entry, voiding and
 * printing. It splits its state between an owned order under entry and an optional saved order
 * that is on show. Its public widget pointers start null and are set when the window is built. The
 * private show and post helpers keep the grid and the totals in step with whichever of the two
 * orders is current.
 */
#pragma once
// The purchase order screen "أوامــر الـشــراء": the supplier, the contact, the representative,
// the lines with their agreed prices, a discount (percentage or value) and notes, over the order
// model (documents/PurchaseOrder.h) and the entry workflow; delete after View; print.
#include "documents/PurchaseOrder.h"
#include "ui/common/EntryGrid.h"
#include "ui/documents/DocumentWindow.h"
#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace kv::ui {

class TPOrderF : public DocumentWindow {
    Q_OBJECT
public:
    explicit TPOrderF(core::Session& session, QWidget* parent = nullptr);
    ~TPOrderF() override;

    // Grid column indices, in display order. ColumnCount is the number of columns, so it can size
    // arrays and loops over the columns.
    enum Column { ColItem, ColDescr, ColUIndex, ColUnit, ColQty, ColPrice, ColValue, ColumnCount };

    QLabel* LblBranch = nullptr;
    QLineEdit* DBEPOrdNo = nullptr;
    QDateEdit* DBEDate = nullptr;
    QLineEdit* DBEAcctNo = nullptr;
    QLabel* LblAcctName = nullptr;
    QLabel* LblTel = nullptr;
    QComboBox* DBLCSalRep = nullptr;
    QLineEdit* DBEAttn = nullptr;
    QLineEdit* DBENotes = nullptr;
    EntryGrid* Grid = nullptr;
    QLabel* LblSubAmnt = nullptr;
    QLineEdit* DBEDisPer = nullptr;
    QLineEdit* DBEDisVal = nullptr;
    QLabel* LblAmount = nullptr;
    QLabel* LblUser = nullptr;
    QLabel* LblPosted = nullptr;

    // Returns a non-owning pointer to the order under entry, or null when no order is held.
    documents::PurchaseOrder* order() { return order_.get(); }
    // The saved order on show. It is empty when no document is loaded.
    const std::optional<documents::SavedOrder>& shownOrder() const { return shown_; }

    void accountEntered();
    void discountPercentEntered();
    void discountValueEntered();
    void search();          // F4
    void enterLineTotal();  // F3
    void deleteLine();      // Ctrl+Delete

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

private:
    void showHeader(const documents::OrderHeader& h, const QString& name, const QString& tel);
    void showTotals(const documents::OrderHeader& h);
    void showLines();
    void showLine(int row);
    // Returns false to keep the cell in edit after a refused value.
    bool postRow(int row, int column);
    void appendRow();
    void moveInGrid(int row, int column);
    void focusField(const QString& field);

    // Owned by the window; its lifetime is tied to one entry.
    std::unique_ptr<documents::PurchaseOrder> order_;
    // Kept apart from order_ so that browsing never touches the order under entry.
    std::optional<documents::SavedOrder> shown_;
};

} // namespace kv::ui
