#pragma once
// One descriptor per kind of stock and sales document: where its rows live, how it is numbered,
// which session fields and rights govern it. The entry workflow (Workflow.h) reads nothing else
// about a kind; a new kind is a descriptor here plus a DocumentWriter.
//
//   const DocumentKind& k = documents::quotationKind();
//   if (k.manualNumber(session)) ...        // the number edit is writable
//   k.currentNumber(session) = 12;          // mQuotNo
#include "core/Rights.h"
#include "core/Session.h"
#include <QString>
#include <optional>
#include <vector>

namespace kv::documents {

// Whether a new document may carry a date before the latest document date LTrDate.
enum class BackDating {
    Allowed,               // only the open-year check applies
    UnlessDateEditable,    // refused unless the kind's back-dating flag (by default its date flag) is "T"
    Refused,               // always refused
};

// Who may delete a document dated before LTrDate.
enum class BackDatedDelete {
    Refused,    // mNoDel for everyone
    AdminOnly,  // mNoDel for a user of class "OP"; the administrator may
    Allowed,    // no date check on delete
};

// How a document already voided is recognised (Delete then says mDeltd).
enum class VoidMark {
    ZeroAmount, // the amount column is 0
    NoLines,    // it has no lines (only while the kind keeps void headers)
    None,       // a void document may be deleted again
};

struct DocumentKind {
    QString screenClass;     // "TQtySoldF"
    QString englishName;     // recorded in mDType when the screen opens
    QString headerTable;     // "TRANS3"
    QString lineTable;       // "TRANS3D"
    QString numberColumn;    // "INVSEL", in both tables
    QString numberProcedure; // "SPTRANS3": reserves a number, returns the last one issued
    QString procedureOutput; // "LINVSEL"
    QString generator;       // "INVSEL_GEN": its value is the last number issued
    QString holdHeaderTable; // "ZGT_TRNS3H", empty for kinds that cannot park a document
    QString holdLineTable;   // "ZGT_TRNS3D"
    // The hold tables serve the Hold command (parking documents under entry), or only as the
    // re-entry tables a delete copies a document into for editing (purchase invoice, issue voucher).
    bool holdCommand = true;
    QString amountColumn;    // header column whose 0 marks a voided document

    int core::Session::*current = nullptr; // number of the document the screen last showed

    std::optional<core::Right> addRight;
    std::optional<core::Right> deleteRight; // none: the kind offers no delete command

    // Firm flags ("T"/"F"): the number edit is writable / the date edit is writable. Null for kinds
    // that have neither.
    QString core::Session::*manualNumberFlag = nullptr;
    QString core::Session::*dateFlag = nullptr;
    // The flag that lets a new document be dated before LTrDate (BackDating::UnlessDateEditable);
    // null: the date flag.
    QString core::Session::*backDatingFlag = nullptr;
    // A writable number is saved as typed (the others always take the procedure's number).
    bool savesTypedNumber = false;
    BackDating backDating = BackDating::Allowed;
    // Opening the screen recomputes LTrDate from this kind's headers (the sales invoice does).
    bool refreshesLatestDate = false;
    // Insert only in the latest year (CurrYr = LastYr), else mNoChg.
    bool insertLatestYearOnly = false;
    // The numbers below this one are never handed out nor accepted (purchase invoice 1 is the
    // opening balances).
    int firstNumber = 1;

    // Delete, checked in this order after the right: the latest year (mNoChg), a document shown
    // (mNoEnt), the date (mNoDel), already void (mDeltd), a protected number.
    bool deleteLatestYearOnly = true;
    BackDatedDelete backDatedDelete = BackDatedDelete::Refused;
    VoidMark voidMark = VoidMark::ZeroAmount;
    int protectedNumber = 0;    // a document that is never deleted (0: none)
    QString protectedCondition; // or a condition on the header row marking such documents ("OBAL = 1")
    QString protectedText;      // and what Delete says about it
    // A delete keeps a void header (false: under manual numbering the header goes and its number
    // is free again).
    bool voidKeepsHeaderWhenManual = true;

    // Texts for a typed number that is not usable: zero / already on file.
    QString badNumberText;
    QString numberTakenText;
    // Delete's own texts where the kind has them (empty: the catalogue's mNoEnt and mDeltd), and
    // its question (empty: mUDele).
    QString nothingShownText;
    QString voidText;
    QString deleteQuestion;
    // The number prompt's text for a number no document has (empty: the catalogue's mNoDoc).
    QString notFoundText;
    // A column that holds the journal voucher which posted the document (receipts, payments):
    // a posted document is not deleted; Delete says postedText followed by that number.
    QString postedColumn;
    QString postedText;

    bool manualNumber(const core::Session& s) const { return flagSet(s, manualNumberFlag); }
    bool dateEditable(const core::Session& s) const { return flagSet(s, dateFlag); }
    // True when a save keeps the typed number instead of reserving one.
    bool typedNumberSaved(const core::Session& s) const { return savesTypedNumber && manualNumber(s); }
    bool offersDelete() const { return deleteRight.has_value(); }
    bool offersHold() const { return holdCommand && !holdHeaderTable.isEmpty(); }
    bool hasReentryTables() const { return !holdHeaderTable.isEmpty(); }
    bool backDatingAllowed(const core::Session& s) const
    {
        return flagSet(s, backDatingFlag ? backDatingFlag : dateFlag);
    }
    // Whether a delete leaves a void header behind.
    bool keepsVoidHeaders(const core::Session& s) const { return voidKeepsHeaderWhenManual || !manualNumber(s); }
    int& currentNumber(core::Session& s) const { return s.*current; }
    int currentNumber(const core::Session& s) const { return s.*current; }

private:
    static bool flagSet(const core::Session& s, QString core::Session::*f)
    {
        return f && s.*f == QLatin1String("T");
    }
};

const DocumentKind& salesInvoiceKind();
const DocumentKind& purchaseInvoiceKind();
const DocumentKind& issueVoucherKind();
const DocumentKind& returnVoucherKind();
const DocumentKind& deliveryNoteKind();
const DocumentKind& quotationKind();
const DocumentKind& purchaseOrderKind();
// Receipt and payment vouchers: numbered and entered through the same cycle; they have no stock
// effect and reach the accounts only when posted.
const DocumentKind& receiptKind();
const DocumentKind& paymentKind();
// Debit and credit notices: saved and deleted with their account's totals at once.
const DocumentKind& noticeKind();

// Every kind, in the order above.
const std::vector<const DocumentKind*>& allKinds();
// The kind a screen class serves ("TQuotF"), or null.
const DocumentKind* kindForScreen(const QString& screenClass);

} // namespace kv::documents
