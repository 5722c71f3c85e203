#pragma once
// The native Sign in with Apple credential. Only a platform with its own Apple ID sheet can give one; on Linux the
// provider reports itself unavailable, so the sign-in views offer Apple sign-in through the browser only and offer no
// Apple ID linking. Main thread only.
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace pelko {

struct AppleIdCredential {
    QString identityToken;
    std::optional<QString> authorizationCode;
    std::optional<QString> fullName; // sign-in only, already formatted as one text
};

class AppleIdCredentialProvider
{
public:
    enum class Scope { signIn, link }; // full name and e-mail, or e-mail only
    virtual ~AppleIdCredentialProvider() = default;

    virtual bool isAvailable() const = 0;
    // Shows the platform's sheet for a request carrying `hashedNonce`; `done` gets the credential, or none when the
    // user cancelled or the sheet failed.
    virtual void request(Scope scope, const QString &hashedNonce,
                         std::function<void(std::optional<AppleIdCredential>)> done)
        = 0;

    // The process's provider: the unavailable one unless another was installed.
    static AppleIdCredentialProvider &shared();
    static void setShared(std::shared_ptr<AppleIdCredentialProvider> provider);
};

class UnavailableAppleIdCredentialProvider final : public AppleIdCredentialProvider
{
public:
    bool isAvailable() const override { return false; }
    void request(Scope, const QString &, std::function<void(std::optional<AppleIdCredential>)> done) override
    {
        done(std::nullopt);
    }
};

} // namespace pelko
