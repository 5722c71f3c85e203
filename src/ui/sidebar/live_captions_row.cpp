#include "ui/sidebar/live_captions_row.h"

#include "core/bilingual_text.h"
#include "live/handoff/live_ui.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/plain_tool_tip.h"
#include "ui/kit/recording_wave.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/live/live_device_glyph.h"
#include "ui/live/live_status_line.h"
#include "ui/sidebar/support/sidebar_card_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

LiveCaptionsRow::LiveCaptionsRow(const LiveSession &session, const LiveClock &clock, LiveUI &ui, QWidget *parent)
    : SidebarCardGlass(parent)
    , m_session(session)
    , m_clock(clock)
    , m_ui(ui)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Inside the card's own margins, which keep room for its shadow.
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // The whole padded area is the button. The status line runs the card's whole width under the title and the
    // device picture, so "Linux is recording · 01:02" reads whole at the sidebar's widths.
    auto *label = new QWidget;
    auto *column = new QVBoxLayout(label);
    column->setContentsMargins(12, 11, 14, 11);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    m_title = new SidebarCardText({13.5, FontWeight::semibold}, primaryTextColor(), SidebarCardText::Fit::elideTail);
    m_title->setObjectName(u"sidebarCardTitle"_s);
    top->addWidget(m_title, 1, Qt::AlignVCenter);
    auto *frame = new QWidget;
    frame->setFixedWidth(kGlyphFrame);
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_glyph = new LiveDeviceGlyph(session.platform, session.status == u"paused", kGlyphSize);
    frameLayout->addWidget(m_glyph, 0, Qt::AlignCenter);
    top->addWidget(frame, 0, Qt::AlignVCenter);
    column->addLayout(top);
    auto *status = new QHBoxLayout;
    status->setSpacing(8);
    m_wave = new RecordingWave(false, kWaveBars);
    m_status = new LiveStatusText(session, clock, {12.5, FontWeight::medium});
    m_status->setElideMode(Qt::ElideMiddle);
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_status->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_status->installEventFilter(this);
    status->addWidget(m_wave, 0, Qt::AlignVCenter);
    status->addWidget(m_status, 1, Qt::AlignVCenter);
    column->addLayout(status);

    m_button = new StyledButton(std::make_unique<PlainBounceStyle>());
    m_button->setContent(label);
    m_button->setAccessibleDescription(bilingualText(u"打开实时字幕"_s, u"Opens live captions"_s));
    outer->addWidget(m_button);
    connect(m_button, &QAbstractButton::clicked, this, &LiveCaptionsRow::openLiveCaptions);
    connect(m_status, &LiveStatusText::textChanged, this, &LiveCaptionsRow::sync);
    sync();
}

QString LiveCaptionsRow::title(const LiveSession &session)
{
    if (session.title && !session.title->isEmpty())
        return *session.title;
    return bilingualText(u"实时字幕"_s, u"Live Captions"_s);
}

void LiveCaptionsRow::setSession(const LiveSession &session)
{
    m_session = session;
    m_status->setSession(session);
    m_glyph->setPlatform(session.platform);
    sync();
}

void LiveCaptionsRow::setClock(const LiveClock &clock)
{
    m_clock = clock;
    m_status->setClock(clock);
    sync();
}

void LiveCaptionsRow::sync()
{
    m_title->setText(title(m_session));
    m_wave->setActive(m_session.status == u"recording");
    m_glyph->setPaused(m_session.status == u"paused");
    // The device name whole: the line on screen is cut, the spoken one is not.
    m_button->setAccessibleName(liveStatusLine(m_session, m_clock, std::nullopt));
    syncToolTip();
}

void LiveCaptionsRow::syncToolTip()
{
    // A line cut to fit is given whole in the tooltip.
    const QString hint = bilingualText(u"点击看实时字幕"_s, u"Click to see live captions"_s);
    const QString line = m_status->text();
    m_button->setToolTip(plainToolTip(m_status->shownText() == line ? hint : line + u'\n' + hint));
}

bool LiveCaptionsRow::eventFilter(QObject *watched, QEvent *event)
{
    // A new width for the status line may cut it, or let it be whole again.
    if (watched == m_status && event->type() == QEvent::Resize)
        syncToolTip();
    return SidebarCardGlass::eventFilter(watched, event);
}

void LiveCaptionsRow::openLiveCaptions()
{
    const LiveSession session = m_session;
    LiveUI &ui = m_ui;
    withStandardAnimation([&ui, &session] { ui.present(session); });
}

} // namespace pelko
