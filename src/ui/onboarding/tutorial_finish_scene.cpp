/*
 * Builds the node list for each step in ending a recording: the recording page, the confirmation
 * over it, the summary with its loader, and the events page. The entry point picks a page from
 * `step`, passes its nodes through the shell and puts the result in a named group. That group name
 * decides whether nodes carry over to the next step or the whole screen cross-fades. The pages
 * keep no state between calls and stack their parts downwards with a running `y`. A node is copied
 * when appended, so its settings must be complete by then.
 */
#include "ui/onboarding/tutorial_finish_scene.h"

#include "core/bilingual_text.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/tutorial_demo.h"
#include "ui/onboarding/tutorial_events_page.h"
#include "ui/onboarding/tutorial_primitives.h"
#include "ui/onboarding/tutorial_recording_page.h"
#include "ui/onboarding/tutorial_shell.h"

using namespace Qt::StringLiterals;

namespace pelko {

namespace tutorial_finish_scene_detail {

// The dialog is laid out directly in these canvas coordinates and joins the list after the shell
// has run; the summary uses page coordinates and goes through the shell.
constexpr qreal kCanvasWidth = 720;
constexpr qreal kCanvasHeight = 490;
// The dialog's layers count up from here: backdrop 100, card 101, title and buttons 102, button
// labels 103, tap hint 110. It has to stay above the z values of the shell and its page.
constexpr qreal kDialogZ = 100;
constexpr qreal kSummaryPadding = 22;

// A centred text that wraps across `width`; gives back its height.
qreal centredText(TutorialNodes &nodes, const QString &id, qreal left, qreal y, qreal width, const QString &text,
                  const TextStyle &style, const AdaptiveColor &color, qreal z)
{
    // Measured with the same style and width as the node gets, so the wrapped lines fill the frame
    // exactly and the caller can advance `y` by the result.
    const qreal height = tutorialWrappedHeight(text, style, width);
    TutorialNode node = tutorialTextNode(id, QRectF(left, y, width, height), text, style, color, z);
    node.alignment = Qt::AlignCenter;
    nodes.append(node);
    return height;
}

// A text at the leading edge that wraps across `width`; gives back its height.
qreal leadingText(TutorialNodes &nodes, const QString &id, qreal left, qreal y, qreal width, const QString &text,
                  const TextStyle &style, const AdaptiveColor &color)
{
    const qreal height = tutorialWrappedHeight(text, style, width);
    TutorialNode node = tutorialTextNode(id, QRectF(left, y, width, height), text, style, color, 2);
    node.alignment = Qt::AlignLeading | Qt::AlignTop;
    nodes.append(node);
    return height;
}

} // namespace tutorial_finish_scene_detail

// Sizes the card from the measured title first, because its centred position depends on the full
// height, then walks down from its top edge.
TutorialNodes TutorialEndDialog::nodes() const
{
    using namespace tutorial_finish_scene_detail;
    TutorialNodes nodes;
    // Covers the whole canvas, so nothing beneath is within reach; it takes clicks without acting on them.
    nodes.append(tutorialFillNode(u"dialog.backdrop"_s, QRectF(0, 0, kCanvasWidth, kCanvasHeight), 0,
                                  AdaptiveColor::fixed(QColor(0, 0, 0, 56)), kDialogZ));

    const qreal inner = kCardWidth - 40;
    const TextStyle titleStyle{18, FontWeight::semibold};
    const QString title = bilingualText(u"结束这段录音？"_s, u"End this recording?"_s);
    const qreal titleHeight = tutorialWrappedHeight(title, titleStyle, inner);
    // Top margin, title, gap, first button, gap, second button, bottom margin. These terms must
    // match the steps of `y` below: a title 22 high gives a card of 176, whose top is at (490 -
    // 176) / 2 = 157.
    const qreal height = 20 + titleHeight + 14 + 46 + 8 + 46 + 20;
    const QRectF card((kCanvasWidth - kCardWidth) / 2, (kCanvasHeight - height) / 2, kCardWidth, height);
    nodes.append(tutorialFillNode(u"dialog.card"_s, card, 28, themeControlBackground(), kDialogZ + 1));
    const qreal left = card.left() + 20;
    qreal y = card.top() + 20;
    // The returned height is not needed here, as the title was already measured to size the card.
    centredText(nodes, u"dialog.title"_s, left, y, inner, title, titleStyle, primaryTextColor(), kDialogZ + 2);
    y += titleHeight + 14;

    const AdaptiveColor brand = themeBrandColor();
    TutorialNode end = tutorialFillNode(u"dialog.end"_s, QRectF(left, y, inner, 46), 23, brand, kDialogZ + 2);
    // Sets `target` on `end` itself and appends only the hint, so this has to run before `end` is
    // copied into the list.
    tutorialMarkTarget(nodes, end);
    // The last node is still the hint just appended; lifting it after `end` is added would raise
    // the button instead. At 110 the dot lies over the label at 103.
    nodes.last().z = kDialogZ + 10;
    nodes.append(end);
    TutorialNode endLabel = tutorialTextNode(u"dialog.end.label"_s, QRectF(left + 12, y, inner - 24, 46),
                                             bilingualText(u"结束并生成 AI 总结"_s, u"End & Summarize"_s),
                                             TextStyle{15.5, FontWeight::semibold}, themeOnBrandColor(),
                                             kDialogZ + 3);
    endLabel.alignment = Qt::AlignCenter;
    // The label has 250 - 24 = 226 points for its one line; a longer wording shrinks to 70 %
    // before it is cut.
    endLabel.minimumScale = 0.7;
    nodes.append(endLabel);
    y += 46 + 8;
    nodes.append(tutorialFillNode(u"dialog.keep"_s, QRectF(left, y, inner, 46), 23,
                                  primaryTextColor().withOpacity(0.06), kDialogZ + 2));
    TutorialNode keepLabel = tutorialTextNode(u"dialog.keep.label"_s, QRectF(left, y, inner, 46),
                                              bilingualText(u"继续录音"_s, u"Keep Recording"_s),
                                              TextStyle{15.5, FontWeight::medium}, primaryTextColor(), kDialogZ + 3);
    keepLabel.alignment = Qt::AlignCenter;
    nodes.append(keepLabel);
    return nodes;
}

// Step 2 gives the title and the loader; other values give the title and the written summary. The
// title has the same id and place in both, so within one group it stays put while the rest
// changes.
TutorialNodes TutorialSummaryPage::nodes() const
{
    using namespace tutorial_finish_scene_detail;
    TutorialNodes nodes;
    const QSizeF page = TutorialShell::pageRect().size();
    const qreal left = kSummaryPadding;
    const qreal width = page.width() - 2 * kSummaryPadding;
    qreal y = kSummaryPadding;
    const TextStyle titleStyle{20, FontWeight::bold};
    y += leadingText(nodes, u"summary.title"_s, left, y, width, bilingualText(u"经济学 101"_s, u"Economics 101"_s),
                     titleStyle, primaryTextColor());
    y += 14;

    if (step == 2) {
        // The loader and its line, centred in the space left below the title.
        const TextStyle style{15, FontWeight::regular};
        const qreal lineHeight = tutorialLineHeight(style);
        const qreal free = page.height() - kSummaryPadding - y;
        // Centres loader, gap and line as one block. On a page 432 high with `y` at 60 and a line
        // of 18, 350 points are free and the block takes 142, so it starts at 60 + 104 = 164.
        qreal top = y + (free - (112 + 12 + lineHeight)) / 2;
        TutorialNode loader;
        loader.id = u"summary.loader"_s;
        loader.frame = QRectF(left + (width - 112) / 2, top, 112, 112);
        loader.z = 2;
        // Runs when the node is inserted, so the loader's run starts with the beat that first
        // shows it.
        loader.makeView = [] { return new TutorialLoader(112); };
        nodes.append(loader);
        top += 112 + 12;
        TutorialNode label = tutorialTextNode(u"summary.loading"_s, QRectF(left, top, width, lineHeight),
                                              bilingualText(u"正在总结…"_s, u"Summarizing…"_s), style,
                                              secondaryTextColor(), 2);
        label.alignment = Qt::AlignCenter;
        nodes.append(label);
        return nodes;
    }

    // Collected apart from the title so that the rise set at the end applies to the written part
    // alone.
    TutorialNodes summary;
    const TextStyle headingStyle{18, FontWeight::bold};
    const TextStyle bodyStyle{16, FontWeight::regular};
    y += leadingText(summary, u"summary.overview"_s, left, y, width, bilingualText(u"概要"_s, u"Overview"_s),
                     headingStyle, primaryTextColor());
    y += 12;
    y += leadingText(summary, u"summary.point.0"_s, left, y, width,
                     bilingualText(u"价格由供给和需求共同决定。"_s, u"Prices are set by supply and demand together."_s),
                     bodyStyle, primaryTextColor());
    y += 12;
    y += leadingText(summary, u"summary.point.1"_s, left, y, width,
                     bilingualText(u"需求上升，价格往往上涨"_s, u"When demand rises, prices tend to go up"_s), bodyStyle,
                     primaryTextColor());
    y += 12 + 6;
    y += leadingText(summary, u"summary.todos"_s, left, y, width, bilingualText(u"待办"_s, u"To-dos"_s), headingStyle,
                     primaryTextColor());
    y += 12;

    const AdaptiveColor brand = themeBrandColor();
    const TextStyle todoStyle{16, FontWeight::semibold};
    const TextStyle dueStyle{13, FontWeight::regular};
    const qreal textHeight = tutorialLineHeight(todoStyle) + 2 + tutorialLineHeight(dueStyle);
    // The row is as high as the taller of the 20-point box and the two text lines, plus 12 above
    // and below: text of 38 gives a card of 62.
    const QRectF card(left, y, width, 12 + std::max<qreal>(20, textHeight) + 12);
    summary.append(tutorialFillNode(u"summary.todo"_s, card, 14, brand.withOpacity(0.10), 1));
    summary.append(tutorialSymbolNode(u"summary.todo.box"_s, QRectF(card.left() + 12, card.center().y() - 10, 20, 20),
                                      u"square"_s, brand, 2));
    // Past the padding, the box and a gap of 10. On a page 538 wide the card spans 22 to 516, so
    // the text starts at 64 and is 516 - 12 - 64 = 440 wide.
    const qreal textLeft = card.left() + 12 + 20 + 10;
    const qreal textWidth = card.right() - 12 - textLeft;
    const qreal textTop = card.center().y() - textHeight / 2;
    summary.append(tutorialTextNode(u"summary.todo.title"_s,
                                    QRectF(textLeft, textTop, textWidth, tutorialLineHeight(todoStyle)),
                                    bilingualText(u"交作业 4"_s, u"Hand in Assignment 4"_s), todoStyle,
                                    primaryTextColor(), 2));
    summary.append(tutorialTextNode(u"summary.todo.due"_s,
                                    QRectF(textLeft, textTop + tutorialLineHeight(todoStyle) + 2, textWidth,
                                           tutorialLineHeight(dueStyle)),
                                    TutorialDemo::dateText(tutorialNextFriday()), dueStyle, brand, 2));
    // Overrides the default fade in one place, so a node added to `summary` above moves with the
    // others.
    for (TutorialNode &node : summary) {
        node.insertion = node.removal = TutorialNode::Transition::rise;
        node.riseDistance = 14;
    }
    nodes.append(summary);
    return nodes;
}

namespace TutorialFinishScene {

TutorialNodes nodes(int step, TutorialDevice device)
{
    TutorialShell shell;
    shell.device = device;
    // Steps below 0 also land here, but without a stop target, since that is set for 0 alone.
    if (step <= 1) {
        shell.recording = true;
        shell.stopTarget = step == 0;
        TutorialRecordingPage page;
        page.device = device;
        page.lines = 2;
        page.ending = true;
        page.time = u"50:12"_s;
        page.stopTarget = shell.stopTarget;
        // Steps 0 and 1 share this group, so the recording page stays in place while the dialog
        // appears. The dialog is added after grouping and its ids therefore carry no group prefix.
        TutorialNodes nodes = tutorialGroup(shell.nodes(page.nodes()), u"recording"_s);
        if (step == 1)
            nodes.append(TutorialEndDialog().nodes());
        return nodes;
    }
    if (step <= 4) {
        TutorialNodes summary = TutorialSummaryPage{step}.nodes();
        if (step == 4) {
            shell.target = TutorialTab::events;
            // A screen of its own with the same look: it fades over the last one rather than rising again.
            for (TutorialNode &node : summary)
                node.insertion = TutorialNode::Transition::opacity;
        }
        // The group name changes at step 4 although the content does not. Steps 2 and 3 share
        // "summary", which lets the title persist while the loader gives way to the text.
        return tutorialGroup(shell.nodes(summary), step == 4 ? u"summary.events"_s : u"summary"_s);
    }
    // Reached from step 5 on. The demo classes and the added assignment are both switched on, so
    // the page shows the to-do from the summary as an event.
    shell.tab = TutorialTab::events;
    TutorialEventsPage events;
    events.classes = true;
    events.added = true;
    return tutorialGroup(shell.nodes(events.nodes()), u"events"_s);
}

} // namespace TutorialFinishScene

} // namespace pelko
