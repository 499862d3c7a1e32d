#pragma once
// A report's result read as the screen shows it: a figure under the grid by its caption, a column's
// cells and its total by the field's name ("-" where there is none).
#include "reports/Runner.h"
#include "tools/Page.h"
#include <QStringList>

namespace kv::test {

inline QString figure(const reports::ReportResult& r, const QString& caption)
{
    for (const auto& [c, v] : r.figures)
        if (c == caption) return v;
    return QStringLiteral("-");
}

inline QStringList column(const reports::SectionResult& s, const char* field)
{
    QStringList out;
    for (std::size_t i = 0; i < s.fields.size(); ++i)
        if (s.fields[i].name == QLatin1String(field))
            for (const tools::Row& r : s.table.rows) out << tools::formatCell(s.table.columns[i], r[i]);
    return out;
}

inline QString total(const reports::SectionResult& s, const char* field)
{
    for (std::size_t i = 0; i < s.fields.size(); ++i)
        if (s.fields[i].name == QLatin1String(field) && s.totals[i]) return s.totals[i]->toString();
    return QStringLiteral("-");
}

} // namespace kv::test
