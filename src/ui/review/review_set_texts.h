#pragma once
// The texts of a set's card: its size, its last quiz result and how many cards are due today.
#include "core/date.h"
#include <QString>
#include <optional>

namespace pelko {

struct ReviewSet;
class ReviewStore;

QString reviewSetCountsText(const ReviewSet &set);
// Only for a finished quiz (a time of finishing and at least one question scored).
std::optional<QString> reviewSetLastScoreText(const ReviewStore &store, const ReviewSet &set);
std::optional<QString> reviewSetDueText(const ReviewStore &store, const ReviewSet &set, Date now);

} // namespace pelko
