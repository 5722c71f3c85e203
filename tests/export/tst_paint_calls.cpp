// Painter calls noted on one thread and drawn on another: the drawing thread makes each glyph run's font again
// from its description, which the noting thread checks draws as the font the run was laid out with.
#include "export/paint_calls.h"
#include "support/test_registry.h"

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextLayout>
#include <QThread>
#include <memory>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_paint_calls_detail {

// The glyph runs of one line of `text` in `font`, laid out for a 72-dpi device.
QList<QGlyphRun> runs(const QString &text, const QFont &font)
{
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(qRound(72 / 0.0254));
    device.setDotsPerMeterY(qRound(72 / 0.0254));
    QTextLayout layout(text, QFont(font, &device), &device);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return layout.glyphRuns();
}

QImage canvas()
{
    QImage image(320, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace tst_paint_calls_detail

class PaintCallsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The runs drawn on another thread with the fonts it made again look as the runs drawn where they were laid
    // out, in each face the typesetter uses (which gives Chinese its own face).
    void drawnElsewhereAsHere_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("weight");
        QTest::addColumn<double>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("serif") << u"Liberation Serif"_s << int(QFont::Normal) << 12.0 << u"Entropy grows, 12.5 J/K"_s;
        QTest::newRow("bold sans, a fraction of a point")
            << u"Noto Sans CJK SC"_s << int(QFont::Bold) << 8.5 << u"熵增加 Entropy 12"_s;
        QTest::newRow("mono") << u"DejaVu Sans Mono"_s << int(QFont::Normal) << 11.0 << u"x = 42 # code"_s;
        // Characters the serif face lacks, in the faces Qt falls back on.
        QTest::newRow("fallen back on") << u"Liberation Serif"_s << int(QFont::Normal) << 12.0 << u"熵 ☐ ☑ ◦"_s;
    }
    void drawnElsewhereAsHere()
    {
        using namespace tst_paint_calls_detail;
        QFETCH(QString, family);
        QFETCH(int, weight);
        QFETCH(double, size);
        QFETCH(QString, text);
        QFont font(family);
        font.setPointSizeF(size);
        font.setWeight(QFont::Weight(weight));
        const QList<QGlyphRun> laid = runs(text, font);
        QVERIFY(!laid.isEmpty());
        QImage here = canvas();
        PaintCalls calls;
        {
            QPainter painter(&here);
            for (const QGlyphRun &run : laid) {
                painter.drawGlyphRun(QPointF(4, 4), run);
                calls.drawGlyphRun(QPointF(4, 4), run);
            }
        }
        QVERIFY(calls.fontsMadeAgain());
        const std::vector<PaintCalls::Call> noted = calls.take();
        QImage elsewhere = canvas();
        bool played = false;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            QPainter painter(&elsewhere);
            PaintCalls::Player player;
            played = player.play(painter, noted);
        }));
        thread->start();
        QVERIFY(thread->wait(60000));
        QVERIFY(played);
        QVERIFY(here != canvas());
        QCOMPARE(elsewhere, here);
    }

    // A font whose description leaves out what made it (a narrower stretch) is reported, so its runs are drawn
    // where they were laid out rather than in the wider font the description gives.
    void fontTheDescriptionMissesIsReported()
    {
        using namespace tst_paint_calls_detail;
        QFont narrow(u"Liberation Serif"_s);
        narrow.setPointSizeF(12);
        narrow.setStretch(QFont::Condensed);
        PaintCalls calls;
        for (const QGlyphRun &run : runs(u"Condensed"_s, narrow))
            calls.drawGlyphRun(QPointF(), run);
        QVERIFY(!calls.fontsMadeAgain());
    }
};

PELKO_TEST(PaintCallsTest)
#include "tst_paint_calls.moc"
