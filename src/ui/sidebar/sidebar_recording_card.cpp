/*
 * Draws a round symbol button that cross-fades between symbols, and builds the sidebar card that
 * sets two of them beside a clickable text column. Recorder signals and colour changes all lead to
 * sync(), which reads the recorder afresh and pushes the result into the child widgets. Taps
 * travel the other way, to the router, the resume callback, the recorder's pause or the
 * end-of-recording dialog, and the card's texts and symbols wait for the signals that follow. The
 * recorder and the router are held weakly and tested before use, since either may be gone by the
 * time a tap or a delayed call runs.
 */
#include "ui/sidebar/sidebar_recording_card.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/date_formatters.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "processing/processing_coordinator.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/press_bounce.h"
#include "ui/kit/recording_wave.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/recording/end_recording_confirm.h"
#include "ui/sidebar/sidebar_router.h"
#include "ui/sidebar/support/sidebar_card_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace pelko {

SidebarSymbolButton::SidebarSymbolButton(QWidget *parent)
    : QAbstractButton(parent)
    , m_crossFade(new QVariantAnimation(this))
    , m_bounce(new TapBounce(this))
{
    setFixedSize(kSide, kSide);
    setCursor(Qt::PointingHandCursor);
    // Pause and End are reached by Tab as the card's other button is; the window's ring shows where the keys are.
    setFocusPolicy(Qt::StrongFocus);
    // The animation's value lands in m_fade, which paintEvent uses as the opacity of the incoming
    // symbol; the outgoing one gets the remainder.
    m_crossFade->setStartValue(0.0);
    m_crossFade->setEndValue(1.0);
    m_crossFade->setDuration(kCrossFadeMilliseconds);
    m_crossFade->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_crossFade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_fade = value.toReal();
        update();
    });
    auto *press = new PressBounce(this, 0.96, 1.03);
    connect(this, &QAbstractButton::pressed, press, [press] { press->setPressed(true); });
    // QAbstractButton also emits released when a held pointer is dragged off the button, so the
    // pressed look ends then too, not just after a click.
    connect(this, &QAbstractButton::released, press, [press] { press->setPressed(false); });
    repaintOnColorChange(this);
}

// sync() calls this on each change of the elapsed time, so an equal name and colour return before
// anything repaints. A new colour alone repaints without a fade, and the first symbol appears at
// once because there is nothing to fade from.
void SidebarSymbolButton::setSymbol(const QString &name, const QColor &color)
{
    if (name == m_symbol && color == m_color)
        return;
    if (name != m_symbol && !m_symbol.isEmpty()) {
        // The outgoing symbol fades out under the incoming one.
        m_previous = m_symbol;
        m_previousColor = m_color;
        // Reset by hand so that a repaint before the animation's first tick cannot show the new
        // symbol at full strength.
        m_fade = 0;
        m_crossFade->stop();
        m_crossFade->start();
    }
    m_symbol = name;
    m_color = color;
    update();
}

void SidebarSymbolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centres the symbol: a 28-pixel symbol in a 32-pixel button leaves 2 pixels on each side.
    const QRectF rect((width() - kSymbolSize) / 2, (height() - kSymbolSize) / 2, kSymbolSize, kSymbolSize);
    const qreal dim = isEnabled() ? 1.0 : 0.4;
    // A quarter of the way through, the old symbol is painted at 0.75 and the new one at 0.25; on
    // a disabled button that becomes 0.3 and 0.1. Once m_fade reaches 1 the old symbol is skipped.
    if (m_fade < 1 && !m_previous.isEmpty()) {
        painter.setOpacity((1 - m_fade) * dim);
        paintSymbol(painter, rect, m_previous, m_previousColor);
    }
    painter.setOpacity(m_fade * dim);
    paintSymbol(painter, rect, m_symbol, m_color);
}

// Narrows the clickable area from the square widget to its inscribed circle. The point (2, 2) lies
// about 19.8 from the centre, beyond the radius of 16, so a press there does not count.
bool SidebarSymbolButton::hitButton(const QPoint &pos) const
{
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    return circle.contains(pos);
}

SidebarRecordingCard::SidebarRecordingCard(RecordingController &recorder, ProcessingCoordinator *coordinator,
                                           LibraryStore *context, SidebarRouter *router,
                                           std::function<void()> resumeHere, QWidget *parent)
    : SidebarCardGlass(parent)
    , m_recorder(&recorder)
    , m_coordinator(coordinator)
    , m_context(context)
    , m_router(router)
    , m_resumeHere(std::move(resumeHere))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Inside the card's own margins, which keep room for its shadow.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 11, 14, 11);
    row->setSpacing(8);

    // The whole text column, blank parts included, is the return button.
    auto *column = new QWidget;
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    m_title = new SidebarCardText({13.5, FontWeight::semibold}, primaryTextColor(), SidebarCardText::Fit::elideTail);
    m_title->setObjectName(u"sidebarCardTitle"_s);
    stack->addWidget(m_title);
    auto *status = new QHBoxLayout;
    status->setSpacing(8);
    m_wave = new RecordingWave(false, kWaveBars);
    m_time = new SidebarCardText({12.5, FontWeight::medium}, secondaryTextColor(), SidebarCardText::Fit::tabularWhole);
    status->addWidget(m_wave, 0, Qt::AlignVCenter);
    status->addWidget(m_time, 0, Qt::AlignVCenter);
    status->addStretch(1);
    stack->addLayout(status);
    m_return = new StyledButton(std::make_unique<PlainBounceStyle>());
    m_return->setContent(column);
    m_return->setToolTip(appLocalized(CatalogueKey(u"回到录音工作台"_s)));
    m_return->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(m_return, &QAbstractButton::clicked, this, &SidebarRecordingCard::returnToWorkspace);
    row->addWidget(m_return, 1);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(4);
    m_pause = new SidebarSymbolButton;
    m_stop = new SidebarSymbolButton;
    // Drawn as symbols alone: each is named by its short word, the tooltip says the rest.
    m_stop->setAccessibleName(appLocalized(CatalogueKey(u"结束"_s)));
    m_stop->setToolTip(appLocalized(CatalogueKey(u"结束这段录音"_s)));
    controls->addWidget(m_pause);
    controls->addWidget(m_stop);
    row->addLayout(controls);
    connect(m_pause, &QAbstractButton::clicked, this, &SidebarRecordingCard::togglePause);
    connect(m_stop, &QAbstractButton::clicked, this, &SidebarRecordingCard::requestStop);

    connect(&recorder, &RecordingController::phaseChanged, this, &SidebarRecordingCard::sync);
    connect(&recorder, &RecordingController::projectChanged, this, &SidebarRecordingCard::sync);
    connect(&recorder, &RecordingController::elapsedChanged, this, &SidebarRecordingCard::sync);
    connect(&recorder, &RecordingController::timerOffsetChanged, this, &SidebarRecordingCard::sync);
    // The symbol buttons store plain QColor values that sync() has already resolved, so a repaint
    // alone would keep the old theme's colours.
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, &SidebarRecordingCard::sync);
    // Fills the card before any signal arrives. It has to come after the widgets are built,
    // because it writes to the title, wave, time and both buttons.
    sync();
}

// Defined here because the header only forward-declares ScheduledCall, and deleting the
// unique_ptrs in m_pendingStops needs the complete type.
SidebarRecordingCard::~SidebarRecordingCard() = default;

// Adds the two times before formatting: an offset of 60 and 5 elapsed give clockText 65. Being
// static, it depends on its arguments alone and not on a card.
QString SidebarRecordingCard::timeText(RecordingController::Phase phase, double timerOffset, double elapsed)
{
    const QString clock = clockText(timerOffset + elapsed);
    if (phase == RecordingController::Phase::paused)
        return appLocalized(CatalogueKey(u"已暂停 · %@"_s, {clock}));
    return clock;
}

void SidebarRecordingCard::sync()
{
    if (!m_recorder)
        return;
    using Phase = RecordingController::Phase;
    const Phase phase = m_recorder->phase();
    const bool paused = phase == Phase::paused;
    MeetingProject *project = m_recorder->project();
    // A recorder without a project still gets a title, the generic word for a recording.
    m_title->setText(project ? project->displayTitle() : appLocalized(CatalogueKey(u"录音"_s)));
    m_wave->setActive(phase == Phase::recording);
    m_time->setText(timeText(phase, m_recorder->timerOffset(), m_recorder->elapsed()));

    QColor pauseColor = primaryTextColor().color();
    // Scales the theme colour's own alpha instead of replacing it, so a colour that is already
    // translucent becomes fainter still.
    pauseColor.setAlphaF(pauseColor.alphaF() * 0.7);
    m_pause->setSymbol(paused ? u"play.circle.fill"_s : u"pause.circle.fill"_s,
                       paused ? themeBrandColor().color() : pauseColor);
    m_pause->setAccessibleName(appLocalized(CatalogueKey(paused ? u"继续"_s : u"暂停"_s)));
    m_pause->setToolTip(appLocalized(CatalogueKey(paused ? u"继续录音"_s : u"暂停录音"_s)));
    m_pause->setEnabled(phase == Phase::recording || paused);
    m_stop->setSymbol(u"stop.circle.fill"_s, dangerColor().color());
    // Stop is barred only while the recorder is starting or stopping, whereas pause above needs a
    // recording that is running or paused.
    m_stop->setEnabled(phase != Phase::starting && phase != Phase::stopping);
}

void SidebarRecordingCard::returnToWorkspace()
{
    if (m_router)
        m_router->navigate(Route::workspace());
}

void SidebarRecordingCard::togglePause()
{
    // The count goes up on each tap, so the trigger gets a new value and the button bounces even
    // when there is no recorder to act on.
    m_pause->bounce()->setTrigger(++m_pauseTaps);
    if (!m_recorder)
        return;
    if (m_recorder->phase() == RecordingController::Phase::paused) {
        // Calling an empty std::function throws, hence the test. Without a callback the tap ends
        // here and does not fall through to pause().
        if (m_resumeHere)
            m_resumeHere();
        return;
    }
    m_recorder->pause();
}

void SidebarRecordingCard::requestStop()
{
    m_stop->bounce()->setTrigger(++m_stopTaps);
    // Each tap asks on its own; the dialog centre lets only the first one show while its dialog is up.
    m_pendingStops.push_back(Clock::shared().callAfter(Milliseconds(kStopDelayMilliseconds), this, [this] {
        // The recorder may have been destroyed during the 180 ms wait.
        if (!m_recorder)
            return;
        // The callback captures a weak copy of the router and not the card, so it can still run
        // after the card is gone, and does nothing if the router is gone too.
        const QPointer<SidebarRouter> router = m_router;
        confirmEndRecording(*m_recorder, m_coordinator, m_context, [router] {
            if (!router)
                return;
            // The filter is widened before the page changes, so it is already in place when home
            // opens.
            router->setLibraryFilter(LibraryFilter::all());
            router->navigate(Route::home());
        });
    }));
}

} // namespace pelko
