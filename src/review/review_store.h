#pragma once
// The signed-in account's review sets and the study progress of each, kept in one review file per account
// (review_file.h) and reported to synchronisation as "reviewset/<UUID>" and "reviewprogress/<UUID>". The app makes
// one store and keeps it for the process; code without the app at hand reaches it through current(). Every local
// change saves the whole file (written on the review files' writer thread) and then sends its change notice; sets
// and progress pulled from the server enter without one. A file that exists but cannot be read locks the store against writing, so an empty store
// never replaces it; a file that reads but does not decode is kept aside before anything can overwrite it.
// Recordings deleted for good take their review sets along, at once or, while the account's sets are not at
// hand, at its next readable load. Main thread only.
#include "core/date.h"
#include "review/practice_grade.h"
#include "review/review_file.h"
#include "review/review_rounds.h"
#include "review/review_progress.h"
#include "review/review_rating.h"
#include "review/review_set.h"
#include "review/review_translation.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace pelko {

class ReviewStore : public QObject
{
    Q_OBJECT
public:
    static constexpr auto kPendingCascadePrefix = "review.pendingCascade.";
    // Set titles keep at most this many user-perceived characters.
    static constexpr qsizetype kTitleLimit = 200;

    // Where change notices go: the changed item ids, the time of the change, whether to schedule a sync run and
    // whether it is urgent. The app hands in the sync engine's; without one nothing is reported. No ids with an
    // urgent run asks for the run alone.
    using ChangeNotice = std::function<void(const QStringList &itemIDs, Date at, bool scheduleRun, bool urgent)>;

    // What a recording deletion does to a list of sets: the sets to delete and the changed copies to keep, both
    // in the order of the sets.
    struct CascadePlan {
        QList<QUuid> removals;
        QList<ReviewSet> updates;
        bool operator==(const CascadePlan &) const = default;
    };

    // Makes the new store the process's current one. Nothing is read before the first load.
    explicit ReviewStore(QObject *parent = nullptr);
    ~ReviewStore() override;

    // The most recently made store while it lives; nothing before the first.
    static ReviewStore *current();

    void setChangeNotice(ChangeNotice notice) { m_notice = std::move(notice); }
    // Where this store's change notices go, for callers that report a change the store itself does not (empty
    // without one).
    const ChangeNotice &changeNotice() const { return m_notice; }

    // --- Observed ---
    const QList<ReviewSet> &sets() const
    {
        settleLoad();
        return m_sets;
    }
    const QHash<QUuid, ReviewProgress> &progress() const
    {
        settleLoad();
        return m_progress;
    }
    // The account the store is loaded for; none when none is.
    const std::optional<QString> &userID() const { return m_userID; }
    // The account's review file exists and was read, but did not decode.
    bool loadFailed() const
    {
        settleLoad();
        return m_loadFailed;
    }
    // Per set, raised each time progress from another device replaced or merged into the set's progress.
    const QHash<QUuid, qint64> &remoteTick() const
    {
        settleLoad();
        return m_remoteTick;
    }

    // --- Internal state ---
    // The practice answers have changes not yet written.
    bool practiceDirty() const
    {
        settleLoad();
        return m_practiceDirty;
    }
    bool practiceUnavailable() const
    {
        settleLoad();
        return m_practiceUnavailable;
    }
    // The account's review file exists but could not be read at all; nothing is written while this holds.
    bool fileLocked() const
    {
        settleLoad();
        return m_fileLocked;
    }
    // The day's card rounds of the loaded account.
    ReviewRounds &rounds()
    {
        settleLoad();
        return m_rounds;
    }

    // Switches to the account, or unloads for none. Loading the account already loaded does nothing while it
    // holds sets or progress.
    void load(const std::optional<QString> &accountID);
    // The same switch, with the account's file read and decoded on a worker: its sets and progress come in on a
    // later turn of the event loop. Whatever asks the store anything meanwhile first waits for that read and takes
    // it in, so nothing sees, changes or saves the account half-loaded. Another switch drops the read unwaited, and
    // so does the store's end.
    void loadInBackground(const std::optional<QString> &accountID);
    // A read of loadInBackground() has not been taken in yet.
    bool isLoading() const { return bool(m_pendingLoad); }
    // The account's review file; none without an account. Makes the "Review" folder.
    std::optional<QString> fileURL() const;
    // Writes the practice answers when they changed, then hands the whole review file to the writer; nothing
    // while the file is locked. Failures are left for the next save to mend.
    void save();

    std::optional<ReviewSet> findSet(const QUuid &id) const;
    // Replaces the set of the same id in place, or puts the set first; saves and reports the set.
    void upsertSet(const ReviewSet &set);
    // Trims the title and keeps its first 200 characters; a blank title or the current one changes nothing.
    void renameSet(const QUuid &id, const QString &title);
    // Removes the set and its progress; saves and reports both. The set's card rounds stay.
    void deleteSet(const QUuid &id);
    // The first lecture set whose first recording is `recordingID`, compared in upper case.
    std::optional<ReviewSet> lectureSet(const QUuid &recordingID) const;
    // The set's progress, or an empty record (not stored).
    ReviewProgress progressForSet(const QUuid &id) const;
    // The progress as written to the file: keys in upper-case UUID text, records without practice answers.
    QMap<QString, ReviewProgress> fileProgress() const;
    // A set pulled from the server, or its deletion there (none): stored without a change notice. A deleted set's
    // progress stays; it syncs as an item of its own.
    void applyRemoteSet(const std::optional<ReviewSet> &set, const QUuid &id);
    // Reads the account's file again from scratch when it was locked.
    void retryLockedLoad();
    // The server's review items were pulled again after a failed load: the store is trusted again and takes the
    // recording deletions that waited.
    void clearLoadFailure();

    // --- Recording deletions ---
    // Trims or removes the account's sets that use the recordings, now when the store holds that account's
    // readable sets, else remembers the ids for the account. Nothing for no ids or no account.
    void cascadeRecordingDeletion(const QList<QUuid> &recordingIDs, const std::optional<QString> &accountID);
    // The same for code without the app's store at hand: the current store takes it; before one exists the ids
    // wait for the account.
    static void cascadeInCurrentStore(const QList<QUuid> &recordingIDs, const std::optional<QString> &accountID);
    // The ids waiting for the account, as upper-case texts.
    static QSet<QString> pendingCascade(const QString &accountID);
    static void rememberPendingCascade(const QSet<QString> &recordingIDs, const QString &accountID);
    // The waiting ids, which stop waiting: the key is removed before they are applied, so none applies twice.
    static QSet<QString> takePendingCascade(const QString &accountID);
    // Applies the loaded account's waiting ids when its sets are readable and writable.
    void applyPendingCascade();
    static CascadePlan planCascade(const QList<ReviewSet> &sets, const QSet<QString> &deletedRecordingIDs);
    void applyCascadePlan(const CascadePlan &plan);

    // --- Cards ---
    // The card's stored state, else the state of a card never rated.
    ReviewCardState cardState(const ReviewSet &set, const ReviewCard &card) const;
    // The set's cards due on the day of `date`, in the set's order.
    QList<ReviewCard> dueCards(const ReviewSet &set, Date date) const;
    // Schedules the card, counts the rating into today's tally, saves and reports it urgently. Gives the state
    // before the rating.
    ReviewCardState rate(const ReviewSet &set, const ReviewCard &card, ReviewRating rating);
    // Today's rating of the card, with the state before it; nothing when it was not rated today.
    std::optional<std::pair<ReviewCardState, ReviewRating>> todayRating(const ReviewSet &set,
                                                                        const ReviewCard &card) const;
    // Replaces today's rating: schedules from `before` again, keeps the current star, moves today's tally.
    void changeTodayRating(const ReviewSet &set, const ReviewCard &card, const ReviewCardState &before,
                           ReviewRating oldRating, ReviewRating newRating);
    void toggleStar(const ReviewSet &set, const ReviewCard &card);

    // --- Quiz, position, archive ---
    // `card` absent leaves the card as it is; a present card (none included) replaces it. Absent `question` and
    // `mode` leave theirs. Stored and reported only when the position changed.
    void savePosition(const ReviewSet &set, const std::optional<std::optional<QString>> &card,
                      std::optional<qint64> question, const std::optional<QString> &mode);
    void recordQuizAnswer(const ReviewSet &set, qint64 questionIndex, qint64 choice);
    // Empty answers against the set's current questions; the last score stays.
    void restartQuiz(const ReviewSet &set);
    // Scores the answers (saved ones of the current question list under the given ones), keeps the missed
    // questions as new cards of the set, and gives the answers scored.
    QMap<qint64, qint64> finishQuiz(const ReviewSet &set, QMap<qint64, qint64> answers);
    // Takes the star off the first archived card with that front, and drops the card unless it needs attention.
    void unstarArchivedCard(const ReviewSet &set, const QString &front);

    // --- Progress from other devices, and regenerated sets ---
    // Merges the server's value into the set's progress (stores it when there is none) and raises the set's tick.
    void mergeRemoteProgress(const ReviewProgress &remote, const QUuid &id, bool remoteWinsTies);
    // Stores the value (none removes the set's progress), keeping the practice answers held here; raises the tick
    // only when the value changed, and saves in any case. Gives the value as stored.
    std::optional<ReviewProgress> replaceProgress(std::optional<ReviewProgress> progress, const QUuid &id);
    // Before a set is regenerated: its mistakes go into the archive, and the progress tied to its old cards and
    // questions starts over against the new first question.
    void carryOverProgress(const ReviewSet &old, const std::optional<QString> &newFirstQuestionID);

    // --- Translations ---
    // Merges the batch into the set's translation in `code` as the set is now, and writes the set through
    // upsertSet; nothing at all when the set is gone.
    void applyTranslations(const QUuid &setID, const QString &code, const ReviewTranslationBatch &batch);

    // --- Practice answers (kept only in the sealed practice file, never in the review file) ---
    // What the practice view hands over for one item; without it only the current item is recorded.
    struct PracticeInput {
        QString answer;
        std::optional<PracticeGrade> grade;
        bool gaveUp = false;
    };
    // The set's practice state, or an empty one.
    ReviewPracticeState practiceState(const QUuid &setID) const;
    // Makes the item current and stores the input, stamping what changed later than what it replaces; a change is
    // sealed at once and noted for sync without a run. `syncSoon` asks for an urgent run, changed or not. Nothing
    // for a set the store does not hold.
    void recordPractice(const QUuid &setID, const QString &itemID, const std::optional<PracticeInput> &input,
                        bool syncSoon);
    // Merges the account's sealed states into the progress, then migrates the sets' earlier per-set files. Key
    // storage that cannot be asked leaves everything for retryPractice.
    void loadPractice(const QString &accountID);
    // Takes the earlier per-set files of these sets in; they are removed only once the account file holds them.
    void migrateLegacyPractice(const QList<QUuid> &setIDs);
    // Seals every practice state into the account file when something changed since the last write.
    void flushPractice();
    // After the sealed file could not be read: reads it again, and once it reads, writes what was recorded
    // meanwhile merged with it and tells views and sync.
    void retryPractice();
    // Set UUID text → practice state, for every set whose progress holds one.
    QMap<QString, ReviewPracticeState> allPracticeStates() const;
    // The practice stamp after `previous`: `now` to the millisecond, or 2 ms after `previous` when that is not
    // before `now`, so stamps keep moving forward whatever the device clock does.
    static QString practiceStamp(const std::optional<QString> &previous, Date now);

    static QString setItemID(const QUuid &id);
    static QString progressItemID(const QUuid &id);

Q_SIGNALS:
    void setsChanged();
    void progressChanged();
    void userIDChanged();
    void loadFailedChanged();
    void remoteTickChanged();

private:
    struct PendingLoad;
    struct FileRead;
    // Empties the store for the account (or none) and tells whether there is a file to read.
    bool resetFor(const std::optional<QString> &accountID);
    // Nothing to do when signed out with nothing held, or when the account's sets are held already; else
    // resetFor().
    bool beginLoad(const std::optional<QString> &accountID);
    // Takes the account's file in, as read and decoded.
    void takeIn(const QString &accountID, const QString &path, FileRead read);
    // Waits for a read of loadInBackground() still under way and takes it in; nothing without one.
    void settleLoad() const;
    // Any thread.
    static FileRead readFile(const QString &path);
    void setUserID(const std::optional<QString> &userID);
    void setLoadFailed(bool failed);
    void setSets(const QList<ReviewSet> &sets);
    // Stores the set's progress (none removes it); observers hear of it only when it differs.
    void storeProgress(const QUuid &id, const std::optional<ReviewProgress> &progress);
    // Replaces the set with its id in place, or puts it first.
    void placeSet(const ReviewSet &set);
    void removeSets(const QUuid &id);
    void noteChanges(const QStringList &itemIDs, bool urgent);
    // Stores the set's changed progress, saves, and reports it.
    void commitProgress(const QUuid &id, const ReviewProgress &progress, bool urgent);
    void raiseRemoteTick(const QUuid &id);
    // Keeps a file that did not decode beside it, without ever replacing an earlier kept copy.
    void setAside(const QString &path) const;
    void storePracticeState(const QUuid &id, const ReviewPracticeState &state);
    // Notes the ids for sync without asking for a run.
    void notePracticeChanges(const QStringList &itemIDs);

    QList<ReviewSet> m_sets;
    QHash<QUuid, ReviewProgress> m_progress;
    std::optional<QString> m_userID;
    bool m_loadFailed = false;
    QHash<QUuid, qint64> m_remoteTick;
    bool m_practiceDirty = false;
    bool m_practiceUnavailable = false;
    // Per card ("<set UUID>/<card id>"): the day of its latest rating and its state before it. Never stored.
    QHash<QString, std::pair<QString, ReviewCardState>> m_beforeRating;
    bool m_fileLocked = false;
    ReviewRounds m_rounds;
    // Holds the encoded form of every set and progress record that has not changed since the last save.
    ReviewFileEncoder m_encoder;
    ChangeNotice m_notice;
    std::shared_ptr<PendingLoad> m_pendingLoad;
};

// "reviewprogress/<UUID>" of each set, in the given order.
QStringList reviewProgressItemKeys(const QList<QUuid> &setIDs);

} // namespace pelko
