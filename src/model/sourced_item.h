#pragma once
#include "core/stored_json.h"
#include "model/summary_decode_error.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <expected>

namespace pelko {

// A text of a summary (a decision) with the transcript lines (segment ids) it cites.
struct SourcedItem {
    QString text;
    QList<qint64> sources;

    QString id() const { return text; }

    JsonObject toJson() const;
    static std::expected<SourcedItem, SummaryDecodeError> fromJson(const QJsonValue &value);

    bool operator==(const SourcedItem &) const = default;
};

size_t qHash(const SourcedItem &item, size_t seed = 0);

} // namespace pelko
