#pragma once

// Passwords are kept as salted PBKDF2-HMAC-SHA256 hashes of 4096 rounds, in
// hexadecimal: the registration, the sign-in, the password change and the
// generated demo account all make them here.

#include <QString>

namespace demo {

inline constexpr int kPasswordHashRounds = 4096;

// The 64 hexadecimal digits kept for `password` with `salt` (its Latin-1 bytes).
QString passwordHash(const QString& salt, const QString& password);

} // namespace demo
