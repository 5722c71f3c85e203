#pragma once
// A small stateful sync service of the maker's server on the fake server: items with revisions, the change feed
// after a cursor in pages, the index, fetch with missing references, put (with conflicts the test asks for), and
// failures scripted per route and call number or per session. Every reply carries a "Date" header of the service's
// clock.
#include "core/date.h"
#include "support/fake_server.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace pelko::test {

class FakeSyncService
{
public:
    struct Stored {
        QString kind;
        QString id;
        qint64 rev = 0;
        std::optional<Date> modifiedAt;
        bool deleted = false;
        std::optional<QJsonValue> data;
        bool summary = false;
    };
    enum class Route { index, changes, fetch, put };

    explicit FakeSyncService(FakeServer &server);

    // Stores the item under a new revision, as an upload would; returns the revision.
    qint64 store(const QString &kind, const QString &id, const std::optional<QJsonValue> &data,
                 std::optional<Date> modifiedAt = std::nullopt, bool deleted = false, bool summary = false);
    std::optional<Stored> item(const QString &kind, const QString &id) const;
    // The body of the route's `call`-th request (1 for the first) is answered with `response` instead.
    void failAt(Route route, int call, FakeResponse response);
    // Every upload of the key is refused with a conflict carrying the stored copy; `times` is how many.
    void conflictOn(const QString &key, int times = 1);
    // Ids the fetch leaves out of both items and missing, as a server that lost track of them.
    QSet<QString> unanswered;
    // Ids the fetch reports missing even when stored.
    QSet<QString> reportMissing;
    // Items per changes page; the `total` the pages carry (none leaves it out).
    qsizetype pageSize = 100;
    std::optional<qint64> pageTotal;
    // The service's clock for the "Date" header; none sends no header.
    std::optional<Date> serverDate;
    // As the maker's server does: an upload is stored modified at the time it arrived (the process clock), not at
    // the time the client sent.
    bool stampsUploads = false;
    // Session tokens whose every request to the service is answered 500, as a server failing for those sessions
    // alone.
    QSet<QString> failingSessions;

    int calls(Route route) const { return m_calls.value(route); }
    qint64 revision() const { return m_rev; }
    static QJsonObject itemJson(const Stored &item);

private:
    FakeResponse dated(FakeResponse response) const;
    std::optional<FakeResponse> scripted(Route route, const RecordedRequest &request);
    FakeResponse index(const RecordedRequest &request);
    FakeResponse changes(const RecordedRequest &request);
    FakeResponse fetch(const RecordedRequest &request);
    FakeResponse put(const RecordedRequest &request);

    QMap<QString, Stored> m_items;
    qint64 m_rev = 0;
    QHash<Route, int> m_calls;
    QHash<Route, QMap<int, FakeResponse>> m_failures;
    QHash<QString, int> m_conflicts;
    // The server's routes outlive the service when it goes first (a test's local beside a window whose teardown
    // still lets a request in): they answer as an unknown route then, instead of reaching a service that is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace pelko::test
