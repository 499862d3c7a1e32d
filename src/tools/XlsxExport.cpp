/*
 * Writes a Table into an Excel workbook with libxlsxwriter and then checks the result before it
 * replaces the target file. writeXlsx works in a fixed order. It builds the workbook under a
 * temporary name, adds one sheet, writes a bold caption row and one row per table row, and can add
 * a row of sums. It then closes the workbook, reads the bytes back and passes them through
 * brokenWorkbook, and only then hands them to core::writeFile. The small helpers above it fix the
 * sheet name, the column widths, the number formats, the column letters and the zip reading.
 */
#include "tools/XlsxExport.h"

#include "core/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <xlsxwriter.h>
#include <zlib.h>

#include <algorithm>
#include <limits>

namespace kv::tools {

namespace {

// Upper bound on a column width, used both for fixed widths and for autoFit widths.
constexpr double kMaxColumnWidth = 50;
// Excel's row count per sheet; writeXlsx keeps two rows of it for the header and the sum row.
constexpr int kExcelMaxRows = 1048576;

// Returns the wanted name with each forbidden character turned into a space, runs of spaces
// collapsed, one leading apostrophe dropped and the result cut to 31 characters. For example, "
// Sales/Q1 " becomes "Sales Q1". A name left empty becomes "AbsDb".
QString sheetNameFrom(const QString& wanted)
{
    // Excel refuses []:*?/\ in sheet names and anything over 31 characters.
    QString s = wanted.trimmed();
    for (QChar bad : QStringLiteral("[]:*?/\\"))
        s.replace(bad, QLatin1Char(' '));
    // simplified() runs after the replacement, so "a / b" comes out as "a b" and not with three
    // spaces.
    s = s.simplified();
    if (s.startsWith(QLatin1Char('\'')))
        s.remove(0, 1);
    s.truncate(31);
    return s.isEmpty() ? QStringLiteral("AbsDb") : s;
}

// Fixed width of a column in Excel character units, taken from its display width. A display width
// of 10 gives 12; 51 or more gives 50.
double widthOf(const Column& c)
{
    const int w = displayWidthOf(c);
    return w >= 51 ? kMaxColumnWidth : double(w + 2);
}

// Number format string for the column's cells and its sum cell. An empty result means no number
// format is set.
QString numberFormat(const Column& c)
{
    const QString f = effectiveFormat(c);
    switch (c.kind) {
    case ColumnKind::Money:
    case ColumnKind::Qty:
        // The column's own format is used when formatDecimals accepts it (a result of 0 or more).
        // Otherwise Money falls back to two decimals and Qty to four.
        return formatDecimals(f) >= 0 ? f : (c.kind == ColumnKind::Money ? QStringLiteral("0.00") : QStringLiteral("0.0000"));
    case ColumnKind::Integer: return formatDecimals(f) >= 0 ? f : QStringLiteral("0");
    case ColumnKind::Date: return f.isEmpty() ? QStringLiteral("yyyy/mm/dd") : f;
    case ColumnKind::Text: return {};
    }
    return {};
}

// "A", "B", ..., "Z", "AA", ... for a column from 0.
QString columnLetters(int col)
{
    QString s;
    // Bijective base 26. For col 27, n=28 gives 'B' and then n=1 gives 'A', so the result is "AB".
    // Col 25 gives "Z" and col 26 gives "AA".
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        s.prepend(QChar(u'A' + (n - 1) % 26));
    return s;
}

QString errorText(lxw_error e)
{
    return QString::fromUtf8(lxw_strerror(e));
}

// Reads four bytes at `at` as little-endian, as zip fields are stored. The caller must make sure
// that at+4 does not pass the end of the array.
quint32 le32(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 le16(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
    return quint16(p[0] | p[1] << 8);
}

// Does an XML file end with the end tag of the element it starts with? One cut short does not.
bool xmlFileEnds(const QByteArray& head, const QByteArray& tail)
{
    // Skips "<?" and "<!" tags (the declaration, comments) to reach the first element tag.
    qsizetype at = 0;
    while ((at = head.indexOf('<', at)) >= 0 && at + 1 < head.size() && (head[at + 1] == '?' || head[at + 1] == '!'))
        ++at;
    if (at < 0)
        return false;
    // The root name runs up to whitespace, '/' or '>'. For "<workbook xmlns=...>" it is
    // "workbook", so the last 256 bytes, trimmed, must end in "</workbook>".
    qsizetype end = at + 1;
    while (end < head.size() && !QByteArrayView(" \t\r\n/>").contains(head[end]))
        ++end;
    const QByteArray root = head.mid(at + 1, end - at - 1);
    const QByteArray last = tail.trimmed();
    if (last.endsWith("</" + root + '>'))
        return true;
    // A root element without content: "<root ... />" and nothing after it.
    const qsizetype close = head.indexOf('>', at);
    // For a self-closing root such as "<Types/>", the whole opening tag must be the last thing in
    // the file.
    return close > 0 && head[close - 1] == '/' && last.endsWith(head.mid(at, close - at + 1));
}

// libxlsxwriter builds each file of a workbook in a temporary file without checking those writes,
// and a full disk there still gives a valid zip of shortened files while it reports success. The
// workbook is taken only when every entry inflates to its stored size and checksum and every XML
// file in it is whole. Empty when it is, else what is wrong.
QString brokenWorkbook(const QByteArray& zip)
{
    // The end of the central directory: 22 bytes, libxlsxwriter writes no comment.
    const qsizetype eocd = zip.size() - 22;
    // Because no comment follows the record, it sits exactly 22 bytes from the end. A file shorter
    // than that, or one without the record's signature there, is rejected.
    if (eocd < 0 || le32(zip, eocd) != 0x06054b50u)
        return QStringLiteral("no zip directory");
    const quint16 entries = le16(zip, eocd + 10);
    const quint32 dirSize = le32(zip, eocd + 12), dirAt = le32(zip, eocd + 16);
    // The central directory must end exactly where the end record begins. An empty directory is
    // also refused, since a workbook always has entries.
    if (qsizetype(dirAt) + qsizetype(dirSize) != eocd || entries == 0)
        return QStringLiteral("damaged zip directory");
    qsizetype at = dirAt;
    for (int i = 0; i < entries; ++i) {
        // Each central-directory record has a fixed 46-byte part that must lie before the end
        // record and begin with its signature.
        if (at + 46 > eocd || le32(zip, at) != 0x02014b50u)
            return QStringLiteral("damaged zip directory");
        const quint16 method = le16(zip, at + 10);
        const quint32 crc = le32(zip, at + 16), packed = le32(zip, at + 20), size = le32(zip, at + 24);
        const quint16 nameLength = le16(zip, at + 28);
        const qsizetype local = le32(zip, at + 42);
        const QByteArray name = zip.mid(at + 46, nameLength);
        // Moves to the next record, past the name, the extra field and the comment, whose lengths
        // are in the fixed part.
        at += 46 + nameLength + le16(zip, at + 30) + le16(zip, at + 32);
        if (local + 30 > dirAt || le32(zip, local) != 0x04034b50u)
            return QStringLiteral("damaged zip entry ") + QString::fromUtf8(name);
        // The entry's data begins after the 30-byte local header, its own name and its own extra
        // field. These lengths can differ from the directory's, so they are read again here.
        const qsizetype data = local + 30 + le16(zip, local + 26) + le16(zip, local + 28);
        // Only stored (0) and deflated (8) entries are accepted, and their packed bytes must end
        // before the directory.
        if (data + qsizetype(packed) > dirAt || (method != 0 && method != 8))
            return QStringLiteral("damaged zip entry ") + QString::fromUtf8(name);

        // Inflate in pieces, keeping the checksum, the start and the end of the entry.
        z_stream z{};
        // A negative window size makes zlib read raw deflate data with no zlib header, as zip
        // entries are stored.
        if (method == 8 && inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return QStringLiteral("zlib");
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData() + data));
        z.avail_in = packed;
        uLong sum = crc32(0, nullptr, 0);
        quint64 total = 0;
        QByteArray head, tail;
        char out[64 * 1024];
        int state = Z_OK;
        // Every piece of output goes through take. It keeps the running CRC and the byte count,
        // the first 1024 bytes for the root tag, and the last 256 bytes for the end tag, so memory
        // stays small even for a large sheet.
        auto take = [&](const char* bytes, qsizetype n) {
            sum = crc32(sum, reinterpret_cast<const Bytef*>(bytes), uInt(n));
            total += quint64(n);
            if (head.size() < 1024)
                head += QByteArray(bytes, std::min<qsizetype>(n, 1024 - head.size()));
            tail = (tail + QByteArray(bytes, n)).right(256);
        };
        // A stored entry is taken whole. Setting Z_STREAM_END skips the inflate loop and lets the
        // checks below run unchanged.
        if (method == 0) {
            take(zip.constData() + data, packed);
            state = Z_STREAM_END;
        }
        // The loop ends on Z_STREAM_END or on any error. Input that runs out before the stream
        // ends leaves a state other than Z_STREAM_END, and the entry is reported as damaged.
        while (state == Z_OK) {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            state = inflate(&z, Z_NO_FLUSH);
            if (state == Z_OK || state == Z_STREAM_END)
                take(out, qsizetype(sizeof out - z.avail_out));
        }
        if (method == 8)
            inflateEnd(&z);
        // Both the size and the CRC from the directory must match what the data actually gave.
        if (state != Z_STREAM_END || total != size || sum != crc)
            return QStringLiteral("damaged zip entry ") + QString::fromUtf8(name);
        if ((name.endsWith(".xml") || name.endsWith(".rels")) && !xmlFileEnds(head, tail))
            return QStringLiteral("incomplete file ") + QString::fromUtf8(name);
    }
    return {};
}

} // namespace

// Blank or non-numeric text such as "12x" gives nullopt, and so does a value above INT_MAX such as
// "3000000000". " -5 " gives 0, and "all" in any case gives INT_MAX-1.
std::optional<int> parseRowLimit(const QString& text)
{
    const QString t = text.trimmed();
    if (t.toUpper() == QLatin1String("ALL"))
        return 2147483646;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (!ok || n > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(std::max<qlonglong>(0, n));
}

QString writeXlsx(const QString& path, const Table& table, const XlsxOptions& o)
{
    // Column indices are checked before any file is made, so a bad selection leaves nothing
    // behind.
    std::vector<int> cols = o.columns.value_or(std::vector<int>{});
    if (!o.columns)
        for (int i = 0; i < int(table.columns.size()); ++i)
            cols.push_back(i);
    for (int c : cols)
        if (c < 0 || c >= int(table.columns.size()))
            return QStringLiteral("عمود غير موجود في التصدير: %1").arg(c);

    // The workbook is made under a temporary name and then written whole to `path` (SafeFile.h):
    // a failure leaves no file there, or the previous one.
    QTemporaryFile made(QDir::tempPath() + QStringLiteral("/kv-XXXXXX.xlsx"));
    if (!made.open())
        return QStringLiteral("تعذر إنشاء ملف مؤقت: ") + made.errorString();
    // Only the unique name is needed. The QTemporaryFile object still owns the file and removes it
    // when this function returns, after its bytes have been copied to `path`.
    made.close(); // libxlsxwriter opens it again by name
    const QByteArray file = QFile::encodeName(made.fileName());
    lxw_workbook* wb = workbook_new(file.constData());
    if (!wb)
        return QStringLiteral("تعذر إنشاء الملف: ") + path;
    const QByteArray sheet = sheetNameFrom(o.sheetName).toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.constData());
    if (!ws) {
        workbook_close(wb);
        return QStringLiteral("تعذر إنشاء ورقة العمل");
    }
    if (o.rightToLeft)
        worksheet_right_to_left(ws);

    auto baseFormat = [&] {
        lxw_format* f = workbook_add_format(wb);
        format_set_font_name(f, "Arial");
        format_set_font_size(f, 10);
        return f;
    };
    lxw_format* header = baseFormat();
    format_set_bold(header);
    lxw_format* headerRight = baseFormat();
    format_set_bold(headerRight);
    format_set_align(headerRight, LXW_ALIGN_RIGHT);
    lxw_format* text = baseFormat();

    // A negative rowLimit means every row. rowLimit 100 on a 40-row table gives 40.
    const std::size_t rowsWanted = o.rowLimit < 0 ? table.rows.size()
                                                  : std::min(table.rows.size(), std::size_t(o.rowLimit));
    // Row 1 holds the captions and one row stays free for sums. A table of two million rows
    // therefore writes 1,048,574 data rows, and the sum lands in the last Excel row.
    const std::size_t rows = std::min(rowsWanted, std::size_t(kExcelMaxRows - 2));

    std::vector<lxw_format*> formats;
    std::vector<QByteArray> numFormats; // kept alive until the workbook is closed
    std::vector<lxw_format*> sumFormats;
    // k is the position in the output and cols[k] is the table column. Formats, widths, letters
    // and sums are all indexed by k.
    for (std::size_t k = 0; k < cols.size(); ++k) {
        const Column& c = table.columns[std::size_t(cols[k])];
        const QString nf = numberFormat(c);
        lxw_format* f = baseFormat();
        lxw_format* sf = baseFormat();
        format_set_bold(sf);
        // The cell format and the bold sum format share one format string. Text columns get
        // neither.
        if (!nf.isEmpty()) {
            numFormats.push_back(nf.toUtf8());
            format_set_num_format(f, numFormats.back().constData());
            format_set_num_format(sf, numFormats.back().constData());
        }
        formats.push_back(f);
        sumFormats.push_back(sf);

        double width = widthOf(c);
        // The caption counts as a value. With a 6-character caption and a longest formatted cell
        // of 12, the width is 14; the limit is still 50.
        if (o.autoFit) {
            qsizetype longest = c.caption.size();
            for (std::size_t r = 0; r < rows; ++r) {
                const Row& row = table.rows[r];
                const std::size_t ci = std::size_t(cols[k]);
                if (ci < row.size())
                    longest = std::max(longest, formatCell(c, row[ci]).size());
            }
            width = std::min(kMaxColumnWidth, double(longest) + 2);
        }
        worksheet_set_column(ws, lxw_col_t(k), lxw_col_t(k), width, f);
        const QByteArray cap = c.caption.toUtf8();
        worksheet_write_string(ws, 0, lxw_col_t(k), cap.constData(), c.kind == ColumnKind::Date ? headerRight : header);
    }

    // The sums are kept in Decimal units with 2, 4 or 0 decimals by kind, and are turned into a
    // double only once, for the sum cell.
    std::vector<db::Decimal> sums(cols.size());
    for (std::size_t k = 0; k < cols.size(); ++k) {
        const ColumnKind kind = table.columns[std::size_t(cols[k])].kind;
        sums[k] = db::Decimal(0, kind == ColumnKind::Money ? 2 : kind == ColumnKind::Qty ? 4 : 0);
    }

    lxw_error err = LXW_NO_ERROR;
    // Writing stops at the first libxlsxwriter error. That error is reported after the workbook
    // has been closed.
    for (std::size_t r = 0; r < rows && err == LXW_NO_ERROR; ++r) {
        const Row& row = table.rows[r];
        // Table row r goes to sheet row r+1, because sheet row 0 is the caption row.
        const lxw_row_t xr = lxw_row_t(r + 1);
        for (std::size_t k = 0; k < cols.size() && err == LXW_NO_ERROR; ++k) {
            const std::size_t ci = std::size_t(cols[k]);
            const Column& c = table.columns[ci];
            // A row shorter than the column list leaves that cell empty.
            if (ci >= row.size())
                continue;
            const Cell& v = row[ci];
            const lxw_col_t xc = lxw_col_t(k);
            db::Decimal exact;
            if (const auto* s = std::get_if<QString>(&v)) {
                if (!s->isEmpty()) {
                    const QByteArray u = s->toUtf8();
                    err = worksheet_write_string(ws, xr, xc, u.constData(), text);
                }
            } else if (const auto* d = std::get_if<QDate>(&v)) {
                if (d->isValid()) {
                    lxw_datetime dt{d->year(), d->month(), d->day(), 0, 0, 0};
                    err = worksheet_write_datetime(ws, xr, xc, &dt, formats[k]);
                }
            } else if (cellDecimal(c, v, &exact)) {
                sums[k].units += exact.units;
                err = worksheet_write_number(ws, xr, xc, exact.toDouble(), formats[k]);
            } else if (const auto* i = std::get_if<std::int64_t>(&v)) {
                err = worksheet_write_number(ws, xr, xc, double(*i), formats[k]);
            } else if (const auto* dd = std::get_if<db::Decimal>(&v)) {
                err = worksheet_write_number(ws, xr, xc, dd->toDouble(), formats[k]);
            }
        }
    }
    if (err == LXW_NO_ERROR && o.sumRow && rows > 0) {
        // Sheet row rows+1, counted from 0, sits directly under the last data row. With rows=3 and
        // k=1 this gives "=SUM(B2:B4)" in Excel row 5.
        const lxw_row_t xr = lxw_row_t(rows + 1);
        for (std::size_t k = 0; k < cols.size() && err == LXW_NO_ERROR; ++k) {
            const ColumnKind kind = table.columns[std::size_t(cols[k])].kind;
            if (kind != ColumnKind::Integer && kind != ColumnKind::Money && kind != ColumnKind::Qty)
                continue;
            // The sum as a formula, with our exact total as its cached value.
            const QString letter = columnLetters(int(k));
            const QByteArray formula =
                QStringLiteral("=SUM(%1%2:%1%3)").arg(letter).arg(2).arg(rows + 1).toLatin1();
            err = worksheet_write_formula_num(ws, xr, lxw_col_t(k), formula.constData(), sumFormats[k],
                                              sums[k].toDouble());
        }
    }
    // On a write error the workbook is still closed to free it, but that close's result is ignored
    // in favour of the first error.
    if (err != LXW_NO_ERROR) {
        workbook_close(wb);
        return QStringLiteral("تعذر كتابة ملف Excel: ") + errorText(err);
    }
    const lxw_error closed = workbook_close(wb);
    if (closed != LXW_NO_ERROR)
        return QStringLiteral("تعذر كتابة ملف Excel: ") + errorText(closed);
    QFile book(made.fileName());
    if (!book.open(QIODevice::ReadOnly))
        return QStringLiteral("تعذر قراءة ملف Excel المؤقت: ") + book.errorString();
    const QByteArray bytes = book.readAll();
    // A short read would send a truncated copy through the check, so it is refused here.
    if (bytes.size() != book.size())
        return QStringLiteral("تعذر قراءة ملف Excel المؤقت: ") + made.fileName();
    if (const QString broken = brokenWorkbook(bytes); !broken.isEmpty())
        return QStringLiteral("تعذر كتابة ملف Excel (قد يكون القرص ممتلئاً): ") + broken;
    // Only bytes that passed brokenWorkbook reach `path`.
    const QString why = core::writeFile(path, bytes);
    if (!why.isEmpty())
        return QStringLiteral("تعذر كتابة الملف %1: %2").arg(path, why);
    return {};
}

} // namespace kv::tools
