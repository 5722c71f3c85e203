#pragma once
// One message of a conversation with the language model.
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <optional>

namespace pelko {

struct ChatMessage {
    QString role; // "system", "user" or "assistant"
    QString content;

    static ChatMessage system(const QString &content) { return {QStringLiteral("system"), content}; }
    static ChatMessage user(const QString &content) { return {QStringLiteral("user"), content}; }
    static ChatMessage assistant(const QString &content) { return {QStringLiteral("assistant"), content}; }

    // {"role", "content"}; both are required when read back.
    QJsonObject toJson() const;
    static std::optional<ChatMessage> fromJson(const QJsonObject &object);

    bool operator==(const ChatMessage &) const = default;
};

} // namespace pelko

Q_DECLARE_METATYPE(pelko::ChatMessage)
