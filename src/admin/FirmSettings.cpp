/*
 * Reads, checks and writes the firm's FIRM, BRANCH and SMSPROV rows in the system database
 * (s.FirmDB), and looks up ledger classes and link accounts in the open year's database
 * (s.MainDB). Each read uses one transaction, takes only the first row, and leaves the struct's
 * defaults when there is none. Each save first refuses a non-administrator, then repeats its
 * check. It then writes through inSystemTransaction and finally reloads the session with
 * core::Startup::loadFirmSettings, so the change shows on this workstation at once.
 */
#include "admin/FirmSettings.h"
#include "core/Session.h"
#include "core/Startup.h"
#include "db/Connection.h"
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <functional>
#include <stdexcept>

namespace kv::admin {

namespace {

// Flags are stored as "T" or "F". isOn trims first, so "T " counts as true, and any other value,
// empty included, is false.
QString flag(bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); }
bool isOn(const QString& v) { return v.trimmed() == QLatin1String("T"); }

// Runs `write` in one transaction on the system database, again when another workstation held
// the row for a moment.
void inSystemTransaction(const core::Session& s, const std::function<void(db::Transaction&)>& write)
{
    // A busy error on attempts 1 to 4 loops and `write` runs again in a fresh transaction. The
    // fifth busy error, or any other DbError, is rethrown. Because of this, `write` must produce
    // the same result when it is run twice.
    for (int attempt = 1;; ++attempt) {
        try {
            db::Transaction tr(*s.FirmDB);
            write(tr);
            tr.commit();
            return;
        } catch (const db::DbError& e) {
            if (!e.isBusy() || attempt >= 5) throw;
        }
    }
}

// The queries select the constant 1, so a Null result can only mean that no row matched `key`.
bool onFile(db::Transaction& tr, const QString& sql, const QString& key)
{
    return !std::holds_alternative<db::Null>(db::scalar(tr, sql, {{"K", key}}));
}

} // namespace

// Logos stay empty when their column is NULL, which is the same "none" that saveFirmInfo writes
// back as NULL.
FirmInfo readFirmInfo(const core::Session& s)
{
    FirmInfo f;
    db::Transaction tr(*s.FirmDB);
    db::Query q(tr, QStringLiteral("select * from FIRM"));
    q.execute();
    if (q.next()) {
        auto t = [&](const char* c) { return q.text(QString::fromLatin1(c)).trimmed(); };
        f.FIRMNAME = t("FIRMNAME");
        f.ADDR = t("ADDR");
        f.TEL = t("TEL");
        f.TEL1 = t("TEL1");
        f.REGTELNO = t("REGTELNO");
        f.TAXCODE = t("TAXCODE");
        f.BUILDNO = t("BUILDNO");
        f.STREETNM = t("STREETNM");
        f.STREETNME = t("STREETNME");
        f.DISTRICT = t("DISTRICT");
        f.DISTRICTE = t("DISTRICTE");
        f.CITY = t("CITY");
        f.CITYE = t("CITYE");
        f.COUNTRY = t("COUNTRY");
        f.COUNTRYE = t("COUNTRYE");
        f.PCODE = t("PCODE");
        f.ADDRN2 = t("ADDRN2");
        f.OTHERID = t("OTHERID");
        if (!q.isNull(QStringLiteral("LOGO2"))) f.LOGO2 = q.blob(QStringLiteral("LOGO2"));
        if (!q.isNull(QStringLiteral("LOGO3"))) f.LOGO3 = q.blob(QStringLiteral("LOGO3"));
    }
    tr.commit();
    return f;
}

// The required fields are tested in the array's order, and only the first empty one is reported.
// Example: TAXCODE " 31012345670000 " (14 digits) passes the required test but fails the
// fifteen-digit pattern.
std::optional<SettingsRefusal> checkFirmInfo(const FirmInfo& f)
{
    const std::pair<const char*, const QString*> required[] = {
        {"BUILDNO", &f.BUILDNO}, {"STREETNM", &f.STREETNM}, {"CITY", &f.CITY},       {"PCODE", &f.PCODE},
        {"DISTRICT", &f.DISTRICT}, {"TAXCODE", &f.TAXCODE}, {"ADDRN2", &f.ADDRN2}, {"COUNTRY", &f.COUNTRY}};
    for (const auto& [column, value] : required)
        if (value->trimmed().isEmpty()) return SettingsRefusal{text::firmDataIncomplete(), QString::fromLatin1(column)};
    static const QRegularExpression fifteenDigits(QStringLiteral("^[0-9]{15}$"));
    if (!fifteenDigits.match(f.TAXCODE.trimmed()).hasMatch()) return SettingsRefusal{text::taxNumberDigits(), QStringLiteral("TAXCODE")};
    // Only the length is tested, so "12a4" passes: four characters of any kind.
    if (f.ADDRN2.trimmed().size() != 4) return SettingsRefusal{text::additionalNumberLength(), QStringLiteral("ADDRN2")};
    return std::nullopt;
}

void saveFirmInfo(core::Session& s, const FirmInfo& f)
{
    // Both refusals are thrown before any transaction opens, so a refused save writes nothing.
    if (!s.isAdmin()) throw std::runtime_error(text::accessDenied().toStdString());
    if (const auto why = checkFirmInfo(f)) throw std::runtime_error(why->message.toStdString());
    // The update has no where clause, so every FIRM row takes these values. When there is no row,
    // the runtime_error is not a DbError: inSystemTransaction does not retry it, and it leaves
    // without committing.
    inSystemTransaction(s, [&](db::Transaction& tr) {
        db::Query q(tr, QStringLiteral(
                            "update FIRM set FIRMNAME = :FIRMNAME, ADDR = :ADDR, TEL = :TEL, TEL1 = :TEL1, REGTELNO = :REGTELNO, "
                            "TAXCODE = :TAXCODE, BUILDNO = :BUILDNO, STREETNM = :STREETNM, STREETNME = :STREETNME, "
                            "DISTRICT = :DISTRICT, DISTRICTE = :DISTRICTE, CITY = :CITY, CITYE = :CITYE, COUNTRY = :COUNTRY, "
                            "COUNTRYE = :COUNTRYE, PCODE = :PCODE, ADDRN2 = :ADDRN2, OTHERID = :OTHERID, LOGO2 = :LOGO2, "
                            "LOGO3 = :LOGO3"));
        const std::pair<const char*, const QString*> texts[] = {
            {"FIRMNAME", &f.FIRMNAME}, {"ADDR", &f.ADDR},         {"TEL", &f.TEL},         {"TEL1", &f.TEL1},
            {"REGTELNO", &f.REGTELNO}, {"TAXCODE", &f.TAXCODE},   {"BUILDNO", &f.BUILDNO}, {"STREETNM", &f.STREETNM},
            {"STREETNME", &f.STREETNME}, {"DISTRICT", &f.DISTRICT}, {"DISTRICTE", &f.DISTRICTE}, {"CITY", &f.CITY},
            {"CITYE", &f.CITYE},       {"COUNTRY", &f.COUNTRY},   {"COUNTRYE", &f.COUNTRYE}, {"PCODE", &f.PCODE},
            {"ADDRN2", &f.ADDRN2},     {"OTHERID", &f.OTHERID}};
        for (const auto& [column, value] : texts) q.bind(QString::fromLatin1(column), value->trimmed());
        // An empty picture is written as NULL, so readFirmInfo gets an empty array back.
        for (const auto& [column, picture] : {std::pair{"LOGO2", &f.LOGO2}, std::pair{"LOGO3", &f.LOGO3}}) {
            if (picture->isEmpty()) q.bindNull(QString::fromLatin1(column));
            else q.bind(QString::fromLatin1(column), *picture);
        }
        q.execute();
        if (q.rowsAffected() == 0) throw std::runtime_error("the system database has no FIRM row");
    });
    // The session is reloaded only after the commit, so it shows what was stored.
    core::Startup(s).loadFirmSettings();
}

// Both an unreadable file and bytes that QImage cannot decode give nullopt.
std::optional<QByteArray> logoFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) return std::nullopt;
    constexpr int largest = 600;
    // A picture that fits is returned in its own file format, unchanged. A larger one is scaled to
    // fit 600×600 with its aspect ratio kept and re-encoded as PNG: 1200×800 becomes 600×400.
    if (image.width() <= largest && image.height() <= largest) return bytes;
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    image.scaled(largest, largest, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(&out, "PNG");
    return png;
}

SystemSettings readSystemSettings(const core::Session& s)
{
    SystemSettings st;
    db::Transaction tr(*s.FirmDB);
    // BRANCH and FIRM are read in the same transaction, so both come from one consistent view.
    db::Query b(tr, QStringLiteral("select BRNO, BRNAME, NOTES from BRANCH"));
    b.execute();
    if (b.next()) {
        st.BRNO = b.text(QStringLiteral("BRNO")).trimmed();
        st.BRNAME = b.text(QStringLiteral("BRNAME")).trimmed();
        st.NOTES = b.text(QStringLiteral("NOTES")).trimmed();
    }
    db::Query q(tr, QStringLiteral("select * from FIRM"));
    q.execute();
    if (q.next()) {
        auto t = [&](const char* c) { return q.text(QString::fromLatin1(c)).trimmed(); };
        // saveSystemSettings stores the folder with a leading backslash, so "\BAK" is read as
        // "BAK". An empty column stays empty.
        st.SYSBAK = t("SYSBAK").mid(1); // the first character is not part of the name
        // Example: 15 is formatted as "15.00" and shown as "15", while 12.5 stays "12.50". A NULL
        // gives an empty text, which checkSystemSettings then refuses.
        st.VATPER = q.isNull(QStringLiteral("VATPER")) ? QString() : QString::number(q.real(QStringLiteral("VATPER")), 'f', 2);
        if (st.VATPER.endsWith(QLatin1String(".00"))) st.VATPER.chop(3);
        st.TAXCODE = t("TAXCODE");
        st.ACCTTYPE = t("ACCTTYPE");
        st.ACCTTYP2 = t("ACCTTYP2");
        st.NQIN = isOn(t("NQIN"));
        st.NQOUT = isOn(t("NQOUT"));
        st.NQSLD = isOn(t("NQSLD"));
        st.NQRET = isOn(t("NQRET"));
        st.DQIN = isOn(t("DQIN"));
        st.DQOUT = isOn(t("DQOUT"));
        st.DQSLD = isOn(t("DQSLD"));
        st.DQRET = isOn(t("DQRET"));
        st.NRVNO = isOn(t("NRVNO"));
        st.NPVNO = isOn(t("NPVNO"));
        st.NNOTC = isOn(t("NNOTC"));
        st.DRVNO = isOn(t("DRVNO"));
        st.DPVNO = isOn(t("DPVNO"));
        st.DNOTC = isOn(t("DNOTC"));
        // Any stored value other than 2 reads as 1. SELFORM is true only for exactly 1.
        st.COSTPR = q.integer(QStringLiteral("COSTPR")) == 2 ? 2 : 1;
        st.SELUNIT = q.integer(QStringLiteral("SELUNIT")) == 2 ? 2 : 1;
        st.ACCTNO1 = t("ACCTNO1");
        st.ACCTNO2 = t("ACCTNO2");
        st.ACCTNO3 = t("ACCTNO3");
        st.ACCTNO4 = t("ACCTNO4");
        st.ACCTNO5 = t("ACCTNO5");
        st.ACCTNO6 = t("ACCTNO6");
        st.ACCTNO7 = t("ACCTNO7");
        st.HIDEDIS = isOn(t("HIDEDIS"));
        st.QRETINV = isOn(t("QRETINV"));
        st.XQSEL = isOn(t("XQSEL"));
        st.XQISS = isOn(t("XQISS"));
        st.LINKART = isOn(t("LINKART"));
        st.SELFORM = q.integer(QStringLiteral("SELFORM")) == 1;
        st.AUPOST = isOn(t("AUPOST"));
    }
    tr.commit();
    return st;
}

std::optional<SettingsRefusal> checkSystemSettings(const core::Session& s, const SystemSettings& st)
{
    // The pattern allows 1 to 3 digits with an optional 1 or 2 decimals. The numeric test then
    // catches "100.5" and "999". "7.125" and an empty text fail the pattern.
    static const QRegularExpression percent(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{1,2})?$"));
    const QString vat = st.VATPER.trimmed();
    if (!percent.match(vat).hasMatch() || vat.toDouble() > 100) return SettingsRefusal{text::badVatPercent(), QStringLiteral("VATPER")};
    // The backup sub-folder: a plain name of up to nine characters, or none.
    static const QRegularExpression folder(QStringLiteral("^[^\\\\/:*?\"<>|\\x00-\\x1F]{1,9}$"));
    const QString backup = st.SYSBAK.trimmed();
    // "." and ".." pass the character class, so they are refused by name. With the backslash added
    // on save, a nine-character name fills characters 2 to 10.
    if (!backup.isEmpty() && (!folder.match(backup).hasMatch() || backup == QLatin1String(".") || backup == QLatin1String("..")))
        return SettingsRefusal{text::badBackupFolder(), QStringLiteral("SYSBAK")};
    // The lookups run in the open year's database, not in the system database that the save
    // writes.
    db::Transaction tr(*s.MainDB);
    // An empty ledger class or account is allowed and is not looked up. The first one that is
    // missing is reported.
    for (const auto& [column, value] : {std::pair{"ACCTTYPE", &st.ACCTTYPE}, std::pair{"ACCTTYP2", &st.ACCTTYP2}}) {
        if (value->trimmed().isEmpty()) continue;
        if (!onFile(tr, QStringLiteral("select 1 from BSFILE where ACCTTYPE = :K"), value->trimmed()))
            return SettingsRefusal{text::ledgerClassNotFound(), QString::fromLatin1(column)};
    }
    const std::pair<const char*, const QString*> links[] = {{"ACCTNO1", &st.ACCTNO1}, {"ACCTNO2", &st.ACCTNO2}, {"ACCTNO3", &st.ACCTNO3},
                                                            {"ACCTNO4", &st.ACCTNO4}, {"ACCTNO5", &st.ACCTNO5}, {"ACCTNO6", &st.ACCTNO6},
                                                            {"ACCTNO7", &st.ACCTNO7}};
    for (const auto& [column, value] : links) {
        if (value->trimmed().isEmpty()) continue;
        if (!onFile(tr, QStringLiteral("select 1 from ACCT where ACCTNO = :K"), value->trimmed()))
            return SettingsRefusal{text::accountNotFound(), QString::fromLatin1(column)};
    }
    tr.commit();
    return std::nullopt;
}

void saveSystemSettings(core::Session& s, const SystemSettings& st)
{
    if (!s.isAdmin()) throw std::runtime_error(text::supervisorOption().toStdString());
    if (const auto why = checkSystemSettings(s, st)) throw std::runtime_error(why->message.toStdString());
    // BRANCH and FIRM are written in one transaction, so a failed FIRM update leaves BRANCH
    // uncommitted as well.
    inSystemTransaction(s, [&](db::Transaction& tr) {
        // The update has no where clause. An insert happens only when there is no BRANCH row at
        // all.
        const int branches = tr.execute(QStringLiteral("update BRANCH set BRNO = :BRNO, BRNAME = :BRNAME, NOTES = :NOTES"),
                                        {{"BRNO", st.BRNO.trimmed()}, {"BRNAME", st.BRNAME.trimmed()}, {"NOTES", st.NOTES.trimmed()}});
        if (branches == 0)
            tr.execute(QStringLiteral("insert into BRANCH (BRNO, BRNAME, NOTES) values (:BRNO, :BRNAME, :NOTES)"),
                       {{"BRNO", st.BRNO.trimmed()}, {"BRNAME", st.BRNAME.trimmed()}, {"NOTES", st.NOTES.trimmed()}});
        db::Query q(tr, QStringLiteral(
                            "update FIRM set SYSBAK = :SYSBAK, VATPER = :VATPER, ACCTTYPE = :ACCTTYPE, ACCTTYP2 = :ACCTTYP2, "
                            "NQIN = :NQIN, NQOUT = :NQOUT, NQSLD = :NQSLD, NQRET = :NQRET, DQIN = :DQIN, DQOUT = :DQOUT, "
                            "DQSLD = :DQSLD, DQRET = :DQRET, NRVNO = :NRVNO, NPVNO = :NPVNO, NNOTC = :NNOTC, DRVNO = :DRVNO, "
                            "DPVNO = :DPVNO, DNOTC = :DNOTC, COSTPR = :COSTPR, SELUNIT = :SELUNIT, ACCTNO1 = :ACCTNO1, "
                            "ACCTNO2 = :ACCTNO2, ACCTNO3 = :ACCTNO3, ACCTNO4 = :ACCTNO4, ACCTNO5 = :ACCTNO5, ACCTNO6 = :ACCTNO6, "
                            "ACCTNO7 = :ACCTNO7, HIDEDIS = :HIDEDIS, QRETINV = :QRETINV, XQSEL = :XQSEL, XQISS = :XQISS, "
                            "LINKART = :LINKART, SELFORM = :SELFORM, AUPOST = :AUPOST"));
        const QString backup = st.SYSBAK.trimmed();
        // The check has already limited the folder to nine plain characters, so the stored value
        // is the backslash and that name.
        q.bind(QStringLiteral("SYSBAK"), backup.isEmpty() ? QString() : QStringLiteral("\\") + backup);
        // The check guarantees a number here, so "15" binds as 15.0.
        q.bind(QStringLiteral("VATPER"), st.VATPER.trimmed().toDouble());
        q.bind(QStringLiteral("ACCTTYPE"), st.ACCTTYPE.trimmed());
        q.bind(QStringLiteral("ACCTTYP2"), st.ACCTTYP2.trimmed());
        const std::pair<const char*, bool> flags[] = {
            {"NQIN", st.NQIN},   {"NQOUT", st.NQOUT}, {"NQSLD", st.NQSLD}, {"NQRET", st.NQRET},     {"DQIN", st.DQIN},
            {"DQOUT", st.DQOUT}, {"DQSLD", st.DQSLD}, {"DQRET", st.DQRET}, {"NRVNO", st.NRVNO},     {"NPVNO", st.NPVNO},
            {"NNOTC", st.NNOTC}, {"DRVNO", st.DRVNO}, {"DPVNO", st.DPVNO}, {"DNOTC", st.DNOTC},     {"HIDEDIS", st.HIDEDIS},
            {"QRETINV", st.QRETINV}, {"XQSEL", st.XQSEL}, {"XQISS", st.XQISS}, {"LINKART", st.LINKART}, {"AUPOST", st.AUPOST}};
        for (const auto& [column, on] : flags) q.bind(QString::fromLatin1(column), flag(on));
        // Values are normalized again on write, so only 1 or 2 reach the column, whatever the
        // struct holds.
        q.bind(QStringLiteral("COSTPR"), st.COSTPR == 2 ? 2 : 1);
        q.bind(QStringLiteral("SELUNIT"), st.SELUNIT == 2 ? 2 : 1);
        const std::pair<const char*, const QString*> links[] = {{"ACCTNO1", &st.ACCTNO1}, {"ACCTNO2", &st.ACCTNO2},
                                                                {"ACCTNO3", &st.ACCTNO3}, {"ACCTNO4", &st.ACCTNO4},
                                                                {"ACCTNO5", &st.ACCTNO5}, {"ACCTNO6", &st.ACCTNO6},
                                                                {"ACCTNO7", &st.ACCTNO7}};
        for (const auto& [column, value] : links) q.bind(QString::fromLatin1(column), value->trimmed());
        q.bind(QStringLiteral("SELFORM"), st.SELFORM ? 1 : 0);
        q.execute();
        if (q.rowsAffected() == 0) throw std::runtime_error("the system database has no FIRM row");
    });
    core::Startup(s).loadFirmSettings();
}

SmsProvider readSmsProvider(const core::Session& s)
{
    SmsProvider p;
    db::Transaction tr(*s.FirmDB);
    // PWORD is not trimmed on read, and saveSmsProvider does not trim it on write, so spaces at
    // either end of the password are kept.
    db::Query q(tr, QStringLiteral("select first 1 UNAME, PWORD, FIRMN, TITLE from SMSPROV"));
    q.execute();
    if (q.next()) {
        p.UNAME = q.text(QStringLiteral("UNAME")).trimmed();
        p.PWORD = q.text(QStringLiteral("PWORD"));
        p.FIRMN = q.text(QStringLiteral("FIRMN")).trimmed();
        p.TITLE = q.text(QStringLiteral("TITLE")).trimmed();
    }
    tr.commit();
    return p;
}

void saveSmsProvider(core::Session& s, const SmsProvider& p)
{
    if (!s.isAdmin()) throw std::runtime_error(text::accessDenied().toStdString());
    // No check runs before this write: any values are stored, empty ones included.
    inSystemTransaction(s, [&](db::Transaction& tr) {
        // One row: its key is the user name, which may change.
        tr.execute(QStringLiteral("delete from SMSPROV"));
        tr.execute(QStringLiteral("insert into SMSPROV (UNAME, PWORD, FIRMN, TITLE) values (:U, :P, :F, :T)"),
                   {{"U", p.UNAME.trimmed()}, {"P", p.PWORD}, {"F", p.FIRMN.trimmed()}, {"T", p.TITLE.trimmed()}});
    });
    core::Startup(s).loadFirmSettings();
}

} // namespace kv::admin
