// Start-up, login and year services over real data folders on the embedded engine.
#include "support/TestDb.h"
#include "core/Dates.h"
#include "core/SchemaUpgrade.h"
#include "core/Services.h"
#include "core/Startup.h"
#include "core/Passwords.h"
#include "core/Users.h"
#include "db/Script.h"
#include <QFile>
#include <gtest/gtest.h>

using namespace kv;
using namespace kv::core;

namespace {

// Runs one statement in its own transaction and commits it, so that connections opened later, such
// as the ones Startup opens, see the change.
void exec(db::Connection& c, const QString& sql) {
    db::Transaction tr(c);
    tr.execute(sql);
    tr.commit();
}

} // namespace

TEST(Startup, OpensTheLatestYearAndLoadsTheFirm) {
    // The folder starts with year 2025; the list expected from years() at the end of the test
    // shows 2024 and 2026 added around it.
    auto f = test::makeDataFolder(QStringLiteral("2025"));
    // A second, later year entered before an older one: the highest CYEAR is the latest.
    {
        auto main = db::Connection::open({QString(), f.mainDb(), {}, {}});
        exec(*main, QStringLiteral("insert into YEARS (CYEAR) values (2026)"));
        exec(*main, QStringLiteral("insert into YEARS (CYEAR) values (2024)"));
        exec(*main, QStringLiteral("update FIRM set FIRMNAME = 'مؤسسة الاختبار', TAXCODE = '300000000000003', COSTPR = 2, SYSBAK = 'XBACKUP1'"));
        // The latest year needs a data file of its own, named AC plus the year, built from the
        // year schema script before anything can be inserted into it.
        auto y = db::Connection::create({QString(), f.dir + QStringLiteral("/AC2026.FDB"), {}, {}});
        db::runScript(*y, db::schemaScript(QStringLiteral("year.sql")));
        // Journal number 12 is the only TRANS row of the year file; after start-up the session
        // must report it as mTrNo.
        exec(*y, QStringLiteral("insert into TRANS (TRNO, LNO, ACCTNO, DR, CR) values (12, 1, '1', 1, 0)"));
    }
    Session s;
    s.mIBMain = f.mainDb();
    s.mIBPath = f.dir;
    Startup st(s);
    // openDatabases returns an optional error, and an empty one means success; ASSERT stops the
    // test here, because the checks after it read the session's connections.
    ASSERT_FALSE(st.openDatabases().has_value());
    EXPECT_EQ(s.CurrYr, QStringLiteral("2026"));
    EXPECT_EQ(s.LastYr, QStringLiteral("2026"));
    EXPECT_EQ(s.mTrNo, 12);
    EXPECT_EQ(s.mFirmN, QStringLiteral("مؤسسة الاختبار"));
    // mTaxCd is a fixed Arabic prefix followed by the FIRM row's TAXCODE, not the bare code.
    EXPECT_EQ(s.mTaxCd, QStringLiteral("الرقم الضريبي للمنشأة: 300000000000003"));
    EXPECT_EQ(s.gCostPr, QStringLiteral("2"));
    // The stored SYSBAK 'XBACKUP1' comes back without its first character.
    EXPECT_EQ(s.mvSysBak, QStringLiteral("BACKUP1"));
    // A Gregorian year such as 2026 needs no Hijri date confirmation; the Hijri test below opens
    // year 1447 and gets true.
    EXPECT_FALSE(st.needsHijriConfirmation());
    ASSERT_FALSE(st.finish().has_value());
    // The years come back in ascending order, although 2026 was inserted before 2024.
    EXPECT_EQ(st.years(), (QStringList{"2024", "2025", "2026"}));
    // Opening an older year changes CurrYr only, and LastYr keeps the highest year.
    st.openYear(QStringLiteral("2025"));
    EXPECT_EQ(s.CurrYr, QStringLiteral("2025"));
    EXPECT_EQ(s.LastYr, QStringLiteral("2026"));
}

TEST(Startup, FailuresEndWithAMessageAndNoConnection) {
    auto f = test::makeDataFolder();
    // what names the trace; expect is the exact message, or nullptr when only a non-empty message
    // is required; information tells whether the failure is reported as information rather than as
    // an error.
    struct Case { const char* what; QString server, main, path; const char* expect; bool information; };
    const Case cases[] = {
        {"localhost", QStringLiteral("LocalHost"), f.mainDb(), f.dir, "Invalid Server name", true},
        {"missing main file", QString(), f.dir + QStringLiteral("/NONE.FDB"), f.dir, nullptr, false},
        {"missing year file", QString(), f.mainDb(), f.dir + QStringLiteral("/elsewhere"), nullptr, false},
        {"server down", QStringLiteral("127.0.0.1/1"), f.mainDb(), f.dir, nullptr, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Session s;
        s.mServer = k.server;
        s.mIBMain = k.main;
        s.mIBPath = k.path;
        // A temporary Startup is enough here: only the returned error and the session's connection
        // fields are checked.
        const auto e = Startup(s).openDatabases();
        ASSERT_TRUE(e.has_value());
        EXPECT_FALSE(e->message.isEmpty());
        // The engine's own error texts vary, so those cases check only that some message is
        // present.
        if (k.expect) {
            EXPECT_EQ(e->message.toStdString(), k.expect);
        }
        EXPECT_EQ(e->information, k.information);
        // The check passes as long as at least one of the two connections is null, which means
        // start-up cannot have continued with both open.
        EXPECT_FALSE(s.FirmDB && s.MainDB) << "start-up went on without its connections";
    }
    // An empty YEARS table.
    {
        auto main = db::Connection::open({QString(), f.mainDb(), {}, {}});
        // With every YEARS row deleted there is no year to open, and start-up must fail before
        // MainDB is set.
        exec(*main, QStringLiteral("delete from YEARS"));
    }
    Session s;
    s.mIBMain = f.mainDb();
    s.mIBPath = f.dir;
    EXPECT_TRUE(Startup(s).openDatabases().has_value());
    EXPECT_FALSE(s.MainDB);
}

TEST(Startup, LatestDocumentDateOverTheSixTables) {
    auto f = test::makeDataFolder();
    auto s = test::openSession(f);
    Startup st(*s);
    // openSession does not fill LTrDate when the document tables are empty, so it stays an invalid
    // QDate.
    EXPECT_FALSE(s->LTrDate.isValid()); // no documents: the empty date
    exec(*s->MainDB, QStringLiteral("insert into TRANS3 (INVSEL, TRDATE) values (1, '2026-03-01')"));
    exec(*s->MainDB, QStringLiteral("insert into TRANS1 (INVIN, TRDATE) values (1, '2026-02-01')"));
    // The result is the latest TRDATE across the document tables, not the one most recently
    // inserted: the TRANS3 date 2026-03-01 beats the TRANS1 date 2026-02-01.
    st.computeLTrDate();
    EXPECT_EQ(s->LTrDate, QDate(2026, 3, 1));
    // A receipt dated after every invoice must move LTrDate when computeLTrDate runs again.
    exec(*s->MainDB, QStringLiteral("insert into RECPT (RVNO, TRDATE) values (1, '2026-04-05')"));
    st.computeLTrDate();
    EXPECT_EQ(s->LTrDate, QDate(2026, 4, 5)); // a later receipt wins
}

TEST(Startup, HijriYearAsksForTheDateAndAdvancesIt) {
    // A year of 1447 is treated as Hijri, so start-up asks for a date confirmation.
    auto f = test::makeDataFolder(QStringLiteral("1447"));
    Session s;
    s.mIBMain = f.mainDb();
    s.mIBPath = f.dir;
    s.msg.load(0);
    Startup st(s);
    ASSERT_FALSE(st.openDatabases().has_value());
    EXPECT_TRUE(st.needsHijriConfirmation());
    // MainDB is the year's own file, named AC plus the year.
    EXPECT_TRUE(s.MainDB->name().endsWith(QLatin1String("AC1447.FDB")));
    // First run: nothing confirmed yet.
    HijriProposal p = beginHijriConfirmation(s, QDate(2026, 3, 1));
    // The proposal keeps the Gregorian date it was given, and before any confirmation it has no
    // Hijri date to propose.
    EXPECT_EQ(p.gdate, QDate(2026, 3, 1));
    EXPECT_FALSE(p.hdate.isValid());
    QString err;
    // A successful confirmation stores the Hijri date in the session, and it becomes the base of
    // later proposals.
    ASSERT_TRUE(confirmHijriDate(s, p.gdate, QDate(1447, 9, 12), &err)) << err.toStdString();
    EXPECT_EQ(s.mcHDate, QDate(1447, 9, 12));
    // Three days later the proposal is three Hijri days on.
    p = beginHijriConfirmation(s, QDate(2026, 3, 4));
    // Worked example: 1447-09-12 was confirmed on 2026-03-01, and 2026-03-04 is three days later,
    // so the proposal is 1447-09-15.
    EXPECT_EQ(p.hdate, QDate(1447, 9, 15));
    // A Hijri day with no Gregorian twin cannot be stored.
    EXPECT_FALSE(confirmHijriDate(s, p.gdate, QDate(), &err));
    EXPECT_EQ(err, QStringLiteral("التاريخ غير صحيح"));
    // Day 31 is refused because it is past the end of any Hijri month.
    EXPECT_FALSE(confirmHijriDate(s, p.gdate, QDate(1447, 9, 31), &err));
    // The 30th of a month the arithmetic calendar gives 29 days (Shawwal, an even month) is a
    // real date when the moon says so, and is confirmed.
    ASSERT_TRUE(confirmHijriDate(s, p.gdate, QDate(1447, 10, 30), &err)) << err.toStdString();
    EXPECT_EQ(s.mcHDate, QDate(1447, 10, 30));
    // finish succeeds once a Hijri date has been confirmed.
    ASSERT_FALSE(st.finish().has_value());
}

TEST(SchemaUpgrade, AddsWhatAnOlderYearLacksAndIsIdempotent) {
    // The fixture is a year schema without the cost-centre group table and columns that the
    // upgrade adds.
    QFile fixture(QStringLiteral(KV_FIXTURES_DIR "/year_old.sql"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    auto c = test::makeDatabase(QString());
    db::runScript(*c, QString::fromUtf8(fixture.readAll()));
    // Lists a table's columns in position order from the Firebird system table; trim removes the
    // padding of the fixed-width system names. A table that is not there gives an empty list,
    // which is how the missing CCENTG is detected.
    auto columns = [&](const char* table) {
        db::Transaction tr(*c);
        db::Query q(tr, QStringLiteral("select trim(RDB$FIELD_NAME) as N from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :T order by RDB$FIELD_POSITION"));
        q.bind("T", QString::fromLatin1(table)).execute();
        QStringList out;
        while (q.next()) out << q.text(QStringLiteral("N"));
        return out;
    };
    ASSERT_FALSE(columns("CCENT").contains(QLatin1String("CENTGNO")));
    ASSERT_TRUE(columns("CCENTG").isEmpty());
    upgradeYearDatabase(*c);
    EXPECT_TRUE(columns("CCENT").contains(QLatin1String("CENTGNO")));
    // Index 5 is the sixth column, so the upgrade must put TEL2 at that position rather than add
    // it after the last column.
    EXPECT_EQ(columns("ACCT").indexOf(QLatin1String("TEL2")), 5);
    EXPECT_TRUE(columns("ACCT").contains(QLatin1String("ISSMS")));
    EXPECT_EQ(columns("TRANS").indexOf(QLatin1String("CENTGNO")), 12);
    EXPECT_TRUE(columns("ZGT_TRANS").contains(QLatin1String("CENTGNO")));
    EXPECT_EQ(columns("CCENTG"), (QStringList{"CENTGNO", "CENTGNM"}));
    const QStringList acct = columns("ACCT");
    // The column list taken before the second run must equal the one after it, so an upgrade that
    // added columns twice or moved them would fail here.
    upgradeYearDatabase(*c); // a second run changes nothing
    EXPECT_EQ(columns("ACCT"), acct);
}

TEST(Login, ChecksAndRights) {
    auto f = test::makeDataFolder(QStringLiteral("2026"), true);
    auto s = test::openSession(f);
    UserStore users(*s);
    // The folder comes with an administrator; the cases below log in with its password, 1234.
    const auto admin = users.find(adminName());
    ASSERT_TRUE(admin.has_value());
    // An empty user stands for a name that was not found; focusPassword tells whether the form
    // should move to the password field.
    struct Case { std::optional<User> user; const char* password; bool ok; const char* message; bool focusPassword; };
    const Case cases[] = {
        {std::nullopt, "1234", false, "تسجيل الدخول غير صحيح", false},
        {admin, "", false, "", true},
        {admin, "12345", false, "الرقم السري غير صحيح", true},
        {admin, "1234", true, "", false},
    };
    for (const auto& k : cases) {
        // The order of the checks shows in the cases: an unknown user gets a message without
        // focus, an empty password gets focus and no text, and a wrong password gets both.
        const LoginCheck r = checkLogin(k.user, QString::fromUtf8(k.password));
        EXPECT_EQ(r.ok, k.ok) << k.password;
        EXPECT_EQ(r.message.toStdString(), k.message);
        EXPECT_EQ(r.focusPassword, k.focusPassword);
    }
    // An operator with every flag set is still an operator; the administrator passes everything.
    User op;
    op.USERNM = QStringLiteral("كل الصلاحيات");
    op.USERID = QStringLiteral("9");
    // Every right is set to T except R06, so the session must still refuse R06 while granting the
    // rest.
    for (auto& fl : op.rights.flag) fl = QStringLiteral("T");
    op.rights[Right::R06] = QStringLiteral("F");
    // The confirmation argument is the same text as USERID, and an empty return string means the
    // user was saved.
    ASSERT_EQ(users.save(op, op.USERID, true), QString());
    // The user is read back from the store, so the rights checked below are the saved ones.
    applyLogin(*s, *users.find(op.USERNM));
    // vAdmin is OP for any user who is not the administrator and SV for the administrator,
    // whatever the flags say.
    EXPECT_EQ(s->vAdmin, QStringLiteral("OP"));
    EXPECT_TRUE(s->allowed(Right::R05));
    EXPECT_FALSE(s->allowed(Right::R06));
    // applyLogin also fills the session's message texts; mInUse is one of them.
    EXPECT_EQ(s->msg.mInUse, QStringLiteral("الملف مشغول الآن. حاول مرة أخرى"));
    applyLogin(*s, *admin);
    EXPECT_EQ(s->vAdmin, QStringLiteral("SV"));
    EXPECT_TRUE(s->allowed(Right::R06));
    // Each login leaves exactly one REPINFO row per user.
    applyLogin(*s, *admin);
    db::Transaction tr(*s->FirmDB);
    EXPECT_EQ(std::get<std::int64_t>(db::scalar(tr, QStringLiteral("select count(*) from REPINFO where USERNM = :N"),
                                                {{"N", adminName()}})), 1);
}

TEST(Users, MaintenanceRules) {
    auto f = test::makeDataFolder();
    auto s = test::openSession(f);
    s->msg.load(0);
    UserStore users(*s);
    User u;
    u.USERNM = QStringLiteral("خالد");
    u.USERID = QStringLiteral("1111");
    struct Case { const char* name; const char* pw; const char* confirm; bool isNew; const char* message; };
    // A name of blanks is treated as empty; the sixth case repeats the fifth to show that the
    // first save took the name.
    const Case cases[] = {
        {"  ", "1", "1", true, "أدخل اسم المستخدم"},
        {"المشرف", "1", "1", true, "اسم المستخدم موجود مسبقا"},
        {"Admin", "1", "1", true, "اسم المستخدم موجود مسبقا"},
        {"خالد", "1111", "1112", true, "كلمتي السر غير متوافقتين"},
        {"خالد", "1111", "1111", true, ""},
        {"خالد", "1111", "1111", true, "اسم المستخدم موجود مسبقا"}, // the name is taken now
    };
    for (const auto& k : cases) {
        User x;
        x.USERNM = QString::fromUtf8(k.name);
        x.USERID = QString::fromUtf8(k.pw);
        EXPECT_EQ(users.save(x, QString::fromUtf8(k.confirm), k.isNew).toStdString(), k.message) << k.name;
    }
    // The administrator keeps every flag when edited.
    User a = *users.find(adminName());
    // Every flag of the administrator is cleared before saving, yet the saved record keeps T09 as
    // T.
    for (auto& fl : a.rights.flag) fl = QStringLiteral("F");
    a.USERID = QStringLiteral("4321");
    EXPECT_EQ(users.save(a, a.USERID, false), QString());
    EXPECT_EQ(users.find(adminName())->rights[Right::T09], QStringLiteral("T"));
    // The saved record keeps a hash in PWHASH, and verifyPassword checks the typed text against
    // it.
    EXPECT_TRUE(verifyPassword(QStringLiteral("4321"), users.find(adminName())->PWHASH));
    EXPECT_EQ(users.remove(adminName()), QStringLiteral("لا يمكن إلغاء اسم المشرف"));
    EXPECT_EQ(users.remove(QStringLiteral("خالد")), QString());
    EXPECT_FALSE(users.find(QStringLiteral("خالد")));
    // Changing one's own password.
    u.rights = {};
    ASSERT_EQ(users.save(u, u.USERID, true), QString());
    // changePassword works on the logged-in user, so the login has to come first.
    applyLogin(*s, *users.find(u.USERNM));
    // field reports which input the error belongs to: 0 for the old password, 1 for the new one, 2
    // for the confirmation.
    int field = -1;
    EXPECT_EQ(users.changePassword(QStringLiteral("0000"), QStringLiteral("2"), QStringLiteral("2"), &field), QStringLiteral("الرقم السري غير صحيح"));
    EXPECT_EQ(field, 0);
    EXPECT_EQ(users.changePassword(QStringLiteral("1111"), QStringLiteral("  "), QStringLiteral("  "), &field), QStringLiteral("فضلا أدخل الرقم السري"));
    EXPECT_EQ(field, 1);
    EXPECT_EQ(users.changePassword(QStringLiteral("1111"), QStringLiteral("22"), QStringLiteral("23"), &field), QStringLiteral("كلمتي السر غير متوافقتين"));
    EXPECT_EQ(field, 2);
    EXPECT_EQ(users.changePassword(QStringLiteral("1111"), QStringLiteral("22"), QStringLiteral("22"), &field), QString());
    EXPECT_TRUE(verifyPassword(QStringLiteral("22"), users.find(u.USERNM)->PWHASH));
}

// Passwords of any length from 1 to 64 characters are kept whole (the first six characters of a
// longer one do not log in); a 65th is refused, on the operators screen's save and in the change
// of one's own password. A row from before the hashes, with its six characters as typed, still logs in.
TEST(Users, PasswordsUpToSixtyFourCharacters) {
    auto f = test::makeDataFolder();
    auto s = test::openSession(f);
    s->msg.load(0);
    UserStore users(*s);
    const QString tooLong = QStringLiteral("الرقم السري لا يزيد على 64 حرفا");
    struct Case { QString password; bool saved; };
    const Case cases[] = {
        {QStringLiteral("1234"), true},
        {QStringLiteral("123456"), true},
        {QStringLiteral("1234567"), true},
        {QStringLiteral("سر طويل جدا - Long secret 1 ").repeated(3).left(64), true},
        {QString(65, QLatin1Char('p')), false},
    };
    // The counter gives each case its own user name, op1 to op5, so saving a name twice never
    // hides a length error.
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.password.size());
        User u;
        u.USERNM = QStringLiteral("op%1").arg(++n);
        u.USERID = k.password;
        EXPECT_EQ(users.save(u, k.password, true), k.saved ? QString() : tooLong);
        EXPECT_EQ(users.find(u.USERNM).has_value(), k.saved);
        if (!k.saved) continue;
        EXPECT_TRUE(users.logIn(u.USERNM, k.password).ok);
        // A password longer than six characters must not log in with only its first six
        // characters, which shows the whole password is kept.
        if (k.password.size() > 6) {
            EXPECT_FALSE(users.logIn(u.USERNM, k.password.left(6)).ok);
        }
    }
    applyLogin(*s, *users.find(QStringLiteral("op1")));
    int field = -1;
    // 64 copies of one Arabic letter; QString::size counts UTF-16 units, and this letter takes one
    // unit, so adding a single x makes 65.
    const QString longest(64, QChar(0x0633));
    EXPECT_EQ(users.changePassword(QStringLiteral("1234"), longest + QLatin1Char('x'), longest + QLatin1Char('x'), &field), tooLong);
    EXPECT_EQ(field, 1);
    EXPECT_EQ(users.changePassword(QStringLiteral("1234"), longest, longest, &field), QString());
    EXPECT_TRUE(users.logIn(QStringLiteral("op1"), longest).ok);
    // A password stored as typed before the hashes.
    exec(*s->FirmDB, QStringLiteral("update SUSERS set USERID = '654321', PWHASH = null where USERNM = 'op2'"));
    EXPECT_TRUE(users.logIn(QStringLiteral("op2"), QStringLiteral("654321")).ok);
    // After that login PWHASH holds a hash of the typed password, so the login must have written
    // one.
    EXPECT_TRUE(verifyPassword(QStringLiteral("654321"), users.find(QStringLiteral("op2"))->PWHASH));
}

TEST(Services, DefaultDatesLastJournalNumberAndDocumentDate) {
    auto f = test::makeDataFolder();
    auto s = test::openSession(f);
    // Worked example: for 2026-05-07 the period runs from 2026-01-01, the first day of that year,
    // to the given day.
    const DefaultDates d = SetDefDates(*s, QDate(2026, 5, 7));
    EXPECT_EQ(d.date1, QDate(2026, 1, 1));
    EXPECT_EQ(d.date2, QDate(2026, 5, 7));
    SetDefDates(*s, QDate(2026, 5, 8)); // the one row is updated, not duplicated
    {
        db::Transaction tr(*s->FirmDB);
        // Counts the rows and reads the latest DATE2 in one query, so the test sees both that
        // there is one row and that it holds the later date.
        db::Query q(tr, QStringLiteral("select count(*) as N, max(DATE2) as D from ZGT_PARAM"));
        q.execute();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.integer(QStringLiteral("N")), 1);
        EXPECT_EQ(q.date(QStringLiteral("D")), QDate(2026, 5, 8));
    }
    // With no TRANS rows the last journal number is 0.
    EXPECT_EQ(GetLastTrNo(*s), 0);
    exec(*s->MainDB, QStringLiteral("insert into TRANS (TRNO, LNO) values (5, 1)"));
    EXPECT_EQ(GetLastTrNo(*s), 5);
    EXPECT_EQ(GetLastTrNo(*s), 5); // reading does not use a number up
    // For the folder's default year the default document date is the machine's current date.
    EXPECT_EQ(defaultDocumentDate(*s), QDate::currentDate());
    s->CurrYr = QStringLiteral("1447");
    // For a Hijri year the default is the confirmed Hijri date, not today's date.
    s->mcHDate = QDate(1447, 6, 20);
    EXPECT_EQ(defaultDocumentDate(*s), QDate(1447, 6, 20));
    // The Hijri year after the confirmed date's: its first day.
    s->CurrYr = QStringLiteral("1448");
    EXPECT_EQ(defaultDocumentDate(*s), QDate(1448, 1, 1));
}

// The next year opened in December: the server's today lies before it. New documents start on
// its first day, and the reports' default period is that day, not a period ending before it
// begins.
TEST(Services, AYearOpenedAheadOfTimeKeepsItsDefaultDatesInside) {
    const QDate today = QDate::currentDate();
    // A folder whose year is the one after the current date, as when a year is opened in December.
    auto f = test::makeDataFolder(QString::number(today.year() + 1));
    auto s = test::openSession(f);
    const QDate first(today.year() + 1, 1, 1);
    EXPECT_EQ(defaultDocumentDate(*s), first);
    // Today lies before the year begins, so both ends of the period are moved to the year's first
    // day rather than forming a period that ends before the year starts.
    const DefaultDates d = SetDefDates(*s, today);
    EXPECT_EQ(d.date1, first);
    EXPECT_EQ(d.date2, first);
}
