#pragma once
// The libraries of this process: one store per account, in "Accounts/<folder id>/Pelko.store" under the
// application's data folder, and an in-memory guest library for a signed-out user. An account whose library this
// device was told to keep after the account left it (deleted here with its content kept, or signed out by the
// server while it recorded) stays the signed-out user's library, from its own store, so what the user was told
// is kept can still be opened without the sign-in that would cancel a deletion. A store that cannot be
// opened is replaced by an in-memory one and raises storeFailed, so the app keeps running and says so; the file
// itself is left as it was. On an account's first opening the library of the earlier, account-less layout
// ("default.store") is copied into it once per installation. Main thread only.
#include "library/library_store.h"

#include <QHash>
#include <QLatin1StringView>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pelko {

// How a record of the earlier library becomes a record of an account's library: every field a record carries
// across devices and the ones that stay on this one. The sync layer owns that list and hands it in at launch.
struct LegacyRecordCopier {
    std::function<void(const MeetingProject &from, MeetingProject &to)> project;
    std::function<void(const CourseCategory &from, CourseCategory &to)> category;
};

class LibraryContainer
{
public:
    static constexpr QLatin1StringView kLegacyClaimedByKey{"library.legacyClaimedBy"};
    static constexpr QLatin1StringView kLegacyPendingForKey{"library.legacyPendingFor"};
    // The accounts whose library stays open to a signed-out user, oldest first (a string list).
    static constexpr QLatin1StringView kKeptAccountsKey{"library.keptAccounts"};
    // The file in an account folder that holds the full id of the account that first made the folder.
    static constexpr QLatin1StringView kOwnerFileName{"owner"};

    static LibraryContainer &shared();

    // The library of the account, opened on first use and kept open; the guest library for no account or an
    // identifier without a usable character. Identifiers that name the same folder share one store.
    LibraryStore &container(const std::optional<QString> &accountID);
    LibraryStore &guest();
    // What a signed-out user works in: the library of the account kept last whose store is on this device, or the
    // guest library.
    LibraryStore &signedOut();
    // The account whose library signedOut() gives, if any.
    static std::optional<QString> keptAccount();
    // Whether a library of some account is on this device: what an account keeps here while nobody is signed in
    // to it, there again at its next sign-in.
    static bool holdsAccountLibraries();
    // The account's library stays open to a signed-out user from now on (it becomes the newest kept one).
    static void keep(const QString &accountID);
    // Whether the account is among the kept ones, whether or not its store is still on this device.
    static bool isKept(const QString &accountID);
    // The account is back, or its content is gone: its library is again only the signed-in account's.
    static void release(const QString &accountID);
    // Until a copier is handed in, an earlier library that exists stays pending and is copied at a later opening.
    void setLegacyRecordCopier(LegacyRecordCopier copier) { m_legacyCopier = std::move(copier); }

    // Takes the account's store out of service (no autosave, closed); the next container() opens a fresh one.
    void retire(const QString &accountID);

    // "Accounts/<id>" with only letters, numbers, "_" and "-" of the identifier kept, created when missing;
    // nothing when no character is left.
    static std::optional<QString> accountFolder(const QString &accountID);
    // The identifier's letters and numbers (Unicode), "_" and "-", in order: the name of its account folder.
    static QString folderName(const QString &accountID);
    // Raised when a store could not be opened and an in-memory library took its place; never lowered.
    static bool storeFailed();
    // Why the store that failed could not be opened.
    static std::optional<LibraryStoreError> openFailure();

    // Closes every store and lowers the flag, as a new process would start. For tests.
    static void resetForTesting();

private:
    LibraryContainer() = default;
    // The store at `filePath` (in memory for an empty path), or an in-memory one in its place.
    LibraryStore *makeContainer(const QString &filePath);
    void handOverLegacyLibrary(LibraryStore &target, const QString &accountID);

    QHash<QString, LibraryStore *> m_cache;       // by account identifier as given
    QHash<QString, LibraryStore *> m_openByFile;  // by store path: one store per file
    LibraryStore *m_guest = nullptr;
    LegacyRecordCopier m_legacyCopier;
    std::vector<LibraryStore *> m_retired;
    std::vector<std::unique_ptr<LibraryStore>> m_stores; // every store made, alive until the process ends
};

} // namespace pelko
