/*
 * Switches the side panel between the chat and the notes page according to the shared state's
 * mode. Both pages live in a stacked layout, and showMode is the one place that changes the
 * current page, called once at construction and then on each modeChanged. The fade is a picture of
 * the old page laid over the stack, so the switch itself is immediate and the new page is usable
 * at once.
 */
#include "ui/chat/panel_pages.h"

#include "ui/chat/chat_panel_state.h"

#include "ui/kit/accessibility_hidden.h"
#include "ui/kit/spring.h"

#include <QPainter>
#include <QPixmap>
#include <QStackedLayout>

namespace pelko {
namespace panel_pages_detail {

// The page that was on screen, as a picture that fades out over the new page and then goes.
class FadeCover : public QWidget
{
public:
    FadeCover(const QPixmap &picture, QWidget *parent)
        : QWidget(parent)
        , m_picture(picture)
    {
        // Clicks go through to the new page while the picture is still fading.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *fade = new SpringAnimation(this);
        fade->setTimingCurve(easeOutCurve(), Milliseconds(ChatPanelState::kModeDurationMs));
        connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_opacity = value.toReal();
            update();
        });
        // The cover deletes itself, which also clears the guarded pointer behind fadeCover().
        connect(fade, &QAbstractAnimation::finished, this, &QObject::deleteLater);
        fade->animate(1.0, 0.0);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        painter.drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
    qreal m_opacity = 1;
};

} // namespace panel_pages_detail

PanelPages::PanelPages(ChatPanelState &state, QWidget *chatPage, PageFactory makeNotesPage, bool notesBuilt,
                       QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_stack(new QStackedLayout(this))
    , m_chatPage(chatPage)
    , m_makeNotesPage(std::move(makeNotesPage))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(chatPage);
    // Only makes the page; the mode alone decides which one is shown.
    if (notesBuilt)
        buildNotesPage();
    connect(&state, &ChatPanelState::modeChanged, this, &PanelPages::showMode);
    showMode(false);
}

QWidget *PanelPages::currentPage() const
{
    return m_stack->currentWidget();
}

void PanelPages::buildNotesPage()
{
    // Called on every switch to the notes, so an existing page is kept.
    if (m_notesPage)
        return;
    m_notesPage = m_makeNotesPage ? m_makeNotesPage() : new QWidget;
    m_stack->addWidget(m_notesPage);
}

void PanelPages::showMode(bool animated)
{
    // Remembered before the switch, as it is the page to be pictured.
    QWidget *before = m_stack->currentWidget();
    if (m_state.mode() == ChatPanelState::Mode::notes) {
        buildNotesPage();
        m_stack->setCurrentWidget(m_notesPage);
    } else {
        m_stack->setCurrentWidget(m_chatPage);
    }
    // The page kept behind is out of reach for assistive technologies too, not only for the eye and the pointer.
    const bool notes = m_stack->currentWidget() == m_notesPage;
    setAccessibilityHidden(m_chatPage, notes);
    setAccessibilityHidden(m_notesPage, !notes);
    if (animated && before && before != m_stack->currentWidget() && isVisible()) {
        // A quick second switch drops the running cover, so two never overlap. Deleting null does
        // nothing.
        delete m_cover.data();
        m_cover = new panel_pages_detail::FadeCover(before->grab(), this);
        m_cover->setGeometry(rect());
        m_cover->show();
        // The cover is a child outside the stacked layout, so it has to be sized and raised above
        // the pages by hand.
        m_cover->raise();
    }
}

} // namespace pelko
