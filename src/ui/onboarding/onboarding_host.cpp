#include "ui/onboarding/onboarding_host.h"

#include "onboarding/onboarding_state.h"
#include "ui/kit/keyboard_focus_ring.h"
#include "ui/kit/spring.h"
#include "ui/onboarding/mac_launch_intro.h"
#include "ui/onboarding/onboarding_view.h"

#include <QAccessible>
#include <QAction>
#include <QAccessibleWidget>
#include <QChildEvent>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QShortcut>

using namespace Qt::StringLiterals;

namespace pelko {

namespace onboarding_host_detail {

// The root content as assistive technologies see it: while the host covers it, only the host and the launch
// card are its children; otherwise every child widget, as by default.
class CoveredContentAccessible : public QAccessibleWidget
{
public:
    explicit CoveredContentAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Client) {}

    QList<QWidget *> exposed() const
    {
        QList<QWidget *> list;
        const OnboardingHost *host = widget()->findChild<OnboardingHost *>(QString(), Qt::FindDirectChildrenOnly);
        const bool covered = host && host->covers();
        for (QObject *object : widget()->children()) {
            auto *child = qobject_cast<QWidget *>(object);
            if (!child || child->isWindow() || qobject_cast<QMenu *>(child))
                continue;
            if (covered && child != host && !qobject_cast<MacLaunchIntro *>(child))
                continue;
            list.append(child);
        }
        return list;
    }
    int childCount() const override { return int(exposed().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> list = exposed();
        if (index < 0 || index >= list.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(list.at(index));
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        return int(exposed().indexOf(qobject_cast<QWidget *>(child->object())));
    }
};

QAccessibleInterface *coveredContentFactory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget && widget->findChild<OnboardingHost *>(QString(), Qt::FindDirectChildrenOnly))
        return new CoveredContentAccessible(widget);
    return nullptr;
}

} // namespace onboarding_host_detail

OnboardingHost *OnboardingHost::attach(QWidget *content, AccountStore &account, InteractiveOnboardingServices services,
                                       OnboardingState *state)
{
    if (!content)
        return nullptr;
    static bool factoryInstalled = false;
    if (!std::exchange(factoryInstalled, true))
        QAccessible::installFactory(onboarding_host_detail::coveredContentFactory);
    return new OnboardingHost(content, account, std::move(services), state ? *state : OnboardingState::shared());
}

OnboardingHost::OnboardingHost(QWidget *content, AccountStore &account, InteractiveOnboardingServices services,
                               OnboardingState &state)
    : QWidget(content)
    , m_content(content)
    , m_account(account)
    , m_services(std::move(services))
    , m_state(state)
    , m_animation(new SpringAnimation(this))
{
    setObjectName(u"onboardingHost"_s);
    setGeometry(content->rect());
    hide();
    m_animation->setSpring(gentleSpring());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_presence = value.toReal();
        update();
    });
    connect(m_animation, &QAbstractAnimation::finished, this, &OnboardingHost::finishTransition);
    connect(&m_state, &OnboardingState::showingChanged, this, &OnboardingHost::showingChanged);
    content->installEventFilter(this);
    if (content->isVisible()) {
        m_presented = true;
        if (OnboardingState::hostPresents())
            m_state.presentIfPending();
    }
    showingChanged();
}

OnboardingHost::~OnboardingHost()
{
    cover(false);
}

bool OnboardingHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content) {
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(m_content->rect());
            if (m_view)
                m_view->setGeometry(rect());
            break;
        case QEvent::Show:
            if (!std::exchange(m_presented, true) && OnboardingState::hostPresents())
                m_state.presentIfPending();
            break;
        case QEvent::ChildAdded:
            // Whatever the content gains while covered is covered too, once it is made.
            if (m_covers) {
                QPointer<QObject> child(static_cast<QChildEvent *>(event)->child());
                QMetaObject::invokeMethod(this, [this, child] {
                    if (child && m_covers && child->isWidgetType())
                        coverChild(static_cast<QWidget *>(child.data()));
                    raiseLayers();
                }, Qt::QueuedConnection);
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OnboardingHost::showingChanged()
{
    const bool showing = m_state.isShowing();
    if (showing && !m_view) {
        m_view = new OnboardingView(m_account, m_state, [this] { m_state.finish(); }, m_services, this);
        m_view->setGeometry(rect());
        cover(true);
        show();
        raiseLayers();
        // Laid out once on screen, so the picture that comes in shows the step as it will stand. Content not on
        // screen yet shows no motion and needs no picture: a grab would only lay it out, and in a content without a
        // window yet the layout's scroll bars make a window of its own for it, which never paints.
        if (isVisible() && m_content->isVisible()) {
            m_view->show();
            m_picture = m_view->grab();
            m_view->hide();
        }
        animateTo(1);
    } else if (!showing && m_view) {
        // The flow's picture leaves; the flow itself goes now (it may be the caller: later), and the content is
        // usable at once.
        m_picture = m_view->grab();
        m_view->hide();
        m_view->deleteLater();
        m_view = nullptr;
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        cover(false);
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        animateTo(0);
    }
}

void OnboardingHost::animateTo(qreal presence)
{
    m_target = presence;
    if (!isVisible() || !m_content->isVisible()) {
        finishTransition();
        return;
    }
    m_animation->animate(m_presence, presence);
}

void OnboardingHost::finishTransition()
{
    m_animation->stop();
    m_presence = m_target;
    m_picture = QPixmap();
    if (m_target >= 1 && m_view) {
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        m_view->show();
        // At rest the flow's backdrop fills the host. Qt draws what lies under a widget that is not opaque itself
        // even where the widget's children cover it, so without this every frame of the flow's own motion would
        // paint the page beneath again.
        setAttribute(Qt::WA_OpaquePaintEvent, true);
        focusFirstControl(m_view->stepView() ? m_view->stepView() : static_cast<QWidget *>(m_view));
    } else if (m_target <= 0) {
        hide();
    }
    update();
}

void OnboardingHost::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull() || (m_view && m_view->isVisible()))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal p = std::clamp<qreal>(m_presence, 0, 1);
    painter.setOpacity(p);
    const qreal scale = kEntryScale + (1 - kEntryScale) * m_presence;
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    painter.drawPixmap(QPointF(), m_picture);
}

void OnboardingHost::coverChild(QWidget *child)
{
    if (child == this || qobject_cast<MacLaunchIntro *>(child) || child->isWindow())
        return;
    if (child->testAttribute(Qt::WA_ForceDisabled))
        return;
    child->setEnabled(false);
    m_disabled.append(child);
}

void OnboardingHost::cover(bool covered)
{
    if (m_covers == covered || !m_content)
        return;
    m_covers = covered;
    if (covered) {
        for (QObject *object : m_content->children()) {
            if (object->isWidgetType())
                coverChild(static_cast<QWidget *>(object));
            // The content's own keys stay quiet too: its children are disabled, the content itself cannot be.
            if (auto *shortcut = qobject_cast<QShortcut *>(object); shortcut && shortcut->isEnabled()) {
                shortcut->setEnabled(false);
                m_disabledKeys.append(shortcut);
            }
        }
        for (QAction *action : m_content->actions()) {
            if (action->isEnabled()) {
                action->setEnabled(false);
                m_disabledKeys.append(action);
            }
        }
    } else {
        for (const QPointer<QWidget> &widget : std::as_const(m_disabled))
            if (widget)
                widget->setEnabled(true);
        m_disabled.clear();
        for (const QPointer<QObject> &key : std::as_const(m_disabledKeys)) {
            if (auto *shortcut = qobject_cast<QShortcut *>(key.data()))
                shortcut->setEnabled(true);
            else if (auto *action = qobject_cast<QAction *>(key.data()))
                action->setEnabled(true);
        }
        m_disabledKeys.clear();
    }
    // Assistive technologies learn that the content's children changed.
    QAccessibleEvent event(m_content.data(), QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

void OnboardingHost::raiseLayers()
{
    raise();
    // The launch card stays over the onboarding.
    if (m_content)
        if (auto *intro = m_content->findChild<MacLaunchIntro *>(QString(), Qt::FindDirectChildrenOnly))
            intro->raise();
}

} // namespace pelko
