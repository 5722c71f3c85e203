#include "ui/kit/tooltip_descriptions.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace pelko {

void ToolTipDescriptions::install()
{
    static ToolTipDescriptions *watch = nullptr;
    if (!watch && qApp) {
        watch = new ToolTipDescriptions;
        watch->setParent(qApp);
        qApp->installEventFilter(watch);
    }
}

bool ToolTipDescriptions::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ToolTipChange)
        return QObject::eventFilter(watched, event);
    // Nobody listens while no assistive technology is active, and an element made here for a widget still being
    // built would be made too early.
    if (!QAccessible::isActive() || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (widget->accessibleDescription().isEmpty()) {
        QAccessibleEvent changed(widget, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
    return false;
}

} // namespace pelko
