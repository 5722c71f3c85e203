/*
 * Puts three buttons in a row and applies them to whatever top-level window holds the row. Closing
 * and zooming act at once, while minimising from full screen runs in two steps: minimizeWindow
 * installs an event filter and asks for the normal state, and eventFilter minimises when the
 * change arrives. A non-null m_watched marks that wait, and stopWatching ends it on success,
 * timeout or destruction.
 */
#include "ui/shell/fullscreen_window_buttons.h"

#include "core/bilingual_text.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/styled_button.h"

#include <QEvent>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace fullscreen_window_buttons_detail {

QAbstractButton *windowButton(const QString &symbol, const QString &name, const QString &help)
{
    auto *button = new StyledButton(std::make_unique<IconButtonStyle>(16));
    button->setObjectName(name);
    button->setSymbolName(symbol);
    // A click leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAccessibleName(help);
    return button;
}

} // namespace fullscreen_window_buttons_detail

FullscreenWindowButtons::FullscreenWindowButtons(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"FullscreenWindowButtons"_s);
    using fullscreen_window_buttons_detail::windowButton;
    m_close = windowButton(u"xmark"_s, u"closeButton"_s, bilingualText(u"关闭"_s, u"Close"_s));
    m_minimize = windowButton(u"minus"_s, u"minimizeButton"_s, bilingualText(u"最小化"_s, u"Minimize"_s));
    m_zoom = windowButton(u"arrow.down.right.and.arrow.up.left"_s, u"zoomButton"_s,
                          bilingualText(u"退出全屏"_s, u"Exit Full Screen"_s));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_close);
    layout->addWidget(m_minimize);
    layout->addWidget(m_zoom);
    connect(m_close, &QAbstractButton::clicked, this, &FullscreenWindowButtons::closeWindow);
    connect(m_minimize, &QAbstractButton::clicked, this, &FullscreenWindowButtons::minimizeWindow);
    connect(m_zoom, &QAbstractButton::clicked, this, &FullscreenWindowButtons::exitFullScreen);
}

FullscreenWindowButtons::~FullscreenWindowButtons()
{
    stopWatching();
}

void FullscreenWindowButtons::closeWindow()
{
    // window() returns the widget itself when it has no parent; the row must not close itself
    // then.
    if (QWidget *main = window(); main != this)
        main->close();
}

// Works as a toggle: a window that is not in full screen enters it.
void FullscreenWindowButtons::exitFullScreen()
{
    QWidget *main = window();
    if (main == this)
        return;
    if (main->isFullScreen())
        main->showNormal();
    else
        main->showFullScreen();
}

void FullscreenWindowButtons::minimizeWindow()
{
    QWidget *main = window();
    // A second press during the wait changes nothing.
    if (main == this || m_watched)
        return;
    if (!main->isFullScreen()) {
        main->showMinimized();
        return;
    }
    // Minimised once the window has left full screen, which the window manager may take a moment for.
    m_watched = main;
    // The filter must be in place before showNormal, which may deliver the state change within the
    // call.
    main->installEventFilter(this);
    m_cleanup = Clock::shared().callAfter(kMinimizeTimeout, this, [this] { stopWatching(); });
    main->showNormal();
}

bool FullscreenWindowButtons::eventFilter(QObject *watched, QEvent *event)
{
    // Other state changes arrive here too; only one that leaves the window out of full screen
    // counts.
    if (watched == m_watched && event->type() == QEvent::WindowStateChange && !m_watched->isFullScreen()) {
        // Copied because stopWatching clears m_watched. Watching stops first, since minimising
        // sends another state change to this filter.
        QPointer<QWidget> main = m_watched;
        stopWatching();
        main->showMinimized();
    }
    return QWidget::eventFilter(watched, event);
}

void FullscreenWindowButtons::stopWatching()
{
    // Null if the window is already destroyed or nothing is pending, so repeated calls do no harm.
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched.clear();
    m_cleanup.reset();
}

} // namespace pelko
