#pragma once
// Where the maker's server is. Every client of the maker's API reads the address here, never a literal of its
// own; PELKO_API_BASE_URL replaces it for tests, development and self-hosting, and must still pass
// NetworkPolicy::checkedURL (so plain http only reaches the local host).
#include "platform/network_policy.h"

#include <optional>

namespace pelko {

inline constexpr auto kDefaultAPIBaseURL = "https://api.pelko.app";
inline constexpr auto kAPIBaseURLVariable = "PELKO_API_BASE_URL";

// The maker's web site (release feed, packages, download page): an origin only, scheme and host.
// PELKO_SITE_ORIGIN replaces it like the API's variable, under the same check.
inline constexpr auto kDefaultSiteOrigin = "https://pelko.app";
inline constexpr auto kSiteOriginVariable = "PELKO_SITE_ORIGIN";

// The maker's API base URL, or the rejection of an unsafe replacement (then nothing may be sent).
std::expected<QUrl, NetworkPolicy::Rejected> apiBaseURL();
// The address of `path` (starting with "/") on the maker's API: the base URL without its trailing slashes, then
// `path`; nothing when the base is refused or the result is not a valid URL.
std::optional<QUrl> apiEndpointURL(const QString &path);
// The language-model gateway: the API base URL + "/v1".
std::expected<QUrl, NetworkPolicy::Rejected> gatewayBaseURL();
// The web site's origin as text without a trailing slash, ready for paths to be appended; the rejection of an
// unsafe replacement, which then reaches nothing.
std::expected<QString, NetworkPolicy::Rejected> siteOrigin();

// Whether `url` points at the maker's server: the same scheme, host and port as the API base URL.
bool isMakerAPIURL(const QUrl &url);

} // namespace pelko
