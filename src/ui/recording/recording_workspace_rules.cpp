/*
 * Holds the recording page's decisions as functions of their arguments: the languages a start
 * uses, which lines match a search, where a jump lands and how the match index wraps. None of them
 * keeps state or reads settings.
 */
#include "ui/recording/recording_workspace_rules.h"

#include "model/document/doc_block.h"
#include "model/meeting_summary.h"
#include "ui/transcript/page_search_match.h"

namespace pelko {

RecordingController::Choices workspaceStartOptions(const QString &speechLanguageRaw, const QString &targetRaw,
                                                   const QString &summarySourceRaw)
{
    const SpeechLanguage language = SpeechLanguage::fromRaw(speechLanguageRaw).value_or(SpeechLanguage::enUS);
    const bool chinese = language == SpeechLanguage::zhCN;
    // The fallback differs from the recording language's own, so it serves both an unreadable
    // target and the clash below. Recording in en-US with target "en" becomes Simplified Chinese.
    const TranslationLanguage fallback = chinese ? TranslationLanguage::english : TranslationLanguage::zhHans;
    TranslationLanguage target = TranslationLanguage::fromRaw(targetRaw).value_or(fallback);
    if (target == language.translationLanguage())
        target = fallback;
    // Anything but the exact word "translation", an empty string included, means the recording
    // language.
    const SummaryLanguageSource source = summarySourceRaw == QLatin1StringView("translation")
                                             ? SummaryLanguageSource::translation
                                             : SummaryLanguageSource::recording;
    return {language, target, source};
}

QList<qint64> liveSearchMatches(const QList<TranscriptSegment> &segments,
                                const QHash<qint64, TranslationSegment> &translations, const QString &query,
                                bool translationOn)
{
    QList<qint64> matches;
    const QHash<qint64, TranslationSegment> shown = translationOn ? translations : QHash<qint64, TranslationSegment>();
    // With translation off an empty table is searched, so hidden translations cannot match. The
    // segment id is read unchecked, which relies on matches in lines carrying one.
    for (const PageSearchMatch &match : pageSearchMatches(query, std::nullopt, segments, shown, std::nullopt))
        matches.append(*match.segmentID);
    return matches;
}

std::optional<qint64> liveJumpTarget(const QList<TranscriptSegment> &segments, double seconds)
{
    if (segments.isEmpty())
        return std::nullopt;
    for (auto it = segments.crbegin(); it != segments.crend(); ++it) {
        // Walking backwards makes the first hit the latest line. With starts 0, 4 and 9, a jump to
        // 8.6 reaches the line at 9, and one to 8.4 the line at 4. A line without a start counts
        // as 0.
        if (it->start.value_or(0.0) <= seconds + 0.5)
            return it->id;
    }
    return segments.first().id;
}

int steppedSearchIndex(int index, int count, int step)
{
    if (count <= 0)
        return index;
    // Adding count first keeps the dividend from going negative, as % keeps the sign in C++: index
    // 0 of 5 stepped by -1 gives 4.
    return (index + count + step) % count;
}

} // namespace pelko
