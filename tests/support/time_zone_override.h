#pragma once
// The process's time zone for the length of a test, as ICU and the C library see it (ICU's default zone and TZ);
// the previous one comes back afterwards.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <ctime>
#include <memory>
#include <optional>
#include <unicode/timezone.h>

namespace pelko::test {

class TimeZoneOverride
{
public:
    explicit TimeZoneOverride(const QString &zone) : m_previous(icu::TimeZone::createDefault())
    {
        if (qEnvironmentVariableIsSet("TZ"))
            m_previousTZ = qgetenv("TZ");
        qputenv("TZ", zone.toUtf8());
        tzset();
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(
            icu::UnicodeString(reinterpret_cast<const UChar *>(zone.utf16()), int32_t(zone.size()))));
    }
    ~TimeZoneOverride()
    {
        if (m_previousTZ)
            qputenv("TZ", *m_previousTZ);
        else
            qunsetenv("TZ");
        tzset();
        icu::TimeZone::setDefault(*m_previous);
    }
    TimeZoneOverride(const TimeZoneOverride &) = delete;
    TimeZoneOverride &operator=(const TimeZoneOverride &) = delete;

private:
    std::unique_ptr<icu::TimeZone> m_previous;
    std::optional<QByteArray> m_previousTZ;
};

} // namespace pelko::test
