#include "support/accessibility_probe.h"
#include "support/screen_check.h"

#include <QAccessible>
#include <QApplication>
#include <QSet>
#include <QWidget>

#include <algorithm>

namespace pelko::test {

namespace accessibility_probe_detail {

// Bounds that keep a large list from taking the walk's time; the questions that go wrong go wrong at the first rows.
inline constexpr int kMostChildren = 2000;
inline constexpr int kMostRows = 200;
inline constexpr int kMostColumns = 20;
inline constexpr int kDeepest = 100;

class Asker
{
public:
    int asked() const { return int(m_seen.size()); }

    void ask(QAccessibleInterface *element, int depth)
    {
        if (!element || !element->isValid() || depth > kDeepest || m_seen.contains(element))
            return;
        m_seen.insert(element);
        // What a reader shows of every element it meets.
        (void)element->text(QAccessible::Name);
        (void)element->text(QAccessible::Description);
        (void)element->state();
        (void)element->rect();
        if (QAccessibleTableInterface *table = element->tableInterface())
            askCells(table);
        const int count = std::min(element->childCount(), kMostChildren);
        for (int index = 0; index < count; ++index) {
            QAccessibleInterface *child = element->child(index);
            if (!child)
                continue;
            // A reader finds its way back up by the child's parent and its index there.
            if (QAccessibleInterface *parent = child->parent())
                (void)parent->indexOfChild(child);
            ask(child, depth + 1);
        }
    }

private:
    static void askCells(QAccessibleTableInterface *table)
    {
        const int rows = std::min(table->rowCount(), kMostRows);
        const int columns = std::min(table->columnCount(), kMostColumns);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column)
                (void)table->cellAt(row, column);
        }
        (void)table->selectedCells();
    }

    QSet<QAccessibleInterface *> m_seen;
};

} // namespace accessibility_probe_detail

int askAsAssistiveTechnology(QWidget *root)
{
    accessibility_probe_detail::Asker asker;
    if (root)
        asker.ask(QAccessible::queryAccessibleInterface(root), 0);
    return asker.asked();
}

int askShownWindowsAsAssistiveTechnology()
{
    accessibility_probe_detail::Asker asker;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (isShownWindow(window))
            asker.ask(QAccessible::queryAccessibleInterface(window), 0);
    }
    return asker.asked();
}

} // namespace pelko::test
