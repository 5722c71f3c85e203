// The turning decorations of the ask card and its focus light: the ring's progress and its frames, a paused turn
// resuming where it stopped, the motion rule, the colour lists of each theme, the sweep band's geometry, the start
// and stop of the focus light, the glass capsule's focus edge and the picker row, with their pictures, and the
// gradient's picture kept for the next start.
#include "core/app_language.h"
#include "core/clock.h"
#include "core/settings.h"
#include "support/test_environment.h"
#include "support/kept_pictures.h"
#include "support/test_registry.h"
#include "ui/homepage/ai_flow_visuals.h"
#include "ui/homepage/ask_card_surfaces.h"
#include "ui/homepage/mac_layer_decor.h"
#include "ui/kit/app_visibility.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/spring.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_store.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_ask_card_decor_detail {

// The folder is a member, so it is removed only after the destructor body has taken the settings
// that point into it out of use.
struct TestSettings {
    QTemporaryDir folder;
    TestSettings() { Settings::setStandard(std::make_shared<Settings>(folder.filePath(u"settings.json"_s))); }
    ~TestSettings() { Settings::setStandard(nullptr); }
};

void useTheme(QStringView id)
{
    ThemeStore::shared().adopt(ColorTheme::theme(id), Date::now());
}

// The widget painted into an image of `ratio` pixels a point, on a plain backing so the pictures read.
QImage render(QWidget *widget, qreal ratio, const QColor &backing = Qt::transparent)
{
    // The image is sized in device pixels: a 420 by 120 widget at ratio 1.5 gives 630 by 180.
    // Setting the ratio on the image afterwards lets the widget go on painting in points.
    QImage image(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(backing);
    // DrawWindowBackground is left out, so places the widget doesn't paint keep the backing. With
    // the transparent default this is what lets anyOpaquePixel tell an empty picture from a drawn
    // one.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// An alpha of 1 already counts, so a false result means that nothing at all was painted. The loops
// run over device pixels and stop at the first hit.
bool anyOpaquePixel(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

// Puts a whole list into one string of light/dark pairs, so a failed comparison prints every
// colour at once. QColor::name() leaves alpha out, so a difference in alpha alone doesn't show
// here.
QString names(const QList<AdaptiveColor> &colors)
{
    QStringList list;
    for (const AdaptiveColor &color : colors)
        list << color.light().name().toUpper() + u'/' + color.dark().name().toUpper();
    return list.join(u", "_s);
}

// Sends the event straight to the widget, so the result doesn't depend on where the real pointer
// is. sendEvent delivers before it returns, and the hover state can be checked on the next line.
void hover(QWidget *widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)));
        QCoreApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
}

} // namespace tst_ask_card_decor_detail

namespace td = tst_ask_card_decor_detail;

// Checks the decorations against a clock that moves only when a test advances it, so exact moments
// of an animation can be compared. Qt Test runs init and cleanup around each test function and
// each data row, giving every one a fresh clock and visibility object.
class AskCardDecorTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        m_visibility = std::make_unique<AppVisibility>(nullptr);
    }
    void cleanup()
    {
        // Undoes init in reverse: the visibility object goes and the default theme returns while
        // the manual clock is still the shared one. The decorations are locals of the tests and
        // are gone by now, so none is left holding the visibility reference.
        m_visibility.reset();
        td::useTheme(ColorTheme::kDefaultId);
        Clock::setShared(nullptr);
    }

    // Created at 0 it is invisible and idle; growing draws the outline over 0.45 s and starts the turn, shrinking
    // takes 0.3 s and ends every timer; the same progress twice starts nothing.
    void ringProgressDrivesItsFramesAndTurn()
    {
        MacSpinningRing ring(aiRingColors(), 24, 0, 6);
        ring.resize(300, 80);
        ring.show();
        QCOMPARE(ring.presentedOpacity(), 0.0);
        QVERIFY(!ring.hasFrameTimer());
        QVERIFY(!ring.isTurning());
        QVERIFY(!td::anyOpaquePixel(td::render(&ring, 1)));

        ring.setProgress(1, true);
        m_clock->advance(Milliseconds(100));
        // 100 ms is less than a quarter of the 0.45 s growth. The bounds are loose, so they hold
        // for an easing curve as well as for a straight line.
        QVERIFY2(ring.presentedProgress() < 0.5, qPrintable(QString::number(ring.presentedProgress())));
        QVERIFY(ring.presentedProgress() > 0);
        // 100 + 350 ms is exactly the 450 ms of the growth, so the end values must be reached here
        // and not one frame later.
        m_clock->advance(Milliseconds(350));
        QCOMPARE(ring.presentedProgress(), 1.0);
        QCOMPARE(ring.presentedOpacity(), MacSpinningRing::kShownOpacity);
        QVERIFY(ring.isTurning());
        QVERIFY(ring.hasFrameTimer());
        QCOMPARE(ring.framesPerSecond(), 30);
        QVERIFY(td::anyOpaquePixel(td::render(&ring, 1)));

        ring.setProgress(0, true);
        // The turn ends as soon as the ring starts to shrink, but the frame timer has to live on
        // to draw the shrinking outline.
        QVERIFY(!ring.isTurning());
        m_clock->advance(Milliseconds(150));
        QVERIFY(ring.presentedProgress() > 0 && ring.presentedProgress() < 1);
        QVERIFY(ring.hasFrameTimer());
        m_clock->advance(Milliseconds(150));
        QCOMPARE(ring.presentedProgress(), 0.0);
        QCOMPARE(ring.presentedOpacity(), 0.0);
        QVERIFY(!ring.isProgressAnimating());
        // The frame that finds the outline gone is the last one.
        m_clock->advance(Milliseconds(1000 / ring.framesPerSecond()));
        // One interval is 1000 / 30 = 33 ms in whole numbers. The timer ends in a frame and not at
        // the moment the progress reaches 0, so this extra step is needed before the check.
        QVERIFY(!ring.hasFrameTimer());
        // Compares counts instead of expecting zero, since other objects may have calls waiting on
        // the same clock. A timer that restarted itself during the second would show up here.
        const int pending = m_clock->pendingCalls();
        m_clock->advance(Milliseconds(1000));
        QCOMPARE(m_clock->pendingCalls(), pending);

        // The first call jumps without animating; the second asks for an animation to the value
        // already reached.
        ring.setProgress(0.5, false);
        ring.setProgress(0.5, true);
        QVERIFY(!ring.isProgressAnimating());
        QCOMPARE(ring.presentedProgress(), 0.5);
    }

    // A paused turn stands still and, resumed ten seconds later, goes on from the same angle: the frames on
    // either side of the pause are the same picture.
    void pausedGradientResumesFromItsAngle()
    {
        MacSpinningGradient gradient(askCardGradientColors(), 40);
        gradient.resize(240, 90);
        gradient.show();
        QVERIFY(gradient.hasFrameTimer());
        // 3.7 s is under a tenth of the 40 s turn. The angle is far from wrapping round, so the
        // later check that it has grown further is a plain comparison.
        m_clock->advance(Milliseconds(3700));
        const double angle = gradient.angle();
        QVERIFY(angle > 0);
        // The angle was read before the pause and is compared for equality below, so pausing must
        // not move it. The clock stands still between the two calls.
        gradient.setRunning(false);
        const QImage paused = td::render(&gradient, 1);
        QVERIFY(!gradient.hasFrameTimer());

        m_clock->advance(Milliseconds(10'000));
        QCOMPARE(gradient.angle(), angle);
        // The clock doesn't move between resuming and the two comparisons, so any jump would come
        // from resuming itself, for example if the ten paused seconds were counted into the turn.
        gradient.setRunning(true);
        QCOMPARE(gradient.angle(), angle);
        QCOMPARE(td::render(&gradient, 1), paused);
        m_clock->advance(Milliseconds(1000));
        QVERIFY(gradient.angle() > angle);
        QVERIFY(td::render(&gradient, 1) != paused);

        // Hiding the widget ends its frames too, although setRunning(true) is still in force.
        gradient.hide();
        QVERIFY(!gradient.hasFrameTimer());
    }

    // The border lies at 20 s: 19.9 s still gets 30 frames a second, and 20 s itself already
    // belongs to the slower group.
    void frameRateFollowsThePeriod_data()
    {
        QTest::addColumn<double>("period");
        QTest::addColumn<int>("fps");
        QTest::newRow("19.9 s") << 19.9 << 30;
        QTest::newRow("20 s") << 20.0 << 20;
        QTest::newRow("40 s") << 40.0 << 20;
        QTest::newRow("3.2 s") << 3.2 << 30;
    }
    void frameRateFollowsThePeriod()
    {
        QFETCH(double, period);
        QFETCH(int, fps);
        MacSpinningGradient gradient(askCardGradientColors(), period);
        QCOMPARE(gradient.framesPerSecond(), fps);
        // Frames arrive at that rate: one repaint per interval.
        gradient.resize(100, 40);
        gradient.show();
        QVERIFY(gradient.hasFrameTimer());
        const double before = gradient.angle();
        // One interval in whole milliseconds: 1000 / 30 = 33 or 1000 / 20 = 50. Even the slowest
        // row must have a larger angle after that.
        m_clock->advance(Milliseconds(1000 / fps));
        QVERIFY(gradient.angle() > before);
    }

    // A turn is drawn once per 8-bit step its colours take at a pixel: the card's pale colours (16 steps on their
    // steepest third) turning in 40 s about every 0.83 s, the ring's vivid ones at the cap of 30 frames a second,
    // colours that are all alike never. A ring whose outline still grows is drawn at the cap whatever its colours.
    void turnIsDrawnAsOftenAsItsColoursStep_data()
    {
        QTest::addColumn<QString>("colours");
        QTest::addColumn<double>("period");
        QTest::addColumn<int>("interval");
        // The four colours form three stretches, the last colour repeating the first. 16 steps on
        // a third make 48 a turn, so 40 000 / 48 gives 833 ms and 20 000 / 48 gives 416 ms, with
        // fractions dropped.
        QTest::newRow("ask card, 40 s") << u"card"_s << 40.0 << 833;
        QTest::newRow("ask card, 20 s") << u"card"_s << 20.0 << 416;
        QTest::newRow("ring, 6 s") << u"ring"_s << 6.0 << 33;
        // An interval of 0 stands for no frame timer at all.
        QTest::newRow("one colour") << u"plain"_s << 40.0 << 0;
    }
    void turnIsDrawnAsOftenAsItsColoursStep()
    {
        QFETCH(QString, colours);
        QFETCH(double, period);
        QFETCH(int, interval);
        // Three equal colours serve the "plain" row; the other two rows' names replace the list.
        QList<AdaptiveColor> list(3, AdaptiveColor::fixed(Qt::white));
        if (colours == u"card"_s)
            list = askCardGradientColors();
        else if (colours == u"ring"_s)
            list = aiRingColors();
        MacSpinningGradient gradient(list, period);
        gradient.resize(240, 90);
        gradient.show();
        // Turning and asking for frames are separate states: a gradient of one colour counts as
        // turning yet has no timer, because no frame would look different.
        QVERIFY(gradient.isTurning());
        QCOMPARE(gradient.hasFrameTimer(), interval > 0);
        if (interval == 0)
            return;
        QCOMPARE(gradient.frameInterval(), Milliseconds(interval));
        // Ten intervals later the timer is still there, so it repeats and is not a single shot.
        m_clock->advance(Milliseconds(10 * interval));
        QVERIFY(gradient.hasFrameTimer());

        MacSpinningRing ring(list, 24, 0, period);
        ring.resize(240, 90);
        ring.show();
        ring.setProgress(1, true);
        // The outline is growing, so the cap applies: for the card's colours at 40 s that is 1000
        // / 20 = 50 ms, not 833.
        QCOMPARE(ring.frameInterval(), Milliseconds(1000 / ring.framesPerSecond()));
        // One second is past the 0.45 s growth. From then on only the colours decide, and the ring
        // must agree with a gradient of the same list and period.
        m_clock->advance(Milliseconds(1000));
        QCOMPARE(ring.frameInterval(), gradient.frameInterval());
    }

    // Sizes of 0 do no work and start nothing; radii beyond the outline's half height give a capsule, negative
    // ones square corners; progress outside 0...1 is clamped.
    void badInputIsContained()
    {
        MacSpinningGradient flat(askCardGradientColors(), 40);
        flat.resize(0, 60);
        flat.show();
        QVERIFY(!flat.hasFrameTimer());
        QVERIFY(!flat.isTurning());
        // Gaining a real size is enough to start the frames; no second show is needed.
        flat.resize(120, 60);
        QVERIFY(flat.hasFrameTimer());

        MacSpinningRing ring(aiRingColors(), 24, 1, 6);
        ring.resize(200, 0);
        ring.show();
        QVERIFY(!ring.hasFrameTimer());
        QVERIFY(MacSpinningRing::outline(QSizeF(200, 0), 24).isEmpty());
        // The outline is inset by 1.6 in each dimension, so a width of 1.6 leaves nothing to draw.
        QVERIFY(MacSpinningRing::outline(QSizeF(1.6, 40), 24).isEmpty());

        const QSizeF inset(200 - 1.6, 40 - 1.6);
        // The inset size is 198.4 by 38.4, so a radius of 100 is cut to half the height, 19.2.
        QCOMPARE(MacSpinningRing::clampedRadius(inset, 100), inset.height() / 2);
        QCOMPARE(MacSpinningRing::clampedRadius(inset, -5), 0.0);
        QCOMPARE(MacSpinningRing::clampedRadius(inset, 8), 8.0);
        // The capsule's ends touch the inset outline's middle; square corners reach its corner.
        const QPainterPath capsule = MacSpinningRing::outline(QSizeF(200, 40), 100);
        // The capsule's left end is an arc of radius 19.2 around (20, 20). The point (1.5, 1.5) is
        // about 26.2 away from that centre, so it lies outside, while square corners take it in.
        QVERIFY(!capsule.contains(QPointF(1.5, 1.5)));
        const QPainterPath square = MacSpinningRing::outline(QSizeF(200, 40), -5);
        QVERIFY(square.contains(QPointF(1.5, 1.5)));

        ring.setProgress(1.7, false);
        QCOMPARE(ring.progress(), 1.0);
        ring.setProgress(-0.3, false);
        QCOMPARE(ring.progress(), 0.0);
        // NaN compares false with every number, so it slips through an ordinary range check; here
        // it must end as 0.
        ring.setProgress(qQNaN(), false);
        QCOMPARE(ring.progress(), 0.0);
    }

    void trimmingTheOutline()
    {
        const QPolygonF square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
        QCOMPARE(MacSpinningRing::trimmed(square, 0), QPolygonF());
        QCOMPARE(MacSpinningRing::trimmed(square, 1), square);
        // The outline is 40 long, and 0.375 of it is 15: the whole first side of 10 and then 5
        // down the second, which ends at (10, 5). At 0 not even the start point is left, and at 1
        // the closing point is kept.
        QCOMPARE(MacSpinningRing::trimmed(square, 0.375), (QPolygonF{{0, 0}, {10, 0}, {10, 5}}));
    }

    // Hidden, saving power or with reduced motion no decoration asks for frames; saving power they still show.
    void motionRuleStopsEveryTimer_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("hidden") << u"hidden"_s;
        QTest::newRow("low power") << u"lowPower"_s;
        QTest::newRow("reduce motion") << u"reduce"_s;
    }
    void motionRuleStopsEveryTimer()
    {
        QFETCH(QString, cause);
        // The card owns the three decorations, and they hold a reference to the visibility object,
        // which lives until cleanup.
        QWidget card;
        card.resize(400, 140);
        auto *background = new AskCardBackground(*m_visibility, &card);
        background->resize(card.size());
        auto *ring = new MacAIRing(1, 24, *m_visibility, &card);
        ring->resize(card.size());
        auto *flow = new MacAIFlow(*m_visibility, &card);
        flow->setGeometry(20, 80, 360, 44);
        flow->setActive(true);
        card.show();
        // One second is past the focus sweep and the ring's fade-in, so the flow ring is lit and
        // turning, and its timer counts below.
        m_clock->advance(Milliseconds(1000));
        QVERIFY(flow->ring());
        const auto timers = [&] {
            // Adds the three flags up, so 3 means that each decoration asks for frames and 0 that
            // none does.
            return int(background->hasFrameTimer()) + int(ring->hasFrameTimer()) + int(flow->flowRing().hasFrameTimer());
        };
        QCOMPARE(timers(), 3);

        if (cause == u"hidden")
            m_visibility->setVisible(false);
        else if (cause == u"lowPower")
            m_visibility->setLowPower(true);
        // The switch is set in every row, to false unless the row is about reduced motion, so only
        // the named cause is at work.
        for (DecorMotion *motion : {&background->motion(), &ring->motion(), &flow->motion()})
            motion->setReduceMotion(cause == u"reduce");
        QCOMPARE(timers(), 0);
        QVERIFY(!background->isTurning());
        QVERIFY(!flow->flowRing().isTurning());
        // Still drawn, standing still.
        const QImage still = td::render(&card, 1);
        QVERIFY(td::anyOpaquePixel(still));
        m_clock->advance(Milliseconds(2000));
        // Two seconds later the picture must match pixel for pixel, so no part is moving without a
        // timer of its own.
        QCOMPARE(td::render(&card, 1), still);

        // Lifts all three causes whatever the row; those that were not set are simply set to their
        // normal value again.
        m_visibility->setVisible(true);
        m_visibility->setLowPower(false);
        for (DecorMotion *motion : {&background->motion(), &ring->motion(), &flow->motion()})
            motion->setReduceMotion(false);
        QCOMPARE(timers(), 3);
    }

    void colourListsFollowTheTheme()
    {
        // The default theme's lists are fixed whatever its brand.
        ColorTheme blue = ColorTheme::theme(ColorTheme::kDefaultId);
        // blue is a copy, so changing its brand doesn't touch the theme the rest of the app uses.
        // The odd brand colours would show up in the lists if these were built from it.
        blue.brandL = 0x112233;
        blue.brandD = 0x445566;
        QCOMPARE(td::names(askCardGradientColors(blue)),
                 u"#DDEBFF/#1B2638, #DDF4FA/#182B30, #EAE4FF/#231F35, #DDEBFF/#1B2638"_s);
        const QList<AdaptiveColor> ring = aiRingColors(blue);
        QCOMPARE(ring.size(), 6);
        // The first colour returns at the end, so the turning gradient closes without a seam.
        QCOMPARE(ring.first(), ring.last());
        QCOMPARE(ring.at(2).light(), QColor::fromRgbF(0.58f, 0.45f, 0.98f));

        const ColorTheme &sage = ColorTheme::theme(u"Sage");
        // Other themes give the card their mesh colours 0, 1 and 3, then 0 again; index 2 is left
        // out.
        QCOMPARE(askCardGradientColors(sage),
                 (QList<AdaptiveColor>{dynamicColor(sage.meshL[0], sage.meshD[0]), dynamicColor(sage.meshL[1], sage.meshD[1]),
                                       dynamicColor(sage.meshL[3], sage.meshD[3]), dynamicColor(sage.meshL[0], sage.meshD[0])}));
        const QList<AdaptiveColor> sageRing = aiRingColors(sage);
        QCOMPARE(sageRing.size(), 5);
        // The second colour is held over two entries, which gives a stretch of the ring without
        // any change.
        QCOMPARE(sageRing.at(1), sageRing.at(2));
        QCOMPARE(sageRing.first(), dynamicColor(sage.brandL, sage.brandD));
        QCOMPARE(sageRing.at(1), dynamicColor(mixColor(sage.brandL, 0xFFFFFF, 0.25), mixColor(sage.brandD, 0xFFFFFF, 0.15)));
        QCOMPARE(sageRing.at(3), dynamicColor(mixColor(sage.brandL, 0x000000, 0.10), mixColor(sage.brandD, 0xFFFFFF, 0.12)));

        // A theme short of mesh colours takes its brand pair for the missing ones.
        ColorTheme sparse = sage;
        sparse.id = u"Sparse"_s;
        // Only index 0 is there. Index 1 is missing and becomes the brand pair, while the last
        // entry still repeats the mesh colour that opens the list.
        sparse.meshL = {0x010203};
        sparse.meshD = {0x040506};
        const QList<AdaptiveColor> sparseCard = askCardGradientColors(sparse);
        QCOMPARE(sparseCard.size(), 4);
        QCOMPARE(sparseCard.at(1), dynamicColor(sparse.brandL, sparse.brandD));
        QCOMPARE(sparseCard.at(3), sparseCard.first());

        QCOMPARE(aiFlowColors().size(), 7);
        QCOMPARE(aiFlowColors().first(), aiFlowColors().last());

        // The views read the lists again at their next paint.
        AskCardBackground background(*m_visibility);
        MacAIRing aiRing(1, 24, *m_visibility);
        background.resize(200, 80);
        aiRing.resize(200, 80);
        // The theme changes after the views were made, and rendering is what makes them paint. The
        // size given above matters, since a view without an area would have nothing to paint.
        td::useTheme(u"Sage");
        td::render(&background, 1);
        td::render(&aiRing, 1);
        QCOMPARE(background.colors(), askCardGradientColors(sage));
        QCOMPARE(aiRing.colors(), sageRing);
    }

    // The gradient's picture is kept for the next start beside the symbols: the next run draws the card from the
    // file with the pixels this run made, at each pixel ratio.
    void theNextRunDrawsTheGradientThisRunMade_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("100 %") << 1.0;
        QTest::newRow("150 %") << 1.5;
    }
    void theNextRunDrawsTheGradientThisRunMade()
    {
        QFETCH(qreal, ratio);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"symbols"_s);
        // Each call stands for one start of the app: it names the file first and then draws with a
        // new widget, so nothing can be carried over inside the widget.
        const auto drawn = [this, &path, ratio] {
            keepSymbolPixmapsIn(path);
            AskCardBackground background(*m_visibility);
            background.resize(420, 120);
            return td::render(&background, ratio, Qt::white);
        };
        const QImage made = drawn();
        QVERIFY(saveKeptSymbolPixmaps());
        // Without this check the comparison below would also pass if the second run had simply
        // worked the gradient out afresh.
        QVERIFY2(test::keptFileHolds(path, u"pelko-conic:"_s), "the file holds no gradient");
        QCOMPARE(drawn(), made);
        // Moves the store of pictures off this test's folder, which is deleted when the function
        // returns.
        keepSymbolPixmapsIn({});
    }

    void sweepBandGeometry_data()
    {
        QTest::addColumn<bool>("pad");
        QTest::addColumn<double>("sweep");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("centre");
        QTest::addColumn<double>("opacity");
        // For a width of 300 the padded band is half as wide, 150. Its centre starts at 300 + 75 =
        // 375, wholly beyond the right edge, and travels 450 to -75, beyond the left one: at 0.8
        // it is 375 - 360 = 15.
        QTest::newRow("start") << true << 0.0 << 150.0 << 375.0 << 0.9;
        QTest::newRow("half") << true << 0.5 << 150.0 << 150.0 << 0.9;
        QTest::newRow("end") << true << 1.0 << 150.0 << -75.0 << 0.0;
        QTest::newRow("0.8") << true << 0.8 << 150.0 << 15.0 << 0.9;
        // The fading rows fit 5 × (1 - sweep), held to at most 0.9: 0.85 gives 0.75, 0.95 gives
        // 0.25 and the end gives 0.
        QTest::newRow("0.85") << true << 0.85 << 150.0 << -7.5 << 0.75;
        QTest::newRow("0.95") << true << 0.95 << 150.0 << -52.5 << 0.25;
        // Without padding the band is 0.65 of the width, 195, so it starts at 300 + 97.5.
        QTest::newRow("plain") << false << 0.0 << 195.0 << 397.5 << 0.9;
    }
    void sweepBandGeometry()
    {
        QFETCH(bool, pad);
        QFETCH(double, sweep);
        QFETCH(double, width);
        QFETCH(double, centre);
        QFETCH(double, opacity);
        const AIFlowSweep band{sweep, pad};
        QCOMPARE(band.bandWidth(300), width);
        // An absolute tolerance is used because QCOMPARE on doubles is relative and is of no use
        // near an expected 0, as in the opacity at the end.
        QVERIFY(qAbs(band.centerX(300) - centre) < 1e-9);
        QVERIFY(qAbs(band.opacity() - opacity) < 1e-9);
        QCOMPARE(band.blurRadius(), pad ? 16.0 : 12.0);
        const QRectF rect = band.bandRect(QSizeF(300, 40));
        // The band reaches 12 above and 12 below the 40 high input and stays centred on it.
        QCOMPARE(rect.height(), 64.0);
        QCOMPARE(rect.center().y(), 20.0);
    }

    // Gaining focus sweeps in 0.8 s and lights the ring from 0.42 s; losing it at 0.5 s clears the band at once,
    // fades the ring out in 0.32 s, and the first sweep's end changes nothing.
    void focusLightStartsAndStops()
    {
        MacAIFlow flow(*m_visibility);
        flow.resize(400, 44);
        flow.show();
        QCOMPARE(flow.token(), 1); // the first showing ran the stop for an unfocused input
        QVERIFY(!flow.sweep());
        QVERIFY(!flow.ring());

        flow.setActive(true);
        // The token goes up with each start or stop, which is how a delayed call from an earlier
        // one can be told apart.
        QCOMPARE(flow.token(), 2);
        QVERIFY(flow.sweep().has_value());
        QCOMPARE(flow.presentedSweep(), 0.0);
        m_clock->advance(Milliseconds(400));
        QVERIFY(qAbs(flow.presentedSweep() - 0.5) < 0.05);
        // At 400 ms the ring is already switched on, but its fade begins only at 420 ms, so it is
        // still fully clear.
        QCOMPARE(flow.ringOpacity(), 0.0);
        QVERIFY(flow.ring());
        m_clock->advance(Milliseconds(400));
        QVERIFY(!flow.sweep());
        QVERIFY(flow.ringOpacity() > 0 && flow.ringOpacity() < 1);
        // Now at 840 ms, 420 ms after the fade began. At 800 ms the sweep had ended with the ring
        // not yet full.
        m_clock->advance(Milliseconds(40));
        QCOMPARE(flow.ringOpacity(), 1.0);
        QVERIFY(flow.flowRing().isTurning());

        // Losing and regaining focus at the same instant starts a new sweep from 0. The loss 500
        // ms later then comes 80 ms into the ring's fade-in, so it has to fade out from a part-lit
        // state.
        flow.setActive(false);
        flow.setActive(true);
        m_clock->advance(Milliseconds(500));
        flow.setActive(false);
        QVERIFY(!flow.sweep());
        QVERIFY(!flow.ring());
        const int token = flow.token();
        m_clock->advance(Milliseconds(160));
        QVERIFY(flow.ringOpacity() > 0 && flow.ringOpacity() < 1);
        m_clock->advance(Milliseconds(160));
        QCOMPARE(flow.ringOpacity(), 0.0);
        QVERIFY(!flow.flowRing().hasFrameTimer());
        // The dropped sweep was due to end 300 ms after the loss, within the two steps of 160 ms.
        // This further wait leaves room for any other late call, and the unchanged token shows
        // that none started or stopped the light.
        m_clock->advance(Milliseconds(500));
        QVERIFY(!flow.sweep());
        QCOMPARE(flow.token(), token);
    }

    void focusRegainedSweepsAgain()
    {
        MacAIFlow flow(*m_visibility);
        flow.resize(400, 44);
        flow.setActive(true);
        flow.show();
        QVERIFY(flow.sweep().has_value()); // shown focused: the sweep plays
        m_clock->advance(Milliseconds(300));
        flow.setActive(false);
        m_clock->advance(Milliseconds(200));
        flow.setActive(true);
        QCOMPARE(flow.presentedSweep(), 0.0);
        // Past the first sweep's end the second band is still there.
        m_clock->advance(Milliseconds(400));
        QVERIFY(flow.sweep().has_value());
        QVERIFY(flow.presentedSweep() > 0 && flow.presentedSweep() < 1);
        m_clock->advance(Milliseconds(400));
        QVERIFY(!flow.sweep());
    }

    void reducedMotionLightsTheRingOnly()
    {
        MacAIFlow flow(*m_visibility);
        flow.resize(400, 44);
        flow.show();
        flow.motion().setReduceMotion(true);
        flow.setActive(true);
        QVERIFY(!flow.sweep());
        // The ring is well under way at 125 ms, so the 0.42 s delay of the normal start doesn't
        // apply here. By 270 ms it is full.
        m_clock->advance(Milliseconds(125));
        QVERIFY(flow.ringOpacity() > 0.2 && flow.ringOpacity() < 0.8);
        m_clock->advance(Milliseconds(145));
        QCOMPARE(flow.ringOpacity(), 1.0);
        QVERIFY(!flow.flowRing().isTurning());
        QVERIFY(!flow.flowRing().hasFrameTimer());
    }

    void glassFocusEdgeAndPickerRow()
    {
        AskInputGlass glass;
        glass.resize(300, 40);
        glass.setFocused(true);
        // Waits for the spring's own duration and a little more, so the test still holds if the
        // spring is tuned differently.
        m_clock->advance(pressSpring().duration() + Milliseconds(20));
        QCOMPARE(glass.focusEdge(), 1.0);
        glass.setFocused(false);
        m_clock->advance(Milliseconds(30));
        QVERIFY(glass.focusEdge() > 0 && glass.focusEdge() < 1);
        m_clock->advance(pressSpring().duration());
        QCOMPARE(glass.focusEdge(), 0.0);

        QWidget holder;
        auto *row = PickerRowStyle::makeBody(new QLabel(u"Lecture"_s), &holder);
        row->setGeometry(10, 10, 200, 36);
        holder.resize(220, 56);
        holder.show();
        QVERIFY(!row->isHovering());
        td::hover(row, true);
        QVERIFY(row->isHovering());
        // The press is held while the clock moves, so the scale settles at its pressed value; only
        // the release lets it spring back to 1.
        QTest::mousePress(row, Qt::LeftButton, {}, QPoint(20, 18));
        m_clock->advance(pressSpring().duration() + Milliseconds(20));
        QCOMPARE(row->pressScale(), PickerRowBody::kPressedScale);
        QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(20, 18));
        m_clock->advance(pressSpring().duration() + Milliseconds(20));
        QCOMPARE(row->pressScale(), 1.0);
        td::hover(row, false);
        QVERIFY(!row->isHovering());
    }

    void pictures_data()
    {
        kit_test::addLookAndLanguageRows();
    }
    void pictures()
    {
        // Declared before the look, so it is destroyed after it and the settings are there for as
        // long as the look lasts.
        td::TestSettings settings;
        kit_test::RowLook look;
        QFETCH(bool, chinese);
        // Two themes at two pixel ratios give four pictures for each data row, and the
        // reduced-motion one below makes five.
        for (const QString &theme : {u"PelkoBlue"_s, u"Dusk"_s}) {
            td::useTheme(theme);
            for (const qreal ratio : {1.0, 2.0}) {
                QWidget card;
                card.resize(590, 300);
                auto *column = new QVBoxLayout(&card);
                column->setContentsMargins(16, 16, 16, 16);
                column->setSpacing(12);
                // Three cards at progress 0, 0.5 and 1; the last one's input has focus, halfway through its sweep.
                QList<MacAIFlow *> flows;
                for (const qreal progress : {0.0, 0.5, 1.0}) {
                    auto *frame = new QWidget;
                    frame->setFixedHeight(80);
                    // Siblings made later lie on top, so this order puts the ring over the
                    // background, then the glass, and the flow over them all. Changing it would
                    // hide parts of the decoration.
                    auto *background = new AskCardBackground(*m_visibility, frame);
                    auto *ring = new MacAIRing(progress, AskCardBackground::kCornerRadius, *m_visibility, frame);
                    auto *glass = new AskInputGlass(frame);
                    auto *text = new QLabel(chinese ? u"问问关于这节课的任何问题"_s : u"Ask anything about this lecture"_s, glass);
                    auto *flow = new MacAIFlow(*m_visibility, frame);
                    flows << flow;
                    // The middle card shows the glass's focus edge and the last one the flow's
                    // light, so the two can be looked at separately.
                    glass->setFocused(progress == 0.5);
                    const QRect inputRect(16, 20, 520, 40);
                    glass->setGeometry(inputRect);
                    text->setGeometry(16, 0, 480, 40);
                    flow->setGeometry(inputRect);
                    // The layout sets the frame's final size later; the filter then passes it on
                    // to the decorations, which are in no layout.
                    frame->installEventFilter(this);
                    column->addWidget(frame);
                    // 558 is the card's 590 less the two side margins of 16.
                    background->resize(558, 80);
                    ring->resize(558, 80);
                }
                // A picker row, hovered and pressed.
                auto *rows = new QWidget;
                auto *rowLine = new QHBoxLayout(rows);
                auto *hovered = PickerRowStyle::makeBody(new QLabel(chinese ? u"线性代数 · 第三讲"_s : u"Linear algebra · lecture 3"_s));
                auto *pressed = PickerRowStyle::makeBody(new QLabel(chinese ? u"概率论 · 第一讲"_s : u"Probability · lecture 1"_s));
                rowLine->addWidget(hovered);
                rowLine->addWidget(pressed);
                column->addWidget(rows);
                // render leaves the window background out, so without this the card's own
                // background would be missing from the picture.
                card.setAutoFillBackground(true);
                card.show();
                // Focus comes after the show, so the sweep starts at a known moment and 400 ms
                // later is at half of its 0.8 s.
                flows.last()->setActive(true);
                td::hover(hovered, true);
                QTest::mousePress(pressed, Qt::LeftButton, {}, QPoint(8, 8));
                m_clock->advance(Milliseconds(400)); // the sweep halfway; the press settled
                // The ratio is cut to a whole number for the name, so adding 1.5 here would
                // overwrite the picture of 1.0.
                const QString name = u"ask-card-decor-"_s + theme + u'-' + look.suffix() + u"-x"_s + QString::number(int(ratio));
                td::render(&card, ratio).save(test::artifactsFolder() + u'/' + name + u".png"_s);
                QTest::mouseRelease(pressed, Qt::LeftButton, {}, QPoint(8, 8));
            }
        }
        // Reduced motion: the focused input's ring lit without a sweep.
        MacAIFlow flow(*m_visibility);
        flow.resize(400, 44);
        flow.motion().setReduceMotion(true);
        flow.show();
        flow.setActive(true);
        // Past the 270 ms by which the reduced-motion ring is fully lit.
        m_clock->advance(Milliseconds(300));
        td::render(&flow, 2, Qt::white).save(test::artifactsFolder() + u"/ask-flow-reduced-"_s + look.suffix() + u".png"_s);
    }

protected:
    // Runs for the frames of the pictures test only, and just for their direct children. The
    // resize event arrives after the geometry has changed, so size() is already the new one. The
    // event is never swallowed, and the frame handles it as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The picture's cards keep their decorations sized to them.
        if (event->type() == QEvent::Resize) {
            for (QObject *child : watched->children())
                if (auto *decor = qobject_cast<SpinningDecor *>(child))
                    decor->resize(static_cast<QWidget *>(watched)->size());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::shared_ptr<ManualClock> m_clock;
    // Handed to the decorations by reference, so it must outlive each of them; hiding the app and
    // low power are set through it.
    std::unique_ptr<AppVisibility> m_visibility;
};

PELKO_TEST(AskCardDecorTest)

#include "tst_ask_card_decor.moc"
