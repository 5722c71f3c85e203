/*
 * Reads a required `status` and an optional `message` from JSON; the result, decoded or failed,
 * comes from the reader's finish.
 */
#include "account/profile_review.h"

using namespace Qt::StringLiterals;

namespace pelko {

AccountDecoding<ProfileReview> ProfileReview::fromJson(const QJsonObject &object, AccountDateRule rule)
{
    AccountJsonReader reader(object, rule);
    ProfileReview review;
    review.status = reader.requiredText(u"status"_s);
    review.message = reader.optionalText(u"message"_s);
    return reader.finish(review);
}

} // namespace pelko
