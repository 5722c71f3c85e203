/*
 * A button marked by a dynamic property gets a check box element that reads its state from the
 * button on every request and stores none. Its actions go back through the button's own click().
 * Marking installs the factory once, sets the property and drops an element of another type, in
 * that order, so the next query finds both factory and mark in place.
 */
#include "ui/kit/accessible_switch.h"

#include "core/bilingual_text.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QString>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace pelko {

namespace accessible_switch_detail {

inline constexpr auto kProperty = "pelkoAccessibleSwitch";

class SwitchElement final : public QAccessibleWidget
{
public:
    explicit SwitchElement(QAbstractButton *button) : QAccessibleWidget(button, QAccessible::CheckBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return appLocalized(CatalogueKey(button()->isChecked() ? u"开"_s : u"关"_s));
        // The base class is the one for plain widgets and knows nothing of a button's label, so
        // the label is supplied here when no accessible name is set.
        if (t == QAccessible::Name && button()->accessibleName().isEmpty())
            return button()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }
    // What the button draws inside it is part of the switch, not elements of their own.
    int childCount() const override { return 0; }
    QStringList actionNames() const override { return {pressAction(), toggleAction()}; }
    void doAction(const QString &name) override
    {
        // Both names do the same: click() toggles a checkable button and sends its clicked signal,
        // so the code connected to it runs as for a mouse click.
        if ((name == pressAction() || name == toggleAction()) && button()->isEnabled())
            button()->click();
    }

private:
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (object && object->property(kProperty).toBool())
        if (auto *button = qobject_cast<QAbstractButton *>(object))
            return new SwitchElement(button);
    return nullptr;
}

} // namespace accessible_switch_detail

void exposeAsSwitch(QAbstractButton *button)
{
    using namespace accessible_switch_detail;
    if (!button || button->property(kProperty).toBool())
        return;
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    Q_UNUSED(installed);
    button->setProperty(kProperty, true);
    // An element made before the mark keeps its old form; the next request makes it again as a switch.
    if (QAccessibleInterface *existing = QAccessible::queryAccessibleInterface(button);
        existing && !dynamic_cast<SwitchElement *>(existing))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

} // namespace pelko
