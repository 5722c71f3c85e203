#pragma once
// The notes page's format palette: a glass card with a header that moves it (title, keep-on-top pin, close), the
// character chips (bold, italic, strikethrough, larger and smaller text) and two groups of paragraph kinds. It
// reads the editor's format through the notes bridge and acts only through the bridge's perform, so an editor
// that is gone or read-only leaves every control without effect. Whether the sheet is open or pinned lives in the
// side panel's state.
//
// FormatSheetSlot is the invisible place on the notes page where the sheet belongs: it shows the floating panel
// while the state says the sheet is open and closes an unpinned sheet when the user presses elsewhere.
#include "model/document/doc_block_kind.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace pelko {

class ChatPanelState;
class FormatPanelAnchor;
class FormatPanelAnchorRef;
class NotesEditorBridge;
class SpringAnimation;
class StyledButton;
class StyleRow;
class ToolbarChip;

class NotesFormatSheet : public QWidget
{
    Q_OBJECT
public:
    enum class Group { paragraph, list };
    static constexpr qreal kWidth = 300;
    static constexpr qreal kCornerRadius = 22;
    // How long the list of a group takes to fade in as it opens and out as it closes, along the ease-out curve.
    static constexpr int kListFadeMilliseconds = 160;

    // Called on every movement of a header drag with the pointer's global position, and once more with `ended`
    // true when the button is released.
    using DragHandler = std::function<void(bool ended, const QPointF &globalPosition)>;

    // The kinds each group offers, in their order.
    static const std::vector<DocBlockKind> &paragraphKinds();
    static const std::vector<DocBlockKind> &listKinds();

    NotesFormatSheet(NotesEditorBridge &bridge, ChatPanelState &state, qreal maxHeight, DragHandler onDrag,
                     QWidget *parent = nullptr);

    std::optional<Group> openGroup() const { return m_open; }
    void toggleGroup(Group group);
    void pickKind(DocBlockKind kind);
    qreal maxHeight() const { return m_maxHeight; }
    bool canDrag() const { return bool(m_onDrag); }

    // The parts, for the host's tests and pictures.
    QWidget *dragArea() const { return m_dragArea; }
    StyledButton *pinButton() const { return m_pin; }
    StyledButton *closeButton() const { return m_close; }
    ToolbarChip *boldChip() const { return m_bold; }
    ToolbarChip *italicChip() const { return m_italic; }
    ToolbarChip *strikeChip() const { return m_strike; }
    ToolbarChip *largerChip() const { return m_larger; }
    ToolbarChip *smallerChip() const { return m_smaller; }
    StyledButton *groupButton(Group group) const { return group == Group::paragraph ? m_styleButton : m_listButton; }
    // The rows of the open group's list; empty while none is open (a closed list's rows may still be fading out).
    QList<StyleRow *> kindRows() const;
    // The list below the group buttons: shown while a group is open and while a closed one fades out.
    QWidget *kindList() const { return m_list; }
    // How far the list has faded in: 0 clear, 1 whole.
    qreal kindListOpacity() const { return m_listOpacity; }
    // The title the group button shows in the secondary style: the group's current kind is none.
    bool showsGroupTitle(Group group) const;
    // What the group's current kind is, as the bridge reports it.
    std::optional<DocBlockKind> currentKind(Group group) const;

Q_SIGNALS:
    // The sheet's height changed (a group opened or closed).
    void contentResized();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void rebuildList();
    void fitHeight();
    void discardRows(QList<StyleRow *> &rows);
    void setListOpacity(qreal opacity);
    void fadeList(qreal to);
    void listFaded();

    QPointer<NotesEditorBridge> m_bridge;
    ChatPanelState &m_state;
    qreal m_maxHeight;
    DragHandler m_onDrag;
    std::optional<Group> m_open;
    QWidget *m_dragArea;
    StyledButton *m_pin;
    StyledButton *m_close;
    ToolbarChip *m_bold;
    ToolbarChip *m_italic;
    ToolbarChip *m_strike;
    ToolbarChip *m_larger;
    ToolbarChip *m_smaller;
    StyledButton *m_styleButton;
    StyledButton *m_listButton;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QList<StyleRow *> m_rows;
    // The rows of a list that is fading out after its group closed; they take no presses.
    QList<StyleRow *> m_leavingRows;
    SpringAnimation *m_listFade;
    qreal m_listOpacity = 1;
};

class FormatSheetSlot : public QWidget
{
    Q_OBJECT
public:
    // A press this close to the top of the window's content (the toolbar's band) never closes the sheet.
    static constexpr qreal kTopBand = 56;

    FormatSheetSlot(NotesEditorBridge &bridge, ChatPanelState &state, QWidget *parent = nullptr);
    ~FormatSheetSlot() override;

    qreal maxHeight() const { return m_maxHeight; }
    void setMaxHeight(qreal maxHeight) { m_maxHeight = maxHeight; }
    FormatPanelAnchor *anchor() const { return m_anchor; }
    // The press watcher is installed while the slot shows the panel.
    bool isWatchingPresses() const { return m_watching; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openChanged();
    void presentPanel();
    void hidePanel();
    // `inWindow`: the press in the coordinates of the window's content.
    void closeOnOutsideClick(QWidget *window, const QPointF &inWindow);

    QPointer<NotesEditorBridge> m_bridge;
    ChatPanelState &m_state;
    qreal m_maxHeight = 520;
    std::unique_ptr<FormatPanelAnchorRef> m_anchorRef;
    FormatPanelAnchor *m_anchor;
    bool m_watching = false;
};

} // namespace pelko
