/*
 * Checks JSON generated by a language model against a schema and copies out just the properties
 * the schema lists. The check is all or nothing: one property that is absent, of the wrong type or
 * out of range leaves the caller with no object. Lists of objects run through the same check
 * recursively. The model handed out at the end reports itself unavailable and answers requests
 * with an error.
 */
#include "platform/local_language_model.h"

#include <QJsonArray>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko::local_language_model_detail {

std::optional<int> integer(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The limit lies below 2147483647, the largest 32-bit int, so the cast cannot overflow.
    if (!std::isfinite(number) || std::trunc(number) != number || std::abs(number) > 2.0e9)
        return std::nullopt;
    return int(number);
}

class UnavailableModel final : public LocalLanguageModel
{
public:
    bool isAvailable() const override { return false; }
    std::optional<int> contextSize() const override { return std::nullopt; }
    QCoro::Task<std::optional<int>> tokenCount(QString) override { co_return std::nullopt; }
    QCoro::Task<AsyncResult<QJsonObject, QString>> respond(QString, QString, GenerationSchema, CancelToken) override
    {
        co_return AsyncResult<QJsonObject, QString>{std::unexpected(u"No on-device language model"_s)};
    }
};

} // namespace pelko::local_language_model_detail

namespace pelko {

std::optional<QJsonObject> GenerationSchema::content(const QJsonValue &generated) const
{
    namespace detail = local_language_model_detail;
    if (!generated.isObject())
        return std::nullopt;
    const QJsonObject object = generated.toObject();
    QJsonObject result;
    for (const SchemaProperty &property : properties) {
        // An absent name yields an undefined value, which fails the type test of each case below,
        // so listed properties are all required.
        const QJsonValue value = object.value(property.name);
        switch (property.type) {
        case SchemaProperty::Type::text:
            if (!value.isString())
                return std::nullopt;
            result.insert(property.name, value);
            break;
        case SchemaProperty::Type::integer: {
            const std::optional<int> number = detail::integer(value);
            // Both bounds are inclusive: with a range of 1 to 5, 5 is kept and 6 rejects the whole
            // object.
            if (!number || (property.range && (*number < property.range->first || *number > property.range->second)))
                return std::nullopt;
            result.insert(property.name, *number);
            break;
        }
        case SchemaProperty::Type::integerList: {
            if (!value.isArray())
                return std::nullopt;
            QJsonArray numbers;
            for (const QJsonValue &element : value.toArray()) {
                const std::optional<int> number = detail::integer(element);
                if (!number)
                    return std::nullopt;
                numbers.append(*number);
            }
            result.insert(property.name, numbers);
            break;
        }
        case SchemaProperty::Type::objectList: {
            if (!value.isArray() || !property.elements)
                return std::nullopt;
            QJsonArray objects;
            for (const QJsonValue &element : value.toArray()) {
                // One bad element rejects the outer object too, but an empty array passes as an
                // empty list.
                const std::optional<QJsonObject> read = property.elements->content(element);
                if (!read)
                    return std::nullopt;
                objects.append(*read);
            }
            result.insert(property.name, objects);
            break;
        }
        }
    }
    return result;
}

std::shared_ptr<LocalLanguageModel> LocalLanguageModel::system()
{
    return std::make_shared<local_language_model_detail::UnavailableModel>();
}

} // namespace pelko
