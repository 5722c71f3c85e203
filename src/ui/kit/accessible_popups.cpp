/*
 * The application's accessibility element is replaced by one that adds visible popup windows to
 * Qt's own list of windows. Count, child and index all come from one helper that rebuilds the list
 * on each call, so they follow popups as they open and close, and an index holds only until the
 * list changes.
 */
#include "ui/kit/accessible_popups.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QApplication>
#include <QWidget>

namespace pelko {
namespace accessible_popups_detail {

class ApplicationWithPopups final : public QAccessibleApplication
{
public:
    int childCount() const override { return int(children().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QObjectList list = children();
        if (index < 0 || index >= list.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(list.at(index));
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(children().indexOf(child->object())) : -1;
    }

private:
    // The windows the base lists, then each popup shown.
    QObjectList children() const
    {
        QObjectList list;
        // The base methods are named in full: the plain virtual calls would come back to this
        // class and recurse through children().
        for (int i = 0; i < QAccessibleApplication::childCount(); ++i) {
            if (QAccessibleInterface *window = QAccessibleApplication::child(i))
                list.append(window->object());
        }
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            // A popup the base already lists is not added twice, which would give one window two
            // places in the list.
            if (window->windowType() == Qt::Popup && window->isVisible() && !list.contains(window))
                list.append(window);
        }
        return list;
    }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Qt offers the class names of an object from the most derived up, so a QApplication subclass
    // also matches, at its QApplication step.
    if (object && object == qApp && className == QLatin1String(QApplication::staticMetaObject.className()))
        return new ApplicationWithPopups;
    return nullptr;
}

} // namespace accessible_popups_detail

void exposePopupWindows()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessible_popups_detail::factory);
        // The cache hands out the element it already holds; the next request makes the new one.
        if (QAccessibleInterface *existing = QAccessible::queryAccessibleInterface(qApp);
            existing && !dynamic_cast<accessible_popups_detail::ApplicationWithPopups *>(existing))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace pelko
