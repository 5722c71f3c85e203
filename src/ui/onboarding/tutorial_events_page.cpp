/*
 * Lays out a mock events page as a flat list of absolutely placed nodes, in page coordinates. The
 * page works from top to bottom with a running y: header and button, month grid beside today's
 * classes, then a row of event cards, each built by the row type inside a frame the page hands it.
 * Flags on the page switch on the tap target, the open menu, the class list and the added event,
 * while the sections keep their places. Z values, not the order of appending, are what put the
 * menu above the content. Texts and dates are worked out on each call, so the result follows the
 * language and the clock.
 */
#include "ui/onboarding/tutorial_events_page.h"

#include "core/bilingual_text.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/tutorial_demo.h"
#include "ui/onboarding/tutorial_primitives.h"
#include "ui/onboarding/tutorial_shell.h"


using namespace Qt::StringLiterals;

namespace pelko {

namespace tutorial_events_page_detail {

// The page's margin at the left, right and top; the usable width is the page width less twice
// this.
constexpr qreal kPadding = 18;

qreal lineHeight(const TextStyle &style)
{
    return tutorialLineHeight(style);
}

qreal textWidth(const QString &text, const TextStyle &style)
{
    return tutorialTextWidth(text, style);
}

} // namespace tutorial_events_page_detail

// Places three lines of text, date, title and source, at the left of the frame and an empty check
// box at the right. The card lies at z 1 and its contents at 2. The ids of the parts are made by
// adding a suffix to `id`, so `id` must be unique among the rows of a page.
TutorialNodes TutorialEventRow::nodes(const QString &id, const QRectF &frame) const
{
    using namespace tutorial_events_page_detail;
    TutorialNodes nodes;
    const AdaptiveColor brand = themeBrandColor();
    TutorialNode card = tutorialFillNode(id, frame, 18, highlight ? brand.withOpacity(0.10) : themePanelFill(), 1);
    // A plain row keeps a transparent stroke of the same width, so highlighting changes colours
    // only and no geometry.
    card.stroke = highlight ? brand.withOpacity(0.5) : AdaptiveColor::fixed(Qt::transparent);
    card.strokeWidth = 1.5;
    nodes.append(card);
    const QRectF inner = frame.adjusted(14, 14, -14, -14);
    // Keeps the text clear of the check box: 20 points for the box and 10 for the gap.
    const qreal textRight = inner.right() - 20 - 10;
    const TextStyle small{12, FontWeight::regular};
    const TextStyle titleStyle{16, FontWeight::semibold};
    // Centres the block of two small lines, one title line and two gaps of 5. In the page's
    // 96-point frame the inner height is 68, so a block 58 high would start 5 points down.
    qreal y = inner.top() + (inner.height() - (lineHeight(small) * 2 + lineHeight(titleStyle) + 10)) / 2;
    nodes.append(tutorialSymbolNode(id + u".date.symbol"_s, QRectF(inner.left(), y + 1, 12, 12), u"calendar"_s,
                        secondaryTextColor(), 2));
    const QString dateLine = TutorialDemo::dateText(date);
    // The first 18 is the calendar symbol with its gap, the second the 6-point gap and 12-point
    // bell after the date. A long date is cut to this width, so the bell ends at textRight at the
    // latest.
    const qreal dateWidth = std::min(textWidth(dateLine, small), textRight - inner.left() - 18 - 18);
    nodes.append(tutorialTextNode(id + u".date"_s, QRectF(inner.left() + 18, y, dateWidth, lineHeight(small)), dateLine, small,
                      secondaryTextColor(), 2));
    nodes.append(tutorialSymbolNode(id + u".bell"_s, QRectF(inner.left() + 18 + dateWidth + 6, y + 1, 12, 12), u"bell"_s,
                        secondaryTextColor(), 2));
    y += lineHeight(small) + 5;
    TutorialNode titleNode = tutorialTextNode(id + u".title"_s, QRectF(inner.left(), y, textRight - inner.left(),
                                                           lineHeight(titleStyle)),
                                  title, titleStyle, primaryTextColor(), 2);
    titleNode.minimumScale = 0.8;
    nodes.append(titleNode);
    y += lineHeight(titleStyle) + 5;
    nodes.append(tutorialSymbolNode(id + u".source.symbol"_s, QRectF(inner.left(), y + 1, 12, 12), u"waveform"_s, brand, 2));
    nodes.append(tutorialTextNode(id + u".source"_s, QRectF(inner.left() + 18, y, textRight - inner.left() - 18,
                                                lineHeight(small)),
                      source, small, brand, 2));
    // Centred on the whole frame, not on a text line. The fill is transparent, so only the stroke
    // shows and the box looks unticked.
    TutorialNode box = tutorialFillNode(id + u".check"_s, QRectF(inner.right() - 20, frame.center().y() - 10, 20, 20), 5,
                             AdaptiveColor::fixed(Qt::transparent), 2);
    box.stroke = secondaryTextColor().withOpacity(0.5);
    box.strokeWidth = 1.5;
    nodes.append(box);
    return nodes;
}

// The flags are read here and nothing is stored, so equal flags give the same layout for the same
// day and language. Ids stay the same from call to call, which lets a node be recognised between
// two states of the page.
TutorialNodes TutorialEventsPage::nodes() const
{
    using namespace tutorial_events_page_detail;
    TutorialNodes nodes;
    const AdaptiveColor brand = themeBrandColor();
    const qreal width = TutorialShell::pageRect().width() - 2 * kPadding;
    const qreal left = kPadding;
    qreal y = kPadding;

    // The header; raised, so the open menu lies over everything below it.
    constexpr qreal kHeaderZ = 20;
    const TextStyle titleStyle{24, FontWeight::bold};
    nodes.append(tutorialTextNode(u"events.title"_s, QRectF(left, y, width / 2, 34), appLocalized(u"Events"_s), titleStyle,
                      primaryTextColor(), kHeaderZ));
    const TextStyle buttonStyle{13, FontWeight::semibold};
    const QString newEvent = bilingualText(u"新建事件"_s, u"New Event"_s);
    // The sum of what is placed below from left to right: margin 14, plus 12, gap 6, label, gap 6,
    // chevron 9, margin 14. With a label 60 wide the button is 121 and the chevron starts at 98,
    // ending 14 short of the edge. Change a step of x together with this sum.
    const qreal buttonWidth = 14 + 12 + 6 + textWidth(newEvent, buttonStyle) + 6 + 9 + 14;
    const QRectF button(left + width - buttonWidth, y, buttonWidth, 34);
    TutorialNode face = tutorialFillNode(u"events.new"_s, button, 17, brand, kHeaderZ);
    // The target flag has to be set before `face` is appended, as the list holds its own copy. The
    // hint is dereferenced unchecked, which relies on the `true` passed as its first argument
    // yielding one.
    if (plusTarget) {
        face.target = true;
        nodes.append(*tutorialTapHint(true, u"events.new.hint"_s, button, kHeaderZ + 10));
    }
    nodes.append(face);
    qreal x = button.left() + 14;
    nodes.append(tutorialSymbolNode(u"events.new.plus"_s, QRectF(x, y + 11, 12, 12), u"plus"_s, themeOnBrandColor(), kHeaderZ + 1));
    x += 12 + 6;
    nodes.append(tutorialTextNode(u"events.new.label"_s, QRectF(x, y, textWidth(newEvent, buttonStyle), 34), newEvent,
                      buttonStyle, themeOnBrandColor(), kHeaderZ + 1));
    x += textWidth(newEvent, buttonStyle) + 6;
    TutorialNode chevron = tutorialSymbolNode(u"events.new.chevron"_s, QRectF(x, y + 12.5, 9, 9), u"chevron.down"_s,
                                  themeOnBrandColor(), kHeaderZ + 1);
    chevron.opacity = 0.8;
    nodes.append(chevron);

    if (menuOpen) {
        // Hangs 50 points below the button's top, right edges flush, growing from its top-trailing corner.
        const QList<std::pair<QString, QString>> rows = {
            {u"plus"_s, newEvent},
            {u"square.and.arrow.up"_s, bilingualText(u"添加课表或考试"_s, u"Add Timetable or Exams"_s)},
            {u"square.and.pencil"_s, bilingualText(u"手动添加课程"_s, u"Add Classes Manually"_s)},
        };
        // The height is 8 + 3 × 40 + 8 = 136, with the row count written out, so a fourth entry in
        // `rows` needs the 3 changed too. The menu starts 16 points below the 34-point button and
        // reaches down over the grid and the classes.
        const QRectF menu(button.right() - kMenuWidth, button.top() + 50, kMenuWidth, 8 + 3 * 40 + 8);
        TutorialNode background = tutorialFillNode(u"events.menu"_s, menu, 22, themeControlBackground(), kHeaderZ + 2);
        background.stroke = primaryTextColor().withOpacity(0.10);
        background.strokeWidth = 1;
        background.insertion = background.removal = TutorialNode::Transition::scale;
        background.shadowLevel = 2;
        nodes.append(background);
        for (int i = 0; i < rows.size(); ++i) {
            // Row i starts 8 + 40 × i below the menu's top, so the middle row spans 48 to 88.
            const QRectF row(menu.left() + 8, menu.top() + 8 + i * 40, kMenuWidth - 16, 40);
            const QString id = u"events.menu.row.%1"_s.arg(i);
            TutorialNode area = tutorialFillNode(id, row, 12, AdaptiveColor::fixed(Qt::transparent), kHeaderZ + 3);
            // The target is picked by position, the timetable entry being second in `rows`;
            // reordering the list moves the target to another entry.
            if (i == 1) {
                area.target = true;
                // The hint sits at the row's trailing edge.
                nodes.append(*tutorialTapHint(true, id + u".hint"_s,
                                              QRectF(row.right() - 10 - 38, row.top(), 38, row.height()),
                                              kHeaderZ + 10));
            }
            nodes.append(area);
            // The 15-point symbol is centred in a slot 24 wide and 40 high: (24 − 15) / 2 = 4.5
            // and (40 − 15) / 2 = 12.5. The label starts 12 after the slot, at 46, and ends 20
            // before the row's trailing edge.
            TutorialNode icon = tutorialSymbolNode(id + u".symbol"_s, QRectF(row.left() + 10 + 4.5, row.top() + 12.5, 15, 15),
                                       rows.at(i).first, primaryTextColor(), kHeaderZ + 4);
            icon.insertion = icon.removal = TutorialNode::Transition::scale;
            nodes.append(icon);
            TutorialNode label = tutorialTextNode(id + u".label"_s, QRectF(row.left() + 10 + 24 + 12, row.top(),
                                                               row.width() - 56 - 10, 40),
                                      rows.at(i).second, TextStyle{15, FontWeight::regular}, primaryTextColor(),
                                      kHeaderZ + 4);
            label.minimumScale = 0.7;
            label.insertion = label.removal = TutorialNode::Transition::scale;
            nodes.append(label);
        }
    }
    // Advances by the button's height and a gap only; an open menu overlays the content and does
    // not push it down.
    y += 34 + 14;

    // The month grid: 1 to 30 and five empty cells, whatever the month.
    const QRectF grid(left, y, 190, 170);
    nodes.append(tutorialFillNode(u"events.calendar"_s, grid, 20, themePanelFill(), 1));
    const QRectF cells = grid.adjusted(12, 12, -12, -12);
    const TextStyle dayStyle{11, FontWeight::regular};
    const qreal cellWidth = cells.width() / 7;
    // Five rows and four gaps of 7 fill the height: the cells are 170 − 24 = 146 high, so a row is
    // (146 − 28) / 5 = 23.6. Columns have no gap between them.
    const qreal rowHeight = (cells.height() - 4 * 7) / 5;
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 7; ++c) {
            // Counts row by row from 1: r = 1, c = 2 gives 10, and r = 4, c = 1 gives 30, after
            // which the rest of the last row is skipped.
            const int day = 7 * r + c + 1;
            if (day > 30)
                continue;
            TutorialNode number = tutorialTextNode(u"events.calendar.%1"_s.arg(day),
                                       QRectF(cells.left() + c * cellWidth, cells.top() + r * (rowHeight + 7),
                                              cellWidth, rowHeight),
                                       QString::number(day), dayStyle, primaryTextColor(), 2);
            number.alignment = Qt::AlignCenter;
            number.opacity = 0.6;
            nodes.append(number);
        }
    }

    // Today's classes.
    const QRectF card(grid.right() + 14, y, width - 190 - 14, 170);
    nodes.append(tutorialFillNode(u"events.classes"_s, card, 20, themePanelFill(), 1));
    const QRectF inner = card.adjusted(14, 14, -14, -14);
    const TextStyle headingStyle{16, FontWeight::bold};
    const qreal headingHeight = lineHeight(headingStyle);
    nodes.append(tutorialSymbolNode(u"events.classes.symbol"_s, QRectF(inner.left(), inner.top() + (headingHeight - 16) / 2, 16, 16),
                        u"graduationcap.fill"_s, AdaptiveColor::fixed(QColor(52, 199, 89)), 2));
    TutorialNode heading = tutorialTextNode(u"events.classes.title"_s, QRectF(inner.left() + 24, inner.top(), inner.width() - 24,
                                                                  headingHeight),
                                bilingualText(u"今天的课"_s, u"Today’s Classes"_s), headingStyle, primaryTextColor(), 2);
    heading.minimumScale = 0.7;
    nodes.append(heading);
    // Two class rows with their gap take 110 of the card's inner 142 points, and this gap 10,
    // which leaves 22 for the heading. A third course would run past the card.
    qreal rowTop = inner.top() + headingHeight + 10;
    if (classes) {
        for (const TutorialDemo::Course &course : TutorialDemo::courses()) {
            // Keyed by position: the name changes with the language, the row does not.
            const QString id = u"events.class.%1"_s.arg(course.room);
            const QRectF row(inner.left(), rowTop, inner.width(), 50);
            // Remembers where this course's nodes begin, so the loop at the end gives the rise
            // transition to its six nodes and leaves the earlier ones alone.
            const qsizetype first = nodes.size();
            nodes.append(tutorialFillNode(id, row, 14, AdaptiveColor::fixed(course.tint).withOpacity(0.10), 2));
            nodes.append(tutorialFillNode(id + u".bar"_s, QRectF(row.left() + 8, row.top() + 8, 4, 34), 2,
                               AdaptiveColor::fixed(course.tint), 3));
            const TextStyle timeStyle{13.5, FontWeight::semibold};
            const TextStyle smallStyle{11.5, FontWeight::regular};
            TutorialNode start = tutorialTextNode(id + u".time"_s, QRectF(row.left() + 22, row.top() + 8, 44, 18),
                                                  course.time, timeStyle, primaryTextColor(), 3);
            start.tabularDigits = true;
            nodes.append(start);
            TutorialNode end = tutorialTextNode(id + u".end"_s, QRectF(row.left() + 22, row.top() + 27, 44, 15), course.end,
                                                smallStyle, secondaryTextColor(), 3);
            end.tabularDigits = true;
            nodes.append(end);
            // Name and room start at 76, past the column of times, and end 8 points before the
            // row's edge.
            nodes.append(tutorialTextNode(id + u".name"_s, QRectF(row.left() + 76, row.top() + 8, row.width() - 84, 18),
                              course.name, TextStyle{14.5, FontWeight::semibold}, primaryTextColor(), 3));
            nodes.append(tutorialTextNode(id + u".room"_s, QRectF(row.left() + 76, row.top() + 27, row.width() - 84, 15),
                              course.room, smallStyle, secondaryTextColor(), 3));
            for (qsizetype i = first; i < nodes.size(); ++i)
                nodes[i].insertion = nodes[i].removal = TutorialNode::Transition::rise;
            rowTop += 50 + 10;
        }
    } else {
        // Stands where the first class row would be, so the heading does not move when the classes
        // appear.
        TutorialNode none = tutorialTextNode(u"events.classes.none"_s, QRectF(inner.left(), rowTop, inner.width(), 60),
                                 bilingualText(u"没有课"_s, u"No classes"_s), TextStyle{13, FontWeight::regular},
                                 secondaryTextColor(), 2);
        none.alignment = Qt::AlignCenter;
        nodes.append(none);
    }
    // The fixed card height is added whether or not classes are shown, so the section below stays
    // in place.
    y += 170 + 14;

    // The next seven days.
    const TextStyle sectionStyle{13.5, FontWeight::bold};
    const QString sectionTitle = bilingualText(u"未来 7 天"_s, u"Next 7 Days"_s);
    // Symbol and title with their gaps and margins; the title's own width below is the pill less
    // 32 before it and 12 after it, which is again the measured text width.
    const QRectF pill(left, y, 12 + 14 + 6 + textWidth(sectionTitle, sectionStyle) + 12, 28);
    nodes.append(tutorialFillNode(u"events.next"_s, pill, 14, brand.withOpacity(0.13), 1));
    nodes.append(tutorialSymbolNode(u"events.next.symbol"_s, QRectF(pill.left() + 12, y + 7, 14, 14), u"calendar"_s, brand, 2));
    nodes.append(tutorialTextNode(u"events.next.title"_s, QRectF(pill.left() + 32, y, pill.width() - 44, 28), sectionTitle,
                      sectionStyle, brand, 2));
    y += 28 + 10;

    const Date friday = tutorialNextFriday();
    // Each row is paired with its id prefix. The assignment goes first when present, so it takes
    // the left place and the quiz moves to the right.
    QList<std::pair<QString, TutorialEventRow>> rows;
    if (added) {
        rows.append({u"events.assignment"_s,
                     TutorialEventRow{bilingualText(u"交作业 4"_s, u"Hand in Assignment 4"_s), friday,
                                      bilingualText(u"经济学 101"_s, u"Economics 101"_s), true}});
    }
    rows.append({u"events.quiz"_s, TutorialEventRow{bilingualText(u"小测验 2"_s, u"Quiz 2"_s),
                                                    friday.addingTimeInterval(259200),
                                                    bilingualText(u"世界史"_s, u"World History"_s), false}});
    // The quiz is appended in either case, so the divisor is at least 1. With a width of 412, one
    // row takes all of it; two take (412 − 12) / 2 = 200 each, the second starting at 212.
    const qreal rowWidth = (width - 12 * (rows.size() - 1)) / rows.size();
    for (int i = 0; i < rows.size(); ++i) {
        TutorialNodes row = rows.at(i).second.nodes(rows.at(i).first,
                                                    QRectF(left + i * (rowWidth + 12), y, rowWidth, 96));
        // Every node of the added card gets the same transition, so its parts appear together; the
        // quiz card keeps the default.
        if (rows.at(i).first == u"events.assignment") {
            for (TutorialNode &node : row)
                node.insertion = node.removal = TutorialNode::Transition::scale;
        }
        nodes.append(row);
    }
    return nodes;
}

} // namespace pelko
