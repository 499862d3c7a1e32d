/*
 * Provides the page model's fonts, millimetre text measurement, item builders, paper frame and
 * symbol marks. Every width, height, elision and line break is measured against one shared 1200
 * dpi off-screen image, so layouts break pages and renderers break wrapped text identically on any
 * device. The font builders pick a family with fallbacks and switch hinting off. Each Page method
 * appends one item to `items`. PageSetup turns paper, orientation and margins into the frame.
 * forEachSymbolMark splits a module matrix into bars or dots for the renderers.
 */
#include "tools/Page.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <cmath>

namespace kv::tools {

namespace {

// Text is measured on a 1200 dpi image: fine enough that rounding never shows, and the same
// numbers whatever device the page is painted on later.
constexpr double kMeasureDpi = 1200;

const QImage& measureDevice()
{
    // Built once on first use and shared by every measurement. 47244 dots per metre (1200 /
    // 0.0254, rounded) reads back as 1200 dpi.
    static const QImage img = [] {
        QImage i(4, 4, QImage::Format_ARGB32_Premultiplied);
        const int dpm = int(std::lround(kMeasureDpi / 0.0254));
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return img;
}

double measureDpi()
{
    return measureDevice().logicalDpiX();
}

// Pixels on the measuring image to millimetres: 1200 px is 25.4 mm.
double toMm(double px) { return px * mmPerInch / measureDpi(); }
double toPx(double mm) { return mm * measureDpi() / mmPerInch; }

// Takes the font by value and returns the changed copy, so callers' fonts are untouched.
QFont noHinting(QFont f)
{
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

} // namespace

QFont printFont(qreal pointSize, bool bold)
{
    QFont f(QStringLiteral("Noto Naskh Arabic"));
    f.setFamilies({QStringLiteral("Noto Naskh Arabic"), QStringLiteral("Noto Serif"), QStringLiteral("DejaVu Serif")});
    f.setStyleHint(QFont::Serif);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return noHinting(f);
}

QFont printSansFont(qreal pointSize, bool bold)
{
    QFont f(QStringLiteral("Noto Sans Arabic"));
    f.setFamilies({QStringLiteral("Noto Sans Arabic"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return noHinting(f);
}

QFont printNumberFont(qreal pointSize, bool bold)
{
    QFont f(QStringLiteral("Noto Sans"));
    f.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Naskh Arabic")});
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return noHinting(f);
}

double textWidthMm(const QFont& font, const QString& text)
{
    const QFontMetricsF fm(font, &measureDevice());
    return toMm(fm.horizontalAdvance(text));
}

double lineHeightMm(const QFont& font)
{
    const QFontMetricsF fm(font, &measureDevice());
    return toMm(fm.lineSpacing());
}

FontMetricsMm fontMetricsMm(const QFont& font)
{
    const QFontMetricsF fm(font, &measureDevice());
    return {toMm(fm.ascent()), toMm(fm.descent()), toMm(fm.leading())};
}

QString elidedText(const QFont& font, const QString& text, double widthMm)
{
    const QFontMetricsF fm(font, &measureDevice());
    return fm.elidedText(text, Qt::ElideRight, toPx(widthMm));
}

// Each '\n' paragraph is laid out on its own. An empty paragraph still yields an empty line, so
// blank lines count in wrappedHeightMm.
QStringList breakLines(const QFont& font, const QString& text, double widthMm)
{
    QStringList out;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString& para : paragraphs) {
        if (para.isEmpty()) {
            out << QString();
            continue;
        }
        // QTextLayout wants a non-const device; it is only read for metrics here.
        QTextLayout layout(para, font, const_cast<QImage*>(&measureDevice()));
        QTextOption opt;
        // Breaks at word boundaries where it can, otherwise inside the word.
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        layout.beginLayout();
        // Creates lines until the text is used up, each limited to the width converted to
        // measuring pixels.
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(toPx(widthMm));
        }
        layout.endLayout();
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine l = layout.lineAt(i);
            // Trimmed so spaces at a break neither print nor take width.
            out << para.mid(l.textStart(), l.textLength()).trimmed();
        }
    }
    return out;
}

double wrappedHeightMm(const QFont& font, const QString& text, double widthMm)
{
    // Line count times line spacing, e.g. 3 lines at 4.2 mm give 12.6 mm. Empty text is one empty
    // line, so it never measures 0.
    return double(breakLines(font, text, widthMm).size()) * lineHeightMm(font);
}

// The returned reference points into `items`. Adding another item may reallocate the vector, so
// set its fields before the next add.
TextItem& Page::text(const QRectF& rect, const QString& text, const QFont& font, Qt::Alignment align)
{
    TextItem t;
    t.rect = rect;
    t.text = text;
    t.font = font;
    t.align = align;
    return std::get<TextItem>(items.emplace_back(std::move(t)));
}

LineItem& Page::line(const QPointF& from, const QPointF& to, double widthMm)
{
    LineItem l;
    l.from = from;
    l.to = to;
    l.widthMm = widthMm;
    return std::get<LineItem>(items.emplace_back(l));
}

RectItem& Page::rect(const QRectF& r, double penMm, const QColor& fill)
{
    RectItem it;
    it.rect = r;
    it.penMm = penMm;
    it.fill = fill;
    return std::get<RectItem>(items.emplace_back(it));
}

ImageItem& Page::image(const QRectF& r, const QImage& img, bool keepAspect)
{
    ImageItem it;
    it.rect = r;
    it.image = img;
    it.keepAspect = keepAspect;
    return std::get<ImageItem>(items.emplace_back(std::move(it)));
}

SymbolItem& Page::symbol(const QRectF& r, const ModuleMatrix& m)
{
    SymbolItem it;
    it.rect = r;
    it.matrix = m;
    return std::get<SymbolItem>(items.emplace_back(std::move(it)));
}

QSizeF PageSetup::paperSizeMm() const
{
    // Landscape swaps the sides: A4's 210 x 297 becomes 297 x 210.
    QSizeF s = paper.size(QPageSize::Millimeter);
    if (orientation == QPageLayout::Landscape)
        s.transpose();
    return s;
}

QRectF PageSetup::frameMm() const
{
    const QSizeF s = paperSizeMm();
    // A4 portrait with 10 mm margins gives the frame (10, 10, 190, 277).
    return QRectF(marginsMm.left(), marginsMm.top(), s.width() - marginsMm.left() - marginsMm.right(),
                  s.height() - marginsMm.top() - marginsMm.bottom());
}

PageSetup PageSetup::custom(double widthMm, double heightMm, QMarginsF marginsMm)
{
    PageSetup p;
    // ExactMatch keeps the given size instead of snapping it to the nearest standard paper.
    p.paper = QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    p.orientation = QPageLayout::Portrait;
    p.marginsMm = marginsMm;
    return p;
}

void forEachSymbolMark(const ModuleMatrix& m, const QRectF& box, bool dotty,
                       const std::function<void(const QRectF& run)>& bar,
                       const std::function<void(const QRectF& dotBox)>& dot)
{
    // Returns before the module size divides by a zero width or height.
    if (m.isEmpty()) return;
    // Module size: 10 modules in a 50 mm box give mw = 5.
    const double mw = box.width() / m.width, mh = box.height() / m.height;
    for (int y = 0; y < m.height; ++y) {
        int x = 0;
        while (x < m.width) {
            if (!m.at(x, y)) {
                ++x;
                continue;
            }
            // Consecutive dark modules merge into one run, so modules 2 to 4 become one bar from x
            // = 10 to 25.
            int end = x;
            while (end < m.width && m.at(end, y))
                ++end;
            const QRectF run(box.left() + x * mw, box.top() + y * mh, (end - x) * mw, mh);
            if (!dotty) {
                bar(run);
            } else {
                // Square dots mw wide are stacked from the run's top every 1.5 mw while a whole
                // dot fits. With mh = 10 and mw = 2, dots start at 0, 3 and 6; 9 would end at 11
                // and is dropped.
                for (int k = x; k < end; ++k)
                    for (double cy = run.top(); cy + mw <= run.bottom() + 1e-4; cy += mw * 1.5)
                        dot(QRectF(box.left() + k * mw, cy, mw, mw));
            }
            x = end;
        }
    }
}

} // namespace kv::tools
