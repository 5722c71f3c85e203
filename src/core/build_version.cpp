/*
 * Returns the version and build number that compile-time macros supply.
 */
#include "core/build_version.h"

namespace pelko {

QString builtVersionText()
{
    return QStringLiteral(PELKO_VERSION_TEXT);
}

QString builtBuildNumberText()
{
    return QStringLiteral(PELKO_BUILD_NUMBER_TEXT);
}

} // namespace pelko
