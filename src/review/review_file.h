#pragma once
// The review file of an account, "Review/review-<account>.json" in the app data folder: one JSON object
// {"sets", "progress"}, read whole or not at all, and written atomically for the owner's eyes only.
#include "review/review_progress.h"
#include "review/review_set.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>
#include <optional>

namespace pelko {

struct ReviewFileData {
    // Far beyond any account's study material; a larger file is treated as damaged instead of being parsed.
    static constexpr qint64 kMaxBytes = qint64(256) << 20;

    QList<ReviewSet> sets;
    QHash<QUuid, ReviewProgress> progress;

    // Nothing when the bytes are no JSON object, "sets" or "progress" is missing or of another kind, or one set
    // or progress record does not read. Progress keys that are not UUID texts are dropped.
    static std::optional<ReviewFileData> decode(const QByteArray &bytes);
    // `fileProgress` is the progress in its file form (upper-case keys, no practice answers). Nothing when a value
    // cannot be written as JSON.
    static std::optional<QByteArray> encode(const QList<ReviewSet> &sets,
                                            const QMap<QString, ReviewProgress> &fileProgress);
};

// "Review" inside the app data folder; not made here.
QString reviewFolderPath();
// The account id as it appears in the names of its files: every "/" turned into "_", nothing else changed.
QString reviewFileUserPart(const QString &accountID);
// Replaces `path` with `bytes` at once, readable and writable by the owner only; a failure leaves the previous
// file whole and gives false.
bool writeReviewFileAtomically(const QString &path, const QByteArray &bytes);

} // namespace pelko
