#include "ui/transcript/transcript_line_row.h"

#include "core/bilingual_text.h"
#include "model/clock_text.h"
#include "ui/kit/app_font.h"
#include "ui/kit/theme_colors.h"
#include "ui/transcript/highlighted_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace transcript_line_row_detail {

constexpr qreal kTextSize = 15;
constexpr qreal kTranslationSize = 14;
constexpr qreal kSmallSize = 12;
constexpr qreal kLineSpacing = 3;
constexpr qreal kGap = 3;

QString pendingText()
{
    return bilingualText(u"正在翻译…"_s, u"Translating…"_s);
}

} // namespace transcript_line_row_detail

QString TranscriptLineRow::anchor() const
{
    return u"t-"_s + QString::number(segment.id);
}

qreal TranscriptLineRow::height(qreal width) const
{
    using namespace transcript_line_row_detail;
    const qreal textWidth = std::max<qreal>(1, width - kTimeColumn - 2 * kHorizontalPadding);
    qreal h = 2 * kVerticalPadding;
    if (speakerLabel && !speakerLabel->isEmpty())
        h += QFontMetricsF(appFont(kSmallSize, FontWeight::semibold)).height() + kGap;
    h += HighlightedText(segment.text).heightForWidth(textWidth, appFont(kTextSize, FontWeight::regular),
                                                       kLineSpacing);
    if (showTranslation) {
        if (translation && !translation->text.isEmpty())
            h += kGap + HighlightedText(translation->text)
                            .heightForWidth(textWidth, appFont(kTranslationSize, FontWeight::regular), kLineSpacing);
        else if (translationQueued)
            h += kGap + QFontMetricsF(appFont(kSmallSize, FontWeight::regular)).height();
    }
    return std::ceil(h);
}

void TranscriptLineRow::paint(QPainter &painter, const QRectF &rect) const
{
    using namespace transcript_line_row_detail;
    const qreal textLeft = rect.left() + kHorizontalPadding + kTimeColumn;
    const qreal textWidth = std::max<qreal>(1, rect.width() - kTimeColumn - 2 * kHorizontalPadding);
    qreal y = rect.top() + kVerticalPadding;
    if (highlighted || playing)
        painter.fillRect(rect, themeSoftTint().color());

    const QColor secondary = secondaryTextColor().color();
    if (segment.start) {
        painter.setFont(appFont(kSmallSize, FontWeight::regular));
        painter.setPen(secondary);
        const qreal baseline = y + QFontMetricsF(appFont(kTextSize, FontWeight::regular)).ascent();
        painter.drawText(QPointF(rect.left() + kHorizontalPadding, baseline), model::clockText(*segment.start));
    }
    if (speakerLabel && !speakerLabel->isEmpty()) {
        const QFont font = appFont(kSmallSize, FontWeight::semibold);
        painter.setFont(font);
        painter.setPen(secondary);
        painter.drawText(QPointF(textLeft, y + QFontMetricsF(font).ascent()), *speakerLabel);
        y += QFontMetricsF(font).height() + kGap;
    }
    HighlightedText text(segment.text, anchor());
    text.setSearch(query, activeAnchor);
    const QFont textFont = appFont(kTextSize, FontWeight::regular);
    text.paint(painter, QPointF(textLeft, y), textWidth, textFont, primaryTextColor().color(), kLineSpacing);
    y += text.heightForWidth(textWidth, textFont, kLineSpacing);
    if (!showTranslation)
        return;
    if (translation && !translation->text.isEmpty()) {
        HighlightedText translated(translation->text, anchor());
        translated.setSearch(query, activeAnchor);
        translated.paint(painter, QPointF(textLeft, y + kGap), textWidth,
                         appFont(kTranslationSize, FontWeight::regular), secondary, kLineSpacing);
    } else if (translationQueued) {
        const QFont font = appFont(kSmallSize, FontWeight::regular);
        painter.setFont(font);
        QColor tertiary = secondary;
        tertiary.setAlphaF(tertiary.alphaF() * 0.7f);
        painter.setPen(tertiary);
        painter.drawText(QPointF(textLeft, y + kGap + QFontMetricsF(font).ascent()), pendingText());
    }
}

} // namespace pelko
