/*
 * Tests the glass L logo and the launch card that plays it over a main window. The logo tests
 * paint into images at two pixels per point, then probe spots just inside and outside an outline
 * or compare whole pictures. The card tests attach the card to a content widget, show it, let the
 * first events run, and then move a manual clock to one millisecond before a change and onto it.
 * Theme, look, clock, reduced motion and the card's shown state are shared by the process, so the
 * cleanup slots put them back for the tests that follow.
 */
#include "core/clock.h"
#include "onboarding/launch_intro_state.h"
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/appearance.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/theme_store.h"
#include "ui/onboarding/glass_tone.h"
#include "ui/onboarding/logo_glass.h"
#include "ui/onboarding/mac_launch_intro.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace tst_launch_intro_detail {

// A point `share` of a corner's radius from the corner arc's centre, toward the corner.
QPointF towardCorner(const QPointF &centre, const QPointF &corner, qreal radius, qreal share)
{
    // The corner must differ from the centre, or this divides by zero. For a right-angled corner
    // the square tip lies at a share of about 1.41, so 0.97 falls inside the arc, while 1.03 falls
    // in the sliver that rounding cuts off and a square corner would fill.
    const QPointF d = corner - centre;
    return centre + d / std::hypot(d.x(), d.y()) * radius * share;
}

QImage paintedLogo(const LogoLGlass &logo, const QSize &size, qreal opacity = 1)
{
    // Twice the pixels with a device pixel ratio of 2 lets the logo paint in points: a 400 × 500
    // logo gets an 800 × 1000 image. The background starts transparent, so any alpha found later
    // comes from the logo.
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    logo.paint(painter, opacity);
    return image;
}

int alphaAt(const QImage &image, const QPointF &point)
{
    // Takes the point in logo units and doubles it to reach the image's pixels, so (10, 20) reads
    // pixel (20, 40). It fits only images made at a ratio of 2, and the point must lie within
    // them.
    return qAlpha(image.pixel((point * 2).toPoint()));
}

} // namespace tst_launch_intro_detail

// Covers the logo's geometry first, then its painting. The geometry tests ask the path itself,
// without pixels; the painting tests compare images made with the same size and ratio.
class LogoGlassTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        // Qt Test runs this after every data row, including failed ones, so a theme or look set by
        // renders() does not reach the next test.
        ThemeStore::shared().restoreChosen(ColorTheme::theme(std::nullopt));
        kit_test::useLook(u"light"_s);
    }

    void metrics_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<qreal>("lw");
        // The expected widths show a range of 96 to 170. Between the limits the width is 0.29 of
        // 400, which is 116.
        QTest::newRow("raised to the least") << QSizeF(200, 200) << 96.0;
        QTest::newRow("lowered to the most") << QSizeF(1000, 800) << 170.0;
        QTest::newRow("in between") << QSizeF(400, 500) << 116.0;
    }
    void metrics()
    {
        QFETCH(QSizeF, size);
        QFETCH(qreal, lw);
        const LogoMetrics m(size);
        QCOMPARE(m.lw, lw);
        QCOMPARE(m.bottom, m.top + m.lh);
        QCOMPARE(m.right, m.left + m.lw);
        if (size == QSizeF(400, 500)) {
            // Rounded to two decimals, because the expected values are. The height is 1.32 × 116 =
            // 153.12. A centred logo would start at 142 and 173.44; this one sits 0.05 of its
            // width further right, at 147.8, and 0.03 of its height further up, at 168.85.
            QCOMPARE(std::round(m.lh * 100) / 100, 153.12);
            QCOMPARE(std::round(m.left * 100) / 100, 147.8);
            QCOMPARE(std::round(m.top * 100) / 100, 168.85);
        }
    }

    // Going right to (10, 0) and then down with radius 4, the arc must leave the first edge at (6,
    // 0) and join the second at (10, 4). The path is then closed into a box so that contains() can
    // tell which side of the arc is filled.
    void tangentArcRoundsOneCorner()
    {
        using namespace tst_launch_intro_detail;
        QPainterPath path;
        path.moveTo(0, 0);
        addTangentArc(path, QPointF(10, 0), QPointF(10, 10), 4);
        QCOMPARE(path.currentPosition(), QPointF(10, 4));
        path.lineTo(10, 10);
        path.lineTo(0, 10);
        path.closeSubpath();
        // The arc's centre is (6, 4): just inside the radius is filled, just outside is not.
        QVERIFY(path.contains(towardCorner(QPointF(6, 4), QPointF(10, 0), 4, 0.97)));
        QVERIFY(!path.contains(towardCorner(QPointF(6, 4), QPointF(10, 0), 4, 1.03)));

        // No radius, or no corner at all, is a line to the corner.
        for (const QPointF toward : {QPointF(10, 10), QPointF(20, 0), QPointF(-5, 0)}) {
            // The three cases are radius 0 at a true corner, a next point straight ahead, and a
            // next point straight back. Two elements mean one move and one line, so no curve piece
            // was added.
            QPainterPath line;
            line.moveTo(0, 0);
            addTangentArc(line, QPointF(10, 0), toward, toward == QPointF(10, 10) ? 0 : 3);
            QCOMPARE(line.currentPosition(), QPointF(10, 0));
            QCOMPARE(line.elementCount(), 2);
        }
    }

    void emptyOutlines_data()
    {
        // The third column is added to the stem's left edge: 0.5 leaves a sliver half a point
        // wide, and -10 puts the right edge left of the stem.
        QTest::addColumn<qreal>("top");
        QTest::addColumn<qreal>("bottom");
        QTest::addColumn<qreal>("rightPastStem");
        QTest::newRow("half a point high") << 100.0 << 100.5 << 50.0;
        QTest::newRow("bottom above top") << 100.0 << 80.0 << 50.0;
        QTest::newRow("stem of half a point") << 0.0 << 150.0 << 0.5;
        QTest::newRow("right left of the stem") << 0.0 << 150.0 << -10.0;
    }
    void emptyOutlines()
    {
        QFETCH(qreal, top);
        QFETCH(qreal, bottom);
        QFETCH(qreal, rightPastStem);
        const LogoMetrics m(QSizeF(400, 500));
        const LogoLShape shape{m, top, bottom, m.left + rightPastStem, 0};
        // The outline has to be empty as well as the picture: painting such a shape must leave no
        // shadow or rim behind, so the whole image is compared with an untouched one.
        QVERIFY(shape.path().isEmpty());
        LogoLGlass logo;
        logo.shape = shape;
        const QImage image = tst_launch_intro_detail::paintedLogo(logo, QSize(400, 500));
        QImage clear(image.size(), image.format());
        clear.setDevicePixelRatio(2);
        clear.fill(Qt::transparent);
        QCOMPARE(image, clear);
    }

    void barHasARoundLowerEnd()
    {
        using namespace tst_launch_intro_detail;
        const LogoMetrics m(QSizeF(400, 500));
        // From above the view's top edge down to the baseline, as the stem drops in.
        const LogoLShape bar{m, -0.4 * m.lw, m.bottom, m.left + m.stem, 0};
        // With the right edge only one stem width from the left there is no arm, and the outline
        // becomes a plain bar. Its top is -0.4 × 116 = -46.4, above the view, and must not be
        // clipped to 0.
        const QPainterPath path = bar.path();
        QCOMPARE(path.boundingRect().left(), m.left);
        QCOMPARE(path.boundingRect().width(), m.stem);
        QCOMPARE(path.boundingRect().top(), -0.4 * m.lw);
        const qreal r = m.stem / 2;
        // The radius is half the stem's width, so both lower corners share this one centre and
        // their arcs join into a half circle.
        const QPointF centre(m.left + r, m.bottom - r);
        for (const QPointF corner : {QPointF(m.left, m.bottom), QPointF(m.left + m.stem, m.bottom)}) {
            QVERIFY(path.contains(towardCorner(centre, corner, r, 0.97)));
            QVERIFY(!path.contains(towardCorner(centre, corner, r, 1.03)));
        }
        // Points 0.1 inside both top corners are filled, so the rounding is at the lower end only.
        QVERIFY(path.contains(QPointF(m.left + 0.1, -0.4 * m.lw + 0.1)));
        QVERIFY(path.contains(QPointF(m.left + m.stem - 0.1, -0.4 * m.lw + 0.1)));
    }

    void finishedCorners()
    {
        using namespace tst_launch_intro_detail;
        const LogoMetrics m(QSizeF(400, 500));
        const QPainterPath path = LogoLShape::finished(m).path();
        // x1 is the stem's right edge and yA the arm's upper edge; they cross at the inner corner.
        const qreal x1 = m.left + m.stem;
        const qreal yA = m.bottom - m.arm;
        // Square: both top corners, the arm's end.
        for (const QPointF p : {QPointF(m.left + 0.1, m.top + 0.1), QPointF(x1 - 0.1, m.top + 0.1),
                                QPointF(m.right - 0.1, yA + 0.1), QPointF(m.right - 0.1, m.bottom - 0.1)})
            QVERIFY2(path.contains(p), qPrintable(u"%1, %2"_s.arg(p.x()).arg(p.y())));
        // Beside the stem, above the arm, the shape is open. Without this check a plain filled
        // rectangle would pass the points above.
        QVERIFY(!path.contains(QPointF(x1 + 0.1, m.top + 0.1)));
        // The outer lower-left corner: 0.15 × lw.
        const QPointF outer(m.left + m.outer, m.bottom - m.outer);
        // At this size the outer radius is 0.15 × 116 = 17.4 and the inner one below is 0.105 ×
        // 116 = 12.18.
        QCOMPARE(m.outer, 0.15 * m.lw);
        QVERIFY(path.contains(towardCorner(outer, QPointF(m.left, m.bottom), m.outer, 0.97)));
        QVERIFY(!path.contains(towardCorner(outer, QPointF(m.left, m.bottom), m.outer, 1.03)));
        // The inner corner, 0.105 × lw, fills the angle between stem and arm.
        const QPointF inner(x1 + m.inner, yA - m.inner);
        QCOMPARE(m.inner, 0.105 * m.lw);
        // This corner is hollow: the arc's centre lies in the open angle, outside the L. The
        // expectations are therefore the reverse of the outer corner's, with empty space within
        // the radius and glass beyond it.
        QVERIFY(!path.contains(towardCorner(inner, QPointF(x1, yA), m.inner, 0.97)));
        QVERIFY(path.contains(towardCorner(inner, QPointF(x1, yA), m.inner, 1.03)));
    }

    void detailSetsTheLayers()
    {
        using namespace tst_launch_intro_detail;
        const QSize size(400, 500);
        const LogoMetrics m{QSizeF(size)};
        LogoLGlass logo;
        logo.shape = LogoLShape::finished(m);
        logo.pivot = QPointF(m.left + m.stem / 2, (m.top + m.bottom) / 2);
        // Six points under the baseline the L itself has ended, so alpha here can come only from
        // the shadow.
        const QPointF belowArm(m.left + m.lw * 0.6, m.bottom + 6);

        logo.detail = 1;
        const QImage full = paintedLogo(logo, size);
        // The full glass is the usual full finish: no rim on top of it.
        QImage reference(size * 2, QImage::Format_ARGB32_Premultiplied);
        reference.setDevicePixelRatio(2);
        reference.fill(Qt::transparent);
        {
            // The block ends the painter before the image is compared. The scale k is 153.12 /
            // 820, about 0.187, so the limit of 1.2 does not apply at this size.
            QPainter painter(&reference);
            painter.setRenderHint(QPainter::Antialiasing);
            const qreal k = m.lh / 820;
            paintGlass(painter, logo.shape.path(), logo.designTransform(), GlassTone::forScheme(logo.scheme),
                       std::min(k, 1.2), GlassFinish::full);
        }
        QCOMPARE(full, reference);
        // This also guards the divisions below, which use this alpha as the divisor.
        QVERIFY(alphaAt(full, belowArm) > 0);

        logo.detail = 0;
        const QImage flat = paintedLogo(logo, size);
        QCOMPARE(alphaAt(flat, belowArm), 0);

        logo.detail = 0.5;
        const QImage half = paintedLogo(logo, size);
        // Compares shadow strength at one point. If the full alpha were 40, values from 15 to 25
        // would pass at half detail.
        const qreal share = qreal(alphaAt(half, belowArm)) / alphaAt(full, belowArm);
        QVERIFY2(share > 0.35 && share < 0.65, qPrintable(QString::number(share)));

        // Detail must return to 1 first, because the faded picture is measured against the full
        // one.
        logo.detail = 1;
        // Faded, the logo is one picture at that opacity: body and shadow alike.
        const QImage faded = paintedLogo(logo, size, 0.5);
        for (const QPointF p : {belowArm, QPointF(m.left + m.stem / 2, m.top + m.lh / 2)}) {
            const qreal ratio = qreal(alphaAt(faded, p)) / alphaAt(full, p);
            QVERIFY2(std::abs(ratio - 0.5) < 0.05, qPrintable(QString::number(ratio)));
        }

        // NaN counts as 0: the flat glass.
        logo.detail = std::nan("");
        QCOMPARE(paintedLogo(logo, size), flat);
    }

    void zoomKeepsThePivot()
    {
        const LogoMetrics m(QSizeF(1320, 840));
        LogoLGlass logo;
        logo.shape = LogoLShape::finished(m);
        logo.pivot = QPointF(m.left + m.stem / 2, (m.top + m.bottom) / 2);
        const QTransform one = logo.designTransform();
        logo.scale = 2.6;
        const QTransform zoomed = logo.designTransform();
        // Gradients are placed in design units: every design point moves 2.6 times as far from the pivot.
        for (const QPointF design : {QPointF(0, 0), QPointF(-300, 410), QPointF(99, 390)}) {
            // Distances are taken from the pivot, so a point 10 away at scale 1 must be 26 away at
            // 2.6. A transform that scaled about any other point would add a constant shift and
            // fail.
            const QPointF before = one.map(design) - logo.pivot;
            const QPointF after = zoomed.map(design) - logo.pivot;
            QVERIFY(std::abs(after.x() - 2.6 * before.x()) < 1e-6);
            QVERIFY(std::abs(after.y() - 2.6 * before.y()) < 1e-6);
        }
    }

    // While the card zooms, a frame reuses the shadows made for an earlier one, scaled: it must look like the
    // frame painted afresh, with the shadows where they belong and the edges' light where it was.
    void zoomedFrameMatchesAFreshOne()
    {
        using namespace tst_launch_intro_detail;
        const QSize size(660, 420);
        const LogoMetrics m{QSizeF(size)};
        LogoLGlass logo;
        // An arm this short is drawn by no other test, so nothing kept from them is reused.
        logo.shape = LogoLShape::finished(m);
        logo.shape.right -= 7.3;
        logo.pivot = QPointF(m.left + m.stem / 2, (m.top + m.bottom) / 2);
        const QImage fresh = paintedLogo(logo, size);
        // Pictures far off in zoom push the fresh frame's out; then one frame at 1.1 is kept and 1.0 scales it.
        for (const qreal far : {2.0, 3.0, 4.0, 1.1}) {
            logo.scale = far;
            paintedLogo(logo, size);
        }
        logo.scale = 1;
        const QImage zoomed = paintedLogo(logo, size);
        QCOMPARE(zoomed.size(), fresh.size());
        qsizetype painted = 0;
        qsizetype apart = 0;
        for (int y = 0; y < fresh.height(); ++y) {
            for (int x = 0; x < fresh.width(); ++x) {
                const QRgb a = fresh.pixel(x, y);
                const QRgb b = zoomed.pixel(x, y);
                // A pixel counts as painted if the fresh frame has any alpha there. It counts as
                // apart if its worst channel differs by more than 12 of 255, which leaves room for
                // the small changes that scaling a kept picture brings.
                painted += qAlpha(a) > 0;
                const int difference = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                                 std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                apart += difference > 12;
            }
        }
        // Without this floor two nearly blank pictures could agree. The next check allows less
        // than one per cent: with 50000 painted pixels, at most 499 may be apart.
        QVERIFY(painted > 10000);
        // A misplaced or misscaled picture differs along every edge and across the whole shadow.
        QVERIFY2(apart * 100 < painted, qPrintable(u"%1 of %2"_s.arg(apart).arg(painted)));
        // Under the bar the drop shadow has the same strength.
        const QPointF underBar(m.left + m.lw / 2, m.bottom + 6);
        QVERIFY(std::abs(alphaAt(zoomed, underBar) - alphaAt(fresh, underBar)) <= 3);
        // Two missing shadows would also be equally strong, so the fresh one has to be there.
        QVERIFY(alphaAt(fresh, underBar) > 0);
    }

    void renders_data()
    {
        // Two themes in two looks give four rows. The row name becomes part of the saved file's
        // name, as in logo-glass-PelkoBlue-light.png.
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("look");
        for (const QString &theme : {u"PelkoBlue"_s, u"DeepOcean"_s})
            for (const QString &look : {u"light"_s, u"dark"_s})
                QTest::newRow(qPrintable(theme + u'-' + look)) << theme << look;
    }
    void renders()
    {
        QFETCH(QString, theme);
        QFETCH(QString, look);
        kit_test::useLook(look);
        ThemeStore::shared().restoreChosen(ColorTheme::theme(theme));
        const QSize size(660, 420);
        const LogoMetrics m{QSizeF(size)};
        // One sheet holds three logos side by side, 3 × 660 points wide, which is 3960 pixels at a
        // ratio of 2.
        QImage sheet(QSize(size.width() * 3, size.height()) * 2, QImage::Format_ARGB32_Premultiplied);
        sheet.setDevicePixelRatio(2);
        const ColorPair pair = ThemeStore::shared().current().backdropColors();
        sheet.fill(QColor::fromRgb(look == u"dark" ? pair.dark : pair.light));
        QPainter painter(&sheet);
        for (int i = 0; i < 3; ++i) {
            LogoLGlass logo;
            logo.shape = LogoLShape::finished(m);
            logo.pivot = QPointF(m.left + m.stem / 2, (m.top + m.bottom) / 2);
            logo.scheme = Appearance::shared().colorScheme();
            // Detail runs 1, 0.5, 0 from left to right. Saving and restoring the painter around
            // each logo keeps the shifts from adding up.
            logo.detail = 1 - i * 0.5;
            painter.save();
            painter.translate(i * size.width(), 0);
            logo.paint(painter);
            painter.restore();
        }
        // The painter has to let go of the sheet before it is saved. The test itself checks only
        // that the file could be written; the pictures are there to be looked at.
        painter.end();
        const QString path = test::artifactsFolder() + u"/logo-glass-"_s + QString::fromLatin1(QTest::currentDataTag())
            + u".png"_s;
        QVERIFY(sheet.save(path));
    }
};

// Every test starts as a fresh process would: the card not yet shown, on a manual clock.
class MacLaunchIntroTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<ManualClock> m_clock;

    // The content of a main window, with a button under the card's middle.
    struct Window {
        // Must be declared before the button, whose initialiser takes it as parent. The content
        // then owns the button and deletes it.
        QWidget content;
        QPushButton *button = new QPushButton(QStringLiteral("under"), &content);
        int clicks = 0;
        Window()
        {
            content.resize(1320, 840);
            // The button spans 560 to 760 across and 400 to 440 down, so its middle is (660, 420),
            // also the middle of the content and the spot click() hits.
            button->setGeometry(560, 400, 200, 40);
            QObject::connect(button, &QAbstractButton::clicked, [this] { ++clicks; });
        }
        void click()
        {
            // The click goes to the native window, not to the button, so Qt delivers it to
            // whatever is on top there: the card while it blocks, the button once it lets clicks
            // through. The window must have been shown before, as it has no handle until then.
            QTest::mouseClick(content.windowHandle(), Qt::LeftButton, {}, QPoint(660, 420));
        }
    };

    void advance(int milliseconds)
    {
        // Time moves first, then pending events run, so their effects are in place when the caller
        // checks.
        m_clock->advance(Milliseconds(milliseconds));
        QCoreApplication::processEvents();
    }
    // Runs the clock and the animations together, in small steps, as a screen would see them; the event loop
    // stays still, so Qt's own animation timer adds nothing.
    void play(QObject *root, int milliseconds)
    {
        // The last step is shortened so that the total is exact: 12 ms runs as 5, 5 and 2.
        for (int left = milliseconds; left > 0; left -= 5) {
            const int step = std::min(left, 5);
            test::stepAnimations(root, step);
            m_clock->advance(Milliseconds(step));
        }
    }
    // The first frame and the yield after it.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init()
    {
        // A new clock for each test keeps the time one test has used out of the next. The reset
        // undoes the shown mark that cleanup() leaves behind, without which no card would attach.
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        MacLaunchIntroState::resetForTesting();
        ReduceMotion::shared().setOn(false);
    }
    void cleanup()
    {
        Clock::setShared(nullptr);
        ReduceMotion::shared().setOn(false);
        // The reset has to come before the mark below; the other way round it would wipe the mark.
        MacLaunchIntroState::resetForTesting();
        // Other test classes open main windows: the card stays away from them.
        MacLaunchIntroState::markShownThisLaunch();
        ThemeStore::shared().restoreChosen(ColorTheme::theme(std::nullopt));
        kit_test::useLook(u"light"_s);
    }

    void skipArgument_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("plays");
        // Only an exact, case-sensitive match skips the card; a longer argument or other capitals
        // still let it play.
        QTest::newRow("none") << QStringList{u"pelko"_s} << true;
        QTest::newRow("exact") << QStringList{u"pelko"_s, u"-PelkoSkipLaunchIntro"_s} << false;
        QTest::newRow("with a suffix") << QStringList{u"pelko"_s, u"-PelkoSkipLaunchIntro-x"_s} << true;
        QTest::newRow("another case") << QStringList{u"pelko"_s, u"-pelkoskiplaunchintro"_s} << true;
    }
    void skipArgument()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, plays);
        Window window;
        // The spy is in place before attaching, so even a brief change to playing and back would
        // be counted in the skipped case. A skipped card is not marked as shown either.
        QSignalSpy playing(&MacLaunchIntroState::shared(), &MacLaunchIntroState::playingChanged);
        QPointer<MacLaunchIntro> intro = MacLaunchIntro::attach(&window.content, arguments);
        QCOMPARE(bool(intro), plays);
        window.content.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.content));
        QCOMPARE(MacLaunchIntroState::shared().playing(), plays);
        QCOMPARE(MacLaunchIntroState::shownThisLaunch(), plays);
        if (!plays)
            QCOMPARE(playing.count(), 0);
    }

    void timeline()
    {
        Window window;
        QPointer<MacLaunchIntro> intro = MacLaunchIntro::attach(&window.content, {});
        QVERIFY(intro);
        QSignalSpy finished(intro.data(), &MacLaunchIntro::finished);
        window.content.show();
        // Playing starts with show() itself, before any event is processed, while the L is still
        // missing from the first frame.
        QVERIFY(MacLaunchIntroState::shared().playing());
        QCOMPARE(intro->phase(), 0);
        QVERIFY(intro->logo().shape.path().isEmpty());
        settle();
        QCOMPARE(intro->phase(), 1);

        window.click();
        QCOMPARE(window.clicks, 0);
        // Counted from the settled first frame, phase 2 comes at 195 ms, the lift at 195 + 450 =
        // 645 ms and the end at 645 + 550 = 1195 ms. Each is checked one millisecond early and
        // then on time.
        advance(194);
        QCOMPARE(intro->phase(), 1);
        advance(1);
        QCOMPARE(intro->phase(), 2);
        advance(449);
        QVERIFY(!intro->lifted());
        window.click();
        QCOMPARE(window.clicks, 0);
        advance(1);
        QVERIFY(intro->lifted());
        // From the lift on, clicks reach the button although the card is still playing out above
        // it.
        window.click();
        QCOMPARE(window.clicks, 1);

        advance(549);
        QCOMPARE(finished.count(), 0);
        QVERIFY(MacLaunchIntroState::shared().playing());
        advance(1);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!MacLaunchIntroState::shared().playing());
        // Removed within 0.2 s.
        test::stepAnimations(&window.content, 200);
        // processEvents() does not carry out deleteLater() here, so the deferred deletions are
        // sent by hand; only then does the QPointer turn null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!intro);

        // A second main window of the process shows no card.
        Window second;
        QCOMPARE(MacLaunchIntro::attach(&second.content, {}), nullptr);
    }

    void reducedMotion()
    {
        ReduceMotion::shared().setOn(true);
        Window window;
        QPointer<MacLaunchIntro> intro = MacLaunchIntro::attach(&window.content, {});
        QSignalSpy finished(intro.data(), &MacLaunchIntro::finished);
        window.content.show();
        // The first frame is the backdrop alone; then the whole L at once.
        QVERIFY(intro->logo().shape.path().isEmpty());
        // One round of events leads straight to phase 2, without the 195 ms wait of the timeline
        // test. The lift therefore comes at 450 ms and the end at 1000 ms.
        QCoreApplication::processEvents();
        QCOMPARE(intro->phase(), 2);
        const LogoMetrics m(QSizeF(1320, 840));
        QCOMPARE(intro->logo().shape.path(), LogoLShape::finished(m).path());
        advance(449);
        window.click();
        QCOMPARE(window.clicks, 0);
        advance(1);
        window.click();
        QCOMPARE(window.clicks, 1);
        advance(549);
        QCOMPARE(finished.count(), 0);
        advance(1);
        QCOMPARE(finished.count(), 1);
        // The glass and the size stay while it fades.
        QCOMPARE(intro->shadow(), 1.0);
        QCOMPARE(intro->zoom(), 0.0);
        QVERIFY(!MacLaunchIntroState::shared().playing());
    }

    void closingTheWindowEndsIt()
    {
        Window window;
        QPointer<MacLaunchIntro> intro = MacLaunchIntro::attach(&window.content, {});
        QSignalSpy finished(intro.data(), &MacLaunchIntro::finished);
        window.content.show();
        settle();
        // At 100 ms the card is still in phase 1. Closing must end it at once, with one finished
        // signal and no further move of the clock.
        advance(100);
        window.content.close();
        QCOMPARE(finished.count(), 1);
        QVERIFY(!MacLaunchIntroState::shared().playing());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!intro);
    }

    void contentGoingEndsPlaying()
    {
        // On the heap, so that the content can be destroyed while the card is still playing. The
        // playing state belongs to the process and outlives the window, so it must be cleared here
        // too.
        auto *window = new Window;
        MacLaunchIntro::attach(&window->content, {});
        window->content.show();
        settle();
        QVERIFY(MacLaunchIntroState::shared().playing());
        delete window;
        QVERIFY(!MacLaunchIntroState::shared().playing());
    }

    void backdrop()
    {
        Window window;
        QPointer<MacLaunchIntro> intro = MacLaunchIntro::attach(&window.content, {});
        window.content.show();
        QCOMPARE(intro->backdropColor(), QColor(0xEEF3FA));
        kit_test::useLook(u"dark"_s);
        QCOMPARE(intro->backdropColor(), QColor(0x1E1E1E));
        // Pixel (5, 5) is in the corner, away from the logo, so it shows that the colour is really
        // painted and not just reported.
        QCOMPARE(intro->grab().toImage().pixelColor(5, 5), QColor(0x1E1E1E));
        // A theme change while the card is up recolours it at once.
        ThemeStore::shared().restoreChosen(ColorTheme::theme(u"Dusk"_s));
        const ColorPair dusk = ColorTheme::theme(u"Dusk"_s).backdropColors();
        QCOMPARE(intro->backdropColor(), QColor::fromRgb(dusk.dark));
        QCOMPARE(intro->grab().toImage().pixelColor(5, 5), QColor::fromRgb(dusk.dark));
    }

    void frames_data()
    {
        QTest::addColumn<QString>("look");
        QTest::newRow("light") << u"light"_s;
        QTest::newRow("dark") << u"dark"_s;
    }
    void frames()
    {
        QFETCH(QString, look);
        kit_test::useLook(look);
        Window window;
        // Keeps the test's button out of the saved pictures.
        window.button->hide();
        MacLaunchIntro *intro = MacLaunchIntro::attach(&window.content, {});
        window.content.show();
        settle();
        int at = 0;
        for (const int ms : {100, 400, 700, 1000}) {
            // The times are totals since the settled frame, so the clock is played on by 100, 300,
            // 300 and 300 ms.
            play(&window.content, ms - at);
            at = ms;
            test::saveWidgetPng(&window.content, u"launch-intro-%1-%2ms"_s.arg(look).arg(ms));
        }
        // The lift is due at 645 ms and the end at 1195 ms, so at 1000 ms the card is lifted but
        // still exists, and the plain pointer is valid.
        QVERIFY(intro->lifted());
    }
};

// Both classes use Q_OBJECT inside a source file, so the .moc include at the end is needed to
// bring in their generated code.
PELKO_TEST(LogoGlassTest)
PELKO_TEST(MacLaunchIntroTest)

} // namespace pelko

#include "tst_launch_intro.moc"
