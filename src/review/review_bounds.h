#pragma once
// What one review set may hold when it comes from the server, as a job's reply or through the sync. A real set holds
// tens of cards and questions in some tens of kilobytes; these stand far above that, so that only a faulty or
// hostile server meets them. A set past them is refused whole rather than read, stored and laid out.
#include <QJsonObject>
#include <QJsonValue>
#include <QtGlobal>

namespace pelko::review_bounds {

// The bytes of one reply.
inline constexpr qint64 kByteLimit = 4 * 1024 * 1024;
// Cards, questions, practice items and cram sections, each.
inline constexpr qsizetype kItemLimit = 1000;
// The choices, points and check lines inside one item, and any list deeper in it.
inline constexpr qsizetype kNestedItemLimit = 100;

// Whether a list of items is past the item limit, or one of its items holds a list past the nested limit. Costs no
// more than a count for a list of any length.
bool listTooLarge(const QJsonValue &value);
// Whether any of a set's lists ("cards", "questions", "practice", "cram") in `object` is too large.
bool setTooLarge(const QJsonObject &object);

} // namespace pelko::review_bounds
