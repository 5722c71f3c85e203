#pragma once
// One message of a chat about a recording: the user's question or the assistant's answer.
#include "core/date.h"
#include "core/stored_json.h"
#include "model/raw_enum.h"

#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <optional>

namespace pelko {

enum class ChatRoleCase : quint8 { user, assistant };

struct ChatTurn {
    class Role : public RawEnum<Role, ChatRoleCase, 2>
    {
    public:
        using enum ChatRoleCase;
        using RawEnum::RawEnum;
        static constexpr std::array<std::u16string_view, 2> kRawValues{u"user", u"assistant"};
    };

    QUuid id = QUuid::createUuid();
    Role role = Role::user;
    // The question, or the answer in Markdown; empty on a failed answer.
    QString content;
    Date createdAt = Date::now();
    // Why an answer failed, shown in its place.
    std::optional<QString> error;
    // Seconds: how far along the recording the transcript reached that the answer was given from.
    std::optional<double> transcriptEnd;
    // The passage the user quoted with the question.
    std::optional<QString> quote;
    // Seconds: where the quoted passage starts, when it came from the transcript.
    std::optional<double> quoteStart;
    // The user's rating of an answer: "up" or "down".
    std::optional<QString> rating;

    bool operator==(const ChatTurn &) const = default;

    // Absent optionals are left out.
    // Dates as stored unless another coding is given (the library export writes internet dates).
    JsonObject toJson(JsonDateCoding dates = kStoredDateCoding) const;
    // Nothing when "id", "role", "content" or "createdAt" is missing, the id is no UUID, the role is unknown or
    // any key holds the wrong JSON type.
    static std::optional<ChatTurn> fromJson(const QJsonValue &value);
};

size_t qHash(const ChatTurn &turn, size_t seed = 0);

} // namespace pelko
