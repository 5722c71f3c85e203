#pragma once
// How the user rated a flashcard. The raw texts are the stored ones: the card state's "last" and the JSON of a
// card round; the case order is the rating's integer code.
#include "model/raw_enum.h"

#include <QtGlobal>
#include <array>
#include <string_view>

namespace pelko {

enum class ReviewRatingCase : quint8 { again, hard, good, easy };

class ReviewRating : public RawEnum<ReviewRating, ReviewRatingCase, 4>
{
public:
    using enum ReviewRatingCase;
    using RawEnum::RawEnum;

    static constexpr std::array<std::u16string_view, 4> kRawValues{u"again", u"hard", u"good", u"easy"};

    int code() const { return int(value()); }
    // Everything but again counts as a right answer in the day's tally.
    bool isRight() const { return value() != again; }
};

} // namespace pelko
