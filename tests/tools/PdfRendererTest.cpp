// PDF files drawn by cairo and Pango: the text layer reads back letter for letter (lam-alef
// included) and every kind of page item lands where QPainter paints it, with the same ink.
#include "ToolsTest.h"

#include "support/TestDb.h"
#include "tools/Barcode.h"
#include "tools/ListReport.h"
#include "tools/QrCode.h"
#include "tools/ReportRenderer.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include "support/Symbols.h"
#include <functional>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::tools;

namespace {

// pdftotext wraps right-to-left lines in embedding marks; nothing else is taken away.
QString withoutDirectionMarks(QString s)
{
    s.remove(QRegularExpression(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
    return s.trimmed();
}

// The text of each page of `pdf`.
QStringList pageTexts(const QString& pdf)
{
    bool ok = false;
    const QString all = QString::fromUtf8(test::runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, &ok));
    EXPECT_TRUE(ok) << "pdftotext failed on " << pdf.toStdString();
    QStringList pages = all.split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    for (QString& p : pages)
        p = withoutDirectionMarks(p);
    return pages;
}

constexpr double kDpi = 150;

// The first page of `pdf` as pdftoppm draws it, in grey, cut to the size of `painted` (the two
// round the paper to whole pixels differently).
QImage pdfPageImage(const QString& pdf, const QImage& painted)
{
    const QString prefix = pdf + QStringLiteral(".page");
    bool ok = false;
    test::runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-gray"),
                                               QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, prefix},
                  &ok);
    EXPECT_TRUE(ok) << "pdftoppm failed on " << pdf.toStdString();
    const QImage page(prefix + QStringLiteral(".pgm"));
    EXPECT_LE(std::abs(page.width() - painted.width()), 1);
    EXPECT_LE(std::abs(page.height() - painted.height()), 1);
    return page.copy(QRect(QPoint(0, 0), painted.size())).convertToFormat(QImage::Format_Grayscale8);
}

struct Ink {
    double amount = 0; // darkness summed over the page, in black pixels
    QRect box;         // where the marks are (pixels darker than light grey)
};

Ink inkOf(const QImage& page)
{
    const QImage g = page.convertToFormat(QImage::Format_Grayscale8);
    Ink ink;
    for (int y = 0; y < g.height(); ++y) {
        const uchar* row = g.constScanLine(y);
        for (int x = 0; x < g.width(); ++x) {
            ink.amount += (255 - row[x]) / 255.0;
            if (row[x] < 160)
                ink.box |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// A logo-like picture: dark frame, coloured inside, a transparent corner.
QImage picture()
{
    QImage img(120, 60, QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const bool edge = x < 6 || y < 6 || x >= 114 || y >= 54;
            img.setPixelColor(x, y, edge ? QColor(20, 20, 90) : QColor(200, 40 + x, 60 + y));
        }
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            img.setPixelColor(x, y, Qt::transparent);
    return img;
}

const QString kQrPayload = QStringLiteral("AQ1Lb3JkYXZhbiBUcmFkaW5nAg8zMDAwMDAwMDAwMDAwMDM=");

} // namespace

// Arabic words full of lam-alef, in every print font (one of them draws lam-alef as one glyph):
// pdftotext gives the very letters back, none lost, none split off, none in presentation forms.
TEST(PdfRenderer, ArabicTextReadsBackLetterForLetter)
{
    test::guiApp();
    const QStringList texts = {QStringLiteral("الاسم"),    QStringLiteral("ثلاثة"), QStringLiteral("السلام"),
                               QStringLiteral("لا"),       QStringLiteral("الإجمالي"), QStringLiteral("إلى"),
                               QStringLiteral("لأن"),      QStringLiteral("لآلئ"),  QStringLiteral("فاتورة ضريبية مبسطة"),
                               QStringLiteral("لا توجد صفحات للطباعة"), QStringLiteral("ضريبة القيمة المضافة"),
                               QStringLiteral("فقط ثلاثة آلاف ريال لا غير")};
    const std::pair<const char*, QFont> fonts[] = {{"naskh", printFont(10)},
                                                   {"naskh title", printFont(16, true)},
                                                   {"naskh bold", printFont(9, true)},
                                                   {"sans", printSansFont(9)},
                                                   {"numbers", printNumberFont(10)}};
    Document doc;
    doc.setup = PageSetup::custom(150, 15);
    QStringList expected;
    for (const auto& [name, font] : fonts) {
        for (const QString& t : texts) {
            doc.addPage().text({5, 3, 140, 9}, t, font);
            expected << t;
        }
    }
    // Left-to-right text keeps its order, ligatures of the Latin fonts included.
    for (const QString& t : {QStringLiteral("Tax Invoice No. 125"), QStringLiteral("Office supplies: 15% VAT")}) {
        doc.addPage().text({5, 3, 140, 9}, t, printSansFont(10), Qt::AlignLeft | Qt::AlignVCenter).rightToLeft = false;
        expected << t;
    }
    const QString pdf = QDir(test::freshDir(QStringLiteral("pdftext"))).filePath(QStringLiteral("words.pdf"));
    ASSERT_EQ(ReportRenderer::writePdf(doc, pdf), QString());
    const QStringList pages = pageTexts(pdf);
    ASSERT_EQ(pages.size(), expected.size());
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i], expected[i]) << "page " << i + 1 << " in " << fonts[std::min<int>(i / int(texts.size()), 4)].first;
    }
}

// Each kind of item alone on a page: drawn into the PDF (read back by pdftoppm) with about the
// ink of the QPainter image, in the same place. Text keeps to its side of the box in both
// directions, is clipped to a box it does not fit, and the QR symbol still reads.
TEST(PdfRenderer, EveryItemKindLooksAsOnThePainterPage)
{
    test::guiApp();
    struct Case {
        const char* what;
        std::function<void(Page&)> draw;
    };
    const QString sentence = QStringLiteral("يجب سداد قيمة الفاتورة خلال ثلاثين يوما من تاريخها ولا تقبل البضاعة المباعة "
                                            "بعد ذلك إلا بموافقة الإدارة");
    const Case cases[] = {
        {"right-aligned Arabic", [](Page& p) { p.text({10, 10, 80, 10}, QStringLiteral("الإجمالي لا غير"), printFont(14, true)); }},
        {"left-aligned Latin",
         [](Page& p) {
             p.text({10, 10, 80, 10}, QStringLiteral("Total 146.04"), printNumberFont(12), Qt::AlignLeft | Qt::AlignVCenter)
                 .rightToLeft = false;
         }},
        {"centred on a background in a frame",
         [](Page& p) {
             TextItem& t = p.text({20, 15, 60, 9}, QStringLiteral("السلام عليكم"), printFont(11), Qt::AlignCenter);
             t.background = QColor(200, 200, 200);
             t.frameMm = 0.4;
         }},
        {"bottom-aligned in grey", [](Page& p) { p.text({10, 5, 80, 30}, QStringLiteral("لأن"), printFont(16), Qt::AlignLeft | Qt::AlignBottom).color = Qt::darkGray; }},
        {"wrapped in lines",
         [&sentence](Page& p) {
             TextItem& t = p.text({10, 5, 60, 40}, sentence, printFont(10), Qt::AlignRight | Qt::AlignTop);
             t.wrap = true;
         }},
        {"clipped to a narrow box", [&sentence](Page& p) { p.text({30, 20, 25, 6}, sentence, printFont(10)); }},
        {"lines", [](Page& p) {
             p.line({10, 10}, {90, 10}, 0.8);
             p.line({10, 20}, {90, 40}, 0.3);
         }},
        {"dashed line", [](Page& p) { p.line({10, 25}, {90, 25}, 0.5).style = Qt::DashLine; }},
        {"boxes", [](Page& p) {
             p.rect({10, 10, 30, 20}, 0.5);
             p.rect({50, 10, 40, 20}, 0, QColor(120, 120, 120));
             p.rect({10, 35, 80, 12}, 0.3, QColor(230, 230, 230)).radiusMm = 3;
         }},
        {"stretched image", [](Page& p) { p.image({10, 10, 80, 20}, picture()); }},
        {"image kept in proportion", [](Page& p) { p.image({20, 5, 60, 40}, picture(), true); }},
        {"QR symbol", [](Page& p) { p.symbol({30, 5, 40, 40}, encodeQr(kQrPayload.toLatin1()).matrix); }},
        {"barcode on its side", [](Page& p) {
             SymbolItem& s = p.symbol({35, 3, 30, 44}, encodeBarcode(QStringLiteral("12345678"), Symbology::Code128B).bars);
             s.rotation = 90;
         }},
        {"dotted barcode", [](Page& p) {
             SymbolItem& s = p.symbol({10, 10, 80, 25}, encodeBarcode(QStringLiteral("KV-1001"), Symbology::Code39).bars);
             s.dotty = true;
             s.back = QColor(240, 240, 240);
         }},
    };
    const QString dir = test::freshDir(QStringLiteral("pdfitems"));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        doc.setup = PageSetup::custom(100, 50);
        c.draw(doc.addPage());
        const QString pdf = QDir(dir).filePath(QStringLiteral("item%1.pdf").arg(++n));
        ASSERT_EQ(ReportRenderer::writePdf(doc, pdf), QString());
        const QImage painted = ReportRenderer::pageImage(doc, 0, kDpi);
        const QImage drawn = pdfPageImage(pdf, painted);
        const Ink a = inkOf(drawn), b = inkOf(painted);
        ASSERT_GT(b.amount, 50);
        EXPECT_NEAR(a.amount / b.amount, 1.0, 0.12) << a.amount << " against " << b.amount;
        // Within half a millimetre (3 pixels at 150 dpi) on every side.
        EXPECT_NEAR(a.box.left(), b.box.left(), 3);
        EXPECT_NEAR(a.box.right(), b.box.right(), 3);
        EXPECT_NEAR(a.box.top(), b.box.top(), 3);
        EXPECT_NEAR(a.box.bottom(), b.box.bottom(), 3);
        if (QLatin1String(c.what) == QLatin1String("QR symbol")) {
            EXPECT_EQ(test::decodeQr(drawn), kQrPayload);
        }
    }
}

// A whole page of a list: the header, the rows and the footer have the ink of the painted page.
TEST(PdfRenderer, ListPageHasTheInkOfThePaintedPage)
{
    test::guiApp();
    ListReport r;
    r.firmName = QStringLiteral("مؤسسة السلام التجارية");
    r.title = QStringLiteral("قائمة الأصناف");
    r.printedAt = QDateTime(QDate(2024, 12, 31), QTime(9, 30));
    r.table = test::itemTable(30);
    const Document doc = layoutList(r);
    const QString pdf = QDir(test::freshDir(QStringLiteral("pdflist"))).filePath(QStringLiteral("list.pdf"));
    ASSERT_EQ(ReportRenderer::writePdf(doc, pdf), QString());
    const QImage painted = ReportRenderer::pageImage(doc, 0, kDpi);
    const QImage drawn = pdfPageImage(pdf, painted);
    const int h = painted.height();
    for (const auto& [name, top, bottom] : {std::tuple{"header", 0, h / 8}, std::tuple{"rows", h / 8, h * 7 / 8},
                                            std::tuple{"footer", h * 7 / 8, h}}) {
        SCOPED_TRACE(name);
        const QRect band(0, top, painted.width(), bottom - top);
        const Ink a = inkOf(drawn.copy(band)), b = inkOf(painted.copy(band));
        ASSERT_GT(b.amount, 100);
        EXPECT_NEAR(a.amount / b.amount, 1.0, 0.08);
    }
}
