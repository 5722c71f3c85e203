/*
 * Keeps a scrolled column of trash rows in step with a list of projects, building widgets only for
 * entries within a screenful of the view. setProjects compares ids, moves departed rows from
 * m_rows to m_leaving, builds new ones and gives the rest a target; one animation then drives step
 * for them together. finishMotion deletes the leavers and settles the others. m_motion covers the
 * rows in m_rows and in m_leaving alike, so code that deletes a row has to take it out of m_motion
 * as well.
 */
#include "ui/trash/trash_list.h"

#include "model/meeting_project.h"
#include "ui/kit/spring.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <utility>

namespace pelko {

TrashList::TrashList(TrashRow::Action onRestore, TrashRow::Action onDelete, QWidget *parent)
    : QScrollArea(parent)
    , m_onRestore(std::move(onRestore))
    , m_onDelete(std::move(onDelete))
    , m_canvas(new QWidget)
    , m_animation(new SpringAnimation(this))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    setWidget(m_canvas);
    // After setWidget, which turns it on: the canvas is as tall as its rows, and filled it would end in a band of
    // the window's colour under the last row.
    m_canvas->setAutoFillBackground(false);
    m_animation->setSpring(standardSpring());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) { step(value.toReal()); });
    connect(m_animation, &QAbstractAnimation::finished, this, &TrashList::finishMotion);
}

TrashList::~TrashList() = default;

QList<TrashRow *> TrashList::builtRows() const
{
    QList<TrashRow *> rows;
    for (const Entry &entry : m_entries) {
        if (TrashRow *row = m_rows.value(entry.id))
            rows.append(row);
    }
    return rows;
}

void TrashList::setProjects(const QList<MeetingProject *> &projects, bool animated)
{
    QList<Entry> entries;
    QSet<QUuid> ids;
    for (MeetingProject *project : projects) {
        entries.append(Entry{project->id(), project});
        ids.insert(project->id());
    }
    QSet<QUuid> before;
    for (const Entry &entry : std::as_const(m_entries))
        before.insert(entry.id);
    // Only ids are compared: the same ids in the same order need no motion, just fresh texts.
    // m_entries is replaced either way, so its project pointers are current.
    const bool sameOrder = std::equal(entries.cbegin(), entries.cend(), m_entries.cbegin(), m_entries.cend(),
                                      [](const Entry &a, const Entry &b) { return a.id == b.id; });
    m_entries = entries;
    if (sameOrder) {
        refreshTexts();
        return;
    }

    if (m_animation->state() == QAbstractAnimation::Running) {
        // stop() does not emit finished, so finishMotion does not run and rows still leaving stay
        // in m_leaving for the new motion.
        m_animation->stop();
        // Rows stay where the interrupted motion left them and go on from there.
        for (auto it = m_motion.begin(); it != m_motion.end(); ++it)
            it->from = it.key()->y();
    }
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (ids.contains(it.key())) {
            ++it;
            continue;
        }
        TrashRow *row = it.value();
        it = m_rows.erase(it);
        if (animated) {
            m_leaving.append(row);
            // A leaver fades where it stands, so from and to are both its present y.
            m_motion.insert(row, Motion{row->y(), row->y(), false});
        } else {
            m_motion.remove(row);
            delete row;
        }
    }
    QSet<QUuid> arriving = ids;
    // An entry that was listed before but had no widget does not count as arriving: it appears at
    // its place without a fade.
    arriving.subtract(before);
    updateCanvas();
    buildNearViewport(animated ? arriving : QSet<QUuid>());
    for (qsizetype index = 0; index < m_entries.size(); ++index) {
        if (TrashRow *row = m_rows.value(m_entries.at(index).id)) {
            Motion &motion = m_motion[row];
            // With three rows and the middle one gone, the third runs from 120 to 60, a row being
            // 52 high plus a gap of 8.
            motion.to = rowTop(int(index));
            if (!animated || motion.arriving)
                motion.from = motion.to;
        }
    }
    for (TrashRow *row : std::as_const(m_leaving))
        row->raise(); // drawn over the rows that move into their place
    if (animated && !m_motion.isEmpty()) {
        m_animation->animate(0.0, 1.0);
        // Applies the starting state now instead of waiting for the animation's next value.
        step(0.0);
    } else {
        step(1.0);
        finishMotion();
    }
}

void TrashList::refreshTexts()
{
    for (TrashRow *row : std::as_const(m_rows))
        row->refresh();
}

void TrashList::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    updateCanvas();
    // Keeps the rows at their current y, even in mid-motion, and changes only the width.
    for (auto it = m_motion.cbegin(); it != m_motion.cend(); ++it)
        placeRow(it.key(), it.key()->y());
    buildNearViewport({});
}

void TrashList::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    buildNearViewport({});
    // Far rows stay during a motion; finishMotion drops them at its end.
    if (m_animation->state() != QAbstractAnimation::Running)
        dropFarRows();
}

std::pair<int, int> TrashList::indicesNearViewport() const
{
    // One screenful above and below stays built, so a scroll meets rows that are ready.
    const int height = std::max(viewport()->height(), TrashRow::kHeight);
    const int top = verticalScrollBar()->value() - height;
    const int bottom = verticalScrollBar()->value() + 2 * height;
    const int pitch = TrashRow::kHeight + kSpacing;
    // Scrolled to 600 with a viewport 300 high, 300 / 60 gives first = 5 and 1200 / 60 gives last
    // = 20, cut to the last entry. An empty list gives last = -1, so buildNearViewport builds
    // nothing.
    const int first = std::max(0, top / pitch);
    const int last = std::min(int(m_entries.size()) - 1, bottom / pitch);
    return {first, last};
}

void TrashList::buildNearViewport(const QSet<QUuid> &arriving)
{
    const auto [first, last] = indicesNearViewport();
    for (int index = first; index <= last; ++index) {
        const Entry &entry = m_entries.at(index);
        // The QPointer is null once a project is destroyed; if it had no row yet, its place stays
        // empty.
        if (m_rows.contains(entry.id) || !entry.project)
            continue;
        auto *row = new TrashRow(entry.project, m_onRestore, m_onDelete, m_canvas);
        m_rows.insert(entry.id, row);
        placeRow(row, rowTop(index));
        row->show();
        const bool arrives = arriving.contains(entry.id);
        m_motion.insert(row, Motion{rowTop(index), rowTop(index), arrives});
        // Comes after placeRow, because setPresence takes a picture of the row at its present
        // size.
        if (arrives)
            row->setPresence(0);
    }
}

void TrashList::dropFarRows()
{
    const auto [first, last] = indicesNearViewport();
    for (qsizetype index = 0; index < m_entries.size(); ++index) {
        if (index >= first && index <= last)
            continue;
        // Leavers are no longer in m_rows, so this cannot delete them ahead of finishMotion.
        if (TrashRow *row = m_rows.take(m_entries.at(index).id)) {
            m_motion.remove(row);
            delete row;
        }
    }
}

void TrashList::placeRow(TrashRow *row, int top)
{
    row->setGeometry(kSideInset, top, std::max(0, m_canvas->width() - 2 * kSideInset), TrashRow::kHeight);
}

void TrashList::updateCanvas()
{
    const int rows = int(m_entries.size());
    // Three rows give 180 - 8 + 32 = 204: the gap after the last row gives way to the bottom
    // inset.
    const int height = rows == 0 ? 0 : rowTop(rows) - kSpacing + kBottomInset;
    m_canvas->resize(viewport()->width(), std::max(height, 0));
}

void TrashList::step(qreal progress)
{
    for (auto it = m_motion.cbegin(); it != m_motion.cend(); ++it) {
        TrashRow *row = it.key();
        const Motion &motion = it.value();
        placeRow(row, int(std::lround(motion.from + (motion.to - motion.from) * progress)));
        if (m_leaving.contains(row))
            row->setPresence(1.0 - progress);
        else if (motion.arriving)
            row->setPresence(progress);
    }
}

void TrashList::finishMotion()
{
    for (TrashRow *row : std::as_const(m_leaving)) {
        m_motion.remove(row);
        delete row;
    }
    m_leaving.clear();
    for (auto it = m_motion.begin(); it != m_motion.end(); ++it) {
        // from takes the resting place too, since the next setProjects starts the row's motion
        // from it.
        it->from = it->to;
        it->arriving = false;
        it.key()->setPresence(1.0);
        placeRow(it.key(), it->to);
    }
    dropFarRows();
}

} // namespace pelko
