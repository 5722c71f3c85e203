#include "events/events_dedupe.h"

#include "ai/chat_message.h"
#include "ai/openai_compatible_client.h"
#include "ai/summary_prompt_text.h"
#include "ai/summary_service.h"
#include "core/calendar.h"
#include "core/grapheme_text.h"
#include "core/json_value.h"
#include "core/settings.h"
#include "events/event_records.h"
#include "events/event_rows.h"
#include "events/events_ai_common.h"
#include "library/library_store.h"
#include "library/record_query.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "model/project_status.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QHashFunctions>
#include <QJsonArray>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <QtConcurrent/qtconcurrentrun.h>
#include <QtConcurrent/qtconcurrenttask.h>
#include <algorithm>
#include <chrono>
#include <utility>

using namespace Qt::StringLiterals;

namespace pelko {

namespace events_dedupe_detail {

constexpr double kLongPause = 21600;
constexpr double kSignInPause = 3600;
constexpr double kNetworkPause = 600;
constexpr qsizetype kMinContainedLength = 4;
constexpr qsizetype kReplyExcerpt = 200;
// Recordings examined between two turns of the event loop: reading a summary's dated items takes a fraction of a
// millisecond, and a first sync brings up to 100,000 of them at once.
constexpr qsizetype kRecordingsPerTurn = 32;

// Recordings whose id, update time and status are folded into the fingerprint between two turns of the event
// loop: a fraction of a microsecond each.
constexpr qsizetype kFingerprintsPerTurn = 4096;

size_t foldFingerprint(size_t hash, const MeetingProject &project)
{
    return qHashMulti(hash, project.id(), project.updatedAt().timeIntervalSinceReferenceDate(), project.statusRaw());
}

// A turn of the event loop, so a run over a large library never holds the window.
QCoro::Task<> nextTurn()
{
    auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await std::move(turn);
}

// Recordings read between two turns of the event loop when the run reads the library: one sorted read of 100,000
// of them held the window for a tenth of a second, while a thousand are a millisecond's read of the creation index.
constexpr qsizetype kReadPerTurn = 1000;

// The library's recordings that are not in the bin, oldest first (ties and undated ones as the store orders them),
// read a part at a time with a turn of the event loop between two parts. Each part starts at the creation date the
// last one ended on; the records of that date already taken are passed over, and a part that brings nothing new
// (more records of one date than a part holds) is asked again, twice as long. A library that cannot be read counts
// as empty; nothing when the library went away meanwhile.
QCoro::Task<std::optional<QList<QPointer<MeetingProject>>>> projectsByCreation(LibraryStore &context)
{
    const QPointer<LibraryStore> store(&context);
    QList<QPointer<MeetingProject>> found;
    QSet<const MeetingProject *> taken;
    std::optional<Date> from;
    qsizetype limit = kReadPerTurn;
    for (;;) {
        RecordQuery query;
        query.sort = {SortOrder::by(MeetingProject::Property::createdAt)};
        query.limit = limit;
        if (from)
            query.filter = RecordFilter::where(MeetingProject::Property::createdAt, RecordFilter::Op::greaterOrEqual, *from);
        const auto part = store->fetchProjects(query);
        if (!part)
            co_return QList<QPointer<MeetingProject>>();
        for (MeetingProject *project : *part) {
            if (taken.contains(project))
                continue;
            taken.insert(project);
            if (!project->deletedAt())
                found.append(project);
        }
        if (part->size() < limit)
            co_return found;
        const Date *last = std::get_if<Date>(&part->last()->valueInPlace(int(MeetingProject::Property::createdAt)));
        if (last && (!from || *last > *from)) {
            from = *last;
            limit = kReadPerTurn;
        } else {
            limit *= 2;
        }
        co_await nextTurn();
        if (!store)
            co_return std::nullopt;
    }
}

// The settled signatures and failure counts of one user on this device. Settling only marks the ledger: the
// settings file holds every signature ever settled, so writing it per recording made a run over a large library
// rewrite that whole file once per recording. It is written at flush() (before the run waits on the model, and
// at the run's end, whichever way it ends) and at every failure, which is rare and must survive a crash.
class Ledger
{
public:
    explicit Ledger(const QString &userID)
        : m_checkedKey(QString::fromLatin1(EventsDedupe::kCheckedKey) + userID),
          m_failsKey(QString::fromLatin1(EventsDedupe::kFailsKey) + userID)
    {
        const Settings &settings = Settings::standard();
        // The stored form stays the plain array of texts older builds wrote and read; the set beside it shares
        // the same strings.
        m_settledList = settings.stringListValue(m_checkedKey).value_or(QStringList());
        m_settled = QSet<QString>(m_settledList.begin(), m_settledList.end());
        const QVariantMap fails = settings.dictValue(m_failsKey).value_or(QVariantMap());
        for (auto it = fails.begin(); it != fails.end(); ++it) {
            const std::optional<qint64> count = integerOf(it.value());
            // One value of another type makes the whole dictionary unreadable.
            if (!count) {
                m_fails.clear();
                break;
            }
            m_fails.insert(it.key(), *count);
        }
    }
    ~Ledger() { flush(); }
    Ledger(const Ledger &) = delete;
    Ledger &operator=(const Ledger &) = delete;

    bool isSettled(const QString &signature) const { return m_settled.contains(signature); }

    // A recording that shows its own settling (its summary marked checked, or no dated items at all) needs no
    // entry: it counts as settled on every device whatever the ledger holds. Only an entry left from a failed
    // request goes. Keeping those out holds the settings file to what this device decided itself; a first sync
    // of 100,000 checked recordings otherwise wrote 5 MB of signatures into it, on the main thread.
    void settledByRecording(const QString &signature)
    {
        if (m_fails.remove(signature) > 0)
            m_dirty = true;
    }

    void settle(const QString &signature)
    {
        if (!m_settled.contains(signature)) {
            m_settled.insert(signature);
            m_settledList.append(signature);
        }
        m_fails.remove(signature);
        m_dirty = true;
    }

    // The new count of failed requests for the signature, written at once with what was settled before it.
    qint64 fail(const QString &signature)
    {
        const qint64 count = m_fails.value(signature) + 1;
        m_fails.insert(signature, count);
        m_dirty = true;
        flush();
        return count;
    }

    // Writes both keys in one write of the file when anything changed since the last flush.
    void flush()
    {
        if (!std::exchange(m_dirty, false))
            return;
        Settings &settings = Settings::standard();
        const Settings::WriteBatch batch(settings);
        settings.setStringList(m_checkedKey, m_settledList);
        writeFails();
    }

private:
    static std::optional<qint64> integerOf(const QVariant &value)
    {
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return value.toLongLong();
        case QMetaType::Double:
            return jsonInteger(QJsonValue(value.toDouble()));
        default:
            return std::nullopt;
        }
    }

    void writeFails() const
    {
        QVariantMap map;
        for (auto it = m_fails.begin(); it != m_fails.end(); ++it)
            map.insert(it.key(), it.value());
        Settings::standard().setDict(m_failsKey, map);
    }

    QString m_checkedKey;
    QString m_failsKey;
    QStringList m_settledList;
    QSet<QString> m_settled;
    QHash<QString, qint64> m_fails;
    bool m_dirty = false;
};

// Clears the running flag at every end of a run that got past its start checks.
class RunningGuard
{
public:
    explicit RunningGuard(bool &running) : m_running(running) { m_running = true; }
    ~RunningGuard() { m_running = false; }
    RunningGuard(const RunningGuard &) = delete;
    RunningGuard &operator=(const RunningGuard &) = delete;

private:
    bool &m_running;
};

bool isCompleted(const MeetingProject &project)
{
    return project.statusRaw() == ProjectStatus(ProjectStatus::completed).toRaw();
}

// The verdicts still fitting the summary as it stands now: a verdict made against an item that was edited,
// moved or removed while the model was answering is dropped, so it never lands on another item. Answers how many
// were written.
qsizetype applyVerdicts(MeetingSummary &summary, const EventsDedupe::Verdicts &verdicts,
                        const QHash<qint64, EventsDedupe::Item> &judged)
{
    qsizetype applied = 0;
    for (auto it = verdicts.begin(); it != verdicts.end(); ++it) {
        if (it.key() < 0 || it.key() >= summary.actionItems.size())
            continue;
        ActionItem &item = summary.actionItems[it.key()];
        const auto was = judged.constFind(it.key());
        if (was == judged.cend() || normalizedTask(item.task) != normalizedTask(was->task)
            || item.dueDay() != std::optional(was->due))
            continue;
        item.sameAs = it.value();
        ++applied;
    }
    return applied;
}

struct Pending {
    QPointer<MeetingProject> project;
    QString signature;
};

// Recordings whose summaries one task on the pool decodes; the run waits for it between two turns of the event loop.
constexpr qsizetype kRecordingsPerPart = 256;

// One recording of such a part: its summary's bytes as taken here, and what the pool read of them.
struct Examined {
    QPointer<MeetingProject> project;
    QUuid id;
    QByteArray bytes;
    QList<EventsDedupe::Item> found;
    QString signature;
    bool checked = false;
    bool decoded = false;
};

} // namespace events_dedupe_detail

EventsDedupe::State &EventsDedupe::state()
{
    static State state;
    return state;
}

const QString &EventsDedupe::systemPrompt()
{
    static const QString text = resourceText(u":/ai/events-dedupe-system.txt"_s);
    return text;
}

quint64 EventsDedupe::fingerprint(const QList<MeetingProject *> &projects)
{
    size_t hash = 0;
    for (const MeetingProject *project : projects)
        hash = events_dedupe_detail::foldFingerprint(hash, *project);
    return hash;
}

QList<EventsDedupe::Item> EventsDedupe::items(const MeetingProject &project, const MeetingSummary &summary)
{
    return items(project.id(), summary);
}

QList<EventsDedupe::Item> EventsDedupe::items(const QUuid &id, const MeetingSummary &summary)
{
    QList<Item> result;
    QSet<QString> seen;
    for (qsizetype index = 0; index < summary.actionItems.size(); ++index) {
        const ActionItem &action = summary.actionItems[index];
        if (!action.important || action.task.isEmpty())
            continue;
        const QString key = normalizedTask(action.task);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        const std::optional<Date> due = action.dueDay();
        if (!due)
            continue;
        result.append(Item{aiEventKey(id, action.task), id, index, action.task, *due, action.location, action.notes,
                           action.sameAs});
    }
    return result;
}

QString EventsDedupe::signature(const QUuid &projectID, const QList<Item> &items)
{
    quint64 hash = 5381;
    for (const Item &item : items) {
        for (const char byte : (normalizedTask(item.task) + weekdayDateText(item.due)).toUtf8())
            hash = hash * 33 + quint8(byte);
    }
    return projectID.toString(QUuid::WithoutBraces).toUpper() + u'|' + QString::number(hash, 36);
}

qint64 EventsDedupe::dayDistance(Date a, Date b)
{
    const Calendar calendar = Calendar::current();
    return std::abs(calendar.dayNumber(b) - calendar.dayNumber(a));
}

QString EventsDedupe::clip(const QString &text, qsizetype max)
{
    QString line = text.trimmed();
    line.replace(u'\n', u' ');
    if (graphemeCount(line) <= max)
        return line;
    return graphemePrefix(line, max) + u'…';
}

QString EventsDedupe::itemLine(const Item &item)
{
    QString line = clip(item.task, 140) + u" — due "_s + weekdayDateText(item.due);
    if (item.location && !item.location->trimmed().isEmpty())
        line += u" — at "_s + clip(*item.location, 60);
    if (item.notes && !item.notes->trimmed().isEmpty())
        line += u" — notes: "_s + clip(*item.notes, 160);
    return line;
}

EventsDedupe::LocalDecision EventsDedupe::decideLocally(const QList<Item> &items, const QList<Item> &others)
{
    namespace d = events_dedupe_detail;
    LocalDecision decision;
    for (const Item &item : items) {
        if (item.sameAs)
            continue;
        QList<Item> candidates;
        QList<qint64> distances;
        for (const Item &other : others) {
            const qint64 distance = dayDistance(other.due, item.due);
            if (distance <= kCandidateDays) {
                candidates.append(other);
                distances.append(distance);
            }
        }
        if (candidates.isEmpty())
            continue;
        const QString key = normalizedTask(item.task);
        bool repeat = false;
        std::optional<QString> contained;
        for (qsizetype i = 0; i < candidates.size() && !repeat; ++i) {
            if (distances[i] != 0)
                continue;
            const QString otherKey = normalizedTask(candidates[i].task);
            if (otherKey == key) {
                // The event list folds exact same-day repeats by itself.
                repeat = true;
            } else if (!contained && graphemeCount(key) >= d::kMinContainedLength
                       && graphemeCount(otherKey) >= d::kMinContainedLength
                       && (key.contains(otherKey) || otherKey.contains(key))) {
                contained = candidates[i].id;
            }
        }
        if (repeat)
            continue;
        if (contained)
            decision.verdicts.insert(item.index, *contained);
        else
            decision.modelList.append(ModelEntry{item, candidates});
    }
    return decision;
}

EventsDedupe::Prompt EventsDedupe::prompt(const QList<ModelEntry> &modelList)
{
    Prompt prompt;
    QHash<QString, QString> labelOf;
    QStringList lines;
    for (qsizetype i = 0; i < std::min(modelList.size(), kMaxNewItems); ++i) {
        const Item &item = modelList[i].item;
        const QString label = u'N' + QString::number(i + 1);
        prompt.newItems.insert(label, item);
        lines.append(label + u": "_s + itemLine(item));
        QList<Item> candidates = modelList[i].candidates;
        std::stable_sort(candidates.begin(), candidates.end(), [&item](const Item &a, const Item &b) {
            return dayDistance(a.due, item.due) < dayDistance(b.due, item.due);
        });
        for (qsizetype c = 0; c < std::min(candidates.size(), kMaxCandidates); ++c) {
            const Item &candidate = candidates[c];
            QString existing = labelOf.value(candidate.id);
            if (existing.isEmpty()) {
                existing = u'E' + QString::number(prompt.existingItems.size() + 1);
                prompt.existingItems.insert(existing, candidate);
                labelOf.insert(candidate.id, existing);
            }
            lines.append(u"   "_s + existing + u": "_s + itemLine(candidate));
        }
    }
    prompt.text = lines.join(u'\n');
    return prompt;
}

std::expected<EventsDedupe::Verdicts, LLMFailure>
EventsDedupe::parseVerdicts(const QString &reply, const QHash<QString, Item> &newItems,
                            const QHash<QString, Item> &existingItems)
{
    namespace d = events_dedupe_detail;
    const std::optional<QJsonObject> object = replyObject(reply);
    if (!object)
        return std::unexpected(LLMFailure(LLMError::invalidJSON(reply.left(d::kReplyExcerpt))));
    Verdicts verdicts;
    const QJsonValue same = object->value("same"_L1);
    if (!same.isArray())
        return verdicts;
    const QJsonArray pairs = same.toArray();
    // An array holding anything but objects is no list of pairs at all.
    if (!std::all_of(pairs.begin(), pairs.end(), [](const QJsonValue &pair) { return pair.isObject(); }))
        return verdicts;
    for (const QJsonValue &value : pairs) {
        const QJsonObject pair = value.toObject();
        const QJsonValue newLabel = pair.value("new"_L1);
        const QJsonValue existingLabel = pair.value("existing"_L1);
        if (!newLabel.isString() || !existingLabel.isString())
            continue;
        const auto newItem = newItems.constFind(newLabel.toString().toUpper());
        const auto existing = existingItems.constFind(existingLabel.toString().toUpper());
        if (newItem == newItems.cend() || existing == existingItems.cend())
            continue;
        if (!verdicts.contains(newItem->index))
            verdicts.insert(newItem->index, existing->id);
    }
    return verdicts;
}

QCoro::Task<EventsDedupe::VerdictReply> EventsDedupe::requestVerdicts(QList<ModelEntry> modelList)
{
    const Prompt request = prompt(modelList);
    const std::shared_ptr<OpenAICompatibleClient> client =
        OpenAICompatibleClient::gateway(QString::fromLatin1(OpenAICompatibleClient::kTidyRoute));
    if (!client)
        co_return VerdictReply{std::unexpected(LLMFailure(LLMError::signInRequired()))};
    const QList<ChatMessage> messages{ChatMessage::system(systemPrompt()), ChatMessage::user(request.text)};
    QCoro::Task<LLMReply> completion = client->complete(messages, true, kMaxTokens, 0);
    const LLMReply reply = co_await std::move(completion);
    if (!reply.value)
        co_return VerdictReply{std::unexpected(reply.value.error())};
    co_return VerdictReply{parseVerdicts(*reply.value, request.newItems, request.existingItems)};
}

bool EventsDedupe::pause(const LLMFailure &failure)
{
    namespace d = events_dedupe_detail;
    double seconds = 0;
    if (const std::optional<LLMError> &error = failure.llmError()) {
        switch (error->kind()) {
        case LLMError::Kind::http:
            if (error->status() == 400 || error->status() == 404)
                seconds = d::kLongPause;
            break;
        case LLMError::Kind::missingAPIKey:
        case LLMError::Kind::signInRequired:
        case LLMError::Kind::accountBanned:
        case LLMError::Kind::serviceUnavailable:
            seconds = d::kSignInPause;
            break;
        default:
            break;
        }
    } else if (SummaryService::isRetryableNetworkError(failure)) {
        seconds = d::kNetworkPause;
    }
    if (seconds <= 0)
        return false;
    state().pausedUntil = Date::now().addingTimeInterval(seconds);
    return true;
}

QCoro::Task<> EventsDedupe::run(LibraryStore &context, QString userID)
{
    namespace d = events_dedupe_detail;
    State &s = state();
    if (s.running)
        co_return;
    if (s.pausedUntil && *s.pausedUntil > Date::now())
        co_return;
    const d::RunningGuard guard(s.running);
    const QPointer<LibraryStore> store(&context);
    // Held across the turns of the event loop below: a record deleted meanwhile reads as gone.
    auto reading = d::projectsByCreation(context);
    std::optional<QList<QPointer<MeetingProject>>> read = co_await std::move(reading);
    if (!read)
        co_return;
    QList<QPointer<MeetingProject>> examined = std::move(*read);
    QList<Item> pool;
    QList<d::Pending> pending;
    // Whichever way the run ends, what it held of a large library is let go on the thread pool: the items and
    // references of 100,000 recordings took longer than a frame to free.
    const auto release = qScopeGuard([&examined, &pool, &pending] {
        QtConcurrent::task([examined = std::move(examined), pool = std::move(pool),
                            pending = std::move(pending)]() mutable {
            examined.clear();
            pool.clear();
            pending.clear();
        }).spawn(QtConcurrent::FutureResult::Ignore);
    });
    // The fingerprint goes in stretches as well: three values of each of 100,000 recordings took longer than a
    // frame. A recording gone meanwhile is left out, as the library now has it; one changed after it was read makes
    // the next run's fingerprint differ, so that run goes over it.
    size_t print = 0;
    qsizetype sinceTurn = 0;
    for (const QPointer<MeetingProject> &project : std::as_const(examined)) {
        if (++sinceTurn >= d::kFingerprintsPerTurn) {
            sinceTurn = 0;
            co_await d::nextTurn();
            if (!store)
                co_return;
        }
        if (project)
            print = d::foldFingerprint(print, *project);
    }
    if (s.lastFingerprint == print)
        co_return;

    d::Ledger ledger(userID);
    // The summaries are decoded and their items read on the pool, a part at a time: a millisecond each here, a
    // library's worth held the window in stretches of tens of milliseconds for seconds. Their bytes are taken
    // here, where the records live.
    for (qsizetype start = 0; start < examined.size(); start += d::kRecordingsPerPart) {
        std::vector<d::Examined> part;
        for (qsizetype i = start; i < std::min(examined.size(), start + d::kRecordingsPerPart); ++i) {
            MeetingProject *project = examined[i];
            // Deleted or gone while the event loop turned: the next run, which the changed library starts, sees it.
            if (!project || project->deletedAt() || !d::isCompleted(*project))
                continue;
            if (std::optional<QByteArray> bytes = project->summaryData())
                part.push_back({project, project->id(), std::move(*bytes), {}, {}, false, false});
        }
        QFuture<std::shared_ptr<std::vector<d::Examined>>> reading = QtConcurrent::run(
            [part = std::move(part)]() mutable {
                for (d::Examined &entry : part) {
                    const auto summary = MeetingSummary::decode(entry.bytes);
                    entry.bytes = {};
                    if (!summary)
                        continue;
                    entry.decoded = true;
                    entry.found = items(entry.id, *summary);
                    entry.signature = signature(entry.id, entry.found);
                    entry.checked = summary->eventsChecked.value_or(false);
                }
                return std::make_shared<std::vector<d::Examined>>(std::move(part));
            });
        const std::shared_ptr<std::vector<d::Examined>> read = co_await reading;
        if (!store)
            co_return;
        for (const d::Examined &entry : std::as_const(*read)) {
            if (!entry.decoded)
                continue;
            if (ledger.isSettled(entry.signature)) {
                pool += entry.found;
            } else if (entry.checked || entry.found.isEmpty()) {
                ledger.settledByRecording(entry.signature);
                pool += entry.found;
            } else {
                pending.append({entry.project, entry.signature});
            }
        }
    }
    sinceTurn = 0;

    for (const d::Pending &entry : std::as_const(pending)) {
        if (++sinceTurn >= d::kRecordingsPerTurn) {
            sinceTurn = 0;
            co_await d::nextTurn();
        }
        MeetingProject *project = entry.project;
        if (!store)
            co_return;
        if (!project || project->deletedAt() || !d::isCompleted(*project))
            continue;
        const std::optional<MeetingSummary> summary = project->summary();
        if (!summary)
            continue;
        const QList<Item> current = items(*project, *summary);
        QList<Item> others;
        for (const Item &item : std::as_const(pool)) {
            if (item.projectID != project->id())
                others.append(item);
        }
        const LocalDecision local = decideLocally(current, others);
        Verdicts verdicts = local.verdicts;
        if (!local.modelList.isEmpty()) {
            // What is settled so far is kept while the model answers, which may take long or never end.
            ledger.flush();
            QCoro::Task<VerdictReply> request = requestVerdicts(local.modelList);
            const VerdictReply reply = co_await std::move(request);
            sinceTurn = 0;
            if (reply.value) {
                for (auto it = reply.value->begin(); it != reply.value->end(); ++it) {
                    if (!verdicts.contains(it.key()))
                        verdicts.insert(it.key(), it.value());
                }
            } else if (pause(reply.value.error())) {
                // Stopped for the pause: the next start after it runs in full even on an unchanged library.
                s.lastFingerprint.reset();
                co_return;
            } else if (ledger.fail(entry.signature) < 2) {
                continue;
            }
        }
        if (!store || !recordingAttached(entry.project, store))
            continue;
        if (!verdicts.isEmpty() || !local.modelList.isEmpty()) {
            std::optional<MeetingSummary> fresh = entry.project->summary();
            if (!fresh)
                continue;
            QHash<qint64, Item> judged;
            for (const Item &item : current)
                judged.insert(item.index, item);
            const qsizetype applied = d::applyVerdicts(*fresh, verdicts, judged);
            // Items that changed while the model was answering were never judged: the recording is neither
            // marked checked nor settled, so the next run, which the changed library starts, examines them.
            const QString judgedSignature = signature(entry.project->id(), current);
            const QString freshSignature = signature(entry.project->id(), items(*entry.project, *fresh));
            const bool settled = freshSignature == judgedSignature;
            if (settled)
                fresh->eventsChecked = true;
            bool saved = false;
            if (settled || applied > 0) {
                entry.project->setSummary(fresh);
                saved = store->save().has_value();
            }
            // Once saved, the summary's mark settles the recording; a save that failed leaves it to the ledger.
            if (settled && saved)
                ledger.settledByRecording(freshSignature);
            else if (settled)
                ledger.settle(freshSignature);
        } else {
            ledger.settle(entry.signature);
        }
        if (const std::optional<MeetingSummary> now = entry.project->summary())
            pool += items(*entry.project, *now);
    }
    s.lastFingerprint = print;
}

} // namespace pelko
