#include "documents/Discount.h"

namespace kv::documents {

bool settleDiscount(Discount& d, core::Money sum)
{
    using Percent = core::Fixed<4>;
    if (d.value < core::Money() || d.percent < Percent()) {
        d = {};
        return false;
    }
    if (d.percent.isZero() && d.value > core::Money() && sum > core::Money())
        d.percent = core::div<4>(d.value * 100, sum);
    else if (d.value.isZero() && d.percent > Percent())
        d.value = core::div<2>(core::mul<6>(d.percent, sum), core::Fixed<0>::fromInt(100));
    if (d.value > sum) {
        d = {};
        return false;
    }
    return true;
}

} // namespace kv::documents
