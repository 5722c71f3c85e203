// Moving whole paragraphs inside the view: the handle drag's drop, as one undo step that never loses text.
#include "core/bilingual_text.h"
#include "core/snackbar_center.h"
#include "ui/editor/doc_style.h"
#include "ui/editor/doc_text_view.h"
#include "ui/editor/doc_text_view_host.h"

#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

using namespace Qt::StringLiterals;

namespace pelko {

namespace doc_block_move_detail {

constexpr double kToastSeconds = 6;

// A catalogue key, not display text: undoActionName() translates it each time it is asked.
QString moveStepKey()
{
    return u"移动段落"_s;
}

// The character format of the character before `position` (the block's own at a block start).
QTextCharFormat formatBefore(QTextDocument *document, qsizetype position)
{
    QTextCursor cursor(document);
    cursor.setPosition(int(position));
    return cursor.charFormat();
}

} // namespace doc_block_move_detail

// Cuts the range to the text and then drops at most one line break from its end. In "ab\ncd" the
// range at 0 of length 3 becomes length 2, and one at 3 of length 9 becomes length 2.
TextRange DocTextView::withoutTrailingBreak(TextRange range) const
{
    const QString text = plainString();
    range.location = std::clamp<qsizetype>(range.location, 0, text.size());
    range.length = std::clamp<qsizetype>(range.length, 0, text.size() - range.location);
    if (range.length > 0 && text.at(range.location + range.length - 1) == u'\n')
        --range.length;
    return range;
}

bool DocTextView::selectionMeets(TextRange range) const
{
    const QTextCursor selection = textCursor();
    const qsizetype start = selection.selectionStart();
    const qsizetype end = selection.selectionEnd();
    // An empty selection never meets a range. The test for equal starts is there for an empty
    // range, such as an empty paragraph, which the overlap test alone would miss when the
    // selection begins at it.
    return start < end && (start == range.location || (start < range.location + range.length && end > range.location));
}

void DocTextView::selectBlocks(TextRange range)
{
    range = withoutTrailingBreak(range);
    QTextCursor selection(document());
    selection.setPosition(int(range.location));
    selection.setPosition(int(range.location + range.length), QTextCursor::KeepAnchor);
    setTextCursor(selection);
    setFocus(Qt::OtherFocusReason);
    if (m_host)
        m_host->selectionChanged(*this);
}

// Moves the paragraphs touched by `range` to the drop point and selects them there; false means
// the text is as before. In "aa\nbb\ncc", dropping the first paragraph below the last gives source
// 0 to 3 and target 8. The removal shifts the target to 5, and inserting "\naa" there makes
// "bb\ncc\naa".
bool DocTextView::moveBlocks(TextRange range, QPointF point)
{
    namespace detail = doc_block_move_detail;
    const qsizetype length = textLength();
    if (length == 0)
        return false;
    const TextRange source = wholeParagraphs(range);
    if (source.length <= 0)
        return false;
    const qsizetype sourceEnd = source.location + source.length;

    // Outside the text the blocks go to its start (above it) or its end.
    qsizetype target = dropTargetUnder(point).value_or(point.y() < containerOrigin().y() ? 0 : length);
    // Dropped on itself or at its own edges, the block would land where it already is.
    if (target >= source.location && target <= sourceEnd)
        return false;

    const QString text = plainString();
    // The last paragraph has no break of its own, so the one before it is removed instead;
    // otherwise an empty paragraph would stay behind. Taking "cc" from "aa\nbb\ncc" removes 3
    // characters from position 5.
    const bool endsWithBreak = text.at(sourceEnd - 1) == u'\n';
    TextRange removal = source;
    if (!endsWithBreak && source.location > 0)
        removal = {source.location - 1, source.length + 1};
    // The moved paragraphs without their last line break; each keeps its own paragraph format.
    const TextRange body{source.location, endsWithBreak ? source.length - 1 : source.length};
    // One format per moved paragraph, in order. The source is not empty here, so the list has at
    // least one entry, which first() and last() below rely on.
    QList<QTextBlockFormat> formats;
    for (QTextBlock block = document()->findBlock(int(source.location));
         block.isValid() && block.position() < sourceEnd; block = block.next())
        formats.append(block.blockFormat());
    QTextCursor pick(document());
    pick.setPosition(int(body.location));
    pick.setPosition(int(body.location + body.length), QTextCursor::KeepAnchor);
    const QTextDocumentFragment moved = pick.selection();
    // Read before the removal, while the character is still in its place.
    const QTextCharFormat lastCharacter = detail::formatBefore(document(), body.location + body.length);
    const QString bodyText = text.mid(body.location, body.length);

    // Both sides of the move are asked before anything is removed: the place the text goes has the same
    // neighbours before and after the removal, so a lock that refuses the insertion refuses it now.
    if (!shouldChangeText(removal, QString()) || !shouldChangeText({target, 0}, bodyText + u'\n'))
        return false;

    // The edit block joins the removal and the insertion into one undo step, so a single undo
    // restores both.
    QTextCursor group(document());
    group.beginEditBlock();
    performEdit(removal, QString(), [&] {
        QTextCursor cut(document());
        cut.setPosition(int(removal.location));
        cut.setPosition(int(removal.location + removal.length), QTextCursor::KeepAnchor);
        cut.removeSelectedText();
    });
    // The target was measured in the old text; behind the removed part everything has moved up by
    // its length.
    if (removal.location < target)
        target -= removal.length;
    const qsizetype insertAt = std::min(target, textLength());
    const QString remaining = plainString();
    // At the end of a text without a final break, the new paragraph needs its break in front.
    // Anywhere else the break follows it and pushes the next paragraph down.
    const bool leadingBreak = insertAt == remaining.size() && !remaining.endsWith(u'\n');
    const QString insertion = leadingBreak ? QString(u'\n' + bodyText) : QString(bodyText + u'\n');
    const bool inserted = performEdit({insertAt, 0}, insertion, [&] {
        QTextCursor at(document());
        at.setPosition(int(insertAt));
        // The paragraph that is pushed down would otherwise come out with a format of the moved
        // ones, so its own is kept and put back after the loop.
        const QTextBlockFormat hostFormat = at.block().blockFormat();
        if (leadingBreak)
            at.insertBlock(formats.first(), detail::formatBefore(document(), insertAt));
        // This is a text position, not a block number, which is what findBlock() takes.
        const int firstBlock = at.position();
        at.insertFragment(moved);
        if (!leadingBreak)
            at.insertBlock(formats.last(), lastCharacter);
        // A fragment takes the paragraph format of the place it lands in; give each paragraph its own back.
        QTextBlock block = document()->findBlock(firstBlock);
        for (const QTextBlockFormat &format : formats) {
            if (!block.isValid())
                break;
            QTextCursor(block).setBlockFormat(format);
            block = block.next();
        }
        // After the loop `block` is the paragraph behind the moved ones. With a leading break
        // there is none, as the moved ones are last.
        if (!leadingBreak && block.isValid())
            QTextCursor(block).setBlockFormat(hostFormat);
        DocStyle::apply(document(), insertAt, insertion.size(), false);
    });
    // The group has to be closed before the check below, because undo() can take back the removal
    // only as a finished step.
    group.endEditBlock();
    if (!inserted) {
        // Refused after all: take the removal back rather than lose the paragraphs.
        document()->undo();
        m_undoName.reset();
        return false;
    }
    // Named after the group has closed, so the stored step count includes this move.
    nameUndoStep(detail::moveStepKey());
    // A leading break belongs to the insertion but not to the paragraphs, so the selection starts
    // behind it.
    selectBlocks({insertAt + (leadingBreak ? 1 : 0), body.length});
    return true;
}

bool DocTextView::moveBlocksAnnounced(TextRange range, QPointF point)
{
    if (!moveBlocks(range, point))
        return false;
    SnackbarCenter::shared().show(
        appLocalized(u"已移动段落"_s),
        [view = QPointer<DocTextView>(this)] {
            // The message can outlive the view; its action then does nothing.
            if (view)
                view->undoBlockMove();
        },
        doc_block_move_detail::kToastSeconds);
    return true;
}

// Written as location and length, for instance "12,30", and read back by parseBlockDragText().
QString DocTextView::blockDragText(TextRange range)
{
    return QString::number(range.location) + u',' + QString::number(range.length);
}

std::optional<TextRange> DocTextView::parseBlockDragText(const QString &text)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 2)
        return std::nullopt;
    bool locationOk = false;
    bool lengthOk = false;
    const qlonglong location = parts[0].toLongLong(&locationOk);
    const qlonglong length = parts[1].toLongLong(&lengthOk);
    // toLongLong() would also take a sign or surrounding spaces, so "-3,5" and " 3,5" are turned
    // down here. Numbers too large for the type already fail the conversion. Whether the range
    // fits the text is not checked here.
    const auto digitsOnly = [](const QString &part) {
        return !part.isEmpty() && std::ranges::all_of(part, [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    if (!locationOk || !lengthOk || !digitsOnly(parts[0]) || !digitsOnly(parts[1]))
        return std::nullopt;
    return TextRange{location, length};
}

// The name is tied to the number of undo steps at this moment, so call it right after the step it
// names.
void DocTextView::nameUndoStep(const QString &catalogueKey)
{
    m_undoName = std::pair{document()->availableUndoSteps(), catalogueKey};
}

void DocTextView::undoBlockMove()
{
    undoStep();
}

QString DocTextView::undoActionName() const
{
    // A name set at 4 steps disappears when a fifth is added and shows again once that one is
    // undone.
    if (!m_undoName || m_undoName->first != document()->availableUndoSteps())
        return {};
    return appLocalized(m_undoName->second);
}

} // namespace pelko
