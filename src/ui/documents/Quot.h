#pragma once
// The quotation screen "عــروض الأســعـار": the customer and the name, the lines at the items' cash
// prices, the discount either way, VAT and totals, over the quotation model (documents/Quotation.h)
// and the entry workflow; F3 line total, F4 searches, F12 the discount-hiding flag; delete after
// View; print, with the branch note when its box is ticked.
#include "documents/Quotation.h"
#include "ui/common/EntryGrid.h"
#include "ui/documents/DocumentWindow.h"
#include <memory>
#include <optional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace kv::ui {

class TQuotF : public DocumentWindow {
    Q_OBJECT
public:
    explicit TQuotF(core::Session& session, QWidget* parent = nullptr);
    ~TQuotF() override;

    enum Column { ColItem, ColDescr, ColUIndex, ColUnit, ColQty, ColPrice, ColValue, ColumnCount };

    QLabel* LblBranch = nullptr;
    QLineEdit* DBEQuotNo = nullptr;
    QDateEdit* DBEDate = nullptr;
    QLineEdit* DBEAcctNo = nullptr;
    QLabel* LblAcctName = nullptr;
    QLabel* LblTel = nullptr;
    QLineEdit* DBECustName = nullptr;
    EntryGrid* Grid = nullptr;
    QLabel* LblOnHand = nullptr;
    QLabel* LblLocation = nullptr;
    QLabel* LblSubAmnt = nullptr;
    QLineEdit* DBEDisPer = nullptr;
    QLineEdit* DBEDisVal = nullptr;
    QLabel* LblAmount = nullptr;
    QLabel* LblVTax = nullptr;
    QLabel* LblVatPer = nullptr;
    QLabel* LblInvTot = nullptr;
    QLabel* LblDisFlg = nullptr;
    QCheckBox* CBNote = nullptr;
    QLabel* LblUser = nullptr;

    documents::Quotation* quotation() { return quot_.get(); }
    const std::optional<documents::SavedQuotation>& shownQuotation() const { return shown_; }

    void accountEntered();
    void discountPercentEntered();
    void discountValueEntered();
    void search();          // F4
    void enterLineTotal();  // F3
    void toggleDiscountHiding(); // F12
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
    void showHeader(const documents::QuotationHeader& h, const QString& name, const QString& tel);
    void showTotals(const documents::QuotationHeader& h);
    void showLines();
    void showLine(int row);
    void showCurrentLine();
    bool postRow(int row, int column);
    void appendRow();
    void moveInGrid(int row, int column);
    void focusField(const QString& field);

    std::unique_ptr<documents::Quotation> quot_;
    std::optional<documents::SavedQuotation> shown_;
};

} // namespace kv::ui
