/*
 * Decides when the what's-new flow lies over the content and runs its entrance and exit. Changes
 * in the state, the recorder or the tasks lead to reevaluate(), which calls present() or
 * dismiss(); both move m_shown between 0 and 1 through the spring, and placeFlow() turns that
 * number into size and opacity. finishTransition() ends either direction and deletes a flow that
 * was leaving. The Appearance sheet follows its own flag and is independent of the flow.
 */
#include "app/whats_new_host.h"

#include "account/account_store.h"
#include "app/deep_link_center.h"
#include "notices/whats_new_state.h"
#include "processing/processing_coordinator.h"
#include "recording/recording_controller.h"
#include "ui/kit/accessibility_hidden.h"
#include "ui/kit/app_icon_store.h"
#include "ui/kit/sheet_dialog.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"
#include "ui/notices/whats_new_flow.h"
#include "ui/settings/appearance_page.h"

#include <QDialog>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace pelko {

WhatsNewHost::WhatsNewHost(Services services, QWidget *content)
    : QObject(content), m_services(std::move(services)), m_content(content), m_animation(new SpringAnimation(this))
{
    m_animation->setSpring(gentleSpring());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shown = value.toReal();
        placeFlow();
    });
    connect(m_animation, &QAbstractAnimation::finished, this, &WhatsNewHost::finishTransition);

    connect(&state().isShowing, &ObservableFlag::changed, this, &WhatsNewHost::reevaluate);
    if (m_services.recorder)
        connect(m_services.recorder, &RecordingController::phaseChanged, this, &WhatsNewHost::reevaluate);
    if (m_services.coordinator)
        connect(m_services.coordinator, &ProcessingCoordinator::tasksChanged, this, &WhatsNewHost::reevaluate);
    connect(&links(), &DeepLinkCenter::showAppearanceChanged, this, &WhatsNewHost::followAppearance);
    content->installEventFilter(this);
    // Content that is already visible sends no Show event for the filter to catch, so its first
    // check runs here.
    if (content->isVisible())
        state().checkForNewVersion();
    // The signals report only changes; a state that was already showing has to be picked up by
    // hand, as does the appearance flag below.
    reevaluate();
    if (links().showAppearance())
        followAppearance(true);
}

// The sheet belongs to the window and its close callback holds `this`, so it must not outlive the
// host.
WhatsNewHost::~WhatsNewHost()
{
    if (m_appearance)
        delete m_appearance.data();
}

WhatsNewFlow *WhatsNewHost::flow() const
{
    return m_flow;
}

QDialog *WhatsNewHost::appearanceSheet() const
{
    return m_appearance;
}

WhatsNewState &WhatsNewHost::state() const
{
    return m_services.state ? *m_services.state : WhatsNewState::shared();
}

DeepLinkCenter &WhatsNewHost::links() const
{
    return m_services.links ? *m_services.links : DeepLinkCenter::shared();
}

// A missing recorder or coordinator counts as idle. With the flag up and no recording, a single
// task in the list is still enough to give false.
bool WhatsNewHost::isPresenting() const
{
    if (!state().isShowing.value())
        return false;
    if (m_services.recorder && m_services.recorder->isActive())
        return false;
    return !m_services.coordinator || m_services.coordinator->tasks().isEmpty();
}

// Can be called any number of times: present() and dismiss() return at once when the flow is
// already up or already going.
void WhatsNewHost::reevaluate()
{
    if (!m_content)
        return;
    if (isPresenting())
        present();
    else
        dismiss();
}

void WhatsNewHost::present()
{
    if (m_flow && !m_leaving)
        return;
    if (m_flow) {
        // Coming back while it leaves: a new flow, the old one goes at once.
        m_animation->stop();
        // Deleting it clears m_flow. dismiss() has already given the content back, so the lists
        // that setContentInert(true) fills below start empty.
        delete m_flow.data();
    }
    m_leaving = false;
    // Read before the content goes inert, since disabling a widget takes its focus away. Focus
    // outside the content is not remembered.
    QWidget *focused = m_content->window()->focusWidget();
    if (focused && m_content->isAncestorOf(focused))
        m_focusBefore = focused;
    // Set before setContentInert(true), which skips the child equal to m_flow; otherwise the flow
    // would be disabled along with its siblings.
    m_flow = new WhatsNewFlow(state(), m_services.account, m_content);
    setContentInert(true);
    m_flow->show();
    m_flow->setFocus(Qt::OtherFocusReason);
    // Placed at 0 before the animation starts, so the flow does not flash up at full opacity.
    m_shown = 0;
    placeFlow();
    if (m_content->isVisible())
        m_animation->animate(0.0, 1.0);
    else
        finishTransition();
}

void WhatsNewHost::dismiss()
{
    if (!m_flow || m_leaving)
        return;
    m_leaving = true;
    // The content must be enabled again before giveFocusBack(), which accepts only enabled
    // widgets.
    setContentInert(false);
    m_flow->setAttribute(Qt::WA_TransparentForMouseEvents);
    giveFocusBack();
    // Starts from the current value: an entrance cut off at 0.4 fades from 0.4 to 0 without a
    // jump.
    if (m_content->isVisible())
        m_animation->animate(m_shown, 0.0);
    else
        finishTransition();
}

void WhatsNewHost::giveFocusBack()
{
    // The flow keeps the keyboard while it fades out; it goes to what had it before, else to the window's first
    // control, never to nothing.
    QWidget *flow = m_flow;
    QWidget *target = m_focusBefore;
    m_focusBefore.clear();
    // The TabFocus bit is part of StrongFocus but not of ClickFocus, so a widget that takes focus
    // only by mouse is passed over, even if it had the keyboard before.
    const auto usable = [flow](QWidget *widget) {
        return widget && widget != flow && !(flow && flow->isAncestorOf(widget)) && widget->isVisible()
               && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
    };
    if (!usable(target)) {
        target = nullptr;
        QWidget *window = m_content->window();
        // The focus chain is a ring through the whole window: the walk ends on coming back to the
        // window, and the ancestor check keeps the choice inside the content.
        for (QWidget *next = window->nextInFocusChain(); next && next != window; next = next->nextInFocusChain()) {
            if (usable(next) && m_content->isAncestorOf(next)) {
                target = next;
                break;
            }
        }
    }
    if (target)
        target->setFocus(Qt::OtherFocusReason);
    else if (flow)
        flow->clearFocus();
}

void WhatsNewHost::finishTransition()
{
    // Callers may get here in mid-animation; stopping first keeps a later tick from moving m_shown
    // off its end value.
    m_animation->stop();
    if (!m_flow)
        return;
    if (m_leaving) {
        m_leaving = false;
        delete m_flow.data();
        return;
    }
    // Exactly 1 makes placeFlow() use the full size and drop the opacity effect.
    m_shown = 1;
    placeFlow();
}

void WhatsNewHost::setContentInert(bool inert)
{
    if (inert) {
        // Direct children are enough, because a disabled widget disables its descendants too.
        const QList<QWidget *> children = m_content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *child : children) {
            if (child == m_flow || child->isWindow())
                continue;
            // Only what is changed here is recorded, so a child that was disabled beforehand stays
            // disabled when the flow goes.
            if (child->isEnabled()) {
                child->setEnabled(false);
                m_disabled << child;
            }
            if (!isAccessibilityHidden(child)) {
                setAccessibilityHidden(child, true);
                m_hidden << child;
            }
            // Lets eventFilter() notice a sibling being raised over the flow.
            child->installEventFilter(this);
        }
        return;
    }
    for (const QPointer<QWidget> &child : std::as_const(m_disabled)) {
        if (child)
            child->setEnabled(true);
    }
    for (const QPointer<QWidget> &child : std::as_const(m_hidden)) {
        if (child) {
            setAccessibilityHidden(child, false);
            child->removeEventFilter(this);
        }
    }
    m_disabled.clear();
    m_hidden.clear();
}

void WhatsNewHost::placeFlow()
{
    if (!m_flow || !m_content)
        return;
    // Scaled from 0.98 about the centre while it fades in (and back while it fades out).
    const qreal scale = kInsertScale + (1 - kInsertScale) * m_shown;
    // For content of 1000 by 600 and m_shown at 0, the frame is 980 by 588 with its corner at (10,
    // 6); at 1 it fills the content.
    const QRectF full = m_content->rect();
    QRectF frame(QPointF(0, 0), full.size() * scale);
    frame.moveCenter(full.center());
    m_flow->setGeometry(frame.toRect());
    if (m_shown >= 1) {
        // Setting null also deletes the effect, so a finished flow is painted directly; a later
        // fade makes a new one.
        m_flow->setGraphicsEffect(nullptr);
    } else {
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_flow->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(m_flow);
            m_flow->setGraphicsEffect(effect);
        }
        // The spring's value is clamped because it may fall below 0, which is no valid opacity.
        effect->setOpacity(std::clamp(m_shown, 0.0, 1.0));
    }
    m_flow->raise();
}

// Queued because ChildAdded arrives while the child is still being set up, before the stacking has
// settled. The call is dropped if the flow is deleted first.
void WhatsNewHost::raiseFlowLater()
{
    if (m_flow)
        QMetaObject::invokeMethod(m_flow, &QWidget::raise, Qt::QueuedConnection);
}

bool WhatsNewHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content) {
        switch (event->type()) {
        case QEvent::Show:
            // Each time the content comes on screen, for example when the main window opens again.
            state().checkForNewVersion();
            break;
        case QEvent::Resize:
            placeFlow();
            raiseFlowLater();
            break;
        case QEvent::ChildAdded:
            // Whatever the content adds or raises later stays under the flow.
            raiseFlowLater();
            break;
        default:
            break;
        }
    } else if (event->type() == QEvent::ZOrderChange) {
        raiseFlowLater();
    }
    return QObject::eventFilter(watched, event);
}

void WhatsNewHost::followAppearance(bool shown)
{
    if (!shown) {
        // m_appearance is only ever set to the SheetDialog made below, which is what makes the
        // static cast valid.
        if (m_appearance)
            static_cast<SheetDialog *>(m_appearance.data())->dismiss();
        return;
    }
    if (m_appearance || !m_content)
        return;
    // Closing only lowers the flag; the change signal then comes back here with false and
    // dismisses the sheet.
    const auto close = [this] { links().setShowAppearance(false); };
    auto *sheet = new SheetDialog(
        new AppearancePage(close, AppIconStore::shared(), ThemeStore::shared(), AppearancePage::kHostMaxTile),
        [] { return themeSurfaceColor(); }, close, m_content->window());
    // Deletion on close is what clears m_appearance and lets the next request open a new sheet.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    m_appearance = sheet;
    sheet->show();
}

} // namespace pelko
