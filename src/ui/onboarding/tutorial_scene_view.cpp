/*
 * Builds text, symbol and fill nodes for the scenes, measures text so that frames can be sized to
 * it, and picks the node list of a scene at a beat. The helpers keep no state; mirroring and
 * grouping are the two that rework nodes already built. Mirroring counts from the edges of the
 * whole canvas, so nodes laid out in page coordinates have to be moved into place before it runs.
 */
#include "ui/onboarding/tutorial_scene_view.h"

#include "ui/onboarding/tutorial_ask_scene.h"
#include "ui/onboarding/tutorial_finish_scene.h"
#include "ui/onboarding/tutorial_record_scene.h"
#include "ui/onboarding/tutorial_review_scene.h"
#include "ui/onboarding/tutorial_timetable_scene.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

// Gives the first match in list order, or null. The pointer leads into `nodes` itself, so it holds
// only while that list lives and stays unchanged.
const TutorialNode *findTutorialNode(const TutorialNodes &nodes, const QString &id)
{
    for (const TutorialNode &node : nodes) {
        if (node.id == id)
            return &node;
    }
    return nullptr;
}

TutorialNode tutorialTextNode(const QString &id, const QRectF &frame, const QString &text, const TextStyle &style,
                              const AdaptiveColor &color, qreal z)
{
    TutorialNode node;
    node.id = id;
    node.frame = frame;
    node.text = text;
    node.font = style;
    node.textColor = color;
    node.z = z;
    return node;
}

TutorialNode tutorialSymbolNode(const QString &id, const QRectF &frame, const QString &symbol,
                                const AdaptiveColor &color, qreal z)
{
    TutorialNode node;
    node.id = id;
    node.frame = frame;
    node.symbol = symbol;
    node.textColor = color;
    node.z = z;
    return node;
}

TutorialNode tutorialFillNode(const QString &id, const QRectF &frame, qreal cornerRadius, const AdaptiveColor &fill,
                              qreal z)
{
    TutorialNode node;
    node.id = id;
    node.frame = frame;
    node.shape = TutorialNode::Shape::rect;
    node.cornerRadius = cornerRadius;
    node.fill = fill;
    node.z = z;
    return node;
}

qreal tutorialLineHeight(const TextStyle &style)
{
    // Measured in the light scheme's font, whichever scheme is painted later. Rounding up keeps a
    // frame from ending a fraction short: 17.2 gives 18.
    return std::ceil(QFontMetricsF(makeAppFont(false, style.size, style.weight)).height());
}

qreal tutorialTextWidth(const QString &text, const TextStyle &style)
{
    return std::ceil(QFontMetricsF(makeAppFont(false, style.size, style.weight)).horizontalAdvance(text));
}

qreal tutorialWrappedHeight(const QString &text, const TextStyle &style, qreal width, qreal lineSpacing)
{
    const QFont font = makeAppFont(false, style.size, style.weight);
    const qreal height = QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 100000), Qt::TextWordWrap, text).height();
    if (lineSpacing <= 0)
        return std::ceil(height);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    // A line takes its share of the text only once its width is set, so that has to come before
    // the next createLine(), which turns invalid when the text is used up.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return std::ceil(height + lineSpacing * std::max(0, lines - 1));
}

void tutorialMirrorNode(TutorialNode &node, qreal canvasWidth)
{
    // The gap on the right becomes the gap on the left: a frame from 10 to 50 on a canvas 720 wide
    // moves to 670.
    node.frame.moveLeft(canvasWidth - node.frame.right());
    if (node.clip)
        node.clip->moveLeft(canvasWidth - node.clip->right());
    if (node.turnCentre)
        node.turnCentre->setX(canvasWidth - node.turnCentre->x());
    if (node.scaleCentre)
        node.scaleCentre->setX(canvasWidth - node.scaleCentre->x());
    // Only the horizontal bits are replaced, so vertical centring survives; text centred
    // horizontally is left as it is.
    if (!node.leftToRight && (node.alignment & Qt::AlignLeading))
        node.alignment = (node.alignment & ~Qt::AlignHorizontal_Mask) | Qt::AlignRight;
}

TutorialNodes tutorialGroup(TutorialNodes nodes, const QString &group)
{
    for (TutorialNode &node : nodes)
        node.id = group + u'.' + node.id;
    return nodes;
}

namespace TutorialSceneView {

TutorialNodes nodes(TutorialScene scene, int beat, TutorialDevice device)
{
    switch (scene) {
    case TutorialScene::review:
        return TutorialReviewScene::nodes(beat, device);
    case TutorialScene::ask:
        return TutorialAskScene::nodes(beat, device);
    case TutorialScene::timetable:
        return TutorialTimetableScene::nodes(beat, device);
    case TutorialScene::record:
        return TutorialRecordScene::nodes(beat, device);
    case TutorialScene::finish:
        return TutorialFinishScene::nodes(beat, device);
    }
    return {};
}

} // namespace TutorialSceneView

} // namespace pelko
