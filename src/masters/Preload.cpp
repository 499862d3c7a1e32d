/*
 * Reads ahead the rows of the given item and account numbers and records this Preload as the one
 * alive for its session, so that of() can find it. The constructor cleans the numbers, fetches
 * them through the repositories' findMany and stores every requested number with its row or
 * nullopt. item() and account() answer from that memory, and the destructor withdraws the
 * registration.
 */
#include "masters/Preload.h"
#include "core/Session.h"

namespace kv::masters {

namespace {

// One Preload per session at a time; the program has one thread.
QHash<const core::Session*, const Preload*>& alive()
{
    static QHash<const core::Session*, const Preload*> map;
    return map;
}

} // namespace

Preload::Preload(const core::Session& s, const QSet<QString>& itemNos, const QSet<QString>& acctNos) : s_(s)
{
    QStringList items, accounts;
    for (const QString& n : itemNos)
        if (const QString k = n.trimmed(); !k.isEmpty() && k.size() <= 14) items << k;
    for (const QString& n : acctNos)
        if (const QString k = n.trimmed(); !k.isEmpty() && k.size() <= 9) accounts << k;
    const QHash<QString, Item> foundItems = ItemRepository(s).findMany(items, &statements_);
    const QHash<QString, Account> foundAccounts = AccountRepository(s).findMany(accounts, &statements_);
    // Every kept number gets an entry, nullopt when findMany left it out, so "no such row" is
    // answered from memory rather than by a statement.
    for (const QString& k : items) {
        const auto it = foundItems.constFind(k);
        items_.insert(k, it == foundItems.cend() ? std::nullopt : std::optional<Item>(*it));
    }
    for (const QString& k : accounts) {
        const auto it = foundAccounts.constFind(k);
        accounts_.insert(k, it == foundAccounts.cend() ? std::nullopt : std::optional<Account>(*it));
    }
    // Replaces any earlier Preload registered for the same session.
    alive().insert(&s_, this);
}

Preload::~Preload()
{
    // Removes the entry only while it still points here, so destroying an older Preload does not
    // unregister a newer one of the same session.
    if (alive().value(&s_) == this) alive().remove(&s_);
}

const Preload* Preload::of(const core::Session& s) { return alive().value(&s); }

const std::optional<Item>* Preload::item(const QString& itemNo) const
{
    // Trimmed like the constructor's keys, so " 12 " finds "12".
    const auto it = items_.constFind(itemNo.trimmed());
    return it == items_.cend() ? nullptr : &*it;
}

const std::optional<Account>* Preload::account(const QString& acctNo) const
{
    const auto it = accounts_.constFind(acctNo.trimmed());
    return it == accounts_.cend() ? nullptr : &*it;
}

} // namespace kv::masters
