#pragma once
// The round trip of a print command: the print options dialog, then the preview window or the
// printer.
//
//   kv::tools::Document doc = kv::tools::layoutList(report);
//   kv::ui::printOrPreview(this, doc);            // uses TPrintOptF::shared()
//   kv::ui::printAtOnce(this, doc);               // the default printer, the options only without one
//
// Printing errors are shown in an error box.
#include "tools/Page.h"
#include "ui/tools/PrintOpt.h"
#include <QString>
#include <functional>

class QWidget;

namespace kv::ui {

// Shows the print options; previews or prints `doc` (copies from the dialog). False when
// cancelled or when printing failed.
bool printOrPreview(QWidget* parent, const tools::Document& doc, TPrintOptF* options = nullptr);

// The prints that go straight to the default printer without the print options: `doc` is
// printed at once; where the workstation has no printer, the print options come up with the
// preview (and its PDF) chosen, as for every other print. False when nothing was printed or
// previewed, or printing failed (its error shown).
bool printAtOnce(QWidget* parent, const tools::Document& doc, TPrintOptF* options = nullptr);

// Prints `doc` on the printer named (the system's default printer when the name is not found
// among the installed printers), `copies` times. Error text or empty; without any printer
// text::noPrinter().
QString printOn(const tools::Document& doc, const QString& printerName, int copies = 1);

// Where printOn sends its pages instead of a printer, while set (a test's stand-in for a print
// queue); an empty function restores the printers.
using PrintDevice = std::function<QString(const tools::Document& doc, const QString& printerName, int copies)>;
void setPrintDevice(PrintDevice device);

namespace text {
inline QString noPrinter() { return QStringLiteral("لا توجد طابعة متاحة"); }
} // namespace text

} // namespace kv::ui
