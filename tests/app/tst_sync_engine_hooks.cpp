// What the application hands the sync engine: the synced appearance against the real theme store, with the
// server's clock 30 s ahead of the device's (a choice made here is compared in the server's time, and a theme the
// catalogue does not know applies the default), and the busy guard over the real recording controller and
// processing coordinator, which it keeps no longer alive than they are.
#include "app/sync_engine_hooks.h"
#include "library/library_store.h"
#include "model/color_theme.h"
#include "processing/processing_coordinator.h"
#include "recording/recording_fixture.h"
#include "support/test_registry.h"
#include "sync/content_hashes.h"
#include "sync/sync_engine.h"
#include "sync/sync_clock_fixture.h"
#include "ui/kit/theme_store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

class SyncEngineHooksTest : public QObject
{
    Q_OBJECT
    test::SyncClockFixture f;

    static SyncAPI::Item appearance(const QString &theme, Date modifiedAt)
    {
        SyncAPI::Item item;
        item.kind = u"preference"_s;
        item.id = u"appearance"_s;
        item.rev = 5;
        item.modifiedAt = modifiedAt;
        item.data = QJsonDocument(QJsonObject{{u"v"_s, 1}, {u"theme"_s, theme}}).toJson(QJsonDocument::Compact);
        return item;
    }

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void theAppearanceComparesTheChoiceInTheServersTime()
    {
        ThemeStore themes;
        SyncEngine engine;
        installSyncEngineHooks(engine, themes);
        auto store = std::move(*LibraryStore::openInMemory());
        SyncStateFile state;
        const QString mine = ColorTheme::all().at(1).id;
        const QString theirs = ColorTheme::all().at(2).id;

        // Chosen here at 12:00:00 on the device, 12:00:30 on the server's clock.
        f.learnServerClock(30);
        const Date chosenAt = f.clock->now();
        themes.adopt(ColorTheme::theme(mine), chosenAt);
        engine.applyRemoteItem(appearance(theirs, chosenAt.addingTimeInterval(20)), state, *store, false);
        QCOMPARE(themes.chosen().id, mine);
        QVERIFY(!state.hashes.contains(u"preference/appearance"_s));

        const Date later = chosenAt.addingTimeInterval(31);
        engine.applyRemoteItem(appearance(u"Hologram"_s, later), state, *store, false);
        QCOMPARE(themes.chosen().id, ColorTheme::kDefaultId.toString());
        QCOMPARE(themes.chosenAt(), std::optional(later));
        QCOMPARE(state.hashes.value(u"preference/appearance"_s),
                 *contentHashOfAppearance(AppearancePreference{1, ColorTheme::kDefaultId.toString()}));
    }
};

// The guard asks the real recording controller and processing coordinator of the process.
class SyncBusyGuardTest : public QObject
{
    Q_OBJECT
    test::RecordingFixture f;

    class IdleAgain : public test::RecordingUnderTest
    {
    public:
        using RecordingUnderTest::RecordingUnderTest;
        using RecordingController::setPhase;
    };

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void onlyTheRecordingUnderWayAndThoseBeingProcessedAreBusy()
    {
        SyncEngine engine;
        ThemeStore themes;
        installSyncEngineHooks(engine, themes);

        MeetingProject *recorded = f.storedProject();
        MeetingProject *third = f.storedProject();
        MeetingProject *processed = f.storedProject();
        {
            IdleAgain controller(f.services());
            f.record(controller, recorded);
            QVERIFY(engine.isBusyHere(*recorded));
            QVERIFY(!engine.isBusyHere(*third));

            controller.setPhase(RecordingController::Phase::idle);
            QCOMPARE(controller.project(), recorded);
            QVERIFY(!engine.isBusyHere(*recorded));

            ProcessingCoordinator coordinator;
            test::holdProcessing(coordinator);
            coordinator.start(*processed, *f.store, false);
            QVERIFY(engine.isBusyHere(*processed));
            QVERIFY(!engine.isBusyHere(*third));
            coordinator.cancel(*processed);
        }
        // Gone, neither keeps anything busy.
        QVERIFY(!engine.isBusyHere(*recorded));
        QVERIFY(!engine.isBusyHere(*processed));
    }
};

PELKO_TEST(SyncEngineHooksTest)
PELKO_TEST(SyncBusyGuardTest)

#include "tst_sync_engine_hooks.moc"
