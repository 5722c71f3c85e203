// The practice answers of every set: held in each set's progress in memory, sealed into the account's practice
// file on every change and never written into the review file. Their sync notices only mark the change; a run
// comes when the practice view asks for one.
#include "core/clock.h"
#include "core/stored_json.h"
#include "review/practice_vault.h"
#include "review/review_dates.h"
#include "review/review_store.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace review_store_practice_detail {

// Rounds to the nearest whole millisecond because the product is a double: a value a hair under
// 1234 still gives 1234, where a plain cast would give 1233.
qint64 unixMilliseconds(Date date)
{
    return qint64(std::llround(date.timeIntervalSince1970() * 1000.0));
}

} // namespace review_store_practice_detail

// Keeps the order of the given ids and does not drop duplicates, so the key at an index belongs to
// the id at that index.
QStringList reviewProgressItemKeys(const QList<QUuid> &setIDs)
{
    QStringList keys;
    keys.reserve(setIDs.size());
    for (const QUuid &id : setIDs)
        keys.append(ReviewStore::progressItemID(id));
    return keys;
}

// Gives a stamp later than the previous one even when the clock stood still or was set back. The
// result is the current time unless the previous stamp has already reached it.
QString ReviewStore::practiceStamp(const std::optional<QString> &previous, Date now)
{
    using review_store_practice_detail::unixMilliseconds;
    // Compared at the precision the stamp is written in: two changes within one millisecond must still get two
    // different, ordered stamps.
    qint64 stamp = unixMilliseconds(now);
    // A previous stamp that is missing or does not parse sets no lower bound, so the current time
    // is used as it is.
    if (const std::optional<Date> before = parseFlexibleISODate(previous)) {
        const qint64 beforeStamp = unixMilliseconds(*before);
        // With the previous stamp at 12:00:00.500 and the clock at the same millisecond, the new
        // stamp is 12:00:00.502; with the previous one at .499 it stays .500.
        if (beforeStamp >= stamp)
            stamp = beforeStamp + 2;
    }
    // Always UTC with three millisecond digits, so the texts sort in the same order as the times
    // they stand for.
    return QDateTime::fromMSecsSinceEpoch(stamp, Qt::UTC).toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"_s);
}

// Returns a copy, empty when the set has no progress or no practice yet. A change made to it takes
// effect only once it goes through storePracticeState().
ReviewPracticeState ReviewStore::practiceState(const QUuid &setID) const
{
    settleLoad();
    const auto found = m_progress.constFind(setID);
    return found != m_progress.constEnd() && found->practice ? *found->practice : ReviewPracticeState();
}

// Keyed by uuidText(), the form loadPractice() parses back into ids. Sets without practice are
// left out, so the map holds exactly what is written to the account file.
QMap<QString, ReviewPracticeState> ReviewStore::allPracticeStates() const
{
    settleLoad();
    QMap<QString, ReviewPracticeState> states;
    for (auto it = m_progress.begin(); it != m_progress.end(); ++it) {
        if (it->practice)
            states.insert(uuidText(it.key()), *it->practice);
    }
    return states;
}

// Starts from the set's whole progress so that its other parts, such as position and quiz,
// survive. Changes memory alone: the caller settles the load beforehand and sees to the writing
// and the notice.
void ReviewStore::storePracticeState(const QUuid &id, const ReviewPracticeState &state)
{
    ReviewProgress progress = m_progress.value(id);
    progress.practice = state;
    storeProgress(id, progress);
}

// An empty list sends nothing here, because a notice without items has its own use:
// recordPractice() sends one, with other flags, to ask for a sync.
void ReviewStore::notePracticeChanges(const QStringList &itemIDs)
{
    if (m_notice && !itemIDs.isEmpty())
        m_notice(itemIDs, Clock::shared().now(), false, false);
}

// Builds the next state beside the old one and compares the two at the end, so a call that changes
// nothing neither writes the file nor marks a change. Without input it only moves the current
// item.
void ReviewStore::recordPractice(const QUuid &setID, const QString &itemID, const std::optional<PracticeInput> &input,
                                 bool syncSoon)
{
    settleLoad();
    // A set that is no longer held gets no progress entry, and the sync request at the end is
    // skipped as well.
    if (std::none_of(m_sets.cbegin(), m_sets.cend(), [&setID](const ReviewSet &set) { return set.id == setID; }))
        return;
    const Date now = Clock::shared().now();
    const ReviewPracticeState old = practiceState(setID);
    ReviewPracticeState next = old;
    // The time moves only together with the item, so coming back to the same item does not make
    // its position look newer.
    if (old.current != itemID) {
        next.current = itemID;
        next.currentAt = practiceStamp(old.currentAt, now);
    }
    if (input) {
        // The iterator points into the old state, which stays unchanged; the inserts below go into
        // the copy.
        const auto existing = old.entries.constFind(itemID);
        const bool held = existing != old.entries.constEnd();
        // Time and unknown fields are taken over from the held entry, so the comparison below can
        // differ only in answer, grade or gaveUp. For a new entry the time is a placeholder,
        // replaced before the entry is stored.
        ReviewPracticeState::Entry candidate{input->answer, input->grade, input->gaveUp,
                                             held ? existing->at : QString::fromLatin1(PracticeVault::kUnknownTime),
                                             held ? existing->extra : ReviewExtra()};
        // A held answer that was emptied is stored as an emptied entry with a newer stamp, not
        // removed. A new entry that is still empty is not created at all.
        if (held && candidate != *existing) {
            candidate.at = practiceStamp(existing->at, now);
            next.entries.insert(itemID, candidate);
        } else if (!held && !candidate.isEmpty()) {
            candidate.at = practiceStamp(std::nullopt, now);
            next.entries.insert(itemID, candidate);
        }
    }
    // The order matters: flushPractice() writes what m_progress holds and returns early unless the
    // dirty mark is set, so both come before it.
    if (next != old) {
        storePracticeState(setID, next);
        m_practiceDirty = true;
        flushPractice();
        notePracticeChanges({progressItemID(setID)});
    }
    // Sent even when nothing changed, since the request may concern changes noted by earlier
    // calls.
    if (syncSoon && m_notice)
        m_notice({}, now, true, true);
}

void ReviewStore::loadPractice(const QString &accountID)
{
    settleLoad();
    // Cleared before reading, so that after the call the flag tells how this attempt went;
    // retryPractice() relies on that.
    m_practiceUnavailable = false;
    const PracticeVault::ReadOutcome outcome = PracticeVault::read(accountID);
    switch (outcome.kind) {
    case PracticeVault::ReadOutcome::Kind::unavailable:
        m_practiceUnavailable = true;
        // Leaves before the migration, so the earlier files stay where they are until the account
        // file can be read.
        return;
    case PracticeVault::ReadOutcome::Kind::quarantined:
        // The next sync run pulls the account's review items in full before it pushes any.
        setLoadFailed(true);
        break;
    case PracticeVault::ReadOutcome::Kind::loaded:
        for (auto it = outcome.states.begin(); it != outcome.states.end(); ++it) {
            const std::optional<QUuid> id = parseUuid(it.key());
            if (!id)
                continue;
            // Memory may already hold answers given while the file could not be read. They are
            // merged with the file's state, not overwritten by it.
            const std::optional<ReviewPracticeState> held = m_progress.value(*id).practice;
            storePracticeState(*id, held ? it.value().merged(*held) : it.value());
        }
        break;
    case PracticeVault::ReadOutcome::Kind::none:
        break;
    }
    QList<QUuid> setIDs;
    setIDs.reserve(m_sets.size());
    for (const ReviewSet &set : std::as_const(m_sets))
        setIDs.append(set.id);
    migrateLegacyPractice(setIDs);
}

void ReviewStore::migrateLegacyPractice(const QList<QUuid> &setIDs)
{
    settleLoad();
    // Nothing may be moved without an account to write for, with the review file locked, or while
    // the account file's own answers are not in memory.
    if (!m_userID || m_fileLocked || m_practiceUnavailable)
        return;
    QList<QUuid> migrated;
    for (const QUuid &id : setIDs) {
        const std::optional<PracticeProgress> legacy = PracticeVault::readLegacy(uuidText(id));
        if (!legacy)
            continue;
        const ReviewPracticeState converted = legacy->asPracticeState();
        const std::optional<ReviewPracticeState> held = m_progress.value(id).practice;
        storePracticeState(id, held ? converted.merged(*held) : converted);
        migrated.append(id);
    }
    if (migrated.isEmpty())
        return;
    // The earlier files go only once the account file holds their answers; until then they are read again.
    if (!PracticeVault::write(*m_userID, allPracticeStates()))
        return;
    for (const QUuid &id : std::as_const(migrated))
        PracticeVault::removeLegacy(uuidText(id));
    notePracticeChanges(reviewProgressItemKeys(migrated));
}

void ReviewStore::flushPractice()
{
    settleLoad();
    // The two methods call each other without looping: retryPractice() comes back here only once
    // the flag is cleared.
    if (m_practiceUnavailable)
        retryPractice();
    // A failed write leaves the dirty mark set, so a later flush tries again.
    if (!m_practiceDirty || m_fileLocked || m_practiceUnavailable || !m_userID)
        return;
    if (PracticeVault::write(*m_userID, allPracticeStates()))
        m_practiceDirty = false;
}

void ReviewStore::retryPractice()
{
    settleLoad();
    if (!m_practiceUnavailable || m_fileLocked || !m_userID)
        return;
    loadPractice(*m_userID);
    if (m_practiceUnavailable)
        return;
    // Set by hand because memory may now hold a merge the file lacks, made of its own answers and
    // those given meanwhile.
    m_practiceDirty = true;
    flushPractice();
    QList<QUuid> withPractice;
    for (auto it = m_progress.begin(); it != m_progress.end(); ++it) {
        if (it->practice)
            withPractice.append(it.key());
    }
    // A stable order for the notice; the map has none.
    std::sort(withPractice.begin(), withPractice.end(),
              [](const QUuid &a, const QUuid &b) { return uuidText(a) < uuidText(b); });
    for (const QUuid &id : std::as_const(withPractice))
        raiseRemoteTick(id);
    notePracticeChanges(reviewProgressItemKeys(withPractice));
}

} // namespace pelko
