/*
 * Turns fixed-point values and dates into C-locale text, and switches date fields between the
 * shown and typed forms. formatFixed first rounds a value down to the shown decimals, then splits
 * it into a whole part and a fraction padded to the width. The date helpers read and write the two
 * formats, and the prepare functions set the direction and locale of boxes.
 */
#include "ui/common/Format.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>

namespace kv::ui {

namespace {
constexpr std::int64_t tenPow(int n)
{
    std::int64_t v = 1;
    while (n-- > 0)
        v *= 10;
    return v;
}
} // namespace

QString formatFixed(std::int64_t units, int scale, int decimals)
{
    const bool negative = units < 0;
    // Work on the magnitude as unsigned so that INT64_MIN cannot overflow.
    std::uint64_t mag = negative ? std::uint64_t(0) - std::uint64_t(units) : std::uint64_t(units);
    // Rounding happens only when the value has more decimals than are shown. For 12345 at scale 4
    // with 2 decimals, div is 100 and rest is 45; 90 < 100 gives "1.23". For -125 at scale 3, rest
    // 5 meets div 10, so 12 becomes 13 and the text is "-0.13".
    if (scale > decimals) {
        const std::uint64_t div = std::uint64_t(tenPow(scale - decimals));
        const std::uint64_t rest = mag % div;
        mag /= div;
        if (rest * 2 >= div)
            ++mag; // half away from zero
        scale = decimals;
    }
    const std::uint64_t unit = std::uint64_t(tenPow(scale));
    const std::uint64_t whole = mag / unit;
    std::uint64_t frac = mag % unit;
    // Here scale is at most decimals, so the power is never negative. For 15 at scale 1 with 4
    // decimals, whole is 1 and the fraction becomes 5000, giving "1.5000".
    frac *= std::uint64_t(tenPow(decimals - scale)); // widen to the shown decimals

    const QLocale c = QLocale::c();
    QString text = c.toString(qulonglong(whole));
    if (decimals > 0)
        text += QLatin1Char('.') + QStringLiteral("%1").arg(qulonglong(frac), decimals, 10, QLatin1Char('0'));
    // The sign is tested after rounding, so -4 at scale 3 with 2 decimals shows "0.00", not
    // "-0.00".
    if (negative && mag != 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

QString formatInteger(std::int64_t v)
{
    return QLocale::c().toString(qlonglong(v));
}

QString formatDate(const QDate& d)
{
    return d.isValid() ? QLocale::c().toString(d, QStringLiteral("yyyy/MM/dd")) : QString();
}

void showDateForMode(QLineEdit* field, bool typing)
{
    const QString t = field->text().trimmed();
    if (t.isEmpty()) return;
    // The typed form is tried first, then the shown form. A text neither reads is left as it is.
    QDate d = parseTypedDate(t);
    if (!d.isValid()) d = QLocale::c().toDate(t, QStringLiteral("yyyy/MM/dd"));
    if (d.isValid()) field->setText(typing ? formatTypedDate(d) : formatDate(d));
}

QDate parseTypedDate(const QString& text)
{
    return QLocale::c().toDate(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

QString formatTypedDate(const QDate& d)
{
    return d.isValid() ? QLocale::c().toString(d, QStringLiteral("dd/MM/yyyy")) : QString();
}

void prepareDateEdit(QDateEdit* edit)
{
    edit->setLayoutDirection(Qt::LeftToRight); // before the format, or the sections are reversed
    edit->setLocale(QLocale::c());
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit->setMinimumDate(QDate(100, 1, 1));
    edit->setCalendarPopup(false);
}

void prepareFigureEdit(QLineEdit* edit)
{
    edit->setLayoutDirection(Qt::LeftToRight);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace kv::ui
