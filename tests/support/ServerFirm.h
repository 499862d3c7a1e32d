#pragma once
// A demo firm on the private server (test::server()) with a session open on it, for the tests
// that run several processes against one database.
#include "core/Session.h"
#include "support/TestDb.h"
#include <memory>

namespace kv::test {

struct ServerFirm {
    QString mainDb; // the system database's path on the server, as AcDb.txt names it
    std::unique_ptr<core::Session> s = std::make_unique<core::Session>();
};

// nullptr when the folder could not be made or opened.
std::unique_ptr<ServerFirm> serverFirm(const Server& srv);

} // namespace kv::test
