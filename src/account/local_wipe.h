#pragma once
// The removal of a deleted account's content from this device. A plan lists what belongs to the account; it waits
// in the settings under "localWipe.pending" (the JSON array of the plans, a data value) until a wipe has removed
// everything, so a wipe that was cut short resumes at the next launch or account change.
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace pelko {

class AccountStore;
class ProcessingCoordinator;

namespace LocalWipe {

inline const QString kPendingKey = QStringLiteral("localWipe.pending");

// What belongs to one user on this device.
struct Plan {
    QString userID;
    QSet<QUuid> recordings;  // every project of the account's store and every pending delete of the user
    QSet<QString> stored;    // imported source file names in "Sources", already cleaned
    QSet<QUuid> practice;    // the user's review set ids
    QSet<QUuid> watch;       // ids of files in "WatchInbox"; plans made here leave it empty
    bool ownsLegacy = false; // the user claimed the earlier single store
    bool onlyAccount = false; // no other account had a folder here when the plan was made

    // The seven keys, ids as upper-case UUID text.
    QJsonObject toJson() const;
    // Nothing unless all seven keys are there with their types and every id reads as a UUID.
    static std::optional<Plan> fromJson(const QJsonObject &json);
    bool operator==(const Plan &) const = default;
};

// The outcome of one removal operation.
struct Report {
    QStringList failed;  // a bare item name, or its folder's name, "/" and the item name
    QSet<QUuid> kept;    // recordings left because another account's store refers to them
    bool operator==(const Report &) const = default;
};

// The three base folders every removal happens under. All of them are the application's own data folder or
// inside it: never the user's Documents or the shared data folder of every application.
struct Roots {
    QString support;   // the application's data folder
    QString system;    // the folder of "Review" and "Practice": the data folder as well
    QString documents; // "Documents" inside the data folder
    static Roots current();
};

// The letters and numbers (in the Unicode sense), "_" and "-" of the id, in order: the account's folder name.
QString safeFolderName(const QString &userID);
// An id as upper-case UUID text, 36 characters.
QString idText(const QUuid &id);

// The stored plans in order; a missing key or data that does not decode as a whole gives none.
QList<Plan> loadPending();
// An empty list removes the key.
void savePending(const QList<Plan> &plans);
// Replaces any plan of the same user and appends the plan at the end.
void addPending(const Plan &plan);
// Drops the user's plans; always writes.
void removePending(const QString &userID);
// Drops the user's plans; writes only when one was there.
void cancelPending(const QString &userID);

// What a plan reads besides the account's store, handed in by the layers that own it.
struct PlanSources {
    QSet<QUuid> pendingDeletes;           // the user's pending deletions
    std::optional<QString> reviewUserID;  // whose review sets are loaded
    QList<QUuid> reviewSetIDs;
};
// Nothing when the id gives no folder name, a store failed to open in this process, or the fetch fails.
std::optional<Plan> makePlan(const QString &userID, const PlanSources &sources = {});

// Runs the wipes and reports them. Main thread.
class Runner
{
public:
    virtual ~Runner() = default;
    // The coordinator is the one whose work on the account's recordings has to stop first; never null.
    virtual void run(const Plan &plan, AccountStore &store, ProcessingCoordinator *coordinator) = 0;
    // Tells the user that the account is set to be deleted but nothing on this device was removed.
    virtual void reportLibraryUnreadable() = 0;
};

// A runner that only notes the plans and shows the notice; the plan stays pending for a runner that removes.
class NoticeRunner final : public Runner
{
public:
    void run(const Plan &plan, AccountStore &store, ProcessingCoordinator *coordinator) override;
    void reportLibraryUnreadable() override;
    const QList<Plan> &ranPlans() const { return m_ran; }

private:
    QList<Plan> m_ran;
};

// The two outcome dialogs.
void presentLibraryUnreadable();
void showItemsLeft(int count);

} // namespace LocalWipe

} // namespace pelko
