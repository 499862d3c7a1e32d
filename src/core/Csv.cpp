#include "core/Csv.h"
#include <QStringDecoder>

namespace kv::core {

CsvParse parseCsv(const QString& input) {
    CsvParse out;
    QString text = input;
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    const int n = int(text.size());
    int line = 1;
    int i = 0;
    while (i < n) {
        CsvRecord rec;
        rec.line = line;
        QString field;
        bool any = false;
        for (;;) {
            if (i < n && text[i] == QLatin1Char('"')) {
                const int startLine = line;
                ++i;
                bool closed = false;
                while (i < n) {
                    const QChar c = text[i];
                    if (c == QLatin1Char('"')) {
                        if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                            field += QLatin1Char('"');
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    if (c == QLatin1Char('\n')) ++line;
                    if (!(c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))) field += c;
                    ++i;
                }
                if (!closed) {
                    out.error = QStringLiteral("unterminated quoted field");
                    out.errorLine = startLine;
                    return out;
                }
                any = true;
            }
            while (i < n && text[i] != QLatin1Char(',') && text[i] != QLatin1Char('\n') && text[i] != QLatin1Char('\r')) {
                field += text[i++];
                any = true;
            }
            if (i < n && text[i] == QLatin1Char(',')) {
                rec.fields << field;
                field.clear();
                any = true;
                ++i;
                continue;
            }
            break; // end of line or of text
        }
        rec.fields << field;
        rec.lastLine = line;
        if (i < n && text[i] == QLatin1Char('\r')) ++i;
        if (i < n && text[i] == QLatin1Char('\n')) ++i;
        ++line;
        if (any) out.records.push_back(std::move(rec));
    }
    return out;
}

CsvParse parseCsv(const QByteArray& utf8) {
    QStringDecoder whole(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString text = whole.decode(utf8);
    if (!whole.hasError()) return parseCsv(text);

    // Decoded again line by line, to know which lines are bad: a line break is never part of a
    // UTF-8 sequence, so each line decodes on its own.
    std::vector<int> badLines;
    text.clear();
    int line = 1;
    for (qsizetype start = 0; start < utf8.size(); ++line) {
        const qsizetype end = utf8.indexOf('\n', start);
        const qsizetype next = end < 0 ? utf8.size() : end + 1;
        QStringDecoder one(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        text += one.decode(QByteArrayView(utf8).sliced(start, next - start));
        if (one.hasError()) badLines.push_back(line);
        start = next;
    }
    CsvParse out = parseCsv(text);
    auto bad = badLines.cbegin(); // records and bad lines both in file order
    for (CsvRecord& rec : out.records) {
        while (bad != badLines.cend() && *bad < rec.line) ++bad;
        if (bad != badLines.cend() && *bad <= rec.lastLine) rec.notUtf8Line = *bad;
    }
    return out;
}

QString csvLine(const QStringList& fields) {
    QStringList parts;
    for (const QString& f : fields) {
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
