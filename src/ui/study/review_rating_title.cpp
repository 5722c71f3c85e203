/*
 * Picks a Chinese and English label pair for a rating and passes it to bilingualText.
 */
#include "ui/study/review_rating_title.h"

#include "core/bilingual_text.h"

using namespace Qt::StringLiterals;

namespace pelko {

QString reviewRatingTitle(ReviewRating rating)
{
    switch (rating.value()) {
    case ReviewRating::again:
        return bilingualText(u"忘了"_s, u"Forgot"_s);
    case ReviewRating::hard:
        return bilingualText(u"模糊"_s, u"Hazy"_s);
    case ReviewRating::good:
        return bilingualText(u"记得"_s, u"Got It"_s);
    case ReviewRating::easy:
        return bilingualText(u"太简单"_s, u"Easy"_s);
    }
    // A value outside the four cases gives a null string.
    return {};
}

} // namespace pelko
