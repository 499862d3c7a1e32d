#pragma once
// Keys, signatures, certificate requests and certificates of a signing unit, over OpenSSL 3:
// ECDSA on secp256k1 with SHA-256, as the tax authority requires. Failures throw
// std::runtime_error with OpenSSL's reason.
//
//   einvoice::SigningKey key = einvoice::SigningKey::generate();
//   QByteArray csr = einvoice::makeCsr(key, request);               // PEM
//   einvoice::Certificate c = einvoice::readCertificate(base64Text);
//   QByteArray sig = key.sign(hash);                                 // DER
//   bool ok = einvoice::verifySignature(c.publicKeyDer, hash, sig);
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

namespace kv::einvoice {

class SigningKey {
public:
    static SigningKey generate();
    // An unencrypted PEM private key (PKCS#8 or SEC1).
    static SigningKey fromPem(const QByteArray& pem);
    SigningKey(SigningKey&&) noexcept;
    SigningKey& operator=(SigningKey&&) noexcept;
    ~SigningKey();

    QByteArray privatePem() const;     // PKCS#8 PEM
    QByteArray publicKeyDer() const;   // SubjectPublicKeyInfo, DER
    // ECDSA with SHA-256 over `message`, the signature DER-encoded.
    QByteArray sign(const QByteArray& message) const;
    void* pkey() const { return pkey_; } // EVP_PKEY*

private:
    explicit SigningKey(void* pkey) : pkey_(pkey) {}
    void* pkey_ = nullptr;
};

bool verifySignature(const QByteArray& publicKeyDer, const QByteArray& message, const QByteArray& derSignature);

struct Certificate {
    QString base64;          // the DER in Base64 on one line, as X509Certificate carries it
    QString subject;
    QString issuerName;      // its parts in reverse order, "CN=..., DC=..., DC=..."
    QString serialNumber;    // decimal
    QByteArray publicKeyDer; // SubjectPublicKeyInfo
    QByteArray signature;    // the certificate's own signature (DER ECDSA)
    QDateTime notBefore, notAfter; // UTC
    bool selfSigned = false;
};

// A certificate from its Base64 DER text, a PEM text, or the authority's binarySecurityToken (the
// Base64 of the Base64 text).
Certificate readCertificate(const QByteArray& text);
// True when the certificate's public key is the key's.
bool certificateMatchesKey(const Certificate& c, const SigningKey& key);

// Where a unit is onboarded: the certificate template named in its request.
enum class Environment {
    Developer,   // the developer portal
    Simulation,
    Production,
};
QString environmentName(Environment e); // "developer", "simulation", "production"
std::optional<Environment> environmentFromName(const QString& name);
QString certificateTemplateName(Environment e);

// What the authority's certificate request carries.
struct CsrRequest {
    QString commonName;             // the unit's name
    QString organizationName;       // the firm
    QString organizationUnit;       // the branch, or the ten-digit TIN of a VAT group member
    QString country = QStringLiteral("SA");
    QString serial;                 // "1-maker|2-model|3-serial"
    QString vatNumber;              // UID
    QString invoiceTypes = QStringLiteral("1100"); // title: standard and simplified
    QString registeredAddress;
    QString businessCategory;
    Environment environment = Environment::Developer;
};

QByteArray makeCsr(const SigningKey& key, const CsrRequest& r); // PEM
// A certificate for the unit signed by its own key: for trying the whole flow without the
// authority. Its subject and alternative names are the request's.
QByteArray selfSignedCertificate(const SigningKey& key, const CsrRequest& r, int days); // Base64 DER

} // namespace kv::einvoice
