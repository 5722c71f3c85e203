/*
 * A notice is a widget marked with a property that holds its urgency, and the factory turns that
 * mark into the element's role. tell() marks the widget, makes sure it has a watcher, stores the
 * text as the accessible name and then either sends the alert at once or leaves it pending for the
 * watcher to send when the widget shows.
 */
#include "ui/kit/accessible_notice.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QObject>
#include <QVariant>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace pelko::accessible_notice {

namespace accessible_notice_detail {

inline constexpr auto kProperty = "pelkoAccessibleNotice";

class NoticeElement final : public QAccessibleWidget
{
public:
    NoticeElement(QWidget *widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}
};

QAccessible::Role roleOf(const QObject *widget)
{
    // The mark is the urgency plus one, since an unset property reads as 0: a notification is
    // stored as 1, an alert as 2, and the factory takes only values above 0.
    return widget->property(kProperty).toInt() == int(Urgency::alert) + 1 ? QAccessible::AlertMessage
                                                                          : QAccessible::Notification;
}

QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (object && object->isWidgetType() && object->property(kProperty).toInt() > 0)
        return new NoticeElement(static_cast<QWidget *>(object), roleOf(object));
    return nullptr;
}

void sendAlert(QWidget *widget)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent alert(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

// Holds the text a notice has not told yet, until its widget shows.
class ShowWatch final : public QObject
{
public:
    explicit ShowWatch(QWidget *widget) : QObject(widget)
    {
        setObjectName(u"pelkoNoticeShowWatch"_s);
        widget->installEventFilter(this);
    }
    bool pending = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && pending && watched == parent()) {
            pending = false;
            sendAlert(static_cast<QWidget *>(watched));
        }
        return false;
    }
};

} // namespace accessible_notice_detail

void tell(QWidget *widget, const QString &text, Urgency urgency)
{
    namespace d = accessible_notice_detail;
    if (!widget)
        return;
    static const bool installed = [] {
        QAccessible::installFactory(&d::factory);
        return true;
    }();
    Q_UNUSED(installed);
    const int mark = int(urgency) + 1;
    if (widget->property(d::kProperty).toInt() != mark) {
        widget->setProperty(d::kProperty, mark);
        // An element made before the mark keeps its old form; the next request makes it again as a notice.
        QAccessibleInterface *existing = QAccessible::queryAccessibleInterface(widget);
        if (existing && (!dynamic_cast<d::NoticeElement *>(existing) || existing->role() != d::roleOf(widget)))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
    }
    auto *watch = dynamic_cast<d::ShowWatch *>(
        widget->findChild<QObject *>(u"pelkoNoticeShowWatch"_s, Qt::FindDirectChildrenOnly));
    // The watcher is a child of the widget and goes with it; finding it by name keeps later calls
    // from adding a second filter.
    if (!watch)
        watch = new d::ShowWatch(widget);
    // The name doubles as the record of what was last told, so a changed urgency with the same
    // text swaps the element but sends no alert.
    if (widget->accessibleName() == text)
        return;
    widget->setAccessibleName(text);
    // Several texts set while the widget is hidden leave one pending alert, and the last of them
    // is the name when it is sent. An empty text withdraws it.
    if (text.isEmpty()) {
        watch->pending = false;
    } else if (widget->isVisible()) {
        watch->pending = false;
        d::sendAlert(widget);
    } else {
        watch->pending = true;
    }
}

} // namespace pelko::accessible_notice
