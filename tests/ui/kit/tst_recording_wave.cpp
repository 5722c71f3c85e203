/*
 * Checks the bar heights, size, painting and frame rate of a recording wave, and saves pictures of
 * it. Qt calls init() before each test function and data row, which puts a fresh ManualClock in
 * the shared slot, so manual time moves only where a test sets it or calls run(). The height tests
 * compare barHeight() with the formula written out. The repaint tests show a window, take the
 * frame and paint counts as a baseline, run the clock and compare again.
 */
#include "core/clock.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/app_visibility.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/recording_wave.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QTest>
#include <cmath>
#include <memory>

namespace pelko {

class RecordingWaveTest : public QObject
{
    Q_OBJECT
    std::shared_ptr<ManualClock> m_clock;

    // Runs the manual clock `milliseconds` forward in steps of 10, letting paints through after each step (the
    // window asks for its repaint on a short timer of its own).
    void run(int milliseconds)
    {
        // The step is fixed, so a length that is no multiple of 10 is rounded up: run(25) advances
        // 30. Each step also waits 8 real milliseconds, which makes run(1000) take at least 0.8
        // seconds.
        for (int done = 0; done < milliseconds; done += 10) {
            m_clock->advance(Milliseconds(10));
            QTest::qWait(8);
        }
    }

    static QImage picture(RecordingWave &wave)
    {
        QImage image(wave.size(), QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels, so it needs a fill before anything is drawn
        // over it.
        image.fill(Qt::white);
        wave.render(&image);
        return image;
    }

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
    }
    // Takes this test's clock out of the shared slot, so that later tests do not run on it.
    void cleanup() { Clock::setShared(nullptr); }

    void barHeights_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("height");
        // The faster sine is 0: the floor of 4.
        QTest::newRow("reference date") << 0.0 << 0 << 4.0;
        QTest::newRow("sin(4.2 t) = 0") << M_PI / 4.2 << 0 << 4.0;
        const double t = M_PI / 8.4; // sin(4.2 t) = 1
        // At this t the sine factor is 1 and 1.7 t is about 0.636, so the cosine factor is about
        // 0.951 and the bar about 11.61 high.
        QTest::newRow("quarter turn, bar 0") << t << 0 << std::abs((std::cos(1.7 * t) * 0.25 + 0.75)) * 8 + 4;
        QTest::newRow("bar 3 carries its phase")
            << t << 3 << std::abs((std::cos(1.7 * t + 3) * 0.25 + 0.75) * std::sin(4.2 * t + 2.7)) * 8 + 4;
    }
    void barHeights()
    {
        QFETCH(double, seconds);
        QFETCH(int, index);
        QFETCH(double, height);
        QVERIFY(qAbs(RecordingWave::barHeight(seconds, index) - height) < 1e-9);
    }

    void heightsFollowTheClocksWallTime()
    {
        m_clock->setWallTime(Date::fromReferenceSeconds(M_PI / 4.2));
        RecordingWave wave(true, 9);
        const QList<qreal> heights = wave.barHeights();
        QCOMPARE(heights.size(), 9);
        QVERIFY(qAbs(heights.first() - 4.0) < 1e-6);
        // The cosine factor lies between 0.5 and 1 and the sine's absolute value is at most 1, so
        // a bar stays between 4 and 4 + 8 = 12.
        for (const qreal h : heights)
            QVERIFY(h >= 4 && h <= 12);
    }

    void emptyWaveIsARowThirteenHigh()
    {
        RecordingWave wave(true, 0);
        QCOMPARE(wave.sizeHint(), QSize(0, 13));
        QVERIFY(wave.barHeights().isEmpty());
        // Nine bars 2.5 wide, 2 apart: 38.5, rounded up.
        QCOMPARE(RecordingWave(false, 9).sizeHint(), QSize(39, 13));
    }

    void stillWaveIsFlatGreyAndNeverRepaints()
    {
        // Declared before the wave that is given it, so it is destroyed after the wave.
        AppVisibility visibility(nullptr);
        RecordingWave wave(false, 9, visibility);
        wave.resize(60, 13);
        wave.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wave));
        for (const qreal h : wave.barHeights())
            QCOMPARE(h, 3.0);
        const QImage image = picture(wave);
        // Row 6 is the middle of 13. Nine is odd, so a centred row of bars has a bar, not a gap,
        // at its middle column.
        const QColor middle = image.pixelColor(image.width() / 2, 6);
        QVERIFY2(qAbs(middle.red() - middle.blue()) < 20, qPrintable(middle.name()));
        QVERIFY(middle != QColor(Qt::white));
        QVERIFY(!wave.isAnimating());
        // Read after picture(), whose render() runs the paint event and could itself raise the
        // count.
        const int paints = wave.paintCount();
        run(2000);
        QCOMPARE(wave.paintCount(), paints);
        QCOMPARE(wave.frameCount(), 0);
    }

    void activeWaveRepaintsAtMostFifteenTimesAManualSecond()
    {
        AppVisibility visibility(nullptr);
        RecordingWave wave(true, 9, visibility);
        // A window under 200 points a side does not count as seen.
        wave.resize(300, 240);
        wave.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wave));
        QVERIFY(wave.isAnimating());
        const QImage image = picture(wave);
        const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
        QVERIFY2(middle.red() > middle.blue() + 60, qPrintable(middle.name()));
        // Lets pending paints through first, so that they are not counted in the measured second.
        QCoreApplication::processEvents();
        const int before = wave.frameCount();
        run(1000);
        const int frames = wave.frameCount() - before;
        QVERIFY2(frames >= 10 && frames <= 15, qPrintable(QString::number(frames)));

        // Hidden: no repaint until the application is visible again.
        visibility.setVisible(false);
        QVERIFY(!wave.isAnimating());
        const int hidden = wave.frameCount();
        const int hiddenPaints = wave.paintCount();
        run(1000);
        QCOMPARE(wave.frameCount(), hidden);
        QCOMPARE(wave.paintCount(), hiddenPaints);
        visibility.setVisible(true);
        run(500);
        QVERIFY(wave.frameCount() > hidden);

        // Stopping stands it still.
        wave.setActive(false);
        QVERIFY(!wave.isAnimating());
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("look");
        QTest::addColumn<bool>("chinese");
        for (const QString &look : {QStringLiteral("light"), QStringLiteral("dark")})
            QTest::addRow("%s", qPrintable(look)) << look << false;
    }
    void pictures()
    {
        kit_test::RowLook look;
        // The time stays put from here, as nothing advances the clock, so the active bars are
        // drawn at the same heights on each run.
        m_clock->setWallTime(Date::fromReferenceSeconds(0.3));
        QWidget panel;
        panel.setAutoFillBackground(true);
        auto *layout = new QHBoxLayout(&panel);
        layout->addWidget(new RecordingWave(true, 9));
        layout->addWidget(new RecordingWave(false, 9));
        layout->addWidget(new RecordingWave(true, 0));
        panel.resize(160, 30);
        panel.show();
        QCoreApplication::processEvents();
        test::saveWidgetPng(&panel, QStringLiteral("recording-wave-") + look.suffix());
    }
};

PELKO_TEST(RecordingWaveTest)

} // namespace pelko

#include "tst_recording_wave.moc"
