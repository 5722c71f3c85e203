/*
 * Tests the frame log with a clock moved by hand, so that the times in the expected lines are
 * exact. Frames are imitated by sending update and expose events to a shown window, and results
 * are read from the log's own lines and from two text files in the caches folder. init() deletes
 * both files before each test, because several tests assert that a file does not exist. Other
 * tests build small windows and compare the text dump of their widgets.
 */
#include "core/clock.h"
#include "support/test_registry.h"
#include "ui/kit/mac_frame_log.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QWindow>
#include <map>

using namespace Qt::StringLiterals;

namespace pelko::tst_mac_frame_log {

using namespace std::chrono_literals;

// The user's caches folder itself, not a folder of the app's below it.
QString cachesFile(const QString &name)
{
    // Reads the variable on each call, so redirecting it takes effect at once. It has to be set,
    // since an empty value would give \"/pelko-frames.txt\".
    return QFile::decodeName(qgetenv("XDG_CACHE_HOME")) + u'/' + name;
}

// A missing file gives an empty list. A line break at the end of the file would add an empty last
// element, so comparing with the log's lines also checks that the file ends without one.
QStringList fileLines(const QString &name)
{
    QFile file(cachesFile(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n');
}

// A shown window with nothing left to paint, so that the only frames are the ones a test sends.
struct QuietWindow {
    QWidget widget;
    QuietWindow()
    {
        widget.resize(400, 300);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        // Lets pending paints finish; otherwise one could count as an extra frame later.
        QCoreApplication::processEvents();
    }
    void updateRequest()
    {
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&widget, &request);
    }
    void expose()
    {
        QExposeEvent expose(QRegion(widget.rect()));
        QCoreApplication::sendEvent(widget.windowHandle(), &expose);
    }
};

class MacFrameLogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        QFile::remove(cachesFile(u"pelko-frames.txt"_s));
        QFile::remove(cachesFile(u"pelko-views.txt"_s));
    }

    void onlyTheExactArgumentEnablesIt_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("given") << QStringList{u"pelko"_s, u"-PelkoFrameLog"_s} << true;
        QTest::newRow("among others") << QStringList{u"pelko"_s, u"-a"_s, u"-PelkoFrameLog"_s, u"b"_s} << true;
        QTest::newRow("absent") << QStringList{u"pelko"_s} << false;
        QTest::newRow("other case") << QStringList{u"pelko"_s, u"-pelkoframelog"_s} << false;
        QTest::newRow("with a value") << QStringList{u"pelko"_s, u"-PelkoFrameLog=1"_s} << false;
        QTest::newRow("double dash") << QStringList{u"pelko"_s, u"--PelkoFrameLog"_s} << false;
    }
    void onlyTheExactArgumentEnablesIt()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, enabled);
        QCOMPARE(MacFrameLog::isEnabledFor(arguments), enabled);
    }

    void withoutTheArgumentNothingExistsOrIsWritten()
    {
        // The test runner is not launched with the argument.
        QVERIFY(!MacFrameLog::isEnabled());
        // Asked twice, as the first call must not create a log for the second one to find.
        QCOMPARE(MacFrameLog::shared(), nullptr);
        QCOMPARE(MacFrameLog::shared(), nullptr);
        QVERIFY(QDir(cachesFile({})).entryList({u"pelko-*"_s}, QDir::Files).isEmpty());
    }

    void framesAreTimed_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QList<int>>("updates");
        QTest::addColumn<QList<int>>("exposes");
        QTest::addColumn<QStringList>("expected");

        // The gaps are 8 and 42, and only the second is over the limit of 25.
        QTest::newRow("a long frame after a short one")
            << u"home"_s << QList<int>{0, 8, 50} << QList<int>{}
            << QStringList{u"[      50 ms]   long frame 42 ms (home)"_s};
        QTest::newRow("no route yet") << QString() << QList<int>{0, 8, 50} << QList<int>{}
                                      << QStringList{u"[      50 ms]   long frame 42 ms ()"_s};
        QTest::newRow("25 ms is not long, 26 ms is")
            << u"home"_s << QList<int>{0, 25, 51} << QList<int>{}
            << QStringList{u"[      51 ms]   long frame 26 ms (home)"_s};
        QTest::newRow("an exposed window's repaint is a frame")
            << u"detail"_s << QList<int>{0} << QList<int>{30}
            << QStringList{u"[      30 ms]   long frame 30 ms (detail)"_s};
        // The gaps are 8, 9 and 17: three frames, two above 8.3 and one above 16.7. The frame at
        // 975 has none before it and so adds no gap. The summary comes with the first frame past
        // 1000.
        QTest::newRow("the summary of a second")
            << u"home"_s << QList<int>{975, 983} << QList<int>{992, 1009}
            << QStringList{u"[    1009 ms] home: frames 3, max 17.0 ms, >8.3ms 2, >16.7ms 1"_s};
        // The gap of 1000 is the only one in its second, so it is reported as long but left out of
        // the next summary. The following gaps are 10, 10 and 980, hence three frames with a
        // maximum of 980.
        QTest::newRow("a second with one gap is not summarised but forgotten")
            << u"review"_s << QList<int>{1500, 2500, 2510, 2520, 3500} << QList<int>{}
            << QStringList{u"[    2500 ms]   long frame 1000 ms (review)"_s,
                           u"[    3500 ms]   long frame 980 ms (review)"_s,
                           u"[    3500 ms] review: frames 3, max 980.0 ms, >8.3ms 3, >16.7ms 1"_s};
    }
    void framesAreTimed()
    {
        QFETCH(QString, route);
        QFETCH(QList<int>, updates);
        QFETCH(QList<int>, exposes);
        QFETCH(QStringList, expected);

        QuietWindow window;
        ManualClock clock;
        MacFrameLog log(clock);
        log.setRoute(route);
        log.start(&window.widget);

        // Merges both lists in time order; a multimap also keeps two frames that share a time.
        std::multimap<int, bool> frames; // time -> whether it is an expose
        for (int at : updates)
            frames.emplace(at, false);
        for (int at : exposes)
            frames.emplace(at, true);
        for (const auto &[at, isExpose] : frames) {
            // Advances by the distance to the wanted time: 0, 8 and 50 become steps of 0, 8 and
            // 42.
            clock.advance(Milliseconds(at) - clock.monotonicNow());
            isExpose ? window.expose() : window.updateRequest();
        }

        const QStringList lines = log.lines();
        QVERIFY(!lines.isEmpty());
        // The frame rate depends on the screen, so only the text around it is checked.
        QVERIFY2(lines.first().startsWith(u"[       0 ms] start, screen max "_s) && lines.first().endsWith(u" fps"_s),
                 qPrintable(lines.first()));
        QCOMPARE(lines.mid(1), expected);
        QCOMPARE(fileLines(u"pelko-frames.txt"_s), lines);
    }

    void theBufferDropsItsOldestThousandLines()
    {
        // A caches folder that cannot be made: every write fails, quietly, and the buffer still works.
        QFile blocker(QDir::tempPath() + u"/not-a-folder"_s);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(blocker.fileName() + u"/cache"_s));

        ManualClock clock;
        MacFrameLog log(clock);
        for (int i = 1; i <= 4000; ++i)
            log.log(u"line %1"_s.arg(i));
        QCOMPARE(log.lines().size(), 4000);
        log.log(u"line 4001"_s);
        // Restored before the last check, where cachesFile() reads the variable to find the usual
        // folder.
        qputenv("XDG_CACHE_HOME", savedCache);

        const QStringList lines = log.lines();
        QCOMPARE(lines.size(), 3001);
        QCOMPARE(lines.first(), u"[       0 ms] line 1001"_s);
        QCOMPARE(lines.last(), u"[       0 ms] line 4001"_s);
        QVERIFY(!QFile::exists(cachesFile(u"pelko-frames.txt"_s)));
    }

    void theWindowIsDumpedAfter4And12Seconds()
    {
        QWidget window;
        window.resize(400, 300);
        auto *panel = new QWidget(&window);
        panel->setGeometry(10, 20, 100, 50);
        panel->setAutoFillBackground(true);
        QPalette red = panel->palette();
        red.setColor(QPalette::Window, Qt::red);
        panel->setPalette(red);
        auto *label = new QLabel(u"hidden"_s, panel);
        // The dump gives positions relative to the window, so 10 + 5 and 20 + 5 make the expected
        // 15 and 25.
        label->setGeometry(5, 5, 30, 10);
        label->hide();
        auto *faded = new QWidget(&window);
        faded->setGeometry(120, 20, 50, 50);
        auto *fade = new QGraphicsOpacityEffect(faded);
        fade->setOpacity(0.5);
        faded->setGraphicsEffect(fade);
        auto *raised = new QWidget(&window);
        raised->setGeometry(180, 20, 50, 50);
        auto *shadow = new QGraphicsDropShadowEffect(raised);
        // The dump shows this alpha as a fraction: 102 / 255 = 0.40.
        shadow->setColor(QColor(0, 0, 0, 102));
        shadow->setBlurRadius(12);
        raised->setGraphicsEffect(shadow);
        auto *splitter = new QSplitter(&window);
        splitter->setGeometry(0, 100, 400, 150);
        splitter->setHandleWidth(3);
        splitter->addWidget(new QWidget);
        splitter->addWidget(new QWidget);
        auto *rule = new QFrame(&window);
        rule->setFrameShape(QFrame::HLine);
        rule->setGeometry(0, 280, 400, 1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The handle takes 3 of the 400, which leaves 397. A size of 0 collapses the first pane,
        // and the dump reports it as collapsed=true.
        splitter->setSizes({0, 397});

        ManualClock clock;
        MacFrameLog log(clock);
        // Starting on a child and then on its window must leave one start line, not two.
        log.start(panel);
        log.start(&window);
        QCOMPARE(log.lines().size(), 1);

        // One millisecond short of 4 seconds nothing is written. The next one triggers the dump
        // inside advance() itself, so the file can be read right away.
        clock.advance(3999ms);
        QVERIFY(!QFile::exists(cachesFile(u"pelko-views.txt"_s)));
        clock.advance(1ms);

        // Sizes and positions take in the frame the window system draws around the window.
        const QMargins frame = window.windowHandle()->frameMargins();
        // Shifts the position only: with margins of 1 on the left and 20 on top, the panel at 10,
        // 20 is expected at x 11, y 40 with its size unchanged.
        const auto box = [&frame](int x, int y, int w, int h) {
            return QString::asprintf("[x %d.0 y %d.0 w %d.0 h %d.0]", x + frame.left(), y + frame.top(), w, h);
        };
        QStringList dump = fileLines(u"pelko-views.txt"_s);
        QCOMPARE(dump.value(0), u"window %1x%2 titlebarSeparatorStyle=0 toolbarStyle=0"_s
                                    .arg(400 + frame.left() + frame.right())
                                    .arg(300 + frame.top() + frame.bottom()));
        QCOMPARE(dump.mid(1, 2), (QStringList{u"splitItem 0 behavior=0 titlebarSeparatorStyle=0 collapsed=true"_s,
                                              u"splitItem 1 behavior=0 titlebarSeparatorStyle=0 collapsed=false"_s}));
        // The window's colour comes from the default palette, so the line is compared only up to
        // that point.
        QVERIFY2(dump.value(3).startsWith(u"QWidget "_s + box(0, 0, 400, 300) + u" bg "_s), qPrintable(dump.value(3)));
        // Each leading space is one level of nesting, and siblings appear in the order they were
        // created.
        QCOMPARE(dump.mid(4, 5), (QStringList{
                                     u" QWidget "_s + box(10, 20, 100, 50) + u" bg FF0000/1.00"_s,
                                     u"  QLabel "_s + box(15, 25, 30, 10) + u" HIDDEN"_s,
                                     u" QWidget "_s + box(120, 20, 50, 50) + u" alpha 0.50"_s,
                                     u" QWidget "_s + box(180, 20, 50, 50) + u" shadow 0.40 r 12.0"_s,
                                     u" QSplitter "_s + box(0, 100, 400, 150) + u" divider 0 thick 3 color -"_s,
                                 }));
        // Searched for in the whole dump, so lines for the splitter's own children do not matter.
        // The 4 is the value of QFrame::HLine.
        QVERIFY(dump.contains(u" QFrame "_s + box(0, 280, 400, 1) + u" box 4"_s));

        // The second dump replaces the first.
        panel->hide();
        // 4 + 8 reaches the 12 second mark. The line count stays the same because hidden widgets
        // are listed too.
        clock.advance(8s);
        const QStringList second = fileLines(u"pelko-views.txt"_s);
        QCOMPARE(second.size(), dump.size());
        QCOMPARE(second.value(4), u" QWidget "_s + box(10, 20, 100, 50) + u" HIDDEN bg FF0000/1.00"_s);
    }

    void toolbarItemsAreListed()
    {
        QMainWindow window;
        QToolBar *toolBar = window.addToolBar(u"main"_s);
        // Both names are set on the actions that the toolbar returns, not on the widgets; the dump
        // pairs each action's name with the class of its widget.
        toolBar->addAction(u"Sidebar"_s)->setObjectName(u"sidebarToggle"_s);
        toolBar->addWidget(new QLineEdit)->setObjectName(u"search"_s);

        ManualClock clock;
        MacFrameLog log(clock);
        log.dumpWindow(&window);
        QVERIFY(fileLines(u"pelko-views.txt"_s)
                    .contains(u"toolbar items: QToolButton:sidebarToggle, QLineEdit:search"_s));
    }

    void aWindowGoneBeforeItsDumpIsNotDumped()
    {
        ManualClock clock;
        MacFrameLog log(clock);
        auto window = std::make_unique<QWidget>();
        log.start(window.get());
        // The log must cope with the window being destroyed while dumps are due; 12 seconds cover
        // both of them.
        window.reset();
        clock.advance(12s);
        QVERIFY(!QFile::exists(cachesFile(u"pelko-views.txt"_s)));
        QCOMPARE(log.lines().size(), 1);
    }
};

PELKO_TEST(MacFrameLogTest)

} // namespace pelko::tst_mac_frame_log

#include "tst_mac_frame_log.moc"
