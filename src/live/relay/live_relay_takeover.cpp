// Continuing another device's recording here: the viewer's request, the claim that moves the live session to
// this device (with its retries and what the user is told when it fails), and the check before a paused
// recording is resumed here while another device may hold it.
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/grapheme_text.h"
#include "core/snackbar_center.h"
#include "live/live_catch_up.h"
#include "live/relay/live_relay.h"
#include "live/wire/live_api.h"
#include "platform/network_policy.h"

#include <QDateTime>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace pelko {

namespace live_relay_takeover_detail {

constexpr double kClaimTimeout = 20.0;
constexpr int kClaimAttempts = 3;
constexpr double kRefusedToastSeconds = 5.0;
constexpr double kStoppedToastSeconds = 6.0;
constexpr qsizetype kTitleLimit = 200;

// The takeover form of the session request: the other device's recording id exactly as it came, its title and
// languages; never a course, and no elapsed time of its own.
QJsonObject claimBody(const LiveSession &from)
{
    QJsonObject body{
        {u"device_id"_s, LiveAPI::liveDeviceID()},
        {u"device_name"_s, LiveAPI::deviceName()},
        {u"platform"_s, QString::fromLatin1(kLivePlatformWord)},
        {u"recording_id"_s, from.recordingID.value_or(QString())},
        {u"takeover"_s, true},
        {u"elapsed_ms"_s, 0},
    };
    if (from.title && !from.title->isEmpty())
        body.insert(u"title"_s, graphemePrefix(*from.title, kTitleLimit));
    if (from.sourceLanguage)
        body.insert(u"source_language"_s, *from.sourceLanguage);
    if (from.targetLanguage)
        body.insert(u"target_language"_s, *from.targetLanguage);
    return body;
}

// When a session's `started_at` says it began; nothing when absent or unreadable.
std::optional<QDateTime> startOf(const LiveSession &session)
{
    if (!session.startedAt)
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(*session.startedAt, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(*session.startedAt, Qt::ISODate);
    return parsed.isValid() ? std::optional(parsed) : std::nullopt;
}

// Failures that may pass: the claim asks again.
bool mayPass(const LiveError &error)
{
    return error.kind == LiveError::Kind::unavailable || error.kind == LiveError::Kind::offline
           || error.isServer(u"conflict"_s);
}

} // namespace live_relay_takeover_detail

void LiveRelay::markTakeover(const LiveSession &from)
{
    takeoverNext = true;
    takeoverFrom = from;
    takeoverAt = Clock::shared().now();
}

void LiveRelay::clearTakeover()
{
    takeoverNext = false;
    takeoverFrom.reset();
}

bool LiveRelay::takeoverFresh()
{
    if (takeoverNext && Clock::shared().now().timeIntervalSince(takeoverAt) > kTakeoverMarkSeconds)
        clearTakeover();
    return takeoverNext;
}

bool LiveRelay::takeoverPending()
{
    return takeoverFresh() && takeoverFrom && takeoverFrom->recordingID;
}

QCoro::Task<std::optional<LiveTakeoverPlan>> LiveRelay::claimTakeover()
{
    namespace detail = live_relay_takeover_detail;
    const std::shared_ptr<bool> alive = m_alive;
    if (!takeoverFresh()) {
        clearTakeover();
        co_return std::nullopt;
    }
    const std::optional<LiveSession> from = takeoverFrom;
    // An id that is not a UUID never goes into a request: it came from another device.
    const std::optional<QUuid> recording =
        from && from->recordingID ? LiveTakeoverPlan::parseRecordingID(*from->recordingID) : std::nullopt;
    if (!recording) {
        clearTakeover();
        co_return std::nullopt;
    }
    const QJsonObject body = detail::claimBody(*from);
    setHandoffProjectID(std::nullopt);

    std::optional<LiveSession> session;
    std::optional<QString> blockedBy;
    for (int attempt = 0; attempt < detail::kClaimAttempts; ++attempt) {
        const LiveReply reply =
            co_await LiveAPI::send(u"POST"_s, u"/v1/live/sessions"_s, body, detail::kClaimTimeout, m_lifetime);
        if (!*alive)
            co_return std::nullopt;
        LiveError failure = LiveError::offline();
        if (reply.value) {
            session = LiveSession::decode(*reply.value);
            if (session)
                break;
        } else {
            failure = reply.value.error();
        }
        if (failure.isServer(u"another_device_recording"_s)) {
            const std::optional<LiveSession> recorder = failure.session();
            blockedBy = recorder ? recorder->deviceName : bilingualText(u"另一台设备"_s, u"Another device"_s);
            break;
        }
        if (!detail::mayPass(failure) || attempt + 1 == detail::kClaimAttempts)
            break;
        // A cancelled pause still leads to the next attempt; only the relay's end stops the claim.
        const bool slept = co_await Clock::shared().sleep(liveBackoff(attempt), m_lifetime);
        Q_UNUSED(slept);
        if (!*alive)
            co_return std::nullopt;
    }
    clearTakeover();

    if (blockedBy) {
        SnackbarCenter::shared().show(bilingualText(*blockedBy + u" 正在录音，没能接过来"_s,
                                                    LocalizedText(u"%@ is recording. Couldn’t take over."_s, {*blockedBy})),
                                      {}, detail::kRefusedToastSeconds);
        co_return std::nullopt;
    }
    if (!session) {
        SnackbarCenter::shared().show(bilingualText(u"没能接过来，请检查网络"_s, u"Couldn’t take over. Check your connection."_s),
                                      {}, detail::kRefusedToastSeconds);
        co_return std::nullopt;
    }
    if (!session->continuedFrom && session->offsetMs.value_or(0.0) <= 0.0) {
        // The other device had stopped already, so the server opened a new session: it is of no use here. The
        // end goes out on its own; its outcome changes nothing.
        const QJsonObject end{{u"device_id"_s, LiveAPI::liveDeviceID()}};
        LiveAPI::send(u"POST"_s, LiveAPI::sessionPath(session->id, u"/end"_s), end, detail::kClaimTimeout);
        SnackbarCenter::shared().show(bilingualText(u"那台设备已停止录音，可以开始新录音"_s,
                                                    u"That device stopped. Start a new recording."_s),
                                      {}, detail::kStoppedToastSeconds);
        co_return std::nullopt;
    }

    // The session is this device's now, on the other device's timeline; the recorder starts on this recording
    // id, so the main loop keeps this binding and offers every segment again.
    recordingID = *recording;
    setSessionID(session->id);
    setDetached(false);
    pushed.clear();
    interimIDs.clear();
    pushedInterimID.clear();
    pushedVolatile.clear();
    lastStatus = u"recording"_s;
    lastSentAt = Clock::shared().now();
    failures = 0;
    retryAt = Date::distantPast();
    fullPush = true;
    sessionSince = double(Clock::shared().monotonicNow().count()) / 1000.0;
    sessionBase = session->offsetMs.value_or(0.0) / 1000.0;
    categorySynced = normalizedCategory(session->categoryID);
    adoptCategory = categorySynced;
    rememberOwnSession(*recording, session->id);
    Q_EMIT recordingBound(true);
    // The session the claim opened here began now; the recording began with the other device's session, or
    // before it, and keeps that start.
    LiveSession held = *session;
    const std::optional<QDateTime> began = detail::startOf(*from);
    const std::optional<QDateTime> claimed = detail::startOf(*session);
    if (began && (!claimed || *began < *claimed))
        held.startedAt = from->startedAt;
    co_return LiveTakeoverPlan{held, *recording, {}, std::nullopt, false};
}

std::optional<LiveSession> LiveRelay::resumeConflict(const LiveRecorder &recorder) const
{
    if (recorder.phase() != LiveRecorder::Phase::paused)
        return std::nullopt;
    if (m_sessionID && !m_detached)
        return std::nullopt;
    if (!watchedOther || watchedOther->pausedAway())
        return std::nullopt;
    return watchedOther;
}

} // namespace pelko
