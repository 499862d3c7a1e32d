#pragma once
// The window every document screen shares: the command bar (insert, save, cancel, first, prior,
// next, last, the number prompt, print, exit) driven by the entry workflow, and the number
// prompt dialog TTrnSrchF. A screen derives from DocumentWindow and fills in the hooks.
#include "core/Session.h"
#include "documents/Workflow.h"
#include <QDialog>
#include <memory>

class QAction;
class QLineEdit;
class QToolBar;
class QVBoxLayout;

namespace kv::db { class Transaction; }

namespace kv::ui {

// One-value question: caption "   بـحــث    Search" (callers replace it), the edit EditTrNo,
// "موافق - Ok" and "إلغاء الأمر - Cancel". The caller reads text() whichever button closed it.
class TTrnSrchF : public QDialog {
    Q_OBJECT
public:
    explicit TTrnSrchF(QWidget* parent = nullptr);
    QString text() const;
    QLineEdit* EditTrNo = nullptr;
};

class DocumentWindow : public QDialog {
    Q_OBJECT
public:
    DocumentWindow(core::Session& session, const documents::DocumentKind& kind, QWidget* parent = nullptr);
    ~DocumentWindow() override;

    documents::Workflow& workflow() { return flow_; }

    QAction* SBInsert = nullptr;
    QAction* SBPost = nullptr;
    QAction* SBCancel = nullptr;
    QAction* SBFirst = nullptr;
    QAction* SBPrior = nullptr;
    QAction* SBNext = nullptr;
    QAction* SBLast = nullptr;
    QAction* SBView = nullptr;
    QAction* SBPrint = nullptr;
    QAction* SBSusp = nullptr;   // hold (kinds with the Hold command only)
    QAction* SBDelete = nullptr; // delete (kinds that offer it); enabled once View has shown a document
    QAction* SBExit = nullptr;

    void insertDocument();
    void postDocument();
    void cancelDocument();
    void viewDocument();
    void holdDocument();
    void nextDocument();
    void deleteDocument();

protected:
    // Opens the workflow and shows its document; call at the end of the screen's constructor.
    void openWorkflow();
    // Hooks.
    virtual void showDocument(int number) = 0;   // browse state: the saved document (0: none)
    virtual void startEntry() = 0;               // after Insert
    virtual bool finishEdits() { return true; }  // takes a cell still under edit; false: refused
    virtual bool saveEntry() = 0;                // the screen's checks, the question, the save
    virtual bool hasUnsavedWork() const { return true; } // entry state: something typed would be lost
    virtual void endEntry() {}                   // after a save, cancel or hold, before the reshow
    virtual void afterSave() {}                  // browse state on the saved document
    virtual void parkEntry(db::Transaction&, int /*holdNumber*/) {} // hold: copy the entry into the hold tables
    virtual void beforeNext() {}                 // Next, before it moves (browse state)
    virtual void printDocument();
    // Delete, after the checks and the question (the kind's, else mUDele): the writer that voids the shown document
    // (a screen may ask more first); null stops the delete.
    virtual std::unique_ptr<documents::DocumentWriter> voidWriter() { return nullptr; }
    // The screen's own commands, after the cycle's buttons were set.
    virtual void refreshCommands() {}
    // Delete is offered for the document Cancel goes back to (receipts, payments).
    virtual bool deleteAfterCancel() const { return false; }
    // Delete is offered for the document the number prompt (or another search) showed.
    void armDelete() { deleteArmed_ = true; }
    // saveEntry(), after the screen's checks and before the save question: a date after today is
    // saved only when the user says so (documents::text::askDateAfterToday()). False: the user did
    // not, and the entry stays.
    bool confirmDate(const QDate& date);
    virtual void setEditable(bool editable) = 0; // header and grid writable in the entry state

    // Buttons from the workflow, then the shown document.
    void refresh();
    void reject() override;

    core::Session& s_;
    documents::Workflow flow_;
    QVBoxLayout* body = nullptr; // the screen's fields go below the command bar
    QToolBar* bar_ = nullptr;

private:
    core::Session* previousGuard_ = nullptr;
    bool deleteArmed_ = false;
};

} // namespace kv::ui
