#include "processing/translation_center.h"

#include "core/settings.h"
#include "model/translation_engine.h"

namespace pelko {

void TranslationCenter::applyDefaultEngineOnce()
{
    Settings &settings = Settings::standard();
    if (settings.boolValue(kMistralDefaultAppliedKey).value_or(false))
        return;
    settings.setString(TranslationEngine::kDefaultsKey, TranslationEngine(TranslationEngine::ai).toRaw());
    settings.setBool(kMistralDefaultAppliedKey, true);
}

} // namespace pelko
