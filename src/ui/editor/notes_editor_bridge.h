#pragma once
// The link between a notes editor and format controls outside its text (the notes panel's palette and format
// sheet, the live notes' controls). The editor mirrors the format at its selection here; the controls show it
// and hand actions back through perform, or ask for an immediate save through flush. Made by the owner of the
// controls, it outlives the editors attached to it; with no live editor both functions do nothing.
#include "model/document/block_info.h"
#include "ui/editor/format_action.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace pelko {

class DocTextView;
class FormatToolbarModel;

// The format at a text view's selection: inline formats of the selected runs (the typing format for a caret)
// and the paragraph description at the caret, which on the open last line only the typing format holds.
struct SelectionFormat {
    bool bold = false;
    bool italic = false;
    bool strike = false;
    BlockInfo info;

    static SelectionFormat of(const DocTextView &view);
    // Writes bold, italic, strike and kind; each setter notifies only on a change.
    void applyTo(FormatToolbarModel &model) const;

    bool operator==(const SelectionFormat &) const = default;
};

class NotesEditorBridge : public QObject
{
    Q_OBJECT
public:
    explicit NotesEditorBridge(QObject *parent = nullptr);

    bool bold() const { return m_bold; }
    bool italic() const { return m_italic; }
    bool strike() const { return m_strike; }
    DocBlockKind kind() const { return m_kind; }
    // text, h1 … h6, header or footer; none until an editor has reported its selection.
    std::optional<DocBlockKind> textStyle() const { return m_textStyle; }
    // bullet, numbered, todo, quote or code; none for a paragraph in a plain text style.
    std::optional<DocBlockKind> listKind() const { return m_listKind; }
    bool hasSelection() const { return m_hasSelection; }
    // The text holds nothing but white space and line breaks.
    bool isEmpty() const { return m_isEmpty; }

    // Runs an action in the attached editor; nothing without one.
    void perform(const FormatAction &action) const;
    // Saves the attached editor's pending edits at once; nothing without one.
    void flush() const;

    // Attaches an editor: `perform` runs an action there and brings the bridge up to date, `flush` saves. Both fall
    // silent once `editor` is destroyed; the editor attached last wins.
    void attach(QObject *editor, std::function<void(const FormatAction &)> perform, std::function<void()> flush);

    // Mirrors the toolbar's format state, the paragraph description at the caret and the text's state.
    void update(const FormatToolbarModel &model, const BlockInfo &currentInfo, const DocTextView &view);

Q_SIGNALS:
    void boldChanged();
    void italicChanged();
    void strikeChanged();
    void kindChanged();
    void textStyleChanged();
    void listKindChanged();
    void hasSelectionChanged();
    void isEmptyChanged();

private:
    bool m_bold = false;
    bool m_italic = false;
    bool m_strike = false;
    DocBlockKind m_kind = DocBlockKind::text;
    std::optional<DocBlockKind> m_textStyle;
    std::optional<DocBlockKind> m_listKind;
    bool m_hasSelection = false;
    bool m_isEmpty = true;
    QPointer<QObject> m_editor;
    std::function<void(const FormatAction &)> m_perform;
    std::function<void()> m_flush;
};

} // namespace pelko
