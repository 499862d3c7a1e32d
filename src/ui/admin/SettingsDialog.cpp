/*
 * Settings-screen frame: the constructor builds a tool bar of exit, edit, save and cancel above an
 * empty body, a subclass fills the body and calls start(), and from then the editing_ flag decides
 * which buttons work. Edit reloads and unlocks the fields for the administrator only, save hands
 * them to storeValues() and returns to browsing only when that succeeds, and cancel or closing
 * reloads the stored values.
 */
#include "ui/admin/SettingsDialog.h"
#include "core/Session.h"
#include "db/Error.h"
#include "ui/common/Guard.h"
#include "ui/common/MessageBox.h"
#include <QHBoxLayout>
#include <QKeySequence>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv::ui {

SettingsDialog::SettingsDialog(core::Session& s, const QString& objectName, const QString& title, const QString& refusal,
                               const QString& saveCaption, const QString& cancelCaption, QWidget* parent)
    : QDialog(parent), s_(s), refusal_(refusal)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setLayoutDirection(Qt::RightToLeft);
    auto* top = new QVBoxLayout(this);
    bar = new QHBoxLayout;
    SBExit = addTool("SBExit", QStringLiteral("خروج"));
    SBEdit = addTool("SBEdit", QStringLiteral("تعديل"));
    SBSave = addTool("SBSave", saveCaption);
    SBCancel = addTool("SBCancel", cancelCaption);
    top->addLayout(bar);
    body = new QVBoxLayout;
    top->addLayout(body);
    connect(SBExit, &QToolButton::clicked, this, &QDialog::reject);
    connect(SBEdit, &QToolButton::clicked, this, guard(this, [this] { edit(); }));
    connect(SBSave, &QToolButton::clicked, this, guard(this, [this] { save(); }));
    connect(SBCancel, &QToolButton::clicked, this, guard(this, [this] { cancel(); }));
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    // F10 saves only while editing; while browsing the key does nothing.
    connect(f10, &QShortcut::activated, this, guard(this, [this] {
                if (editing_) save();
            }));
}

QToolButton* SettingsDialog::addTool(const char* objectName, const QString& caption)
{
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setText(caption);
    b->setToolTip(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFocusPolicy(Qt::NoFocus); // the field being edited keeps the focus
    bar->addWidget(b);
    return b;
}

void SettingsDialog::start()
{
    // The stretch goes in last, so buttons a screen added with addTool() before calling start()
    // sit next to the four standard ones.
    bar->addStretch(1);
    showValues();
    setEditing(false);
}

void SettingsDialog::setEditing(bool on)
{
    editing_ = on;
    SBEdit->setEnabled(!on);
    SBSave->setEnabled(on);
    SBCancel->setEnabled(on);
    setEditable(on);
}

void SettingsDialog::edit()
{
    // A second edit while editing returns here, so the fields are not reloaded over changes not
    // yet saved.
    if (editing_) return;
    if (!s_.isAdmin()) {
        showInformation(this, refusal_);
        return;
    }
    showValues(); // what another workstation saved meanwhile
    setEditing(true);
}

bool SettingsDialog::save()
{
    if (!editing_) return false;
    try {
        // A false from the hook means it refused and showed its own message; the screen stays in
        // editing.
        if (!storeValues()) return false;
    } catch (const db::DbError&) {
        throw; // the command boundary shows it (and recovers a lost connection)
    } catch (const std::exception& e) {
        // Any other failure is shown as a warning and editing goes on, so the entries can be
        // corrected and saved again.
        showWarning(this, QString::fromStdString(e.what()));
        return false;
    }
    setEditing(false);
    // Reloaded after saving so the fields show what the database now holds.
    showValues();
    return true;
}

void SettingsDialog::cancel()
{
    if (!editing_) return;
    setEditing(false);
    showValues();
}

void SettingsDialog::reject()
{
    // Both the exit button and Escape end here; cancelling first drops the unsaved entries.
    cancel();
    QDialog::reject();
}

} // namespace kv::ui
