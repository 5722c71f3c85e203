// The update prompt over a real configuration store (fake server), the shared offer holder, a recorder driven into
// recording, a coordinator with a running task and onboarding; and the card itself: texts, notes, keys, backdrop,
// narrow windows and its pictures.
#include "account/account_fixture.h"
#include "core/date.h"
#include "model/color_theme.h"
#include "notices/app_config.h"
#include "notices/web_update_offer.h"
#include "onboarding/onboarding_state.h"
#include "processing/processing_coordinator.h"
#include "recording/recording_fixture.h"
#include "sync/sync_engine.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_store.h"
#include "ui/notices/update_card.h"
#include "ui/notices/update_prompt_host.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tst_update_prompt_detail {

// Making setPhase public lets a test put the recorder into a phase directly, without going through
// a real recording.
class Recorder : public RecordingUnderTest
{
public:
    using RecordingUnderTest::RecordingUnderTest;
    using RecordingController::setPhase;
};

// The id is the one the host gives an offer of build 216, and the last field marks the card as not
// required. A null version stands for an offer that names none.
UpdateCardModel offerModel(int notes, QString version = u"2.4.0"_s)
{
    QStringList lines;
    for (int i = 1; i <= notes; ++i)
        lines << u"Note %1: clearer summaries and a faster library"_s.arg(i);
    return {u"web-216"_s, std::move(version), lines, false};
}

} // namespace tst_update_prompt_detail

// init() builds the services, makeHost() joins them to a host, and the tests then change one
// service at a time and look at the host's model and layer. The hosts are locals of the tests, so
// they are gone before cleanup() takes down the services they point to.
class UpdatePromptTest : public QObject
{
    Q_OBJECT
    AccountFixture f;
    std::unique_ptr<QWidget> m_content;
    std::unique_ptr<AppConfigStore> m_store;
    std::unique_ptr<WebUpdateOffer> m_offer;
    std::unique_ptr<OnboardingState> m_onboarding;
    std::unique_ptr<tst_update_prompt_detail::Recorder> m_recorder;
    std::unique_ptr<ProcessingCoordinator> m_coordinator;
    std::unique_ptr<LibraryStore> m_library;
    // How often the update check, the offer's update action and its later action have run.
    int m_checks = 0;
    int m_updates = 0;
    int m_laters = 0;

    // Services carries bare pointers, so a service must not be replaced while a host over it
    // lives.
    std::unique_ptr<UpdatePromptHost> makeHost()
    {
        UpdatePromptHost::Services services;
        services.store = m_store.get();
        services.offer = m_offer.get();
        services.onboarding = m_onboarding.get();
        services.recorder = m_recorder.get();
        services.coordinator = m_coordinator.get();
        // The check puts its own onUpdate in place before it sets the offer, so m_updates also
        // counts an install that follows straight from the check.
        services.checkForUpdatesNow = [this]() -> QCoro::Task<> {
            ++m_checks;
            // The check finds a newer release, as the updater leaves it in the holder.
            m_offer->onUpdate = [this] { ++m_updates; };
            m_offer->setOffer(WebUpdateOffer::Offer{300, u"2.5.0"_s, {}});
            co_return;
        };
        auto host = std::make_unique<UpdatePromptHost>(services, m_content.get());
        // The host belongs to the content in the app; the test owns it here.
        host->setParent(nullptr);
        return host;
    }
    // The actions are set before the offer, so they are in place when the card appears. Build 216
    // is one above the 215 that init() gives the store.
    void offer(qint64 build = 216)
    {
        m_offer->onUpdate = [this] { ++m_updates; };
        m_offer->onLater = [this] { ++m_laters; };
        m_offer->setOffer(WebUpdateOffer::Offer{build, u"2.4.0"_s, {u"Faster"_s}});
    }
    // The lowest supported build is far above 215, which makes the update required. The version
    // 9.0 in the reply is the one the required card shows.
    void requireUpdate()
    {
        f.server->route("GET", u"/v1/app/config"_s,
                        FakeResponse::json(200, QJsonObject{{u"min_supported_build"_s, 9'999'999},
                                                            {u"latest"_s, QJsonObject{{u"version"_s, u"9.0"_s}}}}));
        // The spy is connected before refresh() starts, so the signal cannot be missed.
        QSignalSpy finished(m_store.get(), &AppConfigStore::refreshFinished);
        m_store->refresh();
        QVERIFY(finished.wait(5000));
        QVERIFY(m_store->updateRequired());
    }
    // A dismissed layer still exists while it fades out, so a layer that is not null does not yet
    // mean a card on screen.
    static bool showing(const UpdatePromptHost &host)
    {
        return host.layer() && !host.layer()->isDismissing() && host.layer()->isVisible();
    }

private Q_SLOTS:
    void init()
    {
        // The fixture comes first: its fake server and clock have to stand before the store and
        // the coordinator are made.
        f.setUp();
        m_content = std::make_unique<QWidget>();
        // Large enough that the point (3, 3), clicked by several tests, lies on the backdrop and
        // not on the card.
        m_content->resize(900, 640);
        AppConfigStore::Environment environment;
        environment.versionText = u"2.3.0"_s;
        environment.build = 215;
        environment.backgroundCheck = []() -> QCoro::Task<> { co_return; };
        m_store = std::make_unique<AppConfigStore>(environment);
        m_offer = std::make_unique<WebUpdateOffer>();
        m_onboarding = std::make_unique<OnboardingState>(QStringList{u"pelko"_s, u"-PelkoSkipOnboarding"_s});
        m_library = std::move(*LibraryStore::openInMemory());
        m_recorder = std::make_unique<tst_update_prompt_detail::Recorder>();
        m_coordinator = std::make_unique<ProcessingCoordinator>();
        m_checks = m_updates = m_laters = 0;
    }
    void cleanup()
    {
        // The sync engine is shared by the whole process, so a runner set by one test would
        // otherwise stay for the next.
        SyncEngine::shared().setRunner({});
        // The coordinator's tasks work on projects that the library owns, so it goes before the
        // library.
        m_coordinator.reset();
        m_recorder.reset();
        m_library.reset();
        m_content.reset();
        m_store.reset();
        f.tearDown();
    }

    // The card waits while onboarding is on screen, a recording is active or something is processed, and comes
    // back unchanged.
    void waitsForTheUser()
    {
        auto host = makeHost();
        m_content->show();
        // Onboarding is on screen before the offer arrives, so no layer may be made at all. Later
        // the layer exists and is dismissed instead.
        m_onboarding->setShowing(true);
        offer();
        QVERIFY(!host->currentModel());
        QVERIFY(!host->layer());
        m_onboarding->setShowing(false);
        QVERIFY(showing(*host));
        // A copy, because the host drops its model while it holds the card back and the returning
        // card is compared with this one.
        const UpdateCardModel shown = *host->currentModel();
        QCOMPARE(shown.id, u"web-216"_s);

        m_recorder->setPhase(RecordingController::Phase::recording);
        // The model goes at once, while the layer stays until its fade has ended.
        QVERIFY(!host->currentModel() && host->layer()->isDismissing());
        m_recorder->setPhase(RecordingController::Phase::stopping);
        // Processing the recording holds it back too.
        SyncEngine::shared().setRunner([]() -> QCoro::Task<> { co_return; });
        // The task sleeps for a minute on the shared manual clock, so it runs until the test
        // advances the time.
        m_coordinator->setTaskRun([](MeetingProject &, LibraryStore &, bool, CancelToken cancel) -> QCoro::Task<> {
            co_await Clock::shared().sleep(1min, cancel);
        });
        // The library takes ownership on the next line; the bare pointer stays usable because the
        // project is not removed from it.
        auto *project = new MeetingProject(u"Heat"_s, SourceKind(SourceKind::recording));
        m_library->insert(std::unique_ptr<MeetingProject>(project));
        // The task starts while the recorder is still stopping. Going idle first would leave a gap
        // in which nothing holds the card back.
        m_coordinator->start(*project, *m_library, true);
        m_recorder->setPhase(RecordingController::Phase::idle);
        QVERIFY(!host->currentModel());
        // This ends the sleep, but the task leaves the list through the event loop, hence the
        // polling below.
        f.clock->advance(1min);
        QTRY_VERIFY(m_coordinator->tasks().isEmpty());
        QVERIFY(showing(*host));
        QCOMPARE(host->layer()->model(), shown);
    }

    void requiredWinsAndInstallsWhatTheCheckFinds()
    {
        auto host = makeHost();
        // The offer is there first, so this also shows a required card replacing an offer that is
        // already on screen.
        offer();
        requireUpdate();
        QCOMPARE(host->currentModel()->id, u"required"_s);
        QCOMPARE(host->currentModel()->version, u"9.0"_s);
        QVERIFY(host->layer()->model().required);
        // The backdrop and Escape do nothing on a required card.
        QTest::keyClick(host->layer(), Qt::Key_Escape);
        QTest::mouseClick(host->layer(), Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(m_laters, 0);
        // The offer is still held behind the required card; a press that counted as Later would
        // have cleared it.
        QVERIFY(m_offer->offer());
        // Update runs the menu's check; the release it found is installed at once rather than left behind the card.
        m_updates = 0;
        QTest::keyClick(host->layer(), Qt::Key_Return);
        QTRY_COMPARE(m_checks, 1);
        // The action set by the check has run and its offer is cleared, but the store still
        // demands an update, so the required card stays.
        QCOMPARE(m_updates, 1);
        QVERIFY(!m_offer->offer());
        QCOMPARE(host->currentModel()->id, u"required"_s);
    }

    void offerButtons()
    {
        auto host = makeHost();
        offer();
        // Update: the offer is cleared, then its action runs.
        bool clearedFirst = false;
        // The lambda refers to a local variable; the next offer() replaces it while that variable
        // still lives.
        m_offer->onUpdate = [this, &clearedFirst] {
            clearedFirst = !m_offer->offer();
            ++m_updates;
        };
        host->layer()->card()->updateButton()->click();
        QVERIFY(clearedFirst);
        QCOMPARE(m_updates, 1);
        QVERIFY(host->layer()->isDismissing());
        QVERIFY(m_offer->onUpdate); // the actions stay set

        // An answer clears the offer, so the next case has to make a new one.
        offer();
        host->layer()->card()->laterButton()->click();
        QCOMPARE(m_laters, 1);
        offer();
        QTest::keyClick(host->layer(), Qt::Key_Escape);
        QCOMPARE(m_laters, 2);
        offer();
        // A click on the card is not a click on the backdrop.
        const QPoint onCard = host->layer()->card()->geometry().topLeft() + QPoint(30, 30);
        QTest::mouseClick(host->layer(), Qt::LeftButton, {}, onCard);
        QCOMPARE(m_laters, 2);
        QTest::mouseClick(host->layer(), Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(m_laters, 3);
        QVERIFY(!m_offer->offer());
    }

    // The first refresh 4 s after the content shows, and at once when the content goes within those 4 s.
    void refreshes()
    {
        f.server->route("GET", u"/v1/app/config"_s, FakeResponse::json(200, QJsonObject{}));
        {
            // The inner blocks end the host before m_store is replaced, as the host keeps a bare
            // pointer to the store.
            auto host = makeHost();
            m_content->show();
            // 3900 ms and 100 ms make up the 4 s, with the fetch starting exactly at the end.
            f.clock->advance(3900ms);
            QVERIFY(!m_store->fetching());
            f.clock->advance(100ms);
            QVERIFY(m_store->fetching());
            // The fetch is waited out, so none is in flight when the store is replaced.
            QSignalSpy finished(m_store.get(), &AppConfigStore::refreshFinished);
            QVERIFY(finished.wait(5000));
        }
        // Becoming active asks again (the store's throttle then decides).
        {
            m_store = std::make_unique<AppConfigStore>(AppConfigStore::Environment{});
            auto host = makeHost();
            QSignalSpy finished(m_store.get(), &AppConfigStore::refreshFinished);
            // The signal is emitted by hand, so the test does not depend on real window focus.
            // Becoming inactive must start nothing.
            Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
            QVERIFY(!m_store->fetching());
            Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
            // Once the content has painted: on the next turn, as it already has. The fetch from the fake server can
            // start and end between two looks at the store, so what is waited for is its end.
            QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
        }
        m_store = std::make_unique<AppConfigStore>(AppConfigStore::Environment{});
        auto host = makeHost();
        // One of the 4 s has passed when the host goes, so the refresh below can come only from
        // its destruction.
        f.clock->advance(1000ms);
        QVERIFY(!m_store->fetching());
        QSignalSpy finished(m_store.get(), &AppConfigStore::refreshFinished);
        host.reset();
        QVERIFY(m_store->fetching());
        QVERIFY(finished.wait(5000));
    }

    void cardTexts()
    {
        using tst_update_prompt_detail::offerModel;
        // The language applies to the whole process, so it is set here for the expected texts and
        // set back to English after the Chinese ones.
        AppLanguage::applyLive(AppLanguage::en);
        // Without a version the title uses its own wording rather than leaving a gap where the
        // number would be.
        QCOMPARE(UpdateCard::title(offerModel(0, QString())), u"A New Pelko Is Available"_s);
        QCOMPARE(UpdateCard::title(offerModel(0)), u"Pelko 2.4.0 is available"_s);
        QCOMPARE(UpdateCard::message(offerModel(0)), u"You have "_s + appVersion());
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(UpdateCard::title(offerModel(0, QString())), u"Pelko 有新版本"_s);
        QCOMPARE(UpdateCard::title(offerModel(0)), u"新版本 2.4.0 可用"_s);
        AppLanguage::applyLive(AppLanguage::en);

        UpdateCard none(offerModel(0));
        QVERIFY(!none.notesBox());
        // Six notes are cut to four lines, and a card without notes has no notes box at all.
        UpdateCard six(offerModel(6));
        QCOMPARE(six.noteLines().size(), 4);
        QVERIFY(six.laterButton());
        UpdateCard required({u"required"_s, {}, {}, true});
        QVERIFY(!required.laterButton());

        // A narrow window keeps 24 points each side; a wide one never grows the card past 420.
        QWidget window;
        window.resize(400, 600);
        // The layer lives on the stack as a child of the window. Declared after it, it is
        // destroyed first; the other way round the window would delete it.
        UpdateCardLayer layer(offerModel(2), &window);
        window.show();
        QCOMPARE(layer.card()->geometry().left(), 24);
        // 400 less 24 on both sides is 352. At 1000 the same sum gives 952, which is held at 420.
        QCOMPARE(layer.card()->width(), 352);
        window.resize(1000, 600);
        QCOMPARE(layer.card()->width(), 420);
        // A long note wraps to three lines at most and ends with an ellipsis.
        UpdateCardModel longNote = offerModel(0);
        longNote.notes << QString(u"A very long release note that goes on "_s).repeated(8);
        layer.setModel(longNote);
        // The fit is asked for at the label's real width, so it gives the lines as they are drawn.
        const FittedText::Fit fit = layer.card()->noteLines().first()->fit(layer.card()->noteLines().first()->width());
        QCOMPARE(fit.lines.size(), 3);
        QVERIFY(fit.truncated && fit.lines.last().endsWith(QChar(0x2026)));
    }

    void looks_data()
    {
        QTest::addColumn<QString>("look");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<int>("width");
        // Two themes, two looks, two languages and two widths make 16 rows, each with its values
        // in its name so the pictures can be told apart.
        for (const QString &theme : {u"Default"_s, u"AuroraNight"_s}) {
            for (const QString &look : {u"light"_s, u"dark"_s}) {
                for (const bool chinese : {false, true}) {
                    for (const int width : {900, 400}) {
                        const QString name = u"%1-%2-%3-%4"_s.arg(theme, look, chinese ? u"zh"_s : u"en"_s)
                                                 .arg(width);
                        QTest::newRow(qPrintable(name)) << look << chinese << theme << width;
                    }
                }
            }
        }
    }
    void looks()
    {
        QFETCH(QString, theme);
        QFETCH(int, width);
        const kit_test::RowLook look;
        // The row's "Default" is just a label for the file name; the theme itself is found by its
        // own id.
        ThemeStore::shared().adopt(ColorTheme::theme(theme == u"Default"_s ? ColorTheme::kDefaultId : theme),
                                   Date::now());
        using tst_update_prompt_detail::offerModel;
        const QList<std::pair<QString, UpdateCardModel>> cards{
            {u"required"_s, {u"required"_s, u"2.4.0"_s, {}, true}},
            {u"offer0"_s, offerModel(0)},
            {u"offer2"_s, offerModel(2)},
            {u"offer6"_s, offerModel(6)}};
        for (const auto &[name, model] : cards) {
            QWidget window;
            window.setAutoFillBackground(true);
            window.resize(width, 560);
            UpdateCardLayer layer(model, &window);
            layer.present();
            // present() fades the card in, so the picture waits until the card is practically
            // opaque.
            QTRY_VERIFY(ShapeEffect::of(layer.card())->opacity() >= 0.999);
            test::saveWidgetPng(&window, u"update_card_%1-%2-%3-%4"_s.arg(name, theme).arg(width).arg(look.suffix()));
        }
        // The theme store is shared, so the default theme is put back for the tests that follow.
        ThemeStore::shared().adopt(ColorTheme::theme(ColorTheme::kDefaultId), Date::now());
    }
};

PELKO_TEST(UpdatePromptTest)
#include "tst_update_prompt.moc"
