#include "ui/review/review_content_slot.h"

#include "core/bilingual_text.h"
#include "platform/reduce_motion.h"
#include "ui/kit/keyboard_focus_ring.h"
#include "ui/kit/spring.h"
#include "ui/onboarding/pelko_loading_view.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace pelko {

namespace review_content_slot_detail {

// The ground colour laid over a new content and thinned out, so the content seems to fade in; the contents hold
// buttons that draw through effects of their own, and an effect drawn inside another is not drawn.
class Veil : public QWidget
{
public:
    Veil(std::function<QColor()> ground, QWidget *content) : QWidget(content), m_ground(std::move(ground))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(content->rect());
    }
    qreal progress = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QColor color = m_ground();
        color.setAlphaF(color.alphaF() * std::clamp<qreal>(1 - progress, 0, 1));
        QPainter(this).fillRect(rect(), color);
    }

private:
    std::function<QColor()> m_ground;
};

} // namespace review_content_slot_detail

ReviewContentSlot::ReviewContentSlot(QVBoxLayout *layout, int index, QObject *parent)
    : QObject(parent), m_layout(layout), m_index(index)
{
}

void ReviewContentSlot::clear()
{
    if (m_loading) {
        // The host replaces a loading view only once it has let go; nothing to tell.
        disconnect(m_loading, nullptr, this, nullptr);
        m_loaderUp = false;
    }
    m_loading = nullptr;
    if (m_current) {
        m_current->hide();
        m_current->deleteLater();
    }
    m_current = nullptr;
}

namespace review_content_slot_detail {

// What a screen reader should say of content that holds no control: the texts it shows, top to bottom.
QString shownText(const QWidget *content)
{
    QStringList texts;
    for (const QLabel *label : content->findChildren<QLabel *>()) {
        if (label->isVisibleTo(content) && !label->text().isEmpty())
            texts.append(label->text());
    }
    return texts.isEmpty() ? bilingualText(u"正在加载"_s, u"Loading"_s) : texts.join(u' ');
}

} // namespace review_content_slot_detail

void ReviewContentSlot::show(QWidget *content)
{
    replaceWith(content, holdsKeyboard());
}

void ReviewContentSlot::showLoading(PelkoLoadingView *view)
{
    replaceWith(view, holdsKeyboard(), view);
}

bool ReviewContentSlot::holdsKeyboard() const
{
    const QWidget *focused = QApplication::focusWidget();
    return m_current && focused && (focused == m_current || m_current->isAncestorOf(focused));
}

void ReviewContentSlot::replaceWith(QWidget *content, bool keyboard, PelkoLoadingView *loading)
{
    const bool replacing = m_current;
    const QPointer<QWidget> old = m_current;
    // The old content is hidden only once the new one has the focus: hidden with the focus in it, it would pass
    // the focus on to whatever follows it in the window.
    m_current = nullptr;
    if (m_loading) {
        disconnect(m_loading, nullptr, this, nullptr);
        m_loaderUp = false;
    }
    // Followed before it is placed: it may say it is up as soon as it shows.
    m_loading = loading;
    if (loading)
        connect(loading, &PelkoLoadingView::shownChanged, this, &ReviewContentSlot::setLoaderUp);
    place(content, replacing);
    // The keyboard goes to the new content's first control, not to the frame that holds it: a nameless container
    // with the focus is silence to a screen reader. Content without a control (a loader, a message) takes it
    // itself, read by what it shows.
    if (keyboard) {
        if (content->property(kHandsFocusOnProperty).toBool()) {
            content->setFocus(Qt::OtherFocusReason);
        } else if (QWidget *control = firstControl(content)) {
            control->setFocus(Qt::OtherFocusReason);
        } else {
            if (content->accessibleName().isEmpty())
                content->setAccessibleName(review_content_slot_detail::shownText(content));
            content->setFocus(Qt::OtherFocusReason);
        }
    }
    if (old) {
        old->hide();
        old->deleteLater();
    }
}

void ReviewContentSlot::place(QWidget *content, bool replacing)
{
    m_current = content;
    m_layout->insertWidget(m_index, content, 1);
    content->show();
    delete m_veil;
    QWidget *host = m_layout->parentWidget();
    if (!replacing || !m_ground || ReduceMotion::shared().isOn() || !host || !host->isVisible())
        return;
    auto *veil = new review_content_slot_detail::Veil(m_ground, content);
    m_veil = veil;
    content->installEventFilter(this);
    veil->show();
    veil->raise();
    auto *motion = new SpringAnimation(veil);
    motion->setSpring(standardSpring());
    connect(motion, &QVariantAnimation::valueChanged, veil, [veil](const QVariant &value) {
        veil->progress = value.toReal();
        veil->update();
    });
    connect(motion, &QAbstractAnimation::finished, veil, &QObject::deleteLater);
    motion->animate(0.0, 1.0);
}

qreal ReviewContentSlot::fadeProgress() const
{
    return m_veil ? static_cast<const review_content_slot_detail::Veil *>(m_veil.data())->progress : 1.0;
}

bool ReviewContentSlot::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && m_veil && watched == m_veil->parentWidget())
        m_veil->setGeometry(static_cast<QWidget *>(watched)->rect());
    return QObject::eventFilter(watched, event);
}

void ReviewContentSlot::setLoaderUp(bool up)
{
    if (up == m_loaderUp)
        return;
    // The loading view lets go at the end of its ending, or when something above hides it. A window that closes
    // hides everything in it, on its way to being destroyed as often as not: a loader that lets go so is still up to
    // the host, which builds nothing into that window. Should the window show again, so does the loading view, and
    // its ending plays on screen.
    if (!up && m_loading && !m_loading->window()->isVisible())
        return;
    m_loaderUp = up;
    Q_EMIT loaderUpChanged();
}

} // namespace pelko
