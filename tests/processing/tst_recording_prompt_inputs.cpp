/*
 * Checks the one-line description of a transcript's source that is built from a project and its
 * segments. Every data row fills a fresh project and compares the whole returned text, so wording,
 * order and separators are all pinned.
 */
#include "processing/recording_prompt_inputs.h"
#include "processing_fixture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

class RecordingPromptInputsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { m_fixture.setUp(); }
    void cleanup() { m_fixture.tearDown(); }

    void sourceDescription_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fileName"); // "-": none
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("segments");
        QTest::addColumn<bool>("timed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cloud audio") << u"audio"_s << u"talk.m4a"_s << u"cloud"_s << 12 << true
                                     << u"Audio, file: talk.m4a, automatic speech recognition (cloud), 12 segments, "
                                        u"has timestamps"_s;
        QTest::newRow("on-device video") << u"video"_s << u"-"_s << u"onDevice"_s << 1 << true
                                         << u"Video, automatic speech recognition (on-device, no speaker labels), "
                                            u"1 segments, has timestamps"_s;
        // The engine is set to cloud here as well, yet the expected text has no speech recognition
        // part: a live recording must not show it.
        QTest::newRow("live recording, any engine") << u"recording"_s << u"-"_s << u"cloud"_s << 3 << true
                                                    << u"Recording, 3 segments, has timestamps"_s;
        // A name set to an empty string differs from one never set: the first still gives "file: "
        // with nothing after it.
        QTest::newRow("empty file name still named") << u"pdf"_s << u""_s << u"cloud"_s << 2 << false
                                                     << u"PDF, file: , 2 segments, no timestamps"_s;
        QTest::newRow("unknown kind reads as text") << u"hologram"_s << u"-"_s << u""_s << 0 << false
                                                    << u"Text, 0 segments, no timestamps"_s;
    }
    void sourceDescription()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fileName);
        QFETCH(QString, engine);
        QFETCH(int, segments);
        QFETCH(bool, timed);
        QFETCH(QString, expected);
        // The kind is overwritten as raw text on the next line, which lets a row use a kind the
        // enum need not know.
        MeetingProject project(u"Talk"_s, SourceKind::text);
        project.setSourceKindRaw(kind);
        if (fileName != u"-"_s)
            project.setSourceFileName(fileName);
        project.setTranscriptionEngineRaw(engine);
        // All segments start out with default times, so the untimed rows also check that defaults
        // don't count as timestamps.
        QList<TranscriptSegment> lines(segments);
        // One timed line is enough for "has timestamps".
        if (timed && !lines.isEmpty())
            lines.last().start = 4.0;
        QCOMPARE(pelko::sourceDescription(project, lines), expected);
    }

private:
    test::ProcessingFixture m_fixture;
};

PELKO_TEST(RecordingPromptInputsTest)
#include "tst_recording_prompt_inputs.moc"
