#pragma once
// Small pieces every document model and writer shares: a text or date written as NULL when it is
// empty, and an amount typed into a prompt.
#include "core/Money.h"
#include "db/Value.h"
#include <QDate>
#include <QString>
#include <optional>

namespace kv::core { struct Session; }

namespace kv::documents {

// The trimmed text, or NULL when nothing is left.
db::Value textOrNull(const QString& t);
// The date, or NULL when it is not valid.
db::Value dateOrNull(const QDate& d);
// An amount typed into a prompt: Latin or Arabic-Indic digits, '.' or the Arabic decimal
// separator; nullopt for anything else.
std::optional<core::Fixed<4>> parseTypedAmount(const QString& typed);

// The refusal of a document dated before the latest document date: mNoTrN, and that date, so that
// the user sees which document stands in the way ("رقم المعاملة غير صحيح - تاريخ آخر معاملة:
// 2026/12/25").
QString backDatedText(const core::Session& s);

} // namespace kv::documents
