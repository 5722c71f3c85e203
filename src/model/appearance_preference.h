#pragma once
// The synced appearance preference (the item "preference/appearance"): which colour theme the user chose.
#include "core/stored_json.h"

#include <QString>

namespace pelko {

struct AppearancePreference {
    qint64 v = 1;
    // The id of the chosen ColorTheme.
    QString theme;

    // {"v": …, "theme": …}.
    JsonObject toJson() const;

    bool operator==(const AppearancePreference &) const = default;
};

} // namespace pelko
