// The live feed against the fake server's events and active routes on the manual clock: the requests it sends,
// the paging and the line-by-line reveal, the failure back-off and the replies that end the session, the clock's
// re-synchronisation, the course change and its rollback; and how a reply's segments are placed.
#include "live/feed/live_feed.h"
#include "live/feed/live_session_category.h"
#include "live/notes/live_notes_model.h"
#include "live/notes/notes_edit_state.h"
#include "live/watcher/live_watcher.h"
#include "live/live_relay_fixture.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QSet>
#include <QSignalSpy>
#include <algorithm>
#include <limits>
#include <utility>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace tst_live_feed_detail {

const QString kEvents = u"/v1/live/sessions/S1/events"_s;
const QString kActive = u"/v1/live/active"_s;

QJsonObject segment(const QString &id, std::optional<double> startMs, const QString &text)
{
    QJsonObject json{{u"id"_s, id}, {u"text"_s, text}, {u"final"_s, id != u"live"_s}};
    if (startMs)
        json.insert(u"start_ms"_s, *startMs);
    return json;
}

QJsonArray numbered(int from, int count)
{
    QJsonArray segments;
    for (int i = from; i < from + count; ++i)
        segments.append(segment(u"s%1"_s.arg(i), i * 1000.0, u"line %1"_s.arg(i)));
    return segments;
}

QJsonObject events(const QJsonArray &segments, qint64 next, bool more = false,
                   const QString &status = u"recording"_s)
{
    QJsonObject session = LiveRelayFixture::session(u"S1"_s);
    session.insert(u"status"_s, status);
    session.insert(u"elapsed_ms"_s, 5000.0);
    QJsonObject json{{u"session"_s, session}, {u"segments"_s, segments}, {u"next"_s, next}};
    if (more)
        json.insert(u"more"_s, true);
    return json;
}

LiveSession session(const QString &id = u"S1"_s, const QString &status = u"recording"_s)
{
    QJsonObject json = LiveRelayFixture::session(id);
    json.insert(u"status"_s, status);
    return *LiveSession::fromJson(json);
}

LiveEvents decoded(const QJsonObject &json)
{
    return *LiveEvents::fromJson(json);
}

QStringList ids(const LiveFeed &feed)
{
    QStringList result;
    for (const LiveSegment &segment : feed.segments())
        result << segment.id;
    return result;
}

// Where segments land, written the plain way: each new one after the last held one that starts no later (a held
// one without a start counts as 0, a new one without a start goes last), a known id replaced where it stands.
QStringList placedPlainly(const QList<QList<LiveSegment>> &pages)
{
    QList<LiveSegment> held;
    QSet<QString> ids;
    for (const QList<LiveSegment> &page : pages) {
        for (const LiveSegment &segment : page) {
            if (ids.contains(segment.id)) {
                *std::ranges::find(held, segment.id, &LiveSegment::id) = segment;
                continue;
            }
            ids.insert(segment.id);
            const double key = segment.startMs.value_or(std::numeric_limits<double>::max());
            qsizetype at = held.size();
            while (at > 0 && std::as_const(held)[at - 1].startMs.value_or(0.0) > key)
                --at;
            held.insert(at, segment);
        }
    }
    QStringList result;
    for (const LiveSegment &segment : held)
        result << segment.id + u'=' + segment.text;
    return result;
}

LiveSegment caption(const QString &id, std::optional<double> startMs, const QString &text)
{
    return LiveSegment{.id = id, .startMs = startMs, .text = text};
}

// Pages of captions in the orders that matter: each page one caption earlier than all before (as a stand-in server
// sent them), one page of them, in time order, and a seeded mix of ties, missing and negative starts and changes
// to held captions, some of which move their start.
QList<QList<LiveSegment>> captionPages(const QString &order, int count)
{
    QList<QList<LiveSegment>> pages;
    if (order == u"backwards pages"_s) {
        for (int i = 0; i < count; ++i)
            pages.append({caption(u"s%1"_s.arg(i), (count - i) * 1000.0, u"line %1"_s.arg(i))});
    } else if (order == u"backwards in one page"_s || order == u"in time order"_s) {
        QList<LiveSegment> page;
        const bool backwards = order.startsWith(u"backwards"_s);
        for (int i = 0; i < count; ++i)
            page.append(caption(u"s%1"_s.arg(i), (backwards ? count - i : i) * 1000.0, u"line %1"_s.arg(i)));
        pages.append(page);
    } else {
        quint64 state = 0x5eedULL;
        const auto next = [&state](quint64 bound) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            return (state >> 33) % bound;
        };
        for (int made = 0; made < count;) {
            QList<LiveSegment> page;
            for (quint64 n = next(6) + 1; n > 0 && made < count; --n) {
                const quint64 kind = next(10);
                std::optional<double> start = double(next(40)) * 500.0 - 2000.0;
                if (kind == 0)
                    start.reset();
                // Some change a caption already placed, which may move its start.
                const bool change = kind >= 8 && made > 0;
                const QString id = change ? u"s%1"_s.arg(next(quint64(made))) : u"s%1"_s.arg(made++);
                page.append(caption(id, start, u"text %1"_s.arg(next(1000))));
            }
            pages.append(page);
        }
    }
    return pages;
}

} // namespace tst_live_feed_detail

class LiveFeedTest : public QObject
{
    Q_OBJECT

    LiveRelayFixture f;
    std::unique_ptr<LiveWatcher> m_watcher;
    std::unique_ptr<LiveFeed> m_feed;
    // Answers of the events route in turn; once used up, requests are held open like an idle long poll.
    QList<FakeResponse> m_script;
    std::shared_ptr<HeldReply> m_idle;
    std::shared_ptr<HeldReply> m_watcherPoll;
    QJsonObject m_active;

    QList<RecordedRequest> eventRequests() const { return f.server->requests("GET", tst_live_feed_detail::kEvents); }
    // The feed's own requests to the active route; the watcher's carry its state token.
    QList<RecordedRequest> resyncRequests() const
    {
        QList<RecordedRequest> result;
        for (const RecordedRequest &request : f.server->requests("GET", tst_live_feed_detail::kActive)) {
            if (!request.query.hasQueryItem(u"state"_s))
                result << request;
        }
        return result;
    }
    QString lastWait() const { return eventRequests().last().query.queryItemValue(u"wait"_s); }
    void makeFeed(const LiveSession &session = tst_live_feed_detail::session())
    {
        m_feed = std::make_unique<LiveFeed>(session, m_watcher.get());
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        m_watcher = std::make_unique<LiveWatcher>(*f.relay);
        m_watcher->setForeground(false);
        m_script.clear();
        m_idle = HeldReply::make();
        m_watcherPoll = HeldReply::make();
        f.held = {m_idle, m_watcherPoll};
        m_active = QJsonObject{{u"state"_s, u"st"_s}};
        f.server->route("GET", tst_live_feed_detail::kEvents, [this](const RecordedRequest &) {
            return m_script.isEmpty() ? FakeResponse::heldBy(m_idle) : m_script.takeFirst();
        });
        f.server->route("GET", tst_live_feed_detail::kActive, [this](const RecordedRequest &request) {
            return request.query.hasQueryItem(u"state"_s) ? FakeResponse::heldBy(m_watcherPoll)
                                                          : FakeResponse::json(200, m_active);
        });
        // Notes are not this test's concern: every notes request is refused at once.
        f.server->routePrefix("GET", u"/v1/live/sessions/"_s, [](const RecordedRequest &) {
            return FakeResponse::json(500, QJsonObject());
        });
    }
    void cleanup()
    {
        if (m_feed)
            m_feed->stop();
        f.settle();
        m_feed.reset();
        m_watcher.reset();
        f.tearDown();
    }

    void pagesThenRevealThenLongPoll()
    {
        namespace detail = tst_live_feed_detail;
        m_script = {FakeResponse::json(200, detail::events(detail::numbered(0, 2), 2, true)),
                    FakeResponse::json(200, detail::events(detail::numbered(2, 1), 3))};
        makeFeed();
        m_feed->start();
        f.settle();
        QList<RecordedRequest> requests = eventRequests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].query.toString(QUrl::FullyEncoded),
                 u"after=0&device_id=%1&wait=0"_s.arg(LiveAPI::liveDeviceID()));
        // A page with more behind it is followed at once, still asking for an immediate answer.
        QCOMPARE(requests[1].query.queryItemValue(u"after"_s), u"2"_s);
        QCOMPARE(requests[1].query.queryItemValue(u"wait"_s), u"0"_s);
        QVERIFY(m_feed->loaded());
        QCOMPARE(m_feed->revealCount(), 0);

        f.run(28ms * 3, 28ms);
        QCOMPARE(m_feed->revealCount(), 3);
        QCOMPARE(eventRequests().size(), 3);
        QCOMPARE(lastWait(), u"25"_s);
        QCOMPARE(eventRequests().last().query.queryItemValue(u"after"_s), u"3"_s);

        // Started again, the loaded feed asks once for an immediate answer, then long-polls.
        m_feed->stop();
        f.settle();
        QCOMPARE(m_watcher->viewers(), 0);
        m_script = {FakeResponse::json(200, detail::events(detail::numbered(3, 1), 4))};
        m_feed->start();
        f.settle();
        requests = eventRequests();
        QCOMPARE(requests.size(), 5);
        QCOMPARE(requests[3].query.queryItemValue(u"wait"_s), u"0"_s);
        QCOMPARE(requests[3].query.queryItemValue(u"after"_s), u"3"_s);
        QCOMPARE(requests[4].query.queryItemValue(u"wait"_s), u"25"_s);
        // Once loaded, new captions show at once.
        QCOMPARE(m_feed->revealCount(), 4);
    }

    void revealsLongBacklogLineByLine()
    {
        namespace detail = tst_live_feed_detail;
        m_script = {FakeResponse::json(200, detail::events(detail::numbered(0, 45), 45))};
        makeFeed();
        QSignalSpy reveals(m_feed.get(), &LiveFeed::revealCountChanged);
        m_feed->start();
        f.settle();
        QCOMPARE(m_feed->revealCount(), 5);
        for (int shown = 6; shown <= 45; ++shown) {
            f.clock->advance(27ms);
            f.settle();
            QCOMPARE(m_feed->revealCount(), shown - 1);
            f.clock->advance(1ms);
            f.settle();
            QCOMPARE(m_feed->revealCount(), shown);
        }
        QCOMPARE(reveals.size(), 41);
        QCOMPARE(m_feed->visibleSegments().size(), 45);
        QCOMPARE(eventRequests().size(), 2);
        QCOMPARE(lastWait(), u"25"_s);
    }

    void emptyCatchUpIsLoaded()
    {
        namespace detail = tst_live_feed_detail;
        m_script = {FakeResponse::json(200, detail::events({}, 0))};
        makeFeed();
        m_feed->start();
        f.settle();
        QVERIFY(m_feed->loaded());
        QCOMPARE(m_feed->revealCount(), 0);
        QCOMPARE(eventRequests().size(), 2);
        QCOMPARE(lastWait(), u"25"_s);
    }

    // Each failure waits longer before the next request; the second in a row reports the feed offline; bad
    // bodies are failures like any other; a reply puts everything back.
    void failuresBackOff()
    {
        namespace detail = tst_live_feed_detail;
        const QJsonObject missingNext{{u"session"_s, LiveRelayFixture::session(u"S1"_s)}, {u"segments"_s, QJsonArray()}};
        m_script = {FakeResponse::json(500, QJsonObject()),
                    FakeResponse::text(200, "<html><body>Gateway</body></html>", "text/html"),
                    FakeResponse::json(503, QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, u"session_ended"_s}}}}),
                    FakeResponse::text(200, "{\"session\": {\"id\": \"S1\""),
                    FakeResponse::json(200, missingNext),
                    FakeResponse::json(429, QJsonObject()),
                    FakeResponse::json(200, detail::events(detail::numbered(0, 1), 1))};
        makeFeed();
        m_feed->start();
        f.settle();
        QCOMPARE(eventRequests().size(), 1);
        QVERIFY(!m_feed->offline());
        const QList<int> waits{1000, 2000, 4000, 8000, 15000, 15000};
        for (qsizetype i = 0; i < waits.size(); ++i) {
            f.clock->advance(Milliseconds(waits[i] - 1));
            f.settle();
            QCOMPARE(eventRequests().size(), i + 1);
            f.clock->advance(1ms);
            f.settle();
            QCOMPARE(eventRequests().size(), i + 2);
            if (i == 0)
                QVERIFY(m_feed->offline());
        }
        QVERIFY(!m_feed->offline());
        QCOMPARE(m_feed->segments().size(), 1);
        QCOMPARE(m_feed->session().status, u"recording"_s);
    }

    // A connection the server drops is one failed request like any other.
    void droppedConnection()
    {
        namespace detail = tst_live_feed_detail;
        m_script = {FakeResponse::dropped(), FakeResponse::dropped(),
                    FakeResponse::json(200, detail::events(detail::numbered(0, 1), 1))};
        makeFeed();
        m_feed->start();
        f.run(3s, 500ms);
        QCOMPARE(m_feed->segments().size(), 1);
        QVERIFY(!m_feed->offline());
    }

    void endingReplies_data()
    {
        QTest::addColumn<FakeResponse>("reply");
        QTest::newRow("404 without a code") << FakeResponse::text(404, "Not Found");
        QTest::newRow("404 not_found")
            << FakeResponse::json(404, QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, u"not_found"_s}}}});
        QTest::newRow("410 session_ended")
            << FakeResponse::json(410, QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, u"session_ended"_s}}}});
    }
    void endingReplies()
    {
        namespace detail = tst_live_feed_detail;
        QFETCH(FakeResponse, reply);
        m_script = {FakeResponse::json(200, detail::events(detail::numbered(0, 3), 3, true)), reply};
        makeFeed();
        QSignalSpy sessionChanges(m_feed.get(), &LiveFeed::sessionChanged);
        m_feed->start();
        f.settle();
        QCOMPARE(m_feed->session().status, u"ended"_s);
        QVERIFY(sessionChanges.size() >= 1);
        QVERIFY(m_feed->loaded());
        QCOMPARE(m_feed->revealCount(), 3);
        f.run(30s, 1s);
        QCOMPARE(eventRequests().size(), 2);
        // The loop ended by itself: starting again does nothing until the feed is stopped.
        m_feed->start();
        f.settle();
        QCOMPARE(eventRequests().size(), 2);
    }

    void sessionIdThatIsNoPathSegment()
    {
        makeFeed(tst_live_feed_detail::session(u"a/b"_s));
        m_feed->start();
        f.settle();
        for (const RecordedRequest &request : f.server->requests())
            QVERIFY(!request.path.endsWith(u"/events"_s));
        QCOMPARE(m_feed->session().status, u"ended"_s);
        QVERIFY(LiveFeed::pathCarries(u"S-1%2F"_s));
        QVERIFY(!LiveFeed::pathCarries(QString()));
    }

    void replyAfterStopChangesNothing()
    {
        namespace detail = tst_live_feed_detail;
        m_script = {FakeResponse::json(200, detail::events({}, 0))};
        makeFeed();
        m_feed->start();
        f.settle();
        QCOMPARE(m_idle->waiting(), 1);
        QSignalSpy segments(m_feed.get(), &LiveFeed::segmentsChanged);
        QSignalSpy clock(m_feed.get(), &LiveFeed::clockChanged);
        m_feed->stop();
        m_idle->release(FakeResponse::json(200, detail::events(detail::numbered(0, 2), 2)));
        f.settle();
        QCOMPARE(segments.size(), 0);
        QCOMPARE(clock.size(), 0);
        QCOMPARE(m_feed->next(), 0);
    }

    void viewersNeverBelowZero()
    {
        makeFeed();
        m_feed->stop();
        QCOMPARE(m_watcher->viewers(), 0);
        m_feed->start();
        QCOMPARE(m_watcher->viewers(), 1);
        QVERIFY(m_watcher->polling());
        m_feed->stop();
        m_feed->stop();
        QCOMPARE(m_watcher->viewers(), 0);
        // Neither in the foreground nor recording, the watcher stops with its last viewer.
        QVERIFY(!m_watcher->polling());
    }

    void clockResyncsOnlyWhileRecording()
    {
        namespace detail = tst_live_feed_detail;
        m_script = {FakeResponse::json(200, detail::events({}, 0))};
        QJsonObject active = LiveRelayFixture::session(u"S1"_s);
        active.insert(u"elapsed_ms"_s, 60000.0);
        m_active.insert(u"session"_s, active);
        makeFeed();
        m_feed->start();
        f.run(9900ms);
        QCOMPARE(resyncRequests().size(), 0);
        f.run(100ms);
        QCOMPARE(resyncRequests().size(), 1);
        QCOMPARE(resyncRequests()[0].query.toString(QUrl::FullyEncoded),
                 u"device_id=%1&wait=0"_s.arg(LiveAPI::liveDeviceID()));
        QVERIFY(std::abs(m_feed->clock().seconds(LiveClock::uptime()) - 60.0) < 0.5);

        // Paused: watched, not polled.
        m_idle->release(FakeResponse::json(200, detail::events({}, 0, false, u"paused"_s)));
        f.run(20s, 1s);
        QCOMPARE(resyncRequests().size(), 1);
        // A reply about another session changes nothing.
        m_idle->release(FakeResponse::json(200, detail::events({}, 0)));
        f.settle();
        active.insert(u"id"_s, u"S2"_s);
        active.insert(u"elapsed_ms"_s, 1000.0);
        m_active.insert(u"session"_s, active);
        const LiveClock before = m_feed->clock();
        f.run(10s, 1s);
        // The watcher's own long poll times out at the same moment; wait for the request itself.
        QTRY_COMPARE(resyncRequests().size(), 2);
        f.settle();
        QCOMPARE(m_feed->clock(), before);
    }

    void failedCourseChangeRollsBack()
    {
        makeFeed();
        LiveSession withCourse = m_feed->session();
        withCourse.categoryID = u"OLD"_s;
        m_feed->apply(LiveEvents{.session = withCourse}, 0.05);
        m_feed->setCategorySender([](QString, std::optional<QUuid>) -> QCoro::Task<bool> {
            const bool waited = co_await Clock::shared().sleep(1s);
            Q_UNUSED(waited);
            co_return false;
        });
        const QUuid course = QUuid::fromString(u"0f0e0d0c-0b0a-4000-8000-00000000abcd"_s);
        m_feed->setCategory(course);
        QCOMPARE(m_feed->session().categoryID, std::optional<QString>(u"0F0E0D0C-0B0A-4000-8000-00000000ABCD"_s));
        f.run(1s);
        QCOMPARE(m_feed->session().categoryID, std::optional<QString>(u"OLD"_s));

        // Changed again meanwhile: the newer value stays.
        m_feed->setCategory(std::nullopt);
        QCOMPARE(m_feed->session().categoryID, std::nullopt);
        withCourse.categoryID = u"NEWER"_s;
        m_feed->apply(LiveEvents{.session = withCourse}, 0.05);
        f.run(1s);
        QCOMPARE(m_feed->session().categoryID, std::optional<QString>(u"NEWER"_s));
    }

    void courseChangeRequest()
    {
        f.server->route("POST", u"/v1/live/sessions/S1/category"_s,
                        FakeResponse::json(409, QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, u"session_ended"_s}}}}));
        bool taken = true;
        const auto send = [&]() -> QCoro::Task<> {
            taken = co_await sendLiveSessionCategory(u"S1"_s, std::nullopt);
        };
        send();
        QTRY_VERIFY_WITH_TIMEOUT(f.server->requests("POST", u"/v1/live/sessions/S1/category"_s).size() == 1, 5000);
        f.settle();
        QVERIFY(!taken);
        const QJsonValue body = f.server->requests().last().json();
        QVERIFY(body[u"category_id"_s].isNull());
        QCOMPARE(body[u"device_id"_s].toString(), LiveAPI::liveDeviceID());
        QVERIFY(f.shownToast().contains(u"recording ended"_s));
    }

    // How one reply's segments land: time order with arrival order for ties, a missing start last, a known id
    // replaced where it stands, the interim line apart, and an index that always matches.
    void placesSegments()
    {
        namespace detail = tst_live_feed_detail;
        makeFeed();
        QJsonArray first{detail::segment(u"a"_s, 2000, u"A"_s), detail::segment(u"b"_s, 1000, u"B"_s),
                         detail::segment(u"n"_s, std::nullopt, u"N"_s), detail::segment(u"c"_s, 2000, u"C"_s),
                         detail::segment(u"a"_s, 2000, u"A2"_s), detail::segment(u"live"_s, 3000, u"typing"_s)};
        QSignalSpy changes(m_feed.get(), &LiveFeed::segmentsChanged);
        m_feed->apply(detail::decoded(detail::events(first, 7)), 0.05);
        QCOMPARE(detail::ids(*m_feed), (QStringList{u"b"_s, u"a"_s, u"n"_s, u"c"_s}));
        QCOMPARE(m_feed->segments()[1].text, u"A2"_s);
        QCOMPARE(m_feed->volatileSegment()->text, u"typing"_s);
        QCOMPARE(m_feed->tailText(), u"Ctyping"_s);
        QCOMPARE(m_feed->next(), 7);
        QCOMPARE(changes.size(), 1);

        // A segment already held without a start counts as starting at 0; the same content again notifies nothing;
        // a blank interim line clears it.
        QJsonArray second{detail::segment(u"z"_s, 0, u"Z"_s), detail::segment(u"b"_s, 1000, u"B"_s),
                          detail::segment(u"live"_s, 4000, u" \n"_s)};
        m_feed->apply(detail::decoded(detail::events(second, 3)), 0.05);
        QCOMPARE(detail::ids(*m_feed), (QStringList{u"b"_s, u"a"_s, u"n"_s, u"z"_s, u"c"_s}));
        QCOMPARE(m_feed->volatileSegment(), std::nullopt);
        QCOMPARE(m_feed->next(), 3);
        m_feed->apply(detail::decoded(detail::events({detail::segment(u"c"_s, 2000, u"C"_s)}, 3)), 0.05);
        QCOMPARE(changes.size(), 2);

        QCOMPARE(m_feed->index().size(), m_feed->segments().size());
        for (qsizetype i = 0; i < m_feed->segments().size(); ++i)
            QCOMPARE(m_feed->index().value(m_feed->segments()[i].id), i);
        QVERIFY(!m_feed->index().contains(u"live"_s));
        // Not loaded: nothing is revealed yet.
        QCOMPARE(m_feed->revealCount(), 0);
        QVERIFY(m_feed->visibleSegments().isEmpty());
    }

    // Captions placed out of time order land exactly where the plain way puts them, with an index that matches,
    // and no caption placed before the others rewrites the places of all that follow it: the index is written
    // again only when it is read, so thousands of captions each earlier than the last cost no more than in order.
    void placesOutOfOrderCaptionsAsThePlainWay_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("count");
        QTest::newRow("8,000 pages, each one caption earlier") << u"backwards pages"_s << 8000;
        QTest::newRow("one page of 20,000 falling starts") << u"backwards in one page"_s << 20000;
        QTest::newRow("in time order") << u"in time order"_s << 8000;
        QTest::newRow("ties, missing and negative starts, changes") << u"mixed"_s << 3000;
    }
    void placesOutOfOrderCaptionsAsThePlainWay()
    {
        namespace detail = tst_live_feed_detail;
        QFETCH(QString, order);
        QFETCH(int, count);
        makeFeed();
        const QList<QList<LiveSegment>> pages = detail::captionPages(order, count);
        LiveEvents events = detail::decoded(detail::events({}, 1));
        for (const QList<LiveSegment> &page : pages) {
            events.segments = page;
            m_feed->apply(events, 0.05);
        }
        QStringList placed;
        for (const LiveSegment &segment : m_feed->segments())
            placed << segment.id + u'=' + segment.text;
        QCOMPARE(placed, detail::placedPlainly(pages));
        if (order != u"mixed"_s)
            QCOMPARE(m_feed->renumberings(), quint64(0));
        QCOMPARE(m_feed->index().size(), m_feed->segments().size());
        for (qsizetype i = 0; i < m_feed->segments().size(); ++i)
            QCOMPARE(m_feed->index().value(m_feed->segments()[i].id), i);
        // Reading the index wrote each place at most once more.
        if (order != u"mixed"_s)
            QVERIFY(m_feed->renumberings() <= quint64(m_feed->segments().size()));
    }

    void translationAndVisibleLines()
    {
        namespace detail = tst_live_feed_detail;
        LiveSession plain = detail::session();
        makeFeed(plain);
        QVERIFY(!m_feed->hasTranslation());
        plain.targetLanguage = QString();
        makeFeed(plain);
        QVERIFY(m_feed->hasTranslation());

        m_script = {FakeResponse::json(
            200, detail::events({detail::segment(u"a"_s, 0, u"A"_s), detail::segment(u"b"_s, 1, u"  "_s),
                                 detail::segment(u"c"_s, 2, u"C"_s)},
                                3))};
        makeFeed();
        m_feed->start();
        f.run(28ms * 3, 28ms);
        QCOMPARE(m_feed->revealCount(), 3);
        QCOMPARE(m_feed->visibleSegments().size(), 2);
        QCOMPARE(m_feed->notesDoc(), m_feed->notes().readLocal());
    }

    // Only a newer notes version reaches the notes model, after the open editor of that recording pushed its text.
    void newerNotesFlushTheEditorFirst()
    {
        namespace detail = tst_live_feed_detail;
        LiveSession withRecording = detail::session();
        withRecording.recordingID = u"R1"_s;
        makeFeed(withRecording);
        QCOMPARE(m_feed->notes().recordingID, std::optional<QString>(u"R1"_s));
        QStringList calls;
        NotesEditState::shared().flushers.insert(u"R1"_s, [&] { calls << u"flush"_s; });
        QJsonObject reply = detail::events({}, 1);
        const auto withNotes = [&](qint64 version, const QString &text) {
            reply.insert(u"notes"_s, QJsonObject{{u"version"_s, version},
                                                 {u"notes"_s, QJsonObject{{u"format"_s, u"text"_s}, {u"body"_s, text}}}});
            return detail::decoded(reply);
        };
        m_feed->notes().version = 2;
        m_feed->apply(withNotes(2, u"same version"_s), 0.05);
        m_feed->apply(withNotes(1, u"older"_s), 0.05);
        QVERIFY(calls.isEmpty());
        QVERIFY(m_feed->notesDoc().plainText().isEmpty());

        m_feed->apply(withNotes(3, u"from the iPad"_s), 0.05);
        QCOMPARE(calls, QStringList{u"flush"_s});
        QCOMPARE(m_feed->notes().version, 3);
        QCOMPARE(m_feed->notesDoc().plainText(), u"from the iPad"_s);
        NotesEditState::shared().flushers.remove(u"R1"_s);
    }

    void notesHooksOutliveTheFeed()
    {
        makeFeed();
        SummaryDocument written = LiveNotesModel::defaultLocal();
        written.blocks[0].runs[0].text = u"hello"_s;
        LiveNotesModel &notes = m_feed->notes();
        notes.writeLocal(written);
        QCOMPARE(m_feed->notesDoc(), written);
        QCOMPARE(notes.readLocal(), written);
        const auto read = notes.readLocal;
        const auto write = notes.writeLocal;
        m_feed.reset();
        QCOMPARE(read().blocks.size(), size_t(1));
        QVERIFY(read().blocks[0].plainText().isEmpty());
        write(written); // nothing to write into, and no crash
    }
};

PELKO_TEST(LiveFeedTest)
#include "tst_live_feed.moc"
