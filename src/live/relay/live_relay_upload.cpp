// The upload step of the relay: new and changed transcript lines, the interim text of the sentence being spoken,
// the recording's status and course, or a heartbeat while nothing changes; and the back-off after failures.
#include "core/clock.h"
#include "core/grapheme_text.h"
#include "core/stored_json.h"
#include "live/relay/live_relay.h"
#include "live/wire/live_api.h"
#include "model/meeting_project.h"
#include "model/stable_hash.h"

#include <QJsonValue>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace live_relay_upload_detail {

// Covers every request push sends, segments and heartbeats alike.
constexpr double kRequestTimeout = 20.0;
constexpr double kInterimEvery = 0.8;
// Dates are seconds in a double near 8e8, good to about 1e-7 s: an interval of exactly 0.8 s can read a hair short.
constexpr double kDateResolution = 1e-6;
// Measured from the start of the last request that succeeded, since push sets lastSentAt only on
// success.
constexpr double kHeartbeatEvery = 10.0;
// Both limits count graphemes, not UTF-16 units, because graphemePrefix does the cutting.
constexpr qsizetype kTextLimit = 5000;
constexpr qsizetype kSpeakerLimit = 40;

// Must keep the same form as the interim id built in push: encodeSegments and closingRecord tell
// by equal ids whether a line was first shown as interim text.
QString wireID(qint64 segmentID)
{
    return u"s"_s + QString::number(segmentID);
}

// Each part is written with its length, so that no two different lines run together into the same input.
void appendPart(QString &input, const std::optional<QString> &part)
{
    if (!part) {
        // An absent part has to differ from an empty one, which gives "0:;". The text "ab" gives
        // "2:ab;".
        input += u"-;"_s;
        return;
    }
    input += QString::number(part->size()) + u':' + *part + u';';
}

// Start and end are left out, so a line whose times alone change is not sent again. The text is
// hashed whole, before any cut to kTextLimit.
qint64 contentHash(const TranscriptSegment &segment, const std::optional<QString> &translation)
{
    QString input;
    appendPart(input, segment.text);
    appendPart(input, translation);
    appendPart(input, segment.speaker);
    return fnv1aHash(input);
}

// Index of the first line to look at: 0 for a full push or a short list, otherwise the last
// kUploadWindow lines.
qsizetype windowStart(qsizetype count, bool fullPush)
{
    return fullPush || count < LiveRelay::kUploadWindow ? 0 : count - LiveRelay::kUploadWindow;
}

} // namespace live_relay_upload_detail

// Turns recording seconds into the session's own milliseconds. With sessionBase 12.5, 14.25 s
// becomes 1750; a time before the base becomes 0, never a negative number.
qint64 LiveRelay::timelineMs(double seconds) const
{
    return qint64(std::trunc(std::max(0.0, seconds - sessionBase) * 1000.0));
}

// The sentence being spoken has no time of its own yet, so it starts where the last line ends, or
// where that line starts when it has no end.
qint64 LiveRelay::interimStartMs(const QList<TranscriptSegment> &segments) const
{
    if (segments.isEmpty())
        return timelineMs(0.0);
    const TranscriptSegment &last = segments.constLast();
    return timelineMs(last.end.value_or(last.start.value_or(0.0)));
}

// Builds the record that blanks interim text no final line will replace. There is nothing to blank
// when no interim text is showing, or when a line with the same id was pushed or is in the list.
std::optional<QJsonObject> LiveRelay::closingRecord(const QList<TranscriptSegment> &segments) const
{
    if (pushedVolatile.isEmpty() || pushed.contains(pushedInterimID))
        return std::nullopt;
    for (const TranscriptSegment &segment : segments) {
        if (live_relay_upload_detail::wireID(segment.id) == pushedInterimID)
            return std::nullopt;
    }
    return QJsonObject{{u"id"_s, pushedInterimID}, {u"text"_s, QString()}, {u"final"_s, false}};
}

// A recorder without a project yields an empty optional here, which cannot equal a recording id
// that is set.
bool LiveRelay::holdsRecording(const LiveRecorder *recorder) const
{
    if (!recorder)
        return false;
    const MeetingProject *project = recorder->project();
    return (project ? std::optional(project->id()) : std::nullopt) == recordingID;
}

// Picks the lines whose content differs from what the server last accepted. It changes no relay
// state: the hashes go back to push, which stores them in `pushed` only after success, so a failed
// batch is picked again. A full pass widens the window to the whole list but still skips lines
// whose hash is unchanged.
LiveRelay::EncodedSegments LiveRelay::encodeSegments(const QList<TranscriptSegment> &segments,
                                                     const QHash<qint64, QString> &translations, bool translate,
                                                     bool full) const
{
    namespace detail = live_relay_upload_detail;
    EncodedSegments encoded;
    for (qsizetype index = detail::windowStart(segments.size(), full); index < segments.size(); ++index) {
        const TranscriptSegment &segment = segments.at(index);
        const QString wire = detail::wireID(segment.id);
        if (TranscriptSegment::isBackchannel(segment.text)) {
            // An acknowledgement is never kept; it is taken back only where it showed as interim text.
            if (interimIDs.contains(wire) && !pushed.contains(wire)) {
                encoded.records.append(QJsonObject{{u"id"_s, wire}, {u"text"_s, QString()}, {u"final"_s, true}});
                // Storing any hash puts the id in `pushed`, so the same line is not taken back
                // twice.
                encoded.hashes.insert(wire, 0);
            }
            continue;
        }
        if (segment.id < seededCount)
            continue;
        // Lines from before this session's timeline are left out, with 10 ms of slack. With
        // sessionBase 60, a start of 59.995 is kept and sent as 0 ms, while 59.98 is skipped.
        if (segment.start && *segment.start < sessionBase - 0.01)
            continue;
        const auto found = translations.constFind(segment.id);
        const std::optional<QString> translation =
            translate && found != translations.cend() ? std::optional(*found) : std::nullopt;
        // The translation is part of the hash, so a line goes out again when its translation
        // arrives later, and also without it once translation is turned off.
        const qint64 hash = detail::contentHash(segment, translation);
        const auto held = pushed.constFind(wire);
        if (held != pushed.cend() && *held == hash)
            continue;

        QJsonObject record{{u"id"_s, wire},
                           {u"text"_s, graphemePrefix(segment.text, detail::kTextLimit)},
                           {u"final"_s, true}};
        if (segment.start)
            record.insert(u"start_ms"_s, timelineMs(*segment.start));
        if (segment.end)
            record.insert(u"end_ms"_s, timelineMs(*segment.end));
        if (translation && !translation->isEmpty())
            record.insert(u"translation"_s, graphemePrefix(*translation, detail::kTextLimit));
        if (segment.speaker)
            record.insert(u"speaker"_s, graphemePrefix(*segment.speaker, detail::kSpeakerLimit));
        encoded.records.append(record);
        encoded.hashes.insert(wire, hash);
        // Later lines wait for the next push, which skips the ones stored from this batch and so
        // moves on through the list.
        if (encoded.records.size() >= kBatchLimit)
            break;
    }
    return encoded;
}

// Only these server codes mean the session itself is gone. Any other failure keeps the session,
// and push backs off and tries again.
bool LiveRelay::sessionIsLost(const LiveError &error)
{
    return error.kind == LiveError::Kind::server
        && (error.code == u"session_ended"_s || error.code == u"not_recording_device"_s
            || error.code == u"not_found"_s || error.code == u"http_404"_s);
}

// "none" gives a missing course a value that can be compared with categorySynced; the request
// itself carries null in that case.
QString LiveRelay::courseString(const MeetingProject &project)
{
    const std::optional<QUuid> category = project.categoryID();
    return category ? uuidText(*category) : u"none"_s;
}

// Takes the copies push works from. While translation is off the old translations stay in place,
// but encodeSegments ignores them.
void LiveRelay::refreshFrom(const LiveRecorder &recorder)
{
    lastSegments = recorder.segments();
    lastTranslate = recorder.translationOn();
    if (lastTranslate)
        lastTranslations = collectTranslations(recorder);
}

// Follows the window rule of encodeSegments, because a line in the window without an entry here is
// hashed and sent as untranslated.
QHash<qint64, QString> LiveRelay::collectTranslations(const LiveRecorder &recorder) const
{
    const QList<TranscriptSegment> segments = recorder.segments();
    const QHash<qint64, TranslationSegment> translations = recorder.translations();
    QHash<qint64, QString> collected;
    for (qsizetype index = live_relay_upload_detail::windowStart(segments.size(), fullPush); index < segments.size();
         ++index) {
        const auto found = translations.constFind(segments.at(index).id);
        if (found != translations.cend())
            collected.insert(found.key(), found->text);
    }
    return collected;
}

// Sends at most one request: a segments request when lines, interim text or status changed,
// otherwise a heartbeat if one is due or the course changed. What was sent is remembered only
// after success; lastRefresh values such as lastSegments are not touched here.
QCoro::Task<void> LiveRelay::push(LiveRecorder *recorder, MeetingProject *project, QString session)
{
    namespace detail = live_relay_upload_detail;
    // A copy of the shared flag outlives the relay, so it can still be read after the wait, when
    // `this` may be gone.
    const std::shared_ptr<bool> alive = m_alive;
    const QString status = recorder->phase() == LiveRecorder::Phase::recording ? u"recording"_s : u"paused"_s;
    // Taken before the request, so the intervals stored below run from sending, not from the
    // reply.
    const Date now = Clock::shared().now();
    const QList<TranscriptSegment> segments = recorder->segments();
    const EncodedSegments encoded = encodeSegments(segments, lastTranslations, lastTranslate, fullPush);
    QJsonArray batch = encoded.records;

    const QString interimText = recorder->latestVolatile().trimmed();
    // The line count serves as the number of the sentence still being spoken, so the id moves on
    // as soon as a line is added.
    const QString interimID = u"s"_s + QString::number(segments.size());
    if (interimID != pushedInterimID && interimText.isEmpty()) {
        // A new sentence that has no words yet: nothing for the server to show.
        pushedInterimID = interimID;
        pushedVolatile.clear();
    }
    // Finals come first and interim text takes a place only if one is left. Text that became empty
    // under the same id still goes out, which clears what was showing.
    bool sendInterim = batch.size() < kBatchLimit && !recorder->seedPending()
        && (interimID != pushedInterimID || interimText != pushedVolatile);
    // A text that only grows goes out at most every 0.8 s unless finals go with it.
    if (sendInterim && interimID == pushedInterimID && !interimText.isEmpty() && batch.isEmpty()
        && now.timeIntervalSince(volatileAt) < detail::kInterimEvery - detail::kDateResolution)
        sendInterim = false;
    if (sendInterim) {
        batch.append(QJsonObject{{u"id"_s, interimID},
                                 {u"text"_s, graphemePrefix(interimText, detail::kTextLimit)},
                                 {u"final"_s, false},
                                 {u"start_ms"_s, interimStartMs(segments)}});
    }

    const bool statusChanged = status != lastStatus;
    const std::optional<QUuid> category = project->categoryID();
    const QString course = courseString(*project);
    const bool courseChanged = categorySynced && *categorySynced != course;

    QJsonObject body{{u"device_id"_s, LiveAPI::liveDeviceID()},
                     {u"status"_s, status},
                     {u"elapsed_ms"_s, timelineMs(recorder->recordedSeconds())}};
    if (courseChanged)
        body.insert(u"category_id"_s, category ? QJsonValue(course) : QJsonValue(QJsonValue::Null));

    // A status change alone also uses the segments request, with an empty list.
    const bool segmentsRequest = !batch.isEmpty() || statusChanged;
    // A changed course does not wait for the 10 s to pass; it goes out with a heartbeat at once.
    if (!segmentsRequest && now.timeIntervalSince(lastSentAt) < detail::kHeartbeatEvery && !courseChanged)
        co_return;
    if (segmentsRequest)
        body.insert(u"segments"_s, batch);

    const LiveReply reply =
        co_await LiveAPI::send(u"POST"_s, LiveAPI::sessionPath(session, segmentsRequest ? u"/segments"_s : u"/heartbeat"_s),
                               body, detail::kRequestTimeout, m_lifetime);
    // The session may have been replaced during the wait, and a late reply must not mark lines as
    // pushed for the new one.
    if (!*alive || m_sessionID != session)
        co_return;

    std::optional<LiveError> failure;
    if (!reply.value) {
        failure = reply.value.error();
    } else if (!segmentsRequest) {
        const std::optional<LiveSession> answer = LiveSession::decode(*reply.value);
        if (!answer) {
            // A heartbeat answer that cannot be decoded is handled like being offline: back off
            // and keep the session.
            failure = LiveError::offline();
        } else if (answer->status == u"ended"_s) {
            co_await sessionLost(u"session_ended"_s, answer);
            co_return;
        }
    }
    if (failure) {
        if (sessionIsLost(*failure)) {
            co_await sessionLostFromError(*failure);
            co_return;
        }
        // `pushed` is unchanged, so the failed lines count as new, and the full pass also reaches
        // those that leave the window before the retry.
        fullPush = true;
        backOff();
        co_return;
    }

    if (courseChanged)
        categorySynced = course;
    for (auto it = encoded.hashes.cbegin(); it != encoded.hashes.cend(); ++it)
        pushed.insert(it.key(), it.value());
    if (sendInterim) {
        pushedInterimID = interimID;
        pushedVolatile = interimText;
        volatileAt = now;
        // Remembered so that encodeSegments can take the text back if the sentence turns out to be
        // an acknowledgement.
        if (!interimText.isEmpty())
            interimIDs.insert(interimID);
    }
    // A filled batch may have left lines behind, so the full pass goes on until one comes out
    // below the limit.
    if (fullPush && encoded.hashes.size() < kBatchLimit)
        fullPush = false;
    lastStatus = status;
    lastSentAt = now;
    failures = 0;
}

// Forgets all that the lost session had accepted, so the next session gets the lines again, on a
// timeline that starts at the recording's zero. recordingID is left as it is.
void LiveRelay::resetSession()
{
    setSessionID(std::nullopt);
    pushed.clear();
    interimIDs.clear();
    pushedInterimID.clear();
    pushedVolatile.clear();
    lastStatus.clear();
    fullPush = true;
    sessionSince = kNoSession;
    sessionBase = 0.0;
    seededCount = 0;
    categorySynced.reset();
    // A lost session is registered again soon: 2 s after the first loss, 4 s after any later one.
    ++failures;
    retryAt = Clock::shared().now().addingTimeInterval(std::min(std::pow(2.0, std::min(failures, 2)), 15.0));
}

} // namespace pelko
