/*
 * Builds the page shown during a recording: a header with meter, time and two buttons, the
 * transcript under it and a dimmed chat column beside it. The caller sets the page's fields and
 * then calls nodes(), which asks shownLines() for the sentences to draw and stamp() for their
 * times, and places each item where the last one ended. The time is cut into one node per
 * character, so a change replaces the characters that differ and leaves the rest standing.
 */
#include "ui/onboarding/tutorial_recording_page.h"

#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/tutorial_demo.h"
#include "ui/onboarding/tutorial_primitives.h"
#include "ui/onboarding/tutorial_shell.h"

#include <QFontMetricsF>
#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace pelko {

namespace tutorial_recording_page_detail {

constexpr qreal kPadding = 18;
// A still picture of a level meter. The bars are centred in the header, which is at least 32 high,
// so the tallest at 16 fits.
constexpr std::array<qreal, 7> kMeterHeights = {8, 12, 15, 10, 16, 13, 9};
constexpr qreal kBarWidth = 2.5;

// The widest digit sets the cell for all of them, so a time keeps its width while its digits
// change.
qreal cellWidth(const TextStyle &style)
{
    const QFontMetricsF metrics(makeAppFont(false, style.size, style.weight));
    qreal widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(digit)));
    return widest;
}

// Anything but a digit, such as the colon, takes its own width.
qreal charWidth(QChar c, const TextStyle &style, qreal digitCell)
{
    return c.isDigit() ? digitCell : QFontMetricsF(makeAppFont(false, style.size, style.weight)).horizontalAdvance(c);
}

} // namespace tutorial_recording_page_detail

// Adds up the same widths tutorialRollingTime() steps by, so the space reserved fits what is
// drawn. Cells of 8.3 and a colon of 3.9 give 4 * 8.3 + 3.9 = 37.1, rounded up to 38. Empty text
// gives 0.
qreal tutorialRollingTimeWidth(const QString &text, const TextStyle &style)
{
    using namespace tutorial_recording_page_detail;
    const qreal cell = cellWidth(style);
    qreal width = 0;
    for (QChar c : text)
        width += charWidth(c, style, cell);
    return std::ceil(width);
}

// `origin` is the top left corner either way: `mirrored` reverses the order of the cells within
// the same span.
TutorialNodes tutorialRollingTime(const QString &id, const QPointF &origin, qreal height, const QString &text,
                                  const TextStyle &style, const AdaptiveColor &color, qreal z, bool mirrored)
{
    using namespace tutorial_recording_page_detail;
    TutorialNodes nodes;
    const qreal cell = cellWidth(style);
    const qreal total = tutorialRollingTimeWidth(text, style);
    qreal x = origin.x();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const qreal width = charWidth(c, style, cell);
        // Reverses the cells in advance, so that flipping the whole page puts them back in reading
        // order. With origin 100, cells of 8 and a colon of 4 the total is 36: the first digit
        // goes to 200 + 36 - 100 - 8 = 128 and the last, at x = 128, to 100.
        const qreal left = mirrored ? 2 * origin.x() + total - x - width : x;
        // The id joins position and character. From 00:04 to 00:12 positions 0 to 2 keep their
        // ids, while 3.0 gives way to 3.1 and 4.4 to 4.2.
        TutorialNode node = tutorialTextNode(u"%1.%2.%3"_s.arg(id).arg(i).arg(c),
                                             QRectF(left, origin.y(), width, height), QString(c), style, color, z);
        node.alignment = Qt::AlignCenter;
        node.leftToRight = true;
        node.insertion = TutorialNode::Transition::rise;
        node.removal = TutorialNode::Transition::opacity;
        nodes.append(node);
        x += width;
    }
    return nodes;
}

// Returns indexes into the demo's sentences, not places on the page. `lines` has no effect while
// `ending` is set; otherwise 0 or less gives an empty transcript and 3 still gives two lines.
QList<int> TutorialRecordingPage::shownLines() const
{
    if (ending)
        return {1, 2};
    QList<int> shown;
    for (int i = 0; i < std::min(lines, 2); ++i)
        shown.append(i);
    return shown;
}

// Goes with the indexes shownLines() returns, 1 and 2 when ending and 0 and 1 otherwise. A new
// index there needs a time here, or it falls to the last one of its branch.
QString TutorialRecordingPage::stamp(int index) const
{
    if (ending)
        return index == 1 ? u"49:58"_s : u"50:06"_s;
    return index == 0 ? u"00:03"_s : u"00:09"_s;
}

TutorialNodes TutorialRecordingPage::nodes() const
{
    using namespace tutorial_recording_page_detail;
    TutorialNodes nodes;
    const QRectF page(QPointF(0, 0), TutorialShell::pageRect().size());
    const AdaptiveColor brand = themeBrandColor();
    const AdaptiveColor panel = themePanelFill();
    // Main column, divider of 1 and chat column add up to the page's width.
    const qreal mainWidth = page.width() - 1 - kChatWidth;
    const qreal left = kPadding;
    const qreal inner = mainWidth - 2 * kPadding;
    const qreal top = kPadding;

    // Header: title, meter and time, translate, captions.
    const TextStyle titleStyle{20, FontWeight::semibold};
    const TextStyle timeStyle{14, FontWeight::regular};
    // At least 32, the size of the round buttons.
    const qreal headerHeight = std::max<qreal>(32, tutorialLineHeight(titleStyle));
    const qreal centreY = top + headerHeight / 2;
    // Seven bars with six gaps of 2 between them: 17.5 + 12 = 29.5.
    const qreal meterWidth = kMeterHeights.size() * kBarWidth + (kMeterHeights.size() - 1) * 2;
    const qreal timeWidth = tutorialRollingTimeWidth(time, timeStyle);
    // What the title cannot have: the meter, 8, the time, two buttons of 32 and three gaps of 12.
    // The title gets the rest at most, which keeps the captions button inside the column.
    const qreal fixedWidth = meterWidth + 8 + timeWidth + 32 + 32 + 3 * 12;
    const QString title = bilingualText(u"经济学 101"_s, u"Economics 101"_s);
    const qreal titleWidth = std::min(tutorialTextWidth(title, titleStyle), inner - fixedWidth);
    TutorialNode titleNode = tutorialTextNode(u"recording.title"_s,
                                              QRectF(left, centreY - tutorialLineHeight(titleStyle) / 2, titleWidth,
                                                     tutorialLineHeight(titleStyle)),
                                              title, titleStyle, primaryTextColor(), 2);
    titleNode.minimumScale = 0.7;
    nodes.append(titleNode);
    qreal x = left + titleWidth + 12;
    for (size_t i = 0; i < kMeterHeights.size(); ++i) {
        const qreal h = kMeterHeights[i];
        nodes.append(tutorialFillNode(u"recording.meter.%1"_s.arg(i), QRectF(x, centreY - h / 2, kBarWidth, h),
                                      kBarWidth / 2, dangerColor(), 2));
        x += kBarWidth + 2;
    }
    // The loop has already added a gap of 2 after the last bar, so 6 more makes the 8 counted in
    // fixedWidth.
    x += 8 - 2;
    const qreal timeHeight = tutorialLineHeight(timeStyle);
    nodes.append(tutorialRollingTime(u"recording.time"_s, QPointF(x, centreY - timeHeight / 2), timeHeight, time,
                                     timeStyle, primaryTextColor(), 2, AppLanguage::current().isRightToLeft()));
    x += timeWidth + 12;
    TutorialNode translate = tutorialFillNode(u"recording.translate"_s, QRectF(x, centreY - 16, 32, 32), 16, panel, 1);
    translate.shape = TutorialNode::Shape::ellipse;
    nodes.append(translate);
    nodes.append(tutorialSymbolNode(u"recording.translate.symbol"_s, QRectF(x + 9, centreY - 7, 14, 14),
                                    u"character.bubble.fill"_s, brand, 2));
    x += 32 + 12;
    TutorialNode captions = tutorialFillNode(u"recording.captions"_s, QRectF(x, centreY - 16, 32, 32), 16, panel, 1);
    captions.shape = TutorialNode::Shape::ellipse;
    // Marked before the append, since the list keeps a copy.
    if (captionsTarget)
        tutorialMarkTarget(nodes, captions);
    nodes.append(captions);
    nodes.append(tutorialSymbolNode(u"recording.captions.symbol"_s, QRectF(x + 9, centreY - 7, 14, 14),
                                    u"captions.bubble"_s, secondaryTextColor(), 2));
    const qreal headerBottom = top + headerHeight + 6;
    nodes.append(tutorialFillNode(u"recording.header.rule"_s, QRectF(left, headerBottom - 1, inner, 1), 0,
                                  hairlineColor(), 2));

    // The transcript, keyed by sentence, so a line that stays keeps its place and only a new one comes in.
    const QList<QString> &spoken = TutorialDemo::spokenLines();
    const QList<QString> translated = TutorialDemo::translatedLines();
    const TextStyle stampStyle{11.5, FontWeight::regular};
    const TextStyle spokenStyle{17, FontWeight::regular};
    const TextStyle translatedStyle{15, FontWeight::regular};
    qreal y = headerBottom + 12;
    for (int index : shownLines()) {
        // Built from the sentence's index, so the line's ids do not depend on where it stands.
        const QString id = u"recording.line.%1"_s.arg(index);
        TutorialNodes line;
        const qreal stampHeight = tutorialLineHeight(stampStyle);
        TutorialNode stampNode = tutorialTextNode(id + u".stamp"_s, QRectF(left, y, inner, stampHeight), stamp(index),
                                                  stampStyle, primaryTextColor().withOpacity(0.3), 1);
        stampNode.tabularDigits = true;
        line.append(stampNode);
        y += stampHeight + 5;
        const QString sentence = spoken.at(index);
        const qreal sentenceHeight = tutorialWrappedHeight(sentence, spokenStyle, inner);
        // Held to the text's own width so that a short sentence, kept left to right, still reaches
        // the right edge on a mirrored page.
        TutorialNode sentenceNode = tutorialTextNode(
            id + u".spoken"_s,
            QRectF(left, y, std::min(inner, tutorialTextWidth(sentence, spokenStyle)), sentenceHeight), sentence,
            spokenStyle, primaryTextColor(), 1);
        sentenceNode.alignment = Qt::AlignLeft | Qt::AlignTop;
        sentenceNode.leftToRight = true;
        line.append(sentenceNode);
        y += sentenceHeight + 5;
        // An absent translation comes back as an empty string here, whereas at() above requires
        // the sentence to exist.
        const QString translation = translated.value(index);
        const qreal translationHeight = tutorialWrappedHeight(translation, translatedStyle, inner);
        TutorialNode translationNode = tutorialTextNode(id + u".translation"_s,
                                                        QRectF(left, y, inner, translationHeight), translation,
                                                        translatedStyle, secondaryTextColor(), 1);
        translationNode.alignment = Qt::AlignLeading | Qt::AlignTop;
        line.append(translationNode);
        y += translationHeight + 16;
        // Stamp, sentence and translation share one transition and so arrive together.
        for (TutorialNode &node : line)
            node.insertion = node.removal = TutorialNode::Transition::rise;
        nodes.append(line);
    }

    nodes.append(tutorialFillNode(u"recording.divider"_s, QRectF(mainWidth, 0, 1, page.height()), 0, hairlineColor(),
                                  2));

    // The AI chat column, dimmed: nothing in it is in use.
    const qreal chatLeft = mainWidth + 1 + 14;
    // An inset of 14 on both sides of the column.
    const qreal chatWidth = kChatWidth - 28;
    const TextStyle chatStyle{13, FontWeight::semibold};
    const qreal chatLine = tutorialLineHeight(chatStyle);
    TutorialNodes chat;
    chat.append(tutorialSymbolNode(u"recording.chat.symbol"_s, QRectF(chatLeft, 14 + (chatLine - 13) / 2, 13, 13),
                                   u"sparkles"_s, primaryTextColor(), 2));
    // 19 is the symbol's 13 and a gap of 6.
    chat.append(tutorialTextNode(u"recording.chat.title"_s, QRectF(chatLeft + 19, 14, chatWidth - 19, chatLine),
                                 appLocalized(u"AI Chat"_s), chatStyle, primaryTextColor(), 2));
    // Measured from the bottom of the page, so the field stays there whatever the page's height.
    const QRectF field(chatLeft, page.height() - 14 - 34, chatWidth, 34);
    chat.append(tutorialFillNode(u"recording.chat.field"_s, field, 17, panel, 1));
    chat.append(tutorialTextNode(u"recording.chat.placeholder"_s, field.adjusted(12, 0, -12, 0),
                                 appLocalized(u"问这条录音…"_s), TextStyle{12, FontWeight::regular},
                                 secondaryTextColor(), 2));
    // The column is collected in a list of its own so that the dimming stops at its nodes.
    for (TutorialNode &node : chat)
        node.opacity = 0.55;
    nodes.append(chat);
    return nodes;
}

} // namespace pelko
