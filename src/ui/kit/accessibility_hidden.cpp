/*
 * A mark kept as a dynamic property on the widget decides which accessibility element Qt gets for
 * it. Changing the mark installs the factory, stores the property and then drops the cached
 * element, so the next query asks the factory again and meets either the childless invisible
 * element or, with the mark off, the widget's usual one.
 */
#include "ui/kit/accessibility_hidden.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace pelko {

namespace accessibility_hidden_detail {

inline constexpr auto kProperty = "pelkoAccessibilityHidden";

class HiddenElement final : public QAccessibleWidget
{
public:
    explicit HiddenElement(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Grouping) {}
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        // Nothing hidden is reached: not with the keyboard either.
        state.focusable = false;
        state.focused = false;
        return state;
    }
    // The three child methods agree on an empty element, so a walk down the tree ends here and the
    // widgets inside are not listed.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text) const override { return {}; }
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (object && object->isWidgetType() && object->property(kProperty).toBool())
        return new HiddenElement(static_cast<QWidget *>(object));
    return nullptr;
}

void installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace accessibility_hidden_detail

void setAccessibilityHidden(QWidget *widget, bool hidden)
{
    using namespace accessibility_hidden_detail;
    // An unmarked widget reads as false, so clearing a mark that was never set ends here without
    // installing the factory.
    if (!widget || isAccessibilityHidden(widget) == hidden)
        return;
    installFactory();
    widget->setProperty(kProperty, hidden);
    // An element made before the change keeps its old form; the next request makes it again in the new one.
    if (QAccessibleInterface *existing = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

bool isAccessibilityHidden(const QWidget *widget)
{
    return widget && widget->property(accessibility_hidden_detail::kProperty).toBool();
}

} // namespace pelko
