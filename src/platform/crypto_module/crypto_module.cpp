// The crypto module: everything that calls OpenSSL's libcrypto, built as a module of its own (see
// core/module_loader.h).
#include "platform/crypto_module.h"

#include <limits>
#include <memory>

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace pelko::crypto_module_detail {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Returns a context that frees itself on every way out of the caller. It is null when the library
// cannot allocate one, so both callers test it before passing it on.
CipherContext cipherContext()
{
    return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

// The non-const data() detaches the array from any copy sharing its buffer, so writing through
// this pointer changes only that array.
unsigned char *bytesOf(QByteArray &array, qsizetype offset = 0)
{
    return reinterpret_cast<unsigned char *>(array.data()) + offset;
}

const unsigned char *bytesOf(QByteArrayView bytes, qsizetype offset = 0)
{
    return reinterpret_cast<const unsigned char *>(bytes.data()) + offset;
}

// Whether a nonce and tag of these sizes around `length` bytes stay within the int the library counts in. GCM's tag
// is at most 16 bytes.
bool fits(qsizetype length, qsizetype nonceBytes, qsizetype tagBytes)
{
    // The order matters: once the tag is known to be 1 to 16 bytes, neither subtraction can
    // overflow. With a nonce of 12 and a tag of 16, the longest accepted length is 2147483647 - 28
    // = 2147483619.
    return length >= 0 && nonceBytes > 0 && tagBytes > 0 && tagBytes <= 16
        && nonceBytes <= std::numeric_limits<int>::max() - tagBytes
        && length <= std::numeric_limits<int>::max() - nonceBytes - tagBytes;
}

// Keeps no state between calls: each cipher call makes its own context and buffers, so one
// instance serves all callers.
class Module final : public CryptoModule
{
public:
    std::optional<QByteArray> randomBytes(qsizetype count) override
    {
        // RAND_bytes counts in int, so a larger count is refused here instead of being cut by the
        // conversion below.
        if (count < 0 || count > std::numeric_limits<int>::max())
            return std::nullopt;
        QByteArray bytes(count, Qt::Uninitialized);
        if (RAND_bytes(bytesOf(bytes), int(count)) != 1)
            return std::nullopt;
        return bytes;
    }

    std::optional<QByteArray> sha256(QByteArrayView bytes) override
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (EVP_Digest(bytes.data(), size_t(bytes.size()), digest, &length, EVP_sha256(), nullptr) != 1)
            return std::nullopt;
        // Only the `length` bytes the digest filled are copied; the buffer is sized for the
        // library's longest digest.
        return QByteArray(reinterpret_cast<const char *>(digest), length);
    }

    std::optional<QByteArray> sealAesGcm(QByteArrayView plaintext, QByteArrayView key, qsizetype nonceBytes,
                                         qsizetype tagBytes) override
    {
        if (key.size() != kAesKeyBytes || !fits(plaintext.size(), nonceBytes, tagBytes))
            return std::nullopt;
        const std::optional<QByteArray> nonce = randomBytes(nonceBytes);
        const CipherContext context = cipherContext();
        if (!nonce || !context)
            return std::nullopt;
        // The nonce comes first and resize() keeps it. With a nonce of 12, a plaintext of 100 and
        // a tag of 16 the array has 128 bytes: ciphertext from 12, tag from 112.
        QByteArray sealed = *nonce;
        sealed.resize(nonceBytes + plaintext.size() + tagBytes);
        int written = 0;
        int finalWritten = 0;
        // The steps depend on their order, and && stops at the first failure. The cipher is chosen
        // without a key first, because the nonce length must be set before the nonce is given.
        // `written` is read only after the update has set it, and the tag exists only once the
        // final step has run.
        const bool ok =
            EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
            && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, int(nonceBytes), nullptr) == 1
            && EVP_EncryptInit_ex(context.get(), nullptr, nullptr, bytesOf(key), bytesOf(*nonce)) == 1
            && EVP_EncryptUpdate(context.get(), bytesOf(sealed, nonceBytes), &written, bytesOf(plaintext),
                                 int(plaintext.size()))
                   == 1
            && EVP_EncryptFinal_ex(context.get(), bytesOf(sealed, nonceBytes + written), &finalWritten) == 1
            && written + finalWritten == plaintext.size()
            && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, int(tagBytes),
                                   bytesOf(sealed, nonceBytes + plaintext.size()))
                   == 1;
        if (!ok)
            return std::nullopt;
        return sealed;
    }

    std::optional<QByteArray> openAesGcm(QByteArrayView sealed, QByteArrayView key, qsizetype nonceBytes,
                                         qsizetype tagBytes) override
    {
        // Sizes that fit around nothing first, so that taking them off the sealed bytes cannot wrap around.
        if (key.size() != kAesKeyBytes || !fits(0, nonceBytes, tagBytes)
            || !fits(sealed.size() - nonceBytes - tagBytes, nonceBytes, tagBytes))
            return std::nullopt;
        // Cannot be negative here: 27 sealed bytes with a nonce of 12 and a tag of 16 would give
        // -1, which fits() refused above. Exactly 28 bytes give 0, an empty plaintext.
        const qsizetype length = sealed.size() - nonceBytes - tagBytes;
        const CipherContext context = cipherContext();
        if (!context)
            return std::nullopt;
        QByteArray plaintext(length, Qt::Uninitialized);
        // The library takes the expected tag through a pointer it does not promise to leave alone.
        QByteArray tag = sealed.last(tagBytes).toByteArray();
        int written = 0;
        int finalWritten = 0;
        // The same two-stage start as in sealAesGcm(), with the nonce read from the front of the
        // sealed bytes. The expected tag has to be set before the final step, which compares it.
        const bool ok =
            EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
            && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, int(nonceBytes), nullptr) == 1
            && EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytesOf(key), bytesOf(sealed)) == 1
            && EVP_DecryptUpdate(context.get(), bytesOf(plaintext), &written, bytesOf(sealed, nonceBytes),
                                 int(length))
                   == 1
            && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, int(tagBytes), bytesOf(tag)) == 1
            // The tag is checked here; nothing decrypted is handed out before it matched.
            && EVP_DecryptFinal_ex(context.get(), bytesOf(plaintext, written), &finalWritten) == 1;
        if (!ok || written + finalWritten != length)
            return std::nullopt;
        return plaintext;
    }
};

} // namespace pelko::crypto_module_detail

// C linkage keeps the exported name unmangled, so it can be looked up by this plain string.
extern "C" Q_DECL_EXPORT void *pelko_module()
{
    // Made on the first call and owned by the module: the caller gets a borrowed pointer and must
    // not delete it.
    static pelko::crypto_module_detail::Module module;
    // Converted to the interface before it becomes void *, because the receiver may only cast it
    // back to the type it had at that point.
    return static_cast<pelko::CryptoModule *>(&module);
}
