#pragma once
// The notice screen "إشعارات الـقـيــــود" over the notice model (accounting/Notices.h) and the
// entry workflow: the account charged or credited, the debit and the credit amount, the
// description. A saved notice changes its account at once; Delete takes it out again.
#include "accounting/Notices.h"
#include "ui/documents/DocumentWindow.h"
#include <memory>
#include <optional>

class QDateEdit;
class QLabel;
class QLineEdit;

namespace kv::ui {

class TNoticeF : public DocumentWindow {
    Q_OBJECT
public:
    explicit TNoticeF(core::Session& session, QWidget* parent = nullptr);
    ~TNoticeF() override;

    QLineEdit* DBENoteNo = nullptr;
    QDateEdit* DBEDate = nullptr;
    QLineEdit* DBEAcctNo = nullptr;
    QLabel* LblAcctName = nullptr;
    QLineEdit* DBEDr = nullptr;
    QLineEdit* DBECr = nullptr;
    QLineEdit* DBEDescr = nullptr;
    QLabel* LblUser = nullptr;
    QLabel* LblOpening = nullptr;

    accounting::NoticeEntry* entry() { return entry_.get(); }

    void accountEntered();
    void search(); // F4

protected:
    void showDocument(int number) override;
    void startEntry() override;
    bool saveEntry() override;
    bool hasUnsavedWork() const override;
    void endEntry() override;
    void afterSave() override;
    std::unique_ptr<documents::DocumentWriter> voidWriter() override;
    void setEditable(bool editable) override;
    void printDocument() override;

private:
    void showNotice(const accounting::Notice& n);
    void focusField(const QString& field);

    std::unique_ptr<accounting::NoticeEntry> entry_;
    std::optional<accounting::Notice> shown_;
};

} // namespace kv::ui
