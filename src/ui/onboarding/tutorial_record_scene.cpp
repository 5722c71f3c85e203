/*
 * Turns a beat number into the list of nodes that draws one moment of the recording scene. The
 * entry point at the bottom picks a builder by beat: the first two give page content that a
 * TutorialShell wraps, while the last two draw on the whole canvas and go through the mirroring
 * step instead. Layouts keep a running y from top to bottom, so a height changed early moves what
 * comes after it. Nothing is stored between calls; continuity from beat to beat rests on node ids
 * and group names staying the same.
 */
#include "ui/onboarding/tutorial_record_scene.h"

#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/tutorial_demo.h"
#include "ui/onboarding/tutorial_primitives.h"
#include "ui/onboarding/tutorial_recording_page.h"
#include "ui/onboarding/tutorial_shell.h"

#include <array>

using namespace Qt::StringLiterals;

namespace pelko {

namespace tutorial_record_scene_detail {

// The full canvas, used by the two builders that draw without the shell and by their mirroring.
// Page content is sized by TutorialShell::pageRect() instead.
constexpr qreal kCanvasWidth = 720;
constexpr qreal kCanvasHeight = 490;

// End colour of the two backdrops, which start from the brand colour; each thins it with its own
// opacity.
AdaptiveColor purple()
{
    return AdaptiveColor(QColor(0xAF, 0x52, 0xDE), QColor(0xBF, 0x5A, 0xF2));
}

// The label of a settings card row at its leading edge, leaving `trailing` and a gap of 8 for the value.
void settingsRow(TutorialNodes &nodes, const QString &id, const QRectF &row, const QString &label, qreal trailing)
{
    const TextStyle style{15, FontWeight::regular};
    // The 28 is an inset of 14 at both ends, the same inset the callers use for the value. A row
    // 340 wide with a 44 switch leaves 340 - 28 - 44 - 8 = 260 for the label.
    TutorialNode text = tutorialTextNode(id, QRectF(row.left() + 14, row.top(), row.width() - 28 - trailing - 8,
                                                    row.height()),
                                         label, style, primaryTextColor(), 2);
    // Lets a label too long for that space shrink, down to 70 %.
    text.minimumScale = 0.7;
    nodes.append(text);
}

// A column centred on the page: badge, title, card with two rows, start button. Positions count
// from the page's own corner, since only the size of pageRect() is used here.
TutorialNodes readyPage()
{
    TutorialNodes nodes;
    const QSizeF page = TutorialShell::pageRect().size();
    const AdaptiveColor brand = themeBrandColor();
    // Capped at 380 less 20 on either side, so a page at least 380 wide gives a column of 340.
    const qreal columnWidth = std::min<qreal>(380, page.width()) - 40;
    const qreal left = (page.width() - columnWidth) / 2;
    const TextStyle titleStyle{20, FontWeight::bold};
    const qreal titleHeight = tutorialLineHeight(titleStyle);
    const qreal cardHeight = 48 + 1 + 48;
    // This sum must match the steps y takes below: 14 at both ends and between the four blocks,
    // plus 70, the title, the card's 97 and the button's 50. A block added in one place but not
    // the other puts the column off centre.
    const qreal height = 14 + 70 + 14 + titleHeight + 14 + cardHeight + 14 + 50 + 14;
    qreal y = (page.height() - height) / 2 + 14;

    TutorialNode badge = tutorialFillNode(u"ready.badge"_s, QRectF(page.width() / 2 - 35, y, 70, 70), 35,
                                          brand.withOpacity(0.12), 1);
    badge.shape = TutorialNode::Shape::ellipse;
    nodes.append(badge);
    nodes.append(tutorialSymbolNode(u"ready.badge.symbol"_s, QRectF(page.width() / 2 - 15, y + 20, 30, 30), u"mic"_s,
                                    brand, 2));
    y += 70 + 14;
    TutorialNode title = tutorialTextNode(u"ready.title"_s, QRectF(left, y, columnWidth, titleHeight),
                                          bilingualText(u"准备录音"_s, u"Ready to Record"_s), titleStyle,
                                          primaryTextColor(), 2);
    title.alignment = Qt::AlignCenter;
    nodes.append(title);
    y += titleHeight + 14;

    const QRectF card(left, y, columnWidth, cardHeight);
    nodes.append(tutorialFillNode(u"ready.card"_s, card, 18, themePanelFill(), 1));
    const TextStyle style{15, FontWeight::regular};
    const QString english = u"English"_s;
    // Measured first because the value sits flush with the trailing inset and the label has to
    // stop short of it.
    const qreal englishWidth = tutorialTextWidth(english, style);
    const QRectF languageRow(card.left(), card.top(), card.width(), 48);
    settingsRow(nodes, u"ready.language"_s, languageRow,
                bilingualText(u"录音语言"_s, u"Recording Language"_s), englishWidth);
    TutorialNode englishNode = tutorialTextNode(
        u"ready.language.value"_s, QRectF(languageRow.right() - 14 - englishWidth, languageRow.top(), englishWidth, 48),
        english, style, brand, 2);
    englishNode.leftToRight = true;
    nodes.append(englishNode);
    nodes.append(tutorialFillNode(u"ready.card.rule"_s, QRectF(card.left() + 14, card.top() + 48, card.width() - 28, 1),
                                  0, dynamicColor(0x000000, 0xFFFFFF).withOpacity(0.07), 2));
    // 49 is the first row's 48 plus the rule's 1.
    const QRectF translationRow(card.left(), card.top() + 49, card.width(), 48);
    settingsRow(nodes, u"ready.translation"_s, translationRow,
                bilingualText(u"实时翻译"_s, u"Live Translation"_s), 44);
    const QRectF toggle(translationRow.right() - 14 - 44, translationRow.center().y() - 13, 44, 26);
    nodes.append(tutorialFillNode(u"ready.translation.switch"_s, toggle, 13, brand, 2));
    // The knob rests against the right end, which shows the switch as on. An inset of 3 fixes its
    // size: 26 - 2 * 3 = 20.
    TutorialNode knob = tutorialFillNode(u"ready.translation.knob"_s,
                                         QRectF(toggle.right() - 3 - 20, toggle.top() + 3, 20, 20), 10,
                                         AdaptiveColor::fixed(Qt::white), 3);
    knob.shape = TutorialNode::Shape::ellipse;
    nodes.append(knob);
    y += cardHeight + 14;

    TutorialNode start = tutorialFillNode(u"ready.start"_s, QRectF(left, y, columnWidth, 50), 25, brand, 1);
    // Has to come before the append: the list stores a copy, so marking `start` afterwards would
    // leave the copy in the list unmarked.
    tutorialMarkTarget(nodes, start);
    nodes.append(start);
    const TextStyle startStyle{16, FontWeight::semibold};
    const QString startLabel = bilingualText(u"开始录音"_s, u"Start Recording"_s);
    // The cap keeps symbol, gap and label inside the capsule. In a column of 340 the label gets at
    // most 280, and 16 + 6 + 280 = 302 leaves 19 at each end.
    const qreal labelWidth = std::min(tutorialTextWidth(startLabel, startStyle), columnWidth - 60);
    const qreal labelLeft = left + (columnWidth - (16 + 6 + labelWidth)) / 2;
    nodes.append(tutorialSymbolNode(u"ready.start.symbol"_s, QRectF(labelLeft, y + 17, 16, 16), u"mic.fill"_s,
                                    themeOnBrandColor(), 2));
    nodes.append(tutorialTextNode(u"ready.start.label"_s, QRectF(labelLeft + 22, y, labelWidth, 50), startLabel,
                                  startStyle, themeOnBrandColor(), 2));
    return nodes;
}

// Called for beats 1 to 3. They differ only in the fields set here, so whatever two beats share
// keeps its ids.
TutorialNodes recordingPage(int beat)
{
    TutorialRecordingPage page;
    // The page draws at most two lines of a running recording, so beat 3 looks like beat 2 apart
    // from the marked captions button.
    page.lines = beat == 1 ? 1 : (beat == 2 ? 2 : 3);
    // The time has to lie after the stamp of the newest line on show: 00:04 after 00:03, and 00:12
    // after 00:09.
    page.time = beat == 1 ? u"00:04"_s : u"00:12"_s;
    page.captionsTarget = beat == 3;
    return page.nodes();
}

// The floating caption window over a mock desktop: captions above other applications.
TutorialNodes liveCaption()
{
    TutorialNodes nodes;
    const AdaptiveColor brand = themeBrandColor();
    TutorialNode backdrop = tutorialFillNode(u"backdrop"_s, QRectF(0, 0, kCanvasWidth, kCanvasHeight), 0,
                                             brand.withOpacity(0.28), 0);
    backdrop.fillEnd = purple().withOpacity(0.22);
    nodes.append(backdrop);

    // Centred on the canvas, 80 from the left and 45 from the top.
    const QRectF window((kCanvasWidth - 560) / 2, (kCanvasHeight - 400) / 2, 560, 400);
    nodes.append(tutorialFillNode(u"desktop"_s, window, 18, themeControlBackground(), 1));
    for (int i = 0; i < 3; ++i) {
        TutorialNode dot = tutorialFillNode(u"desktop.dot.%1"_s.arg(i),
                                            QRectF(window.left() + 18 + i * 17, window.top() + 18, 10, 10), 5,
                                            primaryTextColor().withOpacity(0.15), 2);
        dot.shape = TutorialNode::Shape::ellipse;
        nodes.append(dot);
    }
    // Fractions of 440, giving bars of 440, 352, 396 and 264 that stand in for lines of text.
    const std::array<qreal, 4> bars = {1.0, 0.8, 0.9, 0.6};
    qreal y = window.top() + 18 + 10 + 12;
    for (size_t i = 0; i < bars.size(); ++i) {
        nodes.append(tutorialFillNode(u"desktop.bar.%1"_s.arg(i), QRectF(window.left() + 18, y, bars[i] * 440, 22), 5,
                                      primaryTextColor().withOpacity(0.08), 2));
        y += 22 + 12;
    }

    // The caption window, at most 420 wide, 44 above the bottom edge.
    const qreal width = std::min<qreal>(420, kCanvasWidth - 36);
    // Text wraps at 420 - 32 = 388. The heights measured below and the rects of the text must use
    // the same width, or the panel would not fit its content.
    const qreal inner = width - 32;
    const TextStyle timeStyle{12, FontWeight::medium};
    const TextStyle captionStyle{19, FontWeight::semibold};
    const TextStyle translationStyle{16, FontWeight::medium};
    // at() needs a second spoken line to exist, while value() gives an empty string when the
    // translation is lacking.
    const QString caption = TutorialDemo::spokenLines().at(1);
    const QString translation = TutorialDemo::translatedLines().value(1);
    const qreal headerHeight = tutorialLineHeight(timeStyle);
    const qreal captionHeight = tutorialWrappedHeight(caption, captionStyle, inner);
    const qreal translationHeight = tutorialWrappedHeight(translation, translationStyle, inner);
    // Added up before the panel is placed because its bottom edge is the fixed one: a sentence
    // that wraps to another line moves the top up.
    const qreal height = 16 + headerHeight + 8 + captionHeight + 8 + translationHeight + 16;
    const QRectF panel((kCanvasWidth - width) / 2, kCanvasHeight - 44 - height, width, height);
    // A list of its own, so that the transition set at the end reaches the caption window and not
    // the desktop behind it.
    TutorialNodes window2;
    // The plate is nearly black (alpha 230 of 255) in every theme, so what lies on it uses fixed
    // colours too. Depths 10 and 11 keep it above the desktop's 0 to 2.
    TutorialNode plate = tutorialFillNode(u"caption"_s, panel, 18, AdaptiveColor::fixed(QColor(0, 0, 0, 230)), 10);
    plate.shadowLevel = 2;
    window2.append(plate);
    const qreal left = panel.left() + 16;
    y = panel.top() + 16;
    TutorialNode red = tutorialFillNode(u"caption.dot"_s, QRectF(left, y + headerHeight / 2 - 4, 8, 8), 4,
                                        AdaptiveColor::fixed(QColor::fromRgbF(1.0f, 0.35f, 0.31f)), 11);
    red.shape = TutorialNode::Shape::ellipse;
    window2.append(red);
    TutorialNode captionTime = tutorialTextNode(u"caption.time"_s, QRectF(left + 8 + 12, y, 60, headerHeight), u"00:12"_s,
                                                timeStyle, AdaptiveColor::fixed(QColor(255, 255, 255, 217)), 11);
    captionTime.tabularDigits = true;
    window2.append(captionTime);
    const std::array<const char16_t *, 4> controls = {u"pin.fill", u"circle.lefthalf.filled", u"pause.fill", u"xmark"};
    qreal x = panel.right() - 16 - 12;
    // Placed from the right edge inwards, so the last entry ends up outermost: with the panel's
    // right edge at 570, x runs 542, 518, 494, 470. The condition compares before it decrements,
    // which lets the unsigned index reach 0 and then stop.
    for (size_t i = controls.size(); i-- > 0;) {
        window2.append(tutorialSymbolNode(u"caption.control.%1"_s.arg(i),
                                          QRectF(x, y + headerHeight / 2 - 6, 12, 12), QString::fromUtf16(controls[i]),
                                          AdaptiveColor::fixed(QColor(255, 255, 255, 191)), 11));
        x -= 12 + 12;
    }
    y += headerHeight + 8;
    // The rect is no wider than the text. The sentence stays left to right in any language, so a
    // short one in a rect of full width would keep to the left after mirroring instead of moving
    // to the right edge.
    TutorialNode captionNode = tutorialTextNode(
        u"caption.sentence"_s, QRectF(left, y, std::min(inner, tutorialTextWidth(caption, captionStyle)), captionHeight),
        caption, captionStyle, AdaptiveColor::fixed(Qt::white), 11);
    captionNode.alignment = Qt::AlignLeft | Qt::AlignTop;
    captionNode.leftToRight = true;
    window2.append(captionNode);
    y += captionHeight + 8;
    TutorialNode translationNode = tutorialTextNode(u"caption.translation"_s,
                                                    QRectF(left, y, inner, translationHeight), translation,
                                                    translationStyle,
                                                    AdaptiveColor::fixed(QColor(255, 255, 255, 166)), 11);
    // AlignLeading and AlignLeft are the same value in Qt. What sets this node apart from the
    // sentence above is that leftToRight is not forced, as the translation may read the other way.
    translationNode.alignment = Qt::AlignLeading | Qt::AlignTop;
    window2.append(translationNode);
    // One transition on every node makes the window come and go as a single object.
    for (TutorialNode &node : window2)
        node.insertion = node.removal = TutorialNode::Transition::scale;
    nodes.append(window2);
    return nodes;
}

// The same recording followed live on a phone.
TutorialNodes phone()
{
    TutorialNodes nodes;
    const AdaptiveColor brand = themeBrandColor();
    TutorialNode backdrop = tutorialFillNode(u"backdrop"_s, QRectF(0, 0, kCanvasWidth, kCanvasHeight), 0,
                                             brand.withOpacity(0.10), 0);
    backdrop.fillEnd = purple().withOpacity(0.08);
    nodes.append(backdrop);

    // Centred like the desktop window, at 235 and 35, which leaves 250 - 32 = 218 for the content.
    const QRectF card((kCanvasWidth - 250) / 2, (kCanvasHeight - 420) / 2, 250, 420);
    TutorialNode plate = tutorialFillNode(u"card"_s, card, 38, themeSurfaceColor(), 1);
    plate.stroke = primaryTextColor().withOpacity(0.14);
    plate.strokeWidth = 5;
    plate.shadowLevel = 2;
    nodes.append(plate);
    const qreal left = card.left() + 16;
    const qreal inner = card.width() - 32;
    qreal y = card.top() + 16;

    TutorialNode badge = tutorialFillNode(u"card.badge"_s, QRectF(left, y, 38, 38), 19, brand.withOpacity(0.12), 2);
    badge.shape = TutorialNode::Shape::ellipse;
    nodes.append(badge);
    nodes.append(tutorialSymbolNode(u"card.badge.symbol"_s, QRectF(left + 9.5, y + 9.5, 19, 19),
                                    u"laptopcomputer"_s, brand, 3));
    const TextStyle titleStyle{16, FontWeight::bold};
    const TextStyle statusStyle{12, FontWeight::regular};
    const qreal titleHeight = tutorialLineHeight(titleStyle);
    const qreal statusHeight = tutorialLineHeight(statusStyle);
    // Title, gap of 2 and status are centred as one block against the badge. Lines of 20 and 15
    // would make 37 and start (38 - 37) / 2 = 0.5 below its top.
    const qreal textTop = y + (38 - (titleHeight + 2 + statusHeight)) / 2;
    const qreal textLeft = left + 38 + 10;
    const qreal textWidth = inner - 38 - 10;
    nodes.append(tutorialTextNode(u"card.title"_s, QRectF(textLeft, textTop, textWidth, titleHeight),
                                  bilingualText(u"经济学 101"_s, u"Economics 101"_s), titleStyle, primaryTextColor(),
                                  2));
    // The device that records is a computer in this build.
    const QString device = bilingualText(u"电脑"_s, u"Computer"_s);
    const QString time = u"00:12"_s;
    // Device and time are filled in twice, by arg() for the Chinese text and through the %@ places
    // for the other languages, so both need the same order.
    TutorialNode status = tutorialTextNode(
        u"card.status"_s, QRectF(textLeft, textTop + titleHeight + 2, textWidth, statusHeight),
        bilingualText(u"%1 正在录音 · %2"_s.arg(device, time), LocalizedText(u"%@ is recording · %@"_s, {device, time})),
        statusStyle, secondaryTextColor(), 2);
    // Only 218 - 38 - 10 = 170 is left beside the badge, so a longer wording may shrink.
    status.minimumScale = 0.7;
    nodes.append(status);
    y += 38 + 12;

    const TextStyle spokenStyle{15.5, FontWeight::medium};
    const TextStyle translatedStyle{13.5, FontWeight::regular};
    const QList<QString> translated = TutorialDemo::translatedLines();
    // Needs at least two spoken lines. Each text is measured before it is placed, and y moves on
    // by the wrapped height, so long sentences push the later ones down.
    for (int index = 0; index < 2; ++index) {
        const QString sentence = TutorialDemo::spokenLines().at(index);
        const qreal sentenceHeight = tutorialWrappedHeight(sentence, spokenStyle, inner);
        TutorialNode sentenceNode = tutorialTextNode(
            u"card.line.%1.spoken"_s.arg(index),
            QRectF(left, y, std::min(inner, tutorialTextWidth(sentence, spokenStyle)), sentenceHeight), sentence,
            spokenStyle, primaryTextColor(), 2);
        sentenceNode.alignment = Qt::AlignLeft | Qt::AlignTop;
        sentenceNode.leftToRight = true;
        nodes.append(sentenceNode);
        y += sentenceHeight + 4;
        const QString translation = translated.value(index);
        const qreal translationHeight = tutorialWrappedHeight(translation, translatedStyle, inner);
        TutorialNode translationNode = tutorialTextNode(u"card.line.%1.translation"_s.arg(index),
                                                        QRectF(left, y, inner, translationHeight), translation,
                                                        translatedStyle, secondaryTextColor(), 2);
        translationNode.alignment = Qt::AlignLeading | Qt::AlignTop;
        nodes.append(translationNode);
        y += translationHeight + 12;
    }
    return nodes;
}

// The screens drawn without the shell follow the language's direction as the shell does.
TutorialNodes mirrored(TutorialNodes nodes)
{
    // Changes the copy taken by value. Content that goes through the shell must stay out of here,
    // or it would be flipped twice.
    if (AppLanguage::current().isRightToLeft()) {
        for (TutorialNode &node : nodes)
            tutorialMirrorNode(node, kCanvasWidth);
    }
    return nodes;
}

} // namespace tutorial_record_scene_detail

namespace TutorialRecordScene {

// The tests run upwards and each relies on the earlier ones having returned, so a negative beat
// counts as 0. `device` matters up to beat 3 only, as the later screens have no shell.
TutorialNodes nodes(int beat, TutorialDevice device)
{
    using namespace tutorial_record_scene_detail;
    TutorialShell shell;
    shell.device = device;
    if (beat <= 0)
        return tutorialGroup(shell.nodes(readyPage()), u"ready"_s);
    if (beat <= 3) {
        // Set after the ready page has returned, so that page keeps the shell's default state.
        shell.recording = true;
        // Beats 1 to 3 must share this name; one name per beat would make each step a change of
        // group.
        return tutorialGroup(shell.nodes(recordingPage(beat)), u"recording"_s);
    }
    if (beat <= 6)
        return tutorialGroup(mirrored(liveCaption()), u"live"_s);
    return tutorialGroup(mirrored(phone()), u"phone"_s);
}

} // namespace TutorialRecordScene

} // namespace pelko
