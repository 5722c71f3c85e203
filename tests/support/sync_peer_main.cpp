// Another device of the signed-in user, for tests that follow one account on two devices: a process of its own
// with its own profile (the HOME and XDG folders it is started with), its own session and the program's own
// library, stores and sync engine, wired to each other as the application wires them (every save of the library
// goes to the engine; the library saves itself between saves, as the program's does). It does one thing and
// syncs, then prints the recording as it holds it and ends:
//
//   pelko_sync_peer <user> <session token> create <recording id> <title>   a recording made here, then a sync
//   pelko_sync_peer <user> <session token> rename <recording id> <title>   a sync, the rename, another sync
//   pelko_sync_peer <user> <session token> show <recording id>             a sync
//
// The one line printed is a JSON object: "title" (absent when the recording is not here) and "error", the sync's
// last error (absent after a clean sync). The exit status is 0 after a clean sync, 1 otherwise.
#include "account/account_session.h"
#include "account/account_store.h"
#include "core/app_identity.h"
#include "core/clock.h"
#include "events/events_state.h"
#include "library/library_container.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/source_kind.h"
#include "model/transcript_segment.h"
#include "platform/api_base_url.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "review/review_store.h"
#include "sync/audio_hold.h"
#include "sync/sync_engine.h"
#include "timetable/timetable_store.h"

#include <QCoreApplication>
#include <QCoroTask>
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

QCoro::Task<int> run(QStringList arguments)
{
    const QString user = arguments.value(0);
    const QString command = arguments.value(2);
    const QUuid id = QUuid::fromString(arguments.value(3));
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
    }
    co_await engine.syncNow(account, library);
    AudioHold::waitForBackgroundWork();
    (void)library.syncSavesToDiskNow();

    QJsonObject shown;
    if (MeetingProject *project = library.project(id))
        shown.insert(u"title"_s, project->title());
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
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 4)
        return 2;
    return QCoro::waitFor(pelko::sync_peer_detail::run(arguments));
}
