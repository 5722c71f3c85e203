#pragma once
// The shape of every closed vocabulary that is stored by its raw text. A vocabulary is a class named after it,
// deriving from RawEnum over an `enum class` of its cases, which it brings into its own scope with `using enum`,
// so that `SourceKind::audio`, `kind.toRaw()`, `SourceKind::fromRaw(text)` and the vocabulary's own behaviour
// (`kind.title()`) all live on one type. The raw texts are a stored and exchanged format: they are listed once,
// in case order, in the class's `kRawValues`, and reading one back is an exact, case-sensitive match.
#include "core/stored_json.h"

#include <QHashFunctions>
#include <QJsonValue>
#include <QString>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace pelko {

template<typename Derived, typename Case, std::size_t Count>
class RawEnum
{
public:
    using Value = Case;

    constexpr RawEnum(Case value) : m_value(value) {}
    constexpr Case value() const { return m_value; }
    constexpr bool operator==(const RawEnum &) const = default;

    // One text per case, shared by every call: the many records that hold a case keep no copy of it each.
    QString toRaw() const { return rawTexts()[std::size_t(m_value)]; }
    // The shared text of the case `raw` names, or `raw` itself when it names none: a raw text read from outside
    // (a synced payload) is then held once however many records hold it.
    static QString sharedRaw(QString raw)
    {
        if (const std::optional<Derived> known = fromRaw(raw))
            return known->toRaw();
        return raw;
    }

    static std::optional<Derived> fromRaw(QStringView raw)
    {
        for (std::size_t i = 0; i < Count; ++i) {
            const std::u16string_view candidate = Derived::kRawValues[i];
            if (QStringView(candidate.data(), qsizetype(candidate.size())) == raw)
                return Derived(Case(i));
        }
        return std::nullopt;
    }

    // In JSON a case is its raw text; any other value, or a text that is no case, reads as nothing.
    JsonValue toJson() const { return toRaw(); }
    static std::optional<Derived> fromJson(const QJsonValue &value)
    {
        return value.isString() ? fromRaw(value.toString()) : std::nullopt;
    }

    // Every case, in declaration order.
    static const std::array<Derived, Count> &allCases()
    {
        static const auto cases = []<std::size_t... I>(std::index_sequence<I...>) {
            return std::array<Derived, Count>{Derived(Case(I))...};
        }(std::make_index_sequence<Count>());
        return cases;
    }

    friend size_t qHash(const RawEnum &value, size_t seed = 0) noexcept
    {
        return ::qHash(std::size_t(value.m_value), seed); // not hidden by pelko::qHash overloads
    }

private:
    static const std::array<QString, Count> &rawTexts()
    {
        static const auto texts = []<std::size_t... I>(std::index_sequence<I...>) {
            return std::array<QString, Count>{QString::fromUtf16(Derived::kRawValues[I].data(),
                                                                 qsizetype(Derived::kRawValues[I].size()))...};
        }(std::make_index_sequence<Count>());
        return texts;
    }

    Case m_value;
};

} // namespace pelko
