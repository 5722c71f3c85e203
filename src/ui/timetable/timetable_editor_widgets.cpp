#include "ui/timetable/timetable_editor_widgets.h"

#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace pelko {

TimetableDayChip::TimetableDayChip(const QString &text, QWidget *parent) : QAbstractButton(parent)
{
    setText(text);
    setCheckable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(26);
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
}

QSize TimetableDayChip::sizeHint() const
{
    return QSize(qCeil(QFontMetricsF(appFont(12, FontWeight::semibold)).horizontalAdvance(text())) + 12, 26);
}

QSize TimetableDayChip::minimumSizeHint() const
{
    return QSize(24, 26);
}

void TimetableDayChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, isChecked() ? themeBrandColor().color()
                                          : secondaryTextColor().withOpacity(0.12).color());
    QFont font = appFont(12, FontWeight::semibold);
    // Shrinks to 0.7 of its size before it would be cut.
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text());
    const qreal room = bounds.width() - 6;
    if (natural > room && natural > 0)
        font.setPointSizeF(font.pointSizeF() * std::max(0.7, room / natural));
    painter.setFont(font);
    painter.setPen(isChecked() ? QColor(Qt::white) : primaryTextColor().color());
    painter.drawText(bounds, Qt::AlignCenter, QFontMetricsF(font).elidedText(text(), Qt::ElideRight, room));
}

TimetablePanel::TimetablePanel(std::function<QColor()> fill, qreal radius, QWidget *parent)
    : QWidget(parent)
    , m_fill(std::move(fill))
    , m_radius(radius)
{
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
}

void TimetablePanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(shape, m_fill());
}

TimetableSymbolView::TimetableSymbolView(const QString &name, qreal side, qreal symbolSize,
                                         std::function<QColor()> color, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_symbolSize(symbolSize)
    , m_color(std::move(color))
{
    setFixedSize(qCeil(side), qCeil(side));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
}

void TimetableSymbolView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const qreal half = m_symbolSize / 2;
    paintSymbol(painter, QRectF(centre.x() - half, centre.y() - half, m_symbolSize, m_symbolSize),
                m_name, m_color());
}

QColor timetableOrange(qreal alpha)
{
    QColor orange(0xFF, 0x95, 0x00);
    orange.setAlphaF(float(alpha));
    return orange;
}

StyledButton *makeTimetableTextButton(const QString &text, qreal size, FontWeight weight, const AdaptiveColor &color,
                                      QWidget *parent)
{
    auto *button = new StyledButton(std::make_unique<PlainBounceStyle>(), text, parent);
    const auto apply = [button, size, weight, color] {
        button->setFont(appFont(size, weight));
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, color.color());
        palette.setColor(QPalette::WindowText, color.color());
        button->setPalette(palette);
    };
    apply();
    QObject::connect(&Appearance::shared(), &Appearance::colorsChanged, button, apply);
    return button;
}

QLineEdit *makeTimetableField(const QString &placeholder, qreal size, FontWeight weight, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setFrame(false);
    field->setPlaceholderText(placeholder);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    const auto apply = [field, size, weight] {
        field->setFont(appFont(size, weight));
        QPalette palette = field->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, primaryTextColor().color());
        palette.setColor(QPalette::PlaceholderText, secondaryTextColor().withOpacity(0.7).color());
        field->setPalette(palette);
    };
    apply();
    QObject::connect(&Appearance::shared(), &Appearance::colorsChanged, field, apply);
    return field;
}

} // namespace pelko
