/*
 * Draws a Document's pages with QPainter on printers, PDF writers and images, turning the page
 * model's millimetres into device pixels with a Scale built from the device's logical resolution.
 * print prepares the device's paper and orientation, opens one painter and draws every page of
 * every copy through paintPage and paintItemScaled. pageImage paints one page onto a white image
 * of the asked resolution, and pageImages does so for each page in order. writePdf takes no
 * QPainter path: it gets the whole file from renderPdf and writes it with core::writeFile.
 * Failures come back as a message, success as an empty string.
 */
#include "tools/ReportRenderer.h"

#include "core/SafeFile.h"
#include "tools/PdfRenderer.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace kv::tools {

namespace {

// Millimetres to device pixels, per axis; len averages both axes for pen widths and radii, so at
// 300 by 600 dpi (11.81 and 23.62 px/mm) one millimetre of pen is about 17.7 px.
struct Scale {
    double sx, sy; // device pixels per millimetre
    QPointF pt(const QPointF& mm) const { return {mm.x() * sx, mm.y() * sy}; }
    QRectF rect(const QRectF& mm) const { return {mm.x() * sx, mm.y() * sy, mm.width() * sx, mm.height() * sy}; }
    double len(double mm) const { return mm * (sx + sy) / 2; }
};

QTextOption textOption(const TextItem& t)
{
    QTextOption o;
    // Physical sides: AlignLeft means the left edge whatever the direction.
    o.setAlignment(t.align | Qt::AlignAbsolute);
    o.setTextDirection(t.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // No wrapping here: wrapped text is broken in millimetres by breakLines, so Qt's own breaking,
    // which depends on the device, must not break it again.
    o.setWrapMode(QTextOption::NoWrap);
    return o;
}

void paintText(QPainter& p, const TextItem& t, const Scale& s)
{
    const QRectF r = s.rect(t.rect);
    if (t.background.isValid())
        p.fillRect(r, t.background);
    if (t.frameMm > 0) {
        QPen pen(Qt::black);
        pen.setWidthF(s.len(t.frameMm));
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    }
    if (t.text.isEmpty())
        return;
    p.setFont(t.font);
    p.setPen(t.color);
    const QTextOption opt = textOption(t);
    if (!t.wrap) {
        // Unwrapped text goes in whole, its line breaks and alignment left to drawText within the
        // scaled box.
        p.drawText(r, t.text, opt);
        return;
    }
    // Lines are broken in millimetres (the same on every device), then each is drawn alone.
    const QStringList lines = breakLines(t.font, t.text, t.rect.width());
    const double lh = lineHeightMm(t.font);
    const double blockH = lh * double(lines.size());
    double top = t.rect.top();
    // The block of lines is placed by the page model's line height: in a 20 mm box, three lines of
    // 5 mm make 15 mm, so centring starts them 2.5 mm down.
    if (t.align & Qt::AlignVCenter)
        top += (t.rect.height() - blockH) / 2;
    else if (t.align & Qt::AlignBottom)
        top += t.rect.height() - blockH;
    QTextOption lineOpt = opt;
    // Each line box is exactly one line high, so the item's vertical flags are replaced by
    // AlignVCenter to centre the glyphs inside it.
    lineOpt.setAlignment((t.align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::AlignAbsolute);
    for (const QString& line : lines) {
        p.drawText(s.rect(QRectF(t.rect.left(), top, t.rect.width(), lh)), line, lineOpt);
        top += lh;
    }
}

void paintSymbol(QPainter& p, const SymbolItem& it, const Scale& s)
{
    const ModuleMatrix& m = it.matrix;
    if (m.isEmpty())
        return;
    const QRectF target = s.rect(it.rect);
    p.save();
    p.translate(target.center());
    p.rotate(it.rotation);
    // At a quarter turn the box is built with width and height swapped, so once rotated it covers
    // the target: a 40 by 20 target gives a 20 by 40 box before the turn.
    const bool sideways = it.rotation == 90 || it.rotation == 270;
    const double w = sideways ? target.height() : target.width();
    const double h = sideways ? target.width() : target.height();
    const QRectF box(-w / 2, -h / 2, w, h);
    if (it.back.isValid())
        p.fillRect(box, it.back);
    p.setPen(Qt::NoPen);
    p.setBrush(it.fore);
    // Runs come as rectangles and dots as circles, both filled with the foreground brush and no
    // pen.
    forEachSymbolMark(m, box, it.dotty, [&](const QRectF& run) { p.drawRect(run); },
                      [&](const QRectF& dot) { p.drawEllipse(dot); });
    p.restore();
}

void paintItemScaled(QPainter& p, const PageItem& item, const Scale& s)
{
    if (const auto* t = std::get_if<TextItem>(&item)) {
        paintText(p, *t, s);
    } else if (const auto* l = std::get_if<LineItem>(&item)) {
        QPen pen(l->color);
        // At least one device pixel, so a thin line still shows: 0.1 mm at 96 dpi is about 0.38 px
        // and is drawn as 1 px.
        pen.setWidthF(std::max(1.0, s.len(l->widthMm)));
        pen.setStyle(l->style);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        p.drawLine(s.pt(l->from), s.pt(l->to));
    } else if (const auto* r = std::get_if<RectItem>(&item)) {
        if (r->penMm > 0) {
            QPen pen(r->pen);
            pen.setWidthF(std::max(1.0, s.len(r->penMm)));
            p.setPen(pen);
        } else {
            p.setPen(Qt::NoPen);
        }
        p.setBrush(r->fill.isValid() ? QBrush(r->fill) : QBrush(Qt::NoBrush));
        if (r->radiusMm > 0)
            p.drawRoundedRect(s.rect(r->rect), s.len(r->radiusMm), s.len(r->radiusMm));
        else
            p.drawRect(s.rect(r->rect));
    } else if (const auto* im = std::get_if<ImageItem>(&item)) {
        if (im->image.isNull())
            return;
        QRectF target = s.rect(im->rect);
        if (im->keepAspect) {
            QSizeF sz = QSizeF(im->image.size()).scaled(target.size(), Qt::KeepAspectRatio);
            target = QRectF(target.center().x() - sz.width() / 2, target.center().y() - sz.height() / 2, sz.width(),
                            sz.height());
        }
        // Drawn stretched to the target, which keepAspect has shrunk and centred inside the item's
        // rectangle.
        p.drawImage(target, im->image);
    } else if (const auto* sym = std::get_if<SymbolItem>(&item)) {
        paintSymbol(p, *sym, s);
    }
}

QPageLayout layoutOf(const PageSetup& setup)
{
    // No margins: pages are drawn from the paper's corner, and their items carry their own
    // margins.
    return QPageLayout(setup.paper, setup.orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

void ReportRenderer::paintItem(QPainter& painter, const PageItem& item, double dpiX, double dpiY)
{
    // Draws one item with the caller's painter, without the render hints or save and restore of
    // paintPage; the pen, brush and font the item sets stay on the painter.
    paintItemScaled(painter, item, Scale{dpiX / mmPerInch, dpiY / mmPerInch});
}

void ReportRenderer::paintPage(QPainter& painter, const Page& page, double dpiX, double dpiY)
{
    const Scale s{dpiX / mmPerInch, dpiY / mmPerInch};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Right-to-left by default, while each text option sets its own direction and AlignAbsolute
    // keeps left and right physical.
    painter.setLayoutDirection(Qt::RightToLeft);
    for (const PageItem& item : page.items)
        paintItemScaled(painter, item, s);
    painter.restore();
}

QString ReportRenderer::print(const Document& doc, QPagedPaintDevice& device, int copies)
{
    if (doc.pages.empty())
        return QStringLiteral("لا توجد صفحات للطباعة");
    // Zero or negative counts still print one copy.
    copies = std::max(1, copies);
    if (auto* printer = dynamic_cast<QPrinter*>(&device)) {
        if (!doc.title.isEmpty())
            printer->setDocName(doc.title);
        // A real printer refuses a whole layout with margins below its own unprintable edges,
        // and would then keep its default paper and orientation: set them one by one, and
        // draw from the paper's corner (the pages carry their own margins).
        printer->setPageOrientation(doc.setup.orientation);
        if (!printer->setPageSize(doc.setup.paper))
            return QStringLiteral("مقاس الورق غير مدعوم في هذه الطابعة");
        printer->setFullPage(true);
    } else {
        if (auto* pdf = dynamic_cast<QPdfWriter*>(&device)) {
            if (!doc.title.isEmpty())
                pdf->setTitle(doc.title);
        }
        device.setPageLayout(layoutOf(doc.setup));
    }

    QPainter painter;
    if (!painter.begin(&device))
        return QStringLiteral("تعذر بدء الطباعة");
    // Read after the page layout is set and the painter begun, so the scale matches the device's
    // paper and resolution.
    const double dpiX = device.logicalDpiX(), dpiY = device.logicalDpiY();
    bool first = true;
    for (int c = 0; c < copies; ++c) {
        for (const Page& page : doc.pages) {
            // The painter's begin opens the first page; every later page, copies included, needs
            // newPage, and a failure ends the painter before returning.
            if (!first && !device.newPage()) {
                painter.end();
                return QStringLiteral("تعذر بدء صفحة جديدة");
            }
            first = false;
            paintPage(painter, page, dpiX, dpiY);
        }
    }
    if (!painter.end())
        return QStringLiteral("تعذر إتمام الطباعة");
    return {};
}

QString ReportRenderer::writePdf(const Document& doc, const QString& path)
{
    // Drawn by cairo (PdfRenderer.h), whose files keep the text of every glyph; the document is
    // made in memory, then written whole (SafeFile.h).
    QString err;
    // A document with its own pdfFile is written from that instead; an empty array means renderPdf
    // failed, and a generic message stands in when it gave none.
    const QByteArray pdf = renderPdf(doc.pdfFile ? *doc.pdfFile : doc, &err);
    if (pdf.isEmpty())
        return err.isEmpty() ? QStringLiteral("تعذر إنشاء ملف PDF") : err;
    const QString why = core::writeFile(path, pdf);
    if (!why.isEmpty())
        return QStringLiteral("تعذر كتابة الملف %1: %2").arg(path, why);
    return {};
}

QImage ReportRenderer::pageImage(const Document& doc, int pageIndex, double dpi)
{
    if (pageIndex < 0 || pageIndex >= doc.pageCount())
        return {};
    const QSizeF mm = doc.setup.paperSizeMm();
    // Paper in pixels: 210 mm at 150 dpi is 210 × 150 / 25.4 ≈ 1240.2, rounded to 1240.
    const QSize px(int(std::lround(mm.width() * dpi / mmPerInch)), int(std::lround(mm.height() * dpi / mmPerInch)));
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    // Dots per metre, so that the image's logical resolution matches dpi: 150 dpi gives about
    // 5906.
    const int dpm = int(std::lround(dpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    // A new QImage holds undefined pixels, and pages paint no paper of their own.
    img.fill(Qt::white);
    QPainter painter(&img);
    // Convert with the resolution the image reports, which is what its fonts are sized by.
    paintPage(painter, doc.pages[std::size_t(pageIndex)], img.logicalDpiX(), img.logicalDpiY());
    painter.end();
    return img;
}

std::vector<QImage> ReportRenderer::pageImages(const Document& doc, double dpi)
{
    std::vector<QImage> out;
    out.reserve(doc.pages.size());
    for (int i = 0; i < doc.pageCount(); ++i)
        out.push_back(pageImage(doc, i, dpi));
    return out;
}

} // namespace kv::tools
