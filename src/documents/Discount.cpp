/*
 * Settles a document's discount percent and value against the lines' sum, and splits a discount
 * total over line values in whole cents by largest remainder. 128-bit intermediates keep `whole ×
 * weight` from overflowing.
 */
#include "documents/Discount.h"
#include <algorithm>
#include <numeric>
#include <vector>

namespace kv::documents {

bool settleDiscount(Discount& d, core::Money sum)
{
    using Percent = core::Fixed<4>;
    if (d.value < core::Money() || d.percent < Percent()) {
        d = {};
        return false;
    }
    // The percent is derived only when it is zero and both the value and the sum are positive. For
    // example, a value of 15.00 on a sum of 200.00 gives 15 × 100 / 200 = 7.5.
    if (d.percent.isZero() && d.value > core::Money() && sum > core::Money())
        d.percent = core::div<4>(d.value * 100, sum);
    else if (d.value.isZero() && d.percent > Percent())
        d.value = core::div<2>(core::mul<6>(d.percent, sum), core::Fixed<0>::fromInt(100));
    // This check runs after the missing side is derived, so a percent above 100 yields a value
    // above the sum and is refused as well.
    if (d.value > sum) {
        d = {};
        return false;
    }
    return true;
}

QList<core::Money> spreadDiscount(core::Money total, const QList<core::Money>& values)
{
    using i128 = __int128;
    const std::size_t n = std::size_t(values.size());
    std::vector<std::int64_t> weight(n, 0);
    i128 sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        weight[i] = std::max<std::int64_t>(0, values[qsizetype(i)].units());
        sum += weight[i];
    }
    QList<core::Money> shares(static_cast<qsizetype>(n), core::Money{});
    // Negative line values weigh 0 and the total is capped at the sum of the weights. This is what
    // keeps every share at or below its line.
    const i128 whole = std::min<i128>(std::max<std::int64_t>(0, total.units()), sum);
    if (whole == 0) return shares;

    // Cents: the rounded-down shares first, then one more cent to the largest remainders.
    std::vector<std::int64_t> cents(n, 0);
    std::vector<i128> rest(n, 0);
    i128 left = whole;
    for (std::size_t i = 0; i < n; ++i) {
        const i128 part = whole * weight[i];
        cents[i] = std::int64_t(part / sum);
        rest[i] = part % sum;
        left -= cents[i];
    }
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Worked example: 100 units over lines of 100 and 200 gives 33 rest 100 and 66 rest 200,
    // leaving 1 unit over. The larger rest wins it, so the shares are 33 and 67. `stable_sort`
    // keeps the lower index first on equal rests.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return rest[a] > rest[b]; });
    for (std::size_t i : order) {
        if (left <= 0) break;
        ++cents[i];
        --left;
    }
    for (std::size_t i = 0; i < n; ++i) shares[qsizetype(i)] = core::Money::fromUnits(cents[i]);
    return shares;
}

} // namespace kv::documents
