/*
 * Shows a logo and two texts over one button, and looks for an audio input before letting the user
 * go on. Each change of the entrance runs applyEntrance(), which sets the text's opacity and
 * margins and repaints the logo; the logo reads its scale and opacity back from the screen.
 * Reduced motion removes the scaling and the slide but leaves the fade. The button starts check(),
 * which locks it, queues the device query and then runs one of two callbacks, held as copies that
 * outlive the screen.
 */
#include "ui/onboarding/try_intro_screen.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "platform/reduce_motion.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/shadow.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/onboarding_button_style.h"
#include "ui/onboarding/onboarding_entrance.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace try_intro_screen_detail {

// The radius and drop set both how the glow is painted and how much room the logo widget reserves
// for it.
constexpr qreal kShadowRadius = 20;
constexpr qreal kShadowDrop = 10;
// The distance the text slides, and also the height its holder sets aside for the slide.
constexpr qreal kTextRise = 12;

// The logo with its brand glow, scaled about its centre and faded as the screen's entrance says.
class IntroLogo : public QWidget
{
public:
    IntroLogo(const TryIntroScreen *screen, QWidget *parent) : QWidget(parent), m_screen(screen)
    {
        // Room for the shadow around the logo, so its glow is never cut.
        const int side = qRound(screen->logoSize() + 2 * (kShadowRadius + kShadowDrop));
        // The widget is 2 * (20 + 10) = 60 larger than the logo each way. The glow drops only
        // downwards, but equal room on all sides keeps the logo in the centre.
        setFixedSize(side, side);
        repaintOnColorChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(m_screen->logoOpacity());
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre);
        painter.scale(m_screen->logoScale(), m_screen->logoScale());
        const qreal size = m_screen->logoSize();
        const QRectF logo(-size / 2, -size / 2, size, size);
        const qreal radius = m_screen->logoCornerRadius();
        QColor glow = themeBrandColor().resolved(Appearance::currentColorScheme());
        glow.setAlphaF(0.25f);
        // Painted before the clip is set, since clipping to the logo's outline would cut away the
        // glow around it.
        paintShadow(painter, logo, radius, glow, kShadowRadius, QPointF(0, kShadowDrop));
        QPainterPath clip;
        clip.addRoundedRect(logo, radius, radius);
        painter.setClipPath(clip);
        // The floor of 1 keeps the requested size from shrinking while the logo is still small: at
        // a device ratio of 2, a scale of 0.6 still gives 2.
        const qreal ratio = devicePixelRatioF() * std::max<qreal>(1, m_screen->logoScale());
        const QSize pixels(qRound(size * ratio), qRound(size * ratio));
        painter.drawPixmap(logo, QIcon(u":/appicons/PelkoLogo.svg"_s).pixmap(pixels), QRectF(QPointF(), pixels));
    }

private:
    const TryIntroScreen *m_screen;
};

} // namespace try_intro_screen_detail

TryIntroScreen::TryIntroScreen(bool compact, std::function<void()> onTry, std::function<void()> onDenied,
                               TryIntroServices services, QWidget *parent)
    : QWidget(parent)
    , m_compact(compact)
    , m_onTry(std::move(onTry))
    , m_onDenied(std::move(onDenied))
    , m_services(std::move(services))
{
    using namespace try_intro_screen_detail;
    // Filled in here so that check() can call it without a test; a function given by the caller
    // takes precedence.
    if (!m_services.inputDevices)
        m_services.inputDevices = [] { return AudioInputDevice::available(); };
    // No stop of its own: a ring round the whole page names nothing, and a screen reader meets a nameless filler.
    // The focus the step is given goes to its first control (the host hands it there), whose keys come up here.
    setFocusPolicy(Qt::NoFocus);
    // Has to exist before the logo can paint and before applyEntrance() runs below, as both read
    // it.
    m_entrance = new OnboardingEntrance(this, m_services.clock ? *m_services.clock : Clock::shared());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 14);
    column->setSpacing(22);
    column->addStretch(1);
    m_logo = new IntroLogo(this, this);
    m_logo->setObjectName(u"logo"_s);
    column->addWidget(m_logo, 0, Qt::AlignHCenter);

    // Two nested widgets share the work: the outer one's margins move the text, and the inner one
    // carries the opacity effect.
    m_textHolder = new QWidget(this);
    auto *holder = new QVBoxLayout(m_textHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    m_text = new QWidget(m_textHolder);
    holder->addWidget(m_text);
    auto *texts = new QVBoxLayout(m_text);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(10);
    m_title = makePlainTextLabel(bilingualText(u"听课不用抄"_s, u"Just Listen. Skip the Notes."_s),
                                 m_compact ? 28 : 34, FontWeight::bold, primaryTextColor(), m_text);
    m_title->setObjectName(u"title"_s);
    QLabel *subtitle = makePlainTextLabel(
        bilingualText(u"试试看：说一句话，Pelko 马上转成文字并翻译。"_s,
                      u"Try it: say something and Pelko turns it into text and translates it right away."_s),
        m_compact ? 16 : 17, FontWeight::regular, secondaryTextColor(), m_text);
    subtitle->setObjectName(u"subtitle"_s);
    for (QLabel *label : {m_title, subtitle}) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        texts->addWidget(label);
    }
    // applyEntrance() casts this effect without checking it, so it must be in place before the
    // first call and must stay an opacity effect.
    m_text->setGraphicsEffect(new QGraphicsOpacityEffect(m_text));
    column->addWidget(m_textHolder);
    column->addStretch(1);

    m_try = new StyledButton(std::make_unique<OnboardingButtonStyle>(true), bilingualText(u"试一下"_s, u"Try It"_s),
                             this);
    m_try->setObjectName(u"try"_s);
    m_try->setSymbolName(u"mic.fill"_s);
    m_try->setFixedHeight(m_compact ? 52 : 46);
    m_try->setMaximumWidth(int(kButtonMaxWidth));
    m_try->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_try, &StyledButton::clicked, this, &TryIntroScreen::check);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_try, 1);
    column->addLayout(buttonRow);

    connect(m_entrance, &OnboardingEntrance::changed, this, &TryIntroScreen::applyEntrance);
    ReduceMotion::follow(this, [this](bool on) { setReduceMotion(on); });
    // Gives the text and logo their starting look without waiting for the first change signal.
    applyEntrance();
}

void TryIntroScreen::setReduceMotion(bool reduceMotion)
{
    m_reduceMotion = reduceMotion;
    // Applied at once, so a switch in the middle of the entrance takes effect without waiting for
    // its next change.
    applyEntrance();
}

qreal TryIntroScreen::logoScale() const
{
    if (m_reduceMotion)
        return 1;
    // Runs from 0.6 to 1; halfway through the entrance it is 0.8.
    return 0.6 + 0.4 * m_entrance->progress();
}

qreal TryIntroScreen::logoOpacity() const
{
    return m_entrance->opacity();
}

qreal TryIntroScreen::textOffset() const
{
    if (m_reduceMotion)
        return 0;
    // Falls from 12 to 0 as the text arrives; at progress 0.25 it is 9.
    return try_intro_screen_detail::kTextRise * (1 - m_entrance->progress());
}

qreal TryIntroScreen::textOpacity() const
{
    return m_entrance->opacity();
}

void TryIntroScreen::applyEntrance()
{
    using namespace try_intro_screen_detail;
    static_cast<QGraphicsOpacityEffect *>(m_text->graphicsEffect())->setOpacity(textOpacity());
    // The block keeps its room; only its place inside it moves.
    const qreal offset = textOffset();
    // The top and bottom margins add up to 12, so the holder's height stays the same: an offset of
    // 9 gives 9 above and 3 below, and at rest it is 0 and 12. Progress beyond 1 would make the
    // offset negative, which is held at 0.
    const int top = qRound(std::max<qreal>(0, offset));
    m_textHolder->layout()->setContentsMargins(0, top, 0, qRound(kTextRise) - top);
    // The logo is not connected to the entrance itself and relies on this call to repaint.
    m_logo->update();
}

void TryIntroScreen::check()
{
    // Disabling the button stops only clicks; the flag also stops a direct second call while a
    // query is waiting.
    if (m_asking)
        return;
    m_asking = true;
    m_try->setEnabled(false);
    // One task on the main thread; it is not cancelled when the screen goes, and then only the callbacks run.
    QPointer<TryIntroScreen> self(this);
    // Copied out of the members because the queued call may run after the screen is gone.
    auto devices = m_services.inputDevices;
    auto onTry = m_onTry;
    auto onDenied = m_onDenied;
    // Queued on the application object rather than on the screen, so destroying the screen does
    // not drop the call.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, devices, onTry, onDenied] {
            const bool hasInput = !devices().isEmpty();
            // Unlocked before the callback, which may itself remove the screen; if the screen
            // stays, the button can be used again.
            if (self) {
                self->m_asking = false;
                self->m_try->setEnabled(true);
            }
            // An empty device list leads to onDenied. Either callback may be empty, and then
            // nothing follows.
            const auto &next = hasInput ? onTry : onDenied;
            if (next)
                next();
        },
        Qt::QueuedConnection);
}

void TryIntroScreen::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        // While a check is running the key is accepted without a click, so it neither starts
        // another check nor reaches the parent.
        if (m_try->isEnabled())
            m_try->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace pelko
