#pragma once
// What a tutorial scene shows at one beat: a flat list of keyed nodes. A scene view is a pure function of the beat
// (reading the theme and the in-app language as it builds), and the stage animates from one list to the next by
// id, so a scene only declares its beats and every move, fade and recolouring between them comes for free.
#include "ui/kit/adaptive_color.h"
#include "ui/kit/app_font.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

class QTransform;
class QWidget;

namespace pelko {

struct TutorialNode {
    enum class Shape : quint8 { none, rect, ellipse };
    // How a node comes and goes when a beat inserts or removes it.
    // `scale` grows from 90 % while fading; `rise` fades while moving up 10 points into place; `push` comes in
    // fading from `pushDistance` to the right and leaves fading the same distance to the left; `slide` comes in from
    // and goes back out to `pushDistance` beyond the trailing edge, fading.
    enum class Transition : quint8 { opacity, scale, rise, push, slide, none };

    QString id;
    // On the 720 × 490 canvas, before offset and scale.
    QRectF frame;
    Shape shape = Shape::none;
    // Half the height or more makes a capsule.
    qreal cornerRadius = 0;
    AdaptiveColor fill = AdaptiveColor::fixed(Qt::transparent);
    // When set, the fill runs as a straight gradient from `fill` at the top-leading corner to this colour at the
    // bottom-trailing one.
    std::optional<AdaptiveColor> fillEnd;
    AdaptiveColor stroke = AdaptiveColor::fixed(Qt::transparent);
    // Drawn inside the frame.
    qreal strokeWidth = 0;
    // The shared elevation shadow under the shape at this level; 0 for none.
    int shadowLevel = 0;
    QString text;
    TextStyle font;
    AdaptiveColor textColor = AdaptiveColor::fixed(Qt::transparent);
    Qt::Alignment alignment = Qt::AlignLeading | Qt::AlignVCenter;
    // Demo speech: laid out and aligned left to right even under a right-to-left language.
    bool leftToRight = false;
    // One-line text shrinks down to this share of its size to fit before it is cut; 1 never shrinks.
    qreal minimumScale = 1;
    // Extra space between the lines of wrapped text.
    qreal lineSpacing = 0;
    // One-line text with its digits in cells of one width (times and counts).
    bool tabularDigits = false;
    // A symbol name of symbolIcon(), drawn centred in the frame in the text colour.
    QString symbol;
    // Canvas rectangle outside which the node is not drawn (a page cut at its panel's edge).
    std::optional<QRectF> clip;
    qreal opacity = 1;
    QPointF offset;
    // About the frame's centre, or about the canvas point `scaleCentre` when set: nodes that share one grow and
    // shrink as one piece, as the `scale` transition makes them.
    qreal scale = 1;
    std::optional<QPointF> scaleCentre;
    qreal z = 0;
    Transition insertion = Transition::opacity;
    Transition removal = Transition::opacity;
    // How far a `rise` node travels while it fades.
    qreal riseDistance = 10;
    qreal pushDistance = 36;
    // A turn in degrees about the vertical line through the canvas point `turnCentre` (the frame's centre when
    // unset), seen in perspective from `turnDistance` points in front of it; animated between beats like the frame.
    // Nodes that share a centre turn as one piece.
    qreal turn = 0;
    std::optional<QPointF> turnCentre;
    qreal turnDistance = 1024;
    // The current step asks the viewer to tap this node: the frame grown by kTargetMargin takes the click.
    bool target = false;
    // A live view embedded in the node's frame: made when the node is inserted, kept while its id stays, and handed
    // to `updateView` with every beat.
    std::function<QWidget *()> makeView;
    std::function<void(QWidget *)> updateView;

    static constexpr qreal kTargetMargin = 8;
    QRectF targetRect() const { return frame.adjusted(-kTargetMargin, -kTargetMargin, kTargetMargin, kTargetMargin); }
};

using TutorialNodes = QList<TutorialNode>;

// The node with `id`, or null.
const TutorialNode *findTutorialNode(const TutorialNodes &nodes, const QString &id);

// The usual kinds of node: a line of text, a symbol, a filled rounded rectangle.
TutorialNode tutorialTextNode(const QString &id, const QRectF &frame, const QString &text, const TextStyle &style,
                              const AdaptiveColor &color, qreal z);
TutorialNode tutorialSymbolNode(const QString &id, const QRectF &frame, const QString &symbol,
                                const AdaptiveColor &color, qreal z);
TutorialNode tutorialFillNode(const QString &id, const QRectF &frame, qreal cornerRadius, const AdaptiveColor &fill,
                              qreal z);
// Moves a node's frame to the mirrored place on a canvas `canvasWidth` wide and aligns its text to the other side,
// for a right-to-left language; demo speech keeps its left-to-right alignment.
void tutorialMirrorNode(TutorialNode &node, qreal canvasWidth);
// The projection of a turn of `degrees` about the vertical line through `centre` (node coordinates), seen from
// `distance` in front of it.
QTransform tutorialTurnTransform(qreal degrees, const QPointF &centre, qreal distance);
// `nodes` as one group of their own: every id behind `group`, so a change of group cross-fades as a whole.
TutorialNodes tutorialGroup(TutorialNodes nodes, const QString &group);
// Measures of the mock screens' plain system font, whole points up.
qreal tutorialLineHeight(const TextStyle &style);
qreal tutorialTextWidth(const QString &text, const TextStyle &style);
// The height of `text` wrapped across `width` with `lineSpacing` between its lines, whole points up.
qreal tutorialWrappedHeight(const QString &text, const TextStyle &style, qreal width, qreal lineSpacing = 0);

} // namespace pelko
