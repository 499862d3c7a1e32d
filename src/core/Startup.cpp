/*
 * Takes a session from login data to an open year. openDatabases connects to the system database,
 * brings it up to date, loads the firm's settings into the session, then opens the year database
 * of the highest year in YEARS and reads its highest TRNO. finish needs the MainDB that step
 * opened: it upgrades the year database and sets LTrDate. openYear swaps the year connection later
 * on. The Hijri functions propose and record the FIRM row's Gregorian and Hijri date pair and the
 * session's confirmed Hijri date.
 */
#include "core/Startup.h"
#include "core/Dates.h"
#include "core/Paths.h"
#include "core/SchemaUpgrade.h"
#include "core/StartupRules.h"
#include "db/Connection.h"

namespace kv::core {

using db::DbError;
using db::Query;
using db::Transaction;

namespace {
QString reachError() { return QString::fromUtf8(text::dbUnreachable()); }
} // namespace

QString Startup::yearDatabasePath(const QString& year) const { return core::yearDatabasePath(s_.mIBPath, year); }

QStringList firmYears(db::Connection& main) {
    QStringList out;
    Transaction tr(main);
    Query q(tr, QStringLiteral("select CYEAR from YEARS order by CYEAR"));
    q.execute();
    while (q.next()) out << QString::number(q.integer("CYEAR"));
    return out;
}

std::optional<StartupError> Startup::openDatabases() {
    // A localhost server name is refused before any connection is attempted.
    if (isLocalhostName(s_.mServer)) return StartupError{QStringLiteral("Invalid Server name"), false, true};
    try {
        s_.FirmDB = db::Connection::open(s_.dbOptions(s_.mIBMain));
        // The system database is upgraded right after it opens. A failure here is reported with
        // the server's text, just as a failed connection is.
        upgradeSystemDatabase(*s_.FirmDB);
    } catch (const DbError& e) {
        StartupError error{e.text()};
        // This lets the caller tell a refused login apart from every other server error.
        error.loginRefused = e.hasCode(db::gds::login);
        return error;
    }
    try {
        loadFirmSettings();
    } catch (const DbError&) {
        // When the settings cannot be read, the system connection is dropped so no half-open
        // session remains. The message is the fixed unreachable text, not the server's.
        s_.FirmDB.reset();
        return StartupError{reachError()};
    }
    try {
        const QStringList ys = years();
        if (ys.isEmpty()) {
            s_.FirmDB.reset();
            return StartupError{QStringLiteral("لا توجد سنة مالية في جدول السنوات")};
        }
        // YEARS is read in ascending CYEAR order, so the last entry is the newest year: with 2022
        // and 2023 on file, both CurrYr and LastYr become 2023.
        s_.LastYr = s_.CurrYr = ys.last();
        s_.MainDB = db::Connection::open(s_.dbOptions(yearDatabasePath(s_.CurrYr)));
        Transaction tr(*s_.MainDB);
        // Only the highest TRNO on file is read here, not the generator GetLastTrNo also consults.
        // An empty TRANS gives 0.
        Query q(tr, QStringLiteral("select coalesce(max(TRNO), 0) as N from TRANS"));
        q.execute();
        s_.mTrNo = q.next() ? int(q.integer("N")) : 0;
    } catch (const DbError& e) {
        // Any failure while opening the year drops both connections, so the session holds neither.
        s_.MainDB.reset();
        s_.FirmDB.reset();
        return StartupError{e.text()};
    }
    return std::nullopt;
}

std::optional<StartupError> Startup::finish() {
    try {
        // The year database is upgraded on every start, before any of its tables are read.
        upgradeYearDatabase(*s_.MainDB);
        computeLTrDate();
    } catch (const DbError& e) {
        return StartupError{e.text()};
    }
    return std::nullopt;
}

QStringList Startup::years() const { return firmYears(*s_.FirmDB); }

void Startup::openYear(const QString& year) {
    // The new year is opened before the old one is closed. If the open throws, the current year
    // stays open and CurrYr is unchanged.
    auto next = db::Connection::open(s_.dbOptions(yearDatabasePath(year)));
    if (s_.MainDB) s_.MainDB->close();
    s_.MainDB = std::move(next);
    // CurrYr is switched before the upgrade, so an upgrade that throws still leaves the new year
    // open and current. LastYr is never touched here.
    s_.CurrYr = year;
    upgradeYearDatabase(*s_.MainDB);
}

void Startup::loadFirmSettings() {
    Transaction tr(*s_.FirmDB);
    Query f(tr, QStringLiteral("select * from FIRM"));
    f.execute();
    // Only the first FIRM row is read. With no row, every firm setting keeps its earlier value.
    if (f.next()) {
        auto t = [&](const char* c) { return f.text(QString::fromLatin1(c)); };
        s_.mFirmN = t("FIRMNAME");
        s_.mAddrs = t("ADDR");
        s_.mTelNo = t("TEL");
        s_.mCRReg = t("REGTELNO");
        // mTaxCd carries a fixed Arabic label in front of the number, while cTaxCode keeps the
        // bare TAXCODE.
        s_.mTaxCd = QStringLiteral("الرقم الضريبي للمنشأة: ") + t("TAXCODE");
        s_.mVatTx = f.real(QStringLiteral("VATPER"));
        s_.cBuildNo = t("BUILDNO");
        s_.cStreetNm = t("STREETNM");
        s_.cStreetNmE = t("STREETNME");
        s_.cDistrict = t("DISTRICT");
        s_.cDistrictE = t("DISTRICTE");
        s_.cCity = t("CITY");
        s_.cCityE = t("CITYE");
        s_.cCountry = t("COUNTRY");
        s_.cCountryE = t("COUNTRYE");
        s_.cPCode = t("PCODE");
        s_.cAddrN2 = t("ADDRN2");
        s_.cTaxCode = t("TAXCODE");
        s_.cOtherID = t("OTHERID");
        // The value is trimmed, its first character is dropped, and up to nine characters are
        // kept: " X123456789Z " gives "123456789".
        s_.mvSysBak = t("SYSBAK").trimmed().mid(1, 9);
        s_.jAcctNo = t("ACCTNO1");
        s_.gAcct2 = t("ACCTNO2");
        s_.gAcct3 = t("ACCTNO3");
        s_.gAcct4 = t("ACCTNO4");
        s_.gAcct5 = t("ACCTNO5");
        s_.vtAcNo6 = t("ACCTNO6");
        s_.vtAcNo7 = t("ACCTNO7");
        s_.gAType = t("ACCTTYPE");
        s_.gATyp2 = t("ACCTTYP2");
        s_.aAcct1 = t("ACCT1");
        s_.aAcct2 = t("ACCT2");
        s_.aAcct3 = t("ACCT3");
        s_.aTRNSEQ = t("TRNSEQ");
        s_.aISSALR = t("ISSALR");
        s_.gAuPost = t("AUPOST");
        s_.gQRetInv = t("QRETINV");
        s_.gHideDis = t("HIDEDIS");
        s_.gXQSel = t("XQSEL");
        s_.gXQIss = t("XQISS");
        s_.gNQin = t("NQIN");
        s_.gNQOut = t("NQOUT");
        s_.gNQSld = t("NQSLD");
        s_.gNQRet = t("NQRET");
        s_.gNRvNo = t("NRVNO");
        s_.gNPvNo = t("NPVNO");
        s_.gNNotc = t("NNOTC");
        s_.gDQin = t("DQIN");
        s_.gDQOut = t("DQOUT");
        s_.gDQSld = t("DQSLD");
        s_.gDQRet = t("DQRET");
        s_.gDRvNo = t("DRVNO");
        s_.gDPvNo = t("DPVNO");
        s_.gDNotc = t("DNOTC");
        s_.gCostPr = t("COSTPR");
        s_.gSelUnit = t("SELUNIT");
        s_.gLinkArt = t("LINKART");
        s_.gPHeader = t("PHEADER");
        s_.gArtNum = int(f.integer(QStringLiteral("ARTNUM")));
        s_.vSelForm = int(f.integer(QStringLiteral("SELFORM")));
        s_.gTop = int(f.integer(QStringLiteral("BCTOP")));
        s_.gLeft = int(f.integer(QStringLiteral("BCLEFT")));
        s_.gHeight = int(f.integer(QStringLiteral("BCHEIGHT")));
        s_.gModule = int(f.integer(QStringLiteral("BCMODULE")));
        s_.gType = int(f.integer(QStringLiteral("BCTYPE")));
        s_.gAngel = f.real(QStringLiteral("BCANGEL"));
        s_.gChkSum = t("BCCHKSUM");
        s_.gTitle = t("BCTITLE");
        s_.gBCUse = t("BCUSE");
    }
    // The SMS account comes from the first SMSPROV row. With none, the sm fields stay unchanged.
    Query sms(tr, QStringLiteral("select first 1 UNAME, PWORD, FIRMN, TITLE from SMSPROV"));
    sms.execute();
    if (sms.next()) {
        s_.smUName = sms.text(QStringLiteral("UNAME"));
        s_.smPWord = sms.text(QStringLiteral("PWORD"));
        s_.smSendr = sms.text(QStringLiteral("FIRMN"));
        s_.smTitle = sms.text(QStringLiteral("TITLE"));
    }
    // Only the first BRANCH row returned is used, and no order is requested.
    Query b(tr, QStringLiteral("select BRNO, BRNAME, NOTES from BRANCH"));
    b.execute();
    if (b.next()) {
        s_.mvBrNo = b.text(QStringLiteral("BRNO"));
        s_.mvBrNm = b.text(QStringLiteral("BRNAME"));
        s_.mGNote = b.text(QStringLiteral("NOTES"));
    }
}

void Startup::computeLTrDate() {
    // Each slot matches the table at the same index in latestDateTables. It stays empty when that
    // table's query throws or returns no row.
    std::array<std::optional<QDate>, 6> found;
    Transaction tr(*s_.MainDB);
    for (size_t i = 0; i < latestDateTables.size(); ++i) {
        try {
            Query q(tr, QStringLiteral("select max(TRDATE) as D from ") + QString::fromLatin1(latestDateTables[i]));
            q.execute();
            if (q.next()) found[i] = q.date(QStringLiteral("D"));
        } catch (const DbError&) {
            // A table this year database does not have yet counts as empty.
        }
    }
    // The per-table maxima and the confirmed Hijri date decide LTrDate.
    s_.LTrDate = latestDocumentDate(found, s_.mcHDate);
}

HijriProposal beginHijriConfirmation(Session& s, const QDate& today) {
    Transaction tr(*s.FirmDB);
    Query q(tr, QStringLiteral("select GDATE, HDATE from FIRM"));
    q.execute();
    HijriProposal p;
    p.gdate = today;
    // With no FIRM row, the proposal carries only today's Gregorian date.
    if (!q.next()) return p;
    const QDate g = q.date(QStringLiteral("GDATE"));
    const QDate h = q.date(QStringLiteral("HDATE"));
    if (g.isValid()) {
        // The stored Hijri date moves forward by the Gregorian days since GDATE: GDATE on the 1st
        // and today on the 4th add three Hijri days to HDATE. A missing HDATE leaves the
        // proposal's Hijri date invalid.
        p.hdate = h.isValid() ? addHijriDays(h, int(g.daysTo(today))) : QDate();
    } else {
        // First confirmation: the Gregorian date is recorded at once, the Hijri one is typed.
        tr.execute(QStringLiteral("update FIRM set GDATE = :G, HDATE = null"), {{"G", today}});
        tr.commit();
    }
    return p;
}

bool confirmHijriDate(Session& s, const QDate& gdate, const QDate& hdate, QString* error) {
    if (!acceptableHijri(hdate)) {
        // error may be null. The message falls back to a fixed Arabic text when mNoDte is empty.
        if (error) *error = s.msg.mNoDte.isEmpty() ? QStringLiteral("التاريخ غير صحيح") : s.msg.mNoDte;
        return false;
    }
    Transaction tr(*s.FirmDB);
    tr.execute(QStringLiteral("update FIRM set GDATE = :G, HDATE = :H"), {{"G", gdate}, {"H", hdate}});
    tr.commit();
    // mcHDate changes only after the commit returns, so a commit that throws leaves the session's
    // date as it was.
    s.mcHDate = hdate;
    return true;
}

} // namespace kv::core
