#pragma once
#include "model/action_item.h"
#include "model/basic_info.h"
#include "model/glossary_term.h"
#include "model/sourced_item.h"
#include "model/timeline_entry.h"
#include "model/topic_section.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMetaType>
#include <QStringList>

namespace pelko {

// The AI summary of one recording. It is read leniently from whatever the language model answers (fromJson),
// stored on the project as the JSON of toJson, and that same JSON goes back to the model when the parts of a long
// recording are merged, so its keys and their order stay as they are.
struct MeetingSummary {
    BasicInfo basicInfo;
    QString overview;
    QList<TopicSection> sections;
    QList<TimelineEntry> timeline;
    QString conclusion;
    QList<GlossaryTerm> terms;
    QList<SourcedItem> decisions;
    QList<ActionItem> actionItems;
    QStringList uncertainties;
    QString cardSummary;
    // Set by whoever produced the summary; carried, stored and compared, with no behaviour of its own.
    std::optional<bool> eventsChecked;

    JsonObject toJson() const;
    // The stored blob; nothing when a time cannot be written as JSON (NaN, infinity).
    std::optional<QByteArray> encoded() const;

    // Every JSON object gives a summary, whatever it holds; anything else fails.
    static std::expected<MeetingSummary, SummaryDecodeError> fromJson(const QJsonValue &value);
    // The same from JSON text; text that does not parse fails too.
    static std::expected<MeetingSummary, SummaryDecodeError> decode(QByteArrayView json);

    bool operator==(const MeetingSummary &) const = default;
};

size_t qHash(const MeetingSummary &summary, size_t seed = 0);

} // namespace pelko

Q_DECLARE_METATYPE(pelko::MeetingSummary)
