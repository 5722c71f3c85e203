/*
 * Exercises the limits on AI use: input length, the pause between chat questions, the ten-minute
 * window and the daily counters. Time comes from a manual clock, so no test waits for real time to
 * pass. The guard holds its recent questions in static state and its counters in the standard
 * Settings, so both are renewed before each test and data row. Several tests fill a limit exactly,
 * ask once more, and check that the refused call was not counted.
 */
#include "ai/ai_usage_guard.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "core/settings.h"
#include "support/test_registry.h"

#include <QTest>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

using Limit = AIUsageGuard::Limit;

namespace tst_ai_usage_guard_detail {

// Local noon of a fixed day, so that whole minutes around it never cross midnight.
Date localNoon()
{
    // The usage keys carry the local date, so dailyChatLimit can expect 2024-03-14 and, twelve
    // hours later, 2024-03-15.
    return Date::fromDateTime(QDateTime(QDate(2024, 3, 14), QTime(12, 0), Qt::LocalTime));
}

// Returns -1 for a counter that was never written, which keeps it apart from one that holds 0.
qint64 counter(const QString &key)
{
    return Settings::standard().intValue(key).value_or(-1);
}

} // namespace

class AIUsageGuardTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        AIUsageGuard::resetForTesting();
        Settings::setStandard(std::make_shared<Settings>());
        // Installed as the shared clock as well, because usageKey() takes no date and the summary
        // and translation checks take no time.
        m_clock = std::make_shared<ManualClock>(tst_ai_usage_guard_detail::localNoon());
        Clock::setShared(m_clock);
        // The expected limits name their subject in Chinese, so the language must be set before a
        // check creates the limit.
        AppLanguage::applyLive(AppLanguage::zhHans);
    }

    void cleanupTestCase() { AIUsageGuard::resetForTesting(); }

    void questionLength_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("passes");
        QTest::newRow("4000") << QString(4000, u'q') << true;
        QTest::newRow("4001") << QString(4001, u'q') << false;
        // Counted as the reader sees them: a flag is one character though it is four code units.
        QTest::newRow("4000 flags") << u"\U0001F1E8\U0001F1F3"_s.repeated(4000) << true;
        // Each accented letter is two code units but one character, so this is 4001 characters and
        // one over the limit.
        QTest::newRow("4001 accented") << u"e\u0301"_s.repeated(4001) << false;
    }
    void questionLength()
    {
        QFETCH(QString, question);
        QFETCH(bool, passes);
        const auto result = AIUsageGuard::checkChat(question, m_clock->now());
        QCOMPARE(result.has_value(), passes);
        if (!passes) {
            QCOMPARE(result.error(), Limit::inputTooLarge(u"问题"_s));
            QCOMPARE(result.error().description(), u"问题太长，超过了单次处理的上限。"_s);
            // A question refused for its length leaves neither a time in the window nor a counter
            // in the settings.
            QVERIFY(AIUsageGuard::recentChats().isEmpty());
            QVERIFY(!Settings::standard().contains(AIUsageGuard::usageKey(u"chat"_s)));
        }
    }

    void summaryLength()
    {
        QVERIFY(AIUsageGuard::checkSummary(900000));
        // 900000 is still accepted. The refused 900001 uses nothing up, so the counter below stays
        // at 1.
        const auto tooLong = AIUsageGuard::checkSummary(900001);
        QCOMPARE(tooLong.error(), Limit::inputTooLarge(u"文稿"_s));
        QCOMPARE(tst_ai_usage_guard_detail::counter(AIUsageGuard::usageKey(u"summary"_s)), 1);
    }

    void spacing()
    {
        const Date first = m_clock->now();
        QVERIFY(AIUsageGuard::checkChat(u"one"_s, first));
        const auto tooSoon = AIUsageGuard::checkChat(u"two"_s, first.addingTimeInterval(1.4));
        QCOMPARE(tooSoon.error(), Limit::tooFrequent());
        QCOMPARE(AIUsageGuard::recentChats().size(), 1);
        QCOMPARE(tst_ai_usage_guard_detail::counter(AIUsageGuard::usageKey(u"chat"_s)), 1);
        // The pause is measured from the last accepted question: 1.6 s after the first one passes,
        // though it is only 0.2 s after the refused one.
        QVERIFY(AIUsageGuard::checkChat(u"three"_s, first.addingTimeInterval(1.6)));
        QCOMPARE(tst_ai_usage_guard_detail::counter(AIUsageGuard::usageKey(u"chat"_s)), 2);
    }

    void burst()
    {
        const Date start = m_clock->now();
        // Questions exactly 1.5 s apart are allowed, so these 40 run from 0 s to 58.5 s and fill
        // the window.
        for (int i = 0; i < 40; ++i)
            QVERIFY(AIUsageGuard::checkChat(u"q"_s, start.addingTimeInterval(i * 1.5)));
        // The last accepted question is over 240 s old here, so the full window causes this
        // refusal, not the pause.
        QCOMPARE(AIUsageGuard::checkChat(u"q"_s, start.addingTimeInterval(300)).error(), Limit::tooFrequent());
        QCOMPARE(AIUsageGuard::checkChat(u"q"_s, start.addingTimeInterval(599.9)).error(), Limit::tooFrequent());
        // The oldest question is 600 s old: it no longer counts.
        QVERIFY(AIUsageGuard::checkChat(u"q"_s, start.addingTimeInterval(600)));
        // One question dropped out and one came in, so the window holds 40 again, while the daily
        // counter goes on to 41.
        QCOMPARE(AIUsageGuard::recentChats().size(), 40);
        QCOMPARE(tst_ai_usage_guard_detail::counter(AIUsageGuard::usageKey(u"chat"_s)), 41);
    }

    void clockSetBack()
    {
        const Date start = m_clock->now();
        for (int i = 0; i < 40; ++i)
            QVERIFY(AIUsageGuard::checkChat(u"q"_s, start.addingTimeInterval(i * 1.5)));
        // The user puts the clock back an hour: questions stamped "later" do not block chat until it catches up.
        QVERIFY(AIUsageGuard::checkChat(u"q"_s, start.addingTimeInterval(-3600)));
        // All 40 stamps now lie in the future and are dropped, leaving just the new question.
        QCOMPARE(AIUsageGuard::recentChats().size(), 1);
    }

    void dailyChatLimit()
    {
        const QString key = AIUsageGuard::usageKey(u"chat"_s);
        QCOMPARE(key, u"usage.chat.2024-03-14"_s);
        // Starting at 399 reaches the daily limit of 400 with one question and keeps the window
        // almost empty.
        Settings::standard().setInt(key, 399);
        QVERIFY(AIUsageGuard::checkChat(u"q"_s, m_clock->now()));
        QCOMPARE(tst_ai_usage_guard_detail::counter(key), 400);

        // Without these two seconds the pause could refuse the question before the daily limit is
        // tested.
        m_clock->advance(std::chrono::seconds(2));
        const auto spent = AIUsageGuard::checkChat(u"q"_s, m_clock->now());
        QCOMPARE(spent.error(), Limit::dailyLimit(u"AI Chat"_s));
        QCOMPARE(spent.error().description(), u"今天的AI Chat次数已达到上限，明天会自动恢复。"_s);
        QCOMPARE(AIUsageGuard::recentChats().size(), 1);
        QCOMPARE(tst_ai_usage_guard_detail::counter(key), 400);
        // The text is built when description() is called, so the same limit now reads in English.
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(spent.error().description(), u"Today's AI Chat limit has been reached. It resets tomorrow."_s);

        // Local midnight starts a new counter; yesterday's stays.
        m_clock->advance(std::chrono::hours(12));
        // The clock stands at 00:00:02 on the next day: noon, plus two seconds, plus twelve hours.
        const QString tomorrow = AIUsageGuard::usageKey(u"chat"_s);
        QCOMPARE(tomorrow, u"usage.chat.2024-03-15"_s);
        QVERIFY(AIUsageGuard::checkChat(u"q"_s, m_clock->now()));
        QCOMPARE(tst_ai_usage_guard_detail::counter(tomorrow), 1);
        QCOMPARE(tst_ai_usage_guard_detail::counter(key), 400);
    }

    void dailySummaryLimit()
    {
        // The events scan checks with length 0 and still uses one of the 40.
        for (int i = 0; i < 40; ++i)
            QVERIFY(AIUsageGuard::checkSummary(0));
        // The 40 checks above ran at one clock time, so summaries have no pause between them; this
        // refusal comes from the count alone.
        const auto spent = AIUsageGuard::checkSummary(10);
        QCOMPARE(spent.error(), Limit::dailyLimit(u"AI 总结"_s));
        QCOMPARE(tst_ai_usage_guard_detail::counter(AIUsageGuard::usageKey(u"summary"_s)), 40);
    }

    void dailyTranslationLimit()
    {
        const QString key = AIUsageGuard::usageKey(u"translation"_s);
        Settings::standard().setInt(key, 2999);
        QVERIFY(AIUsageGuard::checkTranslation());
        QCOMPARE(tst_ai_usage_guard_detail::counter(key), 3000);
        // Switched before the refused check, since the limit's subject is compared in English
        // below.
        AppLanguage::applyLive(AppLanguage::en);
        const auto spent = AIUsageGuard::checkTranslation();
        QCOMPARE(spent.error(), Limit::dailyLimit(u"AI translation"_s));
        QCOMPARE(tst_ai_usage_guard_detail::counter(key), 3000);
    }

private:
    // Shared with Clock, so advancing it here also moves the time the guard reads.
    std::shared_ptr<ManualClock> m_clock;
};

PELKO_TEST(AIUsageGuardTest)
#include "tst_ai_usage_guard.moc"
