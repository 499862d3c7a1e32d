/*
 * Makes and reads the keys, certificate requests and certificates of e-invoicing with OpenSSL. A
 * SigningKey owns an EC key pair that signs SHA-256 digests. makeCsr builds a signed PEM request
 * from a CsrRequest's subject and extensions, and selfSignedCertificate puts the same name and
 * extensions into a test certificate. readCertificate accepts PEM or DER that is Base64-encoded
 * once or twice and extracts the fields the rest of the program uses; certificateMatchesKey
 * compares the public keys byte for byte. Failures throw std::runtime_error through fail(), which
 * appends OpenSSL's earliest queued error.
 */
#include "einvoice/Crypto.h"
#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <QStringList>
#include <stdexcept>

namespace kv::einvoice {

namespace {

// Only the earliest queued error is added. The queue is then cleared so a later call does not
// report a stale error.
[[noreturn]] void fail(const char* what)
{
    std::string msg = what;
    if (unsigned long e = ERR_get_error()) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        msg += ": ";
        msg += buf;
    }
    ERR_clear_error();
    throw std::runtime_error(msg);
}

// SigningKey holds its key as an untyped pointer; this casts it back for the OpenSSL calls.
EVP_PKEY* key(void* p) { return static_cast<EVP_PKEY*>(p); }

struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
using Bio = std::unique_ptr<BIO, BioFree>;

// The bytes are copied into the QByteArray before the caller's Bio frees the memory buffer.
QByteArray bioBytes(BIO* b)
{
    char* data = nullptr;
    const long n = BIO_get_mem_data(b, &data);
    return QByteArray(data, int(n));
}

// Binds an OpenSSL free function into a deleter type, so each unique_ptr alias below releases its
// object the way OpenSSL requires.
template<typename T, void (*F)(T*)>
struct Deleter {
    void operator()(T* p) const { F(p); }
};
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using ReqPtr = std::unique_ptr<X509_REQ, Deleter<X509_REQ, X509_REQ_free>>;
using NamePtr = std::unique_ptr<X509_NAME, Deleter<X509_NAME, X509_NAME_free>>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;

// Converts any ASN.1 string type to UTF-8; a failed conversion gives an empty string instead of
// throwing.
QString utf8Of(const ASN1_STRING* s)
{
    unsigned char* out = nullptr;
    const int n = ASN1_STRING_to_UTF8(&out, s);
    if (n < 0) return {};
    QString r = QString::fromUtf8(reinterpret_cast<const char*>(out), n);
    OPENSSL_free(out);
    return r;
}

// "CN=..., DC=..., DC=...": the name's parts from the last to the first.
QString reversedName(const X509_NAME* name)
{
    QStringList parts;
    for (int i = X509_NAME_entry_count(name) - 1; i >= 0; --i) {
        const X509_NAME_ENTRY* e = X509_NAME_get_entry(name, i);
        const ASN1_OBJECT* o = X509_NAME_ENTRY_get_object(e);
        const int nid = OBJ_obj2nid(o);
        QString label;
        // Attributes without a known short name are labelled by their dotted numeric OID (the 1
        // passed to OBJ_obj2txt forces numbers).
        if (nid != NID_undef) {
            label = QString::fromLatin1(OBJ_nid2sn(nid));
        } else {
            char buf[128];
            OBJ_obj2txt(buf, sizeof buf, o, 1);
            label = QString::fromLatin1(buf);
        }
        parts << label + QLatin1Char('=') + utf8Of(X509_NAME_ENTRY_get_data(e));
    }
    return parts.join(QStringLiteral(", "));
}

// The DER form that an OpenSSL i2d function writes of `object`.
template <class T, class Encode>
QByteArray derEncoded(Encode i2d, T* object, const char* what)
{
    unsigned char* out = nullptr;
    // With a null output pointer, the i2d function allocates the buffer itself; it is copied and
    // then freed, and a length of zero or less throws.
    const int n = i2d(object, &out);
    if (n <= 0) fail(what);
    QByteArray r(reinterpret_cast<const char*>(out), n);
    OPENSSL_free(out);
    return r;
}

QByteArray derOf(X509* cert) { return derEncoded(i2d_X509, cert, "the certificate could not be encoded"); }

QByteArray spkiOf(EVP_PKEY* k) { return derEncoded(i2d_PUBKEY, k, "the public key could not be encoded"); }

// A blank value adds nothing, so absent request fields leave no empty name parts. Values are
// trimmed, and -1 with 0 appends each as a new entry at the end.
void addEntry(X509_NAME* name, const char* field, const QString& value)
{
    if (value.trimmed().isEmpty()) return;
    const QByteArray v = value.trimmed().toUtf8();
    if (!X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(v.constData()),
                                    int(v.size()), -1, 0))
        fail("a name part could not be set");
}

// Parts are added in the order C, OU, O, CN, so reversedName shows CN first.
NamePtr subjectOf(const CsrRequest& r)
{
    NamePtr n(X509_NAME_new());
    addEntry(n.get(), "C", r.country);
    addEntry(n.get(), "OU", r.organizationUnit);
    addEntry(n.get(), "O", r.organizationName);
    addEntry(n.get(), "CN", r.commonName);
    return n;
}

// The extensions of the request and of a test certificate: the template name and the alternative
// names carrying the unit's serial, the VAT number, the document types, the address and category.
STACK_OF(X509_EXTENSION)* extensionsOf(const CsrRequest& r)
{
    // The caller owns the returned stack and must free it with its extensions, as makeCsr and
    // selfSignedCertificate do.
    STACK_OF(X509_EXTENSION)* exts = sk_X509_EXTENSION_new_null();

    // 1.3.6.1.4.1.311.20.2, certificate template name, a PrintableString.
    {
        ASN1_PRINTABLESTRING* s = ASN1_PRINTABLESTRING_new();
        const QByteArray t = certificateTemplateName(r.environment).toLatin1();
        ASN1_STRING_set(s, t.constData(), int(t.size()));
        unsigned char* der = nullptr;
        // The extension's value is the DER of the PrintableString, wrapped in an octet string; the
        // 0 given to X509_EXTENSION_create_by_OBJ marks it non-critical.
        const int n = i2d_ASN1_PRINTABLESTRING(s, &der);
        ASN1_PRINTABLESTRING_free(s);
        ASN1_OCTET_STRING* oct = ASN1_OCTET_STRING_new();
        ASN1_OCTET_STRING_set(oct, der, n);
        OPENSSL_free(der);
        ASN1_OBJECT* obj = OBJ_txt2obj("1.3.6.1.4.1.311.20.2", 1);
        X509_EXTENSION* ext = X509_EXTENSION_create_by_OBJ(nullptr, obj, 0, oct);
        ASN1_OBJECT_free(obj);
        ASN1_OCTET_STRING_free(oct);
        if (!ext) fail("the template extension could not be made");
        sk_X509_EXTENSION_push(exts, ext);
    }

    // subjectAltName = dirName: SN, UID, title, registeredAddress, businessCategory.
    {
        // Ownership passes down the chain: set0 gives dir to gn, and the push gives gn to names,
        // so freeing names releases all three.
        X509_NAME* dir = X509_NAME_new();
        addEntry(dir, "SN", r.serial);
        addEntry(dir, "UID", r.vatNumber);
        addEntry(dir, "title", r.invoiceTypes);
        addEntry(dir, "registeredAddress", r.registeredAddress);
        addEntry(dir, "businessCategory", r.businessCategory);
        GENERAL_NAME* gn = GENERAL_NAME_new();
        GENERAL_NAME_set0_value(gn, GEN_DIRNAME, dir);
        GENERAL_NAMES* names = sk_GENERAL_NAME_new_null();
        sk_GENERAL_NAME_push(names, gn);
        // The extension holds its own encoding of the names, which is why names can be freed at
        // once afterwards.
        X509_EXTENSION* ext = X509V3_EXT_i2d(NID_subject_alt_name, 0, names);
        GENERAL_NAMES_free(names);
        if (!ext) fail("the alternative names could not be made");
        sk_X509_EXTENSION_push(exts, ext);
    }
    return exts;
}

} // namespace

// --- Keys ---------------------------------------------------------------------------------------

SigningKey SigningKey::generate()
{
    // A fresh EC key on the secp256k1 curve; each call makes a new pair.
    EVP_PKEY* k = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "secp256k1");
    if (!k) fail("the key pair could not be made");
    return SigningKey(k);
}

// No password or callback is given, so an encrypted PEM key fails to load.
SigningKey SigningKey::fromPem(const QByteArray& pem)
{
    Bio b(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    EVP_PKEY* k = PEM_read_bio_PrivateKey(b.get(), nullptr, nullptr, nullptr);
    if (!k) fail("the private key could not be read");
    return SigningKey(k);
}

// The source is left null, so its destructor frees nothing; EVP_PKEY_free ignores null.
SigningKey::SigningKey(SigningKey&& o) noexcept : pkey_(o.pkey_) { o.pkey_ = nullptr; }

// The self-check keeps a self-move from freeing the key it is about to keep.
SigningKey& SigningKey::operator=(SigningKey&& o) noexcept
{
    if (this != &o) {
        EVP_PKEY_free(key(pkey_));
        pkey_ = o.pkey_;
        o.pkey_ = nullptr;
    }
    return *this;
}

SigningKey::~SigningKey() { EVP_PKEY_free(key(pkey_)); }

// Written without a cipher, so the PEM is unencrypted.
QByteArray SigningKey::privatePem() const
{
    Bio b(BIO_new(BIO_s_mem()));
    if (!PEM_write_bio_PrivateKey(b.get(), key(pkey_), nullptr, nullptr, 0, nullptr, nullptr)) fail("the private key could not be written");
    return bioBytes(b.get());
}

// The public key as DER SubjectPublicKeyInfo, the same encoding readCertificate stores, so the two
// can be compared as bytes.
QByteArray SigningKey::publicKeyDer() const { return spkiOf(key(pkey_)); }

// Two passes: the first EVP_DigestSign call with a null buffer gives the maximum length, and the
// second writes the signature. The length is then cut to what was actually written, since a DER
// ECDSA signature can be shorter than the maximum.
QByteArray SigningKey::sign(const QByteArray& message) const
{
    MdCtxPtr ctx(EVP_MD_CTX_new());
    size_t len = 0;
    if (EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key(pkey_)) != 1
        || EVP_DigestSign(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size())) != 1)
        fail("the document could not be signed");
    QByteArray sig(int(len), '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &len,
                       reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size())) != 1)
        fail("the document could not be signed");
    sig.resize(int(len));
    return sig;
}

// A key that cannot be read gives false instead of throwing, and the error queue is cleared on
// every path.
bool verifySignature(const QByteArray& publicKeyDer, const QByteArray& message, const QByteArray& derSignature)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(publicKeyDer.constData());
    PkeyPtr k(d2i_PUBKEY(nullptr, &p, long(publicKeyDer.size())));
    if (!k) {
        ERR_clear_error();
        return false;
    }
    MdCtxPtr ctx(EVP_MD_CTX_new());
    const bool ok = EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, k.get()) == 1
                    && EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(derSignature.constData()),
                                        size_t(derSignature.size()), reinterpret_cast<const unsigned char*>(message.constData()),
                                        size_t(message.size()))
                           == 1;
    ERR_clear_error();
    return ok;
}

// --- Certificates -------------------------------------------------------------------------------

namespace {

// Text starting with "-----BEGIN" is read as PEM, and a failure there throws at once. Anything
// else goes through the Base64 rounds below.
X509Ptr parseCertificate(const QByteArray& text)
{
    QByteArray t = text.trimmed();
    if (t.startsWith("-----BEGIN")) {
        Bio b(BIO_new_mem_buf(t.constData(), int(t.size())));
        X509* c = PEM_read_bio_X509(b.get(), nullptr, nullptr, nullptr);
        if (!c) fail("the certificate could not be read");
        return X509Ptr(c);
    }
    // Base64 of the DER; the authority's token is the Base64 of that Base64 text once more.
    for (int round = 0; round < 2; ++round) {
        const QByteArray der = QByteArray::fromBase64(t);
        const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
        if (X509* c = d2i_X509(nullptr, &p, long(der.size()))) return X509Ptr(c);
        ERR_clear_error();
        t = der.trimmed();
    }
    throw std::runtime_error("the certificate could not be read");
}

// Times are read as UTC, and an unreadable time gives a null QDateTime.
QDateTime timeOf(const ASN1_TIME* t)
{
    struct tm tm {};
    if (ASN1_TIME_to_tm(t, &tm) != 1) return {};
    // struct tm counts years from 1900 and months from 0, hence the offsets.
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), Qt::UTC);
}

} // namespace

// base64 is re-encoded from the parsed DER, so PEM input and token input give the same form.
Certificate readCertificate(const QByteArray& text)
{
    X509Ptr x = parseCertificate(text);
    Certificate c;
    c.base64 = QString::fromLatin1(derOf(x.get()).toBase64());
    c.subject = reversedName(X509_get_subject_name(x.get()));
    c.issuerName = reversedName(X509_get_issuer_name(x.get()));
    // The serial number is kept in decimal text, which keeps serials of any length intact.
    BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(x.get()), nullptr);
    char* dec = BN_bn2dec(bn);
    c.serialNumber = QString::fromLatin1(dec);
    OPENSSL_free(dec);
    BN_free(bn);
    c.publicKeyDer = spkiOf(X509_get0_pubkey(x.get()));
    const ASN1_BIT_STRING* sig = nullptr;
    X509_get0_signature(&sig, nullptr, x.get());
    // signature holds the raw bits of the certificate's signature value when present.
    if (sig) c.signature = QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(sig)), ASN1_STRING_length(sig));
    c.notBefore = timeOf(X509_get0_notBefore(x.get()));
    c.notAfter = timeOf(X509_get0_notAfter(x.get()));
    // selfSigned compares only the subject and issuer names; the signature is not checked.
    c.selfSigned = X509_NAME_cmp(X509_get_subject_name(x.get()), X509_get_issuer_name(x.get())) == 0;
    return c;
}

bool certificateMatchesKey(const Certificate& c, const SigningKey& key) { return c.publicKeyDer == key.publicKeyDer(); }

QString environmentName(Environment e)
{
    switch (e) {
    case Environment::Developer: return QStringLiteral("developer");
    case Environment::Simulation: return QStringLiteral("simulation");
    case Environment::Production: return QStringLiteral("production");
    }
    return {};
}

// Trims the name and ignores letter case, so " Simulation " gives Simulation; any other text gives
// nullopt.
std::optional<Environment> environmentFromName(const QString& name)
{
    for (Environment e : {Environment::Developer, Environment::Simulation, Environment::Production})
        if (name.trimmed().compare(environmentName(e), Qt::CaseInsensitive) == 0) return e;
    return std::nullopt;
}

// This name goes into the template extension of both the request and the test certificate.
QString certificateTemplateName(Environment e)
{
    switch (e) {
    case Environment::Developer: return QStringLiteral("TSTZATCA-Code-Signing");
    case Environment::Simulation: return QStringLiteral("PREZATCA-Code-Signing");
    case Environment::Production: return QStringLiteral("ZATCA-Code-Signing");
    }
    return {};
}

// Version 0 is the only request version. The subject and the extension stack are freed here after
// being added to the request.
QByteArray makeCsr(const SigningKey& k, const CsrRequest& r)
{
    ReqPtr req(X509_REQ_new());
    X509_REQ_set_version(req.get(), 0);
    NamePtr subject = subjectOf(r);
    if (!X509_REQ_set_subject_name(req.get(), subject.get()) || !X509_REQ_set_pubkey(req.get(), key(k.pkey())))
        fail("the certificate request could not be made");
    STACK_OF(X509_EXTENSION)* exts = extensionsOf(r);
    const int added = X509_REQ_add_extensions(req.get(), exts);
    sk_X509_EXTENSION_pop_free(exts, X509_EXTENSION_free);
    if (!added) fail("the certificate request's extensions could not be added");
    // The request is signed with the same key whose public half it carries.
    if (X509_REQ_sign(req.get(), key(k.pkey()), EVP_sha256()) <= 0) fail("the certificate request could not be signed");
    Bio b(BIO_new(BIO_s_mem()));
    if (!PEM_write_bio_X509_REQ(b.get(), req.get())) fail("the certificate request could not be written");
    return bioBytes(b.get());
}

// Version 2 marks an X.509 v3 certificate, the version that can carry extensions.
QByteArray selfSignedCertificate(const SigningKey& k, const CsrRequest& r, int days)
{
    X509Ptr x(X509_new());
    X509_set_version(x.get(), 2);
    unsigned char serial[8];
    if (RAND_bytes(serial, sizeof serial) != 1) fail("no random serial number");
    // Clearing the top bit keeps the 8-byte serial a positive integer.
    serial[0] &= 0x7f; // positive
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(x.get()));
    BN_free(bn);
    NamePtr subject = subjectOf(r);
    X509_set_subject_name(x.get(), subject.get());
    // The issuer is the subject itself, which is what readCertificate's selfSigned test checks.
    X509_set_issuer_name(x.get(), subject.get());
    X509_gmtime_adj(X509_getm_notBefore(x.get()), 0);
    // Valid from now for the given number of days; for example, 365 days add 31,536,000 seconds.
    X509_gmtime_adj(X509_getm_notAfter(x.get()), long(days) * 24 * 3600);
    X509_set_pubkey(x.get(), key(k.pkey()));
    STACK_OF(X509_EXTENSION)* exts = extensionsOf(r);
    for (int i = 0; i < sk_X509_EXTENSION_num(exts); ++i)
        X509_add_ext(x.get(), sk_X509_EXTENSION_value(exts, i), -1);
    sk_X509_EXTENSION_pop_free(exts, X509_EXTENSION_free);
    if (X509_sign(x.get(), key(k.pkey()), EVP_sha256()) <= 0) fail("the test certificate could not be signed");
    // Returns the DER as Base64, not PEM, a form that readCertificate's Base64 path reads in its
    // first round.
    return derOf(x.get()).toBase64();
}

} // namespace kv::einvoice
