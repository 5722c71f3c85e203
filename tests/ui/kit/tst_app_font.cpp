#include "core/start_up_workers.h"
#include "platform/font_configuration.h"
#include "support/test_registry.h"
#include "ui/kit/app_font.h"
#include "ui/kit/script_line_height.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>

namespace pelko {

class AppFontTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fallbackWeightInterpolatesTheTable_data()
    {
        QTest::addColumn<double>("css");
        QTest::addColumn<double>("weight");
        QTest::newRow("regular in the dark look, 360") << 360.0 << -0.16;
        QTest::newRow("ultra light in the dark look clamps") << 60.0 << -0.8;
        QTest::newRow("black in the dark look, 860") << 860.0 << 0.596;
        QTest::newRow("medium in the dark look, 460") << 460.0 << 0.138;
        QTest::newRow("a table point") << 600.0 << 0.3;
        QTest::newRow("lowest segment") << 150.0 << -0.7;
        QTest::newRow("above the table clamps") << 2000.0 << 0.62;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.62;
    }
    void fallbackWeightInterpolatesTheTable()
    {
        QFETCH(double, css);
        QFETCH(double, weight);
        const double actual = fallbackFontWeight(css);
        QVERIFY2(std::abs(actual - weight) < 1e-9, qPrintable(QString::number(actual)));
    }

    void cssWeightsOfTheNamedWeights()
    {
        QCOMPARE(cssWeight(FontWeight::ultraLight), 100);
        QCOMPARE(cssWeight(FontWeight::thin), 200);
        QCOMPARE(cssWeight(FontWeight::regular), 400);
        QCOMPARE(cssWeight(FontWeight::semibold), 600);
        QCOMPARE(cssWeight(FontWeight::black), 900);
        // A value outside the named ones counts as regular.
        QCOMPARE(cssWeight(FontWeight(42)), 400);
    }

    // Light: the size and weight asked for. Dark: a point smaller and forty units lighter.
    void darkLookSetsTextSmallerAndLighter_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::addColumn<int>("weight");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<int>("numericWeight");
        QTest::newRow("light medium") << int(ColorScheme::light) << int(FontWeight::medium) << 14 << 500;
        QTest::newRow("dark medium") << int(ColorScheme::dark) << int(FontWeight::medium) << 13 << 460;
        QTest::newRow("dark regular") << int(ColorScheme::dark) << int(FontWeight::regular) << 13 << 360;
        QTest::newRow("dark ultra light") << int(ColorScheme::dark) << int(FontWeight::ultraLight) << 13 << 60;
        QTest::newRow("undecided look draws light") << int(ColorScheme::unknown) << int(FontWeight::bold) << 14 << 700;
    }
    void darkLookSetsTextSmallerAndLighter()
    {
        QFETCH(int, scheme);
        QFETCH(int, weight);
        QFETCH(int, pixelSize);
        QFETCH(int, numericWeight);
        const QFont font = appFont(14, FontWeight(weight), ColorScheme(scheme));
        QCOMPARE(font.pixelSize(), pixelSize);
        QCOMPARE(int(font.weight()), numericWeight);
    }

    void modifierReplacesAnEarlierOne()
    {
        QWidget widget;
        applyAppFont(&widget, 20, FontWeight::bold);
        applyAppFont(&widget, 12, FontWeight::light);
        QCOMPARE(widget.findChildren<AppFontModifier *>().size(), 1);
        QCOMPARE(widget.font(), appFont(12, FontWeight::light));
    }

    // Text measured while the worker reads the fonts measures as it does once the worker is done.
    void textMeasuresAlikeWhileTheFontsAreRead()
    {
        const QString sample = QStringLiteral("Today 今天 12:30");
        const auto measure = [&sample] {
            QList<qreal> widths;
            for (const qreal size : {11.0, 13.0, 20.0})
                for (const FontWeight weight : {FontWeight::regular, FontWeight::semibold})
                    widths.append(QFontMetricsF(appFont(size, weight)).horizontalAdvance(sample));
            return widths;
        };
        prepareFontsInBackground();
        const QList<qreal> during = measure();
        awaitStartUpWork();
        QCOMPARE(during, measure());
        QVERIFY(!QFontDatabase::families().isEmpty());
    }

    // A line of both scripts measures the same measured ahead on a start-up worker as measured where it is asked
    // for: the taller of the font's own line and the line of its Chinese fallback.
    void aLineOfBothScriptsMeasuresAlikeAheadAndHere_data()
    {
        QTest::addColumn<bool>("ahead");
        QTest::addColumn<qreal>("size");
        // Sizes no other test opens, so each row's measurement is its own.
        QTest::newRow("measured ahead") << true << qreal(29);
        QTest::newRow("measured when asked for") << false << qreal(31);
    }
    void aLineOfBothScriptsMeasuresAlikeAheadAndHere()
    {
        QFETCH(bool, ahead);
        QFETCH(qreal, size);
        const QFont font = appFont(size, FontWeight::regular);
        if (ahead)
            measureBothScriptsAhead(font);
        const qreal height = bothScriptsLineHeight(font);
        awaitStartUpWork();
        const QFontMetricsF metrics(font);
        QCOMPARE(height, std::max(metrics.height(), metrics.boundingRect(QStringLiteral("国Ag")).height()));
        QCOMPARE(bothScriptsLineHeight(font), height);
    }

    // Qt opens each size of a font through fontconfig's match; this program answers the ones that name the font's
    // file without scoring every installed font.
    void newFontSizesOpenThroughTheFileMatch()
    {
        const int before = font_configuration::font_configuration_detail::matchesByFile();
        // A size no other test opens, so Qt opens the font anew for it.
        QVERIFY(QFontMetricsF(appFont(47, FontWeight::semibold)).horizontalAdvance(QStringLiteral("Lecture")) > 0);
        QVERIFY2(font_configuration::font_configuration_detail::matchesByFile() > before,
                 "Qt's match did not reach this program's");
    }
};

PELKO_TEST(AppFontTest)

} // namespace pelko

#include "tst_app_font.moc"
