#pragma once
// The one place that turns transcript lines into translations. Line by line it decides whether a line needs an
// engine at all (blank lines, acknowledgement words, lines already in the target language), chooses between the
// AI engine (the maker's gateway) and the system's on-device engine, falls back from AI to the system, and keeps
// the one user-facing message of the latest problem. It never fails: a line no engine translated comes back as
// a failed record. One per process, made at start-up; lines reach it through translation runners. Main thread.
#include "model/speech_language.h"
#include "model/transcript_segment.h"
#include "model/translation_engine.h"
#include "model/translation_language.h"
#include "model/translation_segment.h"

#include <QCoroTask>
#include <QLatin1StringView>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace pelko {

class LLMFailure;
class SystemTranslationBridge;
class TranslationPackProvider;

inline constexpr QLatin1StringView kMistralDefaultAppliedKey{"translation.mistralDefaultApplied"};

class TranslationCenter : public QObject
{
    Q_OBJECT
public:
    // The engine markers of the records.
    static constexpr QLatin1StringView kFillerMarker{"filler"};
    static constexpr QLatin1StringView kSameLanguageMarker{"same-language"};
    static constexpr QLatin1StringView kOfflineWaitMarker{"offline-wait"};

    struct Services {
        // Whether the system runs on-device translation sessions; only then is there a bridge.
        bool systemTranslation;
        // Whether the on-device pack of a pair is installed, asked while offline; none answers "unsupported".
        std::shared_ptr<TranslationPackProvider> packs;
    };
    static Services systemServices();

    TranslationCenter();
    explicit TranslationCenter(Services services);
    ~TranslationCenter() override;

    // Translates the non-blank lines from the recording language `source` into `target`. `context` holds earlier
    // source lines, oldest first, for the AI engine alone. Records come back grouped (fillers, then lines already
    // in the target language, then the engine's), not in input order: match them by segmentID.
    QCoro::Task<QList<TranslationSegment>> translate(QList<TranscriptSegment> segments, SpeechLanguage source,
                                                     TranslationLanguage target, TranslationEngine engine,
                                                     QStringList context);

    // Forgets the blocked language pairs, the message and a refusal of the AI engine, so that the next request
    // tries every engine again. Called before a project is translated and when the user retries.
    void resetErrors();

    // The engine chosen under "translation.engine": "system" selects the system engine, anything else AI.
    static TranslationEngine currentEngine();
    // Once per installation the AI engine becomes the translation engine; a later choice of the user stays.
    static void applyDefaultEngineOnce();

    // Whether `line` is written in `target` already, judged by the scripts it uses.
    static bool lineInTargetLanguage(TranslationLanguage target, const QString &line, SpeechLanguage recording);
    // Whether a failed gateway request failed for want of a network.
    static bool isOfflineError(const LLMFailure &failure);

    // The bridge to the system's on-device translation; none where the system has none.
    SystemTranslationBridge *systemBridge() const { return m_systemBridge.get(); }
    // The gateway refused an AI translation; the AI engine is not tried until resetErrors().
    bool aiUnavailable() const { return m_aiUnavailable; }
    // The user-facing message of the latest problem, in the in-app language.
    const std::optional<QString> &lastError() const { return m_lastError; }
    // The engine of the latest successful engine batch.
    std::optional<TranslationEngine> lastEngineUsed() const { return m_lastEngineUsed; }
    // Language pairs ("en>zh-Hans") the system engine failed for; not sent to it again until resetErrors().
    const QSet<QString> &blockedSystemPairs() const { return m_blockedSystemPairs; }

Q_SIGNALS:
    void lastErrorChanged();
    void lastEngineUsedChanged();

private:
    // Records marked `marker` for the lines set apart, followed by the translation of the rest.
    QCoro::Task<QList<TranslationSegment>> setApart(QList<TranscriptSegment> apart, QString marker,
                                                    QList<TranscriptSegment> rest, SpeechLanguage source,
                                                    TranslationLanguage target, TranslationEngine engine,
                                                    QStringList context);
    QCoro::Task<QList<TranslationSegment>> translateWithAI(QList<TranscriptSegment> lines, SpeechLanguage source,
                                                           TranslationLanguage target, QStringList context);
    QCoro::Task<QList<TranslationSegment>> translateWithSystem(QList<TranscriptSegment> lines,
                                                               SpeechLanguage source, TranslationLanguage target);
    void setLastError(std::optional<QString> message);
    void setLastEngineUsed(TranslationEngine engine);

    std::unique_ptr<SystemTranslationBridge> m_systemBridge;
    std::shared_ptr<TranslationPackProvider> m_packs;
    bool m_aiUnavailable = false;
    std::optional<QString> m_lastError;
    std::optional<TranslationEngine> m_lastEngineUsed;
    QSet<QString> m_blockedSystemPairs;
};

} // namespace pelko
