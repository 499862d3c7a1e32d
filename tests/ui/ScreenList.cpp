/*
 * Builds the fixed list of screens the screen-wide tests open, each paired with a function that
 * makes it as a new dialog over a given session. Most entries come from a template that calls the
 * screen's one-argument constructor. Report entries look up their definition in the report
 * catalogue by the entry's own name. A few entries pass extra constructor arguments inline. The
 * caller takes ownership of each returned dialog.
 */
#include "ScreenList.h"

#include "accounting/Posting.h"
#include "reports/Catalogue.h"
#include "ui/accounting/Notice.h"
#include "ui/accounting/Paid.h"
#include "ui/accounting/Posting.h"
#include "ui/accounting/Recpt.h"
#include "ui/admin/Backup.h"
#include "ui/admin/Branch.h"
#include "ui/admin/EInvoice.h"
#include "ui/admin/FirmInfo.h"
#include "ui/admin/Maintenance.h"
#include "ui/admin/NewYear.h"
#include "ui/app/DbLogin.h"
#include "ui/core/SUsers.h"
#include "ui/documents/OpeningStock.h"
#include "ui/documents/POrder.h"
#include "ui/documents/QtyIn.h"
#include "ui/documents/QtyOut.h"
#include "ui/documents/QtyReq.h"
#include "ui/documents/QtyRet.h"
#include "ui/documents/QtySold.h"
#include "ui/documents/Quot.h"
#include "ui/documents/StockCount.h"
#include "ui/masters/MStock.h"
#include "ui/masters/SAcct.h"
#include "ui/masters/SalRep.h"
#include "ui/masters/Searches.h"
#include "ui/masters/Stock.h"
#include "ui/reports/Report.h"
#include "ui/tools/PrtSet.h"

namespace kv::test {

namespace {

// Each instantiation yields a captureless maker, so the screen type must be constructible from a
// session reference alone.
template <class T>
ScreenMaker screen(const char* name)
{
    return {name, [](core::Session& s) -> QDialog* { return new T(s); }};
}

// The name is both the list key and the catalogue key, so it must name a report that findReport
// finds, because its result is dereferenced directly. The pointer is captured by value, and the
// literals passed here last for the whole run.
ScreenMaker report(const char* name)
{
    return {name, [name](core::Session& s) -> QDialog* {
                return new ui::TReportF(s, *reports::findReport(QString::fromLatin1(name)));
            }};
}

} // namespace

const std::vector<ScreenMaker>& everyScreen()
{
    // A function-local static, built once on the first call; every later caller gets the same
    // vector in the same order.
    static const std::vector<ScreenMaker> screens{
        screen<ui::TQtySoldF>("TQtySoldF"), screen<ui::TQtyInF>("TQtyInF"), screen<ui::TPOrderF>("TPOrderF"),
        screen<ui::TQtyOutF>("TQtyOutF"), screen<ui::TQtyRetF>("TQtyRetF"), screen<ui::TRecptF>("TRecptF"),
        screen<ui::TNoticeF>("TNoticeF"), screen<ui::TPaidF>("TPaidF"), screen<ui::TQuotF>("TQuotF"),
        screen<ui::TQtyReqF>("TQtyReqF"), screen<ui::TStockF>("TStockF"), screen<ui::TSAcctF>("TSAcctF"),
        screen<ui::TSalRepF>("TSalRepF"), screen<ui::TMStockF>("TMStockF"), screen<ui::TSUsersF>("TSUsersF"),
        screen<ui::TPrtSetF>("TPrtSetF"), screen<ui::TItmSrchF>("TItmSrchF"), screen<ui::TFirmInfoF>("TFirmInfoF"),
        screen<ui::TBranchF>("TBranchF"),
        {"TRVToAcF", [](core::Session& s) -> QDialog* { return new ui::TPostingF(s, accounting::PostingKind::Receipts); }},
        {"TPVToAcF", [](core::Session& s) -> QDialog* { return new ui::TPostingF(s, accounting::PostingKind::Payments); }},
        {"TLedgerF", [](core::Session& s) -> QDialog* { return new ui::TLedgerF(s, 2); }}, // a posted day
        report("TAcRep0F"), report("TSPFinR2F"),
        screen<ui::TOpenStkF>("TOpenStkF"), screen<ui::TFStockF>("TFStockF"), screen<ui::TStkChkF>("TStkChkF"),
        screen<ui::TSMaintF>("TSMaintF"), screen<ui::TCTablesF>("TCTablesF"), screen<ui::TKVBackF>("TKVBackF"),
        screen<ui::TEInvSetF>("TEInvSetF"), screen<ui::TEInvDocsF>("TEInvDocsF"),
        {"TDbLoginF", [](core::Session&) -> QDialog* { return new ui::TDbLoginF(QStringLiteral("db.local/3050")); }},
        // Last: it may open the next year, which the screens after it would work in.
        screen<ui::TSNewYrF>("TSNewYrF"),
    };
    return screens;
}

} // namespace kv::test
