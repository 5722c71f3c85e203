#pragma once
#include <QDateTime>
#include <compare>

namespace pelko {

// A point in time as the stored forms keep it: seconds since 2001-01-01 00:00:00 UTC, a double with full
// precision (a QDateTime keeps milliseconds only, and a date that came from another device must be written back
// bit for bit).
class Date
{
public:
    static constexpr double kReferenceToUnix = 978307200.0;

    constexpr Date() = default;
    static constexpr Date fromReferenceSeconds(double seconds) { return Date(seconds); }
    static constexpr Date fromUnixSeconds(double seconds) { return Date(seconds - kReferenceToUnix); }
    // A moment long before anything the application records (1 January of the year 1), for "never yet".
    static constexpr Date distantPast() { return Date(-63114076800.0); }
    static Date fromDateTime(const QDateTime &dateTime);
    // The current wall time of the process clock (Clock::shared()).
    static Date now();

    constexpr double timeIntervalSinceReferenceDate() const { return m_seconds; }
    constexpr double timeIntervalSince1970() const { return m_seconds + kReferenceToUnix; }
    constexpr double timeIntervalSince(Date other) const { return m_seconds - other.m_seconds; }
    constexpr Date addingTimeInterval(double seconds) const { return Date(m_seconds + seconds); }
    QDateTime toDateTime() const; // UTC, millisecond precision

    constexpr auto operator<=>(const Date &) const = default;
    constexpr bool operator==(const Date &) const = default;

private:
    constexpr explicit Date(double seconds) : m_seconds(seconds) {}
    double m_seconds = 0.0;
};

} // namespace pelko
