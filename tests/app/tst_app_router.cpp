#include "app/app_router.h"
#include "support/test_registry.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

namespace app_router_test {

// Routes are written as "home", "detail:A", "set:S": the letter names a fixed identifier.
const char *const kKindNames[] = {"home",  "settings", "upload", "workspace", "detail",
                                  "trash", "events",   "today",  "review",    "set"};

// A version 5 UUID is computed from the name alone, so "A" gives the same identifier in every call
// and every run. That lets the steps and the expected text refer to the same recording without
// storing anything.
QUuid idNamed(const QString &name)
{
    return QUuid::createUuidV5(QUuid(), name);
}

// Builds one route of each kind and picks the one whose kind name matches the text before the
// colon. Text without a colon, such as "home", still gets an identifier made from the empty name,
// but the routes without an identifier don't take it.
Route parseRoute(const QString &text)
{
    const QString kind = text.section(u':', 0, 0);
    const QUuid id = idNamed(text.section(u':', 1));
    const Route routes[] = {Route::home(),      Route::settings(), Route::upload(), Route::workspace(),
                            Route::detail(id),  Route::trash(),    Route::events(), Route::today(),
                            Route::review(),    Route::reviewSet(id)};
    for (const Route &route : routes) {
        // The kind's number is the index into the names, so the table must keep the order of the
        // kinds. A kind added in the middle without its name would shift the ones after it.
        if (kind == QLatin1String(kKindNames[int(route.kind())]))
            return route;
    }
    // A misspelled step ends the test program here instead of passing as some other page.
    qFatal("unknown route %s", qPrintable(text));
}

// Lists the routes in stack order, the oldest first, separated by spaces. An empty list gives an
// empty string, which is how the tables write an empty stack.
QString describe(const QList<Route> &routes, const QStringList &names)
{
    QStringList parts;
    for (const Route &route : routes) {
        QString text = QLatin1String(kKindNames[int(route.kind())]);
        if (const std::optional<QUuid> id = route.id()) {
            // A hashed name can't be turned back, so each candidate name is hashed again and
            // compared. An identifier that none of the names produces is printed in full, which
            // makes the comparison fail with the stray value visible.
            const auto named = std::find_if(names.begin(), names.end(),
                                            [&](const QString &name) { return idNamed(name) == *id; });
            text += u':' + (named != names.end() ? *named : id->toString());
        }
        parts << text;
    }
    return parts.join(u' ');
}

// Runs comma-separated steps: a route navigates to it, "back", "forward", "leave" (a pending leave without
// target) and "leave <route>".
void run(AppRouter &router, const QString &steps)
{
    for (const QString &raw : steps.split(u',', Qt::SkipEmptyParts)) {
        const QString step = raw.trimmed();
        if (step == u"back") {
            router.goBack();
        } else if (step == u"forward") {
            router.goForward();
        } else if (step.startsWith(u"leave")) {
            // Skips the five letters of "leave": "leave settings" gives "settings", while a bare
            // "leave" gives an empty target and so a leave without a route.
            const QString target = step.mid(5).trimmed();
            router.setPendingLeave(AppRouter::PendingLeave{
                QUuid::createUuid(), target.isEmpty() ? std::nullopt : std::optional(parseRoute(target))});
            // Carried out right after it is set, so a script ends with no leave pending; the
            // history test checks this.
            router.performPendingLeave();
        } else {
            router.navigate(parseRoute(step));
        }
    }
}

// Its answers are plain fields the test sets, starting as an idle recorder without a project. A
// reset is counted but leaves the flags as they are, so the test sees exactly how often it was
// asked for.
class FakeRecorder : public AppRouter::Recorder
{
public:
    bool isActive() const override { return active; }
    bool isIdle() const override { return idle; }
    bool holdsProject() const override { return project; }
    void reset() override { ++resets; }

    bool active = false;
    bool idle = true;
    bool project = false;
    int resets = 0;
};

} // namespace app_router_test

class AppRouterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsOnTodayAndTheFirstRouterIsShared()
    {
        auto first = std::make_unique<AppRouter>();
        QCOMPARE(first->currentRoute(), Route::today());
        QVERIFY(first->stack().isEmpty());
        QVERIFY(first->forwardStack().isEmpty());
        QVERIFY(!first->pendingLeave());
        QCOMPARE(first->searchQuery(), QString());
        QCOMPARE(first->pageQuery(), QString());
        QCOMPARE(first->libraryFilter(), LibraryFilter::all());
        QVERIFY(!first->filterDate());
        QCOMPARE(first->pageSearchAdvance(), 0);
        QVERIFY(!first->uploadStartsWithPaste());
        QVERIFY(!first->recordingActive());

        // The first router stays the shared one while a second exists. Once the first is destroyed
        // the second does not move up, although it still lives; the next router created takes the
        // free place. This holds only if no router from elsewhere is alive when the test starts.
        QCOMPARE(AppRouter::shared(), first.get());
        auto second = std::make_unique<AppRouter>();
        QCOMPARE(AppRouter::shared(), first.get());
        first.reset();
        QCOMPARE(AppRouter::shared(), nullptr);
        AppRouter third;
        QCOMPARE(AppRouter::shared(), &third);
    }

    void routesAreEqualByKindAndIdentifier_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same page") << "events" << "events" << true;
        QTest::newRow("other page") << "home" << "today" << false;
        QTest::newRow("same recording") << "detail:A" << "detail:A" << true;
        QTest::newRow("other recording") << "detail:A" << "detail:B" << false;
        // Both routes carry the identifier made from "A", so comparing identifiers without the
        // kind would wrongly call them equal.
        QTest::newRow("same id, other kind") << "detail:A" << "set:A" << false;
        QTest::newRow("same set") << "set:S" << "set:S" << true;
    }

    void routesAreEqualByKindAndIdentifier()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, equal);
        const Route first = app_router_test::parseRoute(a);
        const Route second = app_router_test::parseRoute(b);
        QCOMPARE(first == second, equal);
        // A set merges two values only when both their hash and their equality agree: equal routes
        // leave one element, different ones two.
        QCOMPARE(QSet<Route>({first, second}).size(), equal ? 1 : 2);
        // Checked for equal routes alone, since different routes may share a hash by chance.
        if (equal)
            QCOMPARE(qHash(first, 7), qHash(second, 7));
    }

    // Each row gives the steps, then the expected history from bottom to top, then the pages
    // ahead. In the last column the next page forward stands at the end.
    void history_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("stack");
        QTest::addColumn<QString>("forward");

        QTest::newRow("opening the shown page keeps the forward history")
            << "home, detail:A, back, home" << "home" << "detail:A";
        QTest::newRow("home leaves only home") << "home, detail:A, home" << "home" << "";
        QTest::newRow("today empties the stack") << "home, detail:A, today" << "" << "";
        // After the step back the history is events, detail:A, settings, with upload ahead.
        // Opening detail:A cuts off settings above it rather than adding a second copy, and
        // forgets upload.
        QTest::newRow("a page in the history becomes the top again")
            << "events, detail:A, settings, upload, back, detail:A" << "events detail:A" << "";
        QTest::newRow("a new page is added on top")
            << "events, detail:A, settings, detail:B" << "events detail:A settings detail:B" << "";
        QTest::newRow("review sets are told apart by id")
            << "review, set:S, set:T, detail:A, set:S" << "review set:S" << "";

        // One page more than the history holds: d1 to d31 are opened, d1 drops off the bottom and
        // d2 to d31 remain.
        QStringList thirtyOne;
        for (int i = 1; i <= 31; ++i)
            thirtyOne << u"detail:d%1"_s.arg(i);
        QTest::newRow("31 pages keep the 30 newest")
            << thirtyOne.join(u", ") << thirtyOne.mid(1).join(u' ') << "";

        QTest::newRow("back on today does nothing") << "back" << "" << "";
        QTest::newRow("back moves the top forward") << "home, detail:A, back" << "home" << "detail:A";
        QTest::newRow("forward brings it back") << "home, detail:A, back, forward" << "home detail:A" << "";
        // Trash is left first and settings second, so settings is last in the list and is the
        // first to return.
        QTest::newRow("two steps back") << "upload, settings, trash, back, back" << "upload" << "trash settings";
        QTest::newRow("forward keeps the rest ahead")
            << "upload, settings, trash, back, back, forward" << "upload settings" << "trash";
        QTest::newRow("forward with nothing ahead does nothing") << "home, forward" << "home" << "";
        QTest::newRow("a new navigation forgets what was ahead")
            << "upload, settings, back, trash" << "upload trash" << "";
        // Home replaces detail:A, so two steps back from detail:B pass home and reach today. The
        // pages ahead are then detail:B and home, and one step forward takes home.
        QTest::newRow("back to today and forward to home")
            << "detail:A, home, detail:B, back, back, forward" << "home" << "detail:B";

        // Settings is the next page ahead, so trash behind it is kept. In the following row the
        // target is trash, which is ahead but not next, and the leave counts as a new navigation.
        QTest::newRow("leave to the page ahead is a step forward")
            << "upload, settings, trash, back, back, leave settings" << "upload settings" << "trash";
        QTest::newRow("leave elsewhere is a navigation")
            << "upload, settings, trash, back, back, leave trash" << "upload trash" << "";
        // Differs from the first row, where navigating to the shown page keeps what was ahead.
        QTest::newRow("leave to the shown page still forgets what was ahead")
            << "upload, settings, back, leave upload" << "upload" << "";
        QTest::newRow("leave without target is a step back") << "home, detail:A, leave" << "home" << "detail:A";
        QTest::newRow("leave without target on today does nothing") << "leave" << "" << "";
    }

    void history()
    {
        QFETCH(QString, steps);
        QFETCH(QString, stack);
        QFETCH(QString, forward);
        QStringList names{u"A"_s, u"B"_s, u"S"_s, u"T"_s};
        for (int i = 1; i <= 31; ++i)
            names << u"d%1"_s.arg(i);

        AppRouter router;
        app_router_test::run(router, steps);
        QCOMPARE(app_router_test::describe(router.stack(), names), stack);
        QCOMPARE(app_router_test::describe(router.forwardStack(), names), forward);
        QVERIFY(!router.pendingLeave());
        // The current route follows from the history: its top, or today when it is empty.
        QCOMPARE(router.currentRoute(),
                 router.stack().isEmpty() ? Route::today() : router.stack().constLast());
    }

    void propertiesNotifyOnlyWhenTheValueChanges()
    {
        AppRouter router;
        // Sets the same value twice and expects a single signal. The value must differ from the
        // property's current one, or the first call would announce nothing and the check would
        // fail.
        const auto check = [&router](auto signal, const auto &setNew, const char *name) {
            QSignalSpy spy(&router, signal);
            setNew();
            setNew();
            if (spy.count() != 1)
                qWarning("%s notified %d times", name, int(spy.count()));
            return spy.count() == 1;
        };
        QVERIFY(check(&AppRouter::searchQueryChanged, [&] { router.setSearchQuery(u"lecture"_s); }, "search"));
        QVERIFY(check(&AppRouter::pageQueryChanged, [&] { router.setPageQuery(u"x"_s); }, "page query"));
        QVERIFY(check(&AppRouter::libraryFilterChanged,
                      [&] { router.setLibraryFilter(LibraryFilter::category(app_router_test::idNamed(u"C"_s))); },
                      "filter"));
        QVERIFY(check(&AppRouter::filterDateChanged,
                      [&] { router.setFilterDate(Date::fromReferenceSeconds(700000000.0)); }, "date"));
        QVERIFY(check(&AppRouter::pageSearchAdvanceChanged, [&] { router.setPageSearchAdvance(1); }, "advance"));
        QVERIFY(check(&AppRouter::recordingActiveChanged, [&] { router.setRecordingActive(true); }, "recording"));
        QVERIFY(check(&AppRouter::uploadStartsWithPasteChanged, [&] { router.setUploadStartsWithPaste(true); },
                      "paste"));

        // Clearing counts as a change, and no date equals no date.
        QSignalSpy dates(&router, &AppRouter::filterDateChanged);
        // The date set by the check above is still there, so the first call clears it and the
        // second finds nothing to change.
        router.setFilterDate(std::nullopt);
        router.setFilterDate(std::nullopt);
        QCOMPARE(dates.count(), 1);

        // Going home when home is already all there is leaves the stack untouched, but still forgets what was
        // ahead.
        app_router_test::run(router, u"home, detail:A, back"_s);
        // The spies are created after the setup steps so that those are not counted. At this point
        // home is the whole history and detail:A is ahead.
        QSignalSpy stack(&router, &AppRouter::stackChanged);
        QSignalSpy forward(&router, &AppRouter::forwardStackChanged);
        app_router_test::run(router, u"leave home"_s);
        QCOMPARE(stack.count(), 0);
        QCOMPARE(forward.count(), 1);
        QVERIFY(router.forwardStack().isEmpty());
    }

    void pendingLeaveIsClearedBeforeItIsCarriedOut()
    {
        AppRouter router;
        QSignalSpy pending(&router, &AppRouter::pendingLeaveChanged);
        QSignalSpy stack(&router, &AppRouter::stackChanged);
        // With nothing pending, carrying out a leave announces nothing and moves nowhere.
        router.performPendingLeave();
        QCOMPARE(pending.count(), 0);
        QCOMPARE(stack.count(), 0);

        bool clearedWhenShown = false;
        // Looks at the pending leave while the stack change is being announced. A router that
        // cleared it afterwards would still show it here, and a listener could carry it out a
        // second time.
        connect(&router, &AppRouter::stackChanged, this,
                [&] { clearedWhenShown = !router.pendingLeave().has_value(); });
        router.setPendingLeave(AppRouter::PendingLeave{QUuid::createUuid(), Route::settings()});
        QCOMPARE(pending.count(), 1);
        QCOMPARE(stack.count(), 0);
        router.performPendingLeave();
        // One signal for setting the leave and one for clearing it.
        QCOMPARE(pending.count(), 2);
        QCOMPARE(router.currentRoute(), Route::settings());
        QVERIFY(clearedWhenShown);
        // Carried out once only.
        router.performPendingLeave();
        QCOMPARE(stack.count(), 1);
    }

    void workspaceAndEventsSwitchesHoldBackAnimations()
    {
        AppRouter router;
        QList<bool> disabled;
        // The flag has to be read during the signal, as it is down again once the navigation is
        // over.
        connect(&router, &AppRouter::stackChanged, this, [&] { disabled << router.animationsDisabled(); });
        router.navigate(Route::workspace());
        router.navigate(Route::detail(app_router_test::idNamed(u"A"_s)));
        router.navigate(Route::events());
        router.goBack();
        router.goForward();
        // In order: to workspace, to detail:A, to events, back to detail:A, forward to events.
        // Arriving on workspace or events holds animations back; leaving them for a recording's
        // page does not, and back and forward follow the same rule.
        QCOMPARE(disabled, (QList<bool>{true, false, true, false, true}));
        QVERIFY(!router.animationsDisabled());
    }

    void newRecording_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("idle");
        QTest::addColumn<bool>("project");
        QTest::addColumn<bool>("startNow");
        QTest::addColumn<QString>("stack");
        QTest::addColumn<int>("resets");
        QTest::addColumn<bool>("quickRecord");

        // A running recording is shown but not reset, even though the request asks to start now.
        QTest::newRow("recording runs, from another page")
            << "home" << true << false << true << true << "home workspace" << 0 << false;
        QTest::newRow("recording runs, on the workspace")
            << "workspace" << true << false << true << true << "workspace" << 0 << false;
        // The one row that raises the quick record request: the workspace is already shown, the
        // recorder is idle without a project, and starting was asked for. Each of the next rows
        // changes some of this and gets a reset instead.
        QTest::newRow("idle empty workspace starts recording")
            << "home, workspace" << false << true << false << true << "home workspace" << 0 << true;
        QTest::newRow("idle empty workspace, not asked to start")
            << "workspace" << false << true << false << false << "workspace" << 1 << false;
        QTest::newRow("idle workspace still holding a project")
            << "workspace" << false << true << true << true << "workspace" << 1 << false;
        QTest::newRow("finished recording, from another page")
            << "home, detail:A" << false << false << true << true << "home detail:A workspace" << 1 << false;
        // The recorder is as empty as in the quick record row, but another page is shown, so the
        // workspace is opened after a reset and nothing starts.
        QTest::newRow("idle, from another page")
            << "events" << false << true << false << true << "events workspace" << 1 << false;
    }

    void newRecording()
    {
        QFETCH(QString, steps);
        QFETCH(bool, active);
        QFETCH(bool, idle);
        QFETCH(bool, project);
        QFETCH(bool, startNow);
        QFETCH(QString, stack);
        QFETCH(int, resets);
        QFETCH(bool, quickRecord);

        AppRouter router;
        int raised = 0;
        // Counts the requests in place of starting anything, so the test can tell a raised request
        // from a plain reset.
        router.setQuickRecordRequest([&raised] { ++raised; });
        app_router_test::run(router, steps);
        app_router_test::FakeRecorder recorder;
        recorder.active = active;
        recorder.idle = idle;
        recorder.project = project;

        router.requestNewRecording(recorder, startNow);
        QCOMPARE(app_router_test::describe(router.stack(), {u"A"_s}), stack);
        QCOMPARE(recorder.resets, resets);
        QCOMPARE(raised, quickRecord ? 1 : 0);
    }
};

PELKO_TEST(AppRouterTest)

} // namespace pelko

#include "tst_app_router.moc"
