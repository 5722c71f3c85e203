#include "live/live_takeover.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace pelko {

std::optional<QUuid> LiveTakeoverPlan::parseRecordingID(const QString &text)
{
    // QUuid accepts braces and trailing text in some forms; only the plain 8-4-4-4-12 form is taken here.
    static const QRegularExpression form(u"^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"_s);
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    if (id.isNull())
        return std::nullopt;
    return id;
}

} // namespace pelko
