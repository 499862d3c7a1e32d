#pragma once
// Setting up the firm's signing unit and onboarding it with the authority:
//
//   setup        a key pair and the certificate request (the unit's name, serial, environment)
//   onboard      the compliance certificate from a one-time password, the compliance checks (one
//                document of each type the unit issues), then the production certificate; documents
//                are signed from then on
//   renew        a new production certificate for the same unit (a new one-time password)
//   testCertificate  a certificate signed by the unit's own key, so that the whole flow can be
//                tried without the authority; documents signed with it are marked as tests
//
// The private key is kept with the firm's data (EINVUNIT, readable through the firm's database
// login only) and never printed.
#include "einvoice/Crypto.h"
#include "einvoice/Document.h"
#include <QString>
#include <QStringList>

namespace kv::core { struct Session; }

namespace kv::einvoice {

struct Identity;

// The seller as the firm's settings describe it.
Party sellerOf(const core::Session& s);
// An ISO country code from the firm's or an account's country texts (Arabic or English); SA when
// nothing else is recognised.
QString countryCode(const QString& arabic, const QString& english);

struct SetupOptions {
    QString unitName;
    QString serial;            // the device's serial; "1-Kordavan|2-<version>|3-<serial>" is made of it
    Environment environment = Environment::Developer;
    QString businessCategory;  // empty: "Trading"
};

struct StepResult {
    bool ok = false;
    QString message;           // one line: what happened, or what failed and what to do
    QStringList details;       // the authority's messages, one per line
};

// Makes the key pair and the request, and keeps them (a unit set up before gets a new key and
// request; its documents and chain stay). The request's PEM is in `csrPem`.
StepResult setupUnit(core::Session& s, const SetupOptions& o, QByteArray* csrPem = nullptr);

// The compliance certificate, the checks and the production certificate, as far as they go; a run
// after a failure goes on from the step that failed.
StepResult onboardUnit(core::Session& s, const QString& otp, const QString& endpoint = {});

// A new production certificate for the unit, from a new one-time password.
StepResult renewUnit(core::Session& s, const QString& otp, const QString& endpoint = {});

// A self-signed certificate for the unit, valid `days` days; phase 2 is on with it.
StepResult useTestCertificate(core::Session& s, int days = 365);

// Sample documents of each type the unit issues (standard and simplified invoices and credit
// notes), signed by `id`, as the compliance checks send them.
struct SampleDocument {
    QString label;             // "standard invoice" ...
    QByteArray xml;
    QString hash, uuid;
};
QList<SampleDocument> complianceSamples(const core::Session& s, const Identity& id);

// A new v4 UUID, lower case.
QString newUuid();

} // namespace kv::einvoice
