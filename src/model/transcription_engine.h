#pragma once
// Where speech is turned into text: on this device or by a cloud service.
#include "model/raw_enum.h"

#include <QLatin1StringView>

namespace pelko {

enum class TranscriptionEngineCase : quint8 { onDevice, cloud };

class TranscriptionEngine : public RawEnum<TranscriptionEngine, TranscriptionEngineCase, 2>
{
public:
    using enum TranscriptionEngineCase;
    using RawEnum::RawEnum;

    static constexpr std::array<std::u16string_view, 2> kRawValues{u"onDevice", u"cloud"};
    static constexpr QLatin1StringView kDefaultsKey{"transcription.engine"};
    static constexpr TranscriptionEngineCase kDefaultChoice = onDevice;
};

} // namespace pelko
