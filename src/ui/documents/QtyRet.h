#pragma once
// The return voucher screen "ســنـدات الإرجــاع" over the return model (documents/ReturnVoucher.h)
// and the entry workflow. When the firm links returns to sales invoices the voucher starts from the
// invoice number (F9 first for an invoice of the previous year): its customer, salesman, terms and
// lines come from the invoice, only the quantities are typed, and a panel shows the current line's
// sold and already returned quantities. Otherwise the customer and the lines are typed. F11 the
// buyer's address; print as a tax document. A saved voucher is neither edited nor deleted.
#include "documents/ReturnVoucher.h"
#include "ui/common/EntryGrid.h"
#include "ui/documents/DocumentWindow.h"
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace kv::ui {

class TQtyRetF : public DocumentWindow {
    Q_OBJECT
public:
    explicit TQtyRetF(core::Session& session, QWidget* parent = nullptr);
    ~TQtyRetF() override;

    enum Column {
        ColItem, ColDescr, ColUIndex, ColUnit, ColQty, ColPrice, ColSubAmnt, ColDisVal, ColAmount, ColVatPer, ColVatAmnt,
        ColTotal, ColumnCount
    };

    QLabel* LblBranch = nullptr;
    QLineEdit* DBEInvSel = nullptr;   // the invoice returned from
    QCheckBox* DBCPrevYr = nullptr;   // "من سنة سابقة" (F9)
    QLineEdit* DBEInvRet = nullptr;
    QDateEdit* DBEDate = nullptr;
    QLabel* LblTime = nullptr;
    QLineEdit* DBEAcctNo = nullptr;
    QLabel* LblAcctName = nullptr;
    QLabel* LblTel = nullptr;
    QLabel* LblTaxCode = nullptr;
    QLabel* LblSalrId = nullptr;
    QLabel* LblSalName = nullptr;
    QComboBox* DBCTerms = nullptr;
    QLineEdit* DBERefNo = nullptr;
    EntryGrid* Grid = nullptr;
    QWidget* SoldPanel = nullptr;
    QLabel* LblQtySold = nullptr;
    QLabel* LblQtyXRet = nullptr;
    QLabel* LblSubAmnt = nullptr;
    QLabel* LblDisPer = nullptr;
    QLabel* LblDisVal = nullptr;
    QLabel* LblAmount = nullptr;
    QLabel* LblVTax = nullptr;
    QLabel* LblInvTot = nullptr;
    QLabel* LblUser = nullptr;

    documents::ReturnVoucher* voucher() { return voucher_.get(); }
    const std::optional<documents::SavedReturn>& shownVoucher() const { return shown_; }

    void invoiceEntered();
    void accountEntered();
    void togglePreviousYear(); // F9
    void clientInfo();         // F11
    void search();             // F4
    void deleteLine();         // Ctrl+Delete (typed lines)

protected:
    void showDocument(int number) override;
    void startEntry() override;
    bool finishEdits() override;
    bool hasUnsavedWork() const override;
    bool saveEntry() override;
    void endEntry() override;
    void afterSave() override;
    void printDocument() override;
    void setEditable(bool editable) override;

private:
    void showHeader(const documents::ReturnHeader& h, const QString& name, const QString& tel, const QString& salesman);
    void showTotals(const documents::ReturnHeader& h);
    void showLines();
    void showLine(int row);
    void showCurrentLine();
    bool postRow(int row, int column);
    void appendRow();
    void moveInGrid(int row, int column);
    void focusField(const QString& field);

    std::unique_ptr<documents::ReturnVoucher> voucher_;
    std::optional<documents::SavedReturn> shown_;
    bool closeAfterSave_ = false;
};

} // namespace kv::ui
