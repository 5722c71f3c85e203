// Another device of the signed-in user, for tests that follow one account on two devices: a process of its own
// with its own profile (the HOME and XDG folders it is started with), its own session and the program's own
// library, stores and sync engine, wired to each other as the application wires them (every save of the library
// goes to the engine; the library saves itself between saves, as the program's does). It does one thing and
// syncs, then prints the recording as it holds it and ends:
//
//   pelko_sync_peer <user> <session token> create <recording id> <title>   a recording made here, then a sync
//   pelko_sync_peer <user> <session token> rename <recording id> <title>   a sync, the rename, another sync
//   pelko_sync_peer <user> <session token> show <recording id>             a sync
//   pelko_sync_peer <user> <session token> summary <recording id> <paragraph>...
//       a sync, the recording's summary edited to those paragraphs as its page saves it, another sync
//   pelko_sync_peer <user> <session token> handoff <device> <line>... <last words>
//       a recording made with the program's recorder (a fake microphone, a scripted live engine) that hears the
//       lines, until `device` takes it over: the recorder stops as handed off and lets the recording go, as the
//       live relay has it do, and only then does the engine deliver its last words; then a sync
//
// With PELKO_SYNC_PEER_NOW (seconds since 2001) the process runs on a manual clock that starts then, moved on by
// the recording alone; otherwise on the real one.
//
// The one line printed is a JSON object: "title" (absent when the recording is not here) and "error", the sync's
// last error (absent after a clean sync); with the recording here also its "id", "createdAt" (seconds since 2001),
// "status", "deletedAt" (when in the bin), "summary" (the paragraphs of its summary document), "lines" ({"id", "text", "start"} each), "journal" (the lines its
// transcript journal holds, the last of each id) and "parts" (its audio parts whose files are there). The exit
// status is 0 after a clean sync, 1 otherwise.
#include "account/account_session.h"
#include "account/account_store.h"
#include "core/app_identity.h"
#include "core/clock.h"
#include "events/events_state.h"
#include "library/library_container.h"
#include "library/library_store.h"
#include "model/document/doc_block.h"
#include "model/document/summary_document.h"
#include "model/meeting_project.h"
#include "model/recording_part.h"
#include "model/source_kind.h"
#include "model/transcript_segment.h"
#include "platform/api_base_url.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "recording/recording_controller.h"
#include "recording/recording_store.h"
#include "review/review_store.h"
#include "support/fake_audio_input.h"
#include "support/scripted_engine.h"
#include "sync/audio_hold.h"
#include "sync/sync_engine.h"
#include "timetable/timetable_store.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace pelko::sync_peer_detail {

void signIn(const QString &user, const QString &token)
{
    KeychainStore::setStorage(std::make_shared<InMemoryKeyStorage>());
    const QJsonObject json{{u"session_token"_s, token},
                           {u"user"_s, QJsonObject{{u"id"_s, user}, {u"providers"_s, QJsonArray{u"email"_s}}}}};
    const AccountDecoding<AccountSession> session = AccountSession::fromJson(json, AccountDateRule::reply);
    if (session)
        KeychainStore::save(QString::fromUtf8(session->toStoredJson()), KeychainStore::Key::accountSession);
}

// What the recording page does with a new title.
void rename(MeetingProject &project, const QString &title, LibraryStore &library)
{
    project.setTitle(title);
    project.setIsAutoTitle(false);
    project.refreshSearchText();
    project.setUpdatedAt(Clock::shared().now());
    (void)library.save();
}

// What the recording page does with an edited summary.
void editSummary(MeetingProject &project, const QStringList &paragraphs, LibraryStore &library)
{
    SummaryDocument document;
    for (const QString &text : paragraphs) {
        DocBlock block;
        block.runs = {DocRun{text}};
        document.blocks.push_back(block);
    }
    project.setSummaryDocument(document);
    project.setUpdatedAt(Clock::shared().now());
    project.refreshSearchText();
    (void)library.save();
}

void create(const QUuid &id, const QString &title, LibraryStore &library)
{
    auto made = std::make_unique<MeetingProject>(title, SourceKind::recording);
    made->setId(id);
    made->setStatusRaw(u"completed"_s);
    made->setDurationSeconds(60);
    made->setTranscript({TranscriptSegment{.id = 0, .start = 0.0, .end = 6.0, .text = u"Enzymes lower the energy "
                                                                                       u"a reaction needs."_s}});
    made->refreshSearchText();
    library.insert(std::move(made));
    (void)library.save();
}

// The clock moved on by `seconds` in quarter seconds, the microphone hearing a tone while the recorder records.
void pass(RecordingController &recorder, test::FakeAudioInput *const &source, double seconds)
{
    for (double passed = 0.0; passed < seconds; passed += 0.25) {
        if (recorder.phase() == RecordingController::Phase::recording && source && source->isRunning())
            source->deliver(test::FakeAudioInput::sine(test::FakeAudioInput::kCaptureFormat, 4000, 440.0, 0.3));
        if (auto *manual = dynamic_cast<ManualClock *>(&Clock::shared()))
            manual->advance(std::chrono::milliseconds(250));
        QCoreApplication::processEvents();
    }
}

// Every line but the last is heard while recording, five seconds apart; the last comes from the engine after the
// hand-off stop. The recording's id, or none when the recorder did not record.
std::optional<QUuid> handOff(const QString &device, const QStringList &lines, LibraryStore &library)
{
    using Phase = RecordingController::Phase;
    auto factory = std::make_shared<test::ScriptedEngineFactory>();
    test::FakeAudioInput *source = nullptr;
    RecordingController::Services services;
    services.makeCaptureSource = [&source] {
        auto made = std::make_unique<test::FakeAudioInput>();
        source = made.get();
        return made;
    };
    services.engineFactory = factory;
    RecordingController recorder(std::move(services));
    QCoro::Task<> starting = recorder.start(&library, nullptr, false);
    for (int step = 0; step < 400 && !(starting.isReady() && recorder.phase() == Phase::recording
                                       && recorder.transcriber());
         ++step)
        pass(recorder, source, 0.25);
    MeetingProject *project = recorder.project();
    if (!project || !recorder.transcriber())
        return std::nullopt;
    const QUuid id = project->id();
    LiveTranscriber *installed = recorder.transcriber();
    double at = 0.0;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        pass(recorder, source, 5.0);
        at += 5.0;
        installed->onFinal(lines[i], at - 4.0, at - 1.0, std::nullopt);
        QCoreApplication::processEvents();
    }
    pass(recorder, source, 4.0);
    // The other device continues it: stopped as handed off, then let go.
    QCoro::Task<> stopping = recorder.stop(nullptr, std::nullopt, device);
    for (int step = 0; step < 400 && !stopping.isReady(); ++step)
        pass(recorder, source, 0.25);
    recorder.reset();
    installed->onFinal(lines.last(), at + 1.0, at + 3.5, std::nullopt);
    pass(recorder, source, 1.0);
    return id;
}

QJsonObject recordingShown(const MeetingProject &project)
{
    QJsonObject shown;
    shown.insert(u"id"_s, project.id().toString(QUuid::WithoutBraces));
    shown.insert(u"createdAt"_s, project.createdAt().timeIntervalSinceReferenceDate());
    shown.insert(u"status"_s, project.statusRaw());
    if (const std::optional<Date> binned = project.deletedAt())
        shown.insert(u"deletedAt"_s, binned->timeIntervalSinceReferenceDate());
    QJsonArray lines;
    for (const TranscriptSegment &line : project.transcript())
        lines.append(QJsonObject{{u"id"_s, line.id}, {u"text"_s, line.text},
                                 {u"start"_s, line.start ? QJsonValue(*line.start) : QJsonValue()}});
    shown.insert(u"lines"_s, lines);
    QJsonArray summary;
    if (const std::optional<SummaryDocument> document = project.summaryDocument()) {
        for (const DocBlock &block : document->blocks)
            summary.append(block.plainText());
    }
    shown.insert(u"summary"_s, summary);
    QJsonArray journal;
    for (const TranscriptSegment &line : RecordingStore::transcriptForRecovery(project.id()))
        journal.append(QJsonObject{{u"id"_s, line.id}, {u"text"_s, line.text}});
    shown.insert(u"journal"_s, journal);
    qsizetype parts = 0;
    const QDir folder(RecordingStore::folderPath(project.id()));
    for (const RecordingPart &part : project.recordingParts()) {
        if (QFile::exists(folder.filePath(part.fileName)))
            ++parts;
    }
    shown.insert(u"parts"_s, parts);
    return shown;
}

QCoro::Task<int> run(QStringList arguments)
{
    const QString user = arguments.value(0);
    const QString command = arguments.value(2);
    QUuid id = QUuid::fromString(arguments.value(3));
    const QString title = arguments.value(4);
    signIn(user, arguments.value(1));
    const std::expected<QUrl, NetworkPolicy::Rejected> base = apiBaseURL();
    AccountStore account(base ? *base : QUrl());
    EventsState::shared().load(user);
    TimetableStore::shared().load(user);
    ReviewStore review;
    review.load(user);
    LibraryStore &library = LibraryContainer::shared().container(user);
    SyncEngine &engine = SyncEngine::shared();
    engine.accountChanged(user);
    // The application hands every save of the shown library to the engine; this device syncs when told to.
    QObject::connect(&library, &LibraryStore::didSave, &engine,
                     [&engine, &library](const LibrarySave &save) { engine.noteContextSave(save, library, false); });

    if (command == u"create"_s) {
        create(id, title, library);
    } else if (command == u"rename"_s) {
        co_await engine.syncNow(account, library);
        if (MeetingProject *project = library.project(id))
            rename(*project, title, library);
    } else if (command == u"summary"_s) {
        co_await engine.syncNow(account, library);
        if (MeetingProject *project = library.project(id))
            editSummary(*project, arguments.mid(4), library);
    } else if (command == u"handoff"_s) {
        id = handOff(arguments.value(3), arguments.mid(4), library).value_or(QUuid());
        (void)library.save();
    }
    co_await engine.syncNow(account, library);
    AudioHold::waitForBackgroundWork();
    (void)library.syncSavesToDiskNow();

    QJsonObject shown;
    if (MeetingProject *project = library.project(id)) {
        shown = recordingShown(*project);
        shown.insert(u"title"_s, project->title());
    }
    if (engine.lastError())
        shown.insert(u"error"_s, *engine.lastError());
    QTextStream(stdout) << QString::fromUtf8(QJsonDocument(shown).toJson(QJsonDocument::Compact)) << '\n';
    co_return engine.lastError() ? 1 : 0;
}

} // namespace pelko::sync_peer_detail

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    pelko::applyApplicationIdentity();
    bool manual = false;
    const double now = qEnvironmentVariable("PELKO_SYNC_PEER_NOW").toDouble(&manual);
    if (manual)
        pelko::Clock::setShared(std::make_shared<pelko::ManualClock>(pelko::Date::fromReferenceSeconds(now)));
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 4)
        return 2;
    return QCoro::waitFor(pelko::sync_peer_detail::run(arguments));
}
