// The firm information, the system settings and the SMS provider account over the demo firm:
// their checks as tables of cases, what a save stores, that it reaches this session at once, that
// the settings commit as one, and that only the administrator changes them.
#include "admin/FirmSettings.h"
#include "support/TestDb.h"
#include "core/Session.h"
#include "db/Connection.h"
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace kv;
using admin::FirmInfo;
using admin::SystemSettings;

namespace {

// A fixture over one demo data folder built once for the suite. Each test opens its own session on
// it, so session fields changed by a save do not carry into the next test, but the database does;
// the tests that save firm or system settings therefore put back what they read at their start.
class FirmSettings : public ::testing::Test {
protected:
    // Static, so the folder is made once per suite rather than per test; the raw pointer is freed
    // in TearDownTestSuite.
    static void SetUpTestSuite() { folder_ = new test::DataFolder(test::makeDataFolder(QStringLiteral("2026"), true)); }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override
    {
        // A fresh session per test picks up whatever the shared database holds at that moment.
        session = test::openSession(*folder_);
        // "SV" is the operator whose saves go through; the tests switch to "F" to see a save
        // refused.
        session->vAdmin = QStringLiteral("SV");
    }
    // Reads one value as text from the firm database (FirmDB), where FIRM, BRANCH and SMSPROV are
    // read back, not from the year's database.
    QString system(const QString& sql) { return test::scalarText(*session->FirmDB, sql); }

    // An inline static, so the suite's folder needs no definition outside the class.
    static inline test::DataFolder* folder_ = nullptr;
    std::unique_ptr<core::Session> session;
};

TEST_F(FirmSettings, FirmInformationChecks)
{
    const FirmInfo demo = admin::readFirmInfo(*session);
    ASSERT_FALSE(demo.TAXCODE.isEmpty());
    // An empty message means checkFirmInfo must find nothing wrong; otherwise both the message and
    // the field it names must match.
    struct Case {
        const char* name;
        std::function<void(FirmInfo&)> change;
        QString message, field; // empty: accepted
    };
    const Case cases[] = {
        {"the demo firm", [](FirmInfo&) {}, {}, {}},
        {"no building number", [](FirmInfo& f) { f.BUILDNO.clear(); }, admin::text::firmDataIncomplete(), QStringLiteral("BUILDNO")},
        {"a city of spaces", [](FirmInfo& f) { f.CITY = QStringLiteral("   "); }, admin::text::firmDataIncomplete(), QStringLiteral("CITY")},
        {"no country", [](FirmInfo& f) { f.COUNTRY.clear(); }, admin::text::firmDataIncomplete(), QStringLiteral("COUNTRY")},
        {"tax number among spaces", [](FirmInfo& f) { f.TAXCODE = QStringLiteral("  310123456700003 "); }, {}, {}},
        {"tax number of 14", [](FirmInfo& f) { f.TAXCODE = QStringLiteral("31012345670000"); }, admin::text::taxNumberDigits(), QStringLiteral("TAXCODE")},
        {"tax number of 16", [](FirmInfo& f) { f.TAXCODE = QStringLiteral("3101234567000031"); }, admin::text::taxNumberDigits(), QStringLiteral("TAXCODE")},
        {"tax number with a letter", [](FirmInfo& f) { f.TAXCODE = QStringLiteral("31012345670000A"); }, admin::text::taxNumberDigits(), QStringLiteral("TAXCODE")},
        {"additional number of 3", [](FirmInfo& f) { f.ADDRN2 = QStringLiteral("334"); }, admin::text::additionalNumberLength(), QStringLiteral("ADDRN2")},
        {"additional number among spaces", [](FirmInfo& f) { f.ADDRN2 = QStringLiteral(" 3344 "); }, {}, {}},
        // Incomplete data is reported before a bad tax number.
        {"both", [](FirmInfo& f) { f.PCODE.clear(); f.TAXCODE = QStringLiteral("1"); }, admin::text::firmDataIncomplete(), QStringLiteral("PCODE")},
    };
    // Each case starts from a fresh copy of the demo firm, so one case's change never leaks into
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FirmInfo f = demo;
        c.change(f);
        const auto why = admin::checkFirmInfo(f);
        // A reason must come back exactly when a message is expected, so a wrongly accepted or
        // wrongly refused case fails here.
        EXPECT_EQ(why.has_value(), !c.message.isEmpty());
        if (why) {
            EXPECT_EQ(why->message, c.message);
            EXPECT_EQ(why->field, c.field);
        }
    }
}

TEST_F(FirmSettings, FirmInformationIsStoredTrimmedAndReachesTheSessionAtOnce)
{
    FirmInfo f = admin::readFirmInfo(*session);
    const FirmInfo before = f;
    // The spaces around the name and the tax number are there to show that the save stores them
    // trimmed.
    f.FIRMNAME = QStringLiteral(" مؤسسة الواحة الجديدة ");
    f.TAXCODE = QStringLiteral(" 399999999900003 ");
    f.CITY = QStringLiteral("جدة");
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QTemporaryDir tmp;
    ASSERT_TRUE(logo.save(tmp.filePath(QStringLiteral("logo.png"))));
    // logoFromFile gives no value for a file that is not a picture; here the bytes of a small red
    // PNG are taken.
    const auto bytes = admin::logoFromFile(tmp.filePath(QStringLiteral("logo.png")));
    ASSERT_TRUE(bytes);
    f.LOGO3 = *bytes;

    // Another operator is refused, and nothing changes.
    session->vAdmin = QStringLiteral("F");
    // The refused save throws std::runtime_error, and the stored tax number afterwards shows
    // nothing was written.
    EXPECT_THROW(admin::saveFirmInfo(*session, f), std::runtime_error);
    EXPECT_EQ(system(QStringLiteral("select TAXCODE from FIRM")), before.TAXCODE);

    session->vAdmin = QStringLiteral("SV");
    admin::saveFirmInfo(*session, f);
    EXPECT_EQ(system(QStringLiteral("select '[' || TAXCODE || '][' || FIRMNAME || ']' from FIRM")),
              QStringLiteral("[399999999900003][مؤسسة الواحة الجديدة]"));
    // The session's copies change in the same call, without reopening the firm.
    EXPECT_EQ(session->cTaxCode, QStringLiteral("399999999900003"));
    EXPECT_EQ(session->cCity, QStringLiteral("جدة"));
    EXPECT_EQ(session->mFirmN, QStringLiteral("مؤسسة الواحة الجديدة"));
    // mTaxCd keeps the form it had since the start-up: the caption and the number.
    EXPECT_EQ(session->mTaxCd, QStringLiteral("الرقم الضريبي للمنشأة: 399999999900003"));
    // The stored logo bytes still decode as a picture after the round trip through the database.
    EXPECT_FALSE(QImage::fromData(admin::readFirmInfo(*session).LOGO3).isNull());

    // A file that is not a picture is not a logo; a large picture is scaled down.
    QFile text(tmp.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    EXPECT_FALSE(admin::logoFromFile(text.fileName()));
    QImage big(1800, 900, QImage::Format_RGB32);
    big.fill(Qt::blue);
    ASSERT_TRUE(big.save(tmp.filePath(QStringLiteral("big.png"))));
    const auto scaled = admin::logoFromFile(tmp.filePath(QStringLiteral("big.png")));
    ASSERT_TRUE(scaled);
    // A large picture is scaled down with its shape kept: 1800 × 900 comes back as 600 × 300, the
    // same 2:1.
    EXPECT_EQ(QImage::fromData(*scaled).size(), QSize(600, 300));

    // Puts the demo firm back for the other tests on the shared folder.
    admin::saveFirmInfo(*session, before);
}

TEST_F(FirmSettings, SystemSettingsChecks)
{
    const SystemSettings demo = admin::readSystemSettings(*session);
    ASSERT_EQ(demo.ACCTNO1, QStringLiteral("110001"));
    // The database holds the folder with a leading backslash; the settings hand it out without it,
    // and the save adds it back, as the checks near the end show.
    ASSERT_EQ(demo.SYSBAK, QStringLiteral("WAHA")); // stored "\WAHA"
    struct Case {
        const char* name;
        std::function<void(SystemSettings&)> change;
        QString message, field;
    };
    // The expected messages are read once and shared by every case that should fail on that field.
    const QString vat = admin::text::badVatPercent(), folder = admin::text::badBackupFolder();
    // VAT is accepted from 0 to 100 with at most two decimals, spaces trimmed; the backup folder
    // may be empty or Arabic, but a slash, a backslash, "..", or ten characters are refused;
    // account and ledger-class numbers must exist.
    const Case cases[] = {
        {"the demo firm", [](SystemSettings&) {}, {}, {}},
        {"VAT 15", [](SystemSettings& s) { s.VATPER = QStringLiteral("15"); }, {}, {}},
        {"VAT 0", [](SystemSettings& s) { s.VATPER = QStringLiteral("0"); }, {}, {}},
        {"VAT 12.75", [](SystemSettings& s) { s.VATPER = QStringLiteral(" 12.75 "); }, {}, {}},
        {"VAT 100", [](SystemSettings& s) { s.VATPER = QStringLiteral("100"); }, {}, {}},
        {"VAT empty", [](SystemSettings& s) { s.VATPER.clear(); }, vat, QStringLiteral("VATPER")},
        {"VAT 100.5", [](SystemSettings& s) { s.VATPER = QStringLiteral("100.5"); }, vat, QStringLiteral("VATPER")},
        {"VAT negative", [](SystemSettings& s) { s.VATPER = QStringLiteral("-5"); }, vat, QStringLiteral("VATPER")},
        {"VAT three decimals", [](SystemSettings& s) { s.VATPER = QStringLiteral("15.125"); }, vat, QStringLiteral("VATPER")},
        {"VAT a word", [](SystemSettings& s) { s.VATPER = QStringLiteral("خمسة"); }, vat, QStringLiteral("VATPER")},
        {"no backup folder", [](SystemSettings& s) { s.SYSBAK.clear(); }, {}, {}},
        {"backup folder in Arabic", [](SystemSettings& s) { s.SYSBAK = QStringLiteral("نسخ"); }, {}, {}},
        {"backup folder with a slash", [](SystemSettings& s) { s.SYSBAK = QStringLiteral("a/b"); }, folder, QStringLiteral("SYSBAK")},
        {"backup folder with a backslash", [](SystemSettings& s) { s.SYSBAK = QStringLiteral("a\\b"); }, folder, QStringLiteral("SYSBAK")},
        {"backup folder ..", [](SystemSettings& s) { s.SYSBAK = QStringLiteral(".."); }, folder, QStringLiteral("SYSBAK")},
        {"backup folder of ten", [](SystemSettings& s) { s.SYSBAK = QStringLiteral("ABCDEFGHIJ"); }, folder, QStringLiteral("SYSBAK")},
        {"unknown ledger class", [](SystemSettings& s) { s.ACCTTYP2 = QStringLiteral("99"); }, admin::text::ledgerClassNotFound(), QStringLiteral("ACCTTYP2")},
        {"unknown cash account", [](SystemSettings& s) { s.ACCTNO1 = QStringLiteral("999999"); }, admin::text::accountNotFound(), QStringLiteral("ACCTNO1")},
        {"no VAT account", [](SystemSettings& s) { s.ACCTNO6.clear(); }, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the demo settings.
        SystemSettings st = demo;
        c.change(st);
        // Unlike the firm check, this one takes the session, since accounts and ledger classes are
        // looked up in the database.
        const auto why = admin::checkSystemSettings(*session, st);
        EXPECT_EQ(why.has_value(), !c.message.isEmpty());
        if (why) {
            EXPECT_EQ(why->message, c.message);
            EXPECT_EQ(why->field, c.field);
        }
    }
}

TEST_F(FirmSettings, SystemSettingsCommitAsOneAndReachTheSessionAtOnce)
{
    const SystemSettings before = admin::readSystemSettings(*session);
    const QString taxCaption = session->mTaxCd;
    SystemSettings st = before;
    st.BRNAME = QStringLiteral("فرع جدة");
    st.VATPER = QStringLiteral("5");
    st.COSTPR = 2;
    st.NRVNO = true;
    st.SYSBAK = QStringLiteral("JEDDAH");
    st.ACCTNO1 = QStringLiteral("110001");

    // A failure while FIRM is written leaves BRANCH as it was too.
    {
        db::Transaction tr(*session->FirmDB);
        tr.execute(QStringLiteral("create exception E_TEST_FIRM 'firm refused'"));
        tr.commit();
        db::Transaction t2(*session->FirmDB);
        t2.execute(QStringLiteral("create trigger T_TEST_FIRM for FIRM before update as begin exception E_TEST_FIRM; end"));
        t2.commit();
    }
    // FIRM's update fails; BRANCH, written by the same save, keeps its old name, so both tables go
    // in one transaction, and the session keeps the old branch name too.
    EXPECT_ANY_THROW(admin::saveSystemSettings(*session, st));
    EXPECT_EQ(system(QStringLiteral("select BRNAME from BRANCH")), before.BRNAME);
    EXPECT_EQ(session->mvBrNm, before.BRNAME);
    {
        db::Transaction tr(*session->FirmDB);
        // The trigger is dropped before the exception it raises, in the reverse order of their
        // creation.
        tr.execute(QStringLiteral("drop trigger T_TEST_FIRM"));
        tr.commit();
        db::Transaction t2(*session->FirmDB);
        t2.execute(QStringLiteral("drop exception E_TEST_FIRM"));
        t2.commit();
    }

    // Another operator is refused.
    session->vAdmin = QStringLiteral("F");
    EXPECT_THROW(admin::saveSystemSettings(*session, st), std::runtime_error);
    session->vAdmin = QStringLiteral("SV");

    admin::saveSystemSettings(*session, st);
    EXPECT_EQ(system(QStringLiteral("select BRNAME from BRANCH")), QStringLiteral("فرع جدة"));
    // Stored: the folder with its backslash, the cost method 2, the flag as 'T', and VAT 5 cast to
    // a whole number for a fixed text.
    EXPECT_EQ(system(QStringLiteral("select SYSBAK || ' ' || COSTPR || ' ' || NRVNO || ' ' || cast(VATPER as integer) from FIRM")),
              QStringLiteral("\\JEDDAH 2 T 5"));
    EXPECT_EQ(session->mvBrNm, QStringLiteral("فرع جدة"));
    EXPECT_EQ(session->mvSysBak, QStringLiteral("JEDDAH"));
    // The session keeps the cost method and the flag as text, and VAT as a number.
    EXPECT_EQ(session->gCostPr, QStringLiteral("2"));
    EXPECT_EQ(session->gNRvNo, QStringLiteral("T"));
    EXPECT_EQ(session->mVatTx, 5.0);
    // The tax caption is built once at start-up and is not rebuilt by this save.
    EXPECT_EQ(session->mTaxCd, taxCaption); // one form for the whole run
    EXPECT_EQ(admin::readSystemSettings(*session).VATPER, QStringLiteral("5"));

    // Puts the demo settings back; the folder returns to its stored form with the backslash.
    admin::saveSystemSettings(*session, before);
    EXPECT_EQ(system(QStringLiteral("select SYSBAK from FIRM")), QStringLiteral("\\WAHA"));
}

TEST_F(FirmSettings, TheSmsProviderHasOneRow)
{
    // Two saves in a row; the table keeps one row, holding the values of the later save.
    admin::saveSmsProvider(*session, {QStringLiteral("waha"), QStringLiteral("secret"), QStringLiteral("WAHA"), QStringLiteral("الواحة")});
    admin::saveSmsProvider(*session, {QStringLiteral("waha2"), QStringLiteral("secret2"), QStringLiteral("WAHA"), QStringLiteral("الواحة")});
    EXPECT_EQ(system(QStringLiteral("select count(*) || ' ' || max(UNAME) from SMSPROV")), QStringLiteral("1 waha2"));
    // The session's login and password follow the last save at once.
    EXPECT_EQ(session->smUName, QStringLiteral("waha2"));
    EXPECT_EQ(session->smPWord, QStringLiteral("secret2"));
    EXPECT_EQ(admin::readSmsProvider(*session).TITLE, QStringLiteral("الواحة"));
}

} // namespace
