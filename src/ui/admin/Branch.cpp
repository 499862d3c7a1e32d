/*
 * Builds the administrator's system settings screen on top of SettingsDialog and moves the
 * settings between the database and its widgets. Each text field, check box and name drop-down is
 * made by a small helper that files it under its column name in fields_, checks_ or names_, and
 * every later step finds widgets by that name. fillChoices loads the accounts and ledger classes
 * into two shared models with parallel code lists, and showValues reads the stored settings into
 * shown_ and the widgets. storeValues turns the widgets back into settings through collect, checks
 * them, saves them and closes the screen. setEditable decides which widgets take input, and the
 * link-account search writes into whichever link account last held the focus.
 */
#include "ui/admin/Branch.h"
#include "core/Session.h"
#include "db/Connection.h"
#include "ui/common/ClickableLabel.h"
#include "ui/common/EnterMovesNext.h"
#include "ui/common/Guard.h"
#include "ui/common/MessageBox.h"
#include "ui/documents/DocumentFields.h"
#include "ui/masters/Chart.h"
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QShortcut>
#include <QStringListModel>
#include <QToolButton>

namespace kv::ui {

namespace {

// The seven link-account columns, in the order of their captions on screen and of ACCTNO1 to
// ACCTNO7 in showValues and collect. Index i ties the three together, so a new link needs an entry
// in each of these lists and a change to every loop bound of 7.
const char* const kLinks[] = {"ACCTNO1", "ACCTNO2", "ACCTNO3", "ACCTNO4", "ACCTNO5", "ACCTNO6", "ACCTNO7"};
const char* const kClasses[] = {"ACCTTYPE", "ACCTTYP2"};

} // namespace

TBranchF::TBranchF(core::Session& session, QWidget* parent)
    : SettingsDialog(session, QStringLiteral("TBranchF"), QStringLiteral(" إعــدادات النـظــام"), admin::text::supervisorOption(),
                     QStringLiteral("حفـظ"), QStringLiteral("إلغاء التعديل"), parent)
{
    SBMainAccounts = addTool("SBMainAccounts", QStringLiteral("الحسابات الرئيسية F4"));
    accountNames_ = new QStringListModel(this);
    classNames_ = new QStringListModel(this);

    // Each text field is named "DBE" plus its column, capped at the column's length and kept in
    // fields_ under the column. Figure fields run left to right so that numbers and codes read
    // normally on the right-to-left screen.
    const auto text = [this](QWidget* parent, const char* column, int length, bool figure = false) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QStringLiteral("DBE") + QString::fromLatin1(column));
        e->setMaxLength(length);
        if (figure) e->setLayoutDirection(Qt::LeftToRight);
        fields_.insert(QString::fromLatin1(column), e);
        return e;
    };
    // Check boxes are named "CB" plus their column and kept in checks_ the same way.
    const auto box = [this](QWidget* parent, const char* column, const QString& caption) {
        auto* c = new QCheckBox(caption, parent);
        c->setObjectName(QStringLiteral("CB") + QString::fromLatin1(column));
        checks_.insert(QString::fromLatin1(column), c);
        return c;
    };
    // A read-only code and the drop-down of names that chooses it.
    const auto codeAndName = [this, &text](QWidget* parent, const char* column, QStringListModel* model, int length) {
        // The code field is read-only, so its drop-down is the only way to change it. Both share
        // the column key: the code sits in fields_ and the drop-down in names_.
        QLineEdit* code = text(parent, column, length, true);
        code->setReadOnly(true);
        code->setMaximumWidth(110);
        auto* names = new QComboBox(parent);
        names->setObjectName(QStringLiteral("DBL") + QString::fromLatin1(column));
        names->setModel(model);
        names->setMinimumWidth(220);
        names_.insert(QString::fromLatin1(column), names);
        const QString key = QString::fromLatin1(column);
        // activated fires only on a user's choice, not on setCurrentIndex, so showCode can select
        // a row without the code being written back. The row picks the code from the list behind
        // the same model: choosing row 3 of the account names puts accountNumbers_[3] into the
        // code field.
        connect(names, &QComboBox::activated, this, [this, key, model](int row) {
            // The model pointer tells which parallel list applies. accountNames_ pairs with
            // accountNumbers_, and any other model pairs with classCodes_.
            const QStringList& codes = model == accountNames_ ? accountNumbers_ : classCodes_;
            if (row >= 0 && row < codes.size()) fields_.value(key)->setText(codes[row]);
        });
        auto* line = new QHBoxLayout;
        line->addWidget(code);
        line->addWidget(names, 1);
        return line;
    };

    // Three columns, right to left: the branch and the options, the numbering and the cost rules,
    // the ledger classes and the link accounts; the whole scrolls on a screen smaller than they are.
    auto* page = new QWidget;
    auto* columns = new QHBoxLayout(page);
    auto* right = new QVBoxLayout;
    auto* middle = new QVBoxLayout;
    auto* left = new QVBoxLayout;
    columns->addLayout(right, 1);
    columns->addLayout(middle, 1);
    columns->addLayout(left, 1);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ScrollSettings"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    body->addWidget(scroll);

    // Branch, backup, tax.
    {
        auto* g = new QGridLayout;
        g->addWidget(new QLabel(QStringLiteral("إسم الفـرع"), this), 0, 0);
        g->addWidget(text(this, "BRNAME", 20), 0, 1);
        g->addWidget(new QLabel(QStringLiteral("رقـم الفـرع"), this), 1, 0);
        g->addWidget(text(this, "BRNO", 4, true), 1, 1);
        g->addWidget(new QLabel(QStringLiteral("ملاحظات"), this), 2, 0);
        g->addWidget(text(this, "NOTES", 80), 2, 1);
        LblBackup = new ClickableLabel(QStringLiteral("System Backup"), this);
        LblBackup->setObjectName(QStringLiteral("LblBackup"));
        LblBackup->setToolTip(QStringLiteral("اسم المجلد الفرعي للنسخ الاحتياطي"));
        g->addWidget(LblBackup, 3, 0);
        // The backup folder is locked by setEditable and opens only after a click on LblBackup
        // while editing.
        QLineEdit* backup = text(this, "SYSBAK", 9, true);
        g->addWidget(backup, 3, 1);
        g->addWidget(new QLabel(QStringLiteral("نسبة الضريبـة"), this), 4, 0);
        QLineEdit* vat = text(this, "VATPER", 6, true);
        // Accepts up to three whole digits and two decimals. "15", "15.5" and "100.25" pass, while
        // "1000" and "15.125" do not; the six-character limit fits the longest form.
        vat->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}(\\.[0-9]{0,2})?")), vat));
        g->addWidget(vat, 4, 1);
        g->addWidget(new QLabel(QStringLiteral("الرقم الضريبي"), this), 5, 0);
        QLineEdit* tax = text(this, "TAXCODE", 20, true);
        g->addWidget(tax, 5, 1);
        right->addLayout(g);
    }
    // Options.
    {
        auto* gb = new QGroupBox(QStringLiteral(" الخصم والارجاع والمخزون "), this);
        auto* v = new QVBoxLayout(gb);
        v->addWidget(box(gb, "HIDEDIS", QStringLiteral(" تفعيل إمكانية إخفاء الخصم بالفاتورة")));
        v->addWidget(box(gb, "QRETINV", QStringLiteral(" ربط سـندات الإرجاع بفواتير المبيعات")));
        v->addWidget(box(gb, "XQSEL", QStringLiteral("تقييـد الكميات المباعة برصيد المخزون")));
        v->addWidget(box(gb, "XQISS", QStringLiteral("تقييـد الكميات الصادرة برصيد المخزون")));
        v->addWidget(box(gb, "LINKART", QStringLiteral("دمـج رقم البنـد برقـم الصـنف")));
        right->addWidget(gb);
    }
    right->addWidget(box(this, "SELFORM", QStringLiteral("   طباعة على نموذج E-Inv الجديد")));
    right->addWidget(box(this, "AUPOST", QStringLiteral("  ترحـيــل تلقـائي")));
    right->addStretch(1);

    // Typed numbers and editable dates.
    {
        GBNumbering = new QGroupBox(this);
        GBNumbering->setObjectName(QStringLiteral("GBNumbering"));
        auto* v = new QVBoxLayout(GBNumbering);
        // Each row of a group becomes two check boxes, built from a (caption, number column, date
        // column) triple. The number box goes in the grid's first column with its date box beside
        // it, and both are filed in checks_.
        const auto group = [&](const QString& caption, std::initializer_list<std::tuple<const char*, const char*, const char*>> rows) {
            auto* gb = new QGroupBox(caption, GBNumbering);
            auto* g = new QGridLayout(gb);
            int r = 0;
            for (const auto& [caption2, number, date] : rows) {
                g->addWidget(box(gb, number, QString::fromUtf8(caption2)), r, 0);
                g->addWidget(box(gb, date, QStringLiteral(" التاريخ")), r, 1);
                ++r;
            }
            v->addWidget(gb);
        };
        group(QStringLiteral(" ترقيم إختياري للمعاملات "), {{"  سـندات التوريـد", "NQIN", "DQIN"},
                                                          {"  سـندات الاصـدار", "NQOUT", "DQOUT"},
                                                          {"  فواتير المبيعات", "NQSLD", "DQSLD"},
                                                          {"  سـندات الارجاع", "NQRET", "DQRET"}});
        group(QStringLiteral(" ترقيم السندات المالية "), {{"  سـندات القبــض", "NRVNO", "DRVNO"},
                                                        {"  سـندات الصــرف", "NPVNO", "DPVNO"},
                                                        {"  إشـعارات القيود", "NNOTC", "DNOTC"}});
        middle->addWidget(GBNumbering);
    }
    // Cost method and selling unit.
    {
        auto* line = new QHBoxLayout;
        auto* cost = new QGroupBox(QStringLiteral(" حساب التكلفة "), this);
        auto* cv = new QVBoxLayout(cost);
        // The two radio pairs sit in separate group boxes, which keeps each pair exclusive on its
        // own. collect reads only RBLast and RBBothUnits.
        RBAverage = new QRadioButton(QStringLiteral("بالسعر المتوسط"), cost);
        RBLast = new QRadioButton(QStringLiteral("بالسعر الأخـيـــر"), cost);
        RBAverage->setObjectName(QStringLiteral("RBAverage"));
        RBLast->setObjectName(QStringLiteral("RBLast"));
        cv->addWidget(RBAverage);
        cv->addWidget(RBLast);
        auto* unit = new QGroupBox(QStringLiteral(" وحدة المبيعات "), this);
        auto* uv = new QVBoxLayout(unit);
        RBLargeUnit = new QRadioButton(QStringLiteral("بالوحدة الكبرى"), unit);
        RBBothUnits = new QRadioButton(QStringLiteral("بالوحـدتـين معا"), unit);
        RBLargeUnit->setObjectName(QStringLiteral("RBLargeUnit"));
        RBBothUnits->setObjectName(QStringLiteral("RBBothUnits"));
        uv->addWidget(RBLargeUnit);
        uv->addWidget(RBBothUnits);
        line->addWidget(cost);
        line->addWidget(unit);
        middle->addLayout(line);
    }
    middle->addStretch(1);

    // Ledger classes.
    {
        auto* gb = new QGroupBox(QStringLiteral(" رقـم البـنـد للعملاء والموردين بالحسابات العامة "), this);
        auto* g = new QGridLayout(gb);
        g->addWidget(new QLabel(QStringLiteral("العـمــــلاء"), gb), 0, 0);
        // Customers and suppliers both use classNames_, so both choose from the same list of
        // ledger classes, with three-character codes.
        g->addLayout(codeAndName(gb, "ACCTTYPE", classNames_, 3), 0, 1);
        g->addWidget(new QLabel(QStringLiteral("المـوردون"), gb), 1, 0);
        g->addLayout(codeAndName(gb, "ACCTTYP2", classNames_, 3), 1, 1);
        left->addWidget(gb);
    }
    // Link accounts.
    {
        auto* gb = new QGroupBox(QStringLiteral(" حسابات الارتباط "), this);
        auto* g = new QGridLayout(gb);
        const char* captions[] = {"حساب الصــنـدوق",      "حساب المشتريات/المخزون", "حساب المـبـيـعات",       "حساب المخزون/الصادر",
                                  "حساب تكلفة المبيعات", "حساب الضريبة المضافة",   "حساب الضريبة (مـديــن)"};
        for (int i = 0; i < 7; ++i) {
            g->addWidget(new QLabel(QString::fromUtf8(captions[i]), gb), i, 0);
            // Each link account has a nine-character code and a drop-down over accountNames_,
            // placed in row i beside captions[i].
            g->addLayout(codeAndName(gb, kLinks[i], accountNames_, 9), i, 1);
        }
        BtnSearch = new QPushButton(QStringLiteral("بحث"), gb);
        BtnSearch->setObjectName(QStringLiteral("BtnSearch"));
        BtnSearch->setFocusPolicy(Qt::NoFocus); // the link account in focus stays so
        // The search button takes row 7, just below the seven link accounts.
        g->addWidget(BtnSearch, 7, 1, Qt::AlignLeft);
        left->addWidget(gb);
    }
    left->addStretch(1);
    scroll->setWidget(page);

    // The link account a search fills is the one that had the focus last.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Either the code field or the drop-down of a link account counts. Focus on the class
        // fields or on any other widget leaves lastLink_ as it was, so a search fills the last
        // link account touched, or ACCTNO1 before any was touched.
        for (const char* link : kLinks)
            if (now && (now == fields_.value(QString::fromLatin1(link)) || now == names_.value(QString::fromLatin1(link))))
                lastLink_ = QString::fromLatin1(link);
    });
    connect(BtnSearch, &QPushButton::clicked, this, guard(this, [this] { searchLinkAccount(); }));
    // The click unlocks the backup folder only while the screen is being edited, and setEditable
    // locks it again.
    connect(LblBackup, &ClickableLabel::clicked, this, [this] {
        if (editing()) fields_.value(QStringLiteral("SYSBAK"))->setReadOnly(false);
    });
    // After the chart screen closes, the drop-downs are refilled so that new or renamed accounts
    // appear. showValues then reads the stored settings again, which also replaces any values
    // typed but not yet saved.
    const auto mainAccounts = [this] {
        TChartF chart(s_, this);
        chart.exec();
        fillChoices();
        showValues();
    };
    connect(SBMainAccounts, &QToolButton::clicked, this, guard(this, mainAccounts));
    // F4 runs the same handler as the tool button.
    auto* f4 = new QShortcut(QKeySequence(Qt::Key_F4), this);
    connect(f4, &QShortcut::activated, this, guard(this, mainAccounts));
    EnterMovesNext::install(this);
    // Room for all of it, within a 1366×768 screen.
    resize((page->sizeHint() + QSize(30, SBExit->sizeHint().height() + 40)).boundedTo(QSize(1340, 680)));
    // The drop-down rows must exist before showCode can match any code to a row.
    fillChoices();
    start();
}

// The drop-downs: the accounts and the ledger classes of the open year.
void TBranchF::fillChoices()
{
    // The code lists are cleared and refilled together with their models, so row i of a drop-down
    // always names the code at index i. The ORDER BY keeps both sorted by code.
    QStringList accounts, classes;
    accountNumbers_.clear();
    classCodes_.clear();
    // Both queries run in one transaction, which is committed before the models change.
    db::Transaction tr(*s_.MainDB);
    db::Query a(tr, QStringLiteral("select ACCTNO, ACCTNAME from ACCT order by ACCTNO"));
    a.execute();
    while (a.next()) {
        // Values are trimmed before they are kept, so indexOf in showCode finds a code only when
        // the settings hold it in the same trimmed form.
        accountNumbers_ << a.text(QStringLiteral("ACCTNO")).trimmed();
        accounts << a.text(QStringLiteral("ACCTNAME")).trimmed();
    }
    db::Query b(tr, QStringLiteral("select ACCTTYPE, NAME from BSFILE order by ACCTTYPE"));
    b.execute();
    while (b.next()) {
        classCodes_ << b.text(QStringLiteral("ACCTTYPE")).trimmed();
        classes << b.text(QStringLiteral("NAME")).trimmed();
    }
    tr.commit();
    accountNames_->setStringList(accounts);
    classNames_->setStringList(classes);
}

// Sets a code field and, when the column also has a drop-down, selects the matching row.
void TBranchF::showCode(const QString& column, const QString& code)
{
    fields_.value(column)->setText(code);
    if (QComboBox* names = names_.value(column)) {
        const QStringList& codes = names->model() == accountNames_ ? accountNumbers_ : classCodes_;
        // indexOf gives -1 for a code that is not in the list. That leaves the drop-down with no
        // selection while the field still shows the code.
        names->setCurrentIndex(codes.indexOf(code));
    }
}

void TBranchF::showValues()
{
    // The settings just read are kept in shown_ so that collect can start from them.
    shown_ = admin::readSystemSettings(s_);
    const admin::SystemSettings& st = shown_;
    const std::pair<const char*, const QString*> texts[] = {{"BRNAME", &st.BRNAME}, {"BRNO", &st.BRNO},     {"NOTES", &st.NOTES},
                                                            {"SYSBAK", &st.SYSBAK}, {"VATPER", &st.VATPER}, {"TAXCODE", &st.TAXCODE}};
    // TAXCODE is shown here but never written by collect.
    for (const auto& [column, value] : texts) fields_.value(QString::fromLatin1(column))->setText(*value);
    showCode(QStringLiteral("ACCTTYPE"), st.ACCTTYPE);
    showCode(QStringLiteral("ACCTTYP2"), st.ACCTTYP2);
    const QString* links[] = {&st.ACCTNO1, &st.ACCTNO2, &st.ACCTNO3, &st.ACCTNO4, &st.ACCTNO5, &st.ACCTNO6, &st.ACCTNO7};
    for (int i = 0; i < 7; ++i) showCode(QString::fromLatin1(kLinks[i]), *links[i]);
    const std::pair<const char*, bool> flags[] = {
        {"NQIN", st.NQIN},       {"NQOUT", st.NQOUT},     {"NQSLD", st.NQSLD}, {"NQRET", st.NQRET}, {"DQIN", st.DQIN},
        {"DQOUT", st.DQOUT},     {"DQSLD", st.DQSLD},     {"DQRET", st.DQRET}, {"NRVNO", st.NRVNO}, {"NPVNO", st.NPVNO},
        {"NNOTC", st.NNOTC},     {"DRVNO", st.DRVNO},     {"DPVNO", st.DPVNO}, {"DNOTC", st.DNOTC}, {"HIDEDIS", st.HIDEDIS},
        {"QRETINV", st.QRETINV}, {"XQSEL", st.XQSEL},     {"XQISS", st.XQISS}, {"LINKART", st.LINKART}, {"SELFORM", st.SELFORM},
        {"AUPOST", st.AUPOST}};
    // Every flag column must have a check box in checks_, made earlier by box.
    for (const auto& [column, on] : flags) checks_.value(QString::fromLatin1(column))->setChecked(on);
    (st.COSTPR == 2 ? RBLast : RBAverage)->setChecked(true);
    (st.SELUNIT == 2 ? RBBothUnits : RBLargeUnit)->setChecked(true);
}

admin::SystemSettings TBranchF::collect() const
{
    // Starting from shown_ keeps each setting the screen does not write, such as TAXCODE, at the
    // value it was last read with.
    admin::SystemSettings st = shown_;
    const auto text = [this](const char* column) { return fields_.value(QString::fromLatin1(column))->text(); };
    const auto on = [this](const char* column) { return checks_.value(QString::fromLatin1(column))->isChecked(); };
    st.BRNAME = text("BRNAME");
    st.BRNO = text("BRNO");
    st.NOTES = text("NOTES");
    st.SYSBAK = text("SYSBAK");
    st.VATPER = text("VATPER");
    st.ACCTTYPE = text("ACCTTYPE");
    st.ACCTTYP2 = text("ACCTTYP2");
    QString* links[] = {&st.ACCTNO1, &st.ACCTNO2, &st.ACCTNO3, &st.ACCTNO4, &st.ACCTNO5, &st.ACCTNO6, &st.ACCTNO7};
    for (int i = 0; i < 7; ++i) *links[i] = text(kLinks[i]);
    st.NQIN = on("NQIN");
    st.NQOUT = on("NQOUT");
    st.NQSLD = on("NQSLD");
    st.NQRET = on("NQRET");
    st.DQIN = on("DQIN");
    st.DQOUT = on("DQOUT");
    st.DQSLD = on("DQSLD");
    st.DQRET = on("DQRET");
    st.NRVNO = on("NRVNO");
    st.NPVNO = on("NPVNO");
    st.NNOTC = on("NNOTC");
    st.DRVNO = on("DRVNO");
    st.DPVNO = on("DPVNO");
    st.DNOTC = on("DNOTC");
    st.HIDEDIS = on("HIDEDIS");
    st.QRETINV = on("QRETINV");
    st.XQSEL = on("XQSEL");
    st.XQISS = on("XQISS");
    st.LINKART = on("LINKART");
    st.SELFORM = on("SELFORM");
    st.AUPOST = on("AUPOST");
    // 2 stands for the last price and 1 for the average. showValues shows any stored value other
    // than 2 as average, so a stored 0 is saved back as 1; SELUNIT follows the same rule.
    st.COSTPR = RBLast->isChecked() ? 2 : 1;
    st.SELUNIT = RBBothUnits->isChecked() ? 2 : 1;
    return st;
}

bool TBranchF::storeValues()
{
    const admin::SystemSettings st = collect();
    // A failed check gives a message and the column at fault. In that case nothing is saved and
    // the screen stays open.
    if (const auto why = admin::checkSystemSettings(s_, st)) {
        showWarning(this, why->message);
        QWidget* focus = fields_.value(why->field);
        // For a column with a drop-down the focus goes to the drop-down, because its code field is
        // read-only.
        if (names_.contains(why->field)) focus = names_.value(why->field);
        if (focus) {
            // The backup folder is unlocked so that the rejected value can be corrected.
            if (why->field == QLatin1String("SYSBAK")) fields_.value(why->field)->setReadOnly(false);
            focus->setFocus();
        }
        return false;
    }
    admin::saveSystemSettings(s_, st);
    // The screen closes itself after a save.
    QMetaObject::invokeMethod(this, [this] { accept(); }, Qt::QueuedConnection);
    return true;
}

void TBranchF::setEditable(bool editable)
{
    // Only these four text fields follow the editable state. The code fields stay read-only at all
    // times and change only through their drop-downs.
    for (const char* column : {"BRNAME", "BRNO", "NOTES", "VATPER"}) fields_.value(QString::fromLatin1(column))->setReadOnly(!editable);
    fields_.value(QStringLiteral("SYSBAK"))->setReadOnly(true); // until its caption is clicked
    fields_.value(QStringLiteral("TAXCODE"))->setReadOnly(true);  // kept on the firm information screen
    for (QComboBox* c : std::as_const(names_)) c->setEnabled(editable);
    for (QCheckBox* c : std::as_const(checks_)) c->setEnabled(editable);
    for (QRadioButton* r : {RBAverage, RBLast, RBLargeUnit, RBBothUnits}) r->setEnabled(editable);
    BtnSearch->setEnabled(editable);
    // Editing starts in the branch number field.
    if (editable) fields_.value(QStringLiteral("BRNO"))->setFocus();
}

void TBranchF::searchLinkAccount()
{
    // The check holds even when this is called directly, although BtnSearch is also disabled
    // outside editing.
    if (!editing()) return;
    const auto acct = searchAccount(s_, this);
    if (!acct) return; // no choice: the link account keeps its number
    // lastLink_ names the column, and showCode also selects the account in its drop-down.
    showCode(lastLink_, *acct);
}

} // namespace kv::ui
