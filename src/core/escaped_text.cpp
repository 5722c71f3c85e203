/*
 * Copies unescaped runs in bulk between matches instead of appending character by character.
 */
#include "core/escaped_text.h"

namespace pelko {

QString escapedText(QStringView text, std::initializer_list<std::pair<QChar, QStringView>> escapes)
{
    char16_t highest = 0;
    for (const auto &[c, escape] : escapes)
        highest = std::max(highest, c.unicode());
    QString out;
    qsizetype copied = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Characters above the table's highest can't match, so they skip the inner search.
        if (c > highest)
            continue;
        for (const auto &[from, escape] : escapes) {
            if (from.unicode() != c)
                continue;
            if (out.isNull())
                out.reserve(text.size() + 8);
            out += text.sliced(copied, i - copied);
            out += escape;
            // At least 1 after any match, so zero afterwards means nothing was escaped.
            copied = i + 1;
            // The first entry wins if a character is listed twice.
            break;
        }
    }
    // Most texts need no escape and come back as they are.
    if (copied == 0)
        return text.toString();
    out += text.sliced(copied);
    return out;
}

} // namespace pelko
