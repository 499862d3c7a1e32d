/*
 * Builds printable documents for receipts, payments, debit or credit notices and journal vouchers.
 * Each loadPrinted function reads one record and the names of the accounts it refers to within a
 * single transaction. Each layout function turns that record into a tools::Document. A receipt,
 * and a payment on the small forms, fills a Face, which drawFace lays out through field at fixed
 * millimetre offsets; smallOrA4 then chooses the plain small page, the captionless pre-printed
 * page (with a captioned copy for files) or the A4 page. The A4 payment flows its lines through a
 * BandWriter table with a repeated page header, and the journal voucher goes through ListReport.
 */
#include "accounting/VoucherPrint.h"
#include "core/Session.h"
#include "db/Connection.h"
#include "documents/AmountInWords.h"
#include "documents/PurchaseInvoice.h" // the void mark
#include "tools/ListReport.h"
#include "tools/PrintSettings.h"
#include "tools/Table.h"
#include <QHash>
#include <algorithm>

namespace kv::accounting {

using core::Money;
using documents::Output;

namespace {

QString num(const QString& v) { return tools::isolate(v); }
// An invalid date, such as an absent cheque date, prints as an empty field.
QString shownDate(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString(); }

// The names of the accounts named, read once each.
QHash<QString, QString> accountNames(db::Transaction& tr, const QStringList& numbers)
{
    // Keys are trimmed account numbers. An account not found maps to an empty name, and empty
    // numbers are never queried, so value() on either gives an empty string.
    QHash<QString, QString> names;
    db::Query q(tr, QStringLiteral("select ACCTNAME from ACCT where ACCTNO = :A"));
    for (const QString& n : numbers) {
        const QString key = n.trimmed();
        if (key.isEmpty() || names.contains(key)) continue;
        q.bind(QStringLiteral("A"), key).execute();
        names.insert(key, q.next() ? q.text(QStringLiteral("ACCTNAME")).trimmed() : QString());
    }
    return names;
}

QMarginsF voucherMargins(const core::Session& s)
{
    // Without a firm database the margins are all zero; the minimums set by each form then apply.
    if (!s.FirmDB) return {};
    return tools::readUserMargins(*s.FirmDB, s.UNM).voucherPageMarginsMm();
}

// What the small voucher page shows, whichever voucher it is.
struct Face {
    // Every value is already formatted text. field chooses the number font for number, date and
    // amount by its figure flag, not by the text itself.
    QString title, partyCaption, partyCaptionEn;
    QString number, date, amount, method, account, accountName, words, chequeNo, chequeDate, bank, description, author;
    bool cancelled = false;
};

// One field: the Arabic caption on the right, the English one on the left, the value between.
// The captions print only on plain paper; pre-printed stationery has them in these places.
void field(tools::Page& p, const QRectF& r, const QString& ar, const QString& value, const QString& en, bool captions,
           bool figure = false, double captionMm = 30, double englishMm = 22)
{
    // The value sits between the English caption on the left and the Arabic caption on the right.
    // For example, r 200 mm wide with the defaults 30 and 22 leaves a value 148 mm wide, starting
    // 22 mm from the left.
    const QRectF v(r.left() + englishMm, r.top(), r.width() - captionMm - englishMm, r.height());
    if (captions) {
        p.text({r.right() - captionMm, r.top(), captionMm, r.height()}, ar, tools::printFont(10, true));
        tools::TextItem& e = p.text({r.left(), r.top(), englishMm, r.height()}, en, tools::printSansFont(8, true),
                                    Qt::AlignLeft | Qt::AlignVCenter);
        e.rightToLeft = false;
        p.line({v.left(), v.bottom() - 0.5}, {v.right(), v.bottom() - 0.5}, 0.15).style = Qt::DotLine;
    }
    const QFont f = figure ? tools::printNumberFont(10.5, true) : tools::printFont(10.5);
    // The value is elided to the box width minus 2 mm of padding. Figures are centred and forced
    // left to right, while text is right-aligned.
    tools::TextItem& t = p.text(v.adjusted(1, 0, -1, 0), tools::elidedText(f, value, v.width() - 2), f,
                                figure ? Qt::AlignCenter : (Qt::AlignRight | Qt::AlignVCenter));
    if (figure) t.rightToLeft = false;
}

// The voucher's face in `area` (about 200 x 85 mm). Returns the bottom of what it drew.
double drawFace(tools::Page& p, const QRectF& area, const Face& f, bool captions)
{
    const double x = area.left(), w = area.width(), y = area.top();
    // The top row splits into a 66 mm number field on the right, a 66 mm date field on the left
    // and a 60 mm title centred between them.
    const double third = 66;
    // The type of voucher: the same stationery serves receipts and payments, so it is printed.
    tools::TextItem& title = p.text({x + (w - 60) / 2, y, 60, 10}, f.title, tools::printFont(15, true), Qt::AlignCenter);
    if (captions) title.frameMm = 0.4;
    field(p, {area.right() - third, y, third, 9}, QStringLiteral("رقم السـند"), f.number, QStringLiteral("V. No"), captions, true,
          24, 14);
    field(p, {x, y, third, 9}, QStringLiteral("التاريخ"), f.date, QStringLiteral("Date"), captions, true, 18, 12);
    p.text({x + (w - 60) / 2, y + 11, 60, 6}, f.method, tools::printFont(9.5), Qt::AlignCenter);
    {
        const QRectF box(x, y + 12, third, 9);
        // Inset by 12 mm on the left and 18 mm on the right, matching that field's English and
        // Arabic caption widths, so the frame encloses only the amount.
        if (captions) p.rect(box.adjusted(12, 0, -18, 0), 0.3);
        field(p, box, QStringLiteral("الـمـبــلـغ"), f.amount, QStringLiteral("Amount"), captions, true, 18, 12);
    }
    field(p, {x, y + 24, w, 9}, f.partyCaption,
          f.account.isEmpty() ? QString() : num(f.account) + QStringLiteral("   ") + f.accountName, f.partyCaptionEn, captions,
          false, 36, 26);
    field(p, {x, y + 35, w, 9}, QStringLiteral("مبـلغ وقـدره"), f.words, QStringLiteral("The Sum of"), captions, false, 36, 26);
    {
        const double half = w / 2;
        QString cheque = num(f.chequeNo);
        // The cheque date is added only when present, and the whole cheque field stays blank
        // without a cheque number, even if a date exists.
        if (f.chequeDate.size()) cheque += QStringLiteral("   ") + num(f.chequeDate);
        field(p, {x + half, y + 46, half, 9}, QStringLiteral("رقـم الشـيـك"), f.chequeNo.isEmpty() ? QString() : cheque,
              QStringLiteral("Checque No."), captions, false, 36, 24);
        field(p, {x, y + 46, half - 2, 9}, QStringLiteral("على بنـك"), f.bank, QStringLiteral("Bank"), captions, false, 24, 14);
    }
    field(p, {x, y + 57, w, 9}, QStringLiteral("وذلك عن قيمة"), f.description, QStringLiteral("For"), captions, false, 36, 26);
    if (f.cancelled) {
        // The void mark reuses the purchase invoice's text, in dark red, below the description
        // row.
        tools::TextItem& c = p.text({x + (w - 60) / 2, y + 68, 60, 9}, documents::text::voidInvoice(), tools::printFont(13, true),
                                    Qt::AlignCenter);
        c.color = QColor(170, 0, 0);
    }
    p.text({area.right() - 70, y + 70, 70, 7}, QStringLiteral("إعداد: ") + f.author, tools::printFont(9));
    // The face reserves a fixed 78 mm below area.top() whatever it holds; the callers place the
    // signatures under that.
    return y + 78;
}

// The small voucher page (8.5 x 5.5 inches) with the user's top and left margins.
tools::Document smallForm(const core::Session& s, const Face& f, bool captions)
{
    tools::Document doc;
    doc.title = f.title;
    QMarginsF m = voucherMargins(s);
    // The user's right, left and bottom margins are raised to at least 8, 6 and 5 mm; the top
    // margin is taken as it is.
    m.setRight(std::max(m.right(), 8.0));
    m.setLeft(std::max(m.left(), 6.0));
    m.setBottom(std::max(m.bottom(), 5.0));
    // The page is 8.5 by 5.5 inches, about 215.9 by 139.7 mm.
    doc.setup = tools::PageSetup::custom(tools::inchToMm(8.5), tools::inchToMm(5.5), m);
    const QRectF frame = doc.setup.frameMm();
    tools::Page& p = doc.addPage();
    const double bottom = drawFace(p, {frame.left(), frame.top() + 4, frame.width(), 80}, f, captions);
    // The manager's signature caption prints only on plain paper, like the face's captions.
    if (captions) {
        p.text({frame.left(), bottom + 4, 45, 6}, QStringLiteral("المدير المـالي"), tools::printFont(10, true), Qt::AlignCenter);
        tools::TextItem& e = p.text({frame.left(), bottom + 10, 45, 5}, QStringLiteral("Manager"), tools::printSansFont(8, true),
                                    Qt::AlignCenter);
        e.rightToLeft = false;
    }
    return doc;
}

// Plain A4: the firm's heading, the face with its captions, and the signatures under it.
tools::Document a4Form(const core::Session& s, const Face& f, const QList<QPair<QString, QString>>& signatures)
{
    tools::Document doc;
    doc.title = f.title;
    doc.setup.paper = QPageSize(QPageSize::A4);
    QMarginsF m = voucherMargins(s);
    m.setRight(std::max(m.right(), 8.0));
    m.setLeft(std::max(m.left(), 6.0));
    doc.setup.marginsMm = m;
    const QRectF frame = doc.setup.frameMm();
    tools::Page& p = doc.addPage();
    // drawFirmHeading returns the height it used, so the face starts 4 mm below the heading.
    const double top = frame.top() + documents::drawFirmHeading(p, frame, documents::firmHeading(s));
    const double bottom = drawFace(p, {frame.left(), top + 4, frame.width(), 80}, f, true);
    // The signatures share the width equally and are placed from the right edge leftwards. For
    // example, a 196 mm frame with three signatures gives cells of about 65.3 mm. The max with 1
    // keeps the division defined when there are none.
    const double cell = frame.width() / std::max<qsizetype>(1, signatures.size());
    for (int i = 0; i < signatures.size(); ++i) {
        const QRectF r(frame.right() - (i + 1) * cell, bottom + 8, cell, 6);
        p.text(r, signatures[i].first, tools::printFont(10, true), Qt::AlignCenter);
        tools::TextItem& e = p.text(r.translated(0, 6), signatures[i].second, tools::printSansFont(8, true), Qt::AlignCenter);
        e.rightToLeft = false;
        p.line({r.left() + 8, r.bottom() + 18}, {r.right() - 8, r.bottom() + 18}, 0.2).style = Qt::DotLine;
    }
    return doc;
}

tools::Document smallOrA4(const core::Session& s, const Face& f, VoucherForm form, Output out,
                          const QList<QPair<QString, QString>>& signatures)
{
    // A4 ignores the output kind. Blank prints the captions on the page. PrePrinted prints none
    // and attaches a captioned copy as pdfFile, or returns that copy itself when the output is a
    // PDF file.
    if (form == VoucherForm::A4) return a4Form(s, f, signatures);
    tools::Document doc = smallForm(s, f, form == VoucherForm::Blank);
    if (form == VoucherForm::PrePrinted) {
        // A file has no stationery under it: it prints the captions itself.
        auto file = std::make_shared<tools::Document>(smallForm(s, f, true));
        if (out == Output::PdfFile) return *file;
        doc.pdfFile = std::move(file);
    }
    return doc;
}

} // namespace

VoucherForm voucherFormAt(const QString& index)
{
    // "1" gives Blank and "2" gives A4. Anything else, including empty or non-numeric text that
    // toInt reads as 0, gives PrePrinted.
    const int i = index.trimmed().toInt();
    return i == 1 ? VoucherForm::Blank : i == 2 ? VoucherForm::A4 : VoucherForm::PrePrinted;
}

std::optional<VoucherForm> voucherFormNamed(const QString& name)
{
    // Matching is trimmed and case-insensitive. An unknown name gives nullopt, where voucherFormAt
    // would fall back to PrePrinted.
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("preprinted")) return VoucherForm::PrePrinted;
    if (n == QLatin1String("blank")) return VoucherForm::Blank;
    if (n == QLatin1String("a4")) return VoucherForm::A4;
    return std::nullopt;
}

Money PrintedJournalVoucher::totalDr() const
{
    Money t;
    // Every line counts, so the debit total and the credit total can be compared to check balance.
    for (const JournalLine& l : lines) t += l.DR;
    return t;
}

Money PrintedJournalVoucher::totalCr() const
{
    Money t;
    for (const JournalLine& l : lines) t += l.CR;
    return t;
}

std::optional<PrintedReceipt> loadPrintedReceipt(const core::Session& s, int number)
{
    // Each loader reads inside its own transaction and commits after the names are read. When the
    // record is missing it returns before the commit.
    db::Transaction tr(*s.MainDB);
    auto r = loadReceipt(tr, number);
    if (!r) return std::nullopt;
    PrintedReceipt out{*r, accountNames(tr, {r->ACCTNO}).value(r->ACCTNO.trimmed())};
    tr.commit();
    return out;
}

std::optional<PrintedPayment> loadPrintedPayment(const core::Session& s, int number)
{
    db::Transaction tr(*s.MainDB);
    auto p = loadPayment(tr, number);
    if (!p) return std::nullopt;
    // The paying account comes first, then each line's account. accountNames queries a repeated
    // account only once, and lineNames stays parallel to p->lines by index.
    QStringList accounts{p->ACCTNO2};
    for (const PaymentLine& l : p->lines) accounts << l.ACCTNO;
    const QHash<QString, QString> names = accountNames(tr, accounts);
    PrintedPayment out{*p, names.value(p->ACCTNO2.trimmed()), {}};
    for (const PaymentLine& l : p->lines) out.lineNames << names.value(l.ACCTNO.trimmed());
    tr.commit();
    return out;
}

std::optional<PrintedNotice> loadPrintedNotice(const core::Session& s, int number)
{
    db::Transaction tr(*s.MainDB);
    auto n = loadNotice(tr, number);
    if (!n) return std::nullopt;
    PrintedNotice out{*n, accountNames(tr, {n->ACCTNO}).value(n->ACCTNO.trimmed())};
    tr.commit();
    return out;
}

std::optional<PrintedJournalVoucher> loadPrintedJournalVoucher(const core::Session& s, int number)
{
    db::Transaction tr(*s.MainDB);
    PrintedJournalVoucher v;
    v.number = number;
    v.lines = loadJournalVoucher(tr, number);
    // A voucher number with no journal lines is treated as no voucher.
    if (v.lines.isEmpty()) return std::nullopt;
    QStringList accounts;
    for (const JournalLine& l : v.lines) accounts << l.ACCTNO;
    const QHash<QString, QString> names = accountNames(tr, accounts);
    for (const JournalLine& l : v.lines) v.names << names.value(l.ACCTNO.trimmed());
    tr.commit();
    return v;
}

tools::Document layoutReceipt(const core::Session& s, const PrintedReceipt& pr, VoucherForm form, Output out)
{
    const Receipt& r = pr.receipt;
    Face f;
    f.title = text::receiptTitle();
    f.partyCaption = QStringLiteral("اسـتلمنا من المكرم/");
    f.partyCaptionEn = QStringLiteral("Received From");
    f.number = QString::number(r.RVNO);
    f.date = shownDate(r.TRDATE);
    f.amount = r.CR.toString();
    f.method = r.TIRMS.trimmed();
    f.account = r.ACCTNO.trimmed();
    f.accountName = pr.accountName;
    // The amount is written out in words from CR. The signature list passed below is used only by
    // the A4 form.
    f.words = documents::amountPhrase(r.CR);
    f.chequeNo = r.CHKNO.trimmed();
    f.chequeDate = shownDate(r.CHKDATE);
    f.bank = r.CHKBANK.trimmed();
    f.description = r.DESCR.trimmed();
    f.author = r.USERID.trimmed();
    f.cancelled = r.cancelled();
    return smallOrA4(s, f, form, out,
                     {{QStringLiteral("المدير المـالي"), QStringLiteral("Manager")},
                      {QStringLiteral("امـين الصـندوق"), QStringLiteral("Cashier")},
                      {QStringLiteral("المســتلم"), QStringLiteral("Received by")}});
}

tools::Document layoutPayment(const core::Session& s, const PrintedPayment& pp, VoucherForm form, int currentLine, Output out)
{
    const Payment& v = pp.payment;
    // The small forms show one beneficiary account, the one at currentLine. An index outside the
    // lines, such as -1, leaves the account and name blank.
    if (form != VoucherForm::A4) {
        Face f;
        f.title = text::paymentTitle();
        f.partyCaption = QStringLiteral("صـرفنا للمكرم/ ");
        f.partyCaptionEn = QStringLiteral("Paid To");
        f.number = QString::number(v.PVNO);
        f.date = shownDate(v.TRDATE);
        f.amount = v.DR.toString();
        f.method = v.TIRMS.trimmed();
        if (currentLine >= 0 && currentLine < v.lines.size()) {
            f.account = v.lines[currentLine].ACCTNO.trimmed();
            f.accountName = pp.lineNames.value(currentLine);
        }
        f.words = documents::amountPhrase(v.DR);
        f.chequeNo = v.CHKNO.trimmed();
        f.chequeDate = shownDate(v.CHKDATE);
        f.bank = v.CHKBANK.trimmed();
        f.description = v.DESC2.trimmed();
        f.author = v.USERID.trimmed();
        f.cancelled = v.cancelled();
        return smallOrA4(s, f, form, out, {});
    }

    // The A4 form lists every account paid, over as many pages as they need.
    tools::Document doc;
    doc.title = text::paymentA4Title();
    doc.setup.paper = QPageSize(QPageSize::A4);
    QMarginsF m = voucherMargins(s);
    m.setRight(std::max(m.right(), 8.0));
    m.setLeft(std::max(m.left(), 6.0));
    // This form raises the bottom margin to at least 10 mm, more than the small page's 5 mm, to
    // leave room below the table bands.
    m.setBottom(std::max(m.bottom(), 10.0));
    doc.setup.marginsMm = m;
    const QRectF frame = doc.setup.frameMm();
    const documents::FirmHeading heading = documents::firmHeading(s);
    // The pairs are placed two per row, the first of each pair of entries in the right column.
    const QList<QPair<QString, QString>> header = {
        {QStringLiteral("رقـم الـسـنـد:"), num(QString::number(v.PVNO))},
        {QStringLiteral("الـتـاريــخ:"), num(shownDate(v.TRDATE))},
        {QStringLiteral("رقـم الحساب:"), num(v.ACCTNO2.trimmed())},
        {QStringLiteral("الاسـم:"), pp.payerName},
        {QStringLiteral("الـمـبــلـغ:"), num(v.DR.toString())},
        {QStringLiteral("طريقة الدفع:"), v.TIRMS.trimmed()},
        {QStringLiteral("رقـم الشـيـك:"), num(v.CHKNO.trimmed())},
        {QStringLiteral("على بنـك:"), v.CHKBANK.trimmed()},
        {QStringLiteral("تاريخ الشيك:"), num(shownDate(v.CHKDATE))},
        {QStringLiteral("بـيان الـدائـن:"), v.DESC2.trimmed()},
    };
    const bool cancelled = v.cancelled();
    // Everything is captured by value because BandWriter keeps the lambda after this scope. The
    // lambda draws the page's top block and returns the rectangle below it for the bands.
    auto start = [frame, heading, header, cancelled](tools::Page& p, int) {
        double y = frame.top() + documents::drawFirmHeading(p, frame, heading);
        tools::TextItem& t = p.text({frame.left() + (frame.width() - 70) / 2, y, 70, 10}, text::paymentA4Title(),
                                    tools::printFont(16, true), Qt::AlignCenter);
        t.frameMm = 0.4;
        if (cancelled) {
            tools::TextItem& c = p.text({frame.left(), y, 50, 10}, documents::text::voidInvoice(), tools::printFont(13, true),
                                        Qt::AlignCenter);
            c.color = QColor(170, 0, 0);
        }
        y += 14;
        const double colW = frame.width() / 2;
        for (int i = 0; i < header.size(); ++i) {
            // i % 2 picks the column, 0 on the right and 1 on the left, and i / 2 picks the 7 mm
            // row. The ten pairs fill 5 rows, and y then advances by (10 + 1) / 2 * 7 + 3 = 38 mm.
            const QRectF r(frame.right() - (i % 2 + 1) * colW, y + (i / 2) * 7.0, colW - 2, 7);
            documents::labelPair(p, r, header[i].first, header[i].second, 28);
        }
        y += ((header.size() + 1) / 2) * 7.0 + 3;
        p.text({frame.left(), y, frame.width(), 7}, QStringLiteral("حـسـابات المسـتفيدين"), tools::printFont(11, true));
        y += 8;
        return QRectF(frame.left(), y, frame.width(), frame.bottom() - y);
    };
    tools::BandWriter w(doc, start);
    tools::Table t;
    t.columns = {tools::Column(QStringLiteral("رقم الحساب"), tools::ColumnKind::Text, 12),
                 tools::Column(QStringLiteral("اسم الحساب"), tools::ColumnKind::Text, 32),
                 tools::Column(QStringLiteral("البيان"), tools::ColumnKind::Text, 32),
                 tools::Column(QStringLiteral("الـمـبــلـغ"), tools::ColumnKind::Money, 14)};
    for (int i = 0; i < v.lines.size(); ++i) {
        const PaymentLine& l = v.lines[i];
        // Rows follow line order, and each name comes from lineNames at the same index.
        t.rows.push_back({l.ACCTNO.trimmed(), pp.lineNames.value(i), l.DESCR.trimmed(), l.DR.toDecimal()});
    }
    documents::writeTable(w, t, {});
    // The printed total is the sum of the lines, while the words spell out the voucher's DR.
    const QString total = v.linesTotal().toString();
    const QString words = documents::amountPhrase(v.DR);
    const QString author = v.USERID.trimmed();
    // The 50 mm kept equals the height of the band added next, so the total, the words and the
    // signatures are laid out as one band.
    w.keepSpace(50);
    w.add(50, [total, words, author](tools::Page& p, const QRectF& band) {
        const QRectF box(band.left(), band.top() + 1, 70, 7);
        p.rect(box, 0.3);
        tools::TextItem& v = p.text({box.left() + 1, box.top(), 38, box.height()}, num(total), tools::printNumberFont(10, true),
                                    Qt::AlignLeft | Qt::AlignVCenter);
        v.rightToLeft = false;
        p.text({box.left() + 40, box.top(), 29, box.height()}, QStringLiteral("الاجمــالي"), tools::printFont(10, true));
        tools::TextItem& wd = p.text({band.left() + 74, band.top() + 1, band.width() - 74, 14}, words, tools::printFont(10));
        wd.wrap = true;
        p.text({band.right() - 70, band.top() + 16, 70, 6}, QStringLiteral("إعداد: ") + author, tools::printFont(9));
        const QStringList signs{QStringLiteral("أمين الصندوق:"), QStringLiteral("المحاسـب:"), QStringLiteral("الـمـديــر:"),
                                QStringLiteral("المسـتلم:")};
        // The four signature cells share the band width equally, placed from the right edge
        // leftwards.
        const double cell = band.width() / signs.size();
        for (int i = 0; i < signs.size(); ++i) {
            const QRectF r(band.right() - (i + 1) * cell, band.top() + 28, cell, 6);
            p.text(r, signs[i], tools::printFont(10, true), Qt::AlignCenter);
            p.line({r.left() + 6, r.bottom() + 12}, {r.right() - 6, r.bottom() + 12}, 0.2).style = Qt::DotLine;
        }
    });
    w.finish();
    return doc;
}

tools::Document layoutNotice(const core::Session& s, const PrintedNotice& pn, Output out)
{
    const Notice& n = pn.notice;
    tools::Document doc;
    doc.title = text::noticeTitle();
    doc.setup.paper = QPageSize(QPageSize::A4);
    // Notices use fixed 12 mm margins, not the user's voucher margins.
    doc.setup.marginsMm = {12, 12, 12, 12};
    const QRectF frame = doc.setup.frameMm();
    tools::Page& p = doc.addPage();
    double y = frame.top();
    // The firm heading is drawn only when the output is a PDF file.
    if (out == Output::PdfFile) y += documents::drawFirmHeading(p, frame, documents::firmHeading(s));
    tools::TextItem& t = p.text({frame.left() + (frame.width() - 80) / 2, y, 80, 11}, text::noticeTitle(), tools::printFont(16, true),
                                Qt::AlignCenter);
    t.frameMm = 0.4;
    y += 16;
    const double half = frame.width() / 2;
    // Column 0 is the right half and column 1 the left half, each 3 mm narrower than half. A span
    // above 1 takes the full width, and each row is 9 mm below the one before.
    auto pair = [&](int col, double row, const QString& caption, const QString& value, double span = 1) {
        const double width = span > 1 ? frame.width() : half - 3;
        const QRectF r(frame.right() - col * half - width, y + row * 9, width, 8);
        documents::labelPair(p, r, caption, value, 32);
    };
    // The outer trim drops the joining space when the branch number or name is empty.
    const QString branch = (s.mvBrNo.trimmed() + QLatin1Char(' ') + s.mvBrNm.trimmed()).trimmed();
    pair(0, 0, QStringLiteral("رقـم الاشـعار"), num(QString::number(n.NOTENO)));
    pair(1, 0, QStringLiteral("الـتــــــاريــخ"), num(shownDate(n.TRDATE)));
    pair(0, 1, QStringLiteral("الفـرع:"), branch);
    pair(0, 2, QStringLiteral("رقـم الـحـســاب"), num(n.ACCTNO.trimmed()));
    pair(1, 2, QStringLiteral("المكرم/السادة"), pn.accountName);
    pair(0, 3, QStringLiteral("مـبـلغ مـديـن"), num(n.DR.toString()));
    pair(1, 3, QStringLiteral("مـبــلـغ دائـــن"), num(n.CR.toString()));
    // The caption says "only"; the words follow it without saying it again.
    QString words = documents::noticePhrase(n.DR > Money() ? n.DR : n.CR);
    const QString only = QStringLiteral("فقط ");
    if (words.startsWith(only)) words = words.mid(only.size());
    pair(0, 4, QStringLiteral("فــقـــــــــــــط:"), words, 2);
    pair(0, 5, QStringLiteral("الــبـــيـــــــــان"), n.DESCR.trimmed(), 2);
    pair(0, 6, QStringLiteral("إعداد:"), n.USERID.trimmed());
    // Advances past the seven rows of 9 mm plus a 10 mm gap before the signatures.
    y += 7 * 9 + 10;
    p.text({frame.right() - half, y, half, 7}, QStringLiteral("المحاسـب:"), tools::printFont(11, true), Qt::AlignCenter);
    p.text({frame.left(), y, half, 7}, QStringLiteral("الـمـديــر:"), tools::printFont(11, true), Qt::AlignCenter);
    return doc;
}

tools::Document layoutJournalVoucher(const core::Session& s, const PrintedJournalVoucher& v)
{
    tools::ListReport r;
    r.firmName = s.mFirmN.trimmed();
    r.address = s.mAddrs.trimmed();
    r.telephone = s.mTelNo.trimmed();
    r.userName = s.UNM;
    r.title = text::journalTitle();
    // The date is taken from the first line; an empty voucher has no date and prints it blank.
    const QDate date = v.lines.isEmpty() ? QDate() : v.lines.first().TRDATE;
    r.parameters = {QStringLiteral("رقم القيد: ") + num(QString::number(v.number)) + QStringLiteral("    التاريخ: ") +
                    num(shownDate(date))};
    using tools::Column;
    using tools::ColumnKind;
    r.table.columns = {Column(QStringLiteral("م"), ColumnKind::Integer, 7),
                       Column(QStringLiteral("رقم الحساب"), ColumnKind::Text, 10),
                       Column(QStringLiteral("اسم الحساب"), ColumnKind::Text, 28),
                       Column(QStringLiteral("مـديـن"), ColumnKind::Money, 13, {}, true),
                       Column(QStringLiteral("دائـن"), ColumnKind::Money, 13, {}, true),
                       Column(QStringLiteral("البيان"), ColumnKind::Text, 36, {}, false, true),
                       Column(QStringLiteral("المرجع"), ColumnKind::Text, 10)};
    for (int i = 0; i < v.lines.size(); ++i) {
        const JournalLine& l = v.lines[i];
        // The line number goes in as a 64-bit integer for the Integer column, and the names are
        // matched to lines by index.
        r.table.rows.push_back({std::int64_t(l.LNO), l.ACCTNO.trimmed(), v.names.value(i), l.DR.toDecimal(), l.CR.toDecimal(),
                                l.DESC1.trimmed(), l.DESC2.trimmed()});
    }
    return tools::layoutList(r);
}

} // namespace kv::accounting
