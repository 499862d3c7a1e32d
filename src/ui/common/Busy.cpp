/*
 * The constructor closes the screen and pushes the wait cursor. end undoes both once: active_
 * keeps the destructor from popping the cursor stack a second time.
 */
#include "ui/common/Busy.h"
#include <QApplication>
#include <QWidget>

namespace kv::ui {

BusyScope::BusyScope(QWidget* screen)
    : screen_(screen)
{
    if (screen_) screen_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void BusyScope::end()
{
    if (!active_) return;
    active_ = false;
    QApplication::restoreOverrideCursor();
    if (screen_) screen_->setEnabled(true);
}

} // namespace kv::ui
