// Numbers and dates look the same on every machine.
#include "UiTest.h"
#include "ui/common/FigureDelegate.h"
#include "ui/common/Format.h"

#include <QApplication>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTextLayout>
#include <QTableView>

#include <gtest/gtest.h>

using kv::db::Decimal;
using kv::ui::formatFixed;

TEST(ScreenFormat, FixedDecimalsRoundHalfAwayFromZero)
{
    struct Case {
        std::int64_t units;
        int scale;
        int decimals;
        const char* shown;
    };
    const Case cases[] = {
        {1234567891, 3, 2, "1234567.89"},
        {1234567895, 3, 2, "1234567.90"},
        {-5, 3, 2, "-0.01"},
        {-4, 3, 2, "0.00"},
        {125, 1, 4, "12.5000"},
        {0, 4, 2, "0.00"},
        {123456789012345678, 4, 4, "12345678901234.5678"},
        {std::numeric_limits<std::int64_t>::min(), 2, 2, "-92233720368547758.08"},
        {7, 0, 0, "7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatFixed(c.units, c.scale, c.decimals).toStdString(), c.shown) << c.units;
}

TEST(ScreenFormat, DatesShowYearFirstAndAreTypedDayFirst)
{
    const QDate d(1445, 6, 15); // a Hijri-numbered date
    EXPECT_EQ(kv::ui::formatDate(d), QStringLiteral("1445/06/15"));
    EXPECT_EQ(kv::ui::parseTypedDate(QStringLiteral("15/06/1445")), d);
    EXPECT_FALSE(kv::ui::parseTypedDate(QStringLiteral("31/02/2024")).isValid());
    EXPECT_EQ(kv::ui::formatDate(QDate()), QString());
}

// In a right-to-left grid a figure is laid out left to right (the minus sign before the digits),
// text keeps the grid's direction.
TEST(FigureDelegate, FiguresAreLaidOutLeftToRight)
{
    kv::test::uiApp();
    struct Probe : kv::ui::FigureDelegate {
        using FigureDelegate::FigureDelegate;
        using FigureDelegate::initStyleOption;
    };
    QStandardItemModel model(1, 1);
    QTableView view;
    view.setLayoutDirection(Qt::RightToLeft);
    view.setModel(&model);
    Probe delegate(&view);
    const struct {
        const char* text;
        Qt::LayoutDirection direction;
    } cases[] = {{"-3.00", Qt::LeftToRight}, {"148.42", Qt::LeftToRight}, {"كرتون", Qt::RightToLeft}, {"", Qt::RightToLeft}};
    for (const auto& c : cases) {
        model.setData(model.index(0, 0), QString::fromUtf8(c.text));
        QStyleOptionViewItem option;
        option.initFrom(&view);
        delegate.initStyleOption(&option, model.index(0, 0));
        EXPECT_EQ(option.direction, c.direction) << c.text;
    }
}

// A figure inside a right-to-left text keeps its minus sign on the left of its digits, as does a
// card's figure box; without the marks the sign lands on the digits' right ("3.00-").
TEST(FigureDelegate, FiguresInsideArabicTextKeepTheirSign)
{
    kv::test::uiApp();
    const auto signIsLeftOfDigits = [](const QString& text, Qt::LayoutDirection direction) {
        QTextLayout layout(text, QApplication::font());
        QTextOption option;
        option.setTextDirection(direction);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(1000);
        layout.endLayout();
        const int minus = text.indexOf(QLatin1Char('-'));
        // The sign's left edge against the first digit's: in a left-to-right run the sign comes first.
        return line.cursorToX(minus) < line.cursorToX(minus + 1);
    };
    const QString caption = QStringLiteral("الربح: ");
    EXPECT_FALSE(signIsLeftOfDigits(caption + QStringLiteral("-3.00"), Qt::RightToLeft)); // the fault the marks mend
    EXPECT_TRUE(signIsLeftOfDigits(caption + kv::ui::figureRun(QStringLiteral("-3.00")), Qt::RightToLeft));
    EXPECT_TRUE(signIsLeftOfDigits(kv::ui::figureRun(QStringLiteral("-12.50 %")), Qt::RightToLeft));

    QLineEdit box;
    box.setLayoutDirection(Qt::RightToLeft);
    kv::ui::prepareFigureEdit(&box);
    EXPECT_TRUE(signIsLeftOfDigits(QStringLiteral("-3.00"), box.layoutDirection()));
}
