#pragma once
// A large JSON text read a part at a time: the members of its object and the elements of an array are found by
// their bounds, each read on its own, so that a reply of tens of megabytes is never built into one document (the
// whole page of a first sync took five times its text that way). A text is read as JSON reads it: a part that
// does not read, or anything around the parts that is not JSON, makes the whole text unreadable.
#include <QByteArrayView>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace pelko {

// The members of the one object `text` holds, in their order: each key read and the text of its value (not read
// yet). Nothing when the text is not one object.
std::optional<QList<std::pair<QString, QByteArrayView>>> jsonObjectParts(QByteArrayView text);
// The texts of the elements of the one array `text` holds (not read yet); nothing when it is not one array.
std::optional<QList<QByteArrayView>> jsonArrayParts(QByteArrayView text);
// The one JSON value `text` holds; nothing when it holds anything else.
std::optional<QJsonValue> jsonValueOfText(QByteArrayView text);

} // namespace pelko
