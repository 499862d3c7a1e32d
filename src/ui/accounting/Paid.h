#pragma once
// The payment voucher screen "ســنـدات الـصـــرف" over the payment model (accounting/Vouchers.h)
// and the entry workflow: the paying account, the amount, the method and cheque, the credit
// side's description, and the lines of the accounts paid (account, amount, description, cost
// centre) whose total must equal the amount; while entering, the lines' total and what is left.
#include "accounting/Vouchers.h"
#include "ui/common/EntryGrid.h"
#include "ui/documents/DocumentWindow.h"
#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace kv::ui {

class TPaidF : public DocumentWindow {
    Q_OBJECT
public:
    explicit TPaidF(core::Session& session, QWidget* parent = nullptr);
    ~TPaidF() override;

    enum Column { ColAcct, ColAmount, ColDescr, ColName, ColCentre, ColumnCount };

    QLineEdit* DBEPvNo = nullptr;
    QDateEdit* DBEDate = nullptr;
    QLineEdit* DBEAcctNo2 = nullptr;
    QLabel* LblAcctNam2 = nullptr;
    QLineEdit* DBEDr = nullptr;
    QComboBox* DBCTirms = nullptr;
    QLineEdit* DBEChkNo = nullptr;
    QLineEdit* DBEChkDate = nullptr;
    QLineEdit* DBEChkBank = nullptr;
    QLineEdit* DBEDesc2 = nullptr;
    QLabel* LblTotal = nullptr;      // "اجمالي المبالغ", while entering
    QLabel* LblDifference = nullptr; // the amount less the lines, when they differ
    EntryGrid* Grid = nullptr;
    QLabel* LblUser = nullptr;
    QLabel* LblPosted = nullptr;
    QComboBox* CBPrintOn = nullptr; // "طباعة على": the form printed
    QAction* SBLedger = nullptr;
    QAction* SBReport = nullptr; // "تقرير": the vouchers report // "ترحيل": the posting screen

    accounting::PaymentEntry* entry() { return entry_.get(); }

    void payerEntered();
    void amountEntered();
    void search();     // F4
    void searchCentre(); // F8 in the lines grid: the current line's cost centre
    void deleteLine(); // Ctrl+Delete

protected:
    void showDocument(int number) override;
    void startEntry() override;
    bool finishEdits() override;
    bool saveEntry() override;
    bool hasUnsavedWork() const override;
    void endEntry() override;
    void afterSave() override;
    bool deleteAfterCancel() const override { return true; }
    std::unique_ptr<documents::DocumentWriter> voidWriter() override;
    void setEditable(bool editable) override;
    void printDocument() override;

private:
    void showPayment(const accounting::Payment& p);
    void showLines();
    void showLine(int row);
    void showTotals();
    bool postRow(int row, int column);
    void appendRow();
    void moveInGrid(int row, int column);
    void focusField(const QString& field);

    std::unique_ptr<accounting::PaymentEntry> entry_;
    std::optional<accounting::Payment> shown_;
};

} // namespace kv::ui
