#pragma once
// The shape of a generated summary.
#include "model/raw_enum.h"

#include <QLatin1StringView>

namespace pelko {

enum class SummaryStyleCase : quint8 { concise, standard, detailed, study, minutes };

class SummaryStyle : public RawEnum<SummaryStyle, SummaryStyleCase, 5>
{
public:
    using enum SummaryStyleCase;
    using RawEnum::RawEnum;

    static constexpr std::array<std::u16string_view, 5> kRawValues{
        u"concise", u"standard", u"detailed", u"study", u"minutes"};
    // The user's default style for new projects.
    static constexpr QLatin1StringView kDefaultsKey{"summary.defaultStyle"};
    static constexpr SummaryStyleCase kDefaultChoice = standard;
};

} // namespace pelko
