#pragma once
// The sealed practice file: every set's practice answers of one account, encrypted and authenticated with
// AES-256-GCM under a random key that never leaves this device's key storage, so a typed answer is never on disk
// in plain text. Also the earlier format of one sealed file per set, read once for migration. Stateless apart from
// the three replaceable providers; main thread.
#include "platform/keychain_store.h"
#include "review/practice_grade.h"
#include "review/review_progress.h"

#include <QByteArray>
#include <QJsonValue>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace pelko {

// One set's practice as the earlier per-set files kept it; only ever read.
struct PracticeProgress {
    struct Entry {
        QString answer;
        std::optional<PracticeGrade> grade;
        std::optional<bool> gaveUp;

        // Nothing without a text "answer", or with a present "grade" or "gaveUp" that does not read.
        static std::optional<Entry> fromJson(const QJsonValue &value);
        bool operator==(const Entry &) const = default;
    };

    std::optional<QString> currentID;
    QMap<QString, Entry> entries;

    // Nothing without an "entries" object whose every value reads, or with a "currentID" that is not a text.
    static std::optional<PracticeProgress> fromJson(const QJsonValue &value);
    bool operator==(const PracticeProgress &) const = default;

    // The state the merge understands; every time in it is the "not known" moment, so any dated state wins.
    ReviewPracticeState asPracticeState() const;
};

class PracticeVault
{
public:
    // Set identifier text → practice state, as the account file holds it.
    using States = QMap<QString, ReviewPracticeState>;

    // Where the files live; nothing when there is no data folder.
    using FolderProvider = std::function<std::optional<QString>()>;
    using KeyReader = std::function<KeychainStore::Lookup()>;
    // Stores the key text; false when the key storage did not take it.
    using KeyWriter = std::function<bool(const QString &keyText)>;

    struct ReadOutcome {
        enum class Kind {
            // No folder, or no account file.
            none,
            loaded,
            // The file or the key storage could not be read, the crypto module could not be loaded, or an
            // unreadable file could not be moved aside; the file is where it was.
            unavailable,
            // The file could not be opened and was moved aside.
            quarantined,
        };
        Kind kind = Kind::none;
        States states;

        bool operator==(const ReadOutcome &) const = default;
    };

    static constexpr qsizetype kKeyBytes = 32;
    static constexpr qsizetype kNonceBytes = 12;
    static constexpr qsizetype kTagBytes = 16;
    // What `asPracticeState` writes for a time that is not known.
    static constexpr auto kUnknownTime = "1970-01-01T00:00:00Z";

    // Process-wide and read afresh on every call; an empty function brings the default back.
    static void setFolderProvider(FolderProvider provider);
    static void setKeyReader(KeyReader reader);
    static void setKeyWriter(KeyWriter writer);

    // "Practice" in the application's data folder, made with mode 0700 when it is not there (a failure to make
    // it is ignored); nothing when there is no data folder.
    static std::optional<QString> defaultFolder();
    // "account-" + the first 12 bytes of SHA-256 of the id's UTF-8, in lower-case hex, + ".bin". The id is taken
    // as it is: no trimming, no case folding.
    static QString fileName(const QString &accountID);

    // The stored key, or a new one stored in its place when none is stored or the stored text is no 32-byte key.
    // Nothing when the key storage is unavailable (no key is made then) or will not take the new key.
    static std::optional<QByteArray> sealingKey();
    // Seals the states into the account file with a fresh nonce, atomically and with mode 0600; no states
    // removes the file. False when nothing was written.
    static bool write(const QString &accountID, const States &states);
    // Never makes a key. A file that cannot be opened with the stored key is moved aside, unless the key storage
    // could not be asked.
    static ReadOutcome read(const QString &accountID);
    // The earlier file of one set; nothing when it is missing or cannot be opened. Never makes a key and never
    // moves the file.
    static std::optional<PracticeProgress> readLegacy(const QString &setID);
    static void removeLegacy(const QString &setID);
    // The names in `folder` of the account file and its moved-aside copies, in listing order; neither the files
    // of another account nor the earlier per-set files.
    static QStringList accountFiles(const QString &accountID, const QString &folder);
    // Removes the account file and its moved-aside copies; the key stays. Failures are ignored.
    static void removeAccountFiles(const QString &accountID);

    // The plaintext of an account file: compact JSON of the states.
    static QByteArray encode(const States &states);
    // Nothing unless the JSON is an object whose every value reads as a practice state.
    static std::optional<States> decode(const QByteArray &json);
    // Nonce ‖ ciphertext ‖ tag under a 32-byte key; nothing when the key is not 32 bytes, the crypto module cannot
    // be loaded, or the system's random source or the cipher fails (there is no weaker fallback).
    static std::optional<QByteArray> seal(const QByteArray &plaintext, const QByteArray &key);
    // The plaintext, or nothing when the bytes are shorter than nonce and tag, the tag does not match, or the crypto
    // module cannot be loaded.
    static std::optional<QByteArray> open(const QByteArray &sealed, const QByteArray &key);

private:
    PracticeVault() = delete;
};

} // namespace pelko

Q_DECLARE_METATYPE(pelko::PracticeVault::ReadOutcome::Kind)
