#pragma once
// A dialog drawn as a card inside its window (over a dimmed page) rather than as a window of its own: assistive
// technologies meet it as a plain widget, so a screen reader announces the window's name and then the focused
// button, never the question asked. Marked here, the card is a modal dialog element named by its title, with its
// message as the description, and the reader speaks both when the focus moves into it.
#include <QAccessible>

class QString;
class QWidget;

namespace pelko {

// Makes `card` a modal dialog element named `title` and described by `message`. Call it before the card is shown;
// called again (a card that changes its texts), the element follows.
void exposeAsDialog(QWidget *card, const QString &title, const QString &message);
bool isExposedAsDialog(const QWidget *widget);

// Makes `widget` an element of `role` named `name`: a container that holds the keys for what it stands for (a list
// whose arrows move the choice, a menu drawn as a card) says so, where a plain widget is read as a nameless filler.
void exposeWithRole(QWidget *widget, QAccessible::Role role, const QString &name);

} // namespace pelko
