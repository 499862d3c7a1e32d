// kvadmin users migrate-passwords: every operator's password still stored as typed goes into its
// hash at once, as each would at the user's next login.
#include "cli/Commands.h"
#include "core/Session.h"
#include "core/Users.h"

namespace kv::cli {

int runUsers(const Args& args, Io& io)
{
    if (args.positional != QStringList{QStringLiteral("migrate-passwords")})
        throw usageError(QStringLiteral("usage: kvadmin users migrate-passwords"));
    auto s = openAdminSession(args);
    const int moved = core::UserStore(*s).migratePasswords();
    io.out << "moved " << moved << (moved == 1 ? " password" : " passwords") << " into their hashes\n";
    return 0;
}

} // namespace kv::cli
