/*
 * Writes token counts to a JSON object and reads them back, refusing the whole object when one
 * count is missing or not a whole number.
 */
#include "ai/token_usage.h"

#include <QJsonValue>
#include <utility>

using namespace Qt::StringLiterals;

namespace pelko {

QJsonObject TokenUsage::toJson() const
{
    return QJsonObject{{u"input"_s, input}, {u"output"_s, output}, {u"cachedInput"_s, cachedInput}};
}

std::optional<TokenUsage> TokenUsage::fromJson(const QJsonObject &object)
{
    TokenUsage usage;
    const std::pair<QString, qint64 *> fields[] = {
        {u"input"_s, &usage.input}, {u"output"_s, &usage.output}, {u"cachedInput"_s, &usage.cachedInput}};
    for (const auto &[key, field] : fields) {
        // A missing key yields an undefined value, which isDouble() refuses; 12.5 is refused
        // because toInteger() gives 0 for it.
        const QJsonValue value = object.value(key);
        // Whole numbers only: a count with a fraction is not a count.
        if (!value.isDouble() || value.toDouble() != double(value.toInteger()))
            return std::nullopt;
        *field = value.toInteger();
    }
    return usage;
}

} // namespace pelko
