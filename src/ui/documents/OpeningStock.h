#pragma once
// The opening-stock screen "معالجـة الأرصـدة الافـتـتـاحيـة" (documents/OpeningStock.h): a card of one
// item's opening row (insert, edit, delete, navigation, F7 to find an item's row, F3 the item
// file), the transfer from the previous year, the post as purchase invoice 1 and the un-post;
// and a list page of the rows, for every item or one item group, with their value and the
// grand total, printed and exported. No right is tested here (the main window's command tests T09).
#include "documents/OpeningStock.h"
#include "ui/common/Browse.h"
#include "tools/Table.h"
#include "ui/masters/MasterUi.h"
#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace kv::core { struct Session; }

namespace kv::ui {

class TOpenStkF : public QDialog {
    Q_OBJECT
public:
    explicit TOpenStkF(core::Session& session, QWidget* parent = nullptr);

    using Mode = masters_ui::CardMode;
    Mode mode() const { return mode_; }
    const documents::OpeningRow* current() const;

    void insertRow();
    void editRow();
    bool saveRow();
    void cancelEdit();
    void deleteRow();
    void findItem();     // F7
    void searchItem();   // F4 in the item number
    void openItems();    // F3
    bool transfer();     // "نقل الأرصدة من سنة سابقة"
    bool post();         // "ترحيل إلى سند توريد رقم 1"
    bool unpost();       // "تراجع عن الترحيل"
    void printList();
    void exportList();
    void reject() override;

    QLineEdit *DBEBalDate = nullptr, *DBEItemNo = nullptr, *DBEDescr = nullptr, *DBEUnit = nullptr, *DBESubUnit = nullptr,
              *DBEQUnits = nullptr, *DBEUPrice = nullptr, *DBEUCost = nullptr, *DBEQtyIn = nullptr, *DBEQtyIn2 = nullptr;
    QAction *SBInsert = nullptr, *SBDelete = nullptr, *SBEdit = nullptr, *SBSave = nullptr, *SBCancel = nullptr,
            *SBFirst = nullptr, *SBPrior = nullptr, *SBNext = nullptr, *SBLast = nullptr, *SBView = nullptr, *SBItems = nullptr,
            *SBTransfer = nullptr, *SBPost = nullptr, *SBUnpost = nullptr;
    QTabWidget* pages = nullptr;
    QRadioButton *RBAll = nullptr, *RBGroup = nullptr;
    QComboBox* DBLArtNo = nullptr;
    QTableView* DBGList = nullptr;
    QLabel *LblDate = nullptr, *LblTotal = nullptr;

private:
    void reload(const QString& positionOn = {});
    void reloadList();
    void showCurrent();
    void setMode(Mode m);
    void itemLeft();
    tools::Table listTable() const;

    core::Session& s_;
    std::vector<documents::OpeningRow> rows_, listRows_;
    Mode mode_ = Mode::Browse;
    BrowseCursor nav_{[this] { return mode_ == Mode::Browse; }, [this] { showCurrent(); }};
    QString original_;
    masters_ui::TextTableModel* listModel_ = nullptr;
    QStringList groups_; // ARTNO behind the drop-down's rows
};

} // namespace kv::ui
