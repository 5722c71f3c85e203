/*
 * Lays out the ask tutorial as a list of nodes worked out afresh from the step number, with no
 * state kept between calls. nodes() puts the lecture page into the shell for steps up to 5 and a
 * TutorialMacHome after that. lecturePage() moves a y coordinate down the page and places the
 * toolbar, the ask field and the chat panel through the helpers above it. The step alone decides
 * what is there: the toolbar at 1 to 3, the field at 2 and 3, the panel from 4, its answer at 5.
 */
#include "ui/onboarding/tutorial_ask_scene.h"

#include "core/bilingual_text.h"
#include "ui/kit/app_font.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/tutorial_mac_home.h"
#include "ui/onboarding/tutorial_primitives.h"
#include "ui/onboarding/tutorial_shell.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace tutorial_ask_scene_detail {

constexpr qreal kColumnPadding = 24;
// Used both by askToolbar() to draw the bar and by lecturePage() to move on below it, so the field
// starts clear of the bar.
constexpr qreal kToolbarHeight = 38;
// Above the lines, so the floating toolbar and field cover what lies under them.
constexpr qreal kFloatingZ = 5;

QString selectedLine()
{
    return bilingualText(u"需求的价格弹性，说的是价格变了，购买量会变多少。"_s,
                         u"Price elasticity of demand is how much buying changes when the price moves."_s);
}

QString question()
{
    return bilingualText(u"举个例子？"_s, u"Can you give an example?"_s);
}

// The size `text` takes wrapped across `width` with `lineSpacing` between its lines, whole points up.
QSizeF wrappedSize(const QString &text, const TextStyle &style, qreal width, qreal lineSpacing)
{
    const QFontMetricsF metrics(makeAppFont(false, style.size, style.weight));
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, width, 100000), Qt::TextWordWrap, text);
    // Only the width comes from the font metrics, whose rectangle knows nothing of lineSpacing;
    // the height is measured separately. Rounding up keeps a line from wrapping again in a frame a
    // fraction too narrow: 180.2 becomes 181, but never more than `width`.
    return QSizeF(std::min(width, std::ceil(bounds.width())), tutorialWrappedHeight(text, style, width, lineSpacing));
}

// `text` across `width` in at most `lines` lines, the last cut short with an ellipsis when it does not fit.
QString elidedLines(const QString &text, const TextStyle &style, qreal width, int lines)
{
    const QFont font = makeAppFont(false, style.size, style.weight);
    QTextLayout layout(text, font);
    layout.beginLayout();
    // Stays the whole text when the lines suffice. The same happens with `lines` below 1, as the
    // count starts at 1 and never meets it.
    QString result = text;
    for (int count = 1;; ++count) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // True on the last line allowed if text is left over. What is elided is everything from
        // the start of that line, not just the leftover. If 70 characters break at 40 and 65 with
        // two lines allowed, the first 40 stay and characters 40 to 70 are shortened to one line's
        // width.
        if (count == lines && line.textStart() + line.textLength() < text.size()) {
            const QString rest = text.mid(line.textStart());
            result = text.left(line.textStart()) + QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
    }
    layout.endLayout();
    return result;
}

TutorialNode wrappedText(const QString &id, const QPointF &at, qreal width, const QString &text,
                         const TextStyle &style, const AdaptiveColor &color, qreal z, qreal lineSpacing = 0)
{
    TutorialNode node = tutorialTextNode(id, QRectF(at, wrappedSize(text, style, width, lineSpacing)), text, style,
                                         color, z);
    node.alignment = Qt::AlignLeading | Qt::AlignTop;
    // The same spacing went into the measured frame above; with different values the text would
    // not fill its frame exactly or would run out of it.
    node.lineSpacing = lineSpacing;
    return node;
}

// The lecture's tabs, the first selected, with the line under the row; gives back the row's height.
qreal tabRow(TutorialNodes &nodes, qreal left, qreal top, qreal width)
{
    const std::array<QString, 4> titles = {appLocalized(u"总结"_s), appLocalized(u"转录"_s), appLocalized(u"术语"_s),
                                           bilingualText(u"复习"_s, u"Review"_s)};
    // Measured once in the semibold style and used for every tab, so the regular ones share the
    // same frame height and the row does not depend on which tab is selected.
    const qreal textHeight = tutorialLineHeight(TextStyle{13.5, FontWeight::semibold});
    const qreal height = textHeight + 8;
    const QRectF row(left, top, width, height);
    qreal x = left;
    for (size_t index = 0; index < titles.size(); ++index) {
        const bool selected = index == 0;
        const TextStyle style{13.5, selected ? FontWeight::semibold : FontWeight::regular};
        // At its ideal width: a tab never shrinks, wraps or is cut short, only clipped by the row.
        const qreal textWidth = tutorialTextWidth(titles.at(index), style);
        const QString id = u"tab.%1"_s.arg(index);
        TutorialNode tab = tutorialTextNode(id, QRectF(x, top, textWidth, textHeight), titles.at(index), style,
                                            selected ? primaryTextColor() : secondaryTextColor(), 1);
        // The x position moves on without looking at the row's end, so in the narrower column
        // beside the chat panel tabs may reach past it. The clip cuts them off there.
        tab.clip = row;
        nodes.append(tab);
        if (selected) {
            TutorialNode underline = tutorialFillNode(id + u".underline"_s, QRectF(x, top + height - 2, textWidth, 2), 0,
                                                      themeBrandColor(), 2);
            underline.clip = row;
            nodes.append(underline);
        }
        x += textWidth + 18;
    }
    // In front of the underline, whose lower point it covers.
    nodes.append(tutorialFillNode(u"tab.rule"_s, QRectF(left, top + height - 1, width, 1), 0, hairlineColor(), 3));
    return height;
}

// A floating plate: the control background, a faint inner border and the raised shadow.
TutorialNode floatingPlate(const QString &id, const QRectF &frame, qreal radius)
{
    TutorialNode plate = tutorialFillNode(id, frame, radius, themeControlBackground(), kFloatingZ);
    plate.stroke = primaryTextColor().withOpacity(0.10);
    plate.strokeWidth = 1;
    plate.shadowLevel = 2;
    return plate;
}

// The toolbar under the selection: "Ask AI" (the target at step 1), a divider and five inert format symbols.
TutorialNodes askToolbar(int step, const QPointF &at)
{
    TutorialNodes nodes;
    const TextStyle labelStyle{13, FontWeight::semibold};
    const QString label = appLocalized(u"Ask AI"_s);
    const qreal labelHeight = tutorialLineHeight(labelStyle);
    // The 13-point symbol, a gap of 4 and the text. The label node below takes the same 17 points
    // off again.
    const qreal labelWidth = 13 + 4 + tutorialTextWidth(label, labelStyle);
    constexpr std::array<const char16_t *, 5> symbols = {u"bold", u"italic", u"strikethrough", u"doc.on.doc",
                                                         u"ellipsis"};
    constexpr qreal symbolSide = 12.5;
    // Has to add up to the steps x takes below. The five symbols with four gaps need 62.5 + 48 =
    // 110.5 points; with the paddings of 14 and the divider between its gaps of 12, the bar is
    // labelWidth + 163.5 wide.
    const qreal width = 14 + labelWidth + 12 + 1 + 12 + symbols.size() * symbolSide + (symbols.size() - 1) * 12 + 14;
    const QRectF bar(at, QSizeF(width, kToolbarHeight));
    nodes.append(floatingPlate(u"toolbar"_s, bar, 14));

    qreal x = bar.left() + 14;
    const qreal middle = bar.center().y();
    // A transparent node over symbol and label together, so that at step 1 the target is the whole
    // "Ask AI" area and not one of its two parts.
    TutorialNode ask = tutorialFillNode(u"toolbar.ask"_s, QRectF(x, middle - labelHeight / 2, labelWidth, labelHeight),
                                        0, AdaptiveColor::fixed(Qt::transparent), kFloatingZ + 1);
    if (step == 1)
        tutorialMarkTarget(nodes, ask);
    // Appended after the marking because the list takes a copy: a later change to `ask` would not
    // reach it.
    nodes.append(ask);
    const AdaptiveColor brand = themeBrandColor();
    nodes.append(tutorialSymbolNode(u"toolbar.ask.symbol"_s, QRectF(x, middle - 6.5, 13, 13), u"sparkles"_s, brand,
                                    kFloatingZ + 2));
    nodes.append(tutorialTextNode(u"toolbar.ask.label"_s, QRectF(x + 13 + 4, middle - labelHeight / 2,
                                                                 labelWidth - 17, labelHeight),
                                  label, labelStyle, brand, kFloatingZ + 2));
    x += labelWidth + 12;
    nodes.append(tutorialFillNode(u"toolbar.divider"_s, QRectF(x, middle - 9, 1, 18), 0, hairlineColor(),
                                  kFloatingZ + 1));
    x += 1 + 12;
    for (size_t index = 0; index < symbols.size(); ++index) {
        TutorialNode symbol = tutorialSymbolNode(u"toolbar.format.%1"_s.arg(index),
                                                 QRectF(x, middle - symbolSide / 2, symbolSide, symbolSide),
                                                 QString::fromUtf16(symbols.at(index)), primaryTextColor(),
                                                 kFloatingZ + 1);
        symbol.opacity = 0.6;
        nodes.append(symbol);
        x += symbolSide + 12;
    }
    return nodes;
}

// The ask field under the toolbar: the question typing in at step 3 over the placeholder, and the send circle.
TutorialNodes askPill(int step, const QPointF &at)
{
    using TutorialAskScene::kAskPillHeight;
    using TutorialAskScene::kAskPillWidth;
    TutorialNodes nodes;
    const QRectF pill(at, QSizeF(kAskPillWidth, kAskPillHeight));
    nodes.append(floatingPlate(u"pill"_s, pill, 16));
    // At step 2 the field only shows its placeholder and a grey circle; step 3 starts the typing,
    // colours the circle and makes it the target.
    const bool sending = step == 3;
    const QRectF send(pill.right() - 6 - 28, pill.center().y() - 14, 28, 28);
    TutorialNode typing;
    typing.id = u"pill.typing"_s;
    // From 14 points inside the left edge to 8 before the send circle. The circle starts 34 points
    // from the right edge, so the text gets the field's width less 56.
    typing.frame = QRectF(pill.left() + 14, pill.top(), send.left() - 8 - pill.left() - 14, pill.height());
    typing.z = kFloatingZ + 1;
    const QString text = question();
    // The callbacks are stored in the node and run after this function has returned, so they
    // capture the text and flag by value.
    typing.makeView = [text, sending] {
        return new TutorialTyping(text, appLocalized(u"就选中的内容问点什么…"_s), sending);
    };
    // Brings an existing widget to the state of a new step, so going from step 2 to 3 can start
    // the typing without building the view again. The cast makes it do nothing for a widget of
    // another type.
    typing.updateView = [text, sending](QWidget *view) {
        if (auto *field = qobject_cast<TutorialTyping *>(view)) {
            field->setText(text);
            field->setActive(sending);
        }
    };
    nodes.append(typing);
    TutorialNode circle = tutorialFillNode(u"pill.send"_s, send, 14,
                                           sending ? themeBrandColor() : secondaryTextColor().withOpacity(0.35),
                                           kFloatingZ + 1);
    circle.shape = TutorialNode::Shape::ellipse;
    if (sending)
        tutorialMarkTarget(nodes, circle);
    nodes.append(circle);
    nodes.append(tutorialSymbolNode(u"pill.send.symbol"_s, QRectF(send.center() - QPointF(6, 6), QSizeF(12, 12)),
                                    u"arrow.up"_s, themeOnBrandColor(), kFloatingZ + 2));
    return nodes;
}

// The chat panel right of the divider: the header symbol, the quoted sentence, the question and the reply.
TutorialNodes chatPanel(int step, const QRectF &panel)
{
    TutorialNodes nodes;
    const AdaptiveColor brand = themeBrandColor();
    nodes.append(tutorialSymbolNode(u"panel.symbol"_s, QRectF(panel.center().x() - 7, panel.top() + 12 + 8, 14, 14),
                                    u"bubble.left.and.bubble.right"_s, brand, 1));
    const qreal left = panel.left() + 14;
    const qreal width = panel.width() - 28;
    // The content starts 60 points down: 12 of padding, a 30-point header, then 12 and 6. The
    // 14-point symbol above sits 8 points into that header, which centres it.
    qreal y = panel.top() + 12 + 30 + 12 + 6;

    // The quote card across the panel: the symbol, at most two lines of the sentence.
    const TextStyle quoteStyle{13, FontWeight::regular};
    // What is left beside the symbol: 12 of padding, 16 for the symbol, a gap of 10 and 12 of
    // padding make 50 points less than the card.
    const qreal quoteWidth = width - 12 - 16 - 10 - 12;
    // Takes the real height when the sentence needs only one line, so the card shrinks with it,
    // and stops at two lines otherwise.
    const qreal quoteHeight = std::min(2 * tutorialLineHeight(quoteStyle),
                                       tutorialWrappedHeight(selectedLine(), quoteStyle, quoteWidth));
    // Never lower than the 16-point symbol, with 8 points above and below: a text 15 points high
    // still gives a card of 32.
    const QRectF quote(left, y, width, std::max<qreal>(16, quoteHeight) + 16);
    nodes.append(tutorialFillNode(u"panel.quote"_s, quote, 14, primaryTextColor().withOpacity(0.04), 1));
    nodes.append(tutorialSymbolNode(u"panel.quote.symbol"_s, QRectF(left + 12, quote.center().y() - 8, 16, 16),
                                    u"text.quote"_s, brand, 2));
    TutorialNode sentence = tutorialTextNode(u"panel.quote.text"_s,
                                             QRectF(left + 12 + 16 + 10, y + 8, quoteWidth, quoteHeight),
                                             elidedLines(selectedLine(), quoteStyle, quoteWidth, 2), quoteStyle,
                                             secondaryTextColor(), 2);
    sentence.alignment = Qt::AlignLeading | Qt::AlignTop;
    // Keeps anything beyond the measured lines from showing, should the drawn text wrap
    // differently from the layout in elidedLines().
    sentence.clip = sentence.frame;
    nodes.append(sentence);
    y = quote.bottom() + 8;

    // The question, at the trailing edge.
    const TextStyle questionStyle{16, FontWeight::regular};
    constexpr qreal questionSpacing = 5;
    const QSizeF questionSize = wrappedSize(question(), questionStyle, width - 28, questionSpacing);
    // Sized to the text plus 14 points on either side and placed from the right: a text 150 points
    // wide gives a 178-point bubble that ends where the quote card ends.
    const QRectF bubble(left + width - questionSize.width() - 28, y, questionSize.width() + 28,
                        questionSize.height() + 20);
    nodes.append(tutorialFillNode(u"panel.question"_s, bubble, 18, brand.withOpacity(0.14), 1));
    // wrappedText() measures the question again. Width, style and spacing must stay the same as
    // for questionSize, or the text would no longer fit the bubble drawn for it.
    nodes.append(wrappedText(u"panel.question.text"_s, bubble.topLeft() + QPointF(14, 10), width - 28, question(),
                             questionStyle, primaryTextColor(), 2, questionSpacing));
    y = bubble.bottom() + 14;

    TutorialNode reply;
    reply.id = u"panel.reply"_s;
    // Takes the rest of the panel down to 14 points above its bottom, but at least 40 points, even
    // when the blocks above leave less.
    reply.frame = QRectF(left, y, width, std::max<qreal>(40, panel.bottom() - 14 - y));
    reply.z = 1;
    // Step 4 already shows the panel with the question, and step 5 switches the reply to answering
    // through updateView.
    const bool answering = step >= 5;
    const QString answer = bilingualText(
        u"咖啡涨价 10%，大家少买了 20%，这就是需求有弹性：价格一变，购买量变得更多。"_s,
        u"Coffee goes up 10% and people buy 20% less. That’s elastic demand: buying changes more than the price does."_s);
    reply.makeView = [answer, answering] { return new TutorialReply(answer, answering); };
    reply.updateView = [answering](QWidget *view) {
        if (auto *replyView = qobject_cast<TutorialReply *>(view))
            replyView->setAnswering(answering);
    };
    nodes.append(reply);

    // It comes in from the trailing edge; it leaves only with the whole page, which fades.
    for (TutorialNode &node : nodes) {
        node.insertion = TutorialNode::Transition::slide;
        // The panel's own width, so that each node has as far to travel as the panel is wide and
        // they all move as one.
        node.pushDistance = panel.width();
    }
    return nodes;
}

} // namespace tutorial_ask_scene_detail

namespace TutorialAskScene {

// Builds the page in its own coordinates, with the origin at the page's top left. Every block is
// placed at the running y, so whatever a step adds moves the blocks after it.
TutorialNodes lecturePage(int step)
{
    using namespace tutorial_ask_scene_detail;
    TutorialNodes nodes;
    const QSizeF page = TutorialShell::pageRect().size();
    const bool panel = step >= 4;
    const qreal left = kColumnPadding;
    // With the panel open the column gives up its width and one point for the divider. The lines
    // are measured against this narrower width, so they may wrap onto more lines and move what
    // follows.
    const qreal width = page.width() - 2 * kColumnPadding - (panel ? kPanelWidth + 1 : 0);
    qreal y = 20;

    const TextStyle titleStyle{22, FontWeight::bold};
    const qreal titleHeight = tutorialLineHeight(titleStyle);
    nodes.append(tutorialTextNode(u"title"_s, QRectF(left, y, width, titleHeight),
                                  bilingualText(u"经济学 101"_s, u"Economics 101"_s), titleStyle, primaryTextColor(),
                                  1));
    y += titleHeight + 12;
    y += tabRow(nodes, left, y, width) + 12 + 6;

    // The summary lines; the toolbar and the field lie in their flow, so the third line moves down under them.
    const TextStyle lineStyle{15, FontWeight::regular};
    TutorialNode first = wrappedText(u"line.1"_s, QPointF(left, y), width,
                                     bilingualText(u"价格由供给和需求共同决定。"_s,
                                                   u"Prices are set by supply and demand together."_s),
                                     lineStyle, primaryTextColor(), 1);
    first.opacity = 0.45;
    nodes.append(first);
    y = first.frame.bottom() + 12;

    TutorialNode selected = wrappedText(u"line.2"_s, QPointF(left, y), width, selectedLine(), lineStyle,
                                        primaryTextColor(), 1, 4);
    if (step >= 1) {
        // The text sits inside the marker, 3 points from its edges.
        nodes.append(tutorialFillNode(u"line.2.marker"_s, selected.frame.adjusted(-3, -3, 3, 3), 4,
                                      themeBrandColor().withOpacity(0.22), 0));
    }
    // Before the first step is done the sentence itself is the target; from step 1 on it carries
    // the marker instead.
    if (step == 0)
        tutorialMarkTarget(nodes, selected);
    nodes.append(selected);
    // Counted from the text, not the marker. As the marker reaches 3 points further down, 9 points
    // remain between it and the toolbar.
    y = selected.frame.bottom() + 12;

    if (step >= 1 && step <= 3) {
        // The toolbar and the pill come and go as one stack, growing from its top-leading corner; the pill coming
        // into a stack already shown grows from its own top centre.
        const QPointF stackCorner(left, y);
        TutorialNodes floating = askToolbar(step, QPointF(left, y));
        y += kToolbarHeight;
        std::optional<QPointF> pillTop;
        if (step >= 2) {
            y += 8;
            TutorialNodes pill = askPill(step, QPointF(left, y));
            // Only at step 2 does the field join a toolbar that step 1 already showed. At step 3
            // pillTop stays empty, and the loop below gives the field the same corner as the
            // toolbar.
            if (step == 2)
                pillTop = QPointF(left + kAskPillWidth / 2, y);
            for (TutorialNode &node : pill)
                node.scaleCentre = pillTop;
            floating.append(pill);
            y += kAskPillHeight;
        }
        for (TutorialNode &node : floating) {
            // Nodes whose id ends in ".hint" keep the transitions they came with. The test goes by
            // the id alone, so a node of another kind must not end in this suffix.
            if (node.id.endsWith(u".hint"_s))
                continue;
            node.insertion = node.removal = TutorialNode::Transition::scale;
            // Fills in only a missing centre, so the one set for the field at step 2 survives.
            if (!node.scaleCentre)
                node.scaleCentre = stackCorner;
        }
        nodes.append(floating);
        // In all, the third line moves down by 38 + 12 = 50 points at step 1, and by 8 and the
        // field's height more at steps 2 and 3. At step 4 it moves back up, as nothing floats any
        // more.
        y += 12;
    }

    TutorialNode third = wrappedText(u"line.3"_s, QPointF(left, y), width,
                                     bilingualText(u"需求上升，价格往往上涨"_s, u"When demand rises, prices tend to go up"_s),
                                     lineStyle, primaryTextColor(), 1);
    third.opacity = 0.45;
    nodes.append(third);

    if (panel) {
        const qreal panelLeft = page.width() - kPanelWidth;
        // Stands in the single point left free between column and panel, which is the extra 1
        // taken off `width` above.
        nodes.append(tutorialFillNode(u"divider"_s, QRectF(panelLeft - 1, 0, 1, page.height()), 0, hairlineColor(), 1));
        nodes.append(chatPanel(step, QRectF(panelLeft, 0, kPanelWidth, page.height())));
    }
    return nodes;
}

// Every call builds the full set for one step, so steps can be asked for in any order. The device
// goes only to the shell; the pages themselves do not depend on it.
TutorialNodes nodes(int step, TutorialDevice device)
{
    TutorialShell shell;
    shell.device = device;
    if (step >= 6)
        shell.tab = TutorialTab::home;
    if (step <= 5)
        return shell.nodes(tutorialGroup(lecturePage(step), u"lecture"_s));
    TutorialMacHome home;
    // The home page counts its own steps from 0, so step 6 here is its first.
    home.step = step - 6;
    home.question = bilingualText(u"这周要交什么？"_s, u"What’s due this week?"_s);
    home.answer = bilingualText(u"这周要交作业 4，还有一次小测验 2。"_s,
                                u"Assignment 4 is due this week, and you also have Quiz 2."_s);
    return shell.nodes(home.nodes());
}

} // namespace TutorialAskScene

} // namespace pelko
