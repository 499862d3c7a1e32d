/*
 * Turns document fields into database values, with empty text and invalid dates stored as NULL. It
 * also reads an amount typed with Latin or Arabic digits and builds the refusal shown for a
 * back-dated document.
 */
#include "documents/Fields.h"
#include "core/Session.h"

namespace kv::documents {

db::Value textOrNull(const QString& t)
{
    const QString v = t.trimmed();
    return v.isEmpty() ? db::Value(db::Null{}) : db::Value(v);
}

db::Value dateOrNull(const QDate& d) { return d.isValid() ? db::Value(d) : db::Value(db::Null{}); }

std::optional<core::Fixed<4>> parseTypedAmount(const QString& typed)
{
    QString t = typed.trimmed();
    for (QChar& c : t) {
        const char16_t u = c.unicode();
        // Each digit moves by its offset from its block's zero, so U+0663 becomes '3' and U+06F5
        // becomes '5'. U+066B becomes '.'. Anything else is left for Fixed<4>::parse to accept or
        // reject.
        if (u >= 0x0660 && u <= 0x0669) c = QChar(u'0' + (u - 0x0660));
        else if (u >= 0x06F0 && u <= 0x06F9) c = QChar(u'0' + (u - 0x06F0));
        else if (u == 0x066B) c = QLatin1Char('.');
    }
    return core::Fixed<4>::parse(t);
}

QString backDatedText(const core::Session& s)
{
    // Without a last transaction date the plain message is shown, with no trailing separator.
    if (!s.LTrDate.isValid()) return s.msg.mNoTrN;
    return s.msg.mNoTrN + QStringLiteral(" - تاريخ آخر معاملة: ") + s.LTrDate.toString(QStringLiteral("yyyy/MM/dd"));
}

} // namespace kv::documents
