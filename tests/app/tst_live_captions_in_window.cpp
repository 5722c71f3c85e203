// Following another device's recording in the application's own window, when the server sends what no recording
// device does: one caption of two million characters without a break, and a page of twenty thousand captions whose
// starts fall one after another. The captions show in time order, the long one cut to the bound, and the window
// answers; the caption rows lay out no more than the bound and the feed rewrites no caption's place per caption.
// And a sign-out while another device's recording is followed: nothing more goes out with the session given up.
#include "live/feed/live_feed.h"
#include "live/handoff/live_ui.h"
#include "live/watcher/live_watcher.h"
#include "sync/sync_engine.h"
#include "live/wire/live_api.h"
#include "live/wire/live_wire.h"
#include "road_window.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "ui/live/live_caption_bounds.h"
#include "ui/live/live_caption_list.h"
#include "ui/live/live_host.h"
#include "ui/live/live_transcript_view.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QUrlQuery>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace pelko::tst_live_captions_in_window_detail {

QJsonObject session()
{
    return QJsonObject{{u"id"_s, u"S1"_s},          {u"device_id"_s, u"dev-laptop"_s},
                       {u"device_name"_s, u"Laptop"_s}, {u"platform"_s, u"mac"_s},
                       {u"status"_s, u"recording"_s},  {u"elapsed_ms"_s, 1200.0}};
}

} // namespace pelko::tst_live_captions_in_window_detail

class LiveCaptionsInWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aHugeCaptionAndAPageOfFallingStartsShowAndTheWindowAnswers()
    {
        using namespace pelko;
        namespace detail = tst_live_captions_in_window_detail;
        constexpr int kFalling = 20000;
        const QString endless(2'000'000, u'w');
        test::RoadWindow w;
        w.setUp();
        if (QTest::currentTestFailed())
            return;
        QJsonArray segments;
        for (int i = 0; i < kFalling; ++i)
            segments.append(QJsonObject{{u"id"_s, u"s%1"_s.arg(i)},
                                        {u"start_ms"_s, (kFalling - i) * 1000.0},
                                        {u"text"_s, u"line %1"_s.arg(i)},
                                        {u"final"_s, true}});
        segments.append(QJsonObject{{u"id"_s, u"huge"_s},
                                    {u"start_ms"_s, (kFalling + 1) * 1000.0},
                                    {u"text"_s, endless},
                                    {u"final"_s, true}});
        const QJsonObject page{{u"session"_s, detail::session()}, {u"segments"_s, segments}, {u"next"_s, 1}};
        const QJsonObject quiet{{u"session"_s, detail::session()}, {u"segments"_s, QJsonArray{}}, {u"next"_s, 1}};
        auto sent = std::make_shared<bool>(false);
        w.server->route("GET", u"/v1/live/sessions/S1/events"_s, [sent, page, quiet](const test::RecordedRequest &) {
            return test::FakeResponse::json(200, std::exchange(*sent, true) ? quiet : page);
        });
        const auto closed = qScopeGuard([] { LiveUI::shared().setPresented(std::nullopt); });
        LiveUI::shared().present(*LiveSession::fromJson(detail::session()));

        LiveHost *host = w.root()->findChild<LiveHost *>();
        QVERIFY(host);
        QVERIFY(w.runUntil([&] { return host->viewer() != nullptr; }, 10));
        LiveFeed &feed = host->viewer()->feed();
        LiveCaptionList *list = host->viewer()->captions();
        QVERIFY2(w.runUntil([&] { return feed.loaded() && list->rowCount() == kFalling + 1; }, 120),
                 qPrintable(u"%1 rows"_s.arg(list->rowCount())));
        // Earliest first, the long caption last, cut to the bound.
        QCOMPARE(feed.segments().first().id, u"s%1"_s.arg(kFalling - 1));
        QCOMPARE(feed.segments().last().id, u"huge"_s);
        QCOMPARE(feed.segments().last().text.size(), LiveSegment::kTextLimit);
        // Placing twenty thousand captions each before the last rewrote no caption's place.
        QVERIFY2(feed.renumberings() <= quint64(kFalling + 1), qPrintable(QString::number(feed.renumberings())));

        // Following the live end, the long caption's row is laid out and drawn: never more than the bound.
        list->scrollToLive();
        QVERIFY(w.runUntil([&] { return list->row(u"huge"_s) != nullptr; }, 10));
        list->viewport()->repaint();
        QVERIFY(list->row(u"huge"_s)->primaryText().startsWith(u"wwww"_s));
        QVERIFY2(LiveCaptionBounds::longestLaidOut() <= LiveCaptionBounds::kShownCharacters + 1,
                 qPrintable(QString::number(LiveCaptionBounds::longestLaidOut())));

        // The window answers: scrolled to the top, the earliest caption's row is built and drawn.
        list->verticalScrollBar()->setValue(0);
        QVERIFY(w.runUntil([&] { return list->row(u"s%1"_s.arg(kFalling - 1)) != nullptr; }, 10));
        QCOMPARE(list->row(u"s%1"_s.arg(kFalling - 1))->primaryText(), u"line %1"_s.arg(kFalling - 1));
    }

    // Following another device's recording (the sidebar shows it, the watcher asks after it) when the user signs
    // out here: from the confirmation on, nothing goes to the server with the session given up but the one
    // request that revokes it, and the other device's recording is no longer shown.
    void signingOutStopsFollowingBeforeTheTokenGoes()
    {
        using namespace pelko;
        namespace detail = tst_live_captions_in_window_detail;
        test::RoadWindow w;
        w.setUp();
        if (QTest::currentTestFailed())
            return;
        QJsonObject other = detail::session();
        other.insert(u"this_device"_s, false);
        other.insert(u"recording_id"_s, u"6F1C2A8E-2B3D-4C5E-8F90-1A2B3C4D5E6F"_s);
        // The first, immediate question is answered; the long polls after it wait, as the server holds them.
        const auto polls = test::HeldReply::make();
        const QJsonObject active{{u"state"_s, u"st-1"_s}, {u"session"_s, other}};
        w.server->route("GET", u"/v1/live/active"_s, [polls, active](const test::RecordedRequest &request) {
            if (request.query.queryItemValue(u"wait"_s) == u"0"_s)
                return test::FakeResponse::json(200, active);
            return test::FakeResponse::heldBy(polls);
        });
        w.server->route("POST", u"/v1/auth/logout"_s, test::FakeResponse::json(200, QJsonObject{}));
        // The application comes to the front, as it does when the user turns to it: the watcher asks at once.
        LiveWatcher::shared().activate();
        QVERIFY2(w.runUntil([] { return LiveWatcher::shared().activeOther().has_value(); }, 60),
                 qPrintable(u"the other device's recording was never seen; asked: "_s
                            + QString::number(w.server->requests("GET", u"/v1/live/active"_s).size())));
        test::askToSignOut(w.router(), w.window());
        if (QTest::currentTestFailed())
            return;
        // What went out before the confirmation has arrived (the account page's own questions among it), the
        // sync is at rest and the watcher waits on its long poll: every request counted below went out after.
        QVERIFY(w.runUntil([] { return !SyncEngine::shared().isSyncing(); }, 60));
        QVERIFY(w.runUntil([&] { return polls->waiting() == 1; }, 60));
        // The account page's refresh asks its questions one after another, the profile review last: a pause between
        // two of them on a busy machine is no sign that it is done.
        // Each refresh (the start's, the page's) ends with its review: wait until every one begun has ended.
        QVERIFY(w.runUntil([&] {
            const qsizetype reviews = w.server->requests("GET", u"/v1/me/profile-review"_s).size();
            return reviews > 0 && reviews == w.server->requests("GET", u"/v1/me"_s).size();
        }, 60));
        qsizetype before = -1;
        QVERIFY(w.runUntil([&] {
            const qsizetype arrived = w.server->requests().size();
            const bool quiet = arrived == before;
            before = arrived;
            return quiet;
        }, 60));
        test::confirmSignOut();
        QVERIFY(w.runUntil([&] { return !w.app->account().isSignedIn(); }, 10));
        // The live client holds no token from then on: every live request would go out with it for half a minute.
        QVERIFY2(!LiveAPI::cachedToken(), "the live client still holds the session given up");
        QVERIFY(w.runUntil([&] { return !w.server->requests("POST", u"/v1/auth/logout"_s).isEmpty(); }, 10));
        QVERIFY2(w.runUntil([] { return !LiveWatcher::shared().activeOther(); }, 10),
                 "the other device's recording is still followed signed out");
        // Long enough for the watcher's loop to have asked again, more than once.
        w.settle(90.0);
        QStringList sent;
        const QList<test::RecordedRequest> requests = w.server->requests();
        for (qsizetype i = before; i < requests.size(); ++i) {
            const test::RecordedRequest &request = requests[i];
            if (request.header("authorization").contains("tok-1") && request.path != u"/v1/auth/logout"_s)
                sent.append(QString::fromLatin1(request.method) + u' ' + request.path);
        }
        QVERIFY2(sent.isEmpty(), qPrintable(u"sent with the revoked session: "_s + sent.join(u", "_s)));
    }
};

PELKO_TEST(LiveCaptionsInWindowTest)
#include "tst_live_captions_in_window.moc"
