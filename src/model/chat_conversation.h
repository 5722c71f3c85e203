#pragma once
// One chat thread about a recording. A project keeps its conversations as one list (the chat blob).
#include "core/date.h"
#include "core/stored_json.h"
#include "model/chat_turn.h"

#include <QJsonValue>
#include <QList>
#include <QUuid>
#include <optional>

namespace pelko {

struct ChatConversation {
    QUuid id = QUuid::createUuid();
    Date createdAt = Date::now();
    // In the order written.
    QList<ChatTurn> turns;

    bool operator==(const ChatConversation &) const = default;

    // Dates as stored unless another coding is given (the library export writes internet dates).
    JsonObject toJson(JsonDateCoding dates = kStoredDateCoding) const;
    // Nothing when a key is missing or of the wrong type, or when any turn does not read.
    static std::optional<ChatConversation> fromJson(const QJsonValue &value);
};

size_t qHash(const ChatConversation &conversation, size_t seed = 0);

} // namespace pelko
