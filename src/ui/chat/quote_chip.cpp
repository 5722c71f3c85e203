/*
 * Shows the quoted passage as a card with an accent bar, a few lines of text and a remove button.
 * ClampedText does the line breaking for height, line count and painting alike, so the three agree
 * at any given width. The chip's height follows from its width: heightForWidth subtracts the fixed
 * parts of the row, asks the text for its height and adds the insets. Removal is left to the
 * callback; the chip doesn't hide itself.
 */
#include "ui/chat/quote_chip.h"

#include "core/bilingual_text.h"
#include "ui/editor/toolbar_chip.h"
#include "ui/kit/app_font.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/painted_text.h"
#include "ui/kit/plain_tool_tip.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace quote_chip_detail {

constexpr int kInsetLeading = 10;
constexpr int kInsetTrailing = 8;
constexpr int kInsetVertical = 9;
constexpr int kSpacing = 10;
constexpr int kBarWidth = 3;
constexpr int kButtonSize = 22;

QFont textFont()
{
    return appFont(13, FontWeight::regular);
}

// Lays `text` out at `width` on at most QuoteChip::kMaxLines lines; the last one shown is cut with an ellipsis
// when text is left over.
struct ClampedText {
    QStringList lines;
    qreal height = 0;
    // Whether the last line shown is cut, and how tall the whole text would be at the width.
    bool cut = false;
    qreal wholeHeight = 0;

    // Breaks the text line by line, stopping at the last permitted one. The work is done anew for
    // each object, as nothing is cached.
    ClampedText(const QString &text, qreal width)
    {
        const QFont font = textFont();
        const QFontMetricsF metrics(font);
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        qsizetype wholeLines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // QTextLayout needs the width of a line before it can tell where the next one starts.
            line.setLineWidth(width);
            ++wholeLines;
            if (lines.size() == QuoteChip::kMaxLines - 1) {
                // The last permitted line takes all the remaining text, not just its own part, so
                // elidedText can tell that something is left over. If the rest fits, it comes back
                // unchanged and cut stays false.
                const QString rest = text.mid(line.textStart());
                lines.append(metrics.elidedText(rest, Qt::ElideRight, width));
                cut = lines.last() != rest;
                break;
            }
            lines.append(text.mid(line.textStart(), line.textLength()));
        }
        // Goes on from the line after the break only to count the rest. Without this pass a cut
        // text's wholeHeight covers just the lines shown.
        if (cut && PaintedText::kept()) {
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                ++wholeLines;
            }
        }
        layout.endLayout();
        // An empty text yields no lines but still takes the height of one.
        height = std::max<qsizetype>(1, lines.size()) * metrics.lineSpacing();
        wholeHeight = std::max<qsizetype>(1, wholeLines) * metrics.lineSpacing();
    }
};

class QuoteText : public QWidget
{
public:
    explicit QuoteText(QString text) : m_text(std::move(text))
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    bool hasHeightForWidth() const override { return true; }
    // Rounded up, so the widget is never shorter than the fractional line heights add up to.
    int heightForWidth(int width) const override { return int(std::ceil(ClampedText(m_text, width).height)); }
    QSize sizeHint() const override { return {200, heightForWidth(200)}; }
    // Counts at the current width, so the answer is meaningful only once the widget has been laid
    // out.
    int lineCount() const { return int(ClampedText(m_text, width()).lines.size()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor color = primaryTextColor().color();
        color.setAlphaF(color.alphaF() * 0.85f);
        painter.setPen(color);
        painter.setFont(textFont());
        const QFontMetricsF metrics(textFont());
        // drawText with a point takes the baseline, so the first line starts one ascent below the
        // top.
        qreal y = metrics.ascent();
        const ClampedText clamped(m_text, width());
        for (const QString &line : clamped.lines) {
            painter.drawText(QPointF(0, y), line);
            y += metrics.lineSpacing();
        }
        // When the text is cut, the lines as painted are handed over beside the whole text;
        // otherwise both are the same string.
        PaintedText::noteWrapped(painter, QRectF(0, 0, width(), clamped.height), textFont(), m_text,
                                 clamped.cut ? clamped.lines.join(QString()) : m_text, clamped.wholeHeight);
    }

private:
    QString m_text;
};

class AccentBar : public QWidget
{
public:
    AccentBar() { setFixedWidth(kBarWidth); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        // A radius of half the width, 1.5, rounds the ends fully whatever height the row gives the
        // bar.
        capsule.addRoundedRect(QRectF(rect()), kBarWidth / 2.0, kBarWidth / 2.0);
        painter.fillPath(capsule, themeBrandColor().color());
    }
};

// The remove button's face: a bold "xmark" on a faint circle.
class RemoveFace : public QWidget
{
public:
    RemoveFace()
    {
        setFixedSize(kButtonSize, kButtonSize);
        // The face lies on top of the button, which would otherwise not get the clicks itself.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = primaryTextColor().color();
        fill.setAlphaF(0.06f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(rect()));
        // Comes to 3, so each stroke spans 6 points in both directions before its round caps.
        const qreal half = 10 / 2.0 * 0.6;
        // Taken from a QRectF: the centre of 22 is 11, while the integer QRect would give 10 and
        // shift the cross.
        const QPointF centre = QRectF(rect()).center();
        painter.setPen(QPen(secondaryTextColor().color(), 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
        painter.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
    }
};

} // namespace quote_chip_detail

QuoteChip::QuoteChip(const ChatQuoteState::Quote &quote, std::function<void()> onClear, QWidget *parent)
    : QWidget(parent), m_quote(quote)
{
    namespace d = quote_chip_detail;
    setObjectName(u"QuoteChip"_s);
    // The tooltip gets the whole passage with its line breaks; the card shows the flattened and
    // possibly shortened form.
    setToolTip(plainToolTip(quote.text));
    // As tall as its lines need at the width it is given: a fixed height would be the one its size hint has at
    // 320 points, one line short in a narrower panel.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new ToolbarCardGlass(false, this);
    outer->addWidget(card);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(d::kInsetLeading, d::kInsetVertical, d::kInsetTrailing, d::kInsetVertical);
    row->setSpacing(d::kSpacing);
    row->addWidget(new d::AccentBar);
    m_text = new d::QuoteText(shownText(quote.text));
    row->addWidget(m_text, 1, Qt::AlignTop);
    m_remove = new StyledButton(std::make_unique<PlainBounceStyle>());
    m_remove->setObjectName(u"removeQuote"_s);
    m_remove->setContent(new d::RemoveFace);
    m_remove->setFixedSize(d::kButtonSize, d::kButtonSize);
    const QString removeText = appLocalized(u"移除引用"_s);
    m_remove->setToolTip(removeText);
    m_remove->setAccessibleName(removeText);
    // The callback may be empty, in which case a click does nothing.
    connect(m_remove, &QAbstractButton::clicked, this, [onClear = std::move(onClear)] {
        if (onClear)
            onClear();
    });
    // Aligned to the top like the text, so the button stays beside the first line when the passage
    // takes several.
    row->addWidget(m_remove, 0, Qt::AlignTop);
}

QString QuoteChip::shownText(const QString &text)
{
    QString shown = text;
    // One space for each line break, so "a", break, "b" becomes "a b" and the passage wraps as a
    // single paragraph. The copy is needed because replace changes the string in place.
    return shown.replace(u'\n', u' ');
}

int QuoteChip::lineCount() const
{
    // The cast is valid because the constructor always puts a QuoteText into m_text.
    return static_cast<quote_chip_detail::QuoteText *>(m_text)->lineCount();
}

int QuoteChip::heightForWidth(int width) const
{
    namespace d = quote_chip_detail;
    // Mirrors the row built in the constructor: two insets, bar, button and the two gaps between
    // three items. At 320 this leaves 320 - 10 - 8 - 3 - 22 - 20 = 257 for the text. A new item in
    // the row has to be subtracted here too.
    const int textWidth = std::max(1, width - d::kInsetLeading - d::kInsetTrailing - d::kBarWidth - d::kButtonSize
                                          - 2 * d::kSpacing);
    // The button sets the minimum, so a short quote gives a chip of 22 + 18 = 40.
    return std::max(m_text->heightForWidth(textWidth), d::kButtonSize) + 2 * d::kInsetVertical;
}

QSize QuoteChip::sizeHint() const
{
    return {320, heightForWidth(320)};
}

} // namespace pelko
