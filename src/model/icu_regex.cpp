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
    if (U_FAILURE(status))
        m_pattern.reset();
}

IcuRegex::~IcuRegex() = default;

QString IcuRegex::removingMatches(const QString &text) const
{
    if (!m_pattern || text.isEmpty() || text.size() > std::numeric_limits<int32_t>::max())
        return text;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString subject(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    const std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->matcher(subject, status));
    if (U_FAILURE(status))
        return text;
    const icu::UnicodeString result = matcher->replaceAll(icu::UnicodeString(), status);
    if (U_FAILURE(status))
        return text;
    return QString(reinterpret_cast<const QChar *>(result.getBuffer()), result.length());
}

} // namespace pelko
