#pragma once
// The small pieces every document screen builds its header, grid and totals from: framed
// displays, edits, figures in the screens' formats, typed numbers that refuse what is not one.
#include "core/Money.h"
#include "documents/SalesInvoice.h" // Outcome
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QWidget;

namespace kv::ui {

QString m2(const core::Money& m);        // "0.00"
QString m4(const core::Fixed<4>& m);     // "0.0000"
QString numberText(int n);               // "" for 0

// A framed, centred display for a value.
QLabel* display(QWidget* parent, const QString& name, int minWidth = 90);
// A line edit with a maximum length (0 none) and width (0 none).
QLineEdit* edit(QWidget* parent, const QString& name, int maxLength, int maxWidth = 0);

// A typed number: empty is 0; text that is not a number is refused (nullopt), never read as 0.
template <class F>
std::optional<F> parsed(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return F();
    return F::parse(t);
}

// A rule's message, as an error, a warning or a notice by its severity (nothing when empty).
void showOutcome(QWidget* parent, const documents::Outcome& o);

} // namespace kv::ui
