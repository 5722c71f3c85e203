#pragma once
// The share-link calls on the maker's API: publish a recording's page, and withdraw one by its token. Refusals the
// share store tells apart get their own kinds; everything else is an account error.
#include "account/account_error.h"
#include "core/async_result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <expected>
#include <optional>

class QNetworkReply;

namespace pelko {

class ShareAPI
{
public:
    struct Failure {
        enum class Kind {
            tooLarge, // the server refused the content as too large
            tooMany,  // the account has reached the server's limit of shared links
            gone,     // a DELETE answered 404: the page no longer exists
            account,
        };
        Kind kind = Kind::account;
        AccountError error = AccountError::unexpected; // for `account`
        bool operator==(const Failure &) const = default;
    };
    using Reply = std::expected<QByteArray, Failure>;

    static constexpr int kTimeoutMs = 20'000;

    // A token names a page in a path the client builds itself ("/v1/shares/<token>"); one of any other form
    // ("../me", "a?b") could reach another call of the server, so it is never sent.
    static bool isValidToken(const QString &token);
    // The page path of a valid token, escaped as one path segment all the same; none for any other token.
    static std::optional<QString> sharePath(const QString &token);

    // One request to the API base with `path` appended; the reply body of a 2xx status. Main thread.
    static QCoro::Task<AsyncResult<QByteArray, Failure>> send(QByteArray method, QString path, std::optional<QJsonObject> body, QString token);

    // How a finished reply reads: its body on 2xx, else the failure its status and error body give.
    static Reply classify(const QByteArray &method, QNetworkReply &reply);
};

using ShareError = ShareAPI::Failure;

} // namespace pelko
