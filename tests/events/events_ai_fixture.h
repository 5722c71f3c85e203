/*
 * Lets the event tests run the real library, settings and request code while everything around
 * them is under control. A test class calls startServer() once and reset() before each test, fills
 * the library through recording(), sets the gateway's replies with answer() or answerWith(), and
 * reads the requests back with sent(). Settings, clock and key storage are installed as
 * process-wide shared objects, so release() has to take the first two out again.
 */
#pragma once
// Shared by the event scan and de-duplication tests: a real library file and settings file in a temporary folder,
// the fake gateway as the signed-in user's API root, the manual clock, Shanghai time, and recordings built from
// small action-item lists.
#include "ai/ai_usage_guard.h"
#include "core/clock.h"
#include "core/settings.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "model/transcript_segment.h"
#include "platform/api_base_url.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "support/fake_server.h"
#include "support/gateway_replies.h"
#include "support/time_zone_override.h"
#include "event_test_dates.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace pelko::test {

class EventsAIFixture
{
public:
    static inline const QString kPath = QStringLiteral("/v1/chat/completions");

    EventsAIFixture() : m_zone(QStringLiteral("Asia/Shanghai")) {}

    bool startServer()
    {
        if (!m_server.start())
            return false;
        // The address is known once the server has started, so the variable is set after that.
        qputenv(kAPIBaseURLVariable, m_server.baseUrl().toString().toUtf8());
        return true;
    }
    static void stopServer() { qunsetenv(kAPIBaseURLVariable); }

    // Before every test: a fresh library and settings file, signed in as U1, the clock at `now`.
    void reset(Date now)
    {
        // The library is closed before its folder goes: assigning a new QTemporaryDir deletes the
        // old one with its files.
        m_store.reset();
        m_folder = std::make_unique<QTemporaryDir>();
        m_settings = std::make_shared<Settings>(m_folder->filePath(QStringLiteral("settings.json")));
        Settings::setStandard(m_settings);
        KeychainStore::setStorage(std::make_shared<InMemoryKeyStorage>());
        // The account session is a JSON text, and saving it is what signs the user in. It has to
        // follow setStorage(), or it would land in the previous storage.
        KeychainStore::save(QStringLiteral("{\"user\":{\"id\":\"U1\"},\"session_token\":\"tok-1\"}"),
                            KeychainStore::Key::accountSession);
        AIUsageGuard::resetForTesting();
        m_clock = std::make_shared<ManualClock>(now);
        Clock::setShared(m_clock);
        m_store = std::move(LibraryStore::open(m_folder->filePath(QStringLiteral("library.sqlite"))).value());
        m_server.clearRequests();
        // Until a test sets its own reply, a chat request gets a server error, so a forgotten
        // answer cannot pass as a result.
        m_server.route("POST", kPath, FakeResponse::json(500, QJsonObject()));
    }
    void release()
    {
        // The store is closed while the shared clock and settings are still in place.
        m_store.reset();
        Clock::setShared(nullptr);
        Settings::setStandard(nullptr);
    }

    static void signOut() { KeychainStore::remove(KeychainStore::Key::accountSession); }

    LibraryStore &store() { return *m_store; }
    Settings &settings() { return *m_settings; }
    ManualClock &clock() { return *m_clock; }
    FakeServer &server() { return m_server; }

    // The replies are handed out in order, one per request, for code that asks more than once.
    void answer(const QList<FakeResponse> &replies) { m_server.routeSequence("POST", kPath, replies); }
    void answerWith(FakeServer::Handler handler) { m_server.route("POST", kPath, std::move(handler)); }
    QList<RecordedRequest> sent() const { return m_server.requests("POST", kPath); }
    static QString userText(const RecordedRequest &request) { return messageContent(request, QStringLiteral("user")); }

    // A completed recording with a summary of `items` and, unless empty, a transcript of `segments`.
    MeetingProject *recording(const QString &title, Date createdAt, const QList<ActionItem> &items,
                              const QStringList &segments = {QStringLiteral("Hello class.")})
    {
        // The store takes ownership. The returned pointer is borrowed and ends with the store at
        // the next reset() or release().
        MeetingProject *project =
            m_store->insert(std::make_unique<MeetingProject>(title, SourceKind(SourceKind::recording)));
        project->setCreatedAt(createdAt);
        project->setStatusRaw(QStringLiteral("completed"));
        MeetingSummary summary;
        summary.actionItems = items;
        project->setSummary(summary);
        QList<TranscriptSegment> transcript;
        // Segment ids count from 1, so the first text gets id 1.
        for (qsizetype i = 0; i < segments.size(); ++i) {
            TranscriptSegment segment;
            segment.id = i + 1;
            segment.text = segments[i];
            transcript.append(segment);
        }
        if (!transcript.isEmpty())
            project->setTranscript(transcript);
        (void)m_store->save();
        return project;
    }

    // Without a due date the item stays undated, and it is important unless the caller says
    // otherwise.
    static ActionItem item(const QString &task, std::optional<QString> due = std::nullopt, bool important = true)
    {
        ActionItem action;
        action.task = task;
        action.important = important;
        action.dueDate = std::move(due);
        return action;
    }

private:
    TimeZoneOverride m_zone;
    FakeServer m_server;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::shared_ptr<Settings> m_settings;
    std::shared_ptr<ManualClock> m_clock;
    // Declared last and so destroyed first, which closes the library file before m_folder removes
    // the directory.
    std::unique_ptr<LibraryStore> m_store;
};

} // namespace pelko::test
