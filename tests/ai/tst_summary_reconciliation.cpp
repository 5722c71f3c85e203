/*
 * Checks how a generated meeting summary is reconciled with its transcript, and how a long
 * transcript is cut into parts and the part summaries are put together again. Most tests build a
 * MeetingSummary by hand, pass it with a list of generated lines to checkAgainstTranscript and
 * compare the summary that comes back. The rest call the splitting and merging functions directly.
 * The calls need no server, clock or shared state, so the tests can run in any order. A source or
 * timeline index means a position in the line list, counted from 0, and not the id stored in the
 * line.
 */
#include "ai/summary_service.h"
#include "model/transcript_segment.h"
#include "support/test_registry.h"

#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

using OptionalSeconds = std::optional<double>;
using SegmentList = QList<TranscriptSegment>;
using SourceList = QList<qint64>;

namespace tst_summary_reconciliation_detail {

// `count` lines whose ids are not their positions (the reconciliation must not care), without times.
SegmentList untimed(int count)
{
    SegmentList segments;
    for (int i = 0; i < count; ++i) {
        TranscriptSegment segment;
        // With 50 lines the ids run from 100 to 149, so a source of 49 is found by position and
        // would be lost if ids were looked up.
        segment.id = 100 + i;
        segment.text = u"line %1"_s.arg(i);
        segments.append(segment);
    }
    return segments;
}

// Ten lines, 10 s each from 0 s: line 3 has no times, line 4 a start without an end, lines 6 and 7 no times.
SegmentList timed()
{
    SegmentList segments = untimed(10);
    for (int i = 0; i < 10; ++i) {
        segments[i].start = i * 10.0;
        segments[i].end = i * 10.0 + 9;
    }
    segments[3].start.reset();
    segments[3].end.reset();
    segments[4].end.reset();
    segments[6].start.reset();
    segments[6].end.reset();
    segments[7].start.reset();
    segments[7].end.reset();
    return segments;
}

// The times default to empty, as in an entry that gives line positions alone. Expected entries
// pass the times that the reconciliation should fill in.
TimelineEntry entry(const QString &title, qint64 start, qint64 end, OptionalSeconds startTime = {},
                    OptionalSeconds endTime = {})
{
    return TimelineEntry{title, start, end, startTime, endTime};
}

// Most values are built from `topic`, so a merged field shows which part it came from. Overview,
// conclusion and domains are passed separately because their merge rules depend on empty and
// repeated values.
MeetingSummary partial(const QString &overview, const QString &conclusion, const QStringList &domains,
                       const QString &topic)
{
    MeetingSummary summary;
    summary.overview = overview;
    summary.conclusion = conclusion;
    summary.basicInfo.domains = domains;
    summary.basicInfo.coreIssues = {topic + u" issue"_s};
    summary.basicInfo.topic = topic;
    summary.cardSummary = topic + u" card"_s;
    summary.uncertainties = {topic + u"?"_s};
    summary.sections = {TopicSection{topic, {KeyPoint{u"k"_s, 1}}, {}, {}, {}, {}, {1}}};
    summary.timeline = {entry(topic, 1, 2)};
    summary.terms = {GlossaryTerm{topic, {}, {}}};
    summary.decisions = {SourcedItem{topic, {1}}};
    summary.actionItems = {ActionItem{.task = topic, .sources = {1}}};
    return summary;
}

} // namespace tst_summary_reconciliation_detail

// Qt Test runs each private slot as a test. A slot whose name ends in _data supplies the rows for
// the slot of the same name, which then runs once per row.
class SummaryReconciliationTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows are checked against 50 lines, so positions 0 to 49 are valid.
    void sourceListsCleaned_data()
    {
        QTest::addColumn<SourceList>("sources");
        QTest::addColumn<SourceList>("expected");
        // 99 is out of range, the second 7 is a duplicate and the rest is sorted, which leaves 3
        // and 7.
        QTest::newRow("duplicates, order, range") << SourceList{7, 3, 7, 99} << SourceList{3, 7};
        QTest::newRow("negative and the count itself") << SourceList{-1, 50, 49, 0} << SourceList{0, 49};
        // An emptied source list is the case that separates sections, which stay, from decisions
        // and tasks, which go.
        QTest::newRow("all out of range") << SourceList{50, 51} << SourceList{};
    }
    void sourceListsCleaned()
    {
        QFETCH(SourceList, sources);
        QFETCH(SourceList, expected);
        MeetingSummary summary;
        // The one string "e" is the section's content. Without it the section would be dropped and
        // the source check below would have nothing to look at.
        summary.sections = {TopicSection{u"S"_s, {}, {u"e"_s}, {}, {}, {}, sources}};
        summary.decisions = {SourcedItem{u"D"_s, sources}};
        summary.actionItems = {ActionItem{.task = u"A"_s, .owner = u"Ann"_s, .sources = sources, .important = true}};
        const MeetingSummary result =
            SummaryService::checkAgainstTranscript(summary, tst_summary_reconciliation_detail::untimed(50));
        // A section stays on its content alone; decisions and tasks need a source that exists.
        QCOMPARE(result.sections.size(), 1);
        QCOMPARE(result.sections[0].sources, expected);
        QCOMPARE(result.decisions.size(), expected.isEmpty() ? 0 : 1);
        QCOMPARE(result.actionItems.size(), expected.isEmpty() ? 0 : 1);
        // With no expected sources both lists are empty, so indexing them would read past the end.
        if (!expected.isEmpty()) {
            QCOMPARE(result.decisions[0].sources, expected);
            QCOMPARE(result.actionItems[0].sources, expected);
            QCOMPARE(result.actionItems[0].owner, u"Ann"_s);
            QVERIFY(result.actionItems[0].important);
        }
    }

    // Five lines make positions 0 to 4 valid, so each item that disappears here does so for a
    // missing title, text or content and not for its sources.
    void sectionsAndItemsDropped()
    {
        MeetingSummary summary;
        // "Empty" has two valid sources, yet sources do not count as content. "Viewpoint" has no
        // key points and no sources, and its single viewpoint is enough to keep it.
        summary.sections = {
            TopicSection{u""_s, {KeyPoint{u"k"_s, 1}}, {}, {}, {}, {}, {1}},           // no title
            TopicSection{u"Empty"_s, {}, {}, {}, {}, {}, {1, 2}},                       // no content
            TopicSection{u"Kept"_s, {KeyPoint{u"a"_s, -1}, KeyPoint{u"b"_s, 4}}, {}, {}, {}, {}, {}},
            TopicSection{u"Viewpoint"_s, {}, {}, {}, {}, {u"v"_s}, {}},
        };
        summary.decisions = {SourcedItem{u""_s, {1}}, SourcedItem{u"Go"_s, {2}}};
        summary.actionItems = {ActionItem{.task = u""_s, .sources = {1}}, ActionItem{.task = u"Do"_s, .sources = {3}}};
        const MeetingSummary result =
            SummaryService::checkAgainstTranscript(summary, tst_summary_reconciliation_detail::untimed(5));
        QCOMPARE(result.sections.size(), 2);
        QCOMPARE(result.sections[0].title, u"Kept"_s);
        // A bad source costs a key point its link but not its text: -1 becomes no source, while 4,
        // the last valid position, stays.
        QCOMPARE(result.sections[0].keyPoints[0], (KeyPoint{u"a"_s, std::nullopt}));
        QCOMPARE(result.sections[0].keyPoints[1], (KeyPoint{u"b"_s, 4}));
        QCOMPARE(result.sections[1].title, u"Viewpoint"_s);
        QCOMPARE(result.decisions, (QList<SourcedItem>{SourcedItem{u"Go"_s, {2}}}));
        QCOMPARE(result.actionItems.size(), 1);
        QCOMPARE(result.actionItems[0].task, u"Do"_s);
    }

    // Rows run against the ten lines of timed(). Where `kept` is false the expected entry is a
    // placeholder that is not compared.
    void timelineEntry_data()
    {
        using tst_summary_reconciliation_detail::entry;
        QTest::addColumn<TimelineEntry>("written");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<TimelineEntry>("expected");
        QTest::newRow("times from the transcript")
            << entry(u"A"_s, 1, 2, 500, 600) << true << entry(u"A"_s, 1, 2, 10, 29);
        QTest::newRow("start equal to the count") << entry(u"A"_s, 10, 10) << false << TimelineEntry();
        QTest::newRow("negative start") << entry(u"A"_s, -1, 2) << false << TimelineEntry();
        QTest::newRow("empty title") << entry(u""_s, 1, 2) << false << TimelineEntry();
        QTest::newRow("end before start") << entry(u"A"_s, 5, 2) << true << entry(u"A"_s, 5, 5, 50, 59);
        // Position 10 is one past the last line. The end falls back to the start, 8, and is not
        // clamped to 9, which would have given an end time of 99.
        QTest::newRow("end past the last line") << entry(u"A"_s, 8, 10) << true << entry(u"A"_s, 8, 8, 80, 89);
        QTest::newRow("first timed line inside the range")
            << entry(u"A"_s, 3, 5) << true << entry(u"A"_s, 3, 5, 40, 59);
        QTest::newRow("last timed line without an end")
            << entry(u"A"_s, 2, 4) << true << entry(u"A"_s, 2, 4, 20, 40);
        QTest::newRow("last timed line searched backwards")
            << entry(u"A"_s, 5, 7) << true << entry(u"A"_s, 5, 7, 50, 59);
        // Line 8 has times, but it lies outside the entry.
        QTest::newRow("no timed line in the range") << entry(u"A"_s, 6, 7) << false << TimelineEntry();
    }
    void timelineEntry()
    {
        QFETCH(TimelineEntry, written);
        QFETCH(bool, kept);
        QFETCH(TimelineEntry, expected);
        MeetingSummary summary;
        summary.timeline = {written};
        const MeetingSummary result =
            SummaryService::checkAgainstTranscript(summary, tst_summary_reconciliation_detail::timed());
        QCOMPARE(result.timeline.size(), kept ? 1 : 0);
        if (kept)
            QCOMPARE(result.timeline[0], expected);
    }

    void timelineOrderAndUntimedTranscript()
    {
        using tst_summary_reconciliation_detail::entry;
        MeetingSummary summary;
        summary.timeline = {entry(u"late"_s, 8, 9), entry(u"first of two"_s, 1, 1), entry(u"early"_s, 0, 0),
                            entry(u"second of two"_s, 1, 2)};
        const MeetingSummary sorted =
            SummaryService::checkAgainstTranscript(summary, tst_summary_reconciliation_detail::timed());
        QStringList titles;
        for (const TimelineEntry &e : sorted.timeline)
            titles.append(e.title);
        QCOMPARE(titles, (QStringList{u"early"_s, u"first of two"_s, u"second of two"_s, u"late"_s}));

        // The same entries against lines without times leave nothing, because no range holds a
        // timed line.
        const MeetingSummary untimed =
            SummaryService::checkAgainstTranscript(summary, tst_summary_reconciliation_detail::untimed(10));
        QVERIFY(untimed.timeline.isEmpty());
    }

    void termsAndUntouchedFields()
    {
        MeetingSummary summary;
        // "api" repeats "API" in another case, so the first spelling and its explanation win. The
        // second term has no name and is dropped although its other fields are filled.
        summary.terms = {GlossaryTerm{u"API"_s, u"接口"_s, u"first"_s}, GlossaryTerm{u""_s, u"空"_s, u"x"_s},
                         GlossaryTerm{u"api"_s, u""_s, u"second"_s}, GlossaryTerm{u"Queue"_s, {}, {}}};
        summary.basicInfo = BasicInfo{u"Topic"_s, u"Lecture"_s, {u"CS"_s}, {u"Q"_s}};
        summary.overview = u"O"_s;
        summary.conclusion = u"C"_s;
        summary.uncertainties = {u"U"_s};
        summary.cardSummary = u"Card"_s;
        summary.eventsChecked = false;
        const MeetingSummary result =
            SummaryService::checkAgainstTranscript(summary, tst_summary_reconciliation_detail::untimed(3));
        QCOMPARE(result.terms, (QList<GlossaryTerm>{GlossaryTerm{u"API"_s, u"接口"_s, u"first"_s},
                                                    GlossaryTerm{u"Queue"_s, {}, {}}}));
        // Terms are checked above, so they are copied over from the result. Any other field the
        // reconciliation altered then fails the comparison of the whole summary.
        MeetingSummary expected = summary;
        expected.terms = result.terms;
        QCOMPARE(result, expected);
    }

    void mergeLocally()
    {
        using tst_summary_reconciliation_detail::partial;
        QCOMPARE(SummaryService::mergeLocally({}), MeetingSummary());
        const MeetingSummary one = partial(u"A"_s, u"X"_s, {u"d"_s}, u"one"_s);
        QCOMPARE(SummaryService::mergeLocally({one}), one);

        // Part two repeats "d" from part one and holds "e" twice. Domains are compared with those
        // of earlier parts, not within one part, so "d" is dropped, both "e" stay, and the "e" of
        // part three is dropped.
        const MeetingSummary two = partial(u""_s, u""_s, {u"d"_s, u"e"_s, u"e"_s}, u"two"_s);
        const MeetingSummary three = partial(u"C"_s, u"Z"_s, {u"e"_s, u"f"_s}, u"three"_s);
        const MeetingSummary merged = SummaryService::mergeLocally({one, two, three});
        QCOMPARE(merged.overview, u"A\n\n\n\nC"_s); // an empty overview still adds its two line feeds
        QCOMPARE(merged.conclusion, u"X\nZ"_s);      // an empty conclusion adds nothing
        QCOMPARE(merged.basicInfo.domains, (QStringList{u"d"_s, u"e"_s, u"e"_s, u"f"_s}));
        QCOMPARE(merged.basicInfo.coreIssues, (QStringList{u"one issue"_s, u"two issue"_s, u"three issue"_s}));
        // Topic, card summary and uncertainties come from the first part, while the lists below
        // join the items of the three parts in part order.
        QCOMPARE(merged.basicInfo.topic, u"one"_s);
        QCOMPARE(merged.cardSummary, u"one card"_s);
        QCOMPARE(merged.uncertainties, QStringList{u"one?"_s});
        QCOMPARE(merged.sections.size(), 3);
        QCOMPARE(merged.timeline.size(), 3);
        QCOMPARE(merged.terms.size(), 3);
        QCOMPARE(merged.decisions.size(), 3);
        QCOMPARE(merged.actionItems[2].task, u"three"_s);

        // While the merged text is still empty no line feeds are put in front, so an empty first
        // part leaves "B" and not a text with blank lines before it.
        const MeetingSummary emptyFirst =
            SummaryService::mergeLocally({partial(u""_s, u""_s, {}, u"a"_s), partial(u"B"_s, u"Y"_s, {}, u"b"_s)});
        QCOMPARE(emptyFirst.overview, u"B"_s);
        QCOMPARE(emptyFirst.conclusion, u"Y"_s);
    }

    void splitIntoParts()
    {
        // Makes one line per length, with exactly that many characters, so a row can be set to the
        // very edge of the budget.
        auto segmentsOf = [](const QList<int> &lengths) {
            SegmentList segments;
            for (int length : lengths) {
                TranscriptSegment segment;
                segment.id = segments.size();
                segment.text = QString(length, u'x');
                segments.append(segment);
            }
            return segments;
        };
        auto sizes = [](const QList<SegmentList> &parts) {
            QList<qsizetype> result;
            for (const SegmentList &part : parts)
                result.append(part.size());
            return result;
        };
        // 50000 and 30000 with their prefixes exactly fill the budget; the third line starts a new part.
        QCOMPARE(sizes(SummaryService::splitIntoParts(segmentsOf({49960, 29960, 1}), 80000)),
                 (QList<qsizetype>{2, 1}));
        // Each line costs 40 more than its text. One character more than above makes 50000 +
        // 30001, which is over 80000, so the second line moves to its own part.
        QCOMPARE(sizes(SummaryService::splitIntoParts(segmentsOf({49960, 29961}), 80000)), (QList<qsizetype>{1, 1}));
        // A line larger than the whole budget is not cut. It gets a part to itself, and the two
        // short lines after it share the next one.
        QCOMPARE(sizes(SummaryService::splitIntoParts(segmentsOf({10, 100000, 10, 10}), 80000)),
                 (QList<qsizetype>{1, 1, 2}));
        QVERIFY(SummaryService::splitIntoParts({}, 80000).isEmpty());

        // Characters as a reader counts them: a flag is one, though it is four code units.
        SegmentList flags = segmentsOf({0, 0});
        flags[0].text = u"\U0001F1E8\U0001F1F3"_s.repeated(30);
        QCOMPARE(sizes(SummaryService::splitIntoParts(flags, 110)), (QList<qsizetype>{2}));

        // With an odd count the second half takes the extra line. A single line gives one half,
        // not an empty one beside it.
        QCOMPARE(sizes(SummaryService::halves(segmentsOf({1, 1, 1, 1, 1}))), (QList<qsizetype>{2, 3}));
        QCOMPARE(sizes(SummaryService::halves(segmentsOf({1}))), (QList<qsizetype>{1}));
    }

    void mergeInputText()
    {
        MeetingSummary first;
        first.overview = u"a/b"_s;
        MeetingSummary second;
        second.timeline = {TimelineEntry{u"t"_s, 0, 0, std::nan(""), {}}}; // cannot be written as JSON
        const QString text = SummaryService::mergeInputText({first, second});
        QVERIFY(text.startsWith(u"PART 1:\n{\"basicInfo\":"_s));
        // The slash must reach the text as it is, without a backslash before it.
        QVERIFY(text.contains(u"\"overview\":\"a/b\""_s));
        // A part that cannot be written keeps its heading with nothing after it, so the numbering
        // of the parts still holds.
        QVERIFY(text.endsWith(u"}\n\nPART 2:\n"_s));
    }
};

PELKO_TEST(SummaryReconciliationTest)

#include "tst_summary_reconciliation.moc"
