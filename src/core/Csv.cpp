/*
 * Reads CSV text in pieces from a device and writes CSV lines that spreadsheets will not run as
 * formulas. fill pulls one byte line at a time, decodes it as UTF-8 and notes lines with bad bytes
 * in badLines_. It then appends the text to buf_ after dropping what pos_ has consumed. have and
 * at look ahead k characters and fill as needed, and next walks buf_ to build one record, counting
 * logical lines in line_ apart from physicalLine_. parseCsv runs the reader over an in-memory
 * buffer. spreadsheetText and fromSpreadsheetText are inverses, and csvLine adds quoting on top of
 * them.
 */
#include "core/Csv.h"
#include <QBuffer>
#include <QRegularExpression>

namespace kv::core {

namespace {
constexpr qint64 kPiece = 64 * 1024;      // bytes read at a time
constexpr qsizetype kLongestRecord = 1000000; // characters
} // namespace

CsvReader::CsvReader(QIODevice& in) : in_(in) {}

bool CsvReader::fill() {
    // A line longer than kPiece arrives in several pieces. lineStart_ then stays false, so the
    // same decoder continues across pieces and a multi-byte sequence split between two pieces
    // still decodes.
    const QByteArray bytes = in_.readLine(kPiece);
    if (bytes.isEmpty()) return false;
    read_ += bytes.size();
    if (lineStart_) {
        // Each line decoded on its own, to know which lines are bad: a line break is never part
        // of a UTF-8 sequence.
        ++physicalLine_;
        // A byte-order mark is skipped at the start of the text only; elsewhere it is a character.
        decoder_ = QStringDecoder(QStringDecoder::Utf8, physicalLine_ == 1 ? QStringDecoder::Flag::Default
                                                                              : QStringDecoder::Flag::ConvertInitialBom);
        lineBad_ = false;
    }
    const QString text = decoder_.decode(bytes);
    if (decoder_.hasError() && !lineBad_) {
        lineBad_ = true;
        badLines_.push_back(physicalLine_);
    }
    lineStart_ = bytes.endsWith('\n');
    // Only the unread rest of buf_ is kept on each fill, so the buffer holds about one record plus
    // one piece.
    buf_ = buf_.mid(pos_) + text;
    pos_ = 0;
    return true;
}

bool CsvReader::have(qsizetype k) {
    // Index pos_+k exists only when size-pos_ > k. For example, with pos_ 0, size 1 and k 1, fill
    // is called.
    while (buf_.size() - pos_ <= k)
        if (!fill()) return false;
    return true;
}

// The null QChar returned at the end of the text matches none of quote, comma, CR or LF, so every
// test below ends cleanly there.
QChar CsvReader::at(qsizetype k) { return have(k) ? buf_[pos_ + k] : QChar(); }

bool CsvReader::next(CsvRecord& out) {
    const auto fail = [&](const QString& why, int line) {
        error_ = why;
        errorLine_ = line;
        done_ = true;
        return false;
    };
    while (!done_) {
        if (!have(0)) {
            done_ = true;
            return false;
        }
        CsvRecord rec;
        rec.line = line_;
        QString field;
        qsizetype size = 0;
        bool any = false;
        for (;;) {
            if (at(0) == QLatin1Char('"')) {
                const int startLine = line_;
                ++pos_;
                bool closed = false;
                while (have(0)) {
                    const QChar c = buf_[pos_];
                    if (c == QLatin1Char('"')) {
                        // A doubled quote inside a quoted field stands for one quote character,
                        // and both of its characters are consumed.
                        if (at(1) == QLatin1Char('"')) {
                            field += QLatin1Char('"');
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        closed = true;
                        break;
                    }
                    if (c == QLatin1Char('\n')) ++line_;
                    // A CR directly before an LF inside quotes is dropped, so a CRLF becomes one
                    // line break in the field. A lone CR is kept as it is.
                    if (!(c == QLatin1Char('\r') && at(1) == QLatin1Char('\n'))) field += c;
                    ++pos_;
                    if (++size > kLongestRecord) return fail(QStringLiteral("a record of more than a million characters: not a CSV file of this kind"), rec.line);
                }
                if (!closed) return fail(QStringLiteral("unterminated quoted field"), startLine);
                any = true;
            }
            // Characters after a closing quote and before the separator join the same field
            // unquoted. For example, "ab"c reads as abc.
            for (QChar c; have(0) && (c = buf_[pos_]) != QLatin1Char(',') && c != QLatin1Char('\n') && c != QLatin1Char('\r');) {
                field += c;
                ++pos_;
                any = true;
                if (++size > kLongestRecord) return fail(QStringLiteral("a record of more than a million characters: not a CSV file of this kind"), rec.line);
            }
            // A comma alone makes the record non-blank, so a line holding just "," gives two empty
            // fields.
            if (at(0) == QLatin1Char(',')) {
                rec.fields << field;
                field.clear();
                any = true;
                ++pos_;
                continue;
            }
            break; // end of line or of text
        }
        rec.fields << field;
        rec.lastLine = line_;
        // CRLF, LF and a lone CR each end the record. The lookahead may pull in the next line.
        if (at(0) == QLatin1Char('\r')) ++pos_;
        if (at(0) == QLatin1Char('\n')) ++pos_;
        ++line_;
        // The first bad line of the record's lines, when it has one.
        while (!badLines_.empty() && badLines_.front() < rec.line) badLines_.pop_front();
        if (!badLines_.empty() && badLines_.front() <= rec.lastLine) rec.notUtf8Line = badLines_.front();
        // A blank line leaves any false, so the loop moves on to the next record instead of
        // returning.
        if (any) {
            out = std::move(rec);
            return true;
        }
    }
    return false;
}

CsvParse parseCsv(const QByteArray& utf8) {
    QBuffer buffer;
    buffer.setData(utf8);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(buffer);
    CsvParse out;
    CsvRecord rec;
    while (reader.next(rec)) out.records.push_back(std::move(rec));
    out.error = reader.error();
    out.errorLine = reader.errorLine();
    return out;
}

CsvParse parseCsv(const QString& text) {
    CsvParse out = parseCsv(text.toUtf8());
    // Text given as a QString has no bytes of its own to judge, so no record is marked.
    for (CsvRecord& rec : out.records) rec.notUtf8Line = 0; // text, whatever it came from
    return out;
}

namespace {

bool isNumber(const QString& s) {
    // Matches "-12.50", "1e5" and ".5", but not "-" or "=1".
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    return number.match(s).hasMatch();
}

// Whether a spreadsheet could read `s` as a formula, or `s` would be read back as such a text
// with its apostrophe taken off (so that the apostrophe can always be taken off again).
bool needsApostrophe(QStringView s) {
    if (s.isEmpty()) return false;
    const QChar c = s.front();
    // Leading apostrophes are looked through. For example, "'=1" gets one more apostrophe
    // ("''=1"), and reading it back strips just one.
    if (c == QLatin1Char('\'')) return needsApostrophe(s.mid(1));
    const bool formula = c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('@') ||
                         c == QLatin1Char('\t') || c == QLatin1Char('\r');
    return formula && !isNumber(s.toString());
}

} // namespace

QString spreadsheetText(const QString& text) {
    return needsApostrophe(text) ? QLatin1Char('\'') + text : text;
}

QString fromSpreadsheetText(const QString& field) {
    // Strips the apostrophe only when spreadsheetText would have added it, so a plain "'abc" is
    // left whole.
    return field.startsWith(QLatin1Char('\'')) && needsApostrophe(QStringView(field).mid(1)) ? field.mid(1) : field;
}

QString csvLine(const QStringList& fields) {
    QStringList parts;
    for (const QString& text : fields) {
        const QString f = spreadsheetText(text);
        // A field is quoted when it holds a separator, a quote or a line break, or when it has
        // spaces at its edges. For example, " a" is written as "" a"" with the outer quotes.
        if (f.contains(QLatin1Char(',')) || f.contains(QLatin1Char('"')) || f.contains(QLatin1Char('\n')) ||
            f.contains(QLatin1Char('\r')) || f != f.trimmed()) {
            QString q = f;
            q.replace(QLatin1String("\""), QLatin1String("\"\""));
            parts << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            parts << f;
        }
    }
    return parts.join(QLatin1Char(','));
}

} // namespace kv::core
