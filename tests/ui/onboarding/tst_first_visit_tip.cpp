// The tip bubble on its host: where it stands, that it is drawn over the neighbouring panel, that a click closes
// it, and how hosts register as they show, hide and change `active`. Pictures of the three placements.
#include "core/clock.h"
#include "core/settings.h"
#include "onboarding/first_visit_tips.h"
#include "onboarding/onboarding_state.h"
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/shape_effect.h"
#include "ui/onboarding/first_visit_tip.h"

#include <QCoreApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QPushButton>
#include <QTest>
#include <QWidget>

using namespace pelko;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tst_first_visit_tip_detail {

// One row of the table that placement() and looks() share. `below` puts the bubble under the host
// instead of over it, and `align` names the host edge, or the centre, that the bubble's body lines
// up with.
struct Placement {
    const char *name;
    FirstVisitTipID id;
    bool below;
    Qt::Alignment align;
    QRect host; // in the window
};

// A window split into two panels at x 360; each host sits near the seam, so its bubble overflows into the other
// panel.
inline const Placement kPlacements[] = {
    {"below-trailing", FirstVisitTipID::events, true, Qt::AlignTrailing, QRect(380, 40, 90, 30)},
    {"above-leading", FirstVisitTipID::ask, false, Qt::AlignLeading, QRect(230, 300, 120, 30)},
    {"above-centre", FirstVisitTipID::record, false, Qt::AlignHCenter, QRect(260, 300, 100, 36)},
};

} // namespace tst_first_visit_tip_detail

class FirstVisitTipBubbleTest : public QObject
{
    Q_OBJECT
    std::shared_ptr<ManualClock> m_clock;
    // Shared because Settings::setStandard() is given the same object; cleanup() withdraws it
    // there, and the next init() replaces this one.
    std::shared_ptr<Settings> m_settings;
    std::unique_ptr<OnboardingState> m_onboarding;
    std::unique_ptr<FirstVisitTips> m_tips;
    std::unique_ptr<QWidget> m_window;
    // Both panels are children of m_window and go with it, so these pointers are stale from
    // cleanup() until the next init().
    QWidget *m_left = nullptr;
    QWidget *m_right = nullptr;

    // `geometry` in the window's coordinates; the host goes into the panel holding its left edge.
    QPushButton *addHost(const QRect &geometry, const QString &label = u"Host"_s)
    {
        // Only the left edge decides: a host at x 230 goes left and one at x 380 goes right,
        // whatever their widths.
        QWidget *panel = geometry.left() < m_right->x() ? m_left : m_right;
        auto *host = new QPushButton(label, panel);
        // A child's geometry is relative to its panel, so x 380 in the window becomes 20 in the
        // right panel, which starts at 360.
        host->setGeometry(geometry.translated(-panel->pos()));
        // The window is already visible by now, and Qt keeps a child added to a visible parent
        // hidden until it is shown.
        host->show();
        return host;
    }

    // Past the core tip's wait.
    void waitForBubble() { m_clock->advance(900ms); }

private Q_SLOTS:
    // Runs before every test function and every data row, so a tip shown in one row does not count
    // as seen in the next. Time moves only when a test advances m_clock.
    void init()
    {
        m_clock = std::make_shared<ManualClock>(Date::fromUnixSeconds(1'760'000'000));
        m_settings = std::make_shared<Settings>();
        Settings::setStandard(m_settings);
        m_onboarding = std::make_unique<OnboardingState>(QStringList{u"pelko"_s});
        FirstVisitTips::Environment environment;
        // The environment gets raw pointers, so the clock, settings and onboarding state have to
        // outlive m_tips.
        environment.clock = m_clock.get();
        environment.settings = m_settings.get();
        environment.onboarding = m_onboarding.get();
        environment.whatsNewBusy = [] { return false; };
        environment.primerPending = [] { return false; };
        m_tips = std::make_unique<FirstVisitTips>(environment);

        m_window = std::make_unique<QWidget>();
        m_window->resize(720, 420);
        m_window->setAutoFillBackground(true);
        m_left = new QWidget(m_window.get());
        m_left->setGeometry(0, 0, 360, 420);
        m_right = new QWidget(m_window.get());
        m_right->setGeometry(360, 0, 360, 420);
        m_right->setAutoFillBackground(true);
        QPalette palette = m_right->palette();
        // The alpha 0x40 is 64 of 255, about a quarter, so the right panel tints what lies behind
        // it and the seam at x 360 shows in the pictures.
        palette.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80, 0x40));
        m_right->setPalette(palette);
        m_window->show();
    }
    // The order matters. The window goes first, so the hosts in it are destroyed while m_tips
    // still exists, and m_tips goes before the onboarding state it was given a raw pointer to.
    void cleanup()
    {
        m_window.reset();
        m_tips.reset();
        m_onboarding.reset();
        Settings::setStandard(nullptr);
    }

    void placement_data()
    {
        QTest::addColumn<int>("row");
        // The rows carry only an index into kPlacements. The 3 here and in looks() has to match
        // the table's length: a larger number reads past its end, a smaller one leaves placements
        // untested.
        for (int row = 0; row < 3; ++row)
            QTest::newRow(tst_first_visit_tip_detail::kPlacements[row].name) << row;
    }
    // 8 points between body and host, the asked edge lined up, the arrow 7 of its 8 points out of the body and
    // pointing at the host, and the bubble above the right panel it overflows into.
    void placement()
    {
        QFETCH(int, row);
        const auto &place = tst_first_visit_tip_detail::kPlacements[row];
        QPushButton *host = addHost(place.host);
        // The host is already visible when the modifier is attached, so this also covers
        // registering without a later show event. activeRegistersAndLeaves() attaches before
        // showing.
        auto *tip = new FirstVisitTipModifier(host, place.id, u"A tip that wraps onto a second line here."_s,
                                              place.below, place.align, m_tips.get());
        QVERIFY(!tip->bubble());
        waitForBubble();
        TipBubble *bubble = tip->bubble();
        QVERIFY(bubble);
        QCOMPARE(bubble->parentWidget(), m_window.get());
        QCOMPARE(bubble->width(), 250);

        // bodyRect() is in the bubble's own coordinates. The bubble is a child of the window, so
        // adding its position gives window coordinates, the same as place.host.
        const QRectF body = bubble->bodyRect().translated(bubble->pos());
        const QRect hostRect = place.host;
        // QRect::bottom() is the last row inside, one less than the true edge, hence the + 1. For
        // the host at y 40 with height 30 it is 69, the edge is 70 and the body starts at 78.
        // QRectF::bottom() needs no such step.
        if (place.below)
            QCOMPARE(body.top() - (hostRect.bottom() + 1), 8.0);
        else
            QCOMPARE(hostRect.top() - body.bottom(), 8.0);
        // right() needs the same + 1: 380 + 90 gives 469, and the edge is 470. The centre is taken
        // from a QRectF because the integer QRect centre of x 260, width 100 is 309, not 310.
        if (place.align & Qt::AlignLeading)
            QCOMPARE(int(body.left()), hostRect.left());
        else if (place.align & Qt::AlignTrailing)
            QCOMPARE(int(body.right()), hostRect.right() + 1);
        else
            QCOMPARE(body.center().x(), QRectF(hostRect).center().x());

        const QPointF arrow = bubble->arrowTip() + bubble->pos();
        QCOMPARE(std::abs(arrow.y() - (place.below ? body.top() : body.bottom())), 7.0);
        QVERIFY(arrow.x() > hostRect.left() && arrow.x() < hostRect.right());

        // Drawn over the neighbouring panel where it overflows its host's.
        QWidget *neighbour = host->parentWidget() == m_left ? m_right : m_left;
        // Both rectangles are in window coordinates. In the first row the bubble ends near x 470
        // and is 250 wide, so it reaches back over the seam at 360.
        const QRect overlap = bubble->geometry() & neighbour->geometry();
        QVERIFY(!overlap.isEmpty());
        // childAt() returns the topmost child at a point. The panels fill the window, so a bubble
        // stacked under the neighbour would give the panel here instead.
        QCOMPARE(m_window->childAt(QPoint(overlap.center().x(), int(body.center().y()))), bubble);
        QCOMPARE(bubble->accessibleDescription(), u"Tap to dismiss"_s);
    }

    void followsItsHost()
    {
        QPushButton *host = addHost(QRect(20, 40, 100, 30));
        auto *tip = new FirstVisitTipModifier(host, FirstVisitTipID::events, u"Tip"_s, true, Qt::AlignLeading,
                                              m_tips.get());
        waitForBubble();
        QVERIFY(tip->bubble());
        // No clock step or wait follows, so the bubble has to move together with its host. The
        // left panel sits at the window's origin, so these host coordinates are window coordinates
        // too.
        host->move(60, 100);
        QCOMPARE(tip->bubble()->x(), 60);
        QCOMPARE(tip->bubble()->bodyRect().top() + tip->bubble()->y(), 100 + 30 + 8.0);
    }

    // A click closes at once; the ten-second close later finds nothing to do.
    void clickCloses()
    {
        QPushButton *host = addHost(QRect(20, 40, 100, 30));
        auto *tip = new FirstVisitTipModifier(host, FirstVisitTipID::record, u"Tip"_s, true, Qt::AlignHCenter,
                                              m_tips.get());
        waitForBubble();
        // A QPointer turns null when the bubble is deleted, which the check after the click relies
        // on.
        QPointer<TipBubble> bubble = tip->bubble();
        QVERIFY(bubble);
        // Moves the clock on, so that the closing time checked below differs from the time the
        // bubble appeared.
        m_clock->advance(2s);
        QTest::mouseClick(bubble, Qt::LeftButton, {}, bubble->bodyRect().center().toPoint());
        QVERIFY(!m_tips->showing());
        const auto closedAt = m_tips->lastClosed();
        QCOMPARE(closedAt, m_clock->now());
        // The bubble outlives the close for a while, so this runs the event loop until it is gone.
        QTRY_VERIFY(!bubble);
        // With the 2 s before the click this makes 12 s since the bubble appeared, past its
        // ten-second close. An unchanged lastClosed() shows that the late close did not stamp a
        // new time.
        m_clock->advance(10s);
        QCOMPARE(m_tips->lastClosed(), closedAt);
        // Once shown, never again.
        host->hide();
        // Longer than the 121 s pause looks() leaves between bubbles, so the pause cannot be what
        // keeps the tip away.
        m_clock->advance(200s);
        host->show();
        m_clock->advance(2s);
        QVERIFY(!m_tips->showing());
    }

    void closingFadesOut_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }

    // A closed bubble fades and shrinks back the way it came before it goes; with reduce motion it comes and goes
    // at once.
    void closingFadesOut()
    {
        QFETCH(bool, reduceMotion);
        ReduceMotion::shared().setOn(reduceMotion);
        // The setting is shared by the whole process, and a failing check returns early from the
        // function, so a scope guard puts it back.
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        QPushButton *host = addHost(QRect(20, 40, 100, 30));
        auto *tip = new FirstVisitTipModifier(host, FirstVisitTipID::record, u"Tip"_s, true, Qt::AlignHCenter,
                                              m_tips.get());
        waitForBubble();
        QPointer<TipBubble> bubble = tip->bubble();
        QVERIFY(bubble);
        if (reduceMotion) {
            QCOMPARE(bubble->appearProgress(), 1.0);
        } else {
            // Nothing has stepped the animation yet, so it still stands at its start.
            QCOMPARE(bubble->appearProgress(), 0.0);
            test::stepAnimations(bubble, 2000);
            QCOMPARE(bubble->appearProgress(), 1.0);
        }

        m_tips->close(FirstVisitTipID::record);
        // The modifier lets go of the bubble as soon as the tip closes, while the widget lives on
        // to fade. From here only the QPointer can follow it.
        QVERIFY(!tip->bubble());
        if (!reduceMotion) {
            QVERIFY(bubble);
            // A short step that lands in the middle of the fade; the longer one below runs it to
            // its end.
            test::stepAnimations(bubble, 60);
            QVERIFY2(bubble->appearProgress() > 0 && bubble->appearProgress() < 1,
                     qPrintable(QString::number(bubble->appearProgress())));
            // The shadow, drawn by the bubble's effect, fades with it and is gone before the bubble goes.
            const qreal shadow = ShapeEffect::of(bubble)->opacity();
            QVERIFY2(shadow > 0 && shadow < 1, qPrintable(QString::number(shadow)));
            test::stepAnimations(bubble, 2000);
            QCOMPARE(bubble->appearProgress(), 0.0);
            QCOMPARE(ShapeEffect::of(bubble)->opacity(), 0.0);
        }
        // Qt holds deleteLater() requests as DeferredDelete events. Sending them here destroys the
        // bubble now, without returning to the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!bubble);
    }

    void activeRegistersAndLeaves()
    {
        auto *host = new QPushButton(u"Host"_s, m_left);
        host->setGeometry(20, 40, 100, 30);
        auto *tip = new FirstVisitTipModifier(host, FirstVisitTipID::events, u"Tip"_s, true, Qt::AlignLeading,
                                              m_tips.get());
        // Set before the host is first shown, so that show() meets an inactive tip and must not
        // register it.
        tip->setActive(false);
        host->show();
        QVERIFY(m_tips->onScreen().isEmpty());
        // Well past the 900 ms of waitForBubble(), so the missing bubble is not merely late.
        m_clock->advance(2s);
        QVERIFY(!m_tips->showing());

        // The host stays visible and gets no new show event, so the change of `active` has to
        // register it by itself.
        tip->setActive(true);
        QCOMPARE(m_tips->onScreen(), QList<FirstVisitTipID>{FirstVisitTipID::events});
        waitForBubble();
        QVERIFY(tip->bubble());
        tip->setActive(false);
        QVERIFY(m_tips->onScreen().isEmpty());
        QVERIFY(!m_tips->showing());
        QVERIFY(!tip->bubble());
    }

    // Two hosts of one id: hiding either takes the id off the screen list and closes the bubble.
    void twoHostsOfOneId()
    {
        QPushButton *first = addHost(QRect(20, 40, 100, 30));
        QPushButton *second = addHost(QRect(20, 200, 100, 30));
        new FirstVisitTipModifier(first, FirstVisitTipID::ask, u"Tip"_s, true, Qt::AlignLeading, m_tips.get());
        auto *other =
            new FirstVisitTipModifier(second, FirstVisitTipID::ask, u"Tip"_s, true, Qt::AlignLeading, m_tips.get());
        waitForBubble();
        QCOMPARE(m_tips->showing(), FirstVisitTipID::ask);
        first->hide();
        // The second host is still visible here, so the screen list does not count the hosts of an
        // id.
        QVERIFY(!m_tips->onScreen().contains(FirstVisitTipID::ask));
        QVERIFY(!m_tips->showing());
        QVERIFY(!other->bubble());
    }

    // These rows also supply the `chinese` column that looks() fetches.
    void looks_data() { kit_test::addLookAndLanguageRows(); }
    void looks()
    {
        const kit_test::RowLook look;
        QFETCH(bool, chinese);
        // In the order of kPlacements: events, ask, record. Reordering one without the other puts
        // a text on the wrong host.
        const QString texts[] = {
            chinese ? u"点这里新建事件、导入课表；录音里提到的截止日期也会自动加进来。"_s
                    : u"Tap here to add an event or import your timetable. Deadlines mentioned in your recordings "
                      u"are added automatically."_s,
            chinese ? u"问所有录音和 Events 里的问题，比如「这周要交什么？」"_s
                    : u"Ask about any recording or Event, like “What’s due this week?”"_s,
            chinese ? u"选好语言，点这里开始录音；也可以打开实时翻译。"_s
                    : u"Pick a language, then tap here to start. You can turn on live translation too."_s,
        };
        for (int row = 0; row < 3; ++row) {
            const auto &place = tst_first_visit_tip_detail::kPlacements[row];
            m_clock->advance(121s); // the pause after the previous bubble
            QPushButton *host = addHost(place.host, chinese ? u"按钮"_s : u"Button"_s);
            auto *tip = new FirstVisitTipModifier(host, place.id, texts[row], place.below, place.align,
                                                  m_tips.get());
            waitForBubble();
            QVERIFY(tip->bubble());
            // The animation runs on the event loop, not on m_clock, so this waits in real time for
            // the bubble to be fully there before the picture is taken.
            QTRY_COMPARE(tip->bubble()->appearProgress(), 1.0);
            test::saveWidgetPng(m_window.get(),
                                u"first_visit_tip-%1-%2"_s.arg(QLatin1StringView(place.name), look.suffix()));
            m_tips->close(place.id);
            // The hosts of the second and third rows overlap, x 230 to 350 and 260 to 360 at the
            // same height, so each has to go before the next is added.
            delete host;
        }
    }
};

PELKO_TEST(FirstVisitTipBubbleTest)
#include "tst_first_visit_tip.moc"
