#pragma once
// The internet date-time form of the maker's account API: "2026-01-05T09:30:00Z", optionally with a fraction of a
// second and a numeric zone ("+08:00"). Parsed here rather than with Qt::ISODate, which also takes a bare date, a
// missing zone and other forms the server never sends.
#include "core/date.h"

#include <QString>
#include <optional>

namespace pelko {

enum class FractionalSeconds { required, forbidden };

// The moment `text` names, or nothing when it is not exactly a full date, the letter T, a time in whole seconds
// (followed by "." and digits only with FractionalSeconds::required) and a zone ("Z" or "+hh:mm" / "-hh:mm").
std::optional<Date> parseInternetDateTime(QStringView text, FractionalSeconds fraction);
// Either form: with a fraction of a second first, then without.
std::optional<Date> parseInternetDateTime(QStringView text);
// Whole seconds in UTC, the zone as "Z"; a fraction of a second is dropped.
QString internetDateTimeText(Date date);

} // namespace pelko
