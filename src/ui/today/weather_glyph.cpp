/*
 * Shows the current weather as a small pressable symbol and, on a press, a popup card with the
 * temperature, the condition and the data source. The store drives it: a changed symbol or
 * condition runs refreshSymbol(), which picks between setting the state at once, fading in,
 * crossing over to another symbol and fading out. Two spring animations feed presence and
 * replacement progress into WeatherSymbol, whose paintEvent turns them into opacity, scale and a
 * mix of two drawings. The drawings are SVG resources whose fills may be rewritten as text before
 * rendering.
 */
#include "ui/today/weather_glyph.h"

#include "core/bilingual_text.h"
#include "platform/browser_opener.h"
#include "platform/reduce_motion.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/symbol_replacement.h"
#include "ui/kit/theme_colors.h"
#include "ui/today/app_clock.h"
#include "ui/today/greeting_header.h"
#include "ui/today/weather_store.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <unicode/locid.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace weather_glyph_detail {

// HexRgb leaves the alpha out, so it travels in its own attribute: an alpha of 0.45 ends as
// fill-opacity="0.45", three significant digits hiding the rounding of the stored value.
QString svgColor(const QColor &color)
{
    return u"fill=\"%1\" fill-opacity=\"%2\""_s.arg(color.name(QColor::HexRgb)).arg(color.alphaF(), 0, 'g', 3);
}

} // namespace weather_glyph_detail

// Absent means the drawing keeps the colours in its file. In the light scheme "cloud.rain" gets a
// palette and "sun.max" does not; in the dark scheme neither does. The colours are already
// resolved for the scheme, so a result must not be kept across a scheme change.
std::optional<WeatherPalette> weatherPalette(const QString &symbolName, ColorScheme scheme)
{
    if (scheme == ColorScheme::dark || !symbolName.contains(u"cloud"))
        return std::nullopt;
    return WeatherPalette{themeBrandColor().withOpacity(0.45).resolved(scheme),
                          weatherAccentColor(symbolName).resolved(scheme)};
}

QByteArray weatherSymbolSvg(const QString &symbolName, const std::optional<WeatherPalette> &palette)
{
    // The name comes from our own symbol table; anything else has no drawing.
    static const QRegularExpression validName(u"^[a-z]+(\\.[a-z]+)*$"_s);
    // Lower-case words joined by single dots: "cloud.sun" passes, while "Cloud", "cloud..sun" and
    // an empty name give an empty result, which paintSymbol() takes as nothing to draw.
    if (!validName.match(symbolName).hasMatch())
        return {};
    QFile file(u":/icons/weather/%1.svg"_s.arg(symbolName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString svg = QString::fromUtf8(file.readAll());
    if (palette) {
        // Two colours: the layers' own colours give way, inner groups included.
        static const QRegularExpression innerFill(u"fill=\"[^\"]*\" data-multi=\"1\""_s);
        // These patterns match text, not parsed XML: fill must directly follow the id here, and
        // data-multi must directly follow fill above. A drawing with its attributes in another
        // order keeps its own colours.
        static const QRegularExpression base(u"<g id=\"base\" fill=\"[^\"]*\""_s);
        static const QRegularExpression accent(u"<g id=\"accent\" fill=\"[^\"]*\""_s);
        // An element without a fill inherits its group's, so removing the inner fills lets the two
        // group colours below reach everything inside.
        svg.replace(innerFill, u"data-multi=\"1\""_s);
        svg.replace(base, u"<g id=\"base\" "_s + weather_glyph_detail::svgColor(palette->base));
        svg.replace(accent, u"<g id=\"accent\" "_s + weather_glyph_detail::svgColor(palette->accent));
    }
    return svg.toUtf8();
}

WeatherSymbol::WeatherSymbol(const QString &name, qreal pointSize, QWidget *parent) : QWidget(parent), m_name(name)
{
    // Rounded up so that a fractional size is not cut: 26.5 gives a square of 27.
    const int side = int(std::ceil(pointSize));
    setFixedSize(side, side);
    repaintOnColorChange(this);
}

void WeatherSymbol::setSymbolName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    update();
}

void WeatherSymbol::setPresence(qreal presence)
{
    if (presence == m_presence)
        return;
    m_presence = presence;
    update();
}

// An empty name with progress 1 is the resting state, in which only the current symbol is drawn.
void WeatherSymbol::setReplacement(const QString &replaced, qreal progress)
{
    m_replaced = replaced;
    m_replaceProgress = progress;
    update();
}

void WeatherSymbol::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_presence <= 0)
        return;
    const QPointF centre = QRectF(rect()).center();
    // Presence 1 gives scale 1, and 0 gives kLeastScale. A spring may run past 1: the scale
    // follows it for the bounce, while the opacity is capped.
    const qreal scale = kLeastScale + (1 - kLeastScale) * m_presence;
    painter.setOpacity(std::min<qreal>(m_presence, 1));
    // Moves the origin to the centre and back, so the symbol grows and shrinks about its middle
    // and not its top left corner.
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    const QString replaced = m_replaceProgress >= 1 ? QString() : m_replaced;
    paintSymbolReplacement(painter, centre, replaced, m_name, m_replaceProgress,
                           [this](QPainter &into, const QString &name) { paintSymbol(into, name); });
}

void WeatherSymbol::paintSymbol(QPainter &painter, const QString &name)
{
    // The scheme is read at each paint, so a repaint is enough to pick up new colours.
    const QByteArray svg = weatherSymbolSvg(name, weatherPalette(name, Appearance::currentColorScheme()));
    if (svg.isEmpty())
        return;
    QSvgRenderer renderer(svg);
    renderer.render(&painter, QRectF(rect()));
}

WeatherGlyph::WeatherGlyph(qreal size, WeatherStore *store, QWidget *parent)
    : QWidget(parent), m_size(size), m_store(store ? store : WeatherStore::shared()),
      m_button(new StyledButton(std::make_unique<PlainBounceStyle>(), QString(), this)),
      m_symbol(new WeatherSymbol(QString(), size)),
      m_presenceMotion(new SpringAnimation(this)),
      m_replaceMotion(new SpringAnimation(this))
{
    // The symbol's changes move along the card spring.
    m_presenceMotion->setSpring(bouncySpring());
    m_replaceMotion->setSpring(bouncySpring());
    connect(m_presenceMotion, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_symbol->setPresence(value.toReal()); });
    // Fading in ends here too; m_leaving tells the two apart. The name and the button must last
    // until the fade-out is over, or the symbol would vanish at its start.
    connect(m_presenceMotion, &QAbstractAnimation::finished, this, [this] {
        if (!m_leaving)
            return;
        m_leaving = false;
        m_button->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        m_symbol->setSymbolName(QString());
        m_button->hide();
    });
    connect(m_replaceMotion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // Only the progress moves here; refreshSymbol() has to set the replaced name before it
        // starts this animation.
        m_symbol->setReplacement(m_symbol->replacedName(), value.toReal());
    });
    connect(m_replaceMotion, &QAbstractAnimation::finished, this,
            [this] { m_symbol->setReplacement(QString(), 1); });
    setObjectName(u"WeatherGlyph"_s);
    m_button->setObjectName(u"WeatherGlyphButton"_s);
    m_button->setContent(m_symbol);
    // The label is a drawing, not text: the button is the symbol's square.
    m_button->setFixedSize(m_symbol->size());
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button, 0, Qt::AlignCenter);
    connect(m_button, &QAbstractButton::clicked, this, [this] { setShowDetail(true); });
    if (m_store) {
        connect(m_store, &WeatherStore::symbolChanged, this, &WeatherGlyph::refreshSymbol);
        connect(m_store, &WeatherStore::conditionTextChanged, this, &WeatherGlyph::refreshSymbol);
    }
    // The glyph is not on screen yet, so this first state is set without motion.
    refreshSymbol();
}

QSize WeatherGlyph::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

bool WeatherGlyph::moves() const
{
    return !ReduceMotion::shared().isOn() && isVisible();
}

// Safe to run again with nothing changed: on screen, an unchanged symbol at rest starts no
// animation, so a new condition text alone only updates the accessible name.
void WeatherGlyph::refreshSymbol()
{
    const std::optional<QString> symbol = m_store ? m_store->symbol() : std::nullopt;
    // The old state is read before the resets below overwrite it. isHidden() is the button's own
    // flag, so a page out of sight does not count as a missing symbol.
    const bool wasHidden = m_button->isHidden();
    const bool wasLeaving = m_leaving;
    const QString before = m_symbol->symbolName();
    m_leaving = false;
    m_button->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    if (symbol) {
        m_symbol->setSymbolName(*symbol);
        m_button->show();
        if (!moves()) {
            m_presenceMotion->stop();
            m_replaceMotion->stop();
            m_symbol->setPresence(1);
            m_symbol->setReplacement(QString(), 1);
        } else if (wasHidden || wasLeaving) {
            // Coming in, or turning back while it leaves, from where it is.
            m_replaceMotion->stop();
            m_symbol->setReplacement(QString(), 1);
            // A hidden button starts from 0 whatever presence was left behind; one caught fading
            // out at 0.4 goes from 0.4 back to 1.
            m_presenceMotion->animate(wasHidden ? 0.0 : m_symbol->presence(), 1.0);
        } else if (before != *symbol) {
            // The old symbol is put in at progress 0 before the animation starts, so the new one
            // does not flash up first. If a third symbol comes in midway, the crossing restarts
            // from the second.
            m_symbol->setReplacement(before, 0);
            m_replaceMotion->animate(0.0, 1.0);
        }
    } else if (!wasHidden && moves()) {
        // Without a symbol nothing can be pressed; the old one stays drawn while it fades.
        m_leaving = true;
        m_button->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        // Starts from the current presence, so a symbol still fading in turns round without a
        // jump.
        m_presenceMotion->animate(m_symbol->presence(), 0.0);
    } else {
        m_presenceMotion->stop();
        m_replaceMotion->stop();
        m_symbol->setSymbolName(QString());
        m_symbol->setReplacement(QString(), 1);
        m_button->hide();
    }
    const std::optional<QString> condition = m_store ? m_store->conditionText() : std::nullopt;
    m_button->setAccessibleName(condition.value_or(bilingualText(u"天气"_s, LocalizedText(u"Weather"_s))));
    // The card describes a symbol, so it goes with it.
    if (!symbol)
        setShowDetail(false);
}

void WeatherGlyph::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_store)
        m_store->refreshIfNeeded();
    AppClock::shared().start();
}

// Showing does nothing while a card is open or without a symbol; hiding works in any state.
void WeatherGlyph::setShowDetail(bool shown)
{
    if (!shown) {
        if (m_card)
            m_card->close();
        m_card = nullptr;
        return;
    }
    if (m_card || !m_store || !m_store->symbol())
        return;
    m_card = makeCard();
    // The size has to be settled first, since centring uses the width: a 40 wide button at x 100
    // has its middle at 120, so a 180 wide card starts at 30.
    m_card->adjustSize();
    // Under the button, centred on it.
    const QPoint below = m_button->mapToGlobal(QPoint(m_button->width() / 2, m_button->height() + 6));
    m_card->move(below.x() - m_card->width() / 2, below.y());
    m_card->show();
}

// Filled once from the store's values at opening; temperature, condition and source each take no
// room when absent. Needs a store, which setShowDetail() checks first.
QWidget *WeatherGlyph::makeCard()
{
    QWidget *card = makeSurfacePopup(this, u"WeatherDetailCard"_s);
    card->setMinimumWidth(180);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(new WeatherSymbol(m_store->symbol().value_or(QString()), 26), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    if (const std::optional<double> &temperature = m_store->temperature()) {
        // In the unit the system's locale uses for the weather.
        const QString text = temperatureText(*temperature, m_store->temperatureUnit(), icu::Locale::getDefault());
        if (!text.isEmpty()) {
            QLabel *label = makePlainTextLabel(text, 20, FontWeight::semibold, primaryTextColor());
            label->setObjectName(u"WeatherTemperature"_s);
            texts->addWidget(label);
        }
    }
    if (const std::optional<QString> &condition = m_store->conditionText()) {
        QLabel *label = makePlainTextLabel(*condition, 13, FontWeight::regular, secondaryTextColor());
        label->setObjectName(u"WeatherCondition"_s);
        texts->addWidget(label);
    }
    top->addLayout(texts);
    top->addStretch(1);
    column->addLayout(top);

    if (const std::optional<QUrl> &legal = m_store->attributionLegalURL()) {
        auto *source = new StyledButton(std::make_unique<PlainBounceStyle>(), QString(), card);
        source->setObjectName(u"WeatherDataSources"_s);
        QLabel *text = makePlainTextLabel(bilingualText(u"数据来源"_s, LocalizedText(u"Data Sources"_s)), 12.5,
                                          FontWeight::regular, themeBrandColor());
        source->setContent(text);
        source->setCursor(Qt::PointingHandCursor);
        // A copy, so the press does not depend on what the store holds by then.
        const QUrl url = *legal;
        connect(source, &QAbstractButton::clicked, card, [url] { BrowserOpener::shared().open(url); });
        column->addWidget(source, 0, Qt::AlignLeft);
    }
    // Covers a card that goes without setShowDetail(). The comparison keeps the late end of an old
    // card from clearing the pointer to a newer one.
    connect(card, &QObject::destroyed, this, [this, card] {
        if (m_card == card)
            m_card = nullptr;
    });
    return card;
}

} // namespace pelko
