/*
 * Wraps a scene's content in a card over a dimmed canvas. Stacking rests on z alone: the dim, the
 * card, the content, then the border 80 above the dim. Content keeps the z it arrives with, so the
 * caller places it from kContentZ up. Mirroring runs once over the finished list, and the ids get
 * their prefix last.
 */
#include "ui/onboarding/tutorial_sheet.h"

#include "core/app_language.h"
#include "ui/kit/theme_colors.h"

using namespace Qt::StringLiterals;

namespace pelko {

QRectF TutorialSheet::cardRect() const
{
    // A card of 400 × 450 lies at (160, 20).
    return QRectF((720 - cardSize.width()) / 2, (490 - cardSize.height()) / 2, cardSize.width(), cardSize.height());
}

TutorialNodes TutorialSheet::nodes(const TutorialNodes &content) const
{
    TutorialNodes nodes;
    const QRectF card = cardRect();
    nodes.append(tutorialFillNode(u"dim"_s, QRectF(0, 0, 720, 490), 0, AdaptiveColor::fixed(QColor(0, 0, 0, 46)), kZ));
    TutorialNode plate = tutorialFillNode(u"card"_s, card, kRadius, themeSurfaceColor(), kZ + 1);
    plate.insertion = plate.removal = cardTransition;
    nodes.append(plate);
    // In front of the content, so nothing covers it; it takes no click.
    TutorialNode border = tutorialFillNode(u"card.border"_s, card, kRadius, AdaptiveColor::fixed(Qt::transparent),
                                           kZ + 80);
    border.stroke = primaryTextColor().withOpacity(0.08);
    border.strokeWidth = 1;
    border.insertion = border.removal = cardTransition;
    nodes.append(border);
    for (TutorialNode node : content) {
        // A clip the content brings along is kept untouched, not narrowed to the card.
        if (!node.clip)
            node.clip = card;
        nodes.append(node);
    }
    if (AppLanguage::current().isRightToLeft()) {
        for (TutorialNode &node : nodes)
            tutorialMirrorNode(node, 720);
    }
    return tutorialGroup(nodes, u"modal"_s);
}

} // namespace pelko
