/*
 * The receipt voucher window: it lays out the fields in a grid, shows a loaded Receipt while
 * browsing, and during entry keeps an accounting::ReceiptEntry that each field's leave handler
 * updates. The DocumentWindow workflow drives it through the overrides: showDocument loads and
 * shows a number, startEntry builds a fresh entry from the workflow's number and date, saveEntry
 * reads the fields back, checks, confirms and saves through a ReceiptWriter, and endEntry drops
 * the entry. Every handler returns at once when no entry is open or its field is read-only, so
 * browsing never changes the model. The tool bar's posting and report commands act only while
 * browsing.
 */
#include "ui/accounting/Recpt.h"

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
#include "ui/accounting/Posting.h"
#include "ui/reports/Report.h"
#include "ui/common/Browse.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace kv::ui {

using core::Money;
using accounting::Receipt;
using documents::Outcome;

TRecptF::TRecptF(core::Session& session, QWidget* parent) : DocumentWindow(session, documents::receiptKind(), parent)
{
    setWindowTitle(QStringLiteral("سـندات القـبـض"));
    auto* g = new QGridLayout;
    const auto caption = [this](const char* t) { return new QLabel(QString::fromUtf8(t), this); };
    DBERvNo = edit(this, QStringLiteral("DBERvNo"), 9, 130);
    DBEDate = new QDateEdit(this);
    DBEDate->setObjectName(QStringLiteral("DBEDate"));
    prepareDateEdit(DBEDate);
    DBEAcctNo = edit(this, QStringLiteral("DBEAcctNo"), 9, 130);
    LblAcctName = display(this, QStringLiteral("LblAcctName"), 260);
    DBECr = edit(this, QStringLiteral("DBECr"), 16, 160);
    prepareFigureEdit(DBECr);
    DBCTirms = new QComboBox(this);
    DBCTirms->setObjectName(QStringLiteral("DBCTirms"));
    DBCTirms->addItems(accounting::receiptMethods());
    DBEChkNo = edit(this, QStringLiteral("DBEChkNo"), 10, 130);
    DBEChkBank = edit(this, QStringLiteral("DBEChkBank"), 20, 200);
    DBEChkDate = edit(this, QStringLiteral("DBEChkDate"), 10, 130);
    DBEChkDate->setPlaceholderText(QStringLiteral("yyyy/mm/dd"));
    DBEDescr = edit(this, QStringLiteral("DBEDescr"), 75);
    DBEDesc2 = edit(this, QStringLiteral("DBEDesc2"), 75);
    DBEAcctNo2 = edit(this, QStringLiteral("DBEAcctNo2"), 9, 130);
    LblAcctNam2 = display(this, QStringLiteral("LblAcctNam2"), 260);
    LblSalrId = display(this, QStringLiteral("LblSalrId"), 40);
    DBECentNo = edit(this, QStringLiteral("DBECentNo"), 4, 80);
    LblCentName = display(this, QStringLiteral("LblCentName"), 200);
    LblUser = display(this, QStringLiteral("LblUser"), 120);
    LblPosted = display(this, QStringLiteral("LblPosted"), 80);

    // Two or three fields to a row where they belong together, so that the screen fits a small one.
    g->setColumnStretch(5, 1);
    int row = 0;
    // Puts a caption in `column` and its field in the next column, spanning `span`, all on the
    // current `row`; callers advance `row` themselves, so two or three calls share a row, e.g.
    // cheque number at 0, bank at 2 and cheque date at 4 fill columns 0 to 5 of one row.
    const auto at = [&](const char* text, QWidget* field, int column, int span = 1) {
        g->addWidget(caption(text), row, column);
        g->addWidget(field, row, column + 1, 1, span, Qt::AlignLeft); // beside its caption, right to left
    };
    at("رقـــم الـســـنـد", DBERvNo, 0);
    at("الــتـــــــاريـــخ", DBEDate, 2);
    ++row;
    at("رقـم الـحـسـاب", DBEAcctNo, 0);
    // The account name shares the payer's row in columns 2 to 4, and the row++ here moves the
    // amount onto a new row.
    g->addWidget(LblAcctName, row++, 2, 1, 3, Qt::AlignLeft);
    at("المبلغ  المسـتلم", DBECr, 0);
    at("طريقة الدفع", DBCTirms, 2);
    ++row;
    at("رقــم الـشــيـــك", DBEChkNo, 0);
    at("البـنـك", DBEChkBank, 2);
    at("تاريخ الـشــيــك", DBEChkDate, 4);
    ++row;
    g->addWidget(caption("بـيـان الــدائـــن"), row, 0);
    g->addWidget(DBEDescr, row++, 1, 1, 5);
    g->addWidget(caption("بـيـان الـمـديــن"), row, 0);
    g->addWidget(DBEDesc2, row++, 1, 1, 5);
    at("الحساب المديـن", DBEAcctNo2, 0);
    g->addWidget(LblAcctNam2, row++, 2, 1, 3, Qt::AlignLeft);
    at("رقــم المـنـدوب", LblSalrId, 0);
    at("مركـز التكلفـة", DBECentNo, 2);
    g->addWidget(LblCentName, row++, 4, 1, 2, Qt::AlignLeft);
    at("المسـتخـدم", LblUser, 0);
    at("قيد الترحيل", LblPosted, 2);
    // The choice is bound by reference to s_.mRVPFrm, so picking a form writes straight into the
    // session.
    CBPrintOn = voucherFormChoice(this, s_.mRVPFrm);
    at("طباعة على", CBPrintOn, 4);
    ++row;
    body->addLayout(g);
    body->addStretch(1);

    // Each lookup and check runs when its field is left, not on every keystroke.
    masters_ui::onLeave(DBEAcctNo, [this] { payerEntered(); });
    masters_ui::onLeave(DBEAcctNo2, [this] { receiverEntered(); });
    masters_ui::onLeave(DBEDescr, [this] { descriptionEntered(); });
    masters_ui::onLeave(DBECentNo, [this] { costCentreEntered(); });
    connect(DBCTirms, &QComboBox::currentIndexChanged, this, [this] { methodChosen(); });
    addShortcuts(this, s_, {{QKeySequence(Qt::Key_F4), [this] { search(); }}});
    // The day's receipts to the general journal.
    SBLedger = addCommand(bar_, QStringLiteral("ترحيل"), QStringLiteral("SBLedger"), {}, [this] {
        // Outside browsing, or without right T15, the command does nothing and shows nothing.
        if (flow_.state() != documents::State::Browse || !s_.allowed(core::Right::T15)) return;
        TPostingF posting(s_, accounting::PostingKind::Receipts, this);
        posting.exec();
        // Refreshes after the posting screen closes so the shown receipt picks up a posting
        // voucher written meanwhile.
        refresh();
    });
    // "تقرير": the financial vouchers report, on this kind's grid.
    SBReport = addCommand(bar_, QStringLiteral("تقرير"), QStringLiteral("SBReport"), {}, [this] {
        if (flow_.state() == documents::State::Browse) openReport(s_, QStringLiteral("TVListF"), this, 0);
    });
    EnterMovesNext::install(this);
    resize(820, 480);
    openWorkflow();
}

TRecptF::~TRecptF() = default;

void TRecptF::printDocument()
{
    if (flow_.state() != documents::State::Browse) return;
    // A form with no number (RVNO 0) is not looked up; no shown receipt and a failed load both end
    // in the no-data warning.
    const auto r = shown_ && shown_->RVNO > 0 ? accounting::loadPrintedReceipt(s_, shown_->RVNO) : std::nullopt;
    if (!r) {
        showWarning(this, s_.msg.mNoDta);
        return;
    }
    printOrPreview(this, accounting::layoutReceipt(s_, *r, accounting::voucherFormAt(s_.mRVPFrm)));
}

QString TRecptF::centreName(int centNo) const
{
    // Centre 0 means none, so no query is made.
    if (centNo == 0) return {};
    db::Transaction tr(*s_.MainDB);
    // A missing centre, or a value that is not text, gives an empty name.
    const db::Value v = db::scalar(tr, QStringLiteral("select CENTNM from CCENT where CENTNO = :C"), {{"C", db::toValue(centNo)}});
    const auto* t = std::get_if<QString>(&v);
    return t ? t->trimmed() : QString();
}

void TRecptF::setEditable(bool editable)
{
    // The number and the date also need the workflow's buttons to allow them; the other fields
    // follow `editable` alone.
    const documents::Buttons b = flow_.buttons();
    DBERvNo->setReadOnly(!(editable && b.numberEditable));
    DBEDate->setReadOnly(!(editable && b.dateEditable));
    for (QLineEdit* e : {DBEAcctNo, DBECr, DBEChkNo, DBEChkBank, DBEChkDate, DBEDescr, DBEDesc2, DBEAcctNo2, DBECentNo})
        e->setReadOnly(!editable);
    DBCTirms->setEnabled(editable);
}

void TRecptF::showReceipt(const Receipt& r)
{
    DBERvNo->setText(numberText(r.RVNO));
    // An invalid date, as in an empty Receipt, shows today instead.
    DBEDate->setDate(r.TRDATE.isValid() ? r.TRDATE : QDate::currentDate());
    DBEAcctNo->setText(r.ACCTNO);
    LblAcctName->setText(accountNameOf(s_, r.ACCTNO));
    // The amount is blank for an unnumbered receipt, so the empty form does not show a zero
    // amount.
    DBECr->setText(r.RVNO > 0 ? m2(r.CR) : QString());
    {
        // Blocking signals keeps this from calling methodChosen, which would rewrite the entry's
        // cheque fields while merely displaying.
        const QSignalBlocker quiet(DBCTirms);
        const int i = DBCTirms->findText(r.TIRMS);
        // A method not in the list falls back to the first one.
        DBCTirms->setCurrentIndex(i >= 0 ? i : 0);
    }
    DBEChkNo->setText(r.CHKNO);
    DBEChkBank->setText(r.CHKBANK);
    DBEChkDate->setText(dateText(r.CHKDATE));
    DBEDescr->setText(r.DESCR);
    DBEDesc2->setText(r.DESC2);
    DBEAcctNo2->setText(r.ACCTNO2);
    LblAcctNam2->setText(accountNameOf(s_, r.ACCTNO2));
    LblSalrId->setText(r.SALRID);
    DBECentNo->setText(r.CENTNO != 0 ? QString::number(r.CENTNO) : QString());
    LblCentName->setText(centreName(r.CENTNO));
    LblUser->setText(r.USERID);
    LblPosted->setText(r.POSTED != 0 ? QString::number(r.POSTED) : QString());
}

void TRecptF::showDocument(int number)
{
    // Reset first, so a number of 0 or one that does not load shows an empty Receipt rather than
    // the previous one.
    shown_.reset();
    if (number > 0) {
        db::Transaction tr(*s_.MainDB);
        shown_ = accounting::loadReceipt(tr, number);
    }
    showReceipt(shown_ ? *shown_ : Receipt{});
}

void TRecptF::startEntry()
{
    // Each entry starts from a new ReceiptEntry carrying the workflow's proposed number and date.
    entry_ = std::make_unique<accounting::ReceiptEntry>(s_);
    shown_.reset();
    entry_->receipt.RVNO = flow_.entry().number;
    entry_->receipt.TRDATE = flow_.entry().date;
    showReceipt(entry_->receipt);
    // The new entry may already have a number, which would make showReceipt display a zero amount;
    // the field starts empty instead.
    DBECr->clear();
    setEditable(true);
    (DBERvNo->isReadOnly() ? DBEAcctNo : DBERvNo)->setFocus();
}

void TRecptF::endEntry() { entry_.reset(); }

void TRecptF::payerEntered()
{
    if (!entry_ || DBEAcctNo->isReadOnly()) return;
    const QString typed = DBEAcctNo->text().trimmed();
    // An empty account is not checked and leaves the name and salesman labels as they are.
    if (typed.isEmpty()) return;
    const Outcome o = entry_->selectPayer(typed);
    if (!o.ok) {
        showOutcome(this, o);
        DBEAcctNo->setFocus();
        return;
    }
    LblAcctName->setText(accountNameOf(s_, entry_->receipt.ACCTNO));
    // The salesman comes with the payer that selectPayer accepted.
    LblSalrId->setText(entry_->receipt.SALRID);
}

void TRecptF::receiverEntered()
{
    if (!entry_ || DBEAcctNo2->isReadOnly()) return;
    const Outcome o = entry_->selectReceiver(DBEAcctNo2->text());
    if (!o.ok) {
        showOutcome(this, o);
        DBEAcctNo2->setFocus();
        return;
    }
    LblAcctNam2->setText(accountNameOf(s_, entry_->receipt.ACCTNO2));
}

void TRecptF::methodChosen()
{
    if (!entry_) return;
    // The typed cheque number and bank go into the entry first, so chooseMethod works on what is
    // on screen; the fields then show what it left.
    entry_->receipt.CHKNO = DBEChkNo->text().trimmed();
    entry_->receipt.CHKBANK = DBEChkBank->text().trimmed();
    entry_->chooseMethod(DBCTirms->currentText());
    DBEChkNo->setText(entry_->receipt.CHKNO);
    DBEChkBank->setText(entry_->receipt.CHKBANK);
    // With no cheque date set and the first method chosen, the cheque date field is emptied.
    if (!entry_->receipt.CHKDATE.isValid() && DBCTirms->currentIndex() == 0) DBEChkDate->clear();
}

void TRecptF::descriptionEntered()
{
    if (!entry_ || DBEDescr->isReadOnly()) return;
    entry_->receipt.DESCR = DBEDescr->text();
    entry_->receipt.DESC2 = DBEDesc2->text();
    // The debit description may be derived from the credit one here, so the field is refreshed
    // from the entry.
    entry_->creditDescriptionEntered();
    DBEDesc2->setText(entry_->receipt.DESC2);
}

void TRecptF::costCentreEntered()
{
    if (!entry_ || DBECentNo->isReadOnly()) return;
    const QString typed = DBECentNo->text().trimmed();
    // Empty text means centre 0 (none); text that does not read as a number goes as -1 for
    // selectCostCentre to reject, e.g. "12" gives 12, "" gives 0, "ab" gives -1.
    bool ok = typed.isEmpty();
    const int centNo = typed.isEmpty() ? 0 : typed.toInt(&ok);
    const Outcome o = ok ? entry_->selectCostCentre(centNo) : entry_->selectCostCentre(-1);
    if (!o.ok) {
        showOutcome(this, o);
        DBECentNo->clear();
    }
    // After a rejection the label shows whichever centre the entry still holds.
    LblCentName->setText(centreName(entry_->receipt.CENTNO));
}

void TRecptF::search()
{
    if (!entry_) return;
    if (DBECentNo->hasFocus()) { // F4 on the cost centre searches the cost centres
        const auto centre = searchCostCentre(s_, this);
        if (!centre) return;
        DBECentNo->setText(QString::number(*centre));
        costCentreEntered();
        return;
    }
    // F4 anywhere other than the two account fields and the cost centre does nothing.
    const bool receiver = DBEAcctNo2->hasFocus();
    if (!receiver && !DBEAcctNo->hasFocus()) return;
    const auto acct = searchAccount(s_, this);
    if (!acct) return;
    (receiver ? DBEAcctNo2 : DBEAcctNo)->setText(*acct);
    // Running the leave handler after filling the field puts a searched account through the same
    // checks as a typed one.
    if (receiver) receiverEntered();
    else payerEntered();
}

// The fields into the receipt; false (with the message) for an amount or a cheque date that
// cannot be read.
bool TRecptF::takeFields()
{
    Receipt& r = entry_->receipt;
    // A number that cannot be read becomes 0 here.
    r.RVNO = DBERvNo->text().trimmed().toInt();
    r.TRDATE = DBEDate->date();
    r.ACCTNO = DBEAcctNo->text().trimmed();
    r.ACCTNO2 = DBEAcctNo2->text().trimmed();
    // Fields taken before a failing amount or cheque date stay in the receipt; the rest keep their
    // earlier values.
    const auto amount = typedMoney(this, DBECr);
    if (!amount) return false;
    r.CR = *amount;
    r.TIRMS = DBCTirms->currentText();
    r.CHKNO = DBEChkNo->text().trimmed();
    r.CHKBANK = DBEChkBank->text().trimmed();
    const auto chkDate = typedDate(this, s_, DBEChkDate);
    if (!chkDate) return false;
    r.CHKDATE = *chkDate;
    r.DESCR = DBEDescr->text();
    r.DESC2 = DBEDesc2->text();
    // Derives the debit description as leaving the field would, for when the user never left
    // DBEDescr.
    entry_->creditDescriptionEntered();
    r.CENTNO = DBECentNo->text().trimmed().toInt();
    return true;
}

void TRecptF::focusField(const QString& field)
{
    // Maps the field named by an outcome to its widget: RVNO falls to the amount when the number
    // is read-only, and any unknown name also lands on the amount.
    if (field == QLatin1String("RVNO")) (DBERvNo->isReadOnly() ? DBECr : DBERvNo)->setFocus();
    else if (field == QLatin1String("TRDATE")) DBEDate->setFocus();
    else if (field == QLatin1String("ACCTNO")) DBEAcctNo->setFocus();
    else if (field == QLatin1String("ACCTNO2")) DBEAcctNo2->setFocus();
    else if (field == QLatin1String("CENTNO")) DBECentNo->setFocus();
    else DBECr->setFocus();
}

bool TRecptF::hasUnsavedWork() const
{
    // Only an open entry with an account or an amount typed counts as unsaved; other fields alone
    // do not.
    return entry_ && (!DBEAcctNo->text().trimmed().isEmpty() || !DBECr->text().trimmed().isEmpty());
}

bool TRecptF::saveEntry()
{
    // Order matters: fields into the model, the model's checks, the date confirmation, the user's
    // yes, and only then the save.
    if (!takeFields()) return false;
    const Outcome c = entry_->checkSave();
    if (!c.ok) {
        showOutcome(this, c);
        focusField(c.field);
        return false;
    }
    if (!confirmDate(entry_->receipt.TRDATE)) return false;
    if (!askYesNo(this, s_.msg.mUSave)) return false;
    // The workflow takes the typed number and date so that it saves under them rather than the
    // ones proposed at startEntry.
    flow_.entry().number = entry_->receipt.RVNO;
    flow_.entry().date = entry_->receipt.TRDATE;
    accounting::ReceiptWriter writer(s_, *entry_);
    const documents::SaveResult r = flow_.save(writer);
    if (!r.ok()) {
        // A failure with no message only moves the focus.
        if (!r.message.isEmpty()) showError(this, r.message);
        focusField(r.field);
        return false;
    }
    return true;
}

void TRecptF::afterSave()
{
    armDelete(); // a saved receipt may be cancelled at once
    refresh();
}

// The cancel writer is built without an entry, from the session alone.
std::unique_ptr<documents::DocumentWriter> TRecptF::voidWriter() { return std::make_unique<accounting::ReceiptWriter>(s_); }

} // namespace kv::ui
