/*
 * Points the data home at a temporary folder, builds the engine fixture on top of it and loads the
 * stores for its user. A test then makes a server item with the static helpers and hands it to the
 * engine with one call, without a run or a server. The events and timetable stores are
 * process-wide, so setUp and tearDown must be paired, or one test's user stays loaded in the next.
 */
#pragma once
// What the tests of item application share: the engine fixture's library and signed-in user, the events,
// timetable and review stores loaded for that user (the review file in the test's own data folder), and small
// makers of server items.
#include "core/app_paths.h"
#include "events/events_state.h"
#include "model/document/doc_block.h"
#include "model/document/summary_document.h"
#include "review/review_store.h"
#include "sync/sync_api.h"
#include "sync/sync_payload_coder.h"
#include "sync/sync_state_file.h"
#include "sync_engine_fixture.h"
#include "timetable/timetable_store.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <memory>

namespace pelko::test {

class SyncApplyFixture : public SyncEngineFixture
{
public:
    std::unique_ptr<QTemporaryDir> dataFolder;
    QByteArray previousDataHome;
    std::unique_ptr<ReviewStore> review;
    SyncStateFile state;

    void setUp()
    {
        previousDataHome = qgetenv("XDG_DATA_HOME");
        dataFolder = std::make_unique<QTemporaryDir>();
        // Must come before the base setUp, which resets the app support folder; the stores are
        // loaded only after that.
        qputenv("XDG_DATA_HOME", dataFolder->path().toUtf8());
        SyncEngineFixture::setUp();
        review = std::make_unique<ReviewStore>();
        loadStores();
        state = SyncStateFile();
    }
    void tearDown()
    {
        // The shared stores outlive the fixture, so they are unloaded while the user's folder
        // still exists.
        EventsState::shared().load(std::nullopt);
        TimetableStore::shared().load(std::nullopt);
        review.reset();
        SyncEngineFixture::tearDown();
        qputenv("XDG_DATA_HOME", previousDataHome);
        // Resets the folder again once the variable is back, before the temporary one is deleted.
        resetAppSupportFolderForTesting();
        dataFolder.reset();
    }
    void loadStores()
    {
        EventsState::shared().load(userID);
        TimetableStore::shared().load(userID);
        review->load(userID);
    }

    // A notes document of one block per paragraph, as stored.
    static QByteArray notes(const QStringList &paragraphs)
    {
        SummaryDocument document;
        for (const QString &text : paragraphs) {
            DocBlock block;
            block.runs = {DocRun{text}};
            document.blocks.push_back(block);
        }
        return *document.encoded();
    }

    static QString upper(const QUuid &id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

    static QByteArray bytes(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }
    static QByteArray bytes(const JsonObject &object) { return *encodeSyncPayload(JsonValue(object)); }

    // Without `data` the item carries no payload; `rev` is 42 in each item made here.
    static SyncAPI::Item item(const QString &kind, const QString &id, const std::optional<QByteArray> &data,
                              std::optional<Date> modifiedAt = std::nullopt, bool deleted = false)
    {
        SyncAPI::Item made;
        made.kind = kind;
        made.id = id;
        made.rev = 42;
        made.modifiedAt = modifiedAt;
        made.deleted = deleted;
        made.data = data;
        return made;
    }

    // Calls the engine directly, so neither the script nor `runs` is touched.
    void apply(const SyncAPI::Item &item, bool fromConflict = false)
    {
        engine->applyRemoteItem(item, state, *store, fromConflict);
    }
};

} // namespace pelko::test
