#pragma once
// The tax authority's e-invoicing API: onboarding (compliance certificate from a one-time password,
// compliance checks, production certificate and its renewal) and the clearance and reporting of
// documents. Every call is a blocking HTTPS request with a timeout; nothing here touches the
// databases (Queue.h keeps the documents and their states).
//
//   einvoice::Api api(QStringLiteral("https://.../simulation"));
//   einvoice::Reply r = api.compliance(otp, csrPem);             // token, secret, request id
//   einvoice::Reply c = api.clear(token, secret, hash, uuid, xml);
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kv::einvoice {

enum class Environment;

// The authority's base address for an environment.
QString defaultEndpoint(Environment e);

struct Reply {
    int httpStatus = 0;      // 0: no answer (the network failed or timed out)
    QString networkError;    // when httpStatus is 0
    QJsonObject body;        // the JSON answer, empty when there was none
    QByteArray raw;

    bool answered() const { return httpStatus != 0; }
    // Worth sending again later: no answer, 429 (too many requests) or a 5xx.
    bool retryable() const { return httpStatus == 0 || httpStatus == 429 || httpStatus >= 500; }
    // The authority's messages, one line each ("ERROR BR-KSA-37: ..."), or the network's error.
    QStringList messages() const;
};

// The result of sending one document, read from a Reply.
enum class Outcome {
    Accepted,             // reported or cleared, no warnings
    AcceptedWithWarnings, // reported or cleared with warnings
    Duplicate,            // the authority already has it (409, 208): nothing more to send
    Rejected,             // 400 with errors: the document must be corrected by a new one
    ClearanceOff,         // 303: standard documents are reported instead for now
    Unauthorised,         // 401: the certificate or secret is wrong or expired
    Retry,                // no answer, 429 or 5xx
    Failed,               // any other answer
};
Outcome outcomeOf(const Reply& r);

class Api {
public:
    explicit Api(QString endpoint, int timeoutMs = 30000);

    // POST /compliance with the one-time password: the compliance certificate.
    Reply compliance(const QString& otp, const QByteArray& csrPem) const;
    // POST /compliance/invoices: a compliance check of one signed document.
    Reply complianceCheck(const QString& token, const QString& secret, const QString& hash, const QString& uuid,
                          const QByteArray& xml) const;
    // POST /production/csids: the production certificate for a compliance request.
    Reply production(const QString& token, const QString& secret, const QString& complianceRequestId) const;
    // PATCH /production/csids: a renewed production certificate.
    Reply renew(const QString& token, const QString& secret, const QString& otp, const QByteArray& csrPem) const;
    // POST /invoices/clearance/single and /invoices/reporting/single.
    Reply clear(const QString& token, const QString& secret, const QString& hash, const QString& uuid, const QByteArray& xml) const;
    Reply report(const QString& token, const QString& secret, const QString& hash, const QString& uuid, const QByteArray& xml) const;

    const QString& endpoint() const { return endpoint_; }

private:
    Reply call(const QByteArray& verb, const QString& path, const QJsonObject& body, const QList<QPair<QByteArray, QByteArray>>& headers) const;
    QString endpoint_;
    int timeoutMs_;
};

// "Basic " + Base64(token:secret).
QByteArray basicAuthorisation(const QString& token, const QString& secret);
// The JSON body of a clearance, report or compliance check.
QJsonObject documentBody(const QString& hash, const QString& uuid, const QByteArray& xml);

} // namespace kv::einvoice
