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
class RecordingCardHoverActions;
class RecordingHoverPreview;
class TodayView;
struct StudyEvent;

// One recording's card: course, title, meta line, a four-line overview, to-do and question counts, "View notes";
// quick actions and a preview on hover when the recording is completed.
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
    bool viewNotesShown() const;
    RecordingCardHoverActions *quickActions() const { return m_actions; }
    bool quickActionsShown() const;
    RecordingHoverPreview *preview() const { return m_preview; }
    QLabel *overview() const { return m_overview; }

    // The notes hold a character that is not white space.
    static bool hasNotes(const MeetingProject &recording);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeActions();

    QUuid m_id;
    std::function<void()> m_open;
    bool m_completed;
    bool m_hovering = false;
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
