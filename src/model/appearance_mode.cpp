/*
 * Gives the light or dark choice a localized title and reads the stored choice back from the
 * standard settings.
 */
#include "model/appearance_mode.h"

#include "core/bilingual_text.h"
#include "core/settings.h"

using namespace Qt::StringLiterals;

namespace pelko {

QString AppearanceMode::title() const
{
    switch (value()) {
    case system: return appLocalized(u"跟随系统"_s);
    case light: return appLocalized(u"浅色"_s);
    case dark: return appLocalized(u"深色"_s);
    }
    // Reaching this is undefined behaviour, so a newly added mode needs its own case above.
    Q_UNREACHABLE();
    return QString();
}

AppearanceMode AppearanceMode::stored()
{
    const auto text = Settings::standard().stringValue(kDefaultsKey);
    if (!text)
        return kDefaultChoice;
    return fromRaw(*text).value_or(system);
}

} // namespace pelko
