// Operators' passwords: the hash and its check, the users' store writing hashes only, a password
// stored as typed moved at its user's login (or all at once), wrong passwords counted and
// slowing the next attempt, and the reserved users kept.
#include "core/Passwords.h"
#include "core/Users.h"
#include "db/Connection.h"
#include "support/TestDb.h"
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::core;

TEST(Passwords, HashAndCheck)
{
    const QString h = hashPassword(QStringLiteral("1234"), 1000);
    EXPECT_TRUE(isPasswordHash(h));
    EXPECT_TRUE(h.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
    EXPECT_FALSE(h.contains(QStringLiteral("1234$"))); // the password is nowhere in it
    EXPECT_TRUE(verifyPassword(QStringLiteral("1234"), h));
    for (const char* wrong : {"", "1235", "12345", " 1234"}) EXPECT_FALSE(verifyPassword(QString::fromLatin1(wrong), h)) << wrong;
    EXPECT_NE(hashPassword(QStringLiteral("1234"), 1000), h); // salted
    EXPECT_TRUE(verifyPassword(QStringLiteral("سر"), hashPassword(QStringLiteral("سر"), 1000)));
    for (const char* bad : {"", "1234", "pbkdf2-sha256$x$a$b", "md5$1$a$b", "pbkdf2-sha256$1000$$"}) {
        EXPECT_FALSE(isPasswordHash(QString::fromLatin1(bad)) && verifyPassword(QStringLiteral("1234"), QString::fromLatin1(bad))) << bad;
        EXPECT_FALSE(verifyPassword(QStringLiteral("1234"), QString::fromLatin1(bad))) << bad;
    }
    struct Case {
        int fails, seconds;
    } delays[] = {{0, 0}, {2, 0}, {3, 1}, {4, 2}, {5, 4}, {7, 16}, {8, 30}, {50, 30}};
    for (const Case& c : delays) EXPECT_EQ(loginDelaySeconds(c.fails), c.seconds) << c.fails;
}

TEST(Passwords, StoredAsHashesMovedAtLoginAndSlowedAfterMistakes)
{
    auto f = test::makeDataFolder();
    auto s = test::openSession(f);
    s->msg.load(0);
    UserStore users(*s);
    const auto row = [&](const QString& name) { return *users.find(name); };
    // The administrator made by "kvadmin init" has a hash and no password in the clear.
    EXPECT_TRUE(isPasswordHash(row(adminName()).PWHASH));
    EXPECT_TRUE(row(adminName()).USERID.isEmpty());
    EXPECT_TRUE(users.logIn(adminName(), QStringLiteral("1234")).ok);

    // A row from before: its password as typed, no hash. It logs in as before and is moved.
    {
        db::Transaction tr(*s->FirmDB);
        tr.execute(QStringLiteral("insert into SUSERS (USERNM, USERID) values ('قديم', '4444')"));
        tr.execute(QStringLiteral("insert into SUSERS (USERNM, USERID) values ('قديم2', '5555')"));
        tr.commit();
    }
    EXPECT_FALSE(users.logIn(QStringLiteral("قديم"), QStringLiteral("4445")).ok);
    EXPECT_TRUE(row(QStringLiteral("قديم")).PWHASH.isEmpty()); // not moved by a wrong one
    const LoginCheck legacy = users.logIn(QStringLiteral("قديم"), QStringLiteral("4444"));
    ASSERT_TRUE(legacy.ok);
    ASSERT_TRUE(legacy.user);
    EXPECT_TRUE(verifyPassword(QStringLiteral("4444"), row(QStringLiteral("قديم")).PWHASH));
    EXPECT_TRUE(row(QStringLiteral("قديم")).USERID.isEmpty());
    EXPECT_EQ(row(QStringLiteral("قديم")).PWFAILS, 0); // a right one clears the count
    EXPECT_TRUE(users.logIn(QStringLiteral("قديم"), QStringLiteral("4444")).ok); // and by its hash now
    // The rest all at once.
    EXPECT_EQ(users.migratePasswords(), 1);
    EXPECT_EQ(users.migratePasswords(), 0);
    EXPECT_TRUE(verifyPassword(QStringLiteral("5555"), row(QStringLiteral("قديم2")).PWHASH));
    {
        db::Transaction tr(*s->FirmDB);
        EXPECT_EQ(db::scalar(tr, QStringLiteral("select count(*) from SUSERS where coalesce(USERID, '') <> ''")), db::Value(std::int64_t(0)));
    }

    // Wrong passwords in a row: from the fourth attempt on, the next one waits.
    const QDateTime t0 = QDateTime::currentDateTime();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(users.logIn(QStringLiteral("قديم"), QStringLiteral("0000"), t0).ok);
    const LoginCheck early = users.logIn(QStringLiteral("قديم"), QStringLiteral("4444"), t0);
    EXPECT_FALSE(early.ok);
    EXPECT_EQ(early.waitSeconds, 1);
    EXPECT_EQ(early.message, QStringLiteral("حاول مرة أخرى بعد 1 ثانية"));
    EXPECT_FALSE(users.logIn(QStringLiteral("قديم"), QStringLiteral("0000"), t0.addSecs(1)).ok);
    EXPECT_EQ(users.logIn(QStringLiteral("قديم"), QStringLiteral("4444"), t0.addSecs(2)).waitSeconds, 1); // 2 s after the fourth
    EXPECT_TRUE(users.logIn(QStringLiteral("قديم"), QStringLiteral("4444"), t0.addSecs(3)).ok);
    EXPECT_EQ(row(QStringLiteral("قديم")).PWFAILS, 0);

    // Saving a user writes the hash of what was typed; an edit without a password keeps it.
    User u;
    u.USERNM = QStringLiteral("جديد");
    EXPECT_EQ(users.save(u, QString(), true), QStringLiteral("فضلا أدخل الرقم السري"));
    u.USERID = QStringLiteral("777");
    ASSERT_EQ(users.save(u, QStringLiteral("777"), true), QString());
    EXPECT_TRUE(row(u.USERNM).USERID.isEmpty());
    EXPECT_TRUE(verifyPassword(QStringLiteral("777"), row(u.USERNM).PWHASH));
    User edited = row(u.USERNM);
    edited.USERID.clear();
    edited.rights[Right::R05] = QStringLiteral("T");
    ASSERT_EQ(users.save(edited, QString(), false), QString());
    EXPECT_TRUE(verifyPassword(QStringLiteral("777"), row(u.USERNM).PWHASH));
    EXPECT_EQ(row(u.USERNM).rights[Right::R05], QStringLiteral("T"));
}
