/*
 * Opens and hands out the library stores of the process: one per account folder, plus a guest one
 * in memory. container() turns an identifier into a folder, looks for a store already open, by
 * identifier and then by file, and otherwise opens one and, where due, copies the earlier library
 * into it. Settings remember across launches which accounts are kept and how far that copying has
 * come. `m_stores` owns the stores, so references handed out hold until the container itself is
 * destroyed.
 */
#include "library/library_container.h"

#include "core/app_paths.h"
#include "core/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>
#include <QStringList>
#include <algorithm>

Q_LOGGING_CATEGORY(lcLibraryContainer, "pelko.library")

namespace pelko {

namespace library_container_detail {

// Kept outside the instance, so both outlast destroyShared() and only resetForTesting() clears
// them; makeContainer() sets them together.
bool failedFlag = false;
std::optional<LibraryStoreError> failure;
LibraryContainer *sharedInstance = nullptr;

const QString kStoreFileName = QStringLiteral("Pelko.store");
const QString kSyncStateFileName = QStringLiteral("sync-state.json");
const QString kLegacyStoreFileName = QStringLiteral("default.store");

// The pointer is emptied before the delete, so a second run, such as the post routine after
// resetForTesting(), finds nothing to delete.
void destroyShared()
{
    delete std::exchange(sharedInstance, nullptr);
}

} // namespace

LibraryContainer &LibraryContainer::shared()
{
    if (!library_container_detail::sharedInstance) {
        library_container_detail::sharedInstance = new LibraryContainer;
        // Stores close (saving what is pending) while the application object still exists.
        qAddPostRoutine(library_container_detail::destroyShared);
    }
    return *library_container_detail::sharedInstance;
}

// References taken earlier from the instance or its stores dangle afterwards. Settings are not
// reset, so the kept accounts and the marks for the earlier library survive.
void LibraryContainer::resetForTesting()
{
    library_container_detail::destroyShared();
    library_container_detail::failedFlag = false;
    library_container_detail::failure.reset();
}

bool LibraryContainer::storeFailed()
{
    return library_container_detail::failedFlag;
}

std::optional<LibraryStoreError> LibraryContainer::openFailure()
{
    return library_container_detail::failure;
}

// Works on whole code points, so a letter stored as a surrogate pair is not split and lost. Dots
// and separators are dropped, so the result cannot lead out of the Accounts folder. It is not
// unique: "a.b@c" and "ab@c" both give "abc".
QString LibraryContainer::folderName(const QString &accountID)
{
    QString folderID;
    for (const char32_t c : accountID.toUcs4()) {
        if (QChar::isLetterOrNumber(c) || c == U'_' || c == U'-')
            folderID += QString::fromUcs4(&c, 1);
    }
    return folderID;
}

std::optional<QString> LibraryContainer::accountFolder(const QString &accountID)
{
    const QString folderID = folderName(accountID);
    if (folderID.isEmpty())
        return std::nullopt;
    const QString folder = appSupportFolder() + u"/Accounts/" + folderID;
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder)) { // a failure shows when the store cannot be opened
        // Ids that differ only in dropped characters share this folder; the marker names the one that made it,
        // so removing one account's content never takes another's library. Written once, never rewritten.
        QFile marker(folder + u'/' + QLatin1StringView(kOwnerFileName));
        // NewOnly makes the open fail when the file exists, which is what keeps a marker from
        // being overwritten.
        if (marker.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            marker.write(accountID.toUtf8());
    }
    return folder;
}

LibraryStore &LibraryContainer::guest()
{
    if (!m_guest)
        m_guest = makeContainer(QString());
    return *m_guest;
}

// Walks from the newest entry back: with [A, B, C] kept and C's store file gone, the answer is B.
// The path is built here because accountFolder() would create the folder.
std::optional<QString> LibraryContainer::keptAccount()
{
    const QStringList kept = Settings::standard().stringListValue(kKeptAccountsKey).value_or(QStringList());
    for (auto it = kept.crbegin(); it != kept.crend(); ++it) {
        const QString folderID = folderName(*it);
        // A kept account whose content was removed since is passed over; nothing is made for it again.
        if (!folderID.isEmpty()
            && QFileInfo::exists(appSupportFolder() + u"/Accounts/" + folderID + u'/'
                                 + library_container_detail::kStoreFileName))
            return *it;
    }
    return std::nullopt;
}

// The store file decides, not the folder, since accountFolder() can leave a folder without one. A
// missing Accounts folder lists nothing and gives false.
bool LibraryContainer::holdsAccountLibraries()
{
    const QDir accounts(appSupportFolder() + QStringLiteral("/Accounts"));
    const QStringList folders = accounts.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return std::ranges::any_of(folders, [&accounts](const QString &folder) {
        return QFileInfo::exists(accounts.filePath(folder + u'/' + library_container_detail::kStoreFileName));
    });
}

LibraryStore &LibraryContainer::signedOut()
{
    if (const std::optional<QString> kept = keptAccount())
        return container(*kept);
    return guest();
}

// Removing before appending keeps the account in the list once and moves it to the end: keeping A
// in [A, B] gives [B, A]. An identifier without a usable character is ignored, since it would only
// lead to the guest library.
void LibraryContainer::keep(const QString &accountID)
{
    if (folderName(accountID).isEmpty())
        return;
    QStringList kept = Settings::standard().stringListValue(kKeptAccountsKey).value_or(QStringList());
    kept.removeAll(accountID);
    kept.append(accountID);
    Settings::standard().setStringList(kKeptAccountsKey, kept);
}

bool LibraryContainer::isKept(const QString &accountID)
{
    return Settings::standard().stringListValue(kKeptAccountsKey).value_or(QStringList()).contains(accountID);
}

// Nothing is written unless the account is listed. When the last entry goes, the key goes with it,
// and readers fall back to an empty list.
void LibraryContainer::release(const QString &accountID)
{
    Settings &settings = Settings::standard();
    const std::optional<QStringList> stored = settings.stringListValue(kKeptAccountsKey);
    if (!stored || !stored->contains(accountID))
        return;
    QStringList kept = *stored;
    kept.removeAll(accountID);
    if (kept.isEmpty())
        settings.remove(kKeptAccountsKey);
    else
        settings.setStringList(kKeptAccountsKey, kept);
}

LibraryStore &LibraryContainer::container(const std::optional<QString> &accountID)
{
    if (!accountID)
        return guest();
    const std::optional<QString> folder = accountFolder(*accountID);
    if (!folder)
        return guest();
    if (LibraryStore *cached = m_cache.value(*accountID))
        return *cached;

    const QString storePath = *folder + u'/' + library_container_detail::kStoreFileName;
    // Identifiers that differ only in dropped characters name the same folder; two stores on one file would
    // overwrite each other's saves.
    if (LibraryStore *open = m_openByFile.value(storePath)) {
        m_cache.insert(*accountID, open);
        return *open;
    }
    // Asked before makeContainer(), which may create the file; afterwards a new library could not
    // be told from an old one.
    const bool existed = QFileInfo::exists(storePath);
    if (!existed) // a library made afresh never meets the sync bookkeeping of an earlier one
        QFile::remove(*folder + u'/' + library_container_detail::kSyncStateFileName);

    LibraryStore *store = makeContainer(storePath);
    // Lets an account whose earlier hand-over did not finish try again, although its store file
    // may exist by now.
    const bool pendingHere = Settings::standard().stringValue(kLegacyPendingForKey) == *accountID;
    if (!existed || pendingHere) {
        if (store->isInMemory()) {
            // Claiming the old library for a library that vanishes at quit would lose it for good: try again when
            // this account's store opens.
            if (!Settings::standard().contains(kLegacyClaimedByKey))
                Settings::standard().setString(kLegacyPendingForKey, *accountID);
        } else {
            handOverLegacyLibrary(*store, *accountID);
        }
    }
    // An in-memory replacement is entered under the file's path too, so the file is not tried
    // again until retire() drops the entry or the container is made anew.
    m_openByFile.insert(storePath, store);
    m_cache.insert(*accountID, store);
    return *store;
}

// The store leaves both maps but stays owned by `m_stores`, so references handed out earlier still
// point to a live object. The guest store is never put in `m_cache`, so an identifier that leads
// to it changes nothing here.
void LibraryContainer::retire(const QString &accountID)
{
    LibraryStore *store = m_cache.take(accountID);
    if (!store)
        return;
    // Every identifier and file that led to this store lets go of it.
    for (auto it = m_cache.begin(); it != m_cache.end();)
        it = it.value() == store ? m_cache.erase(it) : std::next(it);
    for (auto it = m_openByFile.begin(); it != m_openByFile.end();)
        it = it.value() == store ? m_openByFile.erase(it) : std::next(it);
    store->retire();
    m_retired.push_back(store);
}

LibraryStore *LibraryContainer::makeContainer(const QString &filePath)
{
    auto opened = filePath.isEmpty() ? LibraryStore::openInMemory() : LibraryStore::open(filePath);
    if (!opened) {
        qCCritical(lcLibraryContainer).noquote() << "the library could not be opened; working in memory:"
                                                 << opened.error().detail;
        library_container_detail::failedFlag = true;
        library_container_detail::failure = opened.error();
        opened = LibraryStore::openInMemory();
        if (!opened)
            qFatal("no library can be opened, not even in memory: %s", qPrintable(opened.error().detail));
    }
    // The returned pointer stays valid as the vector grows, because growing moves the unique_ptr
    // and not the store.
    m_stores.push_back(std::move(*opened));
    return m_stores.back().get();
}

// Two settings steer this. The claimed mark ends the matter for the whole installation; the
// pending mark names the account to try again for. A failure sets the pending mark and leaves the
// claimed one unset, so the earlier library is not given up before its records are saved in
// `target`.
void LibraryContainer::handOverLegacyLibrary(LibraryStore &target, const QString &accountID)
{
    Settings &settings = Settings::standard();
    if (settings.contains(kLegacyClaimedByKey))
        return;
    const QString legacyPath = appSupportFolder() + u'/' + library_container_detail::kLegacyStoreFileName;
    // With no earlier library the claim is made at once, which spares later openings the look; a
    // file that turned up afterwards would be ignored.
    if (!QFileInfo::exists(legacyPath)) {
        settings.setString(kLegacyClaimedByKey, accountID);
        return;
    }
    if (!m_legacyCopier.project || !m_legacyCopier.category) {
        qCWarning(lcLibraryContainer) << "the earlier library waits: nothing to copy its records with";
        settings.setString(kLegacyPendingForKey, accountID);
        return;
    }
    // Opened read-only: the old library is read once and never written.
    auto legacy = LibraryStore::open(legacyPath, LibraryStore::Access::readOnly);
    if (!legacy) {
        qCWarning(lcLibraryContainer).noquote() << "the earlier library could not be opened:" << legacy.error().detail;
        settings.setString(kLegacyPendingForKey, accountID);
        return;
    }
    const auto legacyProjects = (*legacy)->fetchProjects();
    const auto legacyCategories = (*legacy)->fetchCategories();
    // Both lists are needed: going on with one would end in a claim while the other's records were
    // never copied.
    if (!legacyProjects || !legacyCategories) {
        settings.setString(kLegacyPendingForKey, accountID);
        return;
    }

    // Records whose id is found in the target are passed over, so a repeated hand-over neither
    // doubles them nor overwrites what the account has changed since. The copies below keep their
    // old ids for this reason.
    QSet<QUuid> projectIDs;
    for (const MeetingProject *project : target.fetchProjects().value_or(QList<MeetingProject *>()))
        projectIDs.insert(project->id());
    QSet<QUuid> categoryIDs;
    for (const CourseCategory *category : target.fetchCategories().value_or(QList<CourseCategory *>()))
        categoryIDs.insert(category->id());

    for (const CourseCategory *old : *legacyCategories) {
        if (categoryIDs.contains(old->id()))
            continue;
        auto copy = std::make_unique<CourseCategory>(old->name(), old->sortIndex());
        copy->setId(old->id());
        m_legacyCopier.category(*old, *copy);
        target.insert(std::move(copy));
    }
    for (const MeetingProject *old : *legacyProjects) {
        if (projectIDs.contains(old->id()))
            continue;
        // A raw kind that fromRaw() does not know becomes text, so the record is copied rather
        // than dropped.
        const SourceKind kind = SourceKind::fromRaw(old->sourceKindRaw()).value_or(SourceKind::text);
        auto copy = std::make_unique<MeetingProject>(old->title(), kind);
        copy->setId(old->id());
        m_legacyCopier.project(*old, *copy);
        target.insert(std::move(copy));
    }

    // The claim is written only after the save, and before the pending mark is removed: a stop in
    // between leaves both, and the claim wins because it is tested first.
    if (auto saved = target.save()) {
        settings.setString(kLegacyClaimedByKey, accountID);
        settings.remove(kLegacyPendingForKey);
    } else {
        qCWarning(lcLibraryContainer).noquote() << "the earlier library could not be copied:" << saved.error().detail;
        settings.setString(kLegacyPendingForKey, accountID);
        // Without this the copies would stay in the open store, unsaved, although the hand-over
        // counts as not done.
        target.rollback();
    }
}

} // namespace pelko
