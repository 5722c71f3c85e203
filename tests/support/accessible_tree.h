#pragma once
// Walking the accessibility tree as an assistive technology does, from a widget's element down through children.
#include <QAccessible>
#include <QList>
#include <QWidget>

namespace pelko::test {

// Every element reachable from `root`'s accessibility element, walking down through children.
inline QList<QAccessibleInterface *> reachableElements(QWidget *root)
{
    QList<QAccessibleInterface *> found;
    QList<QAccessibleInterface *> pending{QAccessible::queryAccessibleInterface(root)};
    while (!pending.isEmpty()) {
        QAccessibleInterface *element = pending.takeFirst();
        if (!element)
            continue;
        found.append(element);
        for (int i = 0; i < element->childCount(); ++i)
            pending.append(element->child(i));
    }
    return found;
}

// `hidden`, seen from `root`, is an invisible element without name or children and nothing inside it is reached.
inline bool hiddenFromAccessibility(QWidget *root, QWidget *hidden)
{
    const QList<QObject *> inside = hidden->findChildren<QObject *>();
    for (QAccessibleInterface *element : reachableElements(root)) {
        if (inside.contains(element->object()))
            return false;
        if (element->object() == hidden &&
            (!element->state().invisible || element->childCount() != 0 || !element->text(QAccessible::Name).isEmpty()))
            return false;
    }
    return true;
}

} // namespace pelko::test
