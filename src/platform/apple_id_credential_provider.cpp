/*
 * Holds one replaceable provider for the process and falls back to the unavailable one while none
 * is installed.
 */
#include "platform/apple_id_credential_provider.h"

namespace pelko {

namespace apple_id_credential_provider_detail {

std::shared_ptr<AppleIdCredentialProvider> &installed()
{
    static std::shared_ptr<AppleIdCredentialProvider> provider;
    return provider;
}

} // namespace apple_id_credential_provider_detail

AppleIdCredentialProvider &AppleIdCredentialProvider::shared()
{
    static UnavailableAppleIdCredentialProvider unavailable;
    if (const auto &provider = apple_id_credential_provider_detail::installed())
        return *provider;
    return unavailable;
}

// Passing null brings the fallback back. The slot shares ownership, so a reference from shared()
// must not outlive a replacement of its provider.
void AppleIdCredentialProvider::setShared(std::shared_ptr<AppleIdCredentialProvider> provider)
{
    apple_id_credential_provider_detail::installed() = std::move(provider);
}

} // namespace pelko
