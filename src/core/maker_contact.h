#pragma once
// Where a user of a disabled account turns: the appeal page on the maker's API host (written without a scheme, as
// the text shows it) and the support address.
namespace pelko {

inline constexpr auto kAppealPage = "api.pelko.app/appeal";
inline constexpr auto kSupportEmail = "support@pelko.app";

} // namespace pelko
