// Links of Pelko's own scheme: what each kind is, the rules that hold them back (onboarding, a running recording),
// their delay, files and calendar files handed to the application, and a link opened with a second `pelko`.
#include "app/app_delegate.h"
#include "app/deep_link_center.h"
#include "core/bilingual_text.h"
#include "integrations/search/spotlight_index.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "core/clock.h"
#include "core/deep_link_kind.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "import/incoming_files.h"
#include "library/file_store.h"
#include "onboarding/onboarding_state.h"
#include "notices/whats_new_state.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "platform/single_instance.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/media_fixtures.h"
#include "support/test_environment.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace pelko::tst_deep_link_center_detail {

class FakeRecorder final : public AppRouter::Recorder
{
public:
    bool active = false;
    int resets = 0;
    bool isActive() const override { return active; }
    bool isIdle() const override { return !active; }
    bool holdsProject() const override { return false; }
    void reset() override { ++resets; }
};

struct Fixture {
    FakeRecorder recorder;
    AppRouter router;
    DeepLinkCenter center;
    int broughtToFront = 0;
    bool otherDeviceRecords = false;
    int liveViewers = 0;
    QStringList files;

    Fixture()
    {
        DeepLinkCenter::Services services;
        services.recorder = [this] { return &recorder; };
        services.bringToFront = [this] { ++broughtToFront; };
        services.presentOtherDeviceLive = [this] {
            liveViewers += otherDeviceRecords ? 1 : 0;
            return otherDeviceRecords;
        };
        services.receiveFile = [this](const QString &path) { files.append(path); };
        center.setServices(std::move(services));
    }
    Route::Kind page() const { return router.currentRoute().kind(); }
};

QString toastText()
{
    const auto &item = SnackbarCenter::shared().current();
    return item ? item->message : QString();
}

} // namespace pelko::tst_deep_link_center_detail


class DeepLinkCenterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        using namespace pelko;
        Settings::setStandard(std::make_shared<Settings>());
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        OnboardingState::shared().setShowing(false);
        WhatsNewState::shared().isShowing.set(false);
        SnackbarCenter::shared().dismiss(SnackbarCenter::shared().current() ? std::optional(SnackbarCenter::shared().current()->id)
                                                                          : std::nullopt);
    }
    void cleanup() { pelko::Clock::setShared(nullptr); }

    void linkKinds_data()
    {
        using pelko::DeepLinkKind;
        QTest::addColumn<QString>("link");
        QTest::addColumn<DeepLinkKind>("kind");
        QTest::newRow("events") << u"pelko://events"_s << DeepLinkKind::events;
        QTest::newRow("event with an identifier") << u"pelko://event/1234"_s << DeepLinkKind::events;
        QTest::newRow("event with a query") << u"pelko://event?id=7&start=0"_s << DeepLinkKind::events;
        QTest::newRow("record") << u"pelko://record"_s << DeepLinkKind::record;
        QTest::newRow("home") << u"pelko://home"_s << DeepLinkKind::home;
        QTest::newRow("live, trailing slash") << u"pelko://live/"_s << DeepLinkKind::live;
        QTest::newRow("review in the path") << u"pelko:review"_s << DeepLinkKind::review;
        QTest::newRow("appearance, any case") << u"PELKO://Settings/Appearance"_s << DeepLinkKind::appearance;
        QTest::newRow("appearance in the path") << u"pelko:settings/appearance"_s << DeepLinkKind::appearance;
        QTest::newRow("settings alone") << u"pelko://settings"_s << DeepLinkKind::invalid;
        QTest::newRow("settings, another page") << u"pelko://settings/account"_s << DeepLinkKind::invalid;
        QTest::newRow("settings, appearance third") << u"pelko://settings/x/appearance"_s << DeepLinkKind::invalid;
        QTest::newRow("nothing after the colon") << u"pelko:"_s << DeepLinkKind::home;
        QTest::newRow("no host") << u"pelko://"_s << DeepLinkKind::home;
        QTest::newRow("empty host, path names the kind") << u"pelko:///record"_s << DeepLinkKind::record;
        QTest::newRow("only slashes") << u"pelko:////"_s << DeepLinkKind::home;
        QTest::newRow("empty parts skipped") << u"pelko:/Events//x/"_s << DeepLinkKind::events;
        QTest::newRow("further parts ignored") << u"pelko:home/x/y"_s << DeepLinkKind::home;
        QTest::newRow("further parts after a host") << u"pelko://events/a/b"_s << DeepLinkKind::events;
        QTest::newRow("unknown host") << u"pelko://upload"_s << DeepLinkKind::invalid;
        QTest::newRow("unknown path") << u"pelko:/../../etc/passwd"_s << DeepLinkKind::invalid;
        QTest::newRow("kind as a later part only") << u"pelko://x/events"_s << DeepLinkKind::invalid;
        QTest::newRow("mixed-case scheme") << u"Pelko:Live"_s << DeepLinkKind::live;
        QTest::newRow("web link") << u"https://pelko.app/events"_s << DeepLinkKind::invalid;
        QTest::newRow("sign-in scheme") << u"pelko-auth://events"_s << DeepLinkKind::invalid;
        QTest::newRow("no scheme") << u"events"_s << DeepLinkKind::invalid;
        QTest::newRow("file") << u"file:///tmp/events"_s << DeepLinkKind::invalid;
    }
    void linkKinds()
    {
        QFETCH(QString, link);
        QFETCH(pelko::DeepLinkKind, kind);
        QCOMPARE(pelko::deepLinkKind(QUrl(link)), kind);
    }

    // Idle, every kind opens its page and brings Pelko forward; during a recording only the workspace, the live
    // link and the Appearance page get through, and the recording is not touched.
    void handlingByKindAndRecording_data()
    {
        using pelko::DeepLinkKind;
        using pelko::Route;
        QTest::addColumn<bool>("recording");
        QTest::addColumn<DeepLinkKind>("kind");
        QTest::addColumn<Route::Kind>("page");
        QTest::addColumn<int>("toFront");
        QTest::addColumn<bool>("appearance");
        QTest::newRow("events") << false << DeepLinkKind::events << Route::Kind::events << 1 << false;
        QTest::newRow("home") << false << DeepLinkKind::home << Route::Kind::home << 1 << false;
        QTest::newRow("review") << false << DeepLinkKind::review << Route::Kind::review << 1 << false;
        QTest::newRow("record") << false << DeepLinkKind::record << Route::Kind::workspace << 1 << false;
        QTest::newRow("appearance") << false << DeepLinkKind::appearance << Route::Kind::today << 0 << true;
        QTest::newRow("recording: events") << true << DeepLinkKind::events << Route::Kind::today << 0 << false;
        QTest::newRow("recording: home") << true << DeepLinkKind::home << Route::Kind::today << 0 << false;
        QTest::newRow("recording: review") << true << DeepLinkKind::review << Route::Kind::today << 0 << false;
        QTest::newRow("recording: record") << true << DeepLinkKind::record << Route::Kind::workspace << 1 << false;
        QTest::newRow("recording: live") << true << DeepLinkKind::live << Route::Kind::workspace << 1 << false;
        QTest::newRow("recording: appearance") << true << DeepLinkKind::appearance << Route::Kind::today << 0 << true;
    }
    void handlingByKindAndRecording()
    {
        using namespace pelko;
        QFETCH(bool, recording);
        QFETCH(DeepLinkKind, kind);
        QFETCH(Route::Kind, page);
        QFETCH(int, toFront);
        QFETCH(bool, appearance);
        tst_deep_link_center_detail::Fixture f;
        f.recorder.active = recording;
        WhatsNewState::shared().isShowing.set(true);
        f.center.handle(kind);
        QCOMPARE(f.page(), page);
        QCOMPARE(f.broughtToFront, toFront);
        QCOMPARE(f.center.showAppearance(), appearance);
        // A running recording is never reset; a finished one is, when the workspace opens.
        QCOMPARE(f.recorder.resets, !recording && kind == DeepLinkKind::record ? 1 : 0);
        // Any link wins over the what's-new sheet, also one that changes nothing.
        QVERIFY(!WhatsNewState::shared().isShowing.value());
    }

    // The live link follows another device's recording when there is one; otherwise it opens the workspace and
    // says that other devices show live captions while this one records.
    void liveLink()
    {
        using namespace pelko;
        tst_deep_link_center_detail::Fixture f;
        f.otherDeviceRecords = true;
        f.center.handle(DeepLinkKind::live);
        QCOMPARE(f.liveViewers, 1);
        QCOMPARE(f.page(), Route::Kind::today);
        QVERIFY(tst_deep_link_center_detail::toastText().isEmpty());

        f.otherDeviceRecords = false;
        f.center.handle(DeepLinkKind::live);
        QCOMPARE(f.page(), Route::Kind::workspace);
        QCOMPARE(tst_deep_link_center_detail::toastText(),
                 u"Your other devices show live captions while you record"_s);
        m_clock->advance(std::chrono::milliseconds(7999));
        QVERIFY(!tst_deep_link_center_detail::toastText().isEmpty());
        m_clock->advance(std::chrono::milliseconds(1));
        QVERIFY(tst_deep_link_center_detail::toastText().isEmpty());
    }

    // A link waits 0.4 seconds, each arrival on its own; an unknown path opens the library, another scheme nothing.
    void receivedLinksWaitAndFallBackToTheLibrary()
    {
        using namespace pelko;
        tst_deep_link_center_detail::Fixture f;
        f.center.receive(QUrl(u"pelko://events"_s));
        m_clock->advance(std::chrono::milliseconds(399));
        QCOMPARE(f.page(), Route::Kind::today);
        m_clock->advance(std::chrono::milliseconds(1));
        QCOMPARE(f.page(), Route::Kind::events);

        f.center.receive(QUrl(u"pelko://settings"_s));
        f.center.receive(QUrl(u"pelko://no-such-page"_s));
        m_clock->advance(std::chrono::milliseconds(400));
        QCOMPARE(f.page(), Route::Kind::home);
        QCOMPARE(f.broughtToFront, 3);

        f.center.receive(QUrl(u"https://example.com/events"_s));
        f.center.receive(QUrl(u"pelko-auth://callback?code=1"_s));
        m_clock->advance(std::chrono::seconds(1));
        QCOMPARE(f.page(), Route::Kind::home);
        QCOMPARE(f.broughtToFront, 3);
        QCOMPARE(m_clock->pendingCalls(), 0);
    }

    // During the first-run onboarding links are dropped for good, while a file is still taken in.
    void onboardingDropsLinksButNotFiles()
    {
        using namespace pelko;
        tst_deep_link_center_detail::Fixture f;
        Settings::standard().setBool(QString::fromLatin1(kOnboardingPendingKey), true);
        WhatsNewState::shared().isShowing.set(true);
        f.center.receive(QUrl(u"pelko://events"_s));
        f.center.receive(QUrl::fromLocalFile(u"/tmp/lecture.m4a"_s));
        m_clock->advance(std::chrono::seconds(1));
        QCOMPARE(f.page(), Route::Kind::today);
        QCOMPARE(f.files, QStringList{u"/tmp/lecture.m4a"_s});
        QVERIFY(WhatsNewState::shared().isShowing.value());

        // Over, the dropped link does not come back; a new one works, and a direct call is held back no more.
        Settings::standard().setBool(QString::fromLatin1(kOnboardingPendingKey), false);
        m_clock->advance(std::chrono::seconds(1));
        QCOMPARE(f.page(), Route::Kind::today);
        f.center.receive(QUrl(u"pelko://review"_s));
        m_clock->advance(std::chrono::milliseconds(400));
        QCOMPARE(f.page(), Route::Kind::review);
        OnboardingState::shared().setShowing(true);
        f.center.handle(DeepLinkKind::events);
        QCOMPARE(f.page(), Route::Kind::review);
    }

    // A chosen search result opens its recording 0.3 seconds later; during a recording only a toast says so;
    // during onboarding, or without a recording id, nothing happens.
    void searchResultsOpenTheirRecording()
    {
        using namespace pelko;
        tst_deep_link_center_detail::Fixture f;
        const QUuid id = QUuid::createUuid();
        const QString type = QString::fromLatin1(SpotlightIndex::kActivityType);
        const QString key = QString::fromLatin1(SpotlightIndex::kActivityIdentifierKey);
        const QVariantMap info{{key, id.toString(QUuid::WithoutBraces).toUpper()}};

        Settings::standard().setBool(QString::fromLatin1(kOnboardingPendingKey), true);
        f.center.openSearchResult(type, info);
        Settings::standard().setBool(QString::fromLatin1(kOnboardingPendingKey), false);
        f.center.openSearchResult(type, {{key, u"../../etc"_s}});
        f.center.openSearchResult(u"other"_s, info);
        m_clock->advance(std::chrono::seconds(1));
        QCOMPARE(f.page(), Route::Kind::today);

        WhatsNewState::shared().isShowing.set(true);
        f.center.openSearchResult(type, info);
        QVERIFY(!WhatsNewState::shared().isShowing.value());
        m_clock->advance(std::chrono::milliseconds(299));
        QCOMPARE(f.page(), Route::Kind::today);
        m_clock->advance(std::chrono::milliseconds(1));
        QCOMPARE(f.router.currentRoute(), Route::detail(id));
        QCOMPARE(f.broughtToFront, 1);

        f.router.navigate(Route::home());
        f.recorder.active = true;
        f.center.openSearchResult(type, info);
        m_clock->advance(DeepLinkCenter::kSearchResultDelay);
        QCOMPARE(f.page(), Route::Kind::home);
        QCOMPARE(tst_deep_link_center_detail::toastText(),
                 bilingualText(u"正在录音，录完再打开这条录音。"_s, u"Recording in progress. Open it when you’re done."_s));
        m_clock->advance(std::chrono::milliseconds(4999));
        QVERIFY(SnackbarCenter::shared().current());
        m_clock->advance(std::chrono::milliseconds(1));
        QVERIFY(!SnackbarCenter::shared().current());
    }

    // Each growth of the calendar files shows the events page 0.3 seconds later, never during a recording.
    void calendarFilesShowTheEventsPage()
    {
        using namespace pelko;
        tst_deep_link_center_detail::Fixture f;
        f.center.calendarFilesChanged(0, 1);
        m_clock->advance(std::chrono::milliseconds(299));
        QCOMPARE(f.page(), Route::Kind::today);
        m_clock->advance(std::chrono::milliseconds(1));
        QCOMPARE(f.page(), Route::Kind::events);

        f.router.navigate(Route::home());
        f.center.calendarFilesChanged(1, 0);
        m_clock->advance(std::chrono::seconds(1));
        QCOMPARE(f.page(), Route::Kind::home);

        f.recorder.active = true;
        f.center.calendarFilesChanged(0, 2);
        m_clock->advance(std::chrono::seconds(1));
        QCOMPARE(f.page(), Route::Kind::home);
        QCOMPARE(f.broughtToFront, 1);
    }

    // A second launch's arguments: links stay links, file URLs and names become paths, nothing else is a path.
    void launchArgumentsAreLinksOrFiles_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("file");
        QTest::newRow("app link") << u"pelko://events"_s << u"pelko://events"_s << QString();
        QTest::newRow("app link, no slashes") << u"PELKO:review"_s << u"pelko:review"_s << QString();
        // A sign-in link goes to a waiting sign-in only, never to the links (none waits here).
        QTest::newRow("sign-in link") << u"pelko-auth://done?x=1"_s << QString() << QString();
        QTest::newRow("web link") << u"https://example.com/a"_s << u"https://example.com/a"_s << QString();
        QTest::newRow("file URL") << u"file:///tmp/a%20b.m4a"_s << QString() << u"/tmp/a b.m4a"_s;
        QTest::newRow("relative name") << u"notes.m4a"_s << QString() << u"/srv/lectures/notes.m4a"_s;
        QTest::newRow("name with a colon") << u"talk:part1.m4a"_s << QString() << u"/srv/lectures/talk:part1.m4a"_s;
        QTest::newRow("absolute path") << u"/data/x.ics"_s << QString() << u"/data/x.ics"_s;
    }
    void launchArgumentsAreLinksOrFiles()
    {
        using namespace pelko;
        QFETCH(QString, argument);
        QFETCH(QString, link);
        QFETCH(QString, file);
        QList<QUrl> links;
        QStringList files;
        AppDelegate::Services services;
        services.openLink = [&](const QUrl &url) { links.append(url); };
        services.openFile = [&](const QString &path) { files.append(path); };
        AppDelegate delegate(std::move(services));
        delegate.handleLaunchRequest({{argument}, u"/srv/lectures"_s});
        QCOMPARE(links, link.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(link)});
        QCOMPARE(files, file.isEmpty() ? QStringList{} : QStringList{file});
    }

    // Pelko runs offscreen; a second `pelko 'pelko://events'` hands the link over and exits, and 0.4 seconds later
    // the running Pelko shows the events page; a calendar file opened the same way shows it after 0.3 seconds.
    // During a recording, `pelko://home` changes nothing.
    void aLinkOpenedWithASecondLaunchReachesTheRunningPelko()
    {
        using namespace pelko;
        const QString runtime = test::TestEnvironment::instance().current() + u"/run"_s;
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SingleInstance instance(runtime + u"/pelko-instance"_s);
        QVERIFY(instance.listen());

        // Signed in, against the fake server: a guest's media file would be refused before it is copied.
        test::FakeServer server;
        QVERIFY(server.start());
        qputenv(kAPIBaseURLVariable, server.baseUrl().toString().toUtf8());
        QVERIFY(KeychainStore::save(u"{\"session_token\":\"tok\",\"user\":{\"id\":\"u\",\"providers\":[]}}"_s,
                                    KeychainStore::Key::accountSession));
        const auto signOut = qScopeGuard([] {
            KeychainStore::remove(KeychainStore::Key::accountSession);
            qunsetenv(kAPIBaseURLVariable);
        });
        PelkoApp app;
        // Every file the inbox publishes, seen before the app shell hands it on to the upload page, which takes it.
        QList<QUrl> published;
        QObject watcher;
        connect(&IncomingFiles::shared(), &IncomingFiles::mediaFileChanged, &watcher, [&published] {
            if (const std::optional<QUrl> file = IncomingFiles::shared().mediaFile())
                published.append(*file);
        });
        MainWindow *window = app.openMainWindow();
        QVERIFY(window);
        AppRouter &router = app.router();
        connect(&instance, &SingleInstance::requestReceived, &app.delegate(), &AppDelegate::handleLaunchRequest);
        QSignalSpy received(&instance, &SingleInstance::requestReceived);

        const auto launch = [&](const QString &link) {
            QProcess second;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
            environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
            second.setProcessEnvironment(environment);
            second.start(QStringLiteral(PELKO_BINARY), {link});
            QVERIFY(second.waitForStarted());
            QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, pelko::test::kHangLimitMs);
            QCOMPARE(second.exitCode(), 0);
        };

        launch(u"pelko://events"_s);
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, pelko::test::kHangLimitMs);
        QCOMPARE(router.currentRoute().kind(), Route::Kind::today);
        m_clock->advance(std::chrono::milliseconds(399));
        QCOMPARE(router.currentRoute().kind(), Route::Kind::today);
        m_clock->advance(std::chrono::milliseconds(1));
        QCOMPARE(router.currentRoute().kind(), Route::Kind::events);

        // A calendar file opened with Pelko is taken in and shows the events page 0.3 seconds later.
        router.navigate(Route::home());
        const QString calendar = test::TestEnvironment::instance().current() + u"/exams.ics"_s;
        QFile file(calendar);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
        file.close();
        const qsizetype waiting = IncomingFiles::shared().calendarFiles().size();
        launch(calendar);
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 2, pelko::test::kHangLimitMs);
        // The copy is made on a worker; the inbox publishes it back on this thread.
        QTRY_COMPARE_WITH_TIMEOUT(IncomingFiles::shared().calendarFiles().size(), waiting + 1,
                                  pelko::test::kHangLimitMs);
        m_clock->advance(std::chrono::milliseconds(299));
        QCOMPARE(router.currentRoute().kind(), Route::Kind::home);
        m_clock->advance(std::chrono::milliseconds(1));
        QCOMPARE(router.currentRoute().kind(), Route::Kind::events);

        // A file in the folder the design's platform hands files over in is copied like any other and stays.
        const QString inbox = test::TestEnvironment::instance().current() + u"/Documents/Inbox"_s;
        QVERIFY(QDir().mkpath(inbox));
        const QString lecture = inbox + u"/lecture.mp3"_s;
        QVERIFY(test::runTool(u"sox"_s, {u"-n"_s, inbox + u"/lecture.wav"_s, u"synth"_s, u"0.2"_s, u"sine"_s, u"440"_s}));
        QVERIFY(QFile::rename(inbox + u"/lecture.wav"_s, lecture));
        launch(lecture);
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 3, pelko::test::kHangLimitMs);
        QTRY_COMPARE_WITH_TIMEOUT(published.size(), 1, pelko::test::kHangLimitMs);
        const QString copy = published.first().toLocalFile();
        QVERIFY(copy.startsWith(FileStore::tempFolder() + u"/Incoming/"_s));
        QVERIFY(copy.endsWith(u"/lecture.mp3"_s));
        QVERIFY(QFile::exists(lecture));
        // The published file opened the upload page, which took it from the inbox; the events page is where the
        // rest of this test starts.
        QCOMPARE(router.currentRoute().kind(), Route::Kind::upload);
        QTRY_VERIFY_WITH_TIMEOUT(!IncomingFiles::shared().mediaFile().has_value(), pelko::test::kHangLimitMs);
        IncomingFiles::discardCopy(QUrl::fromLocalFile(copy));
        router.navigate(Route::events());

        // A recording under way, faked where the links read it.
        tst_deep_link_center_detail::FakeRecorder recording;
        recording.active = true;
        DeepLinkCenter::Services services;
        services.recorder = [&recording] { return &recording; };
        DeepLinkCenter::shared().setServices(std::move(services));
        launch(u"pelko://home"_s);
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 4, pelko::test::kHangLimitMs);
        m_clock->advance(std::chrono::seconds(1));
        QCOMPARE(router.currentRoute().kind(), Route::Kind::events);
        QCOMPARE(recording.resets, 0);
        DeepLinkCenter::shared().setServices({});
    }

private:
    std::shared_ptr<pelko::ManualClock> m_clock;
};

PELKO_TEST(DeepLinkCenterTest)

#include "tst_deep_link_center.moc"
