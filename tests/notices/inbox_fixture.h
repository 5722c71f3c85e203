#pragma once
// What the inbox tests share on top of the account store fixture: a signed-in account, an inbox store of its own
// whose toasts go to a toast centre of its own, and messages and replies as the server writes them.
#include "account/account_store_fixture.h"
#include "core/snackbar_center.h"
#include "notices/inbox_store.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <memory>

namespace pelko::test {

// A message as the server writes it; `extra` keys go on top (a null value removes the key).
inline QJsonObject inboxMessageJson(qint64 id, bool read,
                                    const QString &createdAt = QStringLiteral("2025-03-01T08:30:00Z"),
                                    const QJsonObject &extra = {})
{
    QJsonObject message{{QStringLiteral("id"), id},
                        {QStringLiteral("kind"), QStringLiteral("notice")},
                        {QStringLiteral("title"), QStringLiteral("Title %1").arg(id)},
                        {QStringLiteral("body"), QStringLiteral("Body %1").arg(id)},
                        {QStringLiteral("read"), read},
                        {QStringLiteral("created_at"), createdAt}};
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        if (it.value().isNull())
            message.remove(it.key());
        else
            message.insert(it.key(), it.value());
    }
    return message;
}

inline QJsonObject inboxPageJson(const QList<QJsonObject> &messages)
{
    QJsonArray items;
    int unread = 0;
    for (const QJsonObject &message : messages) {
        items.append(message);
        unread += message.value(QStringLiteral("read")).toBool() ? 0 : 1;
    }
    return QJsonObject{{QStringLiteral("items"), items}, {QStringLiteral("unread"), unread}};
}

struct InboxFixture : AccountStoreFixture {
    std::unique_ptr<SnackbarCenter> toasts;
    std::unique_ptr<InboxStore> inbox;

    void setUp()
    {
        AccountStoreFixture::setUp();
        toasts = std::make_unique<SnackbarCenter>();
        inbox = std::make_unique<InboxStore>(InboxAPI(server->baseUrl().toString()), *toasts);
        signIn();
    }
    void tearDown()
    {
        inbox.reset();
        toasts.reset();
        AccountStoreFixture::tearDown();
    }

    void serveList(const QList<QJsonObject> &messages)
    {
        server->route("GET", QStringLiteral("/v1/notifications"), FakeResponse::json(200, inboxPageJson(messages)));
    }
    void serveCount(int unread)
    {
        server->route("GET", QStringLiteral("/v1/notifications/unread-count"),
                      FakeResponse::json(200, QJsonObject{{QStringLiteral("unread"), unread}}));
    }
    // The list the inbox view shows, loaded from `messages`.
    void loadList(const QList<QJsonObject> &messages)
    {
        serveList(messages);
        await(inbox->load());
    }

    QList<qint64> shownIDs() const
    {
        QList<qint64> ids;
        for (const InboxMessage &message : inbox->items())
            ids.append(message.id);
        return ids;
    }
    // The ids of every POST to `path`, in the order sent, each request's ids sorted.
    QList<QList<qint64>> postedIDs(const QString &path) const
    {
        QList<QList<qint64>> posts;
        for (const RecordedRequest &request : server->requests("POST", path)) {
            QList<qint64> ids;
            for (const QJsonValue &id : request.json().toObject().value(QStringLiteral("ids")).toArray())
                ids.append(id.toInteger());
            std::sort(ids.begin(), ids.end());
            posts.append(ids);
        }
        return posts;
    }
};

} // namespace pelko::test
