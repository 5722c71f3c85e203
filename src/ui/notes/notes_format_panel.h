#pragma once
// The floating home of the notes format sheet. A separate top-level window cannot be placed by the application on
// every desktop, so the panel is an overlay inside the main window, above its content, that never takes focus:
// the editor keeps the caret and the selection while the user clicks in the sheet. Only the visible card takes
// the pointer; the margin around it (where its shadow falls) lets presses, drags and wheel turns reach the view
// below, because the overlay's mask is the card's rectangle.
//
// One NotesFormatPanel per main window. It places the card at the position the user last dragged it to (kept in
// "notes.formatPanel.position" as the card's offset from the window's top-left corner), or on a first show with
// the card's top-right corner at the anchor's, and keeps it at least 6 points inside the window as the card grows
// or the window shrinks. Closing the window hides the panel.
#include "ui/notes/notes_format_sheet.h"

#include <QLatin1StringView>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <optional>

namespace pelko {

class ChatPanelState;
class NotesEditorBridge;

// Holds the anchor's view, so its rectangle in the window can be measured; empty until the anchor is made.
class FormatPanelAnchorRef
{
public:
    QPointer<QWidget> view;
};

// The invisible mark of where the sheet belongs; it draws nothing and never takes a press.
class FormatPanelAnchor : public QWidget
{
    Q_OBJECT
public:
    explicit FormatPanelAnchor(FormatPanelAnchorRef &ref, QWidget *parent = nullptr);
};

// The card's root: the sheet padded 8 at the top, 24 at the sides and 44 at the bottom, room for its shadow.
class FormatPanelRoot : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kTop = 8;
    static constexpr qreal kSide = 24;
    static constexpr qreal kBottom = 44;
    static constexpr qreal kMaxHeight = 520;

    FormatPanelRoot(NotesEditorBridge &bridge, ChatPanelState &state, qreal maxHeight,
                    NotesFormatSheet::DragHandler onDrag, QWidget *parent = nullptr);
    NotesFormatSheet *sheet() const { return m_sheet; }
    // The visible card in the root's coordinates.
    QRectF sheetArea() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    NotesFormatSheet *m_sheet;
};

// The overlay: a child of the main window raised above its content, with the card's rectangle as its mask.
class FloatingPanel : public QWidget
{
    Q_OBJECT
public:
    FloatingPanel(NotesEditorBridge &bridge, ChatPanelState &state, qreal maxHeight,
                  NotesFormatSheet::DragHandler onDrag, QWidget *window);
    FormatPanelRoot *root() const { return m_root; }
    // The visible card in the panel's coordinates.
    QRectF sheetArea() const;
    // Sizes the panel to its root and masks it to the card.
    void fit();

Q_SIGNALS:
    void resized();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    FormatPanelRoot *m_root;
};

class NotesFormatPanel : public QObject
{
    Q_OBJECT
public:
    static constexpr QLatin1StringView kPositionKey{"notes.formatPanel.position"};
    // How far inside the window the card always stays.
    static constexpr qreal kInset = 6;

    // The panel of `window`, made on first use and living as long as the window.
    static NotesFormatPanel &of(QWidget *window);

    // Shows the card for `bridge`; `anchorTopRight` is the anchor's top-right corner in the window's coordinates.
    // A panel already visible for this window stays as it is.
    void show(NotesEditorBridge &bridge, ChatPanelState &state, qreal maxHeight, const QPointF &anchorTopRight);
    // Removes the card and stops watching the window; the last place is kept for the next show only until that
    // show places the card afresh.
    void hide();
    bool isVisible() const;
    // The point (global coordinates) lies on the visible card.
    bool contains(const QPointF &globalPosition) const;
    // Keeps the card at least kInset inside the window.
    void place();
    // How far the card's first appearance has come: it grows from 0.92 about its top-right corner and fades in
    // along its spring (at once with reduce motion); 1 once it stands.
    qreal appearProgress() const;
    // The header's drag: follows the pointer with the offset it had when the drag began.
    void drag(bool ended, const QPointF &globalPosition);
    // Ends a drag and stores the card's offset from the window's top-left corner.
    void endDrag();

    FloatingPanel *panel() const { return m_panel; }
    QWidget *window() const { return m_window; }
    // The card's top-left corner in the window's coordinates; none before the first show.
    std::optional<QPointF> topLeft() const { return m_topLeft; }
    // The stored offset when it holds exactly two numbers.
    static std::optional<QPointF> storedPosition();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit NotesFormatPanel(QWidget *window);
    // Lays the pictures of the appearing card over `area`, `under` being what lay there before it.
    void appear(const QRect &area, const QPixmap &under);
    void endAppearance();

    QPointer<QWidget> m_window;
    QPointer<FloatingPanel> m_panel;
    QPointer<QWidget> m_shadow;
    QPointer<QWidget> m_cover;
    bool m_watching = false;
    std::optional<QPointF> m_topLeft;
    // How far the card's right edge stands from the window's while it is where its button put it (not dragged
    // there, nor at a stored place): it keeps that distance as the window's width changes, beside its button.
    std::optional<qreal> m_rightInset;
    std::optional<std::pair<QPointF, QPointF>> m_dragStart;
};

} // namespace pelko
