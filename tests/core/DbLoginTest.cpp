// Where a workstation finds its database login, and the login file it refuses.
#include "core/DbLogin.h"
#include "core/Session.h"
#include "db/Connection.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using kv::core::DbLoginLookup;

// Clears ISC_USER / ISC_PASSWORD and the process login for a test, and puts them back after.
class DbLoginTest : public ::testing::Test {
protected:
    // The saved values are read before the variables are unset, because qgetenv gives a null
    // QByteArray for an unset variable and restore needs that to tell unset from set-but-empty.
    // The process login is cleared so a login left by useDbLogin in another test cannot be found
    // here. file_ names a path in a fresh temporary folder, so no login file exists until
    // writeFile makes one.
    void SetUp() override {
        user_ = qgetenv("ISC_USER");
        password_ = qgetenv("ISC_PASSWORD");
        qunsetenv("ISC_USER");
        qunsetenv("ISC_PASSWORD");
        kv::db::clearProcessLogin();
        ASSERT_TRUE(dir_.isValid());
        file_ = dir_.filePath(QStringLiteral("AcDbUser.txt"));
    }
    // The process login is cleared before the variables go back, so both the session's login and
    // the environment are as they were before SetUp.
    void TearDown() override {
        kv::db::clearProcessLogin();
        restore("ISC_USER", user_);
        restore("ISC_PASSWORD", password_);
    }
    // A null value means the variable was unset and is removed again; an empty but non-null value
    // is put back as an empty variable.
    static void restore(const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // The mode is set with chmod after writing so the file has exactly the bits a case asks for,
    // whatever the umask gave the new file; Truncate lets one file be rewritten by each case in
    // turn.
    void writeFile(const QByteArray& bytes, int mode) {
        QFile f(file_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        ASSERT_EQ(::chmod(QFile::encodeName(file_).constData(), mode_t(mode)), 0);
    }

    QByteArray user_, password_;
    QTemporaryDir dir_;
    QString file_;
};

// The order of lookups is traced step by step: nothing set gives Missing, the file alone gives
// Found, both variables then win over the file, and an empty server name gives NotNeeded.
TEST_F(DbLoginTest, EnvironmentThenFileThenAsking) {
    const QString server = QStringLiteral("db.local/3050");
    // Nothing anywhere: ask.
    EXPECT_EQ(kv::core::findDbLogin(server, file_).outcome, DbLoginLookup::Missing);

    // The file, readable by its owner alone; a line end from another system is not part of the password.
    writeFile("KV_FIRM\r\ns3cret pass\r\n", 0600);
    // Both CR LF endings are dropped while the space inside the password stays, so "s3cret pass"
    // comes back whole; source names the file the login came from.
    DbLoginLookup r = kv::core::findDbLogin(server, file_);
    ASSERT_EQ(r.outcome, DbLoginLookup::Found) << r.problem.toStdString();
    EXPECT_EQ(r.login.user, QStringLiteral("KV_FIRM"));
    EXPECT_EQ(r.login.password, QStringLiteral("s3cret pass"));
    EXPECT_EQ(r.source, file_);

    // The environment comes first.
    qputenv("ISC_USER", "ADMIN2");
    qputenv("ISC_PASSWORD", "fromenv");
    r = kv::core::findDbLogin(server, file_);
    EXPECT_EQ(r.outcome, DbLoginLookup::Found);
    EXPECT_EQ(r.login.user, QStringLiteral("ADMIN2"));
    EXPECT_EQ(r.login.password, QStringLiteral("fromenv"));

    // The embedded engine needs no password, whatever the environment holds.
    r = kv::core::findDbLogin(QString(), file_);
    EXPECT_EQ(r.outcome, DbLoginLookup::NotNeeded);
    EXPECT_TRUE(r.login.password.isEmpty());
}

TEST_F(DbLoginTest, AFileOthersCanReadIsRefusedAndSaysHowToMendIt) {
    const QString server = QStringLiteral("db.local");
    // exposed is true when group or others have any permission bit, and only then must the texts
    // carry the chmod 600 hint; the last two cases have the right mode but a broken file, and must
    // be refused without that hint.
    struct Case { int mode; QByteArray bytes; bool exposed; };
    const Case cases[] = {
        {0644, "KV_FIRM\nsecret\n", true},
        {0640, "KV_FIRM\nsecret\n", true},
        {0604, "KV_FIRM\nsecret\n", true},
        {0620, "KV_FIRM\nsecret\n", true}, // others may change it
        {0600, "KV_FIRM\n", false},        // no password line
        {0600, "\nsecret\n", false},       // no user
    };
    for (const Case& c : cases) {
        // The mode is printed in base 8, so 0644, which is 420 in decimal, shows as "644".
        SCOPED_TRACE(QStringLiteral("mode %1, %2").arg(c.mode, 0, 8).arg(QString::fromUtf8(c.bytes)).toStdString());
        writeFile(c.bytes, c.mode);
        const DbLoginLookup r = kv::core::findDbLogin(server, file_);
        ASSERT_EQ(r.outcome, DbLoginLookup::Refused);
        EXPECT_TRUE(r.login.password.isEmpty());
        const QString text = kv::core::refusedLoginFileText(r);
        const QString message = kv::core::refusedLoginFileMessage(r);
        EXPECT_TRUE(text.contains(file_)) << text.toStdString();
        EXPECT_TRUE(message.contains(file_)) << message.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("chmod 600 ") + file_), c.exposed) << text.toStdString();
        EXPECT_EQ(message.contains(QStringLiteral("chmod 600 ") + file_), c.exposed) << message.toStdString();
    }
}

TEST_F(DbLoginTest, WrittenFileIsTheOwnersAloneAndNeverReplaced) {
    // writeDbLoginFile returns an empty string on success and error text otherwise; the password
    // holds both quote kinds to show they come back unchanged.
    ASSERT_EQ(kv::core::writeDbLoginFile(file_, {QStringLiteral("KV_A"), QStringLiteral("p'w\"1")}), QString());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file_).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const DbLoginLookup r = kv::core::findDbLogin(QStringLiteral("h"), file_);
    ASSERT_EQ(r.outcome, DbLoginLookup::Found);
    EXPECT_EQ(r.login.password, QStringLiteral("p'w\"1"));
    // A second write to an existing file must fail with a message and leave the first login in
    // place, as the next line checks.
    EXPECT_FALSE(kv::core::writeDbLoginFile(file_, {QStringLiteral("KV_B"), QStringLiteral("x")}).isEmpty());
    EXPECT_EQ(kv::core::findDbLogin(QStringLiteral("h"), file_).login.user, QStringLiteral("KV_A"));
}

TEST_F(DbLoginTest, ConnectionsTakeTheGivenLoginThenTheSessionsThenTheEnvironment) {
    using kv::db::effectiveLogin;
    // With no variables and no session login, the fallback is user SYSDBA with an empty password.
    EXPECT_EQ(effectiveLogin().user, QStringLiteral("SYSDBA"));
    EXPECT_TRUE(effectiveLogin().password.isEmpty()); // nothing built in
    qputenv("ISC_USER", "ENVUSER");
    qputenv("ISC_PASSWORD", "envpw");
    EXPECT_EQ(effectiveLogin().user, QStringLiteral("ENVUSER"));
    EXPECT_EQ(effectiveLogin().password, QStringLiteral("envpw"));

    kv::core::Session s;
    // useDbLogin fills the session's mDbUser and mPWord and also sets the process login, which
    // then outranks the environment; TearDown's clearProcessLogin undoes it.
    kv::core::useDbLogin(s, {QStringLiteral("KV_FIRM"), QStringLiteral("firmpw")});
    EXPECT_EQ(s.mDbUser, QStringLiteral("KV_FIRM"));
    EXPECT_EQ(s.mPWord, QStringLiteral("firmpw"));
    EXPECT_EQ(effectiveLogin().user, QStringLiteral("KV_FIRM"));
    EXPECT_EQ(effectiveLogin().password, QStringLiteral("firmpw"));
    // A login given with the connection is used as it is, an empty password too.
    const kv::db::Login given = effectiveLogin(QStringLiteral("OTHER"), QString());
    EXPECT_EQ(given.user, QStringLiteral("OTHER"));
    EXPECT_TRUE(given.password.isEmpty());
}

} // namespace
