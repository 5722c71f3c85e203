#pragma once
// Something the window says on its own (a banner under a page's header, a toast, how far a long job has come),
// told to assistive technology as a screen reader expects it: the widget reads as a notification (or an alert,
// for what went wrong) named by its text, and the text is sent as an alert when the widget comes on screen and
// again whenever it says something new while it is shown. The same text again tells nothing.
#include <QString>

class QWidget;

namespace pelko::accessible_notice {

enum class Urgency { notification, alert };

void tell(QWidget *widget, const QString &text, Urgency urgency = Urgency::notification);

} // namespace pelko::accessible_notice
