#include "ai/reply_json.h"

namespace pelko {

std::optional<QByteArray> jsonObjectData(const QString &text)
{
    // Braces are ASCII, so a UTF-16 index of one is the index of that character.
    const qsizetype first = text.indexOf(u'{');
    const qsizetype last = text.lastIndexOf(u'}');
    if (first < 0 || last < 0 || first >= last)
        return std::nullopt;
    return text.sliced(first, last - first + 1).toUtf8();
}

} // namespace pelko
