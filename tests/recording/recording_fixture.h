#pragma once
// A recording that runs on the manual clock: a stored project continued into an in-memory library, the
// microphone replaced by a fake source the test feeds, and live engines handed out by a scripted factory.
#include "core/app_language.h"
#include "core/clock.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "platform/keychain_store.h"
#include "processing/processing_coordinator.h"
#include "recording/recording_controller.h"
#include "recording/recording_store.h"
#include "support/fake_audio_input.h"
#include "support/scripted_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <sndfile.h>
#include <vector>

namespace pelko::test {

// A processing run that holds the project where the hand-over left it until it is cancelled: these tests look at
// the hand-over, not at the pipeline behind it.
inline void holdProcessing(ProcessingCoordinator &coordinator)
{
    coordinator.setTaskRun([](MeetingProject &, LibraryStore &, bool, CancelToken cancel) -> QCoro::Task<> {
        (void)co_await Clock::shared().sleep(std::chrono::hours(24 * 365), cancel);
    });
}

// The controller with its protected steps open to the tests.
class RecordingUnderTest : public RecordingController
{
public:
    using RecordingController::RecordingController;
    // The system activity is one for the process: a test's recording must not leave it held for the next test.
    ~RecordingUnderTest() override { setPhase(Phase::idle); }
    using RecordingController::handleCaptureEvent;
    using RecordingController::lastSessionWrite;
    using RecordingController::setSeedPending;
};

class RecordingFixture
{
public:
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<ScriptedEngineFactory> factory;
    std::unique_ptr<LibraryStore> store;
    // The source of the sink made last.
    FakeAudioInput *source = nullptr;
    bool visible = true;

    void setUp()
    {
        clock = std::make_shared<ManualClock>();
        Clock::setShared(clock);
        factory = std::make_shared<ScriptedEngineFactory>();
        store = std::move(*LibraryStore::openInMemory());
        visible = true;
        AppLanguage::setSystemLanguagesForTesting(QStringList{QStringLiteral("en-US")});
        AppLanguage::resetForTesting();
    }
    void tearDown()
    {
        store.reset();
        KeychainStore::remove(KeychainStore::Key::accountSession);
        Clock::setShared(nullptr);
    }

    // The fake microphone, the window's visibility and the scripted factory; tests add what else they need.
    RecordingController::Services services()
    {
        return RecordingController::Services{
            .makeCaptureSource =
                [this] {
                    auto made = std::make_unique<FakeAudioInput>();
                    source = made.get();
                    return made;
                },
            .isAppVisible = [this] { return visible; },
            .engineFactory = factory,
        };
    }
    std::unique_ptr<RecordingUnderTest> makeController() { return std::make_unique<RecordingUnderTest>(services()); }

    // Signed in, new engines are cloud engines.
    static void signIn()
    {
        QVERIFY(KeychainStore::save(QStringLiteral(R"({"user":{"id":"U1","providers":[]},"session_token":"tok-1"})"),
                                    KeychainStore::Key::accountSession));
    }

    MeetingProject *storedProject(const QList<RecordingPart> &parts = {}, double duration = 0.0)
    {
        auto made = std::make_unique<MeetingProject>(QStringLiteral("Lecture"), SourceKind::recording);
        made->setRecordingParts(parts);
        made->setDurationSeconds(duration);
        made->setStatusRaw(QStringLiteral("interrupted"));
        MeetingProject *project = store->insert(std::move(made));
        [&] { QVERIFY(store->save()); }();
        return project;
    }

    // Records into a stored project; the controller ends up recording with the engine it was given installed.
    void record(RecordingUnderTest &controller, MeetingProject *project)
    {
        QCoro::waitFor(controller.continueRecording(project, store.get(), nullptr));
        QCOMPARE(controller.phase(), RecordingController::Phase::recording);
        QVERIFY(controller.transcriber());
    }

    template<typename Engine = ScriptedEngine>
    Engine &engine(const RecordingController &controller)
    {
        return *dynamic_cast<Engine *>(controller.transcriber());
    }

    // Audio from the microphone in whole blocks of the sink; the source must be running.
    void speak(qint64 frames)
    {
        QVERIFY(source && source->isRunning());
        source->deliver(FakeAudioInput::sine(FakeAudioInput::kCaptureFormat, frames, 440.0, 0.3));
    }
    // Text from the installed engine, as the engine would send it.
    static void say(const RecordingController &controller, const QString &text, std::optional<double> start = {},
                    std::optional<double> end = {}, std::optional<QString> speaker = {})
    {
        controller.transcriber()->onFinal(text, start, end, std::move(speaker));
        QCoreApplication::processEvents();
    }
    // The samples of a recording's part file as a reader sees them; nothing when it does not open.
    static std::optional<std::vector<short>> partSamples(const MeetingProject &project, const QString &name)
    {
        SF_INFO info{};
        const QString path = QDir(RecordingStore::folderPath(project.id())).filePath(name);
        SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
        if (!file)
            return std::nullopt;
        std::vector<short> samples(size_t(info.frames));
        samples.resize(size_t(sf_readf_short(file, samples.data(), info.frames)));
        sf_close(file);
        return samples;
    }
    void advance(double seconds)
    {
        clock->advance(std::chrono::milliseconds(qRound64(seconds * 1000.0)));
        QCoreApplication::processEvents();
    }
};

} // namespace pelko::test
