// The files a library export writes for one recording, from a real (in-memory SQLite) library and real folders:
// the names taken from user titles, the readable texts, and the links or copies of audio and imported files.
#include "audio/audio_buffer.h"
#include "audio/caf_part_file.h"
#include "core/app_language.h"
#include "core/cancel_token.h"
#include "export/document_exporter.h"
#include "export/library/export_files.h"
#include "export/library/export_names.h"
#include "export/library/recording_snapshot.h"
#include "library/file_store.h"
#include "library/library_store.h"
#include "model/chat_conversation.h"
#include "model/meeting_project.h"
#include "recording/recording_store.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <sys/stat.h>

using namespace pelko;
using namespace Qt::StringLiterals;

// Tests build a project in the in-memory store, take a RecordingSnapshot of it and check either
// its planned names and texts or the folder that write() fills. Audio parts and the neighbouring
// file are real files on disk. The failure hook is shared by all tests, so cleanup() clears it.
class LibraryExportFilesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LibraryStore> m_store;

    // The store takes the project over and the tests work with the returned pointer, valid until
    // cleanup(). The date is fixed at 09:07 UTC, but names and headers show it in local time.
    MeetingProject *project(const QString &title)
    {
        MeetingProject *p = m_store->insert(std::make_unique<MeetingProject>(title, SourceKind(SourceKind::recording)));
        p->setCreatedAt(Date::fromDateTime(QDateTime(QDate(2026, 11, 5), QTime(9, 7), QTimeZone::utc())));
        return p;
    }

    static TranscriptSegment segment(qint64 id, std::optional<double> start, std::optional<QString> speaker,
                                     const QString &text)
    {
        TranscriptSegment line;
        line.id = id;
        line.start = start;
        line.speaker = speaker;
        line.text = text;
        return line;
    }

    // Anything not done is marked as failed, the state whose text must not reach translation.txt.
    static TranslationSegment translation(qint64 id, const QString &text, bool done)
    {
        TranslationSegment entry;
        entry.segmentID = id;
        entry.text = text;
        entry.state = done ? TranslationSegment::State::done : TranslationSegment::State::failed;
        return entry;
    }

    static SummaryDocument document(const QString &text)
    {
        SummaryDocument doc;
        doc.blocks = SummaryDocument::paragraphBlocks(text, DocBlock::Kind::text);
        return doc;
    }

    // A real part file written through the sound-file module, in the recording's own folder.
    static QString writePart(const QUuid &id, const QString &name, int samples)
    {
        // Written to the folder RecordingStore gives for this project's ID, which is where the
        // snapshot looks for its parts.
        const QString path = QDir(RecordingStore::directory(id)).filePath(name);
        auto file = CafPartFile::create(path);
        if (!file)
            return {};
        (*file)->write(AudioBuffer(std::vector<qint16>(size_t(samples), 1000)));
        // The file object is destroyed on return, so no caller compares or links a part that is
        // still open for writing here.
        return path;
    }

    // The marker makes a missing file differ from an empty one in a failed comparison.
    static QString read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : u"<missing>"_s;
    }

    static QStringList textNames(const RecordingSnapshot &snapshot)
    {
        QStringList names;
        for (const RecordingSnapshot::Text &text : snapshot.texts)
            names.append(text.name);
        return names;
    }

    // The marker tells a text that was not planned from one that is planned but empty.
    static QString text(const RecordingSnapshot &snapshot, const QString &name)
    {
        for (const RecordingSnapshot::Text &t : snapshot.texts) {
            if (t.name == name)
                return t.content;
        }
        return u"<none>"_s;
    }

private Q_SLOTS:
    void init()
    {
        AppLanguage::applyLive(AppLanguage::en);
        m_store = std::move(LibraryStore::openInMemory().value());
    }
    void cleanup()
    {
        // Done here and not at the end of the test that sets it, because a failed QCOMPARE returns
        // early and would leave the hook active for the tests that follow.
        ExportFiles::setFailureHook({});
        m_store.reset();
        AppLanguage::resetForTesting();
    }

    void safeNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        // Each forbidden character turns into one space and runs are not merged: the colon and the
        // space after it give the two spaces in "Thermo  Lecture".
        QTest::newRow("split characters") << u"Thermo: Lecture 4/5"_s << 60 << u"Thermo  Lecture 4 5"_s;
        QTest::newRow("leading dots") << u"..hidden"_s << 60 << u"hidden"_s;
        // Nothing is left of such a title, and the empty result is the caller's to handle:
        // recordingFolderName() uses the stamp alone, and the source name goes back to the stored
        // one.
        QTest::newRow("dots only") << u"...."_s << 60 << QString();
        QTest::newRow("slashes and spaces") << u" / \\ : "_s << 60 << QString();
        // Shows the order of the steps. "../.." becomes ".. ..", trimming finds nothing at the
        // ends, and then the leading dots go, which leaves the space in front of the second pair.
        QTest::newRow("dots after trimming") << u"../.."_s << 60 << u" .."_s;
        QTest::newRow("climbing path") << u"../../etc"_s << 60 << u" .. etc"_s;
        // Line breaks, carriage returns and tabs count as forbidden too, beside the path and
        // wildcard characters.
        QTest::newRow("every splitter") << u"a/b\\c:d?e%f*g|h\"i<j>k\nl\rm\tn"_s << 60
                                        << u"a b c d e f g h i j k l m n"_s;
        QTest::newRow("cut by characters") << QString(100, u'x') << 60 << QString(60, u'x');
        // One thumb with a skin tone is two code points and four UTF-16 units. The limit counts
        // what a reader sees as one character, so 2 keeps two whole emoji and never cuts one
        // apart.
        QTest::newRow("emoji counts once") << u"👍🏽👍🏽👍🏽"_s << 2 << u"👍🏽👍🏽"_s;
    }
    void safeNames()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        const QString name = exportSafeName(text, limit);
        QCOMPARE(name, expected);
        // Holds for every row: the result must stay a single path component.
        QVERIFY(!name.contains(u'/'));
    }

    void stampAndFolderNames()
    {
        // Shanghai is eight hours ahead of UTC, so 01:07 UTC must read 09.07. The hour and minute
        // are split by a dot, as a colon is among the characters kept out of names.
        const test::TimeZoneOverride zone(u"Asia/Shanghai"_s);
        const Date date = Date::fromDateTime(QDateTime(QDate(2026, 11, 5), QTime(1, 7), QTimeZone::utc()));
        QCOMPARE(exportStamp(date), u"2026-11-05 09.07"_s);

        MeetingProject *p = project(u"Thermo: Lecture 4/5"_s);
        p->setCreatedAt(date);
        QCOMPARE(recordingFolderName(*p), u"2026-11-05 09.07 Thermo  Lecture 4 5"_s);
        p->setTitle(QString(100, u'T'));
        // The limit of 60 applies to the title alone; the stamp and the space come on top.
        QCOMPARE(recordingFolderName(*p), u"2026-11-05 09.07 "_s + QString(60, u'T'));
        p->setTitle(u"/ . /"_s);
        // "/ . /" is trimmed down to a dot, which is then dropped. With no title left, the name is
        // the stamp without a space at its end.
        QCOMPARE(recordingFolderName(*p), u"2026-11-05 09.07"_s);
        p->setTitle(u"../../etc"_s);
        QVERIFY(!recordingFolderName(*p).contains(u'/'));
    }

    void transcriptLines_data()
    {
        QTest::addColumn<TranscriptSegment>("segment");
        QTest::addColumn<QString>("expected");
        // Fractions are cut, not rounded: 65.9 seconds is shown as 00:01:05. Speaker and text are
        // both trimmed.
        QTest::newRow("time and speaker") << segment(1, 65.9, u" Ann\t"_s, u"  text "_s) << u"[00:01:05] Ann: text"_s;
        QTest::newRow("neither") << segment(2, std::nullopt, std::nullopt, u" only text\n"_s) << u"only text"_s;
        // A speaker of spaces only counts as none, so no stray colon is written. 3725 seconds is 1
        // hour, 2 minutes and 5 seconds.
        QTest::newRow("blank speaker") << segment(3, 3725, u"  "_s, u"x"_s) << u"[01:02:05] x"_s;
        // A start before zero is shown as zero.
        QTest::newRow("negative start") << segment(4, -3, std::nullopt, u"x"_s) << u"[00:00:00] x"_s;
    }
    void transcriptLines()
    {
        QFETCH(TranscriptSegment, segment);
        QFETCH(QString, expected);
        QCOMPARE(transcriptExportLine(segment, segment.text), expected);
    }

    void texts()
    {
        MeetingProject *p = project(u"Heat"_s);
        // Segment 2 is blank and gets no line in transcript.txt, although it has a time.
        p->setTranscript({segment(1, 65, u"Ann"_s, u"first"_s), segment(2, 70, std::nullopt, u"   "_s),
                          segment(3, std::nullopt, std::nullopt, u"third"_s)});
        // Only "dritte" survives: the failed entry is passed over, the first finished one for
        // segment 3 wins over "later", and the entry for segment 2 falls away with its blank
        // original. Segment 1 has no translation and gets no line.
        p->setTranslations({translation(3, u"failed"_s, false), translation(3, u"dritte"_s, true),
                            translation(3, u"later"_s, true), translation(2, u"blank line"_s, true)});
        MeetingSummary summary;
        summary.terms = {GlossaryTerm{u"entropy"_s, u"熵"_s, u"disorder"_s}};
        p->setSummary(summary);
        ChatTurn question;
        question.role = ChatTurn::Role::user;
        question.content = u"Why?"_s;
        ChatTurn answer;
        answer.role = ChatTurn::Role::assistant;
        // The answer has an error but no content; chat.md then shows the error as its text.
        answer.error = u"Network down"_s;
        ChatConversation conversation;
        conversation.turns = {question, answer};
        // The first conversation has no turns and must leave no trace, so chat.md holds a single
        // closing rule.
        p->setConversations({ChatConversation(), conversation});
        p->setNotesDocument(document(u"my note"_s));

        // Built with the exporter's own date function, so the comparison holds in any time zone.
        const QString header = u"Heat\n"_s + DocumentExporter::longDateTime(p->createdAt()) + u"\n\n"_s;
        RecordingSnapshot snapshot(*p, u"Physics"_s);
        QCOMPARE(textNames(snapshot), QStringList({u"transcript.txt"_s, u"translation.txt"_s, u"summary.md"_s,
                                                   u"glossary.md"_s, u"notes.md"_s, u"chat.md"_s}));
        QCOMPARE(text(snapshot, u"transcript.txt"_s), header + u"[00:01:05] Ann: first\nthird"_s);
        QCOMPARE(text(snapshot, u"translation.txt"_s), header + u"dritte"_s);
        QVERIFY(text(snapshot, u"summary.md"_s).startsWith(u"# "_s)); // the minutes, without a document
        QCOMPARE(text(snapshot, u"glossary.md"_s), DocumentExporter::glossaryMarkdown(*p, summary.terms));
        QCOMPARE(text(snapshot, u"notes.md"_s), u"# Heat · Notes\n\nmy note"_s);
        QCOMPARE(text(snapshot, u"chat.md"_s),
                 u"# Heat · AI Chat\n\n**Me**\n\nWhy?\n\n**Pelko AI**\n\nNetwork down\n\n---\n"_s);
        QCOMPARE(snapshot.categoryName, std::optional<QString>(u"Physics"_s));

        // The edited document wins for the summary; the glossary still comes from the AI summary.
        p->setSummaryDocument(document(u"edited"_s));
        AppLanguage::applyLive(AppLanguage::zhHans);
        // A new snapshot is taken after the edit and the language change.
        const RecordingSnapshot edited(*p, std::nullopt);
        QCOMPARE(text(edited, u"summary.md"_s), u"# Heat\n\nedited"_s);
        // Both sides are made while Chinese is active, so they agree on the translated headings.
        QCOMPARE(text(edited, u"glossary.md"_s), DocumentExporter::glossaryMarkdown(*p, summary.terms));
        QVERIFY(text(edited, u"chat.md"_s).contains(u"**我**"_s));

        // Nothing to say: no translation lines, blank transcript, empty conversations only, no notes.
        p->setTranslations({translation(3, u"failed"_s, false)});
        QVERIFY(!textNames(RecordingSnapshot(*p, std::nullopt)).contains(u"translation.txt"_s));
        p->setTranscript({segment(1, 1, std::nullopt, u" \n"_s)});
        // A finished translation is not enough by itself: its segment is blank, so translation.txt
        // is not planned.
        p->setTranslations({translation(1, u"orphan"_s, true)});
        p->setConversations({ChatConversation()});
        p->setNotesDocument(document(u"  "_s));
        p->setSummary(std::nullopt);
        p->setSummaryDocument(std::nullopt);
        // All six texts are gone now. A text without content is left out rather than written as an
        // empty file.
        QCOMPARE(textNames(RecordingSnapshot(*p, std::nullopt)), QStringList());
        // Transcript data that cannot be parsed counts as no transcript; taking the snapshot still
        // works.
        p->setTranscriptData(QByteArray("not json"));
        QCOMPARE(textNames(RecordingSnapshot(*p, std::nullopt)), QStringList());
    }

    void fileNames_data()
    {
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QStringList>("expected");
        // A single part is plain "audio"; from two parts on they are numbered from 1 in list
        // order. The extension is the part's own, or caf when it has none, as with "b" in the last
        // row.
        QTest::newRow("one") << QStringList{u"part-1.caf"_s} << QStringList{u"audio.caf"_s};
        QTest::newRow("own extension") << QStringList{u"part-1.m4a"_s} << QStringList{u"audio.m4a"_s};
        QTest::newRow("no extension") << QStringList{u"part"_s} << QStringList{u"audio.caf"_s};
        QTest::newRow("three") << QStringList{u"a.caf"_s, u"b"_s, u"c.wav"_s}
                               << QStringList{u"audio-1.caf"_s, u"audio-2.caf"_s, u"audio-3.wav"_s};
    }
    void fileNames()
    {
        QFETCH(QStringList, parts);
        QFETCH(QStringList, expected);
        MeetingProject *p = project(u"A"_s);
        QList<RecordingPart> list;
        for (const QString &name : parts)
            list.append(RecordingPart{name, 0, 1});
        p->setRecordingParts(list);
        // None of these parts exists on disk: the names are planned from the project's data alone.
        QCOMPARE(RecordingSnapshot(*p, std::nullopt).fileNames(), expected);
    }

    void sourceName_data()
    {
        QTest::addColumn<std::optional<QString>>("sourceName");
        QTest::addColumn<QString>("expected");
        // The user's original name is made safe first, so the colon turns into a second space, and
        // "source-" is put in front.
        QTest::newRow("original name") << std::optional<QString>(u"Notes: week 1.pdf"_s)
                                       << u"source-Notes  week 1.pdf"_s;
        QTest::newRow("stored name") << std::optional<QString>() << u"source-stored.pdf"_s;
        // The name "..." has nothing left once made safe, so the stored name is used instead.
        QTest::newRow("nothing safe") << std::optional<QString>(u"..."_s) << u"source-stored.pdf"_s;
        // The imported name may have 80 characters, not the 60 of a folder title; the prefix is
        // not counted.
        QTest::newRow("long") << std::optional<QString>(QString(100, u's')) << u"source-"_s + QString(80, u's');
    }
    void sourceName()
    {
        QFETCH(std::optional<QString>, sourceName);
        QFETCH(QString, expected);
        MeetingProject *p = project(u"A"_s);
        p->setStoredFileName(u"stored.pdf"_s);
        p->setSourceFileName(sourceName);
        const RecordingSnapshot snapshot(*p, std::nullopt);
        QCOMPARE(snapshot.fileNames(), QStringList{expected});
        // Only the name in the export depends on the original name. The file is always looked up
        // under its stored name in the sources folder.
        QCOMPARE(snapshot.files.first().source, QDir(FileStore::sourcesFolder()).filePath(u"stored.pdf"_s));
    }

    void writeLinksAndSkips()
    {
        MeetingProject *p = project(u"Heat"_s);
        p->setTranscript({segment(1, 1, std::nullopt, u"hi"_s)});
        const QString one = writePart(p->id(), u"part-1.caf"_s, 1600);
        QVERIFY(!one.isEmpty());
        // A file beside the recording folder that a synced "../" name would reach.
        QFile outside(QDir(RecordingStore::directory(p->id())).filePath(u"../x.caf"_s));
        // Checks that the neighbour really exists and has content. Otherwise its absence from the
        // export would prove nothing.
        QVERIFY(outside.open(QIODevice::WriteOnly) && outside.write("private") > 0);
        outside.close();
        p->setRecordingParts({RecordingPart{u"part-1.caf"_s, 0, 1}, RecordingPart{u"../x.caf"_s, 1, 1},
                              RecordingPart{u"part-3.caf"_s, 2, 1}});
        p->setStoredFileName(u"gone.pdf"_s); // the imported file vanished

        const QTemporaryDir root;
        // Neither level of this folder exists yet; write() has to create both.
        const QString folder = root.filePath(u"Recordings/2026-11-05 09.07 Heat"_s);
        const RecordingSnapshot snapshot(*p, std::nullopt);
        // The plan lists all four files, including those that will be skipped, so a name here does
        // not promise a file on disk.
        QCOMPARE(snapshot.fileNames(), QStringList({u"audio-1.caf"_s, u"audio-2.caf"_s, u"audio-3.caf"_s,
                                                    u"source-gone.pdf"_s}));
        // A missing part, a name that leaves the recording folder and a vanished import are
        // skipped without an error. The first part keeps the name audio-1.caf although it ends up
        // as the only audio file.
        QCOMPARE(snapshot.write(folder), std::error_code());
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), QStringList({u"audio-1.caf"_s, u"transcript.txt"_s}));
        QVERIFY(read(QDir(folder).filePath(u"transcript.txt"_s)).endsWith(u"\n\n[00:00:01] hi"_s));
        struct stat a{}, b{};
        QCOMPARE(::stat(QFile::encodeName(one).constData(), &a), 0);
        QCOMPARE(::stat(QFile::encodeName(QDir(folder).filePath(u"audio-1.caf"_s)).constData(), &b), 0);
        // Inode numbers are unique within one file system only, so device and inode together show
        // that the export is a hard link to the part and not a second copy of its data.
        QCOMPARE(a.st_dev, b.st_dev);
        QCOMPARE(a.st_ino, b.st_ino);
    }

    void writeCopiesAcrossFileSystems()
    {
        MeetingProject *p = project(u"Heat"_s);
        const QString part = writePart(p->id(), u"part-1.caf"_s, 16000);
        p->setRecordingParts({RecordingPart{u"part-1.caf"_s, 0, 1}});
        struct stat data{}, shm{};
        // A hard link cannot cross file systems, so the copying path is reached only if /dev/shm
        // lies on another device than the part. Without that the test is skipped, not passed.
        if (::stat(QFile::encodeName(part).constData(), &data) != 0 || ::stat("/dev/shm", &shm) != 0
            || data.st_dev == shm.st_dev)
            QSKIP("no second file system: /dev/shm is missing or holds the data folder too");
        QTemporaryDir other(u"/dev/shm/pelko-export-XXXXXX"_s);
        QVERIFY(other.isValid());
        const QString folder = other.filePath(u"r"_s);
        QCOMPARE(RecordingSnapshot(*p, std::nullopt).write(folder), std::error_code());
        QFile original(part), copy(QDir(folder).filePath(u"audio.caf"_s));
        QVERIFY(original.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
        // Guards the comparison below, which two empty files would pass. 16000 samples of 16 bits
        // are 32000 bytes before the file's header.
        QVERIFY(original.size() > 16000);
        QCOMPARE(copy.readAll(), original.readAll());
    }

    void writeStopsOnCancelAndFailure()
    {
        MeetingProject *p = project(u"Heat"_s);
        p->setTranscript({segment(1, 1, std::nullopt, u"hi"_s)});
        p->setNotesDocument(document(u"note"_s));
        // With this part the snapshot has two texts and one audio file to write, so the checks
        // below also show that no audio follows after a stop.
        writePart(p->id(), u"part-1.caf"_s, 160);
        p->setRecordingParts({RecordingPart{u"part-1.caf"_s, 0, 1}});
        const RecordingSnapshot snapshot(*p, std::nullopt);

        // Cancelled while the first text is written: nothing after it.
        const CancelToken cancel;
        // The lambda holds its own copy of the token, yet cancelling that copy must stop the write
        // that was given the original: copies share one state. Returning an empty error lets
        // transcript.txt itself be finished, and the stop takes effect before notes.md.
        ExportFiles::setFailureHook([cancel](const QString &) {
            cancel.cancel();
            return std::error_code();
        });
        const QTemporaryDir root;
        // Cancelling is reported as an error code of its own, so a caller can tell it from a real
        // failure.
        QCOMPARE(snapshot.write(root.filePath(u"a"_s), &cancel), std::make_error_code(std::errc::operation_canceled));
        QCOMPARE(QDir(root.filePath(u"a"_s)).entryList(QDir::Files), QStringList{u"transcript.txt"_s});

        // A full disk on the second text: the first stays, the rest is not written, the error is the system's.
        ExportFiles::setFailureHook([](const QString &path) {
            // Replaces the first hook, so nothing is cancelled in this half. The hook gets the
            // path of the file about to be written, and an error from it counts as that file's
            // write failing.
            return path.endsWith(u"notes.md"_s) ? std::error_code(ENOSPC, std::generic_category()) : std::error_code();
        });
        // Uses a fresh folder, so the transcript found there comes from this run. The token is
        // left out, as it is optional.
        QCOMPARE(snapshot.write(root.filePath(u"b"_s)), std::error_code(ENOSPC, std::generic_category()));
        QCOMPARE(QDir(root.filePath(u"b"_s)).entryList(QDir::Files), QStringList{u"transcript.txt"_s});
    }
};

PELKO_TEST(LibraryExportFilesTest)
#include "tst_library_export_files.moc"
