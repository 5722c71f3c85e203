/*
 * Sets up a whole processing run and lets a test steer and watch it. A test calls setUp(), signs
 * in and adds routes as needed, makes a project and starts process(), which returns while the run
 * may still be going; it then waits for transcriber calls or for the end. Transcribers come from a
 * shared book of scripts, and summaries from the fake server. StatusHistory listens to the project
 * meanwhile, and tearDown() takes things apart with the coordinator first.
 */
#pragma once
// What the tests of a whole processing run share: the library, a signed-in account whose gateway is the fake
// server, a coordinator whose transcribers may be scripted, imported source files, and the record of every status
// a project showed on its way.
#include "core/stored_json.h"
#include "library/file_store.h"
#include "platform/api_base_url.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "processing/processing_coordinator.h"
#include "processing_fixture.h"
#include "scripted_transcriber.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

namespace pelko::test {

// One status a project showed: written by a status update or a progress report.
struct ShownStatus {
    QString status;
    double progress = 0;
    std::optional<QString> message;
    bool operator==(const ShownStatus &other) const
    {
        // qFuzzyCompare is relative, so near zero it fails: 0 and 1e-15 would differ. Adding 1 to
        // both sides makes it a tolerance of about 1e-12, which suits a progress between 0 and 1.
        return status == other.status && qFuzzyCompare(1.0 + progress, 1.0 + other.progress)
            && message == other.message;
    }
};

// QTest finds this through the argument's namespace and prints it when a comparison fails. It
// frees the text with delete[], so the result has to come from qstrdup. A missing message prints
// as "-", for example "imported 0 -".
inline char *toString(const ShownStatus &shown)
{
    return qstrdup(QStringLiteral("%1 %2 %3").arg(shown.status).arg(shown.progress).arg(shown.message.value_or(QStringLiteral("-"))).toUtf8().constData());
}

// Every status, progress and message a project showed, one entry per change time written.
class StatusHistory : public QObject
{
public:
    // Recording starts here and the list begins empty, so the status the project already has is
    // not in it until a change time is written.
    explicit StatusHistory(MeetingProject &project) : m_project(&project)
    {
        // `this` is the context object, so the connection ends with the history and the lambda
        // cannot run on a destroyed one.
        connect(&project, &StoredRecord::changed, this, [this](int property) {
            // Only a write of the change time takes a sample. A status, progress or message set
            // without one goes unseen until the next, which keeps half-written combinations out of
            // the history.
            if (property != int(MeetingProject::Property::updatedAt) || !m_project)
                return;
            const ShownStatus shown{m_project->statusRaw(), m_project->progress(), m_project->statusMessage()};
            // Drops a repeat of the last entry only; a state that comes back after a different one
            // is recorded again.
            if (m_shown.isEmpty() || !(m_shown.last() == shown))
                m_shown.append(shown);
        });
    }
    const QList<ShownStatus> &shown() const { return m_shown; }
    // Merges neighbours with the same status: entries A 0, A 0.5, B 0, A 1 give A, B, A. The order
    // of the run stays visible without its progress steps.
    QStringList statuses() const
    {
        QStringList all;
        for (const ShownStatus &shown : m_shown) {
            if (all.isEmpty() || all.last() != shown.status)
                all.append(shown.status);
        }
        return all;
    }

private:
    // Becomes null when the project is deleted, for instance by a test that removes it during the
    // run, and the handler then does nothing.
    QPointer<MeetingProject> m_project;
    QList<ShownStatus> m_shown;
};

struct RunBench {
    ProcessingFixture fixture;
    std::shared_ptr<InMemoryKeyStorage> keys;
    std::unique_ptr<FakeServer> server;
    std::unique_ptr<ProcessingCoordinator> coordinator;
    std::shared_ptr<TranscriberBook> book;

    using Handler = std::function<void(const RecordedRequest &)>;

    void setUp()
    {
        // Comes first because the recording folder handed to the coordinator lies inside the
        // fixture's temporary folder.
        fixture.setUp();
        keys = std::make_shared<InMemoryKeyStorage>();
        KeychainStore::setStorage(keys);
        // The keychain cache outlives the storage behind it, so it is emptied after the swap;
        // otherwise a session from an earlier case could still be read.
        KeychainStore::clearCacheForTesting();
        server = std::make_unique<FakeServer>();
        QVERIFY(server->start());
        qputenv(kAPIBaseURLVariable, server->baseUrl().toString().toUtf8());
        book = std::make_shared<TranscriberBook>();
        coordinator = std::make_unique<ProcessingCoordinator>();
        // The book must exist by now: the factory copies the shared pointer when it is made, and
        // would keep a null one if built earlier.
        coordinator->setRunServices({recordingFolderOf(), scriptedTranscribers()});
    }
    void tearDown()
    {
        // The coordinator goes first, while the server, the keys and the library it works with
        // still exist.
        coordinator.reset();
        qunsetenv(kAPIBaseURLVariable);
        server.reset();
        KeychainStore::setStorage(nullptr);
        KeychainStore::clearCacheForTesting();
        // Imported files go to the app's Sources folder, not into the fixture's temporary one, so
        // they need removing here to stay out of the next case.
        QDir(FileStore::sourcesFolder()).removeRecursively();
        FileStore::clearTempFolder();
        fixture.tearDown();
    }

    std::function<QString(const QUuid &)> recordingFolderOf() const
    {
        // The root is worked out now and captured as text, so the function does not refer back to
        // the bench and can be called for as long as the coordinator keeps it.
        const QString root = fixture.folder->filePath(QStringLiteral("Recordings"));
        return [root](const QUuid &id) -> QString { return root + u'/' + uuidText(id); };
    }
    std::function<std::unique_ptr<TranscriptionService>(TranscriptionEngine, const CancelToken &)>
    scriptedTranscribers() const
    {
        // A local copy lets the lambda share ownership of the book instead of capturing the bench.
        const std::shared_ptr<TranscriberBook> scripts = book;
        return [scripts](TranscriptionEngine engine, const CancelToken &cancel) {
            // Noted each time a transcriber is made, so a test can check which engines were asked
            // for and in what order, a fallback included.
            scripts->engines.append(engine);
            return std::make_unique<ScriptedTranscriber>(scripts, cancel);
        };
    }

    // Not part of setUp(), so a case can also run signed out.
    void signIn()
    {
        QVERIFY(KeychainStore::save(QStringLiteral(R"({"user":{"id":"U1"},"session_token":"tok-1"})"),
                                    KeychainStore::Key::accountSession));
    }
    // The gateway writes a small summary; folder filing finds no chat route and gives up quietly.
    void routeSummary(Handler handler = {})
    {
        const QJsonObject summary{{QStringLiteral("overview"), QStringLiteral("We planned the release.")},
                                  {QStringLiteral("cardSummary"), QStringLiteral("Release plan")}};
        // The summary is JSON inside JSON: the chat reply carries it as a string in "content", as
        // a language model would return it.
        const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")},
                                  {QStringLiteral("content"),
                                   QString::fromUtf8(QJsonDocument(summary).toJson(QJsonDocument::Compact))}};
        const QJsonObject reply{
            {QStringLiteral("choices"),
             QJsonArray{QJsonObject{{QStringLiteral("index"), 0}, {QStringLiteral("message"), message},
                                    {QStringLiteral("finish_reason"), QStringLiteral("stop")}}}},
            {QStringLiteral("usage"),
             QJsonObject{{QStringLiteral("prompt_tokens"), 1200}, {QStringLiteral("completion_tokens"), 300}}}};
        // The handler runs before the reply is made, so a test can change or cancel something
        // while the run is waiting for its summary. It is captured by value because the route
        // outlives this call.
        server->route("POST", QStringLiteral("/v1/summaries/jobs"), [handler, reply](const RecordedRequest &request) {
            if (handler)
                handler(request);
            return FakeResponse::json(200, reply);
        });
    }
    QList<RecordedRequest> summaryRequests() const
    {
        return server->requests("POST", QStringLiteral("/v1/summaries/jobs"));
    }

    // A project imported from the file `storedName` in the Sources folder, written with `bytes` unless empty.
    MeetingProject *imported(SourceKind kind, const QString &storedName, const QByteArray &bytes = {})
    {
        // Without bytes no file is written, which leaves the project pointing at a missing source
        // unless the test has put one there itself. QVERIFY contains a bare return, so a function
        // that returns a value has to wrap it in a lambda; after a failure the code below still
        // runs.
        if (!bytes.isEmpty())
            [&] { QVERIFY(writeSource(storedName, bytes)); }();
        MeetingProject *project = fixture.addProject(storedName, kind);
        project->setStatusRaw(QStringLiteral("imported"));
        project->setSourceFileName(storedName);
        project->setStoredFileName(storedName);
        // addProject() saved the project before these fields were set, so a second save is needed
        // for the database to hold them.
        [&] { QVERIFY(fixture.store->save()); }();
        return project;
    }
    // A short write counts as failure too, so a test does not go on with a truncated source.
    static bool writeSource(const QString &storedName, const QByteArray &bytes)
    {
        QFile file(FileStore::storedFilePath(storedName));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    // A WAV whose header claims `seconds` of 1 kHz 8-bit mono audio; the file is sparse, so a six-hour claim
    // costs no disk. Zero seconds gives a file whose duration cannot be read.
    static bool writeClaimedWav(const QString &path, double seconds)
    {
        const quint32 rate = 1000;
        // One byte per sample and one channel make a second 1000 bytes: six hours are 21600 s, or
        // 21,600,000 bytes. The size has to fit the 32-bit field of the format, so `seconds` must
        // not be negative and must stay below about 4.29 million.
        const quint32 dataBytes = quint32(qRound64(seconds * rate));
        QByteArray header;
        // Copies the bytes as they lie in memory; callers convert to little-endian first, so the
        // header comes out the same on either kind of machine.
        const auto u32 = [&](quint32 value) { header.append(reinterpret_cast<const char *>(&value), 4); };
        const auto u16 = [&](quint16 value) { header.append(reinterpret_cast<const char *>(&value), 2); };
        header.append("RIFF");
        // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk
        // and 8 for the data chunk's head make 36, plus the data.
        u32(qToLittleEndian<quint32>(36 + dataBytes));
        header.append("WAVEfmt ");
        u32(qToLittleEndian<quint32>(16));
        u16(qToLittleEndian<quint16>(1));
        u16(qToLittleEndian<quint16>(1));
        u32(qToLittleEndian<quint32>(rate));
        // Bytes per second, equal to the sample rate only because a frame is a single byte; a
        // change of channels or sample width has to change this and the block size below.
        u32(qToLittleEndian<quint32>(rate));
        u16(qToLittleEndian<quint16>(1));
        u16(qToLittleEndian<quint16>(8));
        header.append("data");
        u32(qToLittleEndian<quint32>(dataBytes));
        QFile file(path);
        // Only the 44 header bytes are written, and resize() then extends the file to the length
        // the header claims, so a reader that checks one against the other finds them in
        // agreement.
        return file.open(QIODevice::WriteOnly) && file.write(header) == header.size()
            && file.resize(header.size() + dataBytes);
    }

    // A run that the test watches; the coroutine keeps going while the test advances the clock.
    struct Watched {
        // Shared between the coroutine and the test, so either may let go of it first.
        bool finished = false;
    };
    std::shared_ptr<Watched> process(MeetingProject &project, bool afterRecording = false, CancelToken cancel = {})
    {
        auto watched = std::make_shared<Watched>();
        // The lambda captures nothing on purpose: a coroutine copies its parameters into its
        // frame, but captures stay in the lambda object, which is gone after this statement. The
        // project, store and coordinator are passed by reference and must outlive the run.
        [](ProcessingCoordinator &coordinator, MeetingProject &project, LibraryStore &store, bool afterRecording,
           CancelToken cancel, std::shared_ptr<Watched> watched) -> QCoro::Task<> {
            co_await coordinator.process(project, store, afterRecording, std::move(cancel));
            watched->finished = true;
        }(*coordinator, project, *fixture.store, afterRecording, std::move(cancel), watched);
        // The task starts at once and runs on after its handle is dropped, so at this point the
        // run is either waiting at its first suspension or already finished.
        return watched;
    }
    // Until the transcriber was called `count` times and its reports reached the project.
    bool waitForTranscriberCalls(qsizetype count = 1)
    {
        // `count` is the total since setUp(), not the number of new calls: to wait for a second
        // call, pass 2.
        const bool called = QTest::qWaitFor([&] { return book->calls.size() >= count; }, kHangLimitMs);
        // Reports may still sit in the event queue when the call is seen, so one more pass
        // delivers them before the test looks at the project.
        QCoreApplication::processEvents();
        return called;
    }
    static bool waitFor(const std::shared_ptr<Watched> &watched, int milliseconds = kHangLimitMs)
    {
        // Runs the event loop, without which the coroutine would not move on. False means the time
        // ran out with the run unfinished, so callers have to check the result.
        return QTest::qWaitFor([&] { return watched->finished; }, milliseconds);
    }
};

} // namespace pelko::test
