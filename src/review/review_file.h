#pragma once
// The review file of an account, "Review/review-<account>.json" in the app data folder: one JSON object
// {"sets", "progress"}, read whole or not at all, and written atomically for the owner's eyes only.
#include "review/review_progress.h"
#include "review/review_set.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QThreadPool>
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
};

// The file's bytes put together from the encoded form of each set and each progress record, kept between saves:
// every rating saves the whole file, so a save encodes again only what changed since the one before. The owner
// forgets an entry whenever it changes it.
class ReviewFileEncoder
{
public:
    void forgetSet(const QUuid &id) { m_sets.remove(id); }
    void forgetProgress(const QUuid &id) { m_progress.remove(id); }
    void clear();
    // The file: {"sets": the sets in order, "progress": each record in its file form (keyed by the upper-case set
    // id, without practice answers)}. Nothing when a value cannot be written as JSON.
    // The bytes come as pieces in file order.
    std::optional<QByteArrayList> encode(const QList<ReviewSet> &sets, const QHash<QUuid, ReviewProgress> &progress);

private:
    QHash<QUuid, QByteArray> m_sets;
    QHash<QUuid, QByteArray> m_progress;
};

// The review files' writes, one at a time on a thread of their own: a whole file of a busy student is megabytes,
// and writing it safely (to a new file, flushed to disk, renamed over the old one) takes longer than a frame, which
// a rating on the main thread must not wait for. A write queued behind another for the same file replaces it, so
// only the newest content is written. Anything that reads the files, or removes them, waits for the writes first.
class ReviewFileWriter
{
public:
    static ReviewFileWriter &shared();
    ReviewFileWriter();
    ~ReviewFileWriter();

    void write(const QString &path, QByteArrayList bytes);
    // Returns when every write queued so far has ended.
    void waitForWrites();

private:
    QMutex m_lock;
    QHash<QString, QByteArrayList> m_pending;
    QThreadPool m_thread;
};

// "Review" inside the app data folder; not made here.
QString reviewFolderPath();
// The account id as it appears in the names of its files: every "/" turned into "_", nothing else changed.
QString reviewFileUserPart(const QString &accountID);
// Replaces `path` at once with the pieces one after another, readable and writable by the owner only; a failure
// leaves the previous file whole and gives false.
bool writeReviewFileAtomically(const QString &path, const QByteArrayList &pieces);

} // namespace pelko
