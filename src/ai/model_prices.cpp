/*
 * Looks up a model's price in a fixed table and turns token counts into dollars.
 * estimatedCostUSD() combines modelPrice() with isFullPriceTime() and yields nothing for a model
 * without a row.
 */
#include "ai/model_prices.h"

#include <QTimeZone>
#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace pelko {

namespace model_prices_detail {

struct Row {
    QStringView name;
    ModelPrice price;
};

constexpr std::array<Row, 5> kRows{{
    {u"deepseek-flash", {0.006, 0.3, 1.2, true}},
    {u"deepseek-v4-flash", {0.006, 0.3, 1.2, true}},
    {u"deepseek-v4-pro", {0.044, 1.32, 3.96, true}},
    {u"mistral-large-2512", {0.05, 0.5, 1.5, false}},
    {u"mistral-small-2603", {0.015, 0.15, 0.6, false}},
}};

} // namespace model_prices_detail

std::optional<ModelPrice> modelPrice(const QString &modelName)
{
    for (const auto &row : model_prices_detail::kRows) {
        if (row.name == modelName)
            return row.price;
    }
    return std::nullopt;
}

bool isFullPriceTime(Date date)
{
    // Weekday and hour both come from the UTC time: Monday 08:00 at UTC+8 is Monday 00:00 here,
    // outside the full-price hours.
    const QDateTime utc = date.toDateTime().toTimeZone(QTimeZone::utc());
    const int weekday = utc.date().dayOfWeek(); // 1 = Monday
    const int hour = utc.time().hour();
    if (weekday > 5)
        return false;
    return (hour >= 1 && hour <= 3) || (hour >= 6 && hour <= 9);
}

std::optional<double> estimatedCostUSD(const QString &modelName, qint64 inputTokens, qint64 outputTokens,
                                       qint64 cachedInputTokens, Date date)
{
    const auto price = modelPrice(modelName);
    if (!price)
        return std::nullopt;
    const double multiplier = price->discountable && !isFullPriceTime(date) ? 0.5 : 1.0;
    const qint64 uncached = std::max<qint64>(inputTokens - cachedInputTokens, 0);
    // One million input tokens, 200,000 of them cached, and 100,000 output tokens on
    // deepseek-v4-pro cost 0.396 + 1.056 + 0.0088 = 1.4608 dollars, or 0.7304 at half price.
    return (double(outputTokens) * price->output + double(uncached) * price->input
            + double(cachedInputTokens) * price->cachedInput)
        / 1000000.0 * multiplier;
}

} // namespace pelko
