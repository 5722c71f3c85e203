#include "audio/offline_pack.h"
#include "audio/pocketsphinx_speech_packs.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "core/detached_task.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "support/scripted_speech_packs.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {
namespace offline_pack_test {

using State = OfflinePack::SpeechState;

// One pack over the scripted providers, with a recorder phase the test sets.
struct Fixture : test::OfflinePackWorld {
    bool recording = false;
    std::unique_ptr<OfflinePack> pack =
        std::make_unique<OfflinePack>(OfflinePack::Services{speech, translation, [this] { return recording; }});

    void refresh() { runDetached(pack->refresh()); }
    std::optional<QString> pending() const { return settings->stringValue(u"offline.pendingLanguage"_s); }
    bool flag(const QString &key) const { return settings->boolValue(key).value_or(false); }
    QStringList releasedLanguages() const
    {
        return settings->stringListValue(u"offline.releasedLanguages"_s).value_or(QStringList());
    }
};

} // namespace offline_pack_test

class OfflinePackTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { AppLanguage::resetForTesting(); }

    // Switched on with the pack already there: the watcher's first turn finds it installed and ends.
    void switchingOnWithThePackInstalledEndsTheWatcherAtOnce()
    {
        offline_pack_test::Fixture f;
        f.speech->statuses.insert(u"en-US"_s, SpeechPackProvider::Status::installed);
        f.pack->setEnabled(true);
        QVERIFY(!f.pack->hasWatcher());
        QCOMPARE(f.pack->speech(), offline_pack_test::State::installed());
        QCOMPARE(f.pending(), std::nullopt);
        QVERIFY(f.flag(u"offline.enabled"_s));
        QVERIFY(f.flag(u"offline.prompted"_s));
        QCOMPARE(f.speech->installationRequests, 0);
    }

    // Switched on during a recording with the pack missing: it waits, and the watcher starts the download only
    // once no recording runs and the network is unmetered.
    void thePendingPackWaitsForTheRecordingAndAnUnmeteredNetwork_data()
    {
        QTest::addColumn<bool>("unmetered");
        QTest::newRow("unmetered") << true;
        QTest::newRow("metered") << false;
    }
    void thePendingPackWaitsForTheRecordingAndAnUnmeteredNetwork()
    {
        QFETCH(bool, unmetered);
        offline_pack_test::Fixture f;
        f.network->setPath(true, unmetered);
        f.speech->statuses.insert(u"en-US"_s, SpeechPackProvider::Status::supported);
        f.speech->installGate = std::make_shared<test::TestGate>();
        f.recording = true;
        f.pack->setEnabled(true);
        QCOMPARE(f.pack->speech(), offline_pack_test::State::waiting(!unmetered));
        QCOMPARE(f.pending(), u"en-US"_s);
        QVERIFY(f.pack->hasWatcher());

        f.clock->advance(std::chrono::seconds(20));
        QCOMPARE(f.speech->installationRequests, 0);
        f.recording = false;
        f.clock->advance(OfflinePack::kWatcherInterval);
        QCOMPARE(f.speech->installationRequests, unmetered ? 1 : 0);
        if (!unmetered) {
            f.clock->advance(std::chrono::minutes(2));
            QCOMPARE(f.speech->installationRequests, 0);
            f.network->setPath(true, true);
            f.clock->advance(OfflinePack::kWatcherInterval);
            QCOMPARE(f.speech->installationRequests, 1);
        }
        QCOMPARE(f.pack->speech(), offline_pack_test::State::downloading(0));
        QCOMPARE(f.speech->reserveCalls, QStringList{u"en-US"_s});

        f.speech->installGate->open();
        QCoreApplication::processEvents();
        QCOMPARE(f.pack->speech(), offline_pack_test::State::installed());
        QCOMPARE(f.pending(), std::nullopt);
        QVERIFY(!f.pack->hasDownloadTask());
        // The next turn finds nothing pending and the watcher ends.
        f.clock->advance(OfflinePack::kWatcherInterval);
        QVERIFY(!f.pack->hasWatcher());
        QCOMPARE(f.speech->installationRequests, 1);
    }

    // Switching off stops the watcher and forgets the pending language; the running download finishes.
    void switchingOffLetsTheDownloadFinish()
    {
        offline_pack_test::Fixture f;
        f.speech->statuses.insert(u"en-US"_s, SpeechPackProvider::Status::supported);
        f.speech->installGate = std::make_shared<test::TestGate>();
        f.pack->setEnabled(true);
        QVERIFY(f.pack->hasDownloadTask());
        QCOMPARE(f.pack->speech(), offline_pack_test::State::downloading(0));

        f.pack->setEnabled(false);
        QVERIFY(!f.pack->hasWatcher());
        QCOMPARE(f.pending(), std::nullopt);
        QVERIFY(f.pack->hasDownloadTask());
        QCOMPARE(f.pack->speech(), offline_pack_test::State::downloading(0));

        f.speech->installGate->open();
        QCoreApplication::processEvents();
        QCOMPARE(f.pack->speech(), offline_pack_test::State::installed());
        QVERIFY(!f.pack->hasDownloadTask());
        QCOMPARE(f.clock->pendingCalls(), 0);
    }

    // Switched off and on again at once: one watcher runs, never two.
    void switchingOffAndOnKeepsOneWatcher()
    {
        offline_pack_test::Fixture f;
        f.speech->statuses.insert(u"en-US"_s, SpeechPackProvider::Status::supported);
        f.recording = true;
        f.pack->setEnabled(true);
        f.pack->setEnabled(false);
        f.pack->setEnabled(true);
        QVERIFY(f.pack->hasWatcher());
        QCOMPARE(f.clock->pendingCalls(), 1);
        f.recording = false;
        f.speech->installGate = std::make_shared<test::TestGate>();
        f.clock->advance(OfflinePack::kWatcherInterval);
        QCOMPARE(f.speech->installationRequests, 1);
    }

    // A stored pending language that is no recording language starts nothing and never shows as waiting.
    void anUnknownPendingLanguageCountsAsAbsent()
    {
        offline_pack_test::Fixture f;
        f.speech->statuses.insert(u"en-US"_s, SpeechPackProvider::Status::supported);
        f.settings->setBool(u"offline.enabled"_s, true);
        f.settings->setString(u"offline.pendingLanguage"_s, u"en"_s);
        f.pack->resumePendingDownload();
        QVERIFY(!f.pack->hasWatcher());
        f.refresh();
        QCOMPARE(f.pack->speech(), offline_pack_test::State::notDownloaded());
        QCOMPARE(f.clock->pendingCalls(), 0);
    }

    // Values of the wrong type or outside the vocabulary read as their defaults.
    void settingsOfTheWrongKindReadAsDefaults()
    {
        offline_pack_test::Fixture f;
        f.settings->setString(u"transcription.language"_s, u"english"_s);
        f.settings->setInt(u"translation.target"_s, 3);
        QCOMPARE(OfflinePack::speechLanguageSetting(), SpeechLanguage(SpeechLanguage::enUS));
        QCOMPARE(OfflinePack::translationTargetSetting(), TranslationLanguage(TranslationLanguage::zhHans));
        f.settings->setString(u"offline.enabled"_s, u"true"_s);
        QVERIFY(!OfflinePack::isEnabledSetting());
        f.settings->setString(u"transcription.language"_s, u"ja-JP"_s);
        QCOMPARE(OfflinePack::speechLanguageSetting(), SpeechLanguage(SpeechLanguage::jaJP));
    }

    // The progress is sampled every 0.3 s; equal fractions tell no one, and a refresh's state is never overwritten.
    void progressIsSampledAndNotifiedOnlyOnChange()
    {
        offline_pack_test::Fixture f;
        f.speech->statuses.insert(u"en-US"_s, SpeechPackProvider::Status::supported);
        f.speech->installGate = std::make_shared<test::TestGate>();
        QSignalSpy changes(f.pack.get(), &OfflinePack::speechChanged);
        f.pack->download(SpeechLanguage::enUS);
        QCOMPARE(f.pack->speech(), offline_pack_test::State::downloading(0));
        QCOMPARE(changes.count(), 1);

        f.speech->fraction = 0.425;
        f.clock->advance(OfflinePack::kProgressInterval);
        QCOMPARE(f.pack->speech(), offline_pack_test::State::downloading(0.425));
        QCOMPARE(changes.count(), 2);
        f.clock->advance(OfflinePack::kProgressInterval * 3);
        QCOMPARE(changes.count(), 2);

        // A refresh while the download runs keeps its progress.
        f.speech->statuses.insert(u"en-US"_s, SpeechPackProvider::Status::downloading);
        f.refresh();
        QCOMPARE(f.pack->speech(), offline_pack_test::State::downloading(0.425));

        f.speech->installGate->open();
        QCoreApplication::processEvents();
        QCOMPARE(f.pack->speech(), offline_pack_test::State::installed());
        f.speech->fraction = 0.9;
        f.clock->advance(OfflinePack::kProgressInterval * 2);
        QCOMPARE(f.pack->speech(), offline_pack_test::State::installed());
    }

    // A request that cannot be made or an installation that fails shows the system's message and keeps the
    // language pending, so the watcher's next turn tries again.
    void aFailedDownloadShowsTheSystemMessage_data()
    {
        QTest::addColumn<bool>("requestFails");
        QTest::newRow("request") << true;
        QTest::newRow("installation") << false;
    }
    void aFailedDownloadShowsTheSystemMessage()
    {
        QFETCH(bool, requestFails);
        offline_pack_test::Fixture f;
        f.speech->statuses.insert(u"en-US"_s, SpeechPackProvider::Status::supported);
        (requestFails ? f.speech->requestError : f.speech->installError) = u"No space left"_s;
        f.settings->setString(u"offline.pendingLanguage"_s, u"en-US"_s);
        f.pack->download(SpeechLanguage::enUS);
        QCOMPARE(f.pack->speech(), offline_pack_test::State::failed(u"No space left"_s));
        QVERIFY(!f.pack->hasDownloadTask());
        QCOMPARE(f.pending(), u"en-US"_s);
        QCOMPARE(f.clock->pendingCalls(), 0); // no poller left behind

        f.speech->requestError.reset();
        f.speech->installError.reset();
        f.settings->setBool(u"offline.enabled"_s, true);
        f.pack->resumePendingDownload();
        QCOMPARE(f.speech->installationRequests, 2);
        QCOMPARE(f.pack->speech(), offline_pack_test::State::installed());
    }

    // A language without a supported locale is unsupported, and the watcher gives it up.
    void anUnsupportedLanguageIsGivenUp()
    {
        offline_pack_test::Fixture f;
        f.settings->setString(u"transcription.language"_s, u"ko-KR"_s);
        f.pack->setEnabled(true);
        QCOMPARE(f.pack->speech(), offline_pack_test::State::unsupported());
        QVERIFY(!f.pack->hasWatcher());
        QCOMPARE(f.pending(), std::nullopt);
        f.pack->download(SpeechLanguage::koKR);
        QCOMPARE(f.pack->speech(), offline_pack_test::State::unsupported());
        QVERIFY(!f.pack->hasDownloadTask());
    }

    // Delete gives back every reserved variant of the language and shows Removed while the system still holds
    // the assets; Download takes the language off the removed list again.
    void releaseAndDownloadAgain()
    {
        offline_pack_test::Fixture f;
        f.speech->statuses.insert(u"en-US"_s, SpeechPackProvider::Status::installed);
        f.speech->reserved = {u"en-US"_s, u"ja-JP"_s, u"en-GB"_s};
        f.settings->setString(u"offline.pendingLanguage"_s, u"en-US"_s);
        runDetached(f.pack->release(SpeechLanguage::enUS));
        QCOMPARE(f.speech->releaseCalls, (QStringList{u"en-US"_s, u"en-GB"_s}));
        QCOMPARE(f.speech->reserved, QStringList{u"ja-JP"_s});
        QCOMPARE(f.releasedLanguages(), QStringList{u"en-US"_s});
        QCOMPARE(f.pending(), std::nullopt);
        QCOMPARE(f.pack->speech(), offline_pack_test::State::released());

        f.speech->nothingToInstall = true;
        f.pack->download(SpeechLanguage::enUS);
        QCOMPARE(f.releasedLanguages(), QStringList());
        QCOMPARE(f.pack->speech(), offline_pack_test::State::installed());
        QCOMPARE(f.speech->reserveCalls, QStringList{u"en-US"_s});
    }

    // Delete during a download stops it; the cancelled download writes nothing more, and a new one can start.
    void releaseCancelsARunningDownload()
    {
        offline_pack_test::Fixture f;
        f.speech->statuses.insert(u"en-US"_s, SpeechPackProvider::Status::supported);
        f.speech->installGate = std::make_shared<test::TestGate>();
        f.pack->download(SpeechLanguage::enUS);
        f.speech->statuses.insert(u"en-US"_s, SpeechPackProvider::Status::supported); // the system stops it
        runDetached(f.pack->release(SpeechLanguage::enUS));
        QVERIFY(!f.pack->hasDownloadTask());
        QCOMPARE(f.pack->speech(), offline_pack_test::State::notDownloaded());

        auto secondGate = std::make_shared<test::TestGate>();
        const auto firstGate = std::exchange(f.speech->installGate, secondGate);
        f.pack->download(SpeechLanguage::enUS);
        QVERIFY(f.pack->hasDownloadTask());
        f.speech->installError = u"late"_s;
        firstGate->open();
        QCoreApplication::processEvents();
        // The first installation's end belongs to a cancelled task: the new download keeps its handle and state.
        QVERIFY(f.pack->hasDownloadTask());
        QCOMPARE(f.pack->speech(), offline_pack_test::State::downloading(0));
        f.speech->installError.reset();
        secondGate->open();
        QCoreApplication::processEvents();
        QCOMPARE(f.pack->speech(), offline_pack_test::State::installed());
        QVERIFY(!f.pack->hasDownloadTask());
    }

    // The first recording started online switches Offline Mode on once, with the toast whose Undo switches it
    // off; one started offline changes nothing.
    void theFirstRecordingSwitchesOfflineModeOn_data()
    {
        QTest::addColumn<bool>("online");
        QTest::newRow("online") << true;
        QTest::newRow("offline") << false;
    }
    void theFirstRecordingSwitchesOfflineModeOn()
    {
        QFETCH(bool, online);
        offline_pack_test::Fixture f;
        AppLanguage::applyLive(AppLanguage::en);
        f.network->setPath(online, true);
        f.speech->statuses.insert(u"ja-JP"_s, SpeechPackProvider::Status::supported);
        f.recording = true;
        f.pack->recordingDidStart(SpeechLanguage::jaJP);
        const auto &toast = SnackbarCenter::shared().current();
        if (!online) {
            QVERIFY(!toast);
            QVERIFY(!f.settings->contains(u"offline.enabled"_s));
            QVERIFY(!f.settings->contains(u"offline.prompted"_s));
            QCOMPARE(f.pending(), std::nullopt);
            QVERIFY(!f.pack->hasWatcher());
            return;
        }
        QVERIFY(toast);
        QCOMPARE(toast->message, u"Offline Mode on"_s);
        QVERIFY(f.flag(u"offline.enabled"_s));
        QVERIFY(f.flag(u"offline.prompted"_s));
        // The recording's own language is queued, even though the setting names another.
        QCOMPARE(f.pending(), u"ja-JP"_s);
        QVERIFY(f.pack->hasWatcher());

        SnackbarCenter::shared().undo();
        QVERIFY(!f.flag(u"offline.enabled"_s));
        QVERIFY(f.flag(u"offline.prompted"_s));
        QVERIFY(!f.pack->hasWatcher());

        f.pack->recordingDidStart(SpeechLanguage::jaJP);
        QVERIFY(!SnackbarCenter::shared().current());
        QVERIFY(!f.flag(u"offline.enabled"_s));
        QCOMPARE(f.pending(), std::nullopt);
    }

    // Where the system brings its recognisers there is no pack to fetch: the first recording started online
    // leaves Offline Mode as it was, shows no toast, and a later one does not switch it on either.
    void theFirstRecordingLeavesSystemManagedPacksAlone()
    {
        offline_pack_test::Fixture f;
        AppLanguage::applyLive(AppLanguage::en);
        f.speech->providerKind = SpeechPackProvider::Kind::systemManaged;
        f.speech->recognizers.insert(u"en-US"_s, true);
        f.recording = true;
        f.pack->recordingDidStart(SpeechLanguage::enUS);
        QVERIFY(!SnackbarCenter::shared().current());
        QVERIFY(!f.settings->contains(u"offline.enabled"_s));
        QCOMPARE(f.pending(), std::nullopt);
        QVERIFY(!f.pack->hasWatcher());
        f.pack->recordingDidStart(SpeechLanguage::enUS);
        QVERIFY(!SnackbarCenter::shared().current());
        QVERIFY(!f.flag(u"offline.enabled"_s));
    }

    // The switch-on toast goes after 8 seconds.
    void theSwitchOnToastLastsEightSeconds()
    {
        offline_pack_test::Fixture f;
        f.pack->recordingDidStart(SpeechLanguage::enUS);
        QVERIFY(SnackbarCenter::shared().current());
        f.clock->advance(std::chrono::milliseconds(7900));
        QVERIFY(SnackbarCenter::shared().current());
        f.clock->advance(std::chrono::milliseconds(100));
        QVERIFY(!SnackbarCenter::shared().current());
    }

    void translationStates_data()
    {
        QTest::addColumn<QString>("recording");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("onDevice");
        QTest::addColumn<int>("expected");
        using T = OfflinePack::TranslationState;
        QTest::newRow("zh-CN to zh-Hans") << u"zh-CN"_s << u"zh-Hans"_s << false << int(T::notNeeded);
        QTest::newRow("en-GB to en") << u"en-GB"_s << u"en"_s << true << int(T::notNeeded);
        QTest::newRow("no on-device translation") << u"en-US"_s << u"zh-Hans"_s << false << int(T::noOnDeviceTranslation);
        QTest::newRow("installed pair") << u"en-US"_s << u"zh-Hans"_s << true << int(T::installed);
        QTest::newRow("supported pair") << u"ja-JP"_s << u"en"_s << true << int(T::notDownloaded);
        QTest::newRow("other pair") << u"ko-KR"_s << u"vi"_s << true << int(T::unsupported);
    }
    void translationStates()
    {
        QFETCH(QString, recording);
        QFETCH(QString, target);
        QFETCH(bool, onDevice);
        QFETCH(int, expected);
        offline_pack_test::Fixture f;
        f.translation->pairs.insert(u"en>zh-Hans"_s, TranslationPackProvider::Status::installed);
        f.translation->pairs.insert(u"ja>en"_s, TranslationPackProvider::Status::supported);
        std::shared_ptr<TranslationPackProvider> provider = f.translation;
        if (!onDevice)
            provider = std::make_shared<UnavailableTranslationPacks>();
        OfflinePack pack(OfflinePack::Services{f.speech, provider, {}});
        f.settings->setString(u"transcription.language"_s, recording);
        f.settings->setString(u"translation.target"_s, target);
        QCOMPARE(pack.translation(), OfflinePack::TranslationState::checking);
        runDetached(pack.refresh());
        QCOMPARE(int(pack.translation()), expected);
    }

    // This system's packs: the installed models are built in, other languages unsupported; nothing is queued,
    // downloaded or watched, and Delete only remembers the choice.
    void thisSystemsPacks_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("supported");
        QTest::newRow("en-US") << u"en-US"_s << true;
        QTest::newRow("en-GB shares the model") << u"en-GB"_s << true;
        QTest::newRow("ja-JP") << u"ja-JP"_s << false;
    }
    void thisSystemsPacks()
    {
        QFETCH(QString, language);
        QFETCH(bool, supported);
        offline_pack_test::Fixture f;
        QTemporaryDir models;
        test::writeEnglishModelFolder(models.path());
        OfflinePack pack(OfflinePack::Services{std::make_shared<PocketSphinxSpeechPacks>(models.path()),
                                               std::make_shared<UnavailableTranslationPacks>(), {}});
        f.settings->setString(u"transcription.language"_s, language);
        pack.setEnabled(true);
        const auto expected = supported ? offline_pack_test::State::systemManaged(true)
                                        : offline_pack_test::State::unsupported();
        QCOMPARE(pack.speech(), expected);
        QVERIFY(!pack.hasWatcher());
        QCOMPARE(f.pending(), std::nullopt);

        pack.download(*SpeechLanguage::fromRaw(language));
        QVERIFY(!pack.hasDownloadTask());
        runDetached(pack.release(*SpeechLanguage::fromRaw(language)));
        QCOMPARE(f.releasedLanguages(), QStringList{language});
        QCOMPARE(pack.speech(), expected);
        QCOMPARE(f.clock->pendingCalls(), 0);
    }
};

PELKO_TEST(OfflinePackTest)

} // namespace pelko

#include "tst_offline_pack.moc"
