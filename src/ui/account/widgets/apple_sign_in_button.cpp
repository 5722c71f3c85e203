/*
 * Draws the whole button by hand and passes its clicks to a stored callback. Every press, from
 * mouse or keyboard, arrives through Qt's clicked signal at tapped(), which decides whether the
 * callback runs. Painting keeps no layout between calls: it derives the font, the mark and their
 * positions from the current widget rectangle.
 */
#include "ui/account/widgets/apple_sign_in_button.h"

#include "core/bilingual_text.h"
#include "ui/kit/painted_text.h"
#include "ui/kit/app_font.h"
#include "ui/kit/shape_paths.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

AppleSignInFillButton::AppleSignInFillButton(qreal cornerRadius, std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent)
    , m_cornerRadius(cornerRadius)
    , m_onTap(std::move(onTap))
{
    // paintEvent asks title() itself, so this text serves whatever reads the button's text
    // property, not the drawing.
    setText(title());
    setAccessibleName(title());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(this, &QAbstractButton::clicked, this, &AppleSignInFillButton::tapped);
}

void AppleSignInFillButton::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

QString AppleSignInFillButton::title()
{
    return bilingualText(u"通过 Apple 登录"_s, u"Sign in with Apple"_s);
}

void AppleSignInFillButton::tapped()
{
    // A disabled button gets no clicks from Qt; the check also covers a click sent while it was being disabled.
    if (!isEnabled() || !m_onTap)
        return;
    m_onTap();
}

void AppleSignInFillButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : kDisabledOpacity);
    const QRectF bounds = rect();
    // Half the height is the most a corner can take: at a height of 30 a radius of 16 becomes 15,
    // giving round ends.
    const qreal radius = std::min(m_cornerRadius, bounds.height() / 2);
    painter.fillPath(continuousRoundedRect(bounds, radius), Qt::black);

    // Apple's proportions: the title at about 43 % of the height, the mark a little taller than its capitals.
    const QFont font = appFont(std::clamp(bounds.height() * 0.4, 11.0, 22.0), FontWeight::semibold);
    // A height of 44 gives a font size of 17.6; the limits of 11 and 22 take over below 27.5 and
    // above 55.
    const QFontMetricsF metrics(font);
    const QString text = title();
    const qreal markSide = metrics.capHeight() * 1.45;
    const qreal gap = markSide * 0.3;
    // A title too wide for the button is cut to what remains after the mark, the gap and 16, which
    // centring splits into 8 on either side.
    const qreal textWidth = std::min(metrics.horizontalAdvance(text), bounds.width() - markSide - gap - 16);
    const qreal left = bounds.center().x() - (markSide + gap + textWidth) / 2;
    const QRectF mark(left, bounds.center().y() - markSide / 2 - markSide * 0.08, markSide, markSide);
    QSvgRenderer renderer(QString::fromLatin1(kMarkResource));
    renderer.render(&painter, mark);

    painter.setFont(font);
    painter.setPen(Qt::white);
    PaintedText::drawLine(painter, QRectF(mark.right() + gap, bounds.top(), textWidth + 1, bounds.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

} // namespace pelko
