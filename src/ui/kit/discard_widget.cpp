#include "ui/kit/discard_widget.h"

#include <QWidget>

namespace pelko {

void discardWidget(QWidget *widget)
{
    if (!widget)
        return;
    // Hidden first, so the widget's hide handling runs now, in order, before whatever takes its place appears.
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

} // namespace pelko
