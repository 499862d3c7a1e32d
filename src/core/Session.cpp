/*
 * The session's Hijri-year test and the reopening of both connections, skipping any that is unset.
 */
#include "core/Session.h"

#include "core/Dates.h"

namespace kv::core {

bool Session::isHijriYear() const
{
    return core::isHijriYear(CurrYr);
}

void Session::reconnect() const
{
    if (FirmDB) FirmDB->reopen();
    if (MainDB) MainDB->reopen();
}

} // namespace kv::core
