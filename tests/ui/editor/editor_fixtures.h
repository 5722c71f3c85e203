/*
 * Builds SummaryDocument values in memory for the editor tests, from single blocks up to whole
 * documents. block() fills in a DocBlock, paragraph() narrows it to one unformatted run, and
 * documentOf() wraps the finished list; the two ready-made documents are put together from these.
 * Everything is returned by value and nothing is shared, so a test may change or cut down its
 * document freely.
 */
#pragma once
// Small documents for the editor's tests: blocks made in one line, and the fixture with every block kind.
#include "model/document/chained_notes.h"
#include "model/document/summary_document.h"

#include <QString>
#include <initializer_list>

namespace pelko::editor_test {

// The runs go in as given, neither merged nor checked, so a test decides exactly where one run
// ends and the next begins.
inline DocBlock block(DocBlock::Kind kind, std::initializer_list<DocRun> runs, qint64 level = 0,
                      std::optional<DocBlock::Kind> style = {}, bool checked = false)
{
    DocBlock result;
    result.kind = kind;
    result.runs = runs;
    result.level = level;
    result.style = style;
    result.checked = checked;
    return result;
}

// For blocks whose text has one format; style and checked can be set through block() alone.
inline DocBlock paragraph(DocBlock::Kind kind, const QString &text, qint64 level = 0)
{
    return block(kind, {DocRun{.text = text}}, level);
}

inline SummaryDocument documentOf(std::vector<DocBlock> blocks)
{
    SummaryDocument document;
    document.blocks = std::move(blocks);
    return document;
}

// Every block kind, inline formats, a citation and a link, in English or Chinese.
inline SummaryDocument everyKindDocument(bool chinese)
{
    // Picks the wording alone: the blocks, levels and formats come out the same for both
    // languages.
    const auto t = [chinese](const char *en, const char *zh) { return QString::fromUtf8(chinese ? zh : en); };
    std::vector<DocBlock> blocks;
    // The drag test's pictures keep the first eight blocks and address them by number, so
    // inserting a block up here changes what they show.
    blocks.push_back(paragraph(DocBlock::Kind::header, t("Weekly sync · header", "周会 · 页眉")));
    blocks.push_back(paragraph(DocBlock::Kind::h1, t("Project review", "项目复盘")));
    // Each format sits in its own run with plain separators between; the last run is the citation,
    // a time as text plus the segment it points to.
    blocks.push_back(block(DocBlock::Kind::text,
                           {DocRun{.text = t("Body text with ", "正文里有")}, DocRun{.text = t("bold", "加粗"), .bold = true},
                            DocRun{.text = QStringLiteral(", ")}, DocRun{.text = t("italic", "斜体"), .italic = true},
                            DocRun{.text = QStringLiteral(", ")}, DocRun{.text = t("struck", "删除线"), .strike = true},
                            DocRun{.text = QStringLiteral(", ")}, DocRun{.text = QStringLiteral("inline_code()"), .code = true},
                            DocRun{.text = t(" and a ", "和一个"), .bold = false},
                            DocRun{.text = t("link", "链接"), .link = QStringLiteral("https://example.com")},
                            DocRun{.text = QStringLiteral("  ")}, DocRun{.text = QStringLiteral("12:04"), .segment = 12}}));
    blocks.push_back(paragraph(DocBlock::Kind::h2, t("Decisions", "决定")));
    blocks.push_back(paragraph(DocBlock::Kind::bullet, t("First point", "第一点")));
    blocks.push_back(paragraph(DocBlock::Kind::bullet, t("A nested point", "嵌套的一点"), 1));
    blocks.push_back(paragraph(DocBlock::Kind::bullet, t("Deeper still", "更深一层"), 2));
    // Still a bullet by kind; the h2 is passed as style.
    blocks.push_back(block(DocBlock::Kind::bullet, {DocRun{.text = t("A bullet set as h2", "二级标题样式的项目")}}, 0,
                           DocBlock::Kind::h2));
    blocks.push_back(paragraph(DocBlock::Kind::numbered, t("Step one", "第一步")));
    blocks.push_back(paragraph(DocBlock::Kind::numbered, t("Step two", "第二步")));
    blocks.push_back(paragraph(DocBlock::Kind::numbered, t("Step three", "第三步")));
    blocks.push_back(block(DocBlock::Kind::todo, {DocRun{.text = t("Send the minutes", "发送会议纪要")}}, 0, {}, true));
    blocks.push_back(paragraph(DocBlock::Kind::todo, t("Book the room", "预订会议室")));
    blocks.push_back(paragraph(DocBlock::Kind::h3, t("Notes", "备注")));
    blocks.push_back(paragraph(DocBlock::Kind::quote, t("A quoted remark", "一句引用")));
    blocks.push_back(paragraph(DocBlock::Kind::quote, t("that goes on", "接着说")));
    blocks.push_back(paragraph(DocBlock::Kind::code, QStringLiteral("let x = 1")));
    blocks.push_back(paragraph(DocBlock::Kind::code, QStringLiteral("print(x)")));
    blocks.push_back(paragraph(DocBlock::Kind::h4, t("Heading four", "四级标题")));
    blocks.push_back(paragraph(DocBlock::Kind::h5, t("Heading five", "五级标题")));
    blocks.push_back(paragraph(DocBlock::Kind::h6, t("A caption", "说明文字")));
    blocks.push_back(paragraph(DocBlock::Kind::text, t("Indented body", "缩进的正文"), 1));
    blocks.push_back(paragraph(DocBlock::Kind::footer, t("Footer", "页脚")));
    return documentOf(std::move(blocks));
}

// Chained notes: chapter 0's title, a paragraph, chapter 1's title, a paragraph.
inline SummaryDocument chainedDocument()
{
    // Chapters count from 0 while their titles say one and two; the headings are blocks 0 and 2.
    return documentOf({ChainedNotes::headingBlock(0, QStringLiteral("Chapter one")), paragraph(DocBlock::Kind::text, QStringLiteral("alpha")),
                       ChainedNotes::headingBlock(1, QStringLiteral("Chapter two")), paragraph(DocBlock::Kind::text, QStringLiteral("beta"))});
}

} // namespace pelko::editor_test
