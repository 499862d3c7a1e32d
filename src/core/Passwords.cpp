/*
 * Turns passwords into stored text and checks them. A random salt, the iteration count and a
 * PBKDF2-HMAC-SHA256 hash go into "scheme$iterations$salt$hash"; verifying splits that text,
 * derives again with its salt and count, and compares. A separate function spaces out login
 * attempts.
 */
#include "core/Passwords.h"

#include <QByteArray>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace kv::core {

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    // Hashed as UTF-8 bytes, so an Arabic or Latin password gives the same hash on every
    // workstation.
    const QByteArray pw = password.toUtf8();
    QByteArray out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()), reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), kHashBytes, reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw std::runtime_error("the password hash could not be computed");
    return out;
}

} // namespace

QString hashPassword(const QString& password, int iterations)
{
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
        throw std::runtime_error("no random bytes for a password salt");
    // Base64 uses no '$', so the joined text splits back into exactly four parts.
    return QStringList{kScheme, QString::number(iterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(derive(password, salt, iterations).toBase64())}
        .join(QLatin1Char('$'));
}

bool isPasswordHash(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('$'));
    bool numeric = false;
    // The count must parse as a positive number: "0", "-5" or "abc" make the text no hash.
    return parts.size() == 4 && parts[0] == kScheme && parts[1].toInt(&numeric) > 0 && numeric;
}

bool verifyPassword(const QString& password, const QString& stored)
{
    if (!isPasswordHash(stored)) return false;
    const QStringList parts = stored.split(QLatin1Char('$'));
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    // A salt that decodes to nothing or a hash other than 32 bytes is refused, so the comparison
    // below reads exactly 32 bytes of each buffer.
    if (salt.isEmpty() || expected.size() != kHashBytes) return false;
    const QByteArray got = derive(password, salt, parts[1].toInt());
    return CRYPTO_memcmp(got.constData(), expected.constData(), kHashBytes) == 0;
}

int loginDelaySeconds(int fails)
{
    if (fails < 3) return 0;
    // 3 fails give 1 second, 4 give 2, 7 give 16; from 8 on the shift stops at 5 and 32 is cut to
    // 30. Fewer than 3, negative included, give 0.
    const int shift = std::min(fails - 3, 5);
    return std::min(1 << shift, 30);
}

} // namespace kv::core
