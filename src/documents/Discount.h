#pragma once
// The discount of the documents that take it either way, as a percentage or as a value (purchase
// orders, issue vouchers, quotations). Typing one clears the other first; then the missing one
// follows from the lines' sum S: DISPER = DISVAL / S × 100, DISVAL = DISPER / 100 × S (two
// decimals); when both are set they stay. A value above S, a negative one, or any discount on
// nothing is refused: both become 0 and the caller shows its message.
#include "core/Money.h"
#include <QList>

namespace kv::documents {

struct Discount {
    core::Fixed<4> percent; // DISPER
    core::Money value;      // DISVAL
};

// Settles `d` against the sum of the lines; false when it was refused (and cleared).
bool settleDiscount(Discount& d, core::Money sum);

// A document's discount spread over its lines in proportion to their values: each line gets its
// share rounded down to the cent and the cents left over go to the lines with the largest
// remainders (the earlier line first on a tie), so the shares add up to `total` exactly and no
// share is above its line. A total above the lines' sum is cut to the sum; nothing to spread (a
// total or a sum of 0 or less) gives 0 to every line.
QList<core::Money> spreadDiscount(core::Money total, const QList<core::Money>& values);

} // namespace kv::documents
