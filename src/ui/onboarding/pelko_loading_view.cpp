#include "ui/onboarding/pelko_loading_view.h"

#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/pelko_loader.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace pelko {

namespace pelko_loading_view_detail {

// The loader's ending: a ring with a tick in the brand colour, or with a cross in the error red.
class EndingMark : public QWidget
{
public:
    EndingMark(qreal size, QWidget *parent) : QWidget(parent), m_size(size)
    {
        setFixedSize(int(size), int(size));
        connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
    }
    void setSuccess(bool success)
    {
        m_success = success;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = m_success ? themeBrandColor().color() : dynamicColor(0xD93025, 0xFF5A4F).color();
        const qreal line = m_size * 0.07;
        const QRectF ring = QRectF(0, 0, m_size, m_size).adjusted(line * 2, line * 2, -line * 2, -line * 2);
        QColor soft = color;
        soft.setAlphaF(0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(soft);
        painter.drawEllipse(ring);
        QPen pen(color, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(ring);
        const QPointF c = ring.center();
        const qreal r = ring.width() / 2;
        QPainterPath mark;
        if (m_success) {
            mark.moveTo(c + QPointF(-r * 0.42, r * 0.02));
            mark.lineTo(c + QPointF(-r * 0.12, r * 0.32));
            mark.lineTo(c + QPointF(r * 0.44, -r * 0.30));
        } else {
            mark.moveTo(c + QPointF(-r * 0.32, -r * 0.32));
            mark.lineTo(c + QPointF(r * 0.32, r * 0.32));
            mark.moveTo(c + QPointF(r * 0.32, -r * 0.32));
            mark.lineTo(c + QPointF(-r * 0.32, r * 0.32));
        }
        painter.drawPath(mark);
    }

private:
    qreal m_size;
    bool m_success = true;
};

QLabel *centredLabel(const QString &text, qreal size, FontWeight weight, const AdaptiveColor &color, QWidget *parent)
{
    QLabel *label = makePlainTextLabel(text, size, weight, color, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace pelko_loading_view_detail

PelkoLoadingView::PelkoLoadingView(const std::optional<QString> &title, const std::optional<QString> &text,
                                   QWidget *parent)
    : QWidget(parent), m_loader(new PelkoLoader(kLoaderSize, this)),
      m_mark(new pelko_loading_view_detail::EndingMark(kLoaderSize, this)), m_fade(new QVariantAnimation(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 0, 24, 0);
    column->setSpacing(8);
    column->addStretch(1);
    column->addWidget(m_loader, 0, Qt::AlignHCenter);
    column->addWidget(m_mark, 0, Qt::AlignHCenter);
    m_mark->hide();
    if (title) {
        m_title = pelko_loading_view_detail::centredLabel(*title, 17, FontWeight::semibold, primaryTextColor(), this);
        column->addWidget(m_title);
    }
    if (text) {
        m_text = pelko_loading_view_detail::centredLabel(*text, 14, FontWeight::regular, secondaryTextColor(), this);
        m_text->setMaximumWidth(420);
        // Centred by stretches rather than by alignment, so the wrapped text gets the height of all its lines.
        auto *textRow = new QHBoxLayout;
        textRow->addStretch(1);
        textRow->addWidget(m_text, 100);
        textRow->addStretch(1);
        column->addLayout(textRow);
    }
    column->addStretch(1);

    // The fade is only drawn; when the view lets go of `shown` is decided on the Clock.
    auto *opacity = new QGraphicsOpacityEffect(this);
    opacity->setOpacity(1);
    setGraphicsEffect(opacity);
    m_fade->setDuration(kFadeMs);
    m_fade->setEasingCurve(easeOutCurve());
    connect(m_fade, &QVariantAnimation::valueChanged, this,
            [opacity](const QVariant &value) { opacity->setOpacity(value.toReal()); });
}

PelkoLoadingView::~PelkoLoadingView()
{
    // A host deleting the view is not told that it was hidden.
    blockSignals(true);
}

void PelkoLoadingView::setFinished(bool finished, bool success)
{
    m_success = success;
    if (finished == m_finished)
        return;
    m_finished = finished;
    if (finished && m_shown)
        startEnding();
}

void PelkoLoadingView::startEnding()
{
    if (m_ending)
        return;
    m_ending = m_success;
    static_cast<pelko_loading_view_detail::EndingMark *>(m_mark)->setSuccess(m_success);
    m_loader->hide();
    m_mark->show();
    m_step = Clock::shared().callAfter(Milliseconds(kEndingMs), this, [this] {
        m_fade->setStartValue(1.0);
        m_fade->setEndValue(0.0);
        m_fade->start();
        m_step = Clock::shared().callAfter(Milliseconds(kFadeMs), this, [this] { setShown(false); });
    });
}

void PelkoLoadingView::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged(shown);
}

void PelkoLoadingView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_ending)
        return;
    setShown(true);
    if (m_finished)
        startEnding();
}

void PelkoLoadingView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_step.reset();
    setShown(false);
}

} // namespace pelko
