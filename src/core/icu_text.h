#pragma once
// Text between Qt and ICU: both are UTF-16, so the conversion is a copy.
#include <QString>
#include <unicode/unistr.h>

namespace pelko {

inline icu::UnicodeString toIcuText(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

inline QString fromIcuText(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace pelko
