#include "core/escaped_text.h"

#include <algorithm>

namespace pelko {

QString escapedText(QStringView text, std::initializer_list<std::pair<QChar, QStringView>> escapes)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        const auto *escape = std::find_if(escapes.begin(), escapes.end(),
                                          [c](const std::pair<QChar, QStringView> &entry) { return entry.first == c; });
        if (escape != escapes.end())
            out += escape->second;
        else
            out += c;
    }
    return out;
}

} // namespace pelko
