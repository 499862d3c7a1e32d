/*
 * Runs a card's save or delete step and turns its result into message boxes and focus. saveCard
 * reports a refused Check or a database failure and moves the focus to the field to correct.
 * removeCard asks for confirmation between a refusal check and the removal.
 */
#include "ui/masters/CardFlow.h"

#include "db/Error.h"
#include "ui/common/MessageBox.h"
#include "ui/masters/MasterUi.h"

#include <QWidget>

namespace kv::ui::masters_ui {

bool saveCard(QWidget* parent, const core::Session& s, const std::function<masters::Check()>& save,
              const QString& existsText, QWidget* keyField,
              std::initializer_list<std::pair<QString, QWidget*>> focusByField)
{
    masters::Check c;
    try {
        c = save();
    } catch (const db::DbError& e) {
        // A duplicate key gets the caller's own exists text instead of the generic database
        // message.
        if (!e.isDuplicate())
            showDbError(parent, s, e);
        else
            showError(parent, existsText);
        keyField->setFocus();
        return false;
    }
    if (c.ok())
        return true;
    showCheck(parent, c);
    QWidget* focus = keyField;
    // Pairs are scanned in order and the last one naming c.field wins; when none matches, the
    // focus goes to keyField.
    for (const auto& [field, widget] : focusByField)
        if (c.field == field)
            focus = widget;
    focus->setFocus();
    return false;
}

bool removeCard(QWidget* parent, const core::Session& s, const std::function<masters::Check()>& refusal,
                const QString& confirmText, const std::function<masters::Check()>& remove)
{
    try {
        const masters::Check refused = refusal();
        if (!refused.ok()) {
            showCheck(parent, refused);
            return false;
        }
        if (!askYesNo(parent, confirmText))
            return false;
        showCheck(parent, remove());
    } catch (const db::DbError& e) {
        showDbError(parent, s, e);
    }
    // Also true after a database failure, so the caller reloads; false only when the removal was
    // refused or the user declined.
    return true;
}

} // namespace kv::ui::masters_ui
