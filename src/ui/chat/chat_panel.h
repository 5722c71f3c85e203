#pragma once
// The side panel of a recording's page: a column at the page's right edge holding the chat page (or the notes
// page) while the panel is open, nothing while it is closed. The user widens or narrows it by dragging its
// leading edge; the width is kept in "ui.chatWidth" when a drag ends. However wide the user made it, it is never
// narrower than 320 points, leaves 420 points of the page beside it when it can, and never outgrows the room the
// window toolbar has for its header.
#include "core/clock.h"
#include "model/transcript_segment.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pelko {

class ChatPage;
class LibraryStore;
class MeetingProject;
class SplitHandle;
class SpringAnimation;

class ChatPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kDefaultWidth = 380;
    static constexpr double kMinWidth = 320;
    // The least of the page that stays beside the panel, when there is room for both.
    static constexpr double kPageRoom = 420;
    // Transparent room at the leading side for the resize handle.
    static constexpr double kGutter = 8;
    // The handle shows once the opening has settled.
    static constexpr Milliseconds kHandleDelay{420};
    static inline const QString kWidthKey = QStringLiteral("ui.chatWidth");

    // What the panel's pages need from the application.
    struct Services {
        // The store that holds the recordings, saved after every chat change.
        LibraryStore *context = nullptr;
        std::function<void()> openSettings;
        // The notes page for a recording; without it the panel shows the chat page in both modes.
        std::function<QWidget *(MeetingProject &)> makeNotesPage;
    };
    // The services every panel made afterwards gets.
    static void setDefaultServices(Services services);

    explicit ChatPanel(QWidget *parent = nullptr);
    ~ChatPanel() override;

    void setProject(MeetingProject *project);
    MeetingProject *project() const;
    void setSegments(const QList<TranscriptSegment> &segments);
    const QList<TranscriptSegment> &segments() const { return m_segments; }
    void setLive(bool live);
    bool isLive() const { return m_live; }
    // The width of the page beside which the panel stands; 0 or less while not measured. Followed by itself
    // from the parent's width unless set.
    void setContainerWidth(double width);
    // The height the window toolbar covers at the top of the page; handed to the pages.
    void setTopInset(double inset);
    double topInset() const { return m_topInset; }
    double containerWidth() const { return m_containerWidth; }

    // The width read from "ui.chatWidth": the default when unset or not a number.
    static double storedWidth();
    // The width shown for a chosen width `base`, given the page's width and the toolbar's room.
    static double effectiveWidth(double base, double containerWidth, double toolbarMaxWidth);
    double effectiveWidth() const;
    std::optional<double> liveWidth() const { return m_liveWidth; }
    double chosenWidth() const { return m_storedWidth; }

    // The resize handle's drag: its start, the pointer's travel since then (positive to the right) and its end.
    void beginDrag();
    void dragBy(qreal distance);
    void endDrag();

    bool isEdgeVisible() const { return m_edgeVisible; }
    SplitHandle *handle() const { return m_handle; }
    // The page shown while open; none while closed.
    QWidget *currentPage() const { return m_page; }
    ChatPage *chatPage() const;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openChanged(bool animated);
    void buildPage();
    void refreshWidth();
    void setFrameWidth(qreal width);
    void setEdgeVisible(bool visible);
    void relayout();
    void reportFrame();

    QPointer<MeetingProject> m_project;
    QList<TranscriptSegment> m_segments;
    bool m_live = false;
    double m_containerWidth = 0;
    double m_topInset = 0;
    bool m_containerGiven = false;
    double m_storedWidth;
    std::optional<double> m_liveWidth;
    std::optional<double> m_dragStart;
    bool m_edgeVisible = false;
    qreal m_frameWidth = 0;
    Services m_services;
    SplitHandle *m_handle;
    QPointer<QWidget> m_page;
    SpringAnimation *m_frameAnimation;
    std::vector<std::unique_ptr<ScheduledCall>> m_handleWaits;
};

} // namespace pelko
