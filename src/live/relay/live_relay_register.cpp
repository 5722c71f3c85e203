// Asking the server for a live session for the recording being made: the look at this device's own session of
// the same recording (to stay on its timeline), the registering request, and what a refusal means.
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/grapheme_text.h"
#include "core/snackbar_center.h"
#include "core/stored_json.h"
#include "live/relay/live_relay.h"
#include "live/wire/live_api.h"
#include "model/meeting_project.h"
#include "model/speech_language.h"
#include "model/translation_language.h"
#include "platform/network_policy.h"

#include <QJsonObject>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace live_relay_register_detail {

constexpr double kPreCheckTimeout = 8.0;
constexpr double kRegisterTimeout = 20.0;
constexpr double kConflictRetry = 0.5;
constexpr double kRefusalToastSeconds = 6.0;

// Where this device's own, still open session of the same recording began, in seconds of recording time.
QCoro::Task<double> ownSessionOffset(QString recording, CancelToken cancel)
{
    const QString path = u"/v1/live/active"_s + LiveAPI::query({{u"wait"_s, u"0"_s},
                                                                  {u"state"_s, QString()},
                                                                  {u"device_id"_s, LiveAPI::liveDeviceID()}});
    // A failed or unreadable answer gives 0.0, the same as no earlier session, so this check
    // cannot block the registration.
    const LiveReply reply = co_await LiveAPI::send(u"GET"_s, path, std::nullopt, kPreCheckTimeout, cancel);
    const std::optional<LiveActive> active = reply.value ? LiveActive::decode(*reply.value) : std::nullopt;
    if (!active || !active->session)
        co_return 0.0;
    const LiveSession &session = *active->session;
    // An offset from another device, from an ended session or from another recording would shift
    // the timeline, so each of these counts as no offset. Here a missing thisDevice is not enough:
    // it must be true.
    if (session.thisDevice != true || session.status == u"ended"_s || !session.recordingID
        || session.recordingID->compare(recording, Qt::CaseInsensitive) != 0)
        co_return 0.0;
    // Converts milliseconds to seconds: 90000 becomes 90.0, and a session without an offset starts
    // at 0.0.
    co_return session.offsetMs.value_or(0.0) / 1000.0;
}

// A stored language that is not recognised falls back to US English, so the request has a source
// language in any case.
QString sourceLanguage(const MeetingProject &project)
{
    return SpeechLanguage::fromRaw(project.speechLanguageRaw()).value_or(SpeechLanguage(SpeechLanguage::enUS)).toRaw();
}

// An unrecognised translation language falls back to the first one in the list.
QString targetLanguage(const MeetingProject &project)
{
    return TranslationLanguage::fromRaw(project.translationLanguageRaw())
        .value_or(TranslationLanguage::allCases().front())
        .code();
}

} // namespace live_relay_register_detail

// Makes a single attempt. It ends with a session set, a time for the next attempt, or the relay
// detached; it also returns without a result if the relay or its recording changed during a wait.
QCoro::Task<void> LiveRelay::registerSession(LiveRecorder *recorder, MeetingProject *project)
{
    namespace detail = live_relay_register_detail;
    const std::shared_ptr<bool> alive = m_alive;
    const QUuid recording = project->id();
    const QString recordingText = uuidText(recording);

    double baseOffset = 0.0;
    // Up to one second of recording the check is skipped and the offset stays 0.0, which spares a
    // fresh recording a request of up to 8 seconds.
    if (recorder->recordedSeconds() > 1.0) {
        baseOffset = co_await detail::ownSessionOffset(recordingText, m_lifetime);
        if (!*alive)
            co_return;
    }
    // The wait above may have let the relay change recordings or gain a session; registering now
    // would then create an unwanted second one.
    if (recordingID != recording || m_sessionID)
        co_return;

    // The recorder and the project are read only before the request: either may be gone when it returns.
    const std::optional<QUuid> category = project->categoryID();
    const QString sentCourse = category ? uuidText(*category) : u"none"_s;
    // elapsed_ms counts from the start of the own open session, not of the recording: 125.5
    // seconds recorded with an offset of 60.0 gives 65500. An offset beyond the recorded time
    // gives 0, not a negative value.
    QJsonObject body{
        {u"device_id"_s, LiveAPI::liveDeviceID()},
        {u"device_name"_s, LiveAPI::deviceName()},
        {u"platform"_s, QString::fromLatin1(kLivePlatformWord)},
        {u"recording_id"_s, recordingText},
        {u"title"_s, graphemePrefix(project->displayTitle(), 200)},
        {u"source_language"_s, detail::sourceLanguage(*project)},
        {u"elapsed_ms"_s, qint64(std::trunc(std::max(0.0, recorder->recordedSeconds() - baseOffset) * 1000.0))},
    };
    if (project->translationEnabled() || recorder->translationOffered())
        body.insert(u"target_language"_s, detail::targetLanguage(*project));
    if (category)
        body.insert(u"category_id"_s, sentCourse);

    const LiveReply reply =
        co_await LiveAPI::send(u"POST"_s, u"/v1/live/sessions"_s, body, detail::kRegisterTimeout, m_lifetime);
    if (!*alive)
        co_return;
    // From here on exactly one of the two is set. A successful reply that cannot be decoded is
    // treated like being offline and so ends in backOff.
    std::optional<LiveError> failure;
    std::optional<LiveSession> session;
    if (reply.value) {
        session = LiveSession::decode(*reply.value);
        if (!session)
            failure = LiveError::offline();
    } else {
        failure = reply.value.error();
    }
    // The relay may have moved on to another recording meanwhile: then the answer is of no use.
    if (recordingID != recording)
        co_return;

    if (session) {
        setSessionID(session->id);
        // If a course was sent and the answer names none, the sent one counts as synced. Otherwise
        // the server's value is taken, which may differ from what was sent.
        categorySynced = session->categoryID || !category ? normalizedCategory(session->categoryID) : sentCourse;
        rememberOwnSession(recording, session->id);
        // In seconds of the monotonic clock; checkWatchedSession compares it with requestUptime to
        // pass over sightings older than this session.
        sessionSince = double(Clock::shared().monotonicNow().count()) / 1000.0;
        failures = 0;
        // A new session has received nothing yet, so the progress kept for an earlier one must not
        // limit the next push. Clearing lastStatus likewise forgets the status last sent.
        fullPush = true;
        lastStatus.clear();
        sessionBase = session->offsetMs.value_or(0.0) / 1000.0;
        co_return;
    }

    // A conflict is tried again after half a second and does not go through backOff.
    if (failure->isServer(u"conflict"_s)) {
        retryAt = Clock::shared().now().addingTimeInterval(detail::kConflictRetry);
        co_return;
    }
    // Other failures are taken as temporary. Only another_device_recording goes on to the lines
    // below, where the relay detaches.
    if (!failure->isServer(u"another_device_recording"_s)) {
        backOff();
        co_return;
    }
    // If the blocking session carries this same recording on another device, the recording has
    // moved there and is stopped here. If it is about something else, the recording goes on here
    // without a live session.
    const std::optional<LiveSession> blocking = failure->session();
    if (blocking && blocking->recordingID && blocking->recordingID->compare(recordingText, Qt::CaseInsensitive) == 0
        && blocking->thisDevice != true) {
        continuedElsewhere(*blocking);
        co_return;
    }
    setDetached(true);
    const QString device = blocking ? blocking->deviceName : bilingualText(u"另一台设备"_s, u"Another device"_s);
    SnackbarCenter::shared().show(bilingualText(device + u" 正在录音，这条只存在本机"_s,
                                                LocalizedText(u"%@ is recording. This one stays here."_s, {device})),
                                  {}, detail::kRefusalToastSeconds);
}

} // namespace pelko
