/*
 * Sets up the frame of the main window: the input helpers, the size limits and the text direction.
 * The constructor applies the language once and again at each language notice, while fitting to
 * the screen waits for the first show event.
 */
#include "app/main_window.h"

#include "core/app_language.h"
#include "core/notification_hub.h"
#include "ui/kit/keyboard_focus_ring.h"
#include "ui/kit/modal_window_focus.h"
#include "ui/kit/return_presses_buttons.h"
#include "ui/kit/settled_layout.h"
#include "ui/kit/tooltip_descriptions.h"
#include "ui/kit/window_fit.h"

#include <QGuiApplication>
#include <QShowEvent>

namespace pelko {

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Pelko"));
    // Every window of the program, sheets and dialogs too, shows where Tab took the keyboard.
    KeyboardFocusRing::install();
    ReturnPressesButtons::install();
    ToolTipDescriptions::install();
    ModalWindowFocus::install();
    settleLayoutsBeforePainting(this);
    setMinimumSize(960, 620);
    resize(1320, 840);
    connect(&NotificationHub::shared(), &NotificationHub::posted, this, [this](const QString &name) {
        if (name == QLatin1String(kLanguageChangedNotification))
            applyLanguage();
    });
    applyLanguage();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Once shown the window knows its screen and its frame.
    if (!m_placed) {
        // Set before the fit, so that a show event raised during it cannot start another; showing
        // the window again later keeps the place the user gave it.
        m_placed = true;
        fitWindowOnScreen(this);
    }
}

void MainWindow::applyLanguage()
{
    const AppLanguage language = AppLanguage::current();
    // The direction holds for the whole application, the locale below for this window and its
    // children.
    QGuiApplication::setLayoutDirection(language.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    setLocale(QLocale(language.toRaw()));
}

} // namespace pelko
