#pragma once
// The look shared by every screen: right-to-left layout and an Arabic screen font.
#include <QFont>

class QApplication;
class QBoxLayout;
class QDialog;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kv::ui {

// Application name and title, right-to-left layout and the screen font for the whole program.
void applyApplicationLook(QApplication& app);

// The screen font: Noto Sans Arabic at the given point size (fontconfig substitutes
// DejaVu Sans when the Noto font is not installed).
QFont screenFont(qreal pointSize = 10);
// A bolder, larger variant of the screen font for titles and banners.
QFont titleFont(qreal pointSize, int weight = QFont::Bold);

// A password box: dots, typed left to right.
QLineEdit* passwordBox(QWidget* parent);
// The OK / Cancel row of a login dialog, added to `layout`: OK is the default button and Cancel
// rejects. Enter moves between the boxes, and in `password` it presses OK. Returns OK, for the
// dialog's own check.
QPushButton* addLoginButtons(QDialog* dialog, QBoxLayout* layout, QLineEdit* password);

} // namespace kv::ui
