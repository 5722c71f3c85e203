/*
 * Follows one live session through two coroutines that start() launches. eventLoop() asks for
 * events after m_next and hands each decoded reply to apply(), which updates session, clock,
 * captions and notes and signals the changes; resyncLoop() corrects only the clock and the latency
 * both loops share. Captions stay in one list, with an id index brought up to date late and a
 * sorted tail that makes the usual insertion cheap. After a wait the coroutines ask their cancel
 * token before touching members, since the feed may be gone by then.
 */
#include "live/feed/live_feed.h"

#include "core/assign_changed.h"
#include "core/clock.h"
#include "core/stored_json.h"
#include "live/feed/live_session_category.h"
#include "live/live_catch_up.h"
#include "live/notes/live_notes_model.h"
#include "live/notes/notes_edit_state.h"
#include "live/watcher/live_watcher.h"
#include "live/wire/live_api.h"

#include <QMap>
#include <QPointer>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace pelko {

namespace live_feed_detail {

const QString kInterimID = u"live"_s;
const QString kRecording = u"recording"_s;
const QString kEnded = u"ended"_s;

bool blank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// Refusals that mean the session is over; any other failure is retried.
bool endsFeed(const LiveError &error)
{
    return error.isServer(u"not_found"_s) || error.isServer(u"http_404"_s) || error.isServer(u"session_ended"_s);
}

// The task's own shared pointer keeps the notes model alive while the call is suspended, even if
// the feed goes meanwhile. flushNotes() does the same.
QCoro::Task<> loadNotes(std::shared_ptr<LiveNotesModel> notes)
{
    co_await notes->load();
}

QCoro::Task<> flushNotes(std::shared_ptr<LiveNotesModel> notes)
{
    co_await notes->flush(false);
}

} // namespace live_feed_detail

LiveFeed::LiveFeed(const LiveSession &session, LiveWatcher *watcher, QObject *parent)
    : QObject(parent)
    , m_sessionID(session.id)
    , m_session(session)
    , m_clock(LiveClock::atRest())
    , m_notes(std::make_shared<LiveNotesModel>(session.id))
    , m_notesDoc(LiveNotesModel::defaultLocal())
    , m_watcher(watcher)
    , m_categorySender(sendLiveSessionCategory)
{
    m_clock.update(session.elapsedMs, session.status == live_feed_detail::kRecording, 0.0);
    m_notes->recordingID = session.recordingID;
    // The model can outlive the feed in a running load or flush, so its callbacks hold a guarded
    // pointer: without the feed, reads give the default document and writes are dropped.
    const QPointer<LiveFeed> self(this);
    m_notes->readLocal = [self] { return self ? self->m_notesDoc : LiveNotesModel::defaultLocal(); };
    m_notes->writeLocal = [self](const SummaryDocument &document) {
        if (self)
            self->setNotesDoc(document);
    };
}

LiveFeed::~LiveFeed()
{
    m_lifetime.cancel();
    if (m_loop)
        m_loop->cancel();
    if (m_resync)
        m_resync->cancel();
}

bool LiveFeed::pathCarries(const QString &sessionID)
{
    return !sessionID.isEmpty() && !sessionID.contains(u'/');
}

void LiveFeed::setNotesDoc(const SummaryDocument &document)
{
    assignChanged(this, m_notesDoc, document, &LiveFeed::notesDocChanged);
}

LiveWatcher &LiveFeed::watcher() const
{
    return m_watcher ? *m_watcher : LiveWatcher::shared();
}

void LiveFeed::start()
{
    if (m_loop)
        return;
    // Counted once per run: the test above turns a second start() away until stop() has reset
    // m_loop, even when the loop ended by itself. The token must exist before eventLoop() gets its
    // copy, as the coroutine runs at once up to its first wait.
    watcher().viewerOpened();
    m_loop = CancelToken();
    eventLoop(*m_loop, m_loaded);
    m_resync = CancelToken();
    resyncLoop(*m_resync);
    live_feed_detail::loadNotes(m_notes);
}

void LiveFeed::stop()
{
    // Unsent notes edits go out whether or not the feed ran.
    live_feed_detail::flushNotes(m_notes);
    // viewerClosed() must match a viewerOpened(), so a feed that is not running leaves here.
    if (!m_loop)
        return;
    m_loop->cancel();
    m_loop.reset();
    if (m_resync)
        m_resync->cancel();
    m_resync.reset();
    watcher().viewerClosed();
}

void LiveFeed::setCategory(std::optional<QUuid> category)
{
    // Taken before the new choice is shown, so that a refusal can put it back. The choice shows
    // first and is sent afterwards.
    const std::optional<QString> previous = m_session.categoryID;
    const std::optional<QString> set = category ? std::optional<QString>(uuidText(*category)) : std::nullopt;
    LiveSession changed = m_session;
    changed.categoryID = set;
    assignChanged(this, m_session, changed, &LiveFeed::sessionChanged);
    changeCategory(category, set, previous);
}

QCoro::Task<> LiveFeed::changeCategory(std::optional<QUuid> category, std::optional<QString> set,
                                       std::optional<QString> previous)
{
    // Copied into the coroutine's frame: the feed may be gone after the wait, so the token is
    // asked before any member is read. setCategorySender() may also replace the sender during the
    // call.
    const CancelToken lifetime = m_lifetime;
    const CategorySender sender = m_categorySender;
    const bool taken = co_await sender(m_sessionID, category);
    if (lifetime.isCancelled() || taken)
        co_return;
    // A newer reply or a newer choice since then stands.
    if (m_session.categoryID != set)
        co_return;
    // Starts from the session as it is now, so other fields that changed during the send are kept.
    LiveSession restored = m_session;
    restored.categoryID = previous;
    assignChanged(this, m_session, restored, &LiveFeed::sessionChanged);
}

QList<LiveSegment> LiveFeed::visibleSegments() const
{
    QList<LiveSegment> result;
    const qsizetype count = std::min<qsizetype>(m_revealCount, m_segments.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (!live_feed_detail::blank(m_segments[i].text))
            result.append(m_segments[i]);
    }
    return result;
}

bool LiveFeed::blankText(const QString &text)
{
    return live_feed_detail::blank(text);
}

QString LiveFeed::tailText() const
{
    const QString last = m_segments.isEmpty() ? QString() : m_segments.last().text;
    return last + (m_volatile ? m_volatile->text : QString());
}

bool LiveFeed::hasTranslation() const
{
    if (m_session.targetLanguage)
        return true;
    return std::ranges::any_of(m_segments, [](const LiveSegment &segment) {
        return segment.translation && !segment.translation->isEmpty();
    });
}

void LiveFeed::apply(const LiveEvents &events, double latency)
{
    namespace detail = live_feed_detail;
    m_next = events.next;
    assignChanged(this, m_session, events.session, &LiveFeed::sessionChanged);
    updateClock(events.session.elapsedMs, events.session.status == detail::kRecording, latency);
    // place() stands left of the || below: the other way round, short-circuiting would leave out
    // the captions after the first change.
    bool changed = false;
    for (const LiveSegment &segment : events.segments) {
        if (segment.id == detail::kInterimID)
            setVolatile(detail::blank(segment.text) ? std::nullopt : std::optional<LiveSegment>(segment));
        else
            changed = place(segment) || changed;
    }
    // Once loaded, every caption shows: the count goes up before anyone hears of the new captions, so that no
    // observer sees one placed early push a shown one out of the revealed part.
    if (m_loaded)
        setRevealCount(int(m_segments.size()));
    if (changed)
        Q_EMIT segmentsChanged();
    if (events.notes && events.notes->version > m_notes->version) {
        // An open editor's pending text reaches the model before the newer version is weighed against it.
        NotesEditState::shared().flush(m_notes->recordingID);
        m_notes->receiveRemote(*events.notes);
    }
}

bool LiveFeed::place(const LiveSegment &segment)
{
    const auto known = m_index.constFind(segment.id);
    if (known != m_index.cend()) {
        // A recorded place can only lag behind the true one, and one below m_staleFrom is right.
        // With a, b, c at 0, 1, 2 and x inserted at 1, b is still recorded as 1; m_staleFrom is 1
        // too, so the places are rewritten and the id is looked up again.
        if (*known >= m_staleFrom)
            renumber();
        const qsizetype at = m_index.value(segment.id);
        LiveSegment &held = m_segments[at];
        if (held == segment)
            return false;
        // The segment keeps its place even if its start changed; noteOrder() then shortens the
        // sorted tail if the order broke.
        held = segment;
        noteOrder(at, false);
        noteChanged(at);
        return true;
    }
    // A missing start sorts last when new and counts as 0 when already placed.
    const qsizetype at = insertionPoint(segment.startMs.value_or(std::numeric_limits<double>::max()));
    m_segments.insert(at, segment);
    // The segments after it move on by one; their places are written when next needed.
    m_index.insert(segment.id, at);
    // With three right places m_staleFrom is 3: appending at 3 makes it 4 with nothing to rewrite,
    // while inserting at 1 lowers it to 1.
    if (m_staleFrom == at && at + 1 == m_segments.size())
        m_staleFrom = m_segments.size(); // placed last, with every place before it right
    else
        m_staleFrom = std::min(m_staleFrom, at);
    noteOrder(at, true);
    noteChanged(at);
    return true;
}

qsizetype LiveFeed::insertionPoint(double key) const
{
    const auto start = [](const LiveSegment &held) { return held.startMs.value_or(0.0); };
    const qsizetype size = m_segments.size();
    // New captions nearly always belong in the sorted tail, most often last.
    if (m_sortedFrom < size && start(m_segments[m_sortedFrom]) <= key) {
        // upper_bound() goes past equal starts, so such captions stay in order of arrival: in a
        // tail of 1000, 2000, 2000 a new 2000 goes last.
        const auto after = std::upper_bound(m_segments.cbegin() + m_sortedFrom, m_segments.cend(), key,
                                            [&](double value, const LiveSegment &held) { return value < start(held); });
        return after - m_segments.cbegin();
    }
    // Every segment of the tail starts later: the place lies before it, first when nothing before starts earlier.
    if (m_unsortedMinimum > key)
        return 0;
    // This part has no order to halve by, so it is walked backwards to the nearest segment that
    // does not start later.
    qsizetype at = m_sortedFrom;
    while (at > 0 && start(m_segments[at - 1]) > key)
        --at;
    return at;
}

void LiveFeed::noteOrder(qsizetype at, bool inserted)
{
    const auto start = [this](qsizetype i) { return m_segments[i].startMs.value_or(0.0); };
    // The bound is only ever lowered, so it may lie below the true least start. insertionPoint()
    // then walks where it could have returned 0, but finds the same place.
    if (at < m_sortedFrom) {
        if (inserted)
            ++m_sortedFrom;
        m_unsortedMinimum = std::min(m_unsortedMinimum, start(at));
        return;
    }
    const qsizetype size = m_segments.size();
    const bool afterPrevious = at == m_sortedFrom || start(at - 1) <= start(at);
    const bool beforeNext = at + 1 >= size || start(at) <= start(at + 1);
    if (afterPrevious && beforeNext)
        return;
    // The tail now starts after the first break of its order; what is left before it lowers the bound.
    // What leaves the tail was in order but for the segment at `at`: its least start is its first one's or that.
    const qsizetype from = beforeNext ? at : at + 1;
    // Take a tail of 1000, 2000, 3000 at places 0 to 2. If the middle one becomes 5000, the tail
    // starts at 2 and the bound takes in min(1000, 5000). If it becomes 500, the tail starts at 1,
    // as 500 and 3000 are in order.
    if (from > m_sortedFrom)
        m_unsortedMinimum = std::min({m_unsortedMinimum, start(m_sortedFrom), start(from - 1)});
    m_sortedFrom = from;
}

const QHash<QString, qsizetype> &LiveFeed::index() const
{
    renumber();
    return m_index;
}

void LiveFeed::renumber() const
{
    // Writing late lets several early insertions in a row share one pass. Nothing is written when
    // m_staleFrom equals the size.
    for (qsizetype i = m_staleFrom; i < m_segments.size(); ++i)
        m_index.insert(m_segments[i].id, i);
    m_renumberings += quint64(std::max<qsizetype>(0, m_segments.size() - m_staleFrom));
    m_staleFrom = m_segments.size();
}

void LiveFeed::noteChanged(qsizetype index)
{
    // A short log is enough: a viewer reads it on every change it hears of.
    constexpr qsizetype kKept = 64;
    m_changes.append({++m_segmentsRevision, index});
    // Trimming waits until the log exceeds twice the kept length, so the front is cut only now and
    // then: 129 entries become 64.
    if (m_changes.size() > 2 * kKept)
        m_changes.remove(0, m_changes.size() - kKept);
}

qsizetype LiveFeed::firstChangedSince(quint64 revision) const
{
    if (revision >= m_segmentsRevision)
        return m_segments.size();
    // Changes older than the log may have touched anything.
    if (m_changes.isEmpty() || m_changes.first().first > revision + 1)
        return 0;
    // An insertion shifts what follows it, so the least index touched covers the later ones. After
    // 129 changes the log holds 66 to 129: a viewer at 65 gets an index from it, one at 64 also
    // needs change 65 and gets 0.
    qsizetype first = m_segments.size();
    for (auto it = m_changes.crbegin(); it != m_changes.crend() && it->first > revision; ++it)
        first = std::min(first, it->second);
    return first;
}

void LiveFeed::updateClock(std::optional<double> elapsedMs, bool running, double latency)
{
    m_clock.update(elapsedMs, running, latency);
    Q_EMIT clockChanged();
}

void LiveFeed::setLoaded(bool loaded)
{
    assignChanged(this, m_loaded, loaded, &LiveFeed::loadedChanged);
}

void LiveFeed::setRevealCount(int count)
{
    assignChanged(this, m_revealCount, count, &LiveFeed::revealCountChanged);
}

void LiveFeed::setOffline(bool offline)
{
    assignChanged(this, m_offline, offline, &LiveFeed::offlineChanged);
}

void LiveFeed::setVolatile(const std::optional<LiveSegment> &segment)
{
    assignChanged(this, m_volatile, segment, &LiveFeed::volatileSegmentChanged);
}

void LiveFeed::endSession()
{
    // Set without an events reply, for an unusable id or a final refusal. resyncLoop() sees the
    // status at its next turn and ends as well.
    m_session.status = live_feed_detail::kEnded;
    Q_EMIT sessionChanged();
    setLoaded(true);
    setRevealCount(int(m_segments.size()));
}

QCoro::Task<> LiveFeed::eventLoop(CancelToken token, bool loadedAtStart)
{
    namespace detail = live_feed_detail;
    bool first = true;
    int failures = 0;
    for (;;) {
        if (token.isCancelled())
            co_return;
        if (!pathCarries(m_sessionID)) {
            // An id that would change the request's path names no session this feed can follow.
            endSession();
            co_return;
        }
        // Read before the request, because it decides afterwards whether this reply completes the
        // backlog. Until then, and on the first request after a restart, the reply is wanted at
        // once; later ones may be held for 25 seconds, which stays under kEventsTimeout.
        const bool loadedAtRequest = m_loaded;
        const bool immediate = !loadedAtRequest || (first && loadedAtStart);
        first = false;
        const double sent = LiveClock::uptime();
        const QMap<QString, QString> items{{u"after"_s, QString::number(m_next)},
                                           {u"device_id"_s, LiveAPI::liveDeviceID()},
                                           {u"wait"_s, immediate ? u"0"_s : u"25"_s}};
        const QString path = LiveAPI::sessionPath(m_sessionID, u"/events"_s + LiveAPI::query(items));
        const LiveReply reply = co_await LiveAPI::send(u"GET"_s, path, std::nullopt, kEventsTimeout, token);
        if (token.isCancelled())
            co_return;
        const std::optional<LiveEvents> events = reply.value ? LiveEvents::decode(*reply.value) : std::nullopt;
        if (!events) {
            if (!reply.value && detail::endsFeed(reply.value.error())) {
                endSession();
                co_return;
            }
            ++failures;
            // A reply that cannot be decoded counts as a failure too. One alone stays silent; the
            // second in a row shows as offline. The result of the wait is not needed, as the loop
            // asks the token first.
            if (failures >= 2)
                setOffline(true);
            const bool waited = co_await Clock::shared().sleep(liveBackoff(failures - 1), token);
            Q_UNUSED(waited);
            continue;
        }
        // Only a reply that was not held tells the travel time: 0.12 s there and back gives 0.06.
        // For held ones the last measured value is used.
        if (immediate)
            m_latency = (LiveClock::uptime() - sent) / 2.0;
        apply(*events, m_latency);
        setOffline(false);
        failures = 0;
        // Asked before the test for an ended session, so its remaining pages are still fetched.
        if (events->more == true)
            continue;
        if (!loadedAtRequest) {
            co_await reveal(token);
            // The token comes first: reveal() also returns when its wait was cut short, and
            // m_session may then be gone.
            if (token.isCancelled() || m_session.status == detail::kEnded)
                co_return;
            continue;
        }
        if (m_session.status == detail::kEnded)
            co_return;
    }
}

QCoro::Task<> LiveFeed::reveal(CancelToken token)
{
    const int count = int(m_segments.size());
    // With 100 captions, 60 show at once and the other 40 follow at 28 ms each, about 1.1 s in
    // all. With 40 or fewer the reveal starts from none.
    const int shownAtOnce = std::max(0, count - kRevealedLines);
    setLoaded(true);
    setRevealCount(shownAtOnce);
    if (count == 0)
        co_return;
    for (int i = shownAtOnce; i < count; ++i) {
        if (token.isCancelled())
            co_return;
        const bool waited = co_await Clock::shared().sleep(kRevealStep, token);
        // The feed may be gone once the wait was cut short.
        if (!waited)
            co_return;
        setRevealCount(i + 1);
    }
    setRevealCount(int(m_segments.size()));
}

QCoro::Task<> LiveFeed::resyncLoop(CancelToken token)
{
    namespace detail = live_feed_detail;
    for (;;) {
        const bool waited = co_await Clock::shared().sleep(kResyncEvery, token);
        if (!waited || token.isCancelled())
            co_return;
        if (m_session.status == detail::kEnded)
            co_return;
        if (m_session.status != detail::kRecording)
            continue;
        const double sent = LiveClock::uptime();
        const QMap<QString, QString> items{{u"device_id"_s, LiveAPI::liveDeviceID()}, {u"wait"_s, u"0"_s}};
        const LiveReply reply = co_await LiveAPI::send(u"GET"_s, u"/v1/live/active"_s + LiveAPI::query(items),
                                                       std::nullopt, kActiveTimeout, token);
        if (token.isCancelled())
            co_return;
        const std::optional<LiveActive> active = reply.value ? LiveActive::decode(*reply.value) : std::nullopt;
        // A failed request is passed over, since eventLoop() alone decides about offline. The
        // active session may also be a different one, whose time must not reach this clock.
        if (!active || !active->session || active->session->id != m_sessionID)
            continue;
        // eventLoop() uses this value for its held replies, so it stays fresh during long polls.
        m_latency = (LiveClock::uptime() - sent) / 2.0;
        updateClock(active->session->elapsedMs, active->session->status == detail::kRecording, m_latency);
    }
}

} // namespace pelko
