#pragma once
// Links the dated important items of a recording to the item of an earlier recording that names the same real
// event, by writing that item's key into `ActionItem.sameAs`; the event list then folds the two rows. Clear cases
// are decided here (same day, one wording containing the other); the rest go to the gateway's tidy route, one
// request per recording. A recording is examined once per state of its dated items (its check signature, settled
// per device and user); the summary's `eventsChecked` carries the settling to the user's other devices. Shows
// nothing. Main thread; one run at a time per process.
#include "ai/llm_failure.h"
#include "core/async_result.h"
#include "core/date.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>
#include <optional>

namespace pelko {

class LibraryStore;
class MeetingProject;
struct MeetingSummary;

class EventsDedupe
{
public:
    static constexpr auto kCheckedKey = "events.dedupe.checked.";
    static constexpr auto kFailsKey = "events.dedupe.fails.";
    static constexpr qsizetype kMaxNewItems = 12;
    static constexpr qsizetype kMaxCandidates = 8;
    static constexpr int kMaxTokens = 300;
    // Days either way within which an item of another recording may be the same event.
    static constexpr qint64 kCandidateDays = 3;

    // One calendar item of one recording.
    struct Item {
        // The recording's upper-case id, "|" and the task as stored: the key of the item's event row.
        QString id;
        QUuid projectID;
        qint64 index = 0;
        QString task;
        Date due;
        std::optional<QString> location;
        std::optional<QString> notes;
        std::optional<QString> sameAs;
        bool operator==(const Item &) const = default;
    };
    // Item index in the summary's action items to the key of the item it repeats.
    using Verdicts = QMap<qint64, QString>;
    struct ModelEntry {
        Item item;
        QList<Item> candidates;
    };
    struct LocalDecision {
        Verdicts verdicts;
        QList<ModelEntry> modelList;
    };
    using VerdictReply = AsyncResult<Verdicts, LLMFailure>;

    // Examines the library's unsettled completed recordings. Returns at once while a run is under way, while
    // paused, and when the library is as the last complete run left it.
    static QCoro::Task<> run(LibraryStore &context, QString userID);

    // The important, dated items in action-item order; a task's first mention hides later ones of the same
    // normalised task, even when that first mention has no due day.
    static QList<Item> items(const MeetingProject &project, const MeetingSummary &summary);
    static QList<Item> items(const QUuid &projectID, const MeetingSummary &summary);
    static QString signature(const QUuid &projectID, const QList<Item> &items);
    // The verdicts found without the model, and the items with candidates that the model has to judge. `others`
    // are the candidate pool without the recording's own items.
    static LocalDecision decideLocally(const QList<Item> &items, const QList<Item> &others);
    static QCoro::Task<VerdictReply> requestVerdicts(QList<ModelEntry> modelList);
    // The request's labels and user message for the model list.
    struct Prompt {
        QHash<QString, Item> newItems;
        QHash<QString, Item> existingItems;
        QString text;
    };
    static Prompt prompt(const QList<ModelEntry> &modelList);
    static QString itemLine(const Item &item);
    static std::expected<Verdicts, LLMFailure> parseVerdicts(const QString &reply, const QHash<QString, Item> &newItems,
                                                             const QHash<QString, Item> &existingItems);
    // Sets the pause that the error calls for; false when it calls for none.
    static bool pause(const LLMFailure &failure);
    // Calendar days between the two days in the current zone, never negative.
    static qint64 dayDistance(Date a, Date b);
    static QString clip(const QString &text, qsizetype max);
    static const QString &systemPrompt();
    // The hash of the kept recordings' ids, update times and statuses.
    static quint64 fingerprint(const QList<MeetingProject *> &projects);

    static bool isRunning() { return state().running; }
    static std::optional<quint64> lastFingerprint() { return state().lastFingerprint; }
    static std::optional<Date> pausedUntil() { return state().pausedUntil; }
    static void resetForTesting() { state() = {}; }

private:
    struct State {
        bool running = false;
        std::optional<quint64> lastFingerprint;
        std::optional<Date> pausedUntil;
    };
    static State &state();
    EventsDedupe() = delete;
};

} // namespace pelko
