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
std::unique_ptr<ServerFirm> serverFirm(const Server& srv, const QString& year = QStringLiteral("2026"));

// A workstation's start-up on the system database `mainDb` of `server` (the test clients' own
// processes); the start-up's message in *error and an empty session on failure.
bool startWorkstation(core::Session& s, const QString& server, const QString& mainDb, QString* error);

} // namespace kv::test
