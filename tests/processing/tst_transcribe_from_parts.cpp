/*
 * Rebuilds a recording's transcript from CAF parts written to a temporary folder, and checks the
 * joined segments as well as which files the transcriber was given. Most tests follow one path:
 * addPart writes the audio, m_book holds the scripted answer under the part's file name, rebuild
 * runs the parts, and m_book->calls shows what was asked. The book is shared with the scripted
 * transcriber, so scripts have to be set before rebuild is called. The last test uses the
 * on-device recogniser over generated speech instead.
 */
#include "audio/on_device_transcriber.h"
#include "library/file_store.h"
#include "model/meeting_project.h"
#include "processing/transcribe_from_parts.h"
#include "scripted_transcriber.h"
#include "support/speech_fixtures.h"
#include "support/test_registry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_transcribe_from_parts_detail {

using test::timedSegment;
using test::writeCafPart;

// Samples are counted at 16000 a second, so five seconds give 80000 zeros. The cast drops any
// fraction of a sample.
std::vector<qint16> quiet(double seconds)
{
    return std::vector<qint16>(size_t(seconds * 16000), 0);
}

// Blocks until the coroutine has finished, so the result and the recorded calls are complete on
// return. Parts passed as a braced temporary also live until then.
TranscriptionResult rebuild(const QList<RecordingPart> &parts, const QString &folder, TranscriptionService &transcriber,
                            SpeechLanguage language = SpeechLanguage::enUS)
{
    return QCoro::waitFor(transcribeFromParts(parts, language, folder, transcriber));
}

// Drops the folder, which differs on every run, and keeps call order and repeats, so a list
// comparison also shows a part read twice or out of turn.
QStringList names(const QList<test::TranscriberCall> &calls)
{
    QStringList all;
    for (const test::TranscriberCall &call : calls)
        all.append(QFileInfo(call.path).fileName());
    return all;
}

} // namespace tst_transcribe_from_parts_detail

class TranscribeFromPartsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so every row starts with an
    // empty folder and a new book.
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        // Two levels deep, so that a file can lie beside the recording's folder and still be
        // inside the temporary root. The path tests need such a neighbour.
        m_folder = m_root->filePath(u"Recordings/R1"_s);
        QVERIFY(QDir().mkpath(m_folder));
        m_book = std::make_shared<test::TranscriberBook>();
        m_transcriber = std::make_unique<test::ScriptedTranscriber>(m_book, CancelToken());
    }
    // Resetting m_root deletes the folder with all parts in it, so the transcriber that was given
    // those files is dropped first.
    void cleanup()
    {
        m_transcriber.reset();
        m_root.reset();
        FileStore::clearTempFolder();
    }

    // A part's offset is added to its segments' times: 1.0 in the part at 600 becomes 601.0. Ids
    // are given afresh across all parts, here 0 to 3.
    void partsMoveOntoTheRecordingsTimeLine()
    {
        using namespace tst_transcribe_from_parts_detail;
        addPart(u"part-1.caf"_s, 5);
        addPart(u"part-2.caf"_s, 5);
        // A segment without times must stay without them; the offset must not turn a missing start
        // into 600.
        TranscriptSegment untimed;
        untimed.text = u"No times"_s;
        untimed.speaker = u"Speaker A"_s;
        untimed.lowConfidence = true;
        m_book->scripts[u"part-1.caf"_s].segments = {timedSegment(1.0, 2.5, u"First"_s)};
        m_book->scripts[u"part-2.caf"_s].segments = {timedSegment(1.0, 2.5, u"Second"_s), untimed,
                                                    timedSegment(3.0, std::nullopt, u"Open end"_s)};
        const QList<RecordingPart> parts{{u"part-1.caf"_s, 0, 5}, {u"part-2.caf"_s, 600, 5}};

        const TranscriptionResult result = rebuild(parts, m_folder, *m_transcriber, SpeechLanguage::frFR);
        QVERIFY(result.value);
        const QList<TranscriptSegment> &segments = *result.value;
        QCOMPARE(segments.size(), 4);
        QCOMPARE(segments.at(0), (TranscriptSegment{.id = 0, .start = 1.0, .end = 2.5, .text = u"First"_s}));
        QCOMPARE(segments.at(1), (TranscriptSegment{.id = 1, .start = 601.0, .end = 602.5, .text = u"Second"_s}));
        // Only the id may change. Comparing the whole segment shows that speaker, confidence mark
        // and missing times come through as scripted.
        untimed.id = 2;
        QCOMPARE(segments.at(2), untimed);
        QCOMPARE(segments.at(3), (TranscriptSegment{.id = 3, .start = 603.0, .text = u"Open end"_s}));
        // Real files, in their stored order, in the recording's language.
        QCOMPARE(names(m_book->calls), (QStringList{u"part-1.caf"_s, u"part-2.caf"_s}));
        for (const test::TranscriberCall &call : m_book->calls) {
            // Equals the 80000 samples addPart wrote for five seconds.
            QCOMPARE(call.frames, qint64(5 * 16000));
            QCOMPARE(call.language, SpeechLanguage(SpeechLanguage::frFR));
        }
    }

    // Start times may therefore run backwards in the result: 300.5 comes first, with id 0, and the
    // early part's 0.5 follows with id 1.
    void storedOrderIsKept()
    {
        using namespace tst_transcribe_from_parts_detail;
        addPart(u"part-1.caf"_s, 1);
        addPart(u"part-2.caf"_s, 1);
        m_book->scripts[u"part-1.caf"_s].segments = {timedSegment(0.5, 1.0, u"Early"_s)};
        m_book->scripts[u"part-2.caf"_s].segments = {timedSegment(0.5, 1.0, u"Late"_s)};
        // Listed late part first: the list is the order, not the offsets.
        const TranscriptionResult result =
            rebuild({{u"part-2.caf"_s, 300, 1}, {u"part-1.caf"_s, 0, 1}}, m_folder, *m_transcriber);
        QVERIFY(result.value);
        QCOMPARE(result.value->at(0).text, u"Late"_s);
        QCOMPARE(result.value->at(0).start, 300.5);
        QCOMPARE(result.value->at(1).id, 1);
    }

    // A silent part adds nothing and the rebuild goes on; only a recording in which no part says anything fails.
    void silentParts_data()
    {
        // One flag per part. The expected texts are those of the one part that speaks; an empty
        // list marks the row that must fail.
        QTest::addColumn<QList<bool>>("silent");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("silent first part") << QList<bool>{true, false} << QStringList{u"a"_s, u"b"_s, u"c"_s};
        QTest::newRow("silent last part") << QList<bool>{false, true} << QStringList{u"a"_s, u"b"_s, u"c"_s};
        QTest::newRow("every part silent") << QList<bool>{true, true} << QStringList{};
    }
    void silentParts()
    {
        using namespace tst_transcribe_from_parts_detail;
        QFETCH(QList<bool>, silent);
        QFETCH(QStringList, texts);
        QList<RecordingPart> parts;
        for (qsizetype i = 0; i < silent.size(); ++i) {
            const QString name = u"part-%1.caf"_s.arg(i + 1);
            addPart(name, 1);
            parts.append({name, i * 60.0, 1});
            // Silence is scripted as a noSpeech failure, not as an empty segment list, so the
            // rebuild has to tell this failure from the others.
            if (silent.at(i))
                m_book->scripts[name].failure = TranscriptionFailure::of(TranscriptionError::noSpeech());
            else
                m_book->scripts[name].segments = {timedSegment(0, 1, u"a"_s), timedSegment(1, 2, u"b"_s),
                                                  timedSegment(2, 3, u"c"_s)};
        }
        const TranscriptionResult result = rebuild(parts, m_folder, *m_transcriber);
        // Checked before the branch below: even when the first part is silent, or all are, each
        // part is still asked.
        QCOMPARE(m_book->calls.size(), silent.size());
        if (texts.isEmpty()) {
            QCOMPARE(result.value.error(), TranscriptionFailure::of(TranscriptionError::noSpeech()));
            return;
        }
        QVERIFY(result.value);
        QCOMPARE(result.value->size(), texts.size());
        for (qsizetype i = 0; i < texts.size(); ++i) {
            // Ids start at 0 also when the first part is silent, so a skipped part leaves no gap.
            QCOMPARE(result.value->at(i).id, i);
            QCOMPARE(result.value->at(i).text, texts.at(i));
        }
    }

    // Any failure but noSpeech stops the run: the first part's segment is not returned as a
    // partial result, and the third part is not asked.
    void aFailingPartEndsTheRebuild()
    {
        using namespace tst_transcribe_from_parts_detail;
        for (const QString &name : {u"part-1.caf"_s, u"part-2.caf"_s, u"part-3.caf"_s}) {
            addPart(name, 1);
            m_book->scripts[name].segments = {timedSegment(0, 1, name)};
        }
        // The script keeps its segment from the loop above; the failure set beside it is what the
        // transcriber has to report.
        m_book->scripts[u"part-2.caf"_s].failure = TranscriptionFailure::of(TranscriptionError::recognizerUnavailable());
        const TranscriptionResult result = rebuild(
            {{u"part-1.caf"_s, 0, 1}, {u"part-2.caf"_s, 1, 1}, {u"part-3.caf"_s, 2, 1}}, m_folder, *m_transcriber);
        QCOMPARE(result.value.error(), TranscriptionFailure::of(TranscriptionError::recognizerUnavailable()));
        QCOMPARE(names(m_book->calls), (QStringList{u"part-1.caf"_s, u"part-2.caf"_s}));
    }

    // An empty list ends in the same failure as a recording of silent parts, but without a call to
    // the transcriber.
    void noPartsIsNoSpeech()
    {
        const TranscriptionResult result = tst_transcribe_from_parts_detail::rebuild({}, m_folder, *m_transcriber);
        QCOMPARE(result.value.error(), TranscriptionFailure::of(TranscriptionError::noSpeech()));
        QVERIFY(m_book->calls.isEmpty());
    }

    // Part names come from synced metadata: only the last component counts, and nothing outside the recording's
    // folder is ever read. A part that is not there is passed over like one that says nothing.
    void partNamesStayInTheFolder_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("read"); // the name handed to the transcriber, empty for none
        QTest::newRow("plain") << u"part-2.caf"_s << u"part-2.caf"_s;
        // Cut to its last component this is x.caf, which exists beside the recording's folder but
        // not in it.
        QTest::newRow("parent folder") << u"../x.caf"_s << QString();
        // The folders are dropped and the recording's own part-2.caf is read in place of the one
        // named.
        QTest::newRow("absolute path") << u"/tmp/elsewhere/part-2.caf"_s << u"part-2.caf"_s;
        QTest::newRow("backslashes") << u"..\\..\\x.caf"_s << QString();
        QTest::newRow("dot dot") << u".."_s << QString();
        QTest::newRow("empty") << QString() << QString();
        // Nothing follows the last slash, so there is no file name left to look up.
        QTest::newRow("trailing slash") << u"part-2.caf/"_s << QString();
        // The name itself is plain and present in the folder; only following the link shows that
        // the file lies outside.
        QTest::newRow("link out of the folder") << u"link.caf"_s << QString();
        QTest::newRow("missing") << u"part-9.caf"_s << QString();
    }
    void partNamesStayInTheFolder()
    {
        using namespace tst_transcribe_from_parts_detail;
        QFETCH(QString, fileName);
        QFETCH(QString, read);
        addPart(u"part-1.caf"_s, 1);
        addPart(u"part-2.caf"_s, 1);
        // x.caf sits beside the recording's folder, and link.caf in it points there.
        QVERIFY(writeCafPart(m_root->filePath(u"Recordings/x.caf"_s), quiet(1)));
        QVERIFY(QFile::link(m_root->filePath(u"Recordings/x.caf"_s), m_folder + u"/link.caf"_s));
        m_book->scripts[u"part-1.caf"_s].segments = {timedSegment(0, 1, u"one"_s)};
        m_book->scripts[u"part-2.caf"_s].segments = {timedSegment(0, 1, u"two"_s)};
        // Scripted so that reading the outside file would succeed and show up as an extra segment
        // rather than pass as silence.
        m_book->scripts[u"x.caf"_s].segments = {timedSegment(0, 1, u"outside"_s)};

        const TranscriptionResult result =
            rebuild({{u"part-1.caf"_s, 0, 1}, {fileName, 1, 1}}, m_folder, *m_transcriber);
        QVERIFY(result.value);
        // The first part is read in every row, so the rebuild succeeds even when the second name
        // is turned down.
        const QStringList expected = read.isEmpty() ? QStringList{u"part-1.caf"_s} : QStringList{u"part-1.caf"_s, read};
        QCOMPARE(names(m_book->calls), expected);
        // File names alone would not tell the folder's part-2.caf from one of the same name
        // elsewhere, so the directory is compared too.
        for (const test::TranscriberCall &call : m_book->calls)
            QCOMPARE(QFileInfo(call.path).absolutePath(), QFileInfo(m_folder).absoluteFilePath());
        // Each script holds one segment, so there are as many segments as files read.
        QCOMPARE(result.value->size(), expected.size());
    }

    // Uses the overload that takes the parts and the language from the project. A stored language
    // code that is not known must not stop the rebuild.
    void unknownSpeechLanguageIsAmericanEnglish()
    {
        using namespace tst_transcribe_from_parts_detail;
        addPart(u"part-1.caf"_s, 1);
        m_book->scripts[u"part-1.caf"_s].segments = {timedSegment(0, 1, u"hello"_s)};
        MeetingProject project(u"Lecture"_s, SourceKind::recording);
        project.setSpeechLanguageRaw(u"tlh-KL"_s);
        project.setRecordingParts({{u"part-1.caf"_s, 0, 1}});
        QVERIFY(QCoro::waitFor(transcribeFromParts(project, m_folder, *m_transcriber)).value);
        QCOMPARE(m_book->calls.size(), 1);
        QCOMPARE(m_book->calls.at(0).language, SpeechLanguage(SpeechLanguage::enUS));
    }

    // The real recogniser over real parts: the second part's speech lands ten minutes into the recording.
    void onDeviceRecogniserOverCafParts()
    {
        using namespace tst_transcribe_from_parts_detail;
        const auto speech = test::spokenSentence(u"Please open the window before the meeting starts."_s);
        if (!speech)
            QSKIP("espeak-ng and sox make the speech of this test");
        // One second of silence leads the speech, so its first segment should start near 601. The
        // check from 600.5 leaves room for an early start.
        std::vector<qint16> second = quiet(1);
        second.insert(second.end(), speech->begin(), speech->end());
        // Two silent seconds should yield no segments, so id 0 belongs to the second part.
        QVERIFY(writeCafPart(m_folder + u"/part-1.caf"_s, quiet(2)));
        QVERIFY(writeCafPart(m_folder + u"/part-2.caf"_s, second));
        OnDeviceTranscriber transcriber;
        const double length = double(second.size()) / 16000;
        const TranscriptionResult result =
            rebuild({{u"part-1.caf"_s, 0, 2}, {u"part-2.caf"_s, 600, length}}, m_folder, transcriber);
        QVERIFY2(result.value, qPrintable(result.value ? QString() : result.value.error().description()));
        QVERIFY(!result.value->isEmpty());
        QCOMPARE(result.value->first().id, 0);
        QVERIFY(*result.value->first().start >= 600.5);
        // Half a second of slack past the part's end: with a length of 4 the last segment may end
        // at 604.5 at the latest.
        QVERIFY(*result.value->last().end <= 600 + length + 0.5);
        QVERIFY(!TranscriptSegment::joinedText(*result.value).trimmed().isEmpty());
    }

private:
    // The audio is pure silence. What a part says in the scripted tests comes from the script
    // stored under the same name.
    void addPart(const QString &name, double seconds)
    {
        QVERIFY(test::writeCafPart(m_folder + u'/' + name,
                                                               tst_transcribe_from_parts_detail::quiet(seconds)));
    }

    std::unique_ptr<QTemporaryDir> m_root;
    QString m_folder;
    // Held by the test and the transcriber together, so scripts can be added after init and calls
    // read after the run.
    std::shared_ptr<test::TranscriberBook> m_book;
    std::unique_ptr<test::ScriptedTranscriber> m_transcriber;
};

PELKO_TEST(TranscribeFromPartsTest)
#include "tst_transcribe_from_parts.moc"
