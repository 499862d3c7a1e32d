/*
 * Fills every Messages string with one of its two texts by walking a table that pairs a pointer to
 * the member with its Arabic and English wording. Only uiLang 1 picks English; any other value, 0
 * or not, picks Arabic.
 */
#include "core/Messages.h"

namespace kv::core {

void Messages::load(int uiLang)
{
    struct Text {
        // A pointer to a QString member lets one loop assign every field through this->* without
        // naming each; a new message needs its field in the header and a row here.
        QString Messages::*field;
        const char* arabic;
        const char* english;
    };
    // Static, so the table is built once for all calls, while load itself may run again to switch
    // language.
    static const Text texts[] = {
        {&Messages::mNoDel, "لا يمكن إلغاء معاملة بتاريخ سابق", "Cannot Delete back dated Transactions"},
        {&Messages::mNoChg, "لا يمكن إجراء معاملة في سنة سابقة", "Entries in past years not allowed"},
        {&Messages::mNoEnt, "لا توجد معاملات", "No entries found"},
        {&Messages::mNoDoc, "رقم المعاملة غير موجود", "Transaction No. not found"},
        {&Messages::mUSave, "هل تريد الحفظ؟", "Do you want ot save?"},
        {&Messages::mUDele, "هل تريد الإلغاء؟", "Do you want to Delete?"},
        {&Messages::mNoAct, "رقم الحساب غير موجود", "Account No. not found"},
        {&Messages::mNoItm, "رقم الصنف غير موجود", "Item No. not found"},
        {&Messages::mInUse, "الملف مشغول الآن. حاول مرة أخرى", "File is in use. Try again later"},
        {&Messages::mDeltd, "تم الإلغاء مسبقا", "Record Already deleted"},
        {&Messages::mDelPs, "يجب حذف قيد الترحيل أولا. هل تريد حذف القيد",
         "Posted Ledger should be deleted first. Delete Posted Ledger?"},
        {&Messages::mWInYr, "فضلا أدخل التاريخ ضمن السنة الحالية", "Date must be within Current Year"},
        {&Messages::mNoDte, "التاريخ غير صحيح", "Invalid date"},
        {&Messages::mNoTrN, "رقم المعاملة غير صحيح", "Transaction Numner is invalid"},
        {&Messages::mNoDta, "لا توجد بيانات لطباعتها", "No records to print"},
        {&Messages::mAdmnP, "هذا الخيار من صلاحيات المشرف", "This is an Admin Option"},
        {&Messages::mUQuit, "لم يتم حفظ المعاملة. هل تريد تركها دون حفظ؟",
         "The entry is not saved. Leave it without saving?"},
        {&Messages::mNoCon, "انقطع الاتصال بخادم قاعدة البيانات", "The connection to the database server was lost"},
    };
    const bool english = uiLang == 1;
    // The literals are decoded as UTF-8, which the Arabic bytes in the source must be.
    for (const Text& t : texts)
        this->*t.field = QString::fromUtf8(english ? t.english : t.arabic);
}

} // namespace kv::core
