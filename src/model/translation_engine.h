#pragma once
// What translates a transcript: the platform's own translation or the AI service.
#include "model/raw_enum.h"

#include <QLatin1StringView>

namespace pelko {

enum class TranslationEngineCase : quint8 { system, ai };

class TranslationEngine : public RawEnum<TranslationEngine, TranslationEngineCase, 2>
{
public:
    using enum TranslationEngineCase;
    using RawEnum::RawEnum;

    static constexpr std::array<std::u16string_view, 2> kRawValues{u"system", u"ai"};
    static constexpr QLatin1StringView kDefaultsKey{"translation.engine"};
    static constexpr TranslationEngineCase kDefaultChoice = ai;
};

} // namespace pelko
