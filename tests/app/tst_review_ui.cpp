// The review area's way to other pages through the window's real router: a set's page with or without its quiz
// first, the new-set request, and a source link that opens the recording and then searches it for the quote, each
// step on the clock and each with the router of its moment.
#include "app/app_router.h"
#include "app/review_router.h"
#include "app/root_view.h"
#include "core/clock.h"
#include "core/stored_json.h"
#include "processing/processing_coordinator.h"
#include "support/test_registry.h"
#include "ui/review/review_ui.h"
#include "window_test_state.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_review_ui_detail {

// Two different ids, so a test can tell a request for one from a request for the other.
const QUuid kRecording{u"6f1c2a8e-3b4d-4e5f-8a9b-0c1d2e3f4a5b"_s};
const QUuid kSet{u"1a2b3c4d-5e6f-4a8b-9c0d-1e2f3a4b5c6d"_s};

// Stands in for a recorder with nothing under way: its answers are constant and reset() has no
// state to clear, so no recording influences the navigation checked here.
class IdleRecorder final : public AppRouter::Recorder
{
public:
    bool isActive() const override { return false; }
    bool isIdle() const override { return true; }
    bool holdsProject() const override { return false; }
    void reset() override {}
};

// A window's content hosting the router, as the application has it.
struct Window {
    AppRouter router;
    IdleRecorder recorder;
    ProcessingCoordinator coordinator;
    // Declared last because it takes references to the three members above: they are built before
    // it and, members being destroyed in reverse order, outlive it.
    RootView root{router, recorder, coordinator};
};

} // namespace pelko::tst_review_ui_detail

namespace pelko {

class ReviewUITest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test and every data row, so pending calls and elapsed time start afresh;
    // time then moves only by advance().
    void init() { m_clock = test::resetWindowState(); }
    void cleanup()
    {
        m_clock.reset();
        Clock::setShared(nullptr);
    }

    void presentOpensTheSetPageAndRemembersTheQuiz()
    {
        using namespace tst_review_ui_detail;
        Window window;
        ReviewUI ui(*m_clock, ReviewRouter::sharedLookup());
        ui.present(kSet, true);
        QCOMPARE(window.root.page()->objectName(), u"ReviewSetView"_s);
        QCOMPARE(window.router.stack(), QList<Route>{Route::reviewSet(kSet)});
        // Reading it clears nothing: a page rebuilt for the set starts with the quiz again.
        QVERIFY(ui.isQuizRequested(kSet));
        QVERIFY(ui.isQuizRequested(kSet));
        // The quiz request belongs to the one set it was made for; another id gets false.
        QVERIFY(!ui.isQuizRequested(kRecording));
        // Presenting the set already on top, now without its quiz, withdraws the request and adds
        // no second page: the stack stays at one route.
        ui.present(kSet, false);
        QCOMPARE(ui.quizFor, std::nullopt);
        QVERIFY(!ui.isQuizRequested(kSet));
        QCOMPARE(window.router.stack().size(), 1);
    }

    void presentWithoutAWindowDoesNothing()
    {
        // The precondition of this test: with a Window alive, present() would find its router and
        // navigate.
        QVERIFY(!AppRouter::shared());
        ReviewUI ui(*m_clock, ReviewRouter::sharedLookup());
        // Seeded with an id other than the one presented, so that either storing kSet or clearing
        // the field would show up below.
        ui.quizFor = tst_review_ui_detail::kRecording;
        ui.present(tst_review_ui_detail::kSet, true);
        QCOMPARE(ui.quizFor, tst_review_ui_detail::kRecording);
    }

    void requestNewSet()
    {
        ReviewUI ui(*m_clock, ReviewRouter::sharedLookup());
        QSignalSpy changed(&ui, &ReviewUI::creatingChanged);
        // An empty category comes out as no category (nullopt), not as an empty string.
        ui.requestNewSet(QString());
        QVERIFY(ui.creating());
        const QUuid first = ui.creating()->id;
        QCOMPARE(ui.creating()->categoryID, std::nullopt);
        // The category is kept as the text given, with no check that it parses as a UUID.
        ui.requestNewSet(u"not-even-a-uuid"_s);
        QCOMPARE(ui.creating()->categoryID, std::optional<QString>(u"not-even-a-uuid"_s));
        // Each request carries a fresh id, so a second one can be told from the first.
        QVERIFY(ui.creating()->id != first && !first.isNull());
        QCOMPARE(changed.count(), 2);
    }

    void openSource_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<std::optional<double>>("atMs");
        QTest::addColumn<std::optional<QString>>("quote");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("search");
        const QString id = tst_review_ui_detail::kRecording.toString(QUuid::WithoutBraces).toUpper();
        QTest::newRow("no UUID") << u"abc"_s << std::optional<double>() << std::optional<QString>(u"x"_s) << false
                                 << QString();
        QTest::newRow("quote of spaces") << id << std::optional<double>() << std::optional<QString>(u"  \t "_s)
                                         << true << QString();
        QTest::newRow("no quote") << id << std::optional<double>() << std::optional<QString>() << true << QString();
        // Spaces and tabs are cut from both ends but line breaks stay: "\t the limit\n " loses its
        // leading tab and space and its last space, leaving "the limit\n". The lower-case id must
        // open the same recording as the upper-case ones.
        QTest::newRow("quote, no time") << id.toLower() << std::optional<double>()
                                        << std::optional<QString>(u"\t the limit\n "_s) << true << u"the limit\n"_s;
        // A time of 0.0 still counts as a time, being a filled optional, and with one given the
        // quote is not searched for.
        QTest::newRow("quote and a time") << id << std::optional<double>(0.0)
                                          << std::optional<QString>(u"the limit"_s) << true << QString();
    }
    void openSource()
    {
        QFETCH(QString, id);
        QFETCH(std::optional<double>, atMs);
        QFETCH(std::optional<QString>, quote);
        QFETCH(bool, opens);
        QFETCH(QString, search);
        tst_review_ui_detail::Window window;
        ReviewUI ui(*m_clock, ReviewRouter::sharedLookup());
        QSignalSpy queries(&window.router, &AppRouter::pageQueryChanged);
        ui.openSource(id, atMs, quote);
        // An id that does not parse is turned down at once, with no call left on the clock.
        if (!opens)
            QCOMPARE(m_clock->pendingCalls(), 0);
        // The page opens at 350 ms: at 349 the window still shows Today, and the next millisecond
        // brings the recording.
        m_clock->advance(Milliseconds(349));
        QCOMPARE(window.root.routeKey(), u"today"_s);
        m_clock->advance(Milliseconds(1));
        QCOMPARE(window.router.stack(),
                 opens ? QList<Route>{Route::detail(tst_review_ui_detail::kRecording)} : QList<Route>());
        // Counted after the page has opened, so a query change caused by the navigation itself is
        // not taken for the search.
        const qsizetype queriesWhenOpened = queries.count();
        // The search follows 500 ms after the page, 850 ms after the link: 499 ms on, nothing has
        // been announced yet.
        m_clock->advance(Milliseconds(499));
        QCOMPARE(queries.count(), queriesWhenOpened);
        m_clock->advance(Milliseconds(1));
        QCOMPARE(window.router.pageQuery(), search);
        QCOMPARE(queries.count(), queriesWhenOpened + (search.isEmpty() ? 0 : 1));
        QCOMPARE(m_clock->pendingCalls(), 0);
    }

    // Each step asks for the router of its moment: one made after the link was followed takes the page, and a
    // window gone before the search leaves nothing to do.
    void openSourceFindsTheRouterOfEachStep()
    {
        using namespace tst_review_ui_detail;
        ReviewUI ui(*m_clock, ReviewRouter::sharedLookup());
        // Followed while no window exists, so the router that takes the page at 350 ms can only
        // have been looked up then.
        ui.openSource(uuidText(kRecording), std::nullopt, u"quote"_s);
        auto window = std::make_unique<Window>();
        m_clock->advance(Milliseconds(350));
        QCOMPARE(window->router.stack(), QList<Route>{Route::detail(kRecording)});
        // Destroys the router between the two steps; the search due 500 ms later must run without
        // one and schedule nothing more.
        window.reset();
        m_clock->advance(Milliseconds(500));
        QCOMPARE(m_clock->pendingCalls(), 0);
        QVERIFY(!AppRouter::shared());
    }

private:
    // Shared with the test state, and lent by reference to each test's ReviewUI, which is a local
    // and so is gone before cleanup() lets go of the clock.
    std::shared_ptr<ManualClock> m_clock;
};

PELKO_TEST(ReviewUITest)

} // namespace pelko

#include "tst_review_ui.moc"
