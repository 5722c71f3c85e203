#pragma once
// Showing and hiding a widget with a fade along a spring, through its ShapeEffect's opacity: coming in it fades up
// from where it stands (clear when it was hidden), going out it fades down and only then hides, so it keeps its
// place until it can no longer be seen. With reduce motion on, or the widget off screen, both happen at once.
class QWidget;

namespace pelko {

class Spring;

void setVisibleFading(QWidget *widget, bool visible, const Spring &spring);
// Shows a hidden widget fading in; one already shown stays as it is.
inline void showFading(QWidget *widget, const Spring &spring)
{
    setVisibleFading(widget, true, spring);
}

} // namespace pelko
