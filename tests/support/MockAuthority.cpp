/*
 * Serves a loopback HTTP imitation of the e-invoicing API from a worker thread. The constructor
 * starts a QTcpServer in that thread and waits until its port is known. Each connection buffers
 * one request until its Content-Length is met, then Impl::handle checks it, records it and
 * answers. The script, recorded requests, problems, credentials and serials in Impl are shared
 * with the test thread under the mutex. In onboarding mode the /compliance and /production/csids
 * calls get certificates signed by a lazily made EC key, and other calls take the next scripted
 * answer; the static helpers build the JSON bodies a test scripts.
 */
#include "support/MockAuthority.h"
#include "einvoice/Hash.h"
#include "support/GuiApp.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace kv::test {

namespace {

// A certificate for the request's key, signed by the stand-in's authority key.
QByteArray issueFor(const QByteArray& csrPem, EVP_PKEY* ca, int serial)
{
    // Parses the PEM request; a request that does not parse gives an empty DER result.
    BIO* b = BIO_new_mem_buf(csrPem.constData(), int(csrPem.size()));
    X509_REQ* req = PEM_read_bio_X509_REQ(b, nullptr, nullptr, nullptr);
    BIO_free(b);
    if (!req) return {};
    X509* x = X509_new();
    // The version field counts from zero, so 2 makes an X.509 v3 certificate; the serial is 4000
    // plus the caller's index, so index 0 gives serial 4000.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 4000 + serial);
    X509_set_subject_name(x, X509_REQ_get_subject_name(req));
    X509_NAME* issuer = X509_NAME_new();
    X509_NAME_add_entry_by_txt(issuer, "DC", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("local"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(issuer, "DC", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("gov"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(issuer, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Stand-in Issuing CA"), -1, -1, 0);
    X509_set_issuer_name(x, issuer);
    X509_NAME_free(issuer);
    // Valid from now for 365 days.
    X509_gmtime_adj(X509_getm_notBefore(x), 0);
    X509_gmtime_adj(X509_getm_notAfter(x), 365L * 24 * 3600);
    EVP_PKEY* key = X509_REQ_get_pubkey(req);
    X509_set_pubkey(x, key);
    EVP_PKEY_free(key);
    // Signed with the authority key over SHA-256, then returned DER-encoded.
    X509_sign(x, ca, EVP_sha256());
    unsigned char* out = nullptr;
    const int n = i2d_X509(x, &out);
    QByteArray der(reinterpret_cast<const char*>(out), n);
    OPENSSL_free(out);
    X509_free(x);
    X509_REQ_free(req);
    return der;
}

} // namespace

// Shared by the server thread and the test thread; the fields that tests read are guarded by the
// mutex.
struct MockAuthority::Impl {
    QString token, secret;
    mutable QMutex mutex;
    QList<MockAnswer> answers;
    // Index of the next scripted answer; it keeps counting past the end of the list.
    int next = 0;
    QList<MockRequest> requests;
    QStringList problems;
    quint16 port = 0;
    bool onboarding = false;
    QList<QPair<QString, QString>> credentials; // token and secret pairs issued (or given)
    // Serial strings of the issued certificates, in issue order.
    QStringList serials;
    // The CSR of the last /compliance call, reused by /production/csids, which sends none.
    QByteArray lastCsr;
    EVP_PKEY* caKey = nullptr;
    QThread thread;
    QObject* worker = nullptr;    // lives in `thread`, as the server does
    QTcpServer* server = nullptr;

    QByteArray issue(const QByteArray& csr)
    {
        // The authority key is made on the first issue and freed by the destructor.
        if (!caKey) caKey = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "secp256k1");
        QMutexLocker lock(&mutex);
        // The serial is recorded before issuing, so the index passed is that of the new entry:
        // after two earlier certificates the entry is "4002" and issueFor gets 2.
        serials << QString::number(4000 + serials.size());
        return issueFor(csr, caKey, int(serials.size()) - 1);
    }

    MockAnswer take()
    {
        QMutexLocker lock(&mutex);
        // An empty script yields a default answer: status 200 with an empty body.
        if (answers.isEmpty()) return {};
        // Clamped to the last answer, so a two-answer script gives answers 0 and 1, then answer 1
        // to every later request.
        const MockAnswer a = answers.value(std::min(next, int(answers.size()) - 1));
        ++next;
        return a;
    }

    void handle(QTcpSocket* sock, const QByteArray& head, const QByteArray& body)
    {
        // The request line "POST /path HTTP/1.1" gives the path as its second word; header names
        // are lowercased so that lookups ignore case.
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        QHash<QByteArray, QByteArray> headers;
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0) headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        MockRequest r;
        r.path = QString::fromLatin1(first.value(1));
        QStringList wrong;
        if (headers.value("accept-version") != "V2") wrong << r.path + QStringLiteral(": Accept-Version is not V2");
        // The /compliance call is authorised by an OTP header instead of basic credentials.
        const bool otpCall = r.path.endsWith(QLatin1String("/compliance"));
        bool authorised = false;
        {
            QMutexLocker lock(&mutex);
            // Any issued or given token and secret pair is accepted, sent as Basic
            // base64(token:secret).
            for (const auto& [t, sec] : credentials)
                if (headers.value("authorization") == "Basic " + (t + QLatin1Char(':') + sec).toUtf8().toBase64()) authorised = true;
        }
        if (!otpCall && !authorised) wrong << r.path + QStringLiteral(": wrong authorisation");
        if (otpCall && headers.value("otp").isEmpty()) wrong << r.path + QStringLiteral(": no OTP");
        const QJsonObject json = QJsonDocument::fromJson(body).object();
        // Only bodies that carry an invoice get the hash, UUID and Clearance-Status checks.
        if (json.contains(QStringLiteral("invoice"))) {
            r.uuid = json.value(QStringLiteral("uuid")).toString();
            r.hash = json.value(QStringLiteral("invoiceHash")).toString();
            r.xml = QByteArray::fromBase64(json.value(QStringLiteral("invoice")).toString().toLatin1());
            // Failures in hashing or XPath are recorded as problems instead of leaving the server
            // thread.
            try {
                if (QString::fromLatin1(einvoice::invoiceHash(r.xml).toBase64()) != r.hash)
                    wrong << r.path + QStringLiteral(": invoiceHash is not the hash of the XML");
                if (einvoice::xpathTexts(r.xml, "/inv:Invoice/cbc:UUID").value(0) != r.uuid)
                    wrong << r.path + QStringLiteral(": uuid is not the XML's");
            } catch (const std::exception& e) {
                wrong << r.path + QStringLiteral(": ") + QString::fromUtf8(e.what());
            }
            if (r.path.contains(QLatin1String("clearance")) && headers.value("clearance-status") != "1")
                wrong << r.path + QStringLiteral(": Clearance-Status is not 1");
        }
        // Onboarding calls bypass the script: each issues a new certificate and credential pair,
        // which later calls can then authenticate with.
        if (onboarding && (otpCall || r.path.endsWith(QLatin1String("/production/csids")))) {
            QByteArray csr = otpCall ? QByteArray::fromBase64(json.value(QStringLiteral("csr")).toString().toLatin1()) : lastCsr;
            if (otpCall) lastCsr = csr;
            const QByteArray der = issue(csr);
            // The token is the certificate's DER base64-encoded twice; the secret and the request
            // ID follow the serial count, so the first issue gives "secret-1" and 1234567890124.
            const QString token = QString::fromLatin1(der.toBase64().toBase64());
            const QString sec = QStringLiteral("secret-%1").arg(serials.size());
            {
                QMutexLocker lock(&mutex);
                credentials.append({token, sec});
                requests.append(r);
                problems << wrong;
            }
            QJsonObject o{{QStringLiteral("requestID"), 1234567890123LL + serials.size()},
                          {QStringLiteral("dispositionMessage"), QStringLiteral("ISSUED")},
                          {QStringLiteral("binarySecurityToken"), token},
                          {QStringLiteral("secret"), sec}};
            const QByteArray b = QJsonDocument(o).toJson(QJsonDocument::Compact);
            // Connection: close and the disconnect end the exchange, since each connection serves
            // one request.
            sock->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(b.size())
                        + "\r\nConnection: close\r\n\r\n" + b);
            sock->disconnectFromHost();
            return;
        }
        // The request and its problems are recorded even when the answer is withheld.
        MockAnswer a = take();
        {
            QMutexLocker lock(&mutex);
            requests.append(r);
            problems << wrong;
        }
        if (a.withhold) return; // the client waits for an answer that never comes
        // The "@cleared" placeholder becomes a clearance body that echoes the request's own XML.
        if (a.body == "@cleared") a.body = cleared(r.xml);
        // Any status not listed gets the reason phrase "Status".
        const char* reason = a.status == 200 ? "OK" : a.status == 202 ? "Accepted" : a.status == 208 ? "Already Reported"
                           : a.status == 400 ? "Bad Request" : a.status == 401 ? "Unauthorized" : a.status == 409 ? "Conflict"
                           : a.status == 429 ? "Too Many Requests" : a.status == 503 ? "Service Unavailable" : "Status";
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + reason + "\r\nContent-Type: application/json\r\n"
                           "Content-Length: " + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body;
        sock->write(reply);
        sock->disconnectFromHost();
    }
};

MockAuthority::MockAuthority(QString token, QString secret) : d(std::make_unique<Impl>())
{
    guiApp(); // the client's requests and this server's thread run event loops, which need an application
    d->token = std::move(token);
    d->secret = std::move(secret);
    // The token and secret given here are the first accepted credential pair.
    d->credentials.append({d->token, d->secret});
    // The semaphore holds the constructor until the server thread has bound its port, so url() is
    // valid once the constructor returns.
    QSemaphore ready;
    d->thread.start();
    // The server is made in the thread that serves it.
    d->worker = new QObject;
    d->worker->moveToThread(&d->thread);
    // Queued to the worker's thread; `this` and `ready` stay valid because the constructor blocks
    // on acquire.
    QMetaObject::invokeMethod(d->worker, [this, &ready] {
        d->server = new QTcpServer;
        // Port 0 lets the system pick a free loopback port.
        d->server->listen(QHostAddress::LocalHost, 0);
        d->port = d->server->serverPort();
        QObject::connect(d->server, &QTcpServer::newConnection, d->server, [this] {
            while (QTcpSocket* sock = d->server->nextPendingConnection()) {
                // Each socket gets its own buffer, shared with its readyRead handler, to gather a
                // request across several reads.
                auto buffer = std::make_shared<QByteArray>();
                // A socket deletes itself once either side disconnects.
                QObject::connect(sock, &QTcpSocket::disconnected, sock, &QObject::deleteLater);
                QObject::connect(sock, &QTcpSocket::readyRead, sock, [this, sock, buffer] {
                    *buffer += sock->readAll();
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0) return;
                    const QByteArray head = buffer->left(end);
                    qsizetype length = 0;
                    for (const QByteArray& line : head.split('\n'))
                        if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
                    // Waits for the rest of the body: the blank line ends at end + 4, so a 10-byte
                    // body needs end + 14 bytes buffered.
                    if (buffer->size() < end + 4 + length) return;
                    const QByteArray body = buffer->mid(end + 4, length);
                    // Cleared so that a later read on the same socket starts a new request.
                    buffer->clear();
                    d->handle(sock, head, body);
                });
            }
        });
        ready.release();
    });
    ready.acquire();
}

MockAuthority::~MockAuthority()
{
    QSemaphore done;
    // Server and worker are deleted in the thread that owns them, and the semaphore waits for that
    // before the thread is stopped.
    QMetaObject::invokeMethod(d->worker, [this, &done] {
        delete d->server;
        d->server = nullptr;
        delete d->worker;
        d->worker = nullptr;
        done.release();
    });
    done.acquire();
    d->thread.quit();
    d->thread.wait();
    EVP_PKEY_free(d->caKey);
}

void MockAuthority::onboarding(bool on)
{
    QMutexLocker lock(&d->mutex);
    d->onboarding = on;
}

QStringList MockAuthority::issuedSerials() const
{
    QMutexLocker lock(&d->mutex);
    return d->serials;
}

// Built from the port bound in the constructor, so it stays the same for the object's life.
QString MockAuthority::url() const { return QStringLiteral("http://127.0.0.1:%1/e-invoicing/mock").arg(d->port); }

// Replacing the script restarts it at its first answer; recorded requests and problems are kept.
void MockAuthority::script(const QList<MockAnswer>& answers)
{
    QMutexLocker lock(&d->mutex);
    d->answers = answers;
    d->next = 0;
}

// Copied under the mutex, so the test gets a snapshot while the server keeps recording.
QList<MockRequest> MockAuthority::requests() const
{
    QMutexLocker lock(&d->mutex);
    return d->requests;
}

QStringList MockAuthority::problems() const
{
    QMutexLocker lock(&d->mutex);
    return d->problems;
}

namespace {

// The validationResults object every answer carries, with no info messages.
QJsonObject validation(const QString& status, const QJsonArray& warnings = {}, const QJsonArray& errors = {})
{
    return QJsonObject{{QStringLiteral("infoMessages"), QJsonArray{}},
                       {QStringLiteral("warningMessages"), warnings},
                       {QStringLiteral("errorMessages"), errors},
                       {QStringLiteral("status"), status}};
}

// A single KSA warning, used when a test asks for an answer with warnings.
QJsonArray warning()
{
    return QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("WARNING")},
                                  {QStringLiteral("code"), QStringLiteral("BR-KSA-08")},
                                  {QStringLiteral("category"), QStringLiteral("KSA")},
                                  {QStringLiteral("message"), QStringLiteral("the buyer's identification is missing")},
                                  {QStringLiteral("status"), QStringLiteral("WARNING")}}};
}

} // namespace

// A clearance answer whose cleared invoice is the given XML in base64, with status WARNING and the
// warning, or PASS without it.
QByteArray MockAuthority::cleared(const QByteArray& xml, bool warnings)
{
    QJsonObject o{{QStringLiteral("validationResults"), validation(warnings ? QStringLiteral("WARNING") : QStringLiteral("PASS"),
                                                                  warnings ? warning() : QJsonArray{})},
                  {QStringLiteral("clearanceStatus"), QStringLiteral("CLEARED")},
                  {QStringLiteral("clearedInvoice"), QString::fromLatin1(xml.toBase64())}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The same validation results, for a document that was reported and not cleared.
QByteArray MockAuthority::reported(bool warnings)
{
    QJsonObject o{{QStringLiteral("validationResults"), validation(warnings ? QStringLiteral("WARNING") : QStringLiteral("PASS"),
                                                                  warnings ? warning() : QJsonArray{})},
                  {QStringLiteral("reportingStatus"), QStringLiteral("REPORTED")}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// One error with the given code and message; both statuses say the document was refused, so one
// body serves a clearance or a report.
QByteArray MockAuthority::rejected(const QString& code, const QString& message)
{
    QJsonArray errors{QJsonObject{{QStringLiteral("type"), QStringLiteral("ERROR")},
                                  {QStringLiteral("code"), code},
                                  {QStringLiteral("category"), QStringLiteral("KSA")},
                                  {QStringLiteral("message"), message},
                                  {QStringLiteral("status"), QStringLiteral("ERROR")}}};
    QJsonObject o{{QStringLiteral("validationResults"), validation(QStringLiteral("ERROR"), {}, errors)},
                  {QStringLiteral("reportingStatus"), QStringLiteral("NOT_REPORTED")},
                  {QStringLiteral("clearanceStatus"), QStringLiteral("NOT_CLEARED")}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace kv::test
