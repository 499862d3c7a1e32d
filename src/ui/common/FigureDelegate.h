#pragma once
// Cells of a right-to-left grid that hold a figure are laid out left to right, so that "-3.00"
// reads "-3.00" and not "3.00-"; every grid of the program uses this delegate or derives from it.
#include <QStyledItemDelegate>

namespace kv::ui {

class FigureDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A text that starts with a digit or a minus sign (not Arabic-Indic digits).
    static bool isFigure(const QString& text);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace kv::ui
