#pragma once
// Return and the keypad's Enter press the focused button, as Space does: the way buttons take them on a Linux
// desktop. Qt's own buttons leave Return to the dialog they sit in, and the program's buttons (styled buttons,
// sidebar and menu rows, chips, cards) are drawn on QAbstractButton, which takes Space alone. Qt's push buttons,
// check boxes and radio buttons keep their own handling.
#include <QObject>

namespace pelko {

class ReturnPressesButtons : public QObject
{
    Q_OBJECT
public:
    // Watches the whole application from now on; calling it again does nothing.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace pelko
