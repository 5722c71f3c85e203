#pragma once
// What the app sends the gateway for one summary request. The server writes the prompts itself from these
// fields, so the keys are a wire format: they keep their mixed case, and an absent optional is left out rather
// than sent as null.
#include "core/stored_json.h"

#include <QMetaType>
#include <QString>
#include <optional>

namespace pelko {

struct SummaryPromptRequest {
    // "full" (the whole transcript), "part" (one part of a long one) or "merge" (the parts' summaries).
    QString phase;
    QString language; // raw value of the output language
    bool hasTimestamps = false; // over the whole transcript, also for parts and the merge
    QString title;
    QString sourceDescription;
    QString transcript; // prompt lines of the whole transcript or of one part
    std::optional<QString> recordingDate;
    std::optional<QString> partInfo;
    std::optional<QString> partialSummaries;
    QString purpose; // "work" or "study"

    // What every phase shares; the phase makers below fill in the rest.
    struct Common {
        QString title;
        QString sourceDescription;
        std::optional<QString> recordingDate; // already a weekdayDateText
        QString language;
        bool hasTimestamps = false;
        QString purpose;
    };
    static SummaryPromptRequest full(const Common &common, const QString &transcript);
    // `number` is 1-based.
    static SummaryPromptRequest part(const Common &common, const QString &transcript, int number, int count);
    // Title, source and transcript stay empty: the model works from the partial summaries alone.
    static SummaryPromptRequest merge(const Common &common, const QString &partialSummaries);

    static QString partInfoText(int number, int count);

    JsonObject toJson() const;

    bool operator==(const SummaryPromptRequest &) const = default;
};

} // namespace pelko

Q_DECLARE_METATYPE(pelko::SummaryPromptRequest)
