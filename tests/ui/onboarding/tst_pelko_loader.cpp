/*
 * Checks the loader, the loading view built around it and the badge, by state, by timing and by
 * single pixels, and saves pictures of all three. The loader and view tests inherit a manual clock
 * from ManualClockTest, put their widget into a Host and call showSeen, from which moment the
 * widget's time counts. A finished loader either fades or draws a check, then reports once through
 * onFinished, and the view's shown state follows that ending. Visibility and theme are shared by
 * the whole process, so cleanup puts them back.
 */
#include "core/clock.h"
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/app_visibility.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"
#include "ui/onboarding/pelko_badge.h"
#include "ui/onboarding/pelko_loader.h"
#include "ui/onboarding/pelko_loading_view.h"

#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <memory>
#include <numbers>

using namespace Qt::StringLiterals;

namespace pelko {

namespace tst_pelko_loader_detail {

// A window large enough to count as seen, holding what the test puts in it.
class Host : public QWidget
{
public:
    Host()
    {
        resize(400, 300);
        setAutoFillBackground(true);
    }
    // The visible and low power states are forced after the exposure, so the frame rate does not
    // depend on the machine running the test. The manual clock stands still during the wait, so a
    // test still begins at 0 ms.
    void showSeen()
    {
        show();
        QVERIFY(QTest::qWaitForWindowExposed(this));
        AppVisibility::shared().setVisible(true);
        AppVisibility::shared().setLowPower(false);
    }
};

// The loader's picture at device pixel ratio 2, on a clear ground.
QImage render(QWidget *widget)
{
    // Two pixels for each point, so positions in points must be doubled before a pixel is read.
    QImage image(widget->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    // Only DrawChildren is passed, which leaves out the window background. The ground stays
    // transparent, and any alpha found comes from the loader's own painting.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// A design point of a loader of `size` in its own points.
QPointF onCanvas(qreal size, QPointF design)
{
    // Design points count from the loader's centre. At size 112 the factor is 112 * 7 / 6 / 1400 *
    // 1.1, about 0.1027, so the design point (-202, 0) falls near (35.3, 56).
    const qreal kx = size * 7.0 / 6.0 / 1400 * 1.1;
    return QPointF(size / 2, size / 2) + design * kx;
}

int alphaAt(const QImage &image, QPointF point)
{
    // QImage::pixel counts device pixels and ignores the pixel ratio, hence the doubling.
    return qAlpha(image.pixel((point * 2).toPoint()));
}

} // namespace tst_pelko_loader_detail

// Every test runs on a manual clock, in a visible application, in the default theme.
class ManualClockTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest looks up init and cleanup by name through the meta-object, base classes included, so
    // the derived test classes get both without declaring them. One that declares its own init has
    // to call this one.
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
    }
    void cleanup()
    {
        Clock::setShared(nullptr);
        // One test hides the application and another changes the theme; both are undone here, even
        // when the test has failed halfway.
        AppVisibility::shared().setVisible(true);
        ThemeStore::shared().restoreChosen(ColorTheme::theme(std::nullopt));
    }

protected:
    // Protected so that derived tests can advance it.
    std::shared_ptr<ManualClock> m_clock;
};

class PelkoLoaderTest : public ManualClockTest
{
    Q_OBJECT
private Q_SLOTS:

    // finishMs is when the work ends and -1 means before showing; callbackMs counts from showing.
    // A fade takes 320 ms, so 1900 gives 2220. The check needs success, full motion and at least
    // 2.0 s of running. Its length depends on the moment of finishing: 1280 ms from 2000, but 1370
    // ms from 5000.
    void endings_data()
    {
        QTest::addColumn<int>("finishMs");
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("reduced");
        QTest::addColumn<bool>("check");
        QTest::addColumn<int>("callbackMs");
        QTest::newRow("finished on showing") << -1 << true << false << false << 320;
        QTest::newRow("1.9 s fades") << 1900 << true << false << false << 2220;
        QTest::newRow("2.0 s checks") << 2000 << true << false << true << 3280;
        QTest::newRow("5.0 s checks") << 5000 << true << false << true << 6370;
        QTest::newRow("failure fades") << 5000 << false << false << false << 5320;
        QTest::newRow("reduced motion fades") << 5000 << true << true << false << 5320;
    }
    void endings()
    {
        QFETCH(int, finishMs);
        QFETCH(bool, success);
        QFETCH(bool, reduced);
        QFETCH(bool, check);
        QFETCH(int, callbackMs);
        tst_pelko_loader_detail::Host host;
        auto *loader = new PelkoLoader(112, &host);
        loader->setReduceMotion(reduced);
        loader->setSuccess(success);
        QSignalSpy played(loader, &PelkoLoader::onFinished);
        // Finishing before the host is shown must not start the ending early; the 320 ms run from
        // the showing.
        if (finishMs < 0)
            loader->setFinished(true);
        host.showSeen();
        if (finishMs >= 0) {
            m_clock->advance(Milliseconds(finishMs));
            loader->setFinished(true);
        }
        // laps has a value only when the check was chosen, so the kind of ending is known as soon
        // as it starts.
        QCOMPARE(loader->motion().laps.has_value(), check);
        const int since = std::max(finishMs, 0);
        // Stops 5 ms before the expected callback, and the next advance goes 5 ms past it. For the
        // 1.9 s row that is 2220 - 1900 - 5 = 315 ms without a call, then one call by 325.
        m_clock->advance(Milliseconds(callbackMs - since - 5));
        QCOMPARE(played.count(), 0);
        m_clock->advance(Milliseconds(10));
        QCOMPARE(played.count(), 1);
        QCOMPARE(loader->currentOpacity(), 0.0);
        QVERIFY(!loader->isTicking());
        // Three more seconds show that the ending does not repeat and the callback stays at one.
        m_clock->advance(Milliseconds(3000));
        QCOMPARE(played.count(), 1);
    }

    void interruptedEndingsNeverCallBack_data()
    {
        QTest::addColumn<bool>("leaveScreen");
        QTest::newRow("finished back to false") << false;
        QTest::newRow("leaving the screen") << true;
    }
    // An ending cut short at 300 ms has to forget its callback. What follows depends on how it was
    // cut: hiding keeps the finished flag, so showing again plays an ending, while clearing the
    // flag starts the loading over.
    void interruptedEndingsNeverCallBack()
    {
        QFETCH(bool, leaveScreen);
        tst_pelko_loader_detail::Host host;
        auto *loader = new PelkoLoader(112, &host);
        QSignalSpy played(loader, &PelkoLoader::onFinished);
        host.showSeen();
        m_clock->advance(Milliseconds(2500));
        loader->setFinished(true);
        // At 2500 ms a success earns the check, which would need well over 300 ms, so the
        // interruption surely falls inside it.
        QVERIFY(loader->motion().laps.has_value());
        m_clock->advance(Milliseconds(300));
        if (leaveScreen) {
            loader->hide();
            m_clock->advance(Milliseconds(3000));
            QCOMPARE(played.count(), 0);
            // Back on screen: from the still L again, and the ending plays anew.
            loader->show();
            QCOMPARE(loader->runningTime(), 0.0);
            QVERIFY(!loader->motion().laps);
            // The run starts again from zero with the work already done, so this ending is the
            // plain 320 ms fade and not the check that was interrupted.
            m_clock->advance(Milliseconds(320));
            QCOMPARE(played.count(), 1);
        } else {
            loader->setFinished(false);
            QCOMPARE(loader->runningTime(), 0.0);
            QVERIFY(!loader->motion().laps);
            // Clearing the flag sends the loader back to its start, fade-in included: opacity 0 at
            // once and 1 again three seconds later.
            QCOMPARE(loader->currentOpacity(), 0.0);
            m_clock->advance(Milliseconds(3000));
            QCOMPARE(played.count(), 0);
            QCOMPARE(loader->currentOpacity(), 1.0);
        }
    }

    // The pulse is 0.675 - 0.325 * cos(pi * t) with t in seconds, so it is 0.35 at 2 s and 1.0 at
    // 3 s and repeats every 2 s. While the loader appears, a fade-in multiplies it: half at 200
    // ms, which gives about 0.206 there.
    void reducedMotionPulses_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<double>("opacity");
        QTest::newRow("start") << 0 << 0.0;
        QTest::newRow("fading in") << 200 << 0.5 * (0.675 - 0.325 * std::cos(0.2 * std::numbers::pi));
        QTest::newRow("dim") << 2000 << 0.35;
        QTest::newRow("bright") << 3000 << 1.0;
        QTest::newRow("dim again") << 4000 << 0.35;
    }
    void reducedMotionPulses()
    {
        QFETCH(int, ms);
        QFETCH(double, opacity);
        tst_pelko_loader_detail::Host host;
        auto *loader = new PelkoLoader(56, &host);
        loader->setReduceMotion(true);
        host.showSeen();
        m_clock->advance(Milliseconds(ms));
        QVERIFY(std::abs(loader->currentOpacity() - opacity) < 1e-9);
    }

    void framesFollowTheRateAndVisibility()
    {
        tst_pelko_loader_detail::Host host;
        auto *loader = new PelkoLoader(56, &host);
        QSignalSpy played(loader, &PelkoLoader::onFinished);
        loader->setReduceMotion(true);
        host.showSeen();
        QVERIFY(loader->isTicking());
        int before = loader->frameCount();
        m_clock->advance(Milliseconds(1000));
        // Reduced motion draws 20 frames a second. Full motion is held only to a lower bound of
        // 58, which leaves room for a frame falling on either edge of the second.
        QCOMPARE(loader->frameCount() - before, 20);
        loader->setReduceMotion(false);
        before = loader->frameCount();
        m_clock->advance(Milliseconds(1000));
        QVERIFY(loader->frameCount() - before >= 58);

        // Not visible: no frames, but an ending still calls back on time.
        loader->setSuccess(false);
        loader->setFinished(true);
        AppVisibility::shared().setVisible(false);
        QVERIFY(!loader->isTicking());
        before = loader->frameCount();
        m_clock->advance(Milliseconds(321));
        // The frame count stands still while the callback arrives, so the ending is timed by the
        // clock and not by counting frames.
        QCOMPARE(loader->frameCount(), before);
        QCOMPARE(played.count(), 1);
    }

    // The step from flat to full glass lies between 41 and 42 points. The rows sit on both sides
    // of it, and the painted pixels are checked along with the function that decides.
    void sizeDecidesTheGlass_data()
    {
        QTest::addColumn<qreal>("size");
        QTest::addColumn<bool>("full");
        QTest::newRow("41 flat") << 41.0 << false;
        QTest::newRow("42 full") << 42.0 << true;
    }
    void sizeDecidesTheGlass()
    {
        QFETCH(qreal, size);
        QFETCH(bool, full);
        QCOMPARE(PelkoLoader::paintsFullGlass(size), full);
        tst_pelko_loader_detail::Host host;
        auto *loader = new PelkoLoader(size, &host);
        host.showSeen();
        m_clock->advance(Milliseconds(300));
        const QImage picture = tst_pelko_loader_detail::render(loader);
        // Under the still L's bar: the drop shadow of the full glass, nothing at all of the flat one.
        const QPointF under = tst_pelko_loader_detail::onCanvas(size, QPointF(100, 410)) + QPointF(0, 1.5);
        QCOMPARE(tst_pelko_loader_detail::alphaAt(picture, under) > 0, full);
        // A point on the L itself, opaque in both styles. It shows that the missing shadow at size
        // 41 is not just an empty picture.
        QVERIFY(tst_pelko_loader_detail::alphaAt(picture, tst_pelko_loader_detail::onCanvas(size, {-202, 0})) > 200);
    }

    void tintPaintsFlat()
    {
        tst_pelko_loader_detail::Host host;
        auto *loader = new PelkoLoader(112, &host);
        loader->setTint(Qt::white);
        host.showSeen();
        // The three seconds here and the 3.0 passed to position below must agree, or the computed
        // point would miss the ribbon as painted.
        m_clock->advance(Milliseconds(3000));
        const QImage picture = tst_pelko_loader_detail::render(loader);
        const PelkoLoaderMotion::Stage stage = loader->motion().stage(loader->motion().position(3.0));
        // The middle of the ribbon is the tint itself.
        const PelkoLoaderMotion::P middle = loader->motion().centreline(stage.phase, (stage.head + stage.tail) / 2);
        const QPointF onRibbon = tst_pelko_loader_detail::onCanvas(112, {middle.x, middle.y});
        QCOMPARE(picture.pixel((onRibbon * 2).toPoint()), qRgba(255, 255, 255, 255));
        // The ring across from it is the track: the tint at 0.3.
        const PelkoLoaderMotion::P across = loader->motion().centreline(
            stage.phase, (stage.head + stage.tail) / 2 + PelkoLoaderMotion::C / 2 - PelkoLoaderMotion::C);
        const QRgb track = picture.pixel((tst_pelko_loader_detail::onCanvas(112, {across.x, across.y}) * 2).toPoint());
        // 0.3 of 255 is 76.5, which rounds to 77; two steps either way allow for rounding in the
        // painting.
        QVERIFY2(std::abs(qAlpha(track) - 77) <= 2, qPrintable(QString::number(qAlpha(track))));
        // The image is premultiplied and pixel returns the stored value, so white at any alpha has
        // a red equal to that alpha. Another colour in the track would break the equality.
        QCOMPARE(qRed(track), qAlpha(track));
    }

    // Whoever waits for onFinished must not be left waiting because the loader has no area. 400 ms
    // covers the 320 ms fade.
    void zeroSizeDrawsNothingAndStillEnds()
    {
        tst_pelko_loader_detail::Host host;
        auto *loader = new PelkoLoader(0, &host);
        QSignalSpy played(loader, &PelkoLoader::onFinished);
        host.showSeen();
        loader->setFinished(true);
        m_clock->advance(Milliseconds(400));
        QCOMPARE(played.count(), 1);
    }

    void loaderPictures_data() { kit_test::addLookAndLanguageRows(); }
    void loaderPictures()
    {
        kit_test::RowLook look;
        QFETCH(bool, chinese);
        // The language does not show in the loader: one theme per language row.
        const QString theme = chinese ? u"Sage"_s : u"PelkoBlue"_s;
        // The theme is chosen before the cells are built, because their palettes take the brand
        // colour as it is at that moment.
        ThemeStore::shared().restoreChosen(ColorTheme::theme(theme));
        tst_pelko_loader_detail::Host host;
        auto *grid = new QGridLayout(&host);
        // Two sizes on each side of the glass limit, with 41 and 42 right next to it.
        const std::array<qreal, 4> sizes{20, 41, 42, 112};
        std::vector<PelkoLoader *> loaders;
        for (size_t i = 0; i < sizes.size(); ++i) {
            for (const bool tinted : {false, true}) {
                auto *cell = new QWidget;
                // A white tint would vanish on a light ground, so tinted cells are filled with the
                // brand colour. They form the grid's second row, below the untinted loader of the
                // same size.
                cell->setAutoFillBackground(tinted);
                QPalette palette = cell->palette();
                palette.setColor(QPalette::Window, themeBrandColor().color());
                cell->setPalette(palette);
                auto *box = new QVBoxLayout(cell);
                box->setContentsMargins(8, 8, 8, 8);
                auto *loader = new PelkoLoader(sizes[i]);
                if (tinted)
                    loader->setTint(Qt::white);
                box->addWidget(loader, 0, Qt::AlignCenter);
                grid->addWidget(cell, tinted ? 1 : 0, int(i));
                // Kept only to finish the loaders later; the cells own them.
                loaders.push_back(loader);
            }
        }
        host.showSeen();
        const auto shoot = [&](const QString &state) {
            QImage picture(host.size() * 2, QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(2);
            // Unlike the render helper this keeps the default flags, so the host's background and
            // the filled cells are in the picture.
            host.render(&picture);
            picture.save(test::artifactsFolder() + u"/pelko-loader-"_s + theme + u'-' + state + u'-' + look.suffix()
                         + u".png"_s);
        };
        m_clock->advance(Milliseconds(200));
        shoot(u"0.2s"_s);
        m_clock->advance(Milliseconds(800));
        shoot(u"1.0s"_s);
        m_clock->advance(Milliseconds(1000));
        // The tail has gone round: the faint track shows behind the ribbon.
        shoot(u"2.0s"_s);
        // By now 2.0 s have passed, the shortest run that earns the check. That ending lasts 1280
        // ms, so the pictures at 900 and 1130 ms both fall inside it.
        for (PelkoLoader *loader : loaders)
            loader->setFinished(true);
        m_clock->advance(Milliseconds(900));
        shoot(u"check"_s);
        m_clock->advance(Milliseconds(230));
        shoot(u"fading"_s);
    }
};

class PelkoLoadingViewTest : public ManualClockTest
{
    Q_OBJECT
private Q_SLOTS:

    void showsOnlyWhatItIsGiven()
    {
        // Without texts the labels are not created at all, rather than created and hidden.
        PelkoLoadingView bare;
        QVERIFY(!bare.titleLabel() && !bare.textLabel());
        auto *button = new QPushButton(u"Retry"_s);
        PelkoLoadingView withExtra({}, {}, button);
        tst_pelko_loader_detail::Host host;
        auto *column = new QVBoxLayout(&host);
        column->addWidget(&withExtra);
        host.showSeen();
        QVERIFY(button->isVisible());
        QVERIFY(!withExtra.titleLabel());
        // Adding the view to the layout made the host its parent. The host is declared later and
        // so destroyed first, and it would delete the view, which lives on the stack. Taking it
        // out of the layout and clearing its parent prevents that.
        column->removeWidget(&withExtra);
        withExtra.setParent(nullptr);
    }

    // The texts take 300 ms each way, with opacity 0.5 after half of it. Clicks follow the flag
    // and not the opacity: they are refused as soon as the view is finished, while the texts are
    // still fading.
    void textsFadeInAndOut()
    {
        tst_pelko_loader_detail::Host host;
        auto *view = new PelkoLoadingView(u"Loading notes…"_s, u"This takes a moment"_s, nullptr, &host);
        QCOMPARE(view->textOpacity(), 0.0);
        host.showSeen();
        QVERIFY(view->shown());
        m_clock->advance(Milliseconds(150));
        QVERIFY(std::abs(view->textOpacity() - 0.5) < 1e-6);
        m_clock->advance(Milliseconds(150));
        QCOMPARE(view->textOpacity(), 1.0);
        QVERIFY(view->textsTakeClicks());
        view->setFinished(true);
        QVERIFY(!view->textsTakeClicks());
        m_clock->advance(Milliseconds(300));
        QCOMPARE(view->textOpacity(), 0.0);
    }

    // falseAtMs is when shown turns false, counted from showing. The first three rows repeat the
    // loader's own endings, 320 ms for a fade and 1280 for the check after 2.0 s. In the last row
    // the view is hidden at 1200 ms, 200 ms into a fade that would run to 1320.
    void shownFollowsTheEnding_data()
    {
        QTest::addColumn<int>("finishMs");
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("leave");
        QTest::addColumn<int>("falseAtMs");
        QTest::newRow("finished on showing") << -1 << true << false << 320;
        QTest::newRow("failure") << 3000 << false << false << 3320;
        QTest::newRow("success with the check") << 2000 << true << false << 3280;
        QTest::newRow("leaving the screen") << 1000 << true << true << 1200;
    }
    void shownFollowsTheEnding()
    {
        QFETCH(int, finishMs);
        QFETCH(bool, success);
        QFETCH(bool, leave);
        QFETCH(int, falseAtMs);
        tst_pelko_loader_detail::Host host;
        auto *view = new PelkoLoadingView(u"Loading notes…"_s, {}, nullptr, &host);
        view->setSuccess(success);
        QSignalSpy changes(view, &PelkoLoadingView::shownChanged);
        QSignalSpy played(view->loader(), &PelkoLoader::onFinished);
        if (finishMs < 0)
            view->setFinished(true);
        host.showSeen();
        // Exactly one change, from hidden to shown. The ending or the hiding adds the second, and
        // the count of 2 at the end rules out any flicker between them.
        QCOMPARE(changes.count(), 1);
        QVERIFY(view->shown());
        if (finishMs >= 0) {
            m_clock->advance(Milliseconds(finishMs));
            view->setFinished(true);
        }
        const int since = std::max(finishMs, 0);
        if (leave) {
            // Here hiding itself must turn shown off, with no further time passing, and the
            // loader's callback must stay away for good.
            m_clock->advance(Milliseconds(falseAtMs - since));
            view->hide();
        } else {
            m_clock->advance(Milliseconds(falseAtMs - since - 5));
            QVERIFY(view->shown());
            m_clock->advance(Milliseconds(10));
        }
        QVERIFY(!view->shown());
        m_clock->advance(Milliseconds(3000));
        QCOMPARE(changes.count(), 2);
        QCOMPARE(played.count(), leave ? 0 : 1);
        // The texts never showed when the work was already done.
        if (finishMs < 0)
            QCOMPARE(view->textOpacity(), 0.0);
    }

    void loadingViewPictures_data() { kit_test::addLookAndLanguageRows(); }
    void loadingViewPictures()
    {
        kit_test::RowLook look;
        QFETCH(bool, chinese);
        tst_pelko_loader_detail::Host host;
        auto *row = new QHBoxLayout(&host);
        auto *texts = new PelkoLoadingView(chinese ? u"正在载入笔记……"_s : u"Loading notes…"_s,
                                           chinese ? u"第一次打开需要一点时间。"_s
                                                   : u"Opening it the first time takes a moment."_s);
        // No texts, only an extra button, to show how the view closes up around the loader.
        auto *bare = new PelkoLoadingView({}, {}, new QPushButton(chinese ? u"取消"_s : u"Cancel"_s));
        auto *ending = new PelkoLoadingView(chinese ? u"正在载入笔记……"_s : u"Loading notes…"_s);
        // The casts give the braced list one element type, which the range-for needs to deduce it.
        for (QWidget *view : {static_cast<QWidget *>(texts), static_cast<QWidget *>(bare),
                              static_cast<QWidget *>(ending)})
            row->addWidget(view);
        host.resize(900, 320);
        host.showSeen();
        m_clock->advance(Milliseconds(2500));
        // Only this view finishes; the other two go on loading beside it. After 2.5 s it earns the
        // check, and 950 ms later that ending is still on screen.
        ending->setFinished(true);
        m_clock->advance(Milliseconds(950));
        test::saveWidgetPng(&host, u"pelko-loading-view-"_s + look.suffix());
    }
};

class PelkoBadgeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void borderedIgnoresItsTint()
    {
        PelkoBadge red(u"Draft"_s, u"pencil"_s, PelkoBadge::Style::bordered, AdaptiveColor::fixed(Qt::red));
        PelkoBadge blue(u"Draft"_s, u"pencil"_s, PelkoBadge::Style::bordered, AdaptiveColor::fixed(Qt::blue));
        // The bordered style takes the secondary text colour whatever tint it is given; the tinted
        // badge at the end shows that the same red does count there.
        QCOMPARE(red.foreground(), secondaryTextColor());
        // Both badges get their own size hint, so the grabbed images can be compared pixel for
        // pixel without a layout in between.
        red.resize(red.sizeHint());
        blue.resize(blue.sizeHint());
        QCOMPARE(red.grab().toImage(), blue.grab().toImage());
        PelkoBadge tinted(u"Draft"_s, u"pencil"_s, PelkoBadge::Style::tinted, AdaptiveColor::fixed(Qt::red));
        QCOMPARE(tinted.foreground(), AdaptiveColor::fixed(Qt::red));
    }

    // The badge grows sideways and never downwards: even a text with a line break keeps the height
    // of the short badge. Nothing is cut off, so at its hinted size the shown text has neither a
    // line break nor an ellipsis.
    void longTextStaysOnOneLineAndWidens()
    {
        PelkoBadge shortBadge(u"New"_s, {}, PelkoBadge::Style::tinted, themeBrandColor());
        const QString line = u"A rather long label for a badge that keeps growing with its text\nand its next line"_s;
        PelkoBadge longBadge(line, {}, PelkoBadge::Style::tinted, themeBrandColor());
        QCOMPARE(longBadge.sizeHint().height(), shortBadge.sizeHint().height());
        QVERIFY(longBadge.sizeHint().width() > 3 * shortBadge.sizeHint().width());
        // With the minimum equal to the hint and a fixed horizontal policy, a layout can neither
        // squeeze the text nor stretch the badge.
        QCOMPARE(longBadge.minimumSizeHint(), longBadge.sizeHint());
        longBadge.resize(longBadge.sizeHint());
        QVERIFY(!longBadge.shownText().contains(u'\n'));
        QVERIFY(!longBadge.shownText().endsWith(u"…"_s));
        QCOMPARE(longBadge.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    }

    void badgePictures_data() { kit_test::addLookAndLanguageRows(); }
    void badgePictures()
    {
        kit_test::RowLook look;
        QFETCH(bool, chinese);
        QWidget host;
        host.setAutoFillBackground(true);
        auto *column = new QVBoxLayout(&host);
        column->addWidget(new PelkoBadge(chinese ? u"新功能"_s : u"New"_s, u"sparkles"_s, PelkoBadge::Style::tinted,
                                         themeBrandColor()));
        column->addWidget(new PelkoBadge(chinese ? u"草稿"_s : u"Draft"_s, {}, PelkoBadge::Style::bordered,
                                         themeBrandColor()));
        column->addWidget(new PelkoBadge(chinese ? u"一个很长很长的标签，它只占一行"_s
                                                 : u"A long label that stays on one line"_s,
                                         u"checkmark"_s, PelkoBadge::Style::tinted, AdaptiveColor::fromValues(0xD93025, 0xFF5A4F)));
        // The host is never given a size by hand, so it takes the one its badges ask for, and the
        // long label sets the width.
        host.adjustSize();
        test::saveWidgetPng(&host, u"pelko-badges-"_s + look.suffix());
    }
};

PELKO_TEST(PelkoLoaderTest)
PELKO_TEST(PelkoLoadingViewTest)
PELKO_TEST(PelkoBadgeTest)

} // namespace pelko

#include "tst_pelko_loader.moc"
