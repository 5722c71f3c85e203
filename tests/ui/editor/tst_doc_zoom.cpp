/*
 * Pins down the zoom factor that DocZoom keeps in the standard settings under notes.zoom: which
 * stored values count, how a step moves between fixed factors, and how set limits a value and
 * reports its sender. The tests share the process-wide settings and one DocZoom object, so a
 * factor left behind by one test would change the next unless the key is removed in between.
 */
#include "support/test_registry.h"
#include "core/settings.h"
#include "ui/editor/doc_zoom.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

class DocZoomTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after each data row too, so the "missing" row finds no key, and the step test starts
    // from 1.0 and reaches 1.1 with one step.
    void cleanup() { Settings::standard().remove(u"notes.zoom"_s); }

    void storedValuesRead_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("factor");
        QTest::newRow("missing") << QVariant() << 1.0;
        QTest::newRow("zero") << QVariant(0.0) << 1.0;
        QTest::newRow("negative") << QVariant(-2.0) << 1.0;
        QTest::newRow("too large") << QVariant(3.5) << 2.0;
        QTest::newRow("too small") << QVariant(0.5) << 0.8;
        QTest::newRow("in range") << QVariant(1.25) << 1.25;
        QTest::newRow("whole number") << QVariant(qint64(2)) << 2.0;
        QTest::newRow("text") << QVariant(u"1.5"_s) << 1.0;
    }

    void storedValuesRead()
    {
        QFETCH(QVariant, stored);
        QFETCH(double, factor);
        Settings &settings = Settings::standard();
        // An invalid QVariant matches no branch, so the "missing" row writes nothing.
        if (stored.typeId() == QMetaType::Double)
            settings.setDouble(u"notes.zoom"_s, stored.toDouble());
        else if (stored.typeId() == QMetaType::LongLong)
            settings.setInt(u"notes.zoom"_s, stored.toLongLong());
        else if (stored.typeId() == QMetaType::QString)
            settings.setString(u"notes.zoom"_s, stored.toString());
        QCOMPARE(DocZoom::current(), factor);
    }

    void stepsWalkTheLadderAndStopAtTheEnds()
    {
        QSignalSpy changes(&DocZoom::shared(), &DocZoom::changed);
        QVERIFY(DocZoom::step(1));
        QCOMPARE(DocZoom::current(), 1.1);
        QVERIFY(DocZoom::step(1));
        QCOMPARE(DocZoom::current(), 1.25);
        // Between steps, down goes to the step below.
        DocZoom::set(1.3);
        QVERIFY(DocZoom::step(-1));
        QCOMPARE(DocZoom::current(), 1.25);

        DocZoom::set(2.0);
        const qsizetype before = changes.count();
        QVERIFY(!DocZoom::step(1));
        QCOMPARE(DocZoom::current(), 2.0);
        DocZoom::set(0.8);
        QVERIFY(!DocZoom::step(-1));
        // The one change counted since `before` is set(0.8); neither refused step emits.
        QCOMPARE(changes.count(), before + 1);
        QCOMPARE(changes.constLast().constFirst().value<QObject *>(), nullptr);
    }

    void setClampsAndNamesTheSender()
    {
        QSignalSpy changes(&DocZoom::shared(), &DocZoom::changed);
        DocZoom::set(5, this);
        QCOMPARE(Settings::standard().doubleValue(u"notes.zoom"_s), 2.0);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.constFirst().constFirst().value<QObject *>(), this);
        // NaN is neither below nor above a limit, so it ends as 1.0 and not as 0.8 or 2.0.
        DocZoom::set(std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(DocZoom::current(), 1.0);
    }
};

PELKO_TEST(DocZoomTest)

} // namespace pelko

#include "tst_doc_zoom.moc"
