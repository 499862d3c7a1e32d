/*
 * Sorts database failures into refused values and real faults, and turns a refused value or a
 * negative master-file amount into the Check a screen shows. The repositories call isRefusedValue
 * in their catch blocks, rethrow anything else, and pass their own duplicate-key Check to
 * refusalOf as the fallback.
 */
#include "masters/Common.h"

namespace kv::masters {

namespace {
constexpr std::intptr_t not_valid = 335544347;        // validation error for column (NOT NULL)
constexpr std::intptr_t arith_except = 335544321;     // string truncation, numeric overflow
constexpr std::intptr_t check_constraint = 335544558; // CHECK violated
constexpr std::intptr_t foreign_key = 335544466;      // FOREIGN KEY violated
constexpr std::intptr_t convert_error = 335544334;    // conversion error from string
} // namespace

bool isRefusedValue(const db::DbError& e)
{
    // A busy conflict is ruled out first, so it is never reported as a refusal even if it also
    // carries one of the listed codes.
    if (e.isBusy()) return false;
    for (std::intptr_t c : {db::gds::unique_key, db::gds::no_dup, not_valid, arith_except, check_constraint,
                            foreign_key, convert_error})
        if (e.hasCode(c)) return true;
    return false;
}

QString belowZeroRefusal(const QString& column)
{
    for (const char* price : {"UPRICE", "UPRICE2", "UPRICEC", "UPRICE2C", "UCOST"})
        if (column == QLatin1String(price)) return text::badPrice();
    if (column == QLatin1String("CRLIMIT1")) return text::badPaymentDays();
    if (column == QLatin1String("CRLIMIT2")) return text::badCreditLimit();
    return {};
}

Check refusalOf(const db::DbError& e, const Check& otherwise)
{
    // Only the too-long case gets its own message and column; every other refusal keeps the
    // caller's Check.
    if (e.isTooLong()) return Check::error(e.oneLine(), e.column());
    return otherwise;
}

} // namespace kv::masters
