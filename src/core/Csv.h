#pragma once
// Comma-separated text as spreadsheets write it: fields in double quotes may hold commas,
// quotes (doubled) and line breaks; a UTF-8 byte-order mark and CRLF line ends are accepted.
#include <QIODevice>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <deque>
#include <vector>

namespace kv::core {

struct CsvRecord {
    int line = 0;       // line of the file where the record starts, counted from 1
    int lastLine = 0;   // line where it ends (a quoted field may hold line breaks)
    QStringList fields;
    int notUtf8Line = 0; // parseCsv(bytes): the first of its lines holding bytes that are not UTF-8, else 0
};

struct CsvParse {
    std::vector<CsvRecord> records; // blank lines are skipped
    QString error;                   // set for an unterminated quoted field
    int errorLine = 0;
};

CsvParse parseCsv(const QString& text);
// The bytes of a file, which should be UTF-8. A line that is not is still read (with U+FFFD where
// its bad bytes are) and its record marks it in notUtf8Line, so that the reader can report it.
CsvParse parseCsv(const QByteArray& utf8);

// The same reading, one record at a time from a device, holding no more than the record being
// read: for files of any size. A record of more than a million characters ends the reading with
// an error, as an unterminated quoted field does (a file that is not CSV text ends there).
//   core::CsvReader reader(file);
//   for (core::CsvRecord rec; reader.next(rec);) ...;
//   if (!reader.error().isEmpty()) report(reader.errorLine(), reader.error());
class CsvReader {
public:
    explicit CsvReader(QIODevice& in);
    // The next record (blank lines are skipped); false at the end of the text or at an error.
    bool next(CsvRecord& rec);
    const QString& error() const { return error_; }
    int errorLine() const { return errorLine_; }
    qint64 bytesRead() const { return read_; }

private:
    bool fill();            // decodes the next piece of the text; false at its end
    bool have(qsizetype k); // whether the character k places on is there
    QChar at(qsizetype k);  // that character, or a null one

    QIODevice& in_;
    QStringDecoder decoder_;
    QString buf_;
    qsizetype pos_ = 0;
    qint64 read_ = 0;
    int physicalLine_ = 0;  // lines as the bytes break them, for the UTF-8 check
    bool lineStart_ = true;
    bool lineBad_ = false;
    std::deque<int> badLines_;
    int line_ = 1;          // where the next record starts
    QString error_;
    int errorLine_ = 0;
    bool done_ = false;
};

// One record as a line (without the line end); fields are quoted when they need it. A field a
// spreadsheet would take for a formula (one that begins with '=', '+', '-', '@', a tab or a
// carriage return and is not a number) gets a leading apostrophe, so that it is shown as text
// and never run: "=HYPERLINK(...)" is written "'=HYPERLINK(...)", "-12.50" stays a number.
QString csvLine(const QStringList& fields);
// The field csvLine writes for `text`, before quoting: spreadsheetText("=1+1") is "'=1+1".
QString spreadsheetText(const QString& text);
// The text a field written by csvLine stood for: the apostrophe spreadsheetText put in front is
// taken off again ("'=1+1" is "=1+1"), anything else is left as it is.
QString fromSpreadsheetText(const QString& field);

} // namespace kv::core
