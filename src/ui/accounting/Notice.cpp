/*
 * Runs the notice screen, on which one account is charged or credited with a debit amount, a
 * credit amount and a description. It works through the DocumentWindow overrides. shown_ holds the
 * notice loaded for browsing and entry_ holds the NoticeEntry being typed. startEntry creates
 * entry_, the field handlers pass typed values through it, saveEntry checks them and saves through
 * a NoticeWriter and flow_.save, and endEntry drops entry_. A local event filter makes Ctrl+C
 * reach the Cancel command instead of copying text while Cancel is enabled.
 */
#include "ui/accounting/Notice.h"

#include "accounting/VoucherPrint.h"
#include "core/Session.h"
#include "db/Connection.h"
#include "documents/DocumentKind.h"
#include "masters/Accounts.h"
#include "ui/common/EnterMovesNext.h"
#include "ui/common/Format.h"
#include "ui/common/MessageBox.h"
#include "ui/accounting/VoucherPrinting.h"
#include "ui/tools/Printing.h"
#include "ui/documents/DocumentFields.h"
#include "ui/masters/MasterUi.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace kv::ui {

using accounting::Notice;
using core::Money;
using documents::Outcome;

namespace {

// Ctrl+C is this screen's Cancel: while an entry can be cancelled the key goes to the command,
// not to the edit in focus (which would take it as Copy).
class CancelKeyFirst : public QObject {
public:
    CancelKeyFirst(QAction* cancel, QObject* parent) : QObject(parent), cancel_(cancel) {}

protected:
    // Accepting ShortcutOverride would let the focused edit keep Ctrl+C as Copy. Ignoring it and
    // returning true keeps the event from the edit, so the Cancel shortcut fires. When Cancel is
    // disabled, the edit gets Copy as usual.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::ShortcutOverride && cancel_->isEnabled() &&
            static_cast<QKeyEvent*>(e)->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_C)) {
            e->ignore(); // not taken by the edit: the shortcut runs
            return true;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    QAction* cancel_;
};

// Gives the bar command a caption, a tooltip with the same text, and the key.
void setCommandKey(QAction* command, const QString& caption, const QKeySequence& key)
{
    command->setText(caption);
    command->setToolTip(caption);
    command->setShortcut(key);
}

} // namespace

// Builds every field and the shortcuts first, then calls openWorkflow as the last step of setup.
TNoticeF::TNoticeF(core::Session& session, QWidget* parent) : DocumentWindow(session, documents::noticeKind(), parent)
{
    setWindowTitle(QStringLiteral("إشعارات الـقـيــــود"));
    auto* g = new QGridLayout;
    const auto caption = [this](const char* t) { return new QLabel(QString::fromUtf8(t), this); };
    DBENoteNo = edit(this, QStringLiteral("DBENoteNo"), 9, 130);
    DBEDate = new QDateEdit(this);
    DBEDate->setObjectName(QStringLiteral("DBEDate"));
    prepareDateEdit(DBEDate);
    DBEAcctNo = edit(this, QStringLiteral("DBEAcctNo"), 9, 130);
    LblAcctName = display(this, QStringLiteral("LblAcctName"), 260);
    DBEDr = edit(this, QStringLiteral("DBEDr"), 16, 160);
    DBECr = edit(this, QStringLiteral("DBECr"), 16, 160);
    for (QLineEdit* f : {DBEDr, DBECr}) prepareFigureEdit(f);
    DBEDescr = edit(this, QStringLiteral("DBEDescr"), 40);
    LblUser = display(this, QStringLiteral("LblUser"), 120);
    LblOpening = new QLabel(this);
    LblOpening->setObjectName(QStringLiteral("LblOpening"));
    LblOpening->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; }"));

    g->setColumnStretch(2, 1);
    int row = 0;
    // Each line has a caption in column 0 and its field in column 1, with an optional widget in
    // column 2. Column 2 is the one that stretches.
    const auto line = [&](const char* text, QWidget* field, QWidget* beside = nullptr) {
        g->addWidget(caption(text), row, 0);
        g->addWidget(field, row, 1);
        if (beside) g->addWidget(beside, row, 2, Qt::AlignLeft); // beside its field, right to left
        ++row;
    };
    line("رقـــم الإشـعار", DBENoteNo, LblOpening);
    line("الــتـــــــاريـــخ", DBEDate);
    line("رقـم الحساب", DBEAcctNo, LblAcctName);
    line("مـبــلـغ مــديــن", DBEDr);
    line("مـبــلـغ دائـــــن", DBECr);
    g->addWidget(caption("الــبـــيــــــــــان"), row, 0);
    // The description spans columns 1 and 2 and gets the width of the field and its side label.
    g->addWidget(DBEDescr, row++, 1, 1, 2);
    line("إعداد", LblUser);
    body->addLayout(g);
    body->addStretch(1);

    // The account is checked when focus leaves its field, not on each key.
    masters_ui::onLeave(DBEAcctNo, [this] { accountEntered(); });
    addShortcuts(this, s_, {{QKeySequence(Qt::Key_F4), [this] { search(); }}});
    // This screen's own keys: F5 the next notice, F6 the previous one, Ctrl+C Cancel.
    setCommandKey(SBPrior, QStringLiteral("السابق F6"), QKeySequence(Qt::Key_F6));
    setCommandKey(SBNext, QStringLiteral("التالي F5"), QKeySequence(Qt::Key_F5));
    setCommandKey(SBCancel, QStringLiteral("إلغاء Ctrl+C"), QKeySequence(Qt::CTRL | Qt::Key_C));
    auto* cancelKey = new CancelKeyFirst(SBCancel, this);
    // Filters only the edits and spin boxes, the date edit among them, that exist at this point. A
    // widget added later does not get the Ctrl+C redirection.
    for (QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w)) w->installEventFilter(cancelKey);
    EnterMovesNext::install(this);
    resize(760, 420);
    openWorkflow();
}

TNoticeF::~TNoticeF() = default;

// The notice form goes straight to the default printer, without the print options.
void TNoticeF::printDocument()
{
    // Prints only while browsing, and only a saved notice (number above 0) that loadPrintedNotice
    // can find. In any other case the no-data warning is shown.
    if (flow_.state() != documents::State::Browse) return;
    const auto n = shown_ && shown_->NOTENO > 0 ? accounting::loadPrintedNotice(s_, shown_->NOTENO) : std::nullopt;
    if (!n) {
        showWarning(this, s_.msg.mNoDta);
        return;
    }
    printOnDefaultPrinter(this, accounting::layoutNotice(s_, *n));
}

void TNoticeF::setEditable(bool editable)
{
    // Number and date are editable only when both the caller and the workflow's buttons allow it.
    // The other fields follow `editable` alone.
    const documents::Buttons b = flow_.buttons();
    DBENoteNo->setReadOnly(!(editable && b.numberEditable));
    DBEDate->setReadOnly(!(editable && b.dateEditable));
    for (QLineEdit* e : {DBEAcctNo, DBEDr, DBECr, DBEDescr}) e->setReadOnly(!editable);
}

void TNoticeF::showNotice(const Notice& n)
{
    DBENoteNo->setText(numberText(n.NOTENO));
    // An invalid date, as in an empty Notice, shows today instead.
    DBEDate->setDate(n.TRDATE.isValid() ? n.TRDATE : QDate::currentDate());
    DBEAcctNo->setText(n.ACCTNO);
    const auto a = n.ACCTNO.isEmpty() ? std::nullopt : masters::AccountRepository(s_).find(n.ACCTNO);
    LblAcctName->setText(a ? a->ACCTNAME : QString());
    // Amounts are shown only for a numbered notice, so an empty form shows blanks rather than
    // 0.00.
    DBEDr->setText(n.NOTENO > 0 ? m2(n.DR) : QString());
    DBECr->setText(n.NOTENO > 0 ? m2(n.CR) : QString());
    DBEDescr->setText(n.DESCR);
    LblUser->setText(n.USERID);
    LblOpening->setText(n.OBAL == 1 ? QStringLiteral("رصيد افتتاحي") : QString());
}

void TNoticeF::showDocument(int number)
{
    // Clearing first means a number of 0 or less, or one that loadNotice does not return, shows an
    // empty form.
    shown_.reset();
    if (number > 0) {
        db::Transaction tr(*s_.MainDB);
        shown_ = accounting::loadNotice(tr, number);
    }
    showNotice(shown_ ? *shown_ : Notice{});
}

void TNoticeF::startEntry()
{
    entry_ = std::make_unique<accounting::NoticeEntry>(s_);
    shown_.reset();
    entry_->notice.NOTENO = flow_.entry().number;
    entry_->notice.TRDATE = flow_.entry().date;
    showNotice(entry_->notice);
    // The number taken from the flow can be above 0, in which case showNotice writes 0.00 amounts.
    // Clearing the fields leaves them blank for typing.
    DBEDr->clear();
    DBECr->clear();
    setEditable(true);
    (DBENoteNo->isReadOnly() ? DBEAcctNo : DBENoteNo)->setFocus();
}

void TNoticeF::endEntry() { entry_.reset(); }

void TNoticeF::accountEntered()
{
    // Does nothing outside an entry, on a read-only field, or when the field is blank. A refused
    // account shows its outcome and takes focus back to the field.
    if (!entry_ || DBEAcctNo->isReadOnly()) return;
    const QString typed = DBEAcctNo->text().trimmed();
    if (typed.isEmpty()) return;
    const Outcome o = entry_->selectAccount(typed);
    if (!o.ok) {
        showOutcome(this, o);
        DBEAcctNo->setFocus();
        return;
    }
    // Looks up the name of the account the entry now holds, not the raw typed text.
    const auto a = masters::AccountRepository(s_).find(entry_->notice.ACCTNO);
    LblAcctName->setText(a ? a->ACCTNAME : QString());
}

void TNoticeF::search()
{
    // F4 searches only during an entry and only from the account field. The chosen account is then
    // checked as if it had been typed.
    if (!entry_ || !DBEAcctNo->hasFocus()) return;
    const auto acct = searchAccount(s_, this);
    if (!acct) return;
    DBEAcctNo->setText(*acct);
    accountEntered();
}

void TNoticeF::focusField(const QString& field)
{
    // Turns a field name from an outcome into a focus. An unknown or empty name goes to the debit
    // field, and NOTENO goes to the account when the number is read-only.
    if (field == QLatin1String("NOTENO")) (DBENoteNo->isReadOnly() ? DBEAcctNo : DBENoteNo)->setFocus();
    else if (field == QLatin1String("TRDATE")) DBEDate->setFocus();
    else if (field == QLatin1String("ACCTNO")) DBEAcctNo->setFocus();
    else DBEDr->setFocus();
}

bool TNoticeF::hasUnsavedWork() const
{
    // Only an account or an amount counts as unsaved work. A description or a date typed alone
    // does not.
    return entry_ && (!DBEAcctNo->text().trimmed().isEmpty() || !DBEDr->text().trimmed().isEmpty() ||
                      !DBECr->text().trimmed().isEmpty());
}

bool TNoticeF::saveEntry()
{
    Notice& n = entry_->notice;
    n.NOTENO = DBENoteNo->text().trimmed().toInt();
    n.TRDATE = DBEDate->date();
    n.ACCTNO = DBEAcctNo->text().trimmed();
    n.DESCR = DBEDescr->text();
    // A debit or credit that typedMoney rejects stops the save before any check runs.
    const auto dr = typedMoney(this, DBEDr);
    if (!dr) return false;
    const auto cr = typedMoney(this, DBECr);
    if (!cr) return false;
    n.DR = *dr;
    n.CR = *cr;
    const Outcome c = entry_->checkSave();
    if (!c.ok) {
        showOutcome(this, c);
        focusField(c.field);
        return false;
    }
    // The save's own date checks (the open year, not before the latest document date unless the
    // date may be edited) before its question, not after the user said yes.
    if (const documents::Reply date = documents::checkDocumentDate(s_, flow_.kind(), n.TRDATE, true); !date.done) {
        showError(this, date.message);
        focusField(date.field);
        return false;
    }
    // The order is entry checks, then date rules, then date confirmation, then the yes/no
    // question. A refusal at any step leaves the entry open for correction.
    if (!confirmDate(n.TRDATE)) return false;
    if (!askYesNo(this, s_.msg.mUSave)) return false;
    // The flow's entry takes the number and date typed here before flow_.save runs.
    flow_.entry().number = n.NOTENO;
    flow_.entry().date = n.TRDATE;
    accounting::NoticeWriter writer(s_, *entry_);
    const documents::SaveResult r = flow_.save(writer);
    if (!r.ok()) {
        if (!r.message.isEmpty()) showError(this, r.message);
        // A failure with no field named takes focus to the number.
        focusField(r.field.isEmpty() ? QStringLiteral("NOTENO") : r.field);
        return false;
    }
    return true;
}

void TNoticeF::afterSave()
{
    armDelete(); // a notice typed wrongly is deleted and typed again
    refresh();
}

// The writer is built from the session alone, with no entry.
std::unique_ptr<documents::DocumentWriter> TNoticeF::voidWriter() { return std::make_unique<accounting::NoticeWriter>(s_); }

} // namespace kv::ui
