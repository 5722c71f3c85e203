#pragma once
// The names the study views give the four ratings.
#include "review/review_rating.h"

#include <QString>

namespace pelko {

QString reviewRatingTitle(ReviewRating rating);

} // namespace pelko
