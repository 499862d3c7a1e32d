// The printed chart: its value scale, which category labels it shows, and the marks it draws.
#include "ToolsTest.h"

#include "tools/Chart.h"

#include <gtest/gtest.h>

using namespace kv::tools;

namespace {

TEST(Chart, ScaleHoldsZeroAndEveryValueInRoundSteps)
{
    struct Case {
        double lo, hi;
        double low, high, step;
    } cases[] = {
        {0, 95, 0, 100, 20},        // 19 a step would be 5 steps; 20 is the round one above
        {-30, 170, -50, 200, 50},   // negatives reach below zero by whole steps
        {12, 40, 0, 40, 10},        // zero is always on the axis
        {-8, -2, -8, 0, 2},
        {0, 0, 0, 1, 0.2},          // nothing but zeros still gets an axis
        {0, 0.07, 0, 0.08, 0.02},
        {0, 350000, 0, 400000, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi);
        const ChartScale s = chartScale(c.lo, c.hi);
        EXPECT_DOUBLE_EQ(s.low, c.low);
        EXPECT_DOUBLE_EQ(s.high, c.high);
        EXPECT_DOUBLE_EQ(s.step, c.step);
    }
    EXPECT_EQ(chartTickText(0.08, 0.02), QStringLiteral("0.08"));
    EXPECT_EQ(chartTickText(-1e-17, 0.2), QStringLiteral("0.0"));
    EXPECT_EQ(chartTickText(400000, 100000), QStringLiteral("400000"));
}

TEST(Chart, LabelsThinOutAndKeepTheLast)
{
    struct Case {
        int count, fit;
        std::vector<int> shown;
    } cases[] = {
        {0, 5, {}},
        {1, 5, {0}},
        {5, 12, {0, 1, 2, 3, 4}},
        {13, 12, {0, 2, 4, 6, 8, 10, 12}},
        {90, 10, {0, 10, 20, 30, 40, 50, 60, 70, 89}}, // 80 gives way to the last
        {31, 4, {0, 10, 20, 30}},
        {3, 1, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " in " << c.fit);
        EXPECT_EQ(chartLabelIndexes(c.count, c.fit), c.shown);
    }
}

TEST(Chart, BarsStandOnZeroInProportionAndLinesJoinTheCategories)
{
    kv::test::guiApp();
    Chart c;
    c.labels = {QStringLiteral("2026/01"), QStringLiteral("2026/02"), QStringLiteral("2026/03")};
    c.series.push_back({QStringLiteral("وارد"), {100, 50, -50}});
    c.series.push_back({QStringLiteral("الرصيد"), {100, 150, 100}, true});
    const QRectF box(10, 100, 190, 90);
    Page page;
    layoutChart(page, box, c);

    std::vector<QRectF> bars;
    int lines = 0;
    QStringList texts;
    for (const PageItem& item : page.items) {
        if (const auto* r = std::get_if<RectItem>(&item)) {
            EXPECT_TRUE(box.contains(r->rect)) << r->rect.x() << "," << r->rect.y();
            if (r->fill == chartColor(0) && r->rect.width() > 5) bars.push_back(r->rect);
        } else if (const auto* l = std::get_if<LineItem>(&item)) {
            EXPECT_TRUE(box.contains(l->from) && box.contains(l->to));
            if (l->color == chartColor(1) && l->widthMm > 0.4) ++lines;
        } else if (const auto* t = std::get_if<TextItem>(&item)) {
            texts << t->text;
        }
    }
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_NEAR(bars[0].height(), 2 * bars[1].height(), 0.01);
    EXPECT_NEAR(bars[1].height(), bars[2].height(), 0.01);
    EXPECT_NEAR(bars[0].bottom(), bars[1].bottom(), 0.01); // both stand on the zero line
    EXPECT_NEAR(bars[2].top(), bars[1].bottom(), 0.01);    // the negative one hangs from it
    EXPECT_LT(bars[0].left(), bars[1].left());             // time runs left to right
    EXPECT_EQ(lines, 3);                                   // two segments and the legend's mark
    for (const QString& t : {QStringLiteral("2026/01"), QStringLiteral("2026/03"), QStringLiteral("وارد"), QStringLiteral("الرصيد")})
        EXPECT_TRUE(texts.contains(t)) << t.toStdString();
}

} // namespace
