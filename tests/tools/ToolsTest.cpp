/*
 * Shared helpers for the tools tests: runTool runs an external program and hands back its standard
 * output only when it ends cleanly, and itemTable builds a predictable six-column item list whose
 * values follow from the row index. The list and PDF tests depend on the exact values it
 * generates, such as item numbers, groups and dates.
 */
#include "ToolsTest.h"

#include <QGuiApplication>
#include <QProcess>

namespace kv::test {

// If the program cannot start, waitForFinished returns false and the result counts as a failure,
// like a crash or a nonzero exit; ok is optional.
QByteArray runTool(const QString& program, const QStringList& args, bool* ok)
{
    QProcess p;
    p.start(program, args);
    // Waits at most 60 seconds.
    const bool done = p.waitForFinished(60000);
    const bool good = done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = good;
    return good ? p.readAllStandardOutput() : QByteArray();
}

tools::Table itemTable(int n)
{
    using tools::Column;
    using tools::ColumnKind;
    // Names repeat every five rows and get the row number appended: row i = 0 gives the first name
    // followed by " 1".
    static const char* names[] = {"قلم حبر أزرق", "دفتر مدرسي مقاس كبير", "مسطرة بلاستيك", "ممحاة بيضاء",
                                  "حقيبة ظهر للطلاب"};
    tools::Table t;
    t.columns = {{QStringLiteral("رقم الصنف"), ColumnKind::Text, 12},
                 {QStringLiteral("اسم الصنف"), ColumnKind::Text, 40},
                 {QStringLiteral("المجموعة"), ColumnKind::Text, 8},
                 {QStringLiteral("الكمية"), ColumnKind::Qty, 12},
                 {QStringLiteral("التكلفة"), ColumnKind::Money, 12},
                 {QStringLiteral("آخر شراء"), ColumnKind::Date, 10}};
    for (int i = 0; i < n; ++i) {
        tools::Row r;
        // Item number 1000 + i, so row 89 is "A-1089".
        r.emplace_back(QStringLiteral("A-%1").arg(1000 + i));
        r.emplace_back(QString::fromUtf8(names[i % 5]) + QStringLiteral(" ") + QString::number(i + 1));
        // A new group every 25 rows: rows 0–24 are G1, rows 25–49 are G2.
        r.emplace_back(QStringLiteral("G%1").arg(i / 25 + 1));
        // Row i = 2, for example, holds 37500 with four decimals.
        r.emplace_back(db::Decimal(std::int64_t(i + 1) * 12500, 4)); // 1.25 each step
        // Cost repeats every seven rows: i = 0 gives 0.10, i = 1 gives 10.10, i = 6 gives 60.10.
        r.emplace_back(db::Decimal(std::int64_t(i % 7) * 1000 + 10, 2));
        // One day later per row, starting with 2024-03-05 on row 0.
        r.emplace_back(QDate(2024, 3, 5).addDays(i));
        t.rows.push_back(std::move(r));
    }
    return t;
}

} // namespace kv::test
