// The test runner fails a test that prints a QPainter warning, even when all its checks pass: a picture painted
// with such a warning is missing parts, and nothing else would notice.
#include "support/hang_limit.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

using namespace Qt::StringLiterals;

// Prints the warning on purpose; PainterWarningCheckTest runs it in a child process and skips it everywhere else.
class PainterWarningProbe : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void paintsWithTwoPainters()
    {
        if (qEnvironmentVariableIsEmpty("PELKO_PAINTER_WARNING_PROBE"))
            QSKIP("run by PainterWarningCheckTest");
        QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
        QPainter first(&image);
        QPainter second(&image);
        QVERIFY(first.isActive());
    }
};

class PainterWarningCheckTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void failsTheTestThatPrintedIt()
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"PELKO_PAINTER_WARNING_PROBE"_s, u"1"_s);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {u"-class"_s, u"PainterWarningProbe"_s});
        QVERIFY(child.waitForFinished(pelko::test::kHangLimitMs));
        const QByteArray output = child.readAll();
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() != 0, output.constData());
        QVERIFY2(output.contains("FAIL!  : PainterWarningProbe::paintsWithTwoPainters() painting warning: "
                                 "QPainter::begin: A paint device can only be painted by one painter at a time."),
                 output.constData());
    }

    // What Qt prints when a widget is rendered with a painter that is not active, in its several wordings.
    void knowsEveryWording_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("painting");
        QTest::newRow("two painters") << u"QPainter::begin: A paint device can only be painted by one painter at a time."_s << true;
        QTest::newRow("render") << u"QWidget::render: Cannot render with an inactive painter"_s << true;
        QTest::newRow("effect source") << u"QWidgetEffectSourcePrivate::pixmap: Painter not active"_s << true;
        QTest::newRow("paint device") << u"QPaintDevice: Cannot destroy paint device that is being painted"_s << true;
        QTest::newRow("other warning") << u"QFont::setPointSizeF: Point size <= 0 (0.000000), must be greater than 0"_s << false;
    }
    void knowsEveryWording()
    {
        QFETCH(QString, message);
        QFETCH(bool, painting);
        QCOMPARE(pelko::test::isPainterWarning(QtWarningMsg, message), painting);
    }
};

PELKO_TEST(PainterWarningProbe)
PELKO_TEST(PainterWarningCheckTest)
#include "tst_painter_warning_check.moc"
