/*
 * Builds the minutes as one Markdown text by collecting lines in a list and joining them at the
 * end. minutesMarkdown walks the summary block by block and leaves topic sections, action items
 * and glossary rows to helpers; the transcript serves only to find the start times of key points.
 * Empty entries become blank lines, and the final one ends the text with a line break. Headings A,
 * B, C and E are written even when their content is empty.
 */
#include "processing/minutes_markdown.h"

#include "core/bilingual_text.h"
#include "core/space_trim.h"
#include "model/clock_text.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "model/transcript_segment.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace pelko {

namespace minutes_markdown_detail {

// The key point as listed: its text, then the start of its source line in full-width parentheses when the line
// exists in the transcript and has a time.
QString keyPointItem(const KeyPoint &point, const QList<TranscriptSegment> &transcript)
{
    // The source is a position in the transcript counted from 0; one outside it leaves the text
    // without a time instead of failing.
    if (!point.source || *point.source < 0 || *point.source >= transcript.size())
        return point.text;
    const std::optional<double> start = transcript.at(qsizetype(*point.source)).start;
    if (!start)
        return point.text;
    return point.text + u'（' + model::clockText(*start) + u'）';
}

void appendSection(QStringList &lines, int number, const TopicSection &section,
                   const QList<TranscriptSegment> &transcript)
{
    lines.append(u"### "_s + QString::number(number) + u". "_s + section.title);
    QStringList items;
    for (const KeyPoint &point : section.keyPoints)
        items.append(keyPointItem(point, transcript));
    // These follow the key points and carry no time.
    items.append(section.allPoints());
    for (const QString &item : items) {
        // A line of nothing but blanks says nothing; a line break alone still counts as content here.
        if (!trimmedOfSpaces(item).isEmpty())
            lines.append(u"- "_s + item);
    }
    lines.append(QString());
}

QString actionItemLine(const ActionItem &item)
{
    QString line = u"- [ ] "_s + item.task;
    // Owner and deadline are independent: either can stand alone, and with both the owner comes
    // first.
    if (item.owner)
        line += u" ("_s + appLocalized(CatalogueKey(u"负责人：%@"_s, {*item.owner})) + u')';
    if (item.deadline)
        line += u" ("_s + appLocalized(CatalogueKey(u"截止：%@"_s, {*item.deadline})) + u')';
    return line;
}

QString escapedCell(QString cell)
{
    // A bar would open another column and a line break would end the row, so a cell "a|b"
    // continued by "c" on a new line becomes "a\|b c".
    return cell.replace(u'|', u"\\|"_s).replace(u'\n', u' ');
}

} // namespace minutes_markdown_detail

QString minutesMarkdown(const MeetingProject &project, const MeetingSummary &summary,
                        const QList<TranscriptSegment> &transcript)
{
    namespace detail = minutes_markdown_detail;
    const BasicInfo &info = summary.basicInfo;
    const QString title = project.title();

    QStringList lines;
    lines.append(u"# "_s + (title.isEmpty() ? info.topic : title));
    lines.append(QString());

    lines.append(u"## A. "_s + appLocalized(u"会议基本信息"));
    if (!info.topic.isEmpty())
        lines.append(u"- **"_s + bilingualText(u"主题"_s, u"Topic") + u"**: "_s + info.topic);
    if (!info.meetingType.isEmpty())
        lines.append(u"- **"_s + appLocalized(u"类型") + u"**: "_s + info.meetingType);
    if (!info.domains.isEmpty())
        lines.append(u"- **"_s + appLocalized(u"领域") + u"**: "_s + info.domains.join(u'、'));
    if (!info.coreIssues.isEmpty()) {
        // The list mark and the bold marks sit inside the localised text, unlike in the items
        // above, so a translation has to carry them itself.
        lines.append(appLocalized(u"- **核心议题**："));
        // Two spaces of indent nest the issues under that item.
        for (const QString &issue : info.coreIssues)
            lines.append(u"  - "_s + issue);
    }
    lines.append(QString());

    lines.append(u"## B. "_s + appLocalized(u"会议内容总结"));
    lines.append(summary.overview);
    lines.append(QString());

    lines.append(u"## C. "_s + appLocalized(u"主要内容"));
    // Raised before each use, so sections count from 1.
    int number = 0;
    for (const TopicSection &section : summary.sections)
        detail::appendSection(lines, ++number, section, transcript);

    // The letters stay fixed when a block is missing, so a reader can tell the blocks apart by letter alone.
    if (!summary.timeline.isEmpty()) {
        lines.append(u"## D. "_s + appLocalized(u"重要时间节点"));
        for (const TimelineEntry &entry : summary.timeline)
            lines.append(u"- "_s + entry.rangeLabel() + u'：' + entry.title);
        lines.append(QString());
    }

    lines.append(u"## E. "_s + appLocalized(u"核心结论"));
    lines.append(summary.conclusion);
    lines.append(QString());

    // One block without a letter for both lists, written when either has an entry; decisions come
    // first.
    if (!summary.decisions.isEmpty() || !summary.actionItems.isEmpty()) {
        lines.append(u"## "_s + appLocalized(u"决策与行动事项"));
        for (const SourcedItem &decision : summary.decisions)
            lines.append(u"- "_s + appLocalized(CatalogueKey(u"决策：%@"_s, {decision.text})));
        for (const ActionItem &item : summary.actionItems)
            lines.append(detail::actionItemLine(item));
        lines.append(QString());
    }

    if (!summary.terms.isEmpty()) {
        lines.append(u"## F. "_s + appLocalized(u"重要专业术语"));
        // Heading, separator and glossaryRow have to agree on three columns, and the separator
        // must directly follow the heading for Markdown to see a table.
        lines.append(appLocalized(u"| English | 中文 | 解释 |"));
        lines.append(u"|---|---|---|"_s);
        for (const GlossaryTerm &term : summary.terms)
            lines.append(glossaryRow(term));
        lines.append(QString());
    }
    return lines.join(u'\n');
}

QString glossaryRow(const GlossaryTerm &term)
{
    namespace detail = minutes_markdown_detail;
    // Each cell is escaped on its own, before the bars between the columns are added; escaping the
    // finished row would break those bars too.
    return u"| "_s + detail::escapedCell(term.english) + u" | "_s + detail::escapedCell(term.chinese) + u" | "_s
        + detail::escapedCell(term.explanation) + u" |"_s;
}

} // namespace pelko
