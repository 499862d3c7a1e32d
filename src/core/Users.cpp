/*
 * Keeps the operators of SUSERS through short transactions on the session's FirmDB, turning
 * database errors into the messages to show through busyOr. save and changePassword hash what was
 * typed and write it with storeHash. logIn reads the row with find and first refuses an attempt
 * that comes too soon after wrong passwords. It then judges the password with checkLogin and
 * records the outcome in the row. After a successful logIn, the caller passes the returned user to
 * applyLogin, which copies it into the session and makes sure a REPINFO row exists.
 */
#include "core/Users.h"
#include "core/Passwords.h"
#include "db/Connection.h"

// Passwords were stored as typed in SUSERS.USERID, readable by anyone who could read MAIN.FDB.
// They are kept as salted hashes now (core/Passwords.h); a row still holding a typed password
// is moved over at its user's next login.

namespace kv::core {

using db::DbError;
using db::Query;
using db::Transaction;

namespace {

// The PWHASH, PWFAILS and PWFAILAT columns are read only when the result has a PWHASH column;
// otherwise the User keeps an empty hash, a count of 0 and an invalid PWFAILAT.
User readUser(const Query& q) {
    User u;
    u.USERNM = q.text(QStringLiteral("USERNM"));
    u.USERID = q.text(QStringLiteral("USERID"));
    if (q.columnIndex(QStringLiteral("PWHASH")) >= 0) {
        u.PWHASH = q.text(QStringLiteral("PWHASH")).trimmed();
        u.PWFAILS = int(q.integer(QStringLiteral("PWFAILS")));
        u.PWFAILAT = q.timestamp(QStringLiteral("PWFAILAT"));
    }
    for (int i = 0; i < RightCount; ++i) u.rights.flag[size_t(i)] = q.text(rightColumn(rightAt(i)));
    return u;
}

// A lock conflict gives the session's in-use text, or the built-in one when that text is empty. A
// duplicate key gives "name exists", and any other error gives its one-line text.
QString busyOr(const Session& s, const DbError& e) {
    if (e.isBusy()) return s.msg.mInUse.isEmpty() ? QStringLiteral("الملف مشغول الآن. حاول مرة أخرى") : s.msg.mInUse;
    if (e.hasCode(db::gds::unique_key) || e.hasCode(db::gds::no_dup)) return QStringLiteral("اسم المستخدم موجود مسبقا");
    return e.oneLine();
}

// A user's password from now on: its hash alone, with no wrong attempts counted against it.
void storeHash(Transaction& tr, const QString& user, const QString& hash) {
    // Clearing USERID means checkLogin uses the hash from now on. The failure count and time go in
    // the same statement, so a new password starts with no wait.
    tr.execute(QStringLiteral("update SUSERS set PWHASH = :H, USERID = null, PWFAILS = 0, PWFAILAT = null where USERNM = :N"),
               {{"H", hash}, {"N", user}});
}

} // namespace

QString passwordTooLongText() { return QStringLiteral("الرقم السري لا يزيد على %1 حرفا").arg(kPasswordMaxLength); }

bool UserStore::isReserved(const QString& name) { return name == adminName() || name == adminNameEn(); }

std::vector<User> UserStore::all() const {
    std::vector<User> out;
    Transaction tr(*s_.FirmDB);
    Query q(tr, QStringLiteral("select * from SUSERS order by USERNM"));
    q.execute();
    while (q.next()) out.push_back(readUser(q));
    return out;
}

QStringList UserStore::names() const {
    QStringList out;
    for (const User& u : all()) out << u.USERNM;
    return out;
}

std::optional<User> UserStore::find(const QString& name) const {
    Transaction tr(*s_.FirmDB);
    Query q(tr, QStringLiteral("select * from SUSERS where USERNM = :N"));
    q.bind("N", name).execute();
    if (!q.next()) return std::nullopt;
    return readUser(q);
}

QString UserStore::save(const User& user, const QString& confirmation, bool isNew) {
    if (user.USERNM.trimmed().isEmpty()) return QStringLiteral("أدخل اسم المستخدم");
    // A new user may take neither these literal names nor a reserved name; the duplicate-key
    // mapping in busyOr answers the same if the insert finds the name taken.
    if (isNew && (user.USERNM == QStringLiteral("المشرف") || user.USERNM == QStringLiteral("Admin") ||
                  isReserved(user.USERNM)))
        return QStringLiteral("اسم المستخدم موجود مسبقا");
    // A new user needs a password; on an edit, an empty one keeps the stored password.
    const bool typed = !user.USERID.isEmpty();
    if (isNew && !typed) return QStringLiteral("فضلا أدخل الرقم السري");
    if (user.USERID.size() > kPasswordMaxLength) return passwordTooLongText();
    // The comparison is exact and untrimmed, so "abc" against "abc " is refused; it runs after the
    // length check, so an over-long password reports its length first.
    if (user.USERID != confirmation) return QStringLiteral("كلمتي السر غير متوافقتين");
    const QString hash = typed ? hashPassword(user.USERID) : QString();
    try {
        Transaction tr(*s_.FirmDB);
        // The hash update and the flag write share one transaction, so a failure in either leaves
        // the row as it was.
        if (typed && !isNew) storeHash(tr, user.USERNM, hash);
        if (!isNew && isReserved(user.USERNM)) {
            // The reserved users keep their flags; only the password changes (above).
        } else {
            QString cols = QStringLiteral("USERNM"), vals = QStringLiteral(":USERNM");
            // PWHASH appears only in the insert; the edit matches on USERNM and leaves the stored
            // hash alone unless storeHash already replaced it.
            if (isNew) {
                cols += QStringLiteral(", PWHASH");
                vals += QStringLiteral(", :PWHASH");
            }
            for (int i = 0; i < RightCount; ++i) {
                const QString c = rightColumn(rightAt(i));
                cols += QStringLiteral(", ") + c;
                vals += QStringLiteral(", :") + c;
            }
            const QString sql = isNew ? QStringLiteral("insert into SUSERS (%1) values (%2)").arg(cols, vals)
                                      : QStringLiteral("update or insert into SUSERS (%1) values (%2) matching (USERNM)").arg(cols, vals);
            Query q(tr, sql);
            q.bind("USERNM", user.USERNM);
            if (isNew) q.bind("PWHASH", hash);
            for (int i = 0; i < RightCount; ++i) {
                // Only an exact "T" is stored as T; "t", "" or anything else becomes "F".
                const QString f = user.rights.flag[size_t(i)] == QLatin1String("T") ? QStringLiteral("T") : QStringLiteral("F");
                q.bind(rightColumn(rightAt(i)), f);
            }
            q.execute();
        }
        tr.commit();
    } catch (const DbError& e) {
        return busyOr(s_, e);
    }
    return {};
}

QString UserStore::remove(const QString& name) {
    if (isReserved(name)) return QStringLiteral("لا يمكن إلغاء اسم المشرف");
    try {
        Transaction tr(*s_.FirmDB);
        // When no row matches, the not-found message is returned without reaching commit.
        if (tr.execute(QStringLiteral("delete from SUSERS where USERNM = :N"), {{"N", name}}) == 0) {
            return s_.msg.mNoEnt.isEmpty() ? QStringLiteral("لا توجد معاملات") : s_.msg.mNoEnt;
        }
        tr.commit();
    } catch (const DbError& e) {
        return busyOr(s_, e);
    }
    return {};
}

QString UserStore::changePassword(const QString& current, const QString& fresh, const QString& confirm, int* field) {
    auto fail = [&](int f, const char* text) {
        if (field) *field = f;
        return QString::fromUtf8(text);
    };
    const auto me = find(s_.UNM);
    // The current password goes through checkLogin, so an old row still holding a typed password
    // also passes; no failure is counted here.
    if (!me || current.isEmpty() || !checkLogin(me, current).ok) return fail(0, "الرقم السري غير صحيح");
    // Emptiness and the match with the confirmation are judged on trimmed text, while the length
    // check and the hash use fresh as typed.
    if (fresh.trimmed().isEmpty()) return fail(1, "فضلا أدخل الرقم السري");
    if (fresh.size() > kPasswordMaxLength) {
        if (field) *field = 1;
        return passwordTooLongText();
    }
    if (fresh.trimmed() != confirm.trimmed()) return fail(2, "كلمتي السر غير متوافقتين");
    try {
        Transaction tr(*s_.FirmDB);
        storeHash(tr, s_.UNM, hashPassword(fresh));
        tr.commit();
    } catch (const DbError& e) {
        if (field) *field = 1;
        return busyOr(s_, e);
    }
    return {};
}

LoginCheck checkLogin(const std::optional<User>& chosen, const QString& password) {
    LoginCheck r;
    // An unknown name gives the generic login message, without focusing or clearing the password.
    if (!chosen) {
        r.message = QStringLiteral("تسجيل الدخول غير صحيح");
        return r;
    }
    // An empty password leaves ok false with no message, so the dialog only moves the focus.
    if (password.isEmpty()) {
        r.focusPassword = true;
        return r;
    }
    // A stored hash takes precedence over USERID, and a row with neither never matches.
    const bool right = !chosen->PWHASH.isEmpty() ? verifyPassword(password, chosen->PWHASH)
                                                 : !chosen->USERID.isEmpty() && password == chosen->USERID;
    if (!right) {
        r.message = QStringLiteral("الرقم السري غير صحيح");
        r.focusPassword = r.clearPassword = true;
        return r;
    }
    r.ok = true;
    return r;
}

LoginCheck UserStore::logIn(const QString& name, const QString& password, const QDateTime& now) {
    std::optional<User> u = find(name);
    LoginCheck r;
    // The wait is computed only for a known user with a password typed and a recorded failure
    // time. For example, with a delay of 30 s for the current count and the last failure 10 s
    // before now, remaining is 20 and the attempt is refused for 20 seconds.
    if (u && !password.isEmpty() && u->PWFAILAT.isValid()) {
        // Several wrong passwords in a row: the next attempt waits.
        const qint64 remaining = qint64(loginDelaySeconds(u->PWFAILS)) - u->PWFAILAT.secsTo(now);
        if (remaining > 0) {
            r.waitSeconds = int(remaining);
            r.message = QStringLiteral("حاول مرة أخرى بعد %1 ثانية").arg(remaining);
            r.focusPassword = true;
            return r;
        }
    }
    r = checkLogin(u, password);
    // Unknown names and empty passwords leave SUSERS untouched, so no count is kept for them.
    if (!u || password.isEmpty()) return r;
    try {
        Transaction tr(*s_.FirmDB);
        if (!r.ok) {
            // The increment is done in SQL from the stored value, so a NULL count becomes 1 and
            // failures from two workstations both count.
            tr.execute(QStringLiteral("update SUSERS set PWFAILS = coalesce(PWFAILS, 0) + 1, PWFAILAT = :T where USERNM = :N"),
                       {{"T", now}, {"N", u->USERNM}});
        } else if (u->PWHASH.isEmpty()) {
            // A password still stored as typed goes into its hash now.
            u->PWHASH = hashPassword(password);
            u->USERID.clear();
            storeHash(tr, u->USERNM, u->PWHASH);
        } else if (u->PWFAILS != 0 || u->PWFAILAT.isValid()) {
            tr.execute(QStringLiteral("update SUSERS set PWFAILS = 0, PWFAILAT = null where USERNM = :N"), {{"N", u->USERNM}});
        }
        tr.commit();
    } catch (const DbError& e) {
        // Another workstation logging the same user in at this moment: the count waits for the next attempt.
        if (!e.isBusy()) throw;
    }
    // The user is attached only on success and carries the new hash and empty USERID when the
    // password was just moved over.
    if (r.ok) r.user = u;
    return r;
}

// All rows are read into memory before any update runs, so the updates never interleave with the
// open cursor; unlike storeHash, the failure counts stay as they are.
int UserStore::migratePasswords() {
    Transaction tr(*s_.FirmDB);
    std::vector<std::pair<QString, QString>> typed;
    {
        Query q(tr, QStringLiteral("select USERNM, USERID from SUSERS where coalesce(PWHASH, '') = '' and coalesce(USERID, '') <> ''"));
        q.execute();
        while (q.next()) typed.emplace_back(q.text(QStringLiteral("USERNM")), q.text(QStringLiteral("USERID")));
    }
    for (const auto& [name, password] : typed)
        tr.execute(QStringLiteral("update SUSERS set PWHASH = :H, USERID = null where USERNM = :N"), {{"H", hashPassword(password)}, {"N", name}});
    tr.commit();
    return int(typed.size());
}

void applyLogin(Session& s, const User& user) {
    // The session takes the user's fields before REPINFO is touched, and the messages are loaded
    // for the fixed UILang of 0.
    s.vAdmin = adminClassFor(user.USERNM);
    s.UNM = user.USERNM;
    s.rights = user.rights;
    s.SalOnly = 1;
    s.UILang = 0;
    s.msg.load(s.UILang);
    // Every user has a row of print settings; only the name is written, margins stay as they are.
    Transaction tr(*s.FirmDB);
    // The lookup and the insert share one transaction; when the row already exists nothing is
    // written or committed.
    Query q(tr, QStringLiteral("select 1 from REPINFO where USERNM = :N"));
    q.bind("N", user.USERNM).execute();
    if (!q.next()) {
        try {
            tr.execute(QStringLiteral("insert into REPINFO (USERNM) values (:N)"), {{"N", user.USERNM}});
            tr.commit();
        } catch (const DbError& e) {
            // Another workstation logged the same user in at this moment: its row serves.
            if (!e.hasCode(db::gds::unique_key) && !e.isBusy()) throw;
        }
    }
}

} // namespace kv::core
