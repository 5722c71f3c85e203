#pragma once
// The process's time zone for the length of a test, as ICU sees it; the previous one comes back afterwards.
#include <QString>
#include <memory>
#include <unicode/timezone.h>

namespace pelko::test {

class TimeZoneOverride
{
public:
    explicit TimeZoneOverride(const QString &zone) : m_previous(icu::TimeZone::createDefault())
    {
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(
            icu::UnicodeString(reinterpret_cast<const UChar *>(zone.utf16()), int32_t(zone.size()))));
    }
    ~TimeZoneOverride() { icu::TimeZone::setDefault(*m_previous); }

private:
    std::unique_ptr<icu::TimeZone> m_previous;
};

} // namespace pelko::test
