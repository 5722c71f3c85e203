/*
 * Reads and writes the account's review file. On saving, ReviewFileEncoder joins cached pieces of
 * JSON into a list, ReviewFileWriter keeps the newest list per path and hands it to its single
 * thread, and writeReviewFileAtomically puts it on disk. ReviewFileData::decode is the way back.
 * The encoder has no lock of its own; the writer's map of pending contents is shared between the
 * callers and the thread, under a mutex.
 */
#include "review/review_file.h"

#include "core/app_paths.h"
#include "core/stored_json.h"

#include <QFileDevice>
#include <QByteArrayList>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QMutexLocker>
#include <QSaveFile>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

std::optional<ReviewFileData> ReviewFileData::decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue sets = object.value(u"sets"_s);
    const QJsonValue progress = object.value(u"progress"_s);
    if (!sets.isArray() || !progress.isObject())
        return std::nullopt;

    ReviewFileData data;
    const QJsonArray setArray = sets.toArray();
    data.sets.reserve(setArray.size());
    for (const QJsonValue &value : setArray) {
        std::optional<ReviewSet> set = ReviewSet::fromJson(value);
        if (!set)
            return std::nullopt;
        data.sets.append(std::move(*set));
    }
    const QJsonObject progressObject = progress.toObject();
    for (auto it = progressObject.begin(); it != progressObject.end(); ++it) {
        std::optional<ReviewProgress> record = ReviewProgress::fromJson(it.value());
        if (!record)
            return std::nullopt;
        // The record has already been read by now, so a damaged record fails the whole file even
        // under a key that would be dropped.
        if (const std::optional<QUuid> id = parseUuid(it.key()))
            data.progress.insert(*id, std::move(*record));
    }
    return data;
}

namespace review_file_detail {

std::optional<QByteArray> encoded(const QJsonObject &object)
{
    return writeJson(JsonValue::fromQJson(object));
}

// Works on its own copy, so the caller's record keeps its practice. The answers must stay out
// because this file is plain JSON, while practice answers are kept on disk only in sealed form.
ReviewProgress fileForm(ReviewProgress progress)
{
    progress.practice.reset();
    return progress;
}

} // namespace review_file_detail

void ReviewFileEncoder::clear()
{
    m_sets.clear();
    m_progress.clear();
}

std::optional<QByteArrayList> ReviewFileEncoder::encode(const QList<ReviewSet> &sets,
                                                        const QHash<QUuid, ReviewProgress> &progress)
{
    // A piece that cannot be written (a number JSON cannot carry) fails the whole file, as one encoding would.
    const auto piece = [](QHash<QUuid, QByteArray> &cache, const QUuid &id, const auto &encode) -> const QByteArray * {
        // The lookup goes by id alone and never compares contents: an entry changed without being
        // forgotten would be written in its old form. The returned pointer leads into the hash, so
        // it is used before the next insertion.
        auto found = cache.find(id);
        if (found == cache.end()) {
            const std::optional<QByteArray> bytes = encode();
            if (!bytes)
                return nullptr;
            found = cache.insert(id, *bytes);
        }
        return &*found;
    };
    // The pieces are shared, not copied: the file is never put together in memory.
    static const QByteArray comma = QByteArrayLiteral(",");
    QByteArrayList file{QByteArrayLiteral(R"({"sets":[)")};
    // At most one piece and one comma per entry, plus the opening, middle and closing pieces: two
    // sets and one record reserve 9 places and fill 7.
    file.reserve(2 * (sets.size() + progress.size()) + 3);
    for (const ReviewSet &set : sets) {
        const QByteArray *bytes = piece(m_sets, set.id, [&set] { return review_file_detail::encoded(set.toJson()); });
        if (!bytes)
            return std::nullopt;
        if (file.size() > 1)
            file.append(comma);
        file.append(*bytes);
    }
    file.append(QByteArrayLiteral(R"(],"progress":{)"));
    const qsizetype progressStart = file.size();
    QList<QUuid> ids = progress.keys();
    // The order of a hash is not fixed; sorting the ids gives the same records the same order in
    // each save.
    std::sort(ids.begin(), ids.end());
    for (const QUuid &id : std::as_const(ids)) {
        const ReviewProgress &record = *progress.find(id);
        const QByteArray *bytes = piece(m_progress, id, [&record, &id]() -> std::optional<QByteArray> {
            const std::optional<QByteArray> value =
                review_file_detail::encoded(review_file_detail::fileForm(record).toJson());
            return value ? std::optional('"' + uuidText(id).toLatin1() + R"(":)" + *value) : std::nullopt;
        });
        if (!bytes)
            return std::nullopt;
        if (file.size() > progressStart)
            file.append(comma);
        file.append(*bytes);
    }
    file.append(QByteArrayLiteral("}}"));
    return file;
}

ReviewFileWriter &ReviewFileWriter::shared()
{
    static ReviewFileWriter writer;
    return writer;
}

ReviewFileWriter::ReviewFileWriter()
{
    // With one thread, two writes to the same path cannot overlap or finish in the wrong order.
    // The negative expiry keeps that thread alive between saves.
    m_thread.setMaxThreadCount(1);
    m_thread.setExpiryTimeout(-1);
}

ReviewFileWriter::~ReviewFileWriter()
{
    waitForWrites();
}

void ReviewFileWriter::write(const QString &path, QByteArrayList bytes)
{
    {
        const QMutexLocker locker(&m_lock);
        // Asked before the insertion, which would make the answer always true. If B arrives while
        // A still waits, B takes its place and the one job writes B; if A was already taken, B
        // starts a job of its own, which runs after A's.
        const bool queued = m_pending.contains(path);
        m_pending.insert(path, std::move(bytes));
        if (queued)
            return;
    }
    m_thread.start([this, path] {
        QByteArrayList newest;
        {
            const QMutexLocker locker(&m_lock);
            // Taking the entry out lets a later write start a new job, and the lock is released
            // before the slow disk work, so write() does not wait for it.
            newest = m_pending.take(path);
        }
        (void)writeReviewFileAtomically(path, newest); // a failure leaves the last good file; the next save mends it
    });
}

void ReviewFileWriter::waitForWrites()
{
    m_thread.waitForDone();
}

QString reviewFolderPath()
{
    return appSupportFolder() + u"/Review"_s;
}

QString reviewFileUserPart(const QString &accountID)
{
    QString part = accountID;
    return part.replace(u'/', u'_');
}

bool writeReviewFileAtomically(const QString &path, const QByteArrayList &pieces)
{
    QSaveFile output(path);
    if (!output.open(QIODevice::WriteOnly))
        return false;
    // The permissions are narrowed before the first byte goes in, so the contents are never in a
    // file open to others.
    bool written = output.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (const QByteArray &piece : pieces)
        written = written && output.write(piece) == piece.size();
    if (!written) {
        output.cancelWriting();
        return false;
    }
    return output.commit(); // a failed commit leaves the previous file whole
}

} // namespace pelko
