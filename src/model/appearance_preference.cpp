#include "model/appearance_preference.h"

using namespace Qt::StringLiterals;

namespace pelko {

JsonObject AppearancePreference::toJson() const
{
    return {{u"v"_s, v}, {u"theme"_s, theme}};
}

} // namespace pelko
