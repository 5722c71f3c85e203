#pragma once
// A regular expression in ICU's syntax, for patterns whose classes must be the Unicode ones the stored texts were
// written against: \d, \s and \w are the Unicode classes (full-width digits are digits, Chinese characters are word
// characters), which QRegularExpression does not promise. Compiled once; safe to use from any thread.
#include <QString>
#include <memory>
#include <optional>
#include <string_view>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

namespace pelko {

class IcuRegex
{
public:
    enum Option { NoOptions = 0, CaseInsensitive = 1 };

    // An invalid pattern is a programming error: it asserts in debug builds and matches nothing otherwise.
    explicit IcuRegex(std::u16string_view pattern, Option options = NoOptions);
    ~IcuRegex();
    IcuRegex(const IcuRegex &) = delete;
    IcuRegex &operator=(const IcuRegex &) = delete;

    bool isValid() const { return m_pattern != nullptr; }
    // The text with every match removed.
    QString removingMatches(const QString &text) const;
    // Whether the whole text matches.
    bool matchesEntirely(const QString &text) const;
    // Where the first match ends (a UTF-16 position), or nothing when there is none.
    std::optional<qsizetype> firstMatchEnd(const QString &text) const;
    // The text of the first, leftmost match, or nothing when there is none.
    std::optional<QString> firstMatch(const QString &text) const;

private:
    struct Span {
        qsizetype start = 0;
        qsizetype end = 0;
    };
    std::optional<Span> firstMatchSpan(const QString &text) const;

    std::unique_ptr<icu::RegexPattern> m_pattern;
};

} // namespace pelko
