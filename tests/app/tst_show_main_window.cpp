/*
 * Checks which widget `findMainWindow()` picks and what `showMainWindow()` does with the result,
 * first for single windows of different kinds, then for a window recorded as hidden, and last with
 * no window at all, where an opener has to do the work. The hidden window and the remembered
 * opener are state held outside the test object, so it is reset before each test function and each
 * data row.
 */
#include "app/show_main_window.h"
#include "support/test_registry.h"

#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

class ShowMainWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { resetMainWindowStateForTesting(); }

    // Only a parentless, shown (or miniaturised) normal window named "main" counts.
    void whatCountsAsTheMainWindow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("counts");
        QTest::newRow("main window") << "window" << true;
        QTest::newRow("miniaturised") << "minimized" << true;
        QTest::newRow("parentless dialog") << "dialog" << true;
        QTest::newRow("not shown") << "unshown" << false;
        QTest::newRow("other name") << "unnamed" << false;
        QTest::newRow("sheet") << "sheet" << false;
        QTest::newRow("tool window") << "tool" << false;
        QTest::newRow("popup") << "popup" << false;
    }

    void whatCountsAsTheMainWindow()
    {
        QFETCH(QString, kind);
        QFETCH(bool, counts);
        // Declared before `window` so that it is destroyed after it: the sheet then leaves its
        // parent's children first and is not deleted twice.
        QWidget owner; // a sheet's parent, itself no main window
        std::unique_ptr<QWidget> window;
        if (kind == u"dialog")
            window = std::make_unique<QDialog>();
        else if (kind == u"sheet")
            window = std::make_unique<QDialog>(&owner);
        else if (kind == u"tool")
            window = std::make_unique<QWidget>(nullptr, Qt::Tool);
        else if (kind == u"popup")
            window = std::make_unique<QMenu>();
        else
            window = std::make_unique<QMainWindow>();
        window->setObjectName(kind == u"unnamed" ? u"other"_s : QString::fromLatin1(kMainWindowName));
        if (kind == u"minimized")
            window->setWindowState(Qt::WindowMinimized);
        if (kind != u"unshown")
            window->show();

        QCOMPARE(findMainWindow(), counts ? window.get() : nullptr);
        // What does not count is never brought forward: with nothing to open it, nothing happens.
        QVERIFY(!showMainWindow());
    }

    void theHiddenWindowIsTheLastResortAndForgottenOnceVisible()
    {
        QMainWindow hidden;
        hidden.setObjectName(u"main"_s);
        setHiddenMainWindow(&hidden);
        QCOMPARE(findMainWindow(), &hidden);

        // Another main window on screen comes first; the hidden one shown again is forgotten as hidden.
        QMainWindow other;
        other.setObjectName(u"main"_s);
        other.show();
        QCOMPARE(findMainWindow(), &other);
        hidden.show();
        // Called for its side effect, the forgetting; the result is ignored because two visible
        // windows now carry the name.
        findMainWindow();
        QVERIFY(hiddenMainWindow().isNull());

        // With `other` still on screen the lookup would find it and never reach the hidden window.
        other.close();
        hidden.hide();
        setHiddenMainWindow(&hidden);
        // False even though the window does appear: in these tests true comes back only when an
        // opener runs.
        QVERIFY(!showMainWindow());
        QVERIFY(hidden.isVisible());
        QVERIFY(hiddenMainWindow().isNull());
    }

    void theGivenOpenerComesBeforeTheRememberedOne()
    {
        QStringList calls;
        rememberWindowOpener([&] { calls << u"remembered"_s; });
        rememberWindowOpener({}); // no action: the remembered one stays
        QVERIFY(rememberedOpenWindow());

        QVERIFY(showMainWindow([&] { calls << u"given"_s; }));
        resetMainWindowStateForTesting();
        rememberWindowOpener([&] { calls << u"remembered"_s; });
        // An empty function counts as no opener, so the remembered one runs. One entry per call in
        // `calls` also shows that the given opener ran alone the first time.
        QVERIFY(showMainWindow(std::function<void()>()));
        QCOMPARE(calls, QStringList({u"given"_s, u"remembered"_s}));
    }
};

PELKO_TEST(ShowMainWindowTest)

} // namespace pelko

#include "tst_show_main_window.moc"
