#include "ui/kit/elastic_switch.h"

#include "core/bilingual_text.h"
#include "ui/kit/appearance.h"
#include "ui/kit/shadow.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {
namespace elastic_switch_detail {

// One element for assistive technologies: a check box (what the desktop's bridge reads as on or off; a button
// that is merely checkable is read as a plain button), whose value says on or off and whose press and toggle
// actions flip it as a click does.
class Accessible : public QAccessibleWidget
{
public:
    explicit Accessible(ElasticSwitch *widget) : QAccessibleWidget(widget, QAccessible::CheckBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return appLocalized(CatalogueKey(control()->isChecked() ? u"开"_s : u"关"_s));
        // A name given to the switch (the title of the row it stands in) before its own label.
        if (t == QAccessible::Name)
            return control()->accessibleName().isEmpty() ? control()->text() : control()->accessibleName();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = control()->isChecked();
        return s;
    }
    int childCount() const override { return 0; }
    QStringList actionNames() const override { return {pressAction(), toggleAction()}; }
    // Either action is a click, as a pointer's or the keyboard's: whoever follows the switch's clicks (a setting it
    // stores, a choice it sends) sees this one too.
    void doAction(const QString &name) override
    {
        if (name == pressAction() || name == toggleAction())
            control()->click();
    }

private:
    ElasticSwitch *control() const { return static_cast<ElasticSwitch *>(widget()); }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className == QLatin1String(ElasticSwitch::staticMetaObject.className()) && object->isWidgetType())
        return new Accessible(static_cast<ElasticSwitch *>(object));
    return nullptr;
}

} // namespace elastic_switch_detail

struct ElasticSwitch::PendingShrink {
    std::unique_ptr<ScheduledCall> call;
    bool done = false;
};

ElasticSwitch::ElasticSwitch(const QString &label, QWidget *parent)
    : QAbstractButton(parent)
    , m_positionAnimation(new SpringAnimation(this))
    , m_knobAnimation(new SpringAnimation(this))
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(elastic_switch_detail::factory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setCheckable(true);
    setText(label);
    connect(m_positionAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_position = value.toReal();
        update();
    });
    connect(m_knobAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_knobWidth = value.toReal();
        update();
    });
    repaintOnColorChange(this);
}

ElasticSwitch::~ElasticSwitch() = default;

QSize ElasticSwitch::sizeHint() const
{
    if (text().isEmpty())
        return QSizeF(kWidth, kHeight).toSize();
    const QFontMetricsF metrics(font());
    return QSizeF(std::ceil(metrics.horizontalAdvance(text())) + kLabelSpacing + kWidth,
                  std::max(kHeight, std::ceil(metrics.height())))
        .toSize();
}

QRectF ElasticSwitch::switchRect() const
{
    return QRectF(width() - kWidth, (height() - kHeight) / 2, kWidth, kHeight);
}

QRectF ElasticSwitch::knobRect() const
{
    const QRectF track = switchRect();
    const qreal travel = kWidth - 2 * kKnobInset - m_knobWidth;
    // The bounce may carry the knob a little past its end; it stays on the track.
    const qreal x = std::clamp(kKnobInset + m_position * travel, 0.0, kWidth - m_knobWidth);
    return QRectF(track.left() + x, track.top() + kKnobInset, m_knobWidth, kKnob);
}

bool ElasticSwitch::hitButton(const QPoint &pos) const
{
    return capsulePath(switchRect()).contains(QPointF(pos));
}

void ElasticSwitch::nextCheckState()
{
    performSwitchAction();
}

void ElasticSwitch::checkStateSet()
{
    // Set from outside: the knob is where the state says, without motion.
    m_positionAnimation->stop();
    m_position = isChecked() ? 1 : 0;
    update();
}

void ElasticSwitch::performSwitchAction()
{
    if (!isEnabled())
        return;
    setStretching(true);
    // Flipping the state puts the knob at its end (checkStateSet()); from where it was, the spring carries it.
    const bool on = !isChecked();
    const qreal from = m_position;
    QAbstractButton::setChecked(on);
    m_position = from;
    m_positionAnimation->setSpring(bouncySpring());
    m_positionAnimation->animate(from, on ? 1.0 : 0.0);

    auto pending = std::make_unique<PendingShrink>();
    PendingShrink *raw = pending.get();
    pending->call = Clock::shared().callAfter(kShrinkDelay, this, [this, raw] {
        raw->done = true;
        setStretching(false);
    });
    std::erase_if(m_shrinks, [](const std::unique_ptr<PendingShrink> &shrink) { return shrink->done; });
    m_shrinks.push_back(std::move(pending));
}

void ElasticSwitch::setStretching(bool stretching)
{
    if (stretching == m_stretching)
        return;
    m_stretching = stretching;
    if (stretching)
        m_knobAnimation->setTimingCurve(easeOutCurve(), Milliseconds(100));
    else
        m_knobAnimation->setSpring(bouncySpring());
    m_knobAnimation->animate(m_knobWidth, stretching ? kStretchedKnob : kKnob);
}

void ElasticSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!text().isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRectF(0, 0, switchRect().left() - kLabelSpacing, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
    }
    if (isEnabled()) {
        paintSwitch(painter);
        return;
    }
    // Disabled, the switch fades as one picture: the track does not show through the knob.
    const qreal dpr = devicePixelRatioF();
    QImage layer((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    QPainter layerPainter(&layer);
    layerPainter.setRenderHint(QPainter::Antialiasing);
    paintSwitch(layerPainter);
    layerPainter.end();
    painter.setOpacity(0.5);
    painter.drawImage(QPointF(0, 0), layer);
}

void ElasticSwitch::paintSwitch(QPainter &painter) const
{
    const ColorScheme scheme = Appearance::currentColorScheme();
    // The track's colour follows the knob's travel.
    const qreal on = std::clamp(m_position, 0.0, 1.0);
    const QColor track = mixedColor(themePressedFill().resolved(scheme), themeBrandColor().resolved(scheme), on);
    painter.fillPath(capsulePath(switchRect()), track);
    const QRectF knob = knobRect();
    paintShadow(painter, knob, kKnob / 2, QColor::fromRgbF(0, 0, 0, 0.18f), 1.5, QPointF(0, 1));
    painter.fillPath(capsulePath(knob), Qt::white);
}

} // namespace pelko
