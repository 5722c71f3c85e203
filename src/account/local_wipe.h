#pragma once
// The removal of a deleted account's content from this device. A plan lists what belongs to the account; it waits
// in the user defaults under "localWipe.pending" (the JSON array of the plans) until its wipe has run, so a wipe
// that was cut short resumes at the next launch. The runner does the wipe and tells the user how it went.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace pelko {

class AccountStore;
class ProcessingCoordinator;

class LocalWipe
{
public:
    static inline const QString kPendingKey = QStringLiteral("localWipe.pending");

    struct Plan {
        QString userID;
        // The upper-case UUID texts of the account's recordings and course folders on this device.
        QStringList recordingIDs;
        QStringList categoryIDs;

        QJsonObject toJson() const;
        // Nothing without a text "userID"; lists that do not read are empty.
        static std::optional<Plan> fromJson(const QJsonObject &json);
        bool operator==(const Plan &) const = default;
    };

    // What the account's library on this device holds; nothing when that library cannot be opened or read, or
    // the identifier names no library.
    static std::optional<Plan> makePlan(const QString &userID);
    // Saves the plan in the pending list in place of any earlier plan of the same user.
    static void enqueue(const Plan &plan);
    // The saved plans in order; an unreadable list is empty.
    static QList<Plan> pending();
    // Removes every pending plan of the user; the list is written again only when one matched. Nothing else in
    // the list is touched, and a list that does not read is left alone.
    static void dropPending(const QString &userID);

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

    // The runner until the removal itself is built: the notice is shown, and a plan handed to run() is kept (it
    // also stays pending, so the first build that removes content resumes it).
    class NoticeRunner final : public Runner
    {
    public:
        void run(const Plan &plan, AccountStore &store, ProcessingCoordinator *coordinator) override;
        void reportLibraryUnreadable() override;
        const QList<Plan> &ranPlans() const { return m_ran; }

    private:
        QList<Plan> m_ran;
    };

    // The dialog of reportLibraryUnreadable(), for every runner.
    static void presentLibraryUnreadable();
};

} // namespace pelko
