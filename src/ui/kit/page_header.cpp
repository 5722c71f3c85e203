#include "ui/kit/page_header.h"

#include "ui/kit/appearance.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace pelko {

namespace page_header_detail {

// A drawn line of text reads as a static text of its whole text (a name given to the widget wins), not as a
// nameless filler: a page's title is where a screen reader finds what the page is about.
class OneLineTextAccessible : public QAccessibleWidget
{
public:
    explicit OneLineTextAccessible(OneLineText *line) : QAccessibleWidget(line, QAccessible::StaticText) {}
    QString text(QAccessible::Text kind) const override
    {
        const QString given = QAccessibleWidget::text(kind);
        if (kind != QAccessible::Name || !given.isEmpty())
            return given;
        return static_cast<const OneLineText *>(widget())->text();
    }
};

QAccessibleInterface *oneLineTextFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(OneLineText::staticMetaObject.className()) && object && object->isWidgetType())
        return new OneLineTextAccessible(static_cast<OneLineText *>(object));
    return nullptr;
}

} // namespace page_header_detail

OneLineText::OneLineText(const QString &text, TextStyle style, const AdaptiveColor &color, QWidget *parent)
    : QWidget(parent), m_text(text), m_style(style), m_color(color)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(page_header_detail::oneLineTextFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, [this] {
        // The dark look sets text a point smaller.
        updateGeometry();
        update();
    });
}

void OneLineText::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    updateGeometry();
    update();
    // Qt makes a widget's element for any event about it: none is sent while nothing listens.
    if (QAccessible::isActive() && accessibleName().isEmpty()) {
        QAccessibleEvent renamed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
}

QString OneLineText::shownText() const
{
    return m_line.elided(m_text, appFont(m_style.size, m_style.weight), width());
}

QSize OneLineText::sizeHint() const
{
    const QFont font = appFont(m_style.size, m_style.weight);
    return QSize(int(std::ceil(m_line.width(m_text, font))), int(std::ceil(QFontMetricsF(font).height())));
}

QSize OneLineText::minimumSizeHint() const
{
    // Room for the ellipsis at least: the text gives way before anything beside it does.
    const QFontMetricsF metrics(appFont(m_style.size, m_style.weight));
    return QSize(int(std::ceil(metrics.horizontalAdvance(QStringLiteral("…")))), sizeHint().height());
}

void OneLineText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(appFont(m_style.size, m_style.weight));
    painter.setPen(m_color.color());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

SectionLabel::SectionLabel(const QString &title, const QString &systemImage, const QString &letter, QWidget *parent)
    : QWidget(parent), m_systemImage(systemImage),
      m_title(new OneLineText(title, kTitleStyle, primaryTextColor(), this))
{
    Q_UNUSED(letter);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(kSpacing));
    // The symbol is painted into a spacer; the layout puts no spacing next to a spacer, so it carries the gap.
    if (!m_systemImage.isEmpty())
        layout->addSpacing(int(std::ceil(symbolSide() + kSpacing)));
    layout->addWidget(m_title, 0, Qt::AlignVCenter);
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
}

qreal SectionLabel::symbolSide() const
{
    return QFontInfo(appFont(kSymbolStyle.size, kSymbolStyle.weight)).pixelSize();
}

void SectionLabel::paintEvent(QPaintEvent *)
{
    if (m_systemImage.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = symbolSide();
    paintSymbol(painter, QRectF(0, (height() - side) / 2, side, side), m_systemImage, secondaryTextColor().color());
}

PageHeader::PageHeader(const QString &title, const QString &subtitle, QWidget *trailing, QWidget *parent)
    : QWidget(parent), m_title(new OneLineText(title, kTitleStyle, primaryTextColor())),
      m_trailing(trailing)
{
    m_title->setObjectName(QStringLiteral("pageHeaderTitle"));
    setMinimumHeight(kMinimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kLeadingPadding, 0, kTrailingPadding, 0);
    row->setSpacing(kSpacing);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(kTitleSpacing);
    titles->addWidget(m_title);
    if (!subtitle.isEmpty()) {
        m_subtitle = new OneLineText(subtitle, kSubtitleStyle, secondaryTextColor());
        m_subtitle->setObjectName(QStringLiteral("pageHeaderSubtitle"));
        titles->addWidget(m_subtitle);
    }
    row->addLayout(titles, 1);
    if (m_trailing) {
        // The spacer between title and controls is at least 12 points with the row's spacing on both sides of it;
        // the layout puts its spacing only once between the two widgets.
        row->addSpacing(kMinimumSpacer + kSpacing);
        row->addWidget(m_trailing, 0, Qt::AlignVCenter);
    }
}

CardStyle::CardStyle(qreal padding, QWidget *content, QWidget *parent)
    : QWidget(parent), m_padding(padding), m_layout(new QHBoxLayout(this))
{
    const int p = int(std::round(padding));
    m_layout->setContentsMargins(p, p, p, p);
    m_layout->setSpacing(0);
    if (content)
        m_layout->addWidget(content, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_layout->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
}

void CardStyle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), kCornerRadius), themePanelFill().color());
}

} // namespace pelko
