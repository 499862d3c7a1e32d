#pragma once
// Printing from the accounting screens: the "طباعة على" choice of form on the receipt and
// payment screens, and the notice's print, which goes straight to the default printer.
#include "tools/Page.h"
#include <QString>

class QComboBox;
class QWidget;

namespace kv::ui {

// The forms of "طباعة على" (pre-printed, blank, plain A4), starting on `index` (the session's
// mRVPFrm or mPVPFrm, kept in the last-user file); a choice is written back at once.
QComboBox* voucherFormChoice(QWidget* parent, QString& index);

// Sends `doc` to the default printer (printAtOnce: the preview where there is no printer); an
// error is shown. False when nothing was printed.
bool printOnDefaultPrinter(QWidget* parent, const tools::Document& doc);

} // namespace kv::ui
