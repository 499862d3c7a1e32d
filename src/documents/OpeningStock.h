#pragma once
// Opening stock: one OPENSTK row per item (the balance in whole large units and the small units
// left over, the cost of one large unit, the prices), its posting as purchase invoice 1 and the
// un-posting, and the transfer of the previous year's quantities.
//
//   documents::OpeningRow r;  r.ITEMNO = "10001"; r.QTYIN = 2; r.QTYIN2 = 6; r.UCOST = 18;
//   documents::saveOpeningRow(session, r);             // QUNITS from the item
//   documents::OpeningRun p = documents::postOpeningStock(session);
//
// A line of invoice 1 carries the balance in large units (QIN / QUNITS to four decimals, UINDEX
// 1), its base quantity QIN and the large unit's cost. Its value is worked out exactly, UCOST x
// QTYIN + UCOST / QUNITS x QTYIN2 of the row, and rounded once to the cent
// (masters::openingValue): the post adds it to the item's TOTCOST, the un-post takes it off
// again, the header's AMOUNT sums it; the item's cost of a small unit is UCOST / QUNITS, not
// rounded before the cost rule. Post and un-post are one transaction each; invoice 1 is the opening
// voucher only when it says so (REFNO "أرصدة", TIRMS -1): a purchase invoice saved as number 1
// is neither posted over nor taken back.
#include "core/Money.h"
#include "masters/Common.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace kv::core { struct Session; }
namespace kv::db { class Transaction; }

namespace kv::documents {

struct OpeningRow {
    QString ITEMNO;
    QDate BALDATE;
    core::Money QTYIN, QTYIN2, QUNITS, UCOST, UPRICE, UPRICE2, UPRICEC, UPRICE2C;
    QString DESCR, UNIT, SUBUNIT; // the item's, shown beside the row (not stored)

    core::Money unitsPerPack() const; // QUNITS, 1 when it is below 1
    core::Qty baseQuantity() const;   // QUNITS x QTYIN + QTYIN2, in small units
    core::Qty largeUnits() const;     // TOTQIN: QTYIN + QTYIN2 / QUNITS, to four decimals
    core::Money value() const;        // LTOTAL: UCOST x QTYIN + UCOST / QUNITS x QTYIN2, rounded once to the cent
};

// The rows in item order; `artno` not empty: the items of that group only.
std::vector<OpeningRow> openingRows(const core::Session& s, const QString& artno = {});

// Saves a row: new when `replacing` is empty, else in place of that item's row. QUNITS and the
// other prices (UPRICE2, UPRICEC, UPRICE2C) are taken from the item. A refusal comes back as a Check naming its field: "رقم الصنف غير موجود", "تم
// تسجيل الرصيد مسبقا" (the item has its row already), a negative quantity or cost. A database
// failure throws db::DbError (isBusy() when another workstation holds the row).
masters::Check saveOpeningRow(core::Session& s, OpeningRow row, const QString& replacing = {});
// Deletes an item's row; false when there was none.
bool deleteOpeningRow(core::Session& s, const QString& itemNo);

struct OpeningRun {
    bool ok = false;
    QString message;     // the refusal or "تم الإجـراء"
    QString detail;      // a failure's database error, for the log
    int lines = 0;
    core::Money amount;  // the voucher's value
};

bool openingStockPosted(const core::Session& s);
// The checks of the post in order: rows, their date, invoice 1 not on file.
OpeningRun postOpeningStock(core::Session& s);
OpeningRun unpostOpeningStock(core::Session& s);

// The opening rows a year's items give: the book quantity ONHAND, or the counted FSTOCK, of
// every item that has more than 0; `neverCounted` gets the items with stock but no count.
std::vector<OpeningRow> openingRowsFromItems(db::Transaction& year, bool counted, const QDate& balDate,
                                             QStringList* neverCounted = nullptr);
// Replaces every OPENSTK row of the year with `rows`, in the caller's transaction.
void replaceOpeningRows(db::Transaction& year, const std::vector<OpeningRow>& rows);

struct TransferRun {
    bool ok = false;
    QString message;
    int rows = 0;
    QStringList neverCounted;
};
// From the previous year's database (the open year - 1), in one transaction.
TransferRun transferOpeningStock(core::Session& s, bool counted);

namespace text {
inline QString done() { return QStringLiteral("تم الإجـراء"); }
inline QString nothingToPost() { return QStringLiteral("لا توجد أرصدة للترحيل"); }
inline QString enterTheDate() { return QStringLiteral("فضلا أدخل التاريخ"); }
inline QString alreadyPosted() { return QStringLiteral("تم ترحيل الأرصدة مسبقا"); }
inline QString notPostedYet() { return QStringLiteral("الأرصدة لم ترحل بعد"); }
inline QString postFailed() { return QStringLiteral("يوجد خطأ في الترحيل. حاول مرة أخرى"); }
inline QString rowExists() { return QStringLiteral("تم تسجيل الرصيد مسبقا"); }
inline QString noPreviousYearDb() { return QStringLiteral("لا توجد سنوات سابقة"); }
inline QString noOpeningRow() { return QStringLiteral("لا يوجد رصيد إفتتاحي لهذا الصنف"); }
inline QString askPost() { return QStringLiteral("هل تريد ترحيل الأرصدة الإفتتاحية إلى سند توريد رقم (1)؟"); }
inline QString askUnpost() { return QStringLiteral("هل تريد استبعاد الأرصدة الافتتاحية"); }
inline QString openingReference() { return QStringLiteral("أرصدة"); }
inline QString negative() { return QStringLiteral("لا تقبل القيم السالبة"); }
inline QString notTheOpeningVoucher() { return QStringLiteral("سند التوريد رقم 1 ليس سند الأرصدة الافتتاحية"); }
} // namespace text

} // namespace kv::documents
