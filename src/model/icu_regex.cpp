/*
 * Compiles a pattern once and answers each query with a matcher of its own, so calls share nothing
 * but the compiled pattern. The subject text is aliased, not copied, for the length of a call.
 * firstMatchEnd and firstMatch both rest on firstMatchSpan. ICU reports errors through a status
 * value, and a query turns a failure into its "no match" answer or, when removing matches, into
 * the unchanged text.
 */
#include "model/icu_regex.h"

#include <unicode/regex.h>

#include <limits>

namespace pelko {

IcuRegex::IcuRegex(std::u16string_view pattern, Option options)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    const uint32_t flags = options & CaseInsensitive ? UREGEX_CASE_INSENSITIVE : 0;
    m_pattern.reset(icu::RegexPattern::compile(icu::UnicodeString(pattern.data(), int32_t(pattern.size())), flags,
                                               parseError, status));
    Q_ASSERT(U_SUCCESS(status));
    // A null m_pattern is the one sign of a failed compile: isValid() reports it and the queries
    // test it before they use the pattern.
    if (U_FAILURE(status))
        m_pattern.reset();
}

// Defined here because unique_ptr needs the complete RegexPattern to delete it, and the header
// only declares that class.
IcuRegex::~IcuRegex() = default;

namespace icu_regex_detail {

// ICU counts in int32_t. Callers must check this before icuAlias, whose cast would otherwise cut
// the length.
bool fitsIcu(const QString &text)
{
    return text.size() <= std::numeric_limits<int32_t>::max();
}

// Read-only alias of the QString's UTF-16; the text must outlive it.
icu::UnicodeString icuAlias(const QString &text)
{
    // The first argument, false, tells ICU not to count on a terminating zero; the length is
    // passed explicitly.
    return icu::UnicodeString(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

} // namespace

bool IcuRegex::matchesEntirely(const QString &text) const
{
    if (!m_pattern || !icu_regex_detail::fitsIcu(text))
        return false;
    UErrorCode status = U_ZERO_ERROR;
    // The matcher keeps a reference to the subject, so the subject must be a named variable
    // declared before it; a temporary would leave the matcher dangling.
    const icu::UnicodeString subject = icu_regex_detail::icuAlias(text);
    const std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->matcher(subject, status));
    // The pattern \d+ accepts "12" but not "12a". The status is tested again at the end because
    // the match itself can fail, for example by running out of backtracking space.
    return U_SUCCESS(status) && matcher->matches(status) && U_SUCCESS(status);
}

std::optional<IcuRegex::Span> IcuRegex::firstMatchSpan(const QString &text) const
{
    if (!m_pattern || !icu_regex_detail::fitsIcu(text))
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString subject = icu_regex_detail::icuAlias(text);
    const std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->matcher(subject, status));
    if (U_FAILURE(status) || !matcher->find(status) || U_FAILURE(status))
        return std::nullopt;
    // ICU positions are UTF-16 units, as in QString, and the end is exclusive: \d+ in "ab12c"
    // gives 2 and 4, from which firstMatch slices "12".
    const int32_t start = matcher->start(status);
    const int32_t end = matcher->end(status);
    return U_SUCCESS(status) ? std::optional<Span>(Span{start, end}) : std::nullopt;
}

std::optional<qsizetype> IcuRegex::firstMatchEnd(const QString &text) const
{
    const std::optional<Span> span = firstMatchSpan(text);
    return span ? std::optional<qsizetype>(span->end) : std::nullopt;
}

std::optional<QString> IcuRegex::firstMatch(const QString &text) const
{
    const std::optional<Span> span = firstMatchSpan(text);
    return span ? std::optional<QString>(text.sliced(span->start, span->end - span->start)) : std::nullopt;
}

QString IcuRegex::removingMatches(const QString &text) const
{
    if (!m_pattern || text.isEmpty() || !icu_regex_detail::fitsIcu(text))
        return text;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString subject = icu_regex_detail::icuAlias(text);
    const std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->matcher(subject, status));
    if (U_FAILURE(status))
        return text;
    const icu::UnicodeString result = matcher->replaceAll(icu::UnicodeString(), status);
    if (U_FAILURE(status))
        return text;
    // Copies the units out, since the buffer belongs to the local result.
    return QString(reinterpret_cast<const QChar *>(result.getBuffer()), result.length());
}

} // namespace pelko
