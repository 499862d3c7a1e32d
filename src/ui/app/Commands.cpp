/*
 * Holds the program's command catalogue: one static row per menu entry with its menu and optional
 * submenu, caption, screen name, shortcut key, tool-bar caption and position, required right, kind
 * of check and the function that opens it. The main window builds its menus and tool bar from
 * commandTable() and puts a row through its check before calling the function; a row with no
 * function is opened as a report by its screen name. menuCaption() gives the top-level menu
 * titles.
 */
#include "ui/app/Commands.h"

#include "ui/app/SMain.h"
#include "ui/common/MessageBox.h"
#include "ui/core/CPWord.h"
#include "ui/core/SUsers.h"
#include "ui/admin/Backup.h"
#include "ui/admin/Branch.h"
#include "ui/admin/EInvoice.h"
#include "ui/documents/OpeningStock.h"
#include "ui/documents/StockCount.h"
#include "ui/admin/FirmInfo.h"
#include "ui/admin/Maintenance.h"
#include "ui/admin/NewYear.h"
#include "ui/accounting/Notice.h"
#include "ui/accounting/Paid.h"
#include "ui/accounting/Recpt.h"
#include "ui/documents/POrder.h"
#include "ui/documents/QtyIn.h"
#include "ui/documents/QtyOut.h"
#include "ui/documents/QtyReq.h"
#include "ui/documents/QtyRet.h"
#include "ui/documents/Quot.h"
#include "ui/documents/QtySold.h"
#include "ui/masters/MStock.h"
#include "ui/masters/SAcct.h"
#include "ui/masters/SalRep.h"
#include "ui/masters/Searches.h"
#include "ui/masters/Stock.h"
#include "ui/tools/PrtSet.h"

namespace kv::ui {

namespace {

using core::Right;
using G = Guard;
using M = MenuId;

// The operators command: the administrator maintains the users, everybody else may change
// their own password.
void openOperators(TSMainF& w)
{
    // The administrator goes straight to user maintenance; anybody else is asked first and, on no,
    // nothing opens.
    core::Session& s = w.session();
    if (s.isAdmin()) {
        openScreen<TSUsersF>(w);
    } else if (askYesNo(&w, QStringLiteral("هل تريد تغيير رقمك السري؟"))) {
        openScreen<TCPWordF>(w);
    }
}

// The item enquiry: the item search on its own; the choice is only looked at.
void itemEnquiry(TSMainF& w)
{
    // The search dialog lives on the stack for the length of exec(); whatever was chosen in it is
    // dropped.
    TItmSrchF search(w.session(), &w);
    search.exec();
}

// Thin wrappers giving main-window methods the signature the table's last column takes.
void logOff(TSMainF& w) { w.logOff(); }
// Closing the main window runs its close handling, the automatic backup included.
void exitProgram(TSMainF& w) { w.close(); }
void chooseYear(TSMainF& w) { w.chooseYear(); }
void about(TSMainF& w) { w.showAbout(); }

// Submenu captions shared by several rows: rows with the same menu and caption end up in one
// submenu, while an empty string puts a row directly in its menu.
const char* const vatMenu = "ضريبة القيمة المضافة";
// The three salesman reports under this submenu all require the same right, R10.
const char* const salesmanMenu = "حـركـة مبيـعـات منـدوب";
// The backup submenu holds the current-year and all-years backup screens, neither with a right
// check.
const char* const backupMenu = "الـنســخ الاحـتــيــــاطي";
// Both electronic-invoice rows use AdminOnly, which ignores the right column and lets only the
// administrator in; Silent and Message instead test the right when one is given, Silent returning
// without a word and Message showing the no-rights error, and None checks nothing.
const char* const einvoiceMenu = "الفاتـورة الإلكترونيـة";

// Rows are added to the menus in this order. Columns: menu, submenu, caption, screen name (also
// the action's object name, and the report looked up when the last column is null), shortcut key,
// tool-bar caption, tool-bar position (0 keeps a row off the bar, the others sort ascending, so
// Close at 1 comes first and TSAcctF at 7 last), right, check and opening function.
const CommandDef table[] = {
    // Transactions.
    {M::Transactions, "", "فـواتـيـر  المبـيـعات", "TQtySoldF", "F2", "فاتورة F2", 5, {}, G::None, openScreen<TQtySoldF>},
    {M::Transactions, "", "ســـنـدات الإرجـــاع", "TQtyRetF", "F3", "إرجاع F3", 4, {}, G::None, openScreen<TQtyRetF>},
    {M::Transactions, "", "ســنـدات التـوريـــد", "TQtyInF", "F4", "إستلام F4", 3, {}, G::None, openScreen<TQtyInF>},
    {M::Transactions, "", "ســنـدات الإصـــدار", "TQtyOutF", "F5", "إصدار F5", 2, {}, G::None, openScreen<TQtyOutF>},
    {M::Transactions, "", "إذن تسـليم بضـاعة", "TQtyReqF", "F6", "", 0, {}, G::None, openScreen<TQtyReqF>},
    {M::Transactions, "", "عــروض الأســـعـار", "TQuotF", "F7", "", 0, {}, G::None, openScreen<TQuotF>},
    {M::Transactions, "", "أوامــــر الـشـــــراء", "TPOrderF", "F8", "", 0, {}, G::None, openScreen<TPOrderF>},
    {M::Transactions, "", "ســنـدات الـقـبـــض", "TRecptF", "F9", "", 0, {}, G::None, openScreen<TRecptF>},
    {M::Transactions, "", "ســنـدات الـصـــرف", "TPaidF", "F10", "", 0, {}, G::None, openScreen<TPaidF>},
    {M::Transactions, "", "إشعارات الـقـيــــود", "TNoticeF", "F11", "", 0, {}, G::None, openScreen<TNoticeF>},
    {M::Transactions, "", "تـسـجـيـل خــــروج", "TSLoginF", "F12", "", 0, {}, G::None, logOff},
    {M::Transactions, "", "إنهــــاء", "Close", "", "خروج", 1, {}, G::None, exitProgram},

    // Accounts.
    {M::Accounts, "", "قـائـمـة الـدخــل اليـومي", "TDaily1F", "", "", 0, Right::R01, G::Silent, nullptr},
    {M::Accounts, "", "قـائـمـة الـدخــل لـفـتــرة", "TDaily2F", "", "", 0, Right::R02, G::Silent, nullptr},
    {M::Accounts, "", "بـيـان حـركــة النـقــديـة", "TDaily3F", "", "", 0, Right::R03, G::Silent, nullptr},
    {M::Accounts, vatMenu, "حركة المبيعات لعميل", "TClntSalF", "", "", 0, {}, G::None, nullptr},
    {M::Accounts, vatMenu, "بيـان ضريبة المبيعات", "TVatSalF", "", "", 0, {}, G::None, nullptr},
    {M::Accounts, vatMenu, "بيـان ضريبة المشتريات", "TVatPurF", "", "", 0, {}, G::None, nullptr},
    {M::Accounts, vatMenu, "بيـان ضريبة المرتجعات", "TVatRetF", "", "", 0, {}, G::None, nullptr},
    {M::Accounts, "", "فـواتــيـــر الـمـبـيـعــات", "TInvRepF", "", "", 0, Right::R04, G::Silent, nullptr},
    {M::Accounts, "", "ســـــنــدات الإرجــــــاع", "TRetRepF", "", "", 0, Right::R05, G::Silent, nullptr},
    {M::Accounts, "", "ســـــنــدات الـتــوريــــد", "TQinRepF", "", "", 0, Right::R06, G::Silent, nullptr},
    {M::Accounts, "", "ســـــنــدات الاصــــــدار", "TOutRepF", "", "", 0, Right::R07, G::Silent, nullptr},
    {M::Accounts, "", "مـعـاملات صـنـف معـيـن", "TItmTrnF", "", "", 0, Right::R08, G::Silent, nullptr},
    {M::Accounts, "", "الـســـنـدات الـمـالـيــــة", "TVListF", "", "", 0, Right::R09, G::Silent, nullptr},
    {M::Accounts, salesmanMenu, "حسب بــنـــود الفواتير", "TSoldSR1F", "", "", 0, Right::R10, G::Silent, nullptr},
    {M::Accounts, salesmanMenu, "حسب إجمالي الفواتير", "TSoldSR2F", "", "", 0, Right::R10, G::Silent, nullptr},
    {M::Accounts, salesmanMenu, "حسب الأصناف المباعة", "TSoldSR3F", "", "", 0, Right::R10, G::Silent, nullptr},
    {M::Accounts, "", "حركة تحـصـيـل منــدوب", "TSalColF", "", "", 0, Right::R11, G::Silent, nullptr},
    {M::Accounts, "", "بـيـان عمـــولـة مـنـدوب", "TSalComF", "", "", 0, Right::R12, G::Silent, nullptr},
    {M::Accounts, "", "تجـاوز مبـالغ الإئـتـمـان", "TCrLimitF", "", "", 0, Right::R13, G::Silent, nullptr},
    {M::Accounts, "", "كـشـف حـساب شــامـل", "TAcRep0F", "", "", 0, Right::R14, G::Silent, nullptr},
    {M::Accounts, "", "كـشـف حـسـاب عمـيــل", "TAcRep1F", "", "", 0, Right::R14, G::Silent, nullptr},
    {M::Accounts, "", "ملخـص حسابات العمـلاء", "TAcRep2F", "", "", 0, Right::R15, G::Silent, nullptr},

    // Reports.
    {M::Reports, "", "اســــتـعـلام عـن صـــــنــف", "TItmSrchF", "", "", 0, {}, G::None, itemEnquiry},
    {M::Reports, "", "مـلـخـص حــركــة صــــنــف", "TItmSumF", "", "", 0, Right::R03, G::Silent, nullptr},
    {M::Reports, "", "بـيـان حـركـة صـنـف معيـن", "TItmMovF", "", "", 0, Right::R02, G::Silent, nullptr},
    {M::Reports, "", "تقرير تراكمي لحركة صنف", "TItmMonF", "", "", 0, Right::R02, G::Silent, nullptr},
    {M::Reports, "", "الأصـنـاف المـبـاعـة لعمـيـل", "TRSold1F", "", "", 0, {}, G::None, nullptr},
    {M::Reports, "", "مبـيـعات صــنـف للعـمـــلاء", "TRSold2F", "", "", 0, {}, G::None, nullptr},
    {M::Reports, "", "ملخـص الكمـيـات المـبـاعـة", "TRSold3F", "", "", 0, Right::R06, G::Silent, nullptr},
    {M::Reports, "", "اصـــنـاف أكـثـر حـــركـــة", "TItmFastF", "", "", 0, Right::R06, G::Silent, nullptr},
    {M::Reports, "", "اصـــنـاف غـيـر متـحــركــة", "TItmSlowF", "", "", 0, Right::R06, G::Silent, nullptr},
    {M::Reports, "", "تـاريـخ آخــر حـركـة بـيــع", "TLSaleF", "", "", 0, {}, G::None, nullptr},
    {M::Reports, "", "الأصـناف المشتراة من مورد", "TRPurch1F", "", "", 0, {}, G::None, nullptr},
    {M::Reports, "", "اصـناف منتـهيـة الصـلاحيـة", "TItmExpF", "", "", 0, Right::R06, G::Silent, nullptr},
    {M::Reports, "", "اصـناف دون الـحــد الأدنـى", "TItmLevF", "", "", 0, Right::R06, G::Silent, nullptr},
    {M::Reports, "", "تـقـيـيـم مـوجـز للمـخـــزون", "TOnScrnF", "", "", 0, Right::R21, G::Silent, nullptr},
    {M::Reports, "", "قائمة بالأصـناف والكميـات", "TQListF", "", "", 0, Right::R05, G::Silent, nullptr},
    {M::Reports, "", "تقـريـر المسـتودع لفـتـرة", "TSPFinR2F", "", "", 0, Right::R07, G::Silent, nullptr},
    {M::Reports, "", "التقرير الختامي للمسـتودع", "TFinRepF", "", "", 0, Right::R07, G::Silent, nullptr},

    // Files.
    {M::Files, "", "ملـف بـنــود الأصــنـاف", "TMStockF", "", "", 0, Right::T25, G::Silent, openScreen<TMStockF>},
    {M::Files, "", "ملـف بيانات الأصــنـاف", "TStockF", "", "الأصـناف", 6, {}, G::None, openScreen<TStockF>},
    {M::Files, "", "ملـف حسـابات العـمـلاء", "TSAcctF", "", "العمـلاء", 7, {}, G::None, openScreen<TSAcctF>},
    {M::Files, "", "ملـف منـدوبي المبيعات", "TSalRepF", "", "", 0, {}, G::None, openScreen<TSalRepF>},
    {M::Files, "", "ملـف بيانات المشـغـلين", "TSUsersF", "", "", 0, {}, G::None, openOperators},

    // Settings.
    {M::Settings, "", "الأرصــــدة الافتـتــاحـيــة", "TOpenStkF", "", "", 0, Right::T09, G::Message, openScreen<TOpenStkF>},
    {M::Settings, "", "المقارنة بالجرد الفعلي", "TFStockF", "", "", 0, {}, G::AdminOnly, openScreen<TFStockF>},
    {M::Settings, "", "جـــرد أصــنـاف مخـتارة", "TStkChkF", "", "", 0, {}, G::None, openScreen<TStkChkF>},
    {M::Settings, "", "صيـانة قواعد البيانات", "TSMaintF", "", "", 0, Right::T11, G::Message, openScreen<TSMaintF>},
    {M::Settings, backupMenu, "للســنـة الـحــالـيـة", "TCTablesF", "", "", 0, {}, G::None, openScreen<TCTablesF>},
    {M::Settings, backupMenu, "لجميـع السـنوات", "TKVBackF", "", "", 0, {}, G::None, openScreen<TKVBackF>},
    {M::Settings, "", "إخـتـيــار ســـنــة مـالـيــة", "TSelYearF", "", "", 0, {}, G::None, chooseYear},
    {M::Settings, "", "فتـح سنة مالية جديدة", "TSNewYrF", "", "", 0, Right::T10, G::Message, openScreen<TSNewYrF>},
    {M::Settings, "", "بـيـــانـــات المنــشــــــأة", "TFirmInfoF", "", "", 0, {}, G::None, openScreen<TFirmInfoF>},
    {M::Settings, einvoiceMenu, "وحـدة التوقيع والتسجيل", "TEInvSetF", "", "", 0, {}, G::AdminOnly, openScreen<TEInvSetF>},
    {M::Settings, einvoiceMenu, "الفواتير الإلكترونية المرسلة", "TEInvDocsF", "", "", 0, {}, G::AdminOnly, openScreen<TEInvDocsF>},
    {M::Settings, "", "إعــــدادات الـطــبــاعـة", "TPrtSetF", "", "", 0, Right::T12, G::Silent, openScreen<TPrtSetF>},
    {M::Settings, "", "إعـــــدادات الـنـظــــــام", "TBranchF", "", "", 0, {}, G::None, openScreen<TBranchF>},
    {M::Settings, "", "حــــــول الــبـرنــــــامـــج", "About", "", "", 0, {}, G::None, about},
};

} // namespace

// The span views the static array, so pointers to its rows, which the main window keeps in its
// menu and tool-bar handlers, stay valid for the whole run.
std::span<const CommandDef> commandTable()
{
    return table;
}

QString menuCaption(MenuId menu)
{
    switch (menu) {
    case MenuId::Transactions: return QStringLiteral(" المعاملات ");
    case MenuId::Accounts: return QStringLiteral(" الحسابات ");
    case MenuId::Reports: return QStringLiteral(" التقاريـر ");
    case MenuId::Files: return QStringLiteral(" الملفـات ");
    case MenuId::Settings: return QStringLiteral("إعدادات");
    }
    // An id outside the five cases gives an empty caption.
    return {};
}

} // namespace kv::ui
