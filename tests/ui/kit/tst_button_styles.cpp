/*
 * Checks the button styles twice over: as plain functions of a ButtonState, and as behaviour of a
 * StyledButton that owns one. Colours, opacity and brightness are read by calling the style or by
 * painting its background into an image and sampling a pixel, with no window needed. Sizes,
 * clickable shape, press timing and centring go through a real button with simulated mouse events.
 * Press feedback is moved on by the animation stepper rather than by waiting. Expected colours
 * come from the light side of the theme colours.
 */
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/press_bounce.h"
#include "ui/kit/theme_colors.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {
namespace button_styles_test {

// Returns the base type because StyledButton takes ownership of its style through a ButtonStyle
// pointer.
std::unique_ptr<ButtonStyle> pill(ToolbarPillStyle::Kind kind, bool circle = false)
{
    return std::make_unique<ToolbarPillStyle>(kind, circle);
}

// The background a style paints over `size` in `state`, light look, colour at `point`.
QColor backgroundAt(const ButtonStyle &style, QSize size, const ButtonState &state, QPoint point)
{
    // Starts fully transparent, so a style that paints nothing reads back as alpha 0; the "rest:
    // none" row depends on that.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    style.paintBackground(painter, QRectF(QPointF(0, 0), size), state);
    painter.end();
    return image.pixelColor(point);
}

// Measures with the same font the style asks for, since a fixed number would hold only on a
// machine with the same fonts. Rounded up to whole points, so the expected sizes match only if the
// button rounds the same way.
int textWidth(const TextStyle &style, const QString &text)
{
    return int(std::ceil(QFontMetricsF(appFont(style.size, style.weight)).horizontalAdvance(text)));
}

} // namespace button_styles_test

class ButtonStylesTest : public QObject
{
    Q_OBJECT
    using Kind = ToolbarPillStyle::Kind;

private Q_SLOTS:
    void sizesFollowTheLabel()
    {
        using namespace button_styles_test;
        StyledButton primary(std::make_unique<PrimaryButtonStyle>(), u"Save"_s);
        // The size is the text plus a fixed 32 points across, and 36 high whatever the label says.
        // The secondary style adds 28 instead.
        QCOMPARE(primary.sizeHint(), QSize(textWidth({14, FontWeight::semibold}, u"Save"_s) + 32, 36));
        StyledButton secondary(std::make_unique<SecondaryButtonStyle>(), u"Cancel"_s);
        QCOMPARE(secondary.sizeHint(), QSize(textWidth({14, FontWeight::medium}, u"Cancel"_s) + 28, 36));
        StyledButton icon(std::make_unique<IconButtonStyle>(28));
        icon.setSymbolName(u"mic"_s);
        QCOMPARE(icon.sizeHint(), QSize(28, 28));

        // A circular pill with one glyph is a 32-point circle; a wider label stretches it without padding.
        StyledButton circle(pill(Kind::secondary, true));
        circle.setSymbolName(u"checkmark"_s);
        QCOMPARE(circle.sizeHint(), QSize(32, 32));
        StyledButton wideCircle(pill(Kind::secondary, true), u"Transcribe"_s);
        // The bare text width is expected, so the word has to measure more than 32 points for this
        // to show any stretching.
        QCOMPARE(wideCircle.sizeHint(), QSize(textWidth({13, FontWeight::medium}, u"Transcribe"_s), 32));
        StyledButton plainPill(pill(Kind::neutral), u"Sync"_s);
        // The same height as the circular pill, but here 28 points of padding are added to the
        // text.
        QCOMPARE(plainPill.sizeHint(), QSize(textWidth({13, FontWeight::medium}, u"Sync"_s) + 28, 32));
    }

    void primaryColoursAndFading()
    {
        const ButtonState rest;
        const QColor onBrand = themeOnBrandColor().light();
        QCOMPARE(PrimaryButtonStyle().foreground(rest).value(), onBrand);
        // A tinted primary button switches its text to white instead of the on-brand colour.
        QCOMPARE(PrimaryButtonStyle(dangerColor()).foreground(rest).value(), QColor(Qt::white));
        // Disabled keeps the text colour; only the surface fades.
        QCOMPARE(PrimaryButtonStyle().foreground(ButtonState{false}).value(), onBrand);
        QCOMPARE(PrimaryButtonStyle::backgroundOpacity(rest), 1.0);
        QCOMPARE(PrimaryButtonStyle::backgroundOpacity(ButtonState{true, true}), 0.8);
        // Disabled outranks pressed: with both set the surface reads 0.4, not the 0.8 of a press.
        QCOMPARE(PrimaryButtonStyle::backgroundOpacity(ButtonState{false, true}), 0.4);
        // Sampled at the middle of the 80 by 36 surface, away from the antialiased edge, where the
        // colour would be mixed with the transparent image.
        const QColor tinted = button_styles_test::backgroundAt(PrimaryButtonStyle(dangerColor()), QSize(80, 36), rest,
                                                               QPoint(40, 18));
        QCOMPARE(tinted, dangerColor().light());
    }

    // Disabled secondary buttons change only their text; pressed ones their fill.
    void secondaryDisabledAndPressed()
    {
        const SecondaryButtonStyle style;
        QCOMPARE(style.foreground(ButtonState{true}).value(), primaryTextColor().light());
        QCOMPARE(style.foreground(ButtonState{false}).value(), secondaryTextColor().light());
        const QPoint centre(40, 18);
        const QColor rest = button_styles_test::backgroundAt(style, QSize(80, 36), ButtonState{true}, centre);
        QCOMPARE(rest, themePanelFill().light());
        // Compared with the sampled resting colour rather than a theme colour: what matters is
        // that disabling leaves the fill as it was.
        QCOMPARE(button_styles_test::backgroundAt(style, QSize(80, 36), ButtonState{false}, centre), rest);
        QCOMPARE(button_styles_test::backgroundAt(style, QSize(80, 36), ButtonState{true, true}, centre),
                 themePressedFill().light());
    }

    void iconButtonBackground_data()
    {
        QTest::addColumn<ButtonState>("state");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("rest: none") << ButtonState{} << QColor(Qt::transparent);
        // The fields run enabled, pressed, hovered, then the hover and press amounts. The flag and
        // its amount are set together here, as for a hover that has fully arrived.
        QTest::newRow("hovered") << ButtonState{true, false, true, 1} << themePanelHoverFill().light();
        // Both hover and press are at full strength, and the pressed fill must win outright
        // instead of mixing with the hover fill.
        QTest::newRow("pressed, hovered or not")
            << ButtonState{true, true, true, 1, 1} << themePressedFill().light();
    }
    void iconButtonBackground()
    {
        QFETCH(ButtonState, state);
        QFETCH(QColor, expected);
        // The point is 4 in from the left edge at mid height, so the background has to reach
        // nearly the full width of the button.
        const QColor actual =
            button_styles_test::backgroundAt(IconButtonStyle(32), QSize(32, 32), state, QPoint(4, 16));
        QCOMPARE(actual.rgba(), expected.rgba());
    }

    void pillBrightness_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<double>("brightness");
        QTest::newRow("primary at rest") << int(Kind::primary) << false << false << 0.0;
        QTest::newRow("primary hovered brightens") << int(Kind::primary) << true << false << 0.04;
        QTest::newRow("secondary hovered darkens") << int(Kind::secondary) << true << false << -0.015;
        QTest::newRow("neutral hovered darkens") << int(Kind::neutral) << true << false << -0.015;
        QTest::newRow("pressed darkens") << int(Kind::secondary) << false << true << -0.06;
        // Pressing replaces the hover change instead of adding to it: a sum would give 0.04 - 0.06
        // = -0.02, but -0.06 is expected.
        QTest::newRow("pressed while hovered") << int(Kind::primary) << true << true << -0.06;
    }
    void pillBrightness()
    {
        QFETCH(int, kind);
        QFETCH(bool, hovered);
        QFETCH(bool, pressed);
        QFETCH(double, brightness);
        const ButtonState state{true, pressed, hovered, hovered ? 1.0 : 0.0, pressed ? 1.0 : 0.0};
        // A tolerance is used because the brightness may be computed from the fractional amounts,
        // and such arithmetic need not give the exact literal.
        QVERIFY(std::abs(ToolbarPillStyle(Kind(kind)).brightness(state) - brightness) < 1e-12);
    }

    void pillFillsAndFading()
    {
        const QPoint centre(50, 16);
        const QSize size(100, 32);
        const ButtonState rest;
        const ButtonState hovered{true, false, true, 1};
        using button_styles_test::backgroundAt;
        QCOMPARE(backgroundAt(ToolbarPillStyle(Kind::secondary), size, rest, centre), themePanelFill().light());
        // Hover has two effects that add up: the fill changes to the hover fill, and that fill is
        // then darkened by 0.015. The comparison uses rgba(), eight bits a channel, because QColor
        // equality looks at sixteen-bit components, which a computed colour need not share with
        // one read from the image.
        QCOMPARE(backgroundAt(ToolbarPillStyle(Kind::secondary), size, hovered, centre).rgba(),
                 adjustedBrightness(themePanelHoverFill().light(), -0.015).rgba());
        // The neutral pill always sits on the hover fill.
        QCOMPARE(backgroundAt(ToolbarPillStyle(Kind::neutral), size, rest, centre), themePanelHoverFill().light());
        for (const Kind kind : {Kind::primary, Kind::secondary, Kind::neutral})
            QCOMPARE(ToolbarPillStyle(kind).opacity(ButtonState{false}), 0.5);
        // Only the shadow count is checked: a secondary pill has none, a primary one has exactly
        // one.
        QVERIFY(ToolbarPillStyle(Kind::secondary).shadows().isEmpty());
        QCOMPARE(ToolbarPillStyle(Kind::primary).shadows().size(), 1);
    }

    // Clicks count inside the pill's capsule only; a plain button takes its whole rectangle, a round one its circle.
    void clickableShapes()
    {
        StyledButton capsule(button_styles_test::pill(Kind::secondary), u"Share"_s);
        capsule.resize(100, 32);
        QSignalSpy capsuleClicks(&capsule, &QAbstractButton::clicked);
        // The capsule's end has radius 16 around (16, 16). The point (1, 1) is about 21 away from
        // that centre, so it is in the widget's rectangle but outside the shape.
        QTest::mouseClick(&capsule, Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(capsuleClicks.count(), 0);
        QTest::mouseClick(&capsule, Qt::LeftButton, {}, QPoint(50, 16));
        QCOMPARE(capsuleClicks.count(), 1);

        StyledButton plain(std::make_unique<PlainBounceStyle>(), u"More"_s);
        plain.resize(100, 32);
        QSignalSpy plainClicks(&plain, &QAbstractButton::clicked);
        QTest::mouseClick(&plain, Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(plainClicks.count(), 1);

        StyledButton round(std::make_unique<CircleBounceStyle>(), u"×"_s);
        round.resize(32, 32);
        QSignalSpy roundClicks(&round, &QAbstractButton::clicked);
        // About 18.4 from the centre of a circle of radius 16, so it misses. The next point, (16,
        // 29), is 13 straight below the centre and hits.
        QTest::mouseClick(&round, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(roundClicks.count(), 0);
        QTest::mouseClick(&round, Qt::LeftButton, {}, QPoint(16, 29));
        QCOMPARE(roundClicks.count(), 1);
    }

    // The press-down pill acts as the pointer goes down, once per press, wherever it is released.
    void pressDownPillActsOnPress()
    {
        StyledButton pill(std::make_unique<PressDownToolbarPillStyle>(Kind::secondary), u"Record"_s);
        pill.resize(100, 32);
        pill.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pill));
        QSignalSpy actions(&pill, &QAbstractButton::clicked);

        QTest::mousePress(&pill, Qt::LeftButton, {}, QPoint(50, 16));
        // Events are run before counting, so the action may be posted by the press instead of
        // being emitted inside it.
        QCoreApplication::processEvents();
        QCOMPARE(actions.count(), 1);
        // The action has fired, yet the button still counts as held until the release.
        QVERIFY(pill.buttonState().pressed);
        // Leaves the 100 by 32 button before letting go. A normal Qt button would give up its
        // click there; this one has already acted, and the release must neither repeat nor undo
        // that.
        QTest::mouseMove(&pill, QPoint(300, 200));
        QTest::mouseRelease(&pill, Qt::LeftButton, {}, QPoint(300, 200));
        QCoreApplication::processEvents();
        QCOMPARE(actions.count(), 1);
        QVERIFY(!pill.buttonState().pressed);

        QTest::mouseClick(&pill, Qt::LeftButton, {}, QPoint(50, 16));
        QCoreApplication::processEvents();
        // A full click adds one action, not one for the press and another for the release.
        QCOMPARE(actions.count(), 2);

        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&pill);
        QVERIFY(accessible && accessible->actionInterface());
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Without a mouse press the action must still arrive. QTRY_COMPARE keeps the event loop
        // running until it does, so it need not happen within doAction.
        QTRY_COMPARE(actions.count(), 3);

        // An ordinary pill waits for the release.
        StyledButton ordinary(button_styles_test::pill(Kind::secondary), u"Share"_s);
        ordinary.resize(100, 32);
        QSignalSpy ordinaryClicks(&ordinary, &QAbstractButton::clicked);
        QTest::mousePress(&ordinary, Qt::LeftButton, {}, QPoint(50, 16));
        QCoreApplication::processEvents();
        QCOMPARE(ordinaryClicks.count(), 0);
        QTest::mouseRelease(&ordinary, Qt::LeftButton, {}, QPoint(50, 16));
        QCOMPARE(ordinaryClicks.count(), 1);
    }

    // A click or press handler may destroy the button (its page goes away); the event that is still being
    // delivered must not touch it afterwards. Both the release-firing and the press-firing kinds.
    void aButtonMayBeDestroyedByItsOwnClick_data()
    {
        QTest::addColumn<bool>("firesOnPress");
        QTest::newRow("on release") << false;
        QTest::newRow("on press") << true;
    }
    void aButtonMayBeDestroyedByItsOwnClick()
    {
        QFETCH(bool, firesOnPress);
        // QPointer turns null when the button is destroyed, which is how the rest of the test can
        // tell without touching freed memory.
        QPointer<StyledButton> button =
            firesOnPress ? new StyledButton(std::make_unique<PressDownToolbarPillStyle>(Kind::secondary), u"Go"_s)
                         : new StyledButton(button_styles_test::pill(Kind::secondary), u"Go"_s);
        button->resize(100, 32);
        button->show();
        QVERIFY(QTest::qWaitForWindowExposed(button));
        // The button is also the context object, so the connection goes away together with it.
        connect(button, &QAbstractButton::clicked, button, [&button] { delete button.data(); });
        // In the "on press" row the button is destroyed while its own press is still being
        // delivered, before the action that would follow. In the "on release" row this handler
        // does nothing, and the clicked handler destroys it during the release.
        connect(button, &QAbstractButton::pressed, button, [&button, firesOnPress] {
            if (!firesOnPress)
                return;
            // The press-firing kind acts once the press is handled; a page can still vanish on the press itself.
            delete button.data();
        });
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(50, 16));
        if (button)
            QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(50, 16));
        // Gives anything the press left in the queue a chance to run now that the button is gone;
        // it must find no target and do nothing.
        QCoreApplication::processEvents();
        QVERIFY(!button);
    }

    // Content of a fixed size sits in the middle of the button, not at its top.
    void fixedContentIsCentred()
    {
        QWidget host;
        auto *pill = new StyledButton(button_styles_test::pill(Kind::primary), QString(), &host);
        auto *content = new QLabel(u"Chat"_s);
        content->setFixedSize(40, 16);
        pill->setContent(content);
        pill->resize(96, 32);
        host.show();
        // The space left over is halved on each axis: (96 - 40) / 2 = 28 and (32 - 16) / 2 = 8.
        QCOMPARE(content->geometry(), QRect(28, 8, 40, 16));
    }

    // Holding a button keeps it at the pressed scale; disabling it lets go.
    void pressFeedbackFollowsTheButton()
    {
        StyledButton button(std::make_unique<IconButtonStyle>(32));
        button.resize(32, 32);
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(16, 16));
        // The mouse stays down while the animation is stepped, so the scale has to settle near
        // 0.92 and stay there.
        test::stepAnimations(&button, 300);
        QVERIFY(std::abs(button.pressBounce()->scale() - 0.92) < 1e-3);
        // No release event is sent. Disabling alone must clear the pressed state, or the button
        // would stay shrunk.
        button.setEnabled(false);
        QVERIFY(!button.buttonState().pressed);
        test::stepAnimations(&button, 2000);
        // Compared without a tolerance: once the bounce is over, the scale has to be exactly 1 and
        // not merely close to it.
        QCOMPARE(button.pressBounce()->scale(), 1.0);
    }
};

PELKO_TEST(ButtonStylesTest)

} // namespace pelko

#include "tst_button_styles.moc"
