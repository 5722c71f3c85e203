#pragma once
// Chat-completions replies of the gateway as the fake server sends them, and the messages of recorded requests.
#include "support/fake_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace pelko::test {

inline FakeResponse chatReply(const QString &content, qint64 promptTokens = 0, qint64 completionTokens = 0)
{
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")},
                              {QStringLiteral("content"), content}};
    return FakeResponse::json(
        200, QJsonObject{{QStringLiteral("choices"),
                          QJsonArray{QJsonObject{{QStringLiteral("message"), message},
                                                 {QStringLiteral("finish_reason"), QStringLiteral("stop")}}}},
                         {QStringLiteral("usage"),
                          QJsonObject{{QStringLiteral("prompt_tokens"), promptTokens},
                                      {QStringLiteral("completion_tokens"), completionTokens}}}});
}

// The content of the request's message with `role` ("system" or "user"); the gateway client puts its identity
// text first, so the last message of that role is the caller's.
inline QString messageContent(const RecordedRequest &request, const QString &role)
{
    QString content;
    for (const QJsonValue &message : request.json().toObject().value(QStringLiteral("messages")).toArray()) {
        if (message.toObject().value(QStringLiteral("role")).toString() == role)
            content = message.toObject().value(QStringLiteral("content")).toString();
    }
    return content;
}

} // namespace pelko::test
