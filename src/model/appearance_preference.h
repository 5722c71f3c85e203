#pragma once
// The synced appearance preference (the item "preference/appearance"): which colour theme the user chose.
#include "core/stored_json.h"

#include <QByteArray>
#include <QString>
#include <optional>

class QJsonValue;

namespace pelko {

struct AppearancePreference {
    qint64 v = 1;
    // The id of the chosen ColorTheme.
    QString theme;

    // {"v": …, "theme": …}.
    JsonObject toJson() const;
    // The stored writer's bytes of toJson(); the sync fingerprint is their SHA-256, so no other writer may make
    // them.
    QByteArray encoded() const;
    // Both keys are required: "v" a whole number, "theme" a text. Anything else (another device's damaged or
    // foreign item) does not read.
    static std::optional<AppearancePreference> fromJson(const QJsonValue &value);
    static std::optional<AppearancePreference> decode(const QByteArray &data);

    bool operator==(const AppearancePreference &) const = default;
};

} // namespace pelko
