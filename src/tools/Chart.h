#pragma once
// A chart of a report's series (an item's months, income per day, collections per salesman), laid
// out onto a printed page as plain drawing items: bars and lines over a value axis with nice
// steps, category labels under it, a legend. The report screen draws the same data with Qt Charts,
// in the same colours and on the same scale.
//
//   kv::tools::Chart c;
//   c.labels = {"2026/01", "2026/02"};
//   c.series.push_back({"وارد", {120, 80}});              // bars
//   c.series.push_back({"الرصيد", {120, 150}, true});     // a line
//   kv::tools::layoutChart(page, {10, 150, 190, 90}, c);
//
// Values are doubles: a chart shows sizes, the exact figures are in the grid beside it.
#include "tools/Page.h"
#include <QColor>
#include <QString>
#include <QStringList>
#include <vector>

namespace kv::tools {

struct ChartSeries {
    QString name;
    std::vector<double> values; // one per label; missing values count as 0
    bool line = false;          // a line through the categories; otherwise bars side by side
};

struct Chart {
    QString title;
    QStringList labels;         // the categories, left to right (time runs left to right)
    std::vector<ChartSeries> series;
    bool isEmpty() const { return labels.isEmpty() || series.empty(); }
};

// The colour of the n-th series.
QColor chartColor(int index);

// A value axis from `low` to `high` in `step`s of 1, 2 or 5 times a power of ten, holding 0 and
// every value, in about `ticks` steps.
struct ChartScale {
    double low = 0, high = 1, step = 1;
    int steps() const;
};
ChartScale chartScale(double minValue, double maxValue, int ticks = 5);
ChartScale chartScale(const Chart& chart, int ticks = 5);

// The categories whose label is shown when no more than `maxLabels` fit: all when they fit,
// otherwise every k-th from the first, always with the last (in place of the one before it
// when that is nearer than k).
std::vector<int> chartLabelIndexes(int count, int maxLabels);

// A tick value as the axis shows it: whole numbers plain, others with the step's decimals.
int chartTickDecimals(double step);
QString chartTickText(double value, double step);

// Draws the chart into `rectMm` of the page.
void layoutChart(Page& page, const QRectF& rectMm, const Chart& chart);

} // namespace kv::tools
