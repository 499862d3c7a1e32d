#pragma once
// Loading and saving the item file and the account file as CSV (UTF-8, a header row naming the
// columns by their table names, e.g. ITEMNO,DESCR,UNIT,SUBUNIT,QUNITS,UPRICE). This is how a firm
// moving from another program brings its master files in. Every row is checked before anything is
// written; then all rows go in one transaction, or none do.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace kv::db { class Connection; }

namespace kv::admin {

enum class MasterFile { Items, Accounts };

struct RowProblem {
    int line = 0;    // line of the file, the header being line 1
    QString reason;
};

struct ImportResult {
    bool ok = false;
    int imported = 0;
    std::vector<RowProblem> problems; // nothing was imported when not empty
    QString error;                    // a failure that is not one row's (file, header, database)
};

struct ImportSettings {
    bool largeUnitOnly = false; // the firm sells by the large unit only: QUNITS must be 1
};

// The columns a file may name, in the order export writes them. Running quantities, costs of
// movement and balances are not loaded this way (opening balances have their own screens).
QStringList importableColumns(MasterFile kind);
// Columns every file must have.
QStringList requiredColumns(MasterFile kind);

// `csv` is the file as read: UTF-8 (a line that is not is refused by its line), one line of text
// a field (a line break, tab, NUL or other control character is refused). The apostrophe export
// puts before a text a spreadsheet would run ("'=...", "'+...", "'-...", "'@...") is taken off.
ImportResult importCsv(db::Connection& year, MasterFile kind, const QByteArray& csv, const ImportSettings& settings = {});
// Writes every row with the importable columns, whole or not at all (SafeFile.h), a text that a
// spreadsheet would run as a formula behind an apostrophe (core::csvLine); returns an empty
// string or the error.
QString exportCsv(db::Connection& year, MasterFile kind, const QString& path, int* rows = nullptr);

// The largest file an import reads: 100 MB, well over a million lines of documents. A file is
// read as it comes and its rows are held no longer than their document needs, so this bounds the
// time one transaction takes rather than the memory.
inline constexpr qint64 kLargestImportFile = 100LL * 1024 * 1024;
// Why `path` is not a file to import: not a regular file (a device such as /dev/zero, a pipe, a
// folder) or larger than kLargestImportFile; an empty text when it is one (or is missing, which
// opening it then reports).
QString importFileProblem(const QString& path);

// Why a raw field of `column` is not one line of printable text (a line break, a tab, a NUL or
// another control character), or an empty string.
QString controlCharacterIn(const QString& column, const QString& raw);

} // namespace kv::admin
