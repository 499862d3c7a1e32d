#pragma once
// The new-year screen "فتح سـنة ماليـة جديـدة" (admin/NewYear.h): what the operation does, the choice
// of opening quantities (the book ones by default; the counted ones name the items never
// counted), a progress bar, "&موافق" and "إل&غاء الأمر". OK checks first, runs the maintenance with
// its first three options fixed, asks, then opens the year; the program then works in it.
#include <QDialog>

class QProgressBar;
class QPushButton;
class QRadioButton;

namespace kv::core { struct Session; }

namespace kv::ui {

class TSNewYrF : public QDialog {
    Q_OBJECT
public:
    explicit TSNewYrF(core::Session& session, QWidget* parent = nullptr);

    QRadioButton* RBCounted = nullptr; // "إعتماد كميات الجرد الفعـلي"
    QRadioButton* RBBook = nullptr;    // "إعتماد كميات نهاية الفـتـرة"
    QProgressBar* Progress = nullptr;
    QPushButton* BBOK = nullptr;
    QPushButton* BBCancel = nullptr;

    bool run(); // true when the year was opened

private:
    core::Session& s_;
};

} // namespace kv::ui
