#pragma once
// Reading the body of an account reply: any JSON value at the top (a status may be a bare null), and a record read
// from it with the account records' reader, where anything unreadable is `unexpected`.
#include "account/account_error.h"
#include "account/account_json_reader.h"
#include "core/async_result.h"

#include <QByteArray>
#include <QJsonValue>
#include <optional>

namespace pelko {

// The JSON value of `body`, or nothing when it is not one JSON value (an HTML page, truncated JSON, nothing).
std::optional<QJsonValue> replyJson(const QByteArray &body);

// `read` (a function of (QJsonObject, AccountDateRule) → AccountDecoding<T>) applied to `json`, which has to be an
// object, with the reply date rule.
template<typename T, typename Read>
AccountDecoding<T> readReplyObject(const QJsonValue &json, Read read)
{
    if (!json.isObject())
        return std::unexpected(QStringLiteral("not an object"));
    return read(json.toObject(), AccountDateRule::reply);
}

// `reply`'s error, or the record `read` (a function of (QJsonValue) → AccountDecoding<T>) makes of its body.
template<typename T, typename Read>
AsyncResult<T, AccountError> decodeReply(const AsyncResult<QByteArray, AccountError> &reply, Read read)
{
    if (!reply.value)
        return {std::unexpected(reply.value.error())};
    const std::optional<QJsonValue> json = replyJson(*reply.value);
    if (!json)
        return {std::unexpected(AccountError(AccountError::unexpected))};
    AccountDecoding<T> record = read(*json);
    if (!record)
        return {std::unexpected(AccountError(AccountError::unexpected))};
    return {std::move(*record)};
}

} // namespace pelko
