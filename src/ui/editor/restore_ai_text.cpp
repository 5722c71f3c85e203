/*
 * Restores selected paragraphs in two passes. plan() reads the view without changing it and
 * collects the paragraphs to replace with their positions; apply() then writes them. The positions
 * refer to the unedited text, so nothing may edit the document between the passes. restore() joins
 * the two and picks its message from the plan's changes and its count of own paragraphs.
 */
#include "ui/editor/restore_ai_text.h"

#include "core/bilingual_text.h"
#include "core/grapheme_text.h"
#include "core/snackbar_center.h"
#include "core/space_trim.h"
#include "model/document/doc_markup.h"
#include "model/document/summary_document.h"
#include "ui/editor/doc_style.h"
#include "ui/editor/doc_text_document.h"
#include "ui/editor/doc_text_view.h"
#include "ui/editor/editor_key.h"

#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {
namespace restore_ai_text_detail {

constexpr double kToastSeconds = 6;

// The editor keeps a paragraph's inner line breaks as line separators; a block's runs keep them as "\n".
QString paragraphText(const QTextBlock &block)
{
    QString text = block.text();
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

// Copies stretch by stretch, so attributes stay with their characters. A stretch's start counts
// from the beginning of the whole text.
AttributedText slice(const AttributedText &text, qsizetype start, qsizetype length)
{
    AttributedText part;
    for (const AttributedText::Stretch &stretch : text.stretches(start, length))
        part.append(text.string().mid(stretch.start, stretch.length), stretch.attributes);
    return part;
}

// The paragraph as it reads back into a block equals the AI block in everything the restore would write.
bool isUnchanged(const AttributedText &content, const DocBlock &aiBlock)
{
    const SummaryDocument present = DocMarkup::shared().blocks(content);
    if (present.blocks.empty())
        return false;
    // The origin is not compared, so a paragraph found by its text counts as unchanged even with
    // another origin or none.
    const DocBlock &block = present.blocks.front();
    return block.kind == aiBlock.kind && block.checked == aiBlock.checked && block.level == aiBlock.level
        && block.runs == aiBlock.runs;
}

void showToast(const QString &message, std::function<void()> undo)
{
    SnackbarCenter::shared().show(message, std::move(undo), kToastSeconds);
}

} // namespace restore_ai_text_detail

RestoreAIText::TextRange RestoreAIText::clampedParagraphRange(const DocTextView &view, TextRange range)
{
    const qsizetype length = view.textLength();
    if (length == 0)
        return {0, 0};
    // The upper bound length - 1 relies on the empty text having returned above. With 10
    // characters, a range at 25 of length 5 becomes location 9 and span 1.
    const qsizetype location = std::clamp<qsizetype>(range.location, 0, length - 1);
    const qsizetype span = std::clamp<qsizetype>(range.length, 0, length - location);
    const TextRange first = view.paragraphRange(location);
    // Looks up the last character inside the range, not the position after it. Over "ab", a break
    // and "cd", a selection at 0 of length 3 ends on the break at 2, so the second paragraph stays
    // out.
    const TextRange last = view.paragraphRange(span > 0 ? location + span - 1 : location);
    return {first.location, last.location + last.length - first.location};
}

bool RestoreAIText::isSimilar(const DocBlock &aiBlock, DocBlockKind kind, const QString &text)
{
    namespace detail = restore_ai_text_detail;
    const QString ai = trimmedOfSpaces(aiBlock.plainText());
    const QString own = trimmedOfSpaces(text);
    // First chance, whatever the kind: the AI text's first six graphemes occur somewhere in the
    // paragraph. "Budget approved" still matches "New: Budget approved today".
    const QString head = graphemePrefix(ai, 6);
    if (!head.isEmpty() && own.contains(head))
        return true;
    // Second chance, for a reworded paragraph: the kinds must agree and the first two graphemes
    // match, as in "Budget" and "Bulk". If either text is empty, the kind alone decides.
    return aiBlock.kind == kind && (ai.isEmpty() || own.isEmpty() || graphemePrefix(ai, 2) == graphemePrefix(own, 2));
}

std::optional<size_t> RestoreAIText::textMatch(const std::vector<DocBlock> &aiBlocks, const QString &text)
{
    namespace detail = restore_ai_text_detail;
    const QString own = trimmedOfSpaces(text);
    // Drops a whole grapheme, which may be several UTF-16 units. "* Next steps" becomes "Next
    // steps" after the second trim and finds the AI block with that text.
    const QString withoutFirst = trimmedOfSpaces(own.mid(graphemePrefix(own, 1).size()));
    for (size_t index = 0; index < aiBlocks.size(); ++index) {
        const QString ai = trimmedOfSpaces(aiBlocks[index].plainText());
        // Blank AI blocks are passed over; otherwise a blank paragraph, or one of a single
        // character, would match them.
        if (!ai.isEmpty() && (ai == own || ai == withoutFirst))
            return index;
    }
    return std::nullopt;
}

RestoreAIText::Plan RestoreAIText::plan(const DocTextView &view, TextRange selection,
                                        const std::vector<DocBlock> &aiBlocks)
{
    namespace detail = restore_ai_text_detail;
    Plan result;
    const TextRange range = clampedParagraphRange(view, selection);
    const qsizetype end = range.location + range.length;
    const AttributedText whole = DocTextDocument::attributedText(view.document());
    qsizetype location = range.location;
    while (location < end) {
        const TextRange paragraph = view.paragraphRange(location);
        // A paragraph of length 0 would not advance location, and the loop would not end.
        if (paragraph.length == 0)
            break;
        const QTextBlock block = view.document()->findBlock(int(paragraph.location));
        const TextRange content = view.withoutTrailingBreak(paragraph);
        const BlockInfo info = DocStyle::blockInfo(block).value_or(BlockInfo());
        const QString text = detail::paragraphText(block);

        std::optional<size_t> match;
        // The origin is an index into aiBlocks, so its range is tested before isSimilar() uses it.
        // The likeness test keeps a paragraph that still carries an origin, but now says something
        // else, from being matched by that origin.
        if (info.origin && *info.origin >= 0 && *info.origin < qint64(aiBlocks.size())
            && isSimilar(aiBlocks[size_t(*info.origin)], info.kind, text))
            match = size_t(*info.origin);
        if (!match)
            match = textMatch(aiBlocks, text);

        // Three outcomes: no match counts as the user's own, a match that differs becomes a
        // change, and a match that is equal is recorded nowhere.
        if (!match)
            ++result.ownCount;
        else if (!detail::isUnchanged(detail::slice(whole, content.location, content.length), aiBlocks[*match]))
            result.changes.push_back({content, aiBlocks[*match]});
        location = paragraph.location + paragraph.length;
    }
    return result;
}

void RestoreAIText::restore(DocTextView &view, TextRange selection, const std::optional<SummaryDocument> &aiDocument,
                            const std::function<void()> &hideToolbar)
{
    namespace detail = restore_ai_text_detail;
    if (view.textLength() == 0)
        return;
    if (!aiDocument || aiDocument->blocks.empty()) {
        detail::showToast(appLocalized(u"这条录音还没有 AI 生成的总结可以恢复"_s), {});
        return;
    }
    const Plan planned = plan(view, selection, aiDocument->blocks);
    if (planned.changes.empty()) {
        detail::showToast(appLocalized(planned.ownCount >= 1 ? u"选中的是你自己加的内容，没有 AI 原文可以恢复"_s
                                                             : u"选中的内容和 AI 原文一样，不用恢复"_s),
                          {});
        return;
    }
    if (hideToolbar)
        hideToolbar();
    apply(view, planned.changes);
    const QString n = QString::number(planned.changes.size());
    // One paragraph is named in the singular, in each part of the message.
    const bool one = planned.changes.size() == 1;
    QString message;
    if (planned.ownCount == 0)
        message = one ? appLocalized(u"已把 1 段恢复成 AI 原文"_s) : appLocalized(CatalogueKey(u"已把 %lld 段恢复成 AI 原文"_s, {n}));
    else if (planned.ownCount == 1)
        message = one ? appLocalized(u"已恢复 1 段（1 段是你加的，没变）"_s)
                      : appLocalized(CatalogueKey(u"已恢复 %lld 段（1 段是你加的，没变）"_s, {n}));
    else
        message = one ? appLocalized(CatalogueKey(u"已恢复 1 段（%lld 段是你加的，没变）"_s, {QString::number(planned.ownCount)}))
                      : appLocalized(CatalogueKey(u"已恢复 %lld 段（%lld 段是你加的，没变）"_s,
                                                  {n, QString::number(planned.ownCount)}));
    // The toast can outlive the editor. QPointer turns null when the view is destroyed, and undo
    // then does nothing.
    detail::showToast(message, [target = QPointer<DocTextView>(&view)] {
        if (target)
            target->undoStep();
    });
}

void RestoreAIText::apply(DocTextView &view, const std::vector<Change> &changes)
{
    QTextDocument *document = view.document();
    // One edit block around every replacement: the whole restore is one step of the undo history. The document
    // reports the changes only when the block closes, so the view hears of them once, after it.
    QTextCursor group(document);
    group.beginEditBlock();
    // Back to front, because a replacement of another length shifts the text after it. Changing
    // the paragraph at 50 leaves the range of one at 10 valid; in the other order the range at 50
    // would be off.
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
        QTextDocument replacement;
        DocTextDocument::setAttributedText(&replacement, DocMarkup::shared().attributedString({change->block}));
        DocStyle::apply(&replacement, 0, replacement.characterCount() - 1, false);
        const TextRange content = change->content;
        if (!view.shouldChangeText(content, replacement.toPlainText()))
            continue;
        QTextCursor edit(document);
        edit.setPosition(int(content.location));
        edit.setPosition(int(content.location + content.length), QTextCursor::KeepAnchor);
        edit.insertFragment(QTextDocumentFragment(&replacement));
        // Text before content.location is untouched at this point, so the same position finds the
        // block after the insert.
        const QTextBlock block = document->findBlock(int(content.location));
        BlockInfo info;
        info.kind = change->block.kind;
        info.checked = change->block.checked;
        info.level = change->block.level;
        info.origin = change->block.origin;
        QTextBlockFormat format = block.blockFormat();
        format.setProperty(blockProperty, info.signature());
        // Moving without KeepAnchor clears the selection, which limits setBlockFormat() to this
        // block.
        edit.setPosition(block.position());
        edit.setBlockFormat(format);
        DocStyle::apply(document, block.position(), block.length() - 1, false);
    }
    group.endEditBlock();
    view.didChangeText();
    view.nameUndoStep(u"恢复成 AI 原文"_s);
    view.viewport()->update();
}

} // namespace pelko
