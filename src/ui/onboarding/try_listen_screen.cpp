/*
 * Runs one listening session per screen and paints its state. The first show event starts a frame
 * ticker and the detached coroutine run(), which starts the model, waits out the listening time,
 * stops the model, calls setFinished() and then translate(). Model signals lead to refreshTexts(),
 * the one place that picks what the labels show, while tick() only repaints the dot, ring and
 * meter, which work out their look from the clock. Cancelling m_cancel, on leaving or destruction,
 * and the QPointer to the screen are how the coroutines learn after an await that they must stop.
 */
#include "ui/onboarding/try_listen_screen.h"

#include "audio/audio_capture_sink.h"
#include "audio/on_device_live_engine.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/detached_task.h"
#include "core/language_subtag.h"
#include "platform/reduce_motion.h"
#include "platform/translation_pack_provider.h"
#include "processing/system_translation_bridge.h"
#include "ui/kit/accessibility_hidden.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/visibility_fade.h"
#include "ui/onboarding/onboarding_button_style.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>
#include <initializer_list>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace pelko {

namespace try_listen_screen_detail {

constexpr qreal kDotSize = 10;
constexpr qreal kRingSize = 18;
constexpr qreal kBarWidth = 5;
constexpr qreal kBarSpacing = 4;
// Half of the dot's pulse: 600 ms to brighten and 600 ms to dim, so a full cycle takes 1200 ms.
constexpr Milliseconds kPulseHalf{600};
constexpr Milliseconds kMeterEase{120};
constexpr Milliseconds kFrame{33};

// The status dot: the recording red at the screen's current opacity.
class ListenDot : public QWidget
{
public:
    explicit ListenDot(const TryListenScreen *screen, QWidget *parent) : QWidget(parent), m_screen(screen)
    {
        setFixedSize(int(kDotSize), int(kDotSize));
        repaintOnColorChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Asked anew at each paint, so the pulse needs no state here, only the regular update()
        // calls from tick().
        painter.setOpacity(m_screen->dotOpacity());
        painter.setBrush(dangerColor().resolved(Appearance::currentColorScheme()));
        painter.drawEllipse(QRectF(rect()));
    }

private:
    const TryListenScreen *m_screen;
};

// The progress ring: a faint full circle and, over it, the brand arc filling clockwise from the top.
class ListenRing : public QWidget
{
public:
    explicit ListenRing(const TryListenScreen *screen, QWidget *parent) : QWidget(parent), m_screen(screen)
    {
        setFixedSize(int(kRingSize), int(kRingSize));
        setObjectName(u"TryListenRing"_s);
        // The status text beside it says how far listening is.
        setAccessibilityHidden(this, true);
        repaintOnColorChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = Appearance::currentColorScheme();
        const qreal line = 3;
        // A pen is centred on its path, so the circle is inset by half the line: 1.5 points on
        // each side leave a 15-point circle whose stroke just fits the 18-point widget. Without
        // the inset its outer half would be cut off.
        const QRectF circle = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
        QColor track = secondaryTextColor().resolved(scheme);
        // Scales the colour's own alpha instead of replacing it, so a text colour that is already
        // translucent gets fainter still.
        track.setAlphaF(track.alphaF() * 0.2f);
        painter.setPen(QPen(track, line));
        painter.drawEllipse(circle);
        const qreal progress = m_screen->progress();
        // No arc is drawn at zero, as round caps reach past the ends of an arc and would show some
        // progress before there is any.
        if (progress <= 0)
            return;
        QPen arc(themeBrandColor().resolved(scheme), line);
        arc.setCapStyle(Qt::RoundCap);
        painter.setPen(arc);
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock. 90 *
        // 16 is therefore the top, and a negative span runs clockwise: progress 0.25 gives -1440,
        // a quarter turn to the right.
        painter.drawArc(circle, 90 * 16, -qRound(progress * 360 * 16));
    }

private:
    const TryListenScreen *m_screen;
};

// The level meter: one capsule per level, easing to new heights over 0.12 s.
class ListenMeter : public QWidget
{
public:
    ListenMeter(const TryListenScreen *screen, Clock &clock, QWidget *parent)
        : QWidget(parent)
        , m_screen(screen)
        , m_clock(clock)
    {
        const int count = ListenModel::kLevelCount;
        // A gap lies between bars only, hence one fewer than the bars: ten bars would take 10 * 5
        // + 9 * 4 = 86 points.
        setFixedSize(qRound(count * kBarWidth + (count - 1) * kBarSpacing), TryListenScreen::kMeterHeight);
        // Both ends of the easing start at the resting height, so a paint before the first levels
        // shows still, minimal bars whatever m_changed holds.
        m_from = m_to = QList<qreal>(count, TryListenScreen::barHeight(0));
        repaintOnColorChange(this);
    }

    void setLevels(const QList<float> &levels)
    {
        // Must come before m_to and m_changed are replaced: the new easing starts from the heights
        // on screen at this moment. Levels arriving within the 120 ms of the last change would
        // otherwise make the bars jump.
        m_from = heightsNow();
        m_to.clear();
        for (float level : levels)
            m_to.append(TryListenScreen::barHeight(level));
        m_changed = m_clock.monotonicNow();
        update();
    }

    QList<qreal> heightsNow() const
    {
        // The share of the easing time that has passed, held to 0..1 below so that the bars rest
        // at m_to afterwards. After 60 of 120 ms the share is 0.5 and OutQuad gives 0.75, so a bar
        // going from 5 to 25 points stands at 20.
        const qreal elapsed = qreal((m_clock.monotonicNow() - m_changed).count()) / qreal(kMeterEase.count());
        const qreal eased = QEasingCurve(QEasingCurve::OutQuad).valueForProgress(qBound<qreal>(0, elapsed, 1));
        QList<qreal> heights;
        // The result has as many bars as m_to. If m_from is shorter, the fallback value makes
        // start and target equal, so the extra bar appears at its target height without easing.
        for (qsizetype i = 0; i < m_to.size(); ++i)
            heights.append(m_from.value(i, m_to[i]) + (m_to[i] - m_from.value(i, m_to[i])) * eased);
        return heights;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor brand = themeBrandColor().resolved(Appearance::currentColorScheme());
        brand.setAlphaF(m_screen->isFinished() ? 0.35f : 0.9f);
        painter.setBrush(brand);
        const QList<qreal> heights = heightsNow();
        for (qsizetype i = 0; i < heights.size(); ++i) {
            const qreal x = qreal(i) * (kBarWidth + kBarSpacing);
            // Centred on the widget's middle line, so a bar grows up and down by equal amounts.
            const QRectF bar(x, (height() - heights[i]) / 2, kBarWidth, heights[i]);
            painter.drawRoundedRect(bar, kBarWidth / 2, kBarWidth / 2);
        }
    }

private:
    const TryListenScreen *m_screen;
    Clock &m_clock;
    QList<qreal> m_from;
    QList<qreal> m_to;
    Milliseconds m_changed{0};
};

// Fills in only what the caller left empty, so single services can be replaced. Afterwards packs
// and clock are non-null, which the constructor and translate() rely on without checking.
// hostBridge may stay empty and is tested where it is used.
TryListenServices withDefaults(TryListenServices services)
{
    if (!services.makeEngine)
        services.makeEngine = [](SpeechLanguage language) { return makeOnDeviceLiveEngine(language, true); };
    if (!services.makeSink)
        services.makeSink = [] { return std::make_unique<AudioCaptureSink>(); };
    if (!services.packs)
        services.packs = std::make_shared<UnavailableTranslationPacks>();
    if (!services.clock)
        services.clock = &Clock::shared();
    return services;
}

} // namespace try_listen_screen_detail

// Picks the language to listen to and the direction of translation. Speech in a language other
// than English is translated into English; English speech goes to Chinese, or to the app's own
// language for the group that shares the last case.
TryListenLanguages tryListenLanguages(AppLanguage language)
{
    switch (language.value()) {
    case AppLanguage::en: return {SpeechLanguage::enUS, u"en-US"_s, u"zh-Hans"_s};
    case AppLanguage::zhHans: return {SpeechLanguage::zhCN, u"zh-CN"_s, u"en"_s};
    case AppLanguage::ja: return {SpeechLanguage::jaJP, u"ja-JP"_s, u"en"_s};
    case AppLanguage::ko: return {SpeechLanguage::koKR, u"ko-KR"_s, u"en"_s};
    case AppLanguage::fr: return {SpeechLanguage::frFR, u"fr-FR"_s, u"en"_s};
    case AppLanguage::nl: return {SpeechLanguage::nlNL, u"nl-NL"_s, u"en"_s};
    case AppLanguage::es: return {SpeechLanguage::esES, u"es-ES"_s, u"en"_s};
    case AppLanguage::ru: return {SpeechLanguage::ruRU, u"ru-RU"_s, u"en"_s};
    // For these four the demo listens to English and translates into the app's language: with vi,
    // the source is en-US and the target is the language's raw code.
    case AppLanguage::vi:
    case AppLanguage::id:
    case AppLanguage::sw:
    case AppLanguage::ur: return {SpeechLanguage::enUS, u"en-US"_s, language.toRaw()};
    }
    // Reached only by a value outside the cases above, and gives the same as English. As the
    // switch has no default label, a compiler can warn about an enum value that is not listed.
    return {SpeechLanguage::enUS, u"en-US"_s, u"zh-Hans"_s};
}

qreal TryListenScreen::barHeight(float level)
{
    // The cap applies before scaling to the 64-point meter, the floor after it. Level 0.1 gives
    // 0.32 * 64 = 20.48 points, 0.3125 and louder give the full 64, and silence gives 5.
    return std::max<qreal>(5, std::min<qreal>(3.2 * qreal(level), 1) * kMeterHeight);
}

// Builds the widgets and wires the signals; listening itself waits for showEvent(). The order of
// the members matters: m_clock binds to *m_services.clock, so m_services must be declared, and
// thus initialised, before it, with its defaults filled in.
TryListenScreen::TryListenScreen(bool compact, AppLanguage lang, std::function<void(const QString &)> onDone,
                                 TryListenServices services, QWidget *parent)
    : QWidget(parent)
    , m_compact(compact)
    , m_languages(tryListenLanguages(lang))
    , m_onDone(std::move(onDone))
    , m_services(try_listen_screen_detail::withDefaults(std::move(services)))
    , m_clock(*m_services.clock)
{
    using namespace try_listen_screen_detail;
    // No stop of its own: a ring round the whole page names nothing, and a screen reader meets a nameless filler.
    // The focus the step is given goes to its first control (the host hands it there), whose keys come up here.
    setFocusPolicy(Qt::NoFocus);
    m_model = new ListenModel(m_services.makeEngine, m_services.makeSink, m_clock, this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 14);
    column->setSpacing(20);
    column->addStretch(1);

    auto *statusLine = new QHBoxLayout;
    statusLine->setSpacing(8);
    statusLine->addStretch(1);
    m_dot = new ListenDot(this, this);
    statusLine->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_status = makePlainTextLabel({}, 16, FontWeight::semibold, primaryTextColor(), this);
    m_status->setObjectName(u"status"_s);
    statusLine->addWidget(m_status, 0, Qt::AlignVCenter);
    m_ring = new ListenRing(this, this);
    m_ring->setAccessibleName(QString());
    statusLine->addWidget(m_ring, 0, Qt::AlignVCenter);
    statusLine->addStretch(1);
    column->addLayout(statusLine);

    auto *meter = new ListenMeter(this, m_clock, this);
    m_meter = meter;
    column->addWidget(m_meter, 0, Qt::AlignHCenter);
    // The lambda uses the local pointer because m_meter is a plain QWidget pointer, which has no
    // setLevels().
    connect(m_model, &ListenModel::levelsChanged, this, [this, meter] { meter->setLevels(m_model->levels()); });

    auto *textArea = new QWidget(this);
    textArea->setMaximumWidth(460);
    textArea->setMinimumHeight(110);
    auto *texts = new QVBoxLayout(textArea);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(10);
    m_message = makePlainTextLabel({}, 15, FontWeight::regular, secondaryTextColor(), textArea);
    m_message->setObjectName(u"message"_s);
    m_heard = makePlainTextLabel({}, m_compact ? 19 : 21, FontWeight::medium, primaryTextColor(), textArea);
    m_heard->setObjectName(u"heard"_s);
    m_translation = makePlainTextLabel({}, 15, FontWeight::regular, secondaryTextColor(), textArea);
    m_translation->setObjectName(u"translation"_s);
    for (QLabel *label : std::initializer_list<QLabel *>{m_message, m_heard, m_translation}) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        texts->addWidget(label);
    }
    // translate() casts this label's effect to QGraphicsOpacityEffect without a check, so an
    // effect of another type must not take its place.
    m_translation->setGraphicsEffect(new QGraphicsOpacityEffect(m_translation));
    texts->addStretch(1);
    column->addWidget(textArea, 0, Qt::AlignHCenter);

    column->addStretch(1);

    // The button fades in from a box of its own: the button's own effect carries its press bounce and its
    // disabled look.
    m_continueBox = new QWidget(this);
    m_continueBox->setObjectName(u"continueBox"_s);
    auto *boxLayout = new QHBoxLayout(m_continueBox);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    m_continue = new StyledButton(std::make_unique<OnboardingButtonStyle>(true),
                                  bilingualText(u"继续"_s, u"Continue"_s), m_continueBox);
    m_continue->setObjectName(u"continue"_s);
    m_continue->setFixedHeight(m_compact ? 52 : 46);
    m_continue->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Stays disabled until setFinished(). keyPressEvent() goes by this state too, so Return cannot
    // end the demo early.
    m_continue->setEnabled(false);
    boxLayout->addWidget(m_continue);
    m_continueBox->setMaximumWidth(360);
    QSizePolicy buttonPolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Invisible until listening is over, keeping its place so nothing moves when it comes.
    buttonPolicy.setRetainSizeWhenHidden(true);
    m_continueBox->setSizePolicy(buttonPolicy);
    m_continueBox->hide();
    // The text is read at the click, not when listening ended. It is empty when nothing was
    // recognised, so onDone has to cope with an empty string.
    connect(m_continue, &StyledButton::clicked, this, [this] {
        if (m_finished && m_onDone)
            m_onDone(m_model->text());
    });
    // As wide as the screen allows, up to 360 points, centred.
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(0);
    buttonRow->addWidget(m_continueBox, 1);
    buttonRow->addStretch(0);
    column->addLayout(buttonRow);

    // One slot serves all three signals because refreshTexts() works everything out again from the
    // model and does not need to know what changed.
    for (auto signal : {&ListenModel::finalsChanged, &ListenModel::volatileChanged, &ListenModel::failedChanged})
        connect(m_model, signal, this, &TryListenScreen::refreshTexts);
    // Gives the labels their first texts and visibility; without it they would stay empty until
    // the model's first signal.
    refreshTexts();
    ReduceMotion::follow(this, [this](bool on) { setReduceMotion(on); });
}

TryListenScreen::~TryListenScreen()
{
    // The coroutines run detached and can outlast the screen. They look at a token or their
    // QPointer before going on after a wait.
    m_cancel.cancel();
    // The session's host goes first: its serving task ends on a bridge that still exists.
    m_host.reset();
}

void TryListenScreen::setReduceMotion(bool reduceMotion)
{
    m_reduceMotion = reduceMotion;
    // The pulse or the steady look has to show at once, even when no ticker is running to repaint
    // the dot.
    m_dot->update();
}

// Null until translate() has found text to translate and a usable language pair. The bridge is a
// child of the screen and stays after the translation is done.
SystemTranslationBridge *TryListenScreen::bridge() const
{
    return m_bridge;
}

qreal TryListenScreen::progress() const
{
    // Without a start time the ring stays empty: while the engine is still starting, and after a
    // start that failed, even though the screen then counts as finished.
    if (!m_listenStart)
        return m_finished && !m_model->failed() ? 1 : 0;
    const qreal elapsed = qreal((m_clock.monotonicNow() - *m_listenStart).count());
    // 1250 ms into the 5000 give 0.25. The upper bound matters while run() waits for the model to
    // stop, when more than the listening time has passed.
    return qBound<qreal>(0, elapsed / qreal(kListenTime.count()), 1);
}

qreal TryListenScreen::dotOpacity() const
{
    using namespace try_listen_screen_detail;
    if (m_finished)
        return 0.3;
    if (m_reduceMotion || !m_started)
        return 0.35;
    // Ease-in-out between the two opacities, 0.6 s each way.
    const qint64 cycle = 2 * kPulseHalf.count();
    // Folds the cycle into a way there and back. 300 ms in, way is 300 / 600 = 0.5 and rising; 900
    // ms in, it is (1200 - 900) / 600 = 0.5 again and falling. The pulse therefore has no jump
    // where one cycle meets the next.
    const qint64 into = (m_clock.monotonicNow() - m_pulseStart).count() % cycle;
    const qreal way = into < kPulseHalf.count() ? qreal(into) / qreal(kPulseHalf.count())
                                                  : qreal(cycle - into) / qreal(kPulseHalf.count());
    const qreal eased = easeInOutCurve().valueForProgress(way);
    return 0.35 + (1 - 0.35) * eased;
}

QString TryListenScreen::shownText() const
{
    // isHidden() tells whether the label itself was hidden, not whether it is on screen, so the
    // answer holds even while the whole screen is not shown.
    return m_heard->isHidden() ? m_message->text() : m_heard->text();
}

// Rebuilds the texts from m_finished, the model and m_translated, so it may be called at any time
// and any number of times. A failed model comes first, even over words already heard; then come
// nothing heard by the end and nothing heard yet. An empty message means there are words to show.
void TryListenScreen::refreshTexts()
{
    m_status->setText(m_finished ? bilingualText(u"听完了"_s, u"Done Listening"_s)
                                 : bilingualText(u"正在听…"_s, u"Listening…"_s));
    m_ring->setHidden(m_finished);
    const QString heard = m_model->text();
    QString message;
    if (m_model->failed())
        message = bilingualText(u"这台设备暂时不能在本机识别语音。没关系，看看接下来会发生什么。"_s,
                                u"Speech recognition isn\u2019t available on this device right now. No problem, "
                                u"here\u2019s what happens next."_s);
    else if (heard.isEmpty() && m_finished)
        message = bilingualText(u"没听清，没关系，看看接下来会发生什么。"_s,
                                u"Didn\u2019t catch that. No problem, here\u2019s what happens next."_s);
    else if (heard.isEmpty())
        message = bilingualText(u"随便说点什么，比如今天上了什么课。"_s,
                                u"Say anything, like what today\u2019s class was about."_s);
    const bool showHeard = message.isEmpty();
    m_message->setText(message);
    m_message->setHidden(showHeard);
    // New words dissolve into the ones shown; the first words, and words coming back after a message, show at once.
    if (showHeard && !m_heard->isHidden() && !m_heard->text().isEmpty() && !m_reduceMotion)
        m_heard->fadeText(heard, easeOutCurve(), kHeardFadeMilliseconds);
    else
        m_heard->setText(showHeard ? heard : QString());
    // Has to follow the choice above, which reads the label's old visibility to tell the first
    // words from a change of words.
    m_heard->setHidden(!showHeard);
    // A translation appears only under the words it belongs to, never beside a message.
    const bool showTranslation = showHeard && m_translated && !m_translated->isEmpty();
    m_translation->setText(showTranslation ? *m_translated : QString());
    m_translation->setHidden(!showTranslation);
}

void TryListenScreen::tick()
{
    m_dot->update();
    m_ring->update();
    m_meter->update();
}

// Ends the listening phase once; further calls do nothing. The flag is set first because
// refreshTexts() and the painters read it, and the signal goes out last, when the button, texts
// and ticker all match the new state.
void TryListenScreen::setFinished()
{
    if (m_finished)
        return;
    m_finished = true;
    // The dot is steady from here on, so no more frames are needed; the single tick() below draws
    // the final look.
    m_ticker.reset();
    // Comes before the focus change because Qt gives no focus to a disabled widget. Focus that
    // already lies inside this screen is left where it is.
    m_continue->setEnabled(true);
    // Continue is what comes next: the keys go to it from wherever they waited meanwhile (the top bar's Back).
    if (QWidget *focused = window() ? window()->focusWidget() : nullptr; !focused || !isAncestorOf(focused))
        m_continue->setFocus(Qt::OtherFocusReason);
    showFading(m_continueBox, settleSpring());
    refreshTexts();
    tick();
    Q_EMIT finishedChanged();
}

void TryListenScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    // Set before the run begins, so a later show event, as after the window was minimised, returns
    // above instead of starting a second session.
    m_started = true;
    m_pulseStart = m_clock.monotonicNow();
    m_ticker = m_clock.repeat(try_listen_screen_detail::kFrame, this, [this] { tick(); });
    runDetached(run(m_cancel));
}

void TryListenScreen::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A hide the window system sends (the window minimised, or on a desktop out of view) is no leaving: the run
    // goes on and its end is there when the window comes back. Ended here, the screen would come back "Listening…"
    // for good, with no Continue: it starts its run only once.
    if (event->spontaneous() || !m_started || m_cancel.isCancelled())
        return;
    // The screen went: the run ends where it is, and the microphone is released whatever the run was doing.
    m_cancel.cancel();
    m_ticker.reset();
    // An event handler cannot wait, so the stop runs detached. A hide after listening has ended
    // comes through here too, and the cancelled token then makes translate() drop a result that is
    // still on its way.
    runDetached(m_model->stop());
}

void TryListenScreen::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (m_continue->isEnabled())
            m_continue->click();
        // Accepted even while Continue is disabled, so an early Return does not travel on to the
        // parent widgets and trigger something there.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The token is taken by value because the coroutine can outlive the screen: its own copy can still
// be read when the member is gone.
QCoro::Task<> TryListenScreen::run(CancelToken cancel)
{
    // Made before the first await. After each await in this coroutine it is tested before a member
    // is touched, since `this` may have been deleted meanwhile.
    const QPointer<TryListenScreen> self(this);
    co_await m_model->start(m_languages.spoken);
    // A screen that went while the start ran ends here; its stop released whatever the start had opened.
    if (!self || cancel.isCancelled())
        co_return;
    if (m_model->failed()) {
        setFinished();
        co_return;
    }
    // Counted from the moment the start has completed, so a slow engine start takes nothing from
    // the user's five seconds.
    m_listenStart = m_clock.monotonicNow();
    co_await m_clock.sleep(kListenTime, cancel);
    // Left while listening: the disappearance stops the model; nothing is marked finished and no translation
    // starts, since nobody could see it.
    if (!self || cancel.isCancelled())
        co_return;
    // Awaited before the finish, so that setFinished() and translate() read the text of a model
    // that has stopped.
    co_await m_model->stop();
    if (!self || cancel.isCancelled())
        co_return;
    // Comes before the translation, so Continue is there at once and does not depend on whether a
    // translation arrives.
    setFinished();
    co_await translate();
}

QCoro::Task<> TryListenScreen::translate()
{
    using namespace try_listen_screen_detail;
    const QPointer<TryListenScreen> self(this);
    const QString text = m_model->text();
    // Without recognised words or translation packs there is nothing to add; the screen is already
    // finished and simply stays without a translation.
    if (text.isEmpty() || !m_services.packs->isAvailable())
        co_return;
    const QString sourceCode = languageSubtag(m_languages.source);
    if (sourceCode.isEmpty() || sourceCode == languageSubtag(m_languages.target))
        co_return;
    const TranslationPackProvider::Status status = co_await m_services.packs->status(m_languages.source,
                                                                                     m_languages.target);
    if (!self || (status != TranslationPackProvider::Status::installed
                  && status != TranslationPackProvider::Status::supported))
        co_return;
    // Made only once a translation is really going to be asked for. The host is created next,
    // before the request, so that there is something to serve the bridge's session.
    m_bridge = new SystemTranslationBridge(this);
    if (m_services.hostBridge)
        m_host = m_services.hostBridge(*m_bridge);
    const QStringList texts{text};
    const SystemTranslationBridge::Result result = co_await m_bridge->translate(texts, m_languages.source,
                                                                               m_languages.target);
    // The order of the tests counts: m_cancel is a member and may be read only once the screen is
    // known to exist. No value, an empty list and an empty first entry all mean that there is no
    // translation.
    if (!self || m_cancel.isCancelled() || !result.value || result.value->isEmpty() || !result.value->first())
        co_return;
    m_translated = *result.value->first();
    // Fills and unhides the label from m_translated, which must be set by now; the spring below
    // then brings it in.
    refreshTexts();
    auto *effect = static_cast<QGraphicsOpacityEffect *>(m_translation->graphicsEffect());
    auto *appear = new SpringAnimation(this);
    appear->setSpring(settleSpring());
    connect(appear, &QVariantAnimation::valueChanged, this, [this, effect](const QVariant &value) {
        // One value drives both opacity and position: at 0 the text is transparent with a 6-point
        // top margin, at 0.5 the margin is 3, and at 1 it is gone.
        const qreal amount = value.toReal();
        effect->setOpacity(amount);
        // Rises into place from 6 points below.
        m_translation->setContentsMargins(0, qRound(6 * (1 - amount)), 0, 0);
    });
    appear->animate(0.0, 1.0);
    Q_EMIT translatedChanged();
}

} // namespace pelko
