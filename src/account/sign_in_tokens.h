#pragma once
// Random texts of the sign-ins: URL-safe tokens, PKCE pairs and the Apple nonce pair. Every one comes from OpenSSL's
// cryptographic generator (platform/crypto_module.h); when it fails or its module cannot be loaded there is no
// token, never one from a weaker source.
#include <QByteArray>
#include <QString>
#include <optional>

namespace pelko {

struct PKCEPair {
    QString verifier; // 64 characters of URL-safe Base64 over 48 random bytes
    QString challenge; // 43 characters: the same encoding of the SHA-256 digest
                       // of the verifier
};

struct AppleNonce {
    QString raw; // 64 lower-case hexadecimal digits of 32 random bytes; goes to
                 // the maker's server
    QString hashed; // the SHA-256 of `raw` in the same form; goes into the Apple
                    // ID request
};

// `count` random bytes; none when the generator fails.
std::optional<QByteArray> secureRandomBytes(qsizetype count);
// Base64 with "-" and "_" for "+" and "/" and without "=".
QString urlSafeBase64(const QByteArray &bytes);
// `count` random bytes as URL-safe Base64: 48 bytes give 64 characters, 24 give 32.
std::optional<QString> randomURLSafeToken(qsizetype count);
// The S256 challenge of a verifier.
QString pkceChallenge(const QString &verifier);
std::optional<PKCEPair> makePKCEPair();
std::optional<AppleNonce> makeAppleNonce();

} // namespace pelko
