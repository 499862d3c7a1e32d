/*
 * The command bar and state handling that every document screen shares. The constructor stores the
 * previous guard session, installs this window's session, and adds one action per command; kinds
 * that offer them also get Delete and Hold. Each command checks the workflow state, calls the
 * matching Workflow method, runs the screen's hooks in a fixed order, and ends with refresh().
 * refresh() sets each action's enabled state from flow_.buttons() and reshows the current document
 * while browsing. deleteArmed_ is the shared state for deletion: a successful View arms it (or
 * Cancel, when deleteAfterCancel() says so), and Insert, navigation and Delete disarm it.
 */
#include "ui/documents/DocumentWindow.h"

#include "ui/common/Guard.h"
#include "ui/common/MessageBox.h"
#include "ui/masters/MasterUi.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace kv::ui {

TTrnSrchF::TTrnSrchF(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TTrnSrchF"));
    setWindowTitle(QStringLiteral("   بـحــث    Search"));
    auto* l = new QVBoxLayout(this);
    EditTrNo = new QLineEdit(this);
    EditTrNo->setObjectName(QStringLiteral("EditTrNo"));
    l->addWidget(EditTrNo);
    auto* ok = new QPushButton(QStringLiteral("موافق - Ok"), this);
    ok->setObjectName(QStringLiteral("BBOk"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("إلغاء الأمر - Cancel"), this);
    cancel->setObjectName(QStringLiteral("BBCancel"));
    auto* row = new QHBoxLayout;
    row->addWidget(ok);
    row->addWidget(cancel);
    l->addLayout(row);
    // Ok closes with result 1 and Cancel with 2. viewDocument ignores the result code and reads
    // only the text.
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
}

QString TTrnSrchF::text() const { return EditTrNo->text().trimmed(); }

DocumentWindow::DocumentWindow(core::Session& session, const documents::DocumentKind& kind, QWidget* parent)
    : QDialog(parent)
    , s_(session)
    , flow_(session, kind)
{
    // The guard session in place before this window opened is stored so the destructor can restore
    // it.
    previousGuard_ = guardSession();
    setGuardSession(&s_); // a lost connection while this screen is open reopens its session
    setLayoutDirection(Qt::RightToLeft);
    setObjectName(kind.screenClass);
    body = new QVBoxLayout(this);
    bar_ = masters_ui::commandBar(this);
    using masters_ui::addCommand;
    SBExit = addCommand(bar_, QStringLiteral("خروج"), QStringLiteral("SBExit"), {}, [this] { reject(); });
    bar_->addSeparator();
    SBInsert = addCommand(bar_, QStringLiteral("جديد Ins"), QStringLiteral("SBInsert"), QKeySequence(Qt::Key_Insert),
                          [this] { insertDocument(); });
    SBPost = addCommand(bar_, QStringLiteral("حفـظ F10"), QStringLiteral("SBPost"), QKeySequence(Qt::Key_F10),
                        [this] { postDocument(); });
    SBCancel = addCommand(bar_, QStringLiteral("إلغاء Ctrl+Q"), QStringLiteral("SBCancel"),
                          QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { cancelDocument(); });
    bar_->addSeparator();
    // Navigation disarms Delete before moving, so Delete stays offered only for the document that
    // View showed.
    SBFirst = addCommand(bar_, QStringLiteral("الأول"), QStringLiteral("SBFirst"), {}, [this] { deleteArmed_ = false; flow_.first(); refresh(); });
    SBPrior = addCommand(bar_, QStringLiteral("السابق F5"), QStringLiteral("SBPrior"), QKeySequence(Qt::Key_F5),
                         [this] { deleteArmed_ = false; flow_.prior(); refresh(); });
    SBNext = addCommand(bar_, QStringLiteral("التالي F6"), QStringLiteral("SBNext"), QKeySequence(Qt::Key_F6),
                        [this] { nextDocument(); });
    SBLast = addCommand(bar_, QStringLiteral("الأخير"), QStringLiteral("SBLast"), {}, [this] { deleteArmed_ = false; flow_.last(); refresh(); });
    SBView = addCommand(bar_, QStringLiteral("بحث F7"), QStringLiteral("SBView"), QKeySequence(Qt::Key_F7),
                        [this] { viewDocument(); });
    bar_->addSeparator();
    SBPrint = addCommand(bar_, QStringLiteral("طباعة Ctrl+P"), QStringLiteral("SBPrint"), QKeySequence(Qt::CTRL | Qt::Key_P),
                         [this] { printDocument(); });
    // SBDelete and SBSusp stay null for kinds without these commands, so refresh() checks them
    // before use.
    if (kind.offersDelete())
        SBDelete = addCommand(bar_, QStringLiteral("إلغاء سند"), QStringLiteral("SBDelete"), {}, [this] { deleteDocument(); });
    if (kind.offersHold()) {
        bar_->addSeparator();
        SBSusp = addCommand(bar_, QStringLiteral("تعليق"), QStringLiteral("SBSusp"), {}, [this] { holdDocument(); });
    }
    body->addWidget(bar_);
}

void DocumentWindow::openWorkflow()
{
    flow_.open();
    setEditable(false);
    refresh();
}

void DocumentWindow::refresh()
{
    const documents::Buttons b = flow_.buttons();
    SBFirst->setEnabled(b.first);
    SBPrior->setEnabled(b.prior);
    SBNext->setEnabled(b.next);
    SBLast->setEnabled(b.last);
    SBView->setEnabled(b.view);
    SBInsert->setEnabled(b.insert);
    SBPrint->setEnabled(b.print);
    SBPost->setEnabled(b.post);
    SBCancel->setEnabled(b.cancel);
    if (SBSusp) SBSusp->setEnabled(b.hold);
    // Delete needs both the workflow's permission and an armed state.
    if (SBDelete) SBDelete->setEnabled(b.remove && deleteArmed_);
    // The document is redrawn only while browsing; in the entry state the screen's own fields hold
    // what the user is typing.
    if (flow_.state() == documents::State::Browse) showDocument(flow_.shown());
    refreshCommands();
}

void DocumentWindow::insertDocument()
{
    if (flow_.state() != documents::State::Browse) return;
    deleteArmed_ = false;
    const documents::Reply r = flow_.insert();
    if (!r.done) {
        if (!r.message.isEmpty()) showError(this, r.message);
        return;
    }
    // The buttons are updated for the entry state before the fields become writable and the
    // screen's startEntry hook runs.
    refresh();
    setEditable(true);
    startEntry();
}

void DocumentWindow::postDocument()
{
    if (flow_.state() != documents::State::Entry) return;
    // finishEdits runs first so a cell still under edit reaches the model before saveEntry checks
    // it. A refusal from either one leaves the entry open.
    if (!finishEdits() || !saveEntry()) return;
    setEditable(false);
    endEntry();
    refresh();
    afterSave();
}

void DocumentWindow::cancelDocument()
{
    if (flow_.state() != documents::State::Entry) return;
    // hasUnsavedWork() defaults to true, so the question is asked unless a screen overrides it.
    if (hasUnsavedWork() && !askYesNo(this, s_.msg.mUQuit)) return;
    flow_.cancel();
    // Receipts and payments can offer Delete for the document that Cancel returns to.
    deleteArmed_ = deleteAfterCancel();
    setEditable(false);
    endEntry();
    refresh();
}

void DocumentWindow::holdDocument()
{
    if (flow_.state() != documents::State::Entry || !finishEdits()) return;
    // The screen copies its entry inside the workflow's transaction, using the hold number the
    // workflow assigns.
    const documents::Reply r = flow_.hold([this](db::Transaction& tr, int number) { parkEntry(tr, number); });
    if (!r.done) {
        if (!r.message.isEmpty()) showError(this, r.message);
        return;
    }
    SBSusp->setText(QStringLiteral("?"));
    setEditable(false);
    endEntry();
    refresh();
}

void DocumentWindow::nextDocument()
{
    if (flow_.state() != documents::State::Browse) return;
    deleteArmed_ = false;
    // The hook runs while the old document is still shown, before the workflow moves on.
    beforeNext();
    flow_.next();
    refresh();
}

void DocumentWindow::viewDocument()
{
    if (flow_.state() != documents::State::Browse) return;
    TTrnSrchF prompt(this);
    prompt.exec();
    const QString typed = prompt.text();
    // An empty text, which includes an empty Cancel, stops the search without touching
    // deleteArmed_.
    if (typed.isEmpty()) return;
    const documents::Reply r = flow_.view(typed);
    if (!r.done && !r.message.isEmpty()) showError(this, r.message);
    // Only a successful lookup arms Delete; a failed one disarms it.
    deleteArmed_ = r.done;
    refresh();
}

// The checks of the kind, the catalogue's question, then the screen's writer voids the document in
// one transaction. Delete is offered again only after the next View.
void DocumentWindow::deleteDocument()
{
    if (flow_.state() != documents::State::Browse || !deleteArmed_) return;
    const documents::Reply check = flow_.checkRemove();
    if (!check.done) {
        if (!check.message.isEmpty()) showError(this, check.message);
        return;
    }
    // A kind with no question of its own falls back to the catalogue's mUDele.
    if (!askYesNo(this, flow_.kind().deleteQuestion.isEmpty() ? s_.msg.mUDele : flow_.kind().deleteQuestion)) return;
    const std::unique_ptr<documents::DocumentWriter> writer = voidWriter();
    // A null writer stops the delete silently, leaving deleteArmed_ unchanged.
    if (!writer) return;
    const documents::Reply r = flow_.remove(*writer);
    if (!r.done && !r.message.isEmpty()) showError(this, r.message);
    deleteArmed_ = false;
    refresh();
}

// Asked here, at the save, never when the date field is left: a question opened from a focus
// change or an editor's commit breaks the field's own handling.
bool DocumentWindow::confirmDate(const QDate& date)
{
    // No question is asked unless the date falls in the session's current year and after today. A
    // date in any other year passes at once.
    if (QString::number(date.year()) != s_.CurrYr.trimmed() || !documents::dateAfterToday(s_, date)) return true;
    if (!askYesNo(this, documents::text::askDateAfterToday())) return false;
    // The confirmed date is stored on the entry, so the save knows the user accepted it.
    flow_.entry().confirmedAfterToday = date;
    return true;
}

void DocumentWindow::printDocument()
{
    showNotAvailableYet(this, QStringLiteral("طباعة"));
}

// Exit, Escape and the window's close box: an entry with unsaved work is left only when the
// user says so; it is then rolled back.
void DocumentWindow::reject()
{
    // cancelDocument does nothing outside the entry state, so a browsing window closes at once.
    cancelDocument();
    if (flow_.state() == documents::State::Entry) return; // the user kept the entry
    QDialog::reject();
}

DocumentWindow::~DocumentWindow()
{
    // The previous guard is restored only if this window's session is still installed, so a guard
    // set later by another window is left in place.
    if (guardSession() == &s_) setGuardSession(previousGuard_);
}

} // namespace kv::ui
