// The test runner fails a test that prints a QPainter warning, even when all its checks pass: a picture painted
// with such a warning is missing parts, and nothing else would notice.
#include "support/hang_limit.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QImage>
#include <QLoggingCategory>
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
    void printsAPlatformWarning()
    {
        if (qEnvironmentVariableIsEmpty("PELKO_PAINTER_WARNING_PROBE"))
            QSKIP("run by PainterWarningCheckTest");
        // As the font database says when a family the program asks for is not installed.
        const QLoggingCategory fonts("qt.qpa.fonts");
        qCWarning(fonts) << "no such font family";
    }
};

namespace tst_painter_warning_check_detail {

// Runs the probe's `function` in a child process and checks that the run failed it with `failure`.
void expectProbeFails(const QString &function, const QByteArray &failure)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"PELKO_PAINTER_WARNING_PROBE"_s, u"1"_s);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {u"-class"_s, u"PainterWarningProbe"_s, function});
    QVERIFY(child.waitForFinished(pelko::test::kHangLimitMs));
    const QByteArray output = child.readAll();
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() != 0, output.constData());
    const QByteArray line = "FAIL!  : PainterWarningProbe::" + function.toLatin1() + "() " + failure;
    QVERIFY2(output.contains(line), output.constData());
}

} // namespace tst_painter_warning_check_detail

class PainterWarningCheckTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void failsTheTestThatPrintedIt()
    {
        tst_painter_warning_check_detail::expectProbeFails(
            u"paintsWithTwoPainters"_s,
            "painting warning: QPainter::begin: A paint device can only be painted by one painter at a time.");
    }

    // A warning of Qt's platform layer fails the test that printed it, whatever the logging rules of the run.
    void failsTheTestThatPrintedAPlatformWarning()
    {
        tst_painter_warning_check_detail::expectProbeFails(u"printsAPlatformWarning"_s,
                                                           "platform warning: qt.qpa.fonts: no such font family");
    }

    // Only the offscreen platform's own notes of what it cannot do are muted, and only on that platform; the rest
    // of Qt's platform layer speaks.
    void mutesOnlyTheOffscreenPlatformsNotes_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QByteArray>("category");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<bool>("fails");
        QTest::newRow("no raise") << u"offscreen"_s << QByteArray("default")
                                  << u"This plugin does not support raise()"_s << true << false;
        QTest::newRow("no keyboard grab") << u"offscreen"_s << QByteArray("default")
                                          << u"This plugin does not support grabbing the keyboard"_s << true << false;
        QTest::newRow("the same on a desktop") << u"xcb"_s << QByteArray("default")
                                               << u"This plugin does not support raise()"_s << false << false;
        QTest::newRow("a font") << u"offscreen"_s << QByteArray("qt.qpa.fonts")
                                << u"Unable to open default EUDC font"_s << false << true;
        QTest::newRow("a screen") << u"offscreen"_s << QByteArray("qt.qpa.screen")
                                  << u"This plugin does not support raise()"_s << false << true;
        QTest::newRow("another warning") << u"offscreen"_s << QByteArray("default")
                                         << u"QFont::setPointSizeF: Point size <= 0"_s << false << false;
    }
    void mutesOnlyTheOffscreenPlatformsNotes()
    {
        QFETCH(QString, platform);
        QFETCH(QByteArray, category);
        QFETCH(QString, message);
        QFETCH(bool, muted);
        QFETCH(bool, fails);
        QCOMPARE(pelko::test::isOffscreenPlatformNote(platform, QtWarningMsg, category.constData(), message), muted);
        QCOMPARE(pelko::test::isPlatformWarning(QtWarningMsg, category.constData()), fails);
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
