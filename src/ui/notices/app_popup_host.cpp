/*
 * Shows the centre's current notice over the content widget and removes it again. A change at the
 * centre reaches sync(), which calls present() or leave(); closing goes the other way, through the
 * centre, and comes back as such a change. One number, the presence, runs from 0 to 1 on entry and
 * back on exit, and sets the dimming and the form's opacity, scale and offset together. The form
 * and the notice are kept until the exit has finished, because both are needed to draw it. A
 * second animation moves the form to a new size after its picture failed.
 */
#include "ui/notices/app_popup_host.h"

#include "platform/reduce_motion.h"

#include "notices/app_popup_center.h"
#include "ui/kit/appearance.h"
#include "ui/kit/shadow.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/spring.h"
#include "ui/kit/surfaces.h"
#include "ui/notices/app_popup_banner.h"
#include "ui/notices/app_popup_buttons.h"
#include "ui/notices/app_popup_card.h"
#include "ui/notices/app_popup_full_screen.h"
#include "ui/notices/app_popup_surface.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace app_popup_host_detail {

// Each form is one element for assistive technology: a dialog (modal) for the card, the bottom sheet and the full
// screen, a plain group for the banner.
QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Null means that this factory has nothing to offer for the object, and Qt goes on looking.
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    // These are full meta-object names with the namespace; renaming or moving a form class needs
    // the same change here.
    if (className == u"pelko::AppPopupCard"_s || className == u"pelko::AppPopupFullScreen"_s)
        return new QAccessibleWidget(widget, QAccessible::Dialog);
    if (className == u"pelko::AppPopupBanner"_s)
        return new QAccessibleWidget(widget, QAccessible::Grouping);
    return nullptr;
}

// Mixes position and size separately and rounds each to whole points: a height going from 400 to
// 240 is 320 at t 0.5. A t beyond 1 is not clamped and runs past the target.
QRect lerp(const QRect &from, const QRect &to, qreal t)
{
    const auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QRect(QPoint(mix(from.left(), to.left()), mix(from.top(), to.top())),
                 QSize(mix(from.width(), to.width()), mix(from.height(), to.height())));
}

} // namespace app_popup_host_detail

AppPopupHost::AppPopupHost(AppPopupCenter &center, QWidget *content)
    : QWidget(content), m_center(center), m_content(content), m_motion(new SpringAnimation(this)),
      m_reshape(new SpringAnimation(this))
{
    // A static initialiser runs once per process, so further hosts do not install the factory
    // again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(app_popup_host_detail::factory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(u"AppPopupHost"_s);
    ReduceMotion::follow(this, [this](bool on) { setReduceMotion(on); });
    setFocusPolicy(Qt::StrongFocus);
    hide();
    setGeometry(content->rect());
    content->installEventFilter(this);
    connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        setPresence(value.toReal());
    });
    connect(m_motion, &QVariantAnimation::finished, this, [this] {
        // The same animation serves entry and exit, and its end means removal only while leaving.
        if (!m_leaving)
            return;
        // Gone: the window is as it was without a popup.
        delete m_form;
        m_notice.reset();
        m_leaving = false;
        // A banner leaves a mask behind, which would otherwise still cut off the next form.
        clearMask();
        hide();
    });
    m_reshape->setSpring(standardSpring());
    connect(m_reshape, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // The target is worked out at each step, so a window resized during the move still ends
        // with the form in the right place.
        if (m_form)
            m_form->setGeometry(app_popup_host_detail::lerp(m_reshapeFrom, formGeometry(), value.toReal()));
    });
    connect(&m_center, &AppPopupCenter::currentChanged, this, &AppPopupHost::sync);
    repaintOnColorChange(this);
    // Content that is already visible sends no further Show event for the filter to catch, so the
    // first check is made here.
    if (content->isVisible()) {
        m_contentShown = true;
        m_center.checkIfNeeded();
    }
    // Picks up a notice that was current before this host connected.
    sync();
}

// Leaves the form alone: it goes when the centre reports that there is no current notice and
// sync() calls leave().
void AppPopupHost::close()
{
    m_center.dismiss();
}

// Zero also tells the mouse handlers that a layout has no backdrop to tap. Only the bottom sheet's
// value depends on the colour scheme.
qreal AppPopupHost::backdropOpacity(AppPopupNotice::Layout layout, ColorScheme scheme)
{
    switch (layout) {
    case AppPopupNotice::Layout::card:
        return 0.28;
    case AppPopupNotice::Layout::sheetBottom:
        return scheme == ColorScheme::dark ? 0.38 : 0.22;
    case AppPopupNotice::Layout::bannerTop:
    case AppPopupNotice::Layout::fullscreen:
        return 0;
    }
    return 0;
}

qreal AppPopupHost::backdropOpacity() const
{
    return m_notice ? backdropOpacity(m_notice->layout, Appearance::currentColorScheme()) : 0;
}

void AppPopupHost::sync()
{
    const std::optional<AppPopupNotice> &current = m_center.current();
    if (!current) {
        leave();
        return;
    }
    // An unchanged notice keeps its form and its animation. If the same notice returns while its
    // form is leaving, it is presented afresh.
    if (m_notice == current && !m_leaving)
        return;
    present(*current);
}

void AppPopupHost::present(const AppPopupNotice &notice)
{
    // A notice that replaces another takes its place at once; the old form gets no exit of its
    // own.
    delete m_form;
    m_notice = notice;
    // Must be cleared, or the end of the entry animation would be taken for an exit and remove the
    // new form.
    m_leaving = false;
    const auto onClose = [this] { close(); };
    switch (notice.layout) {
    case AppPopupNotice::Layout::card:
    case AppPopupNotice::Layout::sheetBottom: {
        auto *card = new AppPopupCard(notice, notice.layout == AppPopupNotice::Layout::card ? kCardWidth : kSheetWidth,
                                      onClose, this);
        elevationShadow(card, 2, AppPopupSurface::kCornerRadius);
        connect(card, &AppPopupForm::imageFailedChanged, this, &AppPopupHost::formResized);
        m_form = card;
        break;
    }
    case AppPopupNotice::Layout::bannerTop: {
        auto *banner = new AppPopupBanner(notice, onClose, this);
        elevationShadow(banner, 2, AppPopupBanner::kCornerRadius);
        connect(banner, &AppPopupForm::imageFailedChanged, this, &AppPopupHost::formResized);
        m_form = banner;
        break;
    }
    case AppPopupNotice::Layout::fullscreen: {
        auto *page = new AppPopupFullScreen(notice, onClose, this);
        connect(page, &AppPopupForm::imageFailedChanged, this, &AppPopupHost::formResized);
        m_form = page;
        break;
    }
    }
    // The order matters from here on: formGeometry() reads the host's own size, and the presence
    // has to be 0 before the form is shown, or it would appear at full strength for a moment.
    setGeometry(m_content ? m_content->rect() : rect());
    place();
    setPresence(0);
    m_form->show();
    show();
    raise();
    m_form->setFocus(Qt::OtherFocusReason);
    // The centre sets the notice inside the presenting spring; the form comes in on it.
    m_motion->setSpring(bouncySpring());
    m_motion->animate(0.0, 1.0);
}

void AppPopupHost::leave()
{
    // A second call during the exit must not start the animation over.
    if (!m_form || m_leaving)
        return;
    m_leaving = true;
    // Buttons on a form that is fading out no longer react to the mouse.
    m_form->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_motion->setSpring(standardSpring());
    // Starts from the present value, so a popup closed halfway in, at 0.5 for example, turns back
    // from there without a jump.
    m_motion->animate(m_presence, 0.0);
}

// The resting place of the form, without the animated scale and offset. It is empty when there is
// no form or notice.
QRect AppPopupHost::formGeometry() const
{
    if (!m_form || !m_notice)
        return {};
    const QRect area = rect();
    switch (m_notice->layout) {
    case AppPopupNotice::Layout::card:
    case AppPopupNotice::Layout::sheetBottom: {
        const bool sheet = m_notice->layout == AppPopupNotice::Layout::sheetBottom;
        const int padding = int(sheet ? kSheetPadding : kCardPadding);
        const int maxWidth = int(sheet ? kSheetWidth : kCardWidth);
        // The lower bound keeps the width from turning negative in a window narrower than its two
        // paddings.
        const int width = std::clamp(area.width() - 2 * padding, 0, maxWidth);
        const int room = std::max(0, area.height() - 2 * padding);
        // A form taller than the room is cut to it, so it keeps its padding above and below.
        const int height = std::min(m_form->heightForWidth(width), room);
        const int x = (area.width() - width) / 2;
        // The sheet is measured from the bottom edge and the card is centred: a card 300 high in a
        // window of 800 starts at y 250.
        const int y = sheet ? area.height() - padding - height : (area.height() - height) / 2;
        return QRect(x, y, width, height);
    }
    case AppPopupNotice::Layout::bannerTop: {
        const int side = int(kBannerSidePadding);
        const int width = std::clamp(area.width() - 2 * side, 0, int(AppPopupBanner::kMaximumWidth));
        const int height = m_form->heightForWidth(width);
        // In a window 1000 wide, as long as the side padding is at most 240, the banner is 520
        // wide and starts at x 240.
        return QRect((area.width() - width) / 2, int(kBannerTopPadding), width, height);
    }
    case AppPopupNotice::Layout::fullscreen:
        return area;
    }
    return {};
}

void AppPopupHost::place()
{
    if (!m_form)
        return;
    // While the reshape runs, its steps set the geometry, and setting the final one here would
    // make the form jump.
    if (m_reshape->state() != QAbstractAnimation::Running)
        m_form->setGeometry(formGeometry());
    if (m_notice && m_notice->layout == AppPopupNotice::Layout::bannerTop) {
        // Only the banner's strip takes clicks; the rest of the window stays in use. The strip reaches as far as
        // the banner's shadow.
        const QRect banner = formGeometry();
        const int shadow = int(std::ceil(shadowMargins(elevationShadow(2)).bottom()));
        // QRect::bottom() is the last row inside the rectangle, hence the added 1. A banner on
        // rows 10 to 89 with a shadow of 24 gives a strip 114 high.
        setMask(QRegion(0, 0, width(), banner.bottom() + 1 + shadow));
    } else {
        clearMask();
    }
    // The sheet's and the banner's offsets depend on the geometry, so they are worked out again
    // for the new size.
    setPresence(m_presence);
}

void AppPopupHost::formResized()
{
    if (!m_form)
        return;
    // The form took its plain shape: it moves to its new size on the standard spring.
    m_reshapeFrom = m_form->geometry();
    m_reshape->animate(0.0, 1.0);
    place();
}

// The one place where the presence takes effect. Opacity is clamped, but scale and offset use the
// raw value, so a spring that passes 1 also carries the form slightly past its resting place.
void AppPopupHost::setPresence(qreal presence)
{
    m_presence = presence;
    if (m_form && m_notice) {
        ShapeEffect *effect = ShapeEffect::of(m_form);
        const qreal shown = std::clamp(presence, 0.0, 1.0);
        effect->setOpacity(shown);
        qreal scale = 1;
        QPointF offset;
        // With reduced motion the scale stays 1 and the offset zero, and the form only fades.
        if (!m_reduceMotion) {
            const QRect frame = formGeometry();
            switch (m_notice->layout) {
            case AppPopupNotice::Layout::card:
                scale = kCardEntryScale + (1 - kCardEntryScale) * presence;
                break;
            case AppPopupNotice::Layout::sheetBottom:
                // At presence 0 the sheet's top lies on the window's lower edge: with a height of
                // 800 and a top of 500 the offset is 300, and 150 at half way.
                offset.setY((1 - presence) * (height() - frame.top()));
                break;
            case AppPopupNotice::Layout::bannerTop:
                // Moves the banner up by everything down to its last row, so at 0 it sits just
                // above the window.
                offset.setY(-(1 - presence) * (frame.bottom() + 1));
                break;
            case AppPopupNotice::Layout::fullscreen:
                scale = kFullScreenEntryScale - (kFullScreenEntryScale - 1) * presence;
                break;
            }
        }
        // Written even when unchanged from the defaults, so values from an earlier call do not
        // stay on the effect.
        effect->setScale(scale);
        effect->setOffset(offset);
    }
    // The host paints the dimming itself and needs a repaint for each new presence.
    update();
}

// Null without a form and for the banner, which has no button stack.
AppPopupButtons *AppPopupHost::formButtons() const
{
    const auto *form = qobject_cast<AppPopupForm *>(m_form.data());
    return form ? form->buttonStack() : nullptr;
}

bool AppPopupHost::onBackdrop(const QPointF &point) const
{
    return !(m_form && m_form->geometry().contains(point.toPoint()));
}

void AppPopupHost::paintEvent(QPaintEvent *)
{
    const qreal dim = backdropOpacity() * std::clamp(m_presence, 0.0, 1.0);
    if (dim <= 0)
        return;
    QPainter painter(this);
    // A card at full presence gives 255 × 0.28, rounded to an alpha of 71; at half presence it is
    // 36.
    painter.fillRect(rect(), QColor(0, 0, 0, int(std::lround(255 * dim))));
}

void AppPopupHost::mousePressEvent(QMouseEvent *event)
{
    // Only zero or not zero counts here, and that is the same in both schemes, so the light one
    // will do.
    if (!m_notice || backdropOpacity(m_notice->layout, ColorScheme::light) <= 0) {
        // The banner's strip outside the banner: the content below may have it.
        event->ignore();
        return;
    }
    // Remembered for the release: a press that began on the form and ends on the dimming does not
    // close the notice.
    m_pressedOnBackdrop = onBackdrop(event->position());
    event->accept();
}

void AppPopupHost::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_notice || backdropOpacity(m_notice->layout, ColorScheme::light) <= 0) {
        event->ignore();
        return;
    }
    // A single tap on the dimming closes a notice that may be dismissed.
    if (m_pressedOnBackdrop && onBackdrop(event->position()) && m_notice->dismissible && !m_leaving)
        close();
    m_pressedOnBackdrop = false;
    event->accept();
}

// Serves keys that arrive while the host has the focus and those the form passed up. During the
// exit the buttons no longer answer.
void AppPopupHost::keyPressEvent(QKeyEvent *event)
{
    if (AppPopupButtons *buttons = formButtons(); buttons && !m_leaving && buttons->handleKey(event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool AppPopupHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content) {
        if (event->type() == QEvent::Resize) {
            // Comes before place(), which measures the form against the host's new size.
            setGeometry(m_content->rect());
            place();
            if (m_form)
                // The content may raise overlays of its own as it lays itself out; the popup stays over them.
                QMetaObject::invokeMethod(this, &QWidget::raise, Qt::QueuedConnection);
        } else if (event->type() == QEvent::Show && !m_contentShown) {
            // The centre is asked at the first showing; hiding and showing the content again does
            // not repeat it.
            m_contentShown = true;
            m_center.checkIfNeeded();
        }
    }
    // The events are observed and not consumed, so the content still handles its own resize and
    // show.
    return QWidget::eventFilter(watched, event);
}

} // namespace pelko
