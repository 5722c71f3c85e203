#include "account/account_reply.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace pelko {

std::optional<QJsonValue> replyJson(const QByteArray &body)
{
    // Wrapped in a list, so a bare value at the top reads as well as an object does.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson("[" + body + "]", &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

} // namespace pelko
