#pragma once
// Where a user turns: the appeal page on the maker's API host (written without a scheme, as the text shows it) and
// the support address, which the disabled-account texts, the help centre and the legal documents all show. The
// operator's name and the law the terms are read under belong to the deployment too: the legal documents name
// these values and never state them otherwise.
#include <QString>

namespace pelko {

inline constexpr auto kAppealPage = "api.pelko.app/appeal";
inline constexpr auto kSupportEmail = "support@pelko.app";

inline QString supportEmailAddress()
{
    return QString::fromLatin1(kSupportEmail);
}

inline constexpr auto kOperatorName = "Pelko";
// The governing law as the terms write it, in Chinese and in English.
inline constexpr auto kGoverningLawZh = u"运营者所在地的法律";
inline constexpr auto kGoverningLawEn = u"the laws of the place where the operator is established";

} // namespace pelko
