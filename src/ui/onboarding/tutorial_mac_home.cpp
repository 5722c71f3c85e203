/*
 * Lays out the mock home page from top to bottom for a given `step`: greeting, chat card, then two
 * columns. The card's content is placed first and its background last, once the final height is
 * known; z, not list order, puts the background behind. Ids stay the same across steps, so the
 * stage can move the field, card and columns as the question and reply push them down. Live views
 * get copies of the texts, because they are created after this function has returned.
 */
#include "ui/onboarding/tutorial_mac_home.h"

#include "core/bilingual_text.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/tutorial_primitives.h"
#include "ui/onboarding/tutorial_shell.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace tutorial_mac_home_detail {

// On a page 538 wide these two leave 498 points for the card and 466 for its content, which starts
// at x = 36.
constexpr qreal kPadding = 20;
constexpr qreal kCardPadding = 16;

qreal lineHeight(const TextStyle &style)
{
    return tutorialLineHeight(style);
}

// Sets only id, frame and z; the caller adds shape, text or view and then appends the node, which
// copies it.
TutorialNode node(const QString &id, const QRectF &frame, qreal z = 1)
{
    TutorialNode result;
    result.id = id;
    result.frame = frame;
    result.z = z;
    return result;
}

} // namespace tutorial_mac_home_detail

// Values below 0 show the resting page without targets or ring. Steps above 4 look like 4.
TutorialNodes TutorialMacHome::nodes() const
{
    using namespace tutorial_mac_home_detail;
    using tutorial_mac_home_detail::node;
    TutorialNodes nodes;
    const AdaptiveColor brand = themeBrandColor();
    const qreal width = TutorialShell::pageRect().width() - 2 * kPadding;
    qreal y = kPadding;

    const TextStyle greetingStyle{22, FontWeight::bold};
    TutorialNode greeting = node(u"home.greeting"_s, QRectF(kPadding, y, width, lineHeight(greetingStyle)));
    greeting.text = bilingualText(u"早上好"_s, u"Good morning"_s);
    greeting.font = greetingStyle;
    greeting.textColor = primaryTextColor();
    nodes.append(greeting);
    y += greeting.frame.height() + 16;

    // The AI chat card.
    const qreal cardTop = y;
    const qreal inner = width - 2 * kCardPadding;
    const qreal left = kPadding + kCardPadding;
    y += kCardPadding;
    const TextStyle labelStyle{14, FontWeight::semibold};
    const qreal labelHeight = lineHeight(labelStyle);
    TutorialNode sparkles = node(u"home.card.symbol"_s, QRectF(left, y + (labelHeight - 14) / 2, 14, 14), 2);
    sparkles.symbol = u"sparkles"_s;
    sparkles.textColor = primaryTextColor();
    nodes.append(sparkles);
    TutorialNode label = node(u"home.card.label"_s, QRectF(left + 20, y, inner - 20, labelHeight), 2);
    label.text = appLocalized(u"AI Chat"_s);
    label.font = labelStyle;
    label.textColor = primaryTextColor();
    nodes.append(label);
    y += labelHeight + 12;

    if (step >= 3) {
        const TextStyle questionStyle{14, FontWeight::regular};
        // Capped so that the bubble with its 14 points of padding on both sides never grows wider
        // than the card's content.
        const qreal textWidth = std::min(
            inner - 28, tutorialTextWidth(question, questionStyle));
        // Anchored to the trailing edge: with content from 36 to 502 and text 200 wide, the bubble
        // is 228 wide and starts at 274. Its height allows for one line.
        const QRectF bubbleFrame(left + inner - textWidth - 28, y, textWidth + 28, lineHeight(questionStyle) + 16);
        TutorialNode bubble = node(u"home.question"_s, bubbleFrame, 2);
        bubble.shape = TutorialNode::Shape::rect;
        bubble.cornerRadius = 16;
        bubble.fill = brand.withOpacity(0.14);
        nodes.append(bubble);
        TutorialNode text = node(u"home.question.text"_s, bubbleFrame.adjusted(14, 8, -14, -8), 3);
        text.text = question;
        text.font = questionStyle;
        text.textColor = primaryTextColor();
        nodes.append(text);
        y += bubbleFrame.height() + 12;

        // A fixed height of 60 is reserved as soon as the question is sent, so the field below
        // does not move when the answer replaces the waiting state.
        TutorialNode reply = node(u"home.reply"_s, QRectF(left, y, inner, 60), 2);
        const bool answering = step != 3;
        // `answer` is copied into the lambda by name; capturing `this` would leave a dangling
        // pointer once a temporary page object is gone.
        reply.makeView = [answer = answer, answering] { return new TutorialReply(answer, answering); };
        // Going from step 3 to 4 keeps the id, so the existing view is switched over rather than
        // made again. The cast relies on this id belonging to a TutorialReply.
        reply.updateView = [answering](QWidget *view) { static_cast<TutorialReply *>(view)->setAnswering(answering); };
        nodes.append(reply);
        y += 60 + 12;
    }

    // The ask field.
    const QRectF field(left, y, inner, 40);
    TutorialNode capsule = node(u"home.field"_s, field, 2);
    capsule.shape = TutorialNode::Shape::rect;
    capsule.cornerRadius = 20;
    capsule.fill = themeSurfaceColor().withOpacity(0.6);
    capsule.stroke = brand.withOpacity(0.35);
    capsule.strokeWidth = 1;
    if (step == 0) {
        capsule.target = true;
        // Passing `true` guarantees a value, so the result can be dereferenced directly.
        nodes.append(*tutorialTapHint(true, u"home.field.hint"_s, field));
    }
    nodes.append(capsule);
    const QRectF send(field.right() - 6 - 28, field.top() + 6, 28, 28);
    // Ends 8 points before the send button: for a field from 36 to 502 the button starts at 468
    // and the text runs from 50 to 460.
    const QRectF text(field.left() + 14, field.top(), send.left() - 8 - field.left() - 14, 40);
    // Steps 1 and 2 share one typing view, so the typed question stays while send becomes the
    // target. From step 3 it has moved to the bubble and the placeholder returns.
    if (step == 1 || step == 2) {
        TutorialNode typing = node(u"home.typing"_s, text, 3);
        typing.makeView = [question = question] { return new TutorialTyping(question, QString(), true); };
        nodes.append(typing);
    } else {
        TutorialNode placeholder = node(u"home.placeholder"_s, text, 3);
        placeholder.text = bilingualText(u"问点什么…"_s, u"Ask anything…"_s);
        placeholder.font = TextStyle{14, FontWeight::regular};
        placeholder.textColor = secondaryTextColor();
        nodes.append(placeholder);
    }
    TutorialNode circle = node(u"home.send"_s, send, 3);
    circle.shape = TutorialNode::Shape::ellipse;
    circle.fill = step == 2 ? brand : secondaryTextColor().withOpacity(0.35);
    if (step == 2) {
        circle.target = true;
        nodes.append(*tutorialTapHint(true, u"home.send.hint"_s, send));
    }
    nodes.append(circle);
    TutorialNode arrow = node(u"home.send.symbol"_s, QRectF(send.center() - QPointF(6, 6), QSizeF(12, 12)), 4);
    arrow.symbol = u"arrow.right"_s;
    arrow.textColor = themeOnBrandColor();
    nodes.append(arrow);
    y = field.bottom() + kCardPadding;

    // Spans from the saved top to the padding below the field, so it grows by the bubble, the
    // reply and their gaps from step 3 on.
    const QRectF card(kPadding, cardTop, width, y - cardTop);
    TutorialNode background = node(u"home.card"_s, card, 0);
    background.shape = TutorialNode::Shape::rect;
    background.cornerRadius = 22;
    background.fill = AdaptiveColor::fixed(QColor(50, 173, 230)).withOpacity(0.14);
    background.fillEnd = AdaptiveColor::fixed(QColor(175, 82, 222)).withOpacity(0.14);
    nodes.append(background);
    // Appears once the field has been tapped and stays. It follows the card's frame and repeats
    // its corner radius of 22, above the card's other nodes.
    if (step >= 1) {
        TutorialNode ring = node(u"home.card.ring"_s, card, 5);
        ring.makeView = [] { return new TutorialAIRing(22, 2); };
        nodes.append(ring);
    }
    y += 16;

    // The two faded columns.
    const TextStyle titleStyle{16, FontWeight::bold};
    const qreal narrow = 180;
    // With 498 points in total this leaves 302, so the second column starts at 20 + 302 + 16 = 338
    // and ends at 518, level with the card.
    const qreal wide = width - 16 - narrow;
    struct Column {
        QString id;
        QString title;
        qreal left;
        qreal width;
        qreal blockHeight;
    };
    const QList<Column> columns = {
        {u"recent"_s, bilingualText(u"最近"_s, u"Recent"_s), kPadding, wide, 84},
        {u"next"_s, bilingualText(u"未来 7 天"_s, u"Next 7 Days"_s), kPadding + wide + 16, narrow, 62},
    };
    for (const Column &column : columns) {
        qreal top = y;
        TutorialNode title = node(u"home.%1.title"_s.arg(column.id), QRectF(column.left, top, column.width,
                                                                            lineHeight(titleStyle)));
        title.text = column.title;
        title.font = titleStyle;
        title.textColor = primaryTextColor();
        title.minimumScale = 0.7;
        title.opacity = 0.45;
        nodes.append(title);
        top += title.frame.height() + 10;
        // From step 3 the taller card takes the room: the first block shrinks to 56 under its old
        // id and the second is removed.
        const int blocks = step < 3 ? 2 : 1;
        const qreal height = step < 3 ? column.blockHeight : 56;
        for (int i = 0; i < blocks; ++i) {
            TutorialNode block = node(u"home.%1.block.%2"_s.arg(column.id).arg(i),
                                      QRectF(column.left, top, column.width, height));
            block.shape = TutorialNode::Shape::rect;
            block.cornerRadius = 16;
            block.fill = themePanelFill();
            block.opacity = 0.45;
            nodes.append(block);
            top += height + 10;
        }
    }
    return nodes;
}

} // namespace pelko
