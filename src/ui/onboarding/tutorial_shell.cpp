/*
 * Lays out the mock window on the 720 × 490 canvas as one flat list of nodes. The sidebar is built
 * from the top down with a running `y`, the toolbar from the right edge inwards with a running
 * `right`, and the page's content is then shifted into the panel. Depth comes from z: panels at 0,
 * plates at 1, text and symbols at 2, the toolbar's rule at 3 and content from 4. Mirroring comes
 * last, when all nodes are in canvas coordinates.
 */
#include "ui/onboarding/tutorial_shell.h"

#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/tutorial_demo.h"
#include "ui/onboarding/tutorial_primitives.h"


using namespace Qt::StringLiterals;

namespace pelko {

namespace tutorial_shell_detail {

constexpr qreal kWindowPadding = 6;
constexpr qreal kPanelSpacing = 6;
constexpr qreal kPanelRadius = 18;

qreal textWidth(const QString &text, const TextStyle &style)
{
    return tutorialTextWidth(text, style);
}

qreal lineHeight(const TextStyle &style)
{
    return tutorialLineHeight(style);
}

TutorialNode textNode(const QString &id, const QRectF &frame, const QString &text, const TextStyle &style,
                      const AdaptiveColor &color)
{
    return tutorialTextNode(id, frame, text, style, color, 2);
}

TutorialNode symbolNode(const QString &id, const QRectF &frame, const QString &symbol, const AdaptiveColor &color)
{
    return tutorialSymbolNode(id, frame, symbol, color, 2);
}

// One sidebar row. `item` stays empty for a row that stands for no tab. `id` becomes part of the
// node ids, so it has to be unique and the same at each step for the stage to match the row.
struct Row {
    QString label;
    QString symbol;
    std::optional<TutorialTab> item;
    QString id;
};

// A toolbar button of its ideal width ending at `right`; gives back its left edge.
qreal toolbarButton(TutorialNodes &nodes, const QString &id, qreal right, qreal y, const QString &label,
                    const QString &symbol, const AdaptiveColor &fill, const AdaptiveColor &color, bool target)
{
    const TextStyle style{12, FontWeight::semibold};
    const qreal symbolSide = 14;
    // Inset, symbol, gap, label, inset: a label 40 wide gives 12 + 14 + 5 + 40 + 12 = 83.
    const qreal width = std::ceil(12 + symbolSide + 5 + textWidth(label, style) + 12);
    const QRectF frame(right - width, y, width, 30);
    TutorialNode plate = tutorialFillNode(id, frame, 15, fill, 1);
    plate.insertion = plate.removal = TutorialNode::Transition::opacity;
    // Marking comes before the append, because the list stores a copy of the plate and later
    // changes to it would not arrive there.
    if (target)
        tutorialMarkTarget(nodes, plate);
    nodes.append(plate);
    nodes.append(symbolNode(id + u".symbol"_s, QRectF(frame.left() + 12, y + 8, symbolSide, symbolSide), symbol,
                            color));
    nodes.append(textNode(id + u".label"_s, QRectF(frame.left() + 12 + symbolSide + 5, y, width - 29 - 12, 30), label,
                          style, color));
    return frame.left();
}

} // namespace tutorial_shell_detail

QRectF TutorialShell::pageRect()
{
    using namespace tutorial_shell_detail;
    // 6 + 164 + 6 puts the left edge at 176; the width is then 720 - 6 - 176 = 538.
    const qreal left = kWindowPadding + kSidebarWidth + kPanelSpacing;
    return QRectF(left, kWindowPadding + kToolbarHeight, 720 - kWindowPadding - left,
                  490 - 2 * kWindowPadding - kToolbarHeight);
}

TutorialNodes TutorialShell::nodes(const TutorialNodes &content) const
{
    using namespace tutorial_shell_detail;
    TutorialNodes nodes;
    const AdaptiveColor brand = themeBrandColor();
    const QRectF sidebar(kWindowPadding, kWindowPadding, kSidebarWidth, 490 - 2 * kWindowPadding);
    nodes.append(tutorialFillNode(u"shell.sidebar"_s, sidebar, kPanelRadius, themeSurfaceColor(), 0));

    // The window dots, left to right in every language.
    const std::array<QColor, 3> dots = {QColor::fromRgbF(1.0f, 0.37f, 0.34f), QColor::fromRgbF(1.0f, 0.74f, 0.18f),
                                        QColor::fromRgbF(0.16f, 0.78f, 0.25f)};
    // `y` is the top of the next free spot in the sidebar; each block below moves it on by its own
    // height and a gap of 2.
    qreal y = sidebar.top() + 12;
    for (int i = 0; i < 3; ++i) {
        TutorialNode dot = tutorialFillNode(u"shell.dots.%1"_s.arg(i), QRectF(sidebar.left() + 12 + i * 17, y, 10, 10), 5,
                                    AdaptiveColor::fixed(dots[size_t(i)]), 2);
        dot.shape = TutorialNode::Shape::ellipse;
        nodes.append(dot);
    }
    y += 10 + 2;

    const TextStyle titleStyle{18, FontWeight::bold};
    // The 16 is 8 of padding above and 8 below; the text's frame leaves both out again.
    const qreal titleHeight = lineHeight(titleStyle) + 16;
    nodes.append(textNode(u"shell.title"_s, QRectF(sidebar.left() + 12, y + 8, kSidebarWidth - 24, titleHeight - 16),
                          appLocalized(u"Pelko"_s), titleStyle, secondaryTextColor()));
    y += titleHeight + 2;

    const QList<Row> navigation = {
        {bilingualText(u"主页"_s, u"Home"_s), u"sun.max"_s, TutorialTab::home, u"home"_s},
        {bilingualText(u"所有录音"_s, u"All Recordings"_s), u"tray.full"_s, std::nullopt, u"all"_s},
        {bilingualText(u"复习"_s, u"Review"_s), u"rectangle.on.rectangle.angled"_s, TutorialTab::review, u"review"_s},
        // The same word in every language.
        {u"Events"_s, u"calendar"_s, TutorialTab::events, u"events"_s},
    };
    const QList<TutorialDemo::Course> courses = TutorialDemo::courses();
    // Two courses are read by index, so the demo list must hold at least two.
    const QList<Row> categories = {
        {courses.at(0).name, u"folder"_s, std::nullopt, u"course.0"_s},
        {courses.at(1).name, u"folder"_s, std::nullopt, u"course.1"_s},
    };
    const qreal rowLeft = sidebar.left() + 6;
    const qreal rowWidth = kSidebarWidth - 12;
    // Captures `y` by reference, so the category rows carry on below the header from where the
    // navigation rows stopped.
    auto addRow = [&](const Row &row) {
        // Two empty optionals compare equal. Without the first test, rows that have no tab would
        // all light up whenever `tab` is empty, and likewise take the hint when `target` is.
        const bool selected = row.item && row.item == tab;
        const bool targeted = row.item && row.item == target;
        const QRectF frame(rowLeft, y, rowWidth, kRowHeight);
        // An unselected row still gets its plate, in the brand colour at opacity 0. The node
        // therefore exists at each step, and a change of selection blends the fill instead of
        // adding and removing a plate.
        TutorialNode plate = tutorialFillNode(u"shell.row."_s + row.id, frame, 9,
                                      selected ? brand.withOpacity(0.14) : brand.withOpacity(0), 1);
        if (targeted)
            tutorialMarkTarget(nodes, plate);
        nodes.append(plate);
        const AdaptiveColor color = selected ? brand : primaryTextColor();
        // The symbol, 14 wide, is centred in a column of 18, hence the extra 2; (32 - 14) / 2 = 9
        // centres it in the row's height.
        nodes.append(symbolNode(plate.id + u".symbol"_s, QRectF(frame.left() + 8 + 2, y + 9, 14, 14), row.symbol,
                                color));
        TutorialNode label = textNode(plate.id + u".label"_s,
                                      QRectF(frame.left() + 8 + 18 + 8, y, rowWidth - 8 - 18 - 8 - 8, kRowHeight),
                                      row.label, TextStyle{13, selected ? FontWeight::semibold : FontWeight::regular},
                                      color);
        // A long course name shrinks to no less than 80 % before it is cut with an ellipsis.
        label.minimumScale = 0.8;
        nodes.append(label);
        y += kRowHeight + 2;
    };
    for (const Row &row : navigation)
        addRow(row);
    const TextStyle headerStyle{11, FontWeight::semibold};
    nodes.append(textNode(u"shell.categories"_s,
                          QRectF(sidebar.left() + 12, y + 16, kSidebarWidth - 24, lineHeight(headerStyle)),
                          bilingualText(u"分类"_s, u"Categories"_s), headerStyle, secondaryTextColor()));
    y += 16 + lineHeight(headerStyle) + 4 + 2;
    for (const Row &row : categories)
        addRow(row);

    // The main panel: toolbar, hairline, page.
    const QRectF page = pageRect();
    // The toolbar's 46 on top of the page's 432 give 478, the same height as the sidebar.
    const QRectF panel(page.left(), kWindowPadding, page.width(), page.height() + kToolbarHeight);
    nodes.append(tutorialFillNode(u"shell.panel"_s, panel, kPanelRadius, themeSurfaceColor(), 0));
    nodes.append(tutorialFillNode(u"shell.toolbar.rule"_s, QRectF(panel.left(), page.top() - 1, panel.width(), 1), 0,
                          hairlineColor(), 3));
    const qreal buttonY = panel.top() + (kToolbarHeight - 30) / 2;
    // Buttons are placed from right to left: each call gives back its left edge, and the next
    // button ends 8 before it. With `right` at 700, a button 83 wide starts at 617 and its
    // neighbour ends at 609.
    qreal right = panel.right() - 14;
    if (recording) {
        right = toolbarButton(nodes, u"shell.toolbar.end"_s, right, buttonY, appLocalized(u"结束"_s), u"stop.fill"_s,
                              dangerColor(), AdaptiveColor::fixed(Qt::white), stopTarget);
        toolbarButton(nodes, u"shell.toolbar.pause"_s, right - 8, buttonY, appLocalized(u"暂停"_s), u"pause.fill"_s,
                      themePanelFill(), primaryTextColor(), false);
    } else {
        right = toolbarButton(nodes, u"shell.toolbar.record"_s, right, buttonY,
                              bilingualText(u"录制"_s, u"Record"_s), u"mic.fill"_s, brand, themeOnBrandColor(), false);
        right = toolbarButton(nodes, u"shell.toolbar.upload"_s, right - 8, buttonY,
                              bilingualText(u"上传"_s, u"Upload"_s), u"square.and.arrow.up"_s, themePanelFill(),
                              primaryTextColor(), false);
        // The search field has a fixed width and takes what is left beside Upload; its right edge
        // shifts with the width of the translated labels.
        const QRectF search(right - 8 - 170, buttonY, 170, 30);
        nodes.append(tutorialFillNode(u"shell.toolbar.search"_s, search, 15, themePanelFill(), 1));
        nodes.append(symbolNode(u"shell.toolbar.search.symbol"_s, QRectF(search.left() + 12, buttonY + 9, 12, 12),
                                u"magnifyingglass"_s, secondaryTextColor()));
        nodes.append(textNode(u"shell.toolbar.search.label"_s,
                              QRectF(search.left() + 30, buttonY, search.width() - 42, 30),
                              bilingualText(u"在主页里搜索"_s, u"Search Home"_s), TextStyle{12, FontWeight::regular},
                              secondaryTextColor()));
    }

    // The page, moved into place and cut at the panel's edges.
    for (TutorialNode node : content) {
        node.frame.translate(page.topLeft());
        if (node.scaleCentre)
            *node.scaleCentre += page.topLeft();
        // A clip of the content's own is in page coordinates too, so it moves along and is then
        // narrowed to the page; it can never widen what shows.
        node.clip = node.clip ? node.clip->translated(page.topLeft()).intersected(page) : page;
        // Lifts the content above the window's own parts, whose highest z is 3, and keeps its
        // inner order.
        node.z += 4;
        nodes.append(node);
    }

    if (AppLanguage::current().isRightToLeft()) {
        // The whole window is flipped at once: the page, at 176 to 714, ends up at 6 to 544.
        for (TutorialNode &node : nodes) {
            if (!node.id.startsWith(u"shell.dots."_s))
                tutorialMirrorNode(node, 720);
        }
        // The dots stay left to right, in the sidebar that now lies on the right.
        for (TutorialNode &node : nodes) {
            // The mirrored sidebar starts at 720 - 170 = 550, so the dots land at 562, 579 and
            // 596. The index is read from the id's last character, so these ids have to end in a
            // single digit.
            if (node.id.startsWith(u"shell.dots."_s))
                node.frame.moveLeft(720 - sidebar.right() + 12 + node.id.back().digitValue() * 17);
        }
    }
    return nodes;
}

} // namespace pelko
