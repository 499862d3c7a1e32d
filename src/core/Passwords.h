#pragma once
// The operators' passwords as stored (SUSERS.PWHASH): a salted, slow hash, never the password.
//
//   const QString stored = core::hashPassword("1234");    // "pbkdf2-sha256$600000$<salt>$<hash>"
//   core::verifyPassword("1234", stored);                  // true
//
// PBKDF2-HMAC-SHA256 (OpenSSL's libcrypto) with a 16-byte random salt; the iteration count is
// kept in the text, so a later, higher count leaves the existing hashes valid.
#include <QString>

namespace kv::core {

constexpr int kPasswordIterations = 600000;

QString hashPassword(const QString& password, int iterations = kPasswordIterations);
// True when `stored` is a hash of `password`; compared in constant time.
bool verifyPassword(const QString& password, const QString& stored);
bool isPasswordHash(const QString& text);

// How long the next attempt waits after `fails` wrong passwords in a row: nothing for the first
// three, then 1, 2, 4 ... seconds, at most 30.
int loginDelaySeconds(int fails);

} // namespace kv::core
