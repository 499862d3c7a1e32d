/*
 * A dialog for maintaining stock items, plus TItemBCF, which manages the extra barcodes of one
 * item. The card tab shows one item from items_ at nav_'s position, with an information panel of
 * dates, quantities and cost. insertItem and editItem put a working copy into pending_; collect
 * merges the edits into it, and saveItem inserts or updates through repo_ and reloads on success.
 * The list tab keeps its own listItems_, filled by pageChanged or by a location or group filter,
 * and feeds printing and Excel export; leaving it reloads the card on the selected row. Cost
 * fields and columns appear only when the session allows Right::R21.
 */
#include "ui/masters/Stock.h"

#include "db/Error.h"
#include "tools/ListReport.h"
#include "tools/Table.h"
#include "ui/common/EnterMovesNext.h"
#include "ui/masters/CardFlow.h"
#include "ui/common/Format.h"
#include "ui/common/MessageBox.h"
#include "ui/masters/Searches.h"
#include "ui/tools/BCode.h"
#include "ui/tools/FieldSelection.h"
#include "ui/tools/Printing.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv::ui {

using core::Right;
using masters_ui::CardMode;
namespace mt = masters::text;

namespace {

// money and qty2 show two decimals; whole shows a StockQty with no decimals.
QString money(const core::Money& m) { return format2(m.toDecimal()); }
QString qty2(const masters::StockQty& q) { return format2(q.toDecimal()); }
QString whole(const masters::StockQty& q) { return formatFixed(q.toDecimal(), 0); }

// The small barcode picture of the label button.
QIcon barcodeIcon()
{
    QPixmap pm(24, 18);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // Even indexes are drawn black and odd ones left as gaps, starting at x 1. The widths add up
    // to 20, so x ends at 21 and every bar fits before the 23 cut-off.
    const int bars[] = {2, 1, 1, 3, 1, 2, 1, 1, 2, 1, 3, 1, 1};
    int x = 1;
    for (int i = 0; i < int(std::size(bars)) && x < 23; ++i) {
        if (i % 2 == 0)
            p.fillRect(x, 1, bars[i], 16, Qt::black);
        x += bars[i];
    }
    return QIcon(pm);
}

// Creates a named QLineEdit capped at maxLength characters (20 by default); used for every card
// field, text and figures alike.
QLineEdit* numberEdit(QWidget* parent, const QString& name, int maxLength = 20)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    return e;
}

// A sunken value label wide enough for "0000000000.00", laid out left to right so figures read in
// digit order.
QLabel* infoValue(QWidget* parent, const QString& name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("0000000000.00")));
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setLayoutDirection(Qt::LeftToRight);
    return l;
}

} // namespace

// costVisible_ is read once, before the widgets exist. loadGroups must run before reload, because
// reload's showItem looks up the item's group in groups_ to pick the combo index.
// applyCostVisibility runs last, since it hides widgets made by both builders.
TStockF::TStockF(core::Session& session, QWidget* parent)
    : QDialog(parent)
    , s_(session)
    , repo_(session)
    , settings_(masters::ItemSettings::from(session))
{
    setObjectName(QStringLiteral("TStockF"));
    setWindowTitle(QStringLiteral("معالجة ملـف بـيـانات الأصــنـاف"));
    costVisible_ = s_.allowed(Right::R21);

    auto* top = new QVBoxLayout(this);
    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl"));
    auto* card = new QWidget(pages);
    auto* list = new QWidget(pages);
    pages->addTab(card, QStringLiteral(" ملـف الأصناف"));
    pages->addTab(list, QStringLiteral(" سرد وطباعة"));
    buildCard(card);
    buildList(list);
    top->addWidget(pages, 1);
    EnterMovesNext::install(this);
    connect(pages, &QTabWidget::currentChanged, this, &TStockF::pageChanged);

    loadGroups();
    reload();
    setMode(Mode::Browse);
    applyCostVisibility();
    resize(1000, 640);
}

void TStockF::buildCard(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    QToolBar* bar = masters_ui::commandBar(page);
    // The five returned actions are unpacked in the same order as the callbacks are listed:
    // insert, delete, edit, save, cancel.
    std::tie(SBInsert, SBDelete, SBEdit, SBSave, SBCancel) =
        addCardCommands(bar, this, {[this] { insertItem(); }, [this] { deleteItem(); }, [this] { editItem(); },
                                    [this] { saveItem(); }, [this] { cancelEdit(); }});
    using masters_ui::addCommand;
    SBSearch = addCommand(bar, QStringLiteral("استعلام F7"), QStringLiteral("SBSearch"), QKeySequence(Qt::Key_F7),
                          [this] { searchItem(); });
    masters_ui::addShortcut(this, SBSearch, QKeySequence(Qt::Key_F4));
    std::tie(SBFirst, SBPrior, SBNext, SBLast) = nav_.addCommands(bar, Qt::Key_F5, Qt::Key_F6);
    bar->addSeparator();
    // The two barcode commands have no shortcut key; both act only in Browse with an item shown.
    SBBCode = addCommand(bar, QStringLiteral("BC"), QStringLiteral("SBBCode"), {}, [this] { openBarcodes(); });
    SBLabels = addCommand(bar, QStringLiteral("Barode Printing"), QStringLiteral("SBLabels"), {}, [this] { openLabels(); });
    SBLabels->setIcon(barcodeIcon());
    // The labels command shows only its drawn icon on the bar, not its text.
    if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(SBLabels)))
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout->addWidget(bar);
    setMinimumWidth(bar->sizeHint().width() + 60); // every command stays on the bar

    auto* body = new QHBoxLayout;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    int row = 0;
    // field registers an edit under its column name in fieldOf_, which focusColumn uses to jump to
    // the field a failed check names, and in fields_, which setMode enables or disables as a
    // block.
    const auto label = [page](const QString& caption) { return masters_ui::fieldLabel(caption, page); };
    const auto field = [this](QLineEdit* e, const QString& column) {
        fieldOf_.insert(column, e);
        fields_ << e;
        return e;
    };

    // Group number and its drop-down.
    DBEArtNo = field(numberEdit(page, QStringLiteral("DBEArtNo"), settings_.groupLength), QStringLiteral("ARTNO"));
    // The group number field is sized for four digits; its length cap comes from
    // settings_.groupLength.
    DBEArtNo->setMaximumWidth(DBEArtNo->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
    DBLCArtNo = new QComboBox(page);
    DBLCArtNo->setObjectName(QStringLiteral("DBLCArtNo"));
    DBLCArtNo->setToolTip(QStringLiteral("ملـف البنـود الرئيسـية"));
    DBLCArtNo->setMinimumContentsLength(20);
    // The combo joins fields_ only, so setMode toggles it but focusColumn can never target it.
    fields_ << DBLCArtNo;
    {
        auto* h = new QHBoxLayout;
        h->addWidget(DBEArtNo);
        h->addWidget(DBLCArtNo, 1);
        grid->addWidget(label(QStringLiteral("رقم البنـد الرئيسـي")), row, 0);
        grid->addLayout(h, row, 1, 1, 3);
        ++row;
    }
    DBEItemNo = field(numberEdit(page, QStringLiteral("DBEItemNo"), 14), QStringLiteral("ITEMNO"));
    // The last-number labels are shown only in Insert, where they hold the highest item number in
    // the typed group.
    LblLast = new QLabel(QStringLiteral("آخــر رقـم بالـبـنــد"), page);
    LblLast->setObjectName(QStringLiteral("LblLast"));
    LblLastNo = new QLabel(page);
    LblLastNo->setObjectName(QStringLiteral("LblLastNo"));
    {
        auto* h = new QHBoxLayout;
        h->addWidget(DBEItemNo, 1);
        h->addSpacing(12);
        h->addWidget(LblLast);
        h->addWidget(LblLastNo);
        h->addStretch(1);
        grid->addWidget(label(QStringLiteral("رقـــــم الـصـــنـــف")), row, 0);
        grid->addLayout(h, row, 1, 1, 3);
        ++row;
    }
    DBEDescr = field(numberEdit(page, QStringLiteral("DBEDescr"), 40), QStringLiteral("DESCR"));
    grid->addWidget(label(QStringLiteral("الــبـــيـــــــــــــــان")), row, 0);
    grid->addWidget(DBEDescr, row++, 1, 1, 3);
    DBEDescE = field(numberEdit(page, QStringLiteral("DBEDescE"), 40), QStringLiteral("DESCE"));
    DBEDescE->setLayoutDirection(Qt::LeftToRight);
    grid->addWidget(label(QStringLiteral("البيـان بالانجـليزي")), row, 0);
    grid->addWidget(DBEDescE, row++, 1, 1, 3);

    // Puts two caption/edit pairs into columns 0 to 3 of the current grid row and moves to the
    // next row. It hands back the captions when asked; the cost and markup captions are kept that
    // way so applyCostVisibility can hide them.
    const auto pair = [&](const QString& c1, QLineEdit* e1, const QString& c2, QLineEdit* e2, QLabel** l1 = nullptr,
                          QLabel** l2 = nullptr) {
        QLabel* a = label(c1);
        QLabel* b = label(c2);
        grid->addWidget(a, row, 0);
        grid->addWidget(e1, row, 1);
        grid->addWidget(b, row, 2);
        grid->addWidget(e2, row, 3);
        if (l1) *l1 = a;
        if (l2) *l2 = b;
        ++row;
    };
    DBEUnit = field(numberEdit(page, QStringLiteral("DBEUnit"), 10), QStringLiteral("UNIT"));
    DBEUnitE = field(numberEdit(page, QStringLiteral("DBEUnitE"), 10), QStringLiteral("UNITE"));
    pair(QStringLiteral("الـــوحـــــــــــــــدة"), DBEUnit, QStringLiteral("الوحـدة بالانجـليزي"), DBEUnitE);
    DBESubUnit = field(numberEdit(page, QStringLiteral("DBESubUnit"), 10), QStringLiteral("SUBUNIT"));
    DBESubUnitE = field(numberEdit(page, QStringLiteral("DBESubUnitE"), 10), QStringLiteral("SUBUNITE"));
    pair(QStringLiteral("الوحــدة الصـغـري"), DBESubUnit, QStringLiteral("الصغرى بالانجليزي"), DBESubUnitE);
    DBEQUnits = field(numberEdit(page, QStringLiteral("DBEQUnits")), QStringLiteral("QUNITS"));
    DBEMinStock = field(numberEdit(page, QStringLiteral("DBEMinStock"), 6), QStringLiteral("MINSTOCK"));
    pair(QStringLiteral("عـدد الوحدات (الشد)"), DBEQUnits, QStringLiteral("حـد إعـادة الـطـلـب"), DBEMinStock);
    DBEUPrice = field(numberEdit(page, QStringLiteral("DBEUPrice")), QStringLiteral("UPRICE"));
    DBEUPrice2 = field(numberEdit(page, QStringLiteral("DBEUPrice2")), QStringLiteral("UPRICE2"));
    pair(QStringLiteral("سعر البيع(كبرى)"), DBEUPrice, QStringLiteral("سعر البيع(صغرى)"), DBEUPrice2);
    DBEUPriceC = field(numberEdit(page, QStringLiteral("DBEUPriceC")), QStringLiteral("UPRICEC"));
    DBEUPrice2C = field(numberEdit(page, QStringLiteral("DBEUPrice2C")), QStringLiteral("UPRICE2C"));
    pair(QStringLiteral("سعر الكبرى(آجل)"), DBEUPriceC, QStringLiteral("سعر الصغرى(آجل)"), DBEUPrice2C);
    DBEUCost = field(numberEdit(page, QStringLiteral("DBEUCost")), QStringLiteral("UCOST"));
    DBEMarkup = field(numberEdit(page, QStringLiteral("DBEMarkup")), QStringLiteral("MARKUP"));
    pair(QStringLiteral("ت/الوحدة الصغرى"), DBEUCost, QStringLiteral("نـســبــة الـربــــــح"), DBEMarkup, &LblUCost,
         &LblMarkup);
    for (QLineEdit* figure : {DBEQUnits, DBEMinStock, DBEUPrice, DBEUPrice2, DBEUPriceC, DBEUPrice2C, DBEUCost, DBEMarkup})
        prepareFigureEdit(figure);
    DBELocation = field(numberEdit(page, QStringLiteral("DBELocation"), 8), QStringLiteral("LOCATION"));
    // The expiry date is typed left to right and right-aligned; during entry setMode adds a
    // dd/mm/yyyy placeholder.
    DBEEDate = field(numberEdit(page, QStringLiteral("DBEEDate"), 10), QStringLiteral("EDATE"));
    DBEEDate->setLayoutDirection(Qt::LeftToRight);
    DBEEDate->setAlignment(Qt::AlignRight);
    pair(QStringLiteral("الموقع بالمستودع"), DBELocation, QStringLiteral("إنـتهـاء الصـلاحـيـة"), DBEEDate);
    // The VAT category on electronic invoices (S, Z, E, O) and the reason code of a 0 % one.
    DBEVatCat = field(numberEdit(page, QStringLiteral("DBEVatCat"), 1), QStringLiteral("VATCAT"));
    DBEVatCat->setLayoutDirection(Qt::LeftToRight);
    DBEVatCat->setToolTip(QStringLiteral("S خاضع بالنسبة الأساسية، Z نسبة صفرية، E معفى، O خارج النطاق"));
    // The reason code is capped at 20 characters, and collect upper-cases it as it does the
    // category.
    DBEVatExc = field(numberEdit(page, QStringLiteral("DBEVatExc"), 20), QStringLiteral("VATEXC"));
    DBEVatExc->setLayoutDirection(Qt::LeftToRight);
    DBEVatExc->setToolTip(QStringLiteral("VATEX-SA-..."));
    pair(QStringLiteral("فئة الضريبة"), DBEVatCat, QStringLiteral("رمز سبب الإعفاء"), DBEVatExc);
    // The stretch after the last row keeps the fields at the top, and columns 1 and 3, the edits,
    // take any extra width.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    body->addLayout(grid, 3);

    // The information panel.
    PnlInfo = new QGroupBox(page);
    PnlInfo->setObjectName(QStringLiteral("PnlInfo"));
    auto* info = new QGridLayout(PnlInfo);
    LblLQtyIn = infoValue(PnlInfo, QStringLiteral("LblLQtyIn"));
    LblLQtySold = infoValue(PnlInfo, QStringLiteral("LblLQtySold"));
    LblCost = infoValue(PnlInfo, QStringLiteral("LblCost"));
    LblCostL = infoValue(PnlInfo, QStringLiteral("LblCostL"));
    LblOnHand = infoValue(PnlInfo, QStringLiteral("LblOnHand"));
    LblQOnHnd = infoValue(PnlInfo, QStringLiteral("LblQOnHnd"));
    LblCurVal = infoValue(PnlInfo, QStringLiteral("LblCurVal"));
    // Each info row is a holder widget with a caption and one or two value labels. The holder is
    // returned so the cost row and the stock-value row can be hidden as whole rows.
    int r = 0;
    const auto infoRow = [&](const QString& caption, QLabel* a, QLabel* b) {
        auto* holder = new QWidget(PnlInfo);
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 0, 0);
        auto* cap = new QLabel(caption, holder);
        h->addWidget(cap, 1);
        h->addWidget(a);
        if (b)
            h->addWidget(b);
        info->addWidget(holder, r++, 0);
        return holder;
    };
    infoRow(QStringLiteral("آخـر حركـة توريـد"), LblLQtyIn, nullptr);
    infoRow(QStringLiteral("آخـر حركـة بـيـــع"), LblLQtySold, nullptr);
    RowCost = infoRow(QStringLiteral("ســـعـر الـتـكـلـفــة"), LblCost, LblCostL);
    infoRow(QStringLiteral("الكمـيـة المتـوفـرة"), LblOnHand, LblQOnHnd);
    RowCurVal = infoRow(QStringLiteral("قيـمة المخزون"), LblCurVal, nullptr);
    info->setRowStretch(r, 1);
    body->addWidget(PnlInfo, 2);
    layout->addLayout(body, 1);

    // Leaving the group number field checks it against groups_ through groupLeft.
    masters_ui::onLeave(DBEArtNo, [this] { groupLeft(); });
    // Picking a group writes its ARTNO, kept as item data, into the number field and runs the same
    // check; picks made in Browse are ignored.
    connect(DBLCArtNo, &QComboBox::activated, this, [this](int i) {
        if (mode_ == Mode::Browse || i < 0)
            return;
        DBEArtNo->setText(DBLCArtNo->itemData(i).toString());
        groupLeft();
    });
}

void TStockF::buildList(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* filters = new QHBoxLayout;
    EdtLocation = new QLineEdit(page);
    EdtLocation->setObjectName(QStringLiteral("EdtLocation"));
    EdtLocation->setMaxLength(8);
    DBLCGroup = new QComboBox(page);
    DBLCGroup->setObjectName(QStringLiteral("DBLCGroup"));
    DBLCGroup->setMinimumContentsLength(20);
    EdtGroupNo = new QLineEdit(page);
    EdtGroupNo->setObjectName(QStringLiteral("EdtGroupNo"));
    // Read-only and unfocusable; it only echoes the group number that filterByGroup sets.
    EdtGroupNo->setReadOnly(true);
    EdtGroupNo->setFocusPolicy(Qt::NoFocus);
    EdtGroupNo->setMaximumWidth(EdtGroupNo->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
    filters->addWidget(new QLabel(QStringLiteral("الموقـع"), page));
    filters->addWidget(EdtLocation);
    filters->addSpacing(20);
    filters->addWidget(new QLabel(QStringLiteral("البند الرئيسي"), page));
    filters->addWidget(DBLCGroup, 1);
    filters->addWidget(EdtGroupNo);
    filters->addStretch(1);
    auto* print = new QPushButton(QStringLiteral("طباعة"), page);
    print->setObjectName(QStringLiteral("BBPrint"));
    auto* excel = new QPushButton(QStringLiteral("إلى Excel"), page);
    excel->setObjectName(QStringLiteral("BBExcel"));
    auto* exit = new QPushButton(QStringLiteral("خروج"), page);
    exit->setObjectName(QStringLiteral("BBExit"));
    filters->addWidget(print);
    filters->addWidget(excel);
    filters->addWidget(exit);
    layout->addLayout(filters);

    listModel_ = new masters_ui::TextTableModel(
        {QStringLiteral("رقم الصـنف"), QStringLiteral("الــبـــيـــــــــــــــان"), QStringLiteral("الكمية بالصغرى"),
         QStringLiteral("التكلفة"), QStringLiteral("سعر البيع"), QStringLiteral("الوحـدة"), QStringLiteral("الصغرى"),
         QStringLiteral("الشد")},
        this);
    // Columns 2, 3, 4 and 7 hold quantity, cost, price and unit count, and are marked numeric.
    listModel_->setNumericColumns({2, 3, 4, 7});
    DBGList = masters_ui::listGrid(listModel_, page, QStringLiteral("DBGList"), 1);
    const int cw = DBGList->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // Widths are counted in digit widths plus 14 pixels; column 0, for example, gets 12 digits
    // plus 14.
    const int widths[] = {12, 30, 10, 10, 10, 8, 8, 5};
    for (int i = 0; i < 8; ++i)
        DBGList->setColumnWidth(i, widths[i] * cw + 14);
    layout->addWidget(DBGList, 1);
    StatusBar = new QStatusBar(page);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    layout->addWidget(StatusBar);

    // The location filter applies on editingFinished, that is on Enter or on losing focus.
    connect(EdtLocation, &QLineEdit::editingFinished, this, [this] { filterByLocation(EdtLocation->text()); });
    connect(DBLCGroup, &QComboBox::activated, this, [this](int i) {
        if (i >= 0) filterByGroup(DBLCGroup->itemData(i).toString());
    });
    connect(print, &QPushButton::clicked, this, &TStockF::printList);
    connect(excel, &QPushButton::clicked, this, &TStockF::exportList);
    connect(exit, &QPushButton::clicked, this, &TStockF::reject);
}

// Both combos are filled in groups_ order, showing ARTNM with ARTNO as item data, so a combo index
// equals a groups_ index; showItem, groupLeft and filterByGroup rely on that. Both start with
// nothing selected.
void TStockF::loadGroups()
{
    groups_ = masters::ItemGroupRepository(s_).list();
    for (QComboBox* c : {DBLCArtNo, DBLCGroup}) {
        c->clear();
        for (const masters::ItemGroup& g : groups_)
            c->addItem(g.ARTNM, g.ARTNO);
        c->setCurrentIndex(-1);
    }
}

// Points into items_ at nav_'s position, or returns null outside it; reload replaces items_, so
// the pointer must not be kept across it.
const masters::Item* TStockF::currentItem() const
{
    const int i = nav_.position();
    return i >= 0 && i < items_.size() ? &items_[i] : nullptr;
}

void TStockF::reload(const QString& positionOnItem)
{
    // An explicit item number wins, otherwise the shown item's number is kept. It is read before
    // items_ is replaced, because currentItem reads items_.
    const QString keep = !positionOnItem.isEmpty() ? positionOnItem : (currentItem() ? currentItem()->ITEMNO : QString());
    items_ = repo_.list();
    QStringList keys;
    for (const masters::Item& it : items_)
        keys << it.ITEMNO;
    nav_.setKeys(keys, keep);
    showCurrent();
}

void TStockF::showCurrent()
{
    // A blank item, built once, is shown when nothing is current, so the card always has values to
    // display.
    static const masters::Item blank = masters::ItemRepository::newItem();
    showItem(currentItem() ? *currentItem() : blank);
}

void TStockF::showItem(const masters::Item& it)
{
    DBEArtNo->setText(it.ARTNO);
    // The last group whose ARTNO matches wins; with no match the index stays -1 and the combo
    // shows nothing.
    int g = -1;
    for (int i = 0; i < groups_.size(); ++i)
        if (groups_[i].ARTNO == it.ARTNO)
            g = i;
    DBLCArtNo->setCurrentIndex(g);
    DBEItemNo->setText(it.ITEMNO);
    DBEDescr->setText(it.DESCR);
    DBEDescE->setText(it.DESCE);
    DBEUnit->setText(it.UNIT);
    DBEUnitE->setText(it.UNITE);
    DBESubUnit->setText(it.SUBUNIT);
    DBESubUnitE->setText(it.SUBUNITE);
    DBEQUnits->setText(whole(it.QUNITS));
    DBEUPrice->setText(money(it.UPRICE));
    DBEUPrice2->setText(money(it.UPRICE2));
    DBEUPriceC->setText(money(it.UPRICEC));
    DBEUPrice2C->setText(money(it.UPRICE2C));
    DBEMinStock->setText(QString::number(it.MINSTOCK));
    DBEMarkup->setText(money(it.MARKUP));
    DBELocation->setText(it.LOCATION);
    DBEVatCat->setText(it.VATCAT);
    DBEVatExc->setText(it.VATEXC);
    // Browse shows the display date; entry shows the typed form, which parseTypedDate reads back
    // in collect.
    DBEEDate->setText(mode_ == Mode::Browse ? formatDate(it.EDATE) : formatTypedDate(it.EDATE));
    DBEUCost->setText(money(it.UCOST));

    // quantities() supplies the derived cost, quantity and stock value shown beside the stored
    // UCOST and ONHAND.
    const core::ItemQuantities q = it.quantities();
    LblLQtyIn->setText(formatDate(it.LQTYIN));
    LblLQtySold->setText(formatDate(it.LQTYSOLD));
    LblCost->setText(money(it.UCOST));
    LblCostL->setText(format2(q.UCST.toDecimal()));
    LblOnHand->setText(qty2(it.ONHAND));
    LblQOnHnd->setText(format2(q.QONHND.toDecimal()));
    LblCurVal->setText(money(q.CURVAL));
    nav_.updateCommands();
}

// Unlike the representative card, this setMode never refreshes the field texts, so what showItem
// last wrote stays visible; cancelEdit calls showCurrent itself for that reason. Group and item
// numbers are read-only in Edit. In Insert the unit count is read-only unless
// repo_.unitsEditable(true) allows it, and the info panel gives way to the last-number labels.
void TStockF::setMode(Mode m)
{
    mode_ = m;
    const bool entry = m != Mode::Browse;
    for (QWidget* w : fields_)
        w->setEnabled(entry);
    DBEArtNo->setReadOnly(m == Mode::Edit);
    DBEItemNo->setReadOnly(m == Mode::Edit);
    DBEQUnits->setReadOnly(m == Mode::Insert && !repo_.unitsEditable(true));
    DBEEDate->setPlaceholderText(entry ? QStringLiteral("dd/mm/yyyy") : QString());
    showDateForMode(DBEEDate, entry);
    enableForEntry(entry, {SBSave, SBCancel}, {SBInsert, SBDelete, SBEdit, SBSearch, SBBCode, SBLabels});
    PnlInfo->setVisible(m != Mode::Insert);
    LblLast->setVisible(m == Mode::Insert);
    LblLastNo->setVisible(m == Mode::Insert);
    nav_.updateCommands();
}

void TStockF::applyCostVisibility()
{
    // Without R21 this hides the cost and markup edits with their captions, the cost row and the
    // stock-value row, and grid column 3, the cost column.
    for (QWidget* w : std::initializer_list<QWidget*>{DBEUCost, LblUCost, DBEMarkup, LblMarkup, RowCost, RowCurVal})
        w->setVisible(costVisible_);
    DBGList->setColumnHidden(3, !costVisible_);
}

void TStockF::focusColumn(const QString& column)
{
    // A column missing from fieldOf_ does nothing. Otherwise the card tab is shown first so the
    // edit can take focus.
    if (QWidget* w = fieldOf_.value(column)) {
        pages->setCurrentIndex(0);
        w->setFocus();
    }
}

// ---- Card commands ---------------------------------------------------------------------------

void TStockF::insertItem()
{
    // Needs Right::T16. The group comes from the item shown before the blank row replaces it.
    if (mode_ != Mode::Browse || !s_.allowed(Right::T16))
        return;
    pages->setCurrentIndex(0);
    const QString group = currentItem() ? currentItem()->ARTNO : QString();
    pending_ = masters::ItemRepository::newItem(group);
    // The blank row: running values 0 and QUNITS 1, in the group of the item that was shown.
    showItem(*pending_);
    // showItem runs before setMode, while mode_ is still Browse, so the blank row is written in
    // Browse form; setMode then hides the info panel.
    setMode(Mode::Insert);
    try {
        // A database error only clears the last-number label, and an empty group shows nothing, so
        // insert still goes ahead.
        LblLastNo->setText(group.isEmpty() ? QString() : repo_.lastItemNoInGroup(group));
    } catch (const db::DbError&) {
        LblLastNo->clear();
    }
    DBEArtNo->setFocus();
    DBEArtNo->selectAll();
}

// Needs Right::T18 and a shown item. pending_ keeps the row as it was, which saveItem hands to
// update as the old row.
void TStockF::editItem()
{
    if (mode_ != Mode::Browse || !currentItem() || !s_.allowed(Right::T18))
        return;
    pages->setCurrentIndex(0);
    pending_ = *currentItem();
    setMode(Mode::Edit);
    DBEDescr->setFocus();
}

// checkingGroup_ stops re-entry, since the error box and the focus change can fire the leave hook
// again while a check runs. With a number not in groups_, the error shows and focus moves to the
// combo while the mode stays. On a match the combo follows, and in Insert the last number in that
// group is refreshed.
void TStockF::groupLeft()
{
    if (mode_ == Mode::Browse || checkingGroup_)
        return;
    checkingGroup_ = true;
    const QString artNo = DBEArtNo->text().trimmed();
    int found = -1;
    for (int i = 0; i < groups_.size(); ++i)
        if (groups_[i].ARTNO == artNo)
            found = i;
    if (found < 0) {
        showError(this, mt::mainGroupNotFound());
        DBLCArtNo->setFocus();
        checkingGroup_ = false;
        return;
    }
    DBLCArtNo->setCurrentIndex(found);
    if (mode_ == Mode::Insert) {
        try {
            LblLastNo->setText(repo_.lastItemNoInGroup(artNo));
        } catch (const db::DbError&) {
            LblLastNo->clear();
        }
    }
    checkingGroup_ = false;
}

std::optional<masters::Item> TStockF::collect()
{
    // Starts from pending_, so fields without an edit, and hidden costs, keep the row's values;
    // with no pending_, a new blank item is used.
    masters::Item it = pending_ ? *pending_ : masters::ItemRepository::newItem();
    // Shows the offending text, focuses and selects its edit; each caller then returns nullopt, so
    // the first bad field ends collection.
    const auto conversionError = [this](QLineEdit* e) {
        showError(this, QStringLiteral("القيمة '%1' ليست رقما صحيحا").arg(e->text().trimmed()));
        e->setFocus();
        e->selectAll();
        return std::nullopt;
    };
    // QUNITS first: an empty text counts as 0 and is refused by the unit-count rule.
    const QString units = DBEQUnits->text().trimmed();
    if (units.isEmpty()) {
        it.QUNITS = masters::StockQty();
    } else if (auto q = masters::StockQty::parseExact(units)) {
        it.QUNITS = *q;
    } else {
        conversionError(DBEQUnits);
        return std::nullopt;
    }
    // Pairs each money edit with its field; this order decides which error appears first when
    // several are bad.
    const std::pair<QLineEdit*, core::Money*> amounts[] = {
        {DBEUPrice, &it.UPRICE}, {DBEUPrice2, &it.UPRICE2}, {DBEUPriceC, &it.UPRICEC},
        {DBEUPrice2C, &it.UPRICE2C}, {DBEMarkup, &it.MARKUP}, {DBEUCost, &it.UCOST}};
    for (const auto& [edit, value] : amounts) {
        if (!edit->isVisible() && !costVisible_ && (edit == DBEUCost || edit == DBEMarkup))
            continue; // hidden costs keep what the row has
        const QString t = edit->text().trimmed();
        // An empty figure saves as zero; text that Money::parseExact rejects ends collection at
        // that field.
        if (t.isEmpty()) {
            *value = core::Money();
        } else if (auto m = core::Money::parseExact(t)) {
            *value = *m;
        } else {
            conversionError(edit);
            return std::nullopt;
        }
    }
    {
        const QString t = DBEMinStock->text().trimmed();
        bool ok = true;
        // An empty count saves 0; text toInt cannot read, such as "12x", shows the error.
        it.MINSTOCK = t.isEmpty() ? 0 : t.toInt(&ok);
        if (!ok) {
            conversionError(DBEMinStock);
            return std::nullopt;
        }
    }
    {
        const QString t = DBEEDate->text().trimmed();
        // An empty date clears EDATE. Non-empty text must parse to a valid date, or the bad-date
        // message shows.
        it.EDATE = t.isEmpty() ? QDate() : parseTypedDate(t);
        if (!t.isEmpty() && !it.EDATE.isValid()) {
            showError(this, mt::badDate());
            DBEEDate->setFocus();
            return std::nullopt;
        }
    }
    // ITEMNO is not copied from its edit here: Insert passes DBEItemNo's text to repo_.insert
    // separately, and Edit keeps pending_'s number. Group and VAT fields are trimmed, and the VAT
    // fields upper-cased ("s" becomes "S"); descriptions, units and location keep their spaces.
    it.ARTNO = DBEArtNo->text().trimmed();
    it.DESCR = DBEDescr->text();
    it.DESCE = DBEDescE->text();
    it.UNIT = DBEUnit->text();
    it.UNITE = DBEUnitE->text();
    it.SUBUNIT = DBESubUnit->text();
    it.SUBUNITE = DBESubUnitE->text();
    it.LOCATION = DBELocation->text();
    it.VATCAT = DBEVatCat->text().trimmed().toUpper();
    it.VATEXC = DBEVatExc->text().trimmed().toUpper();
    return it;
}

// Insert goes to repo_.insert with the typed item number; Edit goes to update with pending_ as the
// old row and the collected one as the new. A failed conversion returns false and stays in entry
// mode.
bool TStockF::saveItem()
{
    if (mode_ == Mode::Browse)
        return false;
    std::optional<masters::Item> it = collect();
    if (!it)
        return false;
    masters::Check c;
    try {
        if (mode_ == Mode::Insert)
            c = repo_.insert(*it, DBEItemNo->text());
        else
            c = repo_.update(*pending_, *it);
    } catch (const db::DbError& e) {
        // A duplicate key shows the item-exists message and any other database error the general
        // one; both focus the item number and keep entry mode.
        if (!e.isDuplicate())
            masters_ui::showDbError(this, s_, e);
        else
            showError(this, mt::itemExists());
        DBEItemNo->setFocus();
        return false;
    }
    if (!c.ok()) {
        masters_ui::showCheck(this, c);
        // A failed check focuses the field it names, or the item number when it names none.
        focusColumn(c.field.isEmpty() ? QStringLiteral("ITEMNO") : c.field);
        return false;
    }
    const QString saved = it->ITEMNO;
    // pending_ is dropped before Browse, and reload then positions on the saved item's number.
    pending_.reset();
    setMode(Mode::Browse);
    reload(saved);
    return true;
}

void TStockF::cancelEdit()
{
    if (mode_ == Mode::Browse)
        return;
    // pending_ is dropped and the shown item redrawn, because setMode alone leaves the typed text
    // in place.
    pending_.reset();
    setMode(Mode::Browse);
    showCurrent();
}

void TStockF::deleteItem()
{
    // Needs Right::T17. canRemove decides whether deletion may go ahead, the session's mUDele text
    // is the confirmation, and reload runs only when removeCard returns true.
    if (mode_ != Mode::Browse || !s_.allowed(Right::T17))
        return;
    if (!currentItem()) {
        showInformation(this, mt::noRecords());
        return;
    }
    const QString itemNo = currentItem()->ITEMNO;
    if (masters_ui::removeCard(this, s_, [&] { return repo_.canRemove(itemNo); }, s_.msg.mUDele,
                               [&] { return repo_.remove(itemNo); }))
        reload();
}

void TStockF::searchItem()
{
    if (mode_ != Mode::Browse)
        return;
    // mFound on the session is read after the dialog closes; the list is reloaded straight onto
    // the chosen key, then positioned on it.
    TItmSrchF search(s_, this);
    search.exec();
    if (s_.mFound) {
        reload(search.chosenKey());
        positionOn(search.chosenKey());
    }
}

void TStockF::openBarcodes()
{
    if (mode_ != Mode::Browse || !currentItem())
        return;
    TItemBCF f(s_, currentItem()->ITEMNO, this);
    f.exec();
}

void TStockF::openLabels()
{
    if (mode_ != Mode::Browse || !currentItem())
        return;
    // The label dialog gets the item's number and description through its public fields before it
    // runs.
    TBCodeF f(this);
    f.vItmNo = currentItem()->ITEMNO;
    f.vDescr = currentItem()->DESCR;
    f.exec();
}

void TStockF::reject()
{
    cancelEdit();
    QDialog::reject();
}

// ---- List page -------------------------------------------------------------------------------

void TStockF::pageChanged(int index)
{
    // Entering the list abandons any entry. The fill follows the active filter, a group before a
    // location, otherwise every item; the filter methods each clear the other, so at most one is
    // set. Leaving the list reloads the card on the selected row, when there is one.
    if (index == 1) {
        cancelEdit();
        try {
            if (!listGroup_.isEmpty())
                fillList(repo_.listByGroup(listGroup_));
            else if (!listLocation_.isEmpty())
                fillList(repo_.listByLocation(listLocation_));
            else
                fillList(repo_.list());
        } catch (const db::DbError& e) {
            masters_ui::showDbError(this, s_, e);
        }
        DBGList->setFocus();
    } else if (shownPage_ == 1) {
        // Back on the card: show the item selected in the list.
        const int row = DBGList->currentIndex().row();
        if (row >= 0 && row < listItems_.size()) {
            reload(listItems_[row].ITEMNO);
        }
    }
    // The tab just shown is remembered, so the next change knows whether it leaves the list.
    shownPage_ = index;
}

void TStockF::showListPage()
{
    // Setting the index emits currentChanged only when the tab changes, and pageChanged then fills
    // the list.
    pages->setCurrentIndex(1);
}

void TStockF::fillList(const QList<masters::Item>& items)
{
    // listItems_ stays parallel to the grid rows, so row n is listItems_[n] for pageChanged,
    // printing and export. The first row is selected when there is one.
    listItems_ = items;
    QList<QStringList> rows;
    rows.reserve(items.size());
    for (const masters::Item& it : items)
        rows << QStringList{it.ITEMNO,      it.DESCR,       qty2(it.ONHAND),
                            money(it.UCOST), money(it.UPRICE), it.UNIT,
                            it.SUBUNIT,     whole(it.QUNITS)};
    listModel_->setRows(rows);
    if (!rows.isEmpty())
        DBGList->setCurrentIndex(listModel_->index(0, 0));
}

void TStockF::filterByLocation(const QString& location)
{
    // The location is trimmed, and the group filter, its combo and its number are cleared, so only
    // this filter holds.
    listLocation_ = location.trimmed();
    listGroup_.clear();
    DBLCGroup->setCurrentIndex(-1);
    EdtGroupNo->clear();
    try {
        fillList(repo_.listByLocation(listLocation_));
    } catch (const db::DbError& e) {
        masters_ui::showDbError(this, s_, e);
    }
}

void TStockF::filterByGroup(const QString& artNo)
{
    // The location filter and its edit are cleared. The combo moves to the matching group, and the
    // number box echoes artNo even when no group matches.
    listGroup_ = artNo;
    listLocation_.clear();
    EdtLocation->clear();
    EdtGroupNo->setText(artNo);
    for (int i = 0; i < groups_.size(); ++i)
        if (groups_[i].ARTNO == artNo)
            DBLCGroup->setCurrentIndex(i);
    try {
        fillList(repo_.listByGroup(artNo));
    } catch (const db::DbError& e) {
        masters_ui::showDbError(this, s_, e);
    }
}

QStringList TStockF::listedItemNumbers() const
{
    QStringList r;
    for (const masters::Item& it : listItems_)
        r << it.ITEMNO;
    return r;
}

tools::ListReport TStockF::listReport() const
{
    using tools::ColumnKind;
    tools::ListReport r;
    r.firmName = s_.mFirmN;
    r.address = s_.mAddrs;
    r.telephone = s_.mTelNo;
    r.userName = s_.UNM;
    r.title = QStringLiteral("قـائـمـة بأرقــام وأسـماء الأصــنـاف");
    r.pageCaption = QStringLiteral("صفحة:  "); // the item list's own footer
    // A parameter line names the filter: the group number wrapped by tools::isolate followed by
    // its name, or else the location.
    if (!listGroup_.isEmpty()) {
        QString name;
        for (const masters::ItemGroup& g : groups_)
            if (g.ARTNO == listGroup_)
                name = g.ARTNM;
        r.parameters << QStringLiteral("للبند: [") + tools::isolate(listGroup_) + QStringLiteral("]  ") + name;
    } else if (!listLocation_.isEmpty()) {
        r.parameters << QStringLiteral("بالموقع:  ") + listLocation_;
    }
    r.table.columns = {{QStringLiteral("رقـم الصـنف"), ColumnKind::Text, 14},
                       {QStringLiteral("بـيــان الـصــنـف"), ColumnKind::Text, 36},
                       {QStringLiteral("الكميـة"), ColumnKind::Money, 10},
                       {QStringLiteral("الشد"), ColumnKind::Text, 6},
                       {QStringLiteral("الصغرى"), ColumnKind::Text, 9},
                       {QStringLiteral("وحدة كبرى"), ColumnKind::Text, 9}};
    // The cost column is appended only when costVisible_, and each row gets its cost in step, so
    // columns and cells line up. Rows come from listItems_, so the printout matches the filter.
    if (costVisible_)
        r.table.columns.push_back({QStringLiteral("سعر التكلفة"), ColumnKind::Money, 10});
    for (const masters::Item& it : listItems_) {
        tools::Row row{it.ITEMNO, it.DESCR, it.ONHAND.toDecimal(), whole(it.QUNITS), it.SUBUNIT, it.UNIT};
        if (costVisible_)
            row.push_back(it.UCOST.toDecimal());
        r.table.rows.push_back(std::move(row));
    }
    return r;
}

void TStockF::printList()
{
    // After printing or previewing, the grid returns to its first row when it has rows.
    printOrPreview(this, tools::layoutList(listReport()));
    if (listModel_->rowCount() > 0)
        DBGList->setCurrentIndex(listModel_->index(0, 0));
}

// The export table follows the grid's order, with the cost column at index 3 only when
// costVisible_, giving 8 columns or 7. The unit count is rounded to 0 decimals and exported as an
// integer.
tools::Table TStockF::listTable() const
{
    using tools::ColumnKind;
    tools::Table t;
    t.columns = {{QStringLiteral("رقم الصـنف"), ColumnKind::Text, 14},
                 {QStringLiteral("الــبـــيـــــــــــــــان"), ColumnKind::Text, 40},
                 {QStringLiteral("الـكـمـيـة"), ColumnKind::Money, 10}};
    if (costVisible_)
        t.columns.push_back({QStringLiteral("التكلفة"), ColumnKind::Money, 10});
    t.columns.push_back({QStringLiteral("سعر البيع"), ColumnKind::Money, 10});
    t.columns.push_back({QStringLiteral("الوحـدة"), ColumnKind::Text, 10});
    t.columns.push_back({QStringLiteral("الصغرى"), ColumnKind::Text, 10});
    t.columns.push_back({QStringLiteral("الشد"), ColumnKind::Integer, 6});
    for (const masters::Item& it : listItems_) {
        tools::Row row{it.ITEMNO, it.DESCR, it.ONHAND.toDecimal()};
        if (costVisible_)
            row.push_back(it.UCOST.toDecimal());
        row.push_back(it.UPRICE.toDecimal());
        row.push_back(it.UNIT);
        row.push_back(it.SUBUNIT);
        row.push_back(std::int64_t(it.QUNITS.round<0>().units()));
        t.rows.push_back(std::move(row));
    }
    return t;
}

void TStockF::exportList()
{
    // Export acts only while the list tab is shown.
    if (pages->currentIndex() != 1)
        return;
    exportToExcel(this, listTable(), StatusBar);
    // As after every export, the list stands on its first row again.
    if (DBGList->model() && DBGList->model()->rowCount() > 0) {
        DBGList->setCurrentIndex(DBGList->model()->index(0, 0));
        DBGList->scrollToTop();
    }
}

// ---- Extra barcodes --------------------------------------------------------------------------

TItemBCF::TItemBCF(core::Session& session, const QString& itemNo, QWidget* parent)
    : QDialog(parent)
    , s_(session)
    , itemNo_(itemNo)
{
    // Lists and edits the extra barcodes of the item itemNo_.
    setObjectName(QStringLiteral("TItemBCF"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    EdtBCode = new QLineEdit(this);
    EdtBCode->setObjectName(QStringLiteral("EdtBCode"));
    EdtBCode->setMaxLength(30);
    EdtBCode->setLayoutDirection(Qt::LeftToRight);
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("BBOk"));
    // Neither button is auto-default, so Enter in the code field runs addBarcode once through
    // returnPressed rather than also clicking a button.
    ok->setAutoDefault(false);
    auto* exit = new QPushButton(QStringLiteral("E"), this);
    exit->setObjectName(QStringLiteral("BBExit"));
    exit->setAutoDefault(false);
    row->addWidget(EdtBCode, 1);
    row->addWidget(ok);
    row->addWidget(exit);
    layout->addLayout(row);
    model_ = new masters_ui::TextTableModel({QStringLiteral("BCODE")}, this);
    DBGCodes = masters_ui::listGrid(model_, this, QStringLiteral("DBGCodes"));
    DBGCodes->setToolTip(QStringLiteral("للحذف Double Click"));
    DBGCodes->setLayoutDirection(Qt::LeftToRight);
    layout->addWidget(DBGCodes, 1);

    connect(ok, &QPushButton::clicked, this, &TItemBCF::addBarcode);
    connect(exit, &QPushButton::clicked, this, &TItemBCF::reject);
    connect(EdtBCode, &QLineEdit::returnPressed, this, &TItemBCF::addBarcode);
    // A double-click on a row asks to delete that barcode.
    connect(DBGCodes, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { removeBarcode(i.row()); });
    refresh();
    resize(420, 360);
}

// After a database error the message is shown and codes_ keeps its earlier contents. The title
// shows the count, and the input is cleared for the next code.
void TItemBCF::refresh()
{
    try {
        codes_ = masters::BarcodeRepository(s_).list(itemNo_);
    } catch (const db::DbError& e) {
        masters_ui::showDbError(this, s_, e);
    }
    QList<QStringList> rows;
    for (const QString& c : codes_)
        rows << QStringList{c};
    model_->setRows(rows);
    setWindowTitle(QStringLiteral("Bar Code : ") + QStringLiteral("عدد السجلات: ") + QString::number(codes_.size()));
    EdtBCode->clear();
}

// An empty code is ignored. A failed check or a duplicate returns without refresh, so the typed
// code stays for correction; success refreshes, which clears it.
void TItemBCF::addBarcode()
{
    const QString code = EdtBCode->text().trimmed();
    if (code.isEmpty())
        return;
    try {
        const masters::Check c = masters::BarcodeRepository(s_).add(code, itemNo_);
        if (!c.ok()) {
            masters_ui::showCheck(this, c);
            return;
        }
    } catch (const db::DbError& e) {
        if (!e.isDuplicate())
            masters_ui::showDbError(this, s_, e);
        else
            showError(this, mt::barcodeExists());
        return;
    }
    refresh();
}

void TItemBCF::removeBarcode(int row)
{
    // Rows outside codes_ are ignored. After confirmation the list is refreshed even when removal
    // failed.
    if (row < 0 || row >= codes_.size())
        return;
    if (!askYesNo(this, mt::confirmDeleteRecord()))
        return;
    try {
        masters::BarcodeRepository(s_).remove(codes_[row]);
    } catch (const db::DbError& e) {
        masters_ui::showDbError(this, s_, e);
    }
    refresh();
}

} // namespace kv::ui
