// What the live engine says becomes the recording's transcript: whole sentences as numbered lines, words without a
// sentence end committed once nobody is speaking, speaker labels once a second voice appears, every line appended
// to the journal as it is committed.
#include "model/speaker_labels.h"
#include "recording/recording_line_files.h"
#include "recording_fixture.h"
#include "support/test_registry.h"

#include <QSignalSpy>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::Literals::StringLiterals;

namespace tst_recording_intake_detail {

using Labels = QHash<qint64, QString>;

TranscriptSegment spoken(qint64 id, const QString &text, std::optional<QString> speaker)
{
    return TranscriptSegment{id, std::nullopt, std::nullopt, std::move(speaker), text, std::nullopt, false};
}

QStringList texts(const QList<TranscriptSegment> &lines)
{
    QStringList result;
    for (const TranscriptSegment &line : lines)
        result.append(line.text);
    return result;
}

// One step of a script and what it leaves: "+text@start-end" is a final, "~text" the words being spoken ("~" alone
// clears them), "6s" seconds passing; after " => " the lines committed so far with " | " between them, then " ~ "
// and the live text shown under them.
struct Step {
    QString action;
    QStringList lines;
    QString shown;
};

Step step(const QString &written)
{
    const QStringList sides = written.split(u" => "_s);
    const QStringList state = sides.value(1).split(u" ~ "_s);
    Step parsed{sides.first(), {}, state.value(1)};
    if (!state.first().isEmpty())
        parsed.lines = state.first().split(u" | "_s);
    return parsed;
}

} // namespace tst_recording_intake_detail

class RecordingIntakeTest : public QObject
{
    Q_OBJECT

    RecordingFixture m_fixture;

    static void say(ScriptedEngine &engine, const QString &text, std::optional<double> start = {},
                    std::optional<double> end = {}, std::optional<QString> speaker = {})
    {
        engine.sendFinal(text, start, end, std::move(speaker));
        QCoreApplication::processEvents();
    }
    static void speaking(ScriptedEngine &engine, const QString &text)
    {
        engine.sendVolatile(text);
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init() { m_fixture.setUp(); }
    void cleanup() { m_fixture.tearDown(); }

    // Words without a sentence end wait six seconds after the last text, and only while nobody is mid-sentence.
    void aDanglingFinalIsCommittedOnceTheSpeakingStops()
    {
        const auto controller = m_fixture.makeController();
        MeetingProject *project = m_fixture.storedProject();
        m_fixture.record(*controller, project);
        ScriptedEngine &engine = m_fixture.engine(*controller);

        say(engine, u"The cell is the unit of life."_s, 0.5, 2.0);
        say(engine, u"and the membrane"_s, 2.5, 3.5);
        QCOMPARE(tst_recording_intake_detail::texts(controller->segments()), QStringList{u"The cell is the unit of life."_s});
        QCOMPARE(controller->volatileText(), u"and the membrane"_s);
        speaking(engine, u"keeps"_s);
        QCOMPARE(controller->volatileText(), u"and the membrane keeps"_s);

        // Someone is still talking when the delay runs out: the held words wait a fresh six seconds.
        m_fixture.advance(6.0);
        QCOMPARE(controller->segments().size(), 1);
        speaking(engine, u"keeps the"_s);
        m_fixture.advance(3.0);
        speaking(engine, u""_s); // the speaker stopped without a final
        m_fixture.advance(2.9);
        QCOMPARE(controller->segments().size(), 1);
        m_fixture.advance(0.1);
        QCOMPARE(tst_recording_intake_detail::texts(controller->segments()),
                 (QStringList{u"The cell is the unit of life."_s, u"and the membrane"_s}));
        const TranscriptSegment &committed = controller->segments().last();
        QCOMPARE(committed.id, 1);
        QCOMPARE(committed.start, std::optional(2.5));
        QCOMPARE(committed.end, std::optional(3.5));
        QVERIFY(controller->volatileText().isEmpty());
        QVERIFY(controller->joiner().text().isEmpty());
        QVERIFY(controller->transcriptNeedsWrite());

        // Each line went to the journal as it was committed; the project gets them at the next save.
        QCOMPARE(readTranscriptLines(kTranscriptLinesFile, project->id()), controller->segments());
        QVERIFY(project->transcript().isEmpty());
    }

    void silenceAfterADanglingFinalCommitsItAfterSixSeconds()
    {
        const auto controller = m_fixture.makeController();
        m_fixture.record(*controller, m_fixture.storedProject());
        say(m_fixture.engine(*controller), u"so this is where"_s);
        m_fixture.advance(5.99);
        QVERIFY(controller->segments().isEmpty());
        m_fixture.advance(0.01);
        QCOMPARE(tst_recording_intake_detail::texts(controller->segments()), QStringList{u"so this is where"_s});
    }

    // The same results from an engine that punctuates its text and from one that gives words only, as the
    // on-device recogniser does, ending each final where the speaker paused or a few seconds into speech that runs
    // on. The joiner waits for a sentence end, and a quiet spell of six seconds, only for the first.
    void linesOfPunctuatedAndWordOnlyFinals_data()
    {
        QTest::addColumn<bool>("punctuated");
        QTest::addColumn<QStringList>("steps");
        const QStringList pauses{u"+the cells divide@0.5-2.0"_s, u"2s"_s, u"~the membrane"_s,
                                 u"+the membrane lets water through@4.0-6.0"_s, u"~roots"_s, u"5s"_s, u"~"_s, u"6s"_s};
        QTest::newRow("words only: a pause ends a line at once")
            << false
            << QStringList{pauses[0] + u" => the cells divide"_s, pauses[1] + u" => the cells divide"_s,
                           pauses[2] + u" => the cells divide ~ the membrane"_s,
                           pauses[3] + u" => the cells divide | the membrane lets water through"_s,
                           pauses[4] + u" => the cells divide | the membrane lets water through ~ roots"_s,
                           pauses[5] + u" => the cells divide | the membrane lets water through ~ roots"_s,
                           pauses[6] + u" => the cells divide | the membrane lets water through"_s,
                           pauses[7] + u" => the cells divide | the membrane lets water through"_s};
        QTest::newRow("punctuated: words without a sentence end wait for six quiet seconds")
            << true
            << QStringList{pauses[0] + u" =>  ~ the cells divide"_s, pauses[1] + u" =>  ~ the cells divide"_s,
                           pauses[2] + u" =>  ~ the cells divide the membrane"_s,
                           pauses[3] + u" =>  ~ the cells divide the membrane lets water through"_s,
                           pauses[4] + u" =>  ~ the cells divide the membrane lets water through roots"_s,
                           pauses[5] + u" =>  ~ the cells divide the membrane lets water through roots"_s,
                           pauses[6] + u" =>  ~ the cells divide the membrane lets water through"_s,
                           pauses[7] + u" => the cells divide the membrane lets water through"_s};
        const QStringList speech{u"+and so the cells keep dividing and@0.5-5.6"_s, u"~growing"_s,
                                 u"+growing until the tissue is@5.6-13.6"_s, u"~made"_s};
        QTest::newRow("words only: speech that runs on is committed as the engine cuts it")
            << false
            << QStringList{speech[0] + u" => and so the cells keep dividing and"_s,
                           speech[1] + u" => and so the cells keep dividing and ~ growing"_s,
                           speech[2] + u" => and so the cells keep dividing and | growing until the tissue is"_s,
                           speech[3] + u" => and so the cells keep dividing and | growing until the tissue is ~ made"_s};
        QTest::newRow("punctuated: a sentence end commits at once, the rest waits")
            << true
            << QStringList{u"+The cell divides. And then@0.5-3.0 => The cell divides. ~ And then"_s,
                           u"~it => The cell divides. ~ And then it"_s,
                           u"+it grows.@3.0-4.0 => The cell divides. | And then it grows."_s};
    }
    void linesOfPunctuatedAndWordOnlyFinals()
    {
        using namespace tst_recording_intake_detail;
        QFETCH(bool, punctuated);
        QFETCH(QStringList, steps);
        auto engine = std::make_shared<ScriptedEngine>();
        engine->punctuated = punctuated;
        m_fixture.factory->deviceResults.push_back(engine);
        const auto controller = m_fixture.makeController();
        MeetingProject *project = m_fixture.storedProject();
        m_fixture.record(*controller, project);
        QCOMPARE(controller->transcriber(), engine.get());

        for (const QString &written : std::as_const(steps)) {
            const Step expected = step(written);
            const QString &action = expected.action;
            if (action.startsWith(u'+')) {
                const QStringList parts = action.sliced(1).split(u'@');
                const QStringList times = parts.value(1).split(u'-');
                say(*engine, parts.first(), times.first().toDouble(), times.last().toDouble());
            } else if (action.startsWith(u'~')) {
                speaking(*engine, action.sliced(1));
            } else {
                m_fixture.advance(action.chopped(1).toDouble());
            }
            QCOMPARE(texts(controller->segments()), expected.lines);
            QCOMPARE(controller->volatileText(), expected.shown);
        }
        // Every line reached the journal as it was committed.
        QCOMPARE(readTranscriptLines(kTranscriptLinesFile, project->id()), controller->segments());
    }

    // One voice shows no names. The second voice labels the first line that had a speaker and its own line;
    // afterwards only a change of speaker is labelled. Two speakers never share a line.
    void speakerLabelsAppearWithTheSecondSpeaker()
    {
        const auto controller = m_fixture.makeController();
        MeetingProject *project = m_fixture.storedProject();
        m_fixture.record(*controller, project);
        ScriptedEngine &engine = m_fixture.engine(*controller);
        QSignalSpy labelled(controller.get(), &RecordingController::speakerLabelsChanged);

        say(engine, u"Good morning."_s, {}, {}, u"1"_s);
        say(engine, u"Today is about cells."_s, {}, {}, u"1"_s);
        say(engine, u"Any questions"_s, {}, {}, u"1"_s);
        QCOMPARE(controller->segments().size(), 2);
        QVERIFY(controller->speakerLabels().isEmpty());
        QCOMPARE(labelled.count(), 0);

        say(engine, u"Yes."_s, {}, {}, u"2"_s);
        say(engine, u"Why?"_s, {}, {}, u"2"_s);
        say(engine, u"Because."_s, {}, {}, u"1"_s);
        QCOMPARE(tst_recording_intake_detail::texts(controller->segments()),
                 (QStringList{u"Good morning."_s, u"Today is about cells."_s, u"Any questions"_s, u"Yes."_s,
                              u"Why?"_s, u"Because."_s}));
        QCOMPARE(controller->segments().at(2).speaker, std::optional(u"Speaker 1"_s));
        QCOMPARE(controller->segments().at(3).speaker, std::optional(u"Speaker 2"_s));
        const QHash<qint64, QString> expected{{0, u"Speaker 1"_s}, {3, u"Speaker 2"_s}, {5, u"Speaker 1"_s}};
        QCOMPARE(controller->speakerLabels(), expected);
        QCOMPARE(labelled.count(), 2);
    }

    void speakerLabelsOfAWholeTranscript_data()
    {
        using tst_recording_intake_detail::spoken;
        QTest::addColumn<QList<TranscriptSegment>>("lines");
        QTest::addColumn<tst_recording_intake_detail::Labels>("labels");
        QTest::newRow("one speaker") << QList{spoken(0, u"a"_s, u"A"_s), spoken(1, u"b"_s, u"A "_s)}
                                     << QHash<qint64, QString>();
        QTest::newRow("blank speakers do not count")
            << QList{spoken(0, u"a"_s, u"A"_s), spoken(1, u"b"_s, u" \t"_s), spoken(2, u"c"_s, std::nullopt)}
            << QHash<qint64, QString>();
        QTest::newRow("a turn is not ended by a line without a speaker")
            << QList{spoken(4, u"a"_s, std::nullopt), spoken(5, u"b"_s, u" A"_s), spoken(6, u"c"_s, std::nullopt),
                     spoken(7, u"d"_s, u"A"_s), spoken(8, u"e"_s, u"B"_s), spoken(9, u"f"_s, u"A"_s)}
            << QHash<qint64, QString>{{5, u"A"_s}, {8, u"B"_s}, {9, u"A"_s}};
    }
    void speakerLabelsOfAWholeTranscript()
    {
        QFETCH(QList<TranscriptSegment>, lines);
        QFETCH(tst_recording_intake_detail::Labels, labels);
        QCOMPARE(speakerLabels(lines), labels);
        // A controller given the lines at once labels them the same way.
        const auto controller = m_fixture.makeController();
        QSignalSpy labelled(controller.get(), &RecordingController::speakerLabelsChanged);
        MeetingProject project(u"Lecture"_s, SourceKind::recording);
        project.setTranscript(lines);
        project.setRecordingParts({RecordingPart{u"part-1.caf"_s, 0.0, 3.0}});
        controller->prepareResume(&project, m_fixture.store.get(), nullptr);
        QCOMPARE(controller->speakerLabels(), labels);
        QCOMPARE(labelled.count(), labels.isEmpty() ? 0 : 1);
        controller->dropPendingResume();
    }

    // While a hand-over seed is awaited, sentences are held back, in order, and nothing reaches the journal.
    void commitsWaitForAPendingSeed()
    {
        const auto controller = m_fixture.makeController();
        MeetingProject *project = m_fixture.storedProject();
        m_fixture.record(*controller, project);
        controller->setSeedPending(true);
        say(m_fixture.engine(*controller), u"First. Second."_s);
        QVERIFY(controller->segments().isEmpty());
        QVERIFY(readTranscriptLines(kTranscriptLinesFile, project->id()).isEmpty());
    }

    // A hidden window is not redrawn for every word; it shows the newest text when it comes back.
    void aHiddenWindowCatchesUpWithTheLiveText()
    {
        const auto controller = m_fixture.makeController();
        m_fixture.record(*controller, m_fixture.storedProject());
        ScriptedEngine &engine = m_fixture.engine(*controller);
        speaking(engine, u"photo"_s);
        m_fixture.visible = false;
        QSignalSpy redrawn(controller.get(), &RecordingController::volatileTextChanged);
        speaking(engine, u"photosynthesis"_s);
        speaking(engine, u"photosynthesis needs"_s);
        QCOMPARE(redrawn.count(), 0);
        QCOMPARE(controller->volatileText(), u"photo"_s);
        m_fixture.visible = true;
        controller->appBecameVisible();
        QCOMPARE(controller->volatileText(), u"photosynthesis needs"_s);
        // Clearing is shown at once, hidden or not.
        m_fixture.visible = false;
        say(engine, u"Photosynthesis needs light."_s);
        QVERIFY(controller->volatileText().isEmpty());
    }

    // A final of only spaces settles nothing: the words being spoken stay, and nothing is committed.
    void blankFinalsCommitNothing()
    {
        const auto controller = m_fixture.makeController();
        m_fixture.record(*controller, m_fixture.storedProject());
        ScriptedEngine &engine = m_fixture.engine(*controller);
        speaking(engine, u"wait"_s);
        engine.onFinal(u"   "_s, std::nullopt, std::nullopt, std::nullopt);
        engine.onFinal(QString(), std::nullopt, std::nullopt, std::nullopt);
        QCoreApplication::processEvents();
        QCOMPARE(controller->volatileText(), u"wait"_s);
        speaking(engine, QString());
        m_fixture.advance(6.0);
        QVERIFY(controller->segments().isEmpty());
    }
};

PELKO_TEST(RecordingIntakeTest)
#include "tst_recording_intake.moc"
