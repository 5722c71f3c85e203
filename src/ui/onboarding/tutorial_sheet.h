#pragma once
// The mock sheet of the tutorial's scenes: black at 18 % over the whole window, sidebar and toolbar included, and a
// card of a fixed size centred on the canvas, on the theme's surface colour with radius 26 and a faint inner border.
// Nothing beneath it takes a click; only the targets its content marks do.
#include "ui/onboarding/tutorial_node.h"
#include "ui/onboarding/tutorial_scene_view.h"

#include <QSizeF>

namespace pelko {

struct TutorialSheet {
    TutorialDevice device = TutorialDevice::mac;
    QSizeF cardSize{400, 420};
    // How the card comes and goes; the backdrop always fades.
    TutorialNode::Transition cardTransition = TutorialNode::Transition::opacity;

    // The backdrop's depth; the card lies just above it and content belongs from kContentZ up.
    static constexpr qreal kZ = 100;
    static constexpr qreal kContentZ = kZ + 3;
    // Tap hints over the card's content.
    static constexpr qreal kHintZ = kZ + 50;
    static constexpr qreal kRadius = 26;

    // The card, centred on the 720 × 490 canvas.
    QRectF cardRect() const;
    // The backdrop, the card and `content` (in canvas coordinates, cut at the card's edges), every id under
    // "modal.", mirrored for a right-to-left language as the shell is.
    TutorialNodes nodes(const TutorialNodes &content) const;
};

} // namespace pelko
