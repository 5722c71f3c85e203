#include "ui/events/calendar_sync_button.h"

#include "core/bilingual_text.h"
#include "core/detached_task.h"
#include "events/google_calendar_store.h"
#include "ui/events/calendar_sync_card.h"
#include "ui/events/google_calendar_column.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/keyboard_focus_ring.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/theme_colors.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {
namespace calendar_sync_button_detail {

QCoro::Task<> refresh(QPointer<GoogleCalendarStore> store)
{
    if (!store)
        co_return;
    QCoro::Task<> refreshing = store->refresh();
    co_await std::move(refreshing);
}

} // namespace calendar_sync_button_detail

CalendarSyncPanel::CalendarSyncPanel(GoogleCalendarStore &google, EventsState *events, SyncEngine *sync,
                                     QWidget *parent)
    : QFrame(parent), m_store(&google)
{
    setFixedWidth(kWidth);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(10);
    stack->setSizeConstraint(QLayout::SetFixedSize);
    m_card = new CalendarSyncCard(bilingualText(u"日历"_s, u"Calendar"), u"calendar"_s, events, this);
    m_card->setFixedWidth(kWidth - 28);
    stack->addWidget(m_card);
    m_google = new GoogleCalendarColumn(google, sync, this);
    m_google->setFixedWidth(kWidth - 28);
    stack->addWidget(m_google);
    m_note = makePlainTextLabel(bilingualText(u"两个可以同时开。日历里也加了同一个 Google 账户的话，会出现两份。"_s,
                                              u"You can turn on both. If your calendar app has the same Google "
                                              u"account, events show up twice."),
                                11.5, FontWeight::regular, secondaryTextColor(), this);
    m_note->setWordWrap(true);
    m_note->setFixedWidth(kWidth - 28);
    stack->addWidget(m_note);
    connect(&google, &GoogleCalendarStore::statusChanged, this, &CalendarSyncPanel::sync);
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
    this->sync();
}

void CalendarSyncPanel::sync()
{
    // Unknown yet, or offered: the column shows; a status that says Google is not offered hides it.
    const bool offered = !m_store || !m_store->status() || m_store->status()->available;
    m_google->setVisible(offered);
}

QPainterPath CalendarSyncPanel::shape() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    return path;
}

void CalendarSyncPanel::resizeEvent(QResizeEvent *event)
{
    // The window is cut to its rounded shape instead of being see-through at the corners: a desktop that does not
    // compose windows shows see-through pixels black.
    setMask(QRegion(shape().toFillPolygon().toPolygon()));
    QFrame::resizeEvent(event);
}

void CalendarSyncPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor surface = themeSurfaceColor().color();
    painter.fillRect(rect(), surface);
    // The hairline blended over the surface, so the edge is opaque too.
    const QColor hairline = hairlineColor().color();
    const qreal a = hairline.alphaF();
    const QColor edge = QColor::fromRgbF(hairline.redF() * a + surface.redF() * (1 - a),
                                         hairline.greenF() * a + surface.greenF() * (1 - a),
                                         hairline.blueF() * a + surface.blueF() * (1 - a));
    painter.setPen(QPen(edge, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

CalendarSyncButton::CalendarSyncButton(GoogleCalendarStore &google, EventsState *events, SyncEngine *sync,
                                       QWidget *parent)
    : QWidget(parent), m_google(&google), m_events(events), m_sync(sync),
      m_wasActive(QGuiApplication::applicationState() == Qt::ApplicationActive)
{
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    m_pill = new HeaderPill(bilingualText(u"同步到日历"_s, u"Sync to Calendar"), u"calendar.badge.clock"_s, this);
    line->addWidget(m_pill);
    connect(m_pill, &QAbstractButton::clicked, this, &CalendarSyncButton::togglePanel);
    // Back to the front: the user may have allowed access in the browser meanwhile.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        const bool active = state == Qt::ApplicationActive;
        if (active && !m_wasActive)
            refreshGoogle();
        m_wasActive = active;
    });
}

CalendarSyncButton::~CalendarSyncButton()
{
    delete m_panel;
}

QSize CalendarSyncButton::sizeHint() const
{
    return m_pill->sizeHint();
}

void CalendarSyncButton::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        refreshGoogle();
}

void CalendarSyncButton::refreshGoogle()
{
    ++m_refreshes;
    runDetached(calendar_sync_button_detail::refresh(m_google));
}

bool CalendarSyncButton::isPanelShown() const
{
    return m_panel && m_panel->isVisible();
}

void CalendarSyncButton::togglePanel()
{
    if (isPanelShown()) {
        m_panel->close();
        return;
    }
    if (!m_google)
        return;
    delete m_panel;
    // A popup: a click outside closes it, as does the button.
    m_panel = new CalendarSyncPanel(*m_google, m_events, m_sync, this);
    m_panel->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    m_panel->adjustSize();
    const QPoint below = m_pill->mapToGlobal(QPoint(m_pill->width() / 2, m_pill->height() + 6));
    QPoint topLeft(below.x() - m_panel->width() / 2, below.y());
    if (const QScreen *screen = m_pill->screen()) {
        const QRect room = screen->availableGeometry();
        topLeft.setX(std::clamp(topLeft.x(), room.left(), std::max(room.left(), room.right() - m_panel->width())));
    }
    m_panel->move(topLeft);
    // It holds the keyboard while it is open: named as the button that opened it, the keys start on its first
    // control, and they go back to the button once it closes (the window's own focus, kept behind the popup).
    m_panel->setAccessibleName(m_pill->accessibleName().isEmpty() ? m_pill->text() : m_pill->accessibleName());
    m_panel->show();
    focusFirstControl(m_panel);
}

} // namespace pelko
