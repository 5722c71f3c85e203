/*
 * Checks what a MeetingProject derives from its stored fields: search text, audio gaps, counts,
 * and the title, card text and document to show. Search text and the two counts are stored, so
 * tests fill the fields, call refreshSearchText() or refreshCounts(), and then read the result.
 * The other values are worked out when read and need no refresh. Table-driven tests take their
 * rows from the slot of the same name ending in _data. The shared DecodeCache is emptied before
 * each run because transcript text is reused from it.
 */
#include "core/app_language.h"
#include "model/decode_cache.h"
#include "model/meeting_project.h"
#include "project_fixtures.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using P = MeetingProject::Property;

namespace tst_project_derived_detail {

TranscriptSegment line(qint64 id, const QString &text, const QString &speaker = {})
{
    TranscriptSegment segment;
    segment.id = id;
    segment.text = text;
    // Assigned only for a non-empty argument, so callers that omit the speaker leave the field at
    // its default.
    if (!speaker.isEmpty())
        segment.speaker = speaker;
    return segment;
}

ChatTurn turn(ChatTurn::Role role, const QString &content = {})
{
    ChatTurn turn;
    turn.role = role;
    turn.content = content;
    return turn;
}

} // namespace

class ProjectDerivedTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row.
    void init() { DecodeCache::shared().clear(); }

    void searchTextOfABareProject()
    {
        MeetingProject project(QStringLiteral("Thermo"), SourceKind::recording);
        project.refreshSearchText();
        // Empty card text and file name, then the line feed before the (absent) transcript.
        QCOMPARE(project.searchText(), QStringLiteral("thermo\n\n\n"));
    }

    // Builds a project with text in nearly every field. Whatever must stay out of the search text
    // carries the marker NOT-IN-SEARCH, so one check at the end covers all the excluded fields:
    // meeting type, explanations, the summary's own card text, uncertainties, timeline, speakers
    // and chat.
    void searchTextComposition()
    {
        MeetingProject project(QStringLiteral("Week 3: ENTROPY"), SourceKind::audio);
        project.setCardSummary(QStringLiteral("Card TEXT"));
        project.setSourceFileName(QStringLiteral("Lecture.MP3"));
        MeetingSummary summary;
        summary.overview = QStringLiteral("Overview");
        summary.conclusion = QStringLiteral("Conclusion");
        summary.basicInfo.topic = QStringLiteral("Topic");
        summary.basicInfo.meetingType = QStringLiteral("NOT-IN-SEARCH type");
        TopicSection section;
        section.title = QStringLiteral("Section A");
        section.keyPoints = {KeyPoint{u"Point 1"_qs, {}}, KeyPoint{u"Point 2"_qs, 4}};
        section.explanations = {QStringLiteral("NOT-IN-SEARCH explanation")};
        summary.sections = {section};
        summary.terms = {GlossaryTerm{u"Carnot"_qs, u"卡诺"_qs, u"NOT-IN-SEARCH term explanation"_qs}};
        summary.cardSummary = QStringLiteral("NOT-IN-SEARCH card");
        summary.uncertainties = {QStringLiteral("NOT-IN-SEARCH uncertainty")};
        TimelineEntry step;
        step.title = QStringLiteral("NOT-IN-SEARCH timeline");
        summary.timeline = {step};
        project.setSummary(summary);
        project.setSummaryDocument(oneRunDocument(u"Doc Line"_qs));
        project.setNotesDocument(oneRunDocument(u"My NOTES"_qs));
        // The dotted capital İ lowercases to two code points, i followed by U+0307, so the search
        // text can be longer than its source. The expected string spells that out.
        project.setTranscript({tst_project_derived_detail::line(0, u"First LINE"_qs, u"NOT-IN-SEARCH speaker"_qs), tst_project_derived_detail::line(1, u"Second İ"_qs)});
        ChatConversation chat;
        chat.turns = {tst_project_derived_detail::turn(ChatTurn::Role::user, u"NOT-IN-SEARCH question"_qs)};
        project.setConversations({chat});

        project.refreshSearchText();
        // The order is fixed: title, card text, file name, summary fields, summary document,
        // notes, transcript. A term puts its two names on one line with a space between them.
        const QString expected = QStringLiteral("week 3: entropy\ncard text\nlecture.mp3\noverview\nconclusion\ntopic\n"
                                                "section a\npoint 1\npoint 2\ncarnot 卡诺\ndoc line\nmy notes\n"
                                                "first line\nsecond i\u0307");
        QCOMPARE(project.searchText(), expected);
        // Searched for in lower case because the whole text has been lowercased; the original
        // spelling could never match and the check would prove nothing.
        QVERIFY(!project.searchText().contains(u"not-in-search"));
    }

    void searchTextIsWrittenOnlyWhenItChanges()
    {
        MeetingProject project(QStringLiteral("A"), SourceKind::text);
        project.setTranscript({tst_project_derived_detail::line(0, u"Spoken"_qs)});
        // Attached after the transcript is set, so it records only what follows.
        QSignalSpy spy(&project, &StoredRecord::changed);
        project.refreshSearchText();
        project.refreshSearchText();
        // The second refresh computes the same text and therefore writes nothing and emits no
        // change.
        QCOMPARE(changesOf(spy, P::searchText), 1);

        // A title edit reuses the cached transcript text: nothing is decoded again.
        const qint64 decodes = DecodeCache::shared().decodeCount();
        project.setTitle(QStringLiteral("B"));
        project.refreshSearchText();
        QCOMPARE(DecodeCache::shared().decodeCount(), decodes);
        // The two empty lines stand for the missing card text and file name; their places are kept
        // so the transcript still starts on the fourth line.
        QCOMPARE(project.searchText(), QStringLiteral("b\n\n\nspoken"));
        QCOMPARE(changesOf(spy, P::searchText), 2);

        // An undecodable transcript contributes nothing.
        project.setTranscriptData(QByteArray("garbage"));
        project.refreshSearchText();
        // The old "spoken" is gone as well: an unreadable transcript counts as empty and does not
        // leave the previous text behind.
        QCOMPARE(project.searchText(), QStringLiteral("b\n\n\n"));
    }

    // A gap is a silence of more than 3 s before the first part, between parts, or between the
    // last end and the duration. For example, a part covering 0 to 60 followed by one at 63.5
    // leaves 3.5 s and counts, while a start at 63 leaves exactly 3 s and does not.
    void audioGaps_data()
    {
        QTest::addColumn<QList<RecordingPart>>("parts");
        QTest::addColumn<double>("duration");
        QTest::addColumn<bool>("gaps");
        const RecordingPart first{u"a"_qs, 0.0, 60.0};
        QTest::newRow("adjacent within 3 s") << QList<RecordingPart>{first, {u"b"_qs, 62.0, 60.0}} << 122.0 << false;
        QTest::newRow("gap of exactly 3 s") << QList<RecordingPart>{first, {u"b"_qs, 63.0, 60.0}} << 123.0 << false;
        QTest::newRow("gap of 3.5 s") << QList<RecordingPart>{first, {u"b"_qs, 63.5, 60.0}} << 123.5 << true;
        // The part ends at 3.5 + 10 = 13.5, which is the full duration, so only the silence at the
        // start can make this true.
        QTest::newRow("late first part") << QList<RecordingPart>{{u"a"_qs, 3.5, 10.0}} << 13.5 << true;
        // Parts have to be ordered by start first; taken as listed, the one at 62 would look like
        // a late beginning.
        QTest::newRow("unsorted") << QList<RecordingPart>{{u"b"_qs, 62.0, 60.0}, first} << 122.0 << false;
        QTest::newRow("one part, 3 s tail") << QList<RecordingPart>{{u"a"_qs, 0.0, 100.0}} << 103.0 << false;
        QTest::newRow("one part, 3.5 s tail") << QList<RecordingPart>{{u"a"_qs, 0.0, 100.0}} << 103.5 << true;
        // The end reached so far must be a maximum. After the nested part, which ends at 15, it
        // stays at 100, so the part at 101 leaves 1 s; taking 15 instead would report a gap of 86
        // s.
        QTest::newRow("nested part keeps the end")
            << QList<RecordingPart>{{u"a"_qs, 0.0, 100.0}, {u"b"_qs, 10.0, 5.0}, {u"c"_qs, 101.0, 9.0}} << 110.0
            << false;
        // Without parts there is nothing to measure, so even a long duration reports no gap.
        QTest::newRow("no parts") << QList<RecordingPart>{} << 500.0 << false;
    }
    void audioGaps()
    {
        QFETCH(QList<RecordingPart>, parts);
        QFETCH(double, duration);
        QFETCH(bool, gaps);
        MeetingProject project(QString(), SourceKind::recording);
        project.setRecordingParts(parts);
        project.setDurationSeconds(duration);
        QCOMPARE(project.hasAudioGaps(), gaps);
    }

    // termCount() and questionCount() count from the blobs on each call, while termsCount() and
    // askedCount() return stored numbers in which -1 means not counted yet. refreshCounts() fills
    // in the stored ones.
    void countsAndBackfill()
    {
        MeetingProject project(QString(), SourceKind::audio);
        MeetingSummary summary;
        for (int i = 0; i < 7; ++i)
            summary.terms << GlossaryTerm{QString::number(i), QString(), QString()};
        // The raw setter stores the bytes without touching the count, which leaves the project in
        // need of a backfill; setSummary() would have set both.
        project.setSummaryData(summary.encoded());
        ChatConversation chat;
        chat.turns = {tst_project_derived_detail::turn(ChatTurn::Role::user), tst_project_derived_detail::turn(ChatTurn::Role::assistant), tst_project_derived_detail::turn(ChatTurn::Role::user)};
        project.setChatData(encodeStoredList(QList<ChatConversation>{chat}));

        QCOMPARE(project.termCount(), 7);
        QCOMPARE(project.questionCount(), 2);
        QCOMPARE(project.termsCount(), -1); // reading writes nothing
        QVERIFY(project.needsCountBackfill());
        project.refreshCounts();
        QCOMPARE(project.termsCount(), 7);
        QCOMPARE(project.askedCount(), 2);
        QVERIFY(!project.needsCountBackfill());

        QSignalSpy spy(&project, &StoredRecord::changed);
        project.refreshCounts();
        // Counts that are already right are not written again, so repeating the refresh causes no
        // change signals.
        QCOMPARE(spy.count(), 0);

        // A stored summary that cannot be read still needs the backfill.
        project.setSummaryData(QByteArray("[1, 2"));
        // Put back to -1 by hand, since the earlier refresh had stored 7.
        project.setTermsCount(-1);
        project.refreshCounts();
        QCOMPARE(project.termsCount(), -1);
        QVERIFY(project.needsCountBackfill());
        // For display an unreadable summary counts as 0, although the stored value stays -1 so
        // that zero is not recorded as a fact.
        QCOMPARE(project.termCount(), 0);
        // No summary at all counts as none.
        project.setSummaryData(std::nullopt);
        project.refreshCounts();
        QCOMPARE(project.termsCount(), 0);
    }

    // The placeholder is chosen at each read, so a language switch shows at once without touching
    // the project. Only a truly empty title is replaced; one made of spaces is shown as it is.
    void displayTitle()
    {
        AppLanguage::applyLive(AppLanguage::en);
        MeetingProject project(QString(), SourceKind::text);
        QCOMPARE(project.displayTitle(), QStringLiteral("Untitled"));
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(project.displayTitle(), QStringLiteral("未命名"));
        project.setTitle(QStringLiteral("  "));
        QCOMPARE(project.displayTitle(), QStringLiteral("  "));
    }

    // The card text wins if it is not empty, then the summary's overview if that is not empty,
    // otherwise there is no value. Emptiness is tested without trimming, so a single space counts
    // as text.
    void cardText_data()
    {
        QTest::addColumn<std::optional<QString>>("card");
        QTest::addColumn<std::optional<QString>>("overview");
        QTest::addColumn<std::optional<QString>>("shown");
        // A typed empty optional, because the value streamed into a row must have exactly the
        // column's type, which std::nullopt does not.
        const std::optional<QString> none;
        QTest::newRow("card") << std::optional(u"Card"_qs) << std::optional(u"Overview"_qs)
                              << std::optional(u"Card"_qs);
        QTest::newRow("empty card falls through") << std::optional(QString()) << std::optional(u"Overview"_qs)
                                                  << std::optional(u"Overview"_qs);
        QTest::newRow("blank card is kept") << std::optional(u" "_qs) << std::optional(u"Overview"_qs)
                                            << std::optional(u" "_qs);
        QTest::newRow("empty overview") << none << std::optional(QString()) << none;
        QTest::newRow("nothing") << none << none << none;
    }
    void cardText()
    {
        QFETCH(std::optional<QString>, card);
        QFETCH(std::optional<QString>, overview);
        QFETCH(std::optional<QString>, shown);
        MeetingProject project(QString(), SourceKind::text);
        project.setCardSummary(card);
        // With no overview in the row, no summary is stored at all; an empty overview stores a
        // summary whose text is empty. Both must lead to no card text.
        if (overview) {
            MeetingSummary summary;
            summary.overview = *overview;
            project.setSummary(summary);
        }
        QCOMPARE(project.cardText(), shown);
    }

    void displayDocument()
    {
        MeetingProject project(QString(), SourceKind::audio);
        QCOMPARE(project.displayDocument(), std::nullopt);

        MeetingSummary summary;
        summary.overview = QStringLiteral("What it was about");
        TopicSection section;
        section.title = QStringLiteral("Heat");
        section.keyPoints = {KeyPoint{u"Heat flows downhill"_qs, 0}};
        summary.sections = {section};
        project.setSummary(summary);
        // An unknown style name must not prevent a document from being built; the comparison below
        // expects the standard style.
        project.setSummaryStyleRaw(QStringLiteral("no such style"));
        const QList<TranscriptSegment> transcript{tst_project_derived_detail::line(0, u"heat"_qs)};
        project.setTranscript(transcript);
        // Reduces a document to the kind and plain text of its blocks, so two separately built
        // documents can be compared without regard to their other data.
        const auto shape = [](const SummaryDocument &document) {
            QStringList blocks;
            for (const DocBlock &block : document.blocks)
                blocks << block.kind.toRaw() + u':' + block.plainText();
            return blocks;
        };
        const auto built = project.displayDocument();
        QVERIFY(built);
        QCOMPARE(shape(*built), shape(SummaryDocument::fromSummary(summary, transcript, SummaryStyle::standard)));
        QCOMPARE(project.summaryDocData(), std::nullopt); // shown, not stored
        const QList<TranscriptSegment> other{tst_project_derived_detail::line(0, u"other"_qs)};
        // A transcript passed as argument is used in place of the stored one.
        QCOMPARE(shape(*project.displayDocument(other)),
                 shape(SummaryDocument::fromSummary(summary, other, SummaryStyle::standard)));

        // Once a document is stored it takes precedence, and nothing is built from the summary any
        // more.
        project.setSummaryDocument(oneRunDocument(u"Edited"_qs));
        QCOMPARE(project.displayDocument()->plainText(), QStringLiteral("Edited"));
    }

    void notesAndTranscriptPresence()
    {
        MeetingProject project(QString(), SourceKind::text);
        QVERIFY(!project.hasNotes());
        // Notes made only of whitespace count as none, including the ideographic space U+3000 and
        // the next-line character U+0085, not just ASCII blanks.
        project.setNotesDocument(oneRunDocument(u" \t\n\u3000\u0085"_qs));
        QVERIFY(!project.hasNotes());
        project.setNotesDocument(oneRunDocument(u" x "_qs));
        QVERIFY(project.hasNotes());

        QVERIFY(!project.hasTranscript());
        // Presence depends on stored bytes alone, without decoding them, so this can be true while
        // transcript() returns an empty list.
        project.setTranscriptData(QByteArray("not even json"));
        QVERIFY(project.hasTranscript());
    }
};

PELKO_TEST(ProjectDerivedTest)
#include "tst_project_derived.moc"
