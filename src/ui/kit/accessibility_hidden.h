#pragma once
// Hiding a widget and everything inside it from assistive technologies without hiding it from the eye: a
// decorative picture, or the content under a full-window overlay. The widget stays in the accessibility tree as an
// invisible element without children, so nothing in it is announced or reachable.
class QWidget;

namespace pelko {

void setAccessibilityHidden(QWidget *widget, bool hidden);
bool isAccessibilityHidden(const QWidget *widget);

} // namespace pelko
