#pragma once
// How numbers and dates look on every screen, whatever the machine's locale: C locale digits,
// fixed decimals ("0.00" for amounts, "0.0000" for unit prices, line quantities and percentages),
// dates shown "yyyy/MM/dd" and typed "dd/MM/yyyy".
#include "db/Decimal.h"
#include <QDate>
#include <QString>
#include <cstdint>

class QDateEdit;
class QLineEdit;

namespace kv::ui {

// A fixed-point value (units / 10^scale) with exactly `decimals` digits after the point,
// rounded half away from zero; no thousands separators.
QString formatFixed(std::int64_t units, int scale, int decimals);
inline QString formatFixed(const db::Decimal& d, int decimals) { return formatFixed(d.units, d.scale, decimals); }
inline QString format2(const db::Decimal& d) { return formatFixed(d, 2); } // "0.00"
inline QString format4(const db::Decimal& d) { return formatFixed(d, 4); } // "0.0000"
QString formatInteger(std::int64_t v);

// A figure set into a right-to-left text ("الربح: -3"): kept left to right between marks, so the
// minus sign stays before its digits. A box that holds only a figure is made left to right
// instead (setLayoutDirection), as the grids' figures are.
inline QString figureRun(const QString& figure)
{
    const QChar lrm(0x200E);
    return lrm + figure + lrm;
}

// "yyyy/MM/dd"; an invalid date gives an empty text.
QString formatDate(const QDate& d);
// "dd/MM/yyyy" as typed; an invalid text gives an invalid date.
QDate parseTypedDate(const QString& text);
QString formatTypedDate(const QDate& d); // "dd/MM/yyyy", empty for an invalid date

// A date field of a card: shown "yyyy/MM/dd" while browsing and "dd/MM/yyyy" while typing. Turns
// the field's text into the form of the mode (either form is read).
void showDateForMode(QLineEdit* field, bool typing);

// A card's box for a figure: left to right, so "-3.00" keeps its sign before the digits, and
// kept at the right edge where a right-to-left form starts its fields.
void prepareFigureEdit(QLineEdit* edit);

// Prepares a date edit: left-to-right (a right-to-left edit would reverse its sections), typed
// as "dd/MM/yyyy", and able to hold old Hijri-numbered dates.
void prepareDateEdit(QDateEdit* edit);

} // namespace kv::ui
