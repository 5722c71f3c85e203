#include "ui/settings/settings_form.h"

#include "core/settings.h"
#include "ui/kit/appearance.h"
#include "ui/kit/elastic_switch.h"
#include "ui/kit/theme_colors.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pelko {

SettingsText::SettingsText(TextStyle style, const AdaptiveColor &color, QWidget *parent)
    : TextLabel(parent)
    , m_color(color)
{
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    new AppFontModifier(this, style.size, style.weight);
    applyColor();
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, &SettingsText::applyColor);
}

void SettingsText::setColor(const AdaptiveColor &color)
{
    m_color = color;
    applyColor();
}

void SettingsText::applyColor()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, m_color.color());
    setPalette(palette);
}

SettingsRow::SettingsRow(QWidget *parent)
    : QWidget(parent)
    , m_title(new SettingsText(kTitleStyle, primaryTextColor(), this))
    , m_status(new SettingsText(kStatusStyle, secondaryTextColor(), this))
    , m_accessories(new QHBoxLayout)
{
    auto *texts = new QVBoxLayout;
    texts->setSpacing(kTextSpacing);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(m_title);
    texts->addWidget(m_status);
    m_status->hide();
    // A row is as tall as its texts or its accessory; spare height belongs to the page.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(SettingsFormGroup::kSidePadding, SettingsFormGroup::kRowPadding,
                               SettingsFormGroup::kSidePadding, SettingsFormGroup::kRowPadding);
    layout->setSpacing(kSpacing);
    layout->addLayout(texts, 1);
    layout->addSpacing(kMinimumSpacer);
    m_accessories->setSpacing(kSpacing);
    layout->addLayout(m_accessories);
}

void SettingsRow::setTitle(const QString &title)
{
    m_title->setText(title);
    for (int i = 0; i < m_accessories->count(); ++i)
        nameAccessory(m_accessories->itemAt(i)->widget());
}

void SettingsRow::nameAccessory(QWidget *accessory) const
{
    // A switch or a button without words of its own answers to the row's title.
    auto *button = qobject_cast<QAbstractButton *>(accessory);
    if (button && button->text().isEmpty() && !title().isEmpty()
        && (button->accessibleName().isEmpty() || button->property("pelko.rowNamed").toBool())) {
        button->setAccessibleName(title());
        button->setProperty("pelko.rowNamed", true);
    }
}

void SettingsRow::setStatus(const QString &status)
{
    m_status->setText(status);
    m_status->setVisible(!status.isEmpty());
}

QString SettingsRow::title() const
{
    return m_title->text();
}

QString SettingsRow::status() const
{
    return m_status->text();
}

void SettingsRow::addAccessory(QWidget *accessory)
{
    m_accessories->addWidget(accessory, 0, Qt::AlignVCenter);
    nameAccessory(accessory);
}

SettingsFormGroup::SettingsFormGroup(QWidget *parent)
    : QWidget(parent)
    , m_header(new SettingsText(TextStyle{13, FontWeight::semibold}, secondaryTextColor(), this))
    , m_group(new QWidget(this))
    , m_rows(new QVBoxLayout(m_group))
{
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_header);
    layout->addWidget(m_group);
    m_header->setContentsMargins(int(kSidePadding) - 4, 0, 0, 0);
    m_header->hide();
    repaintOnColorChange(this);
}

void SettingsFormGroup::setHeader(const QString &header)
{
    m_header->setText(header);
    m_header->setVisible(!header.isEmpty());
}

QString SettingsFormGroup::header() const
{
    return m_header->text();
}

void SettingsFormGroup::addRow(QWidget *row)
{
    m_rows->addWidget(row);
    // Rows that come and go move the hairlines.
    row->installEventFilter(this);
}

void SettingsFormGroup::addFooter(QWidget *footer)
{
    footer->setContentsMargins(int(kSidePadding) - 4, 0, int(kSidePadding) - 4, 0);
    static_cast<QVBoxLayout *>(layout())->addWidget(footer);
}

SettingsSwitchRow::SettingsSwitchRow(const QString &key, bool defaultValue, QWidget *parent)
    : SettingsRow(parent)
    , m_key(key)
    , m_default(defaultValue)
    , m_switch(new ElasticSwitch)
{
    m_switch->setCheckable(true);
    addAccessory(m_switch);
    // Whatever flips the switch (a click, a key, an assistive technology's action) stores the new state once; the
    // state that sync() gives it from the store stores nothing, nor does a default that was never chosen.
    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) {
        if (on != value())
            Settings::standard().setBool(m_key, on);
    });
    connect(&Settings::standard(), &Settings::valueChanged, this, [this](const QString &changed) {
        if (changed == m_key)
            sync();
    });
    sync();
}

bool SettingsSwitchRow::value() const
{
    return Settings::standard().boolValue(m_key).value_or(m_default);
}

void SettingsSwitchRow::sync()
{
    m_switch->setChecked(value());
}

bool SettingsFormGroup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide || event->type() == QEvent::Move
        || event->type() == QEvent::Resize)
        update();
    return QWidget::eventFilter(watched, event);
}

QRect SettingsFormGroup::groupRect() const
{
    return m_group->geometry();
}

void SettingsFormGroup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(groupRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(card, kCornerRadius, kCornerRadius);
    painter.fillPath(path, themePanelFill().color());
    painter.setPen(QPen(hairlineColor().color(), 1));
    painter.drawPath(path);

    bool first = true;
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget *row = m_rows->itemAt(i)->widget();
        if (!row || row->isHidden())
            continue;
        if (!first) {
            const qreal y = m_group->y() + row->y() + 0.5;
            painter.drawLine(QPointF(card.left() + kSidePadding, y), QPointF(card.right(), y));
        }
        first = false;
    }
}

std::optional<QColor> BorderedButtonStyle::foreground(const ButtonState &state) const
{
    return (state.enabled ? primaryTextColor() : secondaryTextColor()).color();
}

void BorderedButtonStyle::paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(frame, 6, 6);
    painter.fillPath(path, (state.pressed ? themePressedFill() : themeControlBackground()).color());
    painter.setPen(QPen(dividerColor().color(), 1));
    painter.drawPath(path);
    painter.restore();
}

std::optional<QColor> BorderlessDestructiveButtonStyle::foreground(const ButtonState &state) const
{
    QColor color = dangerColor().color();
    if (!state.enabled || state.pressed)
        color.setAlphaF(0.6);
    return color;
}

} // namespace pelko
