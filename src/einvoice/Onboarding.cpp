/*
 * Takes the firm's signing unit through onboarding with the tax authority. setupUnit makes a new
 * key and CSR and clears every credential. onboardUnit then runs three steps: the compliance
 * certificate, compliance checks of four signed sample documents, and the production certificate.
 * It saves the unit after each step, so a failed run starts again at the step it reached.
 * renewUnit replaces the production credentials, and useTestCertificate installs a self-signed
 * certificate instead. All state lives in the Unit that loadUnit reads and store writes, each
 * write in its own transaction.
 */
#include "einvoice/Onboarding.h"
#include "core/Session.h"
#include "db/Connection.h"
#include "einvoice/Api.h"
#include "einvoice/Signer.h"
#include "einvoice/Store.h"
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

namespace kv::einvoice {

// Lower case without braces is the form Document::uuid expects.
QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }

QString countryCode(const QString& arabic, const QString& english)
{
    // The English name is tried before the Arabic one. A two-letter text whose first letter is
    // ASCII is taken as a code, so "sa" gives "SA". A text naming Saudi Arabia in either language
    // also gives "SA".
    for (const QString& t : {english.trimmed(), arabic.trimmed()}) {
        if (t.size() == 2 && t.at(0).isLetter() && t.at(1).isLetter() && t.at(0).unicode() < 128) return t.toUpper();
        if (t.contains(QLatin1String("saudi"), Qt::CaseInsensitive) || t.contains(QStringLiteral("السعودية"))) return QStringLiteral("SA");
    }
    // Any other text, an empty one included, falls back to "SA".
    return QStringLiteral("SA");
}

Party sellerOf(const core::Session& s)
{
    Party p;
    p.name = s.mFirmN.trimmed();
    // cTaxCode wins whenever it is non-empty after trimming; mTaxCd is the fallback.
    p.vatNumber = s.cTaxCode.trimmed().isEmpty() ? s.mTaxCd.trimmed() : s.cTaxCode.trimmed();
    // The CR registration comes first, with scheme CRN; otherwise cOtherID with OTH. With neither,
    // both stay empty, which problems() accepts.
    if (!s.mCRReg.trimmed().isEmpty()) {
        p.otherId = s.mCRReg.trimmed();
        p.otherIdScheme = QStringLiteral("CRN");
    } else if (!s.cOtherID.trimmed().isEmpty()) {
        p.otherId = s.cOtherID.trimmed();
        p.otherIdScheme = QStringLiteral("OTH");
    }
    p.address.street = s.cStreetNm.trimmed();
    p.address.building = s.cBuildNo.trimmed();
    p.address.additionalNumber = s.cAddrN2.trimmed();
    p.address.district = s.cDistrict.trimmed();
    p.address.city = s.cCity.trimmed();
    p.address.postalCode = s.cPCode.trimmed();
    p.address.countryCode = countryCode(s.cCountry, s.cCountryE);
    return p;
}

namespace {

CsrRequest requestFor(const core::Session& s, const Unit& u)
{
    CsrRequest r;
    r.commonName = u.name;
    r.organizationName = s.mFirmN.trimmed();
    // The branch name, or the firm's name when there is no branch.
    r.organizationUnit = s.mvBrNm.trimmed().isEmpty() ? s.mFirmN.trimmed() : s.mvBrNm.trimmed();
    r.serial = u.serial;
    r.vatNumber = sellerOf(s).vatNumber;
    // Building, street, district and city are joined by single spaces. The \S filter drops empty
    // or blank parts, so {"12", "", "North", "Town"} gives "12 North Town".
    r.registeredAddress = QStringList{s.cBuildNo.trimmed(), s.cStreetNm.trimmed(), s.cDistrict.trimmed(), s.cCity.trimmed()}
                              .filter(QRegularExpression(QStringLiteral("\\S")))
                              .join(QLatin1Char(' '));
    // Only when all four parts are blank is the free-text address used.
    if (r.registeredAddress.isEmpty()) r.registeredAddress = s.mAddrs.trimmed();
    // setupUnit overrides this default when the options name a category.
    r.businessCategory = QStringLiteral("Trading");
    r.environment = u.environment;
    return r;
}

Unit requireUnit(core::Session& s)
{
    std::optional<Unit> u = loadUnit(*s.FirmDB);
    // A stored unit without a private key counts as not set up, just like a missing one.
    if (!u || u->privateKeyPem.isEmpty()) throw std::runtime_error("the signing unit is not set up: run kvadmin einvoice setup first");
    return *u;
}

void store(core::Session& s, const Unit& u)
{
    db::Transaction tr(*s.FirmDB);
    saveUnit(tr, u);
    tr.commit();
}

StepResult failed(const QString& what, const Reply& r)
{
    StepResult out;
    // The message names the HTTP status when the authority answered, and otherwise the network
    // error. ok is never set here.
    out.message = what + QStringLiteral(": ") + (r.answered() ? QStringLiteral("the authority answered %1").arg(r.httpStatus) : r.networkError);
    out.details = r.messages();
    return out;
}

Document sample(const core::Session& s, bool simplified, TypeCode type)
{
    Document d;
    d.type = type;
    d.simplified = simplified;
    // bounded excludes its upper end, so the number runs from 10000 to 99998, e.g. "SME12345".
    d.id = QStringLiteral("SME%1").arg(QRandomGenerator::global()->bounded(10000, 99999));
    d.uuid = newUuid();
    const QDateTime now = riyadhTime(QDateTime::currentDateTimeUtc());
    d.issueDate = now.date();
    d.issueTime = now.time();
    d.paymentMeans = 10;
    d.seller = sellerOf(s);
    d.buyer.name = QStringLiteral("Compliance check buyer");
    // Only a standard sample gets a buyer VAT number and address, matching what problems() demands
    // of one.
    if (!simplified) {
        d.buyer.vatNumber = QStringLiteral("399999999800003");
        d.buyer.address = {QStringLiteral("Prince Sultan"), {}, QStringLiteral("2322"), {}, QStringLiteral("Al-Murabba"),
                           QStringLiteral("Riyadh"), QStringLiteral("23333"), QStringLiteral("SA")};
    }
    if (type == TypeCode::CreditNote) {
        d.billingReference = QStringLiteral("SME00001");
        d.instructionNote = QStringLiteral("Return of goods");
    }
    // One line of 2 × 10.00 at 15: net 20.00, VAT 3.00.
    Line l;
    l.id = QStringLiteral("1");
    l.name = QStringLiteral("Compliance check item");
    l.quantity = core::Qty::fromInt(2);
    l.unitPrice = core::Price::fromInt(10);
    l.rate = Rate::fromInt(15);
    d.lines = {l};
    // complianceSamples overwrites both of these to chain its samples.
    d.icv = 1;
    d.pih = genesisHash();
    return d;
}

} // namespace

QList<SampleDocument> complianceSamples(const core::Session& s, const Identity& id)
{
    QList<SampleDocument> out;
    // Four kinds in a fixed order: standard invoice, standard credit note, simplified invoice,
    // simplified credit note.
    const std::pair<bool, TypeCode> kinds[] = {{false, TypeCode::Invoice}, {false, TypeCode::CreditNote},
                                                {true, TypeCode::Invoice}, {true, TypeCode::CreditNote}};
    // The samples form a chain. The first has counter 1 and the genesis hash, and each later one
    // carries the previous one's signed hash as its PIH, up to counter 4.
    QString pih = genesisHash();
    qint64 icv = 0;
    for (const auto& [simplified, type] : kinds) {
        Document d = sample(s, simplified, type);
        d.icv = ++icv;
        d.pih = pih;
        const Signed signedDoc = sign(d, id, QDateTime::currentDateTimeUtc());
        pih = signedDoc.hash;
        out.append({QStringLiteral("%1 %2").arg(simplified ? QStringLiteral("simplified") : QStringLiteral("standard"),
                                                type == TypeCode::Invoice ? QStringLiteral("invoice") : QStringLiteral("credit note")),
                    signedDoc.xml, signedDoc.hash, d.uuid});
    }
    return out;
}

StepResult setupUnit(core::Session& s, const SetupOptions& o, QByteArray* csrPem)
{
    StepResult out;
    if (o.unitName.trimmed().isEmpty() || o.serial.trimmed().isEmpty()) {
        out.message = QStringLiteral("the unit needs a name and a serial");
        return out;
    }
    // A document with only the seller filled in always fails the buyer, line, counter and hash
    // checks. So only the messages that start with "seller" are kept.
    if (const QStringList p = [&] {
            Document d;
            d.seller = sellerOf(s);
            QStringList l;
            for (const QString& x : problems(d))
                if (x.startsWith(QLatin1String("seller"))) l << x;
            return l;
        }();
        !p.isEmpty()) {
        out.message = QStringLiteral("the firm's settings are not complete for electronic invoices");
        out.details = p;
        return out;
    }
    // An existing unit is reused, keeping fields set here only by other steps, such as its
    // endpoint; otherwise a fresh Unit is made.
    Unit u = loadUnit(*s.FirmDB).value_or(Unit{});
    u.name = o.unitName.trimmed();
    // The maker part is fixed, and the model is the application's version, with a fixed text when
    // the version is empty.
    u.serial = QStringLiteral("1-Kordavan|2-%1|3-%2").arg(QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral("3.0") : QCoreApplication::applicationVersion(), o.serial.trimmed());
    u.environment = o.environment;
    // Every setup makes a new key, so no earlier certificate matches it. That is why all the
    // credentials below are cleared.
    SigningKey key = SigningKey::generate();
    u.privateKeyPem = key.privatePem();
    CsrRequest req = requestFor(s, u);
    if (!o.businessCategory.trimmed().isEmpty()) req.businessCategory = o.businessCategory.trimmed();
    u.csrPem = makeCsr(key, req);
    u.phase2 = false;
    u.testCertificate = false;
    u.certificate.clear();
    u.token.clear();
    u.secret.clear();
    u.complianceCertificate.clear();
    u.complianceToken.clear();
    u.complianceSecret.clear();
    u.complianceRequestId.clear();
    u.certificateExpiry = {};
    u.state = onboarding::keyMade;
    store(s, u);
    // The CSR is handed back only when the caller passes somewhere to put it.
    if (csrPem) *csrPem = u.csrPem;
    out.ok = true;
    out.message = QStringLiteral("unit %1 set up for the %2 environment; onboard it with a one-time password").arg(u.name, environmentName(u.environment));
    return out;
}

namespace {

// The production certificate the authority issued (at onboarding or renewal): read, checked against
// the unit's key and taken with its token and secret. The refusal, or empty.
QString takeCertificate(Unit& u, const Reply& r, const QString& which)
{
    // The token is the Base64 of the certificate's Base64 text, a form that readCertificate
    // accepts.
    const QString token = r.body.value(QStringLiteral("binarySecurityToken")).toString();
    Certificate c;
    try {
        c = readCertificate(token.toLatin1());
    } catch (const std::exception& e) {
        return QStringLiteral("the %1 certificate could not be read: %2").arg(which, QString::fromUtf8(e.what()));
    }
    // The unit is changed only after this check passes, so a refused certificate leaves u as it
    // was.
    if (!certificateMatchesKey(c, SigningKey::fromPem(u.privateKeyPem)))
        return QStringLiteral("the %1 certificate is not for this unit's key").arg(which);
    u.token = token;
    u.secret = r.body.value(QStringLiteral("secret")).toString();
    u.certificate = c.base64;
    u.certificateExpiry = c.notAfter;
    return {};
}

} // namespace

StepResult onboardUnit(core::Session& s, const QString& otp, const QString& endpoint)
{
    Unit u = requireUnit(s);
    if (!endpoint.trimmed().isEmpty()) u.endpoint = endpoint.trimmed();
    const Api api(u.effectiveEndpoint());
    StepResult out;

    // This is the only step that needs the one-time password. A run resuming from compliance or
    // checked skips it and needs no --otp.
    if (u.state == onboarding::keyMade || u.complianceToken.isEmpty()) {
        if (otp.trimmed().isEmpty()) {
            out.message = QStringLiteral("a one-time password is needed (--otp)");
            return out;
        }
        const Reply r = api.compliance(otp.trimmed(), u.csrPem);
        if (r.httpStatus != 200) return failed(QStringLiteral("the compliance certificate was refused"), r);
        u.complianceToken = r.body.value(QStringLiteral("binarySecurityToken")).toString();
        u.complianceSecret = r.body.value(QStringLiteral("secret")).toString();
        // toVariant().toString() takes requestID whether the JSON holds it as a number or as a
        // string.
        u.complianceRequestId = r.body.value(QStringLiteral("requestID")).toVariant().toString();
        try {
            // If the certificate cannot be read, the function returns before store, so the state
            // stays keyMade.
            u.complianceCertificate = readCertificate(u.complianceToken.toLatin1()).base64;
        } catch (const std::exception& e) {
            out.message = QStringLiteral("the compliance certificate could not be read: ") + QString::fromUtf8(e.what());
            return out;
        }
        u.state = onboarding::compliance;
        // Saving here lets a failed compliance check resume at this step without a new password.
        store(s, u);
    }

    if (u.state == onboarding::compliance) {
        // A failure to read the certificate here is not caught and leaves the function as an
        // exception.
        Identity id{SigningKey::fromPem(u.privateKeyPem), readCertificate(u.complianceCertificate.toLatin1())};
        for (const SampleDocument& d : complianceSamples(s, id)) {
            const Reply r = api.complianceCheck(u.complianceToken, u.complianceSecret, d.hash, d.uuid, d.xml);
            const Outcome o = outcomeOf(r);
            // Any outcome other than accepted, with or without warnings, stops the run with the
            // state still at compliance. The next run sends all four samples again.
            if (o != Outcome::Accepted && o != Outcome::AcceptedWithWarnings)
                return failed(QStringLiteral("the compliance check of the %1 failed").arg(d.label), r);
        }
        u.state = onboarding::checked;
        store(s, u);
    }

    if (u.state == onboarding::checked) {
        // The production request is authorised by the compliance credentials and names the
        // compliance request's ID.
        const Reply r = api.production(u.complianceToken, u.complianceSecret, u.complianceRequestId);
        if (r.httpStatus != 200) return failed(QStringLiteral("the production certificate was refused"), r);
        if (const QString why = takeCertificate(u, r, QStringLiteral("production")); !why.isEmpty()) {
            out.message = why;
            return out;
        }
        u.testCertificate = false;
        u.phase2 = true;
        u.state = onboarding::production;
        store(s, u);
    }
    // ok is true only once the production step is done; otherwise the message names the state
    // reached.
    out.ok = u.state == onboarding::production;
    out.message = out.ok ? QStringLiteral("unit %1 is onboarded; documents are signed from now on (certificate valid until %2)")
                               .arg(u.name, u.certificateExpiry.toString(QStringLiteral("yyyy-MM-dd")))
                         : QStringLiteral("unit %1 is at step %2").arg(u.name, u.state);
    return out;
}

StepResult renewUnit(core::Session& s, const QString& otp, const QString& endpoint)
{
    Unit u = requireUnit(s);
    StepResult out;
    if (u.state != onboarding::production) {
        out.message = QStringLiteral("only a unit with a production certificate is renewed; onboard it first");
        return out;
    }
    if (!endpoint.trimmed().isEmpty()) u.endpoint = endpoint.trimmed();
    const Api api(u.effectiveEndpoint());
    // Renewal sends the stored CSR of the same key, so takeCertificate's key check applies to the
    // renewed certificate.
    const Reply r = api.renew(u.token, u.secret, otp.trimmed(), u.csrPem);
    // Both 200 and 202 are taken as a successful renewal.
    if (r.httpStatus != 200 && r.httpStatus != 202) return failed(QStringLiteral("the renewal was refused"), r);
    if (const QString why = takeCertificate(u, r, QStringLiteral("renewed")); !why.isEmpty()) {
        out.message = why;
        return out;
    }
    // The state stays production; only the token, secret, certificate and expiry change.
    store(s, u);
    out.ok = true;
    out.message = QStringLiteral("the certificate of unit %1 is renewed until %2")
                      .arg(u.name, u.certificateExpiry.toString(QStringLiteral("yyyy-MM-dd")));
    return out;
}

StepResult useTestCertificate(core::Session& s, int days)
{
    Unit u = requireUnit(s);
    const SigningKey key = SigningKey::fromPem(u.privateKeyPem);
    // The self-signed certificate is built from the same request fields as the unit's CSR.
    const QByteArray cert = selfSignedCertificate(key, requestFor(s, u), days);
    const Certificate c = readCertificate(cert);
    u.certificate = c.base64;
    // The API's credentials have the authority's form: the certificate's Base64 text once more in
    // Base64, and a secret.
    u.token = QString::fromLatin1(c.base64.toLatin1().toBase64());
    // 24 bytes from the system generator give a Base64 secret of 32 characters.
    QByteArray secret(24, '\0');
    for (char& ch : secret)
        ch = char(QRandomGenerator::system()->bounded(256));
    u.secret = QString::fromLatin1(secret.toBase64());
    u.certificateExpiry = c.notAfter;
    // testCertificate is what marks this unit's documents as tests, as the message below says.
    u.testCertificate = true;
    u.phase2 = true;
    u.state = onboarding::test;
    store(s, u);
    StepResult out;
    out.ok = true;
    out.message = QStringLiteral("unit %1 signs with a test certificate until %2; its documents are marked as tests")
                      .arg(u.name, c.notAfter.toString(QStringLiteral("yyyy-MM-dd")));
    return out;
}

} // namespace kv::einvoice
