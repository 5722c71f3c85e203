#pragma once
#include "core/stored_json.h"
#include "model/summary_decode_error.h"

#include <QJsonValue>
#include <QStringList>
#include <expected>

namespace pelko {

// What a recording is about, as the summary states it.
struct BasicInfo {
    QString topic;
    QString meetingType; // the kind of meeting or lecture, in the model's words
    QStringList domains;
    QStringList coreIssues;

    JsonObject toJson() const;
    static std::expected<BasicInfo, SummaryDecodeError> fromJson(const QJsonValue &value);

    bool operator==(const BasicInfo &) const = default;
};

size_t qHash(const BasicInfo &info, size_t seed = 0);

} // namespace pelko
