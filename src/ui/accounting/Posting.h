#pragma once
// Posting receipts or payments to the general journal: the posting screen (TRVToAcF for receipts,
// TPVToAcF for payments) lists a day's vouchers and what posting them writes; the posting dialog
// TLedPostF shows the journal voucher, takes an automatic or a typed number and posts; the journal
// voucher viewer TLedgerF shows a posted voucher, marks lines out of a salesman's collection,
// exports it, and deletes it, which takes the posting back. All through accounting/Posting.h.
#include "accounting/Posting.h"
#include "core/Session.h"
#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace kv::ui {

class TLedPostF : public QDialog {
    Q_OBJECT
public:
    // The journal voucher of the listed day; the lines the posting leaves out go when it shows.
    TLedPostF(core::Session& s, const accounting::DayListing& day, QWidget* parent = nullptr);

    QLabel* LblDate = nullptr;
    QLineEdit* EditTrNo = nullptr;
    QRadioButton* RBAuto = nullptr;     // "تـلـقــائي"
    QRadioButton* RBOptional = nullptr; // "إخـتيـاري"
    QLabel* LblDr = nullptr;
    QLabel* LblCr = nullptr;
    QLabel* LblAcctName = nullptr;
    QTableWidget* Grid = nullptr;
    QPushButton* BBPost = nullptr;      // "ترحـيـل"

    // After an accepted dialog: what the posting did (relist: the day changed meanwhile).
    const accounting::PostResult& result() const { return result_; }
    void post();
    // Takes the bad lines out of the voucher shown, each after its message, with the rest of
    // their receipt or payment. Once: when the dialog shows, or at the post if it has not shown.
    void leaveOutBadLines();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showLines();
    void showProposedNumber(); // the number an automatic post takes
    core::Session& s_;
    accounting::DayListing day_;
    QList<int> rows_; // the line of day_.lines on each row of the grid
    bool screened_ = false;
    accounting::PostResult result_;
};

class TPostingF : public QDialog {
    Q_OBJECT
public:
    TPostingF(core::Session& s, accounting::PostingKind kind, QWidget* parent = nullptr);

    QDateEdit* DBEDate = nullptr;
    QPushButton* BtnOldest = nullptr;
    QPushButton* BtnList = nullptr;   // "موافق"
    QPushButton* BtnPost = nullptr;   // "ترحيل القيد"
    QPushButton* BtnUnpost = nullptr; // "تراجع عن الترحيل"
    QPushButton* BtnBack = nullptr;   // "عودة"
    QTableWidget* Grid = nullptr;
    QLabel* LblTotal = nullptr;
    QLabel* LblCount = nullptr;

    const accounting::DayListing& listing() const { return day_; }

    void findOldest();
    void listDay();
    void post();
    void unpost();
    void back();

private:
    void showListing();
    core::Session& s_;
    accounting::PostingKind kind_;
    accounting::DayListing day_;
    bool listed_ = false;
};

class TLedgerF : public QDialog {
    Q_OBJECT
public:
    // The viewer of journal voucher `number`.
    TLedgerF(core::Session& s, int number, QWidget* parent = nullptr);

    QLabel* LblTrNo = nullptr;
    QLabel* LblDate = nullptr;
    QLabel* LblDr = nullptr;
    QLabel* LblCr = nullptr;
    QTableWidget* Grid = nullptr;
    QLabel* LblAcctName = nullptr;
    QLabel* LblSalName = nullptr;
    QCheckBox* CBCollection = nullptr;
    QPushButton* BtnCollection = nullptr; // "التحـصــيـــل"
    QLabel* LblUser = nullptr;
    QPushButton* BtnDelete = nullptr;
    QPushButton* BtnXls = nullptr;
    QPushButton* BtnPrint = nullptr; // the voucher as a printed list of its lines

    // True once the voucher was deleted (its posting taken back).
    bool deleted() const { return deleted_; }

    void removeVoucher();
    void toggleCollection();
    void exportXls();
    void printVoucher();

private:
    void load();
    void showCurrentLine();
    core::Session& s_;
    int number_;
    QList<accounting::JournalLine> lines_;
    bool deleted_ = false;
};

} // namespace kv::ui
