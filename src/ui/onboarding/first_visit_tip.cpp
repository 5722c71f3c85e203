#include "ui/onboarding/first_visit_tip.h"

#include "core/settings.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/theme_colors.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QWidget>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace first_visit_tip_detail {

QString shownKey(FirstVisitTipID id)
{
    return u"firstVisitTip.shown."_s + firstVisitTipName(id);
}

// Plain text on a rounded surface; a click closes it.
class Bubble : public QLabel
{
public:
    Bubble(const QString &text, QWidget *parent) : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setText(text);
        setWordWrap(true);
        setContentsMargins(12, 8, 12, 8);
        setFont(appFont(12.5, FontWeight::medium));
        // As wide as the text up to 260 points, then as tall as its lines need.
        const int width = std::min(260, fontMetrics().horizontalAdvance(text) + 25);
        setFixedSize(width, heightForWidth(width));
        repaintOnColorChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme scheme = Appearance::currentColorScheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.fillPath(continuousRoundedRect(bounds, 10), themeSurfaceColor().resolved(scheme));
        painter.setPen(QPen(hairlineColor().resolved(scheme), 1));
        painter.drawPath(continuousRoundedRect(bounds, 10));
        painter.setPen(primaryTextColor().resolved(scheme));
        painter.setFont(font());
        painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text());
    }
    void mousePressEvent(QMouseEvent *) override { hide(); }
};

} // namespace first_visit_tip_detail

QString firstVisitTipName(FirstVisitTipID id)
{
    switch (id) {
    case FirstVisitTipID::record:
        return u"record"_s;
    case FirstVisitTipID::recordHandoff:
        return u"recordHandoff"_s;
    case FirstVisitTipID::recordCaptions:
        return u"recordCaptions"_s;
    case FirstVisitTipID::selectAsk:
        return u"selectAsk"_s;
    case FirstVisitTipID::reviewMake:
        return u"reviewMake"_s;
    case FirstVisitTipID::timetablePhoto:
        return u"timetablePhoto"_s;
    }
    return {};
}

FirstVisitTipModifier::FirstVisitTipModifier(QWidget *target, FirstVisitTipID id, const QString &text, bool below,
                                             Qt::Alignment align)
    : QObject(target), m_id(id), m_text(text), m_below(below), m_align(align), m_target(target)
{
}

FirstVisitTipModifier *FirstVisitTipModifier::of(const QWidget *target)
{
    return target ? target->findChild<FirstVisitTipModifier *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool FirstVisitTipModifier::wasShown(FirstVisitTipID id)
{
    return Settings::standard().boolValue(first_visit_tip_detail::shownKey(id)).value_or(false);
}

QWidget *FirstVisitTipModifier::bubble() const
{
    return m_bubble;
}

void FirstVisitTipModifier::showBubbleOnce()
{
    if (m_wantsBubble)
        return;
    m_wantsBubble = true;
    m_target->installEventFilter(this);
    if (m_target->isVisible())
        openBubble();
}

bool FirstVisitTipModifier::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target) {
        if (event->type() == QEvent::Show)
            openBubble();
        if ((event->type() == QEvent::Hide || event->type() == QEvent::Move || event->type() == QEvent::Resize)
            && m_bubble) {
            // Once the view goes, so does the bubble, for good.
            if (event->type() == QEvent::Hide)
                m_bubble->deleteLater();
            else if (m_bubble->isVisible())
                openBubble();
        }
    }
    return QObject::eventFilter(watched, event);
}

void FirstVisitTipModifier::openBubble()
{
    QWidget *window = m_target->window();
    if (!m_bubble) {
        if (!m_active || wasShown(m_id) || window == m_target)
            return;
        auto *bubble = new first_visit_tip_detail::Bubble(m_text, window);
        connect(m_target, &QObject::destroyed, bubble, &QObject::deleteLater);
        m_bubble = bubble;
        Settings::standard().setBool(first_visit_tip_detail::shownKey(m_id), true);
    }
    const QRect target(m_target->mapTo(window, QPoint(0, 0)), m_target->size());
    const QSize size = m_bubble->size();
    int x = target.center().x() - size.width() / 2;
    if (m_align & Qt::AlignLeft)
        x = target.left();
    else if (m_align & Qt::AlignRight)
        x = target.right() - size.width();
    const int y = m_below ? target.bottom() + 6 : target.top() - 6 - size.height();
    m_bubble->move(std::clamp(x, 0, std::max(0, window->width() - size.width())), std::max(0, y));
    m_bubble->show();
    m_bubble->raise();
}

FirstVisitTipLayer::FirstVisitTipLayer(QWidget *host, const QList<FirstVisitTipID> &ids)
    : QObject(host), m_ids(ids)
{
}

} // namespace pelko
