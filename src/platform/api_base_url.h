#pragma once
// Where the maker's server is. Every client of the maker's API reads the address here, never a literal of its
// own; PELKO_API_BASE_URL replaces it for tests, development and self-hosting, and must still pass
// NetworkPolicy::checkedURL (so plain http only reaches the local host).
#include "platform/network_policy.h"

#include <optional>

namespace pelko {

inline constexpr auto kDefaultAPIBaseURL = "https://api.pelko.app";
inline constexpr auto kAPIBaseURLVariable = "PELKO_API_BASE_URL";

// The maker's API base URL, or the rejection of an unsafe replacement (then nothing may be sent).
std::expected<QUrl, NetworkPolicy::Rejected> apiBaseURL();
// The address of `path` (starting with "/") on the maker's API: the base URL without its trailing slashes, then
// `path`; nothing when the base is refused or the result is not a valid URL.
std::optional<QUrl> apiEndpointURL(const QString &path);
// The language-model gateway: the API base URL + "/v1".
std::expected<QUrl, NetworkPolicy::Rejected> gatewayBaseURL();
// Whether `url` points at the maker's server: the same scheme, host and port as the API base URL.
bool isMakerAPIURL(const QUrl &url);

} // namespace pelko
