/*
 * Lays a table report out as a printed Document. ListLayout measures every column once in its
 * constructor. run() then passes bands through a BandWriter: the repeated column header, group
 * headings, detail rows, group and grand totals, closing caption/value pairs and an optional
 * chart. BandWriter stacks the bands down the content frame and starts new pages. On each page it
 * asks the start callback for the frame and redraws the repeated header. The footer callback runs
 * only in finish(), when the page count is known. Columns run right to left from the frame's right
 * edge, both in columnRects and in ListLayout::cols.
 */
#include "tools/ListReport.h"

#include <QLocale>

#include <algorithm>
#include <functional>
#include <numeric>

namespace kv::tools {

// ---- BandWriter -----------------------------------------------------------------------------

BandWriter::BandWriter(Document& doc, PageStart start, PageFooter footer)
    : doc_(doc), start_(std::move(start)), footer_(std::move(footer))
{
}

void BandWriter::newPage()
{
    doc_.addPage();
    current_ = doc_.pageCount() - 1;
    // With a start callback, the frame is whatever that callback returns; pageHeader, for example,
    // returns the room between its rule and the footer. Without one, the setup's whole frame is
    // used.
    frame_ = start_ ? start_(doc_.pages.back(), current_) : doc_.setup.frameMm();
    y_ = frame_.top();
    // The repeated header is drawn at the top of every page started after setRepeatedHeader,
    // before any band.
    if (repeat_) {
        repeat_(doc_.pages.back(), QRectF(frame_.left(), y_, frame_.width(), repeatHeight_));
        y_ += repeatHeight_;
    }
}

Page& BandWriter::page()
{
    // The first page is created lazily, so a writer that is never used adds no page until
    // finish().
    if (current_ < 0)
        newPage();
    return doc_.pages[std::size_t(current_)];
}

double BandWriter::remainingMm() const
{
    // Before any page exists the remaining room is 0.
    return current_ < 0 ? 0 : frame_.bottom() - y_;
}

void BandWriter::keepSpace(double heightMm)
{
    if (current_ < 0) {
        newPage();
        return;
    }
    // A page holding nothing but its repeated header never breaks. A band taller than a whole page
    // is therefore drawn on the current page rather than starting empty pages over and over.
    const bool pageHasRows = y_ > frame_.top() + repeatHeight_ + 0.001;
    if (pageHasRows && y_ + heightMm > frame_.bottom() + 0.001)
        newPage();
}

void BandWriter::add(double heightMm, const DrawBand& draw)
{
    // keepSpace also creates the first page, so current_ is valid for the indexing below.
    keepSpace(heightMm);
    draw(doc_.pages[std::size_t(current_)], QRectF(frame_.left(), y_, frame_.width(), heightMm));
    y_ += heightMm;
}

// The header is drawn now, at the current position, and again at the top of each later page.
void BandWriter::setRepeatedHeader(double heightMm, DrawBand draw)
{
    repeat_ = std::move(draw);
    repeatHeight_ = heightMm;
    if (current_ < 0) {
        // newPage draws the repeated header itself because repeat_ is already set, so drawing it
        // again here would draw it twice.
        newPage(); // draws it
        return;
    }
    // The first copy is kept whole on one page, following the same break rule as any band.
    keepSpace(heightMm);
    repeat_(doc_.pages[std::size_t(current_)], QRectF(frame_.left(), y_, frame_.width(), heightMm));
    y_ += heightMm;
}

void BandWriter::clearRepeatedHeader()
{
    // Later pages start straight under the frame top; a header already drawn stays on its page.
    repeat_ = {};
    repeatHeight_ = 0;
}

// Call this once, after the last band. It guarantees at least one page and then runs the footer on
// every page with the final count n.
void BandWriter::finish()
{
    if (current_ < 0)
        newPage();
    if (!footer_)
        return;
    const int n = doc_.pageCount();
    for (int i = 0; i < n; ++i)
        footer_(doc_.pages[std::size_t(i)], i, n);
}

// ---- Columns --------------------------------------------------------------------------------

std::vector<QRectF> columnRects(const std::vector<Column>& columns, const std::vector<double>& widthsMm,
                                double frameLeft, double frameRight, double top, double height)
{
    // A positive entry in widthsMm fixes that column's width. A missing or non-positive entry
    // makes the column share the rest of the frame by its display width.
    const std::size_t n = columns.size();
    std::vector<double> w(n, 0.0);
    const double frame = frameRight - frameLeft;
    double fixed = 0, shares = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double given = i < widthsMm.size() ? widthsMm[i] : 0.0;
        if (given > 0) {
            w[i] = given;
            fixed += given;
        } else {
            shares += displayWidthOf(columns[i]);
        }
    }
    // Fixed widths wider than the frame shrink to it (to 80 % of it when other columns need room).
    const double fixedRoom = shares > 0 ? frame * 0.8 : frame;
    // Example: a 190 mm frame with 200 mm fixed and some shared columns gives fixedRoom 152. Every
    // fixed width is scaled by 152/200, and 38 mm is left to share. Shared columns still have 0
    // here, so scaling leaves them at 0.
    if (fixed > fixedRoom) {
        for (double& x : w)
            x = x * fixedRoom / fixed;
        fixed = fixedRoom;
    }
    const double rest = std::max(0.0, frame - fixed);
    for (std::size_t i = 0; i < n; ++i)
        if (w[i] == 0)
            w[i] = rest * displayWidthOf(columns[i]) / shares;
    std::vector<QRectF> out;
    out.reserve(n);
    // The first column takes the rightmost rectangle and each next one sits to its left.
    double right = frameRight;
    for (std::size_t i = 0; i < n; ++i) {
        out.emplace_back(right - w[i], top, w[i], height);
        right -= w[i];
    }
    return out;
}

// ---- The list layout ------------------------------------------------------------------------

namespace {

constexpr double kPad = 1.0;        // mm inside a cell
constexpr double kThin = 0.12;      // mm, grid lines
constexpr double kRule = 0.35;      // mm, rules under headers and over totals

// Dates are centred; every other kind is right-aligned.
Qt::Alignment cellAlign(const Column& c)
{
    switch (c.kind) {
    case ColumnKind::Date: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignRight | Qt::AlignVCenter;
    }
}

bool hasTotals(const Table& t)
{
    return std::any_of(t.columns.begin(), t.columns.end(), [](const Column& c) { return c.total; });
}

// One decimal per column, with scale 2 for money, 4 for quantities and 0 otherwise. Only total
// columns ever accumulate.
struct Totals {
    std::vector<db::Decimal> sums;
    explicit Totals(const Table& t) { reset(t); }
    void reset(const Table& t)
    {
        sums.clear();
        for (const Column& c : t.columns)
            sums.emplace_back(0, c.kind == ColumnKind::Money ? 2 : c.kind == ColumnKind::Qty ? 4 : 0);
    }
    void add(const Table& t, const Row& r)
    {
        for (std::size_t i = 0; i < t.columns.size() && i < r.size(); ++i) {
            db::Decimal d;
            if (t.columns[i].total && cellDecimal(t.columns[i], r[i], &d))
                sums[i].units += d.units;
        }
    }
};

class ListLayout {
public:
    // The fonts are derived from the report's fontSize; numbers use the number font half a point
    // smaller. fitColumns runs here, so widths_ and wrap_ are ready before run() or any band
    // draws.
    explicit ListLayout(const ListReport& r)
        : r_(r),
          font_(printFont(r.fontSize)),
          bold_(printFont(r.fontSize, true)),
          firmFont_(printFont(r.fontSize + 7, true)),
          titleFont_(printFont(r.fontSize + 5, true)),
          paramFont_(printFont(r.fontSize + 1)),
          smallFont_(printFont(r.fontSize - 1)),
          number_(printNumberFont(r.fontSize - 0.5)),
          numberBold_(printNumberFont(r.fontSize - 0.5, true))
    {
        rowH_ = lineHeightMm(font_) + 2 * kPad * 0.6;
        headH_ = lineHeightMm(bold_) + 2 * kPad;
        footH_ = lineHeightMm(smallFont_) + 3;
        // An invalid printedAt falls back to the time the layout is built, so every page's footer
        // shows the same time.
        printedAt_ = r.printedAt.isValid() ? r.printedAt : QDateTime::currentDateTime();
        fitColumns();
    }

    Document run()
    {
        Document doc;
        doc.setup = r_.setup;
        doc.title = r_.title;
        BandWriter w(
            doc, [this](Page& p, int i) { return pageHeader(p, i); },
            [this](Page& p, int i, int n) { pageFooter(p, i, n); });
        const Table& t = r_.table;
        // This first call creates the first page. Page creation runs pageHeader, and the column
        // header then goes under it.
        w.setRepeatedHeader(headH_, [this](Page& p, const QRectF& rc) { columnHeader(p, rc); });

        const bool totals = hasTotals(t);
        // A groupColumn that is negative or past the last column turns grouping off.
        const bool grouping = r_.groupColumn >= 0 && std::size_t(r_.groupColumn) < t.columns.size();
        Totals grand(t), group(t);
        QString groupKey;
        bool inGroup = false;
        for (const Row& row : t.rows) {
            if (grouping) {
                const Column& gc = t.columns[std::size_t(r_.groupColumn)];
                const Cell& gv = std::size_t(r_.groupColumn) < row.size() ? row[std::size_t(r_.groupColumn)] : Cell{};
                const QString key = formatCell(gc, gv);
                // Groups are runs of equal formatted keys, so the rows must arrive sorted by the
                // group column. A key that comes back after another key starts a new group.
                if (!inGroup || key != groupKey) {
                    // The previous group's total is emitted before the new group's heading.
                    if (inGroup && totals)
                        w.add(rowH_ + 0.5, [&](Page& p, const QRectF& rc) {
                            totalBand(p, rc, r_.groupTotalCaption, group.sums, false);
                        });
                    group.reset(t);
                    groupKey = key;
                    inGroup = true;
                    // Keep the group's heading with its first row.
                    w.keepSpace(rowH_ * 2 + 0.5);
                    w.add(rowH_ + 0.5, [&](Page& p, const QRectF& rc) { groupHeader(p, rc, gc.caption, key); });
                }
            }
            const double h = rowHeight(row);
            // The row's height grows with its wrapped cells (rowHeight), so one row can take
            // several lines.
            w.add(h, [&](Page& p, const QRectF& rc) { detail(p, rc, row); });
            grand.add(t, row);
            group.add(t, row);
        }
        if (grouping && inGroup && totals)
            w.add(rowH_ + 0.5, [&](Page& p, const QRectF& rc) {
                totalBand(p, rc, r_.groupTotalCaption, group.sums, false);
            });
        if (totals && r_.grandTotal)
            w.add(rowH_ + 1.5, [&](Page& p, const QRectF& rc) {
                totalBand(p, rc, r_.grandTotalCaption, grand.sums, true);
            });
        const auto& closing = r_.closingLines;
        const std::size_t perLine = std::size_t(std::max(1, r_.closingPerLine));
        // Example: five closing pairs at two per line need three bands. The keepSpace before them
        // asks for all three at once, so the closing lines stay together on one page when they
        // fit.
        const std::size_t lines = (closing.size() + perLine - 1) / perLine;
        if (!closing.empty()) w.keepSpace((rowH_ + 1) * double(lines) + 2);
        for (std::size_t i = 0; i < closing.size(); i += perLine)
            w.add(rowH_ + 1, [&, i](Page& p, const QRectF& rc) {
                const double part = rc.width() / double(perLine);
                for (std::size_t k = i; k < std::min(i + perLine, closing.size()); ++k) {
                    // Pairs are placed from the right, each in an equal share of the band less 2
                    // mm. The value box takes at most 45 % of the cell.
                    const QRectF cell(rc.right() - double(k - i + 1) * part, rc.top() + 0.5, part - 2, rc.height() - 1);
                    // The caption, then its value right beside it; the gap between the pairs stays empty.
                    const double valueW = std::min(cell.width() * 0.45, textWidthMm(numberBold_, closing[k].second) + 1);
                    const double captionW = std::min(cell.width() - valueW - 2, textWidthMm(bold_, closing[k].first) + 1);
                    fittedText(p, {cell.right() - captionW, cell.top(), captionW, cell.height()}, closing[k].first, bold_,
                               Qt::AlignRight | Qt::AlignVCenter);
                    TextItem& v = fittedText(p, {cell.right() - captionW - 2 - valueW, cell.top(), valueW, cell.height()},
                                             closing[k].second, numberBold_, Qt::AlignRight | Qt::AlignVCenter);
                    v.rightToLeft = false;
                }
            });
        if (!r_.chart.isEmpty()) {
            // The chart's band is 4 mm taller than chartHeightMm, and that 4 mm becomes a gap
            // above the chart.
            w.add(r_.chartHeightMm + 4, [&](Page& p, const QRectF& rc) {
                layoutChart(p, rc.adjusted(0, 4, 0, 0), r_.chart);
            });
        }
        w.finish();
        return doc;
    }

private:
    // This uses the widths fitColumns chose, laid right to left the same way as columnRects.
    std::vector<QRectF> cols(const QRectF& band) const
    {
        std::vector<QRectF> out;
        out.reserve(widths_.size());
        double right = band.right();
        for (double w : widths_) {
            out.emplace_back(right - w, band.top(), w, band.height());
            right -= w;
        }
        return out;
    }

    // Text columns use the body font and every other kind uses the number font; the same choice is
    // used when measuring and when drawing.
    const QFont& cellFont(const Column& c) const { return c.kind == ColumnKind::Text ? font_ : number_; }

    // The widest text of each column (cells, totals), and of its longest word, in mm.
    struct Need {
        double line = 0, word = 0, caption = 0;
    };

    // Column widths that show every cell whole. Each column starts from its share of the frame
    // (its display width, or the width the caller fixed); then, in this order of preference:
    // every column gets the width of its widest cell and of its caption, the rest of the frame
    // shared out by the shares; or every cell fits and the captions that do not shrink; or the
    // texts break into lines at their words while numbers, dates and codes keep their width; or,
    // when even that is too wide, everything shrinks alike. A text that still does not fit its
    // cell is drawn smaller (fitted()), never cut.
    void fitColumns()
    {
        // Measurement uses the same formatted text and fonts that detail() and totalBand() draw
        // with.
        const auto& columns = r_.table.columns;
        const std::size_t n = columns.size();
        const QRectF f = r_.setup.frameMm();
        const double frame = f.width();
        const std::vector<QRectF> base = columnRects(columns, r_.widthsMm, f.left(), f.right(), 0, 0);
        widths_.assign(n, 0.0);
        wrap_.assign(n, false);
        for (std::size_t i = 0; i < n; ++i) {
            widths_[i] = base[i].width();
            wrap_[i] = columns[i].wrap;
        }
        const double pad = 2 * kPad + 0.4;
        std::vector<Need> need(n);
        Totals grand(r_.table);
        for (const Row& row : r_.table.rows) {
            grand.add(r_.table, row);
            for (std::size_t i = 0; i < n && i < row.size(); ++i) {
                const QString t = formatCell(columns[i], row[i]);
                if (t.isEmpty())
                    continue;
                const double w = textWidthMm(cellFont(columns[i]), t);
                // A cell no wider than the widest seen so far is not split into words.
                if (w <= need[i].line)
                    continue; // its words are no wider than the line
                need[i].line = w;
                if (columns[i].kind == ColumnKind::Text) {
                    for (const QString& word : t.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                        need[i].word = std::max(need[i].word, textWidthMm(font_, word));
                } else {
                    need[i].word = w;
                }
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (columns[i].total) {
                // Total columns also need room for the grand sum in bold. The 15 % margin covers
                // group sums, which are drawn in the same column.
                const double w = textWidthMm(numberBold_, formatCell(columns[i], Cell(grand.sums[i]))) * 1.15; // room for group sums
                need[i].line = std::max(need[i].line, w);
                need[i].word = std::max(need[i].word, w);
            }
            need[i].caption = textWidthMm(bold_, columns[i].caption);
        }
        const auto fixed = [&](std::size_t i) { return i < r_.widthsMm.size() && r_.widthsMm[i] > 0; };
        // The widths for a need per column (fixed columns keep theirs): the frame shared out when
        // the needs fit it (the room left over by `share`), nothing when they do not.
        const auto fitWith = [&](const std::function<double(std::size_t)>& want, const std::function<double(std::size_t)>& share) {
            std::vector<double> w(n, 0.0);
            double used = 0, shares = 0;
            for (std::size_t i = 0; i < n; ++i) {
                w[i] = fixed(i) ? base[i].width() : want(i) + pad;
                used += w[i];
                if (!fixed(i))
                    shares += share(i);
            }
            if (used > frame + 1e-6)
                return std::vector<double>();
            for (std::size_t i = 0; i < n; ++i)
                if (!fixed(i))
                    w[i] += shares > 0 ? (frame - used) * share(i) / shares : 0.0;
            return w;
        };
        const auto baseShare = [&](std::size_t i) { return base[i].width(); };
        const auto line = [&](std::size_t i) { return columns[i].wrap ? need[i].word : need[i].line; };
        std::vector<double> w = fitWith([&](std::size_t i) { return std::max(line(i), need[i].caption); }, baseShare);
        // The second try asks only for the cells' width. The leftover goes to columns whose
        // captions are wider than their cells, in proportion to the missing width, so their
        // captions are the ones shrunk.
        if (w.empty())
            w = fitWith(line, [&](std::size_t i) { return std::max(0.0, need[i].caption - line(i)); });
        if (w.empty()) {
            // Texts break at their words; the room numbers leave goes to the texts by their length.
            const auto text = [&](std::size_t i) { return columns[i].kind == ColumnKind::Text; };
            // Texts ask only for their longest word while other columns keep their full width. The
            // leftover goes to texts by their full length. A text left narrower than its full line
            // is then marked to wrap.
            w = fitWith([&](std::size_t i) { return text(i) ? need[i].word : need[i].line; },
                        [&](std::size_t i) { return text(i) ? need[i].line : 0.0; });
            if (!w.empty())
                for (std::size_t i = 0; i < n; ++i)
                    if (text(i) && w[i] < need[i].line + pad)
                        wrap_[i] = true;
        }
        if (w.empty()) {
            // Nothing fits: every column in proportion to what it needs, the texts broken.
            double sum = 0;
            for (std::size_t i = 0; i < n; ++i)
                sum += fixed(i) ? base[i].width() : need[i].word + pad;
            w.assign(n, 0.0);
            for (std::size_t i = 0; i < n; ++i) {
                // Example: needs of 100 and 140 mm in a 190 mm frame are scaled by 190/240, to
                // about 79 and 111 mm. Fixed columns are scaled the same way.
                w[i] = (fixed(i) ? base[i].width() : need[i].word + pad) * frame / sum;
                if (columns[i].kind == ColumnKind::Text)
                    wrap_[i] = true;
            }
        }
        widths_ = std::move(w);
    }

    QRectF inner(const QRectF& rc) const { return rc.adjusted(kPad, 0, -kPad, 0); }

    double rowHeight(const Row& row) const
    {
        // Only wrapped columns can raise the height above one line; the text is measured in the
        // same shrunk font detail() draws it with.
        double h = rowH_;
        const auto& columns = r_.table.columns;
        for (std::size_t i = 0; i < columns.size() && i < row.size(); ++i) {
            if (!wrap_[i])
                continue;
            const QString s = formatCell(columns[i], row[i]);
            const double width = widths_[i] - 2 * kPad;
            const double th = wrappedHeightMm(wrappedFont(font_, s, width), s, width);
            h = std::max(h, th + 2 * kPad * 0.6);
        }
        return h;
    }

    // `f`, or smaller when `text` does not fit `widthMm` on one line: the text shrinks, it is
    // never cut.
    static QFont fitted(const QFont& f, const QString& text, double widthMm)
    {
        QFont out = f;
        // Each pass scales the size by the width ratio with a 2 % margin, for at most eight passes
        // and never below 2 points.
        for (int k = 0; k < 8; ++k) {
            const double w = textWidthMm(out, text);
            if (w <= widthMm || out.pointSizeF() <= 2)
                break;
            out.setPointSizeF(std::max(2.0, out.pointSizeF() * widthMm / w * 0.98));
        }
        return out;
    }
    // The font of a text broken into lines within `widthMm`: smaller when a word is wider.
    static QFont wrappedFont(const QFont& f, const QString& text, double widthMm)
    {
        QString widest;
        double most = 0;
        for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (const double w = textWidthMm(f, word); w > most) {
                most = w;
                widest = word;
            }
        // Only the widest word decides the size, so every word fits the column width on a line of
        // its own.
        return widest.isEmpty() ? f : fitted(f, widest, widthMm);
    }
    // A one-line text in `rect`, shrunk to fit it.
    static TextItem& fittedText(Page& p, const QRectF& rect, const QString& text, const QFont& f, Qt::Alignment align)
    {
        return p.text(rect, text, fitted(f, text, rect.width()), align);
    }

    void verticals(Page& p, const std::vector<QRectF>& rects) const
    {
        if (!r_.gridLines || rects.empty())
            return;
        for (const QRectF& c : rects)
            p.line(c.topRight(), c.bottomRight(), kThin).color = Qt::gray;
        // Columns run right to left, so the last rectangle's left edge closes the row on the left.
        p.line(rects.back().topLeft(), rects.back().bottomLeft(), kThin).color = Qt::gray;
    }

    // The returned rectangle, from under the rule down to the top of the footer, becomes the
    // BandWriter frame for the page. Empty lines take no height.
    QRectF pageHeader(Page& p, int) const
    {
        const QRectF f = r_.setup.frameMm();
        double y = f.top();
        auto centred = [&](const QString& s, const QFont& font) {
            if (s.isEmpty())
                return;
            const double h = lineHeightMm(font);
            fittedText(p, QRectF(f.left(), y, f.width(), h), s, font, Qt::AlignHCenter | Qt::AlignVCenter);
            y += h;
        };
        centred(r_.firmName, firmFont_);
        QStringList contact;
        if (!r_.address.isEmpty())
            contact << r_.address;
        if (!r_.telephone.isEmpty())
            contact << QStringLiteral("هاتف: ") + isolate(r_.telephone);
        centred(contact.join(QStringLiteral("   ")), paramFont_);
        y += 1.5;
        centred(r_.title, titleFont_);
        for (const QString& line : r_.parameters)
            centred(line, paramFont_);
        y += 1.5;
        p.line(QPointF(f.left(), y), QPointF(f.right(), y), kRule);
        y += 1.5;
        return QRectF(f.left(), y, f.width(), f.bottom() - footH_ - y);
    }

    void pageFooter(Page& p, int index, int count) const
    {
        const QRectF f = r_.setup.frameMm();
        const double top = f.bottom() - footH_ + 1.5;
        p.line(QPointF(f.left(), top), QPointF(f.right(), top), kThin);
        const QRectF band(f.left(), top + 0.5, f.width(), footH_ - 2);
        // A non-empty pageCaption is followed only by the page number; otherwise the text shows
        // this page and the total page count.
        const QString pageText = !r_.pageCaption.isEmpty()
                                     ? r_.pageCaption + isolate(QString::number(index + 1))
                                     : QStringLiteral("صفحة ") + isolate(QString::number(index + 1)) +
                                           QStringLiteral(" من ") + isolate(QString::number(count));
        p.text(band, pageText, smallFont_, Qt::AlignHCenter | Qt::AlignVCenter);
        const QString when = QStringLiteral("تاريخ الطباعة: ") +
                             isolate(QLocale::c().toString(printedAt_, QStringLiteral("yyyy/MM/dd hh:mm")));
        p.text(band, when, smallFont_, Qt::AlignLeft | Qt::AlignVCenter);
        if (!r_.userName.isEmpty())
            p.text(band, QStringLiteral("المستخدم: ") + r_.userName, smallFont_, Qt::AlignRight | Qt::AlignVCenter);
    }

    void columnHeader(Page& p, const QRectF& rc) const
    {
        p.rect(rc, kThin, QColor(230, 230, 230));
        const auto rects = cols(rc);
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const QRectF in = inner(rects[i]);
            // Captions are shrunk to fit their cell and never wrapped, so the repeated header
            // keeps its fixed height.
            fittedText(p, in, r_.table.columns[i].caption, bold_, Qt::AlignHCenter | Qt::AlignVCenter);
        }
        verticals(p, rects);
    }

    void detail(Page& p, const QRectF& rc, const Row& row) const
    {
        const auto& columns = r_.table.columns;
        const auto rects = cols(rc);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const Column& c = columns[i];
            const QString s = i < row.size() ? formatCell(c, row[i]) : QString();
            if (s.isEmpty())
                continue;
            const QRectF in = inner(rects[i]);
            const bool text = c.kind == ColumnKind::Text;
            if (wrap_[i]) {
                // A wrapped cell uses the font in which its widest word fits, and the band height
                // was already raised for it by rowHeight.
                TextItem& t = p.text(in, s, wrappedFont(font_, s, in.width()), cellAlign(c));
                t.wrap = true;
            } else {
                TextItem& t = fittedText(p, in, s, cellFont(c), cellAlign(c));
                // Only text cells are laid out right to left; numbers and dates keep left-to-right
                // order.
                t.rightToLeft = text;
            }
        }
        if (r_.gridLines) {
            p.line(rc.bottomLeft(), rc.bottomRight(), kThin).color = Qt::gray;
            verticals(p, rects);
        }
    }

    void groupHeader(Page& p, const QRectF& rc, const QString& caption, const QString& value) const
    {
        p.rect(rc, 0, QColor(242, 242, 242));
        fittedText(p, inner(rc), caption + QStringLiteral(": ") + value, bold_, Qt::AlignRight | Qt::AlignVCenter);
        if (r_.gridLines)
            p.line(rc.bottomLeft(), rc.bottomRight(), kThin).color = Qt::gray;
    }

    void totalBand(Page& p, const QRectF& rc, const QString& caption, const std::vector<db::Decimal>& sums,
                   bool grand) const
    {
        const auto& columns = r_.table.columns;
        const auto rects = cols(rc);
        if (grand)
            p.line(rc.topLeft(), rc.topRight(), kRule);
        p.rect(rc, 0, grand ? QColor(225, 225, 225) : QColor(242, 242, 242));
        // The caption spans the columns before the first total, from the right.
        std::size_t firstTotal = columns.size();
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i].total) {
                firstTotal = i;
                break;
            }
        if (firstTotal > 0) {
            const QRectF span(rects[firstTotal - 1].left(), rc.top(), rc.right() - rects[firstTotal - 1].left(),
                              rc.height());
            fittedText(p, inner(span), caption, bold_, Qt::AlignRight | Qt::AlignVCenter);
        }
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (!columns[i].total)
                continue;
            const QRectF in = inner(rects[i]);
            const QString s = formatCell(columns[i], Cell(sums[i]));
            // The same formatting as cells is used, so a sum shows the column's decimals.
            TextItem& t = fittedText(p, in, s, numberBold_, cellAlign(columns[i]));
            t.rightToLeft = false;
        }
        p.line(rc.bottomLeft(), rc.bottomRight(), grand ? kRule : kThin);
        if (r_.gridLines)
            verticals(p, rects);
    }

    const ListReport& r_;
    QFont font_, bold_, firmFont_, titleFont_, paramFont_, smallFont_, number_, numberBold_;
    std::vector<double> widths_; // per column, mm (fitColumns)
    std::vector<bool> wrap_;     // per column: its texts break into lines
    double rowH_ = 5, headH_ = 6, footH_ = 6;
    QDateTime printedAt_;
};

} // namespace

Document layoutList(const ListReport& report)
{
    // Measurement happens in the ListLayout constructor; run() then builds the pages.
    return ListLayout(report).run();
}

} // namespace kv::tools
