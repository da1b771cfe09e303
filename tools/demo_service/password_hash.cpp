#include "password_hash.h"

#include <QByteArray>

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>

namespace demo {

QString passwordHash(const QString& salt, const QString& password)
{
    // The library's derivation: a registration waits on it, and the
    // library's SHA-256 is several times faster than a portable one.
    const QByteArray secret = password.toUtf8();
    const QByteArray saltBytes = salt.toLatin1();
    unsigned char key[32];
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()), reinterpret_cast<const unsigned char*>(saltBytes.constData()),
                          int(saltBytes.size()), kPasswordHashRounds, EVP_sha256(), int(sizeof key), key)
        != 1) {
        // Only when the library cannot hash at all: no account may be kept
        // with a hash that is not one.
        std::fputs("qova-demo-service: the password hash failed\n", stderr);
        std::abort();
    }
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(key), int(sizeof key)).toHex());
}

} // namespace demo
