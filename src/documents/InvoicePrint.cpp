/*
 * Lays out a saved sales invoice as a printable tools::Document. loadSavedInvoice reads the
 * header, lines and account and salesman names from the main database into a SavedInvoice.
 * layoutInvoice then picks the compact layout (vSelForm 0, through layoutCompactInvoice and
 * layoutCompactDocument) or the bilingual electronic one (vSelForm 1). Both feed a BandWriter: a
 * page-start callback draws the fixed parts and returns the area left for rows, and writeTable
 * queues the column header and one band per line. The QR is the signed one when it exists,
 * otherwise built from the header. When the firm's heading is left to pre-printed paper, a second
 * layout with the heading is attached as pdfFile.
 */
#include "documents/InvoicePrint.h"
#include "documents/EInvoicing.h"
#include "core/Session.h"
#include "db/Connection.h"
#include "documents/AmountInWords.h"
#include "documents/QrPayload.h"
#include "tools/ListReport.h"
#include "tools/PrintSettings.h"
#include "tools/QrCode.h"
#include <QImage>
#include <algorithm>
#include <array>

namespace kv::documents {

using core::Money;
using core::Qty;
using tools::Column;
using tools::ColumnKind;

namespace {

// The firm's logo LOGO3, read only when a layout prints it.
QImage firmLogo(const core::Session& s)
{
    // A null image comes back when there is no firm database, no FIRM row or a NULL LOGO3, so
    // callers test isNull before drawing.
    QImage logo;
    if (!s.FirmDB) return logo;
    db::Transaction tr(*s.FirmDB);
    db::Query f(tr, QStringLiteral("select LOGO3 from FIRM"));
    f.execute();
    if (f.next() && !f.isNull(QStringLiteral("LOGO3"))) logo = QImage::fromData(f.blob(QStringLiteral("LOGO3")));
    tr.commit();
    return logo;
}

QString shownDate(const QDate& d) { return d.toString(QStringLiteral("yyyy/MM/dd")); }
QString shownTime(const QTime& t) { return t.toString(QStringLiteral("hh:mm:ss")); }
QString num(const QString& v) { return tools::isolate(v); }

// Side of the square QR symbol, in millimetres; kRowMm is the height of each table row and of each
// header label row.
constexpr double kQrMm = 30;
constexpr double kRowMm = 6;

void drawQr(tools::Page& p, const QString& payload, const QRectF& rect)
{
    // An empty payload, or one the encoder rejects, leaves the QR area blank rather than failing
    // the layout.
    if (payload.isEmpty()) return;
    const tools::QrResult qr = tools::encodeQr(payload.toLatin1());
    if (qr.ok()) p.symbol(rect, qr.matrix);
}

// Only the two parts are trimmed; the separator is kept as given.
QString trimmedJoin(const QString& a, const QString& sep, const QString& b) { return a.trimmed() + sep + b.trimmed(); }

} // namespace

// A caption and its value side by side, right to left, in `rect`.
void labelPair(tools::Page& p, const QRectF& rect, const QString& caption, const QString& value, double captionMm)
{
    // The bold caption takes the rightmost captionMm and the value the rest less a 1 mm gap: a 60
    // mm rect with captionMm 26 leaves 33 mm for the value on the left.
    const QFont f = tools::printFont(9, true);
    p.text({rect.right() - captionMm, rect.top(), captionMm, rect.height()}, caption, f);
    p.text({rect.left(), rect.top(), rect.width() - captionMm - 1, rect.height()}, value, tools::printFont(9));
}

// The column header and the rows of `t` through the band writer; `second` gives a second caption
// line (English) per column.
void writeTable(tools::BandWriter& w, const tools::Table& t, const std::vector<double>& widths, const QStringList& second)
{
    // With English captions the header is 11 mm tall, split in two halves; with one caption line
    // it is 7 mm. Column rectangles are recomputed per band because each band's top differs.
    const double headMm = second.isEmpty() ? 7 : 11;
    auto rectsIn = [&](const QRectF& band) {
        return tools::columnRects(t.columns, widths, band.left(), band.right(), band.top(), band.height());
    };
    w.setRepeatedHeader(headMm, [&t, second, rectsIn](tools::Page& p, const QRectF& band) {
        p.rect(band, 0.3, QColor(235, 235, 235));
        const auto rects = rectsIn(band);
        for (std::size_t c = 0; c < rects.size(); ++c) {
            const QRectF r = rects[c].adjusted(0.5, 0, -0.5, 0);
            if (second.isEmpty()) {
                p.text(r, t.columns[c].caption, tools::printFont(8.5, true), Qt::AlignCenter);
            } else {
                // When `second` has fewer entries than there are columns, value() yields an empty
                // English caption for the rest.
                p.text({r.left(), r.top(), r.width(), r.height() / 2}, t.columns[c].caption, tools::printFont(8, true),
                       Qt::AlignCenter);
                tools::TextItem& e = p.text({r.left(), r.top() + r.height() / 2, r.width(), r.height() / 2},
                                            second.value(int(c)), tools::printSansFont(7.5), Qt::AlignCenter);
                e.rightToLeft = false;
            }
            // A vertical rule is drawn at each column's right edge except for column 0.
            if (c > 0) p.line({rects[c].right(), band.top()}, {rects[c].right(), band.bottom()}, 0.2);
        }
    });
    for (const tools::Row& row : t.rows) {
        w.add(kRowMm, [&t, &row, rectsIn](tools::Page& p, const QRectF& band) {
            const auto rects = rectsIn(band);
            for (std::size_t c = 0; c < rects.size(); ++c) {
                const Column& col = t.columns[c];
                // A row shorter than the column list is padded with empty cells, so missing values
                // print blank.
                const tools::Cell cell = c < row.size() ? row[c] : tools::Cell();
                // Every non-text column (quantity, price, money) prints in the number font,
                // left-aligned and left to right; text is right-aligned.
                const bool number = col.kind != ColumnKind::Text;
                const QRectF r = rects[c].adjusted(1, 0, -1, 0);
                const QFont f = number ? tools::printNumberFont(8.5) : tools::printFont(9);
                // Text is elided to the cell width less 1 mm each side, so a long description
                // never spills into the next column.
                const QString shown = tools::elidedText(f, tools::formatCell(col, cell), r.width());
                tools::TextItem& it = p.text(r, shown, f, number ? (Qt::AlignLeft | Qt::AlignVCenter) : (Qt::AlignRight | Qt::AlignVCenter));
                if (number) it.rightToLeft = false;
                if (c > 0) p.line({rects[c].right(), band.top()}, {rects[c].right(), band.bottom()}, 0.15);
            }
            p.line({band.left(), band.bottom()}, {band.right(), band.bottom()}, 0.15);
        });
    }
    // The header is dropped once the rows are queued, so bands added afterwards (the electronic
    // invoice's totals) are written without it.
    w.clearRepeatedHeader();
}

// The firm's heading across the top of `frame`, as the electronic layout has it: the logo on the
// left, the name, the address, and the telephone with the VAT number, centred; a rule under them.
// Returns the height taken.
double drawFirmHeading(tools::Page& p, const QRectF& frame, const FirmHeading& f)
{
    const double y = frame.top();
    // The logo box is 30 × 18 mm at the left. The centred text column starts 32 mm in and leaves
    // 32 mm on the right.
    if (!f.logo.isNull()) p.image({frame.left(), y, 30, 18}, f.logo, true);
    const QRectF middle(frame.left() + 32, y, frame.width() - 64, 0);
    p.text({middle.left(), y, middle.width(), 8}, f.name, tools::printFont(15, true), Qt::AlignCenter);
    p.text({middle.left(), y + 8, middle.width(), 5.5}, f.address, tools::printFont(9), Qt::AlignCenter);
    QStringList contact;
    // An empty telephone or VAT number is left out of the contact line; the parts left are joined
    // with four spaces.
    if (!f.telephone.isEmpty()) contact << QStringLiteral("هاتف: ") + num(f.telephone);
    if (!f.vatNumber.isEmpty()) contact << QStringLiteral("الرقم الضريبي: ") + num(f.vatNumber);
    p.text({middle.left(), y + 13.5, middle.width(), 5.5}, contact.join(QStringLiteral("    ")), tools::printFont(9),
           Qt::AlignCenter);
    p.line({frame.left(), y + 20.5}, {frame.right(), y + 20.5}, 0.4);
    // The height is fixed at 23 mm (rule at 20.5 plus a gap), whatever was empty, so the space
    // below stays the same from firm to firm.
    return 23;
}


FirmHeading firmHeading(const core::Session& s)
{
    // Fields are trimmed here. The logo is read from the firm database each time this is called.
    return {s.mFirmN.trimmed(), s.mAddrs.trimmed(), s.mTelNo.trimmed(), s.cTaxCode.trimmed(), firmLogo(s)};
}

Qty SavedInvoice::unitCount() const
{
    Qty sum;
    // QTYSOLD is added as a plain number regardless of UINDEX, so main units and subunits count
    // alike.
    for (const PrintedLine& l : lines) sum = sum + l.line.QTYSOLD;
    return sum;
}

std::optional<SavedInvoice> loadSavedInvoice(const core::Session& s, int number)
{
    SavedInvoice inv;
    {
        // One transaction on the main database covers the header, the lines and the balance, so
        // they are read together.
        db::Transaction tr(*s.MainDB);
        // Left joins keep the invoice even when its account or salesman row is missing.
        db::Query h(tr, QStringLiteral("select T.*, A.ACCTNAME as A_NAME, A.TEL as A_TEL, A.CRLIMIT2 as A_LIMIT, R.NAME as R_NAME"
                                       " from TRANS3 T left join ACCT A on A.ACCTNO = T.ACCTNO"
                                       " left join SALREP R on R.SALRID = T.SALRID where T.INVSEL = :N"));
        h.bind(QStringLiteral("N"), number);
        h.execute();
        // No TRANS3 row with this INVSEL: nothing is returned and nothing is printed.
        if (!h.next()) return std::nullopt;
        auto t = [&](const char* c) { return h.text(QString::fromLatin1(c)); };
        // Money columns are read at 2 decimals; DISPER, UPRICE and the quantities at 4.
        auto m = [&](const char* c) { return Money::fromDecimal(h.decimal(QString::fromLatin1(c), 2)); };
        SalesHeader& H = inv.header;
        H.INVSEL = int(h.integer(QStringLiteral("INVSEL")));
        H.TRDATE = h.date(QStringLiteral("TRDATE"));
        const db::Value tv = h.value(QStringLiteral("TRTIME"));
        // TRTIME is taken only when the column yields a QTime; otherwise the header keeps its
        // default time.
        if (const auto* tm = std::get_if<QTime>(&tv)) H.TRTIME = *tm;
        H.DELDATE = h.date(QStringLiteral("DELDATE"));
        H.ACCTNO = t("ACCTNO");
        H.CUSTNAME = t("CUSTNAME");
        H.LOCAT = t("LOCAT");
        H.TIRMS = int(h.integer(QStringLiteral("TIRMS")));
        H.REFNO = t("REFNO");
        H.QUOTNO = int(h.integer(QStringLiteral("QUOTNO")));
        H.SALORD = int(h.integer(QStringLiteral("SALORD")));
        H.DAYS = int(h.integer(QStringLiteral("DAYS")));
        H.SUBAMNT = m("SUBAMNT");
        H.DISPER = core::Price::fromDecimal(h.decimal(QStringLiteral("DISPER"), 4));
        H.DISVAL = m("DISVAL");
        H.AMOUNT = m("AMOUNT");
        H.VTAX = m("VTAX");
        H.INVTOT = m("INVTOT");
        H.TOTCOST = m("TOTCOST");
        H.SALRID = t("SALRID");
        H.RVNO = int(h.integer(QStringLiteral("RVNO")));
        H.VATPER = h.real(QStringLiteral("VATPER"));
        H.USERID = t("USERID");
        H.POSTED = int(h.integer(QStringLiteral("POSTED")));
        H.address = masters::addressFrom(h);
        inv.accountName = t("A_NAME");
        inv.telephone = t("A_TEL");
        inv.creditLimit = m("A_LIMIT");
        inv.salesmanName = t("R_NAME");

        db::Query l(tr, QStringLiteral("select D.*, S.DESCR as S_DESCR, S.UNIT as S_UNIT, S.SUBUNIT as S_SUBUNIT"
                                       " from TRANS3D D left join STOCK S on S.ITEMNO = D.ITEMNO"
                                       " where D.INVSEL = :N order by D.LNO"));
        l.bind(QStringLiteral("N"), number);
        l.execute();
        while (l.next()) {
            PrintedLine p;
            SalesLine& L = p.line;
            auto lm = [&](const char* c) { return Money::fromDecimal(l.decimal(QString::fromLatin1(c), 2)); };
            L.LNO = int(l.integer(QStringLiteral("LNO")));
            L.ITEMNO = l.text(QStringLiteral("ITEMNO"));
            L.MFRID = int(l.integer(QStringLiteral("MFRID")));
            L.UINDEX = int(l.integer(QStringLiteral("UINDEX")));
            L.QTYSOLD = Qty::fromDecimal(l.decimal(QStringLiteral("QTYSOLD"), 4));
            L.QSOLD = Qty::fromDecimal(l.decimal(QStringLiteral("QSOLD"), 4));
            L.QTYRET = Qty::fromDecimal(l.decimal(QStringLiteral("QTYRET"), 4));
            L.UPRICE = core::Price::fromDecimal(l.decimal(QStringLiteral("UPRICE"), 4));
            L.UCOST = lm("UCOST");
            L.SUBAMNT = lm("SUBAMNT");
            L.DISVAL = lm("DISVAL");
            L.AMOUNT = lm("AMOUNT");
            // The line's VATPER is read as a 2-decimal Money, while the header's VATPER is a real.
            L.VATPER = lm("VATPER");
            L.VATAMNT = lm("VATAMNT");
            p.description = l.text(QStringLiteral("S_DESCR"));
            // UINDEX 2 prints the item's subunit name; any other index prints the main unit.
            p.unit = l.text(L.UINDEX == 2 ? QStringLiteral("S_SUBUNIT") : QStringLiteral("S_UNIT"));
            inv.lines.push_back(p);
        }
        // Only a non-empty account equal to the session's cash account (jAcctNo) counts as cash.
        // An empty ACCTNO is neither cash nor given a balance.
        inv.cashAccount = !H.ACCTNO.trimmed().isEmpty() && H.ACCTNO.trimmed() == s.jAcctNo.trimmed();
        if (!inv.cashAccount && !H.ACCTNO.trimmed().isEmpty())
            inv.balanceAfter = previousBalance(tr, H.ACCTNO); // the saved invoice is among the documents
        tr.commit();
    }
    return inv;
}

QString invoiceTitle(const SalesHeader& h)
{
    // A buyer without a VAT number gets the simplified title; one with a VAT number gets the full
    // tax invoice title.
    return h.address.TAXCODE.trimmed().isEmpty() ? text::simplifiedTaxInvoice() : text::taxInvoice();
}

QStringList buyerAddressLines(const SalesHeader& h)
{
    const masters::AccountAddress& a = h.address;
    // Address lines are only printed for a buyer with a VAT number. With BUILDNO "12 ", STREETNM
    // "Main" and DISTRICT "North" the first line is "12 Main/North".
    if (a.TAXCODE.trimmed().isEmpty()) return {};
    return {trimmedJoin(a.BUILDNO, QStringLiteral(" "), a.STREETNM) + QLatin1Char('/') + a.DISTRICT.trimmed(),
            QStringLiteral("الرمز:") + trimmedJoin(a.PCODE, QStringLiteral(" "), a.CITY) + QLatin1Char('/') + a.COUNTRY.trimmed()};
}

QString buyerName(const SavedInvoice& inv)
{
    // A credit invoice (TIRMS not 0) names the account; a cash invoice names the customer typed on
    // it.
    return inv.header.TIRMS != 0 ? inv.accountName : inv.header.CUSTNAME;
}

QString termsText(const SalesHeader& h) { return h.TIRMS == 0 ? text::cashTerms() : text::creditTerms(); }

QString invoiceQrPayload(const core::Session& s, const SalesHeader& h)
{
    // A signed invoice prints the QR it was signed with (its hash, stamp and key too).
    if (h.INVSEL > 0)
        if (std::optional<QString> qr = signedQr(s, salesKind(), h.INVSEL)) return *qr;
    // Unsigned invoices, and headers without a positive INVSEL, get a QR built from the firm name,
    // VAT number, date and time, INVTOT and VTAX.
    return taxQrPayload({s.mFirmN, s.cTaxCode, qrTimeStamp(shownDate(h.TRDATE), shownTime(h.TRTIME)), qrAmount(h.INVTOT),
                         qrAmount(h.VTAX)});
}

tools::Document layoutCompactDocument(const CompactDocument& d)
{
    tools::Document doc;
    doc.title = d.title;
    doc.setup.paper = QPageSize(QPageSize::Letter);
    doc.setup.orientation = QPageLayout::Portrait;
    QMarginsF m = d.marginsMm;
    // The margins are only raised, never lowered: a right margin of 5 mm becomes 8 and a left one
    // of 2 becomes 4.
    m.setRight(std::max(m.right(), 8.0)); // the paper's edge is not printable
    m.setLeft(std::max(m.left(), 4.0));
    doc.setup.marginsMm = m;
    const QRectF frame = doc.setup.frameMm();

    // The labels fill two per row, so 7 labels need 4 rows.
    const int headerRows = int((d.header.size() + 1) / 2);
    // The header is the taller of the QR block (42 mm) and the labels plus buyer lines, plus 3 mm.
    // With 4 rows and 2 buyer lines that is max(42, 20 + 24 + 10) + 3 = 57 mm.
    const double headerMm = std::max(kQrMm + 12, 20 + headerRows * kRowMm + d.buyerLines.size() * 5.0) + 3;
    const int totalRows = int(d.totals.size());
    // The footer fits the taller of the totals and the words, plus 6 mm: 5 totals and 5 words give
    // 30 + 6 = 36 mm, and a sixth word line (the note) gives 42.
    const double footerMm = std::max(totalRows * kRowMm, d.words.size() * 6.0) + 6;

    // Called for every page. It redraws the heading, title, QR, labels, buyer lines, totals and
    // words, then returns the band area left for table rows.
    auto start = [d, frame, headerMm, footerMm](tools::Page& p, int) {
        // With a firm heading everything moves down by its 23 mm. Without one the top of the frame
        // is kept free for pre-printed stationery.
        const double top = frame.top() + (d.firm ? drawFirmHeading(p, frame, *d.firm) : 0);
        if (!d.branch.isEmpty()) p.text({frame.right() - 80, top, 80, 6}, d.branch, tools::printFont(9));
        p.text({frame.left() + kQrMm + 5, top + 5, frame.width() - 2 * (kQrMm + 5), 10}, d.title, tools::printFont(16, true),
               Qt::AlignCenter);
        drawQr(p, d.qrPayload, {frame.left(), top, kQrMm, kQrMm});
        // Header labels in two columns to the right of the QR symbol.
        const double area = frame.width() - kQrMm - 6;
        const double colW = area / 2;
        for (int i = 0; i < d.header.size(); ++i) {
            const int row = i / 2, col = i % 2;
            // Labels go right to left: even indexes fill the right column, odd ones the left.
            // Label 3 lands in row 1, left column.
            const QRectF r(frame.right() - (col + 1) * colW, top + 17 + row * kRowMm, colW - 2, kRowMm);
            labelPair(p, r, d.header[i].first, d.header[i].second, 26);
        }
        // The buyer lines start under the last label row, using the same row count as headerRows.
        double y = top + 17 + ((d.header.size() + 1) / 2) * kRowMm;
        for (const QString& b : d.buyerLines) {
            p.text({frame.left() + kQrMm + 6, y, area, 5}, b, tools::printFont(9));
            y += 5;
        }
        // Totals and words at the bottom of every page.
        const double fy = frame.bottom() - footerMm;
        p.line({frame.left(), fy}, {frame.right(), fy}, 0.3);
        const double totW = 80;
        for (int i = 0; i < d.totals.size(); ++i) {
            const QRectF r(frame.left(), fy + 3 + i * kRowMm, totW, kRowMm);
            p.rect(r, 0.15);
            tools::TextItem& v = p.text({r.left() + 1, r.top(), 30, r.height()}, d.totals[i].second,
                                        tools::printNumberFont(9, true), Qt::AlignLeft | Qt::AlignVCenter);
            v.rightToLeft = false;
            p.text({r.left() + 32, r.top(), r.width() - 33, r.height()}, d.totals[i].first, tools::printFont(9, true));
        }
        for (int i = 0; i < d.words.size(); ++i)
            p.text({frame.left() + totW + 4, fy + 3 + i * 6.0, frame.width() - totW - 4, 6}, d.words[i], tools::printFont(9));
        // The rows get what remains between header and footer, less 2 mm. The totals drawn above
        // therefore repeat on every page.
        return QRectF(frame.left(), top + headerMm, frame.width(), frame.bottom() - top - headerMm - footerMm - 2);
    };
    tools::BandWriter w(doc, start);
    writeTable(w, d.lines, d.widthsMm);
    w.finish();
    return doc;
}

tools::Document layoutCompactInvoice(const core::Session& s, const SavedInvoice& inv, const QMarginsF& marginsMm,
                                     bool branchNote, Output out)
{
    const SalesHeader& h = inv.header;
    CompactDocument d;
    d.title = invoiceTitle(h);
    // Trimming the joined text keeps a missing branch number or name from leaving a stray space.
    d.branch = (s.mvBrNo.trimmed() + QLatin1Char(' ') + s.mvBrNm.trimmed()).trimmed();
    d.header = {{QStringLiteral("رقم الفاتورة:"), num(QString::number(h.INVSEL))},
                {QStringLiteral("التاريخ:"), num(shownDate(h.TRDATE))},
                {QStringLiteral("رقم الحساب:"), num(h.ACCTNO)},
                {QStringLiteral("الرقم الضريبي:"), num(h.address.TAXCODE)},
                {QStringLiteral("الاسم:"), buyerName(inv)},
                {QStringLiteral("الهاتف:"), num(inv.telephone)},
                {QStringLiteral("طريقة السداد:"), termsText(h)}};
    d.buyerLines = buyerAddressLines(h);
    d.lines.columns = {Column(QStringLiteral("رقم الصنف"), ColumnKind::Text, 14),
                       Column(QStringLiteral("الوصف"), ColumnKind::Text, 40),
                       Column(QStringLiteral("الوحدة"), ColumnKind::Text, 10),
                       Column(QStringLiteral("الكمية"), ColumnKind::Qty, 12),
                       Column(QStringLiteral("السعر"), ColumnKind::Qty, 12),
                       Column(QStringLiteral("الـمـبــلـغ"), ColumnKind::Money, 14)};
    for (const PrintedLine& l : inv.lines)
        d.lines.rows.push_back({l.line.ITEMNO, l.description, l.unit, l.line.QTYSOLD.toDecimal(), l.line.UPRICE.toDecimal(),
                                l.line.grossValue().toDecimal()});
    d.totals = {{QStringLiteral("الإجمالي"), h.SUBAMNT.toString()},
                {QStringLiteral("الـخـصــم"), h.DISVAL.toString()},
                {QStringLiteral("الـمـجـمــوع قبل الضريبة"), h.AMOUNT.toString()},
                {QStringLiteral("ضريبة القيمة المضافة:"), h.VTAX.toString()},
                {QStringLiteral("الـمـجـمــوع"), h.INVTOT.toString()}};
    const Qty units = inv.unitCount();
    d.words = {amountPhrase(h.INVTOT),
               QStringLiteral("نسبة الضريبة: ") + num(QString::number(h.VATPER, 'f', 2) + QLatin1Char('%')),
               QStringLiteral("العدد: ") + num(units.toString()) + QStringLiteral("  ") + quantityPhrase(units),
               QStringLiteral("المستخدم: ") + h.USERID + QStringLiteral("    المندوب: ") + inv.salesmanName,
               QStringLiteral("الرصيد الحالي: ") + (inv.cashAccount ? QString() : num(inv.balanceAfter.toString()))};
    // The general note is only added when asked for and not blank; it adds one word line, and so 6
    // mm, to the footer.
    if (branchNote && !s.mGNote.trimmed().isEmpty()) d.words << s.mGNote.trimmed();
    d.qrPayload = invoiceQrPayload(s, h);
    d.marginsMm = marginsMm;
    // The firm heading is drawn only for PDF output; paper output assumes stationery that carries
    // it.
    if (out == Output::PdfFile) d.firm = firmHeading(s);
    return layoutCompactDocument(d);
}

tools::Document layoutElectronicInvoice(const core::Session& s, const SavedInvoice& inv, const QMarginsF& marginsMm,
                                        Output out)
{
    const SalesHeader& h = inv.header;
    tools::Document doc;
    doc.title = text::taxInvoice();
    doc.setup.paper = QPageSize(QPageSize::A4);
    QMarginsF m = marginsMm;
    m.setRight(std::max(m.right(), 8.0));
    m.setLeft(std::max(m.left(), 4.0));
    doc.setup.marginsMm = m;
    const QRectF frame = doc.setup.frameMm();
    // A PDF always carries the heading. Paper carries it unless gPHeader is "F", which leaves it
    // to the stationery.
    const bool withHeading = out == Output::PdfFile || s.gPHeader.trimmed() != QLatin1String("F");
    const QString payload = invoiceQrPayload(s, h);

    auto latin = [](tools::Page& p, const QRectF& r, const QString& t, Qt::Alignment a, const QFont& f) {
        tools::TextItem& it = p.text(r, t, f, a);
        it.rightToLeft = false;
    };
    // Arabic caption on the right, value in the middle, English caption on the left.
    auto bilingual = [&](tools::Page& p, const QRectF& r, const QString& ar, const QString& value, const QString& en,
                         double captionMm) {
        p.text({r.right() - captionMm, r.top(), captionMm, r.height()}, ar, tools::printFont(8.5, true));
        const double valueMm = r.width() - 2 * captionMm;
        p.text({r.left() + captionMm, r.top(), valueMm, r.height()}, tools::elidedText(tools::printFont(9), value, valueMm - 1),
               tools::printFont(9), Qt::AlignHCenter | Qt::AlignVCenter);
        latin(p, {r.left(), r.top(), captionMm, r.height()}, en, Qt::AlignLeft | Qt::AlignVCenter, tools::printSansFont(7.5, true));
    };

    double y = frame.top();
    tools::Page& p = doc.addPage();
    if (withHeading) {
        if (const QImage logo = firmLogo(s); !logo.isNull()) p.image({frame.left(), y, 30, 20}, logo, true);
        p.text({frame.left() + 32, y, frame.width() - 64, 8}, s.mFirmN, tools::printFont(15, true), Qt::AlignCenter);
        p.text({frame.left() + 32, y + 8, frame.width() - 64, 5.5}, s.mAddrs, tools::printFont(9), Qt::AlignCenter);
        p.text({frame.left() + 32, y + 13.5, frame.width() - 64, 5.5},
               QStringLiteral("هاتف: ") + num(s.mTelNo) + QStringLiteral("    سجل تجاري:") + num(s.mCRReg), tools::printFont(9),
               Qt::AlignCenter);
    }
    // The 21 mm and the rule are kept even without a heading, so the rest of the page sits at the
    // same place either way.
    y += 21;
    p.line({frame.left(), y}, {frame.right(), y}, 0.4);
    y += 2;
    drawQr(p, payload, {frame.left(), y, kQrMm, kQrMm});
    p.text({frame.left() + kQrMm + 5, y, frame.width() - kQrMm - 10, 8}, QStringLiteral("فاتورة ضريبية"),
           tools::printFont(15, true), Qt::AlignCenter);
    latin(p, {frame.left() + kQrMm + 5, y + 8, frame.width() - kQrMm - 10, 6}, QStringLiteral("Tax Invoice"), Qt::AlignCenter,
          tools::printSansFont(11, true));
    {
        const double x0 = frame.left() + kQrMm + 10, w = frame.right() - x0;
        double ry = y + 15;
        const QList<std::array<QString, 3>> rows = {
            {QStringLiteral("رقم الفاتورة:"), num(QString::number(h.INVSEL)), QStringLiteral("Invoice No.:")},
            {QStringLiteral("طريقة السداد:"), termsText(h), QStringLiteral("Payment Mode:")},
            {QStringLiteral("تاريخ إصدار الفاتورة:"), num(shownDate(h.TRDATE)), QStringLiteral("Invoice Issue Date:")},
            {QStringLiteral("تاريخ التوريد:"), num(shownDate(h.TRDATE)), QStringLiteral("Date of Supply:")}};
        for (const auto& r : rows) {
            bilingual(p, {x0, ry, w, 5.5}, r[0], r[1], r[2], 38);
            ry += 5.5;
        }
        // The blocks start below whichever is lower, the QR or the four label rows, plus 3 mm:
        // rows from y + 15 end at y + 37, below the QR's y + 30, so y becomes y + 40.
        y = std::max(y + kQrMm, ry) + 3;
    }
    // Seller (right) and buyer (left) blocks.
    {
        const double gap = 4, bw = (frame.width() - gap) / 2;
        const QRectF seller(frame.right() - bw, y, bw, 0), buyer(frame.left(), y, bw, 0);
        const masters::AccountAddress& a = h.address;
        auto both = [](const QString& ar, const QString& en) {
            const QString x = ar.trimmed(), e = en.trimmed();
            // The English form is added after " / " only when it is non-empty and differs from the
            // Arabic one.
            return e.isEmpty() || e == x ? x : x + QStringLiteral(" / ") + e;
        };
        struct Row { QString ar, en, seller, buyer; };
        const QList<Row> rows = {
            {QStringLiteral("الاسم"), QStringLiteral("Name"), s.mFirmN, buyerName(inv)},
            {QStringLiteral("رقم المبنى"), QStringLiteral("Building No"), num(s.cBuildNo), num(a.BUILDNO)},
            {QStringLiteral("اسم الشارع"), QStringLiteral("Street"), both(s.cStreetNm, s.cStreetNmE), both(a.STREETNM, a.STREETNME)},
            {QStringLiteral("الحي"), QStringLiteral("District"), both(s.cDistrict, s.cDistrictE), both(a.DISTRICT, a.DISTRICTE)},
            {QStringLiteral("المدينة"), QStringLiteral("City"), both(s.cCity, s.cCityE), both(a.CITY, a.CITYE)},
            {QStringLiteral("البلد"), QStringLiteral("Country"), both(s.cCountry, s.cCountryE), both(a.COUNTRY, a.COUNTRYE)},
            {QStringLiteral("الرمز البريدي"), QStringLiteral("Postal Code"), num(s.cPCode), num(a.PCODE)},
            {QStringLiteral("الرقم الإضافي"), QStringLiteral("Additional No"), num(s.cAddrN2), num(a.ADDRN2)},
            {QStringLiteral("الرقم الضريبي"), QStringLiteral("VAT Number"), num(s.cTaxCode), num(a.TAXCODE)},
            {QStringLiteral("معرف آخر"), QStringLiteral("Other ID"), num(s.cOtherID), num(a.OTHERID)},
            {QStringLiteral("الهاتف"), QStringLiteral("Telephone"), num(s.mTelNo), num(inv.telephone)}};
        const double rowH = 5;
        const QList<std::pair<QRectF, std::pair<QString, QString>>> heads = {
            {seller, {QStringLiteral("المورد"), QStringLiteral("Seller")}}, {buyer, {QStringLiteral("العميل"), QStringLiteral("Buyer")}}};
        // Side 0 is the seller box on the right and side 1 the buyer box on the left; both use the
        // same row captions, each taking its own value.
        for (int side = 0; side < 2; ++side) {
            const QRectF b = heads[side].first;
            p.rect({b.left(), y, b.width(), 6}, 0.25, QColor(235, 235, 235));
            bilingual(p, {b.left() + 1, y, b.width() - 2, 6}, heads[side].second.first, QString(), heads[side].second.second, 30);
            double ry = y + 6;
            for (const Row& r : rows) {
                bilingual(p, {b.left() + 1, ry, b.width() - 2, rowH}, r.ar, side == 0 ? r.seller : r.buyer, r.en, 24);
                ry += rowH;
            }
            p.rect({b.left(), y, b.width(), ry - y}, 0.25);
        }
        // Both boxes have the same height, so y moves past one: a 6 mm title, 11 rows of 5 mm and
        // a 4 mm gap, 65 mm in all.
        y += 6 + rows.size() * rowH + 4;
    }

    // Lines, then the totals and words after the last line.
    tools::Table t;
    t.columns = {Column(QStringLiteral("رقم الصنف"), ColumnKind::Text, 12),
                 Column(QStringLiteral("الــبــيــــــــــــــــــــــــــــــــــــان"), ColumnKind::Text, 30),
                 Column(QStringLiteral("سعر الوحدة"), ColumnKind::Qty, 11),
                 Column(QStringLiteral("الكمية"), ColumnKind::Qty, 10),
                 Column(QStringLiteral("مبلغ خاضع للضريبة"), ColumnKind::Money, 12),
                 Column(QStringLiteral("خصومات"), ColumnKind::Money, 10),
                 Column(QStringLiteral("% الضريبة"), ColumnKind::Money, 8),
                 Column(QStringLiteral("مبلغ الضريبة"), ColumnKind::Money, 11),
                 Column(QStringLiteral("المجموع بالضريبة"), ColumnKind::Money, 12)};
    for (const PrintedLine& l : inv.lines)
        t.rows.push_back({l.line.ITEMNO, l.description, l.line.UPRICE.toDecimal(), l.line.QTYSOLD.toDecimal(),
                          l.line.AMOUNT.toDecimal(), l.line.DISVAL.toDecimal(), l.line.VATPER.toDecimal(),
                          l.line.VATAMNT.toDecimal(), l.line.valueWithTax().toDecimal()});
    const QStringList english = {QStringLiteral("Item No."),     QStringLiteral("Description"), QStringLiteral("U. Price"),
                                 QStringLiteral("Qntity"),       QStringLiteral("Taxible Amnt"), QStringLiteral("Discount"),
                                 QStringLiteral("Tax %"),        QStringLiteral("Tax Amnt"),    QStringLiteral("Total w/VAT")};
    const double firstTop = y;
    // The first page's rows start under the blocks drawn above; later pages start at the frame
    // top. Each keeps 12 mm at the bottom for the footer.
    auto start = [frame, firstTop](tools::Page&, int index) {
        const double top = index == 0 ? firstTop : frame.top();
        return QRectF(frame.left(), top, frame.width(), frame.bottom() - top - 12);
    };
    const QString branchText = QStringLiteral("BR") + s.mvBrNo.trimmed() + QLatin1Char('-');
    // The footer shows "page / pages" and the branch code left to right, and the user in Arabic,
    // on one 6 mm line.
    auto footer = [frame, branchText, h](tools::Page& pg, int index, int count) {
        tools::TextItem& it = pg.text({frame.left(), frame.bottom() - 6, frame.width(), 6},
                                      QStringLiteral("%1 / %2    %3").arg(index + 1).arg(count).arg(branchText),
                                      tools::printSansFont(8), Qt::AlignLeft | Qt::AlignVCenter);
        it.rightToLeft = false;
        pg.text({frame.left(), frame.bottom() - 6, frame.width(), 6}, QStringLiteral("المستخدم: ") + h.USERID,
                tools::printFont(8));
    };
    // The first page was already started above; the band writer starts its own pages, so the
    // heading drawn so far moves into its first page.
    tools::Page heading = p;
    // The copy in `heading` must be taken before clear(), which discards the page `p` refers to.
    doc.pages.clear();
    tools::BandWriter w(doc, [start, heading](tools::Page& pg, int index) {
        if (index == 0) pg.items = heading.items;
        return start(pg, index);
    }, footer);
    writeTable(w, t, {}, english);

    const QList<std::array<QString, 3>> totals = {
        {QStringLiteral("الإجمالي (غير شامل ضريبة القيمة المضافة)"), h.SUBAMNT.toString(), QStringLiteral("Total (Excluding VAT)")},
        {QStringLiteral("مجموع الخصومات"), h.DISVAL.toString(), QStringLiteral("Discount")},
        {QStringLiteral("الإجمالي الخاضع للضريبة (غير شامل ضريبة القيمة المضافة))"), h.AMOUNT.toString(),
         QStringLiteral("Taxable Amount (Excl. VAT)")},
        {QStringLiteral("مجموع ضريبة القيمة المضافة"), h.VTAX.toString(), QStringLiteral("Total VAT")},
        {QStringLiteral("إجمالي المبلغ المستحق"), h.INVTOT.toString(), QStringLiteral("Total Amount Due")}};
    // 4 + 5 × 6.5 + 20 = 56.5 mm is asked for, covering the spacer, the five totals and the amount
    // in words.
    w.keepSpace(4 + totals.size() * 6.5 + 20);
    // An empty 4 mm band separates the table from the totals.
    w.add(4, [](tools::Page&, const QRectF&) {});
    for (const auto& r : totals) {
        w.add(6.5, [r, latin](tools::Page& pg, const QRectF& band) {
            // Each totals row is a 150 mm box at the band's right. The Arabic caption takes its
            // right 81 mm, the value 26 mm from 40 mm in, and the English caption the leftmost 39
            // mm.
            const QRectF b(band.right() - 150, band.top(), 150, band.height());
            pg.rect(b, 0.2);
            pg.text({b.right() - 82, b.top(), 81, b.height()}, r[0], tools::printFont(8.5, true));
            latin(pg, {b.left() + 40, b.top(), 26, b.height()}, r[1], Qt::AlignLeft | Qt::AlignVCenter, tools::printNumberFont(9, true));
            latin(pg, {b.left() + 1, b.top(), 39, b.height()}, r[2], Qt::AlignLeft | Qt::AlignVCenter, tools::printSansFont(7.5, true));
        });
    }
    w.add(8, [h](tools::Page& pg, const QRectF& band) { pg.text(band, amountPhrase(h.INVTOT), tools::printFont(10, true)); });
    if (!s.mGNote.trimmed().isEmpty())
        w.add(7, [note = s.mGNote.trimmed()](tools::Page& pg, const QRectF& band) { pg.text(band, note, tools::printFont(9)); });
    w.finish();
    return doc;
}

tools::Document layoutOnStationery(const core::Session& s, CompactDocument d, Output out)
{
    // The margins come from the user's saved ones when a firm database is open, otherwise from the
    // defaults; the caller's margins are replaced.
    d.marginsMm = s.FirmDB ? tools::readUserMargins(*s.FirmDB, s.UNM).invoicePageMarginsMm()
                           : tools::UserMargins().invoicePageMarginsMm();
    // For PDF output the heading is drawn directly.
    if (out == Output::PdfFile) d.firm = firmHeading(s);
    tools::Document doc = layoutCompactDocument(d);
    // Paper output prints without a heading, for stationery, and carries a second layout with the
    // heading as its pdfFile.
    if (out == Output::Paper) {
        d.firm = firmHeading(s);
        doc.pdfFile = std::make_shared<const tools::Document>(layoutCompactDocument(d));
    }
    return doc;
}

std::optional<tools::Document> layoutInvoice(const core::Session& s, const SavedInvoice& inv, bool branchNote)
{
    // Only forms 0 and 1 have a layout; any other vSelForm prints nothing.
    if (s.vSelForm != 0 && s.vSelForm != 1) return std::nullopt;
    QMarginsF margins = tools::UserMargins().invoicePageMarginsMm();
    if (s.FirmDB) margins = tools::readUserMargins(*s.FirmDB, s.UNM).invoicePageMarginsMm();
    auto layout = [&](Output out) {
        return s.vSelForm == 0 ? layoutCompactInvoice(s, inv, margins, branchNote, out)
                               : layoutElectronicInvoice(s, inv, margins, out);
    };
    tools::Document doc = layout(Output::Paper);
    // The compact form never puts the heading on paper, and the electronic form leaves it off only
    // when gPHeader is "F". In those cases a PDF variant with the heading is attached.
    const bool stationeryHeading = s.vSelForm == 0 || s.gPHeader.trimmed() == QLatin1String("F");
    if (stationeryHeading) doc.pdfFile = std::make_shared<const tools::Document>(layout(Output::PdfFile));
    return doc;
}

} // namespace kv::documents
