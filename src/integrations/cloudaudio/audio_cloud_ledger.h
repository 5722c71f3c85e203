#pragma once
// The audio backup's bookkeeping in the settings store: the account and device seen last, which part records were
// begun and finished under each account, and the queue of cloud deletions still to do. Every operation reads or
// writes the store at once; unreadable values read as empty and are never reported. Main thread only.
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace pelko {

class Settings;

class AudioCloudLedger
{
public:
    // One queued cloud deletion: the recording and the account stored when it was queued (nothing when none was).
    struct Forget {
        QUuid id;
        std::optional<QString> account;
        bool operator==(const Forget &) const = default;
    };

    static inline const QString kEnabledKey = QStringLiteral("audioCloud.enabled");
    static inline const QString kAccountKey = QStringLiteral("audioCloud.account");
    static inline const QString kDeviceKey = QStringLiteral("audioCloud.device");
    static inline const QString kForgetKey = QStringLiteral("audioCloud.forget");
    static QString startedKey(const QString &account) { return QStringLiteral("audioCloud.started.") + account; }
    static QString uploadedKey(const QString &account) { return QStringLiteral("audioCloud.uploaded.") + account; }

    explicit AudioCloudLedger(Settings &d) : d(d) {}

    void markStarted(const QString &name, const QString &account);
    void markUploaded(const QString &name, const QString &account);
    QSet<QString> started(const QString &account) const;
    QSet<QString> uploaded(const QString &account) const;
    // Removes every name of the recording's part records from both lists of the account.
    void clearParts(const QUuid &id, const QString &account);
    // Stores the names as an ascending list, or removes the key when there are none.
    void writeNames(const QSet<QString> &names, const QString &key);

    QSet<Forget> forgets() const;
    // Removes the key for an empty queue.
    void setForgets(const QSet<Forget> &queue);
    // Queues the recording under the account stored last.
    void enqueueForget(const QUuid &id);
    // Takes one entry out of the stored queue.
    void removeForget(const Forget &entry);

    Settings &d;

private:
    QSet<QString> names(const QString &key) const;
    void insertName(const QString &name, const QString &key);
};

size_t qHash(const AudioCloudLedger::Forget &entry, size_t seed = 0);

} // namespace pelko
