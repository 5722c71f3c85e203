/*
 * Drives a LiveFeed with canned JSON: setUp() installs the routes, start() scripts the first reply
 * and runs the clock while its segments appear, and deliver() answers the poll that follows. The
 * events route takes from script first and falls back to the shared idle reply. Each reply carries
 * session as it stands when events() is called, so a test can change it between deliveries.
 */
#pragma once
// A live feed against the fake server's events route on the manual clock, for the live views' tests: the test
// hands out one events reply at a time, every other request is held like an idle long poll.
#include "live/feed/live_feed.h"
#include "live/live_relay_fixture.h"
#include "live/watcher/live_watcher.h"

#include <QJsonArray>
#include <QJsonObject>
#include <chrono>
#include <memory>

namespace pelko::test {

class LiveFeedHarness
{
public:
    LiveRelayFixture f;
    std::unique_ptr<LiveWatcher> watcher;
    QList<FakeResponse> script;
    std::shared_ptr<HeldReply> idle;
    std::shared_ptr<HeldReply> watcherPoll;
    QJsonObject session;

    static QJsonObject segment(const QString &id, std::optional<double> startMs, const QString &text, bool final,
                               const std::optional<QString> &translation = std::nullopt)
    {
        QJsonObject json{{QStringLiteral("id"), id}, {QStringLiteral("text"), text}, {QStringLiteral("final"), final}};
        // A missing start time or translation leaves its key out altogether; it is not sent as
        // null.
        if (startMs)
            json.insert(QStringLiteral("start_ms"), *startMs);
        if (translation)
            json.insert(QStringLiteral("translation"), *translation);
        return json;
    }

    void setUp(const QString &sessionID = QStringLiteral("S1"))
    {
        f.setUp();
        watcher = std::make_unique<LiveWatcher>(*f.relay);
        watcher->setForeground(false);
        script.clear();
        idle = HeldReply::make();
        watcherPoll = HeldReply::make();
        f.held = {idle, watcherPoll};
        session = LiveRelayFixture::session(sessionID);
        session.insert(QStringLiteral("status"), QStringLiteral("recording"));
        session.insert(QStringLiteral("elapsed_ms"), 5000.0);
        f.server->routePrefix("GET", QStringLiteral("/v1/live/sessions/"), [this](const RecordedRequest &request) {
            if (request.path.endsWith(QStringLiteral("/events")))
                return script.isEmpty() ? FakeResponse::heldBy(idle) : script.takeFirst();
            // Only the events path is served under this prefix; other session requests get an
            // error.
            return FakeResponse::json(500, QJsonObject());
        });
        f.server->route("GET", QStringLiteral("/v1/live/active"),
                        [this](const RecordedRequest &) { return FakeResponse::heldBy(watcherPoll); });
    }
    void tearDown()
    {
        // The feed is null when a test never called start(). It is destroyed before the watcher it
        // points to, and the fixture goes last because the watcher was built on its relay.
        if (feed)
            feed->stop();
        f.settle();
        feed.reset();
        watcher.reset();
        f.tearDown();
    }

    QJsonObject events(const QJsonArray &segments, qint64 next) const
    {
        return QJsonObject{{QStringLiteral("session"), session}, {QStringLiteral("segments"), segments},
                           {QStringLiteral("next"), next}};
    }
    // Dereferences the parsed result unchecked, so session must stay valid JSON for a LiveSession.
    LiveSession liveSession() const { return *LiveSession::fromJson(session); }

    // Starts a feed whose first reply carries `segments`, and reveals them all.
    void start(const QJsonArray &segments)
    {
        script = {FakeResponse::json(200, events(segments, segments.size()))};
        feed = std::make_unique<LiveFeed>(liveSession(), watcher.get());
        feed->start();
        f.settle();
        // One 28 ms step per segment and one to spare: three segments run the clock for 112 ms.
        f.run(std::chrono::milliseconds(28 * (segments.size() + 1)), std::chrono::milliseconds(28));
    }
    // Answers the waiting long poll with `segments`.
    void deliver(const QJsonArray &segments)
    {
        ++m_next;
        // Positions start at 1001 and rise with each delivery, well clear of the small one sent by
        // start().
        idle->release(FakeResponse::json(200, events(segments, 1000 + m_next)));
        f.settle();
    }

    std::unique_ptr<LiveFeed> feed;

private:
    qint64 m_next = 0;
};

} // namespace pelko::test
