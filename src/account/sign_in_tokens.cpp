/*
 * Turns random bytes into the texts a sign-in needs and derives their SHA-256 counterparts. Both
 * pair makers start from secureRandomBytes, and its empty result passes up through them, so
 * callers must check for a value before starting a sign-in.
 */
#include "account/sign_in_tokens.h"

#include "core/module_loader.h"
#include "platform/crypto_module.h"

#include <QCryptographicHash>

namespace pelko {

std::optional<QByteArray> secureRandomBytes(qsizetype count)
{
    // Without the crypto module there are no random bytes, so no token either.
    CryptoModule *crypto = loadModule<CryptoModule>();
    return crypto ? crypto->randomBytes(count) : std::nullopt;
}

QString urlSafeBase64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QString> randomURLSafeToken(qsizetype count)
{
    const std::optional<QByteArray> bytes = secureRandomBytes(count);
    if (!bytes)
        return std::nullopt;
    return urlSafeBase64(*bytes);
}

QString pkceChallenge(const QString &verifier)
{
    // The digest covers the verifier's text, not the bytes it encodes, because the server hashes
    // the text it receives.
    return urlSafeBase64(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

std::optional<PKCEPair> makePKCEPair()
{
    // 48 is a multiple of 3, so Base64 needs no padding: 48 / 3 * 4 = 64 characters, within PKCE's
    // limits of 43 to 128.
    std::optional<QString> verifier = randomURLSafeToken(48);
    if (!verifier)
        return std::nullopt;
    return PKCEPair{*verifier, pkceChallenge(*verifier)};
}

std::optional<AppleNonce> makeAppleNonce()
{
    const std::optional<QByteArray> bytes = secureRandomBytes(32);
    if (!bytes)
        return std::nullopt;
    const QString raw = QString::fromLatin1(bytes->toHex());
    const QByteArray digest = QCryptographicHash::hash(raw.toUtf8(), QCryptographicHash::Sha256);
    return AppleNonce{raw, QString::fromLatin1(digest.toHex())};
}

} // namespace pelko
