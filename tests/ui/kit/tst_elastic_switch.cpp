/*
 * Checks the elastic switch through three ways of flipping it: the pointer, performSwitchAction
 * and the accessibility action. A flip starts two things that run on different time sources: the
 * knob's movement and width follow the animation stepper, while the order to narrow again comes
 * from the shared Clock after kShrinkDelay. The tests therefore move both by hand, and the final
 * knob shape is reached only when both have run. The accessible value and the signals sent on a
 * flip are checked as well.
 */
#include "core/app_language.h"
#include "core/clock.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "ui/kit/elastic_switch.h"
#include "ui/kit/spring.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

class ElasticSwitchTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
    }
    void cleanup() { Clock::setShared(nullptr); }

    // Only the switch toggles, and the knob settles at the end its state names.
    void clickingTheSwitchNotTheLabel()
    {
        ElasticSwitch control(u"Notifications"_s);
        // The control is not shown or laid out by a window, so it needs its size before switchRect
        // is used to aim a click.
        control.resize(control.sizeHint());
        QSignalSpy toggled(&control, &QAbstractButton::toggled);
        // Five points from the left edge is on the label, inside the widget but off the switch.
        QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(5, control.height() / 2));
        QCOMPARE(toggled.count(), 0);

        QTest::mouseClick(&control, Qt::LeftButton, {}, control.switchRect().center().toPoint());
        QCOMPARE(toggled.count(), 1);
        QVERIFY(control.isChecked());
        test::stepAnimations(&control, bouncySpring().duration().count() + 200);
        // The knob has arrived but is still wide. Only the clock triggers the shrink, and the
        // second round of steps then plays it out; without this line the width compared below
        // would not be 18.
        m_clock->advance(ElasticSwitch::kShrinkDelay);
        test::stepAnimations(&control, bouncySpring().duration().count() + 50);
        const QRectF track = control.switchRect();
        // The knob is 18 across and sits 2 inside the track, so its left edge is 20 short of the
        // track's right end.
        QCOMPARE(control.knobRect(), QRectF(track.right() - 2 - 18, track.top() + 2, 18, 18));

        control.setChecked(false);
        // No animation is stepped after setChecked, so a change made in code has to place the knob
        // at once.
        QCOMPARE(control.knobRect().left(), track.left() + 2);
    }

    // The knob widens as it sets off and narrows again 0.14 s after each toggle.
    void knobStretchesWhileItTravels()
    {
        ElasticSwitch control;
        control.resize(control.sizeHint());
        control.performSwitchAction();
        QVERIFY(control.isStretching());
        test::stepAnimations(&control, 100);
        QCOMPARE(control.knobRect().width(), ElasticSwitch::kStretchedKnob);

        // Each toggle schedules its own shrink; a later toggle cancels none.
        m_clock->advance(Milliseconds(100));
        control.performSwitchAction();
        // 139 ms after the first toggle, one short of its shrink at 140. The next millisecond
        // narrows the knob, although the second toggle is then only 40 ms old.
        m_clock->advance(Milliseconds(39));
        QVERIFY(control.isStretching());
        m_clock->advance(Milliseconds(1));
        QVERIFY(!control.isStretching());
        control.performSwitchAction();
        QVERIFY(control.isStretching());
        // The third toggle came at 140, so this reaches 240, when the shrink of the second toggle,
        // made at 100, is due. That one narrows the knob before the third toggle's own shrink at
        // 280.
        m_clock->advance(Milliseconds(100));
        QVERIFY(!control.isStretching());
        m_clock->advance(Milliseconds(40));
        // Three toggles from off end at on.
        QVERIFY(control.isChecked());
        test::stepAnimations(&control, bouncySpring().duration().count() + 50);
        QCOMPARE(control.knobRect().width(), ElasticSwitch::kKnob);
    }

    void disabledIgnoresClicksAndTheAccessibilityAction()
    {
        ElasticSwitch control;
        control.resize(control.sizeHint());
        control.setEnabled(false);
        QTest::mouseClick(&control, Qt::LeftButton, {}, control.switchRect().center().toPoint());
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&control);
        QVERIFY(accessible && accessible->actionInterface());
        // The action goes round the mouse handling, so it has to respect the disabled state by
        // itself.
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(!control.isChecked());
        QVERIFY(!control.isStretching());
    }

    void accessibleAsOneCheckBoxWithAnOnOffValue()
    {
        AppLanguage::applyLive(AppLanguage::zhHans);
        ElasticSwitch control(u"Captions"_s);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&control);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::CheckBox);
        // The label and the switch are presented as one element, with nothing below it to move
        // into.
        QCOMPARE(accessible->childCount(), 0);
        QCOMPARE(accessible->text(QAccessible::Value), u"关"_s);
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(control.isChecked());
        QCOMPARE(accessible->text(QAccessible::Value), u"开"_s);
        AppLanguage::applyLive(AppLanguage::en);
        // The same interface object now answers in English: the value text is looked up when asked
        // for, not stored when the control is made.
        QCOMPARE(accessible->text(QAccessible::Value), u"On"_s);
    }

    // The accessibility action is a click: whoever follows the switch's clicks (a setting stored, a choice sent to
    // the server) learns of the flip once, with the new state, as from the pointer or the keyboard.
    void accessibilityActionIsAClick()
    {
        ElasticSwitch control(u"Tips and offers"_s);
        QSignalSpy clicks(&control, &QAbstractButton::clicked);
        QSignalSpy toggles(&control, &QAbstractButton::toggled);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&control);
        QVERIFY(accessible && accessible->actionInterface());
        // Flips on, then off, so that the reported state is seen to follow the switch in both
        // directions.
        for (const bool on : {true, false}) {
            clicks.clear();
            toggles.clear();
            accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QCOMPARE(control.isChecked(), on);
            QCOMPARE(clicks.size(), 1);
            // The argument of clicked has to carry the state after the flip, as a listener may
            // store it without asking the switch.
            QCOMPARE(clicks.first().first().toBool(), on);
            QCOMPARE(toggles.size(), 1);
            QVERIFY(control.isStretching());
            // Lets this round's shrink run out, so that stretching seen in the next round comes
            // from that round's own flip.
            m_clock->advance(ElasticSwitch::kShrinkDelay);
        }
    }

private:
    std::shared_ptr<ManualClock> m_clock;
};

PELKO_TEST(ElasticSwitchTest)

} // namespace pelko

#include "tst_elastic_switch.moc"
