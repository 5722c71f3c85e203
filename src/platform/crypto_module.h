#pragma once
// The interface of the crypto module (OpenSSL's libcrypto), loaded the first time random bytes for a key, token or
// nonce, the practice file's cipher or a fast SHA-256 is needed (core/module_loader.h); the module is built from
// platform/crypto_module/. Nothing on the first window needs the library.
#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace pelko {

class CryptoModule
{
public:
    static constexpr const char *kModuleName = "crypto";
    // AES-256 takes a key of 32 bytes.
    static constexpr qsizetype kAesKeyBytes = 32;

    virtual ~CryptoModule() = default;
    // `count` bytes from OpenSSL's cryptographic generator; nothing when it fails.
    virtual std::optional<QByteArray> randomBytes(qsizetype count) = 0;
    // The SHA-256 digest of `bytes`; nothing when the library fails.
    virtual std::optional<QByteArray> sha256(QByteArrayView bytes) = 0;
    // nonce ‖ ciphertext ‖ tag: `plaintext` under AES-256-GCM with a fresh random nonce of `nonceBytes` and a tag of
    // `tagBytes`. Nothing when the key is not 32 bytes, the sizes do not fit the library's, or the generator or the
    // cipher fails.
    virtual std::optional<QByteArray> sealAesGcm(QByteArrayView plaintext, QByteArrayView key, qsizetype nonceBytes,
                                                 qsizetype tagBytes) = 0;
    // The plaintext of what sealAesGcm made with the same sizes; nothing when the tag does not match, the bytes are
    // shorter than nonce and tag, or the cipher fails. Nothing decrypted is handed out before the tag matched.
    virtual std::optional<QByteArray> openAesGcm(QByteArrayView sealed, QByteArrayView key, qsizetype nonceBytes,
                                                 qsizetype tagBytes) = 0;
};

} // namespace pelko
