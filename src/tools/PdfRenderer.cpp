// cairo and Pango come before Qt: GLib's headers use names that Qt's keyword macros take.
#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include "tools/PdfRenderer.h"

#include <QColor>
#include <QImage>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

namespace kv::tools {

namespace {

constexpr double kPtPerMm = 72.0 / mmPerInch;
// The thinnest line is one dot of a 1200 dpi device, as on the printers.
constexpr double kHairlineMm = mmPerInch / 1200;

struct CairoFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
    void operator()(cairo_t* c) const { cairo_destroy(c); }
    void operator()(cairo_font_options_t* o) const { cairo_font_options_destroy(o); }
};
template <class T> using CairoPtr = std::unique_ptr<T, CairoFree>;

struct GObjectFree {
    void operator()(gpointer p) const { g_object_unref(p); }
};
template <class T> using GObjectPtr = std::unique_ptr<T, GObjectFree>;

struct FontDescriptionFree {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
struct ItemFree {
    void operator()(PangoItem* i) const { pango_item_free(i); }
};
struct GlyphsFree {
    void operator()(PangoGlyphString* g) const { pango_glyph_string_free(g); }
};
struct AttrListFree {
    void operator()(PangoAttrList* a) const { pango_attr_list_unref(a); }
};

cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<QByteArray*>(closure)->append(reinterpret_cast<const char*>(data), qsizetype(length));
    return CAIRO_STATUS_SUCCESS;
}

void setColor(cairo_t* cr, const QColor& c)
{
    cairo_set_source_rgba(cr, c.redF(), c.greenF(), c.blueF(), c.alphaF());
}

void addRect(cairo_t* cr, const QRectF& r) { cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height()); }

void addRoundedRect(cairo_t* cr, const QRectF& r, double radius)
{
    const double rad = std::min({radius, r.width() / 2, r.height() / 2});
    constexpr double pi = std::numbers::pi;
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.right() - rad, r.top() + rad, rad, -pi / 2, 0);
    cairo_arc(cr, r.right() - rad, r.bottom() - rad, rad, 0, pi / 2);
    cairo_arc(cr, r.left() + rad, r.bottom() - rad, rad, pi / 2, pi);
    cairo_arc(cr, r.left() + rad, r.top() + rad, rad, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

// Qt's dash patterns, in pen widths.
std::vector<double> dashesOf(Qt::PenStyle style)
{
    switch (style) {
    case Qt::DashLine: return {4, 2};
    case Qt::DotLine: return {1, 2};
    case Qt::DashDotLine: return {4, 2, 1, 2};
    case Qt::DashDotDotLine: return {4, 2, 1, 2, 1, 2};
    default: return {};
    }
}

bool isDrawn(PangoGlyph g) { return g != PANGO_GLYPH_EMPTY && !(g & PANGO_GLYPH_UNKNOWN_FLAG); }

// The lines a text box draws: its paragraphs, carriage returns dropped.
QStringList paragraphsOf(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n')).replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'));
}

// `text` with its characters in the opposite order.
QByteArray reversedUtf8(const QByteArray& utf8)
{
    QList<uint> ucs4 = QString::fromUtf8(utf8).toUcs4();
    std::reverse(ucs4.begin(), ucs4.end());
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(ucs4.constData()), ucs4.size()).toUtf8();
}

class Painter {
public:
    explicit Painter(cairo_t* cr);

    void paint(const PageItem& item)
    {
        cairo_save(cr_);
        if (const auto* t = std::get_if<TextItem>(&item))
            text(*t);
        else if (const auto* l = std::get_if<LineItem>(&item))
            line(*l);
        else if (const auto* r = std::get_if<RectItem>(&item))
            rect(*r);
        else if (const auto* im = std::get_if<ImageItem>(&item))
            image(*im);
        else if (const auto* s = std::get_if<SymbolItem>(&item))
            symbol(*s);
        cairo_restore(cr_);
    }

private:
    // A line of text shaped by Pango: its runs of one font and direction, in visual order.
    struct Run {
        std::unique_ptr<PangoItem, ItemFree> item;
        std::unique_ptr<PangoGlyphString, GlyphsFree> glyphs;
    };
    struct Line {
        QByteArray utf8;
        std::vector<Run> runs;
        double width = 0; // mm
    };

    void text(const TextItem& t);
    void textBlock(const QRectF& box, const QStringList& lines, const TextItem& t, const FontMetricsMm& m,
                   Qt::Alignment align);
    Line shape(const QString& text, const QFont& font, bool rightToLeft);
    void show(const Line& line, double x, double baseline);
    PangoFontDescription* fontOf(const QFont& font);

    void line(const LineItem& l);
    void rect(const RectItem& r);
    void image(const ImageItem& im);
    void symbol(const SymbolItem& s);

    cairo_t* cr_;
    GObjectPtr<PangoContext> context_;
    std::map<QString, std::unique_ptr<PangoFontDescription, FontDescriptionFree>> fonts_; // by key and families
};

Painter::Painter(cairo_t* cr) : cr_(cr)
{
    // Unhinted outlines and metrics, as the page model measures text (Page.h).
    const CairoPtr<cairo_font_options_t> options(cairo_font_options_create());
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    context_.reset(pango_font_map_create_context(pango_cairo_font_map_get_default()));
    PangoContext* c = context_.get();
    pango_cairo_update_context(cr_, c);
    // User space is in millimetres: a point is 25.4 / 72 of it.
    pango_cairo_context_set_resolution(c, mmPerInch);
    pango_cairo_context_set_font_options(c, options.get());
}

PangoFontDescription* Painter::fontOf(const QFont& font)
{
    QStringList families = font.families();
    if (families.isEmpty())
        families << font.family();
    auto& d = fonts_[font.key() + QLatin1Char('|') + families.join(QLatin1Char(','))];
    if (d)
        return d.get();
    d.reset(pango_font_description_new());
    // Pango falls back through the list character by character, as Qt does.
    pango_font_description_set_family(d.get(), families.join(QLatin1Char(',')).toUtf8().constData());
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
    pango_font_description_set_size(d.get(), int(std::lround(points * PANGO_SCALE)));
    pango_font_description_set_weight(d.get(), PangoWeight(font.weight()));
    pango_font_description_set_style(d.get(), font.style() == QFont::StyleItalic    ? PANGO_STYLE_ITALIC
                                              : font.style() == QFont::StyleOblique ? PANGO_STYLE_OBLIQUE
                                                                                    : PANGO_STYLE_NORMAL);
    return d.get();
}

// Itemized (fonts, scripts and the bidirectional levels) and shaped by Pango; a layout would also
// break lines and find word boundaries, which the page model has done.
Painter::Line Painter::shape(const QString& text, const QFont& font, bool rightToLeft)
{
    Line l;
    l.utf8 = text.toUtf8();
    const std::unique_ptr<PangoAttrList, AttrListFree> attrs(pango_attr_list_new());
    pango_attr_list_insert(attrs.get(), pango_attr_font_desc_new(fontOf(font)));
    const int length = int(l.utf8.size());
    GList* items = pango_itemize_with_base_dir(context_.get(), rightToLeft ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR,
                                               l.utf8.constData(), 0, length, attrs.get(), nullptr);
    GList* visual = pango_reorder_items(items);
    int width = 0;
    for (GList* i = visual; i; i = i->next) {
        Run r;
        r.item.reset(static_cast<PangoItem*>(i->data));
        r.glyphs.reset(pango_glyph_string_new());
        const PangoItem* item = r.item.get();
        pango_shape_full(l.utf8.constData() + item->offset, item->length, l.utf8.constData(), length, &item->analysis,
                         r.glyphs.get());
        width += pango_glyph_string_get_width(r.glyphs.get());
        l.runs.push_back(std::move(r));
    }
    g_list_free(visual);
    g_list_free(items);
    l.width = double(width) / PANGO_SCALE;
    return l;
}

// Draws the glyphs of the line left to right, each cluster with its characters (cairo writes them
// as the glyph's text, or as the replacement text of a cluster of several glyphs).
//
// Text extraction (pdftotext and the viewers' search and copy) reads a line from the glyphs in the
// order they are drawn and turns right-to-left words round itself, so the glyphs go out in visual
// order, and the characters of a cluster of a right-to-left run go out in visual order too: the
// one glyph of a lam-alef ligature reads "لا", not "ال". Invisible characters (direction marks
// and isolates) are not part of the text.
void Painter::show(const Line& line, double x, double baseline)
{
    double pen = x;
    for (const Run& run : line.runs) {
        const PangoItem* item = run.item.get();
        const PangoGlyphString* gs = run.glyphs.get();
        const bool rtl = item->analysis.level % 2 != 0;
        const int n = gs->num_glyphs;

        std::vector<int> starts(gs->log_clusters, gs->log_clusters + n);
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());

        struct Cluster {
            int g0, g1;           // glyphs, visual order
            int b0, b1;           // characters, bytes in the run
        };
        std::vector<Cluster> clusters;
        for (int i = 0; i < n;) {
            const int start = gs->log_clusters[i];
            Cluster c{i, i, start, item->length};
            bool drawn = false;
            for (; c.g1 < n && gs->log_clusters[c.g1] == start; ++c.g1)
                drawn = drawn || isDrawn(gs->glyphs[c.g1].glyph);
            i = c.g1;
            if (!drawn)
                continue;
            if (const auto next = std::upper_bound(starts.begin(), starts.end(), start); next != starts.end())
                c.b1 = *next;
            clusters.push_back(c);
        }

        std::vector<double> xs(std::size_t(n) + 1);
        xs[0] = pen;
        for (int g = 0; g < n; ++g)
            xs[std::size_t(g) + 1] = xs[std::size_t(g)] + double(gs->glyphs[g].geometry.width) / PANGO_SCALE;
        pen = xs[std::size_t(n)];

        std::vector<cairo_glyph_t> glyphs;
        std::vector<cairo_text_cluster_t> map;
        QByteArray utf8;
        glyphs.reserve(std::size_t(n));
        map.reserve(clusters.size());
        for (const Cluster& c : clusters) {
            int count = 0;
            for (int g = c.g0; g < c.g1; ++g) {
                const PangoGlyphInfo& gi = gs->glyphs[g];
                if (!isDrawn(gi.glyph))
                    continue;
                glyphs.push_back({gi.glyph, xs[std::size_t(g)] + double(gi.geometry.x_offset) / PANGO_SCALE,
                                  baseline + double(gi.geometry.y_offset) / PANGO_SCALE});
                ++count;
            }
            QByteArray chars = line.utf8.mid(item->offset + c.b0, c.b1 - c.b0);
            if (rtl)
                chars = reversedUtf8(chars);
            utf8 += chars;
            map.push_back({int(chars.size()), count});
        }
        if (glyphs.empty())
            continue;
        cairo_set_scaled_font(cr_, pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(item->analysis.font)));
        cairo_show_text_glyphs(cr_, utf8.constData(), int(utf8.size()), glyphs.data(), int(glyphs.size()), map.data(),
                               int(map.size()), cairo_text_cluster_flags_t(0));
    }
}

// Lines placed in `box` as QPainter::drawText places them: one under the other at the font's
// height, the block aligned in the box, each line on its own; clipped to the box when the text
// does not fit it.
void Painter::textBlock(const QRectF& box, const QStringList& lines, const TextItem& t, const FontMetricsMm& m,
                        Qt::Alignment align)
{
    std::vector<Line> shaped;
    double width = 0;
    for (const QString& s : lines) {
        shaped.push_back(shape(s, t.font, t.rightToLeft));
        width = std::max(width, shaped.back().width);
    }
    const double lineMm = m.ascent + m.descent;
    const double height = double(lines.size()) * lineMm + double(lines.size() - 1) * m.leading;
    double top = box.top();
    if (align & Qt::AlignBottom)
        top += box.height() - height;
    else if (align & Qt::AlignVCenter)
        top += (box.height() - height) / 2;
    cairo_save(cr_);
    if (width > box.width() || height > box.height()) {
        addRect(cr_, box);
        cairo_clip(cr_);
    }
    setColor(cr_, t.color);
    for (const Line& l : shaped) {
        double x = box.left();
        if (align & Qt::AlignRight)
            x += box.width() - l.width;
        else if (align & Qt::AlignHCenter)
            x += (box.width() - l.width) / 2;
        show(l, x, top + m.ascent);
        top += lineMm + m.leading;
    }
    cairo_restore(cr_);
}

void Painter::text(const TextItem& t)
{
    if (t.background.isValid()) {
        setColor(cr_, t.background);
        addRect(cr_, t.rect);
        cairo_fill(cr_);
    }
    if (t.frameMm > 0) {
        cairo_set_source_rgb(cr_, 0, 0, 0);
        cairo_set_line_width(cr_, t.frameMm);
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_BEVEL);
        addRect(cr_, t.rect);
        cairo_stroke(cr_);
    }
    if (t.text.isEmpty())
        return;
    const FontMetricsMm m = fontMetricsMm(t.font);
    if (!t.wrap) {
        textBlock(t.rect, paragraphsOf(t.text), t, m, t.align);
        return;
    }
    // The lines of the page model (the same breaks as on paper), each in a box of the line spacing.
    const QStringList lines = breakLines(t.font, t.text, t.rect.width());
    const double lh = lineHeightMm(t.font);
    double top = t.rect.top();
    const double blockH = lh * double(lines.size());
    if (t.align & Qt::AlignVCenter)
        top += (t.rect.height() - blockH) / 2;
    else if (t.align & Qt::AlignBottom)
        top += t.rect.height() - blockH;
    for (const QString& s : lines) {
        textBlock(QRectF(t.rect.left(), top, t.rect.width(), lh), {s}, t, m,
                  (t.align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
        top += lh;
    }
}

void Painter::line(const LineItem& l)
{
    if (l.style == Qt::NoPen)
        return;
    const double width = std::max(kHairlineMm, l.widthMm);
    setColor(cr_, l.color);
    cairo_set_line_width(cr_, width);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    std::vector<double> dashes = dashesOf(l.style);
    for (double& d : dashes)
        d *= width;
    cairo_set_dash(cr_, dashes.data(), int(dashes.size()), 0);
    cairo_move_to(cr_, l.from.x(), l.from.y());
    cairo_line_to(cr_, l.to.x(), l.to.y());
    cairo_stroke(cr_);
}

void Painter::rect(const RectItem& r)
{
    if (r.radiusMm > 0)
        addRoundedRect(cr_, r.rect, r.radiusMm);
    else
        addRect(cr_, r.rect);
    if (r.fill.isValid()) {
        setColor(cr_, r.fill);
        cairo_fill_preserve(cr_);
    }
    if (r.penMm > 0) {
        setColor(cr_, r.pen);
        cairo_set_line_width(cr_, std::max(kHairlineMm, r.penMm));
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_BEVEL);
        cairo_stroke(cr_);
    }
    cairo_new_path(cr_);
}

void Painter::image(const ImageItem& im)
{
    if (im.image.isNull())
        return;
    QRectF target = im.rect;
    if (im.keepAspect) {
        const QSizeF sz = QSizeF(im.image.size()).scaled(target.size(), Qt::KeepAspectRatio);
        target = QRectF(target.center().x() - sz.width() / 2, target.center().y() - sz.height() / 2, sz.width(), sz.height());
    }
    // QImage's 32-bit formats are laid out as cairo's: one native-endian word per pixel.
    const bool alpha = im.image.hasAlphaChannel();
    const QImage img = im.image.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const CairoPtr<cairo_surface_t> src(
        cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, img.width(), img.height()));
    if (cairo_surface_status(src.get()) != CAIRO_STATUS_SUCCESS)
        return;
    cairo_surface_flush(src.get());
    unsigned char* data = cairo_image_surface_get_data(src.get());
    const int stride = cairo_image_surface_get_stride(src.get());
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(data + std::ptrdiff_t(y) * stride, img.constScanLine(y), std::size_t(img.width()) * 4);
    cairo_surface_mark_dirty(src.get());

    addRect(cr_, target);
    cairo_clip(cr_);
    cairo_translate(cr_, target.x(), target.y());
    cairo_scale(cr_, target.width() / img.width(), target.height() / img.height());
    cairo_set_source_surface(cr_, src.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
    cairo_paint(cr_);
}

void Painter::symbol(const SymbolItem& it)
{
    const ModuleMatrix& m = it.matrix;
    if (m.isEmpty())
        return;
    const QRectF& target = it.rect;
    cairo_translate(cr_, target.center().x(), target.center().y());
    cairo_rotate(cr_, it.rotation * std::numbers::pi / 180);
    const bool sideways = it.rotation == 90 || it.rotation == 270;
    const double w = sideways ? target.height() : target.width();
    const double h = sideways ? target.width() : target.height();
    const QRectF box(-w / 2, -h / 2, w, h);
    if (it.back.isValid()) {
        setColor(cr_, it.back);
        addRect(cr_, box);
        cairo_fill(cr_);
    }
    // All dark modules as one path: no seams between neighbours.
    forEachSymbolMark(m, box, it.dotty, [&](const QRectF& run) { addRect(cr_, run); },
                      [&](const QRectF& dot) {
                          cairo_new_sub_path(cr_);
                          cairo_arc(cr_, dot.center().x(), dot.center().y(), dot.width() / 2, 0, 2 * std::numbers::pi);
                      });
    setColor(cr_, it.fore);
    cairo_fill(cr_);
}

} // namespace

QByteArray renderPdf(const Document& doc, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    if (doc.pages.empty())
        return fail(QStringLiteral("لا توجد صفحات للطباعة"));
    QByteArray out;
    const QSizeF paper = doc.setup.paperSizeMm();
    const CairoPtr<cairo_surface_t> surface(
        cairo_pdf_surface_create_for_stream(appendTo, &out, paper.width() * kPtPerMm, paper.height() * kPtPerMm));
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Kordavan Stock Control");
    if (!doc.title.isEmpty())
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, doc.title.toUtf8().constData());
    cairo_status_t status;
    {
        const CairoPtr<cairo_t> cr(cairo_create(surface.get()));
        cairo_scale(cr.get(), kPtPerMm, kPtPerMm); // user space in millimetres, as the page model
        Painter painter(cr.get());
        for (const Page& page : doc.pages) {
            // The paper first: with one rectangle that holds everything else, cairo's analysis of
            // the page does not join the extents of every item drawn (slow on a page of many cells).
            cairo_set_source_rgb(cr.get(), 1, 1, 1);
            cairo_paint(cr.get());
            for (const PageItem& item : page.items)
                painter.paint(item);
            cairo_show_page(cr.get());
        }
        status = cairo_status(cr.get());
    }
    cairo_surface_finish(surface.get());
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_status(surface.get());
    if (status != CAIRO_STATUS_SUCCESS)
        return fail(QStringLiteral("تعذر إنشاء ملف PDF: %1").arg(QString::fromUtf8(cairo_status_to_string(status))));
    return out;
}

} // namespace kv::tools
