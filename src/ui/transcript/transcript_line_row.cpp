/*
 * Lays out, measures and paints one transcript line without a widget: time on the left, then
 * speaker tag, text and translation stacked beside it. height() and paint() walk the same blocks
 * with the same constants, and textRect() repeats the part down to the text for hit testing, so a
 * change to one must be made in the others. estimatedHeight() follows the same order with
 * character counts in place of real line breaking. translationBlock() decides for all of them what
 * stands below the text.
 */
#include "ui/transcript/transcript_line_row.h"

#include "core/bilingual_text.h"
#include "ui/kit/painted_text.h"
#include "ui/kit/app_font.h"
#include "ui/kit/theme_colors.h"
#include "ui/transcript/highlighted_text.h"
#include "ui/transcript/page_search_match.h"
#include "ui/transcript/speaker_tag.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace Qt::StringLiterals;

namespace pelko {

namespace transcript_line_row_detail {

// Measuring, estimating and painting all read these values, so sizes and gaps are changed here and
// not in one of the functions.
constexpr qreal kTimeSize = 13;
constexpr qreal kTextSize = 16;
constexpr qreal kTextSpacing = 4;
constexpr qreal kTranslationSize = 15;
constexpr qreal kTranslationSpacing = 2;
constexpr qreal kPendingSize = 12;
constexpr qreal kSpeakerSize = 12;
constexpr qreal kSpeakerTop = 4;
constexpr qreal kItemGap = 4;
constexpr qreal kGlyphSize = 8;
constexpr qreal kGlyphGap = 3;

QString pendingText()
{
    return appLocalized(u"翻译中…"_s);
}

QFont textFont()
{
    return appFont(kTextSize, FontWeight::regular);
}

QFont translationFont()
{
    return appFont(kTranslationSize, FontWeight::regular);
}

// The advance of `text` as a run of narrow and wide characters, and the lines it takes at `width`.
int estimatedLines(TranscriptLineRow::TextCounts counts, qreal width, qreal narrow, qreal wide)
{
    // For 100 narrow characters of 8 at a width of 300, 800 becomes 832 with the allowance, and
    // 2.77 rounds up to 3 lines. Empty text still counts as one line.
    const qreal advance = narrow * qreal(counts.narrow) + wide * qreal(counts.wide);
    // Breaking at word boundaries leaves part of each line empty.
    return std::max(1, int(std::ceil(advance * 1.04 / std::max<qreal>(1, width))));
}

qreal estimatedTextHeight(int lines, qreal lineHeight, qreal spacing)
{
    // Spacing lies between lines and not after the last: 3 lines of 20 with spacing 4 take 3 * 24
    // - 4 = 68.
    return lines * (lineHeight + spacing) - spacing;
}

void copyText(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

} // namespace transcript_line_row_detail

// Counts UTF-16 units, not characters: those from 0x1100 up are wide. A character outside the
// basic plane is two surrogates and so counts as two wide ones. The vector part and the plain loop
// must keep the same limit, or the result would depend on where in the text a character stands.
TranscriptLineRow::TextCounts TranscriptLineRow::TextCounts::of(const QString &text)
{
    // Eight characters at a time where the processor has SSE2 (every x86-64 one does): a saturating subtraction
    // leaves non-zero exactly the wide ones.
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype size = text.size();
    qsizetype wideCount = 0;
    qsizetype i = 0;
#if defined(__SSE2__)
    // Subtracting this turns 0x10FF and everything below into 0, and 0x1100 into 1.
    const __m128i belowWide = _mm_set1_epi16(short(0x10FF));
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi16(1);
    qsizetype narrowCount = 0;
    while (i + 8 <= size) {
        // Eight 16-bit tallies of narrow characters, summed before any of them can overflow.
        __m128i tally = zero;
        // The first bound stops while a full load of eight still fits in the text. The second
        // allows at most 0x7FFF rounds, because the tallies are read as signed 16-bit numbers
        // below and one more could turn negative.
        const qsizetype end = std::min(size - 7, i + 8 * 0x7FFF);
        for (; i < end; i += 8) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
            // The comparison yields -1 for each narrow unit, so subtracting it adds one to that
            // unit's tally.
            tally = _mm_sub_epi16(tally, _mm_cmpeq_epi16(_mm_subs_epu16(chunk, belowWide), zero));
        }
        // Multiplying by one and adding neighbours widens the eight 16-bit tallies to four 32-bit
        // sums, which have room for two full tallies each.
        const __m128i pairs = _mm_madd_epi16(tally, ones);
        alignas(16) qint32 sums[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(sums), pairs);
        narrowCount += qsizetype(sums[0]) + sums[1] + sums[2] + sums[3];
    }
    // Here i is the number of units the vector loop has handled, so those not narrow are wide.
    wideCount = i - narrowCount;
#endif
    // Takes the last units, at most seven after the vector loop, or the whole text where SSE2 is
    // not available.
    for (; i < size; ++i)
        wideCount += units[i] >= 0x1100 ? 1 : 0;
    return {size - wideCount, wideCount};
}

QString TranscriptLineRow::timeLabel(const TranscriptSegment &segment)
{
    // A start time wins over a page, and a line with neither is named by its id.
    if (segment.start) {
        // Fractions are dropped, and negative or non-finite times read as zero: 3725.9 gives
        // 01:02:05. The hours are not wrapped, so from 100 hours on the label grows by a digit.
        const qint64 total = std::isfinite(*segment.start) ? std::max<qint64>(0, qint64(*segment.start)) : 0;
        return QString::asprintf("%02lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    }
    if (segment.page)
        return u"p."_s + QString::number(*segment.page);
    return u"#"_s + QString::number(segment.id);
}

QString TranscriptLineRow::accessibleText() const
{
    QStringList parts;
    if (speakerLabel)
        parts.append(SpeakerTag::label(*speakerLabel));
    parts.append(timeLabel(segment));
    parts.append(segment.text);
    // Goes by the block that is drawn, so a hidden or unfinished translation is not read out.
    if (translationBlock() == TranslationBlock::text)
        parts.append(translation->text);
    // Empty texts are dropped before joining, as they would leave blank lines.
    parts.removeAll(QString());
    return parts.join(u'\n');
}

QString TranscriptLineRow::anchor() const
{
    return transcriptLineAnchor(segment.id);
}

TranscriptLineRow::TranslationBlock TranscriptLineRow::translationBlock() const
{
    return translationBlock(showTranslation, translationSkipped, translation ? &*translation : nullptr,
                            translationQueued);
}

TranscriptLineRow::TranslationBlock TranscriptLineRow::translationBlock(bool showTranslation, bool translationSkipped,
                                                                        const TranslationSegment *translation,
                                                                        bool translationQueued)
{
    // The order of the tests matters. Hidden or skipped translations show nothing whatever their
    // state, and a line with no translation record yet shows as pending even when it is not
    // queued.
    if (!showTranslation || translationSkipped)
        return TranslationBlock::none;
    if (!translation)
        return TranslationBlock::pending;
    if (translation->state == TranslationSegment::State::done)
        return TranslationBlock::text;
    // A failed attempt never shows its (empty) text; only a new attempt on its way shows.
    return translationQueued ? TranslationBlock::pending : TranslationBlock::none;
}

QList<TranscriptLineRow::MenuItem> TranscriptLineRow::contextMenuItems() const
{
    using transcript_line_row_detail::copyText;
    QList<MenuItem> items;
    // The action holds its own copy of the text, so it does not depend on this row when it is run.
    items.append({appLocalized(u"复制这一段"_s), [text = segment.text] { copyText(text); }});
    // Offered for any finished translation, even while translations are hidden; the retry below
    // needs them shown.
    if (translation && translation->state == TranslationSegment::State::done)
        items.append({appLocalized(u"复制译文"_s), [text = translation->text] { copyText(text); }});
    if (onRetryTranslation && showTranslation)
        items.append({appLocalized(u"重新翻译这一段"_s), onRetryTranslation});
    return items;
}

QRectF TranscriptLineRow::playArea(const QRectF &rect) const
{
    // An empty rectangle marks a row that cannot be played.
    if (!onPlay)
        return {};
    const qreal labelHeight = QFontMetricsF(appFont(transcript_line_row_detail::kTimeSize, FontWeight::regular)).height();
    // The slop is taken off the top and added twice to the height, which widens the target equally
    // above and below the label.
    return QRectF(rect.left() + kHorizontalPadding, rect.top() + kVerticalPadding - kPlaySlop, kTimeColumn,
                  labelHeight + 2 * kPlaySlop);
}

QString TranscriptLineRow::playAccessibleLabel() const
{
    return bilingualText(u"从 %@ 开始播放"_s, u"Play from %@"_s)
        .replace(u"%@"_s, segment.start ? timeLabel(segment) : QString());
}

QRectF TranscriptLineRow::textRect(const QRectF &rect) const
{
    using namespace transcript_line_row_detail;
    const qreal left = rect.left() + kHorizontalPadding + kTimeColumn + kColumnGap;
    const qreal width = std::max<qreal>(1, rect.right() - kHorizontalPadding - left);
    qreal top = rect.top() + kVerticalPadding;
    // The same speaker block that height() adds and paint() steps over; without it, hits on
    // labelled rows would land on the wrong line of text.
    if (speakerLabel)
        top += kSpeakerTop + SpeakerTag::tagSize(*speakerLabel, kSpeakerSize).height() + kItemGap;
    return QRectF(left, top, width, HighlightedText(segment.text).heightForWidth(width, textFont(), kTextSpacing));
}

qsizetype TranscriptLineRow::textOffsetAt(const QRectF &rect, const QPointF &point) const
{
    using namespace transcript_line_row_detail;
    const QRectF text = textRect(rect);
    // A point below the text, for instance on the translation, maps to the end of the original
    // text, as offsets refer to that text alone.
    if (point.y() >= text.bottom())
        return segment.text.size();
    return HighlightedText(segment.text).offsetAt(point - text.topLeft(), text.width(), textFont(), kTextSpacing);
}

qreal TranscriptLineRow::height(qreal width) const
{
    using namespace transcript_line_row_detail;
    // Equals the width textRect() and paint() get for a rectangle this wide, which keeps the line
    // breaks the same in all three. The floor of 1 covers rows narrower than their margins.
    const qreal textWidth = std::max<qreal>(1, width - 2 * kHorizontalPadding - kTimeColumn - kColumnGap);
    qreal h = 2 * kVerticalPadding;
    if (speakerLabel)
        h += kSpeakerTop + SpeakerTag::tagSize(*speakerLabel, kSpeakerSize).height() + kItemGap;
    h += HighlightedText(segment.text).heightForWidth(textWidth, textFont(), kTextSpacing);
    switch (translationBlock()) {
    case TranslationBlock::text:
        // translationBlock() gives text only when a translation is present, so the access needs no
        // check here.
        h += kItemGap + HighlightedText(translation->text).heightForWidth(textWidth, translationFont(),
                                                                           kTranslationSpacing);
        break;
    case TranslationBlock::pending:
        h += kItemGap + QFontMetricsF(appFont(kPendingSize, FontWeight::regular)).height();
        break;
    case TranslationBlock::none:
        break;
    }
    return std::ceil(h);
}

// All font measuring for estimates happens here once, so estimating a row takes only counting and
// arithmetic and one object can serve a whole list. Its figures hold for the fonts as they were
// when it was built.
TranscriptLineRow::Estimator::Estimator()
{
    using namespace transcript_line_row_detail;
    // A sentence of the kind a lecture holds stands for the narrow characters, one ideograph for the wide ones.
    const QString sample = u"the enzyme binds its substrate, and the Study measured how quickly it ran at 37 C."_s;
    const QFontMetricsF text(textFont());
    textLine = text.height();
    // An average over a whole sentence, spaces included, as single letters differ too much in
    // width.
    textNarrow = text.horizontalAdvance(sample) / qreal(sample.size());
    textWide = text.horizontalAdvance(u"\u4E2D"_s);
    const QFontMetricsF translated(translationFont());
    translationLine = translated.height();
    translationNarrow = translated.horizontalAdvance(sample) / qreal(sample.size());
    translationWide = translated.horizontalAdvance(u"\u4E2D"_s);
    // Any name would do here: only the tag's height is used, and that comes from the font and not
    // from the label.
    speakerBlock = kSpeakerTop + SpeakerTag::tagSize(u"Speaker 1"_s, kSpeakerSize).height() + kItemGap;
    pendingBlock = kItemGap + QFontMetricsF(appFont(kPendingSize, FontWeight::regular)).height();
}

qreal TranscriptLineRow::estimatedHeight(qreal width, const Estimator &estimator) const
{
    const TranslationBlock block = translationBlock();
    // The overload below takes counts instead of texts, so a caller that keeps the counts can
    // estimate at a new width without reading the texts again.
    return estimatedHeight(TextCounts::of(segment.text), block,
                           block == TranslationBlock::text ? TextCounts::of(translation->text) : TextCounts{},
                           speakerLabel.has_value(), width, estimator);
}

qreal TranscriptLineRow::estimatedHeight(TextCounts text, TranslationBlock block, TextCounts translation,
                                         bool speakerLabel, qreal width, const Estimator &estimator)
{
    using namespace transcript_line_row_detail;
    // From here on this mirrors height() block by block, and a block added to one belongs in the
    // other too.
    const qreal textWidth = std::max<qreal>(1, width - 2 * kHorizontalPadding - kTimeColumn - kColumnGap);
    qreal h = 2 * kVerticalPadding;
    if (speakerLabel)
        h += estimator.speakerBlock;
    h += estimatedTextHeight(estimatedLines(text, textWidth, estimator.textNarrow, estimator.textWide),
                             estimator.textLine, kTextSpacing);
    switch (block) {
    case TranslationBlock::text:
        h += kItemGap
             + estimatedTextHeight(estimatedLines(translation, textWidth, estimator.translationNarrow,
                                                  estimator.translationWide),
                                   estimator.translationLine, kTranslationSpacing);
        break;
    case TranslationBlock::pending:
        h += estimator.pendingBlock;
        break;
    case TranslationBlock::none:
        break;
    }
    return std::ceil(h);
}

void TranscriptLineRow::paint(QPainter &painter, const QRectF &rect) const
{
    using namespace transcript_line_row_detail;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor brand = themeBrandColor().color();
    // A line that is both highlighted and playing gets the tint once, not two layers of it.
    if (highlighted || playing) {
        QColor tint = brand;
        tint.setAlphaF(0.10f);
        QPainterPath background;
        background.addRoundedRect(rect, 6, 6);
        painter.fillPath(background, tint);
    }

    const QColor secondary = secondaryTextColor().color();
    const qreal textLeft = rect.left() + kHorizontalPadding + kTimeColumn + kColumnGap;
    const qreal textWidth = std::max<qreal>(1, rect.right() - kHorizontalPadding - textLeft);
    qreal y = rect.top() + kVerticalPadding;

    // The time sits on the first baseline of the column beside it.
    const QFont timeFont = appFont(kTimeSize, FontWeight::regular);
    qreal firstBaseline = y + QFontMetricsF(textFont()).ascent();
    // With a speaker tag the time lines up with the tag instead of the text: half an ascent below
    // the tag's middle centres its digits there.
    if (speakerLabel)
        firstBaseline = y + kSpeakerTop + SpeakerTag::tagSize(*speakerLabel, kSpeakerSize).height() / 2
                        + QFontMetricsF(appFont(kSpeakerSize, FontWeight::semibold)).ascent() / 2;
    const QString time = timeLabel(segment);
    const QColor timeColor = onPlay && playing ? brand : secondary;
    painter.setFont(timeFont);
    painter.setPen(timeColor);
    const QPointF timeOrigin(rect.left() + kHorizontalPadding, firstBaseline);
    painter.drawText(timeOrigin, time);
    // The time has its column; one wider than it runs into the text beside it.
    PaintedText::noteLine(painter, QRectF(timeOrigin.x(), firstBaseline - QFontMetricsF(timeFont).ascent(), kTimeColumn,
                                          QFontMetricsF(timeFont).height()),
                          timeFont, time, time);
    if (onPlay && playing) {
        // The play mark keeps its place when hidden, so only the playing row draws it.
        const QFontMetricsF metrics(timeFont);
        const qreal left = timeOrigin.x() + metrics.horizontalAdvance(time) + kGlyphGap;
        // The middle of the font's box: with the baseline at 100, ascent 12 and descent 4 the box
        // runs from 88 to 104 and this gives 96.
        const qreal middle = firstBaseline - metrics.ascent() / 2 + metrics.descent() / 2;
        QPainterPath glyph;
        glyph.moveTo(left, middle - kGlyphSize / 2);
        glyph.lineTo(left + kGlyphSize * 0.85, middle);
        glyph.lineTo(left, middle + kGlyphSize / 2);
        glyph.closeSubpath();
        painter.fillPath(glyph, brand);
    }

    if (speakerLabel) {
        const QSizeF tag = SpeakerTag::tagSize(*speakerLabel, kSpeakerSize);
        y += kSpeakerTop;
        SpeakerTag::paintTag(painter, QRectF(QPointF(textLeft, y), tag), *speakerLabel, kSpeakerSize);
        y += tag.height() + kItemGap;
    }

    HighlightedText text(segment.text, anchor());
    text.setSearch(query, activeAnchor);
    // Set on the original text only, in line with textOffsetAt(), which yields offsets into that
    // text; the translation below gets search marks but no selection.
    text.setSelection(textSelection);
    // paint() returns the height it used, which places the translation without measuring the text
    // a second time.
    const qreal textHeight =
        text.paint(painter, QPointF(textLeft, y), textWidth, textFont(), primaryTextColor().color(), kTextSpacing);
    // The row was made as tall as its lines: lines past its bottom are drawn over the next row.
    PaintedText::noteWrapped(painter, QRectF(textLeft, y, textWidth, rect.bottom() - y), textFont(), segment.text,
                             segment.text, textHeight);
    y += textHeight;

    switch (translationBlock()) {
    case TranslationBlock::text: {
        HighlightedText translated(translation->text, anchor());
        translated.setSearch(query, activeAnchor);
        const qreal translationHeight = translated.paint(painter, QPointF(textLeft, y + kItemGap), textWidth,
                                                         translationFont(), secondary, kTranslationSpacing);
        PaintedText::noteWrapped(painter, QRectF(textLeft, y + kItemGap, textWidth, rect.bottom() - y - kItemGap),
                                 translationFont(), translation->text, translation->text, translationHeight);
        break;
    }
    case TranslationBlock::pending: {
        const QFont font = appFont(kPendingSize, FontWeight::regular);
        QColor tertiary = secondary;
        // Scales the alpha the secondary colour already has, so the waiting text stays fainter
        // than a translation.
        tertiary.setAlphaF(tertiary.alphaF() * 0.6f);
        painter.setFont(font);
        painter.setPen(tertiary);
        // Drawing at a point takes the baseline, so the ascent is added to put the top of the text
        // below the gap.
        painter.drawText(QPointF(textLeft, y + kItemGap + QFontMetricsF(font).ascent()), pendingText());
        PaintedText::noteLine(painter, QRectF(textLeft, y + kItemGap, textWidth, QFontMetricsF(font).height()), font,
                              pendingText(), pendingText());
        break;
    }
    case TranslationBlock::none:
        break;
    }
    painter.restore();
}

} // namespace pelko
