#pragma once
// Users (operators) and their rights in SUSERS; the login and password rules.
#include "core/Rights.h"
#include "core/Session.h"
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kv::core {

// The longest password an operator may have, in characters (any characters; at least one). Only
// its hash is stored (SUSERS.PWHASH), whatever its length; rows from before the hashes kept six.
constexpr int kPasswordMaxLength = 64;
// "الرقم السري لا يزيد على 64 حرفا": a longer one typed where the field does not stop it.
QString passwordTooLongText();

// USERID held the password as typed; it is kept only until the user's first login after the
// upgrade (or "kvadmin users migrate-passwords"), which moves it into PWHASH (core/Passwords.h)
// and empties it. To save a user, USERID carries the password typed on the screen, and an empty
// one keeps the stored password.
struct User {
    QString USERNM;
    QString USERID;
    QString PWHASH;
    int PWFAILS = 0;      // wrong passwords in a row
    QDateTime PWFAILAT;   // the last of them
    RightFlags rights;
};

// Login check: empty string when the user may log in, else the message. `focusPassword` tells
// the dialog where to put the focus; an empty password gives an empty message and focus on it.
struct LoginCheck {
    bool ok = false;
    QString message;
    bool focusPassword = false;
    bool clearPassword = false;
    int waitSeconds = 0; // the attempt came too soon after wrong passwords: try again after this
    std::optional<User> user; // logIn(): the user, on success
};

class UserStore {
public:
    explicit UserStore(Session& s) : s_(s) {}
    std::vector<User> all() const;          // ordered by name
    QStringList names() const;
    std::optional<User> find(const QString& name) const;

    // Save a new or edited user. Returns an empty string on success, else the message to show.
    // Checks in order: empty name, reserved name for a new user, no password for a new user,
    // password longer than kPasswordMaxLength, passwords differ. The password typed (USERID) is stored as its hash; an empty one on an
    // edit keeps the stored password.
    QString save(const User& user, const QString& confirmation, bool isNew);
    // Returns an empty string on success, else the message (reserved names, no entries).
    QString remove(const QString& name);
    // Change the logged-in user's password. Returns an empty string or the message; `field`
    // is set to 0 (current), 1 (new) or 2 (confirmation) for the focus.
    QString changePassword(const QString& current, const QString& fresh, const QString& confirm, int* field);

    // A login attempt: the check below, then the bookkeeping: a wrong password counts against
    // the user (several in a row make the next attempt wait, loginDelaySeconds), a right one
    // clears the count and moves a password still stored as typed into its hash.
    LoginCheck logIn(const QString& name, const QString& password, const QDateTime& now = QDateTime::currentDateTime());
    // Moves every password still stored as typed into its hash; the number moved.
    int migratePasswords();

    static bool isReserved(const QString& name); // "<المشرف>" and "<Admin>": no delete, no flag edit

private:
    Session& s_;
};

// The password against the user's hash, or against the password as typed while the row still
// has one (an old row); no bookkeeping.
LoginCheck checkLogin(const std::optional<User>& chosen, const QString& password);

// After a successful login: copy the user into the session (UNM, vAdmin, rights, UILang 0,
// SalOnly 1, messages) and make sure the user has a REPINFO row.
void applyLogin(Session& s, const User& user);

} // namespace kv::core
