#pragma once
// The report screen every catalogue entry opens (reports/Catalogue.h): the parameter box
// " بيانات التـقريـر " with the parameters the entry asks for, "&موافق" to run, the result grids
// with their totals and the row count, "عــو&دة" back to the parameters, print (straight to the
// default printer or through the print options, as the entry says), "XLS" where the entry exports.
#include "reports/Runner.h"
#include <QDialog>
#include <QHash>
#include <vector>

class QButtonGroup;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace kv::core { struct Session; }

namespace kv::ui {

class TReportF : public QDialog {
    Q_OBJECT
public:
    TReportF(core::Session& session, const reports::ReportDef& def, QWidget* parent = nullptr);

    // Parameter fields by name ("DATE1", "DATE2", "ITEMNO1", "ITEMNO2", "ACCTNO1", "MACTNO1", "SALRID").
    QLineEdit* parameter(const QString& name) const { return fields_.value(name); }
    QCheckBox* CBAll = nullptr;
    QComboBox* DBLArtNo = nullptr;
    QGroupBox* GBox1 = nullptr;
    QPushButton* BBOK = nullptr;
    QPushButton* BBLoop = nullptr;
    QPushButton* BBPrint = nullptr;
    QPushButton* BBExit = nullptr;
    QPushButton* SBExcel = nullptr; // "XLS", on the entries that export
    QPushButton* BBItmMov = nullptr; // "بيان حركة الصـنف": the selected item's movement over the period
    QPushButton* BBAcRep = nullptr;  // " كشـف حساب": the selected row's account statement
    QLabel* LblDays = nullptr;       // "مهلة السداد: " and the account's payment period
    QLabel* LblRec = nullptr;
    std::vector<QTableWidget*> grids;   // one per result grid
    std::vector<QLabel*> totals;        // under each grid
    QChartView* Chart = nullptr;        // beside the grid of the entries with a chart
    QWidget* Figures = nullptr;         // a statement's balances, an ageing: under the grids
    QString figure(const QString& caption) const; // the value shown beside a caption, "" when none
    QHash<QString, QButtonGroup*> choices;

    bool run();        // false: a parameter was refused (the message was shown)
    void back();
    void print();
    void exportXls();
    void search();     // F4 on an item, account or salesman field
    void itemMovement(); // the drill-down of the selected row's item
    void accountStatement(); // the drill-down of the selected row's account
    // An account number put into the account field from outside (a drill-down), checked as
    // leaving the field checks it, without a message.
    void setAccount(const QString& acctNo);
    const std::optional<reports::ReportResult>& result() const { return result_; }
    reports::Parameters collect() const;
    void reject() override; // not while a run is on its way
    void showSection(int section); // the grid in front, when there are several
    // Fills the parameters and runs at once, the period fixed (a drill-down from another report).
    bool runFor(const reports::Parameters& p);

private:
    void showResult();
    void setRunning(bool shown);
    void showChart(QChart* chart); // in place of the one shown (nothing without a chart view)
    QLineEdit* addField(const QString& name, const QString& caption, QWidget* beside = nullptr);
    QString nameOf(const QString& field) const;
    // The exit check of an item or account field: the name beside it (and the payment period),
    // or, for a number not on file, the message (when `tell`) and the focus back on the field.
    bool checkField(const QString& field, bool tell);

    core::Session& s_;
    const reports::ReportDef& def_;
    QHash<QString, QLineEdit*> fields_;
    QHash<QString, QLabel*> names_; // beside an item, account or salesman field
    QTabWidget* tabs_ = nullptr;
    QGridLayout* figuresGrid_ = nullptr;
    std::vector<std::pair<QLabel*, QLabel*>> figureLabels_;
    std::optional<reports::ReportResult> result_;
    bool running_ = false; // a run is on its worker thread: the screen's commands wait
};

// Opens the catalogue's report of that class name, modally, with its grid `section` in front;
// false when there is none.
bool openReport(core::Session& session, const QString& className, QWidget* parent, int section = 0);

} // namespace kv::ui
