#pragma once
// The physical count screens (documents/StockCount.h): "معالجة كميات الجرد الفعلي" (TFStockF), the
// items one by one with their counted quantity, a count added in large and small units, cleared
// for one item or all, and the comparison report; and "بيانات الجرد لأصناف مختارة" (TStkChkF), this
// workstation's list of selected items with their counts against the books, printed.
#include "documents/StockCount.h"
#include "masters/Items.h"
#include "ui/common/Browse.h"
#include "ui/common/EntryGrid.h"
#include <QDialog>
#include <QList>

class QAction;
class QLineEdit;

namespace kv::core { struct Session; }

namespace kv::ui {

class TFStockF : public QDialog {
    Q_OBJECT
public:
    explicit TFStockF(core::Session& session, QWidget* parent = nullptr);

    bool entering() const { return entering_; }
    void startCount();  // Insert
    bool saveCount();   // F10
    void cancelCount(); // Ctrl+Q
    void clearItem();   // "حـذف الجرد"
    void clearAll();    // "تفريغ ملف الجرد"
    void findItem();    // F7, F4
    void openReport();  // "تقرير المقارنة بالجرد"
    const masters::Item* current() const;
    void reject() override;

    QLineEdit *DBEItemNo = nullptr, *DBEDescr = nullptr, *DBEOnHand = nullptr, *DBEQUnits = nullptr, *DBEUnit = nullptr,
              *DBESubUnit = nullptr, *DBEFStock = nullptr, *EdLarge = nullptr, *EdSmall = nullptr;
    QAction *SBInsert = nullptr, *SBSave = nullptr, *SBCancel = nullptr, *SBDelete = nullptr, *SBView = nullptr, *SBReport = nullptr,
            *SBClear = nullptr, *SBFirst = nullptr, *SBPrior = nullptr, *SBNext = nullptr, *SBLast = nullptr;

private:
    void reload(const QString& positionOn = {});
    void refreshCurrent();
    void showCurrent();
    void setEntering(bool on);

    core::Session& s_;
    QList<masters::Item> items_;
    bool entering_ = false;
    BrowseCursor nav_{[this] { return !entering_; }, [this] { showCurrent(); }};
};

class TStkChkF : public QDialog {
    Q_OBJECT
public:
    explicit TStkChkF(core::Session& session, QWidget* parent = nullptr);

    QLineEdit* DBEDate = nullptr;
    EntryGrid* Grid = nullptr; // ITEMNO, DESCR, UNIT, QONHND, QTYIN, QBAL
    QAction* SBPrint = nullptr;
    QAction* SBClear = nullptr;

    // Checks and writes the grid's row `row` (an unknown item: mNoItm, the row goes); false when
    // it was refused (its message shown).
    bool commitRow(int row);
    void searchItem(); // F4 into the current row's item
    void print();
    void clearList();
    void reload();

private:
    void showRow(int row, const documents::CheckedRow& r);
    core::Session& s_;
    QList<int> lnos_; // the work table's row behind each grid row, 0 for one not written yet
};

} // namespace kv::ui
