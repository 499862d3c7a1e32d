#pragma once
// The delivery-note screen "ســندات التـسـليـم": the quotation screen's twin without VAT, with the
// receiving party and the customer's request number, over the delivery-note model
// (documents/DeliveryNote.h); "Stock Items F9" opens the item file on the current line; the print
// asks for Arabic or English descriptions and may hide the prices.
#include "documents/DeliveryNote.h"
#include "ui/common/EntryGrid.h"
#include "ui/documents/DocumentWindow.h"
#include <memory>
#include <optional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace kv::ui {

class TQtyReqF : public DocumentWindow {
    Q_OBJECT
public:
    explicit TQtyReqF(core::Session& session, QWidget* parent = nullptr);
    ~TQtyReqF() override;

    enum Column { ColItem, ColDescr, ColUIndex, ColUnit, ColQty, ColPrice, ColValue, ColumnCount };

    QLabel* LblBranch = nullptr;
    QLineEdit* DBEQReqNo = nullptr;
    QDateEdit* DBEDate = nullptr;
    QLineEdit* DBEAcctNo = nullptr;
    QLabel* LblAcctName = nullptr;
    QLabel* LblTel = nullptr;
    QLineEdit* DBECustName = nullptr;
    QLineEdit* DBELocat = nullptr;
    QLineEdit* DBERefNo = nullptr;
    EntryGrid* Grid = nullptr;
    QLabel* LblOnHand = nullptr;
    QLabel* LblLocation = nullptr;
    QLabel* LblSubAmnt = nullptr;
    QLineEdit* DBEDisPer = nullptr;
    QLineEdit* DBEDisVal = nullptr;
    QLabel* LblAmount = nullptr;
    QLabel* LblDisFlg = nullptr;
    QCheckBox* CBHide = nullptr; // hide the prices on the print
    QLabel* LblUser = nullptr;

    documents::DeliveryNote* note() { return quot_.get(); }
    const std::optional<documents::SavedDeliveryNote>& shownNote() const { return shown_; }

    void accountEntered();
    void discountPercentEntered();
    void discountValueEntered();
    void search();          // F4
    void enterLineTotal();  // F3
    void toggleDiscountHiding(); // F12
    void deleteLine();      // Ctrl+Delete
    void openItemFile();    // "Stock Items F9"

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
    void showHeader(const documents::DeliveryHeader& h, const QString& name, const QString& tel);
    void showTotals(const documents::DeliveryHeader& h);
    void showLines();
    void showLine(int row);
    void showCurrentLine();
    bool postRow(int row, int column);
    void appendRow();
    void moveInGrid(int row, int column);
    void focusField(const QString& field);

    std::unique_ptr<documents::DeliveryNote> quot_;
    std::optional<documents::SavedDeliveryNote> shown_;
};

} // namespace kv::ui
