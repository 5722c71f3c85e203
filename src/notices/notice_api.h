#pragma once
// What the server's notices share: the anonymous GET of the maker's API that every notice request uses, the
// cleaning of the texts read from a reply, and the opening of a notice's link. Main thread only.
#include "core/clock.h"
#include "core/deep_link_kind.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <utility>

namespace pelko {

class NoticeAPI
{
public:
    using QueryItem = std::pair<QString, QString>;
    static constexpr Milliseconds kTimeout{15'000};

    // GET `path` (absolute, under the API base) with `query` in the given order: no session token, no language
    // header, only "Accept", "X-Pelko-Platform" and "X-Pelko-Device-Model". The top-level object of a 200 answer;
    // nothing for anything else (a refused base URL, a transport failure or time-out, another status, a redirect, a
    // body that is no JSON object). Never retries.
    static QCoro::Task<std::optional<QJsonObject>> getJSON(QString path, QList<QueryItem> query);
    // The address getJSON asks: the path appended to the API base, then the query written out here, every name and
    // value percent-encoded but for the unreserved characters, so no value can add an item of its own.
    static std::optional<QUrl> requestURL(const QString &path, const QList<QueryItem> &query);
};

// A text field of a reply: white space and line breaks trimmed from both ends, then at most `limit` user-perceived
// characters. Any value that is not text (absent, null, a number, ...) is empty.
QString cleanText(const QJsonValue &value, qsizetype limit);

// The id of a promotion or a notice: a number in its decimal text (a whole number without ".0"), a string as it is,
// anything else empty.
QString noticeID(const QJsonValue &value);

// Opens a link of a notice: one of Pelko's own scheme (any letter case) goes to the deep-link opener as its kind,
// an unknown kind as the library page; any other link goes to the desktop's handler.
void openPopupLink(const QUrl &url);
// The app shell hands in how a deep link is opened (it owns navigation); until then deep links are dropped.
void setPopupDeepLinkOpener(std::function<void(DeepLinkKind)> opener);

} // namespace pelko
