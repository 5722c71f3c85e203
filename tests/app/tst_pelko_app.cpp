// The launch of the application: the one-time steps and the settings they leave, the stores made once, the main
// window and the work that belongs to it.
#include "account/account_store.h"
#include "account/recording_consent_gate.h"
#include "account/sign_in_prompt.h"
#include "account/terms_update_prompt.h"
#include "app/account_library.h"
#include "app/app_router.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "dropped_holds.h"
#include "first_launch_onboarding.h"
#include "ui/kit/dialog_host.h"
#include "ui/kit/first_frame.h"
#include "ui/kit/snackbar_host.h"
#include "ui/review/mac_review_page.h"
#include "ui/review/review_set_view.h"
#include "ui/review/review_ui.h"
#include "core/app_language.h"
#include "core/app_paths.h"
#include "core/bilingual_text.h"
#include "core/dialog_center.h"
#include "core/notification_hub.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "core/detached_task.h"
#include "events/event_records.h"
#include "events/events_reminder_sync.h"
#include "events/events_state.h"
#include "events/foreground_presenter.h"
#include "import/incoming_files.h"
#include "library/library_container.h"
#include "library/library_store.h"
#include "live/watcher/live_watcher.h"
#include "live/wire/live_api.h"
#include "model/action_item.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "notices/whats_new_state.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "platform/local_notification_center.h"
#include "platform/network_policy.h"
#include "processing/processing_coordinator.h"
#include "recording/recording_controller.h"
#include "review/practice_vault.h"
#include "review/review_store.h"
#include "timetable/timetable_store.h"
#include "onboarding/onboarding_state.h"
#include "ui/account/account_sign_in_view.h"
#include "ui/account/widgets/code_field.h"
#include "ui/kit/styled_button.h"
#include "ui/onboarding/interactive_onboarding_view.h"
#include "ui/onboarding/onboarding_host.h"
#include "ui/onboarding/onboarding_view.h"
#include "ui/onboarding/rise_transition.h"
#include "ui/onboarding/sign_in_step.h"
#include "ui/onboarding/try_done_screen.h"
#include "ui/onboarding/welcome_step.h"
#include "platform/api_base_url.h"
#include "support/damaged_library.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/task_result.h"
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"

#include "ui/sidebar/app_sidebar.h"
#include "ui/sidebar/support/sidebar_row_button.h"
#include "ui/library/library_toolbar.h"
#include "ui/today/recent_opened.h"
#include "ui/today/today_recent.h"
#include "ui/today/today_upcoming.h"
#include "ui/today/today_view.h"
#include <QAction>
#include <QChildEvent>
#include <QNetworkReply>
#include <QDate>
#include <QApplication>
#include <QCoreApplication>
#include <QCoroTask>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QAbstractAnimation>
#include <QAccessible>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QList>
#include <QSignalSpy>
#include <QMap>
#include <QMimeData>
#include <QObject>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <QScopeGuard>
#include <QLabel>
#include <QTest>
#include <QUrl>
#include <atomic>

using namespace Qt::StringLiterals;

namespace pelko::tst_pelko_app_detail {

Settings &settings()
{
    return Settings::standard();
}

void saveSession(const QString &token, const QString &userID)
{
    QVERIFY(KeychainStore::save(u"{\"session_token\":\"%1\",\"user\":{\"id\":\"%2\",\"providers\":[]}}"_s.arg(token, userID),
                                KeychainStore::Key::accountSession));
}

bool isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

// Calls `seen` as each paint event reaches a widget of class `Painted`, before the widget paints.
template<typename Painted>
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(std::function<void()> seen) : m_seen(std::move(seen))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<Painted *>(watched))
            m_seen();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_seen;
};

// A summary whose one action item is an important `task` due `days` from today.
MeetingSummary summaryWithTaskDueIn(const QString &task, int days)
{
    MeetingSummary summary;
    ActionItem item;
    item.task = task;
    item.important = true;
    item.dueDate = QDate::currentDate().addDays(days).toString(Qt::ISODate);
    summary.actionItems = {item};
    return summary;
}

// The session's key storage, open or locked; while locked only the read that may ask the user to unlock it
// (copyMatching) finds the item, as with a locked keyring. Counts those reads.
class SessionKeyStorage final : public KeyStorage
{
public:
    explicit SessionKeyStorage(bool locked) : m_locked(locked) {}

    Item copyMatching(Location location, const QString &service, const QString &account) override
    {
        ++m_unlockingReads;
        return m_items.copyMatching(location, service, account);
    }
    std::optional<Item> copyMatchingUnlocked(Location location, const QString &service, const QString &account) override
    {
        ++m_unlockedReads;
        if (m_locked)
            return std::nullopt;
        return m_items.copyMatching(location, service, account);
    }
    Status update(Location location, const QString &service, const QString &account, const QByteArray &data) override
    {
        return m_items.update(location, service, account, data);
    }
    Status add(Location location, const QString &service, const QString &account, const QByteArray &data) override
    {
        return m_items.add(location, service, account, data);
    }
    Status remove(Location location, const QString &service, const QString &account) override
    {
        return m_items.remove(location, service, account);
    }
    int unlockingReads() const { return m_unlockingReads; }
    // The reads that ask nothing, as a read ahead makes.
    int unlockedReads() const { return m_unlockedReads; }

private:
    InMemoryKeyStorage m_items;
    const bool m_locked;
    std::atomic<int> m_unlockingReads{0};
    std::atomic<int> m_unlockedReads{0};
};

// Opens the app's window with its content made after the window's first frame, and what `look` saw as the content
// painted its first frame (nothing when it did not paint within the hang limit).
template<typename Seen>
std::pair<MainWindow *, std::optional<Seen>> openAndLookAtTheContentsFirstFrame(PelkoApp &app,
                                                                                 const std::function<Seen()> &look)
{
    std::optional<Seen> seen;
    PaintWatch<RootView> watch([&] {
        if (!seen)
            seen = look();
    });
    MainWindow *window = app.openMainWindow(PelkoApp::ContentTiming::afterFirstFrame);
    (void)QTest::qWaitFor([&seen] { return seen.has_value(); }, test::kHangLimitMs);
    return {window, seen};
}

// Waits on this thread for `done` without running the event loop; false when the hang limit passes first.
bool waitWithoutEvents(const std::function<bool()> &done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > test::kHangLimitMs)
            return false;
        QThread::usleep(200);
    }
    return true;
}

// Calls `added` with each child that `parent` gains, as it gains it.
class ChildWatch : public QObject
{
public:
    ChildWatch(QObject *parent, std::function<void(QObject *)> added) : m_parent(parent), m_added(std::move(added))
    {
        parent->installEventFilter(this);
    }
    ~ChildWatch() override
    {
        if (m_parent)
            m_parent->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_parent && event->type() == QEvent::ChildAdded)
            m_added(static_cast<QChildEvent *>(event)->child());
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QObject> m_parent;
    std::function<void(QObject *)> m_added;
};

// Calls `changed` with each widget that a move or resize event reaches.
class GeometryWatch : public QObject
{
public:
    explicit GeometryWatch(std::function<void(QWidget *)> changed) : m_changed(std::move(changed))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && watched->isWidgetType())
            m_changed(static_cast<QWidget *>(watched));
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(QWidget *)> m_changed;
};

inline QString rectText(const QRect &rect)
{
    return u"%1,%2 %3×%4"_s.arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace pelko::tst_pelko_app_detail

class PelkoAppTest : public QObject
{
    Q_OBJECT
    // The account refreshes against it: unscripted, every request is answered 404 and changes nothing.
    std::unique_ptr<pelko::test::FakeServer> m_server;

private Q_SLOTS:
    void init()
    {
        pelko::Settings::setStandard(std::make_shared<pelko::Settings>());
        // The relay's token cache is the process's: a session that an earlier test's watcher read must not answer
        // for this test's.
        pelko::LiveAPI::resetForTesting();
        m_server = std::make_unique<pelko::test::FakeServer>();
        QVERIFY(m_server->start());
        qputenv(pelko::kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
    }
    void cleanup()
    {
        qunsetenv(pelko::kAPIBaseURLVariable);
        m_server.reset();
    }

    // Quitting while the bin's purges run on the thread pool: the scene ends only once they have, and no dropped
    // recording is left with its files or its record.
    void quittingWaitsForTheBinsPurges()
    {
        using namespace pelko;
        QList<QUuid> ids;
        {
            PelkoApp app;
            MainWindow *window = app.openMainWindow();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            // Enough to remove that the scene's own teardown does not outlast it.
            ids = test::dropHeldRecordings(300, 100);
        }
        QCOMPARE(test::heldStill(ids).size(), 0);
    }

    void freshInstallationLeavesItsSettings()
    {
        using namespace pelko;
        AppLanguage::setSystemLanguagesForTesting(QStringList{u"fr-FR"_s, u"en-US"_s});
        PelkoApp::runStartUpSteps();
        Settings &s = tst_pelko_app_detail::settings();
        // Onboarding saw a fresh installation: it ran before the settings steps marked it as known.
        QCOMPARE(s.boolValue(u"onboarding.pending"_s), std::optional(true));
        QVERIFY(ForegroundPresenter::shared().isInstalled());
        QCOMPARE(s.stringValue(u"app.language"_s), std::optional(u"fr"_s));
        QCOMPARE(s.stringListValue(u"AppleLanguages"_s), std::optional(QStringList{u"fr"_s}));
        QCOMPARE(s.intValue(u"settings.migration"_s), std::optional<qint64>(1));
        QCOMPARE(s.stringValue(u"live.engine"_s), std::optional(u"soniox"_s));
        QCOMPARE(s.boolValue(u"live.sonioxDefaultApplied"_s), std::optional(true));
        QCOMPARE(s.stringValue(u"translation.engine"_s), std::optional(u"ai"_s));
        QCOMPARE(s.boolValue(u"translation.mistralDefaultApplied"_s), std::optional(true));
        QCOMPARE(s.stringValue(u"app.appearance"_s), std::optional(u"light"_s));
        QCOMPARE(s.boolValue(u"ui.lightDefaultApplied"_s), std::optional(true));
    }

    void upgradeGoesLightOnceAndKeepsLaterChoices()
    {
        using namespace pelko;
        Settings &s = tst_pelko_app_detail::settings();
        s.setString(u"app.appearance"_s, u"dark"_s);
        s.setBool(u"live.sonioxDefaultApplied"_s, true); // an installation that ran before
        s.setString(u"live.engine"_s, u"onDevice"_s);
        s.setBool(u"ui.languageChosen"_s, true);
        s.setString(u"app.language"_s, u"zh-Hans"_s);
        s.setString(u"translation.engine"_s, u"system"_s);
        s.setBool(u"translation.mistralDefaultApplied"_s, true);
        s.setString(u"transcription.language"_s, u"en-GB"_s);
        AppLanguage::setSystemLanguagesForTesting(QStringList{u"fr-FR"_s});

        PelkoApp::runStartUpSteps();
        QCOMPARE(s.stringValue(u"app.appearance"_s), std::optional(u"light"_s));
        QCOMPARE(s.boolValue(u"onboarding.pending"_s), std::nullopt);
        QCOMPARE(s.stringValue(u"app.language"_s), std::optional(u"zh-Hans"_s)); // chosen, so kept
        QCOMPARE(s.stringValue(u"live.engine"_s), std::optional(u"deepgram"_s));  // moved once
        QCOMPARE(s.stringValue(u"translation.engine"_s), std::optional(u"system"_s));
        QCOMPARE(s.stringValue(u"transcription.language"_s), std::optional(u"en-US"_s));

        s.setString(u"app.appearance"_s, u"dark"_s);
        PelkoApp::runStartUpSteps();
        QCOMPARE(s.stringValue(u"app.appearance"_s), std::optional(u"dark"_s));
    }

    // A launch with "-onboarding.pending YES": welcome, the try-out and an e-mail sign-in on the maker's server,
    // after which the window is usable and the onboarding stored as done.
    void firstLaunchGoesThroughTheOnboarding()
    {
        using namespace pelko;
        Settings &s = tst_pelko_app_detail::settings();
        const test::FirstLaunchOnboarding firstLaunch;
        m_server->route("POST", u"/v1/auth/email/start"_s, test::FakeResponse::json(200, QJsonObject{{u"ok"_s, true}}));
        m_server->route("POST", u"/v1/auth/email/verify"_s,
                        test::FakeResponse::json(200, QJsonObject{{u"session_token"_s, u"tok-new"_s},
                                                                  {u"user"_s, QJsonObject{{u"id"_s, u"new-user"_s},
                                                                                          {u"providers"_s, QJsonArray()}}}}));
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(OnboardingState::shared().isShowing());
        auto *host = window->findChild<OnboardingHost *>();
        QVERIFY(host);
        host->finishTransition();
        QVERIFY(host->covers());
        OnboardingView *flow = host->view();

        auto *welcome = qobject_cast<WelcomeStep *>(flow->stepView());
        QVERIFY(welcome);
        QTest::keyClick(welcome, Qt::Key_Return);
        flow->transition().finish();
        auto *tryOut = qobject_cast<InteractiveOnboardingView *>(flow->stepView());
        QVERIFY(tryOut);
        tryOut->go(InteractiveOnboarding::Screen::done);
        tryOut->finishTransition();
        auto *done = qobject_cast<TryDoneScreen *>(tryOut->currentScreen());
        QVERIFY(done);
        done->nextButton()->click();
        flow->transition().finish();

        auto *signIn = qobject_cast<SignInStep *>(flow->stepView());
        QVERIFY(signIn);
        AccountSignInView *form = signIn->form();
        if (!form->agreed())
            form->toggleAgreed();
        form->chooseEmail();
        QTest::keyClicks(form->emailField(), u"ana@example.com"_s);
        QTest::keyClick(form->emailField(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(form->codeField(), test::kHangLimitMs);
        QTest::keyClicks(form->codeField()->input(), u"123456"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!OnboardingState::shared().isShowing(), test::kHangLimitMs);
        QVERIFY(app.account().isSignedIn());
        QCOMPARE(s.boolValue(u"onboarding.done.v1"_s), std::optional(true));
        QVERIFY(!s.contains(u"onboarding.pending"_s));

        // The window's content takes clicks again and is exposed again.
        QWidget *root = window->centralWidget();
        QTRY_VERIFY_WITH_TIMEOUT(!root->findChild<OnboardingHost *>() || !root->findChild<OnboardingHost *>()->covers(),
                                 test::kHangLimitMs);
        for (QWidget *child : root->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (!qobject_cast<OnboardingHost *>(child) && child->objectName() != u"sidebarToggle"_s)
                QVERIFY2(child->isEnabled(), qPrintable(child->objectName()));
        QVERIFY(QAccessible::queryAccessibleInterface(root)->childCount() > 1);
        window->close();
    }

    void mainWindowAndStoresAreMadeOnce()
    {
        using namespace pelko;
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->objectName(), u"main"_s);
        QCOMPARE(window->size(), QSize(1320, 840));
        QCOMPARE(window->minimumSize(), QSize(960, 620));
        window->resize(400, 300);
        QCOMPARE(window->size(), QSize(960, 620));

        AppRouter *router = &app.router();
        QCOMPARE(AppRouter::shared(), router);
        QCOMPARE(RecordingController::shared(), &app.recorder());
        MainWindow *second = app.openMainWindow();
        QCOMPARE(&app.router(), router); // a new window reuses the scene's stores
        second->close();
        window->close();
    }

    // A launch shows its window over the content's backdrop first; the pages come on the turn after that frame,
    // and a window that is never painted still gets them.
    void contentComesAfterTheFirstFrame()
    {
        using namespace pelko;
        PelkoApp app;
        MainWindow *window = app.openMainWindow(PelkoApp::ContentTiming::afterFirstFrame);
        QVERIFY(!qobject_cast<RootView *>(window->centralWidget()));
        QVERIFY(!window->findChild<RootView *>());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<RootView *>(window->centralWidget()), test::kHangLimitMs);
        QCOMPARE(window->findChildren<RootView *>().size(), 1);
        window->close();

        QWidget hidden;
        QList<int> ran;
        afterFirstFrame(&hidden, [&ran] { ran << 1; }, std::chrono::milliseconds(10));
        afterFirstFrame(&hidden, [&ran] { ran << 2; });
        QTRY_COMPARE_WITH_TIMEOUT(ran, (QList<int>{1, 2}), test::kHangLimitMs);
        afterFirstFrame(&hidden, [&ran] { ran << 3; });
        QCOMPARE(ran, (QList<int>{1, 2}));
        QTRY_COMPARE_WITH_TIMEOUT(ran, (QList<int>{1, 2, 3}), test::kHangLimitMs);

        auto *gone = new QWidget;
        bool late = false;
        afterFirstFrame(gone, [&late] { late = true; }, std::chrono::milliseconds(10));
        delete gone;
        QTest::qWait(50);
        QVERIFY(!late);
    }

    // The pages' first frame is their settled layout: nothing visible moves or resizes once it has been painted. A
    // toast shown before the window opened (a start-up notice, or one an earlier window left) is part of that frame.
    void contentPaintsSettled()
    {
        using namespace pelko;
        SnackbarCenter::shared().show(u"Shown before the window"_s, {}, 60);
        const auto dismiss = qScopeGuard([] {
            if (SnackbarCenter::shared().current())
                SnackbarCenter::shared().dismiss(SnackbarCenter::shared().current()->id);
        });
        PelkoApp app;
        MainWindow *window = nullptr;
        const auto keyOf = [](const QWidget *widget) -> QString {
            return QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName() + u' '
                   + QString::number(quintptr(widget), 16);
        };
        const auto placeOf = [&window](const QWidget *widget) {
            return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
        };
        const auto layoutOf = [&window, &keyOf, &placeOf] {
            QMap<QString, QRect> places;
            const QList<QWidget *> widgets = window->findChildren<QWidget *>();
            for (QWidget *widget : widgets) {
                if (widget->isVisible() && !widget->isWindow())
                    places.insert(keyOf(widget), placeOf(widget));
            }
            return places;
        };
        const auto animating = [&window] {
            const QList<QAbstractAnimation *> animations = window->findChildren<QAbstractAnimation *>();
            return std::ranges::any_of(animations, [](const QAbstractAnimation *animation) {
                return animation->state() == QAbstractAnimation::Running;
            });
        };
        QMap<QString, QRect> painted;
        QElapsedTimer sincePaint;
        bool deferredRan = false;
        tst_pelko_app_detail::PaintWatch<RootView> watch([&] {
            if (!painted.isEmpty())
                return;
            painted = layoutOf();
            sincePaint.start();
            // What the pages put off until after their first frame.
            afterFirstFrame(window, [&deferredRan] { deferredRan = true; });
        });
        // A painted widget that moves away and comes back (a toast's entrance played after the frame that showed it
        // in place) moved as much as one that stays away.
        QMap<QString, QRect> strayed;
        tst_pelko_app_detail::GeometryWatch geometry([&](QWidget *widget) {
            if (!window || painted.isEmpty() || !window->isAncestorOf(widget))
                return;
            const QString key = keyOf(widget);
            if (painted.contains(key) && !strayed.contains(key) && placeOf(widget) != painted.value(key))
                strayed.insert(key, placeOf(widget));
        });
        window = app.openMainWindow(PelkoApp::ContentTiming::afterFirstFrame);
        QTRY_VERIFY_WITH_TIMEOUT(!painted.isEmpty(), test::kHangLimitMs);
        QVERIFY2(std::ranges::any_of(painted.keys(), [](const QString &key) { return key.startsWith(u"pelko::SnackbarToast "_s); }),
                 "the toast is not in the first frame");
        // Settled: the work put off past the first frame has run, nothing animates, and a late layout pass has had
        // time to show (a busy machine stretches the wait, never shortens it).
        QTRY_VERIFY_WITH_TIMEOUT(deferredRan && !animating() && sincePaint.elapsed() >= 300, test::kHangLimitMs);
        QMap<QString, QRect> settled = layoutOf();
        QStringList moved;
        for (auto it = painted.cbegin(); it != painted.cend(); ++it) {
            const QRect place = settled.value(it.key()) != it.value() ? settled.value(it.key()) : strayed.value(it.key(), it.value());
            if (place != it.value())
                moved << it.key() + u' ' + tst_pelko_app_detail::rectText(it.value()) + u" → "
                             + tst_pelko_app_detail::rectText(place);
        }
        QVERIFY2(moved.isEmpty(), qPrintable(moved.join(u'\n')));
        window->close();
    }

    // Files dragged onto the main window show the drop card; a drop reaches the shared inbox, which publishes it.
    // A guest cannot upload: the drop opens the upload page, which asks to sign in, and the file is never copied.
    void filesDroppedOnTheWindowReachTheInbox_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in") << true;
        QTest::newRow("guest") << false;
    }
    void filesDroppedOnTheWindowReachTheInbox()
    {
        using namespace pelko;
        QFETCH(bool, signedIn);
        if (signedIn)
            tst_pelko_app_detail::saveSession(u"tok"_s, u"u"_s);
        else
            KeychainStore::remove(KeychainStore::Key::accountSession);
        const auto signOut = qScopeGuard([] { KeychainStore::remove(KeychainStore::Key::accountSession); });
        PelkoApp app;
        QCOMPARE(app.account().isSignedIn(), signedIn);
        // What the inbox publishes, seen before the app shell hands it on to the upload page, which takes it.
        QList<QUrl> published;
        QObject watcher;
        connect(&IncomingFiles::shared(), &IncomingFiles::mediaFileChanged, &watcher, [&published] {
            if (const std::optional<QUrl> file = IncomingFiles::shared().mediaFile())
                published.append(*file);
        });
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QWidget *root = window->centralWidget();
        const QString folder = test::TestEnvironment::instance().current();
        for (const QString &name : {u"talk.vtt"_s, u"talk.wav"_s}) {
            QFile file(folder + u'/' + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("RIFF");
        }
        const auto dragOver = [root](const QString &path) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(path)});
            QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            enter.ignore();
            QCoreApplication::sendEvent(root, &enter);
            if (!enter.isAccepted())
                return false;
            QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(root, &drop);
            return drop.isAccepted();
        };
        QVERIFY(!dragOver(folder + u"/talk.vtt"_s));
        QVERIFY(dragOver(folder + u"/talk.wav"_s));
        if (!signedIn) {
            QTRY_COMPARE(app.router().currentRoute(), Route::upload());
            QTest::qWait(100);
            QVERIFY(published.isEmpty());
            QVERIFY(QDir(IncomingFiles::folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
            window->close();
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(published.size(), 1, test::kHangLimitMs);
        QCOMPARE(published.first().fileName(), u"talk.wav"_s);
        IncomingFiles::discardCopy(published.first());
        IncomingFiles::shared().setMediaFile(std::nullopt);
        window->close();
    }

    // Help › Check for Updates… asks the web site and answers in the window's dialog.
    void menuCheckForUpdatesAnswersInADialog()
    {
        using namespace pelko;
        // Unscripted, the feed is answered 404: a failed check.
        const test::SiteOriginOverride site(m_server->baseUrl().toString().toUtf8());
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *check = window->findChild<QAction *>(u"checkForUpdates"_s);
        QVERIFY(check);
        // The answer goes to the window's dialog host, where the test can read it, not to a system alert.
        DialogCenter::shared().setAlertPresenter({});
        check->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(DialogCenter::shared().current(), int(test::kHangLimit.count()));
        QCOMPARE(DialogCenter::shared().current()->title,
                 bilingualText(u"没能检查更新"_s, u"Couldn’t Check for Updates"_s));
        // "Our website" is written out as the download page's address, on the card the window shows.
        QString origin = m_server->baseUrl().toString();
        while (origin.endsWith(u'/'))
            origin.chop(1);
        const QString page = origin + u"/#download"_s;
        QVERIFY2(DialogCenter::shared().current()->message.endsWith(u"from our website: "_s + page),
                 qPrintable(DialogCenter::shared().current()->message));
        DialogHost *host = window->findChild<DialogHost *>();
        QTRY_VERIFY_WITH_TIMEOUT(host && host->card() && host->card()->isVisible(), int(test::kHangLimit.count()));
        bool shown = false;
        for (QLabel *label : host->card()->findChildren<QLabel *>())
            shown = shown || (label->isVisible() && label->text().contains(page));
        QVERIFY(shown);
        // The program's own daily check may have asked too, when an earlier test started it long enough ago.
        QVERIFY(!m_server->requests("GET", u"/linux/latest.json"_s).isEmpty());
        DialogCenter::shared().dismiss();
        installDialogAlerts();
        window->close();
    }

    void appearanceFollowsTheSetting()
    {
        using namespace pelko;
        Settings &s = tst_pelko_app_detail::settings();
        s.setString(u"app.appearance"_s, u"dark"_s);
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(tst_pelko_app_detail::isDark(QApplication::palette()));
        test::saveWidgetPng(window, u"main-window-dark"_s);

        s.setString(u"app.appearance"_s, u"light"_s);
        QVERIFY(!tst_pelko_app_detail::isDark(QApplication::palette()));
        test::saveWidgetPng(window, u"main-window-light"_s);
        // Any other text, a wrong case too, follows the desktop, whose palette is light here.
        s.setString(u"app.appearance"_s, u"Dark"_s);
        QVERIFY(!tst_pelko_app_detail::isDark(QApplication::palette()));
        window->close();
    }

    void sessionReplacedAndAccountCheck()
    {
        using namespace pelko;
        tst_pelko_app_detail::saveSession(u"tok-1"_s, u"u1"_s);
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(app.account().isSignedIn());
        QCOMPARE(app.account().user()->id, u"u1"_s);

        // Another session's token leaves this one signed in; its own token, or none, signs it out.
        NotificationHub::shared().post(QString::fromLatin1(kSessionReplacedNotification), {{u"token"_s, u"other"_s}});
        QTRY_VERIFY(app.account().isSignedIn());
        QCOMPARE(LiveAPI::cachedToken(), std::optional(u"tok-1"_s));
        NotificationHub::shared().post(QString::fromLatin1(kSessionReplacedNotification), {{u"token"_s, u"tok-1"_s}});
        QTRY_VERIFY(!app.account().isSignedIn());
        QCOMPARE(KeychainStore::read(KeychainStore::Key::accountSession), std::nullopt);
        // The shell hands the ending the relay's token cache, which forgets the ended token at once.
        QCOMPARE(LiveAPI::cachedToken(), std::nullopt);
        QVERIFY(DialogCenter::shared().current());
        DialogCenter::shared().dismiss();

        // An account check refreshes the user; a sign-in closes the sign-in sheet.
        SignInPrompt::shared().setShown(true);
        tst_pelko_app_detail::saveSession(u"tok-2"_s, u"u2"_s);
        NotificationHub::shared().post(QString::fromLatin1(kAccountCheckNotification));
        QTRY_VERIFY(app.account().isSignedIn());
        QVERIFY(!SignInPrompt::shared().shown());
        window->close();
    }

    // The window's content stands on the signed-in account's library and is built anew when that changes, or the
    // interface language does (Urdu lays it out right to left). The events and the timetable follow the library's
    // account.
    void contentFollowsTheLibraryAndTheLanguage()
    {
        using namespace pelko;
        KeychainStore::remove(KeychainStore::Key::accountSession);
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QCOMPARE(app.library().identity(), u"guest"_s);
        QPointer<QWidget> first = window->centralWidget();
        QVERIFY(qobject_cast<RootView *>(first));

        tst_pelko_app_detail::saveSession(u"tok-1"_s, u"u1"_s);
        NotificationHub::shared().post(QString::fromLatin1(kAccountCheckNotification));
        QTRY_COMPARE(app.library().identity(), u"u1"_s);
        QVERIFY(qobject_cast<RootView *>(window->centralWidget()));
        QTRY_VERIFY(!first);
        QTRY_COMPARE(EventsState::shared().userID(), std::optional(u"u1"_s));
        QCOMPARE(TimetableStore::shared().userID(), std::optional(u"u1"_s));

        QPointer<QWidget> second = window->centralWidget();
        AppLanguage::applyLive(*AppLanguage::fromRaw(u"ur"));
        QVERIFY(window->centralWidget() != second);
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
        QCOMPARE(app.library().identity(), u"u1"_s);
        AppLanguage::applyLive(*AppLanguage::fromRaw(u"en"));
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        AppLanguage::resetForTesting();
        window->close();
    }

    // A found event due in a few days is reminded of from the launch on, although the reminders are worked out
    // only once the content has painted its first frame (they read every recording; nothing of them shows).
    void foundEventRemindedAfterTheFirstFrame()
    {
        using namespace pelko;
        auto granted = std::make_shared<std::optional<bool>>();
        runDetached(test::keepResult(LocalNotificationCenter::shared().requestAuthorization(), granted));
        QTRY_VERIFY_WITH_TIMEOUT(granted->has_value(), test::kHangLimitMs);
        if (const auto &toast = SnackbarCenter::shared().current())
            SnackbarCenter::shared().dismiss(toast->id);
        PelkoApp app;
        LibraryStore &library = app.library().store();
        MeetingProject *lecture = library.insert(std::make_unique<MeetingProject>(u"Lecture 3"_s, SourceKind::recording));
        lecture->setStatusRaw(u"completed"_s);
        const MeetingSummary summary = tst_pelko_app_detail::summaryWithTaskDueIn(u"Essay 2"_s, 3);
        const ActionItem essay = summary.actionItems.first();
        lecture->setSummary(summary);
        QVERIFY(library.save());
        const QString reminder = u"auto|"_s + aiEventKey(lecture->id(), essay.task);
        const auto pending = [&reminder] {
            const QList<LocalNotificationRequest> requests = LocalNotificationCenter::shared().pendingRequests();
            return std::ranges::any_of(requests, [&reminder](const LocalNotificationRequest &request) {
                return request.identifier == reminder;
            });
        };
        QVERIFY(!pending());
        const auto [window, pendingAtFirstFrame] =
            tst_pelko_app_detail::openAndLookAtTheContentsFirstFrame<bool>(app, pending);
        QVERIFY(pendingAtFirstFrame.has_value());
        QVERIFY(!*pendingAtFirstFrame);
        QTRY_VERIFY_WITH_TIMEOUT(pending(), test::kHangLimitMs);
        window->close();
        LocalNotificationCenter::shared().remove({reminder});
        library.remove(lecture);
        QVERIFY(library.save());
    }

    // A library whose search index was damaged opens without checking the index (that reads all of it): the check
    // runs once the content has painted, mends the index, and the user is told so in the window.
    void aDamagedSearchIndexIsMendedOnceTheContentHasPainted()
    {
        using namespace pelko;
        const QString user = u"index-"_s + QUuid::createUuid().toString(QUuid::Id128);
        const QString file = *LibraryContainer::accountFolder(user) + u"/Pelko.store"_s;
        QVERIFY(QFile::copy(
            QStringLiteral(PELKO_SOURCE_DIR "/tests/library/fixtures/damaged-search-index/settings-page-zeroed.sqlite"),
            file));
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        tst_pelko_app_detail::saveSession(u"tok"_s, user);
        const auto signOut = qScopeGuard([] { KeychainStore::remove(KeychainStore::Key::accountSession); });
        PelkoApp app;
        LibraryStore &library = app.library().store();
        QCOMPARE(library.filePath(), file);
        QSignalSpy saved(&library, &LibraryStore::saved);
        QTest::ignoreMessage(QtWarningMsg, "the search index is damaged; rebuilding it");
        const auto [window, checkedAtFirstFrame] =
            tst_pelko_app_detail::openAndLookAtTheContentsFirstFrame<bool>(app, [&library] {
                return library.isSearchIndexChecked();
            });
        QVERIFY(checkedAtFirstFrame.has_value());
        QVERIFY2(!*checkedAtFirstFrame, "the index was checked before the content's first frame");
        // Checked once that frame is out, with no save to ask for it (the first save may be long in coming): the
        // index is read on the pool, and the damage it finds there is mended here.
        QTRY_VERIFY_WITH_TIMEOUT(library.isSearchIndexChecked(), test::kHangLimitMs);
        QCOMPARE(saved.count(), 0);
        const auto toastShown = [window] {
            for (const SnackbarToast *toast : window->findChildren<SnackbarToast *>()) {
                if (toast->isVisible() && toast->message().contains(u"search index was damaged"_s))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(toastShown(), test::kHangLimitMs);
        QVERIFY(library.isSearchIndexed());
        window->close();
    }

    // A library with one page of its recordings zeroed opened without a word, failed every read of the list and kept
    // new recordings that could never be read back. The first read of the whole library (once the content has
    // painted) meets the damage: the library is made anew from the recordings that can still be read, and the window
    // says that the library file was damaged, what was kept and where the damaged file is.
    void aDamagedLibraryIsMadeAnewAndTheWindowNamesItDamaged()
    {
        using namespace pelko;
        const QString user = u"damaged-"_s + QUuid::createUuid().toString(QUuid::Id128);
        const QString file = *LibraryContainer::accountFolder(user) + u"/Pelko.store"_s;
        QVERIFY(test::writeDamagedLibrary(u"library-projects-leaf-page40-zeroed"_s, file));
        tst_pelko_app_detail::saveSession(u"tok"_s, user);
        const auto signOut = qScopeGuard([] { KeychainStore::remove(KeychainStore::Key::accountSession); });
        PelkoApp app;
        LibraryStore &library = app.library().store();
        QCOMPARE(library.filePath(), file);
        MainWindow *window = app.openMainWindow(PelkoApp::ContentTiming::afterFirstFrame);
        const auto shownDialog = [window]() -> QString {
            for (DialogHost *host : window->findChildren<DialogHost *>()) {
                if (!host->isVisible() || !host->card())
                    continue;
                QStringList texts;
                for (const QLabel *label : host->card()->findChildren<QLabel *>()) {
                    if (label->isVisible())
                        texts << label->text();
                }
                return texts.join(u'\n');
            }
            return {};
        };
        QTRY_VERIFY_WITH_TIMEOUT(shownDialog().contains(u"damaged"_s), test::kHangLimitMs);
        const QString shown = shownDialog();
        QVERIFY2(shown.contains(u"Your library file was damaged"_s), qPrintable(shown));
        QVERIFY2(shown.contains(u"59 recordings and 3 folders are kept"_s)
                     && shown.contains(u"1 recording and 0 folders couldn’t be read"_s),
                 qPrintable(shown));
        // The damaged file, named where the user can find it, is there as it was.
        const QStringList kept = QDir(QFileInfo(file).absolutePath()).entryList({u"Pelko.damaged-*.store"_s}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QVERIFY2(shown.contains(kept.first()), qPrintable(shown));
        QCOMPARE(test::damagedLibrary(u"library-projects-leaf-page40-zeroed"_s),
                 [&] {
                     QFile copy(QFileInfo(file).absolutePath() + u'/' + kept.first());
                     return copy.open(QIODevice::ReadOnly) ? copy.readAll() : QByteArray();
                 }());
        QCOMPARE(library.countProjects().value_or(-1), 59);
        QCOMPARE(library.fetchProjects().value_or(QList<MeetingProject *>()).size(), 59);
        window->close();
    }

    // The content's first frame reads a few of a large library's recordings (the newest, the recently opened, those
    // with events), not all of them, and shows what the whole library shows: the sidebar's count, Recent's cards and
    // the Next 7 Days' event. The rest is read once it has painted, and the library title, hidden on Today, counts
    // what was added meanwhile when the library page shows it.
    void firstFrameShowsWhatTheWholeLibraryShows()
    {
        using namespace pelko;
        PelkoApp app;
        LibraryStore &library = app.library().store();
        constexpr int kRecordings = 40;
        QList<MeetingProject *> made;
        const Date now = Clock::shared().now();
        for (int i = 0; i < kRecordings; ++i) {
            auto lecture = std::make_unique<MeetingProject>(u"Lecture %1"_s.arg(i), SourceKind::recording);
            lecture->setStatusRaw(u"completed"_s);
            lecture->setCreatedAt(Date::fromReferenceSeconds(now.timeIntervalSinceReferenceDate() - 3600.0 * (kRecordings - i)));
            made << library.insert(std::move(lecture));
        }
        // An old lecture with an essay due in three days, and another opened a moment ago.
        made[2]->setSummary(tst_pelko_app_detail::summaryWithTaskDueIn(u"Essay on cell walls"_s, 3));
        QVERIFY(library.save());
        RecentOpened::shared().setIds({made[5]->id()});

        struct Seen {
            QStringList recent;
            QStringList upcoming;
            QString libraryRow;
            qsizetype read = 0;
        };
        const auto look = [&app]() -> std::optional<Seen> {
            auto *root = qobject_cast<RootView *>(app.mainWindow() ? app.mainWindow()->centralWidget() : nullptr);
            TodayView *today = root ? root->findChild<TodayView *>() : nullptr;
            AppSidebar *sidebar = root ? root->findChild<AppSidebar *>() : nullptr;
            if (!today || !sidebar)
                return std::nullopt;
            Seen seen;
            for (const RecentCard *card : today->recentColumn()->findChildren<RecentCard *>())
                seen.recent << card->accessibleName();
            for (const UpcomingRow *row : today->upcomingColumn()->findChildren<UpcomingRow *>())
                seen.upcoming << row->event().task;
            seen.libraryRow = sidebar->libraryRow()->accessibleName();
            seen.read = today->projects().size();
            return seen;
        };
        const auto [window, firstFrameLook] = tst_pelko_app_detail::openAndLookAtTheContentsFirstFrame<std::optional<Seen>>(
            app, look);
        QVERIFY(firstFrameLook && *firstFrameLook);
        const std::optional<Seen> atFirstFrame = *firstFrameLook;
        QVERIFY2(atFirstFrame->read < kRecordings, "the first frame read the whole library");
        QTRY_COMPARE_WITH_TIMEOUT(look()->read, qsizetype(kRecordings), test::kHangLimitMs);
        const Seen whole = *look();
        QCOMPARE(atFirstFrame->recent, whole.recent);
        QCOMPARE(atFirstFrame->recent.value(0), u"Lecture 5"_s);
        QCOMPARE(atFirstFrame->upcoming, whole.upcoming);
        QCOMPARE(atFirstFrame->upcoming, QStringList{u"Essay on cell walls"_s});
        QCOMPARE(atFirstFrame->libraryRow, whole.libraryRow);
        QVERIFY2(whole.libraryRow.contains(QString::number(kRecordings)), qPrintable(whole.libraryRow));

        // Added while Today shows: the library's title counts it once the library page shows.
        library.insert(std::make_unique<MeetingProject>(u"Lecture 40"_s, SourceKind::recording));
        QVERIFY(library.save());
        app.router().navigate(Route::home());
        auto *title = window->findChild<ToolbarLibraryTitle *>();
        QVERIFY(title);
        QTRY_VERIFY(title->isVisible());
        QCOMPARE(title->count(), qint64(kRecordings + 1));
        window->close();
        RecentOpened::shared().setIds({});
        const QList<MeetingProject *> everything = library.fetchProjects().value();
        for (MeetingProject *project : everything)
            library.remove(project);
        QVERIFY(library.save());
    }

    // A signed-in start asks the server nothing (the account's refresh, the inbox, the sync, the promotions, the live
    // sessions, Today's hint about the essay due tomorrow) before its pages have painted: those requests and what
    // their replies or failures do are no part of what the user waits for. They go out right after.
    void aSignedInStartAsksTheServerNothingBeforeItsPagesPaint()
    {
        using namespace pelko;
        tst_pelko_app_detail::saveSession(u"tok"_s, u"u-first-frame"_s);
        const auto signOut = qScopeGuard([] { KeychainStore::remove(KeychainStore::Key::accountSession); });
        LibraryStore &library = LibraryContainer::shared().container(u"u-first-frame"_s);
        auto lecture = std::make_unique<MeetingProject>(u"Plant cells"_s, SourceKind::recording);
        lecture->setStatusRaw(u"completed"_s);
        lecture->setSummary(tst_pelko_app_detail::summaryWithTaskDueIn(u"Essay on cell walls"_s, 1));
        MeetingProject *due = library.insert(std::move(lecture));
        QVERIFY(library.save());
        const auto forget = qScopeGuard([&library, due] {
            library.remove(due);
            (void)library.save();
        });
        // What content of an earlier test left to ask on its way out goes out before the watch starts.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // The live watcher is the process's: the windows of earlier tests started its poll, which goes on after
        // them and asks again whenever its pause or back-off ends (with the session saved above, right into this
        // launch). A launch finds it at rest, and only what this launch starts counts.
        LiveWatcher::shared().stopLoops();
        QVERIFY(!LiveWatcher::shared().polling());
        // Every request the program makes is a reply that the shared manager owns from the moment it is made (its
        // type is known only once it is made whole: the manager hears of it while it is being made).
        QList<QPointer<QObject>> children;
        tst_pelko_app_detail::ChildWatch replies(&NetworkPolicy::session(),
                                                 [&children](QObject *child) { children << child; });
        const auto made = [&children] {
            QStringList requests;
            for (const QPointer<QObject> &child : std::as_const(children)) {
                if (!child)
                    requests << u"(a reply already finished)"_s;
                else if (auto *reply = qobject_cast<QNetworkReply *>(child.data()))
                    requests << reply->url().path();
            }
            return requests;
        };
        PelkoApp app;
        const auto [window, madeAtFirstFrame] =
            tst_pelko_app_detail::openAndLookAtTheContentsFirstFrame<QStringList>(app, made);
        QVERIFY(madeAtFirstFrame.has_value());
        QVERIFY2(madeAtFirstFrame->isEmpty(), qPrintable(madeAtFirstFrame->join(u", "_s)));
        // Then the account is refreshed.
        const auto asked = [this](const QString &part) {
            const QList<test::RecordedRequest> requests = m_server->requests();
            return std::ranges::any_of(requests, [&part](const test::RecordedRequest &request) {
                return request.path.contains(part);
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(asked(u"/v1/me"_s), test::kHangLimitMs);
        window->close();
    }

    // With the session read ahead, the stores and the account's library are opened before the window's first frame
    // (while its first layout would wait for the fonts); with the keyring locked nothing reads the session before
    // that frame, so the question to unlock it never holds the window back, and the pages' own read unlocks it.
    void theLibraryOpensBeforeTheFirstFrameOnlyWhenTheSessionIsKnown_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("session read ahead") << false;
        QTest::newRow("keyring locked") << true;
    }
    void theLibraryOpensBeforeTheFirstFrameOnlyWhenTheSessionIsKnown()
    {
        using namespace pelko;
        QFETCH(bool, locked);
        const std::shared_ptr<KeyStorage> earlier = KeychainStore::storage();
        auto storage = std::make_shared<tst_pelko_app_detail::SessionKeyStorage>(locked);
        KeychainStore::setStorage(storage);
        const auto restore = qScopeGuard([earlier] {
            KeychainStore::remove(KeychainStore::Key::accountSession);
            KeychainStore::setStorage(earlier);
        });
        const QString user = locked ? u"u-locked-start"_s : u"u-known-start"_s;
        tst_pelko_app_detail::saveSession(u"tok"_s, user);
        // As a launch finds it: nothing in the cache, the session read ahead. From here to the window no event
        // loop runs, as none runs in a launch: work that earlier tests left queued or timed (whatever reads the
        // session to ask the server something) would read it here, with the unlocking read that a launch leaves to
        // the pages, and the library would open before the window for a keyring the user never unlocked.
        KeychainStore::clearCacheForTesting();
        KeychainStore::readAhead(KeychainStore::Key::accountSession);
        // The read ahead has asked (and, locked, found the item behind the lock) before the window opens.
        QVERIFY(tst_pelko_app_detail::waitWithoutEvents([&] { return storage->unlockedReads() > 0; }));
        if (!locked)
            QVERIFY(tst_pelko_app_detail::waitWithoutEvents(
                [] { return KeychainStore::answersAtOnce(KeychainStore::Key::accountSession); }));
        else
            QVERIFY(!KeychainStore::answersAtOnce(KeychainStore::Key::accountSession));
        const QString folder = appSupportFolder() + u"/Accounts/"_s + LibraryContainer::folderName(user);
        QVERIFY(!QFileInfo::exists(folder));
        const int readsBefore = storage->unlockingReads();
        PelkoApp app;
        MainWindow *window = app.openMainWindow(PelkoApp::ContentTiming::afterFirstFrame);
        // Looked at as the window is shown, before the event loop paints its first frame: a busy machine can let
        // the first frame's time limit make the pages before that frame is painted.
        QCOMPARE(QFileInfo::exists(folder), !locked);
        QCOMPARE(storage->unlockingReads(), readsBefore);
        QTRY_VERIFY_WITH_TIMEOUT(app.account().isSignedIn(), test::kHangLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder), test::kHangLimitMs);
        // Read ahead, the session needed no read that may ask; locked, the pages' read asked.
        QCOMPARE(storage->unlockingReads() > readsBefore, locked);
        window->close();
    }

    // The recordings' titles that the review pages show wait for the content's first frame, but a review page
    // made before it, with the content or just after it, has them from its own first frame.
    void reviewPagesHaveTheTitlesFromTheirFirstFrame_data()
    {
        QTest::addColumn<bool>("withTheContent");
        QTest::newRow("made with the content") << true;
        QTest::newRow("made before the content's first frame") << false;
    }
    void reviewPagesHaveTheTitlesFromTheirFirstFrame()
    {
        using namespace pelko;
        QFETCH(bool, withTheContent);
        PelkoApp app;
        LibraryStore &library = app.library().store();
        MeetingProject *lecture = library.insert(std::make_unique<MeetingProject>(u"Cell walls"_s, SourceKind::recording));
        QVERIFY(library.save());
        const QString key = lecture->id().toString(QUuid::WithoutBraces).toUpper();
        std::optional<QString> titleAtFirstFrame;
        // The content's first frame, which shows the review page.
        tst_pelko_app_detail::PaintWatch<RootView> watch([&] {
            if (!titleAtFirstFrame)
                titleAtFirstFrame = app.reviewUI().titles().value(key);
        });
        if (withTheContent)
            app.router().navigate(Route::review());
        MainWindow *window = app.openMainWindow();
        if (!withTheContent)
            app.router().navigate(Route::review());
        QTRY_VERIFY_WITH_TIMEOUT(titleAtFirstFrame.has_value(), test::kHangLimitMs);
        QCOMPARE(qobject_cast<RootView *>(window->centralWidget())->page()->objectName(), u"MacReviewPage"_s);
        QCOMPARE(*titleAtFirstFrame, u"Cell walls"_s);
        window->close();
        library.remove(lecture);
        QVERIFY(library.save());
    }

    // The review routes show the review area's pages, standing on the app's review store, generator and state.
    void reviewRoutesShowTheReviewPages()
    {
        using namespace pelko;
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        auto *root = qobject_cast<RootView *>(window->centralWidget());
        QVERIFY(root);
        app.router().navigate(Route::review());
        QTRY_VERIFY(root->page() && root->page()->findChild<MacReviewPage *>());
        QCOMPARE(root->page()->objectName(), u"MacReviewPage"_s);

        const QUuid setID = QUuid::createUuid();
        app.reviewUI().present(setID, true);
        QTRY_VERIFY(root->page() && root->page()->findChild<ReviewSetView *>());
        QCOMPARE(root->page()->findChild<ReviewSetView *>()->setID(), setID);
        window->close();
    }

    void termsSheetWaitsForEverythingElse_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<bool>("shown");
        QTest::newRow("nothing in the way") << QString() << true;
        QTest::newRow("no new terms") << u"noTerms"_s << false;
        QTest::newRow("signed out") << u"signedOut"_s << false;
        QTest::newRow("what's new showing") << u"whatsNewShowing"_s << false;
        QTest::newRow("what's new checking") << u"whatsNewChecking"_s << false;
        QTest::newRow("sign-in sheet up") << u"signIn"_s << false;
    }

    void termsSheetWaitsForEverythingElse()
    {
        using namespace pelko;
        QFETCH(QString, blocker);
        QFETCH(bool, shown);
        if (blocker == u"signedOut")
            KeychainStore::remove(KeychainStore::Key::accountSession);
        else
            tst_pelko_app_detail::saveSession(u"tok"_s, u"u"_s);
        PelkoApp app;
        TermsUpdatePrompt::shared().setNeeded(blocker != u"noTerms");
        WhatsNewState::shared().isShowing.set(blocker == u"whatsNewShowing");
        WhatsNewState::shared().checking.set(blocker == u"whatsNewChecking");
        SignInPrompt::shared().setShown(blocker == u"signIn");
        QCOMPARE(app.termsSheetShown(), shown);

        // The window shows the sheet once nothing stands in its way any more.
        MainWindow *window = app.openMainWindow();
        auto *root = qobject_cast<RootView *>(window->centralWidget());
        QVERIFY(root);
        QCoreApplication::processEvents();
        QCOMPARE(root->termsSheet() != nullptr, shown);
        WhatsNewState::shared().isShowing.set(false);
        WhatsNewState::shared().checking.set(false);
        SignInPrompt::shared().setShown(false);
        const bool dueLater = blocker != u"noTerms" && blocker != u"signedOut";
        QCOMPARE(root->termsSheet() != nullptr, dueLater);
        if (dueLater) {
            QVERIFY(root->termsSheet()->isVisible());
            app.account().acknowledgeTermsUpdate(std::nullopt);
            QTRY_VERIFY(!root->termsSheet());
        }
        TermsUpdatePrompt::shared().dismiss();
        window->close();
    }

    // A deletion the server accepted removes the account's practice files of the review store that follows it.
    void deletionRemovesTheAccountsPracticeFiles()
    {
        using namespace pelko;
        tst_pelko_app_detail::saveSession(u"tok"_s, u"u"_s);
        m_server->route("DELETE", u"/v1/me"_s, test::FakeResponse::json(204, QJsonObject()));
        PelkoApp app;
        QCOMPARE(app.review().userID(), std::optional(u"u"_s));
        const QString folder = *PracticeVault::defaultFolder();
        QFile file(folder + u'/' + PracticeVault::fileName(u"u"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("sealed");
        file.close();
        QVERIFY(QCoro::waitFor(app.account().deleteAccount(std::nullopt, nullptr)));
        QVERIFY(!app.account().isSignedIn());
        QVERIFY(!QFile::exists(file.fileName()));
    }
};

PELKO_TEST(PelkoAppTest)
#include "tst_pelko_app.moc"
