#pragma once
// The app's light or dark look. Applying it to the windows belongs to the app shell.
#include "model/raw_enum.h"

#include <QLatin1StringView>

namespace pelko {

enum class AppearanceModeCase : quint8 { system, light, dark };

class AppearanceMode : public RawEnum<AppearanceMode, AppearanceModeCase, 3>
{
public:
    using enum AppearanceModeCase;
    using RawEnum::RawEnum;

    static constexpr std::array<std::u16string_view, 3> kRawValues{u"system", u"light", u"dark"};
    static constexpr QLatin1StringView kDefaultsKey{"app.appearance"};
    static constexpr AppearanceModeCase kDefaultChoice = light;

    QString title() const;
    // The mode to apply: light while nothing is stored, and system for a stored text that is no mode.
    static AppearanceMode stored();
};

} // namespace pelko
