/*
 * Turns a step number into the nodes for adding a timetable from a photo: first the events page,
 * then a sheet over it, then the page with its classes. nodes builds the page inside the shell
 * and, for steps 2 to 6, appends the sheet around sheetContent, which sets a header above one of
 * four layouts: sources, photo grid, reading or review. The functions keep no state of their own
 * between calls. Continuity lies in the node ids: the stage holds its items by id, so an id
 * repeated at the next step carries its node over, while a new id brings one in.
 */
#include "ui/onboarding/tutorial_timetable_scene.h"

#include "core/bilingual_text.h"
#include "ui/kit/status_badge.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/tutorial_events_page.h"
#include "ui/onboarding/tutorial_primitives.h"
#include "ui/onboarding/tutorial_sheet.h"
#include "ui/onboarding/tutorial_shell.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace pelko {

namespace tutorial_timetable_scene_detail {

// The base level of everything on the sheet. Plates lie at kZ, what is drawn on them at kZ + 1,
// and symbols on a plate that is itself on a card at kZ + 2, so a new layer has to keep this order
// to stay visible.
constexpr qreal kZ = TutorialSheet::kContentZ;
constexpr qreal kInset = 20;

// The one description of the sheet, shared by cardRect and nodes, so that the rectangle the
// content is laid out in and the card drawn around it come from the same size.
TutorialSheet sheet(TutorialDevice device)
{
    return TutorialSheet{device, QSizeF(400, 420), TutorialNode::Transition::opacity};
}

// The small timetable picture in `frame`: five rows of five cells on a white card.
TutorialNodes thumbnail(const QString &id, const QRectF &frame, qreal z)
{
    TutorialNodes nodes;
    TutorialNode card = tutorialFillNode(id, frame, 12, AdaptiveColor::fixed(Qt::white), z);
    card.stroke = primaryTextColor().withOpacity(0.12);
    card.strokeWidth = 1;
    // The card has to stay the first node: photoGrid takes the first node of this list as the
    // plate of its target.
    nodes.append(card);
    // Five cells and four gaps of 3 fill the grid exactly in both directions. A 120 × 130 frame
    // leaves a grid of 104 × 114, so a cell is (104 - 12) / 5 = 18.4 wide and (114 - 12) / 5 =
    // 20.4 high.
    const QRectF grid = frame.adjusted(8, 8, -8, -8);
    const qreal width = (grid.width() - 4 * 3) / 5;
    const qreal height = (grid.height() - 4 * 3) / 5;
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 5; ++column) {
            nodes.append(tutorialFillNode(u"%1.cell.%2.%3"_s.arg(id).arg(row).arg(column),
                                          QRectF(grid.left() + column * (width + 3), grid.top() + row * (height + 3),
                                                 width, height),
                                          2, TutorialTimetableScene::thumbnailCellColor(row, column), z + 1));
        }
    }
    return nodes;
}

// The header: the title and the close mark, which is only drawn.
TutorialNodes header(int step, const QRectF &inner)
{
    // The ids here are the same at each step of the sheet, so the header stays in place while the
    // layout under it changes; only the title's text differs, at step 6. The title's width leaves
    // out the 32 of the close mark and a gap of 8.
    TutorialNodes nodes;
    TutorialNode title = tutorialTextNode(u"header.title"_s, QRectF(inner.left(), inner.top(), inner.width() - 8 - 32, 32),
                                          step == 6 ? bilingualText(u"核对课表"_s, u"Review Timetable"_s)
                                                    : bilingualText(u"添加课表或考试"_s, u"Add Timetable or Exams"_s),
                                          TextStyle{18, FontWeight::semibold}, primaryTextColor(), kZ);
    title.minimumScale = 0.7;
    nodes.append(title);
    const QRectF close(inner.right() - 32, inner.top(), 32, 32);
    TutorialNode circle = tutorialFillNode(u"header.close"_s, close, 16, primaryTextColor().withOpacity(0.06), kZ);
    circle.shape = TutorialNode::Shape::ellipse;
    nodes.append(circle);
    nodes.append(tutorialSymbolNode(u"header.close.symbol"_s, close.adjusted(9.5, 9.5, -9.5, -9.5), u"xmark"_s,
                                    secondaryTextColor(), kZ + 1));
    return nodes;
}

// Step 2: the "Class Schedule" card with its three sources, only "Photos" to tap.
TutorialNodes sourceCard(const QRectF &body)
{
    TutorialNodes nodes;
    const AdaptiveColor brand = themeBrandColor();
    const qreal left = body.left() + 14;
    const qreal width = body.width() - 28;
    const TextStyle titleStyle{15.5, FontWeight::bold};
    const TextStyle subtitleStyle{12, FontWeight::regular};
    const QString subtitle = bilingualText(u"照片、PDF 或 .ics，识别后先给你核对"_s,
                                           u"Photo, PDF or .ics — you check it before saving"_s);
    // The text column starts after the 38 wide icon and a gap of 12. Its width has to be known
    // before any height, because the subtitle wraps to it and the row, the card and the tiles
    // below all follow from that wrapped height.
    const qreal textLeft = left + 38 + 12;
    const qreal textWidth = width - 38 - 12;
    const qreal titleHeight = tutorialLineHeight(titleStyle);
    const qreal subtitleHeight = tutorialWrappedHeight(subtitle, subtitleStyle, textWidth);
    // The row is as high as the taller of the icon and the text. With a title 19 high, a subtitle
    // of 15 gives 36 and the icon's 38 wins; a subtitle wrapped to 30 gives 51, and the card
    // becomes 14 + 51 + 12 + 56 + 14 = 147 high.
    const qreal rowHeight = std::max<qreal>(38, titleHeight + 2 + subtitleHeight);
    const qreal top = body.top() + 14;
    const qreal cardHeight = 14 + rowHeight + 12 + 56 + 14;
    nodes.append(tutorialFillNode(u"card"_s, QRectF(body.left(), body.top(), body.width(), cardHeight), 18,
                                  themePanelFill(), kZ));

    const QRectF icon(left, top + (rowHeight - 38) / 2, 38, 38);
    nodes.append(tutorialFillNode(u"card.icon"_s, icon, 12, brand.withOpacity(0.13), kZ + 1));
    nodes.append(tutorialSymbolNode(u"card.icon.symbol"_s, icon.adjusted(10.5, 10.5, -10.5, -10.5), u"tablecells"_s,
                                    brand, kZ + 2));
    // Centres the text block in the row. The offset is zero when the text itself set the row's
    // height, and the icon above is centred in the same way, so the two stay aligned in either
    // case.
    const qreal textTop = top + (rowHeight - (titleHeight + 2 + subtitleHeight)) / 2;
    nodes.append(tutorialTextNode(u"card.title"_s, QRectF(textLeft, textTop, textWidth, titleHeight),
                                  bilingualText(u"上课时间表"_s, u"Class Schedule"_s), titleStyle, primaryTextColor(),
                                  kZ + 1));
    TutorialNode subtitleNode = tutorialTextNode(u"card.subtitle"_s,
                                                 QRectF(textLeft, textTop + titleHeight + 2, textWidth, subtitleHeight),
                                                 subtitle, subtitleStyle, secondaryTextColor(), kZ + 1);
    subtitleNode.alignment = Qt::AlignLeading | Qt::AlignTop;
    nodes.append(subtitleNode);

    struct Tile {
        QString title;
        QString symbol;
    };
    const std::array<Tile, 3> tiles = {Tile{bilingualText(u"照片"_s, u"Photos"_s), u"photo"_s},
                                       Tile{bilingualText(u"文件"_s, u"Files"_s), u"doc"_s},
                                       Tile{bilingualText(u"打字"_s, u"Type"_s), u"keyboard"_s}};
    // Three tiles and two gaps of 8 span the card's inner width: for 332 that is (332 - 16) / 3,
    // about 105.3 each.
    const qreal tileWidth = (width - 2 * 8) / 3;
    const qreal tilesTop = top + rowHeight + 12;
    const TextStyle tileStyle{12.5, FontWeight::semibold};
    const qreal labelHeight = tutorialLineHeight(tileStyle);
    for (size_t index = 0; index < tiles.size(); ++index) {
        const QString id = u"tile.%1"_s.arg(index);
        const QRectF frame(left + index * (tileWidth + 8), tilesTop, tileWidth, 56);
        // Remembers where this tile's nodes begin, so that the loop at the end can dim the plate,
        // symbol and label together, whatever their number.
        const qsizetype first = nodes.size();
        // Held in a local until it is complete: append stores a copy, so anything set on the plate
        // after that would not reach the list.
        TutorialNode plate = tutorialFillNode(id, frame, 14, brand.withOpacity(0.10), kZ + 1);
        // The card exists only at the step that asks for a photo, so "Photos" is always the target here.
        if (index == 0)
            tutorialMarkTarget(nodes, plate, TutorialSheet::kHintZ);
        nodes.append(plate);
        // Symbol, gap and label are centred as one block in the tile's height of 56. A label 15
        // high makes a block of 36, which starts 10 below the tile's top.
        const qreal stackTop = frame.top() + (56 - (16 + 5 + labelHeight)) / 2;
        nodes.append(tutorialSymbolNode(id + u".symbol"_s, QRectF(frame.center().x() - 8, stackTop, 16, 16),
                                        tiles.at(index).symbol, brand, kZ + 2));
        TutorialNode label = tutorialTextNode(id + u".title"_s, QRectF(frame.left() + 6, stackTop + 16 + 5,
                                                                       frame.width() - 12, labelHeight),
                                              tiles.at(index).title, tileStyle, brand, kZ + 2);
        label.alignment = Qt::AlignCenter;
        label.minimumScale = 0.7;
        nodes.append(label);
        if (index > 0) {
            for (qsizetype node = first; node < nodes.size(); ++node)
                nodes[node].opacity = 0.6;
        }
    }
    return nodes;
}

// Step 3: six photos in three columns, the second the timetable and the target.
TutorialNodes photoGrid(const QRectF &body)
{
    TutorialNodes nodes;
    const qreal width = (body.width() - 2 * 8) / 3;
    for (int index = 0; index < 6; ++index) {
        // The remainder picks the column and the integer quotient the row: index 4 is column 1 of
        // row 1, 104 below the top. Index 1 falls in the middle of the first row.
        const QRectF cell(body.left() + (index % 3) * (width + 8), body.top() + (index / 3) * (96 + 8), width, 96);
        const QString id = u"photo.%1"_s.arg(index);
        if (index == 1) {
            TutorialNodes picture = thumbnail(id, cell, kZ);
            tutorialMarkTarget(picture, picture.first(), TutorialSheet::kHintZ);
            nodes.append(picture);
        } else {
            nodes.append(tutorialFillNode(id, cell, 12, primaryTextColor().withOpacity(0.06), kZ));
        }
    }
    return nodes;
}

// Steps 4 and 5: the picture, the loader and the status. One layout for both, so the loader runs on.
TutorialNodes reading(int step, const QRectF &body)
{
    TutorialNodes nodes;
    const TextStyle statusStyle{15, FontWeight::medium};
    const qreal statusHeight = tutorialLineHeight(statusStyle);
    const qreal height = 130 + 18 + 64 + 10 + statusHeight;
    qreal y = body.top() + (body.height() - height) / 2;
    nodes.append(thumbnail(u"picture"_s, QRectF(body.center().x() - 60, y, 120, 130), kZ));
    y += 130 + 18;
    TutorialNode loader;
    loader.id = u"loader"_s;
    loader.frame = QRectF(body.center().x() - 32, y, 64, 64);
    loader.z = kZ;
    // The node carries a factory rather than a widget, so building the nodes creates no view. Each
    // call returns a new loader without a parent, which the caller has to take over.
    loader.makeView = [] { return new TutorialLoader(64); };
    nodes.append(loader);
    y += 64 + 10;
    // Keyed by the state, so the old text fades out as the new one fades in.
    const bool organizing = step >= 5;
    TutorialNode status = tutorialTextNode(organizing ? u"status.organizing"_s : u"status.reading"_s,
                                           QRectF(body.left(), y, body.width(), statusHeight),
                                           organizing ? bilingualText(u"正在整理成课表…"_s, u"Organizing…"_s)
                                                      : bilingualText(u"正在识别文字…"_s, u"Reading the text…"_s),
                                           statusStyle, primaryTextColor(), kZ);
    status.alignment = Qt::AlignCenter;
    nodes.append(status);
    return nodes;
}

// Step 6: the recognised classes and "Save Timetable" at the bottom of the card.
TutorialNodes review(bool saveTarget, const QRectF &body)
{
    TutorialNodes nodes;
    const TextStyle nameStyle{15.5, FontWeight::semibold};
    const TextStyle detailStyle{12, FontWeight::regular};
    const qreal nameHeight = tutorialLineHeight(nameStyle);
    const qreal detailHeight = tutorialLineHeight(detailStyle);
    // Name and detail with a gap of 3 between them and 14 above and below. For heights of 19 and
    // 15 a row is 65 high and the next one starts 75 further down.
    const qreal rowHeight = 14 + nameHeight + 3 + detailHeight + 14;
    qreal y = body.top();
    // Each room may occur only once in the list: two courses in the same room would give their
    // rows the same ids, and the stage's hash holds one item per id.
    for (const TutorialDemo::Course &course : TutorialDemo::courses()) {
        // Keyed by the room: the name follows the language, the row stays.
        const QString id = u"class.%1"_s.arg(course.room);
        const QRectF row(body.left(), y, body.width(), rowHeight);
        nodes.append(tutorialFillNode(id, row, 16, themePanelFill(), kZ));
        TutorialNode dot = tutorialFillNode(id + u".dot"_s, QRectF(row.left() + 14, row.center().y() - 4.5, 9, 9), 4.5,
                                            AdaptiveColor::fixed(course.tint), kZ + 1);
        dot.shape = TutorialNode::Shape::ellipse;
        nodes.append(dot);
        const qreal textLeft = row.left() + 14 + 9 + 12;
        // What is left between the dot and the chevron, each with its margin of 14 and a gap of
        // 12. A row 360 wide starts its text at 35 and leaves it 288.
        const qreal textWidth = row.right() - 14 - 11 - 12 - textLeft;
        nodes.append(tutorialTextNode(id + u".name"_s, QRectF(textLeft, row.top() + 14, textWidth, nameHeight),
                                      course.name, nameStyle, primaryTextColor(), kZ + 1));
        TutorialNode detail = tutorialTextNode(id + u".detail"_s,
                                               QRectF(textLeft, row.top() + 14 + nameHeight + 3, textWidth,
                                                      detailHeight),
                                               TutorialTimetableScene::detailLine(course), detailStyle,
                                               secondaryTextColor(), kZ + 1);
        detail.minimumScale = 0.7;
        nodes.append(detail);
        nodes.append(tutorialSymbolNode(id + u".chevron"_s, QRectF(row.right() - 14 - 11, row.center().y() - 5.5, 11, 11),
                                        u"chevron.down"_s, secondaryTextColor().withOpacity(0.6), kZ + 1));
        y += rowHeight + 10;
    }
    // Measured from the bottom of the body, independently of where the rows end. Rows are not
    // clipped or counted against it, so a longer course list has to be checked for room above
    // these 48.
    const QRectF button(body.left(), body.bottom() - 48, body.width(), 48);
    TutorialNode save = tutorialFillNode(u"save"_s, button, 24, themeBrandColor(), kZ);
    if (saveTarget)
        tutorialMarkTarget(nodes, save, TutorialSheet::kHintZ);
    nodes.append(save);
    TutorialNode label = tutorialTextNode(u"save.label"_s, button.adjusted(16, 0, -16, 0),
                                          bilingualText(u"保存课表"_s, u"Save Timetable"_s),
                                          TextStyle{16, FontWeight::semibold}, themeOnBrandColor(), kZ + 1);
    label.alignment = Qt::AlignCenter;
    nodes.append(label);
    return nodes;
}

} // namespace tutorial_timetable_scene_detail

namespace TutorialTimetableScene {

// The rectangle from which sheetContent measures its layouts, taken for the mac device.
QRectF cardRect()
{
    return tutorial_timetable_scene_detail::sheet(TutorialDevice::mac).cardRect();
}

// Fixed arithmetic instead of stored data, so a cell has the same colour in the photo grid and in
// the reading picture. For the 5 × 5 cells the first test holds exactly on the diagonal: row 2,
// column 2 gives 10 % 5 = 0. The second picks columns 0, 2 and 4 of row 1 and columns 1 and 3 of
// row 4, as in (4 + 3) % 6 = 1. The two sets do not overlap there, and the other cells are grey.
AdaptiveColor thumbnailCellColor(int row, int column)
{
    if ((3 * row + 2 * column) % 5 == 0)
        return AdaptiveColor::fromValues(0x007AFF, 0x0A84FF).withOpacity(0.55);
    if ((row + 3 * column) % 6 == 1)
        return systemOrangeColor().withOpacity(0.55);
    return AdaptiveColor::fixed(Qt::black).withOpacity(0.08);
}

QString detailLine(const TutorialDemo::Course &course)
{
    const QString days = TutorialDemo::daysText(course.days);
    // Both versions take the same four values in the same order. The first fills its places with a
    // single arg call, so a percent sign inside a value is not read as another place.
    return bilingualText(u"%1 · %2 – %3 · %4"_s.arg(days, course.time, course.end, course.room),
                         LocalizedText(u"%@ · %@ – %@ · %@"_s, {days, course.time, course.end, course.room}));
}

TutorialNodes sheetContent(int step)
{
    using namespace tutorial_timetable_scene_detail;
    const QRectF inner = cardRect().adjusted(kInset, kInset, -kInset, -kInset);
    // The body is what remains under the header's 32 and a gap of 14: an inner rectangle of 360 ×
    // 380 leaves 360 × 334.
    const QRectF body(inner.left(), inner.top() + 32 + 14, inner.width(), inner.height() - 32 - 14);
    TutorialNodes nodes = header(step, inner);
    // Each layout is a group of its own, so a change of layout cross-fades.
    if (step == 2)
        nodes.append(tutorialGroup(sourceCard(body), u"source"_s));
    else if (step == 3)
        nodes.append(tutorialGroup(photoGrid(body), u"grid"_s));
    else if (step == 4 || step == 5)
        nodes.append(tutorialGroup(reading(step, body), u"reading"_s));
    else
        nodes.append(tutorialGroup(review(step == 6, body), u"review"_s));
    return nodes;
}

// Steps 0 and 1 show the page alone, with the plus as target and then with its menu open. From
// step 7 the sheet is gone and the page has its classes; the flag stays off during the sheet's
// steps, so they do not show behind it before the save.
TutorialNodes nodes(int step, TutorialDevice device)
{
    using namespace tutorial_timetable_scene_detail;
    TutorialShell shell;
    shell.device = device;
    shell.tab = TutorialTab::events;
    TutorialEventsPage page;
    page.classes = step >= 7;
    page.added = false;
    page.plusTarget = step == 0;
    page.menuOpen = step == 1;
    TutorialNodes result = shell.nodes(page.nodes());
    // This range keeps other steps away from sheetContent, whose last branch would otherwise
    // answer them with the review layout, its save button not marked as a target.
    if (step >= 2 && step <= 6)
        result.append(sheet(device).nodes(tutorialGroup(sheetContent(step), u"sheet"_s)));
    return result;
}

} // namespace TutorialTimetableScene

} // namespace pelko
