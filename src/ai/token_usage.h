#pragma once
// Token counts of language-model replies: what went in, what came out, and how much of the input the gateway
// served from its prompt cache.
#include <QJsonObject>
#include <QHashFunctions>
#include <QtGlobal>
#include <optional>

namespace pelko {

struct TokenUsage {
    qint64 input = 0;
    qint64 output = 0;
    qint64 cachedInput = 0;

    TokenUsage &operator+=(const TokenUsage &other)
    {
        input += other.input;
        output += other.output;
        cachedInput += other.cachedInput;
        return *this;
    }

    // {"input", "output", "cachedInput"}; all three are required when read back.
    QJsonObject toJson() const;
    static std::optional<TokenUsage> fromJson(const QJsonObject &object);

    bool operator==(const TokenUsage &) const = default;
};

inline size_t qHash(const TokenUsage &usage, size_t seed = 0)
{
    return qHashMulti(seed, usage.input, usage.output, usage.cachedInput);
}

} // namespace pelko
