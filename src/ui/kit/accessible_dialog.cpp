/*
 * Two dynamic properties, one for the dialog mark and one for a role number, tell a single factory
 * which element to make for a widget. Each expose function stores its property, drops a cached
 * element of the old form and then sets the accessible texts, so the next query builds an element
 * that fits the mark.
 */
#include "ui/kit/accessible_dialog.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>
#include <QVariant>
#include <QWidget>

namespace pelko {

namespace accessible_dialog_detail {

inline constexpr auto kProperty = "pelkoAccessibleDialog";
inline constexpr auto kRoleProperty = "pelkoAccessibleRole";

class DialogElement final : public QAccessibleWidget
{
public:
    explicit DialogElement(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Dialog) {}
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Nothing behind the card answers while it is up.
        state.modal = true;
        return state;
    }
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    // The dialog mark is tested first, so a widget that carries both properties becomes a dialog
    // and its stored role is not used.
    if (object && object->isWidgetType() && object->property(kProperty).toBool())
        return new DialogElement(static_cast<QWidget *>(object));
    if (object && object->isWidgetType() && object->property(kRoleProperty).isValid())
        return new QAccessibleWidget(static_cast<QWidget *>(object),
                                     QAccessible::Role(object->property(kRoleProperty).toInt()));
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

} // namespace accessible_dialog_detail

void exposeAsDialog(QWidget *card, const QString &title, const QString &message)
{
    using namespace accessible_dialog_detail;
    if (!card)
        return;
    if (!isExposedAsDialog(card)) {
        installFactory();
        card->setProperty(kProperty, true);
        // An element made before the mark keeps its old form; the next request makes it again as a dialog.
        QAccessibleInterface *existing = QAccessible::queryAccessibleInterface(card);
        // The query above can itself have made the element, already from the factory and in the
        // new form; only an element of another type is dropped.
        if (existing && !dynamic_cast<DialogElement *>(existing))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
    }
    card->setAccessibleName(title);
    card->setAccessibleDescription(message);
}

void exposeWithRole(QWidget *widget, QAccessible::Role role, const QString &name)
{
    using namespace accessible_dialog_detail;
    if (!widget)
        return;
    // An unset property converts to 0, which is also the number of QAccessible::NoRole, so the
    // isValid() test lets a first call with that role store it.
    if (widget->property(kRoleProperty).toInt() != int(role) || !widget->property(kRoleProperty).isValid()) {
        installFactory();
        widget->setProperty(kRoleProperty, int(role));
        if (QAccessibleInterface *existing = QAccessible::queryAccessibleInterface(widget);
            existing && existing->role() != role)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
    }
    widget->setAccessibleName(name);
}

bool isExposedAsDialog(const QWidget *widget)
{
    return widget && widget->property(accessible_dialog_detail::kProperty).toBool();
}

} // namespace pelko
