/*
 * Turns a Chart into plain drawing items on a Page. chartScale picks a value axis that holds zero
 * and every value, chartLabelIndexes thins the category labels, and chartTickText formats the axis
 * numbers. layoutChart stacks the title, the legend and the plot inside the given rectangle in
 * millimetres. It computes the scale from the chart's own values, so the grid, the bars and the
 * line points all share one value-to-y mapping.
 */
#include "tools/Chart.h"

#include <algorithm>
#include <cmath>

namespace kv::tools {

QColor chartColor(int index)
{
    static const QColor colours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c),
                                     QColor(0xff, 0x7f, 0x0e), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
                                     QColor(0x17, 0xbe, 0xcf), QColor(0x7f, 0x7f, 0x7f)};
    const int n = int(sizeof colours / sizeof colours[0]);
    // The double modulo keeps negative indexes in range: index -1 gives colour 7, and index 9
    // gives colour 1.
    return colours[((index % n) + n) % n];
}

int ChartScale::steps() const
{
    // The step count is rounded, so floating error in (high - low) / step cannot lose a step. A
    // zero step gives no steps.
    return step > 0 ? int(std::lround((high - low) / step)) : 0;
}

// Example: values 0..230 with 5 ticks give raw 46 and power 10. The candidates 10 and 20 are below
// 46, so the step is 50, low 0 and high ceil(230/50)·50 = 250, which is 5 steps. The 1e-9 nudges
// keep a value lying exactly on a step from adding a step.
ChartScale chartScale(double minValue, double maxValue, int ticks)
{
    double lo = std::min(0.0, minValue), hi = std::max(0.0, maxValue);
    // Infinite or NaN bounds fall back to 0, and then to the 0..1 span below.
    if (!std::isfinite(lo) || !std::isfinite(hi)) lo = 0, hi = 0;
    // An all-zero chart gets the span 0..1, so log10 of the raw step is always taken of a positive
    // number.
    if (hi - lo <= 0) hi = lo + 1;
    ticks = std::max(ticks, 1);
    const double raw = (hi - lo) / ticks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    // If even 10·power were smaller than raw, the loop would end with 10·power. Because power is
    // the floor power of ten of raw, 10·power is always at least raw.
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        step = m * power;
        if (step >= raw) break;
    }
    ChartScale s;
    s.step = step;
    s.low = std::floor(lo / step + 1e-9) * step;
    s.high = std::ceil(hi / step - 1e-9) * step;
    if (s.high <= s.low) s.high = s.low + step;
    return s;
}

// The range starts at 0 on both sides, so zero is on the axis even when every value is positive or
// every value is negative.
ChartScale chartScale(const Chart& chart, int ticks)
{
    double lo = 0, hi = 0;
    for (const ChartSeries& s : chart.series)
        for (double v : s.values) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    return chartScale(lo, hi, ticks);
}

// every is ceil((count-1)/(maxLabels-1)). Example: 12 categories with 5 labels gives every = 3 and
// indexes 0, 3, 6, 9. Index 9 is only 2 from the last, so it becomes 11, giving 0, 3, 6, 11.
std::vector<int> chartLabelIndexes(int count, int maxLabels)
{
    std::vector<int> out;
    if (count <= 0) return out;
    maxLabels = std::max(maxLabels, 2); // the first and the last at least
    const int every = count <= maxLabels ? 1 : std::max(1, (count - 1 + maxLabels - 2) / std::max(maxLabels - 1, 1));
    for (int i = 0; i < count; i += every) out.push_back(i);
    if (out.back() != count - 1) {
        // The last label replaces one that would crowd it.
        if (count - 1 - out.back() < every && out.size() > 1) out.back() = count - 1;
        else out.push_back(count - 1);
    }
    return out;
}

// The result is the fewest decimals that make step·10^d whole, up to 4. Example: step 0.25 gives 2
// and step 50 gives 0.
int chartTickDecimals(double step)
{
    int decimals = 0;
    while (decimals < 4 && std::fabs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) > 1e-6)
        ++decimals;
    return decimals;
}

QString chartTickText(double value, double step)
{
    // A value within a billionth of a step of zero is printed as 0, so float residue does not show
    // as "-0.00".
    if (std::fabs(value) < step * 1e-9) value = 0;
    return QString::number(value, 'f', chartTickDecimals(step));
}

void layoutChart(Page& page, const QRectF& rectMm, const Chart& chart)
{
    // Returning when there are no labels also keeps slot = width / n below from dividing by zero.
    if (chart.isEmpty()) return;
    const QFont titleFont = printFont(10, true);
    const QFont labelFont = printNumberFont(7);
    const QFont legendFont = printFont(8);
    const double labelH = lineHeightMm(labelFont) + 0.5;
    const double legendH = lineHeightMm(legendFont) + 1;

    QRectF area = rectMm;
    if (!chart.title.isEmpty()) {
        const double h = lineHeightMm(titleFont) + 1;
        page.text({area.left(), area.top(), area.width(), h}, chart.title, titleFont, Qt::AlignHCenter | Qt::AlignVCenter);
        area.setTop(area.top() + h);
    }

    // The legend under the chart, right to left, a small box of the series' colour beside each name.
    {
        // Legend entries run leftward from the right edge. Each entry is a swatch, then its name,
        // then a 5 mm gap. Entries are not wrapped when they run past the left edge.
        double x = area.right();
        const double y = area.bottom() - legendH;
        for (std::size_t i = 0; i < chart.series.size(); ++i) {
            const ChartSeries& s = chart.series[i];
            const double w = textWidthMm(legendFont, s.name) + 1;
            const double box = legendH * 0.5;
            // A line series shows a short coloured stroke and a bar series shows a filled box.
            // Both take the same 1.6·box width before the name.
            if (s.line) page.line({x - box * 1.6, y + legendH / 2}, {x, y + legendH / 2}, 0.6).color = chartColor(int(i));
            else page.rect({x - box * 1.4, y + (legendH - box) / 2, box * 1.4, box}, 0, chartColor(int(i)));
            x -= box * 1.6 + 1;
            page.text({x - w, y, w, legendH}, s.name, legendFont, Qt::AlignRight | Qt::AlignVCenter);
            x -= w + 5;
        }
        area.setBottom(y - 1);
    }

    const ChartScale scale = chartScale(chart);
    // At least one step, so the grid and the tick-text widths below always cover both low and
    // high.
    const int steps = std::max(scale.steps(), 1);
    double axisW = 0;
    // The axis column is as wide as the widest tick text, so the plot starts just right of every
    // label.
    for (int k = 0; k <= steps; ++k)
        axisW = std::max(axisW, textWidthMm(labelFont, chartTickText(scale.low + k * scale.step, scale.step)));
    // Half a label height is left above the plot so the top tick label is not clipped. The 1.5
    // label heights plus 1 mm below leave room for the category labels.
    const QRectF plot(area.left() + axisW + 2, area.top() + labelH / 2, area.width() - axisW - 2, area.height() - labelH * 1.5 - 1);
    if (plot.width() <= 0 || plot.height() <= 0) return;
    const auto yOf = [&](double v) { return plot.bottom() - (v - scale.low) / (scale.high - scale.low) * plot.height(); };

    // Value grid and its labels (numbers, left to right).
    for (int k = 0; k <= steps; ++k) {
        const double v = scale.low + k * scale.step;
        const double y = yOf(v);
        // The zero line is drawn thicker and keeps the default colour; every other grid line is
        // thin and light grey.
        LineItem& l = page.line({plot.left(), y}, {plot.right(), y}, std::fabs(v) < scale.step * 1e-9 ? 0.3 : 0.1);
        if (std::fabs(v) >= scale.step * 1e-9) l.color = QColor(0xc0, 0xc0, 0xc0);
        TextItem& t = page.text({area.left(), y - labelH / 2, axisW, labelH}, chartTickText(v, scale.step), labelFont,
                                Qt::AlignRight | Qt::AlignVCenter);
        t.rightToLeft = false;
    }
    page.line(plot.bottomLeft(), plot.topLeft(), 0.2);

    const int n = int(chart.labels.size());
    const double slot = plot.width() / n;
    // A category past the end of a series' values counts as 0. Values beyond the last label are
    // never drawn.
    const auto valueAt = [](const ChartSeries& s, int i) { return i < int(s.values.size()) ? s.values[std::size_t(i)] : 0.0; };
    int bars = 0;
    for (const ChartSeries& s : chart.series) bars += s.line ? 0 : 1;
    // Bars grow from zero, clamped into the scale. Since chartScale always includes 0, the clamp
    // leaves it unchanged for scales built here.
    const double zero = yOf(std::clamp(0.0, scale.low, scale.high));
    if (bars > 0) {
        // Each category slot leaves 10 % empty on each side and shares the middle 80 % among the
        // bar series in their order. Line series take no bar room.
        const double barW = slot * 0.8 / bars;
        for (int i = 0; i < n; ++i) {
            int b = 0;
            for (std::size_t k = 0; k < chart.series.size(); ++k) {
                const ChartSeries& s = chart.series[k];
                if (s.line) continue;
                const double y = yOf(valueAt(s, i));
                const double x = plot.left() + slot * i + slot * 0.1 + barW * b++;
                // A bar shorter than 0.01 mm, such as a zero value, is not drawn at all.
                if (std::fabs(y - zero) > 0.01) page.rect({x, std::min(y, zero), barW, std::fabs(y - zero)}, 0, chartColor(int(k)));
            }
        }
    }
    for (std::size_t k = 0; k < chart.series.size(); ++k) {
        const ChartSeries& s = chart.series[k];
        if (!s.line) continue;
        QPointF previous;
        for (int i = 0; i < n; ++i) {
            // Line points sit at slot centres, so they line up with the middle of each category's
            // bar group.
            const QPointF pt(plot.left() + slot * (i + 0.5), yOf(valueAt(s, i)));
            if (i > 0) page.line(previous, pt, 0.5).color = chartColor(int(k));
            // With a single category there is no segment to draw, so a small square marks the
            // point instead.
            if (n == 1) page.rect({pt.x() - 0.6, pt.y() - 0.6, 1.2, 1.2}, 0, chartColor(int(k)));
            previous = pt;
        }
    }

    // Category labels under the axis, as many as fit side by side.
    double widest = 0;
    for (const QString& l : chart.labels) widest = std::max(widest, textWidthMm(labelFont, l));
    // A label is given its width plus 2 mm, with 25 % more spacing; that fixes how many labels fit
    // side by side, at least one.
    const int fit = std::max(1, int(plot.width() / ((widest + 2) * 1.25)));
    for (int i : chartLabelIndexes(n, fit)) {
        const double cx = plot.left() + slot * (i + 0.5);
        const double w = widest + 2;
        // The label box is clamped inside the area, so the first and last labels do not hang past
        // the chart's edges.
        TextItem& t = page.text({std::clamp(cx - w / 2, area.left(), area.right() - w), plot.bottom() + 0.5, w, labelH},
                                chart.labels[i], labelFont, Qt::AlignHCenter | Qt::AlignVCenter);
        t.rightToLeft = false;
        page.line({cx, plot.bottom()}, {cx, plot.bottom() + 0.8}, 0.15);
    }
}

} // namespace kv::tools
