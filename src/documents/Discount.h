#pragma once
// The discount of the documents that take it either way, as a percentage or as a value (purchase
// orders, issue vouchers, quotations). Typing one clears the other first; then the missing one
// follows from the lines' sum S: DISPER = DISVAL / S × 100, DISVAL = DISPER / 100 × S (two
// decimals); when both are set they stay. A value above S, a negative one, or any discount on
// nothing is refused: both become 0 and the caller shows its message.
#include "core/Money.h"

namespace kv::documents {

struct Discount {
    core::Fixed<4> percent; // DISPER
    core::Money value;      // DISVAL
};

// Settles `d` against the sum of the lines; false when it was refused (and cleared).
bool settleDiscount(Discount& d, core::Money sum);

} // namespace kv::documents
