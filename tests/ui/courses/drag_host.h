/*
 * Provides the widgets for drag and drop tests and the mouse input that moves a card over them.
 * DragHost is given one CategoryDrag and passes it to the ghost, to the drop target modifier on
 * each row and to the draggable on each card, so they all work on the same drag. The rows and
 * cards know nothing of dragging themselves: the helper objects attached to them supply it. A test
 * adds rows and cards, shows the window so that the layouts have placed them, and then calls
 * drag().
 */
#pragma once
// A small window shaped like the application's: a sidebar with the row of all recordings and folder rows that are
// drop targets, a grid of recording cards that can be dragged, and the ghost over the whole content. Cards count
// their own clicks, so a test sees whether dragging left them alone.
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "ui/courses/category_drag.h"
#include "ui/courses/category_drag_ghost.h"
#include "ui/courses/category_draggable.h"
#include "ui/courses/category_drop_target_modifier.h"
#include "ui/kit/app_font.h"
#include "ui/kit/theme_colors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

namespace pelko::test {

// Counts a click when a press on the card is followed by a release inside it. A release that
// arrives outside ends the press without counting.
class TestCard : public QWidget
{
public:
    TestCard(const QString &title, QSize size) : m_title(title)
    {
        setFixedSize(size);
    }
    int clicks = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        m_down = true;
        // An accepted press stays with the card instead of going on to its parent.
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (m_down && rect().contains(event->position().toPoint()))
            ++clicks;
        m_down = false;
        event->accept();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(hairlineColor().color(), 1));
        painter.setBrush(themePanelFill().color());
        // The inset of half a pixel puts the 1 pixel pen on pixel centres, so the outline is sharp
        // and stays inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        painter.setPen(primaryTextColor().color());
        painter.setFont(appFont(15, FontWeight::semibold));
        painter.drawText(rect().adjusted(16, 14, -16, -14), Qt::AlignLeft | Qt::AlignTop, m_title);
    }

private:
    QString m_title;
    bool m_down = false;
};

// Only paints its name; everything it does as a drop target comes from the modifier that addRow()
// attaches.
class TestRow : public QWidget
{
public:
    explicit TestRow(const QString &name) : m_name(name) { setFixedHeight(32); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(primaryTextColor().color());
        painter.setFont(appFont(13, FontWeight::medium));
        painter.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignLeft | Qt::AlignVCenter, m_name);
    }

private:
    QString m_name;
};

// Keeps a reference to the drag and a plain pointer to the store and owns neither, so both have to
// outlive the window.
class DragHost : public QWidget
{
public:
    DragHost(CategoryDrag &drag, LibraryStore *store) : m_drag(drag), m_store(store)
    {
        resize(900, 560);
        setAutoFillBackground(true);
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        content = new QWidget(this);
        outer->addWidget(content);
        auto *columns = new QHBoxLayout(content);
        columns->setContentsMargins(12, 12, 12, 12);
        sidebar = new QWidget(content);
        sidebar->setFixedWidth(220);
        sidebarRows = new QVBoxLayout(sidebar);
        sidebarRows->setContentsMargins(0, 0, 0, 0);
        sidebarRows->setSpacing(4);
        // The stretch is added first and stays last, which holds the rows at the top of the
        // sidebar.
        sidebarRows->addStretch(1);
        columns->addWidget(sidebar);
        auto *gridHolder = new QWidget(content);
        grid = new QGridLayout(gridHolder);
        grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid->setSpacing(16);
        columns->addWidget(gridHolder, 1);
        // Created after the sidebar and the grid's holder, so it is stacked above both. Rows and
        // cards added later become children of those two and therefore stay below it.
        ghost = new CategoryDragGhost(content, drag);
    }

    TestRow *addRow(const QString &name, const DropTarget &target)
    {
        auto *row = new TestRow(name);
        // Inserts before the stretch: with only the stretch there, count() is 1 and the first row
        // goes to index 0, the second to index 1.
        sidebarRows->insertWidget(sidebarRows->count() - 1, row);
        new CategoryDropTargetModifier(row, target, m_drag);
        return row;
    }
    // The title is read once, so renaming the project later does not change the card.
    TestCard *addCard(MeetingProject *project, QSize size = QSize(260, 120))
    {
        auto *card = new TestCard(project->displayTitle(), size);
        const int index = grid->count();
        // Fills two columns row by row: indexes 0, 1 and 2 go to (0, 0), (0, 1) and (1, 0).
        grid->addWidget(card, index / 2, index % 2);
        new CategoryDraggable(card, project, m_store, m_drag);
        return card;
    }
    // Finds the helper among the row's children and returns null for a widget that has none.
    static CategoryDropTargetModifier *modifier(QWidget *row) { return row->findChild<CategoryDropTargetModifier *>(); }
    static CategoryDraggable *draggable(QWidget *card) { return card->findChild<CategoryDraggable *>(); }

    // In window coordinates, as the path of drag() expects; meaningful once the layout has placed
    // the widget.
    QPoint centreOf(QWidget *widget) const { return widget->mapTo(this, widget->rect().center()); }

    // Presses on the card at `from` (card coordinates), moves through `path` (window coordinates) and releases
    // at the last point unless `release` is false.
    void drag(TestCard *card, QPoint from, const QList<QPoint> &path, bool release = true)
    {
        // Every event goes to the card, even for points over the sidebar, just as a real press
        // keeps the mouse with the widget it began on. Each point is therefore mapped from the
        // window to the card at the time it is sent.
        QTest::mousePress(card, Qt::LeftButton, Qt::NoModifier, from);
        for (const QPoint &point : path)
            QTest::mouseMove(card, card->mapFrom(this, point));
        // Without the release the drag stays under way, so a test can look at the ghost and the
        // targets in between. With it the path must hold at least one point, since last() needs
        // one.
        if (release)
            QTest::mouseRelease(card, Qt::LeftButton, Qt::NoModifier, card->mapFrom(this, path.last()));
    }

    QWidget *content = nullptr;
    QWidget *sidebar = nullptr;
    QVBoxLayout *sidebarRows = nullptr;
    QGridLayout *grid = nullptr;
    CategoryDragGhost *ghost = nullptr;

private:
    CategoryDrag &m_drag;
    LibraryStore *m_store;
};

} // namespace pelko::test
