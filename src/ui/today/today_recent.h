#pragma once
// The Recent column of the Today page: its header (title, All / With to-dos filter, link to the library), the
// empty texts and the recording cards.
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>

class QLabel;

namespace pelko {

class MeetingProject;
class PressBounce;
class SpringAnimation;
class RecordingCardHoverActions;
class RecordingHoverPreview;
class TodayView;
struct StudyEvent;

// One recording's card: course, title, meta line, a four-line overview, to-do and question counts, "View notes";
// quick actions and a preview on hover when the recording is completed. Hovering moves the fill, "View notes" and
// the quick actions along one spring; a press dips the card and springs it back. With reduce motion on, or off
// screen, hovering shows its end state at once.
class RecentCard : public QWidget
{
    Q_OBJECT
public:
    RecentCard(TodayView &page, MeetingProject &recording, int toDoCount, QWidget *parent = nullptr);

    const QUuid &recordingID() const { return m_id; }
    bool hovering() const { return m_hovering; }
    void setHovering(bool hovering);
    bool completed() const { return m_completed; }
    // Null when the recording has no notes.
    QLabel *viewNotes() const { return m_viewNotes; }
    // "View notes" can be seen: not faded out all the way.
    bool viewNotesShown() const;
    RecordingCardHoverActions *quickActions() const { return m_actions; }
    bool quickActionsShown() const;
    // How far the card is into its hover state: 0 at rest, 1 hovered (past 1 while the spring overshoots).
    qreal hoverAmount() const { return m_hoverAmount; }
    PressBounce *pressBounce() const { return m_press; }
    // Draws the card's glow and press bounce through `holder`, the wrapper the card fills.
    void holdSurfaceIn(QWidget *holder);
    RecordingHoverPreview *preview() const { return m_preview; }
    QLabel *overview() const { return m_overview; }

    // The notes hold a character that is not white space.
    static bool hasNotes(const MeetingProject &recording);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeActions();
    void showHoverAt(qreal amount);

    QUuid m_id;
    std::function<void()> m_open;
    bool m_completed;
    bool m_hovering = false;
    qreal m_hoverAmount = 0;
    SpringAnimation *m_hoverMotion = nullptr;
    PressBounce *m_press = nullptr;
    QLabel *m_viewNotes = nullptr;
    QLabel *m_overview = nullptr;
    RecordingCardHoverActions *m_actions = nullptr;
    RecordingHoverPreview *m_preview = nullptr;
};

// A capsule of the theme's panel fill behind its children: the filter's pill here, the More button of the Next 7
// Days column.
class PanelCapsule : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The column as it stands now; made again whenever what it shows may have changed.
class RecentColumn : public QWidget
{
    Q_OBJECT
public:
    RecentColumn(TodayView &page, const QList<StudyEvent> &openEvents, QWidget *parent = nullptr);

    QList<RecentCard *> cards() const;
    // Null while cards are shown.
    QLabel *emptyText() const { return m_empty; }
    QList<QWidget *> filterSegments() const { return m_segments; }

private:
    QLabel *m_empty = nullptr;
    QList<QWidget *> m_segments;
};

} // namespace pelko
