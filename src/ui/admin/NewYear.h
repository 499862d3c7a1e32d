#pragma once
// The new-year screen "فتح سـنة ماليـة جديـدة" (admin/NewYear.h): what the operation does, the choice
// of opening quantities (the book ones by default; the counted ones name the items never
// counted), the receipts and payments still unposted (the year opens only once they are posted;
// OK offers to post them first), a progress bar, "&موافق" and "إل&غاء الأمر". OK checks first,
// posts what is unposted when the user agrees, runs the maintenance with its first three options
// fixed, asks, then opens the year; the program then works in it, and the last message says that
// the opening stock is to be posted next.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace kv::core { struct Session; }

namespace kv::ui {

class TSNewYrF : public QDialog {
    Q_OBJECT
public:
    explicit TSNewYrF(core::Session& session, QWidget* parent = nullptr);

    QRadioButton* RBCounted = nullptr; // "إعتماد كميات الجرد الفعـلي"
    QRadioButton* RBBook = nullptr;    // "إعتماد كميات نهاية الفـتـرة"
    QLabel* LblUnposted = nullptr;     // how many receipts and payments are unposted
    QTableWidget* GridUnposted = nullptr; // and which: kind, number, date, amount, account
    QProgressBar* Progress = nullptr;
    QPushButton* BBOK = nullptr;
    QPushButton* BBCancel = nullptr;

    bool run(); // true when the year was opened

private:
    void listUnposted(); // the unposted receipts and payments of the open year; hidden when none
    core::Session& s_;
};

} // namespace kv::ui
