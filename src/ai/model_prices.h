#pragma once
// What the tokens of a summary cost, in US dollars, by the model that wrote it. Some models cost half outside the
// provider's full-price hours.
#include "core/date.h"

#include <QString>
#include <optional>

namespace pelko {

// US dollars per million tokens.
struct ModelPrice {
    double cachedInput = 0;
    double input = 0;
    double output = 0;
    bool discountable = false;
    bool operator==(const ModelPrice &) const = default;
};

// The price row of exactly this model name (letter case counts); nothing for any other name, the gateway routes
// included.
std::optional<ModelPrice> modelPrice(const QString &modelName);
// Monday to Friday, 01:00–03:59 and 06:00–09:59 UTC.
bool isFullPriceTime(Date date);
// The cost of the tokens, halved for a discountable model outside full-price time; nothing without a price.
std::optional<double> estimatedCostUSD(const QString &modelName, qint64 inputTokens, qint64 outputTokens,
                                       qint64 cachedInputTokens, Date date);

} // namespace pelko
