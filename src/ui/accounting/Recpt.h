#pragma once
// The receipt voucher screen "سـندات القـبـض" over the receipt model (accounting/Vouchers.h) and
// the entry workflow: the paying account and its salesman, the amount, the payment method with
// the cheque, the two descriptions, the receiving account, the cost centre; the posting voucher
// once posted. Saving has no effect on the accounts; posting does (Posting.h).
#include "accounting/Vouchers.h"
#include "ui/documents/DocumentWindow.h"
#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace kv::ui {

class TRecptF : public DocumentWindow {
    Q_OBJECT
public:
    explicit TRecptF(core::Session& session, QWidget* parent = nullptr);
    ~TRecptF() override;

    QLineEdit* DBERvNo = nullptr;
    QDateEdit* DBEDate = nullptr;
    QLineEdit* DBEAcctNo = nullptr;
    QLabel* LblAcctName = nullptr;
    QLineEdit* DBECr = nullptr;
    QComboBox* DBCTirms = nullptr;
    QLineEdit* DBEChkNo = nullptr;
    QLineEdit* DBEChkBank = nullptr;
    QLineEdit* DBEChkDate = nullptr; // "yyyy/mm/dd", empty when none
    QLineEdit* DBEDescr = nullptr;
    QLineEdit* DBEDesc2 = nullptr;
    QLineEdit* DBEAcctNo2 = nullptr;
    QLabel* LblAcctNam2 = nullptr;
    QLabel* LblSalrId = nullptr;
    QLineEdit* DBECentNo = nullptr;
    QLabel* LblCentName = nullptr;
    QLabel* LblUser = nullptr;
    QLabel* LblPosted = nullptr;
    QAction* SBLedger = nullptr; // "ترحيل": the posting screen
    QAction* SBReport = nullptr; // "تقرير": the vouchers report
    QComboBox* CBPrintOn = nullptr; // "طباعة على": the form printed

    accounting::ReceiptEntry* entry() { return entry_.get(); }
    const std::optional<accounting::Receipt>& shownReceipt() const { return shown_; }

    void payerEntered();
    void receiverEntered();
    void methodChosen();
    void descriptionEntered();
    void costCentreEntered();
    void search(); // F4

protected:
    void showDocument(int number) override;
    void startEntry() override;
    bool saveEntry() override;
    bool hasUnsavedWork() const override;
    void endEntry() override;
    void afterSave() override;
    bool deleteAfterCancel() const override { return true; }
    std::unique_ptr<documents::DocumentWriter> voidWriter() override;
    void setEditable(bool editable) override;
    void printDocument() override;

private:
    void showReceipt(const accounting::Receipt& r);
    bool takeFields();
    void focusField(const QString& field);
    QString centreName(int centNo) const;

    std::unique_ptr<accounting::ReceiptEntry> entry_;
    std::optional<accounting::Receipt> shown_;
};

} // namespace kv::ui
