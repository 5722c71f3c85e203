// Continuing a recording another device was making: the other device's lines (the seed) join the lines the
// recording already held here, which a seed never drops, and this device's own new lines follow them, whether the
// seed arrives during the wait or only after it (then merged at stop, the lines renumbered in time order). Stale
// answers and partial answers change nothing.
#include "core/bilingual_text.h"
#include "core/settings.h"
#include "core/stored_json.h"
#include "live/relay/handoff_pending.h"
#include "live/wire/live_api.h"
#include "live/notes_body_format.h"
#include "platform/api_base_url.h"
#include "processing/processing_coordinator.h"
#include "recording/recording_line_files.h"
#include "recording_fixture.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QScopeGuard>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

namespace tst_recording_handover_detail {

QStringList texts(const QList<TranscriptSegment> &lines)
{
    QStringList result;
    for (const TranscriptSegment &line : lines)
        result.append(QString::number(line.id) + u' ' + line.text);
    return result;
}

// The journal as recovery reads it: the last line of each number wins.
QStringList journalled(const QUuid &id)
{
    QMap<qint64, TranscriptSegment> last;
    for (const TranscriptSegment &line : readTranscriptLines(kTranscriptLinesFile, id))
        last.insert(line.id, line);
    return texts(last.values());
}

LiveSegment segment(const QString &text, std::optional<QString> translation = {})
{
    return LiveSegment{.text = text, .translation = std::move(translation)};
}

} // namespace tst_recording_handover_detail

class RecordingHandoverTest : public QObject
{
    Q_OBJECT

    using TestedController = RecordingController;

    RecordingFixture m_fixture;
    // What the fetch answers, and after how many seconds.
    TakeoverSeed m_seed;
    double m_delay = 2.0;
    int m_fetches = 0;

    std::unique_ptr<RecordingUnderTest> makeController()
    {
        RecordingController::Services services = m_fixture.services();
        services.fetchTakeoverSeed = [this](LiveTakeoverPlan) -> QCoro::Task<TakeoverSeed> {
            ++m_fetches;
            const TakeoverSeed answer = m_seed;
            co_await Clock::shared().sleep(std::chrono::milliseconds(qRound64(m_delay * 1000.0)));
            co_return answer;
        };
        return std::make_unique<RecordingUnderTest>(services);
    }
    // A stored project that already holds one line of this device, recording.
    MeetingProject *recordWithOneLine(RecordingUnderTest &controller)
    {
        MeetingProject *project = m_fixture.storedProject();
        project->setTranscript({TranscriptSegment{0, 0.0, 1.0, std::nullopt, u"Earlier here."_s, std::nullopt, false}});
        project->setTranslationLanguageRaw(u"zh-Hans"_s);
        m_fixture.record(controller, project);
        // Its journal holds the line, as the recording that committed it wrote it.
        appendTranscriptLines(project->transcript(), kTranscriptLinesFile, project->id());
        return project;
    }
    // Recording with one line; a seed begins and a line is spoken here while it is awaited.
    MeetingProject *seedWhileSpeaking(RecordingUnderTest &controller)
    {
        MeetingProject *project = recordWithOneLine(controller);
        controller.beginSeed(LiveTakeoverPlan{.recordingID = project->id()}, project);
        RecordingFixture::say(controller, u"Spoken here."_s, 1.0, 1.5);
        return project;
    }
    void drive(QCoro::Task<> &task)
    {
        for (double waited = 0.0; !task.isReady() && waited < 30.0; waited += 0.05)
            m_fixture.advance(0.05);
        QVERIFY(task.isReady());
    }

private Q_SLOTS:
    void init()
    {
        using tst_recording_handover_detail::segment;
        m_fixture.setUp();
        m_seed = TakeoverSeed{{segment(u" Hello from the laptop. "_s, u" 笔记本你好 "_s), segment(u"   \n"_s),
                               segment(u"Second line."_s, u"  "_s), segment(u"Third line."_s, u"第三行"_s)},
                              std::nullopt, true};
        m_delay = 2.0;
        m_fetches = 0;
    }
    void cleanup() { m_fixture.tearDown(); }

    // The lines spoken here while the seed was on its way follow the seeded ones; the line recorded here before
    // the takeover stays.
    void aSeedDuringTheWaitComesBeforeTheHeldLines()
    {
        using tst_recording_handover_detail::texts;
        const auto controller = makeController();
        MeetingProject *project = recordWithOneLine(*controller);
        controller->beginSeed(LiveTakeoverPlan{.recordingID = project->id()}, project);
        QVERIFY(controller->seedPending());
        RecordingFixture::say(*controller, u"Spoken here."_s, 1.0, 1.5);
        QCOMPARE(controller->segments().size(), 1);

        m_fixture.advance(2.0);
        QVERIFY(!controller->seedPending());
        const QStringList expected{u"0 Earlier here."_s, u"1 Hello from the laptop."_s, u"2 Second line."_s,
                                   u"3 Third line."_s, u"4 Spoken here."_s};
        QCOMPARE(texts(controller->segments()), expected);
        QCOMPARE(controller->seededCount(), 4);
        // Blank segments use no number; an empty translation gives a line without one.
        QCOMPARE(controller->translations().keys().size(), 2);
        QCOMPARE(controller->translations().value(1).text, u"笔记本你好"_s);
        QCOMPARE(controller->translations().value(1).engine, u"live"_s);
        QVERIFY(!controller->translations().contains(2));
        // The journal, read the way recovery reads it, holds the same lines.
        QCOMPARE(tst_recording_handover_detail::journalled(project->id()), expected);

        // The timeout of this seed finds nothing left to do.
        m_fixture.advance(10.0);
        QCOMPARE(controller->segments().size(), 5);
    }

    // After 10 s the held lines go in; the seed of 12 s is kept and merged at stop, this device's lines after the
    // takeover renumbered after the seed's.
    void aLateSeedIsMergedAtStopWithRenumbering()
    {
        using tst_recording_handover_detail::texts;
        m_delay = 12.0;
        ProcessingCoordinator coordinator;
        const auto controller = makeController();
        MeetingProject *project = seedWhileSpeaking(*controller);

        m_fixture.advance(10.0);
        QVERIFY(!controller->seedPending());
        QCOMPARE(texts(controller->segments()), (QStringList{u"0 Earlier here."_s, u"1 Spoken here."_s}));
        m_fixture.advance(2.0);
        QVERIFY(controller->hasLateSeed());
        RecordingFixture::say(*controller, u"Said later."_s, 13.0, 14.0);

        auto task = controller->stop(&coordinator);
        drive(task);
        QVERIFY(!controller->hasLateSeed());
        const QStringList expected{u"0 Earlier here."_s, u"1 Hello from the laptop."_s, u"2 Second line."_s,
                                   u"3 Third line."_s, u"4 Spoken here."_s, u"5 Said later."_s};
        QCOMPARE(texts(project->transcript()), expected);
        QCOMPARE(tst_recording_handover_detail::journalled(project->id()), expected);
        QCOMPARE(TranslationSegment::byID(project->translations(), u"zh-Hans"_s).value(3).text, u"第三行"_s);
    }

    // Stopped before the seed came: the recording waits for its summary, and the seed is merged into it there.
    void aSeedAfterTheStopIsMergedIntoTheWaitingRecording()
    {
        using tst_recording_handover_detail::texts;
        m_delay = 12.0;
        ProcessingCoordinator coordinator;
        const auto controller = makeController();
        MeetingProject *project = seedWhileSpeaking(*controller);
        auto task = controller->stop(&coordinator);
        drive(task);
        QCOMPARE(project->statusRaw(), u"analyzing"_s);
        QCOMPARE(texts(project->transcript()), (QStringList{u"0 Earlier here."_s, u"1 Spoken here."_s}));

        m_fixture.advance(12.0);
        const QStringList expected{u"0 Earlier here."_s, u"1 Hello from the laptop."_s, u"2 Second line."_s,
                                   u"3 Third line."_s, u"4 Spoken here."_s};
        QCOMPARE(texts(project->transcript()), expected);
        QCOMPARE(tst_recording_handover_detail::journalled(project->id()), expected);
    }

    // A partial answer knowing fewer lines than this device had changes nothing but lets the held lines go.
    void aPartialSeedWithFewerLinesIsNotApplied()
    {
        using tst_recording_handover_detail::segment;
        using tst_recording_handover_detail::texts;
        m_seed = TakeoverSeed{{}, std::nullopt, false};
        const auto controller = makeController();
        seedWhileSpeaking(*controller);
        m_fixture.advance(2.0);
        QVERIFY(!controller->seedPending());
        QCOMPARE(texts(controller->segments()), (QStringList{u"0 Earlier here."_s, u"1 Spoken here."_s}));
    }

    // A second takeover while the first seed is awaited: the first answer is ignored.
    void aNewerSeedMakesTheEarlierAnswerHarmless()
    {
        using tst_recording_handover_detail::segment;
        using tst_recording_handover_detail::texts;
        const auto controller = makeController();
        MeetingProject *project = recordWithOneLine(*controller);
        controller->beginSeed(LiveTakeoverPlan{.recordingID = project->id()}, project);
        m_fixture.advance(1.0);
        m_seed = TakeoverSeed{{segment(u"Newer one."_s)}, std::nullopt, true};
        controller->beginSeed(LiveTakeoverPlan{.recordingID = project->id()}, project);
        m_fixture.advance(1.0);
        // The first answer has arrived by now and was dropped.
        QVERIFY(controller->seedPending());
        m_fixture.advance(1.0);
        QCOMPARE(texts(controller->segments()), (QStringList{u"0 Earlier here."_s, u"1 Newer one."_s}));
        QCOMPARE(m_fetches, 2);
    }

    // A stop while the seed is still on its way waits for it: the seeded lines come first, no late seed is left.
    void aStopWaitsForTheSeedOnItsWay()
    {
        using tst_recording_handover_detail::texts;
        m_delay = 5.0;
        ProcessingCoordinator coordinator;
        const auto controller = makeController();
        MeetingProject *project = seedWhileSpeaking(*controller);
        auto task = controller->stop(&coordinator);
        drive(task);
        QVERIFY(!controller->hasLateSeed());
        const QStringList expected{u"0 Earlier here."_s, u"1 Hello from the laptop."_s, u"2 Second line."_s,
                                   u"3 Third line."_s, u"4 Spoken here."_s};
        QCOMPARE(texts(project->transcript()), expected);
        QCOMPARE(project->statusRaw(), u"analyzing"_s);
    }

    // The other device's notes replace the project's unless they were edited here while the seed was awaited.
    void notesEditedDuringTheWaitAreKept_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::newRow("untouched") << false;
        QTest::newRow("edited here") << true;
    }
    void notesEditedDuringTheWaitAreKept()
    {
        QFETCH(bool, edited);
        m_seed.notes = LiveNotes{3, LiveNotesBody{u"markdown"_s, u"# Shared plan\n- [x] Book room"_s}, {}, {}};
        const auto controller = makeController();
        MeetingProject *project = recordWithOneLine(*controller);
        project->setNotesDocument(markdownToDocument(u"Before"_s));
        controller->beginSeed(LiveTakeoverPlan{.recordingID = project->id()}, project);
        if (edited)
            project->setNotesDocument(markdownToDocument(u"Mine"_s));
        m_fixture.advance(2.0);
        QVERIFY(!controller->seedPending());
        QCOMPARE(project->notesDocument()->plainText(), edited ? u"Mine"_s : u"Shared plan\nBook room"_s);
        QCOMPARE(controller->segments().size(), 4);
    }

    // Without an injected fetch the seed comes from the live-session server; the recording stops being one this
    // device handed off.
    void theSeedComesFromTheLiveSessionServer()
    {
        using tst_recording_handover_detail::texts;
        FakeServer server;
        QVERIFY(server.start());
        qputenv(kAPIBaseURLVariable, server.baseUrl().toString().toUtf8());
        Settings::setStandard(std::make_shared<Settings>());
        LiveAPI::resetForTesting();
        const auto restore = qScopeGuard([] {
            qunsetenv(kAPIBaseURLVariable);
            Settings::setStandard(nullptr);
        });
        RecordingFixture::signIn();
        const QJsonObject session{{u"id"_s, u"S9"_s}, {u"device_id"_s, u"dev-phone"_s}, {u"device_name"_s, u"Phone"_s},
                                  {u"platform"_s, u"ios"_s}, {u"status"_s, u"recording"_s}};
        const QJsonArray segments{
            QJsonObject{{u"id"_s, u"c2"_s}, {u"text"_s, u"Then this."_s}, {u"final"_s, true}, {u"start_ms"_s, 4000}},
            QJsonObject{{u"id"_s, u"c1"_s}, {u"text"_s, u"First this."_s}, {u"final"_s, true}, {u"start_ms"_s, 1000},
                        {u"end_ms"_s, 2500}, {u"translation"_s, u"先说这个"_s}}};
        server.route("GET", u"/v1/live/sessions/S9/events"_s,
                     FakeResponse::json(200, QJsonObject{{u"session"_s, session}, {u"segments"_s, segments},
                                                         {u"next"_s, 2}, {u"more"_s, false}}));
        server.route("GET", u"/v1/live/sessions/S9/notes"_s,
                     FakeResponse::json(200, QJsonObject{{u"version"_s, 1},
                                                         {u"notes"_s, QJsonObject{{u"format"_s, u"text"_s},
                                                                                  {u"body"_s, u"From the phone"_s}}}}));
        LiveTakeoverPlan plan;
        plan.recordingID = QUuid::createUuid();
        plan.session = LiveSession{.id = u"S9"_s, .targetLanguage = u"zh-Hans"_s, .status = u"recording"_s};
        const QUuid other = QUuid::createUuid();
        HandoffPending::save({{uuidText(plan.recordingID), {1, std::nullopt, 0, std::nullopt}},
                              {uuidText(other), {2, std::nullopt, 0, std::nullopt}}});

        const auto controller = std::make_unique<RecordingUnderTest>(m_fixture.services());
        QCoro::waitFor(controller->start(m_fixture.store.get(), nullptr, false, std::nullopt, std::nullopt, plan));
        QCOMPARE(HandoffPending::load().keys(), QStringList{uuidText(other)});
        QTRY_VERIFY_WITH_TIMEOUT(!controller->seedPending(), pelko::test::kHangLimitMs);
        MeetingProject *project = controller->project();
        QCOMPARE(texts(project->transcript()), (QStringList{u"0 First this."_s, u"1 Then this."_s}));
        QCOMPARE(project->transcript().first().end, 2.5);
        QCOMPARE(controller->translations().value(0).text, u"先说这个"_s);
        QCOMPARE(project->notesDocument()->plainText(), u"From the phone"_s);
        QCOMPARE(controller->translationStartID(), 2);
        const QList<RecordedRequest> requests = server.requests("GET", u"/v1/live/sessions/S9/events"_s);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().header("authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(requests.first().query.queryItemValue(u"device_id"_s), LiveAPI::liveDeviceID());
    }

    void sessionLanguagesMatchExactlyOrByPrefix_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("speech");
        QTest::addColumn<QString>("translation");
        QTest::newRow("short codes") << u"en"_s << u"zh"_s << u"en-US"_s << u"zh-Hans"_s;
        QTest::newRow("Chinese into its own language") << u"zh"_s << u"zh-Hans"_s << u"zh-CN"_s << u"en"_s;
        QTest::newRow("English into its own language") << u"en-GB"_s << u"EN"_s << u"en-GB"_s << u"zh-Hans"_s;
        QTest::newRow("lower-case region") << u"fr-fr"_s << u"de"_s << u"fr-FR"_s << u"de"_s;
        QTest::newRow("unknown") << u"tlh"_s << u"xx"_s << QString() << QString();
        QTest::newRow("absent") << QString() << QString() << QString() << QString();
    }
    void sessionLanguagesMatchExactlyOrByPrefix()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, speech);
        QFETCH(QString, translation);
        const auto toOptional = [](const QString &text) { return text.isNull() ? std::nullopt : std::optional(text); };
        const auto language = TestedController::sessionSpeechLanguage(toOptional(source));
        QCOMPARE(language ? language->toRaw() : QString(), speech);
        const auto wanted = TestedController::sessionTranslationLanguage(toOptional(target));
        const QString adjusted =
            wanted ? wanted->effectiveTarget(language.value_or(SpeechLanguage::enUS)).code() : QString();
        QCOMPARE(adjusted, translation);
    }

    // A takeover of a recording this library does not know makes its project under the plan's id, takes the
    // session's title, languages, start and position, and numbers its own lines after the seed.
    void aTakeoverStartsARecordingUnderThePlansID()
    {
        using tst_recording_handover_detail::texts;
        RecordingFixture::signIn();
        const auto controller = makeController();
        LiveTakeoverPlan plan;
        plan.recordingID = *LiveTakeoverPlan::parseRecordingID(u"0F8FAD5B-D9CB-469F-A165-70867728950E"_s);
        plan.session = LiveSession{.title = u"  Biology 101 \n"_s, .sourceLanguage = u"zh"_s,
                                   .targetLanguage = u"zh-Hans"_s, .offsetMs = 90500.0,
                                   .startedAt = u"2026-03-02T09:15:30.250Z"_s};
        controller->beginTakeoverLaunch();
        QCOMPARE(controller->phase(), RecordingController::Phase::starting);
        QCoro::waitFor(controller->start(m_fixture.store.get(), nullptr, false, std::nullopt, std::nullopt, plan));
        QCOMPARE(controller->phase(), RecordingController::Phase::recording);
        MeetingProject *project = controller->project();
        QVERIFY(project);
        QCOMPARE(project->id(), plan.recordingID);
        QCOMPARE(project->title(), u"Biology 101"_s);
        QVERIFY(!project->isAutoTitle());
        QCOMPARE(project->speechLanguageRaw(), u"zh-CN"_s);
        QCOMPARE(project->translationLanguageRaw(), u"en"_s);
        QVERIFY(project->translationEnabled());
        QCOMPARE(project->createdAt().toDateTime(), QDateTime(QDate(2026, 3, 2), QTime(9, 15, 30, 250), Qt::UTC));
        QCOMPARE(project->durationSeconds(), 90.5);
        QCOMPARE(controller->partOffset(), 90.5);
        QVERIFY(RecordingStore::folderPath(project->id()).contains(plan.recordingID.toString(QUuid::WithoutBraces), Qt::CaseInsensitive));

        RecordingFixture::say(*controller, u"Spoken here."_s, 91.0, 92.0);
        m_fixture.advance(2.0);
        QCOMPARE(texts(controller->segments()).last(), u"3 Spoken here."_s);
        // Live translation covers only what this device records.
        QCOMPARE(controller->translationStartID(), 3);
    }

    // A continued project keeps its start and never loses recorded time; a session that does not translate turns
    // translation off.
    void aTakeoverOfAKnownProjectContinuesIt()
    {
        RecordingFixture::signIn();
        const auto controller = makeController();
        MeetingProject *project = m_fixture.storedProject({}, 300.0);
        project->setTranslationEnabled(true);
        const Date created = project->createdAt();
        LiveTakeoverPlan plan;
        plan.recordingID = project->id();
        plan.session = LiveSession{.title = u"   "_s, .offsetMs = 120000.0, .startedAt = u"2020-01-01T00:00:00Z"_s};
        QCoro::waitFor(controller->start(m_fixture.store.get(), nullptr, false, std::nullopt, std::nullopt, plan));
        QCOMPARE(controller->project(), project);
        QCOMPARE(project->title(), u"Lecture"_s);
        QCOMPARE(project->createdAt(), created);
        QCOMPARE(project->durationSeconds(), 300.0);
        QVERIFY(!project->translationEnabled());
        QVERIFY(!controller->translationOffered());
    }

    // The microphone refused: a project made here that got no lines is gone with its folder; one the seed filled
    // goes to processing.
    void aFailedTakeoverLeavesNoEmptyProject_data()
    {
        QTest::addColumn<bool>("seeded");
        QTest::newRow("no lines") << false;
        QTest::newRow("seeded lines") << true;
    }
    void aFailedTakeoverLeavesNoEmptyProject()
    {
        QFETCH(bool, seeded);
        RecordingFixture::signIn();
        ProcessingCoordinator coordinator;
        if (!seeded)
            m_seed = TakeoverSeed{{}, std::nullopt, true};
        RecordingController::Services services = m_fixture.services();
        services.requestMicrophoneAccess = []() -> QCoro::Task<bool> { co_return false; };
        services.fetchTakeoverSeed = [this](LiveTakeoverPlan) -> QCoro::Task<TakeoverSeed> {
            const TakeoverSeed answer = m_seed;
            co_await Clock::shared().sleep(std::chrono::milliseconds(2000));
            co_return answer;
        };
        const auto controller = std::make_unique<RecordingUnderTest>(services);
        LiveTakeoverPlan plan;
        plan.recordingID = QUuid::createUuid();
        auto task = controller->start(m_fixture.store.get(), nullptr, false, std::nullopt, std::nullopt, plan);
        drive(task);
        QVERIFY(!controller->isActive());
        QVERIFY(!controller->project());
        MeetingProject *project = m_fixture.store->project(plan.recordingID);
        if (!seeded) {
            QVERIFY(!project);
            QVERIFY(!QDir(RecordingStore::folderPath(plan.recordingID)).exists());
            return;
        }
        QVERIFY(project);
        QCOMPARE(project->transcript().size(), 3);
        QCOMPARE(project->statusRaw(), u"analyzing"_s);
        QCOMPARE(project->statusMessage(), bilingualText(u"准备总结…"_s, u"Preparing summary…"_s));
        QVERIFY(coordinator.tasks().contains(plan.recordingID));
    }

    // "End Without Saving" on a recording continued here from another device lets go of what this device recorded
    // since the takeover and of the lines fetched for it, never of the recording: nothing goes to the bin. One made
    // here for the takeover is gone from here with its folder; one this library held goes back to what it held,
    // its earlier audio, lines and hand-off snapshot included. The relay is told which lines were seeded.
    void endingATakenOverRecordingWithoutSavingLetsGoOfThisRunOnly_data()
    {
        QTest::addColumn<bool>("knownHere");
        QTest::newRow("made here for the takeover") << false;
        QTest::newRow("held here before") << true;
    }
    void endingATakenOverRecordingWithoutSavingLetsGoOfThisRunOnly()
    {
        using tst_recording_handover_detail::journalled;
        using tst_recording_handover_detail::texts;
        QFETCH(bool, knownHere);
        RecordingFixture::signIn();
        RecordingController::Services services = m_fixture.services();
        services.fetchTakeoverSeed = [this](LiveTakeoverPlan) -> QCoro::Task<TakeoverSeed> { co_return m_seed; };
        QList<qint64> seeded;
        services.seeded = [&seeded](qint64 count) { seeded.append(count); };
        const auto controller = std::make_unique<RecordingUnderTest>(services);
        LiveTakeoverPlan plan;
        plan.recordingID = QUuid::createUuid();
        QList<TranscriptSegment> before;
        QList<RecordingPart> partsBefore;
        if (knownHere) {
            partsBefore = {RecordingPart{u"part-1.caf"_s, 0.0, 30.0}};
            MeetingProject *project = m_fixture.storedProject(partsBefore, 30.0);
            project->setStatusRaw(u"handedOff"_s);
            before = {TranscriptSegment{0, 2.0, 4.0, std::nullopt, u"Earlier here."_s, std::nullopt, false}};
            project->setTranscript(before);
            QVERIFY(m_fixture.store->save());
            QVERIFY(QDir().mkpath(RecordingStore::directory(project->id())));
            QFile part(RecordingStore::folderPath(project->id()) + u"/part-1.caf"_s);
            QVERIFY(part.open(QIODevice::WriteOnly));
            part.write("audio");
            part.close();
            appendTranscriptLines(before, kTranscriptLinesFile, project->id());
            HandoffPending::remember(*project);
            plan.recordingID = project->id();
        }
        plan.session = LiveSession{.offsetMs = 30000.0};
        auto starting = controller->start(m_fixture.store.get(), nullptr, false, std::nullopt, std::nullopt, plan);
        drive(starting);
        QCOMPARE(controller->phase(), RecordingController::Phase::recording);
        QVERIFY(!HandoffPending::snap(plan.recordingID));
        m_fixture.advance(1.0);
        RecordingFixture::say(*controller, u"Spoken here."_s, 31.0, 32.0);
        m_fixture.speak(16000);
        m_fixture.advance(1.0);
        QCOMPARE(controller->segments().size(), before.size() + 4);
        QCOMPARE(seeded, (QList<qint64>{before.size(), before.size() + 3}));
        QVERIFY(controller->tookOver());
        const QList<RecordingPart> recorded = controller->project()->recordingParts();
        QVERIFY(recorded.size() > partsBefore.size());

        auto stopping = controller->stop(nullptr, u"This recording was not saved."_s);
        drive(stopping);
        QVERIFY(controller->discardTakenOverRun());
        QVERIFY(!controller->project());
        MeetingProject *project = m_fixture.store->project(plan.recordingID);
        if (!knownHere) {
            QVERIFY(!project);
            QVERIFY(!QDir(RecordingStore::folderPath(plan.recordingID)).exists());
            return;
        }
        QVERIFY(project);
        QVERIFY(!project->deletedAt());
        QCOMPARE(project->statusRaw(), u"handedOff"_s);
        QCOMPARE(project->transcript(), before);
        QCOMPARE(journalled(project->id()), texts(before));
        QCOMPARE(project->recordingParts(), partsBefore);
        QCOMPARE(project->durationSeconds(), 30.0);
        const QDir folder(RecordingStore::folderPath(project->id()));
        QVERIFY(folder.exists(u"part-1.caf"_s));
        for (const RecordingPart &part : recorded) {
            if (part.fileName != u"part-1.caf"_s)
                QVERIFY2(!folder.exists(part.fileName), qPrintable(part.fileName));
        }
        QVERIFY(!RecordingStore::readSession(project->id()));
        QVERIFY(HandoffPending::snap(project->id()));
        // Nothing more to let go of: the controller no longer holds a taken-over recording.
        QVERIFY(!controller->discardTakenOverRun());
    }

    void recordingIDsAreTakenOnlyAsUUIDs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::newRow("upper case") << u"0F8FAD5B-D9CB-469F-A165-70867728950E"_s << true;
        QTest::newRow("lower case") << u"0f8fad5b-d9cb-469f-a165-70867728950e"_s << true;
        QTest::newRow("path") << u"../../etc"_s << false;
        QTest::newRow("uuid then path") << u"0F8FAD5B-D9CB-469F-A165-70867728950E/../x"_s << false;
        QTest::newRow("braces") << u"{0F8FAD5B-D9CB-469F-A165-70867728950E}"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void recordingIDsAreTakenOnlyAsUUIDs()
    {
        QFETCH(QString, text);
        QFETCH(bool, taken);
        const std::optional<QUuid> id = LiveTakeoverPlan::parseRecordingID(text);
        QCOMPARE(id.has_value(), taken);
        if (taken)
            QCOMPARE(id->toString(QUuid::WithoutBraces).toUpper(), text.toUpper());
    }
};

PELKO_TEST(RecordingHandoverTest)
#include "tst_recording_handover.moc"
