// The first sync of a large account in the main window: the server's change feed brings a few thousand recordings
// in one page while Home is shown. Home's lists are made again once for the page, not for every property of every
// recording written; the window answers while the page is applied (a keystroke into the ask field arrives before
// the page is done); the progress line under the greeting moves through the page and is gone at the end. A feed
// that answers with the same page again and again ends the sync at the first repeat, and the window says so.
#include "account/account_store.h"
#include "app/main_window.h"
#include "app/account_library.h"
#include "app/pelko_app.h"
#include "core/detached_task.h"
#include "core/settings.h"
#include "events/events_dedupe.h"
#include "library/library_filtering.h"
#include "library/library_store.h"
#include "library/record_query.h"
#include "model/meeting_project.h"
#include "model/source_kind.h"
#include "signed_in_sync_fixture.h"
#include "support/hang_limit.h"
#include "support/log_capture.h"
#include "support/test_registry.h"
#include "sync/recording_payload.h"
#include "sync/sync_engine.h"
#include "sync/sync_payload_coder.h"
#include "sync/sync_run.h"
#include "ui/editor/summary_status_views.h"
#include "ui/sidebar/account/sync_status_button.h"
#include "ui/today/today_ask_card.h"
#include "ui/today/today_recent.h"
#include "ui/today/today_view.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

class FirstSyncInWindowTest : public QObject
{
    Q_OBJECT
    pelko::test::SignedInSyncFixture f;

    // A recording as another device of the account uploaded it; with `dated`, its summary has a dated item that
    // device already checked for repeats. Returns its id as the feed names it.
    // `hoursBack`: how long before now it was made, by default `number` hours.
    QString storeOnServer(int number, bool dated = false, std::optional<int> hoursBack = std::nullopt,
                          bool binned = false)
    {
        using namespace pelko;
        MeetingProject made(u"Lecture %1"_s.arg(number), SourceKind::recording);
        made.setStatusRaw(u"completed"_s);
        made.setCreatedAt(f.clock->now().addingTimeInterval(-3600.0 * hoursBack.value_or(number)));
        if (binned)
            made.setDeletedAt(f.clock->now());
        made.setUpdatedAt(made.createdAt());
        made.setDurationSeconds(3000);
        if (dated)
            made.setSummaryData(u"{\"actionItems\":[{\"task\":\"Assignment %1\",\"important\":true,"
                                "\"dueDate\":\"2026-03-%2\"}],\"eventsChecked\":true}"_s.arg(number)
                                    .arg(1 + number % 28, 2, 10, QLatin1Char('0'))
                                    .toUtf8());
        const QJsonObject payload =
            QJsonDocument::fromJson(*encodeSyncPayload(JsonValue(RecordingPayload(made, false).toJson()))).object();
        f.service->store(u"recording"_s, uuidText(made.id()), payload, made.updatedAt());
        return uuidText(made.id());
    }

private Q_SLOTS:
    void init() { QVERIFY(f.setUp(u"tok"_s)); }
    void cleanup() { f.tearDown(); }

    void aLargeFirstPageLeavesHomeAnsweringAndShowsItsProgress()
    {
        using namespace pelko;
        constexpr int kRecordings = 3000;
        // Home's lists are made again when the page is applied and when the window settles; never per record.
        constexpr int kMostRebuilds = 6;
        for (int number = 0; number < kRecordings; ++number)
            storeOnServer(number);
        f.service->pageSize = kRecordings;

        PelkoApp app;
        QVERIFY(app.account().isSignedIn());
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QApplication::setActiveWindow(window);
        QPointer<TodayView> home;
        QTRY_VERIFY_WITH_TIMEOUT((home = window->findChild<TodayView *>()) && home->isVisible(), test::kHangLimitMs);
        auto *line = home->findChild<SyncProgressLine *>();
        QVERIFY(line);

        int rebuilds = 0;
        connect(home, &TodayView::projectsChanged, this, [&rebuilds] { ++rebuilds; });
        QStringList shown;
        std::optional<PullProgress> typedDuring;
        bool typed = false;
        SyncEngine &sync = SyncEngine::shared();
        connect(&sync, &SyncEngine::pullProgressChanged, this, [&] {
            if (!line->text().isEmpty() && !shown.contains(line->text()))
                shown.append(line->text());
            const std::optional<PullProgress> now = sync.pullProgress();
            // A keystroke while the page is half applied, through the event loop as the user's would come.
            if (!typed && now && now->done > 0 && now->done < kRecordings) {
                typed = true;
                QCoreApplication::postEvent(home->askField(),
                                            new QKeyEvent(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier, u"e"_s));
            }
        });
        connect(home->askField(), &QTextEdit::textChanged, this, [&] {
            if (!typedDuring)
                typedDuring = sync.pullProgress().value_or(PullProgress{-1, std::nullopt});
        });

        QDeadlineTimer deadline(test::kHangLimit);
        while (!(sync.lastSyncedAt() && !sync.isSyncing()) && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QVERIFY2(rebuilds <= kMostRebuilds,
                     qPrintable(u"Home's lists were made again %1 times, with %2 recordings in the library"_s.arg(rebuilds).arg(
                         f.library().fetchProjects().value_or(QList<MeetingProject *>()).size())));
        }
        QVERIFY2(sync.lastSyncedAt() && !sync.isSyncing(), "the first sync did not end");
        QCOMPARE(sync.lastError(), std::nullopt);
        QCOMPARE(f.library().fetchProjects().value_or(QList<MeetingProject *>()).size(), qsizetype(kRecordings));
        QTRY_COMPARE_WITH_TIMEOUT(home->projects().size(), qsizetype(kRecordings), test::kHangLimitMs);

        QVERIFY2(typed, qPrintable(u"the progress line never stood inside the page: "_s + shown.join(u", "_s)));
        QVERIFY(typedDuring);
        QVERIFY2(typedDuring->done >= 0 && typedDuring->done < kRecordings,
                 "the keystroke waited for the whole page");
        QCOMPARE(home->askField()->toPlainText(), u"e"_s);
        QVERIFY2(shown.size() >= 3, qPrintable(shown.join(u", "_s)));
        QCOMPARE(shown.first(), u"Syncing 0/%1"_s.arg(kRecordings));
        QVERIFY(line->text().isEmpty());
        QVERIFY(line->isHidden());
        window->close();
    }

    // After a page of more recordings than Home shows, runs of them made in the same hour and some in the bin, Home
    // lists the library as it stands: every recording outside the bin, newest first, those of one hour in the
    // library's own order, and the newest three in Recent. A recording made and another binned at the page's end,
    // while Home's list of the whole library is being read, are in that list once it settles.
    void afterALargePageHomeListsTheLibraryAsItStands()
    {
        using namespace pelko;
        constexpr int kRecordings = 400;
        for (int number = 0; number < kRecordings; ++number)
            storeOnServer(number, false, number / 3, number % 10 == 4);
        f.service->pageSize = kRecordings;

        PelkoApp app;
        QVERIFY(app.account().isSignedIn());
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QPointer<TodayView> home;
        QTRY_VERIFY_WITH_TIMEOUT((home = window->findChild<TodayView *>()) && home->isVisible(), test::kHangLimitMs);

        // At the page's end (the library announces the whole page at once), after Home has heard of it.
        LibraryStore &library = f.library();
        const QString binnedTitle = u"Lecture 1"_s;
        bool changed = false;
        connect(&library, &LibraryStore::contentsChanged, this, [&] {
            if (changed || library.countProjects().value_or(0) < kRecordings)
                return;
            changed = true;
            auto made = std::make_unique<MeetingProject>(u"Made meanwhile"_s, SourceKind::recording);
            made->setCreatedAt(f.clock->now().addingTimeInterval(60));
            library.insert(std::move(made));
            for (MeetingProject *project : library.fetchProjects().value_or(QList<MeetingProject *>()))
                if (project->title() == binnedTitle)
                    project->setDeletedAt(f.clock->now());
        });
        SyncEngine &sync = SyncEngine::shared();
        QDeadlineTimer deadline(test::kHangLimit);
        while (!(sync.lastSyncedAt() && !sync.isSyncing()) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QVERIFY2(sync.lastSyncedAt() && !sync.isSyncing(), "the first sync did not end");
        QVERIFY(changed);

        // The reference: the recordings outside the bin in the library's own order, sorted by their dates with the
        // order kept among those of one date.
        QList<MeetingProject *> expected =
            library.fetchProjects({activeProjectsPredicate(), {}}).value_or(QList<MeetingProject *>());
        std::stable_sort(expected.begin(), expected.end(), [](const MeetingProject *a, const MeetingProject *b) {
            return a->createdAt().timeIntervalSinceReferenceDate() > b->createdAt().timeIntervalSinceReferenceDate();
        });
        QStringList titles;
        for (const MeetingProject *project : std::as_const(expected))
            titles << project->title();
        QCOMPARE(titles.size(), kRecordings - kRecordings / 10 - 1 + 1);
        QCOMPARE(titles.first(), u"Made meanwhile"_s);
        QVERIFY(!titles.contains(binnedTitle));
        const auto listed = [&home] {
            QStringList shown;
            for (const MeetingProject *project : home->projects())
                shown << project->title();
            return shown;
        };
        QTRY_COMPARE_WITH_TIMEOUT(listed(), titles, test::kHangLimitMs);
        const auto recent = [&home] {
            QStringList shown;
            if (auto *column = qobject_cast<RecentColumn *>(home->recentColumn()))
                for (const RecentCard *card : column->cards())
                    shown << card->accessibleName();
            return shown;
        };
        QTRY_COMPARE_WITH_TIMEOUT(recent(), titles.mid(0, 3), test::kHangLimitMs);
        window->close();
    }

    // A catch-up that comes in while the page is applied (the heartbeat's, between two stretches of the page) leaves
    // the events de-duplication to the catch-up after the sync, which goes over the recordings once. The page's
    // recordings were checked on the other device: they settle by their own summaries, so the de-duplication writes
    // nothing into the settings, which stay the size they were whatever the page brought.
    void aCatchUpDuringThePageLeavesTheDedupeForAfterIt()
    {
        using namespace pelko;
        constexpr int kRecordings = 400;
        for (int number = 0; number < kRecordings; ++number)
            storeOnServer(number, true);
        f.service->pageSize = kRecordings;

        PelkoApp app;
        QVERIFY(app.account().isSignedIn());
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        SyncEngine &sync = SyncEngine::shared();
        const QString checkedKey = QLatin1String(EventsDedupe::kCheckedKey) + app.account().user()->id;
        int writes = 0;
        connect(&Settings::standard(), &Settings::valueChanged, this, [&](const QString &key) {
            writes += key == checkedKey ? 1 : 0;
        });
        int catchUps = 0;
        bool dedupedWhileSyncing = false;
        connect(&sync, &SyncEngine::pullProgressChanged, this, [&] {
            const std::optional<PullProgress> now = sync.pullProgress();
            if (!now || now->done <= 0 || now->done >= kRecordings)
                return;
            // Inside the page: a run going now started while the page was applied.
            dedupedWhileSyncing = dedupedWhileSyncing || EventsDedupe::isRunning();
            if (catchUps < 3) {
                ++catchUps;
                runDetached(app.library().catchUp());
                dedupedWhileSyncing = dedupedWhileSyncing || EventsDedupe::isRunning();
            }
        });
        // The de-duplication has been over the whole page once its fingerprint is the page's (the library's in the
        // order of their making, as a run reads it).
        RecordQuery inOrder;
        inOrder.sort = {SortOrder::by(MeetingProject::Property::createdAt)};
        const auto deduped = [&] {
            const QList<MeetingProject *> all = f.library().fetchProjects(inOrder).value_or(QList<MeetingProject *>());
            return all.size() == kRecordings && !EventsDedupe::isRunning()
                && EventsDedupe::lastFingerprint() == EventsDedupe::fingerprint(all);
        };
        QDeadlineTimer deadline(test::kHangLimit);
        while (!(sync.lastSyncedAt() && !sync.isSyncing() && deduped()) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QVERIFY2(catchUps > 0, "no catch-up came in while the page was applied");
        QVERIFY2(sync.lastSyncedAt() && !sync.isSyncing(), "the first sync did not end");
        QVERIFY2(deduped(), "no catch-up de-duplicated the page after the sync");
        QVERIFY2(!dedupedWhileSyncing, "a catch-up de-duplicated the library while the page was applied");
        QCOMPARE(writes, 0);
        QVERIFY(!Settings::standard().contains(checkedKey));
        const qint64 size = QFileInfo(Settings::standard().filePath()).size();
        QVERIFY2(size < 20 * kRecordings, qPrintable(u"the settings file holds %1 bytes"_s.arg(size)));
        window->close();
    }

    // A server whose change feed answers every pull with the same page (its cursor where it was asked, "more" set):
    // the window shows the page's recordings and the sync ends at the repeat, with the cloud in the sidebar saying
    // the sync did not finish; the progress line never counts past what the server holds, and the feed is not asked
    // again and again. (Past twenty pulls the feed lets go, so that a sync that keeps asking still ends.)
    void aFeedThatRepeatsItsPageEndsTheSyncAndSaysSo()
    {
        using namespace pelko;
        constexpr int kRecordings = 30;
        QJsonArray items;
        for (int number = 0; number < kRecordings; ++number) {
            const QString id = storeOnServer(number);
            items.append(test::FakeSyncService::itemJson(*f.service->item(u"recording"_s, id)));
        }
        int pulls = 0;
        f.server->route("GET", u"/v1/sync/changes"_s, [&pulls, items](const test::RecordedRequest &request) {
            ++pulls;
            const qint64 since = request.query.queryItemValue(u"since"_s).toLongLong();
            return test::FakeResponse::json(
                200, QJsonObject{{u"items"_s, items}, {u"next"_s, since}, {u"more"_s, pulls <= 20}});
        });

        const test::LogCapture log;
        PelkoApp app;
        QVERIFY(app.account().isSignedIn());
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QPointer<TodayView> home;
        QTRY_VERIFY_WITH_TIMEOUT((home = window->findChild<TodayView *>()) && home->isVisible(), test::kHangLimitMs);
        auto *line = home->findChild<SyncProgressLine *>();
        auto *cloud = window->findChild<SyncStatusButton *>();
        QVERIFY(line);
        QVERIFY(cloud);
        SyncEngine &sync = SyncEngine::shared();
        QStringList shown;
        connect(&sync, &SyncEngine::pullProgressChanged, this, [&] {
            if (!line->text().isEmpty() && !shown.contains(line->text()))
                shown.append(line->text());
        });
        QTRY_VERIFY_WITH_TIMEOUT(pulls > 0, test::kHangLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!sync.isSyncing(), test::kHangLimitMs);

        QCOMPARE(pulls, 1);
        QCOMPARE(log.lines().filter(u"cursor does not move on"_s).size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(home->projects().size(), qsizetype(kRecordings), test::kHangLimitMs);
        QCOMPARE(cloud->accessibleName(),
                 SyncStatusButton::tooltipFor(SyncCloudIcon::State::failed, SyncRun::unfinishedText()));
        const QRegularExpression number(u"\\d+"_s);
        for (const QString &text : std::as_const(shown)) {
            for (const QRegularExpressionMatch &counted : number.globalMatch(text))
                QVERIFY2(counted.captured().toInt() <= kRecordings, qPrintable(shown.join(u", "_s)));
        }
        QVERIFY(line->text().isEmpty());
        window->close();
    }
};

PELKO_TEST(FirstSyncInWindowTest)

#include "tst_first_sync_in_window.moc"
