/*
 * Exercises how MeetingProject turns lists, summaries and documents into stored byte blobs and
 * back, and how DecodeCache saves repeated decoding. A typed setter encodes its value into a blob,
 * and the matching getter decodes those bytes, for most kinds through the process-wide cache. Raw
 * setters such as setTranscriptData() skip the encoding, which lets tests plant damaged or altered
 * bytes. Because the shared cache outlives a project, it is emptied before each test, and decode
 * counts are compared as differences from a baseline. Tests about the cache's own limits, types
 * and threading use a private DecodeCache instead.
 */
#include "core/clock.h"
#include "model/decode_cache.h"
#include "model/meeting_project.h"
#include "project_fixtures.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>
#include <thread>

using namespace pelko;
using namespace pelko::test;
using P = MeetingProject::Property;

namespace tst_project_blobs_detail {

// The size is read before the append, so ids count from 0 and starts step by 2.5: the third text
// gets id 2 and start 5.0.
QList<TranscriptSegment> lines(const QStringList &texts)
{
    QList<TranscriptSegment> segments;
    for (const QString &text : texts) {
        TranscriptSegment segment;
        segment.id = segments.size();
        segment.start = double(segments.size()) * 2.5;
        segment.text = text;
        segments << segment;
    }
    return segments;
}

// All user turns come first, then the assistant turns; they do not alternate. conversation(1, 1)
// gives "turn 0" from the user and "turn 1" from the assistant, so the tests can choose the number
// of questions exactly.
ChatConversation conversation(int userTurns, int assistantTurns)
{
    ChatConversation chat;
    for (int i = 0; i < userTurns + assistantTurns; ++i) {
        ChatTurn turn;
        turn.role = i < userTurns ? ChatTurn::Role::user : ChatTurn::Role::assistant;
        turn.content = QStringLiteral("turn %1").arg(i);
        chat.turns << turn;
    }
    return chat;
}

} // namespace

// Qt Test finds the tests through the meta-object, so a new test has to be a private slot. The
// .moc include at the end provides that meta-object for a class declared in a .cpp file.
class ProjectBlobsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function. Without it, entries left by an earlier test would upset the
    // exact count() checks on the shared cache.
    void init() { DecodeCache::shared().clear(); }

    void roundTrips()
    {
        MeetingProject project(QStringLiteral("p"), SourceKind::recording);
        const auto transcript = tst_project_blobs_detail::lines({u"Hello"_qs, u"/path and \"quotes\""_qs});
        project.setTranscript(transcript);
        QCOMPARE(project.transcript(), transcript);
        // Looks at the raw bytes, not the decoded value: the stored JSON writes a slash as \/, so
        // a change of encoder that kept the round trip intact would still fail here.
        QVERIFY(project.transcriptData()->contains("\\/path"));

        MeetingSummary summary;
        summary.overview = QStringLiteral("Overview");
        summary.terms = {GlossaryTerm{u"Entropy"_qs, u"熵"_qs, u"disorder"_qs}};
        project.setSummary(summary);
        QCOMPARE(project.summary(), std::optional(summary));

        project.setSummaryDocument(oneRunDocument(u"summary doc"_qs));
        project.setNotesDocument(oneRunDocument(u"my notes"_qs));
        QCOMPARE(project.summaryDocument()->plainText(), QStringLiteral("summary doc"));
        QCOMPARE(project.notesDocument()->plainText(), QStringLiteral("my notes"));

        TranslationSegment translated;
        translated.segmentID = 1;
        translated.language = QStringLiteral("zh-Hans");
        translated.text = QStringLiteral("你好");
        // The half second shows that the fraction of a timestamp survives storage.
        translated.createdAt = Date::fromReferenceSeconds(1.5);
        project.setTranslations({translated});
        QCOMPARE(project.translations(), QList<TranslationSegment>{translated});

        const QList<ChatConversation> chats{tst_project_blobs_detail::conversation(1, 1)};
        project.setConversations(chats);
        QCOMPARE(project.conversations(), chats);

        const QList<RecordingPart> parts{{u"a.caf"_qs, 0.0, 60.0}, {u"b.caf"_qs, 62.0, 1.25}};
        project.setRecordingParts(parts);
        QCOMPARE(project.recordingParts(), parts);

        // Empty lists are stored as "[]", not as an absent blob.
        project.setTranscript({});
        QCOMPARE(project.transcriptData(), std::optional(QByteArray("[]")));
        QVERIFY(project.hasTranscript());
        QVERIFY(project.transcript().isEmpty());
        // An explicit empty value clears an optional blob.
        project.setNotesDocument(std::nullopt);
        QCOMPARE(project.notesDocData(), std::nullopt);
    }

    void absentAndUndecodableBlobs()
    {
        MeetingProject project(QStringLiteral("p"), SourceKind::audio);
        QVERIFY(project.transcript().isEmpty());
        QCOMPARE(project.summary(), std::nullopt);
        QCOMPARE(DecodeCache::shared().count(), 0); // absent blobs never reach the cache

        const QByteArray damaged("{not json");
        project.setTranscriptData(damaged);
        project.setSummaryDocData(damaged);
        // Unlike the damaged bytes, this is well-formed JSON, so the empty list read back below
        // comes from failing to build a conversation, not from the parser.
        project.setChatData(QByteArray("[{\"id\": 5}]"));
        project.setRecordingPartsData(damaged);
        // Baseline for the difference of 4 below: two transcript reads, one summary document and
        // one conversation list. The recording parts add nothing because they are decoded outside
        // the cache.
        const qint64 decodes = DecodeCache::shared().decodeCount();
        QVERIFY(project.transcript().isEmpty());
        QVERIFY(project.transcript().isEmpty());
        QCOMPARE(project.summaryDocument(), std::nullopt);
        QVERIFY(project.conversations().isEmpty());
        QVERIFY(project.recordingParts().isEmpty());
        // Failures are not cached: the second transcript read decoded again.
        QCOMPARE(DecodeCache::shared().decodeCount() - decodes, 4);
        // A failed read must leave the bytes alone; the getter returns an empty value but does not
        // overwrite what is stored.
        QCOMPARE(project.transcriptData(), std::optional(damaged));
        QCOMPARE(project.summaryDocData(), std::optional(damaged));
    }

    void cacheHitsWhileBytesAreUnchanged()
    {
        MeetingProject project(QStringLiteral("p"), SourceKind::recording);
        project.setTranscript(tst_project_blobs_detail::lines({u"one"_qs, u"two"_qs}));
        DecodeCache &cache = DecodeCache::shared();
        const qint64 start = cache.decodeCount();
        QCOMPARE(project.transcript().size(), 2);
        QCOMPARE(project.transcript().size(), 2);
        // Two reads, one decode: the second was answered from the entry the first one left.
        QCOMPARE(cache.decodeCount() - start, 1);

        // One changed byte is a miss, and the new decoding replaces the entry.
        QByteArray changed = *project.transcriptData();
        // Changes a letter's case without changing the length, so comparing sizes alone would
        // wrongly report a hit.
        changed.replace("two", "twO");
        project.setTranscriptData(changed);
        QCOMPARE(project.transcript().last().text, QStringLiteral("twO"));
        QCOMPARE(project.transcript().last().text, QStringLiteral("twO"));
        QCOMPARE(cache.decodeCount() - start, 2);
        // Still one entry, since kind and id are the same and the new decoding took the old one's
        // place.
        QCOMPARE(cache.count(), 1);

        // Equal bytes under another id are another entry; the same id shares it, wherever the bytes come from.
        MeetingProject twin(QStringLiteral("twin"), SourceKind::recording);
        twin.setTranscriptData(changed);
        QVERIFY(!twin.transcript().isEmpty());
        QCOMPARE(cache.count(), 2);
        twin.setId(project.id());
        // Copying a QByteArray normally shares its buffer. Building it from pointer and size
        // forces a second buffer, so a hit here proves that contents are compared, not addresses.
        twin.setTranscriptData(QByteArray(changed.constData(), changed.size())); // a separate copy of the bytes
        QVERIFY(!twin.transcript().isEmpty());
        // Two decodes for the project's old and new bytes plus one for the twin under its own id.
        // The read after setId() added none.
        QCOMPARE(cache.decodeCount() - start, 3);

        // The list of audio parts is never cached.
        project.setRecordingParts({{u"a.caf"_qs, 0.0, 1.0}});
        const qint64 beforeParts = cache.decodeCount();
        QCOMPARE(project.recordingParts().size(), 1);
        QCOMPARE(cache.decodeCount(), beforeParts);
    }

    void cacheKindsKeepTheirTypes()
    {
        // Entries of one kind never answer a read of another type under the same key.
        DecodeCache cache;
        const QUuid id = QUuid::createUuid();
        const QByteArray list = encodeStoredList(tst_project_blobs_detail::lines({u"x"_qs})).value();
        QVERIFY(cache.decode<TranscriptSegment>(DecodeCache::kTranscript, id, list));
        // The entry under this key holds a segment list, so asking for a document must give
        // nullopt rather than reinterpret the stored object.
        QCOMPARE(cache.document(DecodeCache::kTranscript, id, list), std::nullopt);
        // The mismatched read must not spoil the key for the right type either.
        QCOMPARE(cache.decode<TranscriptSegment>(DecodeCache::kTranscript, id, list)->first().text, u"x"_qs);
    }

    // Pins the exact edge of the limit. With 1500 entries present one more is still accepted,
    // giving 1501; the next store finds the cache over its bound, empties it and leaves just the
    // new entry.
    void cacheBound()
    {
        DecodeCache cache;
        const QByteArray bytes("[]");
        // A fresh id per call makes every store a new entry even though the bytes are identical.
        const auto storeOne = [&] {
            QVERIFY(cache.decode<TranscriptSegment>(DecodeCache::kTranscript, QUuid::createUuid(), bytes));
        };
        for (int i = 0; i < DecodeCache::kBound; ++i)
            storeOne();
        QCOMPARE(cache.count(), 1500);
        storeOne();
        QCOMPARE(cache.count(), 1501);
        storeOne();
        QCOMPARE(cache.count(), 1);
    }

    void cacheFromManyThreads()
    {
        DecodeCache cache;
        QList<QByteArray> blobs;
        QList<QUuid> ids;
        for (int i = 0; i < 8; ++i) {
            blobs << encodeStoredList(tst_project_blobs_detail::lines({u"line"_qs, QStringLiteral("n%1").arg(i)})).value();
            ids << QUuid::createUuid();
        }
        // The workers only tally mismatches here; the check itself is made on the test thread
        // after they have finished.
        std::atomic<int> wrong = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // t is captured by value because the loop changes it while the thread runs. Everything
            // else is captured by reference, which relies on the joins below happening before
            // these locals go away.
            threads.emplace_back([&, t] {
                for (int round = 0; round < 2000; ++round) {
                    // The offset by t makes the threads start on different keys while they all
                    // keep cycling through the same eight: thread 3 in round 6 uses index 9 % 8 =
                    // 1.
                    const int i = (round + t) % 8;
                    const auto decoded = cache.decode<TranscriptSegment>(DecodeCache::kTranscript, ids[i], blobs[i]);
                    if (!decoded || decoded->last().text != QStringLiteral("n%1").arg(i))
                        ++wrong;
                    // Reads the joined text of the same blob, so two kinds of entry are created
                    // and looked up concurrently.
                    if (cache.transcriptText(ids[i], blobs[i]) != QStringLiteral("line\nn%1").arg(i))
                        ++wrong;
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        QCOMPARE(wrong.load(), 0);
        // Eight ids, each with at most one decoded list and one joined text, give 16 entries at
        // most, however the threads interleave.
        QVERIFY(cache.count() <= 16);
    }

    void setSummarySideEffects()
    {
        // The manual clock is installed before the project exists and moves only through
        // advance(), so updatedAt() can be compared for equality.
        auto clock = std::make_shared<ManualClock>();
        Clock::setShared(clock);
        MeetingProject project(QStringLiteral("p"), SourceKind::audio);
        MeetingSummary summary;
        summary.terms = {GlossaryTerm{u"a"_qs, u"甲"_qs, {}}, GlossaryTerm{u"b"_qs, u"乙"_qs, {}}};
        clock->advance(std::chrono::seconds(5));
        project.setSummary(summary);
        QCOMPARE(project.termsCount(), 2);
        QCOMPARE(project.updatedAt(), clock->now());

        // Moves time on again, so that the later updatedAt() check cannot pass on the stamp left
        // by the first setSummary().
        clock->advance(std::chrono::seconds(5));
        QSignalSpy spy(&project, &StoredRecord::changed);
        project.setSummary(std::nullopt);
        QCOMPARE(project.summaryData(), std::nullopt);
        // Clearing the summary stores a known count of zero, not the -1 that marks a count as not
        // yet taken.
        QCOMPARE(project.termsCount(), 0);
        QCOMPARE(project.updatedAt(), clock->now());
        QCOMPARE(changesOf(spy, P::termsCount), 1);
        Clock::setShared(nullptr);
    }

    void setConversationsCountsQuestions()
    {
        MeetingProject project(QStringLiteral("p"), SourceKind::audio);
        const QList<ChatConversation> chats{tst_project_blobs_detail::conversation(3, 4), tst_project_blobs_detail::conversation(2, 0)};
        project.setConversations(chats);
        // Only user turns count, summed over all conversations: 3 + 2 = 5, with the 4 assistant
        // turns left out.
        QCOMPARE(project.askedCount(), 5);
        QSignalSpy spy(&project, &StoredRecord::changed);
        project.setConversations(chats);
        // The blob is written again even though the value is equal; only the count is compared
        // first.
        QCOMPARE(changesOf(spy, P::chatData), 1);
        QCOMPARE(changesOf(spy, P::askedCount), 0); // unchanged, so not written
    }

    // A value JSON cannot carry (a NaN) must not wipe what the user already has: the record stays as it was.
    void unencodableValuesKeepTheStoredBlob()
    {
        MeetingProject project(QStringLiteral("p"), SourceKind::audio);
        project.setNotesDocument(oneRunDocument(u"my notes"_qs));
        MeetingSummary summary;
        summary.terms = {GlossaryTerm{u"a"_qs, u"甲"_qs, {}}};
        project.setSummary(summary);
        project.setConversations({tst_project_blobs_detail::conversation(2, 1)});
        project.setTranscript(tst_project_blobs_detail::lines({u"kept"_qs}));
        // Snapshots taken before the failing calls, to be compared byte for byte afterwards.
        const auto notes = project.notesDocData();
        const auto summaryBytes = project.summaryData();
        const auto chat = project.chatData();
        const auto transcript = project.transcriptData();
        const Date updated = project.updatedAt();

        QSignalSpy spy(&project, &StoredRecord::changed);
        // The expected warnings must be registered before the setters run. Qt Test also fails the
        // test if one never appears, so this checks that each of the four rejected writes is
        // reported with its field and project id.
        for (const char *blob : {"notesDocData", "summaryData", "chatData", "transcriptData"}) {
            const QString message = QStringLiteral("kept the stored %1 of project %2")
                                        .arg(QLatin1StringView(blob), uuidText(project.id()));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(message)));
        }
        project.setNotesDocument(oneRunDocument(u"broken"_qs, qQNaN()));
        // Has no terms, so a setter that updated the count before noticing the encoding failure
        // would drop termsCount() from 1 to 0.
        MeetingSummary broken;
        TimelineEntry endless;
        endless.startTime = qInf();
        broken.timeline = {endless};
        project.setSummary(broken);
        // Seven questions against the stored two, so a count written too early would show up in
        // askedCount().
        ChatConversation badChat = tst_project_blobs_detail::conversation(7, 0);
        badChat.turns.first().transcriptEnd = qQNaN();
        project.setConversations({badChat});
        QList<TranscriptSegment> badLines = tst_project_blobs_detail::lines({u"x"_qs});
        badLines.first().start = qInf();
        project.setTranscript(badLines);

        // No signal at all: encoding has to succeed before the blob, its count or updatedAt is
        // touched.
        QCOMPARE(spy.count(), 0);
        QCOMPARE(project.notesDocData(), notes);
        QCOMPARE(project.summaryData(), summaryBytes);
        QCOMPARE(project.termsCount(), 1);
        QCOMPARE(project.chatData(), chat);
        QCOMPARE(project.askedCount(), 2);
        QCOMPARE(project.transcriptData(), transcript);
        QCOMPARE(project.updatedAt(), updated);
        QCOMPARE(project.notesDocument()->plainText(), QStringLiteral("my notes"));
    }
};

PELKO_TEST(ProjectBlobsTest)
#include "tst_project_blobs.moc"
