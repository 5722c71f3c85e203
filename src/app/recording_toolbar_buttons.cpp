/*
 * Shows a pause/resume pill and an end pill whose look and enabled state follow the recorder's
 * phase. Taps go to the recorder, and its change signal brings the result back through refresh(),
 * so the taps never alter the labels themselves. Ending is passed on after a short delay, pausing
 * and resuming at once.
 */
#include "app/recording_toolbar_buttons.h"

#include "app/toolbar_recorder.h"
#include "core/bilingual_text.h"
#include "core/notification_hub.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/press_bounce.h"

#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

RecordingToolbarButtons::RecordingToolbarButtons(ToolbarRecorder &recorder, QWidget *parent)
    : QWidget(parent)
    , m_recorder(recorder)
{
    setObjectName(u"RecordingToolbarButtons"_s);
    m_pause = new StyledButton(std::make_unique<ToolbarPillStyle>(ToolbarPillStyle::Kind::secondary));
    m_pause->setObjectName(u"pauseButton"_s);
    m_stop = new StyledButton(std::make_unique<ToolbarPillStyle>(ToolbarPillStyle::Kind::primary, false,
                                                                 dynamicColor(0xD93025, 0xFF5A4F)));
    m_stop->setObjectName(u"stopButton"_s);
    m_stop->setSymbolName(u"stop.fill"_s);
    m_pauseBounce = new TapBounce(m_pause);
    m_stopBounce = new TapBounce(m_stop);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(m_pause);
    layout->addWidget(m_stop);

    connect(m_pause, &QAbstractButton::clicked, this, &RecordingToolbarButtons::tapPause);
    connect(m_stop, &QAbstractButton::clicked, this, &RecordingToolbarButtons::tapStop);
    connect(&m_recorder, &ToolbarRecorder::changed, this, &RecordingToolbarButtons::refresh);
    // The hub announces every notification by name, so others are filtered out. The labels are
    // translated only inside refresh(), which therefore has to run again after a language change.
    connect(&NotificationHub::shared(), &NotificationHub::posted, this, [this](const QString &name) {
        if (name == QLatin1StringView(kLanguageChangedNotification))
            refresh();
    });
    refresh();
}

RecordingToolbarButtons::~RecordingToolbarButtons() = default;

void RecordingToolbarButtons::tapPause()
{
    // A disabled button emits no click, but this method is public and can be called directly.
    if (!m_pause->isEnabled())
        return;
    // The count rises with each tap, so the bounce gets a new value every time: 1, then 2, and so
    // on.
    m_pauseBounce->setTrigger(++m_pauseTaps);
    if (m_recorder.phase() == ToolbarRecorder::Phase::paused)
        m_recorder.resumeHere();
    else
        m_recorder.pause();
}

void RecordingToolbarButtons::tapStop()
{
    if (!m_stop->isEnabled())
        return;
    m_stopBounce->setTrigger(++m_stopTaps);
    // The handle is kept in a member so that the scheduled call outlasts this function; a further
    // tap within the 180 ms replaces it.
    m_stopCall = Clock::shared().callAfter(kStopDelay, this, [this] { m_recorder.endRecording(); });
}

void RecordingToolbarButtons::refresh()
{
    using Phase = ToolbarRecorder::Phase;
    const Phase phase = m_recorder.phase();
    const bool paused = phase == Phase::paused;
    m_pause->setSymbolName(paused ? u"play.fill"_s : u"pause.fill"_s);
    m_pause->setText(appLocalized(paused ? u"继续"_s : u"暂停"_s));
    m_pause->setToolTip(appLocalized(paused ? u"继续录音"_s : u"暂停录音"_s));
    m_pause->setEnabled(phase == Phase::recording || paused);
    m_stop->setText(appLocalized(u"结束"_s));
    m_stop->setToolTip(appLocalized(u"结束这段录音"_s));
    // The end pill is ruled out by phase, the pause pill let in by phase. Recording and paused
    // enable both, starting and stopping disable both, and any other phase leaves only the end
    // pill enabled.
    m_stop->setEnabled(phase != Phase::starting && phase != Phase::stopping);
    // The labels differ in width between states and languages, so the layout is told to ask for
    // the size hints again.
    m_pause->updateGeometry();
    m_stop->updateGeometry();
}

} // namespace pelko
