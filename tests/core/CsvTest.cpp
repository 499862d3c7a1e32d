// CSV as spreadsheets read it: a text a spreadsheet would run as a formula is written behind an
// apostrophe (numbers stay numbers), and reading takes exactly that apostrophe off again.
#include "core/Csv.h"
#include <gtest/gtest.h>

using namespace kv;

TEST(Csv, TextASpreadsheetWouldRunIsWrittenAsText)
{
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        {"=HYPERLINK(\"http://x.example/?a=1\",\"اضغط هنا\")", "'=HYPERLINK(\"http://x.example/?a=1\",\"اضغط هنا\")"},
        {"@SUM(1+1)", "'@SUM(1+1)"},
        {"+1+1", "'+1+1"},
        {"-2+3", "'-2+3"},
        {"-", "'-"},
        {"-5 mm bolt", "'-5 mm bolt"},
        {"\t=1", "'\t=1"},
        {"\r=1", "'\r=1"},
        {"'=1", "''=1"},   // so that reading it back gives "'=1" again
        {"''@x", "'''@x"},
        // Numbers, and texts that begin otherwise, as they are.
        {"-12.50", "-12.50"},
        {"+966501234567", "+966501234567"},
        {"-0.0001", "-0.0001"},
        {"-1e-05", "-1e-05"},
        {"12=3", "12=3"},
        {"'quoted'", "'quoted'"},
        {"سكر =1", "سكر =1"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(core::spreadsheetText(text), QString::fromUtf8(c.written)) << c.text;
        EXPECT_EQ(core::fromSpreadsheetText(core::spreadsheetText(text)), text) << c.text;
    }
    // Quoting comes after: the apostrophe is inside the quotes.
    EXPECT_EQ(core::csvLine({QStringLiteral("=1+1"), QStringLiteral("-3.50"), QStringLiteral("=a,b"), QStringLiteral("ok")}),
              QStringLiteral("'=1+1,-3.50,\"'=a,b\",ok"));
    const core::CsvParse back = core::parseCsv(core::csvLine({QStringLiteral("\t@x"), QStringLiteral("=a,b")}));
    ASSERT_EQ(back.records.size(), 1u);
    EXPECT_EQ(back.records[0].fields, (QStringList{QStringLiteral("'\t@x"), QStringLiteral("'=a,b")}));
}
