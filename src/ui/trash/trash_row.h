#pragma once
// One recording in the bin: its kind's icon, title and when it was deleted, a Restore pill, and a context menu that
// also deletes it forever. The row keeps the texts it shows, so it can still be drawn while it leaves the list
// after its record is gone.
#include "core/date.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>

class QMenu;

namespace pelko {

class MeetingProject;
class OneLineText;
class SpringAnimation;
class StyledButton;

class TrashRow : public QWidget
{
    Q_OBJECT
public:
    using Action = std::function<void(const QList<MeetingProject *> &)>;

    static constexpr int kHeight = 52;
    static constexpr int kCornerRadius = 14;

    TrashRow(MeetingProject *project, Action onRestore, Action onDelete, QWidget *parent = nullptr);
    ~TrashRow() override;

    QUuid projectID() const { return m_id; }
    MeetingProject *project() const { return m_project; }

    // The second line: when the recording was deleted (the year only for another year than `now`'s) and its
    // length when one was measured, joined by " · ".
    static QString detailLine(const MeetingProject &project, Date now);
    // "waveform" for a recording made in the application, "doc.text" for everything else.
    static QString iconName(const MeetingProject &project);

    // Reads the texts again from the record.
    void refresh();
    QString titleText() const;
    QString detailText() const;
    QString shownIconName() const { return m_iconName; }
    StyledButton *restoreButton() const { return m_restore; }
    // The row's context menu, owned by `parent`.
    QMenu *makeContextMenu(QWidget *parent);

    bool isHovering() const { return m_hovering; }
    void setHovering(bool hovering);
    // How far the hover fill has come, 0...1.
    qreal hoverAmount() const { return m_hoverAmount; }

    // Arriving and leaving: below 1 the row is drawn as a picture of itself, scaled about its centre from 0.97
    // and faded by the same amount; at 1 it is the live row again.
    void setPresence(qreal presence);
    qreal presence() const { return m_presence; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QPointer<MeetingProject> m_project;
    QUuid m_id;
    Action m_onRestore;
    Action m_onDelete;
    QString m_iconName;
    QWidget *m_content;
    QWidget *m_icon;
    OneLineText *m_title;
    OneLineText *m_detail;
    StyledButton *m_restore;
    SpringAnimation *m_hoverAnimation;
    bool m_hovering = false;
    qreal m_hoverAmount = 0;
    qreal m_presence = 1;
    QPixmap m_snapshot;
};

} // namespace pelko
