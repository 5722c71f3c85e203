#include "ui/kit/return_presses_buttons.h"

#include "ui/kit/key_alone.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace pelko {

void ReturnPressesButtons::install()
{
    static ReturnPressesButtons *watch = nullptr;
    if (!watch && qApp) {
        watch = new ReturnPressesButtons;
        watch->setParent(qApp);
        qApp->installEventFilter(watch);
    }
}

bool ReturnPressesButtons::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || !pressedAlone(key))
        return false;
    auto *button = qobject_cast<QAbstractButton *>(watched);
    // Only the button that has the focus: a key another widget passed on to its parent is not the parent's press.
    if (!button || !button->hasFocus() || !button->isEnabled() || qobject_cast<QPushButton *>(button)
        || qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button))
        return false;
    // Taken here, so it never also reaches a page or sheet that reads Return as its own default; held down, the
    // button is pressed once.
    if (!key->isAutoRepeat())
        button->click();
    return true;
}

} // namespace pelko
