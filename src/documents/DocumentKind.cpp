/*
 * Builds each document kind's descriptor once, on first call, as a function-local static. Each
 * starts from the shared naming pattern and overrides only where the kind departs from
 * DocumentKind's defaults. `allKinds` lists the descriptors in a fixed order, and `kindForScreen`
 * searches that list by screen class. A kind defined here is found by screen only if it is also
 * added to `allKinds`.
 */
#include "documents/DocumentKind.h"

namespace kv::documents {

using core::Right;
using core::Session;

namespace {

// Header, lines and numbering share one naming pattern: table, table + "D", the number column,
// "SP" + procedure, "L" + column, column + "_GEN".
DocumentKind numbered(const char* screen, const char* english, const char* table, const char* column,
                      const char* procedure, int Session::*current)
{
    DocumentKind k;
    k.screenClass = QString::fromLatin1(screen);
    k.englishName = QString::fromLatin1(english);
    k.headerTable = QString::fromLatin1(table);
    // Only naming fields and the amount column are set here. For example, table TRANS3 with column
    // INVSEL gives line table TRANS3D, procedure output LINVSEL and generator INVSEL_GEN.
    k.lineTable = k.headerTable + QLatin1Char('D');
    k.numberColumn = QString::fromLatin1(column);
    k.numberProcedure = QString::fromLatin1(procedure);
    k.procedureOutput = QLatin1Char('L') + k.numberColumn;
    k.generator = k.numberColumn + QLatin1String("_GEN");
    // Every kind starts with AMOUNT as the column whose zero marks a void document. Receipts,
    // payments and notices replace it.
    k.amountColumn = QStringLiteral("AMOUNT");
    k.current = current;
    return k;
}

// This is the typed-number-taken text shared by the purchase invoice, the return voucher, the
// notice and both vouchers built by `voucherKind`.
const QString voucherNumberTaken = QStringLiteral("رقم السند موجود مسبقا");

} // namespace

const DocumentKind& salesInvoiceKind()
{
    // The lambda runs once, on the first call, and C++ guarantees that initialisation happens once
    // even with concurrent first calls. Later calls return the same object, so the pointers held
    // by `allKinds` stay valid.
    static const DocumentKind k = [] {
        DocumentKind k = numbered("TQtySoldF", "Sales Invoice", "TRANS3", "INVSEL", "SPTRANS3", &Session::mInvSel);
        k.holdHeaderTable = QStringLiteral("ZGT_TRNS3H");
        k.holdLineTable = QStringLiteral("ZGT_TRNS3D");
        // No `deleteRight` is set, so `offersDelete` is false for the sales invoice.
        k.addRight = Right::T05;
        k.manualNumberFlag = &Session::gNQSld;
        k.dateFlag = &Session::gDQSld;
        k.backDating = BackDating::UnlessDateEditable;
        // Only the sales invoice sets this, so only its screen recomputes LTrDate when it opens.
        k.refreshesLatestDate = true;
        k.badNumberText = QStringLiteral("رقم الفاتورة غير صحيح");
        return k;
    }();
    return k;
}

const DocumentKind& purchaseInvoiceKind()
{
    static const DocumentKind k = [] {
        DocumentKind k = numbered("TQtyInF", "Entry Voucher", "TRANS1", "INVIN", "SPTRANS1", &Session::mInvIn);
        k.holdHeaderTable = QStringLiteral("ZGT_TRNS1H");
        k.holdLineTable = QStringLiteral("ZGT_TRNS1D");
        k.holdCommand = false; // the work tables hold a deleted invoice for re-entry only
        k.addRight = Right::T01;
        k.deleteRight = Right::T02;
        k.manualNumberFlag = &Session::gNQin;
        k.dateFlag = &Session::gDQin;
        k.savesTypedNumber = true;
        k.backDating = BackDating::UnlessDateEditable;
        // Together with `protectedNumber` 1 below, this keeps number 1 out of both new entry and
        // Delete.
        k.firstNumber = 2;
        k.deleteLatestYearOnly = false;
        k.backDatedDelete = BackDatedDelete::AdminOnly;
        k.voidMark = VoidMark::NoLines;
        k.protectedNumber = 1;
        k.protectedText = QStringLiteral("لا يمكن حذف الأرصدة الافتتاحية");
        // Under manual numbering, a deleted purchase invoice loses its header and its number can
        // be typed again.
        k.voidKeepsHeaderWhenManual = false;
        k.badNumberText = QStringLiteral("رقم التوريد غيرصحيح");
        k.numberTakenText = voucherNumberTaken;
        k.notFoundText = QStringLiteral("سند التوريد غير موجود");
        return k;
    }();
    return k;
}

const DocumentKind& issueVoucherKind()
{
    static const DocumentKind k = [] {
        DocumentKind k = numbered("TQtyOutF", "Issue Voucher", "TRANS2", "INVOUT", "SPTRANS2", &Session::mInvOut);
        k.holdHeaderTable = QStringLiteral("ZGT_TRNS2H");
        k.holdLineTable = QStringLiteral("ZGT_TRNS2D");
        k.holdCommand = false; // re-entry after a delete only
        // An issue voucher may be inserted only in the latest year. It can be back-dated on insert
        // (the default Allowed), and it can be deleted whatever its date.
        k.insertLatestYearOnly = true;
        k.backDatedDelete = BackDatedDelete::Allowed;
        k.voidMark = VoidMark::NoLines;
        k.voidKeepsHeaderWhenManual = false;
        k.addRight = Right::T03;
        k.deleteRight = Right::T04;
        k.manualNumberFlag = &Session::gNQOut;
        k.dateFlag = &Session::gDQOut;
        k.savesTypedNumber = true;
        k.badNumberText = QStringLiteral("السند غير صحيح");
        k.numberTakenText = QStringLiteral("Issue Voucher No. already exists");
        return k;
    }();
    return k;
}

const DocumentKind& returnVoucherKind()
{
    static const DocumentKind k = [] {
        // With no hold tables and no `deleteRight`, the return voucher offers neither Hold nor
        // Delete and has no re-entry tables.
        DocumentKind k = numbered("TQtyRetF", "Sales Return", "TRANS4", "INVRET", "SPTRANS4", &Session::mInvRet);
        k.addRight = Right::T07;
        k.manualNumberFlag = &Session::gNQRet;
        k.dateFlag = &Session::gDQRet;
        k.backDating = BackDating::UnlessDateEditable;
        k.numberTakenText = voucherNumberTaken;
        return k;
    }();
    return k;
}

const DocumentKind& deliveryNoteKind()
{
    static const DocumentKind k = [] {
        // Add and delete share one right. With no manual-number or date flag, both edits stay
        // read-only. Refused back-dating means a new note is never dated before LTrDate.
        DocumentKind k = numbered("TQtyReqF", "Sales Order", "QREQ", "QREQNO", "SPQREQ", &Session::mQReqNo);
        k.insertLatestYearOnly = true;
        k.addRight = Right::T28;
        k.deleteRight = Right::T28;
        k.backDating = BackDating::Refused;
        return k;
    }();
    return k;
}

const DocumentKind& quotationKind()
{
    static const DocumentKind k = [] {
        // The quotation is configured like the delivery note except for its names and its right.
        DocumentKind k = numbered("TQuotF", "Quotation", "QUOT", "QUOTNO", "SPQUOT", &Session::mQuotNo);
        k.insertLatestYearOnly = true;
        k.addRight = Right::T29;
        k.deleteRight = Right::T29;
        k.backDating = BackDating::Refused;
        return k;
    }();
    return k;
}

const DocumentKind& purchaseOrderKind()
{
    static const DocumentKind k = [] {
        DocumentKind k = numbered("TPOrderF", "Purchase Order", "PORDER", "PORDNO", "SPPORDER", &Session::mPordNo);
        k.insertLatestYearOnly = true;
        k.addRight = Right::T30;
        k.deleteRight = Right::T30;
        k.voidMark = VoidMark::None; // a void order may be deleted again
        k.badNumberText = QStringLiteral("أمر الشراء غير صحيح");
        return k;
    }();
    return k;
}

namespace {

// Receipts and payments share their rules: typed numbers kept as typed (and freed by a delete),
// any date of the open year, a cancelled voucher kept with amount 0 under automatic numbering,
// no delete once posted.
DocumentKind voucherKind(const char* screen, const char* english, const char* table, const char* column,
                         const char* procedure, int Session::*current)
{
    // Starts from the naming pattern. The callers then set the amount column, the rights and the
    // flags.
    DocumentKind k = numbered(screen, english, table, column, procedure, current);
    k.savesTypedNumber = true;
    k.backDating = BackDating::Allowed;
    k.deleteLatestYearOnly = false;
    // With neither the latest-year nor the date check, Delete is guarded only by the right, a
    // shown document, the void mark and the posted column.
    k.backDatedDelete = BackDatedDelete::Allowed;
    k.voidKeepsHeaderWhenManual = false;
    k.badNumberText = QStringLiteral("بيانات السند غير مكتملة");
    k.numberTakenText = QStringLiteral("يوجد خطأ في بيانات السند");
    k.nothingShownText = QStringLiteral("لا توجد سجلات حاليا");
    k.voidText = QStringLiteral("هذا السند ملغي");
    k.deleteQuestion = QStringLiteral("هل تريد إلغاء هذا السجل؟");
    // A non-empty `postedColumn` is what keeps a posted voucher from being deleted.
    k.postedColumn = QStringLiteral("POSTED");
    k.postedText = QStringLiteral("تم ترحيل السند بالقيد رقم: ");
    return k;
}

} // namespace

const DocumentKind& receiptKind()
{
    static const DocumentKind k = [] {
        DocumentKind k = voucherKind("TRecptF", "Receipt Voucher", "RECPT", "RVNO", "SPRECPT", &Session::cvRvNo);
        // Clearing `lineTable` makes the receipt header-only. The payment voucher keeps the
        // pattern's line table.
        k.lineTable.clear();
        // CR holds the receipt's amount, so a receipt whose CR is 0 counts as void under the
        // default `VoidMark::ZeroAmount`.
        k.amountColumn = QStringLiteral("CR");
        k.addRight = Right::T13;
        k.deleteRight = Right::T14;
        k.manualNumberFlag = &Session::gNRvNo;
        k.dateFlag = &Session::gDRvNo;
        return k;
    }();
    return k;
}

const DocumentKind& paymentKind()
{
    static const DocumentKind k = [] {
        DocumentKind k = voucherKind("TPaidF", "Payment Voucher", "PAID", "PVNO", "SPPAID", &Session::cvPvNo);
        k.amountColumn = QStringLiteral("DR");
        k.addRight = Right::T21;
        k.deleteRight = Right::T22;
        k.manualNumberFlag = &Session::gNPvNo;
        k.dateFlag = &Session::gDPvNo;
        return k;
    }();
    return k;
}

const DocumentKind& noticeKind()
{
    static const DocumentKind k = [] {
        DocumentKind k = numbered("TNoticeF", "Notice", "NOTICE", "NOTENO", "SPNOTICE", &Session::cvNoteNo);
        k.lineTable.clear();
        // The amount is DR plus CR, with nulls taken as 0. A notice therefore counts as void when
        // that sum is 0.
        k.amountColumn = QStringLiteral("(coalesce(DR, 0) + coalesce(CR, 0))");
        k.insertLatestYearOnly = true;
        k.addRight = Right::T26;
        k.deleteRight = Right::T27;
        k.manualNumberFlag = &Session::gNNotc;
        k.dateFlag = &Session::gDNotc;
        k.savesTypedNumber = true;
        k.backDating = BackDating::UnlessDateEditable;
        k.backDatedDelete = BackDatedDelete::AdminOnly;
        // Instead of one fixed number, any notice whose header row meets this condition is
        // protected from Delete.
        k.protectedCondition = QStringLiteral("OBAL = 1");
        k.protectedText = QStringLiteral("لا يمكن إلغاء الرصيد الافتتاحي.");
        k.numberTakenText = voucherNumberTaken;
        k.badNumberText = QStringLiteral("أدخل رقم الاشعار");
        k.notFoundText = QStringLiteral("إشعار القيد غير موجود");
        return k;
    }();
    return k;
}

const std::vector<const DocumentKind*>& allKinds()
{
    // Built on the first call from the kind accessors, so each descriptor exists before its
    // address is taken.
    static const std::vector<const DocumentKind*> kinds = {
        &salesInvoiceKind(), &purchaseInvoiceKind(), &issueVoucherKind(), &returnVoucherKind(),
        &deliveryNoteKind(), &quotationKind(), &purchaseOrderKind(), &receiptKind(), &paymentKind(), &noticeKind(),
    };
    return kinds;
}

const DocumentKind* kindForScreen(const QString& screenClass)
{
    // A linear search in which the first match wins. An unknown screen class gives null.
    for (const DocumentKind* k : allKinds())
        if (k->screenClass == screenClass) return k;
    return nullptr;
}

} // namespace kv::documents
