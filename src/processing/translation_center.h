#pragma once
// The entry point of translation: which engine translates and the runs in progress. The scene creates it once.
#include <QLatin1StringView>
#include <QObject>

namespace pelko {

inline constexpr QLatin1StringView kMistralDefaultAppliedKey{"translation.mistralDefaultApplied"};

class TranslationCenter : public QObject
{
    Q_OBJECT
public:
    TranslationCenter() = default;

    // Once per installation the AI engine becomes the translation engine; a later choice of the user stays.
    static void applyDefaultEngineOnce();
};

} // namespace pelko
