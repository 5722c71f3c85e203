#pragma once
// The main window's row of controls, laid over the top of the window: the back/forward pill, the search field and
// the upload and record buttons (or, on the workspace while it records, the pause and end pills), and on a
// recording's own page the chat control at its end. Over the sidebar it starts past the sidebar's edge; beside
// an open chat panel the search field narrows and the row works out how wide the chat control may grow. Behind
// it, unless the window is in full screen, an area that drags the window. Main thread only.
#include <QPointer>
#include <QWidget>
#include <limits>

namespace pelko {

class AppRouter;
class GlassCapsule;
class RecordingToolbarButtons;
class StyledButton;
class ToolbarActions;
class ToolbarMetrics;
class ToolbarRecorder;
class ToolbarSearch;
class UploadToolbarButton;
class WindowDragArea;

class MacToolbarRow : public QWidget
{
    Q_OBJECT
public:
    MacToolbarRow(ToolbarMetrics &metrics, AppRouter &router, ToolbarRecorder &recorder, QWidget *parent = nullptr);

    // What the root view hands in.
    bool sidebarCollapsed() const { return m_sidebarCollapsed; }
    void setSidebarCollapsed(bool collapsed);
    bool windowFullScreen() const { return m_windowFullScreen; }
    void setWindowFullScreen(bool fullScreen);
    // The chat side panel: open, and how wide.
    void setChatPanel(bool open, qreal width);
    // The chat control at the row's end, shown on a recording's own page; the row owns it.
    void setChatControl(QWidget *control);
    // The library's title, after the back/forward pill; it shows and hides itself. The row owns it.
    void setLibraryTitle(QWidget *title);

    // The chat control is on the row: a recording's own page is shown.
    bool showAI() const { return m_showAI; }
    bool aiPanelOpen() const { return m_showAI && m_chatOpen; }
    qreal leadingInset() const;
    // The least width the row needs beside the sidebar shown or collapsed: its parts at their least, the search
    // field and the chat control too.
    qreal leastWidth(bool sidebarCollapsed) const;
    qreal searchWidth() const;
    qreal backGap() const { return m_backGap; }
    qreal toolbarGroupMinMaxX() const { return m_groupMinMaxX; }
    // How wide the chat control may grow; infinite until the row has measured it with the panel open.
    qreal toolbarMaxWidth() const { return m_toolbarMaxWidth; }

    StyledButton *backButton() const { return m_back; }
    StyledButton *forwardButton() const { return m_forward; }
    ToolbarSearch *search() const { return m_search; }
    RecordingToolbarButtons *recordingButtons() const { return m_recordingButtons; }
    UploadToolbarButton *uploadButton() const { return m_upload; }
    ToolbarActions *actions() const { return m_actions; }
    QWidget *group() const { return m_group; }
    QWidget *backForwardPill() const;
    WindowDragArea *dragArea() const { return m_dragArea; }

Q_SIGNALS:
    void toolbarMaxWidthChanged(qreal width);

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Presses that no control took (the free width, the gaps) drag the window, as the area behind the row does.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isProjectPage() const;
    void refresh();
    void relayout();
    // The width the search field may take beside the rest of the row as it is now laid out.
    qreal searchRoom() const;
    void fitSearch();
    void measureBackGap();
    void measureGroupEdge();
    void updateChatControlWidth();
    void retranslate();

    ToolbarMetrics &m_metrics;
    AppRouter &m_router;
    ToolbarRecorder &m_recorder;
    bool m_sidebarCollapsed = false;
    bool m_windowFullScreen = false;
    bool m_chatOpen = false;
    qreal m_chatWidth = 0;
    bool m_showAI = false;
    qreal m_backGap;
    qreal m_groupMinMaxX = 0;
    qreal m_toolbarMaxWidth = std::numeric_limits<qreal>::infinity();

    WindowDragArea *m_dragArea;
    QWidget *m_bar;
    GlassCapsule *m_pill;
    StyledButton *m_back;
    StyledButton *m_forward;
    QWidget *m_leadingSpace;
    QWidget *m_group;
    ToolbarSearch *m_search;
    RecordingToolbarButtons *m_recordingButtons;
    UploadToolbarButton *m_upload;
    ToolbarActions *m_actions;
    QWidget *m_trailingSpace;
    QWidget *m_libraryTitle = nullptr;
    QPointer<QWidget> m_chatControl;
};

} // namespace pelko
