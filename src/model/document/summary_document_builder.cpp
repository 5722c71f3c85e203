// The first summary document of a recording, made from its AI summary. The language model cites transcript lines
// in its texts ("#12", "（#3、#4）", "来源：第 4 段") and starts items with list markers; the document shows clean
// text, and a citation survives only as a time reference run that carries the line's position.
#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "model/clock_text.h"
#include "model/document/summary_document.h"
#include "model/icu_regex.h"
#include "model/meeting_summary.h"
#include "model/summary_style.h"
#include "model/transcript_segment.h"

#include <array>

using namespace Qt::StringLiterals;

namespace pelko {

namespace summary_document_builder_detail {

using Kind = DocBlock::Kind;

// Applied in this order. The source words must be followed by a colon to make a source note; a bare citation
// glued to a word (C#3, 要点#3, #12abc) is part of the text.
//
// The white space before a note or a bracketed list goes with it. A match may start only where a run of white
// space starts or the last match ended, "(?:\G|(?<!\s))": tried from every blank of a run, "\s*" scanned to the
// run's end from each of them (quadratic: a reply padded with 16,000 spaces took 17 s). No match starts inside a
// run anyway: from there it would reach the same end of the run as from its start. Every later run of white space is
// possessive, "\s*+": each is followed by something that is no white space, so giving blanks back could never make
// a match, it could only try every split of two runs side by side ("segment\s*" then "\s*").
const std::array<IcuRegex, 3> &citationPatterns()
{
    static const std::array<IcuRegex, 3> patterns{
        IcuRegex(uR"((?:\G|(?<!\s))\s*+(?:[（(\[]\s*+)?(源|来源|出处|原文|Sources?|Ref)\s*+[:：]\s*+(#|第|片段|段落|segment\s*+)?\s*+\d+)"
                 uR"((\s*+段)?(\s*+[,，、和&-]\s*+(#|第|片段)?\s*+\d+(\s*+段)?)*\s*+[）)\]]?)",
                 IcuRegex::CaseInsensitive),
        IcuRegex(uR"((?:\G|(?<!\s))\s*+[（(]\s*+#\d+(\s*+[,，、]\s*+#\d+)*\s*+[）)])", IcuRegex::CaseInsensitive),
        IcuRegex(uR"((?<![\w#])#\d+(\s*+[,，、]\s*+#\d+)*(?![\w]))", IcuRegex::CaseInsensitive),
    };
    return patterns;
}

DocRun plainRun(const QString &text)
{
    DocRun run;
    run.text = text;
    return run;
}

DocBlock makeBlock(Kind kind, std::vector<DocRun> runs)
{
    DocBlock block;
    block.kind = kind;
    block.runs = std::move(runs);
    return block;
}

DocBlock singleRunBlock(Kind kind, const QString &text)
{
    return makeBlock(kind, {plainRun(text)});
}

std::optional<qint64> firstSource(const QList<qint64> &sources)
{
    return sources.isEmpty() ? std::nullopt : std::optional<qint64>(sources.first());
}

} // namespace

QString SummaryDocument::stripCitations(const QString &text)
{
    QString result = text;
    for (const IcuRegex &pattern : summary_document_builder_detail::citationPatterns())
        result = pattern.removingMatches(result);
    // QString::trimmed removes exactly tab, U+000A to U+000D, U+0085 and the Unicode separators.
    return result.trimmed();
}

QString SummaryDocument::cleanItemText(const QString &text)
{
    QString result = stripCitations(text);
    for (const QStringView marker : {u"- ", u"• ", u"* ", u"· "}) {
        if (result.startsWith(marker))
            result = stripCitations(result.sliced(marker.size()));
    }
    return result;
}

std::optional<DocRun> SummaryDocument::timeReference(std::optional<qint64> segment,
                                                     const QList<TranscriptSegment> &transcript)
{
    if (!segment || *segment < 0 || *segment >= transcript.size())
        return std::nullopt;
    const TranscriptSegment &line = transcript.at(qsizetype(*segment));
    DocRun run;
    if (line.start) {
        run.text = model::clockText(*line.start);
    } else if (line.page) {
        run.text = u"p."_s + QString::number(*line.page);
    } else {
        const QString number = QString::number(*segment + 1);
        run.text = bilingualText(u"第 "_s + number + u" 段"_s, LocalizedText(u"¶%@"_s, {number}));
    }
    run.segment = segment;
    return run;
}

std::vector<DocRun> SummaryDocument::itemRuns(const QString &text, std::optional<qint64> segment,
                                              const QList<TranscriptSegment> &transcript)
{
    std::vector<DocRun> runs{summary_document_builder_detail::plainRun(cleanItemText(text))};
    if (std::optional<DocRun> reference = timeReference(segment, transcript)) {
        runs.push_back(summary_document_builder_detail::plainRun(u"  "_s));
        runs.push_back(std::move(*reference));
    }
    return runs;
}

std::vector<DocBlock> SummaryDocument::paragraphBlocks(const QString &text, DocBlock::Kind kind)
{
    std::vector<DocBlock> blocks;
    for (const QString &piece : stripCitations(text).split(u'\n')) {
        const QString cleaned = stripCitations(piece);
        if (!cleaned.isEmpty())
            blocks.push_back(summary_document_builder_detail::singleRunBlock(kind, cleaned));
    }
    return blocks;
}

SummaryDocument SummaryDocument::fromSummary(const MeetingSummary &summary,
                                             const QList<TranscriptSegment> &transcript, SummaryStyle style)
{
    std::vector<DocBlock> blocks;
    const auto append = [&blocks](std::vector<DocBlock> more) {
        std::move(more.begin(), more.end(), std::back_inserter(blocks));
    };

    if (!stripCitations(summary.overview).isEmpty()) {
        blocks.push_back(summary_document_builder_detail::singleRunBlock(summary_document_builder_detail::Kind::h2, appLocalized(u"概览")));
        append(paragraphBlocks(summary.overview, summary_document_builder_detail::Kind::text));
    }

    // A section whose title is nothing but citations is left out with all its points.
    QList<std::pair<QString, const TopicSection *>> sections;
    for (const TopicSection &section : summary.sections) {
        const QString title = stripCitations(section.title);
        if (!title.isEmpty())
            sections.append({title, &section});
    }
    if (!sections.isEmpty())
        blocks.push_back(summary_document_builder_detail::singleRunBlock(summary_document_builder_detail::Kind::h2, appLocalized(u"主要内容")));
    for (const auto &[title, section] : sections) {
        blocks.push_back(summary_document_builder_detail::singleRunBlock(summary_document_builder_detail::Kind::h3, title));
        for (const KeyPoint &point : section->keyPoints) {
            if (!stripCitations(point.text).isEmpty())
                blocks.push_back(summary_document_builder_detail::makeBlock(summary_document_builder_detail::Kind::bullet, itemRuns(point.text, point.source, transcript)));
        }
        for (const QString &point : section->allPoints())
            blocks.push_back(summary_document_builder_detail::makeBlock(summary_document_builder_detail::Kind::bullet, {summary_document_builder_detail::plainRun(cleanItemText(point))}));
    }

    if (!stripCitations(summary.conclusion).isEmpty()) {
        blocks.push_back(summary_document_builder_detail::singleRunBlock(summary_document_builder_detail::Kind::h2, appLocalized(u"核心结论")));
        append(paragraphBlocks(summary.conclusion, summary_document_builder_detail::Kind::text));
    }

    if (style == SummaryStyle::minutes || !summary.decisions.isEmpty() || !summary.actionItems.isEmpty()) {
        blocks.push_back(summary_document_builder_detail::singleRunBlock(summary_document_builder_detail::Kind::h2, appLocalized(u"决策与行动事项")));
        for (const SourcedItem &decision : summary.decisions) {
            if (!stripCitations(decision.text).isEmpty())
                blocks.push_back(
                    summary_document_builder_detail::makeBlock(summary_document_builder_detail::Kind::bullet, itemRuns(decision.text, summary_document_builder_detail::firstSource(decision.sources), transcript)));
        }
        if (summary.decisions.isEmpty() && summary.actionItems.isEmpty())
            blocks.push_back(summary_document_builder_detail::singleRunBlock(summary_document_builder_detail::Kind::text, appLocalized(u"原文中没有明确的决策或行动事项。")));
        for (const ActionItem &item : summary.actionItems) {
            const QString task = stripCitations(item.task);
            if (task.isEmpty())
                continue;
            QStringList labels;
            if (const QString owner = stripCitations(item.owner.value_or(QString())); !owner.isEmpty())
                labels.append(appLocalized(CatalogueKey(u"负责人：%@"_s, {owner})));
            if (const QString deadline = stripCitations(item.deadline.value_or(QString())); !deadline.isEmpty())
                labels.append(appLocalized(CatalogueKey(u"截止：%@"_s, {deadline})));
            // The brackets and the comma are those of the labels' language: full-width only around Chinese.
            QString text = task;
            if (!labels.isEmpty() && AppLanguage::current() == AppLanguage::zhHans)
                text += u'（' + labels.join(u'，') + u'）';
            else if (!labels.isEmpty())
                text += u" ("_s + labels.join(u", "_s) + u')';
            blocks.push_back(summary_document_builder_detail::makeBlock(summary_document_builder_detail::Kind::todo, itemRuns(text, summary_document_builder_detail::firstSource(item.sources), transcript)));
        }
    }

    if (!summary.timeline.isEmpty()) {
        blocks.push_back(summary_document_builder_detail::singleRunBlock(summary_document_builder_detail::Kind::h2, appLocalized(u"时间节点")));
        for (const TimelineEntry &entry : summary.timeline) {
            // The model's start line as it wrote it, not looked up: readers check it against the transcript
            // (DocRun::transcriptPosition).
            DocRun time = summary_document_builder_detail::plainRun(entry.rangeLabel());
            time.segment = entry.startSegment;
            blocks.push_back(summary_document_builder_detail::makeBlock(summary_document_builder_detail::Kind::bullet, {time, summary_document_builder_detail::plainRun(u"  "_s + stripCitations(entry.title))}));
        }
    }

    if (blocks.empty())
        blocks.push_back(summary_document_builder_detail::singleRunBlock(summary_document_builder_detail::Kind::text, QString()));
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i].origin = qint64(i);
    return SummaryDocument{.version = 1, .blocks = std::move(blocks), .feedback = {}};
}

} // namespace pelko
