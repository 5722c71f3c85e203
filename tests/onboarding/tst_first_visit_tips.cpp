// The coach marks' coordinator on the manual clock: one bubble at a time, the waits and the two-minute pause, seen
// flags, the two weeks of a new account, the what's-new sheet, onboarding and primers holding tips back, and the
// account date bringing a tip back.
#include "core/clock.h"
#include "core/settings.h"
#include "onboarding/first_visit_tips.h"
#include "onboarding/onboarding_state.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

using Tip = FirstVisitTipID;

class FirstVisitTipsTest : public QObject
{
    Q_OBJECT
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<Settings> m_settings;
    std::unique_ptr<OnboardingState> m_onboarding;
    bool m_whatsNew = false;
    bool m_primer = false;

    std::unique_ptr<FirstVisitTips> makeTips()
    {
        FirstVisitTips::Environment environment;
        environment.clock = m_clock.get();
        environment.settings = m_settings.get();
        environment.onboarding = m_onboarding.get();
        environment.whatsNewBusy = [this] { return m_whatsNew; };
        environment.primerPending = [this] { return m_primer; };
        return std::make_unique<FirstVisitTips>(environment);
    }

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_shared<ManualClock>(Date::fromUnixSeconds(1'760'000'000));
        m_settings = std::make_shared<Settings>();
        Settings::setStandard(m_settings);
        m_onboarding = std::make_unique<OnboardingState>(QStringList{u"pelko"_s});
        m_whatsNew = m_primer = false;
    }
    void cleanup()
    {
        m_onboarding.reset();
        Settings::setStandard(nullptr);
    }

    void names()
    {
        QCOMPARE(firstVisitTipName(Tip::timetablePhoto), u"timetablePhoto"_s);
        QCOMPARE(firstVisitTipFromName(u"eventsAuto"), Tip::eventsAuto);
        QVERIFY(!firstVisitTipFromName(u"EventsAuto"));
        QVERIFY(!firstVisitTipFromName(u""));
    }

    // Two tips on one screen: the core one takes the slot, the new-account attempt gives up, and is not shown
    // within two minutes of the first bubble's close.
    void oneAtATimeWithAPause()
    {
        auto tips = makeTips();
        tips->setAccountCreated(m_clock->now());
        tips->request(Tip::events);
        tips->request(Tip::eventsAuto);
        m_clock->advance(899ms);
        QVERIFY(!tips->showing());
        m_clock->advance(1ms);
        QCOMPARE(tips->showing(), Tip::events);
        QVERIFY(tips->isSeen(Tip::events));
        m_clock->advance(500ms);
        QCOMPARE(tips->showing(), Tip::events);
        QVERIFY(!tips->isSeen(Tip::eventsAuto));
        // Shown for 10 s, then closed.
        m_clock->advance(9500ms);
        QVERIFY(!tips->showing());
        tips->request(Tip::eventsAuto);
        m_clock->advance(119s);
        QVERIFY(!tips->showing());
        tips->request(Tip::eventsAuto);
        m_clock->advance(1400ms);
        QCOMPARE(tips->showing(), Tip::eventsAuto);
        // A click closes at once; the 10 s timer then finds nothing to close, and a seen tip never comes back.
        tips->close(Tip::eventsAuto);
        QVERIFY(!tips->showing());
        m_clock->advance(200s);
        tips->request(Tip::eventsAuto);
        tips->request(Tip::events);
        m_clock->advance(2s);
        QVERIFY(!tips->showing());
    }

    void eligibility_data()
    {
        QTest::addColumn<std::optional<double>>("age");
        QTest::addColumn<bool>("eligible");
        QTest::newRow("signed out") << std::optional<double>() << false;
        QTest::newRow("a day ahead") << std::optional<double>(-86'400) << true;
        QTest::newRow("further ahead") << std::optional<double>(-86'401) << false;
        QTest::newRow("two weeks") << std::optional<double>(1'209'600) << true;
        QTest::newRow("older") << std::optional<double>(1'209'601) << false;
    }
    void eligibility()
    {
        QFETCH(std::optional<double>, age);
        QFETCH(bool, eligible);
        auto tips = makeTips();
        if (age)
            tips->setAccountCreated(m_clock->now().addingTimeInterval(-*age));
        QVERIFY(tips->isEligible(Tip::record));
        QCOMPARE(tips->isEligible(Tip::notes), eligible);
        m_whatsNew = true;
        QVERIFY(!tips->isEligible(Tip::notes));
        QVERIFY(tips->isEligible(Tip::ask));
    }

    // A core tip whose host left during its wait still takes the slot (seen, 10 s, the pause); a new-account tip
    // is dropped unseen. Onboarding, a primer and the skip argument hold tips back.
    void holdsBack()
    {
        auto tips = makeTips();
        tips->setAccountCreated(m_clock->now());
        tips->request(Tip::record);
        tips->leave(Tip::record);
        m_clock->advance(900ms);
        QCOMPARE(tips->showing(), Tip::record);
        m_clock->advance(10s);
        QVERIFY(tips->lastClosed());

        m_clock->advance(200s);
        tips->request(Tip::notes);
        tips->leave(Tip::notes);
        m_clock->advance(2s);
        QVERIFY(!tips->showing() && !tips->isSeen(Tip::notes));

        m_onboarding->setShowing(true);
        tips->request(Tip::ask);
        m_clock->advance(1s);
        QVERIFY(!tips->showing());
        m_onboarding->setShowing(false);
        m_primer = true;
        tips->request(Tip::ask);
        m_clock->advance(1s);
        QVERIFY(!tips->showing() && !tips->isSeen(Tip::ask));

        // What's new busy at request time starts no attempt for a new-account tip, even once it is over.
        m_primer = false;
        m_whatsNew = true;
        tips->request(Tip::notes);
        m_whatsNew = false;
        m_clock->advance(2s);
        QVERIFY(!tips->showing());

        m_onboarding = std::make_unique<OnboardingState>(QStringList{u"pelko"_s, u"-PelkoSkipOnboarding"_s});
        auto skipping = makeTips();
        skipping->request(Tip::events);
        QCOMPARE(skipping->onScreen(), QList<Tip>{Tip::events});
        m_clock->advance(2s);
        QVERIFY(!skipping->showing());
    }

    // A real change of the account date requests the most recently registered new-account tip on screen.
    void accountDateBringsATipBack()
    {
        auto tips = makeTips();
        tips->request(Tip::notes);
        tips->request(Tip::appearance);
        tips->request(Tip::events);
        m_clock->advance(11s);
        QVERIFY(!tips->showing());
        m_clock->advance(120s);
        const Date created = m_clock->now();
        tips->setAccountCreated(created);
        m_clock->advance(1400ms);
        QCOMPARE(tips->showing(), Tip::appearance);
        QVERIFY(!tips->isSeen(Tip::notes));
        tips->close(Tip::appearance);
        m_clock->advance(121s);
        tips->setAccountCreated(created);
        m_clock->advance(2s);
        QVERIFY(!tips->showing());

        // A stored flag of another type counts as unseen and is rewritten.
        m_settings->setString(FirstVisitTips::seenKey(Tip::ask), u"yes"_s);
        tips->request(Tip::ask);
        m_clock->advance(900ms);
        QCOMPARE(tips->showing(), Tip::ask);
        QCOMPARE(m_settings->boolValue(FirstVisitTips::seenKey(Tip::ask)), std::optional(true));
    }
};

PELKO_TEST(FirstVisitTipsTest)
#include "tst_first_visit_tips.moc"
