#pragma once
#include "model/key_point.h"

#include <QList>
#include <QStringList>

namespace pelko {

// One topic of a summary, in the order of the recording, with the transcript lines (segment ids) it draws on.
struct TopicSection {
    QString title;
    QList<KeyPoint> keyPoints;
    QStringList explanations;
    QStringList examples;
    QStringList data;
    QStringList viewpoints;
    QList<qint64> sources;

    // The title followed by the first source, or by -1 without sources: "Memory3", "Memory-1". Not unique.
    QString id() const;
    // The supporting texts (explanations, examples, data, viewpoints in that order), trimmed, each once, leaving
    // out empty texts and texts equal to a key point's. The key points themselves are not part of it.
    QStringList allPoints() const;

    JsonObject toJson() const;
    static std::expected<TopicSection, SummaryDecodeError> fromJson(const QJsonValue &value);

    bool operator==(const TopicSection &) const = default;
};

size_t qHash(const TopicSection &section, size_t seed = 0);

} // namespace pelko
