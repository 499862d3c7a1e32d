#pragma once
// The command boundary of every screen: a command (a button, a key, leaving a field, a queued
// step) runs through guarded(), so nothing it throws leaves a Qt event handler. A busy row shows
// the catalogue's busy message; a lost connection says so, opens both databases again (asking to
// retry while the server is away) and leaves the screen as it was, with its entry still there;
// any other failure shows its text.
#include <QString>
#include <functional>

class QWidget;

namespace kv::core { struct Session; }
namespace kv::db { class DbError; }

namespace kv::ui {

// The session whose connections a lost connection reopens; set by whoever opens the session
// for the screens (the program, a test).
void setGuardSession(core::Session* session);
core::Session* guardSession();

// Runs `command`; true when it ran to its end without throwing. A screen passes its own session;
// without one the guard session is used.
bool guarded(QWidget* parent, core::Session* session, const std::function<void()>& command);
bool guarded(QWidget* parent, const std::function<void()>& command);

// A slot for connect() that runs `f` guarded: connect(b, &X::clicked, this, guard(this, [this] {...}));
template <class F>
auto guard(QWidget* parent, F f)
{
    return [parent, f = std::move(f)]() { guarded(parent, f); };
}

// The run is ending (a termination signal): message boxes answer at once with No / Cancel and a
// failing command is only logged, so that the screens close without waiting for anyone.
void setRunEnding(bool ending);
bool runEnding();

// A database failure as every screen shows it: a lost connection is recovered (recoverConnection),
// a busy row gives the catalogue's mInUse, anything else its own text.
void showDbFailure(QWidget* parent, const core::Session* session, const db::DbError& e);

// After a lost connection: tries to open both databases again, asking "retry?" while it fails.
// True when they are open again.
bool recoverConnection(QWidget* parent, const core::Session& session);

} // namespace kv::ui
