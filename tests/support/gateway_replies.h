#pragma once
// Chat-completions replies of the gateway as the fake server sends them, and the messages of recorded requests.
#include "support/fake_server.h"

#include <QJsonArray>
#include <QJsonDocument>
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

// The gateway's answers to the requests the program sends on its own, without the user asking: the folder a finished
// recording may go in and the dated items an events page scan looks for (answered as the model answers a recording
// with nothing to file and nothing to remind of), and the home page's reminder line about the coming events. Any
// other chat request stays unrouted (404), so a request nobody expected still shows in the log.
inline FakeResponse unpromptedGatewayReply(const RecordedRequest &request)
{
    const QString system = messageContent(request, QStringLiteral("system"));
    const auto answer = [](const QJsonObject &reply) {
        return chatReply(QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
    };
    if (system.contains(QStringLiteral("You file a recording into ONE")))
        return answer({{QStringLiteral("category"), QJsonValue::Null},
                       {QStringLiteral("confidence"), 0.0},
                       {QStringLiteral("newFolder"), QJsonValue::Null}});
    if (system.contains(QStringLiteral("Check one filing decision strictly")))
        return answer({{QStringLiteral("fits"), false}, {QStringLiteral("confidence"), 0.0}});
    if (system.contains(QStringLiteral("You find the few things a student must be reminded about")))
        return answer({{QStringLiteral("events"), QJsonArray{}}});
    if (system.contains(QStringLiteral("You write ONE short, friendly reminder line"))) {
        // The line names the most urgent item, the first of the list the request sends.
        const QJsonObject item = QJsonDocument::fromJson(messageContent(request, QStringLiteral("user")).toUtf8())
                                     .object()
                                     .value(QStringLiteral("items"))
                                     .toArray()
                                     .at(0)
                                     .toObject();
        const QString title = item.value(QStringLiteral("title")).toString();
        const QString line = system.contains(QStringLiteral("Write in English"))
                                 ? title + QStringLiteral(" is due on ") + item.value(QStringLiteral("weekday")).toString()
                                 : QStringLiteral("「%1」%2 截止").arg(title, item.value(QStringLiteral("due")).toString());
        return answer({{QStringLiteral("line"), line},
                       {QStringLiteral("ids"), QJsonArray{item.value(QStringLiteral("id"))}}});
    }
    return FakeResponse::json(404, QJsonObject{{QStringLiteral("error"), QStringLiteral("not_found")}});
}

inline void routeUnpromptedGatewayReplies(FakeServer &server)
{
    server.route("POST", QStringLiteral("/v1/chat/completions"), FakeServer::Handler(&unpromptedGatewayReply));
}

} // namespace pelko::test
