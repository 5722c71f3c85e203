/*
 * Cuts an identifier at its first hyphen or underscore and lower-cases it.
 */
#include "core/language_subtag.h"

namespace pelko {

QString languageSubtag(const QString &identifier)
{
    return QString(identifier).replace(u'_', u'-').section(u'-', 0, 0).toLower();
}

} // namespace pelko
