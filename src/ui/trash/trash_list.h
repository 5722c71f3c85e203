#pragma once
// The bin's list: one TrashRow per recording, 8 points apart, built only near the visible area. When the records
// change, rows that arrive scale up from 0.97 and fade in, rows that leave do the reverse, and the others move to
// their new places, all on the standard spring.
#include "ui/trash/trash_row.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QUuid>

namespace pelko {

class MeetingProject;
class SpringAnimation;

class TrashList : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int kSpacing = 8;
    static constexpr int kSideInset = 32;
    static constexpr int kBottomInset = 32;

    TrashList(TrashRow::Action onRestore, TrashRow::Action onDelete, QWidget *parent = nullptr);
    ~TrashList() override;

    // The records to list, in order. A change of the order animates unless `animated` is false.
    void setProjects(const QList<MeetingProject *> &projects, bool animated = true);
    // Every built row reads its texts again.
    void refreshTexts();

    int count() const { return int(m_entries.size()); }
    // The rows built now, in list order; rows on their way out are not among them.
    QList<TrashRow *> builtRows() const;
    TrashRow *rowFor(const QUuid &id) const { return m_rows.value(id); }
    static int rowTop(int index) { return index * (TrashRow::kHeight + kSpacing); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Entry {
        QUuid id;
        QPointer<MeetingProject> project;
    };
    struct Motion {
        int from = 0;
        int to = 0;
        bool arriving = false;
    };

    void buildNearViewport(const QSet<QUuid> &arriving);
    void dropFarRows();
    void placeRow(TrashRow *row, int top);
    void updateCanvas();
    void step(qreal progress);
    void finishMotion();
    std::pair<int, int> indicesNearViewport() const;

    TrashRow::Action m_onRestore;
    TrashRow::Action m_onDelete;
    QWidget *m_canvas;
    QList<Entry> m_entries;
    QHash<QUuid, TrashRow *> m_rows;
    QHash<TrashRow *, Motion> m_motion;
    QList<TrashRow *> m_leaving;
    SpringAnimation *m_animation;
};

} // namespace pelko
