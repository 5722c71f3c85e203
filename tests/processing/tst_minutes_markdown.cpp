/*
 * Pins down, character by character, the text made from a meeting: the Markdown minutes built from
 * its summary and the plain-text transcript with translations. Small builders make segments,
 * translations and one full summary; the tests pass these to minutesMarkdown, glossaryRow,
 * transcriptLine and transcriptPlainText and compare the strings that come back. No store, server
 * or clock is involved. The language is the one piece of shared state: it is set to Chinese before
 * each test, and a test that wants another sets it itself before building its text.
 */
#include "core/app_language.h"
#include "model/meeting_project.h"
#include "processing/minutes_markdown.h"
#include "processing/transcript_plain_text.h"
#include "support/test_registry.h"

#include <QTest>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace tst_minutes_markdown_detail {

// Stands for no source in the data rows. It cannot be -1, because a negative source is a case of
// its own there.
constexpr qint64 kNoSource = -1000;

// Whatever is left out stays unset rather than zero or empty, which matters because an unset start
// or speaker adds nothing to the line's prefix.
TranscriptSegment segment(qint64 id, std::optional<double> start, std::optional<double> end = {},
                          std::optional<QString> speaker = {}, const QString &text = u"Hi"_s)
{
    TranscriptSegment s;
    s.id = id;
    s.start = start;
    s.end = end;
    s.speaker = speaker;
    s.text = text;
    return s;
}

TranslationSegment translation(qint64 line, const QString &text,
                               TranslationSegment::State state = TranslationSegment::State::done)
{
    TranslationSegment t;
    t.segmentID = line;
    t.language = u"zh-Hans"_s;
    t.text = text;
    t.state = state;
    return t;
}

// Fills the parts of a summary so that the sections A to F and the decisions block appear, and
// mixes in the special cases: a repeated explanation, a timeline entry without times, a decision
// without a source and a pipe inside a glossary term.
MeetingSummary workedExample()
{
    MeetingSummary summary;
    summary.basicInfo.topic = u"Q3 planning"_s;
    summary.basicInfo.domains = {u"Finance"_s, u"Ops"_s};
    summary.basicInfo.coreIssues = {u"Budget"_s};
    summary.overview = u"Plan reviewed"_s;
    TopicSection section;
    section.title = u"Budget"_s;
    section.keyPoints = {KeyPoint{u"Cut travel"_s, 0}};
    // The first explanation repeats the key point once its outer blanks are ignored, so the
    // minutes leave it out and print just the second.
    section.explanations = {u" Cut travel "_s, u"Costs rose"_s};
    summary.sections = {section};
    // With times, an entry shows them: 0 to 130 s gives 00:00:00–00:02:10. Without times it falls
    // back to its line numbers, #5–#9.
    summary.timeline = {TimelineEntry{u"Kick-off"_s, 0, 2, 0.0, 130.0}, TimelineEntry{u"Q&A"_s, 5, 9, {}, {}}};
    summary.conclusion = u"Approved"_s;
    summary.decisions = {SourcedItem{u"Freeze hiring"_s, {}}};
    ActionItem item;
    item.task = u"Send memo"_s;
    item.owner = u"Ops team"_s;
    item.deadline = u"Fri"_s;
    summary.actionItems = {item};
    summary.terms = {GlossaryTerm{u"OKR"_s, u"目标与关键结果"_s, u"goals|results"_s}};
    return summary;
}

} // namespace tst_minutes_markdown_detail

class MinutesMarkdownTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test, so the English set in englishLabels does not carry over to the next
    // one.
    void init() { AppLanguage::applyLive(AppLanguage::zhHans); }
    void cleanupTestCase() { AppLanguage::resetForTesting(); }

    // The segment starts at 65.4 s and the key point shows 00:01:05, so fractions of a second are
    // dropped. Timeline and glossary rows follow the cases laid out in workedExample.
    void workedExampleLineForLine()
    {
        using namespace tst_minutes_markdown_detail;
        MeetingProject project(u"Weekly sync"_s, SourceKind::recording);
        const QString text = minutesMarkdown(project, workedExample(), {segment(0, 65.4)});
        const QStringList expected{
            u"# Weekly sync"_s,
            u""_s,
            u"## A. 会议基本信息"_s,
            u"- **主题**: Q3 planning"_s,
            u"- **领域**: Finance、Ops"_s,
            u"- **核心议题**："_s,
            u"  - Budget"_s,
            u""_s,
            u"## B. 会议内容总结"_s,
            u"Plan reviewed"_s,
            u""_s,
            u"## C. 主要内容"_s,
            u"### 1. Budget"_s,
            u"- Cut travel（00:01:05）"_s,
            u"- Costs rose"_s,
            u""_s,
            u"## D. 重要时间节点"_s,
            u"- 00:00:00–00:02:10：Kick-off"_s,
            u"- #5–#9：Q&A"_s,
            u""_s,
            u"## E. 核心结论"_s,
            u"Approved"_s,
            u""_s,
            u"## 决策与行动事项"_s,
            u"- 决策：Freeze hiring"_s,
            u"- [ ] Send memo (负责人：Ops team) (截止：Fri)"_s,
            u""_s,
            u"## F. 重要专业术语"_s,
            u"| English | 中文 | 解释 |"_s,
            u"|---|---|---|"_s,
            u"| OKR | 目标与关键结果 | goals\\|results |"_s,
            u""_s,
        };
        // Compared as a list so that a failure names the first line that differs. The empty last
        // entry stands for the newline that ends the text.
        QCOMPARE(text.split(u'\n'), expected);
    }

    // English headings come from the catalogue; the one bilingual label is the pair's English half.
    void englishLabels()
    {
        // Replaces the Chinese that init has just set, and must come before minutesMarkdown, which
        // picks its labels when called.
        AppLanguage::applyLive(AppLanguage::en);
        MeetingProject project(u"Weekly sync"_s, SourceKind::recording);
        const QString text = minutesMarkdown(project, tst_minutes_markdown_detail::workedExample(), {});
        QVERIFY2(text.contains(u"- **Topic**: Q3 planning\n"_s), qPrintable(text));
        QVERIFY2(text.contains(u"- Decision: Freeze hiring\n- [ ] Send memo (Owner: Ops team) (Due: Fri)\n"_s),
                 qPrintable(text));
        // Looks for one heading word and not for Chinese in general, because the glossary term of
        // the example keeps its Chinese translation in either language.
        QVERIFY(!text.contains(u"会议"_s));
    }

    // With no title the topic becomes the heading. The timeline, decisions and glossary headings
    // vanish when their lists are empty, while B and C stay.
    void emptyListsGiveTheMinimalLayout()
    {
        MeetingProject project(QString(), SourceKind::recording);
        MeetingSummary summary;
        summary.basicInfo.topic = u"Topic only"_s;
        summary.basicInfo.meetingType = u"Lecture"_s;
        summary.conclusion = u"Done"_s;
        // B is followed by an empty overview line and its separating blank line. C has no blank
        // line after it, because that blank comes with each topic section and there is none.
        const QString expected = u"# Topic only\n\n## A. 会议基本信息\n- **主题**: Topic only\n"
                                 u"- **类型**: Lecture\n\n"
                                 u"## B. 会议内容总结\n\n\n## C. 主要内容\n## E. 核心结论\nDone\n"_s;
        QCOMPARE(minutesMarkdown(project, summary, {}), expected);
    }

    void keyPointItems_data()
    {
        using tst_minutes_markdown_detail::kNoSource;
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("source"); // kNoSource: none
        QTest::addColumn<int>("transcriptSize");
        QTest::addColumn<QStringList>("lines");
        // With five lines the valid sources are 0 to 4, so 5 is the first one out of range. The
        // point is kept and merely loses its time.
        QTest::newRow("source past the end") << u"Point"_s << qint64(5) << 5 << QStringList{u"- Point"_s};
        QTest::newRow("negative source") << u"Point"_s << qint64(-1) << 5 << QStringList{u"- Point"_s};
        QTest::newRow("source with time") << u"Point"_s << qint64(2) << 5
                                          << QStringList{u"- Point（01:02:05）"_s};
        QTest::newRow("source without time") << u"Point"_s << qint64(3) << 5
                                             << QStringList{u"- Point"_s};
        QTest::newRow("empty transcript") << u"Point"_s << qint64(2) << 0 << QStringList{u"- Point"_s};
        // A blank point gives no line unless it has a time. In the next row the time keeps it,
        // with its two blanks untrimmed, hence three spaces after the dash.
        QTest::newRow("blanks dropped") << u"  \t"_s << kNoSource << 5 << QStringList{};
        QTest::newRow("blanks with time") << u"  "_s << qint64(2) << 5
                                          << QStringList{u"-   （01:02:05）"_s};
    }
    void keyPointItems()
    {
        using namespace tst_minutes_markdown_detail;
        QFETCH(QString, text);
        QFETCH(qint64, source);
        QFETCH(int, transcriptSize);
        QFETCH(QStringList, lines);
        QList<TranscriptSegment> transcript;
        for (int i = 0; i < transcriptSize; ++i)
            transcript.append(segment(i, i == 3 ? std::optional<double>() : (i == 2 ? 3725.9 : 1.0 * i)));
        MeetingSummary summary;
        TopicSection section;
        section.title = u"S"_s;
        section.keyPoints = {KeyPoint{text, source == kNoSource ? std::optional<qint64>() : source}};
        summary.sections = {section};
        MeetingProject project(u"T"_s, SourceKind::recording);
        const QString markdown = minutesMarkdown(project, summary, transcript);
        // The section's lines run from its heading to the first empty line.
        const QStringList all = markdown.split(u'\n');
        // The search for the end begins at the line after the heading. A null QString equals an
        // empty one, so it finds the blank line; when that comes straight away the slice is empty,
        // as the blanks dropped row expects.
        const qsizetype first = all.indexOf(u"### 1. S"_s) + 1;
        QCOMPARE(all.mid(first, all.indexOf(QString(), first) - first), lines);
    }

    // Owner and deadline are told apart by null: a null string leaves the field unset, and the
    // part in brackets is then missing from the line.
    void actionItemsAndDecisions_data()
    {
        QTest::addColumn<QStringList>("decisions");
        QTest::addColumn<QString>("owner"); // null: none
        QTest::addColumn<QString>("deadline");
        QTest::addColumn<bool>("withAction");
        QTest::addColumn<QString>("block");
        QTest::newRow("bare task") << QStringList{} << QString() << QString() << true
                                   << u"## 决策与行动事项\n- [ ] Task\n"_s;
        QTest::newRow("deadline only") << QStringList{} << QString() << u"Mon"_s
                                       << true << u"## 决策与行动事项\n- [ ] Task (截止：Mon)\n"_s;
        QTest::newRow("decisions only") << QStringList{u"Go"_s} << QString() << QString()
                                        << false << u"## 决策与行动事项\n- 决策：Go\n"_s;
        // With neither decisions nor actions the heading is left out too, so the text ends after
        // the conclusion.
        QTest::newRow("neither") << QStringList{} << QString() << QString() << false
                                 << QString();
    }
    void actionItemsAndDecisions()
    {
        QFETCH(QStringList, decisions);
        QFETCH(QString, owner);
        QFETCH(QString, deadline);
        QFETCH(bool, withAction);
        QFETCH(QString, block);
        MeetingSummary summary;
        // A fixed conclusion gives the text a known line just before the decisions block, at which
        // the comparison below can cut.
        summary.conclusion = u"C"_s;
        for (const QString &decision : decisions)
            summary.decisions.append(SourcedItem{decision, {}});
        if (withAction) {
            ActionItem item;
            item.task = u"Task"_s;
            if (!owner.isNull())
                item.owner = owner;
            if (!deadline.isNull())
                item.deadline = deadline;
            summary.actionItems = {item};
        }
        MeetingProject project(u"T"_s, SourceKind::recording);
        const QString markdown = minutesMarkdown(project, summary, {});
        // section() with a start of 1 returns what follows the first separator, so the whole rest
        // of the text is compared and an extra section would fail the row.
        QCOMPARE(markdown.section(u"## E. 核心结论\nC\n\n"_s, 1), block);
    }

    // A pipe gets a backslash and a newline becomes a space, since either would break the table
    // row. Blanks are kept: the third cell is one space, the escaped pipe and two spaces, plus the
    // padding on both sides.
    void glossaryRowEscapes()
    {
        QCOMPARE(glossaryRow(GlossaryTerm{u"a|b"_s, u"x\ny"_s, u" |\n "_s}), u"| a\\|b | x y |  \\|   |"_s);
    }

    void transcriptLines_data()
    {
        using namespace tst_minutes_markdown_detail;
        QTest::addColumn<TranscriptSegment>("segment");
        QTest::addColumn<QString>("translation");
        QTest::addColumn<QString>("block");
        QTest::newRow("speaker only") << segment(0, {}, {}, u"Speaker 2"_s) << QString() << u"Speaker 2: Hi"_s;
        // 65.5 s shows as 00:01:05: ends are cut to whole seconds like starts.
        QTest::newRow("times only") << segment(0, 61, 65.5) << QString() << u"[00:01:01–00:01:05] Hi"_s;
        // An empty speaker still counts as a speaker and leaves its colon; only an unset one
        // leaves nothing.
        QTest::newRow("start only, empty speaker") << segment(0, 61, {}, u""_s) << QString() << u"[00:01:01] : Hi"_s;
        // "[00:01:01] " is 11 characters and "Speaker 12: " another 12.
        QTest::newRow("indent 23") << segment(0, 61, {}, u"Speaker 12"_s) << u"你好"_s
                                   << u"[00:01:01] Speaker 12: Hi\n"_s + QString(23, u' ') + u"你好"_s;
        // The prefix is 20 characters of times and 12 of speaker, 32 together, so the translation
        // is indented by the limit of 24 and not by the full width.
        QTest::newRow("indent capped at 24") << segment(0, 61, 65, u"Speaker 12"_s) << u"你好"_s
                                             << u"[00:01:01–00:01:05] Speaker 12: Hi\n"_s + QString(24, u' ')
                + u"你好"_s;
        // With neither time nor speaker there is no prefix, so the translation starts at the
        // margin.
        QTest::newRow("no prefix") << segment(0, {}) << u"你好"_s << u"Hi\n你好"_s;
        // A start below zero is shown as zero.
        QTest::newRow("negative start") << segment(0, -3.0) << QString() << u"[00:00:00] Hi"_s;
    }
    void transcriptLines()
    {
        using namespace tst_minutes_markdown_detail;
        QFETCH(TranscriptSegment, segment);
        // This local hides the helper function of the same name, which is why the call below
        // spells out the namespace.
        QFETCH(QString, translation);
        QFETCH(QString, block);
        TranslationsByLine translations;
        // An empty text here means no entry for the line, which is not the same as an entry whose
        // text is empty; wholeTranscriptSeparators covers that one.
        if (!translation.isEmpty())
            translations.insert(segment.id, tst_minutes_markdown_detail::translation(segment.id, translation));
        QCOMPARE(transcriptLine(segment, translations), block);
    }

    // The separator depends on whether translations were passed in, not on whether a given line
    // shows one: without them lines are joined by one newline, with them by two.
    void wholeTranscriptSeparators()
    {
        using namespace tst_minutes_markdown_detail;
        // Neither times nor speakers, so the blocks are bare text and the comparison is about the
        // separators.
        const QList<TranscriptSegment> segments{segment(0, {}, {}, {}, u"A"_s), segment(1, {}, {}, {}, u"B"_s),
                                                segment(2, {}, {}, {}, u"C"_s)};
        QCOMPARE(transcriptPlainText(segments, {}), u"A\nB\nC"_s);
        // A failed or empty translation shows nothing, yet the blocks are still set apart.
        TranslationsByLine translations{{0, translation(0, u"甲"_s, TranslationSegment::State::failed)},
                                        {1, translation(1, QString())},
                                        {2, translation(2, u"丙"_s)}};
        // A has a failed translation and B an empty one, so both stand alone between blank lines,
        // while C is followed by its finished translation on the next line.
        QCOMPARE(transcriptPlainText(segments, translations), u"A\n\nB\n\nC\n丙"_s);
    }
};

PELKO_TEST(MinutesMarkdownTest)
#include "tst_minutes_markdown.moc"
