#pragma once
// Filing a recording into a course from the notes side: the capsule pull-down that shows and picks a course, the
// local course change with its undoable toast, and a watching device's request to change a live recording's course.
#include <QCoroTask>
#include <QList>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class QMenu;

namespace pelko {

class CourseCategory;
class MeetingProject;
class SpringAnimation;

// A pull-down button with the chosen course's name; its menu lists the courses in the given order and "No Course".
// It keeps no state: the caller applies a pick and hands the new choice back.
class NotesCategoryMenu : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 32;
    static constexpr int kMaxWidth = 220;

    using Pick = std::function<void(const std::optional<QUuid> &)>;
    NotesCategoryMenu(std::optional<QUuid> selected, Pick onPick, QList<CourseCategory *> categories,
                      QWidget *parent = nullptr);

    // A new choice cross-fades the title and its colour along the toggle spring (at once with reduce motion or
    // unseen).
    void setSelected(const std::optional<QUuid> &selected);
    // 0 at the start of a change of choice ... 1 once the new title stands alone.
    qreal changeProgress() const { return m_change; }
    void setCategories(const QList<CourseCategory *> &categories);
    const std::optional<QUuid> &selected() const { return m_selected; }

    // The course's name, or "Choose Course" for none or an id no course has.
    QString title() const;
    // The menu as it opens now: rebuilt from the courses and the choice.
    QMenu *menu();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void refresh();

    std::optional<QUuid> m_selected;
    Pick m_onPick;
    QList<CourseCategory *> m_categories;
    QMenu *m_menu;
    // The title and choice being faded out, and how far the change has come.
    QString m_oldTitle;
    bool m_oldChosen = false;
    qreal m_change = 1;
    SpringAnimation *m_changeMotion;
};

// The first of `categories` with that id; none for no id or an id no course has.
CourseCategory *courseWithID(const QList<CourseCategory *> &categories, const std::optional<QUuid> &id);

// Moves the recording into the course (none: out of every course), unless it is there already, and shows a toast
// with Undo for 5 s. `categories` only name the course in the toast.
void assignRecordingCourse(MeetingProject &project, const std::optional<QUuid> &category,
                           const QList<CourseCategory *> &categories);
// The stored part of a course change: the course as the user's choice, the change time, the save and the report
// to the live session of a relayed recording.
void setRecordingCourse(const std::optional<QUuid> &category, MeetingProject &project);
// Asks the server to change the course of another device's live recording; true when it accepted. A refusal or
// failure shows its toast for 4 s and gives false. Nothing changes on this device.
QCoro::Task<bool> changeLiveSessionCourse(QString sessionID, std::optional<QUuid> category);

} // namespace pelko
