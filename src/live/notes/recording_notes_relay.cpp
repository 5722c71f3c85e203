#include "live/notes/recording_notes_relay.h"

#include "core/clock.h"
#include "core/stored_json.h"
#include "live/relay/live_relay.h"
#include "live/wire/live_api.h"
#include "model/meeting_project.h"

using namespace Qt::StringLiterals;

namespace pelko {

namespace recording_notes_relay_detail {

constexpr Milliseconds kLiveWait{1000};
constexpr Milliseconds kIdleWait{15000};
constexpr double kRequestTimeout = 20.0;
// The version check runs on every this many passes that find the model following.
constexpr int kCheckEvery = 3;
constexpr double kEditDelay = 1.0;

} // namespace recording_notes_relay_detail

RecordingNotesRelay &RecordingNotesRelay::shared()
{
    static RecordingNotesRelay relay(LiveRelay::shared());
    return relay;
}

RecordingNotesRelay::RecordingNotesRelay(LiveRelay &relay, QObject *parent)
    : QObject(parent)
    , m_relay(relay)
{
}

RecordingNotesRelay::~RecordingNotesRelay()
{
    *m_alive = false;
    m_lifetime.cancel();
}

LiveRecorder *RecordingNotesRelay::recorder() const
{
    return m_relay.currentRecorder();
}

void RecordingNotesRelay::start()
{
    if (m_started)
        return;
    m_started = true;
    runLoop();
}

QCoro::Task<> RecordingNotesRelay::runLoop()
{
    const std::shared_ptr<bool> alive = m_alive;
    const CancelToken lifetime = m_lifetime;
    while (*alive && !lifetime.isCancelled()) {
        co_await tick();
        if (!*alive || lifetime.isCancelled())
            co_return;
        co_await wait();
    }
}

void RecordingNotesRelay::recorderPhaseChanged(LiveRecorder::Phase phase)
{
    if (LiveRecorder::isActivePhase(phase) && m_sleeper)
        m_sleeper->cancel();
}

QCoro::Task<> RecordingNotesRelay::wait()
{
    namespace detail = recording_notes_relay_detail;
    const std::shared_ptr<bool> alive = m_alive;
    const LiveRecorder *current = recorder();
    if (!m_model && !m_relay.sessionID() && !(current && current->isActive())) {
        m_sleeper = CancelToken();
        const CancelToken sleeper = *m_sleeper;
        const quint64 onEnd = m_lifetime.onCancel([sleeper] { sleeper.cancel(); });
        co_await Clock::shared().sleep(detail::kIdleWait, sleeper);
        if (!*alive)
            co_return;
        m_lifetime.removeCallback(onEnd);
        m_sleeper.reset();
        co_return;
    }
    co_await Clock::shared().sleep(detail::kLiveWait, m_lifetime);
}

void RecordingNotesRelay::setModel(std::shared_ptr<LiveNotesModel> model)
{
    if (m_model == model)
        return;
    m_model = std::move(model);
    Q_EMIT modelChanged();
}

QCoro::Task<> RecordingNotesRelay::tick()
{
    namespace detail = recording_notes_relay_detail;
    const std::shared_ptr<bool> alive = m_alive;
    const std::optional<QString> sessionID = m_relay.sessionID();
    LiveRecorder *current = recorder();
    MeetingProject *project = current ? current->project() : nullptr;
    if (!sessionID || !project) {
        if (const std::shared_ptr<LiveNotesModel> closing = m_model) {
            co_await closing->close();
            if (*alive && m_model == closing) {
                setModel(nullptr);
                m_projectID.reset();
                m_lastLocal.reset();
            }
        }
        co_return;
    }
    if (!m_model || m_model->sessionID() != *sessionID) {
        if (const std::shared_ptr<LiveNotesModel> closing = m_model) {
            co_await closing->close();
            if (!*alive)
                co_return;
        }
        const QPointer<MeetingProject> guarded(project);
        const QUuid projectID = project->id();
        auto model = std::make_shared<LiveNotesModel>(*sessionID);
        model->recordingID = uuidText(projectID);
        model->rememberBase = true;
        model->readLocal = [guarded] { return RecordingNotesRelay::readLocal(guarded); };
        const QPointer<RecordingNotesRelay> self(this);
        model->writeLocal = [guarded, self](const SummaryDocument &document) {
            if (self)
                self->writeLocal(guarded, document);
            else if (guarded)
                guarded->setNotesDocument(document);
        };
        setModel(model);
        m_projectID = projectID;
        m_lastLocal = project->notesDocData();
        co_await model->load();
        co_return;
    }
    const std::optional<QByteArray> stored = project->notesDocData();
    if (stored != m_lastLocal) {
        m_lastLocal = stored;
        m_model->schedulePut(false, detail::kEditDelay);
    }
    ++m_pollCount;
    Q_EMIT pollCountChanged(m_pollCount);
    if (m_pollCount % detail::kCheckEvery == 0)
        co_await checkVersion(m_model, *sessionID);
}

QCoro::Task<> RecordingNotesRelay::checkVersion(std::shared_ptr<LiveNotesModel> model, QString sessionID)
{
    const std::shared_ptr<bool> alive = m_alive;
    const QString path = u"/v1/live/active"_s + LiveAPI::query({{u"device_id"_s, LiveAPI::liveDeviceID()}});
    const LiveReply reply = co_await LiveAPI::send(u"GET"_s, path, std::nullopt,
                                                   recording_notes_relay_detail::kRequestTimeout, m_lifetime);
    if (!*alive || !reply.value)
        co_return;
    const std::optional<LiveActive> active = LiveActive::decode(*reply.value);
    if (!active || !active->session || active->session->id != sessionID)
        co_return;
    co_await model->catchUp(active->session->notesVersion);
}

bool RecordingNotesRelay::follows(const QUuid &recording) const
{
    return m_model && m_projectID == recording;
}

bool RecordingNotesRelay::isLive(const QUuid &recording) const
{
    const LiveRecorder *current = recorder();
    if (current && current->isActive() && current->project() && current->project()->id() == recording)
        return true;
    return follows(recording);
}

QCoro::Task<> RecordingNotesRelay::pushLocalNow()
{
    const std::shared_ptr<LiveNotesModel> model = m_model;
    if (!model)
        co_return;
    const LiveRecorder *current = recorder();
    if (const MeetingProject *project = current ? current->project() : nullptr; project && project->id() == m_projectID)
        m_lastLocal = project->notesDocData();
    co_await model->flush(true);
}

SummaryDocument RecordingNotesRelay::readLocal(const QPointer<MeetingProject> &project)
{
    if (project) {
        if (std::optional<SummaryDocument> document = project->notesDocument())
            return std::move(*document);
    }
    return LiveNotesModel::defaultLocal();
}

void RecordingNotesRelay::writeLocal(const QPointer<MeetingProject> &project, const SummaryDocument &document)
{
    if (!project)
        return;
    project->setNotesDocument(document);
    project->setUpdatedAt(Clock::shared().now());
    LiveRelay::saveRecording(*project);
    m_lastLocal = project->notesDocData();
    const QUuid id = project->id();
    const int count = m_reloads.value(id, 0) + 1;
    m_reloads.insert(id, count);
    Q_EMIT reloadsChanged(id, count);
}

} // namespace pelko
