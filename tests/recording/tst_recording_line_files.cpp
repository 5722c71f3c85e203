/*
 * Exercises the journals that keep a recording's transcript and translation lines on disk, one
 * JSON object per line. Each test makes a fresh UUID, so it works in a folder of its own, writes
 * through the append or rewrite functions, and then checks the parsed segments, the raw bytes or
 * both. A manual clock is installed as the shared clock before each test and removed after it,
 * because the names of backup files are built from its time.
 */
#include "core/app_paths.h"
#include "core/clock.h"
#include "recording/recording_line_files.h"
#include "recording/recording_store.h"
#include "support/file_size_limit.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace tst_recording_line_files_detail {

// Derives the times from the id: id 2 gives start 2.0 and end 2.5, so two lines with the same id
// and text are equal as whole segments. The two optional fields stay unset, and the JSON expected
// in the batch test has no keys for them.
TranscriptSegment line(qint64 id, const QString &text)
{
    return TranscriptSegment{id, 1.0 * double(id), 1.0 * double(id) + 0.5, std::nullopt, text, std::nullopt, false};
}

QString pathOf(const QUuid &id, const QString &name)
{
    return RecordingStore::folderPath(id) + u'/' + name;
}

// A file that cannot be opened gives an empty array, so a comparison with non-empty bytes also
// proves that the file exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Goes around the journal writer to plant damaged bytes. The file is closed on return, so the
// bytes are on disk before the next read.
void appendRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    file.write(bytes);
}

// Reduces each segment to a form such as "2:new", for tests where only the ids, the texts and
// their order matter.
QStringList texts(const QList<TranscriptSegment> &lines)
{
    QStringList list;
    for (const TranscriptSegment &segment : lines)
        list << u"%1:%2"_s.arg(segment.id).arg(segment.text);
    return list;
}

} // namespace tst_recording_line_files_detail

class RecordingLineFilesTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<ManualClock> m_clock;

private Q_SLOTS:
    void init()
    {
        resetAppSupportFolderForTesting();
        // The quarter second matters: advancing by 500 ms gives 1700000000.75, which is still the
        // same whole second, and the test of two rewrites depends on that.
        m_clock = std::make_shared<ManualClock>(Date::fromUnixSeconds(1700000000.25));
        Clock::setShared(m_clock);
    }
    void cleanup() { Clock::setShared(nullptr); }

    void appendingNothingTouchesNothing()
    {
        const QUuid id = QUuid::createUuid();
        appendTranscriptLines({}, kTranscriptLinesFile, id);
        // An empty batch must not even create the file, and reading a missing journal gives an
        // empty list.
        QVERIFY(!QFileInfo::exists(tst_recording_line_files_detail::pathOf(id, kTranscriptLinesFile)));
        QVERIFY(readTranscriptLines(kTranscriptLinesFile, id).isEmpty());
    }

    void appendsInBatchesAndReadsBack()
    {
        using namespace tst_recording_line_files_detail;
        const QUuid id = QUuid::createUuid();
        const QList<TranscriptSegment> first{line(0, u"a/b"_s), line(1, u"你好"_s)};
        appendTranscriptLines(first, kTranscriptLinesFile, id);
        appendTranscriptLines({line(2, u"c"_s)}, kTranscriptLinesFile, id);
        QCOMPARE(readTranscriptLines(kTranscriptLinesFile, id), first + QList{line(2, u"c"_s)});
        // One compact object per line, the slash as it is.
        const QByteArray bytes = readFile(pathOf(id, kTranscriptLinesFile));
        // Three lines give three line ends, so the last line is terminated too and the next append
        // can follow it directly.
        QCOMPARE(bytes.count('\n'), 3);
        // Pins the stored form itself, which a round trip through the reader could not: key order,
        // no spaces, whole numbers without decimals.
        QVERIFY(bytes.startsWith(R"({"id":0,"start":0,"end":0.5,"text":"a/b","lowConfidence":false})"
                                 "\n"));

        const TranslationSegment translated{1, u"en"_s, u"Hello"_s, TranslationSegment::State::done, 42, u"ai"_s,
                                            Date::fromReferenceSeconds(790000000.0)};
        appendTranslatideVives({translated}, kTranslationLinesFile, id);
        QCOMPARE(readTranslatideVives(kTranslationLinesFile, id), QList{translated});
    }

    // A crash in the middle of an append leaves half a line. Readers skip it and read every complete line; the
    // next append starts on a line of its own, so the fragment costs no later line.
    void cutOffLineCostsNothingElse()
    {
        using namespace tst_recording_line_files_detail;
        const QUuid id = QUuid::createUuid();
        appendTranscriptLines({line(0, u"first"_s), line(1, u"second"_s)}, kTranscriptLinesFile, id);
        // Two blank lines come before the fragment, so the reader has to pass over empty lines as
        // well as the object that was cut off.
        appendRaw(pathOf(id, kTranscriptLinesFile), "\n\n{\"id\":2,\"start\":2,\"te");
        QCOMPARE(texts(readTranscriptLines(kTranscriptLinesFile, id)), (QStringList{u"0:first"_s, u"1:second"_s}));

        // The fragment has no line end. If the new object were written directly behind it, both
        // would form one unreadable line and id 3 would be lost.
        appendTranscriptLines({line(3, u"after"_s)}, kTranscriptLinesFile, id);
        QCOMPARE(texts(readTranscriptLines(kTranscriptLinesFile, id)),
                 (QStringList{u"0:first"_s, u"1:second"_s, u"3:after"_s}));
    }

    void recoveryKeepsTheLastLineOfEachId()
    {
        using namespace tst_recording_line_files_detail;
        const QUuid id = QUuid::createUuid();
        QVERIFY(RecordingStore::transcriptForRecovery(id).isEmpty());
        // Id 2 is written twice with id 1 in between. The later text wins, and id 1 comes first in
        // the result although id 2 opened the file.
        appendTranscriptLines({line(2, u"old"_s), line(1, u"one"_s), line(2, u"new"_s)}, kTranscriptLinesFile, id);
        QCOMPARE(texts(RecordingStore::transcriptForRecovery(id)), (QStringList{u"1:one"_s, u"2:new"_s}));
    }

    void rewriteKeepsABackup()
    {
        using namespace tst_recording_line_files_detail;
        const QUuid id = QUuid::createUuid();
        appendTranscriptLines({line(0, u"a"_s), line(1, u"b"_s), line(2, u"c"_s)}, kTranscriptLinesFile, id);
        const QByteArray old = readFile(pathOf(id, kTranscriptLinesFile));

        // The rewrite takes the base name without an extension; the journal and the backup names
        // are both derived from it.
        QVERIFY(rewriteTranscriptFile({line(0, u"A"_s)}, u"transcript"_s, id));
        // The time is cut to whole seconds, so 1700000000.25 becomes 1700000000. The backup holds
        // the old journal byte for byte.
        QCOMPARE(readFile(pathOf(id, u"transcript-old-1700000000.jsonl"_s)), old);
        QCOMPARE(texts(readTranscriptLines(kTranscriptLinesFile, id)), QStringList{u"0:A"_s});
    }

    // Two rewrites within one second: the second backup gets a name of its own, and the journal holds only the
    // new lines, so the recovery does not bring back the lines the rewrites removed.
    void secondRewriteInTheSameSecondStillReplaces()
    {
        using namespace tst_recording_line_files_detail;
        const QUuid id = QUuid::createUuid();
        appendTranscriptLines({line(0, u"a"_s), line(1, u"b"_s), line(2, u"c"_s)}, kTranscriptLinesFile, id);
        QVERIFY(rewriteTranscriptFile({line(0, u"A"_s), line(1, u"B"_s)}, u"transcript"_s, id));
        const QByteArray afterFirst = readFile(pathOf(id, kTranscriptLinesFile));
        m_clock->advance(std::chrono::milliseconds(500));
        QVERIFY(rewriteTranscriptFile({line(0, u"AA"_s)}, u"transcript"_s, id));

        // The second backup holds what the first rewrite wrote, not the original three lines;
        // those stay in the backup without a suffix.
        QCOMPARE(readFile(pathOf(id, u"transcript-old-1700000000-2.jsonl"_s)), afterFirst);
        // Recovery merges by id, so an old line left in the journal would show up here as "1:B" or
        // "2:c".
        QCOMPARE(texts(RecordingStore::transcriptForRecovery(id)), QStringList{u"0:AA"_s});
        QCOMPARE(QDir(RecordingStore::folderPath(id)).entryList({u"transcript-old-*"_s}).size(), 2);

        const TranslationSegment translated{0, u"en"_s, u"x"_s, TranslationSegment::State::failed, 1, u"ai"_s, {}};
        QVERIFY(rewriteTranslationFile({translated}, u"translations"_s, id)); // nothing to back up
        QCOMPARE(readTranslatideVives(kTranslationLinesFile, id), QList{translated});
    }

    // When the new content cannot be written (here the process may not write files past 4 KiB, as on a full
    // disk), the journal stays exactly as it was: the new lines are not appended after the old ones.
    void failedRewriteLeavesTheJournalWhole()
    {
        using namespace tst_recording_line_files_detail;
        const QUuid id = QUuid::createUuid();
        appendTranscriptLines({line(0, u"a"_s), line(1, u"b"_s)}, kTranscriptLinesFile, id);
        const QByteArray old = readFile(pathOf(id, kTranscriptLinesFile));
        // Each line takes about 80 bytes, so 200 of them come to some 16 KB, four times the limit
        // set below.
        QList<TranscriptSegment> many;
        for (int i = 0; i < 200; ++i)
            many.append(line(i, u"a longer line of text"_s));

        const test::FileSizeLimit limit(4096);
        QVERIFY(!rewriteTranscriptFile(many, u"transcript"_s, id));
        QCOMPARE(readFile(pathOf(id, kTranscriptLinesFile)), old);
    }

};

PELKO_TEST(RecordingLineFilesTest)
#include "tst_recording_line_files.moc"
