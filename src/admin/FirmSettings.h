#pragma once
// The firm's single FIRM and BRANCH rows and the SMS provider account (system database), as the
// firm information, system settings and provider screens edit them: read, check, save in one
// transaction, and refresh this workstation's session at once (other workstations read the
// settings at their start-up). Only the administrator may change them.
//
//   admin::FirmInfo f = admin::readFirmInfo(session);
//   f.TAXCODE = " 310123456700003 ";
//   if (auto why = admin::checkFirmInfo(f)) showWarning(why->message); // and focus why->field
//   admin::saveFirmInfo(session, f);                                  // stored trimmed
//
//   admin::SystemSettings st = admin::readSystemSettings(session);
//   st.VATPER = "15";
//   if (auto why = admin::checkSystemSettings(session, st)) ...
//   admin::saveSystemSettings(session, st);                            // BRANCH and FIRM together
//
// Database errors propagate as db::DbError; a refused save (not the administrator, a check that
// fails) throws std::runtime_error with the message.
#include <QByteArray>
#include <QString>
#include <optional>

namespace kv::core { struct Session; }

namespace kv::admin {

// A refusal: the message and the column whose field takes the focus.
struct SettingsRefusal {
    QString message;
    QString field;
};

// The firm information screen's columns of FIRM.
struct FirmInfo {
    QString FIRMNAME, ADDR, TEL, TEL1, REGTELNO, TAXCODE;
    QString BUILDNO, STREETNM, STREETNME, DISTRICT, DISTRICTE, CITY, CITYE, COUNTRY, COUNTRYE, PCODE, ADDRN2, OTHERID;
    QByteArray LOGO2, LOGO3; // picture files as stored; empty: none
};

FirmInfo readFirmInfo(const core::Session& s);
// In order: the address parts the electronic invoice needs (building number, street, city,
// postal code, district, tax number, additional number, country) all filled ("بيانات المنشأة
// غير مكتملة"); the tax number 15 digits once trimmed ("الرقم الضريبي 15 رقم"); the additional
// number 4 characters once trimmed ("الرقم الإضافي 4 خانات"). nullopt: it may be saved.
std::optional<SettingsRefusal> checkFirmInfo(const FirmInfo& f);
// Checks, then writes the row with every text trimmed, in one transaction; the session's firm
// fields (name, address, telephone, registration, the address parts, the tax number in mTaxCd's
// one form) follow at once.
void saveFirmInfo(core::Session& s, const FirmInfo& f);

// A picture file as the firm's logo: the file's bytes when Qt can read them as an image, scaled
// down (PNG) when larger than 600 pixels either way; nullopt for a file that is not a picture.
std::optional<QByteArray> logoFromFile(const QString& path);

// The system settings screen: BRANCH and the settings of FIRM. Flags are true for "T".
struct SystemSettings {
    QString BRNAME, BRNO, NOTES;                 // BRANCH
    QString SYSBAK;                              // the backup sub-folder: characters 2 to 10 name it
    QString VATPER;                              // as typed
    QString TAXCODE;                             // shown only
    QString ACCTTYPE, ACCTTYP2;                  // ledger classes (BSFILE) of customers and suppliers
    bool NQIN = false, NQOUT = false, NQSLD = false, NQRET = false; // typed numbers
    bool DQIN = false, DQOUT = false, DQSLD = false, DQRET = false; // editable dates
    bool NRVNO = false, NPVNO = false, NNOTC = false;
    bool DRVNO = false, DPVNO = false, DNOTC = false;
    int COSTPR = 1;                              // 1 average cost, 2 last cost
    int SELUNIT = 1;                             // 1 the large unit, 2 both units
    QString ACCTNO1, ACCTNO2, ACCTNO3, ACCTNO4, ACCTNO5, ACCTNO6, ACCTNO7; // link accounts
    bool HIDEDIS = false, QRETINV = false, XQSEL = false, XQISS = false, LINKART = false;
    bool SELFORM = false;                        // the electronic-invoice layout (1)
    bool AUPOST = false;
};

SystemSettings readSystemSettings(const core::Session& s);
// In order: the VAT percentage a number from 0 to 100 with at most two decimals ("نسبة الضريبة
// غير صحيحة"); the backup folder a plain folder name ("اسم مجلد النسخ الاحتياطي غير صحيح"); each
// ledger class on file in the open year ("البند غير موجود"); each link account on file ("رقم
// الحساب غير موجود"). nullopt: it may be saved.
std::optional<SettingsRefusal> checkSystemSettings(const core::Session& s, const SystemSettings& st);
// Checks, then writes BRANCH and FIRM in one transaction; the session's settings follow at once.
void saveSystemSettings(core::Session& s, const SystemSettings& st);

// The SMS provider account (SMSPROV, one row).
struct SmsProvider {
    QString UNAME, PWORD, FIRMN, TITLE;
};
SmsProvider readSmsProvider(const core::Session& s);
// Writes the one row (created when missing); the session's smUName, smPWord, smSendr, smTitle follow.
void saveSmsProvider(core::Session& s, const SmsProvider& p);

namespace text {
inline QString accessDenied() { return QStringLiteral("Access denied"); }
inline QString supervisorOption() { return QStringLiteral("This is a Supervisor Option"); }
inline QString firmDataIncomplete() { return QStringLiteral("بيانات المنشأة غير مكتملة"); }
inline QString taxNumberDigits() { return QStringLiteral("الرقم الضريبي 15 رقم"); }
inline QString additionalNumberLength() { return QStringLiteral("الرقم الإضافي 4 خانات"); }
inline QString badVatPercent() { return QStringLiteral("نسبة الضريبة غير صحيحة"); }
inline QString badBackupFolder() { return QStringLiteral("اسم مجلد النسخ الاحتياطي غير صحيح"); }
inline QString ledgerClassNotFound() { return QStringLiteral("البند غير موجود"); }
inline QString accountNotFound() { return QStringLiteral("رقم الحساب غير موجود"); }
inline QString notAPicture() { return QStringLiteral("الملف ليس صورة"); }
} // namespace text

} // namespace kv::admin
