/*
 * Provides two e-invoicing screens over the firm database. TEInvSetF sets up the signing unit: it
 * creates the key and certificate request, onboards or renews the unit with a one-time password,
 * or switches to a test certificate. After each step it shows the step's result and rereads the
 * unit with refresh. TEInvDocsF lists up to a thousand stored signed documents and sends all
 * pending ones, sends the selected one or saves its XML; the first cell of each row carries the
 * document kind and its messages, which the other methods read back. Long calls run inside a
 * BusyScope, and the list or unit is refreshed afterwards.
 */
#include "ui/admin/EInvoice.h"
#include "core/Session.h"
#include "db/Connection.h"
#include "documents/EInvoicing.h"
#include "einvoice/Onboarding.h"
#include "einvoice/Sender.h"
#include "einvoice/Store.h"
#include "ui/common/Busy.h"
#include "ui/common/EnterMovesNext.h"
#include "ui/common/Guard.h"
#include "ui/common/MessageBox.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv::ui {

namespace {

// Buttons are not auto-default, so Enter does not press whichever button had the focus last.
QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Edits for names, serials, addresses and codes run left to right inside the right-to-left
// dialogs.
QLineEdit* ltrEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    e->setLayoutDirection(Qt::LeftToRight);
    return e;
}

// Puts the message first, then each detail on its own line. The text is shown as information when
// the step succeeded and as an error otherwise.
void showStep(QWidget* parent, const einvoice::StepResult& r)
{
    QString text = r.message;
    if (!r.details.isEmpty()) text += QStringLiteral("\n") + r.details.join(QLatin1Char('\n'));
    if (r.ok) showInformation(parent, text);
    else showError(parent, text);
}

QString stepText(const QString& step)
{
    // Gives the Arabic text of each known onboarding state; any other state is shown as stored.
    if (step == einvoice::onboarding::keyMade) return QStringLiteral("تم إنشاء المفتاح وطلب الشهادة");
    if (step == einvoice::onboarding::compliance) return QStringLiteral("شهادة الامتثال مستلمة");
    if (step == einvoice::onboarding::checked) return QStringLiteral("اجتازت فحوص الامتثال");
    if (step == einvoice::onboarding::production) return QStringLiteral("مسجلة - شهادة الإنتاج");
    if (step == einvoice::onboarding::test) return QStringLiteral("شهادة تجريبية");
    return step;
}

} // namespace

// --- The signing unit ---------------------------------------------------------------------------

TEInvSetF::TEInvSetF(core::Session& session, QWidget* parent) : QDialog(parent), s_(session)
{
    setObjectName(QStringLiteral("TEInvSetF"));
    setWindowTitle(QStringLiteral("الفاتورة الإلكترونية - وحدة التوقيع"));
    setLayoutDirection(Qt::RightToLeft);
    auto* top = new QVBoxLayout(this);
    LblState = new QLabel(this);
    LblState->setObjectName(QStringLiteral("LblState"));
    LblState->setWordWrap(true);
    LblState->setMinimumHeight(60);
    top->addWidget(LblState);

    auto* g = new QGridLayout;
    EdName = ltrEdit(this, "EdName", 60);
    EdSerial = ltrEdit(this, "EdSerial", 60);
    CBEnv = new QComboBox(this);
    CBEnv->setObjectName(QStringLiteral("CBEnv"));
    // Each environment item carries its name as data. refresh matches the stored environment
    // through environmentName, and setUp reads the choice back with environmentFromName.
    CBEnv->addItem(QStringLiteral("بوابة المطورين"), QStringLiteral("developer"));
    CBEnv->addItem(QStringLiteral("المحاكاة"), QStringLiteral("simulation"));
    CBEnv->addItem(QStringLiteral("الإنتاج"), QStringLiteral("production"));
    EdEndpoint = ltrEdit(this, "EdEndpoint", 300);
    EdEndpoint->setPlaceholderText(QStringLiteral("https://..."));
    EdOtp = ltrEdit(this, "EdOtp", 20);
    g->addWidget(new QLabel(QStringLiteral("اسم الوحدة"), this), 0, 0);
    g->addWidget(EdName, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("الرقم التسلسلي"), this), 1, 0);
    g->addWidget(EdSerial, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("البيئة"), this), 2, 0);
    g->addWidget(CBEnv, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("عنوان الخدمة"), this), 3, 0);
    g->addWidget(EdEndpoint, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("رمز التحقق (OTP)"), this), 4, 0);
    g->addWidget(EdOtp, 4, 1);
    g->setColumnStretch(1, 1);
    top->addLayout(g);

    auto* buttons = new QHBoxLayout;
    BtnSetup = button(this, "BtnSetup", QStringLiteral("إنشاء المفتاح وطلب الشهادة"));
    BtnOnboard = button(this, "BtnOnboard", QStringLiteral("تسجيل الوحدة"));
    BtnRenew = button(this, "BtnRenew", QStringLiteral("تجديد الشهادة"));
    BtnTest = button(this, "BtnTest", QStringLiteral("شهادة تجريبية"));
    BtnExit = button(this, "BtnExit", QStringLiteral("خروج"));
    for (QPushButton* b : {BtnSetup, BtnOnboard, BtnRenew, BtnTest}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(BtnExit);
    top->addLayout(buttons);

    connect(BtnSetup, &QPushButton::clicked, this, guard(this, [this] { setUp(); }));
    connect(BtnOnboard, &QPushButton::clicked, this, guard(this, [this] { onboard(); }));
    connect(BtnRenew, &QPushButton::clicked, this, guard(this, [this] { renew(); }));
    connect(BtnTest, &QPushButton::clicked, this, guard(this, [this] { useTestCertificate(); }));
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    EnterMovesNext::install(this);
    resize(620, 320);
    // The screen opens with the stored unit, or with the setup hint when there is none.
    refresh();
}

void TEInvSetF::refresh()
{
    const std::optional<einvoice::Unit> u = einvoice::loadUnit(*s_.FirmDB);
    // With no unit stored only the hint is set, and the fields keep whatever they hold.
    if (!u) {
        LblState->setText(QStringLiteral("لم تُعد وحدة التوقيع بعد: أدخل اسم الوحدة ورقمها التسلسلي ثم أنشئ المفتاح."));
        return;
    }
    EdName->setText(u->name);
    // Only the part of the stored serial after the first "|3-" is shown, so "x|3-ABC" shows "ABC".
    // A serial without that separator leaves the field empty.
    EdSerial->setText(u->serial.section(QLatin1String("|3-"), 1));
    // findData gives -1 for an environment that is not in the list, and std::max turns that into
    // the first item.
    CBEnv->setCurrentIndex(std::max(0, CBEnv->findData(einvoice::environmentName(u->environment))));
    EdEndpoint->setText(u->endpoint);
    QString t = QStringLiteral("الوحدة: %1 - %2 - %3").arg(u->name, CBEnv->currentText(), stepText(u->state));
    t += u->phase2 ? QStringLiteral("\nالتوقيع: يعمل") : QStringLiteral("\nالتوقيع: متوقف");
    // The expiry line appears only with a valid date, and it is marked when the certificate is a
    // test one.
    if (u->certificateExpiry.isValid())
        t += QStringLiteral("\nالشهادة%1 صالحة حتى %2").arg(u->testCertificate ? QStringLiteral(" التجريبية") : QString(),
                                                            u->certificateExpiry.toString(QStringLiteral("yyyy/MM/dd")));
    t += QStringLiteral("\nعدد المستندات الموقعة: %1").arg(u->icv);
    LblState->setText(t);
}

void TEInvSetF::setUp()
{
    // When a unit is already stored, a new key needs a yes before going on; with none, setup
    // starts at once.
    if (einvoice::loadUnit(*s_.FirmDB) && !askYesNo(this, QStringLiteral("سيُنشأ مفتاح جديد ويلزم تسجيل الوحدة من جديد. هل تريد المتابعة؟")))
        return;
    einvoice::SetupOptions o;
    o.unitName = EdName->text().trimmed();
    o.serial = EdSerial->text().trimmed();
    // An environment name that is not recognized falls back to the developer portal.
    o.environment = einvoice::environmentFromName(CBEnv->currentData().toString()).value_or(einvoice::Environment::Developer);
    showStep(this, einvoice::setupUnit(s_, o));
    refresh();
}

// Onboarding and renewal share withOtp and differ only in the step function passed.
void TEInvSetF::onboard() { withOtp(einvoice::onboardUnit); }

void TEInvSetF::renew() { withOtp(einvoice::renewUnit); }

// A step with the authority that takes the one-time password of its portal (onboarding, renewal).
void TEInvSetF::withOtp(einvoice::StepResult (*step)(core::Session&, const QString&, const QString&))
{
    // A blank password stops here, before any call is made.
    if (EdOtp->text().trimmed().isEmpty()) {
        showError(this, QStringLiteral("أدخل رمز التحقق (OTP) من بوابة الهيئة"));
        EdOtp->setFocus();
        return;
    }
    einvoice::StepResult r;
    {
        // The busy scope ends with this block, before the result is shown.
        BusyScope busy(this);
        r = step(s_, EdOtp->text(), EdEndpoint->text());
    }
    // The password is cleared after every attempt, whether it succeeded or not, so the next step
    // needs a new one.
    EdOtp->clear();
    showStep(this, r);
    refresh();
}

void TEInvSetF::useTestCertificate()
{
    // A test certificate is used only after the user confirms.
    if (!askYesNo(this, QStringLiteral("ستوقع المستندات بشهادة تجريبية لا تقبلها بيئة الإنتاج. هل تريد المتابعة؟"))) return;
    showStep(this, einvoice::useTestCertificate(s_));
    refresh();
}

// --- The signed documents -----------------------------------------------------------------------

namespace {
// The column order of the grid must match the header labels and the cells list in refresh.
// ColCount, which is 7, sizes the table.
enum Col { ColYear, ColKind, ColNumber, ColIcv, ColType, ColState, ColTries, ColCount };
}

TEInvDocsF::TEInvDocsF(core::Session& session, QWidget* parent) : QDialog(parent), s_(session)
{
    setObjectName(QStringLiteral("TEInvDocsF"));
    setWindowTitle(QStringLiteral("الفواتير الإلكترونية"));
    setLayoutDirection(Qt::RightToLeft);
    auto* top = new QVBoxLayout(this);
    CBPending = new QCheckBox(QStringLiteral("غير المرسلة فقط"), this);
    CBPending->setObjectName(QStringLiteral("CBPending"));
    top->addWidget(CBPending);
    Grid = new QTableWidget(0, ColCount, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("السنة"), QStringLiteral("المستند"), QStringLiteral("الرقم"),
                                     QStringLiteral("العداد"), QStringLiteral("النوع"), QStringLiteral("الحالة"),
                                     QStringLiteral("المحاولات")});
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Grid->horizontalHeader()->setStretchLastSection(true);
    top->addWidget(Grid, 1);
    LblMessages = new QLabel(this);
    LblMessages->setObjectName(QStringLiteral("LblMessages"));
    LblMessages->setWordWrap(true);
    LblMessages->setLayoutDirection(Qt::LeftToRight);
    LblMessages->setMinimumHeight(40);
    LblMessages->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(LblMessages);
    auto* buttons = new QHBoxLayout;
    BtnSend = button(this, "BtnSend", QStringLiteral("إرسال المعلقة"));
    BtnResend = button(this, "BtnResend", QStringLiteral("إرسال المحدد"));
    BtnSaveXml = button(this, "BtnSaveXml", QStringLiteral("حفظ XML"));
    BtnExit = button(this, "BtnExit", QStringLiteral("خروج"));
    for (QPushButton* b : {BtnSend, BtnResend, BtnSaveXml}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(BtnExit);
    top->addLayout(buttons);
    connect(CBPending, &QCheckBox::toggled, this, guard(this, [this] { refresh(); }));
    connect(Grid, &QTableWidget::currentCellChanged, this, guard(this, [this] { showSelected(); }));
    connect(BtnSend, &QPushButton::clicked, this, guard(this, [this] { sendAll(); }));
    connect(BtnResend, &QPushButton::clicked, this, guard(this, [this] { sendSelected(); }));
    connect(BtnSaveXml, &QPushButton::clicked, this, guard(this, [this] { saveXml(); }));
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    resize(820, 520);
    refresh();
}

void TEInvDocsF::refresh()
{
    db::Transaction tr(*s_.FirmDB);
    // The newest thousand: a year's documents would be too many rows to look through here.
    const QList<einvoice::StoredDocument> docs = einvoice::listDocuments(tr, CBPending->isChecked(), 1000, false);
    tr.commit();
    // Setting the row count to zero first drops all old items before the new rows are filled.
    Grid->setRowCount(0);
    Grid->setRowCount(int(docs.size()));
    for (int r = 0; r < docs.size(); ++r) {
        const einvoice::StoredDocument& d = docs[r];
        // Any kind other than the sales kind is shown as a return document. The type column reads
        // simplified or tax, with a test mark added when the document is a test one.
        const QStringList cells{d.year,
                                d.kind == documents::salesKind() ? QStringLiteral("فاتورة مبيعات") : QStringLiteral("سند مرتجع"),
                                QString::number(d.number),
                                QString::number(d.icv),
                                (d.simplified ? QStringLiteral("مبسطة") : QStringLiteral("ضريبية")) + (d.test ? QStringLiteral(" (تجريبية)") : QString()),
                                documents::stateText(d.status),
                                QString::number(d.tries)};
        for (int c = 0; c < ColCount; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Only the first cell carries the kind and the messages; showSelected, sendSelected
            // and saveXml read them back from there.
            if (c == 0) {
                item->setData(Qt::UserRole, d.kind);
                item->setData(Qt::UserRole + 1, d.messages);
            }
            Grid->setItem(r, c, item);
        }
    }
    // The messages label is cleared because the rebuilt grid may no longer show the row they
    // belonged to.
    LblMessages->clear();
}

void TEInvDocsF::showSelected()
{
    const int r = Grid->currentRow();
    // With no current row, or a row without items, the messages label is left empty.
    LblMessages->setText(r < 0 || !Grid->item(r, ColYear) ? QString() : Grid->item(r, ColYear)->data(Qt::UserRole + 1).toString());
}

void TEInvDocsF::sendAll()
{
    einvoice::SendReport r;
    {
        BusyScope busy(this);
        r = einvoice::sendPending(*s_.FirmDB);
    }
    refresh();
    const QString text = QStringLiteral("مقبولة: %1   مرفوضة: %2   بانتظار الإرسال: %3").arg(r.accepted).arg(r.rejected).arg(r.pending);
    // Any rejected or still pending document makes the summary an error, with the last report
    // line's message added when there is one. For example, 5 accepted and 1 rejected is shown as
    // an error.
    if (r.rejected > 0 || r.pending > 0) showError(this, text + (r.lines.isEmpty() ? QString() : QStringLiteral("\n") + r.lines.last().message));
    else showInformation(this, text);
}

void TEInvDocsF::sendSelected()
{
    const int r = Grid->currentRow();
    if (r < 0 || !Grid->item(r, ColYear)) return;
    // Only a document of the open year can be sent. The year in the grid is compared with the
    // trimmed CurrYr.
    if (Grid->item(r, ColYear)->text() != s_.CurrYr.trimmed()) {
        showError(this, QStringLiteral("افتح سنة المستند لإرساله"));
        return;
    }
    const QString kind = Grid->item(r, ColYear)->data(Qt::UserRole).toString();
    const int number = Grid->item(r, ColNumber)->text().toInt();
    QString message;
    std::optional<QString> state;
    {
        BusyScope busy(this);
        state = documents::sendNow(s_, kind, number, &message);
    }
    refresh();
    // Nothing is shown when sendNow returns no state.
    if (state) showInformation(this, documents::stateText(*state) + (message.isEmpty() ? QString() : QStringLiteral("\n") + message));
}

bool TEInvDocsF::saveXml(const QString& target)
{
    const int r = Grid->currentRow();
    if (r < 0 || !Grid->item(r, ColYear)) return false;
    const QString year = Grid->item(r, ColYear)->text();
    const QString kind = Grid->item(r, ColYear)->data(Qt::UserRole).toString();
    const int number = Grid->item(r, ColNumber)->text().toInt();
    db::Transaction tr(*s_.FirmDB);
    // The document is looked up again by year, kind and number, so the file gets the stored XML
    // rather than anything taken from the grid.
    const std::optional<einvoice::StoredDocument> d = einvoice::findDocument(tr, year, kind, number);
    tr.commit();
    if (!d) return false;
    QString file = target;
    // With no target given, a non-native save dialog proposes year-kind-number.xml; number 12
    // gives "<year>-<kind>-12.xml".
    if (file.isEmpty())
        file = QFileDialog::getSaveFileName(this, QString(), QStringLiteral("%1-%2-%3.xml").arg(year, kind).arg(number),
                                            QStringLiteral("XML (*.xml)"), nullptr, QFileDialog::DontUseNativeDialog);
    // Cancelling the dialog returns false without a message.
    if (file.isEmpty()) return false;
    QFile f(file);
    // Success needs the file opened for a truncating write, every byte written and a flush. Any
    // failure shows the file's error text and returns false.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(d->xml) != d->xml.size() || !f.flush()) {
        showError(this, QStringLiteral("تعذر حفظ الملف: ") + f.errorString());
        return false;
    }
    return true;
}

} // namespace kv::ui
