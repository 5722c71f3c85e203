/*
 * Builds the first onboarding page from a cycling greeting, a language menu and the page that lays
 * both out above a default button. A cancellable coroutine waits on the clock and picks the next
 * greeting; a spring then drives one progress value from 0 to 1, from which painting derives the
 * opacity, blur and scale of the leaving and arriving greetings. Showing the greeting, changing
 * its language or switching reduce motion restarts the coroutine, while hiding or destroying it
 * cancels the wait. The menu applies a chosen language but keeps its own until the page receives
 * the new one and passes it to both children.
 */
#include "ui/onboarding/welcome_step.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/detached_task.h"
#include "platform/reduce_motion.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/shadow.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"
#include "ui/kit/tinted_symbol.h"
#include "ui/onboarding/onboarding_button_style.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QTextOption>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace welcome_step_detail {

// The deepest blur of a greeting while it is replaced, in points, and how much it shrinks meanwhile.
constexpr qreal kReplaceBlur = 10;
constexpr qreal kReplaceScale = 0.9;

// A language that is not in the list gives the list's size rather than -1, because std::find then
// returns the end.
int position(AppLanguage language)
{
    const auto &all = AppLanguage::allCases();
    return int(std::find(all.begin(), all.end(), language) - all.begin());
}

// The language menu's capsule on the theme's panel fill, without glass.
class LanguageMenuStyle : public ButtonStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return std::nullopt; }
    qreal horizontalPadding() const override { return 14; }
    std::optional<qreal> height() const override { return 36; }
    std::optional<QColor> foreground(const ButtonState &) const override
    {
        return primaryTextColor().resolved(Appearance::currentColorScheme());
    }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        painter.setPen(Qt::NoPen);
        painter.setBrush(themePanelFill().resolved(Appearance::currentColorScheme()));
        // The radius is half of the 36 points height() returns, which makes the ends semicircles.
        // contentShape() derives its radius from the rectangle instead, so a change of height()
        // has to be matched here to keep the two outlines equal.
        painter.drawRoundedRect(rect, 18, 18);
    }
    QPainterPath contentShape(const QRectF &rect) const override
    {
        QPainterPath path;
        const qreal radius = rect.height() / 2;
        path.addRoundedRect(rect, radius, radius);
        return path;
    }
};

} // namespace welcome_step_detail

// MARK: HelloCycler

QString HelloCycler::greeting(AppLanguage language)
{
    switch (language.value()) {
    case AppLanguage::en: return u"Hello"_s;
    case AppLanguage::zhHans: return u"你好"_s;
    case AppLanguage::ja: return u"こんにちは"_s;
    case AppLanguage::ko: return u"안녕하세요"_s;
    case AppLanguage::fr: return u"Bonjour"_s;
    case AppLanguage::nl: return u"Hallo"_s;
    case AppLanguage::es: return u"Hola"_s;
    case AppLanguage::ru: return u"Привет"_s;
    case AppLanguage::vi: return u"Xin chào"_s;
    case AppLanguage::id: return u"Halo"_s;
    case AppLanguage::sw: return u"Habari"_s;
    case AppLanguage::ur: return u"السلام علیکم"_s;
    }
    return u"Hello"_s;
}

// Nothing is scheduled here: m_shown stays empty, so shown() falls back to the current language,
// and the cycle starts with the first showEvent(). The clock is not owned and has to outlive the
// cycle; null selects the shared one.
HelloCycler::HelloCycler(AppLanguage current, qreal size, Clock *clock, QWidget *parent)
    : QWidget(parent)
    , m_current(current)
    , m_size(size)
    , m_clock(clock)
    , m_animation(new SpringAnimation(this))
{
    setObjectName(u"helloCycler"_s);
    setAccessibleName(greeting(m_current));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        update();
    });
    // Dropping the leaving greeting here means that later repaints render one greeting image
    // instead of two.
    connect(m_animation, &QAbstractAnimation::finished, this, [this] {
        m_progress = 1;
        m_leaving.reset();
        update();
    });
    repaintOnColorChange(this);
    connect(&ThemeStore::shared(), &ThemeStore::currentChanged, this, qOverload<>(&QWidget::update));
    // A call that arrives before the widget is visible just records the flag, since restart()
    // starts nothing on an invisible widget.
    ReduceMotion::follow(this, [this](bool on) { setReduceMotion(on); });
}

// The coroutine runs detached and can still be waiting when the widget goes. Cancelling its token
// makes it return before it reads a member again.
HelloCycler::~HelloCycler()
{
    stop();
}

// The member changes before restart(), because run() reads it as the start of the new cycle. On a
// hidden widget the old greeting stays in m_shown, and the next show animates from it to the new
// one.
void HelloCycler::setCurrent(AppLanguage current)
{
    m_current = current;
    setAccessibleName(greeting(m_current));
    restart();
}

// Affects the drawn text only. The widget's height is set separately, in
// WelcomeStep::applyMetrics(), and has to suit the size given here.
void HelloCycler::setSize(qreal size)
{
    m_size = size;
    update();
}

void HelloCycler::setReduceMotion(bool reduceMotion)
{
    if (m_reduceMotion == reduceMotion)
        return;
    m_reduceMotion = reduceMotion;
    restart();
}

void HelloCycler::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    restart();
}

void HelloCycler::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    stop();
}

void HelloCycler::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange)
        update();
}

// Ends the waiting but not a change already under way: the spring runs on until the arriving
// greeting is fully drawn.
void HelloCycler::stop()
{
    m_token.cancel();
    m_running = false;
}

void HelloCycler::restart()
{
    stop();
    if (!isVisible())
        return;
    // The old run keeps its copy of the cancelled token and ends on it, while the new run needs
    // one that is not cancelled. Reusing the token would end the new run after its first wait.
    m_token = CancelToken();
    runDetached(run(m_token));
}

// Takes the token by value, so the coroutine can still check it after the widget and its m_token
// are gone. A QCoro task starts at once, so everything up to the first wait has happened when
// restart() returns.
QCoro::Task<> HelloCycler::run(CancelToken token)
{
    using namespace welcome_step_detail;
    m_running = true;
    // After a restart in mid-cycle this animates back from whichever greeting was on screen; on
    // the first show nothing was, and the own greeting appears without a change.
    setShown(m_current, true);
    if (m_reduceMotion) {
        m_running = false;
        co_return;
    }
    Clock &clock = m_clock ? *m_clock : Clock::shared();
    const auto &all = AppLanguage::allCases();
    const int own = position(m_current);
    int i = own;
    for (;;) {
        const Milliseconds wait(i == own ? kOwnMilliseconds : kOtherMilliseconds);
        (void)co_await clock.sleepContinuous(wait, token);
        // A cancelled wait ends at once, possibly while the view goes: nothing of it is touched then.
        if (token.isCancelled())
            co_return;
        // Wraps round at the end of the list: with twelve languages, index 11 is followed by (11 +
        // 1) % 12 = 0. The cycle therefore passes the own greeting once per round, and it gets the
        // longer wait again.
        i = (i + 1) % int(all.size());
        setShown(all[size_t(i)], true);
    }
}

void HelloCycler::setShown(AppLanguage language, bool animated)
{
    if (m_shown == language)
        return;
    // Has to be read before m_shown is overwritten. On the first call it is the current language,
    // so showing that one compares equal and takes the branch without animation.
    const AppLanguage before = shown();
    m_shown = language;
    if (animated && before != language && !m_reduceMotion) {
        m_leaving = before;
        m_animation->setSpring(Spring::fromResponse(0.7, 1));
        // Progress goes back to 0 before the spring starts, so that a repaint in between does not
        // show the arriving greeting at full strength for a frame.
        m_progress = 0;
        m_animation->animate(0.0, 1.0);
    } else {
        m_animation->stop();
        m_leaving.reset();
        m_progress = 1;
    }
    update();
    Q_EMIT shownChanged();
}

// Measures the greeting on screen at full size and scales by the ratio of the widths. At size 76,
// a text 400 wide in a width of 300 gets 76 × 0.75 = 57; in a width of 150 the ratio 0.375 is
// raised to 0.5, which gives 38. The check for a natural width of 0 also guards the division.
qreal HelloCycler::fittedSize(qreal width) const
{
    const QString text = greeting(shown());
    const QFont font = makeAppFont(false, m_size, FontWeight::bold);
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
    if (natural <= width || natural <= 0)
        return m_size;
    return m_size * std::max(kMinimumScale, width / natural);
}

// Draws the text as an alpha mask, blurs the mask and then cuts a gradient out with it, so the
// blur softens the letters without mixing the gradient's colours. The image exceeds the widget by
// 3 × blur on each side, 30 points at the deepest blur, to leave the blurred edge room;
// paintGreeting() offsets it by the same amount.
QImage HelloCycler::greetingImage(AppLanguage language, qreal blur) const
{
    const qreal ratio = devicePixelRatioF();
    const QString text = greeting(language);
    const QFont font = makeAppFont(false, fittedSize(width()), FontWeight::bold);
    const qreal pad = 3 * blur;
    const QSizeF size(width() + 2 * pad, height() + 2 * pad);
    QImage mask((size * ratio).toSize(), QImage::Format_Alpha8);
    mask.fill(0);
    mask.setDevicePixelRatio(ratio);
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(language.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    QRectF textRect;
    {
        // The inner scope ends this painter before blurAlpha() works on the mask's pixels.
        QPainter painter(&mask);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(pad, pad, width(), height()), text, option);
        // The gradient spans the text's own advance, not the widget's width, so a short greeting
        // in a wide window still shows both colours.
        const qreal advance = QFontMetricsF(font).horizontalAdvance(text);
        textRect = QRectF(pad + (width() - advance) / 2, pad, advance, height());
    }
    if (blur > 0.05)
        blurAlpha(mask, blur * ratio / 2);
    // The fill runs from the brand colour at the greeting's leading edge to the lighter brand at its trailing one.
    const ColorScheme scheme = Appearance::currentColorScheme();
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    const bool rtl = language.isRightToLeft();
    QLinearGradient gradient(rtl ? textRect.topRight() : textRect.topLeft(),
                             rtl ? textRect.topLeft() : textRect.topRight());
    gradient.setColorAt(0, themeBrandColor().resolved(scheme));
    gradient.setColorAt(1, themeBrandLight().resolved(scheme));
    // A new QImage holds uninitialised pixels, so Source overwrites them instead of blending with
    // them. DestinationIn then keeps the gradient in proportion to the mask's alpha.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRectF(QPointF(), size), gradient);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(QPointF(), mask);
    return image;
}

void HelloCycler::paintGreeting(QPainter &painter, AppLanguage language, qreal opacity, qreal blur, qreal scale)
{
    if (opacity <= 0)
        return;
    const QImage image = greetingImage(language, blur);
    const qreal pad = 3 * blur;
    painter.save();
    painter.setOpacity(std::clamp<qreal>(opacity, 0, 1));
    // Moving the centre to the origin, scaling and moving back makes the greeting shrink and grow
    // about the widget's middle rather than its top left corner.
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    painter.drawImage(QPointF(-pad, -pad), image);
    painter.restore();
}

void HelloCycler::paintEvent(QPaintEvent *)
{
    using namespace welcome_step_detail;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // One progress value drives both greetings in opposite directions. At p = 0.25 the leaving one
    // has opacity 0.75, blur 2.5 and scale 0.975, the arriving one opacity 0.25, blur 7.5 and
    // scale 0.925. The clamp keeps blur and opacity in range should the spring pass its ends.
    const qreal p = std::clamp<qreal>(m_progress, 0, 1);
    if (m_leaving && p < 1)
        paintGreeting(painter, *m_leaving, 1 - p, kReplaceBlur * p, 1 - (1 - kReplaceScale) * p);
    paintGreeting(painter, shown(), p, kReplaceBlur * (1 - p), kReplaceScale + (1 - kReplaceScale) * p);
}

// MARK: LanguageMenu

LanguageMenu::LanguageMenu(AppLanguage lang, QWidget *parent)
    : QWidget(parent)
    , m_lang(lang)
{
    using namespace welcome_step_detail;
    setObjectName(u"languageMenu"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button = new StyledButton(std::make_unique<LanguageMenuStyle>(), {}, this);
    m_button->setObjectName(u"languageButton"_s);
    auto *row = new QWidget;
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(6);
    rowLayout->addWidget(new TintedSymbol(u"globe"_s, themeBrandColor(), 14, row), 0, Qt::AlignVCenter);
    m_name = makePlainTextLabel({}, 14, FontWeight::semibold, primaryTextColor(), row);
    m_name->setObjectName(u"languageName"_s);
    rowLayout->addWidget(m_name, 0, Qt::AlignVCenter);
    rowLayout->addWidget(new TintedSymbol(u"chevron.up.chevron.down"_s, secondaryTextColor(), 11, row), 0,
                         Qt::AlignVCenter);
    m_button->setContent(row);
    layout->addWidget(m_button);
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        // A fresh menu for each click takes its check mark from the language in effect at that
        // moment. popup() returns at once, so the menu has to delete itself when it closes.
        QMenu *menu = buildMenu();
        menu->popup(m_button->mapToGlobal(QPoint(0, m_button->height() + 4)));
    });
    refresh();
}

void LanguageMenu::setLang(AppLanguage lang)
{
    m_lang = lang;
    refresh();
}

void LanguageMenu::refresh()
{
    m_name->setText(m_lang.nativeName());
    m_button->setAccessibleName(bilingualText(u"语言："_s + m_lang.nativeName(),
                                              LocalizedText(u"Language: %@"_s, {m_lang.nativeName()})));
    // The button's width depends on the language's name, so the surrounding layout has to ask for
    // its size again.
    m_button->updateGeometry();
}

// m_lang is left alone here. It changes when setLang() is called, and until then the check mark
// and the name stay on the previous language.
void LanguageMenu::choose(AppLanguage language)
{
    if (language == m_lang)
        return;
    AppLanguage::applyLive(language);
}

// The menu is a child of this widget and is deleted on closing, so a caller must not keep the
// pointer past that. One that is never opened lives as long as this widget.
QMenu *LanguageMenu::buildMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(u"languageItems"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (AppLanguage language : AppLanguage::allCases()) {
        QAction *action = menu->addAction(language.nativeName());
        if (language == m_lang)
            action->setIcon(symbolIcon(u"checkmark"_s));
        action->setIconVisibleInMenu(language == m_lang);
        QPointer<LanguageMenu> self(this);
        connect(action, &QAction::triggered, this, [self, language] {
            if (self)
                self->choose(language);
        });
    }
    return menu;
}

// MARK: WelcomeStep

WelcomeStep::Metrics WelcomeStep::metrics(bool compact)
{
    // The values follow the order of the fields in Metrics: greeting size and height, tagline
    // size, menu gap, button height, bottom gap.
    if (compact)
        return {58, 96, 17, 22, 52, 14};
    return {76, 120, 19, 28, 46, 36};
}

WelcomeStep::WelcomeStep(AppLanguage lang, bool compact, std::function<void()> onNext, Clock *clock,
                         QWidget *parent)
    : QWidget(parent)
    , m_lang(lang)
    , m_compact(compact)
    , m_onNext(std::move(onNext))
{
    setObjectName(u"welcomeStep"_s);
    // No stop of its own: a ring round the whole page names nothing, and a screen reader meets a nameless filler.
    // The focus the step is given goes to its default button (a focus proxy), whose keys come up here.
    setFocusPolicy(Qt::NoFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(kTopBlock);
    // This spacer and the one below the menu take up the spare height, which keeps the button at
    // the bottom while the greeting, tagline and menu float between them.
    column->addItem(new QSpacerItem(0, 12, QSizePolicy::Minimum, QSizePolicy::Expanding));

    m_cycler = new HelloCycler(lang, metrics(compact).greetingSize, clock, this);
    column->addWidget(m_cycler);
    TextLabel *tagline = makePlainTextLabel({}, 17, FontWeight::regular, secondaryTextColor(), this);
    tagline->setExtraLineSpacing(3);
    m_tagline = tagline;
    m_tagline->setObjectName(u"tagline"_s);
    m_tagline->setWordWrap(true);
    m_tagline->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addSpacing(8);
    // The tagline and the button are centred by side margins (see resizeEvent), so the tagline's height follows
    // its width and the button fills the width up to its limit.
    m_taglineRow = new QHBoxLayout;
    m_taglineRow->addWidget(m_tagline);
    column->addLayout(m_taglineRow);
    m_menuGap = new QSpacerItem(0, 22, QSizePolicy::Minimum, QSizePolicy::Fixed);
    column->addItem(m_menuGap);
    m_menu = new LanguageMenu(lang, this);
    column->addWidget(m_menu, 0, Qt::AlignHCenter);

    column->addItem(new QSpacerItem(0, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_next = new StyledButton(std::make_unique<OnboardingButtonStyle>(true), {}, this);
    m_next->setObjectName(u"next"_s);
    setFocusProxy(m_next);
    m_next->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_next, &QAbstractButton::clicked, this, [this] {
        if (m_onNext)
            m_onNext();
    });
    m_buttonRow = new QHBoxLayout;
    m_buttonRow->addWidget(m_next);
    column->addLayout(m_buttonRow);
    m_bottomGap = new QSpacerItem(0, 14, QSizePolicy::Minimum, QSizePolicy::Fixed);
    column->addItem(m_bottomGap);
    // Both calls come last because they use the child widgets and spacers created above.
    // applyMetrics() also replaces the provisional font size and gaps given there.
    refreshTexts();
    applyMetrics();
}

// An unchanged language returns early, which spares the greeting a restart of its cycle. m_lang is
// set before refreshTexts(), which reads it.
void WelcomeStep::setLang(AppLanguage lang)
{
    if (m_lang == lang)
        return;
    m_lang = lang;
    m_cycler->setCurrent(lang);
    m_menu->setLang(lang);
    refreshTexts();
}

void WelcomeStep::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    applyMetrics();
}

void WelcomeStep::refreshTexts()
{
    m_tagline->setText(bilingualText(u"录音、实时转录、AI 总结——每一节课都帮你记下来。"_s,
                                     u"Record, transcribe and summarize. Every class, captured."_s, m_lang));
    m_next->setText(bilingualText(u"下一步"_s, u"Next"_s, m_lang));
}

void WelcomeStep::applyMetrics()
{
    const Metrics m = metrics(m_compact);
    m_cycler->setSize(m.greetingSize);
    m_cycler->setFixedHeight(m.greetingHeight);
    applyAppFont(m_tagline, m.taglineSize, FontWeight::regular);
    m_menuGap->changeSize(0, m.menuGap, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_next->setFixedHeight(m.buttonHeight);
    m_bottomGap->changeSize(0, m.bottomGap, QSizePolicy::Minimum, QSizePolicy::Fixed);
    // Changing a spacer's size does not notify the layout that holds it, so without this the new
    // gaps would not take effect until something else triggered a layout.
    layout()->invalidate();
}

void WelcomeStep::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const auto centre = [this](QHBoxLayout *row, int maxWidth) {
        // Splits the surplus width between both sides: at 600 wide the tagline gets margins of
        // (600 - 440) / 2 = 80 and the button 90. Below the limit the margin is 0 and the row
        // takes the full width.
        const int side = std::max(0, (width() - maxWidth) / 2);
        row->setContentsMargins(side, 0, side, 0);
    };
    centre(m_taglineRow, kTaglineMaxWidth);
    centre(m_buttonRow, kButtonMaxWidth);
}

void WelcomeStep::keyPressEvent(QKeyEvent *event)
{
    // Return is the step's default action.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Going through click() takes the same path as a mouse click and does nothing while the
        // button is disabled. Returning without the base class leaves the event accepted, so no
        // parent handles the key as well.
        m_next->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace pelko
