/*
 * Checks the sample content of the onboarding tutorial: weekday labels, the assignment and quiz
 * dates, the translated lines and the course list. The tests steer this content through
 * process-wide state, so each one applies its language, and for the dates also the zone and clock,
 * before it calls the code it checks. Qt Test runs the cleanup slot after each test function and
 * each data row, which keeps one case's settings from reaching the next.
 */
#include "core/app_language.h"
#include "core/calendar.h"
#include "core/clock.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"
#include "ui/onboarding/tutorial_demo.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace pelko {

namespace tst_tutorial_demo_detail {

// The trailing Z in the input makes Qt::ISODate parse it as UTC, so expected instants don't shift
// with the zone a test sets.
Date utc(const QString &iso)
{
    return Date::fromDateTime(QDateTime::fromString(iso, Qt::ISODate));
}

} // namespace tst_tutorial_demo_detail

// Qt Test finds the private slots through the meta-object and pairs a slot with its table by the
// _data suffix. Because Q_OBJECT sits in a .cpp, the .moc include at the end has to stay.
class TutorialDemoTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        AppLanguage::resetForTesting();
        Clock::setShared(nullptr);
    }

    void daysText()
    {
        AppLanguage::applyLive(AppLanguage::en);
        // Days count from Sunday as 1, so 2 and 4 give Monday and Wednesday.
        QCOMPARE(TutorialDemo::daysText({2, 4}), u"Mon · Wed"_s);
        QCOMPARE(TutorialDemo::daysText({3, 5}), u"Tue · Thu"_s);
        QCOMPARE(TutorialDemo::daysText({}), QString());
        QCOMPARE(TutorialDemo::daysText({6}), u"Fri"_s);
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(TutorialDemo::daysText({2, 4}), u"周一 · 周三"_s);
    }

    // New York: a Thursday, a Friday, and the weekends on which the clocks go back and forward.
    void nextFridayAndTheQuizDate_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("friday");
        QTest::addColumn<QString>("quiz");
        QTest::addColumn<QString>("quizText");
        // Friday begins at 04:00Z, midnight in New York at UTC-4. Adding 72 hours gives 04:00Z on
        // November 3, but the clocks have gone back to UTC-5 by then, so it is 23:00 on Sunday and
        // the text says Nov 2.
        QTest::newRow("thursday, clocks go back") << u"2025-10-30T19:00:00Z"_s << u"2025-10-31T04:00:00Z"_s
                                                  << u"2025-11-03T04:00:00Z"_s << u"Sun, Nov 2"_s;
        // Now is already Friday, 10:00 local time, and the expected answer is the following
        // Friday, not today.
        QTest::newRow("friday is a week ahead") << u"2025-10-31T14:00:00Z"_s << u"2025-11-07T05:00:00Z"_s
                                                << u"2025-11-10T05:00:00Z"_s << u"Mon, Nov 10"_s;
        // Here the shift runs the other way: 72 hours after Friday midnight is 01:00 on Monday, so
        // the date is still Mar 9.
        QTest::newRow("clocks go forward") << u"2026-03-04T15:00:00Z"_s << u"2026-03-06T05:00:00Z"_s
                                           << u"2026-03-09T05:00:00Z"_s << u"Mon, Mar 9"_s;
    }
    void nextFridayAndTheQuizDate()
    {
        QFETCH(QString, now);
        QFETCH(QString, friday);
        QFETCH(QString, quiz);
        QFETCH(QString, quizText);
        // The zone, language and clock must all be in place before tutorialNextFriday() runs. The
        // override is a named local so that it lives until the last comparison, as dateText also
        // depends on the zone.
        test::TimeZoneOverride zone(u"America/New_York"_s);
        AppLanguage::applyLive(AppLanguage::en);
        Clock::setShared(std::make_shared<ManualClock>(tst_tutorial_demo_detail::utc(now)));
        const Date assignment = tutorialNextFriday();
        QCOMPARE(assignment, tst_tutorial_demo_detail::utc(friday));
        QCOMPARE(Calendar::current().weekday(assignment), 6);
        // 259200 seconds are three days of 24 hours, an elapsed time and not three calendar days,
        // which is why a clock change can move the local hour or date.
        const Date quizDate = assignment.addingTimeInterval(259200);
        QCOMPARE(quizDate, tst_tutorial_demo_detail::utc(quiz));
        QCOMPARE(TutorialDemo::dateText(quizDate), quizText);
    }

    void translations_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("second");
        QTest::newRow("English hears Spanish") << u"en"_s << u"Cuando sube la demanda, los precios suelen subir."_s;
        QTest::newRow("Chinese") << u"zh-Hans"_s << u"需求上升，价格往往上涨"_s;
    }
    void translations()
    {
        QFETCH(QString, language);
        QFETCH(QString, second);
        // The result is dereferenced directly, so each language cell in the table must be a raw
        // value that fromRaw recognises.
        AppLanguage::applyLive(*AppLanguage::fromRaw(language));
        const QList<QString> lines = TutorialDemo::translatedLines();
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(1), second);
        // The spoken line is the same English sentence in both rows; only the translated lines
        // follow the language.
        QCOMPARE(TutorialDemo::spokenLines().at(0), u"Today we\u2019re covering supply and demand."_s);
    }

    void otherLanguagesFallBackToTheEnglishKey()
    {
        AppLanguage::applyLive(AppLanguage::sw);
        const QList<QString> lines = TutorialDemo::translatedLines();
        QCOMPARE(lines.size(), 3);
        // A translation from the table, or the English key itself, which has no full stop for the second line.
        QVERIFY(!lines.at(1).isEmpty());
        // Ruling out just the English sentence with its full stop lets both permitted results
        // pass.
        QVERIFY(lines.at(1) != u"When demand rises, prices tend to go up."_s);
    }

    void coursesFollowTheLanguageInTheirNamesOnly()
    {
        AppLanguage::applyLive(AppLanguage::zhHans);
        // Each list is fetched right after its language is applied, so both can be compared once
        // the language has changed.
        const auto chinese = TutorialDemo::courses();
        AppLanguage::applyLive(AppLanguage::en);
        const auto english = TutorialDemo::courses();
        QCOMPARE(chinese.at(0).name, u"经济学 101"_s);
        QCOMPARE(english.at(0).name, u"Economics 101"_s);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(chinese.at(i).time, english.at(i).time);
            QCOMPARE(chinese.at(i).end, english.at(i).end);
            QCOMPARE(chinese.at(i).room, english.at(i).room);
            QCOMPARE(chinese.at(i).days, english.at(i).days);
            QCOMPARE(chinese.at(i).tint, english.at(i).tint);
        }
        QCOMPARE(english.at(1).days, (QList<int>{3, 5}));
    }
};

PELKO_TEST(TutorialDemoTest)

} // namespace pelko

#include "tst_tutorial_demo.moc"
