/*
 * Plays the sync server on top of a FakeServer: items live in memory under "kind/id", each with a
 * revision from one rising counter. The four routes first call scripted(), which counts the call
 * and may answer with a failure, and only then read or change the items. Uploads go through the
 * same store() that tests can call directly, so both show up in changes() alike. The routes'
 * replies pass through dated(), which adds a Date header when a test has set a server time.
 */
#include "support/fake_sync_service.h"

#include "core/clock.h"
#include "sync/sync_payload_coder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QTimeZone>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko::test {

FakeSyncService::FakeSyncService(FakeServer &server)
{
    using Answer = FakeResponse (FakeSyncService::*)(const RecordedRequest &);
    // The server keeps these handlers after this object is gone, and they hold a plain this. The
    // weak pointer tells them when m_alive has expired, and they then answer 404 as for an unknown
    // route.
    const auto whileHere = [this, alive = std::weak_ptr<bool>(m_alive)](Answer answer) {
        return [this, alive, answer](const RecordedRequest &request) {
            if (alive.expired())
                return FakeResponse::json(404, QJsonObject{{u"error"_s, u"not_found"_s}});
            return (this->*answer)(request);
        };
    };
    server.route("GET", u"/v1/sync/index"_s, whileHere(&FakeSyncService::index));
    server.route("GET", u"/v1/sync/changes"_s, whileHere(&FakeSyncService::changes));
    server.route("POST", u"/v1/sync/fetch"_s, whileHere(&FakeSyncService::fetch));
    server.routePrefix("PUT", u"/v1/sync/items/"_s, whileHere(&FakeSyncService::put));
}

qint64 FakeSyncService::store(const QString &kind, const QString &id, const std::optional<QJsonValue> &data,
                              std::optional<Date> modifiedAt, bool deleted, bool summary)
{
    // The whole entry is replaced and takes a new highest revision, so a client that had already
    // seen the item gets it again from changes(). A deleted item stays as a marker without data.
    Stored &item = m_items[kind + u'/' + id];
    item = Stored{kind, id, ++m_rev, modifiedAt, deleted, deleted ? std::nullopt : data, summary};
    return item.rev;
}

std::optional<FakeSyncService::Stored> FakeSyncService::item(const QString &kind, const QString &id) const
{
    const auto found = m_items.constFind(kind + u'/' + id);
    return found == m_items.cend() ? std::nullopt : std::optional(*found);
}

void FakeSyncService::failAt(Route route, int call, FakeResponse response)
{
    m_failures[route].insert(call, std::move(response));
}

void FakeSyncService::conflictOn(const QString &key, int times)
{
    m_conflicts.insert(key, times);
}

QJsonObject FakeSyncService::itemJson(const Stored &item)
{
    QJsonObject json{{u"kind"_s, item.kind}, {u"id"_s, item.id}, {u"rev"_s, item.rev}, {u"deleted"_s, item.deleted}};
    if (item.modifiedAt)
        json.insert(u"modified_at"_s, syncPayloadDateText(*item.modifiedAt));
    if (item.data)
        json.insert(u"data"_s, *item.data);
    return json;
}

FakeResponse FakeSyncService::dated(FakeResponse response) const
{
    if (!serverDate)
        return response;
    // Fixed English names and UTC, as an HTTP date needs: 0 seconds gives "Thu, 01 Jan 1970
    // 00:00:00 GMT".
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(serverDate->timeIntervalSince1970() * 1000.0),
                                                        QTimeZone::utc());
    const QString text = QLocale::c().toString(at, u"ddd, dd MMM yyyy HH:mm:ss"_s) + u" GMT"_s;
    return response.withHeader("Date", text.toLatin1());
}

std::optional<FakeResponse> FakeSyncService::scripted(Route route, const RecordedRequest &request)
{
    // Counted before the outcome is decided, so a call refused for its session also uses up a
    // number that failAt() refers to.
    const int call = ++m_calls[route];
    const QByteArray authorization = request.header("authorization");
    if (authorization.startsWith("Bearer ") && failingSessions.contains(QString::fromUtf8(authorization.mid(7))))
        return dated(FakeResponse::json(500, QJsonObject{{u"error"_s, u"internal"_s}}));
    const auto found = m_failures.value(route).constFind(call);
    if (found == m_failures.value(route).cend())
        return std::nullopt;
    return dated(*found);
}

FakeResponse FakeSyncService::index(const RecordedRequest &request)
{
    if (std::optional<FakeResponse> failure = scripted(Route::index, request))
        return *failure;
    QJsonArray rows;
    for (const Stored &item : std::as_const(m_items)) {
        QJsonObject row{{u"kind"_s, item.kind}, {u"id"_s, item.id}, {u"deleted"_s, item.deleted},
                        {u"summary"_s, item.summary}};
        if (item.modifiedAt)
            row.insert(u"modified_at"_s, syncPayloadDateText(*item.modifiedAt));
        rows.append(row);
    }
    return dated(FakeResponse::json(200, QJsonObject{{u"items"_s, rows}}));
}

FakeResponse FakeSyncService::changes(const RecordedRequest &request)
{
    if (std::optional<FakeResponse> failure = scripted(Route::changes, request))
        return *failure;
    const qint64 since = request.query.queryItemValue(u"since"_s).toLongLong();
    QList<Stored> after;
    for (const Stored &item : std::as_const(m_items)) {
        if (item.rev > since)
            after.append(item);
    }
    // Ordered by revision because next is the last one sent and the client resumes after it. With
    // pageSize 2 and revisions 3, 5 and 8, since 0 gives 3 and 5, next 5 and more true; since 5
    // then gives 8, next 8 and more false. An empty page hands since back unchanged.
    std::sort(after.begin(), after.end(), [](const Stored &a, const Stored &b) { return a.rev < b.rev; });
    QJsonArray items;
    qint64 next = since;
    for (const Stored &item : after.mid(0, pageSize)) {
        items.append(itemJson(item));
        next = item.rev;
    }
    QJsonObject page{{u"items"_s, items}, {u"next"_s, next}, {u"more"_s, after.size() > pageSize}};
    if (pageTotal)
        page.insert(u"total"_s, *pageTotal);
    return dated(FakeResponse::json(200, page));
}

FakeResponse FakeSyncService::fetch(const RecordedRequest &request)
{
    if (std::optional<FakeResponse> failure = scripted(Route::fetch, request))
        return *failure;
    QJsonArray items;
    QJsonArray missing;
    for (const QJsonValue &ref : request.json().toObject().value(u"items"_s).toArray()) {
        const QString kind = ref.toObject().value(u"kind"_s).toString();
        const QString id = ref.toObject().value(u"id"_s).toString();
        // Left out of both lists, so the client gets no word about this item. An id in
        // reportMissing is listed as missing even when it is stored.
        if (unanswered.contains(id))
            continue;
        const std::optional<Stored> found = item(kind, id);
        if (found && !reportMissing.contains(id))
            items.append(itemJson(*found));
        else
            missing.append(QJsonObject{{u"kind"_s, kind}, {u"id"_s, id}});
    }
    return dated(FakeResponse::json(200, QJsonObject{{u"items"_s, items}, {u"missing"_s, missing}}));
}

FakeResponse FakeSyncService::put(const RecordedRequest &request)
{
    if (std::optional<FakeResponse> failure = scripted(Route::put, request))
        return *failure;
    const QString rest = request.path.mid(QStringLiteral("/v1/sync/items/").size());
    // The first slash divides, so an id may hold slashes: "note/a/b" is kind "note" and id "a/b".
    const qsizetype cut = rest.indexOf(u'/');
    const QString kind = rest.left(cut);
    const QString id = rest.mid(cut + 1);
    const QString key = kind + u'/' + id;
    // A scripted conflict stores nothing and uses up one count. The body carries the current item,
    // or is an empty object when none is stored.
    if (int &left = m_conflicts[key]; left > 0) {
        --left;
        const std::optional<Stored> current = item(kind, id);
        QJsonObject body;
        if (current)
            body.insert(u"item"_s, itemJson(*current));
        return dated(FakeResponse::json(409, body));
    }
    m_conflicts.remove(key);
    const QJsonObject body = request.json().toObject();
    const std::optional<Date> modified =
        stampsUploads ? std::optional(Clock::shared().now()) : readSyncPayloadDate(body.value(u"modified_at"_s));
    const QJsonValue data = body.value(u"data"_s);
    // store() overwrites the whole entry, so the summary mark has to be read from the old item
    // first or an upload would clear it.
    const bool keepSummary = item(kind, id).has_value() && item(kind, id)->summary;
    const qint64 rev = store(kind, id, data.isUndefined() || data.isNull() ? std::nullopt : std::optional(data),
                             modified, body.value(u"deleted"_s).toBool(), keepSummary);
    return dated(FakeResponse::json(200, QJsonObject{{u"rev"_s, rev}}));
}

} // namespace pelko::test
