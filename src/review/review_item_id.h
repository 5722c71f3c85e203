#pragma once
#include <QString>

namespace pelko {

// The prefix, "x" and the first 6 bytes of the SHA-256 digest of `text` as 12 lower-case hexadecimal digits: the
// id of a card, question or practice item that came without one, the same every time the same text is read.
QString stableReviewItemID(const QString &prefix, const QString &text);
// The prefix, the item's 1-based place in the server's list, "_" and 8 random lower-case hexadecimal digits: the id
// of a card, question or practice item of a newly made set, new each time.
QString newReviewItemID(const QString &prefix, qsizetype position);

} // namespace pelko
