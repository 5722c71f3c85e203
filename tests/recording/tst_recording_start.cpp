/*
 * Checks how a recording begins, continues and gets its speech engine, with a scripted engine
 * factory, a fake microphone, a manual clock and an in-memory store in place of the real services.
 * The fixture's fields steer the callbacks handed to the controller, and the tests then read back
 * the controller, the store, the session file and the factory's call lists. Engines can be held at
 * a gate, which lets a test act between the moment a connection begins and the moment it
 * completes. Results queued in the factory must be there before the controller asks for an engine.
 */
#include "audio/audio_capture_sink.h"
#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/settings.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "platform/keychain_store.h"
#include "recording/recording_controller.h"
#include "recording/recording_store.h"
#include "support/fake_audio_input.h"
#include "support/hang_limit.h"
#include "support/scripted_engine.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

using Phase = RecordingController::Phase;
using Reason = RecordingController::OnDeviceReason;

namespace tst_recording_start_detail {

// Widens access to the controller's inner steps, so a test can put it in a phase or give it a
// project directly, without a real start that needs sign-in, microphone and store.
class StartController : public RecordingController
{
public:
    using RecordingController::bindTranscriberCallbacks;
    using RecordingController::RecordingController;
    using RecordingController::resetQuietState;
    using RecordingController::setPhase;
    using RecordingController::setProject;
};

QStringList recordingFolders()
{
    // A random id gives a path for a recording that does not exist; its parent is the directory
    // that holds the recordings. A parent that was never created lists as empty too, so comparing
    // with an empty list covers both cases.
    return QDir(QFileInfo(RecordingStore::folderPath(QUuid::createUuid())).path())
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace tst_recording_start_detail

using tst_recording_start_detail::StartController;

class RecordingStartTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<ManualClock> m_clock;
    // Shared with the controllers made here, so a test can queue engines in it beforehand and read
    // the recorded calls afterwards.
    std::shared_ptr<ScriptedEngineFactory> m_factory;
    std::unique_ptr<LibraryStore> m_store;
    // Not owned. It is set when the controller asks for a capture source, not when the controller
    // is made, and is good only while the receiver of that source keeps it alive.
    FakeAudioInput *m_source = nullptr;
    // A default-constructed format stands for a machine without an input device.
    CaptureInputFormat m_inputFormat = FakeAudioInput::kCaptureFormat;
    bool m_microphoneGranted = true;
    // The language of each start reported through recordingDidStart, in order; continuing a
    // recording must add nothing here.
    std::vector<SpeechLanguage> m_startsTold;

    // The callbacks capture the fixture and read its fields when they run, so format and
    // microphone access may still be changed between making the controller and starting it. For
    // the same reason a controller must not outlive the fixture.
    std::unique_ptr<StartController> makeController()
    {
        return std::make_unique<StartController>(RecordingController::Services{
            .makeCaptureSource =
                [this] {
                    // The raw pointer has to be taken before the return moves ownership to the
                    // controller.
                    auto source = std::make_unique<FakeAudioInput>(m_inputFormat);
                    m_source = source.get();
                    return source;
                },
            .engineFactory = m_factory,
            .requestMicrophoneAccess = [this]() -> QCoro::Task<bool> { co_return m_microphoneGranted; },
            .recordingDidStart = [this](SpeechLanguage language) { m_startsTold.push_back(language); },
        });
    }
    static void signIn()
    {
        // Being signed in means having this stored session. It outlives the controller, so
        // cleanup() removes it; otherwise the signed-out rows would depend on which test ran
        // before.
        QVERIFY(KeychainStore::save(uR"({"user":{"id":"U1"},"session_token":"tok-1"})"_s,
                                    KeychainStore::Key::accountSession));
    }
    // Audio from the microphone, in whole blocks.
    void speak(double seconds)
    {
        // Needs a start that has already opened the source. The length is counted at 16000 samples
        // a second, so speak(2.0) asks for 32000.
        QVERIFY(m_source && m_source->isRunning());
        QVERIFY(m_source->deliver(FakeAudioInput::sine(m_source->kCaptureFormat,
                                                          qint64(seconds * 16000), 440.0, 0.3)) > 0);
    }

private Q_SLOTS:
    // Qt Test runs this before each data row as well, so every row begins with an empty store, a
    // new factory and both microphone settings back at their working values.
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        // Installed before a test makes its controller, so times taken from the shared clock stand
        // still unless the test moves them.
        Clock::setShared(m_clock);
        m_factory = std::make_shared<ScriptedEngineFactory>();
        m_store = std::move(*LibraryStore::openInMemory());
        m_inputFormat = FakeAudioInput::kCaptureFormat;
        m_microphoneGranted = true;
        m_startsTold.clear();
        // Some expected messages are written out in English, so the tests must not depend on the
        // language of the machine. The list is set first, and the reset then drops what was chosen
        // before.
        AppLanguage::setSystemLanguagesForTesting(QStringList{u"en-US"_s});
        AppLanguage::resetForTesting();
    }
    void cleanup()
    {
        // The controllers are locals of the test functions and are gone by now, so none is left
        // with a raw pointer to this store.
        m_store.reset();
        KeychainStore::remove(KeychainStore::Key::accountSession);
        Clock::setShared(nullptr);
    }

    void refusedStartsLeaveNothingBehind_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("microphone");
        QTest::addColumn<bool>("input");
        QTest::addColumn<QString>("message");
        // Each row takes away one of the three conditions and leaves the other two in place, so
        // the message can be traced to that single cause.
        QTest::newRow("signed out") << false << true << true << u"Please sign in to Pelko before recording."_s;
        QTest::newRow("microphone refused") << true << false << true
                                            << RecordingError::microphoneDenied().description();
        QTest::newRow("no input device")
            << true << true << false
            << appLocalized(CatalogueKey(u"无法打开麦克风：%@"_s, {RecordingError::noInputDevice().description()}));
    }
    void refusedStartsLeaveNothingBehind()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, microphone);
        QFETCH(bool, input);
        QFETCH(QString, message);
        if (signedIn)
            signIn();
        m_microphoneGranted = microphone;
        if (!input)
            m_inputFormat = CaptureInputFormat{};
        const auto controller = makeController();
        QCoro::waitFor(controller->start(m_store.get(), nullptr, false));
        QCOMPARE(controller->errorMessage(), std::optional(message));
        QCOMPARE(controller->phase(), Phase::idle);
        // A refusal must undo or avoid every trace: no open project, no stored one, no unsaved
        // change, no folder on disk. A half-made project would otherwise show up in the library as
        // a recording without audio.
        QCOMPARE(controller->project(), nullptr);
        QCOMPARE(m_store->fetchProjects().value().size(), 0);
        QVERIFY(!m_store->hasChanges());
        QCOMPARE(tst_recording_start_detail::recordingFolders(), QStringList());
        // No engine may be made for a start that is refused.
        QVERIFY(m_factory->made.empty());
    }

    void aStartMakesTheProjectItsFirstPartAndTheSessionFile()
    {
        signIn();
        // Not a style the app knows, so the new project must fall back to "standard", checked
        // below, and not store the unknown word.
        Settings::standard().setString(u"summary.defaultStyle"_s, u"flowery"_s);
        const auto controller = makeController();
        const RecordingController::Choices choices{SpeechLanguage::zhCN, TranslationLanguage::english,
                                                   SummaryLanguageSource::translation};
        QCoro::waitFor(controller->start(m_store.get(), nullptr, true, choices));
        QCOMPARE(controller->phase(), Phase::recording);
        QVERIFY(controller->errorMessage() == std::nullopt);

        const QList<MeetingProject *> projects = m_store->fetchProjects().value();
        QCOMPARE(projects.size(), 1);
        const MeetingProject *project = projects.first();
        QCOMPARE(controller->project(), project);
        QCOMPARE(project->statusRaw(), u"recording"_s);
        QVERIFY(project->isAutoTitle());
        // Computing the title again gives the same text because the manual clock has not moved
        // since the start.
        QCOMPARE(project->title(), RecordingController::defaultRecordingTitle(m_clock->now()));
        QCOMPARE(project->speechLanguageRaw(), u"zh-CN"_s);
        // The choice asks for a summary of the translation, but translation is still off, so the
        // summary language follows the spoken one: zh-CN gives "chinese", not "english". The wish
        // itself is kept in the session file as "translation".
        QCOMPARE(project->outputLanguageRaw(), u"chinese"_s);
        QCOMPARE(project->summaryStyleRaw(), u"standard"_s);
        QCOMPARE(project->translationLanguageRaw(), u"en"_s);
        QVERIFY(!project->translationEnabled());
        // File name, start on the recording's time line, duration. The duration stays 0.0 while
        // the part is being recorded.
        QCOMPARE(project->recordingParts(), (QList<RecordingPart>{{u"part-1.caf"_s, 0.0, 0.0}}));
        QVERIFY(!m_store->hasChanges());

        const QString folder = RecordingStore::folderPath(project->id());
        QVERIFY(QFile::exists(folder + u"/part-1.caf"_s));
        const auto session = RecordingStore::readSession(project->id());
        QVERIFY(session);
        QCOMPARE(session->status, u"recording"_s);
        // The session file repeats the parts held by the store, and the two must agree from the
        // very start.
        QCOMPARE(session->parts, project->recordingParts());
        QCOMPARE(session->summarySource, std::optional(u"translation"_s));
        // The offline packs hear of a new recording once, in its language.
        QCOMPARE(m_startsTold, std::vector<SpeechLanguage>{SpeechLanguage::zhCN});

        // Signed in, the default engine is the cloud one; a second press does nothing.
        QCOMPARE(m_factory->cloudCalls.size(), size_t(1));
        QCOMPARE(controller->activeEngine(), LiveTranscriptionEngine::soniox);
        QVERIFY(controller->engineReady());
        // Still recording, so this call must leave the library with its one project instead of
        // adding a second.
        QCoro::waitFor(controller->start(m_store.get(), nullptr, false));
        QCOMPARE(m_store->fetchProjects().value().size(), 1);
    }

    void stillSavingRefusesAStart()
    {
        signIn();
        const auto controller = makeController();
        // Sets the phase by hand, so no real stop has to be held halfway. The refused start must
        // leave it at stopping, since going back to idle would hide a save that is still running.
        controller->setPhase(Phase::stopping);
        QCoro::waitFor(controller->start(m_store.get(), nullptr, false));
        QCOMPARE(controller->errorMessage(),
                 std::optional(u"The last recording is still saving. Try again in a few seconds."_s));
        QCOMPARE(controller->phase(), Phase::stopping);
        QCOMPARE(m_store->fetchProjects().value().size(), 0);
    }

    // An engine that connects late gets what was said meanwhile, on the recording's own time line.
    void aLateEngineGetsTheHeldAudioAtItsRecordingTime()
    {
        signIn();
        auto stored = std::make_unique<MeetingProject>(u"Lecture"_s, SourceKind::recording);
        // One earlier part of 12.5 s. The continued recording has to begin its time line there,
        // which is where the 12.5 in the checks below comes from.
        stored->setRecordingParts({RecordingPart{u"part-1.caf"_s, 0.0, 12.5}});
        stored->setStatusRaw(u"interrupted"_s);
        // The store takes ownership and returns a plain pointer, which stays usable while the
        // store holds the project.
        MeetingProject *project = m_store->insert(std::move(stored));
        QVERIFY(m_store->save());

        auto engine = std::make_shared<ScriptedCloudEngine>();
        engine->startGate = std::make_shared<TestGate>();
        m_factory->cloudResults.push_back(engine);
        const auto controller = makeController();
        QSignalSpy finals(controller.get(), &RecordingController::finalTextArrived);
        // Not awaited on purpose: the coroutine runs up to the closed gate and returns here, with
        // the microphone already recording and the engine still connecting.
        QCoro::Task<> starting = controller->continueRecording(project, m_store.get(), nullptr);
        QCOMPARE(controller->phase(), Phase::recording);
        QCOMPARE(controller->elapsed(), 12.5);
        speak(2.0);
        QCOMPARE(engine->appendCalls(), 0);
        engine->startGate->open();
        QCoro::waitFor(std::move(starting));

        QCOMPARE(controller->transcriber(), engine.get());
        // The offset is where the held audio begins, not where the engine became ready. Using
        // 14.5, the time after the 2 s spoken, would shift all text by those 2 s.
        QCOMPARE(controller->transcriberOffset(), 12.5);
        // Equal counts show that the held audio was passed on without a gap and without being sent
        // twice.
        QCOMPARE(engine->appendedFrames(), controller->sink()->framesWritten());
        QCOMPARE(project->recordingParts().last(), (RecordingPart{u"part-2.caf"_s, 12.5, 0.0}));
        QVERIFY(m_startsTold.empty()); // continuing is not a new recording

        // The engine counts from its own first sample, so the controller adds the offset: 1.0 +
        // 12.5 = 13.5 and 2.0 + 12.5 = 14.5.
        engine->sendFinal(u"Hello there."_s, 1.0, 2.0);
        QTRY_COMPARE_WITH_TIMEOUT(finals.count(), 1, pelko::test::kHangLimitMs);
        QCOMPARE(finals.first().at(1).value<std::optional<double>>(), std::optional(13.5));
        QCOMPARE(finals.first().at(2).value<std::optional<double>>(), std::optional(14.5));
    }

    // Text belongs to the recording its engine was started for, never to whatever recording is open now.
    void resultsForAnotherRecordingAreDropped_data()
    {
        QTest::addColumn<bool>("boundToProject");
        QTest::addColumn<bool>("sameProjectOpen");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("same recording") << true << true << true;
        QTest::newRow("another recording") << true << false << false;
        // Results bound while no project was set are dropped too, although a project is open when
        // they arrive.
        QTest::newRow("bound to none") << false << true << false;
    }
    void resultsForAnotherRecordingAreDropped()
    {
        QFETCH(bool, boundToProject);
        QFETCH(bool, sameProjectOpen);
        QFETCH(bool, accepted);
        // Declared before the controller, so they are destroyed after it.
        MeetingProject first(u"first"_s, SourceKind::recording);
        MeetingProject second(u"second"_s, SourceKind::recording);
        const auto controller = makeController();
        ScriptedEngine engine;
        controller->setProject(boundToProject ? &first : nullptr);
        // Binding remembers the project that is set at this moment, so it has to come before the
        // switch below. The returned box holds the engine's time offset: 4.0 here turns a start of
        // 1.0 into 5.0.
        const auto box = controller->bindTranscriberCallbacks(engine);
        box->setValue(4.0);
        controller->setProject(sameProjectOpen ? &first : &second);
        QSignalSpy finals(controller.get(), &RecordingController::finalTextArrived);
        engine.sendFinal(u"Replaced engines still count."_s, 1.0, 1.5);
        // Gives a queued result the chance to arrive before counting; without it the rows that
        // expect 0 could pass for the wrong reason.
        QCoreApplication::processEvents();
        QCOMPARE(finals.count(), accepted ? 1 : 0);
        if (accepted) {
            QCOMPARE(finals.first().at(1).value<std::optional<double>>(), std::optional(5.0));
            QCOMPARE(finals.first().at(4).toBool(), false); // not installed: it may not clear the live line
        }
        controller->setProject(nullptr);
    }

    void theEngineChoice_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<std::optional<LiveTranscriptionEngine>>("wanted");
        QTest::addColumn<LiveTranscriptionEngine>("installed");
        QTest::addColumn<std::optional<Reason>>("reason");
        QTest::addColumn<bool>("notice");
        // Nobody asked for a cloud engine here, so falling back to the device has a reason but
        // gives no notice. The explicit constructions give each value exactly its column's type,
        // which Qt Test insists on.
        QTest::newRow("signed out, default") << false << std::optional<LiveTranscriptionEngine>()
                                             << LiveTranscriptionEngine(LiveTranscriptionEngine::onDevice)
                                             << std::optional(Reason::notSignedIn) << false;
        // The same fallback, but a cloud engine was asked for by name, so the user is told.
        QTest::newRow("signed out, deepgram") << false << std::optional(LiveTranscriptionEngine(LiveTranscriptionEngine::deepgram))
                                              << LiveTranscriptionEngine(LiveTranscriptionEngine::onDevice)
                                              << std::optional(Reason::notSignedIn) << true;
        QTest::newRow("signed in, mistral") << true << std::optional(LiveTranscriptionEngine(LiveTranscriptionEngine::mistral))
                                            << LiveTranscriptionEngine(LiveTranscriptionEngine::onDevice)
                                            << std::optional(Reason::notSignedIn) << true;
        QTest::newRow("signed in, deepgram") << true << std::optional(LiveTranscriptionEngine(LiveTranscriptionEngine::deepgram))
                                             << LiveTranscriptionEngine(LiveTranscriptionEngine::deepgram)
                                             << std::optional<Reason>() << false;
    }
    void theEngineChoice()
    {
        QFETCH(bool, signedIn);
        QFETCH(std::optional<LiveTranscriptionEngine>, wanted);
        QFETCH(LiveTranscriptionEngine, installed);
        QFETCH(std::optional<Reason>, reason);
        QFETCH(bool, notice);
        if (signedIn)
            signIn();
        const auto controller = makeController();
        // Connecting is tested alone: the phase says recording, though no microphone, project or
        // store is involved.
        controller->setPhase(Phase::recording);
        QCoro::waitFor(controller->connectLiveEngine(SpeechLanguage::enUS, wanted));
        QCOMPARE(controller->activeEngine(), installed);
        QVERIFY(controller->engineReady());
        QCOMPARE(controller->onDeviceReason(), reason);
        QCOMPARE(controller->transcriptionWarning().has_value(), notice);
        // The notice and the switch to device-only go together, which is what keeps the notice
        // from being repeated.
        QCOMPARE(controller->cloudOffForThisRecording(), notice);
        if (notice) {
            // Later starts of the same recording go straight to the device, without a further notice.
            QCoro::waitFor(controller->connectLiveEngine(SpeechLanguage::enUS, LiveTranscriptionEngine::soniox));
            QVERIFY(m_factory->cloudCalls.empty());
            // One device engine for each of the two connects; the second asked for a cloud engine
            // and still did not reach the cloud side of the factory.
            QCOMPARE(m_factory->deviceCalls.size(), size_t(2));
        }
        controller->setPhase(Phase::idle);
    }

    // An engine whose start completes after the connection was torn down is finished and dropped.
    void aStaleCloudStartIsDiscarded()
    {
        signIn();
        auto engine = std::make_shared<ScriptedCloudEngine>();
        engine->startGate = std::make_shared<TestGate>();
        m_factory->cloudResults.push_back(engine);
        const auto controller = makeController();
        controller->setPhase(Phase::recording);
        QCoro::Task<> connecting = controller->connectLiveEngine(SpeechLanguage::enUS);
        // The teardown must happen while the engine is still held at its gate. With the gate
        // opened first, the engine could be installed normally and nothing would be stale.
        controller->resetQuietState();
        engine->startGate->open();
        QCoro::waitFor(std::move(connecting));
        QCOMPARE(controller->transcriber(), nullptr);
        // Dropping the pointer is not enough: the engine did start, so it must be finished, and
        // exactly once.
        QCOMPARE(engine->finishCalls(), 1);
        QVERIFY(!controller->engineReady());
        controller->setPhase(Phase::idle);
    }

    void deepgramGetsTheCourseVocabularyUnlessSwitchedOff_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void deepgramGetsTheCourseVocabularyUnlessSwitchedOff()
    {
        QFETCH(bool, enabled);
        signIn();
        Settings::standard().setBool(QString::fromLatin1(kDeepgramKeytermsKey), enabled);
        // The vocabulary is gathered through the course: an earlier recording in the same category
        // has a summary with a glossary term, and the recording being continued has none of its
        // own.
        CourseCategory *course = m_store->insert(std::make_unique<CourseCategory>(u"Biology"_s, 0));
        auto earlier = std::make_unique<MeetingProject>(u"earlier"_s, SourceKind::recording);
        earlier->setCategoryID(course->id());
        MeetingSummary summary;
        summary.terms.append(GlossaryTerm{u"mitochondria"_s, {}, {}});
        earlier->setSummary(summary);
        m_store->insert(std::move(earlier));
        auto now = std::make_unique<MeetingProject>(u"now"_s, SourceKind::recording);
        now->setCategoryID(course->id());
        MeetingProject *project = m_store->insert(std::move(now));
        QVERIFY(m_store->save());

        auto engine = std::make_shared<ScriptedCloudEngine>();
        // Queued results are used in order. Continuing the recording connects once by itself and
        // takes this one, which leaves the engine under test for the explicit connect.
        m_factory->cloudResults.push_back(std::make_shared<ScriptedCloudEngine>()); // the start's own engine
        m_factory->cloudResults.push_back(engine);
        const auto controller = makeController();
        QCoro::waitFor(controller->continueRecording(project, m_store.get(), nullptr));
        QCoro::waitFor(controller->connectLiveEngine(SpeechLanguage::enUS, LiveTranscriptionEngine::deepgram));
        QCOMPARE(controller->transcriber(), engine.get());
        // Switched on, three terms are expected, of which the first two are pinned by value and
        // order: the course name, then the term from the earlier summary. Switched off, the list
        // stays empty.
        QCOMPARE(engine->keyterms.size(), enabled ? 3 : 0);
        if (enabled)
            QCOMPARE(engine->keyterms.mid(0, 2), QStringList({u"Biology"_s, u"mitochondria"_s}));
    }
};

// The moc include after it is needed because a class with Q_OBJECT is defined in a .cpp file.
PELKO_TEST(RecordingStartTest)
#include "tst_recording_start.moc"
