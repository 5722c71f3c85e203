#include "review/review_item_id.h"

#include "core/sha256_hex.h"

namespace pelko {

QString stableReviewItemID(const QString &prefix, const QString &text)
{
    return prefix + QLatin1Char('x') + sha256Hex(text).left(12);
}

} // namespace pelko
