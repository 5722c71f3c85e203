#pragma once
// A dialog's button found and clicked where the user finds it: on the card over the main window or on a message
// box in front.
#include "support/hang_limit.h"
#include "ui/kit/dialog_host.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

namespace pelko::test {

// The visible button titled `title` of the dialog shown now, wherever it shows: the card over the main window or a
// message box on the window in front.
inline QAbstractButton *dialogButton(const QString &title)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        QList<QWidget *> places;
        for (DialogHost *host : top->findChildren<DialogHost *>())
            if (host->isVisible() && host->card())
                places.append(host->card());
        if (auto *box = qobject_cast<QMessageBox *>(top))
            places.append(box);
        for (QWidget *place : places) {
            for (QAbstractButton *button : place->findChildren<QAbstractButton *>()) {
                if (button->isVisible() && button->isEnabled() && button->text() == title)
                    return button;
            }
        }
    }
    return nullptr;
}

// A click where the user would click: the button must be on screen, at a size that can be seen, in a window that
// takes input.
inline void clickDialogButton(const QString &title)
{
    QAbstractButton *button = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((button = dialogButton(title)), kHangLimitMs);
    QWidget *dialog = button->window();
    if (auto *host = button->parentWidget() ? qobject_cast<DialogHost *>(button->parentWidget()->parentWidget()) : nullptr)
        dialog = host->card();
    QVERIFY2(dialog->width() >= 200 && dialog->height() > 0,
             qPrintable(QStringLiteral("the dialog is %1×%2").arg(dialog->width()).arg(dialog->height())));
    QVERIFY(!button->visibleRegion().isEmpty());
    QWidget *modal = QApplication::activeModalWidget();
    QVERIFY2(!modal || modal == button->window(),
             qPrintable(QStringLiteral("a modal window over the dialog: ") + (modal ? modal->objectName() : QString())));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

} // namespace pelko::test
