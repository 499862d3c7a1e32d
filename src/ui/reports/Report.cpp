/*
 * Builds one report screen from a report definition: parameter fields for what the definition
 * asks, a button row, one result grid per section (in tabs when there are several), an optional
 * chart beside one grid and a panel of figures. The screen has two states, switched by setRunning.
 * While parameters are entered, the group box and "موافق" are enabled. run() collects and checks
 * the parameters, runs the report on a worker thread behind a cancellable progress box, keeps the
 * result in result_ and switches to the result state, where print, export and the drill-down
 * buttons work on result_. back() clears the result and returns to the parameters; fields_ and
 * names_ map field names such as "ITEMNO1" to their edits and name labels for every step.
 */
#include "ui/reports/Report.h"
#include "core/Dates.h"
#include "core/Session.h"
#include "db/Connection.h"
#include "db/Error.h"
#include "ui/accounting/VoucherPrinting.h"
#include "ui/common/EnterMovesNext.h"
#include "ui/common/FigureDelegate.h"
#include "ui/common/Format.h"
#include "ui/common/Guard.h"
#include "ui/common/MessageBox.h"
#include "ui/masters/MasterUi.h"
#include "ui/masters/Searches.h"
#include "ui/tools/Printing.h"
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QSplitter>
#include <QValueAxis>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv::ui {

using reports::Ask;

namespace {

// An invalid date gives an empty field rather than text. The yyyy/MM/dd form is also what run()
// writes back after parsing.
QString shownDate(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString(); }

// The chart of a result in the colours, on the scale and with the category labels the print uses.
QChart* chartOf(const tools::Chart& data)
{
    auto* chart = new QChart;
    // Axis labels keep plain digits instead of following the right-to-left application's locale.
    chart->setLocalizeNumbers(false);
    chart->legend()->setAlignment(Qt::AlignBottom);
    QFont legendFont = chart->legend()->font();
    legendFont.setPointSizeF(legendFont.pointSizeF() * 0.85);
    chart->legend()->setFont(legendFont);
    chart->setMargins(QMargins(4, 4, 28, 4)); // room for the last category's label
    const int n = int(data.labels.size());
    const tools::ChartScale scale = tools::chartScale(data);
    auto* x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Each category i sits at the whole number i, with half a slot of room at each end; for 12
    // labels the axis runs from -0.5 to 11.5.
    x->setRange(-0.5, n - 0.5);
    // Only the indexes chartLabelIndexes picks (for n categories and 6) get a label; the other
    // categories stay unlabelled.
    for (int i : tools::chartLabelIndexes(n, 6)) x->append(data.labels[i], i);
    QFont small = x->labelsFont();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    x->setLabelsFont(small);
    x->setGridLineVisible(false);
    auto* y = new QValueAxis;
    y->setRange(scale.low, scale.high);
    // A tick falls on every step boundary, so a scale of steps() steps needs one tick more.
    y->setTickCount(scale.steps() + 1);
    // The decimals follow the step size: a step needing one decimal gives the format "%.1f".
    y->setLabelFormat(QStringLiteral("%.%1f").arg(tools::chartTickDecimals(scale.step)));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Every bar series goes into one QBarSeries so that their bars stand side by side in each
    // category. It is created only when needed, so an all-line chart gets no empty bar series.
    QBarSeries* bars = nullptr;
    for (std::size_t k = 0; k < data.series.size(); ++k) {
        const tools::ChartSeries& s = data.series[k];
        if (s.line) {
            auto* line = new QLineSeries;
            line->setName(s.name);
            // The colour comes from the series' position k, whatever its kind, so a line and a bar
            // never share a colour index.
            line->setColor(tools::chartColor(int(k)));
            QPen pen = line->pen();
            pen.setWidth(2);
            line->setPen(pen);
            // A series shorter than the labels is padded with 0.0; values past the last label are
            // not drawn.
            for (int i = 0; i < n; ++i) line->append(i, i < int(s.values.size()) ? s.values[std::size_t(i)] : 0.0);
            chart->addSeries(line);
            line->attachAxis(x);
            line->attachAxis(y);
        } else {
            if (!bars) bars = new QBarSeries;
            auto* set = new QBarSet(s.name);
            set->setColor(tools::chartColor(int(k)));
            set->setBorderColor(tools::chartColor(int(k)));
            for (int i = 0; i < n; ++i) set->append(i < int(s.values.size()) ? s.values[std::size_t(i)] : 0.0);
            bars->append(set);
        }
    }
    if (bars) {
        chart->addSeries(bars);
        bars->attachAxis(x);
        bars->attachAxis(y);
    }
    return chart;
}

} // namespace

TReportF::TReportF(core::Session& session, const reports::ReportDef& def, QWidget* parent)
    : QDialog(parent), s_(session), def_(def)
{
    setObjectName(def.className);
    setWindowTitle(def.title);
    setLayoutDirection(Qt::RightToLeft);
    auto* top = new QVBoxLayout(this);

    GBox1 = new QGroupBox(QStringLiteral(" بيانات التـقريـر "), this);
    GBox1->setObjectName(QStringLiteral("GBox1"));
    auto* params = new QGridLayout(GBox1);
    params->setColumnStretch(3, 1);
    int row = 0;
    // Puts the caption in column 0, the field in column 1 and an optional companion across columns
    // 2–3. row is shared by reference, so each call takes the next row; CBAll and LblDays advance
    // it themselves with row++.
    const auto line = [&](const QString& caption, QWidget* field, QWidget* beside = nullptr) {
        params->addWidget(new QLabel(caption, GBox1), row, 0);
        params->addWidget(field, row, 1);
        if (beside) params->addWidget(beside, row, 2, 1, 2);
        ++row;
    };
    // Registers the edit in fields_ under the bare name (e.g. "DATE1"), the key every other method
    // uses. The object name gets the "DBE" prefix; numbers and dates are entered left to right.
    const auto edit = [&](const QString& name, int length) {
        auto* e = new QLineEdit(GBox1);
        e->setObjectName(QStringLiteral("DBE") + name);
        e->setMaxLength(length);
        e->setLayoutDirection(Qt::LeftToRight);
        e->setMaximumWidth(160);
        fields_.insert(name, e);
        return e;
    };
    const auto nameLabel = [&](const QString& field) {
        auto* l = new QLabel(GBox1);
        l->setObjectName(QStringLiteral("Lbl") + field);
        names_.insert(field, l);
        return l;
    };
    // The defaults are worked out once, from the session's years and today's date.
    const core::DefaultDates dates = core::defaultReportDates(s_.CurrYr, s_.LastYr, QDate::currentDate(), s_.mcHDate);
    if (def.hasAsk(reports::AskDate1)) {
        QLineEdit* d1 = edit(QStringLiteral("DATE1"), 10);
        d1->setText(shownDate(dates.date1));
        if (def.hasAsk(reports::AskDate2)) {
            QLineEdit* d2 = edit(QStringLiteral("DATE2"), 10);
            d2->setText(shownDate(dates.date2));
            auto* to = new QWidget(GBox1);
            auto* h = new QHBoxLayout(to);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(new QLabel(QStringLiteral("إلـى"), to));
            h->addWidget(d2);
            h->addStretch(1);
            line(QStringLiteral("مـن يـوم"), d1, to);
        } else {
            // With a single date asked for, it takes the second default, the end of the period.
            d1->setText(shownDate(dates.date2));
            line(QStringLiteral("الـتـاريـخ"), d1);
        }
    }
    if (def.hasAsk(reports::AskItem1)) {
        line(def.hasAsk(reports::AskItem2) ? QStringLiteral("من صنف") : QStringLiteral("رقم الصنف"), edit(QStringLiteral("ITEMNO1"), 14),
             nameLabel(QStringLiteral("ITEMNO1")));
        if (def.hasAsk(reports::AskItem2))
            line(QStringLiteral("إلى صنف"), edit(QStringLiteral("ITEMNO2"), 14), nameLabel(QStringLiteral("ITEMNO2")));
        if (def.hasAsk(reports::AskAll)) {
            CBAll = new QCheckBox(QStringLiteral("All"), GBox1);
            CBAll->setObjectName(QStringLiteral("CBAll"));
            params->addWidget(CBAll, row++, 1);
            // Ticking "All" empties and disables both item fields. The leave check skips disabled
            // fields, so no lookup fires for them.
            connect(CBAll, &QCheckBox::toggled, this, [this](bool on) {
                for (const char* f : {"ITEMNO1", "ITEMNO2"})
                    if (QLineEdit* e = fields_.value(QString::fromLatin1(f))) {
                        if (on) e->clear();
                        e->setEnabled(!on);
                    }
            });
        }
    }
    if (def.hasAsk(reports::AskAccount)) {
        line(QStringLiteral("رقم الحساب"), edit(QStringLiteral("ACCTNO1"), 9), nameLabel(QStringLiteral("ACCTNO1")));
        if (def.showsPaymentPeriod) {
            LblDays = new QLabel(GBox1);
            LblDays->setObjectName(QStringLiteral("LblDays"));
            params->addWidget(LblDays, row++, 1, 1, 3);
        }
    }
    if (def.hasAsk(reports::AskMainAccount)) line(QStringLiteral("الحساب الرئيسي"), edit(QStringLiteral("MACTNO1"), 5));
    if (def.hasAsk(reports::AskSalesman))
        line(QStringLiteral("رقم المندوب"), edit(QStringLiteral("SALRID"), 2), nameLabel(QStringLiteral("SALRID")));
    if (def.hasAsk(reports::AskGroup)) {
        DBLArtNo = new QComboBox(GBox1);
        DBLArtNo->setObjectName(QStringLiteral("DBLArtNo"));
        // "الكل" carries empty data, which collect() passes on as ARTNO; every group after it
        // carries its trimmed ARTNO.
        DBLArtNo->addItem(QStringLiteral("الكل"), QString());
        db::Transaction tr(*s_.MainDB);
        db::Query q(tr, QStringLiteral("select ARTNO, ARTNM from MSTOCK order by ARTNO"));
        q.execute();
        while (q.next())
            DBLArtNo->addItem(q.text(QStringLiteral("ARTNO")).trimmed() + QStringLiteral(" ") + q.text(QStringLiteral("ARTNM")).trimmed(),
                              q.text(QStringLiteral("ARTNO")).trimmed());
        tr.commit();
        line(QStringLiteral("المجموعة"), DBLArtNo);
    }
    // Each button's id is its index in values, and collect() stores checkedId() as text. If
    // initial matches no index, nothing is checked and -1 is stored.
    for (const reports::Choice& c : def.choices) {
        auto* box = new QWidget(GBox1);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        auto* group = new QButtonGroup(this);
        for (int i = 0; i < c.values.size(); ++i) {
            auto* b = new QRadioButton(c.values[i], box);
            b->setObjectName(QStringLiteral("RB%1%2").arg(c.key).arg(i));
            group->addButton(b, i);
            h->addWidget(b);
            if (i == c.initial) b->setChecked(true);
        }
        h->addStretch(1);
        choices.insert(c.key, group);
        line(c.caption, box);
    }
    top->addWidget(GBox1);

    auto* buttons = new QHBoxLayout;
    const auto button = [&](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Without this, Enter in a parameter field could press a dialog button instead of moving
        // to the next field.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    BBOK = button(QStringLiteral("&موافق"), "BBOK");
    BBLoop = button(QStringLiteral("عــو&دة"), "BBLoop");
    BBPrint = button(QStringLiteral("طباعة"), "BBPrint");
    if (def.exportable) SBExcel = button(QStringLiteral("XLS"), "SBExcel");
    // The drill-down buttons exist only when their target definition is found. itemMovement and
    // accountStatement rely on this when they dereference findReport.
    if (!def.itemDrillDown.isEmpty() && reports::findReport(def.itemDrillDown))
        BBItmMov = button(QStringLiteral("بيان حركة الصـنف"), "BBItmMov");
    if (!def.accountDrillDown.isEmpty() && reports::findReport(def.accountDrillDown))
        BBAcRep = button(QStringLiteral(" كشـف حساب"), "BBAcRep");
    buttons->addStretch(1);
    LblRec = new QLabel(QStringLiteral("Records"), this);
    LblRec->setObjectName(QStringLiteral("LblRec"));
    buttons->addWidget(LblRec);
    BBExit = button(QStringLiteral("خروج"), "BBExit");
    top->addLayout(buttons);

    // The result grids, in tabs when there are several.
    QWidget* holder = this;
    // With one section the grid goes straight into the top layout and tabs_ stays null, which
    // showSection and the page choice below test.
    if (def.sections.size() > 1) {
        tabs_ = new QTabWidget(this);
        top->addWidget(tabs_, 1);
    }
    for (const reports::Section& section : def.sections) {
        QWidget* page = tabs_ ? new QWidget(tabs_) : holder;
        auto* v = tabs_ ? new QVBoxLayout(page) : top;
        auto* grid = new QTableWidget(page);
        // The grids are named DBGrid1, DBGrid2, … in section order.
        grid->setObjectName(grids.empty() ? QStringLiteral("DBGrid1") : QStringLiteral("DBGrid%1").arg(grids.size() + 1));
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setItemDelegate(new FigureDelegate(grid));
        grid->verticalHeader()->setDefaultSectionSize(22);
        auto* total = new QLabel(page);
        total->setObjectName(QStringLiteral("LblTotals%1").arg(grids.size() + 1));
        // The chart goes only beside the grid whose section index the definition names.
        if (def.chart && def.chart->section == int(grids.size())) {
            // The chart beside its grid (on the left, the grid being on the reading side).
            auto* split = new QSplitter(Qt::Horizontal, page);
            split->setObjectName(QStringLiteral("ChartSplitter"));
            // The grid is reparented from page into the splitter before the splitter is added to
            // the layout.
            grid->setParent(split);
            split->addWidget(grid);
            Chart = new QChartView(split);
            Chart->setObjectName(QStringLiteral("Chart"));
            Chart->setLayoutDirection(Qt::LeftToRight); // time runs left to right
            Chart->setRenderHint(QPainter::Antialiasing);
            Chart->setMinimumWidth(320);
            split->addWidget(Chart);
            split->setStretchFactor(0, 1);
            split->setStretchFactor(1, 1);
            v->addWidget(split, 1);
        } else {
            v->addWidget(grid, 1);
        }
        v->addWidget(total);
        if (tabs_) tabs_->addTab(page, section.title);
        grids.push_back(grid);
        totals.push_back(total);
    }

    Figures = new QWidget(this);
    Figures->setObjectName(QStringLiteral("Figures"));
    figuresGrid_ = new QGridLayout(Figures);
    figuresGrid_->setContentsMargins(0, 0, 0, 0);
    top->addWidget(Figures);

    connect(BBOK, &QPushButton::clicked, this, guard(this, [this] { run(); }));
    connect(BBLoop, &QPushButton::clicked, this, guard(this, [this] { back(); }));
    connect(BBPrint, &QPushButton::clicked, this, guard(this, [this] { print(); }));
    if (SBExcel) connect(SBExcel, &QPushButton::clicked, this, guard(this, [this] { exportXls(); }));
    if (BBItmMov) connect(BBItmMov, &QPushButton::clicked, this, guard(this, [this] { itemMovement(); }));
    if (BBAcRep) connect(BBAcRep, &QPushButton::clicked, this, guard(this, [this] { accountStatement(); }));
    // reject() is overridden, so Exit does nothing while a run is in progress.
    connect(BBExit, &QPushButton::clicked, this, &QDialog::reject);
    auto* f4 = new QShortcut(QKeySequence(Qt::Key_F4), this);
    connect(f4, &QShortcut::activated, this, guard(this, [this] { search(); }));
    // Leaving an item or account field looks the number up: its name beside it, or the message
    // and the focus back (after the focus change, never inside it). The salesman's name only.
    for (const QString& field : {QStringLiteral("ITEMNO1"), QStringLiteral("ITEMNO2"), QStringLiteral("ACCTNO1")})
        if (QLineEdit* e = fields_.value(field))
            masters_ui::onLeave(e, [this, field] {
                // Not when the screen is being left, a run has begun, or "All" emptied the field.
                const QWidget* to = QApplication::focusWidget();
                if (running_ || !isVisible() || !GBox1->isEnabled() || to == BBExit || !fields_.value(field)->isEnabled()) return;
                checkField(field, true);
            });
    // For a salesman only the name is filled in; an unknown number gives an empty label and no
    // message.
    if (QLineEdit* e = fields_.value(QStringLiteral("SALRID")))
        connect(e, &QLineEdit::editingFinished, this, [this] { names_.value(QStringLiteral("SALRID"))->setText(nameOf(QStringLiteral("SALRID"))); });
    EnterMovesNext::install(this);
    resize(980, 620);
    // Starts in the parameter state: the result buttons are disabled and the chart view holds an
    // empty chart.
    setRunning(false);
}

// Picks the lookup by field name, and any name other than ITEMNO* or ACCTNO1 is treated as a
// salesman. Returns "" for an empty key, or when the lookup yields no string.
QString TReportF::nameOf(const QString& field) const
{
    const QString key = fields_.value(field)->text().trimmed();
    if (key.isEmpty()) return {};
    const QString sql = field.startsWith(QLatin1String("ITEMNO")) ? QStringLiteral("select DESCR from STOCK where ITEMNO = :K")
                        : field == QLatin1String("ACCTNO1")        ? QStringLiteral("select ACCTNAME from ACCT where ACCTNO = :K")
                                                                   : QStringLiteral("select NAME from SALREP where SALRID = :K");
    db::Transaction tr(*s_.MainDB);
    const db::Value v = db::scalar(tr, sql, {{"K", key}});
    tr.commit();
    const auto* t = std::get_if<QString>(&v);
    return t ? t->trimmed() : QString();
}

// Clears the name (and the payment period) first, so a stale name never stays beside a changed
// number. An empty key counts as valid. Returns whether the number exists.
bool TReportF::checkField(const QString& field, bool tell)
{
    QLineEdit* e = fields_.value(field);
    const QString key = e->text().trimmed();
    const bool account = field == QLatin1String("ACCTNO1");
    QLabel* name = names_.value(field);
    name->clear();
    if (account && LblDays) LblDays->clear();
    if (key.isEmpty()) return true;
    db::Transaction tr(*s_.MainDB);
    db::Query q(tr, account ? QStringLiteral("select ACCTNAME as NAME, CRLIMIT1 from ACCT where ACCTNO = :K")
                            : QStringLiteral("select DESCR as NAME from STOCK where ITEMNO = :K"));
    q.bind(QStringLiteral("K"), key);
    q.execute();
    const bool found = q.next();
    if (found) {
        name->setText(q.text(QStringLiteral("NAME")).trimmed());
        if (account && LblDays) {
            // The payment period in days: whole days as a whole number.
            const db::Decimal days = q.isNull(QStringLiteral("CRLIMIT1")) ? db::Decimal(0, 2) : q.decimal(QStringLiteral("CRLIMIT1"), 2);
            LblDays->setText(QStringLiteral("مهلة السداد: ") +
                             figureRun(days.units % 100 == 0 ? QString::number(days.units / 100) : days.toString()));
        }
    }
    tr.commit();
    if (found || !tell) return found;
    // The session's message is used when it is set, otherwise a fixed text.
    showError(this, account ? (s_.msg.mNoAct.isEmpty() ? QStringLiteral("رقم الحساب غير موجود") : s_.msg.mNoAct)
                            : masters::text::itemNotFound());
    // The focus goes back with the text selected so the number can be corrected at once.
    // setAccount passes tell=false and only fills the labels.
    e->setFocus();
    e->selectAll();
    return false;
}

void TReportF::setAccount(const QString& acctNo)
{
    if (QLineEdit* e = fields_.value(QStringLiteral("ACCTNO1"))) {
        e->setText(acctNo.trimmed());
        checkField(QStringLiteral("ACCTNO1"), false);
    }
}

reports::Parameters TReportF::collect() const
{
    reports::Parameters p;
    // A field the definition did not ask for reads as "", so the matching parameter stays empty.
    const auto text = [this](const char* f) {
        const QLineEdit* e = fields_.value(QString::fromLatin1(f));
        return e ? e->text().trimmed() : QString();
    };
    p.DATE1 = reports::parseReportDate(text("DATE1"));
    p.DATE2 = reports::parseReportDate(text("DATE2"));
    p.ITEMNO1 = text("ITEMNO1");
    p.ITEMNO2 = text("ITEMNO2");
    p.ACCTNO1 = text("ACCTNO1");
    p.MACTNO1 = text("MACTNO1");
    p.SALRID = text("SALRID");
    // all is false when the screen has no "All" box.
    p.all = CBAll && CBAll->isChecked();
    if (DBLArtNo) p.ARTNO = DBLArtNo->currentData().toString();
    for (auto it = choices.begin(); it != choices.end(); ++it) p.choices.insert(it.key(), QString::number(it.value()->checkedId()));
    return p;
}

bool TReportF::run()
{
    // Only acts from the parameter state; BBOK is disabled while a result is shown.
    if (running_ || !BBOK->isEnabled()) return false;
    const reports::Parameters p = collect();
    // checkParameters names the reason and the field it concerns, and the focus goes to that field
    // when it is on the screen.
    if (const auto why = reports::checkParameters(s_, def_, p)) {
        showError(this, why->message);
        if (QLineEdit* e = fields_.value(why->field)) e->setFocus();
        return false;
    }
    // The statements run on a worker thread; after half a second a progress box offers to stop
    // them (the engine cancels the running statement). Meanwhile the screen takes no input.
    std::optional<reports::ReportResult> result;
    std::exception_ptr failure;
    // The worker writes only result or failure; both are read after worker->wait(), once the
    // thread has ended.
    QThread* worker = QThread::create([&] {
        try {
            result = reports::runReport(s_, def_, p);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    QEventLoop wait;
    // The local loop keeps events flowing, so the progress box can appear and its cancel can be
    // pressed, while this function waits for the thread.
    connect(worker, &QThread::finished, &wait, &QEventLoop::quit);
    // A range of 0 to 0 makes the box a busy indicator with no percentage.
    QProgressDialog progress(QStringLiteral("جاري إعداد التقرير..."), QStringLiteral("إلغاء"), 0, 0, this);
    progress.setObjectName(QStringLiteral("ReportProgress"));
    progress.setWindowTitle(def_.title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    // The box stays up until reset() below, instead of closing or resetting by itself.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    bool cancelled = false;
    // The flag lets the error handling below tell a user's stop from another failure.
    connect(&progress, &QProgressDialog::canceled, this, [&] {
        cancelled = true;
        s_.MainDB->cancelRunning();
    });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    running_ = true;
    progress.setValue(0); // starts the half-second wait before the box shows
    worker->start();
    // The loop ends on the finished signal; wait() then makes sure the thread has fully returned
    // before it is deleted.
    wait.exec();
    worker->wait();
    delete worker;
    running_ = false;
    progress.reset();
    QApplication::restoreOverrideCursor();
    // The worker's exception is raised again on this thread. Only a database cancel following the
    // user's stop is swallowed; any other error, including a non-database exception, goes to the
    // caller.
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const db::DbError& e) {
            if (cancelled && e.isCancelled()) return false; // the user stopped it: back to the parameters
            throw;
        }
    }
    // The date fields are then rewritten from the parsed values, so the screen shows the dates as
    // the report used them.
    result_ = std::move(result);
    // The dates as they were understood.
    if (QLineEdit* e = fields_.value(QStringLiteral("DATE1"))) e->setText(shownDate(p.DATE1));
    if (QLineEdit* e = fields_.value(QStringLiteral("DATE2"))) e->setText(shownDate(p.DATE2));
    showResult();
    // Enters the result state, which locks the parameters and enables print, export and the
    // drill-down buttons.
    setRunning(true);
    grids.front()->setFocus();
    return true;
}

// Expects a section in result_ for every grid, matched by index. A cell missing from a short row
// shows as an empty Cell.
void TReportF::showResult()
{
    for (std::size_t i = 0; i < grids.size(); ++i) {
        QTableWidget* g = grids[i];
        const reports::SectionResult& sr = result_->sections[i];
        g->clear();
        g->setColumnCount(int(sr.fields.size()));
        g->setRowCount(int(sr.table.rows.size()));
        QStringList headers;
        for (const reports::Field& f : sr.fields) headers << f.caption;
        g->setHorizontalHeaderLabels(headers);
        for (int r = 0; r < int(sr.table.rows.size()); ++r) {
            const tools::Row& row = sr.table.rows[std::size_t(r)];
            for (int c = 0; c < int(sr.fields.size()); ++c) {
                const tools::Cell& v = std::size_t(c) < row.size() ? row[std::size_t(c)] : tools::Cell();
                auto* item = new QTableWidgetItem(tools::formatCell(sr.table.columns[std::size_t(c)], v));
                // Figures align to the left, the far side in this right-to-left screen; text
                // columns keep the default alignment.
                if (sr.fields[std::size_t(c)].kind != tools::ColumnKind::Text)
                    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                g->setItem(r, c, item);
            }
        }
        g->resizeColumnsToContents();
        QStringList shown;
        for (const auto& [caption, value] : reports::totalsOf(sr)) shown << caption + QStringLiteral(": ") + figureRun(value);
        totals[i]->setText(shown.isEmpty() ? QString() : QStringLiteral("الإجمالي    ") + shown.join(QStringLiteral("    ")));
        if (g->rowCount() > 0) g->setCurrentCell(0, 0);
    }
    LblRec->setText(QStringLiteral("Records: %1").arg(result_->rowCount()));
    // A result without a chart still replaces the old one, with an empty chart.
    showChart(result_->chart ? chartOf(*result_->chart) : new QChart);
    // The figures four to a row (or as the entry says), each a bold caption with its value right after it (on its
    // left): the room a row leaves over goes between the figures, never between a caption and
    // its value.
    for (std::size_t i = 0; i < result_->figures.size(); ++i) {
        const auto& [caption, value] = result_->figures[i];
        auto* pair = new QWidget(Figures);
        auto* h = new QHBoxLayout(pair);
        h->setContentsMargins(0, 0, 0, 0);
        auto* c = new QLabel(caption, pair);
        QFont bold = c->font();
        bold.setBold(true);
        c->setFont(bold);
        // Between left-to-right marks, so that "-5.00" and "0.00 %" read as written.
        auto* v = new QLabel(figureRun(value), pair);
        v->setTextFormat(Qt::PlainText);
        h->addWidget(c);
        h->addWidget(v);
        h->addStretch(1);
        // A figuresPerRow of 0 or less means four per row. With four, figure i=5 goes to row 1,
        // column 1.
        const int perRow = result_->figuresPerRow > 0 ? result_->figuresPerRow : 4;
        figuresGrid_->addWidget(pair, int(i) / perRow, int(i) % perRow);
        // Figures are only appended here. The previous ones were removed by setRunning(false),
        // which must come before any run because BBOK is enabled only then.
        figureLabels_.push_back({c, v});
    }
}

// Looks a figure up by its caption and strips the U+200E left-to-right marks figureRun added,
// giving the bare value, e.g. "-5.00"; returns "" for an unknown caption.
QString TReportF::figure(const QString& caption) const
{
    for (const auto& [c, v] : figureLabels_)
        if (c->text() == caption) return v->text().remove(QChar(0x200E));
    return {};
}

// Always takes ownership of chart: it is deleted at once when the screen has no chart view.
void TReportF::showChart(QChart* chart)
{
    if (!Chart) {
        delete chart;
        return;
    }
    QChart* old = Chart->chart(); // the view does not own a chart it was given
    Chart->setChart(chart);
    delete old;
}

// shown=true locks the parameters for a displayed result. false clears result_, the grids, the
// totals, the figures and the chart, and reopens the parameters.
void TReportF::setRunning(bool shown)
{
    GBox1->setEnabled(!shown);
    BBOK->setEnabled(!shown);
    BBLoop->setEnabled(shown);
    BBPrint->setEnabled(shown);
    if (SBExcel) SBExcel->setEnabled(shown);
    if (BBItmMov) BBItmMov->setEnabled(shown);
    if (BBAcRep) BBAcRep->setEnabled(shown);
    if (!shown) {
        result_.reset();
        for (QTableWidget* g : grids) {
            g->clear();
            g->setRowCount(0);
            g->setColumnCount(0);
        }
        for (QLabel* t : totals) t->clear();
        // Deleting a caption's parent removes the caption-and-value pair together, along with its
        // layout.
        for (auto& [c, v] : figureLabels_) delete c->parentWidget();
        figureLabels_.clear();
        LblRec->setText(QStringLiteral("Records"));
        showChart(new QChart);
    }
}

void TReportF::reject()
{
    // While the worker runs, run()'s locals are still in use, so closing is ignored.
    if (running_) return;
    QDialog::reject();
}

void TReportF::back()
{
    if (running_) return;
    // Read before setRunning(false) clears result_.
    const bool hadResult = result_.has_value();
    setRunning(false);
    // Definitions with nextAccountOnBack step to the following account after a shown result, so
    // account after account can be run in turn.
    if (def_.nextAccountOnBack && hadResult) {
        if (QLineEdit* e = fields_.value(QStringLiteral("ACCTNO1"))) {
            e->setText(reports::nextAccount(s_, e->text()));
            names_.value(QStringLiteral("ACCTNO1"))->setText(nameOf(QStringLiteral("ACCTNO1")));
            e->setFocus();
            return;
        }
    }
    // Otherwise the focus goes to the first of these fields the screen has.
    const QStringList order{QStringLiteral("DATE1"), QStringLiteral("ITEMNO1"), QStringLiteral("ACCTNO1"), QStringLiteral("SALRID")};
    for (const QString& f : order)
        if (QLineEdit* e = fields_.value(f)) {
            e->setFocus();
            break;
        }
}

void TReportF::print()
{
    if (running_ || !BBPrint->isEnabled() || !result_) return;
    // An empty result is not printed; the screen goes back to the parameters instead.
    if (result_->rowCount() == 0) {
        showError(this, reports::text::nothingToPrint());
        back();
        return;
    }
    const tools::Document doc = reports::layoutReport(s_, *result_);
    // printOptions chooses between the print or preview dialog and printing straight to the
    // default printer.
    if (def_.printOptions) printOrPreview(this, doc);
    else printOnDefaultPrinter(this, doc);
}

void TReportF::exportXls()
{
    if (running_ || !result_ || !SBExcel || !SBExcel->isEnabled()) return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Offers the Documents folder and a name taken from the report's class name, e.g.
    // "TSomeRepF.xlsx".
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("إلى Excel"),
                                                      QDir(folder).filePath(def_.className + QStringLiteral(".xlsx")),
                                                      QStringLiteral("Excel (*.xlsx)"));
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty()) return;
    if (const QString err = reports::writeReportXlsx(*result_, path); !err.isEmpty()) showError(this, err);
}

void TReportF::search()
{
    if (running_ || !GBox1->isEnabled()) return;
    QString field;
    // The search applies to whichever registered field has the focus; there is none when the focus
    // is elsewhere.
    for (auto it = fields_.begin(); it != fields_.end(); ++it)
        if (it.value()->hasFocus()) field = it.key();
    if (field.startsWith(QLatin1String("ITEMNO"))) {
        TItmSrchF f(s_, this);
        f.exec();
        // Nothing changes unless the session's mFound flag is set and an item was chosen.
        if (!s_.mFound || !f.chosenItem()) return;
        fields_.value(field)->setText(f.chosenItem()->ITEMNO);
    } else if (field == QLatin1String("ACCTNO1")) {
        TAcSrchF f(s_, this);
        f.exec();
        if (!s_.mFound || !f.chosenAccount()) return;
        // setAccount already fills the name and the payment period, so there is no separate name
        // lookup.
        setAccount(f.chosenAccount()->ACCTNO);
        return;
    } else if (field == QLatin1String("SALRID")) {
        TSalSrchF f(s_, this);
        f.exec();
        if (!s_.mFound || f.chosenKey().isEmpty()) return;
        fields_.value(field)->setText(f.chosenKey());
    } else {
        return;
    }
    names_.value(field)->setText(nameOf(field));
}

// Fills the dates and the item from a parent screen and runs at once. The dates are made read-only
// so the drill-down keeps the parent's period. Returns run()'s answer, which is false when the
// parameters are refused or the run is stopped.
bool TReportF::runFor(const reports::Parameters& p)
{
    const auto put = [this](const char* field, const QString& value) {
        if (QLineEdit* e = fields_.value(QString::fromLatin1(field))) e->setText(value);
    };
    put("DATE1", shownDate(p.DATE1));
    put("DATE2", shownDate(p.DATE2));
    put("ITEMNO1", p.ITEMNO1);
    for (const char* f : {"DATE1", "DATE2"})
        if (QLineEdit* e = fields_.value(QString::fromLatin1(f))) e->setReadOnly(true);
    return run();
}

void TReportF::itemMovement()
{
    if (running_ || !result_ || !BBItmMov) return;
    QTableWidget* g = grids.front();
    const int row = g->currentRow();
    // The item number is read from column 0 of the current row of the first grid.
    if (row < 0 || !g->item(row, 0)) return;
    const reports::ReportDef* drill = reports::findReport(def_.itemDrillDown);
    // Every other parameter is taken from this screen; only the item changes.
    reports::Parameters p = collect();
    p.ITEMNO1 = g->item(row, 0)->text();
    TReportF f(s_, *drill, this);
    // The drill-down screen opens only when its run succeeded.
    if (f.runFor(p)) f.exec();
}

void TReportF::accountStatement()
{
    if (running_ || !result_ || !BBAcRep) return;
    const QTableWidget* g = grids.front();
    const reports::SectionResult& sr = result_->sections.front();
    int column = -1;
    // The account column is the one whose field is named ACCTNO; if several match, the last one is
    // used.
    for (std::size_t i = 0; i < sr.fields.size(); ++i)
        if (sr.fields[i].name == QLatin1String("ACCTNO")) column = int(i);
    const int row = g->currentRow();
    if (column < 0 || row < 0 || !g->item(row, column)) return;
    // An operator is refused only when the salesmen's report right is withheld outright.
    if (s_.vAdmin.trimmed() == QLatin1String("OP") && s_.rights[core::Right::R10].trimmed() == QLatin1String("F")) {
        showError(this, QString::fromUtf8(core::text::noRights()));
        return;
    }
    TReportF f(s_, *reports::findReport(def_.accountDrillDown), this);
    // Only the account is filled in; the statement runs when the user presses "موافق".
    f.setAccount(g->item(row, column)->text());
    f.exec();
}

void TReportF::showSection(int section)
{
    // An index out of range, or a screen without tabs, is ignored.
    if (tabs_ && section >= 0 && section < tabs_->count()) tabs_->setCurrentIndex(section);
}

// Opens a report by its class name, modally, on the section asked for. Returns false when no
// definition has that name.
bool openReport(core::Session& session, const QString& className, QWidget* parent, int section)
{
    const reports::ReportDef* def = reports::findReport(className);
    if (!def) return false;
    TReportF f(session, *def, parent);
    f.showSection(section);
    f.exec();
    return true;
}

} // namespace kv::ui
