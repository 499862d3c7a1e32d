#pragma once
// The issue voucher screen "معـالجـة سـندات الإصــدار": the accounts debited and credited, the issue
// type, the reference, the lines at cost with the item's stock below the grid, the discount either
// way, VAT and totals, over the voucher model (documents/IssueVoucher.h) and the entry workflow;
// delete after View (for editing too, the next Insert taking the copy up); F1 barcode, F4 and F8
// searches; print. Without R21 an operator sees no cost and no amount.
#include "documents/IssueVoucher.h"
#include "ui/common/EntryGrid.h"
#include "ui/documents/DocumentWindow.h"
#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace kv::ui {

class TQtyOutF : public DocumentWindow {
    Q_OBJECT
public:
    explicit TQtyOutF(core::Session& session, QWidget* parent = nullptr);
    ~TQtyOutF() override;

    enum Column { ColItem, ColDescr, ColUIndex, ColUnit, ColQty, ColCost, ColValue, ColumnCount };

    QLabel* LblBranch = nullptr;
    QLineEdit* DBEInvOut = nullptr;
    QDateEdit* DBEDate = nullptr;
    QComboBox* DBCDescr = nullptr;   // the issue type, free text accepted
    QLineEdit* DBERefNo = nullptr;
    QLineEdit* DBEAcctNo = nullptr;
    QLabel* LblAcctName = nullptr;
    QLineEdit* DBEAcctNo2 = nullptr;
    QLabel* LblAcctNam2 = nullptr;
    QLabel* LblDelReq = nullptr;
    EntryGrid* Grid = nullptr;
    QLabel* LblOnHand = nullptr;
    QLabel* LblLocation = nullptr;
    QLabel* LblQOut = nullptr;
    QLabel* LblSubAmnt = nullptr;
    QLineEdit* DBEDisPer = nullptr;
    QLineEdit* DBEDisVal = nullptr;
    QLabel* LblAmount = nullptr;
    QLabel* LblVTax = nullptr;
    QLabel* LblInvTot = nullptr;
    QLabel* LblUser = nullptr;

    documents::IssueVoucher* voucher() { return voucher_.get(); }
    const std::optional<documents::SavedIssue>& shownVoucher() const { return shown_; }

    void debitAccountEntered();
    void creditAccountEntered();
    void discountPercentEntered();
    void discountValueEntered();
    void search();        // F4, F8
    void readBarcode();   // F1
    void deleteLine();    // Ctrl+Delete

protected:
    void showDocument(int number) override;
    void startEntry() override;
    bool finishEdits() override;
    bool hasUnsavedWork() const override;
    bool saveEntry() override;
    void endEntry() override;
    std::unique_ptr<documents::DocumentWriter> voidWriter() override;
    void printDocument() override;
    void setEditable(bool editable) override;

private:
    void showHeader(const documents::IssueHeader& h, const QString& debitName, const QString& creditName);
    void showTotals(const documents::IssueHeader& h);
    void showLines();
    void showLine(int row);
    void showCurrentLine();
    bool postRow(int row, int column);
    void appendRow();
    void moveInGrid(int row, int column);
    void focusField(const QString& field);

    std::unique_ptr<documents::IssueVoucher> voucher_;
    std::optional<documents::SavedIssue> shown_;
    bool showsCost_ = false;
};

} // namespace kv::ui
