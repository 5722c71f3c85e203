// The tutorial as a fresh installation shows it inside the main window, in the window's smallest size: the walk's
// own reading of the screen (the pictures the screen check measures and saves, the windows it closes) sees what the
// user sees, the stage's tap hints among it.
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "core/bilingual_text.h"
#include "core/settings.h"
#include "onboarding/onboarding_state.h"
#include "onboarding/tutorial_script.h"
#include "support/screen_check.h"
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "ui/kit/app_font.h"
#include "ui/kit/styled_button.h"
#include "ui/onboarding/interactive_onboarding_view.h"
#include "ui/onboarding/onboarding_host.h"
#include "ui/onboarding/onboarding_tutorial.h"
#include "ui/onboarding/onboarding_view.h"
#include "ui/onboarding/tutorial_primitives.h"
#include "ui/onboarding/tutorial_stage.h"
#include "ui/onboarding/welcome_step.h"
#include "walk/walk_window.h"

#include <QApplication>
#include <QColor>
#include <QFontMetricsF>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QRect>
#include <QTest>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace pelko::tst_walk_tutorial_detail {

// The tap hints the tutorial's stage shows now.
QList<TutorialTapDot *> shownDots()
{
    QList<TutorialTapDot *> dots;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *dot = qobject_cast<TutorialTapDot *>(top);
        if (dot && dot->isVisible() && dot->graphicsProxyWidget() && dot->graphicsProxyWidget()->isVisible())
            dots.append(dot);
    }
    return dots;
}

// Where `dot` is drawn in `window`: its proxy's place in the stage's view.
QRect drawnRect(TutorialTapDot *dot, QWidget *window)
{
    QGraphicsProxyWidget *proxy = dot->graphicsProxyWidget();
    QGraphicsView *view = proxy->scene()->views().value(0);
    if (!view)
        return {};
    const QRect inView = view->mapFromScene(proxy->sceneBoundingRect()).boundingRect();
    return QRect(view->viewport()->mapTo(window, inView.topLeft()), inView.size());
}

// The pixels of `rect` in which `a` and `b` differ by more than a rounding's worth in some channel.
int differingPixels(const QImage &a, const QImage &b, const QRect &rect)
{
    int count = 0;
    const QRect inside = rect & a.rect() & b.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor one = a.pixelColor(x, y);
            const QColor two = b.pixelColor(x, y);
            if (std::abs(one.red() - two.red()) > 2 || std::abs(one.green() - two.green()) > 2
                || std::abs(one.blue() - two.blue()) > 2)
                ++count;
        }
    }
    return count;
}

} // namespace pelko::tst_walk_tutorial_detail

namespace pelko {

class WalkTutorialTest : public QObject
{
    Q_OBJECT

    // The onboarding of a fresh installation in the main window, at its first tutorial scene in the smallest size.
    static OnboardingTutorial *openTutorial(test::WalkWindow &walk)
    {
        Settings::standard().remove(QString::fromLatin1(kOnboardingDoneKey));
        walk.start([](PelkoApp &) {
            OnboardingState::shared().resetForTesting();
            OnboardingState::setHostPresents(true);
        });
        if (QTest::currentTestFailed())
            return nullptr;
        auto *host = walk.window()->findChild<OnboardingHost *>();
        if (!host)
            return nullptr;
        for (int turn = 0; turn < 40 && !OnboardingState::shared().isShowing(); ++turn)
            walk.settle(0.1);
        host->finishTransition();
        OnboardingView *flow = host->view();
        auto *welcome = flow ? qobject_cast<WelcomeStep *>(flow->stepView()) : nullptr;
        if (!welcome)
            return nullptr;
        walk.click(welcome->nextButton(), u"onboarding > welcome > next"_s);
        flow->transition().finish();
        auto *tryOut = qobject_cast<InteractiveOnboardingView *>(flow->stepView());
        if (!tryOut)
            return nullptr;
        walk.resize(test::Size::smallest);
        walk.settle();
        return qobject_cast<OnboardingTutorial *>(tryOut->currentScreen());
    }

private Q_SLOTS:
    void cleanup()
    {
        OnboardingState::setHostPresents(false);
        OnboardingState::shared().resetForTesting();
    }

    void tutorialAsTheUserSeesIt_data()
    {
        QTest::addColumn<int>("look");
        // Both colour schemes and both languages (the menu walk visits the tutorial in all four looks).
        const QList<test::Look> looks = test::Look::all();
        for (const int look : {0, 3})
            QTest::newRow(qPrintable(looks.at(look).name())) << look;
    }
    // Closing what a step opened leaves the stage its hints. Then scene by scene by Continue: the screen the check
    // reads and saves is the window as it draws itself, the tap hint's square as the stage draws it there (a faint
    // dot over the mock sidebar or buttons), and nothing drawn where the hint's own widget would stand if it were a
    // window.
    void tutorialAsTheUserSeesIt()
    {
        using namespace tst_walk_tutorial_detail;
        QFETCH(int, look);
        test::WalkWindow walk(test::WalkAccount::guest, test::Look::all().at(look));
        OnboardingTutorial *tutorial = openTutorial(walk);
        QVERIFY(tutorial);
        const QList<TutorialTapDot *> first = shownDots();
        QVERIFY(!first.isEmpty());
        walk.closeWindows();
        QCOMPARE(shownDots(), first);
        MainWindow *window = walk.window();
        int hinted = 0;
        for (int scene = 0; scene < 5; ++scene) {
            walk.settle();
            const QString title = tutorial->titleLabel()->text();
            const QImage screen = test::screenPicture();
            const QImage drawn = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(screen.size(), drawn.size());
            const QList<TutorialTapDot *> dots = shownDots();
            for (TutorialTapDot *dot : dots) {
                const QRect rect = drawnRect(dot, window);
                QVERIFY2(window->rect().contains(rect), qPrintable(title));
                // Where the hint is drawn, and where its own widget stands.
                const QRect own(window->mapFromGlobal(dot->mapToGlobal(QPoint())), dot->size());
                for (const QRect &place : {rect, own}) {
                    const int differing = differingPixels(screen, drawn, place);
                    if (differing > 0) {
                        const QString name = u"walk-tutorial-hint-%1-%2"_s.arg(look).arg(scene);
                        screen.save(test::artifactsFolder() + u'/' + name + u"-screen.png"_s);
                        drawn.save(test::artifactsFolder() + u'/' + name + u"-window.png"_s);
                    }
                    QVERIFY2(differing == 0, qPrintable(u"%1: %2 pixels of the screen's picture at %3,%4 are not the "
                                                        "window's"_s.arg(title).arg(differing)
                                                        .arg(place.x()).arg(place.y())));
                }
            }
            hinted += int(!dots.isEmpty());
            if (tutorial->cursor().scene == TutorialScene::finish)
                break;
            walk.click(tutorial->continueButton(), u"onboarding > tutorial > continue"_s);
        }
        // The review and timetable scenes hint at their target at least.
        QVERIFY2(hinted >= 2, qPrintable(QString::number(hinted)));
    }

    // The review scene's capsule buttons, step by step as it plays at the smallest size: each label is drawn on one
    // line, whole. "生成复习" wrapped inside its wide button ("生成复 / 习"): its frame was the button's 50 points,
    // room for two lines, so the stage wrapped it where a line was a hair short.
    void capsuleLabelsStayOnOneLine_data() { tutorialAsTheUserSeesIt_data(); }
    void capsuleLabelsStayOnOneLine()
    {
        QFETCH(int, look);
        test::WalkWindow walk(test::WalkAccount::guest, test::Look::all().at(look));
        OnboardingTutorial *tutorial = openTutorial(walk);
        QVERIFY(tutorial);
        const bool dark = test::Look::all().at(look).dark;
        QStringList seen;
        for (int turn = 0; turn < 40 && tutorial->cursor().scene == TutorialScene::review; ++turn) {
            for (const TutorialNode &node : tutorial->stage()->nodes()) {
                if (!node.id.endsWith(u".make.text"_s) && !node.id.endsWith(u".start.text"_s)
                    && !node.id.endsWith(u"new.text"_s))
                    continue;
                const QFontMetricsF metrics(makeAppFont(dark, node.font.size, node.font.weight));
                const QString where = u"\"%1\" (%2) at beat %3 is framed %4×%5"_s.arg(node.text, node.id)
                                          .arg(tutorial->stage()->beat()).arg(node.frame.width())
                                          .arg(node.frame.height());
                QVERIFY2(node.frame.height() < 2 * metrics.height(), qPrintable(where + u": room for two lines"_s));
                QVERIFY2(metrics.horizontalAdvance(node.text) <= node.frame.width() + 0.5, qPrintable(where));
                seen.append(node.text);
            }
            tutorial->stepForward();
            walk.settle();
        }
        QVERIFY2(seen.contains(bilingualText(u"生成复习"_s, u"Make Review"_s)), qPrintable(seen.join(u", "_s)));
    }
};

} // namespace pelko

PELKO_TEST(WalkTutorialTest)
#include "tst_walk_tutorial.moc"
