/*
 * Builds item ids: equal prefix and text always give the same stable id, while a new id joins the
 * position with eight random hex digits.
 */
#include "review/review_item_id.h"

#include "core/sha256_hex.h"

#include <QUuid>

namespace pelko {

QString stableReviewItemID(const QString &prefix, const QString &text)
{
    return prefix + QLatin1Char('x') + sha256Hex(text).left(12);
}

QString newReviewItemID(const QString &prefix, qsizetype position)
{
    const QString random = QUuid::createUuid().toString(QUuid::Id128).left(8).toLower();
    return prefix + QString::number(position) + QLatin1Char('_') + random;
}

} // namespace pelko
