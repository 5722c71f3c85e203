#include "review/review_store.h"

#include "core/assign_changed.h"
#include "core/clock.h"
#include "core/file_type.h"
#include "core/grapheme_text.h"
#include "core/stored_json.h"
#include "review/practice_vault.h"
#include "review/review_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QFutureWatcher>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <utility>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pelko {

namespace review_store_detail {

QPointer<ReviewStore> &currentStore()
{
    static QPointer<ReviewStore> store;
    return store;
}

enum class ReadOutcome { missing, locked, read };

// The whole file, or why there is none: a path that exists but does not open or read (permissions, an input
// error, a folder in its place) is locked, not missing, so that nothing ever writes over it. A file too large to
// be the store's reads as bytes that do not decode.
ReadOutcome readWhole(const QString &path, QByteArray &bytes)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return ReadOutcome::missing;
    QFile file(path);
    if (info.isDir() || !openRegularFile(file))
        return QFileInfo::exists(path) || info.isSymLink() ? ReadOutcome::locked : ReadOutcome::missing;
    if (file.size() > ReviewFileData::kMaxBytes) {
        bytes.clear();
        return ReadOutcome::read;
    }
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError ? ReadOutcome::read : ReadOutcome::locked;
}

// The thread that reads and decodes the files of loadInBackground(). Never destroyed: a quit does not wait for a
// read whose answer nobody takes any more.
QThreadPool &fileReaders()
{
    static QThreadPool *const pool = [] {
        auto *threads = new QThreadPool;
        threads->setMaxThreadCount(1);
        return threads;
    }();
    return *pool;
}

} // namespace review_store_detail

struct ReviewStore::FileRead {
    review_store_detail::ReadOutcome outcome = review_store_detail::ReadOutcome::missing;
    std::optional<ReviewFileData> data;
};

struct ReviewStore::PendingLoad {
    QString accountID;
    QString path;
    // Its answer is what takes the read in; a read dropped or taken in before, or the store's end, silences it.
    // Deleted later, since a read taken in on its answer is dropped from inside the watcher's own signal.
    QFutureWatcher<FileRead> *watcher = new QFutureWatcher<FileRead>;
    ~PendingLoad()
    {
        watcher->disconnect();
        watcher->deleteLater();
    }
};

ReviewStore::ReviewStore(QObject *parent) : QObject(parent), m_rounds([this] { return m_userID; })
{
    review_store_detail::currentStore() = this;
}

ReviewStore::~ReviewStore()
{
    ReviewFileWriter::shared().waitForWrites();
}

ReviewStore *ReviewStore::current()
{
    return review_store_detail::currentStore().data();
}

QString ReviewStore::setItemID(const QUuid &id)
{
    return u"reviewset/"_s + uuidText(id);
}

QString ReviewStore::progressItemID(const QUuid &id)
{
    return u"reviewprogress/"_s + uuidText(id);
}

void ReviewStore::setUserID(const std::optional<QString> &userID)
{
    assignChanged(this, m_userID, userID, &ReviewStore::userIDChanged);
}

void ReviewStore::setLoadFailed(bool failed)
{
    assignChanged(this, m_loadFailed, failed, &ReviewStore::loadFailedChanged);
}

void ReviewStore::setSets(const QList<ReviewSet> &sets)
{
    assignChanged(this, m_sets, sets, &ReviewStore::setsChanged);
}

void ReviewStore::storeProgress(const QUuid &id, const std::optional<ReviewProgress> &progress)
{
    m_encoder.forgetProgress(id);
    const auto found = m_progress.find(id);
    if (!progress) {
        if (found == m_progress.end())
            return;
        m_progress.erase(found);
    } else if (found == m_progress.end()) {
        m_progress.insert(id, *progress);
    } else if (*found == *progress) {
        return;
    } else {
        *found = *progress;
    }
    Q_EMIT progressChanged();
}

bool ReviewStore::beginLoad(const std::optional<QString> &accountID)
{
    if (!accountID && !m_userID)
        return false;
    if (accountID && accountID == m_userID && (!m_sets.isEmpty() || !m_progress.isEmpty()))
        return false;
    return resetFor(accountID);
}

bool ReviewStore::resetFor(const std::optional<QString> &accountID)
{
    // What was saved reaches the disk before any file is read, copied or left to others to remove. Not before the
    // callers' early returns: the account's user record changes on every profile edit, and nothing is read then.
    ReviewFileWriter::shared().waitForWrites();

    setUserID(accountID);
    m_encoder.clear();
    setSets({});
    if (!m_progress.isEmpty()) {
        m_progress.clear();
        Q_EMIT progressChanged();
    }
    setLoadFailed(false);
    m_fileLocked = false;
    m_beforeRating.clear();
    if (!m_remoteTick.isEmpty()) {
        m_remoteTick.clear();
        Q_EMIT remoteTickChanged();
    }
    m_practiceDirty = false;
    m_practiceUnavailable = false;
    return accountID.has_value();
}

ReviewStore::FileRead ReviewStore::readFile(const QString &path)
{
    FileRead read;
    QByteArray bytes;
    read.outcome = review_store_detail::readWhole(path, bytes);
    if (read.outcome == review_store_detail::ReadOutcome::read)
        read.data = ReviewFileData::decode(bytes);
    return read;
}

void ReviewStore::takeIn(const QString &accountID, const QString &path, FileRead read)
{
    switch (read.outcome) {
    case review_store_detail::ReadOutcome::locked:
        m_fileLocked = true;
        return;
    case review_store_detail::ReadOutcome::missing:
        loadPractice(accountID);
        return;
    case review_store_detail::ReadOutcome::read:
        break;
    }
    if (!read.data) {
        setLoadFailed(true);
        setAside(path);
        loadPractice(accountID);
        return;
    }
    setSets(read.data->sets);
    if (!read.data->progress.isEmpty()) {
        m_progress = std::move(read.data->progress);
        Q_EMIT progressChanged();
    }
    loadPractice(accountID);
    applyPendingCascade();
}

void ReviewStore::load(const std::optional<QString> &accountID)
{
    // A read under way for this account is taken in; one for another account is dropped.
    if (m_pendingLoad && accountID == m_pendingLoad->accountID)
        settleLoad();
    m_pendingLoad.reset();
    if (!beginLoad(accountID))
        return;
    const QString path = *fileURL();
    takeIn(*accountID, path, readFile(path));
}

void ReviewStore::loadInBackground(const std::optional<QString> &accountID)
{
    if (m_pendingLoad && accountID == m_pendingLoad->accountID)
        return;
    m_pendingLoad.reset();
    if (!beginLoad(accountID))
        return;
    auto pending = std::make_shared<PendingLoad>();
    pending->accountID = *accountID;
    pending->path = *fileURL();
    connect(pending->watcher, &QFutureWatcherBase::finished, this, [this] { settleLoad(); });
    pending->watcher->setFuture(QtConcurrent::run(&review_store_detail::fileReaders(),
                                                 [path = pending->path] { return readFile(path); }));
    m_pendingLoad = std::move(pending);
}

void ReviewStore::settleLoad() const
{
    if (!m_pendingLoad)
        return;
    auto *self = const_cast<ReviewStore *>(this);
    // Out of the store first: what taking it in sets off may ask the store again.
    const std::shared_ptr<PendingLoad> pending = std::exchange(self->m_pendingLoad, nullptr);
    self->takeIn(pending->accountID, pending->path, pending->watcher->future().result());
}

void ReviewStore::setAside(const QString &path) const
{
    const QString base = path.chopped(qsizetype(u".json"_s.size()));
    QString target = base + u".unreadable.json"_s;
    // Every copy is kept: the one made at an earlier failure may hold sets that never reached the server.
    for (qint64 ms = qint64(Clock::shared().now().timeIntervalSince1970() * 1000.0); QFileInfo::exists(target); ++ms)
        target = base + u".unreadable-"_s + QString::number(ms) + u".json"_s;
    // A hard link is a copy here: saving only ever renames a new file over the old one, so the linked content
    // stays as it was, and a large file costs no second write. Where links are refused, a plain copy.
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0)
        (void)QFile::copy(path, target);
}

std::optional<QString> ReviewStore::fileURL() const
{
    if (!m_userID)
        return std::nullopt;
    const QString folder = reviewFolderPath();
    (void)QDir().mkpath(folder); // a failure shows in the write that follows, which is ignored too
    return folder + u"/review-"_s + reviewFileUserPart(*m_userID) + u".json"_s;
}

QMap<QString, ReviewProgress> ReviewStore::fileProgress() const
{
    settleLoad();
    QMap<QString, ReviewProgress> written;
    for (auto it = m_progress.begin(); it != m_progress.end(); ++it) {
        ReviewProgress record = it.value();
        record.practice.reset();
        written.insert(uuidText(it.key()), std::move(record));
    }
    return written;
}

void ReviewStore::save()
{
    settleLoad();
    if (m_fileLocked)
        return;
    const std::optional<QString> path = fileURL();
    if (!path)
        return;
    if (m_practiceDirty)
        flushPractice();
    // A failed encoding or write keeps memory as it is; the next save writes everything again.
    if (std::optional<QByteArrayList> bytes = m_encoder.encode(m_sets, m_progress))
        ReviewFileWriter::shared().write(*path, std::move(*bytes));
}

void ReviewStore::noteChanges(const QStringList &itemIDs, bool urgent)
{
    if (m_notice)
        m_notice(itemIDs, Clock::shared().now(), true, urgent);
}

std::optional<ReviewSet> ReviewStore::findSet(const QUuid &id) const
{
    settleLoad();
    for (const ReviewSet &set : m_sets) {
        if (set.id == id)
            return set;
    }
    return std::nullopt;
}

void ReviewStore::placeSet(const ReviewSet &set)
{
    m_encoder.forgetSet(set.id);
    // Only the placed set is compared: a store holds hundreds of sets, and every rating comes through here.
    const auto found =
        std::find_if(m_sets.cbegin(), m_sets.cend(), [&set](const ReviewSet &held) { return held.id == set.id; });
    if (found == m_sets.cend())
        m_sets.prepend(set);
    else if (*found == set)
        return;
    else
        m_sets[found - m_sets.cbegin()] = set;
    Q_EMIT setsChanged();
}

void ReviewStore::upsertSet(const ReviewSet &set)
{
    settleLoad();
    placeSet(set);
    save();
    noteChanges({setItemID(set.id)}, false);
}

void ReviewStore::applyTranslations(const QUuid &setID, const QString &code, const ReviewTranslationBatch &batch)
{
    settleLoad();
    // The set as it is now, not as it was when the run was planned: items removed meanwhile lose their entries.
    const std::optional<ReviewSet> set = findSet(setID);
    if (set)
        upsertSet(set->applyingTranslations(code, batch));
}

void ReviewStore::renameSet(const QUuid &id, const QString &title)
{
    settleLoad();
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return;
    std::optional<ReviewSet> set = findSet(id);
    if (!set || reviewTextsEqual(set->title, trimmed))
        return;
    set->title = graphemePrefix(trimmed, kTitleLimit);
    set->edited = true;
    upsertSet(*set);
}

void ReviewStore::removeSets(const QUuid &id)
{
    m_encoder.forgetSet(id);
    if (m_sets.removeIf([&id](const ReviewSet &set) { return set.id == id; }) > 0)
        Q_EMIT setsChanged();
}

void ReviewStore::deleteSet(const QUuid &id)
{
    settleLoad();
    removeSets(id);
    storeProgress(id, std::nullopt);
    // The sealed practice file is written again without the set's answers.
    m_practiceDirty = true;
    PracticeVault::removeLegacy(uuidText(id));
    save();
    noteChanges({setItemID(id), progressItemID(id)}, false);
}

std::optional<ReviewSet> ReviewStore::lectureSet(const QUuid &recordingID) const
{
    settleLoad();
    const QString wanted = uuidText(recordingID);
    for (const ReviewSet &set : m_sets) {
        if (set.kind == u"lecture"_s && !set.recordingIDs.isEmpty() && set.recordingIDs.first().toUpper() == wanted)
            return set;
    }
    return std::nullopt;
}

ReviewProgress ReviewStore::progressForSet(const QUuid &id) const
{
    settleLoad();
    return m_progress.value(id);
}

void ReviewStore::applyRemoteSet(const std::optional<ReviewSet> &set, const QUuid &id)
{
    settleLoad();
    if (set)
        placeSet(*set);
    else
        removeSets(id);
    save();
    if (set)
        migrateLegacyPractice({id});
}

void ReviewStore::retryLockedLoad()
{
    settleLoad();
    if (!m_fileLocked || !m_userID)
        return;
    const QString accountID = *m_userID;
    setUserID(std::nullopt);
    load(accountID);
}

void ReviewStore::clearLoadFailure()
{
    settleLoad();
    setLoadFailed(false);
    applyPendingCascade();
}

} // namespace pelko
