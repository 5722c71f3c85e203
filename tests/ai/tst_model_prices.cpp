/*
 * Checks two pure pricing functions against tables: whether a moment falls in the full-price
 * hours, and what a model call is estimated to cost in dollars at that moment. The rows of a
 * _data() slot feed the slot of the same name, one run per row. Both tables build their dates in
 * UTC from days in one December week, so the weekday of a row follows from its day number. The
 * cost rows lean on the time rows: a discounted cost is expected where the first table says false.
 */
#include "ai/model_prices.h"
#include "support/test_registry.h"

#include <QTest>
#include <QTimeZone>

using namespace pelko;
using namespace Qt::StringLiterals;


namespace tst_model_prices_detail {

// 2026-12-15 is a Tuesday, 2026-12-19 a Saturday.
Date utc(int day, int hour, int minute)
{
    // The zone is given explicitly, because a QDateTime without one takes the machine's local time
    // and the hour limits would shift with it.
    return Date::fromDateTime(QDateTime(QDate(2026, 12, day), QTime(hour, minute), QTimeZone::utc()));
}

} // namespace tst_model_prices_detail

class ModelPricesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fullPriceTime_data()
    {
        using tst_model_prices_detail::utc;
        QTest::addColumn<Date>("date");
        QTest::addColumn<bool>("fullPrice");

        // The rows sit on the edges: 00:59 is out and 01:00 in, 09:59 is in and 10:00 out, so a
        // start counts and an end does not.
        QTest::newRow("Tuesday 00:59") << utc(15, 0, 59) << false;
        QTest::newRow("Tuesday 01:00") << utc(15, 1, 0) << true;
        QTest::newRow("Tuesday 03:59") << utc(15, 3, 59) << true;
        // 04:30 lies in the gap between the two weekday windows.
        QTest::newRow("Tuesday 04:30") << utc(15, 4, 30) << false;
        QTest::newRow("Tuesday 06:00") << utc(15, 6, 0) << true;
        QTest::newRow("Tuesday 09:59") << utc(15, 9, 59) << true;
        QTest::newRow("Tuesday 10:00") << utc(15, 10, 0) << false;
        QTest::newRow("Friday 07:30") << utc(18, 7, 30) << true;
        // Same hour as the Friday row above, so the weekend alone turns it off.
        QTest::newRow("Saturday 07:30") << utc(19, 7, 30) << false;
        QTest::newRow("Sunday 02:00") << utc(20, 2, 0) << false;
        QTest::newRow("Monday 01:30") << utc(21, 1, 30) << true;
    }

    void fullPriceTime()
    {
        QFETCH(Date, date);
        QFETCH(bool, fullPrice);
        QCOMPARE(isFullPriceTime(date), fullPrice);
    }

    void cost_data()
    {
        using tst_model_prices_detail::utc;
        QTest::addColumn<QString>("model");
        // The column type must match the streamed type exactly, hence the qint64 casts and the
        // spelled-out empty optional in the rows below.
        QTest::addColumn<qint64>("input");
        QTest::addColumn<qint64>("output");
        QTest::addColumn<qint64>("cached");
        QTest::addColumn<Date>("date");
        QTest::addColumn<std::optional<double>>("cost");

        const Date saturday = utc(19, 12, 0);
        QTest::newRow("pro on a Saturday") << u"deepseek-v4-pro"_s << qint64(1000000) << qint64(100000)
                                           << qint64(200000) << saturday << std::optional(0.7304);
        // Same tokens as the Saturday row at twice the cost: 2 * 0.7304 = 1.4608.
        QTest::newRow("pro on Tuesday 07:30") << u"deepseek-v4-pro"_s << qint64(1000000) << qint64(100000)
                                              << qint64(200000) << utc(15, 7, 30) << std::optional(1.4608);
        QTest::newRow("pro on Tuesday 04:30") << u"deepseek-v4-pro"_s << qint64(1000000) << qint64(100000)
                                              << qint64(200000) << utc(15, 4, 30) << std::optional(0.7304);
        QTest::newRow("flash at full price") << u"deepseek-flash"_s << qint64(2000000) << qint64(1000000) << qint64(0)
                                             << utc(15, 2, 0) << std::optional(1.8);
        QTest::newRow("v4 flash discounted") << u"deepseek-v4-flash"_s << qint64(1000000) << qint64(0)
                                             << qint64(1000000) << saturday << std::optional(0.003);
        QTest::newRow("mistral small never halved") << u"mistral-small-2603"_s << qint64(1000000) << qint64(1000000)
                                                    << qint64(0) << saturday << std::optional(0.75);
        QTest::newRow("mistral large never halved") << u"mistral-large-2512"_s << qint64(1000000) << qint64(0)
                                                    << qint64(1000000) << saturday << std::optional(0.05);
        // Going by the 0.75 row, 100 input tokens cost at most 0.000075, so 0.015 has to come from
        // the million cached tokens, and the negative remainder of 100 - 1000000 must not lower
        // it.
        QTest::newRow("cached beyond input") << u"mistral-small-2603"_s << qint64(100) << qint64(0)
                                             << qint64(1000000) << saturday << std::optional(0.015);
        // Model names are matched with their letter case; a name that is not found gives no cost
        // rather than zero.
        QTest::newRow("name in other letter case") << u"DeepSeek-V4-Pro"_s << qint64(1000) << qint64(1000)
                                                   << qint64(0) << saturday << std::optional<double>();
        QTest::newRow("gateway route") << u"pelko-summary"_s << qint64(1000) << qint64(1000) << qint64(0) << saturday
                                       << std::optional<double>();
        QTest::newRow("unknown model") << u"gpt-4o"_s << qint64(1000) << qint64(1000) << qint64(0) << saturday
                                       << std::optional<double>();
    }

    void cost()
    {
        QFETCH(QString, model);
        QFETCH(qint64, input);
        QFETCH(qint64, output);
        QFETCH(qint64, cached);
        QFETCH(Date, date);
        QFETCH(std::optional<double>, cost);
        const std::optional<double> actual = estimatedCostUSD(model, input, output, cached, date);
        // QCOMPARE leaves the slot on a mismatch, so *actual below is read only when both sides
        // hold a value.
        QCOMPARE(actual.has_value(), cost.has_value());
        if (cost)
            QVERIFY2(qAbs(*actual - *cost) < 1e-9, qPrintable(QString::number(*actual, 'g', 12)));
    }
};

PELKO_TEST(ModelPricesTest)
#include "tst_model_prices.moc"
