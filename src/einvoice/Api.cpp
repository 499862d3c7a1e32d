/*
 * Sends the tax authority's e-invoicing requests and reads their answers. Each public Api method
 * builds a JSON body and its headers and passes them to call(), which blocks in a local event loop
 * until the reply finishes or the timer aborts it. call() then packs the status, raw bytes, parsed
 * JSON object and any network error into a Reply. Reply::messages() turns an answer into display
 * lines, and outcomeOf() maps it to an Outcome. Authenticated calls carry basicAuthorisation() of
 * the token and secret, and document calls carry documentBody().
 */
#include "einvoice/Api.h"
#include "einvoice/Crypto.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace kv::einvoice {

// Each environment's address is one shared base plus one path segment; a value outside the three
// cases gives an empty string.
QString defaultEndpoint(Environment e)
{
    const QString base = QStringLiteral("https://gw-fatoora.zatca.gov.sa/e-invoicing/");
    switch (e) {
    case Environment::Developer: return base + QStringLiteral("developer-portal");
    case Environment::Simulation: return base + QStringLiteral("simulation");
    case Environment::Production: return base + QStringLiteral("core");
    }
    return {};
}

// With no answer, the only line is the network error. Otherwise validation errors come before
// warnings, and top-level "errors" entries follow.
QStringList Reply::messages() const
{
    QStringList out;
    if (!answered()) {
        out << networkError;
        return out;
    }
    const QJsonObject v = body.value(QStringLiteral("validationResults")).toObject();
    // The array's order fixes the output order: every ERROR line of the validation results
    // precedes every WARNING line.
    const std::pair<const char*, const char*> lists[] = {
        {"errorMessages", "ERROR"}, {"warningMessages", "WARNING"}};
    for (const auto& [key, label] : lists) {
        for (const QJsonValue& m : v.value(QLatin1String(key)).toArray()) {
            const QJsonObject o = m.toObject();
            out << QStringLiteral("%1 %2: %3").arg(QLatin1String(label), o.value(QStringLiteral("code")).toString(),
                                                  o.value(QStringLiteral("message")).toString());
        }
    }
    // Errors outside the validation results ({"errors": [...]}, {"message": ...}).
    for (const QJsonValue& m : body.value(QStringLiteral("errors")).toArray()) {
        const QJsonObject o = m.toObject();
        out << QStringLiteral("ERROR %1: %2").arg(o.value(QStringLiteral("code")).toString(), o.value(QStringLiteral("message")).toString());
    }
    // The two fallbacks apply only when no list produced a line, and the body's "message" wins
    // over the raw text.
    if (out.isEmpty() && body.contains(QStringLiteral("message"))) out << body.value(QStringLiteral("message")).toString();
    // For example, a 502 whose raw reply is "Bad Gateway" gives "HTTP 502: Bad Gateway", and an
    // empty raw reply gives "HTTP 502". At most 300 bytes are kept, with whitespace collapsed.
    if (out.isEmpty() && httpStatus >= 400) {
        QString t = QString::fromUtf8(raw.left(300)).simplified();
        out << QStringLiteral("HTTP %1%2").arg(httpStatus).arg(t.isEmpty() ? QString() : QStringLiteral(": ") + t);
    }
    return out;
}

// The retryable test runs before the switch, so 429 and every 5xx (such as 503, which the default
// case would call Failed) become Retry.
Outcome outcomeOf(const Reply& r)
{
    if (r.retryable()) return Outcome::Retry;
    switch (r.httpStatus) {
    case 200:
    case 202: {
        const QString status = r.body.value(QStringLiteral("validationResults")).toObject().value(QStringLiteral("status")).toString();
        // A 202 always counts as warnings. A 200 counts as warnings when the status reads WARNING
        // in any letter case or when warningMessages is non-empty.
        const bool warnings = r.httpStatus == 202 || status.compare(QLatin1String("WARNING"), Qt::CaseInsensitive) == 0
                              || !r.body.value(QStringLiteral("validationResults")).toObject().value(QStringLiteral("warningMessages")).toArray().isEmpty();
        return warnings ? Outcome::AcceptedWithWarnings : Outcome::Accepted;
    }
    case 208:
    case 409: return Outcome::Duplicate;
    case 303: return Outcome::ClearanceOff;
    case 400: return Outcome::Rejected;
    case 401:
    case 403: return Outcome::Unauthorised;
    default: return Outcome::Failed;
    }
}

// For example, token "t" and secret "s" give "Basic dDpz", the Base64 of "t:s".
QByteArray basicAuthorisation(const QString& token, const QString& secret)
{
    return "Basic " + (token + QLatin1Char(':') + secret).toUtf8().toBase64();
}

// The XML is sent Base64-encoded; the hash and uuid are passed through as given.
QJsonObject documentBody(const QString& hash, const QString& uuid, const QByteArray& xml)
{
    return QJsonObject{{QStringLiteral("invoiceHash"), hash},
                       {QStringLiteral("uuid"), uuid},
                       {QStringLiteral("invoice"), QString::fromLatin1(xml.toBase64())}};
}

// Trailing slashes are removed so that each path, which starts with '/', joins the endpoint with
// exactly one slash; an endpoint ending in "//" loses both.
Api::Api(QString endpoint, int timeoutMs) : endpoint_(std::move(endpoint)), timeoutMs_(timeoutMs)
{
    while (endpoint_.endsWith(QLatin1Char('/')))
        endpoint_.chop(1);
}

Reply Api::call(const QByteArray& verb, const QString& path, const QJsonObject& body,
                const QList<QPair<QByteArray, QByteArray>>& headers) const
{
    // The request runs in an event loop of this thread, which needs the process's application.
    if (!QCoreApplication::instance()) throw std::logic_error("the authority's API needs a QCoreApplication");
    // The manager and the reply's wait both live only for this call; nothing is shared between
    // requests.
    QNetworkAccessManager nam;
    QNetworkRequest req{QUrl(endpoint_ + path)};
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    req.setRawHeader("Accept", "application/json");
    req.setRawHeader("Accept-Language", "en");
    req.setRawHeader("Accept-Version", "V2");
    for (const auto& [name, value] : headers)
        req.setRawHeader(name, value);
    // Redirects are not followed, so a 3xx such as 303 reaches outcomeOf as ClearanceOff instead
    // of being chased.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = nam.sendCustomRequest(req, verb, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // When the single-shot timer fires it aborts the reply, which then finishes and ends the loop.
    QObject::connect(&timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs_);
    // A reply that has already finished would not signal again, so the loop is entered only while
    // it is still running. Excluding user input keeps the screen inert while the call blocks.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The timer stays active only if the reply finished first, so an inactive timer means the
    // timeout fired.
    const bool timedOut = !timer.isActive();
    timer.stop();

    Reply r;
    r.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.raw = reply->readAll();
    // The timeout is shown in whole seconds: 30000 ms gives "30 s", and 1500 ms gives "1 s".
    if (r.httpStatus == 0)
        r.networkError = timedOut ? QStringLiteral("no answer from %1 within %2 s").arg(endpoint_).arg(timeoutMs_ / 1000)
                                  : reply->errorString();
    // The body stays empty when the raw reply is not a JSON object (empty, an array or plain
    // text).
    const QJsonDocument doc = QJsonDocument::fromJson(r.raw);
    if (doc.isObject()) r.body = doc.object();
    reply->deleteLater();
    return r;
}

// The CSR's PEM text is Base64-encoded once more, and the one-time password replaces
// authorisation.
Reply Api::compliance(const QString& otp, const QByteArray& csrPem) const
{
    return call("POST", QStringLiteral("/compliance"), QJsonObject{{QStringLiteral("csr"), QString::fromLatin1(csrPem.toBase64())}},
                {{"OTP", otp.toUtf8()}});
}

Reply Api::complianceCheck(const QString& token, const QString& secret, const QString& hash, const QString& uuid,
                           const QByteArray& xml) const
{
    return call("POST", QStringLiteral("/compliance/invoices"), documentBody(hash, uuid, xml),
                {{"Authorization", basicAuthorisation(token, secret)}});
}

Reply Api::production(const QString& token, const QString& secret, const QString& complianceRequestId) const
{
    return call("POST", QStringLiteral("/production/csids"),
                QJsonObject{{QStringLiteral("compliance_request_id"), complianceRequestId}},
                {{"Authorization", basicAuthorisation(token, secret)}});
}

// Renewal is the only PATCH, and the only call that sends both the authorisation and a one-time
// password.
Reply Api::renew(const QString& token, const QString& secret, const QString& otp, const QByteArray& csrPem) const
{
    return call("PATCH", QStringLiteral("/production/csids"), QJsonObject{{QStringLiteral("csr"), QString::fromLatin1(csrPem.toBase64())}},
                {{"Authorization", basicAuthorisation(token, secret)}, {"OTP", otp.toUtf8()}});
}

// Clearance and reporting differ only in the path and the Clearance-Status header, "1" here and
// "0" in report().
Reply Api::clear(const QString& token, const QString& secret, const QString& hash, const QString& uuid, const QByteArray& xml) const
{
    return call("POST", QStringLiteral("/invoices/clearance/single"), documentBody(hash, uuid, xml),
                {{"Authorization", basicAuthorisation(token, secret)}, {"Clearance-Status", "1"}});
}

Reply Api::report(const QString& token, const QString& secret, const QString& hash, const QString& uuid, const QByteArray& xml) const
{
    return call("POST", QStringLiteral("/invoices/reporting/single"), documentBody(hash, uuid, xml),
                {{"Authorization", basicAuthorisation(token, secret)}, {"Clearance-Status", "0"}});
}

} // namespace kv::einvoice
