#pragma once
// What the relay tests share: the fake server on 127.0.0.1, the manual clock, settings on a real file, key
// storage in memory holding a signed-in session, the account's library, and a recorder the test drives.
#include "account/account_session.h"
#include "core/clock.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "library/library_container.h"
#include "library/library_store.h"
#include "live/relay/live_recorder.h"
#include "live/relay/live_relay.h"
#include "live/wire/live_api.h"
#include "model/meeting_project.h"
#include "platform/api_base_url.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace pelko::test {

// The recorder as the relay reads it, set by the test. Phase changes reach the relay as the application's
// wiring forwards them.
class ScriptedRecorder final : public LiveRecorder
{
public:
    explicit ScriptedRecorder(LiveRelay *relay = nullptr) : m_relay(relay) {}

    Phase phase() const override { return m_phase; }
    MeetingProject *project() const override { return m_project; }
    QList<TranscriptSegment> segments() const override { return lines; }
    QHash<qint64, TranslationSegment> translations() const override { return translated; }
    QString latestVolatile() const override { return interim; }
    bool translationOn() const override { return offered || (m_project && m_project->translationEnabled()); }
    bool translationOffered() const override { return offered; }
    double recordedSeconds() const override { return seconds; }
    bool seedPending() const override { return seeding; }
    void dropPendingResume() override { ++droppedResumes; }
    double elapsed() const override { return clockSeconds; }
    qint64 transcriptCharacterCount() const override
    {
        qint64 count = 0;
        for (const TranscriptSegment &line : lines)
            count += line.text.trimmed().size();
        return count;
    }
    bool canStop() const override { return stoppable; }
    QCoro::Task<> stop(std::optional<QString> note, std::optional<QString> device) override
    {
        stops.append({note, device});
        // A stop that has not taken hold leaves the recorder as it was.
        if (stopsThatFail > 0) {
            --stopsThatFail;
            co_return;
        }
        setPhase(Phase::finished);
        co_return;
    }
    void reset() override
    {
        ++resets;
        m_project = nullptr;
        setPhase(Phase::idle);
    }

    void pause() override
    {
        ++pauses;
        setPhase(Phase::paused);
    }
    void resume() override
    {
        ++resumes;
        setPhase(Phase::recording);
    }

    void setPhase(Phase phase)
    {
        const bool changed = phase != m_phase;
        m_phase = phase;
        if (changed && m_relay)
            m_relay->recorderPhaseChanged(phase);
    }
    void setProject(MeetingProject *project) { m_project = project; }

    double seconds = 0.0;
    bool offered = false;
    bool seeding = false;
    int droppedResumes = 0;
    double clockSeconds = 0.0;
    bool stoppable = true;
    int stopsThatFail = 0;
    int resets = 0;
    int pauses = 0;
    int resumes = 0;
    struct Stop {
        std::optional<QString> note;
        std::optional<QString> device;
    };
    QList<Stop> stops;
    QList<TranscriptSegment> lines;
    QHash<qint64, TranslationSegment> translated;
    QString interim;

    // Appends a final line with the next id, spoken from `start` to `start` + 1 s.
    TranscriptSegment &addLine(const QString &text, double start)
    {
        TranscriptSegment line;
        line.id = lines.size();
        line.start = start;
        line.end = start + 1.0;
        line.text = text;
        lines.append(line);
        return lines.last();
    }

private:
    LiveRelay *m_relay;
    Phase m_phase = Phase::idle;
    MeetingProject *m_project = nullptr;
};

class LiveRelayFixture
{
public:
    inline static const QString kUser = QStringLiteral("U1");

    // A fresh server for every test, so that no route of an earlier test answers.
    std::unique_ptr<FakeServer> server;
    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<LiveRelay> relay;
    std::unique_ptr<ScriptedRecorder> recorder;
    QList<std::shared_ptr<HeldReply>> held;

    void setUp()
    {
        server = std::make_unique<FakeServer>();
        QVERIFY(server->start());
        held.clear();
        clock = std::make_shared<ManualClock>();
        Clock::setShared(clock);
        folder = std::make_unique<QTemporaryDir>();
        Settings::setStandard(std::make_shared<Settings>(folder->filePath(QStringLiteral("settings.json"))));
        KeychainStore::setStorage(std::make_shared<InMemoryKeyStorage>());
        LiveAPI::resetForTesting();
        qputenv(kAPIBaseURLVariable, server->baseUrl().toString().toUtf8());
        signIn();
        // A toast left by an earlier test would read as this one's.
        if (const std::optional<SnackbarCenter::Item> &toast = SnackbarCenter::shared().current())
            SnackbarCenter::shared().dismiss(toast->id);
        relay = std::make_unique<LiveRelay>();
        recorder = std::make_unique<ScriptedRecorder>(relay.get());
        relay->setRecorderSource([this] { return static_cast<LiveRecorder *>(recorder.get()); });
    }

    void tearDown()
    {
        relay.reset();
        settle();
        recorder.reset();
        LibraryContainer::resetForTesting();
        if (const std::optional<QString> accountFolder = LibraryContainer::accountFolder(kUser))
            QDir(*accountFolder).removeRecursively();
        qunsetenv(kAPIBaseURLVariable);
        KeychainStore::setStorage(nullptr);
        Settings::setStandard(nullptr);
        Clock::setShared(nullptr);
        held.clear();
        server.reset();
    }

    static void signIn()
    {
        KeychainStore::save(QStringLiteral(R"({"user":{"id":"U1","providers":[]},"session_token":"tok-1"})"),
                            KeychainStore::Key::accountSession);
    }
    static void signOut()
    {
        KeychainStore::remove(KeychainStore::Key::accountSession);
        LiveAPI::clearCachedToken();
    }

    // The message of the toast shown now, or the empty text.
    static QString shownToast() { return SnackbarCenter::shared().current().value_or(SnackbarCenter::Item()).message; }

    LibraryStore &library() { return LibraryContainer::shared().container(kUser); }

    MeetingProject *addProject(const QString &title)
    {
        MeetingProject *project = library().insert(std::make_unique<MeetingProject>(title, SourceKind::recording));
        project->setSpeechLanguageRaw(QStringLiteral("zh-CN"));
        return project;
    }

    std::shared_ptr<HeldReply> hold(const QByteArray &method, const QString &path)
    {
        held.append(HeldReply::make());
        server->route(method, path, FakeResponse::heldBy(held.last()));
        return held.last();
    }

    // Lets every request of the relay that is not held by the server come back.
    void settle()
    {
        QDeadlineTimer deadline(kHangLimit);
        for (;;) {
            QCoreApplication::processEvents();
            int waiting = 0;
            for (const auto &reply : std::as_const(held))
                waiting += reply->waiting();
            if (LiveAPI::requestsInFlight() <= waiting || deadline.hasExpired())
                break;
            QTest::qWait(1);
        }
        QCoreApplication::processEvents();
    }

    // Runs the manual clock forward in steps, letting requests come back between them.
    void run(std::chrono::milliseconds total, std::chrono::milliseconds step = std::chrono::milliseconds(100))
    {
        settle();
        for (std::chrono::milliseconds gone{0}; gone < total; gone += step) {
            clock->advance(std::min(step, total - gone));
            settle();
        }
    }

    // A server that takes every segments, heartbeat and end request of any session; exact routes still win.
    void acceptUploads()
    {
        server->routePrefix("POST", QStringLiteral("/v1/live/sessions/"), [](const RecordedRequest &request) {
            const QStringList parts = request.path.split(u'/');
            QJsonObject reply = session(parts.value(4));
            if (request.path.endsWith(QStringLiteral("/end")))
                reply.insert(QStringLiteral("status"), QStringLiteral("ended"));
            return FakeResponse::json(200, reply);
        });
    }

    // The requests to one session's endpoint ("segments", "heartbeat", "end"), in order.
    QList<RecordedRequest> sessionRequests(const QString &sessionID, const QString &endpoint) const
    {
        return server->requests("POST", QStringLiteral("/v1/live/sessions/%1/%2").arg(sessionID, endpoint));
    }

    QList<RecordedRequest> registrations() const
    {
        return server->requests("POST", QStringLiteral("/v1/live/sessions"));
    }

    static QJsonObject session(const QString &id, const QString &recording = {})
    {
        QJsonObject json{{QStringLiteral("id"), id},
                         {QStringLiteral("device_id"), QStringLiteral("dev-x")},
                         {QStringLiteral("device_name"), QStringLiteral("Desk")},
                         {QStringLiteral("platform"), QStringLiteral("mac")},
                         {QStringLiteral("status"), QStringLiteral("recording")}};
        if (!recording.isEmpty())
            json.insert(QStringLiteral("recording_id"), recording);
        return json;
    }
};

} // namespace pelko::test

Q_DECLARE_METATYPE(pelko::LiveRecorder::Phase)
