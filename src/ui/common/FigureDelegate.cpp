#include "ui/common/FigureDelegate.h"

namespace kv::ui {

bool FigureDelegate::isFigure(const QString& t)
{
    // An empty text is not a figure.
    if (t.isEmpty()) return false;
    const QChar c = t.front();
    return (c == QLatin1Char('-') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')));
}

void FigureDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Only the first character decides, so "-3.00" and "12" turn left to right while "abc" keeps
    // the view's direction.
    if (isFigure(option->text)) option->direction = Qt::LeftToRight;
}

} // namespace kv::ui
