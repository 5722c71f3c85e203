// Live translation while recording: Soniox's translated chunks land on the line whose time they fall in, results
// for a line whose text changed are dropped before anything shows or journals them, lines recorded before
// translation was switched on stay untranslated, and the language fall-backs of a project that names none.
#include "audio/cloud/soniox_realtime_transcriber.h"
#include "model/stable_hash.h"
#include "processing/processing_coordinator.h"
#include "processing/translation_center.h"
#include "processing/translation_runner.h"
#include "recording/recording_line_files.h"
#include "recording_fixture.h"
#include "support/test_registry.h"

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

namespace tst_recording_translation_detail {

class TranslatingRecording : public RecordingUnderTest
{
public:
    using RecordingUnderTest::RecordingUnderTest;
    using RecordingController::applySonioxTranslationTarget;
    using RecordingController::mergeSonioxChunks;
    using RecordingController::receiveSonioxTranslation;
    using RecordingController::receiveTranslations;
};

TranslationSegment result(qint64 line, const QString &text, qint64 sourceHash)
{
    return TranslationSegment{line, u"zh-Hans"_s, text, TranslationSegment::State::done, sourceHash, u"system"_s,
                              Date()};
}

} // namespace tst_recording_translation_detail

class RecordingTranslationTest : public QObject
{
    Q_OBJECT

    using TranslatingRecording = tst_recording_translation_detail::TranslatingRecording;

    RecordingFixture m_fixture;
    // An on-device engine that never answers (a bridge without a session host): lines stay in flight.
    TranslationCenter m_center{TranslationCenter::Services{true, nullptr}};

    // A recording into a stored project in `language`, translating into `target` when `translate`.
    std::unique_ptr<TranslatingRecording> record(const QString &language, const QString &target, bool translate)
    {
        auto controller = std::make_unique<TranslatingRecording>(m_fixture.services());
        MeetingProject *project = m_fixture.storedProject();
        project->setSpeechLanguageRaw(language);
        project->setTranslationLanguageRaw(target);
        project->setTranslationEnabled(translate);
        QCoro::waitFor(controller->continueRecording(project, m_fixture.store.get(), &m_center));
        return controller;
    }
    static void say(const RecordingController &controller, const QString &text, std::optional<double> start,
                    std::optional<double> end)
    {
        RecordingFixture::say(controller, text, start, end);
    }

private Q_SLOTS:
    void init() { m_fixture.setUp(); }
    void cleanup() { m_fixture.tearDown(); }

    void aSonioxChunkLandsOnTheLineWhoseTimeItFallsIn_data()
    {
        QTest::addColumn<std::optional<double>>("start");
        QTest::addColumn<std::optional<double>>("end");
        // -1: no line until the merge at stop, which puts it on the last line.
        QTest::addColumn<qint64>("line");
        QTest::addColumn<qint64>("finalLine");
        QTest::newRow("inside the second line") << std::optional(11.5) << std::optional<double>() << 1LL << 1LL;
        QTest::newRow("just past the end, within the slack") << std::optional(12.3) << std::optional<double>() << 1LL
                                                             << 1LL;
        QTest::newRow("only an end, in the first line") << std::optional<double>() << std::optional(3.0) << 0LL << 0LL;
        QTest::newRow("after the last line ended") << std::optional(12.6) << std::optional<double>() << -1LL << 1LL;
        // The newest line starting before the chunk decides; an earlier line is never examined.
        QTest::newRow("in the gap between lines") << std::optional(7.0) << std::optional<double>() << -1LL << 1LL;
        QTest::newRow("untimed, nothing held") << std::optional<double>() << std::optional<double>() << 1LL << 1LL;
    }
    void aSonioxChunkLandsOnTheLineWhoseTimeItFallsIn()
    {
        QFETCH(std::optional<double>, start);
        QFETCH(std::optional<double>, end);
        QFETCH(qint64, line);
        QFETCH(qint64, finalLine);
        const auto controller = record(u"en-US"_s, u"zh-Hans"_s, true);
        QCOMPARE(controller->phase(), RecordingController::Phase::recording);
        say(*controller, u"Good morning everyone."_s, 0.0, 5.0);
        say(*controller, u"Let us begin."_s, 11.0, 12.35);
        QCOMPARE(controller->segments().size(), 2);

        controller->receiveSonioxTranslation(u"大家 早上好"_s, start, end, TranslationLanguage::zhHans);
        if (line < 0) {
            QVERIFY(controller->translations().isEmpty());
            controller->mergeSonioxChunks(true);
        }
        const qint64 expected = line < 0 ? finalLine : line;
        QCOMPARE(controller->translations().keys(), QList<qint64>{expected});
        const TranslationSegment shown = controller->translations().value(expected);
        // The spaces Soniox puts between Chinese characters go.
        QCOMPARE(shown.text, u"大家早上好"_s);
        QCOMPARE(shown.engine, u"soniox"_s);
        QCOMPARE(shown.sourceHash, fnv1aHash(controller->segments().at(expected).text));
    }

    // Two chunks of one line are joined without a separator; a chunk in another language is dropped.
    void chunksOfOneLineAreJoined()
    {
        const auto controller = record(u"en-US"_s, u"zh-Hans"_s, true);
        say(*controller, u"Let us begin."_s, 1.0, 3.0);
        controller->receiveSonioxTranslation(u"我们"_s, 1.2, 2.0, TranslationLanguage::zhHans);
        controller->receiveSonioxTranslation(u"开始吧"_s, 2.0, 2.9, TranslationLanguage::zhHans);
        controller->receiveSonioxTranslation(u"Empecemos"_s, 2.0, 2.9, TranslationLanguage::spanish);
        QCOMPARE(controller->translations().value(0).text, u"我们开始吧"_s);
        QCOMPARE(controller->pendingTranslations().size(), 2);
    }

    // A translation of a text the line no longer has is neither shown nor journalled; one of the current text is,
    // and so is one for a line this device does not know.
    void aResultWhoseSourceHashNoLongerMatchesIsDropped()
    {
        using tst_recording_translation_detail::result;
        const auto controller = record(u"en-US"_s, u"zh-Hans"_s, true);
        say(*controller, u"Good morning everyone."_s, 0.0, 2.0);
        say(*controller, u"Let us begin."_s, 3.0, 4.0);
        const QList<TranscriptSegment> lines = controller->segments();

        controller->receiveTranslations({result(0, u"旧的"_s, fnv1aHash(u"Good morning."_s)),
                                         result(1, u"我们开始吧"_s, fnv1aHash(lines.at(1).text)),
                                         result(7, u"别处的行"_s, 42)});

        QCOMPARE(controller->translations().keys().contains(0), false);
        QCOMPARE(controller->translations().value(1).text, u"我们开始吧"_s);
        QList<qint64> journalled;
        for (const TranslationSegment &line :
             readTranslatideVives(kTranslationLinesFile, controller->project()->id()))
            journalled.append(line.segmentID);
        QCOMPARE(journalled, (QList<qint64>{1, 7}));

        // Nothing kept at all: nothing is written.
        controller->receiveTranslations({result(1, u"又一个"_s, 1)});
        QCOMPARE(readTranslatideVives(kTranslationLinesFile, controller->project()->id()).size(), 2);
        QCOMPARE(controller->translations().value(1).text, u"我们开始吧"_s);
    }

    // Failures that wait for the network are retried once, 5 s after it is back, however many arrive meanwhile.
    void networkFailuresAreRetriedOnce()
    {
        const auto controller = record(u"en-US"_s, u"zh-Hans"_s, true);
        say(*controller, u"One."_s, 0.0, 1.0);
        say(*controller, u"Two."_s, 1.0, 2.0);
        TranslationRunner &runner = *controller->translationRunner();
        runner.reset();
        const auto failure = [&](qint64 line, const QString &engine) {
            return TranslationSegment{line, u"zh-Hans"_s, QString(), TranslationSegment::State::failed,
                                      fnv1aHash(controller->segments().at(line).text), engine, Date()};
        };
        controller->receiveTranslations({failure(0, u"ai"_s)});
        QVERIFY(controller->hasTranslationRetry());
        controller->receiveTranslations({failure(1, u"offline-wait"_s)});
        m_fixture.advance(4.0);
        QVERIFY(runner.queuedKeys().isEmpty());
        m_fixture.advance(1.5);
        QVERIFY(!controller->hasTranslationRetry());
        QVERIFY(controller->isTranslationQueued(0));
        QVERIFY(controller->isTranslationQueued(1));
        // The failures are no longer shown while they are translated again.
        QVERIFY(controller->translations().isEmpty());

        // A failure of another kind waits for the user.
        controller->receiveTranslations({failure(0, u"system"_s)});
        QVERIFY(!controller->hasTranslationRetry());
    }

    // Results that arrive after the stop reach the project and the store at once.
    void resultsAfterTheStopAreSavedAtOnce()
    {
        using tst_recording_translation_detail::result;
        ProcessingCoordinator coordinator;
        const auto controller = record(u"en-US"_s, u"zh-Hans"_s, true);
        say(*controller, u"Let us begin."_s, 0.0, 1.0);
        auto task = controller->stop(&coordinator);
        for (int i = 0; i < 600 && !task.isReady(); ++i)
            m_fixture.advance(0.05);
        QCOMPARE(controller->phase(), RecordingController::Phase::finished);
        controller->receiveTranslations({result(0, u"我们开始吧"_s, fnv1aHash(u"Let us begin."_s))});
        QCOMPARE(TranslationSegment::byID(controller->project()->translations(), u"zh-Hans"_s).value(0).text,
                 u"我们开始吧"_s);
        QVERIFY(controller->pendingTranslations().isEmpty());
        QVERIFY(!m_fixture.store->hasChanges());
    }

    // The kept results reach the project at the next save, not before.
    void acceptedResultsReachTheProjectAtTheNextSave()
    {
        using tst_recording_translation_detail::result;
        const auto controller = record(u"en-US"_s, u"zh-Hans"_s, true);
        say(*controller, u"Let us begin."_s, 0.0, 1.0);
        controller->receiveTranslations({result(0, u"我们开始吧"_s, fnv1aHash(u"Let us begin."_s))});
        QVERIFY(controller->project()->translations().isEmpty());
        controller->pause();
        QCOMPARE(controller->project()->translations().size(), 1);
        QVERIFY(controller->pendingTranslations().isEmpty());
    }

    // Switching on mid-recording covers only the lines that come afterwards; switching off again keeps translating
    // this recording's new lines.
    void switchingOnMidRecordingSkipsEarlierLines()
    {
        const auto controller = record(u"en-US"_s, u"zh-Hans"_s, false);
        QVERIFY(controller->translationRunner());
        say(*controller, u"Before."_s, 0.0, 1.0);
        QVERIFY(!controller->isTranslationQueued(0));

        controller->setLiveTranslation(true);
        QCOMPARE(controller->translationStartID(), 1);
        say(*controller, u"After."_s, 2.0, 3.0);
        QVERIFY(controller->isTranslationSkipped(0));
        QVERIFY(controller->isTranslationQueued(1));
        QVERIFY(!controller->isTranslationSkipped(1));

        controller->setLiveTranslation(false);
        QVERIFY(!controller->project()->translationEnabled());
        say(*controller, u"Later."_s, 4.0, 5.0);
        QVERIFY(controller->isTranslationQueued(2));

        // A retry of the skipped line queues it.
        controller->retranslate(QList<qint64>{0});
        QVERIFY(controller->isTranslationQueued(0));
        QVERIFY(!controller->isTranslationSkipped(0));
    }

    // Changing the target shows the stored translations of the new language at once and queues again.
    void changingTheTargetShowsStoredTranslationsOfThatLanguage()
    {
        const auto controller = record(u"en-US"_s, u"zh-Hans"_s, true);
        say(*controller, u"Hello."_s, 0.0, 1.0);
        controller->project()->setTranslations({TranslationSegment{0, u"ja"_s, u"こんにちは"_s,
                                                                   TranslationSegment::State::done,
                                                                   fnv1aHash(u"Hello."_s), u"system"_s, Date()}});
        controller->setLiveTranslation(true, TranslationLanguage::japanese);
        QCOMPARE(controller->project()->translationLanguageRaw(), u"ja"_s);
        QCOMPARE(controller->translations().value(0).text, u"こんにちは"_s);
        // Already current in the new language: not queued again.
        QVERIFY(!controller->isTranslationQueued(0));
    }

    void languageFallbacks_data()
    {
        QTest::addColumn<QString>("speech");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expectedSource");
        QTest::addColumn<QString>("expectedTarget");
        QTest::addColumn<QString>("ownLanguage");
        QTest::newRow("named") << u"ja-JP"_s << u"ko"_s << u"ja-JP"_s << u"ko"_s << u"ja"_s;
        QTest::newRow("absent") << QString() << QString() << u"en-US"_s << u"zh-Hans"_s << u"en"_s;
        QTest::newRow("unknown") << u"xx-YY"_s << u"klingon"_s << u"en-US"_s << u"zh-Hans"_s << u"en"_s;
        QTest::newRow("British English") << u"en-GB"_s << u"en"_s << u"en-GB"_s << u"en"_s << u"en"_s;
        QTest::newRow("Chinese") << u"zh-CN"_s << u"fr"_s << u"zh-CN"_s << u"fr"_s << u"zh-Hans"_s;
    }
    void languageFallbacks()
    {
        QFETCH(QString, speech);
        QFETCH(QString, target);
        QFETCH(QString, expectedSource);
        QFETCH(QString, expectedTarget);
        QFETCH(QString, ownLanguage);
        MeetingProject project(u"Lecture"_s, SourceKind::recording);
        project.setSpeechLanguageRaw(speech);
        project.setTranslationLanguageRaw(target);
        QCOMPARE(RecordingController::sourceLanguage(&project).toRaw(), expectedSource);
        QCOMPARE(RecordingController::targetLanguage(&project).code(), expectedTarget);
        QCOMPARE(RecordingController::ownTranslationLanguage(SpeechLanguage::fromRaw(speech)).code(), ownLanguage);
        QCOMPARE(RecordingController::targetLanguage(nullptr).code(), u"zh-Hans"_s);
    }

    // Soniox is asked to translate only into a language other than the one spoken, and only while translating.
    void sonioxTranslatesOnlyIntoAnotherLanguage_data()
    {
        QTest::addColumn<QString>("speech");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("translate");
        QTest::addColumn<bool>("asked");
        QTest::newRow("English into Chinese") << u"en-US"_s << u"zh-Hans"_s << true << true;
        QTest::newRow("English into English") << u"en-GB"_s << u"en"_s << true << false;
        QTest::newRow("Chinese into Chinese") << u"zh-CN"_s << u"zh-Hans"_s << true << false;
        QTest::newRow("unknown language into English") << u"xx"_s << u"en"_s << true << false;
        QTest::newRow("translation off") << u"en-US"_s << u"zh-Hans"_s << false << false;
    }
    void sonioxTranslatesOnlyIntoAnotherLanguage()
    {
        QFETCH(QString, speech);
        QFETCH(QString, target);
        QFETCH(bool, translate);
        QFETCH(bool, asked);
        const auto controller = record(speech, target, translate);
        SonioxRealtimeTranscriber soniox(u"key"_s, SpeechLanguage::enUS);
        soniox.setTranslationTarget(TranslationLanguage::german);
        controller->applySonioxTranslationTarget(soniox);
        QCOMPARE(soniox.translationTarget().has_value(), asked);
        if (asked)
            QCOMPARE(soniox.translationTarget()->code(), target);
    }
};

PELKO_TEST(RecordingTranslationTest)
#include "tst_recording_translation.moc"
