/*
 * Converts the theme preference to and from its stored JSON, collecting read errors in one reader
 * that is checked at the end.
 */
#include "model/appearance_preference.h"

#include "model/stored_object_reader.h"

#include <QJsonValue>

using namespace Qt::StringLiterals;

namespace pelko {

JsonObject AppearancePreference::toJson() const
{
    // The sync fingerprint depends on these keys and values, so changing either gives an unchanged
    // choice a different fingerprint.
    return {{u"v"_s, v}, {u"theme"_s, theme}};
}

QByteArray AppearancePreference::encoded() const
{
    // Two plain members cannot fail to encode.
    return writeJson(toJson()).value_or(QByteArray());
}

std::optional<AppearancePreference> AppearancePreference::fromJson(const QJsonValue &value)
{
    StoredObjectReader reader(value);
    AppearancePreference preference;
    preference.v = reader.integer(u"v"_s);
    preference.theme = reader.string(u"theme"_s);
    if (!reader.ok())
        return std::nullopt;
    return preference;
}

std::optional<AppearancePreference> AppearancePreference::decode(const QByteArray &data)
{
    return decodeStoredObject<AppearancePreference>(data);
}

} // namespace pelko
