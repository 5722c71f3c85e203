/*
 * Mirrors an editor's selection format into observable state and passes actions back to that
 * editor. SelectionFormat reads the view and writes the toolbar model; update then copies from
 * that model, so the model has to be current before update is called. The way back goes through
 * the closures stored by attach, guarded by a weak pointer to the editor.
 */
#include "ui/editor/notes_editor_bridge.h"

#include "core/assign_changed.h"
#include "ui/editor/doc_style.h"
#include "ui/editor/doc_text_view.h"
#include "ui/editor/editor_key.h"
#include "ui/editor/format_toolbar_model.h"

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

namespace pelko {

SelectionFormat SelectionFormat::of(const DocTextView &view)
{
    SelectionFormat format;
    format.bold = view.isBoldActive();
    format.italic = view.isInlineActive(italicProperty);
    format.strike = view.isInlineActive(strikeProperty);
    if (view.isOnOpenLastLine()) {
        format.info = view.typingBlockInfo();
    } else {
        // A caret at the very end has no character after it, so it is moved back to the last one:
        // with a length of 10, position 10 becomes 9, and an empty text gives 0. A selection over
        // several paragraphs reports its first.
        const qsizetype last = std::max<qsizetype>(0, view.textLength() - 1);
        const qsizetype at = std::min<qsizetype>(view.textCursor().selectionStart(), last);
        format.info = DocStyle::blockInfo(view.document()->findBlock(int(at))).value_or(BlockInfo());
    }
    return format;
}

// The model takes only the kind; the style inside `info` is lost here, which is why update gets
// the description separately.
void SelectionFormat::applyTo(FormatToolbarModel &model) const
{
    model.setBold(bold);
    model.setItalic(italic);
    model.setStrike(strike);
    model.setKind(info.kind);
}

NotesEditorBridge::NotesEditorBridge(QObject *parent)
    : QObject(parent)
{
}

void NotesEditorBridge::perform(const FormatAction &action) const
{
    // The closures may refer to the editor, so its guarded pointer is tested first; calling an
    // empty function would throw.
    if (m_editor && m_perform)
        m_perform(action);
}

void NotesEditorBridge::flush() const
{
    if (m_editor && m_flush)
        m_flush();
}

// Only the link is replaced: the mirrored state remains that of the previous editor until the next
// update.
void NotesEditorBridge::attach(QObject *editor, std::function<void(const FormatAction &)> perform,
                               std::function<void()> flush)
{
    m_editor = editor;
    m_perform = std::move(perform);
    m_flush = std::move(flush);
}

// The signals go out one at a time, so a slot on an early one can still read old values of the
// later fields.
void NotesEditorBridge::update(const FormatToolbarModel &model, const BlockInfo &currentInfo, const DocTextView &view)
{
    assignChanged(this, m_bold, model.bold(), &NotesEditorBridge::boldChanged);
    assignChanged(this, m_italic, model.italic(), &NotesEditorBridge::italicChanged);
    assignChanged(this, m_strike, model.strike(), &NotesEditorBridge::strikeChanged);
    assignChanged(this, m_kind, model.kind(), &NotesEditorBridge::kindChanged);
    // A kind that carries a style reports that style: with h2 inside, textStyle is h2 while
    // listKind can still name the kind. Without one, or for a kind that is no text style, it falls
    // back to text.
    const DocBlockKind base = currentInfo.kind.carriesStyle()
        ? currentInfo.style.value_or(DocBlockKind(DocBlockKind::text))
        : currentInfo.kind;
    assignChanged(this, m_textStyle, std::optional(base.isTextStyle() ? base : DocBlockKind(DocBlockKind::text)),
                   &NotesEditorBridge::textStyleChanged);
    const std::optional<DocBlockKind> listKind =
        currentInfo.kind.isTextStyle() ? std::nullopt : std::optional(currentInfo.kind);
    assignChanged(this, m_listKind, listKind, &NotesEditorBridge::listKindChanged);
    assignChanged(this, m_hasSelection, view.textCursor().hasSelection(), &NotesEditorBridge::hasSelectionChanged);
    assignChanged(this, m_isEmpty, view.document()->toPlainText().trimmed().isEmpty(), &NotesEditorBridge::isEmptyChanged);
}

} // namespace pelko
