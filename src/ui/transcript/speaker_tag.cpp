/*
 * Turns a raw speaker value into a label, a colour and a painted tag. speakerNumber() is the base
 * of it: label() and colorIndex() both ask it first, and fall back to the raw text for names. The
 * static size and paint functions hold the layout, and the widget calls them with its own value,
 * so a painted list row and a widget look the same.
 */
#include "ui/transcript/speaker_tag.h"

#include "core/bilingual_text.h"
#include "core/space_trim.h"
#include "ui/kit/app_font.h"
#include "ui/kit/dynamic_color.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <limits>

using namespace Qt::StringLiterals;

namespace pelko {
namespace speaker_tag_detail {

constexpr qreal kSpacing = 5;

// A decimal integer with an optional sign and ASCII digits only, within 64 bits.
std::optional<qint64> strictInteger(const QString &text)
{
    QStringView digits = text;
    bool negative = false;
    if (!digits.isEmpty() && (digits.front() == u'+' || digits.front() == u'-')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    if (digits.isEmpty())
        return std::nullopt;
    // Accumulated as a negative number, so that the most negative value fits.
    qint64 value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // Checks before multiplying, since signed overflow is undefined. With value at
        // -922337203685477580, a digit 8 passes and gives exactly the minimum, while a digit 9 is
        // refused.
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart: 9223372036854775808 is refused, but the same
        // digits with a minus sign are accepted.
        if (value == std::numeric_limits<qint64>::min())
            return std::nullopt;
        value = -value;
    }
    return value;
}

} // namespace speaker_tag_detail

std::optional<qint64> speakerNumber(const QString &raw)
{
    static const std::array<QString, 5> prefixes{u"speaker "_s, u"说话人 "_s, u"说话人"_s, u"发言人 "_s, u"发言人"_s};
    const QString lowered = raw.toLower();
    // The first prefix that fits decides. "SPEAKER 2" gives 2, while "Speaker Anna" gives nothing
    // and stays a name. Without a prefix the whole value must be a number, with no spaces around
    // it.
    for (const QString &prefix : prefixes) {
        if (lowered.startsWith(prefix))
            return speaker_tag_detail::strictInteger(trimmedOfSpaces(lowered.mid(prefix.size())));
    }
    return speaker_tag_detail::strictInteger(raw);
}

const std::array<ColorPair, SpeakerTag::kPaletteSize> &SpeakerTag::speakerPalette()
{
    // The order is part of the result, as colorIndex() returns a position in this list; moving an
    // entry recolours speakers.
    static const std::array<ColorPair, kPaletteSize> palette{{
        {0x2F86F6, 0x5C9CEC},
        {0xE8590C, 0xFF8A4C},
        {0x2F9E44, 0x51CF66},
        {0x7048E8, 0x9775FA},
        {0xD6336C, 0xF06595},
        {0x0C8599, 0x3BC9DB},
    }};
    return palette;
}

QString SpeakerTag::label(const QString &raw)
{
    const std::optional<qint64> number = speakerNumber(raw);
    if (!number)
        return raw;
    // Built from the number, not the raw text, so "02" and "speaker 2" get the same label.
    const QString text = QString::number(*number);
    return bilingualText(u"说话人 "_s + text, LocalizedText(u"Speaker %@"_s, {text}));
}

int SpeakerTag::colorIndex(const QString &raw)
{
    // Speaker 1 gets index 0, speaker 6 gets 5 and speaker 7 starts again at 0. Zero and negative
    // numbers share index 0, which keeps the remainder from going negative.
    if (const std::optional<qint64> number = speakerNumber(raw))
        return *number <= 1 ? 0 : int((*number - 1) % kPaletteSize);
    // A plain sum of code points gives the same colour on every run, unlike a seeded hash. "Al" is
    // 65 + 108 = 173, which leaves index 5.
    quint64 sum = 0;
    for (char32_t scalar : raw.toUcs4())
        sum += scalar; // wraps, as the colour of a name must never fail
    const auto signedSum = qint64(sum);
    // Negated as an unsigned value, which is defined for every sum.
    const quint64 magnitude = signedSum < 0 ? quint64(0) - sum : sum;
    return int(magnitude % kPaletteSize);
}

SpeakerTag::SpeakerTag(const QString &raw, qreal size, QWidget *parent) : QWidget(parent), m_raw(raw), m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label(raw));
}

void SpeakerTag::setRaw(const QString &raw)
{
    if (m_raw == raw)
        return;
    m_raw = raw;
    setAccessibleName(label(raw));
    // The size policy is fixed, so a longer label gets its room only when the layout asks for the
    // size hint again.
    updateGeometry();
    update();
}

QSizeF SpeakerTag::tagSize(const QString &raw, qreal size)
{
    const QFontMetricsF metrics(appFont(size, FontWeight::semibold));
    return QSizeF(size * 0.55 + speaker_tag_detail::kSpacing + metrics.horizontalAdvance(label(raw)),
                  std::max(metrics.height(), size * 0.55));
}

void SpeakerTag::paintTag(QPainter &painter, const QRectF &rect, const QString &raw, qreal size)
{
    // Callers pass in a painter of their own, so its pen, brush and font are put back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = dynamicColor(speakerPalette().at(size_t(colorIndex(raw)))).color();
    const qreal dot = size * 0.55;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(rect.left(), rect.top() + (rect.height() - dot) / 2, dot, dot));
    painter.setFont(appFont(size, FontWeight::semibold));
    painter.setPen(color);
    const qreal textLeft = rect.left() + dot + speaker_tag_detail::kSpacing;
    painter.drawText(QRectF(textLeft, rect.top(), rect.right() - textLeft, rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, label(raw));
    painter.restore();
}

QSize SpeakerTag::sizeHint() const
{
    const QSizeF size = tagSize(m_raw, m_size);
    // Rounded up, since a fraction cut off would leave the label less room than it measured.
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void SpeakerTag::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintTag(painter, QRectF(rect()), m_raw, m_size);
}

void SpeakerTag::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

} // namespace pelko
