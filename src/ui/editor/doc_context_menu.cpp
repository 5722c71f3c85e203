// The editor's own right-click menu: ask AI, the clipboard, inline formats and font size, paragraph styles,
// restoring the AI text and feedback (summaries only), delete.
#include "core/bilingual_text.h"
#include "ui/editor/doc_style.h"
#include "ui/editor/doc_text_view.h"
#include "ui/editor/doc_text_view_host.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <array>

using namespace Qt::StringLiterals;

namespace pelko {

namespace doc_context_menu_detail {

// The paragraph styles offered, in the toolbar's two groups.
constexpr std::array<DocBlockKindCase, 7> kStyleKinds{DocBlockKind::h1,   DocBlockKind::h2,     DocBlockKind::h3,
                                                      DocBlockKind::text, DocBlockKind::h6,     DocBlockKind::header,
                                                      DocBlockKind::footer};
constexpr std::array<DocBlockKindCase, 4> kListKinds{DocBlockKind::bullet, DocBlockKind::todo, DocBlockKind::quote,
                                                     DocBlockKind::code};

// Runs `body` with the view and its host when the view still exists and still has that host.
struct MenuTarget {
    QPointer<DocTextView> view;
    DocTextViewHost *host;

    void operator()(const std::function<void(DocTextView &, DocTextViewHost &)> &body) const
    {
        // The stored host pointer is used only after the living view still names it as its host,
        // so one that has been replaced is never called.
        if (view && view->host() == host && host)
            body(*view, *host);
    }
};

QAction *addItem(QMenu *menu, const QString &title, const std::function<void()> &run,
                 const QKeySequence &shortcut = {})
{
    QAction *action = menu->addAction(title);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    // The menu is the context of the connection, so the callback goes away together with the menu.
    QObject::connect(action, &QAction::triggered, menu, run);
    return action;
}

} // namespace doc_context_menu_detail

// Builds the menu for a right-click at `point` in viewport coordinates, and may first change the
// selection so that the items act on what was clicked. The caller has to dispose of the menu. Its
// actions run later, so they reach the view through MenuTarget and not through `this`.
QMenu *DocTextView::contextMenu(QPointF point)
{
    namespace detail = doc_context_menu_detail;
    const QPoint documentPoint = (point - documentOrigin()).toPoint();
    QTextCursor selection = textCursor();
    // An exact hit gives -1 beside the text. That counts as outside the selection, and no
    // misspelling is looked up for it.
    const qsizetype clicked = document()->documentLayout()->hitTest(documentPoint, Qt::ExactHit);
    // The end is exclusive: a selection from 5 to 9 holds the clicked positions 5 to 8.
    const bool insideSelection = selection.hasSelection() && clicked >= selection.selectionStart()
                                 && clicked < selection.selectionEnd();
    // A right-click on a flagged word offers its replacements first and leaves the selection alone.
    std::optional<DocTextViewHost::Misspelling> misspelling =
        m_host && clicked >= 0 ? m_host->misspellingAt(clicked) : std::nullopt;
    // Without suggestions there would be nothing to offer, so the word is treated like any other
    // text.
    if (misspelling && misspelling->suggestions.isEmpty())
        misspelling.reset();
    // A click outside the selection selects the paragraph under it, while a click inside leaves
    // the selection as the target.
    if (!insideSelection && !misspelling) {
        if (const std::optional<TextRange> paragraph = paragraphRange(point))
            selectBlocks(*paragraph);
    }
    // With nothing to act on, or without a host to carry out the actions, Qt's standard menu is
    // used.
    if ((!textCursor().hasSelection() && !misspelling) || !m_host)
        return createStandardContextMenu(documentPoint);

    auto *menu = new QMenu(this);
    const detail::MenuTarget target{this, m_host};
    const auto editable = [](DocTextView &view) { return !view.isReadOnly(); };

    if (misspelling) {
        for (const QString &suggestion : std::as_const(misspelling->suggestions)) {
            detail::addItem(menu, suggestion, [target, editable, word = misspelling->range, suggestion] {
                target([&](DocTextView &view, DocTextViewHost &) {
                    // The text may have changed since the menu was built. A word at 40 of length 5
                    // no longer fits a text of length 44, and the replacement is then dropped.
                    if (!editable(view) || word.location + word.length > view.textLength())
                        return;
                    view.performEdit(word, suggestion, [&] {
                        // A copy of the view's cursor, so selecting the word here does not touch
                        // the selection the user sees.
                        QTextCursor cursor = view.textCursor();
                        cursor.setPosition(int(word.location));
                        cursor.setPosition(int(word.location + word.length), QTextCursor::KeepAnchor);
                        cursor.insertText(suggestion);
                    });
                });
            });
        }
        menu->addSeparator();
    }

    detail::addItem(menu, u"Ask AI…"_s, [target] { target([](DocTextView &, DocTextViewHost &host) { host.askAI(); }); });
    menu->addSeparator();
    // Taken back through the view's own history, as Ctrl+Z does, so the caret lands where the step changed text.
    detail::addItem(menu, appLocalized(u"撤销"_s), [target] {
        // Whether this item is enabled is decided once, while the menu is built.
        target([](DocTextView &view, DocTextViewHost &) { view.undoStep(); });
    }, QKeySequence::Undo)->setEnabled(!isReadOnly() && document()->isUndoAvailable());
    detail::addItem(menu, appLocalized(u"重做"_s), [target] {
        target([](DocTextView &view, DocTextViewHost &) { view.redoStep(); });
    }, QKeySequence::Redo)->setEnabled(!isReadOnly() && document()->isRedoAvailable());
    menu->addSeparator();
    detail::addItem(menu, appLocalized(u"剪切"_s), [target] { target([](DocTextView &view, DocTextViewHost &) { view.cut(); }); },
                    QKeySequence::Cut);
    detail::addItem(menu, appLocalized(u"复制"_s), [target] {
        target([](DocTextView &, DocTextViewHost &host) { host.perform(FormatAction::plain(FormatAction::Type::copy)); });
    }, QKeySequence::Copy);
    detail::addItem(menu, appLocalized(u"粘贴"_s), [target] { target([](DocTextView &view, DocTextViewHost &) { view.paste(); }); },
                    QKeySequence::Paste);
    menu->addSeparator();

    QMenu *formats = menu->addMenu(appLocalized(u"格式"_s));
    // Adds a checkable item for a format and returns it so that the caller can adjust it. `change`
    // is captured by value because the action is triggered long after this function has returned.
    const auto formatItem = [&](const QString &key, bool on, const QKeySequence &shortcut,
                                const std::function<void(DocTextView &)> &change) {
        QAction *action = detail::addItem(formats, appLocalized(key), [target, change, editable] {
            target([&](DocTextView &view, DocTextViewHost &host) {
                if (!editable(view))
                    return;
                // The change comes first, since the host then reads the new formats and places the
                // toolbar for the changed text.
                change(view);
                host.refreshFormatState();
                host.positionToolbar(false);
            });
        }, shortcut);
        action->setCheckable(true);
        action->setChecked(on);
        return action;
    };
    formatItem(u"粗体"_s, isBoldActive(), QKeySequence(u"Ctrl+B"_s), [](DocTextView &view) { view.toggleFormat(boldProperty); });
    formatItem(u"斜体"_s, isInlineActive(italicProperty), QKeySequence(u"Ctrl+I"_s),
               [](DocTextView &view) { view.toggleFormat(italicProperty); });
    formatItem(u"删除线"_s, isInlineActive(strikeProperty), QKeySequence(u"Ctrl+Shift+X"_s),
               [](DocTextView &view) { view.toggleFormat(strikeProperty); });
    formats->addSeparator();
    // Changing the size is a command and not a state, so the check mark that formatItem() adds is
    // taken off again.
    formatItem(u"增大字号"_s, false, {}, [](DocTextView &view) { view.stepFontSize(2); })->setCheckable(false);
    formatItem(u"减小字号"_s, false, {}, [](DocTextView &view) { view.stepFontSize(-2); })->setCheckable(false);

    QMenu *styles = menu->addMenu(appLocalized(u"段落样式"_s));
    // A selection over several paragraphs is represented by its first one, whose kind gets the
    // check mark. A block without any info counts as a default BlockInfo.
    const QTextBlock startBlock = document()->findBlock(textCursor().selectionStart());
    const DocBlockKind current = DocStyle::blockInfo(startBlock).value_or(BlockInfo()).kind;
    const auto styleItem = [&](DocBlockKind kind) {
        QAction *action = detail::addItem(styles, kind.title(), [target, kind] {
            // The style is applied through the host, and the toolbar is hidden afterwards.
            target([kind](DocTextView &, DocTextViewHost &host) {
                host.perform(FormatAction::turnInto(kind));
                host.hideToolbar();
            });
        });
        action->setCheckable(true);
        action->setChecked(kind == current);
    };
    for (DocBlockKindCase kind : detail::kStyleKinds)
        styleItem(kind);
    styles->addSeparator();
    for (DocBlockKindCase kind : detail::kListKinds)
        styleItem(kind);

    menu->addSeparator();
    if (offersAIOriginal) {
        detail::addItem(menu, appLocalized(u"恢复成 AI 原文"_s), [target, editable] {
            target([&](DocTextView &view, DocTextViewHost &host) {
                if (!editable(view))
                    return;
                // The selection is read when the item is triggered, not when the menu is built, so
                // it matches the text at that moment.
                const QTextCursor cursor = view.textCursor();
                host.restoreAIOriginal({cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()});
            });
        });
        detail::addItem(menu, appLocalized(u"反馈问题…"_s), [target] {
            target([](DocTextView &, DocTextViewHost &host) {
                host.perform(FormatAction::plain(FormatAction::Type::feedbackComment));
            });
        });
        menu->addSeparator();
    }
    // Acts on the current selection, which may be the paragraph that the right-click has just
    // selected.
    detail::addItem(menu, appLocalized(u"删除"_s), [target] {
        target([](DocTextView &, DocTextViewHost &host) {
            host.perform(FormatAction::plain(FormatAction::Type::deleteSelection));
        });
    });
    return menu;
}

void DocTextView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = contextMenu(event->pos());
    // popup() returns at once while the menu stays open, so the menu cannot be deleted here and
    // has to do it itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace pelko
