#pragma once
// The frame of the settings screens (firm information, system settings, SMS provider): a tool
// bar with exit, edit, save and cancel; browsing until the administrator presses edit, editing
// until save or cancel; closing while editing cancels. A screen adds its fields to `body` and
// implements the three hooks.
#include <QDialog>

class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

namespace kv::core { struct Session; }

namespace kv::ui {

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    bool editing() const { return editing_; }

    void edit();   // another operator is told `refusal` and stays browsing
    bool save();   // false: refused or failed (the message was shown); editing goes on
    void cancel(); // the stored values again

    QToolButton* SBExit = nullptr;
    QToolButton* SBEdit = nullptr;
    QToolButton* SBSave = nullptr;
    QToolButton* SBCancel = nullptr;

    void reject() override;

protected:
    SettingsDialog(core::Session& s, const QString& objectName, const QString& title, const QString& refusal,
                   const QString& saveCaption, const QString& cancelCaption, QWidget* parent);
    // Hooks: fill the fields from the database; store them (false when refused, with the message
    // shown); make the fields writable or not.
    virtual void showValues() = 0;
    virtual bool storeValues() = 0;
    virtual void setEditable(bool editable) = 0;
    // Called once the screen's fields are in place: shows the stored values, browsing.
    void start();
    // A further button on the tool bar.
    QToolButton* addTool(const char* objectName, const QString& caption);

    core::Session& s_;
    QHBoxLayout* bar = nullptr;
    QVBoxLayout* body = nullptr;

private:
    void setEditing(bool on);
    QString refusal_;
    bool editing_ = false;
};

} // namespace kv::ui
