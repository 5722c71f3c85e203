#pragma once
// Which language a recording's summary follows: the spoken language or the translation target.
#include "model/raw_enum.h"

#include <QLatin1StringView>

namespace pelko {

enum class SummaryLanguageSourceCase : quint8 { recording, translation };

class SummaryLanguageSource : public RawEnum<SummaryLanguageSource, SummaryLanguageSourceCase, 2>
{
public:
    using enum SummaryLanguageSourceCase;
    using RawEnum::RawEnum;

    static constexpr std::array<std::u16string_view, 2> kRawValues{u"recording", u"translation"};
    static constexpr QLatin1StringView kDefaultsKey{"summary.languageSource"};

    // The user's stored choice, read afresh on every call: exactly "translation" is translation, anything else
    // recording.
    static SummaryLanguageSource current();
};

} // namespace pelko
