#include "core/json_parts.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace pelko {

namespace json_parts_detail {

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

qsizetype skipSpace(QByteArrayView text, qsizetype at)
{
    while (at < text.size() && isJsonSpace(text[at]))
        ++at;
    return at;
}

// Just after the string that starts at `at` (a quote); nothing when it does not end.
std::optional<qsizetype> stringEnd(QByteArrayView text, qsizetype at)
{
    for (++at; at < text.size(); ++at) {
        if (text[at] == '\\')
            ++at;
        else if (text[at] == '"')
            return at + 1;
    }
    return std::nullopt;
}

// Just after the value that starts at `at`. Only its bounds are found here: reading it checks the rest.
std::optional<qsizetype> valueEnd(QByteArrayView text, qsizetype at)
{
    if (at >= text.size())
        return std::nullopt;
    const char first = text[at];
    if (first == '"')
        return stringEnd(text, at);
    if (first == '{' || first == '[') {
        qsizetype depth = 0;
        while (at < text.size()) {
            const char c = text[at];
            if (c == '"') {
                const std::optional<qsizetype> end = stringEnd(text, at);
                if (!end)
                    return std::nullopt;
                at = *end;
                continue;
            }
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return at + 1;
            ++at;
        }
        return std::nullopt;
    }
    const qsizetype start = at;
    while (at < text.size() && !isJsonSpace(text[at]) && text[at] != ',' && text[at] != '}' && text[at] != ']')
        ++at;
    return at > start ? std::optional(at) : std::nullopt;
}

// The parts of the one object or array `text` holds, between `open` and `close`. With `keys`, each part is a key, a
// colon and a value: the value's text is the part, and `keys` gets the key's.
std::optional<QList<QByteArrayView>> parts(QByteArrayView text, char open, char close, QList<QByteArrayView> *keys)
{
    qsizetype at = skipSpace(text, 0);
    if (at >= text.size() || text[at] != open)
        return std::nullopt;
    at = skipSpace(text, at + 1);
    QList<QByteArrayView> found;
    if (at < text.size() && text[at] == close) {
        at = skipSpace(text, at + 1);
        return at == text.size() ? std::optional(found) : std::nullopt;
    }
    for (;;) {
        if (keys) {
            if (at >= text.size() || text[at] != '"')
                return std::nullopt;
            const std::optional<qsizetype> keyEnd = stringEnd(text, at);
            if (!keyEnd)
                return std::nullopt;
            keys->append(text.sliced(at, *keyEnd - at));
            at = skipSpace(text, *keyEnd);
            if (at >= text.size() || text[at] != ':')
                return std::nullopt;
            at = skipSpace(text, at + 1);
        }
        const std::optional<qsizetype> end = valueEnd(text, at);
        if (!end)
            return std::nullopt;
        found.append(text.sliced(at, *end - at));
        at = skipSpace(text, *end);
        if (at >= text.size())
            return std::nullopt;
        if (text[at] == close)
            break;
        if (text[at] != ',')
            return std::nullopt;
        at = skipSpace(text, at + 1);
    }
    at = skipSpace(text, at + 1);
    return at == text.size() ? std::optional(found) : std::nullopt;
}

} // namespace json_parts_detail

std::optional<QJsonValue> jsonValueOfText(QByteArrayView text)
{
    // In an array of its own: a document is an object or an array, and a part may be a string or a number.
    QByteArray wrapped;
    wrapped.reserve(text.size() + 2);
    wrapped.append('[').append(text).append(']');
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

std::optional<QList<std::pair<QString, QByteArrayView>>> jsonObjectParts(QByteArrayView text)
{
    QList<QByteArrayView> keys;
    const std::optional<QList<QByteArrayView>> values = json_parts_detail::parts(text, '{', '}', &keys);
    if (!values)
        return std::nullopt;
    QList<std::pair<QString, QByteArrayView>> members;
    members.reserve(values->size());
    for (qsizetype at = 0; at < values->size(); ++at) {
        const std::optional<QJsonValue> key = jsonValueOfText(keys[at]);
        if (!key || !key->isString())
            return std::nullopt;
        members.append({key->toString(), values->at(at)});
    }
    return members;
}

std::optional<QList<QByteArrayView>> jsonArrayParts(QByteArrayView text)
{
    return json_parts_detail::parts(text, '[', ']', nullptr);
}

} // namespace pelko
