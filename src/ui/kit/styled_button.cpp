#include "ui/kit/styled_button.h"

#include "platform/reduce_motion.h"
#include "ui/kit/appearance.h"
#include "ui/kit/plain_tool_tip.h"
#include "ui/kit/press_bounce.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/spring.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/symbol_replacement.h"

#include <QTextDocument>
#include <QStringList>
#include <QLabel>
#include <QEnterEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace pelko {
namespace styled_button_detail {

// Between a symbol and the text of a label.
constexpr qreal kSymbolSpacing = 5;

// A symbol is as tall as the text's pixel size, whether the font was given in pixels or points.
qreal symbolSide(const QFont &font)
{
    return QFontInfo(font).pixelSize();
}

// Moves `amount` to `to`: with an ease-out over `milliseconds`, or at once for 0.
void changeAmount(SpringAnimation *animation, qreal &amount, qreal to, int milliseconds)
{
    if (milliseconds <= 0) {
        animation->stop();
        amount = to;
        return;
    }
    animation->setTimingCurve(easeOutCurve(), Milliseconds(milliseconds));
    animation->animate(amount, to);
}

} // namespace styled_button_detail

void ButtonStyle::paintBackground(QPainter &, const QRectF &, const ButtonState &) const {}

QPainterPath ButtonStyle::contentShape(const QRectF &rect) const
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

QSizeF buttonLabelSize(const QFont &font, const QString &text, bool hasSymbol)
{
    const QFontMetricsF metrics(font);
    const qreal symbol = hasSymbol ? styled_button_detail::symbolSide(font) : 0;
    const qreal textWidth = text.isEmpty() ? 0 : metrics.horizontalAdvance(text);
    const qreal spacing = hasSymbol && !text.isEmpty() ? styled_button_detail::kSymbolSpacing : 0;
    return QSizeF(std::ceil(symbol + spacing + textWidth), std::ceil(std::max(metrics.height(), symbol)));
}

void paintButtonLabel(QPainter &painter, const QRectF &rect, const QFont &font, const QColor &color,
                      const QString &text, const QString &symbolName)
{
    const bool hasSymbol = !symbolName.isEmpty();
    const QSizeF size = buttonLabelSize(font, text, hasSymbol);
    qreal x = rect.center().x() - size.width() / 2;
    if (hasSymbol) {
        const qreal side = styled_button_detail::symbolSide(font);
        paintSymbol(painter, QRectF(x, rect.center().y() - side / 2, side, side), symbolName, color);
        x += side + (text.isEmpty() ? 0 : styled_button_detail::kSymbolSpacing);
    }
    if (!text.isEmpty()) {
        painter.save();
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(QRectF(x, rect.top(), rect.right() - x, rect.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter.restore();
    }
}

StyledButton::StyledButton(std::unique_ptr<ButtonStyle> style, const QString &text, QWidget *parent)
    : QAbstractButton(parent)
    , m_style(std::move(style))
    , m_hoverAnimation(new SpringAnimation(this))
    , m_pressAnimation(new SpringAnimation(this))
{
    setText(text);
    setAttribute(Qt::WA_Hover);
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hoverAmount = value.toReal();
        update();
    });
    connect(m_pressAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_pressAmount = value.toReal();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, &StyledButton::syncPressed);
    connect(this, &QAbstractButton::released, this, &StyledButton::syncPressed);
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, [this] {
        // The dark look sets text a point smaller, so the size may change with the look.
        updateGeometry();
        update();
    });
    applyStyle();
}

StyledButton::~StyledButton()
{
    // The effect outlives the style here (QWidget deletes it later) and must stop asking the style for shadows.
    if (auto *effect = qobject_cast<ShapeEffect *>(graphicsEffect()))
        effect->setShadows({}, 0);
}

void StyledButton::setButtonStyle(std::unique_ptr<ButtonStyle> style)
{
    m_style = std::move(style);
    applyStyle();
}

void StyledButton::applyStyle()
{
    delete m_bounce;
    m_bounce = new PressBounce(this, m_style->pressedScale(), m_style->overshoot());
    if (!m_style->tracksHover())
        setHovered(false);
    ShapeEffect::of(this)->setShadows(
        [style = m_style.get()] { return style->shadows(); }, m_style->shadowCornerRadius());
    refreshEffect();
    updateGeometry();
    update();
}

void StyledButton::refreshEffect()
{
    ShapeEffect::of(this)->setOpacity(m_style->opacity(buttonState()));
}

void StyledButton::setSymbolName(const QString &name)
{
    if (m_symbolAnimation && m_symbolAnimation->state() == QAbstractAnimation::Running) {
        m_symbolAnimation->stop();
        m_replacedSymbol.clear();
        m_symbolReplace = 1;
        update();
    }
    if (name == m_symbolName)
        return;
    m_symbolName = name;
    updateGeometry();
    update();
}

void StyledButton::bounceSymbol()
{
    if (!m_symbolBounce)
        m_symbolBounce = new SymbolBounce(this);
    m_symbolBounce->play();
}

qreal StyledButton::symbolBounceScale() const
{
    return m_symbolBounce ? m_symbolBounce->scale() : 1.0;
}

void StyledButton::replaceSymbol(const QString &name, const Spring &spring)
{
    if (name == m_symbolName)
        return;
    const QString old = m_symbolName;
    if (!isVisible() || ReduceMotion::shared().isOn() || old.isEmpty() || name.isEmpty()) {
        setSymbolName(name);
        return;
    }
    if (!m_symbolAnimation) {
        m_symbolAnimation = new SpringAnimation(this);
        connect(m_symbolAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_symbolReplace = value.toReal();
            update();
        });
        connect(m_symbolAnimation, &QAbstractAnimation::finished, this, [this] {
            m_replacedSymbol.clear();
            m_symbolReplace = 1;
            update();
        });
    }
    setSymbolName(name);
    m_replacedSymbol = old;
    m_symbolReplace = 0;
    m_symbolAnimation->setSpring(spring);
    m_symbolAnimation->animate(0.0, 1.0);
}

void StyledButton::setContent(QWidget *content)
{
    if (m_content && m_content != content) {
        m_content->removeEventFilter(this);
        m_content->deleteLater();
    }
    m_content = content;
    if (content) {
        content->setParent(this);
        // A text of the content that changes asks the content to lay out again: the name follows it.
        content->installEventFilter(this);
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        content->setGeometry(contentGeometry());
        // A content placed in a button not on screen yet shows with it; shown now, it would be polished and laid out
        // at once at a size it may not keep (a button made for a page lays out again once the page is placed). One
        // hidden on purpose, or placed in a button on screen, is shown here.
        const bool hiddenOnPurpose =
            content->testAttribute(Qt::WA_WState_ExplicitShowHide) && content->testAttribute(Qt::WA_WState_Hidden);
        if (isVisible() || hiddenOnPurpose)
            content->show();
    }
    updateGeometry();
    refreshDerivedName();
}

bool StyledButton::event(QEvent *event)
{
    const bool handled = QAbstractButton::event(event);
    // QWidget hands a tooltip change to no change handler; a content that is a text alone asks the button itself
    // to lay out again when the text changes.
    if (event->type() == QEvent::ToolTipChange || event->type() == QEvent::LayoutRequest)
        refreshDerivedName();
    return handled;
}

bool StyledButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::LayoutRequest) {
        refreshDerivedName();
        // The button's size is the content's: a content that lays out anew (a text or font set after the button
        // was placed) asks the button's own layout to read it again, or the button keeps the old height.
        updateGeometry();
    }
    return QAbstractButton::eventFilter(watched, event);
}

QString shownLabelText(const QWidget *content)
{
    if (!content)
        return {};
    QList<QLabel *> labels = content->findChildren<QLabel *>();
    if (auto *label = qobject_cast<const QLabel *>(content))
        labels.prepend(const_cast<QLabel *>(label));
    QStringList shown;
    for (const QLabel *label : std::as_const(labels)) {
        if (label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text()))
            shown.append(label->text().trimmed());
    }
    shown.removeAll(QString());
    return shown.join(u' ');
}

void StyledButton::refreshDerivedName()
{
    // A name given by the caller stays; only one this button made itself is made again.
    if (!accessibleName().isEmpty() && accessibleName() != m_derivedName)
        return;
    QString name;
    if (text().isEmpty()) {
        const QString shown = shownLabelText(m_content);
        name = shown.isEmpty() ? toolTipShownText(toolTip()) : shown;
    }
    if (name == m_derivedName && accessibleName() == name)
        return;
    m_derivedName = name;
    setAccessibleName(name);
}

ButtonState StyledButton::buttonState() const
{
    return ButtonState{isEnabled(), m_pressed, m_hovered, m_hoverAmount, m_pressAmount};
}

QFont StyledButton::naturalLabelFont() const
{
    if (const std::optional<TextStyle> style = m_style->textStyle())
        return appFont(style->size, style->weight);
    return font();
}

QSizeF StyledButton::naturalLabelSize() const
{
    return m_content ? QSizeF(contentSizeHint()) : buttonLabelSize(naturalLabelFont(), text(), !m_symbolName.isEmpty());
}

QFont StyledButton::labelFont() const
{
    QFont label = naturalLabelFont();
    if (m_labelScale != 1) {
        if (label.pixelSize() > 0)
            label.setPixelSize(std::max(1, int(std::floor(label.pixelSize() * m_labelScale))));
        else
            label.setPointSizeF(label.pointSizeF() * m_labelScale);
    }
    return label;
}

void StyledButton::setLabelScale(qreal scale)
{
    if (qFuzzyCompare(scale, m_labelScale))
        return;
    m_labelScale = scale;
    updateGeometry();
    update();
}

void StyledButton::fitLabelToWidth(qreal minimumScale)
{
    const qreal room = std::max<qreal>(1, width() - 2 * m_style->horizontalPadding());
    setLabelScale(std::clamp(room / std::max<qreal>(1, naturalLabelSize().width()), minimumScale, 1.0));
}

QSize StyledButton::sizeHint() const
{
    const QSizeF label = m_content ? QSizeF(contentSizeHint())
                                   : buttonLabelSize(labelFont(), text(), !m_symbolName.isEmpty());
    qreal width = label.width() + 2 * m_style->horizontalPadding();
    width = std::max(width, m_style->minimumWidth());
    if (const std::optional<qreal> fixed = m_style->fixedWidth())
        width = *fixed;
    const qreal height = m_style->height().value_or(label.height());
    return QSizeF(width, height).toSize();
}

bool StyledButton::hasHeightForWidth() const
{
    return m_content ? m_content->hasHeightForWidth() && !m_style->height() : QAbstractButton::hasHeightForWidth();
}

int StyledButton::heightForWidth(int width) const
{
    // Content whose text wraps needs more lines where the button is narrower than its hint.
    if (!hasHeightForWidth() || !m_content)
        return QAbstractButton::heightForWidth(width);
    return m_content->heightForWidth(std::max(0, int(width - 2 * m_style->horizontalPadding())));
}

QRectF StyledButton::labelRect() const
{
    const qreal padding = m_style->horizontalPadding();
    return QRectF(rect()).adjusted(padding, 0, -padding, 0);
}

void StyledButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ButtonState state = buttonState();
    m_style->paintBackground(painter, rect(), state);
    if (m_content)
        return;
    const QColor color = m_style->foreground(state).value_or(palette().color(QPalette::WindowText));
    if (m_symbolBounce)
        m_symbolBounce->apply(painter, QRectF(rect()).center());
    if (m_replacedSymbol.isEmpty()) {
        paintButtonLabel(painter, rect(), labelFont(), color, text(), m_symbolName);
        return;
    }
    paintSymbolReplacement(painter, QRectF(rect()).center(), m_replacedSymbol, m_symbolName, m_symbolReplace,
                           [&](QPainter &into, const QString &name) {
                               paintButtonLabel(into, rect(), labelFont(), color, text(), name);
                           });
}

void StyledButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    if (m_content)
        m_content->setGeometry(contentGeometry());
}

QSize StyledButton::contentSizeHint() const
{
    // A widget's own hint is its layout's, whatever sizes were set on it: a capsule of a set height round a smaller
    // label hints the label's height, and a button of that height cuts the capsule's ends off.
    return m_content->sizeHint().expandedTo(m_content->minimumSize()).boundedTo(m_content->maximumSize());
}

QRect StyledButton::contentGeometry() const
{
    // Content of a fixed or bounded size sits in the middle of the label's room rather than at its top left.
    const QRect room = labelRect().toAlignedRect();
    const QSize size = room.size().boundedTo(m_content->maximumSize()).expandedTo(m_content->minimumSize());
    return QRect(QPoint(room.x() + (room.width() - size.width()) / 2, room.y() + (room.height() - size.height()) / 2),
                 size);
}

void StyledButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    if (m_style->tracksHover())
        setHovered(true);
}

void StyledButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

void StyledButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        syncPressed();
        refreshEffect();
        update();
    }
}

void StyledButton::mousePressEvent(QMouseEvent *event)
{
    const bool wasDown = isDown();
    // A handler of pressed() may take the button's page away with it.
    const QPointer<StyledButton> alive(this);
    QAbstractButton::mousePressEvent(event);
    if (!alive)
        return;
    if (m_style->firesOnPress() && !wasDown && isDown()) {
        // Once per press, after this event has been handled, wherever the pointer goes from here.
        QMetaObject::invokeMethod(this, [this] { Q_EMIT clicked(isChecked()); }, Qt::QueuedConnection);
    }
}

void StyledButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The click's handler may navigate away and destroy the page holding this button: touch nothing of ours
    // after the base class has emitted unless the button is still there.
    const QPointer<StyledButton> alive(this);
    if (m_style->firesOnPress() && event->button() == Qt::LeftButton && isDown()) {
        // The action ran on the way down; the release only ends the press.
        setDown(false);
        QAbstractButton::mouseReleaseEvent(event);
        event->accept();
        if (alive)
            syncPressed();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
    if (alive)
        syncPressed();
}

bool StyledButton::hitButton(const QPoint &pos) const
{
    return m_style->contentShape(rect()).contains(QPointF(pos));
}

void StyledButton::syncPressed()
{
    const bool pressed = isDown() && isEnabled();
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    m_bounce->setPressed(pressed);
    styled_button_detail::changeAmount(m_pressAnimation, m_pressAmount, pressed ? 1 : 0,
                                       m_style->pressMilliseconds());
    refreshEffect();
    update();
}

void StyledButton::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    styled_button_detail::changeAmount(m_hoverAnimation, m_hoverAmount, hovered ? 1 : 0,
                                       m_style->hoverMilliseconds());
    update();
}

} // namespace pelko
