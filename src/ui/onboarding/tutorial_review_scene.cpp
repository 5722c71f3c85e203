/*
 * Builds the review part of the tutorial as a full list of nodes for one beat, keeping nothing
 * between calls. `nodes` picks the page behind (home up to beat 1, Review from beat 2) and hands
 * it to the shell; from beat 3 it lays the modal card on top, filled by `sheet` up to beat 6 and
 * by `studyPane` after that. The pane turns the beat into a tab index, which selects both the
 * strip's segment and the content. Ids link the beats: a recurring id is one thing changing, a new
 * id is a replacement. Tap targets are found by position in the list, so the order in which nodes
 * are appended matters.
 */
#include "ui/onboarding/tutorial_review_scene.h"

#include "core/bilingual_text.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/status_badge.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/live/live_segmented.h"
#include "ui/onboarding/tutorial_mac_home.h"
#include "ui/onboarding/tutorial_primitives.h"
#include "ui/onboarding/tutorial_sheet.h"
#include "ui/onboarding/tutorial_shell.h"
#include "ui/study/review_quiz_mode.h"

#include <QLabel>
#include <algorithm>
#include <array>
#include <tuple>

using namespace Qt::StringLiterals;

namespace pelko {

namespace tutorial_review_scene_detail {

// Content inside the card is drawn from kModalZ + 3 up to kModalZ + 6, the highest being the text
// on the flashcard's answer. Tap hints use TutorialSheet::kHintZ instead.
constexpr qreal kModalZ = TutorialSheet::kZ;
// Taken off both sides of the card by `studyPane`: a card 400 wide leaves 360 for the strip and
// the content. `sheet` has the same margin written out as 20 and 40, so change them together to
// keep the edges in line between beats 6 and 7.
constexpr qreal kPaneInset = 20;
// The card's turn is drawn flatter than the standard depth by this factor.
constexpr qreal kCardPerspective = 0.45;

// Shown on the front of the flashcard, in the quiz and on the practice screen. The last two
// measure its wrapped height, so a longer wording moves down what follows it there.
QString question()
{
    return bilingualText(u"需求上升时，价格会怎样？"_s, u"What happens to price when demand rises?"_s);
}

// Serves as the flashcard's answer, as option B of the quiz and as the right half of the graded
// practice answer. It carries no closing punctuation because the practice screen runs it straight
// into the wrong clause.
QString priceGoesUp()
{
    return bilingualText(u"价格会上涨"_s, u"The price goes up"_s);
}

// Makes node `index` the current target with its hint above the modal card.
void markModalTarget(TutorialNodes &nodes, qsizetype index)
{
    // `index` has to be the fill of the thing to tap, not its symbol or label. Callers count to
    // it: after capsuleButton it is size - 3 with a symbol and size - 2 without, and for the
    // flashcard it is 0.
    tutorialMarkTarget(nodes, nodes[index], TutorialSheet::kHintZ);
}

// A capsule button: the fill, and its symbol and label centred together.
void capsuleButton(TutorialNodes &nodes, const QString &id, const QRectF &frame, const QString &symbol,
                   const QString &text, const TextStyle &style, const AdaptiveColor &fill, qreal minimumScale,
                   qreal padding, qreal z)
{
    // Appends the fill, then the symbol if there is one, then the label: three nodes, or two when
    // `symbol` is empty. Callers find the fill by counting back from the end, so a node added or
    // moved here changes the indices they need.
    nodes.append(tutorialFillNode(id, frame, frame.height() / 2, fill, z));
    const qreal symbolSide = symbol.isEmpty() ? 0 : style.size;
    const qreal gap = symbol.isEmpty() ? 0 : 6;
    // The label gets its natural width unless that exceeds what padding, symbol and gap leave. A
    // frame 360 wide with padding 16 and 16-point text has room for 360 - 32 - 16 - 6 = 306; a
    // label 100 wide then makes a run of 122, which starts 119 in from the left.
    const qreal room = frame.width() - 2 * padding - symbolSide - gap;
    const qreal textWidth = std::min(room, tutorialTextWidth(text, style));
    const qreal left = frame.left() + (frame.width() - (symbolSide + gap + textWidth)) / 2;
    if (!symbol.isEmpty()) {
        nodes.append(tutorialSymbolNode(id + u".symbol"_s,
                                        QRectF(left, frame.center().y() - symbolSide / 2, symbolSide, symbolSide),
                                        symbol, themeOnBrandColor(), z + 1));
    }
    // A label one line high, so it is drawn on one line (shrunk or cut when it must be), never wrapped inside the
    // capsule however tall the capsule is.
    const qreal lineHeight = std::min(frame.height(), tutorialLineHeight(style));
    TutorialNode label = tutorialTextNode(id + u".text"_s, QRectF(left + symbolSide + gap,
                                                                   frame.center().y() - lineHeight / 2, textWidth,
                                                                   lineHeight),
                                          text, style, themeOnBrandColor(), z + 1);
    // The limit for shrinking a label that is wider than its room. The start button passes 1, so
    // its text keeps its size; the other two callers allow 0.75 and 0.8.
    label.minimumScale = minimumScale;
    label.alignment = Qt::AlignCenter;
    nodes.append(label);
}

// The Review section's page, in page coordinates: the title with "New Review Set", the course chips and two faded
// placeholder blocks.
TutorialNodes reviewPage(bool newSetTarget)
{
    TutorialNodes nodes;
    const QSizeF page = TutorialShell::pageRect().size();
    constexpr qreal padding = 22;
    const qreal width = page.width() - 2 * padding;
    const TextStyle titleStyle{22, FontWeight::bold};
    const QString title = bilingualText(u"复习"_s, u"Review"_s);
    const qreal titleWidth = tutorialTextWidth(title, titleStyle);
    nodes.append(tutorialTextNode(u"title"_s, QRectF(padding, padding, titleWidth, 32), title, titleStyle,
                                  primaryTextColor(), 1));

    const TextStyle buttonStyle{13, FontWeight::semibold};
    const QString newSet = bilingualText(u"新建复习集"_s, u"New Review Set"_s);
    // The sum repeats capsuleButton's own layout (padding 14, symbol 13, gap 6, text, padding 14),
    // so a button at its natural width leaves the label exactly its text width: text of 100 gives
    // 147, and 147 - 28 - 13 - 6 is 100 again. The other limit keeps the button 8 points clear of
    // the title on a narrow page, where the label shrinks instead.
    const qreal buttonWidth = std::min(width - titleWidth - 8, 14 + 13 + 6 + tutorialTextWidth(newSet, buttonStyle) + 14);
    const QRectF button(padding + width - buttonWidth, padding, buttonWidth, 32);
    capsuleButton(nodes, u"new"_s, button, u"plus"_s, newSet, buttonStyle, themeBrandColor(), 0.8, 14, 1);
    // The button was appended just above with a symbol, so its fill is third from the end. This
    // has to run before the chips are added, or the count would land on another node.
    if (newSetTarget)
        tutorialMarkTarget(nodes, nodes[nodes.size() - 3]);

    const TextStyle chipStyle{13, FontWeight::semibold};
    qreal x = padding;
    const qreal chipsTop = padding + 32 + 14;
    const QList<std::pair<QString, bool>> chips{{bilingualText(u"全部"_s, u"All"_s), true},
                                                {bilingualText(u"经济学 101"_s, u"Economics 101"_s), false}};
    for (qsizetype index = 0; index < chips.size(); ++index) {
        const auto &[text, selected] = chips.at(index);
        // Leaves 12 points on each side of the centred text. With a text 40 wide the first chip is
        // 64 wide, and the next one starts at 22 + 64 + 8 = 94.
        const qreal chipWidth = tutorialTextWidth(text, chipStyle) + 24;
        const QString id = u"chip.%1"_s.arg(index);
        nodes.append(tutorialFillNode(id, QRectF(x, chipsTop, chipWidth, 30), 15,
                                      selected ? themeBrandColor().withOpacity(0.12) : themePanelFill(), 1));
        TutorialNode label = tutorialTextNode(id + u".text"_s, QRectF(x, chipsTop, chipWidth, 30), text, chipStyle,
                                              selected ? themeBrandColor() : primaryTextColor(), 2);
        label.alignment = Qt::AlignCenter;
        nodes.append(label);
        x += chipWidth + 8;
    }

    const qreal blocksTop = chipsTop + 30 + 14;
    // Two blocks and one gap of 14 fill the width exactly: at 614 each block is 300 wide and the
    // second starts 314 in.
    const qreal blockWidth = (width - 14) / 2;
    for (int index = 0; index < 2; ++index) {
        TutorialNode block = tutorialFillNode(u"block.%1"_s.arg(index),
                                              QRectF(padding + index * (blockWidth + 14), blocksTop, blockWidth, 96),
                                              18, themePanelFill(), 1);
        block.opacity = 0.5;
        nodes.append(block);
    }
    return nodes;
}

// One lecture of the sheet: its check, its title, the panel and, when selected, the brand tint and border.
qreal pickRow(TutorialNodes &nodes, const QString &id, const QPointF &at, qreal width, const QString &title,
              bool selected, qreal opacity, bool target)
{
    const TextStyle titleStyle{15.5, FontWeight::semibold};
    // Takes off the left margin, the check, the gap after it and the right margin: a row 360 wide
    // leaves 300 for the title. The check and title frames below repeat these numbers and have to
    // change with them.
    const qreal titleWidth = width - 14 - 20 - 12 - 14;
    const qreal twoLines = 2 * tutorialLineHeight(titleStyle);
    // A title takes at most two lines, and the row grows to suit. With 14 points above and below,
    // a 20-point line would need 48 and so gets the minimum of 58, while two such lines give 68.
    const qreal titleHeight = std::min(twoLines, tutorialWrappedHeight(title, titleStyle, titleWidth));
    const QRectF row(at, QSizeF(width, std::max<qreal>(58, titleHeight + 28)));
    const AdaptiveColor brand = themeBrandColor();
    // `nodes` may already hold another row, so this marks where the present one begins. The fade
    // below must touch nothing earlier, and nodes[first] is the panel that becomes the target.
    const qsizetype first = nodes.size();
    nodes.append(tutorialFillNode(id, row, 18, themePanelFill(), kModalZ + 3));
    // The tint and border exist in both states, transparent when the row is not selected. The id
    // therefore stays the same, and selecting is a colour change on one node rather than a node
    // coming in.
    TutorialNode tint = tutorialFillNode(id + u".tint"_s, row, 18,
                                         selected ? brand.withOpacity(0.08) : AdaptiveColor::fixed(Qt::transparent),
                                         kModalZ + 4);
    tint.stroke = selected ? brand.withOpacity(0.35) : AdaptiveColor::fixed(Qt::transparent);
    tint.strokeWidth = 1;
    nodes.append(tint);
    // Keyed by the symbol, so the old check gives way to the new one.
    nodes.append(tutorialSymbolNode(id + (selected ? u".check.on"_s : u".check.off"_s),
                                    QRectF(row.left() + 14, row.center().y() - 10, 20, 20),
                                    selected ? u"checkmark.circle.fill"_s : u"circle"_s,
                                    selected ? brand : secondaryTextColor(), kModalZ + 5));
    nodes.append(tutorialTextNode(id + u".title"_s, QRectF(row.left() + 14 + 20 + 12, row.center().y() - titleHeight / 2,
                                                            titleWidth, titleHeight),
                                  title, titleStyle, primaryTextColor(), kModalZ + 5));
    // Runs before the hint is appended, so the row's opacity does not carry over to the hint.
    for (qsizetype index = first; index < nodes.size(); ++index)
        nodes[index].opacity = opacity;
    if (target) {
        nodes[first].target = true;
        // The hint sits at the row's leading edge.
        nodes.append(*tutorialTapHint(true, id + u".hint"_s, QRectF(row.left(), row.top(), TutorialTapDot::kSize,
                                                                    row.height()),
                                      TutorialSheet::kHintZ));
    }
    // The height depends on how the title wraps, so the caller needs it to place the next row.
    return row.height();
}

// The new-set sheet in the card at beats 3 to 6: the header, then picking (3, 4), generating (5) or ready.
TutorialNodes sheet(int beat)
{
    // The header nodes are the same in all four beats: same ids, same frames. Only the body
    // differs, and it is collected separately so that it can be grouped under the name of its
    // state.
    TutorialNodes nodes;
    const QRectF card = TutorialReviewScene::cardRect();
    const qreal left = card.left() + 20;
    const qreal width = card.width() - 40;
    const TextStyle headerStyle{19, FontWeight::semibold};
    nodes.append(tutorialTextNode(u"header.title"_s, QRectF(left, card.top() + 18, width - 32 - 8, 32),
                                  bilingualText(u"新建复习集"_s, u"New Review Set"_s), headerStyle,
                                  primaryTextColor(), kModalZ + 3));
    const QRectF close(card.right() - 20 - 32, card.top() + 18, 32, 32);
    TutorialNode closeCircle = tutorialFillNode(u"header.close"_s, close, 16, primaryTextColor().withOpacity(0.06),
                                                kModalZ + 3);
    closeCircle.shape = TutorialNode::Shape::ellipse;
    nodes.append(closeCircle);
    nodes.append(tutorialSymbolNode(u"header.close.symbol"_s, close.adjusted(9.5, 9.5, -9.5, -9.5), u"xmark"_s,
                                    secondaryTextColor(), kModalZ + 4));
    // Below the 18 points above the header, its 32 and a gap of 12, the body starts 62 under the
    // card's top. In a card 450 high that leaves 388 for the loader or the ready message to be
    // centred in.
    const qreal bodyTop = card.top() + 18 + 32 + 12;
    const qreal bodyHeight = card.bottom() - bodyTop;

    TutorialNodes body;
    QString state;
    if (beat == 3 || beat == 4) {
        state = u"picking"_s;
        const QStringList titles = TutorialReviewScene::lectures();
        // Beat 4 shows this lecture as picked, and the target moves from the row to the button
        // below. The second lecture is unpicked and faded in both beats, and its top follows from
        // the height returned here.
        const qreal first = pickRow(body, u"lecture.0"_s, QPointF(left, bodyTop), width, titles.at(0), beat >= 4, 1,
                                    beat == 3);
        pickRow(body, u"lecture.1"_s, QPointF(left, bodyTop + first + 12), width, titles.at(1), false, 0.45, false);
        const bool picked = beat >= 4;
        // Placed from the card's bottom edge, so the button stays put however tall the rows are.
        // Its id is the same in beats 3 and 4; only the wording and the fill's strength change.
        capsuleButton(body, u"make"_s, QRectF(left, card.bottom() - 20 - 50, width, 50), u"sparkles"_s,
                      picked ? bilingualText(u"生成复习"_s, u"Make Review"_s)
                             : bilingualText(u"先选课"_s, u"Pick Lectures First"_s),
                      TextStyle{16, FontWeight::semibold},
                      picked ? themeBrandColor() : themeBrandColor().withOpacity(0.4), 0.75, 16, kModalZ + 3);
        if (picked)
            markModalTarget(body, body.size() - 3);
    } else if (beat == 5) {
        state = u"generating"_s;
        const TextStyle style{14, FontWeight::regular};
        const QString text = bilingualText(
            u"正在生成，通常要半分钟到一分钟。可以先关掉，做好后会出现在「复习」里。"_s,
            u"Generating — usually 30–60 seconds. You can close this; it’ll appear in Review when ready."_s);
        const qreal textWidth = card.width() - 64;
        const qreal textHeight = tutorialWrappedHeight(text, style, textWidth);
        // Centres loader, gap and text as one block. With a text 40 high the block is 166, so in a
        // body of 388 it starts 111 down.
        const qreal top = bodyTop + (bodyHeight - (112 + 14 + textHeight)) / 2;
        TutorialNode loader;
        loader.id = u"loader"_s;
        loader.frame = QRectF(card.center().x() - 56, top, 112, 112);
        loader.z = kModalZ + 3;
        // A factory, so building the node list creates no loader; one comes into being when the
        // factory is called. Its size has to match the 112 of the frame above.
        loader.makeView = [] { return new TutorialLoader(112); };
        body.append(loader);
        TutorialNode label = tutorialTextNode(u"text"_s, QRectF(card.left() + 32, top + 112 + 14, textWidth, textHeight),
                                              text, style, secondaryTextColor(), kModalZ + 3);
        label.alignment = Qt::AlignHCenter | Qt::AlignTop;
        body.append(label);
    } else {
        // Only beat 6 gets here from `nodes`, which sends later beats to `studyPane`.
        state = u"ready"_s;
        const TextStyle titleStyle{19, FontWeight::semibold};
        const TextStyle buttonStyle{16, FontWeight::semibold};
        const QString title = bilingualText(u"复习集做好了"_s, u"Your review set is ready"_s);
        const qreal titleHeight = tutorialWrappedHeight(title, titleStyle, width);
        // Seal, gap, title, gap and button are centred as one block: a title 24 high gives 150, so
        // in a body of 388 the seal starts 119 down. The 64 used below is the seal's 50 plus the
        // first gap of 14.
        const qreal top = bodyTop + (bodyHeight - (50 + 14 + titleHeight + 14 + 48)) / 2;
        body.append(tutorialSymbolNode(u"seal"_s, QRectF(card.center().x() - 25, top, 50, 50),
                                       u"checkmark.seal.fill"_s, themeBrandColor(), kModalZ + 3));
        TutorialNode titleNode = tutorialTextNode(u"title"_s, QRectF(left, top + 64, width, titleHeight), title,
                                                  titleStyle, primaryTextColor(), kModalZ + 3);
        titleNode.alignment = Qt::AlignHCenter | Qt::AlignTop;
        body.append(titleNode);
        const QString start = bilingualText(u"开始复习"_s, u"Start Reviewing"_s);
        // The extra 48 is twice the padding of 24 handed to capsuleButton, so at its natural width
        // the button leaves exactly the text's width: a text of 120 gives a button of 168.
        const qreal buttonWidth = std::min(width, tutorialTextWidth(start, buttonStyle) + 48);
        capsuleButton(body, u"start"_s,
                      QRectF(card.center().x() - buttonWidth / 2, top + 64 + titleHeight + 14, buttonWidth, 48),
                      QString(), start, buttonStyle, themeBrandColor(), 1, 24, kModalZ + 3);
        if (beat == 6)
            markModalTarget(body, body.size() - 2);
    }
    // Beats 3 and 4 share one group name, so their rows and button count as the same nodes across
    // the pick. The generating and ready bodies each have a name of their own.
    nodes.append(tutorialGroup(body, state));
    return nodes;
}

// One face of the flashcard, turned with the whole card about its centre.
TutorialNodes cardFace(const QString &id, const QRectF &area, const QString &label, const QString &text,
                       bool isQuestion, qreal opacity, qreal turn)
{
    const AdaptiveColor brand = themeBrandColor();
    const AdaptiveColor onBrand = themeOnBrandColor();
    TutorialNodes nodes;
    TutorialNode face = tutorialFillNode(id, area, 30, isQuestion ? themePanelFill() : brand, kModalZ + 3);
    if (!isQuestion)
        face.fillEnd = brand.withOpacity(0.78);
    face.stroke = isQuestion ? brand.withOpacity(0.42) : AdaptiveColor::fixed(QColor(255, 255, 255, 71));
    face.strokeWidth = isQuestion ? 1.5 : 1;
    face.shadowLevel = 2;
    nodes.append(face);
    const TextStyle labelStyle{12, FontWeight::semibold};
    const qreal labelHeight = tutorialLineHeight(labelStyle);
    const QRectF inner = area.adjusted(24, 24, -24, -24);
    TutorialNode labelNode = tutorialTextNode(id + u".label"_s, QRectF(inner.topLeft(), QSizeF(inner.width(), labelHeight)),
                                              label, labelStyle, isQuestion ? brand : onBrand.withOpacity(0.85),
                                              kModalZ + 4);
    nodes.append(labelNode);
    // The text is centred in the space under the label rather than on the whole face, so it sits
    // half a label height below the middle: a label 16 high moves it down by 8.
    TutorialNode textNode = tutorialTextNode(
        id + u".text"_s, QRectF(inner.left(), inner.top() + labelHeight, inner.width(), inner.height() - labelHeight),
        text, isQuestion ? TextStyle{22, FontWeight::semibold} : TextStyle{20, FontWeight::regular},
        isQuestion ? primaryTextColor() : onBrand, kModalZ + 4);
    textNode.alignment = Qt::AlignCenter;
    nodes.append(textNode);
    // Fill, label and text get the same centre and distance, so they turn as one rigid card. Given
    // their own centres, the label and text would each spin in place and come away from the fill.
    for (TutorialNode &node : nodes) {
        node.opacity = opacity;
        node.turn = turn;
        node.turnCentre = area.center();
        // A longer distance gives a flatter turn. A face 360 by 270 is seen from 360 / 0.45 = 800
        // points.
        node.turnDistance = std::max(area.width(), area.height()) / kCardPerspective;
    }
    return nodes;
}

// The card (steps 7 and 8): it turns half way about its vertical centre line as the question gives way to the
// answer; the answer face starts turned away so that it reads the right way round once the card has turned.
TutorialNodes flashcard(int step, const QRectF &area)
{
    // Both faces move on by 180 degrees: the front from 0 to 180, the back from 180 to 360. Ending
    // the back at 0 would look the same at rest but would turn it against the front on the way.
    const bool flipped = step >= 8;
    TutorialNodes nodes = cardFace(u"front"_s, area, bilingualText(u"问题"_s, u"Question"_s), question(), true,
                                   flipped ? 0 : 1, flipped ? 180 : 0);
    TutorialNodes back = cardFace(u"back"_s, area, bilingualText(u"答案"_s, u"Answer"_s), priceGoesUp(), false,
                                  flipped ? 1 : 0, flipped ? 360 : 180);
    // Raises the back from layers + 3 and + 4 to + 5 and + 6, so that all of it lies above the
    // front's label and text. On equal layers the two faces would mix while both are partly
    // visible.
    for (TutorialNode &node : back)
        node.z += 2;
    nodes.append(back);
    // There is something to tap only before the turn. Index 0 is the front's fill because cardFace
    // appends the fill first and the back comes after the whole front.
    if (step == 7)
        markModalTarget(nodes, 0);
    return nodes;
}

// Each row starts out open. The state for the step is set later by the node's updateView, so it
// needs no part in the row's id.
QWidget *makeQuizRow(const QString &letter, const QString &text)
{
    auto *row = new QuizChoiceRow(letter, text, QuizChoiceRow::State::open);
    row->setAttribute(Qt::WA_TranslucentBackground);
    // The mock's rows do nothing when pressed.
    return row;
}

// The quiz (steps 9 and 10): the badge, the question, the two options and, once answered, the feedback box.
TutorialNodes quizCard(int step, const QRectF &area)
{
    TutorialNodes nodes;
    // studyTab sends only steps 9 and 10 here, so anything other than 9 is the answered state.
    const bool answered = step != 9;
    const AdaptiveColor brand = themeBrandColor();
    const TextStyle badgeStyle{12.5, FontWeight::semibold};
    const QString number = u"1"_s;
    // Each language fills in the number its own way: the Chinese text has its %1 replaced before
    // the call, while the English one carries %@ and the argument in a LocalizedText.
    const QString badge = bilingualText(u"第 %1 题"_s.arg(number), LocalizedText(u"Question %@"_s, {number}));
    const qreal badgeWidth = tutorialTextWidth(badge, badgeStyle) + 18;
    // `y` is the top of the next block. Each block adds its own height and the gap after it, so
    // the order of the code is the order on screen.
    qreal y = area.top();
    nodes.append(tutorialFillNode(u"badge"_s, QRectF(area.left(), y, badgeWidth, 24), 12, brand.withOpacity(0.12),
                                  kModalZ + 3));
    TutorialNode badgeText = tutorialTextNode(u"badge.text"_s, QRectF(area.left(), y, badgeWidth, 24), badge,
                                              badgeStyle, brand, kModalZ + 4);
    badgeText.alignment = Qt::AlignCenter;
    nodes.append(badgeText);
    y += 24 + 14;
    const TextStyle questionStyle{20, FontWeight::semibold};
    const qreal questionHeight = tutorialWrappedHeight(question(), questionStyle, area.width());
    TutorialNode questionNode = tutorialTextNode(u"question"_s, QRectF(area.left(), y, area.width(), questionHeight),
                                                 question(), questionStyle, primaryTextColor(), kModalZ + 3);
    questionNode.alignment = Qt::AlignLeading | Qt::AlignTop;
    nodes.append(questionNode);
    y += questionHeight + 14;

    // Option B is the right answer and, at step 9, the one with the target. At step 10 both rows
    // change together: B is marked correct and A is dimmed.
    const QList<std::tuple<QString, QString, QuizChoiceRow::State>> rows{
        {u"A"_s, bilingualText(u"价格会下降"_s, u"The price goes down"_s),
         answered ? QuizChoiceRow::State::dimmed : QuizChoiceRow::State::open},
        {u"B"_s, priceGoesUp(), answered ? QuizChoiceRow::State::correct : QuizChoiceRow::State::open}};
    for (qsizetype index = 0; index < rows.size(); ++index) {
        const QString letter = std::get<0>(rows.at(index));
        const QString text = std::get<1>(rows.at(index));
        const QuizChoiceRow::State state = std::get<2>(rows.at(index));
        TutorialNode row;
        // Keyed by the text as well: a language change makes the row anew.
        row.id = u"option.%1.%2"_s.arg(letter, text);
        row.frame = QRectF(area.left(), y, area.width(), 56);
        row.z = kModalZ + 3;
        // Makes the widget from the parts that are in the id and leaves out the state. Since the
        // id is equal at steps 9 and 10, the state has to reach an existing row through
        // updateView.
        row.makeView = [letter, text] { return makeQuizRow(letter, text); };
        // A widget's own opacity effect draws nothing inside the stage, so the node fades a dimmed row instead.
        row.opacity = state == QuizChoiceRow::State::dimmed ? 0.55 : 1;
        row.updateView = [state](QWidget *view) {
            if (auto *choice = qobject_cast<QuizChoiceRow *>(view)) {
                choice->setState(state);
                // Has to follow setState, so that an effect put on by that call is removed as
                // well. Qt deletes the old effect when it is replaced by null.
                choice->setGraphicsEffect(nullptr);
            }
        };
        nodes.append(row);
        // Index 1 is option B. The flag is set through last() before the hint is appended, because
        // afterwards last() would be the hint.
        if (index == 1 && step == 9) {
            nodes.last().target = true;
            // The hint sits at the row's trailing edge.
            nodes.append(*tutorialTapHint(true, row.id + u".hint"_s,
                                          QRectF(row.frame.right() - TutorialTapDot::kSize - 8, row.frame.top(),
                                                 TutorialTapDot::kSize, row.frame.height()),
                                          TutorialSheet::kHintZ));
        }
        y += 56 + 10;
    }

    if (answered) {
        // The loop leaves `y` 10 points below row B; 4 more make up the gap of 14 used between the
        // blocks above.
        y += 4;
        const AdaptiveColor green = systemGreenColor();
        const TextStyle labelStyle{15, FontWeight::semibold};
        const TextStyle bodyStyle{15, FontWeight::medium};
        const QString explanation = bilingualText(u"买的人多了，价格就会上涨。"_s,
                                                  u"More people want to buy, so the price rises."_s);
        const qreal inner = area.width() - 32;
        const qreal labelHeight = tutorialLineHeight(labelStyle);
        const qreal bodyHeight = tutorialWrappedHeight(explanation, bodyStyle, inner);
        TutorialNodes box;
        // The height is 16 above, the label, 8, the explanation and 16 below: a label of 18 and a
        // text of 20 give 78. The explanation is measured at `inner`, the width it is drawn at, so
        // the box fits its wrapping.
        TutorialNode fill = tutorialFillNode(u"box"_s, QRectF(area.left(), y, area.width(), 32 + labelHeight + 8 + bodyHeight),
                                             20, green.withOpacity(0.07), kModalZ + 3);
        fill.stroke = green.withOpacity(0.22);
        fill.strokeWidth = 1;
        box.append(fill);
        box.append(tutorialSymbolNode(u"box.symbol"_s, QRectF(area.left() + 16, y + 16 + (labelHeight - 15) / 2, 15, 15),
                                      u"checkmark.circle.fill"_s, green, kModalZ + 4));
        // Starts after the 15-point symbol and a gap of 6, which is also the 21 taken off the
        // width, so the label ends level with the explanation below it.
        box.append(tutorialTextNode(u"box.label"_s, QRectF(area.left() + 16 + 15 + 6, y + 16, inner - 21, labelHeight),
                                    bilingualText(u"答对了"_s, u"Correct"_s), labelStyle, green, kModalZ + 4));
        TutorialNode body = tutorialTextNode(u"box.text"_s,
                                             QRectF(area.left() + 16, y + 16 + labelHeight + 8, inner, bodyHeight),
                                             explanation, bodyStyle, primaryTextColor(), kModalZ + 4);
        body.alignment = Qt::AlignLeading | Qt::AlignTop;
        box.append(body);
        // This choice of insertion survives studyPane, which replaces only the plain opacity one.
        for (TutorialNode &node : box) {
            node.insertion = TutorialNode::Transition::rise;
            node.removal = TutorialNode::Transition::push;
        }
        nodes.append(box);
    }
    return nodes;
}

// The graded answer as rich text: the right run in green, the wrong one in red and struck through.
QString gradedAnswerHtml()
{
    // Rich text needs fixed colour names, so the adaptive colours are resolved for the scheme in
    // force at this moment. The string does not follow a later switch between light and dark; the
    // nodes have to be built again for that.
    const ColorScheme scheme = Appearance::currentColorScheme();
    const QString right = priceGoesUp();
    const QString wrong = bilingualText(u"，因为供给变少了"_s, u" because supply drops"_s);
    // All four values go into a single arg call, which fills the places in one pass. Chained calls
    // would also look for place markers inside text already inserted. Both runs are escaped, so a
    // < or & in the wording shows as itself.
    return u"<span style=\"color:%1\">%2</span><span style=\"color:%3; text-decoration:line-through\">%4</span>"_s.arg(
        systemGreenColor().resolved(scheme).name(), right.toHtmlEscaped(), systemRedColor().resolved(scheme).name(),
        wrong.toHtmlEscaped());
}

// The practice screen (step 11): the question, the graded answer, the grade and why.
TutorialNodes practiceFeedback(const QRectF &area)
{
    TutorialNodes nodes;
    qreal y = area.top();
    const TextStyle questionStyle{20, FontWeight::semibold};
    const qreal questionHeight = tutorialWrappedHeight(question(), questionStyle, area.width());
    TutorialNode questionNode = tutorialTextNode(u"question"_s, QRectF(area.left(), y, area.width(), questionHeight),
                                                 question(), questionStyle, primaryTextColor(), kModalZ + 3);
    questionNode.alignment = Qt::AlignLeading | Qt::AlignTop;
    nodes.append(questionNode);
    y += questionHeight + 14;

    const TextStyle answerStyle{16, FontWeight::regular};
    // The same words as gradedAnswerHtml without the markup, used only to measure the height.
    // Change the two together, or the box will be sized for another text.
    const QString plain = priceGoesUp() + bilingualText(u"，因为供给变少了"_s, u" because supply drops"_s);
    const qreal answerHeight = tutorialWrappedHeight(plain, answerStyle, area.width() - 28);
    // Leaves 14 points on each side of the answer but never goes below 84: an answer 40 high would
    // need 68 and gets 84, one of 60 gets 88.
    const qreal boxHeight = std::max<qreal>(84, answerHeight + 28);
    nodes.append(tutorialFillNode(u"answer.box"_s, QRectF(area.left(), y, area.width(), boxHeight), 18,
                                  themePanelFill(), kModalZ + 3));
    TutorialNode answer;
    answer.id = u"answer.text"_s;
    answer.frame = QRectF(area.left() + 14, y + 14, area.width() - 28, boxHeight - 28);
    answer.z = kModalZ + 4;
    const QString html = gradedAnswerHtml();
    answer.makeView = [] {
        auto *label = new TextLabel;
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setWordWrap(true);
        label->setTextFormat(Qt::RichText);
        label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        // Has to stay the same size and weight as `answerStyle`, which the box height was measured
        // with.
        label->setFont(makeAppFont(false, 16, FontWeight::regular));
        return label;
    };
    // The text is set here and not in the factory, so a label that already exists can take new
    // wording or colours under the same id. The lambda holds its own copy of the string, as it
    // runs after this function has returned.
    answer.updateView = [html](QWidget *view) {
        if (auto *label = qobject_cast<QLabel *>(view))
            label->setText(html);
    };
    nodes.append(answer);
    y += boxHeight + 14;

    const AdaptiveColor orange = systemOrangeColor();
    const TextStyle gradeStyle{15, FontWeight::semibold};
    const qreal gradeHeight = tutorialLineHeight(gradeStyle);
    nodes.append(tutorialSymbolNode(u"grade.symbol"_s, QRectF(area.left(), y + (gradeHeight - 15) / 2, 15, 15),
                                    u"circle.lefthalf.filled"_s, orange, kModalZ + 3));
    nodes.append(tutorialTextNode(u"grade"_s, QRectF(area.left() + 21, y, area.width() - 21, gradeHeight),
                                  bilingualText(u"答对一部分"_s, u"Partly right"_s), gradeStyle, orange, kModalZ + 3));
    y += gradeHeight + 14;

    const TextStyle whyStyle{15, FontWeight::regular};
    const QString why = bilingualText(u"供给没变；是买的人多了，价格才上涨。"_s,
                                      u"Supply doesn’t change. Prices rise because more people want to buy."_s);
    const qreal whyHeight = tutorialWrappedHeight(why, whyStyle, area.width());
    TutorialNode whyNode = tutorialTextNode(u"why"_s, QRectF(area.left(), y, area.width(), whyHeight), why, whyStyle,
                                            secondaryTextColor(), kModalZ + 3);
    whyNode.alignment = Qt::AlignLeading | Qt::AlignTop;
    nodes.append(whyNode);
    return nodes;
}

// The cram sheet (step 12 and later): "Must Know" and three points, the first an exam focus.
TutorialNodes cramSheet(const QRectF &area)
{
    TutorialNodes nodes;
    qreal y = area.top() + 4;
    const TextStyle headerStyle{13, FontWeight::semibold};
    const qreal headerHeight = tutorialLineHeight(headerStyle);
    nodes.append(tutorialTextNode(u"header"_s, QRectF(area.left(), y, area.width(), headerHeight),
                                  bilingualText(u"必记重点"_s, u"Must Know"_s), headerStyle, secondaryTextColor(),
                                  kModalZ + 3));
    y += headerHeight + 14;
    const QList<std::pair<bool, QString>> points{
        {true, bilingualText(u"价格由供给和需求共同决定。"_s, u"Prices are set by supply and demand together."_s)},
        {false, bilingualText(u"需求上升，价格往往上涨"_s, u"When demand rises, prices tend to go up"_s)},
        {false, bilingualText(u"供给增加，价格往往下降"_s, u"When supply grows, prices tend to fall"_s)}};
    const TextStyle tagStyle{11, FontWeight::semibold};
    const TextStyle pointStyle{16, FontWeight::regular};
    // The dot's 6 points and a gap of 8: tags and texts of all points line up 14 in from the left,
    // whether or not a point has a tag.
    const qreal textLeft = area.left() + 6 + 8;
    const qreal textWidth = area.right() - textLeft;
    for (qsizetype index = 0; index < points.size(); ++index) {
        const auto &[examFocus, text] = points.at(index);
        const QString id = u"point.%1"_s.arg(index);
        // The dot sits on the first line, the tag's when there is one.
        const qreal firstLine = examFocus ? tutorialLineHeight(tagStyle) : tutorialLineHeight(pointStyle);
        TutorialNode dot = tutorialFillNode(id + u".dot"_s, QRectF(area.left(), y + (firstLine - 6) / 2, 6, 6), 3,
                                            examFocus ? systemOrangeColor() : themeBrandColor(), kModalZ + 3);
        dot.shape = TutorialNode::Shape::ellipse;
        nodes.append(dot);
        qreal lineY = y;
        if (examFocus) {
            nodes.append(tutorialTextNode(id + u".tag"_s, QRectF(textLeft, lineY, textWidth, firstLine),
                                          bilingualText(u"考试重点"_s, u"Exam focus"_s), tagStyle, systemOrangeColor(),
                                          kModalZ + 3));
            lineY += firstLine + 3;
        }
        const qreal height = tutorialWrappedHeight(text, pointStyle, textWidth);
        TutorialNode textNode = tutorialTextNode(id + u".text"_s, QRectF(textLeft, lineY, textWidth, height), text,
                                                 pointStyle, primaryTextColor(), kModalZ + 3);
        textNode.alignment = Qt::AlignLeading | Qt::AlignTop;
        nodes.append(textNode);
        // Counts from `lineY`, so a tag's line is included. With a tag 13 high and a text of 40,
        // the next point starts 13 + 3 + 40 + 14 = 70 below this one; without the tag it would be
        // 54.
        y = lineY + height + 14;
    }
    return nodes;
}

// The modal layer of the sheet and the study pane: a taller card that grows in as it fades.
TutorialSheet reviewSheet(TutorialDevice device)
{
    // The one place that sets the card's size. `cardRect` takes the frame for the content from it
    // and `nodes` the layer around that content, so both follow a change made here.
    return TutorialSheet{device, QSizeF(400, 450), TutorialNode::Transition::scale};
}

} // namespace tutorial_review_scene_detail

namespace TutorialReviewScene {

QRectF cardRect()
{
    return tutorial_review_scene_detail::reviewSheet(TutorialDevice::mac).cardRect();
}

QStringList lectures()
{
    // `sheet` reads the first two entries by index, so there must be at least two. The first is
    // the one picked at beat 4, and it is also the title of the study pane.
    return {bilingualText(u"第 3 课：供给与需求"_s, u"Lecture 3: Supply and Demand"_s),
            bilingualText(u"第 4 课：价格弹性"_s, u"Lecture 4: Price Elasticity"_s)};
}

int studyTab(int step)
{
    // Steps 7 and 8 give 0, 9 and 10 give 1, 11 gives 2, and 12 or more give 3. The numbers index
    // studyTabLabels and select the case in studyPane, so all three have to keep the same order.
    if (step < 9)
        return 0;
    if (step <= 10)
        return 1;
    if (step == 11)
        return 2;
    return 3;
}

QStringList studyTabLabels()
{
    return {bilingualText(u"卡片"_s, u"Cards"_s), bilingualText(u"小测验"_s, u"Quiz"_s),
            bilingualText(u"自测"_s, u"Practice"_s), bilingualText(u"考前速览"_s, u"Cram"_s)};
}

TabStripVariant studyTabStripVariant(const QStringList &labels, qreal width)
{
    // Ordered from roomy to tight: less padding at each step, and only the last lets the labels
    // shrink. The index goes into the strip's node id.
    const std::array<TabStripVariant, 3> variants{{{0, 12, 1}, {1, 7, 1}, {2, 5, 0.6}}};
    for (qsizetype index = 0; index < 2; ++index) {
        // A real widget, built only to be measured and gone at the end of the pass, so this needs
        // a running QApplication and the GUI thread. For a width of 360, labels that come to 380
        // with the first padding and 340 with the second select the second; an exact fit counts as
        // fitting.
        const LiveSegmented probe(labels, variants[index].hPad, variants[index].minScale);
        if (probe.naturalWidth() <= width)
            return variants[index];
    }
    // The fallback is returned without measuring, so some variant comes back even for a width that
    // is too small for it.
    return variants[2];
}

TutorialNodes studyPane(int step)
{
    using namespace tutorial_review_scene_detail;
    TutorialNodes nodes;
    const QRectF card = cardRect();
    const qreal left = card.left() + kPaneInset;
    const qreal width = card.width() - 2 * kPaneInset;
    qreal y = card.top() + 20;
    const TextStyle titleStyle{18, FontWeight::semibold};
    const qreal titleHeight = tutorialLineHeight(titleStyle);
    TutorialNode title = tutorialTextNode(u"title"_s, QRectF(left, y, width, titleHeight), lectures().constFirst(),
                                          titleStyle, primaryTextColor(), kModalZ + 3);
    title.minimumScale = 0.8;
    nodes.append(title);
    y += titleHeight + 12;

    const QStringList labels = studyTabLabels();
    const TabStripVariant variant = studyTabStripVariant(labels, width);
    TutorialNode strip;
    // Keyed by the variant and labels: another fit or language makes the strip anew.
    strip.id = u"tabs.%1.%2"_s.arg(variant.index).arg(labels.join(u'|'));
    qreal stripWidth = width;
    // A strip that fits is only as wide as its labels need. The last variant takes the full width
    // instead, as its natural width was found by no probe and may be larger.
    if (variant.index < 2)
        stripWidth = std::min(width, qreal(LiveSegmented(labels, variant.hPad, variant.minScale).naturalWidth()));
    strip.frame = QRectF(left, y, stripWidth, LiveSegmented::kHeight);
    strip.z = kModalZ + 3;
    strip.makeView = [labels, variant] { return new LiveSegmented(labels, variant.hPad, variant.minScale); };
    const int tab = studyTab(step);
    // The id holds nothing about the step, so the same strip stays while the tabs change, and only
    // its selection is set here.
    strip.updateView = [tab](QWidget *view) {
        if (auto *segmented = qobject_cast<LiveSegmented *>(view))
            segmented->setSelection(tab);
    };
    nodes.append(strip);
    y += LiveSegmented::kHeight + 12;

    // What is left of the card above a bottom margin of 18. The flashcard fills this area; the
    // other three builders use its top and width only, so their height comes from their wording.
    const QRectF area(left, y, width, card.bottom() - 18 - y);
    TutorialNodes content;
    switch (tab) {
    case 0:
        content = flashcard(step, area);
        break;
    case 1:
        content = quizCard(step, area);
        break;
    case 2:
        content = practiceFeedback(area);
        break;
    default:
        content = cramSheet(area);
        break;
    }
    // Makes the content of one tab give way to the next with a push instead of a fade. Only the
    // default insertion is replaced, so the quiz feedback still rises in, while the removal is set
    // for all nodes but hints. Those are recognised by their id, so a hint added in a builder has
    // to end in ".hint" to be left alone.
    for (TutorialNode &node : content) {
        if (node.id.endsWith(u".hint"_s))
            continue;
        if (node.insertion == TutorialNode::Transition::opacity)
            node.insertion = TutorialNode::Transition::push;
        node.removal = TutorialNode::Transition::push;
    }
    nodes.append(tutorialGroup(content, u"tab.%1"_s.arg(tab)));
    return nodes;
}

TutorialNodes nodes(int beat, TutorialDevice device)
{
    using namespace tutorial_review_scene_detail;
    TutorialShell shell;
    shell.device = device;
    shell.tab = beat >= 2 ? TutorialTab::review : TutorialTab::home;
    // Beat 0 asks for a tap on the Review tab. Beat 1 still shows the home page but with no
    // target, and the tab itself changes at beat 2.
    if (beat == 0)
        shell.target = TutorialTab::review;

    TutorialNodes page;
    if (beat < 2) {
        page = TutorialMacHome{}.nodes();
        // Multiplied rather than set, so nodes that are already faint stay so in proportion: 0.6
        // becomes 0.3.
        for (TutorialNode &node : page)
            node.opacity *= 0.5;
        page = tutorialGroup(page, u"home"_s);
    } else {
        // The New Review Set button is the target at beat 2 only. From beat 3 the page stays
        // behind the card without one, which leaves the target to the card's content.
        page = tutorialGroup(reviewPage(beat == 2), u"review"_s);
    }
    TutorialNodes result = shell.nodes(page);
    if (beat < 3)
        return result;

    // Beat 6 is the last of the new-set sheet, and from 7 on the beat is passed to studyPane as
    // its step. The card around them is the same, so only the group inside it is exchanged.
    const TutorialNodes content = beat <= 6 ? tutorialGroup(sheet(beat), u"sheet"_s)
                                            : tutorialGroup(studyPane(beat), u"study"_s);
    result.append(reviewSheet(device).nodes(content));
    return result;
}

} // namespace TutorialReviewScene

} // namespace pelko
