/*
 * Checks how a meeting summary and its transcript become a document of blocks, and how the model's
 * citations and list markers are cleaned out of the texts on the way. The string tables test
 * stripCitations() and cleanItemText() on their own, and the later tests pass whole summaries
 * through fromSummary() and compare the result as outline() lines. Headings and labels depend on
 * the live language, which init() sets to Chinese and the English checks change for themselves.
 */
#include "core/app_language.h"
#include "model/document/summary_document.h"
#include "model/meeting_summary.h"
#include "model/summary_style.h"
#include "model/transcript_segment.h"
#include "support/test_registry.h"

#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_summary_document_builder_detail {

using Kind = DocBlock::Kind;

// Every block as "kind:text", runs joined by "|", a time reference written as "[text@segment]".
QStringList outline(const SummaryDocument &document)
{
    QStringList lines;
    for (const DocBlock &block : document.blocks) {
        QStringList runs;
        // A run with a segment is a time reference. The run of two blanks between a text and its
        // reference shows up as "|  |", so a bullet with a source reads 要点|  |[01:02:05@5].
        for (const DocRun &run : block.runs)
            runs << (run.segment ? u"[%1@%2]"_s.arg(run.text).arg(*run.segment) : run.text);
        lines << block.kind.toRaw() + u':' + runs.join(u'|');
    }
    return lines;
}

QList<TranscriptSegment> transcriptOf(int lines)
{
    QList<TranscriptSegment> transcript;
    for (int i = 0; i < lines; ++i) {
        TranscriptSegment segment;
        segment.id = i;
        segment.text = u"line %1"_s.arg(i);
        segment.start = 10.0 * i;
        transcript.append(segment);
    }
    return transcript;
}

} // namespace

class SummaryDocumentBuilderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Two tests end with English applied, and the live language outlasts a test function.
        // Setting it before each test keeps the Chinese texts expected elsewhere independent of
        // the run order.
        AppLanguage::applyLive(AppLanguage::zhHans);
    }

    void stripCitations_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("bare citation at the end") << u"第一段 #2"_s << u"第一段"_s;
        QTest::newRow("full-width bracket list") << u"第二段（#3、#4）"_s << u"第二段"_s;
        QTest::newRow("ascii bracket list") << u"point (#3, #12)."_s << u"point."_s;
        QTest::newRow("source note") << u"文本 来源：第3段"_s << u"文本"_s;
        QTest::newRow("bracketed source note") << u"text (Source: segment 12, 14)"_s << u"text"_s;
        QTest::newRow("source note any case") << u"x [SOURCES: #2 & #5]"_s << u"x"_s;
        QTest::newRow("source note on its own line") << u"x\n\n出处：片段 4 和 6"_s << u"x"_s;
        QTest::newRow("source word needs a colon") << u"Source 4"_s << u"Source 4"_s;
        // A bare citation needs a free edge on both sides: C#3, #12abc and 要点#3 are ordinary text,
        // while 要点 #3 loses its citation. A Chinese character counts as part of a word here.
        QTest::newRow("glued to a word on the left") << u"C#3"_s << u"C#3"_s;
        QTest::newRow("glued to a word on the right") << u"#12abc"_s << u"#12abc"_s;
        QTest::newRow("glued to a Chinese character") << u"要点#3"_s << u"要点#3"_s;
        QTest::newRow("after a space") << u"要点 #3"_s << u"要点"_s;
        QTest::newRow("between words keeps both spaces") << u"a #3 b"_s << u"a  b"_s;
        // The separators between neighbouring citations go with them, so three citations leave the
        // same two blanks as one.
        QTest::newRow("list of bare citations") << u"a #3, #4、#5 b"_s << u"a  b"_s;
        QTest::newRow("full-width digits") << u"a #１２"_s << u"a"_s;
        QTest::newRow("double hash stays") << u"##3"_s << u"##3"_s;
        QTest::newRow("trimmed with line breaks") << u"\n\t x \u3000\n"_s << u"x"_s;
        // A model that pads its reply with white space must not stall the builder on the source-note pattern.
        QTest::newRow("long white space before a note")
            << u"要点"_s + QString(3000, u' ') + u"\n（来源：第 4 段）"_s << u"要点"_s;
        QTest::newRow("long white space inside the text")
            << u"a"_s + QString(3000, u'\n') + u"b"_s << u"a"_s + QString(3000, u'\n') + u"b"_s;
        // The kinds of citation treat blanks differently. A bracket list takes the blanks before
        // it and leaves those after; a source note takes both sides, which joins a and b into ab;
        // a bare citation takes none.
        QTest::newRow("white space before a bracket list goes with it") << u"a \t (#3) b"_s << u"a b"_s;
        QTest::newRow("white space around a source note goes with it") << u"a  \n Sources: 3  b"_s << u"ab"_s;
        QTest::newRow("a note right after a note") << u"x Source: 3 Ref: 4 y"_s << u"xy"_s;
        QTest::newRow("a list right after a note") << u"x Ref: 4 (#5) y"_s << u"x y"_s;
        QTest::newRow("a list, then a note") << u"x (#1)   (Ref: 2) y"_s << u"x y"_s;
        QTest::newRow("blanks inside a note") << u"x Source:  segment   7 ,  8 段  y"_s << u"xy"_s;
        QTest::newRow("blanks before a bare citation stay") << u"a   #3 b"_s << u"a    b"_s;
        QTest::newRow("a bracket and blanks, no citation") << u"a (   x)"_s << u"a (   x)"_s;
        QTest::newRow("a source word and blanks, no number") << u"a Source:    x"_s << u"a Source:    x"_s;
        QTest::newRow("blanks before a bracket that is no list")
            << u"a"_s + QString(2000, u' ') + u"(x) #2"_s << u"a"_s + QString(2000, u' ') + u"(x)"_s;
        // The leading blanks fall to trimming, the run after a goes with the bracket list, and the
        // run before Sources goes with the note. The line breaks in front of b belong to no
        // citation, so all 20000 stay.
        QTest::newRow("a reply padded with blanks")
            << QString(20000, u' ') + u"a"_s + QString(20000, u' ') + u"(#3)"_s + QString(20000, u'\n') + u"b"_s
                   + QString(20000, u' ') + u"Sources: 4"_s
            << u"a"_s + QString(20000, u'\n') + u"b"_s;
        QTest::newRow("line separators count as blanks") << u"a\u2028\u3000(#3)b"_s << u"ab"_s;
    }
    void stripCitations()
    {
        QFETCH(QString, text);
        QFETCH(QString, stripped);
        QCOMPARE(SummaryDocument::stripCitations(text), stripped);
    }

    void cleanItemText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("hyphen marker and citation") << u"- 要点 #5"_s << u"要点"_s;
        QTest::newRow("hyphen then bullet") << u"- • x"_s << u"x"_s;
        // Each marker is tried once, in the order hyphen, bullet, asterisk, middle dot. "- • x"
        // loses both, but "• - x" keeps its hyphen, whose turn is over by the time the bullet
        // goes.
        QTest::newRow("bullet then hyphen") << u"• - x"_s << u"- x"_s;
        QTest::newRow("all four in order") << u"- • * · x"_s << u"x"_s;
        QTest::newRow("marker without space stays") << u"-x"_s << u"-x"_s;
        // Citations go first: "#2 * x" becomes "* x", and only then does the asterisk stand at the
        // start, where it counts as a marker.
        QTest::newRow("citation before the marker") << u"#2 * x"_s << u"x"_s;
    }
    void cleanItemText()
    {
        QFETCH(QString, text);
        QFETCH(QString, cleaned);
        QCOMPARE(SummaryDocument::cleanItemText(text), cleaned);
    }

    void emptySummary()
    {
        const SummaryDocument standard = SummaryDocument::fromSummary({}, {}, SummaryStyle::standard);
        // An empty summary still yields one block with an empty text, so the document is never
        // without a block here. The minutes style gets its heading and placeholder instead.
        QCOMPARE(tst_summary_document_builder_detail::outline(standard), QStringList{u"text:"_s});
        QCOMPARE(standard.blocks.front().origin, std::optional<qint64>(0));
        QCOMPARE(standard.version, 1);
        QVERIFY(standard.feedback.empty());

        const SummaryDocument minutes = SummaryDocument::fromSummary({}, {}, SummaryStyle::minutes);
        QCOMPARE(tst_summary_document_builder_detail::outline(minutes), (QStringList{u"h2:决策与行动事项"_s, u"text:原文中没有明确的决策或行动事项。"_s}));
        QCOMPARE(minutes.blocks[1].origin, std::optional<qint64>(1));
    }

    void fullSummary()
    {
        MeetingSummary summary;
        summary.overview = u"第一段 #2\n\n第二段（#3、#4）"_s;
        TopicSection dropped;
        // This title is nothing but a citation, so it cleans to an empty text and the section is
        // dropped together with its key point.
        dropped.title = u"#3"_s;
        dropped.keyPoints = {KeyPoint{u"never shown"_s, 1}};
        TopicSection section;
        section.title = u"Memory #1"_s;
        section.keyPoints = {KeyPoint{u"- 要点 #5"_s, 5}, KeyPoint{u"#2"_s, 2}, KeyPoint{u"no source"_s, std::nullopt},
                             KeyPoint{u"far"_s, 50}};
        // Explanations follow other rules than key points: one that cleans to nothing stays as an
        // empty bullet, and "no source" is left out because a key point already has that text.
        section.explanations = {u"#4"_s, u"* example"_s, u"no source"_s};
        summary.sections = {dropped, section};
        summary.conclusion = u"结论"_s;
        summary.decisions = {SourcedItem{u"决定 #1"_s, {1, 3}}, SourcedItem{u"(#2)"_s, {2}},
                             SourcedItem{u"另一个"_s, {}}};
        ActionItem full;
        full.task = u"整理笔记 #2"_s;
        full.owner = u"张三"_s;
        full.deadline = u"周五"_s;
        full.sources = {0};
        ActionItem blankOwner = full;
        // An owner made of blanks counts as none, which leaves just the deadline in the brackets.
        // With neither, as in bare, no brackets are written.
        blankOwner.owner = u"  "_s;
        blankOwner.sources = {};
        ActionItem bare;
        bare.task = u"整理笔记"_s;
        ActionItem emptyTask;
        emptyTask.task = u"#7"_s;
        summary.actionItems = {full, blankOwner, bare, emptyTask};
        // Without times the label falls back to the line numbers, #4–#9. A start of 65.9 seconds
        // is cut to 00:01:05, and one of -3 is raised to 00:00:00. An entry without text still
        // appears with its time.
        summary.timeline = {TimelineEntry{u"开始 #1"_s, 4, 9, std::nullopt, std::nullopt},
                            TimelineEntry{u"中间"_s, 6, 6, 65.9, std::nullopt},
                            TimelineEntry{QString(), 99, 120, -3, 7200}};

        QList<TranscriptSegment> transcript = tst_summary_document_builder_detail::transcriptOf(6);
        // 3725.4 seconds are 1 hour, 2 minutes and 5.4 seconds; the fraction is cut, giving
        // 01:02:05.
        transcript[5].start = 3725.4;
        const SummaryDocument document = SummaryDocument::fromSummary(summary, transcript, SummaryStyle::standard);
        const QStringList expected{
            u"h2:概览"_s,
            u"text:第一段"_s,
            u"text:第二段"_s,
            u"h2:主要内容"_s,
            u"h3:Memory"_s,
            u"bullet:要点|  |[01:02:05@5]"_s,
            u"bullet:no source"_s,
            u"bullet:far"_s,
            u"bullet:"_s,
            u"bullet:example"_s,
            u"h2:核心结论"_s,
            u"text:结论"_s,
            u"h2:决策与行动事项"_s,
            u"bullet:决定|  |[00:00:10@1]"_s,
            u"bullet:另一个"_s,
            u"todo:整理笔记（负责人：张三，截止：周五）|  |[00:00:00@0]"_s,
            u"todo:整理笔记（截止：周五）"_s,
            u"todo:整理笔记"_s,
            u"h2:时间节点"_s,
            u"bullet:[#4–#9@4]|  开始"_s,
            u"bullet:[00:01:05@6]|  中间"_s,
            u"bullet:[00:00:00–02:00:00@99]|  "_s,
        };
        QCOMPARE(tst_summary_document_builder_detail::outline(document), expected);
        for (size_t i = 0; i < document.blocks.size(); ++i) {
            const DocBlock &block = document.blocks[i];
            // In a newly built document origin equals the block's index, headings included, and no
            // formatting is set on blocks or runs.
            QCOMPARE(block.origin, std::optional<qint64>(qint64(i)));
            QVERIFY(!block.checked && block.level == 0 && !block.style && !block.spacing && !block.id.isNull());
            for (const DocRun &run : block.runs)
                QVERIFY(!run.bold && !run.italic && !run.strike && !run.code && !run.link && !run.size && !run.unbold);
        }
        // The timeline keeps the model's line number even past the transcript; readers check it.
        const DocRun &farReference = document.blocks.back().runs.front();
        QVERIFY(!farReference.transcriptPosition(transcript.size()));
        // Block 5 is the 要点 bullet and its last run the reference. Position 5 is the last valid
        // one in six lines, while the 99 above resolves to nothing.
        QCOMPARE(document.blocks[5].runs.back().transcriptPosition(transcript.size()), std::optional<qsizetype>(5));
    }

    void keyPointWithoutItsLine()
    {
        TopicSection section;
        section.title = u"T"_s;
        section.keyPoints = {KeyPoint{u"- 要点 #5"_s, 5}};
        MeetingSummary summary;
        summary.sections = {section};
        // Five lines have the positions 0 to 4, so source 5 is just past the end: the bullet stays
        // and loses its reference.
        QCOMPARE(tst_summary_document_builder_detail::outline(SummaryDocument::fromSummary(summary, tst_summary_document_builder_detail::transcriptOf(5), SummaryStyle::standard)),
                 (QStringList{u"h2:主要内容"_s, u"h3:T"_s, u"bullet:要点"_s}));
    }

    void decisionsHeadingWithoutPlaceholder()
    {
        MeetingSummary summary;
        ActionItem item;
        item.task = u"任务"_s;
        summary.actionItems = {item};
        QCOMPARE(tst_summary_document_builder_detail::outline(SummaryDocument::fromSummary(summary, {}, SummaryStyle::standard)),
                 (QStringList{u"h2:决策与行动事项"_s, u"todo:任务"_s}));
        // A minutes summary with decisions or actions gets no placeholder either.
        QCOMPARE(tst_summary_document_builder_detail::outline(SummaryDocument::fromSummary(summary, {}, SummaryStyle::minutes)),
                 (QStringList{u"h2:决策与行动事项"_s, u"todo:任务"_s}));
    }

    void timeReferenceTexts()
    {
        QList<TranscriptSegment> transcript(3);
        // The label prefers the start time, then the page, then the paragraph number counted from
        // 1. The last segment has both time and page and shows the time, with 59.99 cut to 59
        // seconds.
        transcript[1].page = 3;
        transcript[2].start = 59.99;
        transcript[2].page = 3;
        const auto text = [&](qint64 position) {
            const auto run = SummaryDocument::timeReference(position, transcript);
            return run ? run->text : u"none"_s;
        };
        QCOMPARE(text(0), u"第 1 段"_s);
        QCOMPARE(text(1), u"p.3"_s);
        QCOMPARE(text(2), u"00:00:59"_s);
        QCOMPARE(text(3), u"none"_s);
        QCOMPARE(text(-1), u"none"_s);
        QVERIFY(!SummaryDocument::timeReference(std::nullopt, transcript));
        QCOMPARE(SummaryDocument::timeReference(1, transcript)->segment, std::optional<qint64>(1));
        AppLanguage::applyLive(AppLanguage::en);
        // The lambda builds the reference anew on each call, so the same position now takes the
        // English form.
        QCOMPARE(text(0), u"¶1"_s);
    }

    void englishHeadingsAndLabels()
    {
        // The language must be in force before fromSummary() runs, because headings, labels and
        // brackets end up as plain text in the blocks. English also swaps the full-width brackets
        // and comma for ASCII ones.
        AppLanguage::applyLive(AppLanguage::en);
        MeetingSummary summary;
        summary.overview = u"o"_s;
        ActionItem item;
        item.task = u"Write"_s;
        item.owner = u"Ann"_s;
        item.deadline = u"Friday"_s;
        summary.actionItems = {item};
        QCOMPARE(tst_summary_document_builder_detail::outline(SummaryDocument::fromSummary(summary, {}, SummaryStyle::standard)),
                 (QStringList{u"h2:Overview"_s, u"text:o"_s, u"h2:Decisions and Action Items"_s,
                              u"todo:Write (Owner: Ann, Due: Friday)"_s}));
    }
};

PELKO_TEST(SummaryDocumentBuilderTest)
#include "tst_summary_document_builder.moc"
