#pragma once
// Comma-separated text as spreadsheets write it: fields in double quotes may hold commas,
// quotes (doubled) and line breaks; a UTF-8 byte-order mark and CRLF line ends are accepted.
#include <QString>
#include <QStringList>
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

// One record as a line (without the line end); fields are quoted when they need it.
QString csvLine(const QStringList& fields);

} // namespace kv::core
