#pragma once
// The physical count: each item's counted quantity (STOCK.FSTOCK, small units) added to place by
// place and cleared for one item or all; and this workstation's own list of selected items with
// their counts against the books, printed (it never changes the items).
//
//   if (auto why = documents::addCount(session, "10001", "2", "5"); !why) show(why.message);  // FSTOCK += 2 x QUNITS + 5
//   documents::setCheckedRow(session, 0, "10001", Money::fromInt(29));                      // a new row of the list
//
// A count is an increment of FSTOCK in one UPDATE, never a write of the whole item row, so a
// save on another workstation meanwhile is not undone.
#include "core/Money.h"
#include "masters/Common.h"
#include "tools/Page.h"
#include <QDate>
#include <QString>
#include <vector>

namespace kv::core { struct Session; }

namespace kv::documents {

// Adds a count typed as large and small units. Refused ("الكمية غير صحيحة") when either is not a
// number or is negative, or when both are 0; mNoItm for an unknown item.
masters::Check addCount(core::Session& s, const QString& itemNo, const QString& large, const QString& small);
// Clears one item's count; false when it had none.
bool clearCount(core::Session& s, const QString& itemNo);
// Clears every count; the number of items that had one.
int clearAllCounts(core::Session& s);

struct CheckedRow {
    int LNO = 0;
    QDate TRDATE;
    QString ITEMNO;
    core::Money QTYIN;  // counted, small units
    QString DESCR, UNIT;
    core::Money QONHND; // the book quantity
    core::Money QBAL() const { return QTYIN - QONHND; }
};

// The list in row order.
std::vector<CheckedRow> checkedRows(const core::Session& s);
// Writes row `lno` (0: a new row at the end) with the item and its count, dated today (the working
// date in a Hijri year). An unknown item is refused with mNoItm and the row removed; a negative
// count becomes 0. Returns the row's number (0 when refused) and the refusal.
std::pair<int, masters::Check> setCheckedRow(core::Session& s, int lno, const QString& itemNo, core::Money counted);
void removeCheckedRow(core::Session& s, int lno);
void clearCheckedRows(core::Session& s);
// The printed list.
tools::Document layoutCheckedRows(const core::Session& s, const std::vector<CheckedRow>& rows);

namespace text {
inline QString askClearItem() { return QStringLiteral("هل تريد إلغاء الكميات المجرودة لهذا الصنف"); }
inline QString askClearAll() { return QStringLiteral("هل تريد تفريغ ملف الجرد الفعلي"); }
inline QString askClearList() { return QStringLiteral("هل تريد تفريغ ملف جرد الأصناف المختارة"); }
} // namespace text

} // namespace kv::documents
