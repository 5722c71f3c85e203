// The text view's editing commands: block formats, inline formats and sizes, the list rules of Return, backward
// delete and Tab, the key equivalents, plain-text paste and the clipboard writer.
#include "ui/editor/doc_text_view.h"

#include "core/bilingual_text.h"
#include "core/snackbar_center.h"
#include "ui/editor/doc_text_document.h"
#include "ui/editor/doc_zoom.h"
#include "ui/editor/editor_key.h"
#include "ui/editor/rtf_writer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace pelko {
namespace doc_text_view_commands_detail {

// A piece of one fragment inside [start, end), with the block it lies in.
struct RunPiece {
    QTextBlock block;
    // Positions count from the start of the document, not of the block; `end` is exclusive.
    int start = 0;
    int end = 0;
    QTextCharFormat format;
};

// Walks the paragraphs from the one holding `start` and clips each fragment to the range: with
// fragments [0, 5) and [5, 12), the range [3, 9) gives [3, 5) and [5, 9). Paragraph breaks belong
// to no fragment, so an empty paragraph gives no piece. The pieces are copies taken before a
// caller writes, so setting formats, which can split or join fragments, does not disturb the walk.
std::vector<RunPiece> runPieces(const QTextDocument *document, int start, int end)
{
    std::vector<RunPiece> pieces;
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = std::max(fragment.position(), start);
            const int to = std::min(fragment.position() + fragment.length(), end);
            if (from < to)
                pieces.push_back({block, from, to, fragment.charFormat()});
        }
    }
    return pieces;
}

// Out of a list: the style becomes the kind again (text when there is none).
BlockInfo leavingList(BlockInfo info)
{
    // A list item styled as a heading becomes that heading. Spacing and origin are not touched, so
    // the paragraph keeps both.
    info.kind = info.style.value_or(DocBlockKind(DocBlockKind::text));
    info.style.reset();
    info.checked = false;
    info.level = 0;
    return info;
}

// Has no lower bound of its own: callers make sure that the level is at least 1, or it would turn
// negative.
BlockInfo outdented(BlockInfo info)
{
    info.level -= 1;
    return info;
}

// The paragraph's text without its line break is only spaces and tabs.
bool isBlank(const QTextBlock &block)
{
    // True for an empty paragraph as well, as all_of over nothing is true. Any other kind of
    // space, a no-break space for one, counts as text.
    const QString text = block.text();
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

// Writes a paragraph's block format as part of the edit `cursor` holds open; the styler derives the rest.
void writeBlockInfo(QTextCursor &cursor, const QTextBlock &block, const BlockInfo &info)
{
    // Starts from the block's present format because setBlockFormat replaces the whole format; a
    // fresh one would drop the block's other properties.
    QTextBlockFormat format = block.blockFormat();
    format.setProperty(blockProperty, info.signature());
    // Leaves the cursor at the block's start with nothing selected, so a caller that needs its
    // selection must set it again.
    cursor.setPosition(block.position());
    cursor.setBlockFormat(format);
}

// A run's explicit font size, when it holds a finite number.
std::optional<double> explicitSize(const QTextCharFormat &format)
{
    // A string is refused even when it reads as a number, since QVariant would convert it.
    // Infinity and NaN are refused too; the size arithmetic and its clamp could not work with
    // them.
    const QVariant value = format.property(sizeProperty);
    if (!value.isValid() || value.typeId() == QMetaType::QString || !value.canConvert<double>()
        || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

bool isRunFormatEmpty(const QTextCharFormat &format)
{
    return format.properties().isEmpty();
}

} // namespace doc_text_view_commands_detail

// With "ab" and a final break the length is 3: a caret at 3 has the separator at position 2 before
// it, so the answer is true. In "ab" without the break a caret at 2 follows a letter, so it is
// false. The length is tested for 0 first, which keeps the lookup at length - 1 inside the text.
bool DocTextView::isOnOpenLastLine() const
{
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection())
        return false;
    const qsizetype length = textLength();
    return length == 0
        || (cursor.position() == length && document()->characterAt(int(length - 1)) == QChar::ParagraphSeparator);
}

// Meant for the open last line: it looks at the typing format first and then at the end of the
// document, wherever the caret is. Callers here ask isOnOpenLastLine() first.
BlockInfo DocTextView::typingBlockInfo() const
{
    if (const std::optional<BlockInfo> typing = BlockInfo::parse(currentCharFormat().property(blockProperty)))
        return *typing;
    // The open last line is a block of its own here; the typing format installs its format there.
    if (const std::optional<BlockInfo> own = DocStyle::blockInfo(document()->lastBlock()))
        return *own;
    // The last block has no format of its own, so the line goes on with the paragraph before it.
    if (const std::optional<BlockInfo> before = DocStyle::blockInfo(document()->lastBlock().previous()))
        return *before;
    return BlockInfo();
}

void DocTextView::setTypingFor(const BlockInfo &info)
{
    // Read before the new format is installed, and merged last, so the user's bold, italic, strike
    // and size win over what `info` brings along.
    const QTextCharFormat runs = typingRunAttributes();
    QTextCharFormat attributes = DocStyle::typingAttributes(info).character;
    attributes.merge(runs);
    applyTypingAttributes(attributes);
}

// The shared path of the block commands: `rule` maps a paragraph's old info to its new one and is
// run once for each paragraph the selection touches, or once on the typing format when the caret
// is on the open last line. The rule must not change text, because the guard is told of a format
// change only.
void DocTextView::changeBlocks(const std::function<BlockInfo(const BlockInfo &)> &rule)
{
    if (isOnOpenLastLine()) {
        setTypingFor(rule(typingBlockInfo()));
        viewport()->update();
        return;
    }
    const qsizetype length = textLength();
    const QTextCursor selection = textCursor();
    // An empty text counts as the open last line and has returned above, so length - 1 is at least
    // 0. A caret at the end of a 10-character text gives start 9 and span 1, which still finds the
    // last paragraph.
    const qsizetype start = std::clamp<qsizetype>(selection.selectionStart(), 0, length - 1);
    const qsizetype span = std::clamp<qsizetype>(selection.selectionEnd() - start, 0, length - start);
    const TextRange first = paragraphRange(start);
    // Looks up the last selected character, not the selection's end. With "ab", a break and "cd",
    // the selection 0 to 3 ends where "cd" begins; character 2 is the break, so "cd" is left
    // alone.
    const TextRange last = paragraphRange(span > 0 ? start + span - 1 : start);
    const TextRange whole{first.location, last.location + last.length - first.location};
    BlockInfo lastInfo;
    const bool done = performEdit(whole, std::nullopt, [&] {
        QTextCursor edit(document());
        edit.beginEditBlock();
        // Ends with `lastInfo` holding the last covered paragraph's new info, which becomes the
        // typing format below.
        for (QTextBlock block = document()->findBlock(int(first.location));
             block.isValid() && block.position() <= last.location; block = block.next()) {
            lastInfo = rule(DocStyle::blockInfo(block).value_or(BlockInfo()));
            doc_text_view_commands_detail::writeBlockInfo(edit, block, lastInfo);
        }
        // Styled inside the open edit block, so that one undo takes back both the block formats
        // and the look derived from them.
        DocStyle::apply(document(), whole.location, whole.length, false);
        edit.endEditBlock();
    });
    if (!done)
        return;
    // The selection goes back first and the typing format follows: a QTextCursor carries its own
    // current character format, so the saved one would bring the old typing format back.
    setTextCursor(selection);
    setTypingFor(lastInfo);
    viewport()->update();
}

// The tick survives only from to-do to to-do, and the level only when the new kind is a list: a
// level 2 bullet made a to-do stays at level 2, made a heading it drops to 0. Spacing and origin
// are kept.
void DocTextView::turnInto(DocBlockKind kind)
{
    changeBlocks([kind](BlockInfo info) {
        info.checked = kind == DocBlockKind::todo && info.checked;
        info.level = kind.isList() ? info.level : 0;
        info.kind = kind;
        info.style.reset();
        return info;
    });
}

// A kind that can carry a style stays what it is and only changes its look, so a list item remains
// one; plain text is stored there as no style. Any other paragraph becomes the style's kind itself
// and loses its tick and level.
void DocTextView::setTextStyle(DocBlockKind style)
{
    changeBlocks([style](BlockInfo info) {
        if (info.kind.carriesStyle()) {
            info.style = style == DocBlockKind::text ? std::nullopt : std::optional(style);
            return info;
        }
        info.kind = style;
        info.checked = false;
        info.level = 0;
        info.style.reset();
        return info;
    });
}

void DocTextView::setListKind(std::optional<DocBlockKind> kind)
{
    changeBlocks([kind](const BlockInfo &info) { return info.withListKind(kind); });
}

void DocTextView::stepSpacing(int step)
{
    changeBlocks([step](BlockInfo info) {
        // Clamped for each paragraph by itself, so differences can vanish at the limits: spacings
        // 7 and 8 stepped by 1 both end at 8.
        info.spacing = std::clamp<qint64>(info.spacing + step, -2, 8);
        return info;
    });
}

// Formats one given paragraph, which need not be the caret's, and leaves the selection where it
// is. A refusal returns before the typing format is touched.
void DocTextView::applyBlockInfo(const BlockInfo &info, TextRange paragraph)
{
    // Settled before the edit. The location is held to the text's length so that a range past the
    // end still finds the last block.
    const bool caretHere = document()->findBlock(textCursor().selectionStart())
        == document()->findBlock(int(std::min<qsizetype>(paragraph.location, textLength())));
    // An empty range at the end of the text has no paragraph to write; only the typing format can
    // then hold the info.
    if (paragraph.length > 0 || paragraph.location < textLength()) {
        const bool done = performEdit(paragraph, std::nullopt, [&] {
            QTextCursor edit(document());
            edit.beginEditBlock();
            if (paragraph.length >= 1)
                doc_text_view_commands_detail::writeBlockInfo(edit, document()->findBlock(int(paragraph.location)), info);
            DocStyle::apply(document(), paragraph.location, paragraph.length, false);
            edit.endEditBlock();
        });
        if (!done)
            return;
    }
    // The typing format belongs to the caret's paragraph: installing it elsewhere would reformat an empty
    // paragraph the caret happens to stand in (a to-do box clicked far from the caret).
    if (caretHere)
        applyTypingAttributes(DocStyle::typingAttributes(info).character);
    viewport()->update();
}

// Without a selection the typing format decides. With one, every run must be bold: an explicit
// value counts first, and a run without one takes the default of its paragraph.
bool DocTextView::isBoldActive() const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return currentCharFormat().property(boldProperty).toBool();
    const bool notes = DocStyle::isNotesStorage(document());
    const auto pieces = doc_text_view_commands_detail::runPieces(document(), cursor.selectionStart(), cursor.selectionEnd());
    bool any = false;
    for (const auto &piece : pieces) {
        any = true;
        if (piece.format.hasProperty(boldProperty)) {
            if (!piece.format.property(boldProperty).toBool())
                return false;
            continue;
        }
        // Headings are bold by default outside notes, as the styler draws them (a styled list item included).
        const BlockInfo info = DocStyle::blockInfo(piece.block).value_or(BlockInfo());
        if (notes || !DocStyle::effectiveKind(info).isHeading())
            return false;
    }
    // Stays false when the selection holds no characters, for instance just a paragraph break.
    return any;
}

// Unlike bold, these keys have no default from the paragraph: a run without the key counts as off,
// and one such run makes the whole answer false.
bool DocTextView::isInlineActive(DocProperty key) const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return currentCharFormat().property(key).toBool();
    const auto pieces = doc_text_view_commands_detail::runPieces(document(), cursor.selectionStart(), cursor.selectionEnd());
    bool any = false;
    for (const auto &piece : pieces) {
        any = true;
        // Only a real bool counts; a number or string under the key is taken as off, although
        // QVariant could convert it.
        const QVariant value = piece.format.property(key);
        if (value.typeId() != QMetaType::Bool || !value.toBool())
            return false;
    }
    return any;
}

// A caret flips the key in the typing format, with no edit and no guard. A selection that is only
// partly formatted counts as off, so the first press formats all of it and the second clears it.
void DocTextView::toggleFormat(DocProperty key)
{
    const QTextCursor selection = textCursor();
    if (!selection.hasSelection()) {
        QTextCharFormat typing = currentCharFormat();
        if (typing.property(key).toBool())
            typing.clearProperty(key);
        else
            typing.setProperty(key, true);
        applyTypingAttributes(typing);
        return;
    }
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    // An explicit false is what turns off the default weight of headings; the other keys are simply removed.
    const bool on = key == boldProperty ? isBoldActive() : isInlineActive(key);
    const bool done = performEdit({start, end - start}, std::nullopt, [&] {
        QTextCursor edit(document());
        edit.beginEditBlock();
        // Merging sets this one key and keeps the other properties of each run, so one call covers
        // the whole selection. In a heading that is bold by default, `on` is true and the merge
        // writes an explicit false.
        if (key == boldProperty || !on) {
            QTextCharFormat change;
            change.setProperty(key, key == boldProperty ? !on : true);
            edit.setPosition(start);
            edit.setPosition(end, QTextCursor::KeepAnchor);
            edit.mergeCharFormat(change);
        } else {
            // A merge can add or replace a property but not take one away, so each run is given
            // its whole format again without the key.
            for (const auto &piece : doc_text_view_commands_detail::runPieces(document(), start, end)) {
                QTextCharFormat format = piece.format;
                format.clearProperty(key);
                edit.setPosition(piece.start);
                edit.setPosition(piece.end, QTextCursor::KeepAnchor);
                edit.setCharFormat(format);
            }
        }
        DocStyle::apply(document(), start, end - start, true);
        edit.endEditBlock();
    });
    if (done)
        setTextCursor(selection);
}

// Does nothing without a selection. Runs are stepped one by one, so mixed sizes keep their
// differences until one reaches a limit.
void DocTextView::stepFontSize(double step)
{
    const QTextCursor selection = textCursor();
    if (!selection.hasSelection())
        return;
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    const bool done = performEdit({start, end - start}, std::nullopt, [&] {
        // Every new size is worked out from the text as it was before any run is written.
        struct Resize {
            int start, end;
            QTextCharFormat format;
            // None means that the run falls back to its paragraph's size and the key is removed.
            std::optional<double> size;
        };
        std::vector<Resize> resizes;
        for (const auto &piece : doc_text_view_commands_detail::runPieces(document(), start, end)) {
            const double nominal = DocStyle::baseSize(DocStyle::blockInfo(piece.block).value_or(BlockInfo()));
            const double current = doc_text_view_commands_detail::explicitSize(piece.format).value_or(nominal);
            // Sizes stay within 10 and 40: 39.5 stepped by 1 gives 40.
            const double next = std::clamp(current + step, 10.0, 40.0);
            // A size that returns to the paragraph's own is not stored. With a nominal 16, one
            // step up stores 17 and the step back removes the key, so the run follows its
            // paragraph again if the kind changes later.
            resizes.push_back({piece.start, piece.end, piece.format, std::abs(next - nominal) < 0.1 ? std::nullopt : std::optional(next)});
        }
        QTextCursor edit(document());
        edit.beginEditBlock();
        for (const Resize &resize : resizes) {
            edit.setPosition(resize.start);
            edit.setPosition(resize.end, QTextCursor::KeepAnchor);
            QTextCharFormat format = resize.format;
            if (resize.size)
                format.setProperty(sizeProperty, DocTextDocument::propertyValue(*resize.size));
            else
                format.clearProperty(sizeProperty);
            edit.setCharFormat(format);
        }
        DocStyle::apply(document(), start, end - start, true);
        edit.endEditBlock();
    });
    if (done)
        setTextCursor(selection);
}

// Return has two outcomes. On an empty list item, quote or indented paragraph it steps the format
// outwards and inserts nothing; elsewhere it splits the paragraph and works out the new one's
// format. An empty bullet at level 2 takes three presses to become text (levels 1, 0, then out),
// and the fourth inserts a break.
void DocTextView::insertNewline()
{
    using namespace doc_text_view_commands_detail;
    // Comes first because the typing format it may change is read below.
    normalizeChapterTyping();
    const QTextCursor cursor = textCursor();
    const bool openLast = isOnOpenLastLine();
    const qsizetype length = textLength();
    qsizetype at = cursor.selectionStart();
    // At the end of the text the last character stands for the caret: in "abc" position 3 becomes
    // 2.
    if (!openLast && at == length && length > 0)
        at = length - 1;
    const QTextBlock block = document()->findBlock(int(at));
    const BlockInfo info = openLast ? typingBlockInfo() : DocStyle::blockInfo(block).value_or(BlockInfo());
    // A paragraph of spaces counts as empty, and its spaces stay, since only the format changes. A
    // selection rules this out, as Return must then replace it.
    const bool empty = openLast || (!cursor.hasSelection() && isBlank(block));

    std::optional<BlockInfo> changed;
    if (info.kind.isList() || info.kind == DocBlockKind::quote) {
        if (empty)
            changed = info.level >= 1 ? outdented(info) : leavingList(info);
    } else if (empty && keepsStyleOnEnter && info.level >= 1) {
        changed = outdented(info);
    }
    if (changed) {
        const QTextCharFormat runs = typingRunAttributes();
        // The open last line is described by the typing format alone, so there is no paragraph to
        // edit and no guard to ask.
        if (openLast) {
            setTypingFor(*changed);
            viewport()->update();
        } else {
            applyBlockInfo(*changed, paragraphRange(block.position()));
            if (!isRunFormatEmpty(runs))
                setTypingFor(*changed);
        }
        updateCaret();
        return;
    }

    // Starts as a copy, so a list goes on with the same kind, level and spacing; the lines below
    // take out what must not be inherited.
    BlockInfo next = info;
    if (keepsStyleOnEnter) {
        // The level is kept in this mode, so the line after an indented heading is text at the
        // same indent.
        if (info.kind.isTextStyle())
            next.kind = DocBlockKind::text;
    } else if (info.kind.isHeading() || info.kind == DocBlockKind::header || info.kind == DocBlockKind::footer) {
        next.kind = DocBlockKind::text;
        next.level = 0;
    }
    next.style = keepsStyleOnEnter || next.kind == DocBlockKind::text ? std::nullopt : info.style;
    // The item after a ticked to-do starts unticked.
    next.checked = false;
    // The origin stays with the paragraph above the break; a copy would give two paragraphs the
    // same one.
    next.origin.reset();
    const TextRange range{cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
    const bool done = performEdit(range, u"\n"_s, [&] {
        QTextCursor edit = textCursor();
        edit.beginEditBlock();
        // insertBlock removes the selected text first, which matches the range and the "\n"
        // announced to the guard.
        edit.insertBlock();
        doc_text_view_commands_detail::writeBlockInfo(edit, edit.block(), next);
        edit.endEditBlock();
        // Puts the caret at the start of the new paragraph, before the typing format is set for
        // it.
        setTextCursor(edit);
    });
    if (done)
        setTypingFor(next);
    updateCaret();
}

// False hands the key to the standard delete. True means that a level or a kind was taken off and
// no character was deleted; this takes place only at a paragraph's start or on the open last line.
bool DocTextView::deleteBackward()
{
    using namespace doc_text_view_commands_detail;
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection())
        return false;
    if (isOnOpenLastLine()) {
        const BlockInfo info = typingBlockInfo();
        if (info.level < 1 && !info.kind.isList())
            return false;
        setTypingFor(info.level >= 1 ? outdented(info) : leavingList(info));
        viewport()->update();
        updateCaret();
        return true;
    }
    const QTextBlock block = cursor.block();
    if (cursor.position() != block.position() || cursor.position() >= textLength())
        return false;
    const BlockInfo info = DocStyle::blockInfo(block).value_or(BlockInfo());
    // Unindented text has nothing left to take off, so the standard delete joins it to the
    // paragraph above.
    if (info.kind.isTextStyle() && info.level == 0)
        return false;
    BlockInfo changed;
    bool leftList = false;
    // Indentation goes first, one level a press: a to-do with text at level 1 needs two presses to
    // become plain text.
    if (info.level >= 1) {
        changed = outdented(info);
    } else if (block.length() == 1) {
        leftList = info.kind.isList();
        changed = leftList ? leavingList(info) : BlockInfo{.kind = DocBlockKind::text, .origin = info.origin, .spacing = info.spacing};
    } else {
        // Fields not named here take their defaults, which clears the tick, the level and the
        // style.
        changed = BlockInfo{.kind = DocBlockKind::text, .origin = info.origin, .spacing = info.spacing};
    }
    const QTextCharFormat runs = typingRunAttributes();
    applyBlockInfo(changed, paragraphRange(block.position()));
    if (!leftList) {
        if (!isRunFormatEmpty(runs))
            setTypingFor(changed);
        updateCaret();
    }
    return true;
}

// False lets the standard Tab run. A paragraph without a block format gives false too; no default
// info is put in for it here.
bool DocTextView::indentParagraph(int step)
{
    const bool openLast = isOnOpenLastLine();
    const qsizetype start = textCursor().selectionStart();
    const std::optional<BlockInfo> info = openLast ? std::optional(typingBlockInfo())
                                                   : DocStyle::blockInfo(document()->findBlock(int(start)));
    if (!info || !(info->kind.isList() || (keepsStyleOnEnter && info->kind.isTextStyle())))
        return false;
    BlockInfo changed = *info;
    // Levels run from 0 to 4. At either end the level stays the same but the result is still true,
    // so Tab at level 4 writes no tab character.
    changed.level = std::clamp<qint64>(info->level + step, 0, 4);
    if (openLast) {
        setTypingFor(changed);
        viewport()->update();
        updateCaret();
    } else {
        applyBlockInfo(changed, paragraphRange(start));
    }
    return true;
}

// True means that the key is used up. False leaves it to the caller, also when a command here
// declined, as deleteBackward() does in the middle of a line.
bool DocTextView::handleEditingKey(QKeyEvent *event)
{
    // Without the keypad bit, Enter and the digits of the keypad act like the main keys.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->matches(QKeySequence::Paste)) {
        pasteAsPlainText();
        return true;
    }
    // Ctrl stands for the Command key of the shortcuts; Alt or Meta with it is some other command.
    if ((modifiers & Qt::ControlModifier) && !(modifiers & (Qt::AltModifier | Qt::MetaModifier))) {
        const bool shift = modifiers & Qt::ShiftModifier;
        if (zoomable) {
            // Plus is taken with or without Shift, as many layouts need Shift to type it. Minus
            // and 0 with Shift leave this switch and end in the default of the next one.
            switch (event->key()) {
            case Qt::Key_Equal:
            case Qt::Key_Plus: DocZoom::step(1); return true;
            case Qt::Key_Minus:
                if (shift)
                    break;
                DocZoom::step(-1);
                return true;
            case Qt::Key_0:
                if (shift)
                    break;
                DocZoom::set(1.0, nullptr);
                return true;
            default: break;
            }
        }
        switch (event->key()) {
        case Qt::Key_B: toggleFormat(boldProperty); return true;
        case Qt::Key_I: toggleFormat(italicProperty); return true;
        case Qt::Key_E:
            if (!shift)
                return false;
            toggleFormat(codeProperty);
            return true;
        case Qt::Key_X:
            // Ctrl+X without Shift stays the standard cut.
            if (!shift)
                return false;
            toggleFormat(strikeProperty);
            return true;
        default: return false;
        }
    }
    if (isReadOnly() || (modifiers & ~Qt::ShiftModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers != Qt::NoModifier)
            return false;
        insertNewline();
        return true;
    case Qt::Key_Backspace: return modifiers == Qt::NoModifier && deleteBackward();
    case Qt::Key_Tab: return modifiers == Qt::NoModifier && indentParagraph(1);
    // Qt reports Shift+Tab as Backtab with Shift still set, so a test for no modifiers would block
    // it.
    case Qt::Key_Backtab: return indentParagraph(-1);
    default: return false;
    }
}

void DocTextView::pasteAsPlainText()
{
    if (isReadOnly())
        return;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return;
    // An image that comes with text is not stopped here; its text is pasted.
    if (!data->hasText() && data->hasImage()) {
        SnackbarCenter::shared().show(bilingualText(u"这里暂时不能放图片"_s, u"Images can’t be added here yet"_s), {}, 4);
        return;
    }
    const QString text = data->text();
    if (text.isEmpty())
        return;
    const QTextCursor cursor = textCursor();
    const TextRange range{cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
    performEdit(range, text, [&] {
        QTextCursor edit = textCursor();
        // Replaces the selection. Line breaks in the text start new paragraphs, as insertText does
        // by itself.
        edit.insertText(text, currentCharFormat());
        setTextCursor(edit);
    });
}

void DocTextView::pickUpFormat()
{
    namespace detail = doc_text_view_commands_detail;
    const qsizetype length = textLength();
    if (length == 0) {
        // An empty text has no format to hold, so an earlier pick-up is dropped as well.
        painted.reset();
        return;
    }
    const QTextCursor selection = textCursor();
    const bool selected = selection.hasSelection();
    const qsizetype caret = selection.position();
    // A caret takes the character before it: caret 5 reads character 4, while carets 0 and 1 both
    // read character 0. A selection reads its first character.
    const qsizetype index = std::min<qsizetype>(selected ? selection.selectionStart() : (caret <= 1 ? 0 : caret - 1),
                                                length - 1);
    const QTextBlock block = document()->findBlock(int(index));
    // The fallback for an empty paragraph or a paragraph break, where runPieces() finds nothing.
    QTextCharFormat at = block.charFormat();
    for (const detail::RunPiece &piece : detail::runPieces(document(), int(index), int(index) + 1))
        at = piece.format;
    PaintedFormat format;
    format.block = DocStyle::blockInfo(block).value_or(BlockInfo());
    // With a selection, bold is judged over all of it, heading defaults included; italic, strike
    // and size come from the first character alone.
    format.bold = selected ? isBoldActive() : at.property(boldProperty).toBool();
    format.italic = at.property(italicProperty).toBool();
    format.strike = at.property(strikeProperty).toBool();
    format.size = detail::explicitSize(at);
    painted = format;
}

// Paints the runs first, then the paragraphs as an edit of its own that asks the guard again. When
// the guard refuses the runs, the painter stays armed and can be tried again.
void DocTextView::applyPaintedFormat()
{
    namespace detail = doc_text_view_commands_detail;
    const QTextCursor selection = textCursor();
    if (!painted || !selection.hasSelection())
        return;
    const PaintedFormat format = *painted;
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    const bool done = performEdit({start, end - start}, std::nullopt, [&] {
        const auto pieces = detail::runPieces(document(), start, end);
        QTextCursor edit(document());
        edit.beginEditBlock();
        for (const detail::RunPiece &piece : pieces) {
            QTextCharFormat run = piece.format;
            // An explicit false: a painted plain run stays plain even in a heading.
            run.setProperty(boldProperty, format.bold);
            const auto setOrClear = [&run](DocProperty key, bool on) {
                if (on)
                    run.setProperty(key, true);
                else
                    run.clearProperty(key);
            };
            setOrClear(italicProperty, format.italic);
            setOrClear(strikeProperty, format.strike);
            if (format.size)
                run.setProperty(sizeProperty, DocTextDocument::propertyValue(*format.size));
            else
                run.clearProperty(sizeProperty);
            edit.setPosition(piece.start);
            edit.setPosition(piece.end, QTextCursor::KeepAnchor);
            edit.setCharFormat(run);
        }
        DocStyle::apply(document(), start, end - start, true);
        edit.endEditBlock();
    });
    if (!done)
        return;
    // Must come before applyBlockFormat(), which takes its paragraphs from the current selection.
    setTextCursor(selection);
    // Under the chapter lock a paragraph format could turn a body paragraph into something the chapters do not
    // allow; only the inline part is painted there.
    if (!locksChapterTitles)
        applyBlockFormat(format);
    painted.reset();
}

void DocTextView::applyBlockFormat(const PaintedFormat &format)
{
    const BlockInfo &source = format.block;
    // Capturing by reference is enough, because changeBlocks() runs the rule before it returns.
    // The target keeps its own spacing and origin, and its tick only if the source is a to-do.
    changeBlocks([&source](BlockInfo target) {
        target.checked = source.kind == DocBlockKind::todo && target.checked;
        target.level = source.kind.isList() ? source.level : 0;
        target.kind = source.kind;
        target.style = source.style;
        return target;
    });
}

// Serves the selection from a portable copy of the text, so the document itself is not changed.
// Only the plain text is trimmed; HTML and RTF keep outer blank space.
QMimeData *DocTextView::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return nullptr;
    const auto portable = DocStyle::portableText(document(), cursor.selectionStart(),
                                                 cursor.selectionEnd() - cursor.selectionStart());
    return richTextMimeData(*portable, portable->toPlainText().trimmed());
}

// The caller owns the result until it hands it on, for instance to the clipboard.
QMimeData *DocTextView::richTextMimeData(const QTextDocument &text, const QString &plainText)
{
    auto *data = new QMimeData;
    data->setHtml(text.toHtml());
    if (const QByteArray rtf = RtfWriter::rtf(text); !rtf.isEmpty())
        data->setData(u"text/rtf"_s, rtf);
    data->setText(plainText);
    return data;
}

bool DocTextView::writeRichText(const QTextDocument &text, const QString &plainText, QClipboard *clipboard)
{
    // Without a clipboard nothing is written and the result is still true, so it cannot tell a
    // caller whether the copy took place.
    if (!clipboard)
        return true;
    clipboard->clear();
    // The clipboard takes ownership of the data, so it must not be deleted or used again here.
    clipboard->setMimeData(richTextMimeData(text, plainText));
    return true;
}

} // namespace pelko
