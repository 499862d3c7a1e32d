#pragma once
// Item and account rows read ahead in a few statements, for a bulk job that looks up many of them
// one at a time through the models (an import of documents): while a Preload is alive,
// ItemRepository::find and AccountRepository::find of its session answer the numbers it was given
// from memory, as the rows were when it read them, and send any other number to the database as
// before. The rows are those committed when the Preload was made, which is what the models read in
// their own transactions during such a job too.
//
//   masters::Preload ahead(session, itemNos, acctNos);  // a few statements for the whole file
//   ... documents prepared through their models ...
#include "masters/Accounts.h"
#include "masters/Items.h"
#include <QHash>
#include <QSet>
#include <optional>

namespace kv::core { struct Session; }

namespace kv::masters {

class Preload {
public:
    Preload(const core::Session& s, const QSet<QString>& itemNos, const QSet<QString>& acctNos);
    ~Preload();
    Preload(const Preload&) = delete;
    Preload& operator=(const Preload&) = delete;

    // The Preload alive for `s`, or null.
    static const Preload* of(const core::Session& s);
    // What find() gives for a number read ahead (the row, or nullopt when there is none); null
    // when the number was not read ahead.
    const std::optional<Item>* item(const QString& itemNo) const;
    const std::optional<Account>* account(const QString& acctNo) const;

    int statements() const { return statements_; } // the statements the rows took

private:
    const core::Session& s_;
    QHash<QString, std::optional<Item>> items_;
    QHash<QString, std::optional<Account>> accounts_;
    int statements_ = 0;
};

} // namespace kv::masters
