#pragma once
// The entry point of translation: which engine translates and the runs in progress. The scene creates it once.
#include <QLatin1StringView>
#include <QObject>
#include <QSet>
#include <QString>

namespace pelko {

inline constexpr QLatin1StringView kMistralDefaultAppliedKey{"translation.mistralDefaultApplied"};

class TranslationCenter : public QObject
{
    Q_OBJECT
public:
    TranslationCenter() = default;

    // Once per installation the AI engine becomes the translation engine; a later choice of the user stays.
    static void applyDefaultEngineOnce();

    // Forgets the engines' remembered errors and the language pairs found untranslatable, so that the next
    // request tries again.
    void resetErrors() { m_blockedPairs.clear(); }
    const QSet<QString> &blockedPairs() const { return m_blockedPairs; }

private:
    QSet<QString> m_blockedPairs;
};

} // namespace pelko
