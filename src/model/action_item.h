#pragma once
#include "core/date.h"
#include "core/stored_json.h"
#include "model/summary_decode_error.h"

#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <expected>
#include <optional>

namespace pelko {

// A task, deadline or dated item of a summary. The events extraction reads these, and its de-duplication marks
// an item that repeats an existing event through `sameAs`.
struct ActionItem {
    QString task;
    std::optional<QString> owner;
    std::optional<QString> deadline; // free text, in the model's words
    QList<qint64> sources;
    bool important = false;
    std::optional<QString> dueDate; // "yyyy-MM-dd"
    std::optional<QString> location;
    std::optional<QString> notes;
    std::optional<QString> sameAs; // identifier of an existing event, kept exactly as written

    QString id() const { return task; }
    // The start (local midnight, or the first instant of the day where midnight is skipped) of the day that
    // `dueDate` names in the current time zone; absent without a due date or for a text that names no real day.
    std::optional<Date> dueDay() const;

    JsonObject toJson() const;
    static std::expected<ActionItem, SummaryDecodeError> fromJson(const QJsonValue &value);

    bool operator==(const ActionItem &) const = default;
};

size_t qHash(const ActionItem &item, size_t seed = 0);

} // namespace pelko

Q_DECLARE_METATYPE(pelko::ActionItem)
