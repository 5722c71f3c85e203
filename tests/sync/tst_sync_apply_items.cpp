// Server items of every kind but recordings brought into the real stores of the signed-in user: the tie-break
// with the server's clock 30 s ahead, the deletions made here that must not be undone by an unchanged server copy,
// event marks, the appearance, the one timetable of an account, folders and their recordings, review progress
// never agreed, and the items that are ignored or logged.
#include "core/snackbar_center.h"
#include "model/color_theme.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "review/review_bounds.h"
#include "review/review_progress.h"
#include "review/review_set.h"
#include "support/log_capture.h"
#include "support/test_registry.h"
#include "sync/category_payload.h"
#include "sync/content_hashes.h"
#include "sync/event_mark_payload.h"
#include "sync_apply_fixture.h"
#include "timetable/timetable.h"

#include <QFile>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_sync_apply_items_detail {

// Content depends only on the two arguments, with a fixed creation time, so a second call with the
// same id and title gives a set with the same hash. That lets a test record the hash of an
// "Agreed" set that was never put in a store.
ReviewSet reviewSet(const QUuid &id, const QString &title)
{
    ReviewSet set;
    set.id = id;
    set.title = title;
    set.createdAt = u"2026-01-05T09:00:00Z"_s;
    return set;
}

// The start is fixed at 2026-05-28 20:26:40 UTC, so two events made for the same id differ only in
// title, and their hashes differ only because of it.
ManualEvent manualEvent(const QUuid &id, const QString &title)
{
    ManualEvent event;
    event.id = id;
    event.title = title;
    event.date = Date::fromUnixSeconds(1780000000);
    event.hasTime = true;
    return event;
}

// The term runs from 2026-03-01 to 2026-06-21, both at midnight UTC; as these are fixed, the id
// and the name alone tell one made timetable from another.
Timetable timetable(const QUuid &id, const QString &name)
{
    Timetable made;
    made.id = id;
    made.name = name;
    made.termStart = Date::fromUnixSeconds(1772323200);
    made.termEnd = Date::fromUnixSeconds(1782000000);
    return made;
}

// The theme the user chose on this device, as the theme store holds it.
struct Choice {
    QString theme = ColorTheme::kDefaultId.toString();
    // Empty until a time of choice is known, which is not the same as an old choice.
    std::optional<Date> at;
};

} // namespace tst_sync_apply_items_detail

// Each test prepares the stores and the agreed hashes, hands items to the fixture's apply and then
// checks store, hashes and change times together. A hash in f.state.hashes stands for the content
// last agreed with the server, so comparing it with the local copy and with the item's shows which
// side has changed. The class declares Q_OBJECT in a .cpp file, which is why its .moc is included
// at the end.
class SyncApplyItemsTest : public QObject
{
    Q_OBJECT
    test::SyncApplyFixture f;

    // Hashes and change times are looked up under the kind, a slash and the upper-case id, as in
    // "reviewset/" followed by the id. The items use the same upper-case form of the id, so a
    // seeded key and an incoming item name the same record.
    static QString key(const QString &kind, const QUuid &id) { return kind + u'/' + test::SyncApplyFixture::upper(id); }

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so a row starts
    // from a fresh setUp.
    void init() { f.setUp(); }
    // Also runs after a failed check or an early return from a test, so no test has to tidy up by
    // itself.
    void cleanup() { f.tearDown(); }

    // Changed here at t (server time t+30): a copy modified at t+30 loses, one at t+31 wins.
    void aChangedReviewSetAgainstTheServersTime_data()
    {
        // Seconds between the local change, put on the server's clock, and the item's own time.
        QTest::addColumn<double>("itemAfterChange");
        QTest::addColumn<bool>("serverWins");
        QTest::newRow("same second") << 0.0 << false;
        QTest::newRow("one second later") << 1.0 << true;
    }
    void aChangedReviewSetAgainstTheServersTime()
    {
        QFETCH(double, itemAfterChange);
        QFETCH(bool, serverWins);
        using namespace tst_sync_apply_items_detail;
        f.learnServerClock(30);
        const QUuid id = QUuid::createUuid();
        const QString setKey = key(u"reviewset"_s, id);
        f.review->upsertSet(reviewSet(id, u"Local"_s));
        // The agreed content equals neither "Local" nor "Server", so both sides have changed since
        // the agreement and only the times can decide.
        const QString agreed = *contentHashOfReviewSet(reviewSet(id, u"Agreed"_s));
        f.state.hashes.insert(setKey, agreed);
        const Date changedAt = f.clock->now();
        // The change is noted in local time; the 30 s learned above are what bring it onto the
        // server's clock for the comparison.
        f.engine->noteChanges({setKey}, changedAt, false, false);

        const ReviewSet server = reviewSet(id, u"Server"_s);
        // With a change at local time t, the rows send items of t+30 and t+31. The local change
        // counts as t+30, so the first is a tie, which the local copy wins, and the second is
        // newer by a second.
        f.apply(f.item(u"reviewset"_s, f.upper(id), f.bytes(server.toJson()),
                       changedAt.addingTimeInterval(30 + itemAfterChange)));
        QCOMPARE(f.review->findSet(id)->title, serverWins ? u"Server"_s : u"Local"_s);
        // When the local copy stays, the old agreement has to stay too: moving it to the server's
        // hash would claim an agreement on content that was not taken.
        QCOMPARE(f.state.hashes.value(setKey), serverWins ? *contentHashOfReviewSet(server) : agreed);
        // The change time lasts as long as the local change is pending, and goes once the server's
        // copy has replaced it.
        QCOMPARE(f.engine->changeTimes().contains(setKey), !serverWins);
    }

    void aChangeWithoutAnyLocalTimeKeepsTheLocalCopy()
    {
        using namespace tst_sync_apply_items_detail;
        const QUuid id = QUuid::createUuid();
        f.review->upsertSet(reviewSet(id, u"Local"_s));
        f.state.hashes.insert(key(u"reviewset"_s, id), *contentHashOfReviewSet(reviewSet(id, u"Agreed"_s)));
        // The item is dated a day ahead and still loses. No noteChanges call was made, so the hash
        // alone shows the local edit, and a missing time must not be read as a very old one.
        f.apply(f.item(u"reviewset"_s, f.upper(id), f.bytes(reviewSet(id, u"Server"_s).toJson()),
                       f.clock->now().addingTimeInterval(86400)));
        QCOMPARE(f.review->findSet(id)->title, u"Local"_s);
    }

    void aConflictReplyOverwritesAChangedManualEvent()
    {
        using namespace tst_sync_apply_items_detail;
        const QUuid id = QUuid::createUuid();
        EventsState::shared().addManualEvent(manualEvent(id, u"Edited here"_s));
        f.state.hashes.insert(key(u"manualevent"_s, id), *contentHashOfManualEvent(manualEvent(id, u"Agreed"_s)));
        // An hour after the item's time, so the ordinary comparison favours the local edit and
        // only the conflict path can bring the server's copy in.
        const Date later = f.clock->now().addingTimeInterval(3600);
        f.engine->noteChanges({key(u"manualevent"_s, id)}, later, false, false);
        const SyncAPI::Item item = f.item(u"manualevent"_s, f.upper(id),
                                          f.bytes(manualEvent(id, u"Server"_s).toJson()), f.clock->now());

        f.apply(item);
        QCOMPARE(EventsState::shared().manualEvent(id)->title, u"Edited here"_s);
        // The same item with the same times, now applied as a conflict reply: the local change
        // time no longer counts, and the agreement moves to the server's content.
        f.apply(item, true);
        QCOMPARE(EventsState::shared().manualEvent(id)->title, u"Server"_s);
        QCOMPARE(f.state.hashes.value(key(u"manualevent"_s, id)), *contentHashOfManualEvent(manualEvent(id, u"Server"_s)));
    }

    // Deleted here after the last agreement, and the server's copy is still the agreed one: the deletion goes up.
    void aSetDeletedHereIsNotRecreated()
    {
        using namespace tst_sync_apply_items_detail;
        const QUuid id = QUuid::createUuid();
        const ReviewSet server = reviewSet(id, u"Agreed"_s);
        // An agreed hash with no set in the store is what marks a deletion made here; without the
        // hash the item would simply be new.
        f.state.hashes.insert(key(u"reviewset"_s, id), *contentHashOfReviewSet(server));
        // Cleared first, so that the flag found set below can only come from applying the item.
        f.engine->setLocalDirty(false);
        f.apply(f.item(u"reviewset"_s, f.upper(id), f.bytes(server.toJson()), f.clock->now()));
        QVERIFY(!f.review->findSet(id));
        QVERIFY(f.engine->isLocalDirty());

        // A store that failed to load knows nothing of what was deleted here: the server's copy comes back.
        QFile file(*f.review->fileURL());
        // WriteOnly truncates the file, so the text below is all the new store finds when it
        // loads.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{ not a review file");
        file.close();
        f.review = std::make_unique<ReviewStore>();
        f.review->load(f.userID);
        QVERIFY(f.review->loadFailed());
        // The agreed hash and the payload are as before. What differs is that the store failed to
        // load, so the missing set is no longer evidence of a deletion.
        f.apply(f.item(u"reviewset"_s, f.upper(id), f.bytes(server.toJson()), f.clock->now()));
        QVERIFY(f.review->findSet(id));
    }

    // A set the server sends is bound as a job's reply is: one at the limits is kept; one list past them, or a list
    // inside an item past the nested limit, is refused before any item is read, neither kept nor agreed, and the
    // user is told, the set's title shortened.
    void aReviewSetPastTheLimitsIsRefused_data()
    {
        QTest::addColumn<int>("cards");
        QTest::addColumn<int>("choices");
        QTest::addColumn<int>("cramPoints");
        QTest::addColumn<bool>("kept");
        // The limits are converted to int because the data columns are declared as int, and QFETCH
        // needs the same type as the column.
        constexpr int items = int(review_bounds::kItemLimit);
        constexpr int nested = int(review_bounds::kNestedItemLimit);
        // All three lists are at their limit at once, which shows that the limits are inclusive.
        QTest::newRow("at the limits") << items << nested << nested << true;
        // From here on a row exceeds one limit only and keeps the other lists small, so a refusal
        // has a single possible cause.
        QTest::newRow("a card past the limit") << items + 1 << 4 << 3 << false;
        QTest::newRow("100,000 cards") << 100000 << 4 << 3 << false;
        QTest::newRow("a question's choices past the limit") << 2 << nested + 1 << 3 << false;
        QTest::newRow("a cram section's points past the limit") << 2 << 4 << nested + 1 << false;
    }
    void aReviewSetPastTheLimitsIsRefused()
    {
        using namespace tst_sync_apply_items_detail;
        QFETCH(int, cards);
        QFETCH(int, choices);
        QFETCH(int, cramPoints);
        QFETCH(bool, kept);
        const QUuid id = QUuid::createUuid();
        // Longer than the message allows: the refusal keeps its first 40 characters and adds an
        // ellipsis, cutting "them" to "the".
        ReviewSet server = reviewSet(id, u"Membranes and the water that crosses them, week three of the term"_s);
        for (int i = 1; i <= cards; ++i)
            server.cards.append(ReviewCard{u"c%1"_s.arg(i), u"Front"_s, u"Back"_s, std::nullopt, std::nullopt,
                                           std::nullopt, {}});
        ReviewQuestion question;
        question.id = u"q1"_s;
        question.question = u"Which?"_s;
        for (int i = 0; i < choices; ++i)
            question.choices.append(u"Choice %1"_s.arg(i));
        server.questions = {question};
        ReviewCramSection section;
        section.title = u"Osmosis"_s;
        for (int i = 0; i < cramPoints; ++i)
            section.points.append({u"key"_s, u"Point %1"_s.arg(i), QString()});
        server.cram = QList<ReviewCramSection>{section};
        // The snackbar centre is shared by the whole process, so a message still showing is
        // dismissed first; otherwise it could be taken for one raised by this item.
        SnackbarCenter::shared().dismiss(SnackbarCenter::shared().current() ? std::optional(SnackbarCenter::shared().current()->id)
                                                                            : std::nullopt);
        f.apply(f.item(u"reviewset"_s, f.upper(id), f.bytes(server.toJson()), f.clock->now()));
        const std::optional<SnackbarCenter::Item> &told = SnackbarCenter::shared().current();
        if (kept) {
            // QVERIFY leaves the function when it fails, so the set is not dereferenced on the
            // next line if it is missing.
            QVERIFY(f.review->findSet(id));
            QCOMPARE(f.review->findSet(id)->cards.size(), cards);
            QVERIFY(f.state.hashes.contains(key(u"reviewset"_s, id)));
            QVERIFY(!told);
            return;
        }
        QVERIFY(!f.review->findSet(id));
        // A hash stored for a refused set would leave an agreement without a local copy, which is
        // how a deletion made here looks.
        QVERIFY(!f.state.hashes.contains(key(u"reviewset"_s, id)));
        QVERIFY(told);
        QCOMPARE(told->kind, SnackbarCenter::Kind::refusal);
        QCOMPARE(told->message, u"The review set “Membranes and the water that crosses the…” synced from your "_s
                                u"account holds far more than a review can, so it wasn’t kept."_s);
    }

    // The same for the account's timetable and a manual event, whose own upload comes back through the feed after
    // they were removed here; a server copy changed since the agreement comes back.
    void aTimetableOrManualEventRemovedHereIsNotRecreated_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("timetable") << u"timetable"_s;
        QTest::newRow("manual event") << u"manualevent"_s;
    }

    void aTimetableOrManualEventRemovedHereIsNotRecreated()
    {
        using namespace tst_sync_apply_items_detail;
        QFETCH(QString, kind);
        const bool isTimetable = kind == u"timetable"_s;
        const QUuid id = QUuid::createUuid();
        // The payload is built with the sync date coding, while the fingerprint below is taken
        // from the object itself, so the test also needs decoding to give back equal content.
        const auto payload = [&](const QString &name) {
            return isTimetable ? f.bytes(timetable(id, name).toJson(syncPayloadDateCoding()))
                               : f.bytes(manualEvent(id, name).toJson(syncPayloadDateCoding()));
        };
        const auto fingerprint = [&](const QString &name) {
            return isTimetable ? *contentHashOfTimetable(timetable(id, name))
                               : *contentHashOfManualEvent(manualEvent(id, name));
        };
        const auto present = [&] {
            return isTimetable ? TimetableStore::shared().timetable().has_value()
                               : EventsState::shared().manualEvent(id).has_value();
        };
        // Nothing is added to either store: the agreed hash alone plays the part of an item that
        // was uploaded and then removed.
        f.state.hashes.insert(key(kind, id), fingerprint(u"Agreed"_s));
        f.engine->setLocalDirty(false);
        f.apply(f.item(kind, f.upper(id), payload(u"Agreed"_s), f.clock->now()));
        QVERIFY(!present());
        QVERIFY(f.engine->isLocalDirty());
        // The agreement is kept while the deletion is pending, so the next copy can still be told
        // apart as unchanged or changed.
        QCOMPARE(f.state.hashes.value(key(kind, id)), fingerprint(u"Agreed"_s));

        // The time is the same as before and no local change was noted, so the differing content
        // alone brings the item back.
        f.apply(f.item(kind, f.upper(id), payload(u"Changed"_s), f.clock->now()));
        QVERIFY(present());
        QCOMPARE(f.state.hashes.value(key(kind, id)), fingerprint(u"Changed"_s));
    }

    void eventMarks()
    {
        EventsState &events = EventsState::shared();
        // Never agreed: the server's mark is applied, whatever the local flag says.
        events.setDone(u"E1"_s, true);
        // The item's id is deliberately not the mark's: the record key is derived from the event
        // id inside the payload.
        f.apply(f.item(u"eventmark"_s, u"ignored"_s, f.bytes(EventMarkPayload::ofEvent(u"E1"_s, false, false).toJson())));
        QVERIFY(!events.done().contains(u"E1"_s));
        // The key does not show the event id in plain form, so the engine keeps a map from the key
        // back to it.
        QCOMPARE(f.state.eventIDs.value(eventMarkRecordKey(u"E1"_s)), u"E1"_s);

        // Agreed, not hidden and untouched here: a change made on another device arrives.
        events.setDone(u"E2"_s, true);
        const QString key2 = eventMarkRecordKey(u"E2"_s);
        // The agreed hash matches the local state, done and not hidden, so only the server's side
        // has changed and no times need comparing.
        f.state.hashes.insert(key2, *contentHashOfEventMark(EventMarkPayload::ofEvent(u"E2"_s, true, false)));
        // The item's id is the part of the record key after the slash.
        f.apply(f.item(u"eventmark"_s, key2.section(u'/', 1), f.bytes(EventMarkPayload::ofEvent(u"E2"_s, false, false).toJson()),
                       f.clock->now()));
        QVERIFY(!events.done().contains(u"E2"_s));
        QCOMPARE(f.state.hashes.value(key2), *contentHashOfEventMark(EventMarkPayload::ofEvent(u"E2"_s, false, false)));
        // "eventmark/" takes 10 characters and the id after it 40.
        QCOMPARE(key2.size(), 10 + 40);
    }

    void theAppearance()
    {
        using namespace tst_sync_apply_items_detail;
        Choice choice;
        // The engine reaches the theme only through these three functions: read the theme, read
        // its time, and write both. They refer to choice itself, so the test can alter the choice
        // directly between two items.
        f.engine->setAppearance({[&choice] { return choice.theme; }, [&choice] { return choice.at; },
                                 [&choice, this](const QString &theme, std::optional<Date> at) {
                                     choice.theme = theme;
                                     // An item without a time still leaves the choice with one,
                                     // taken from the test clock.
                                     choice.at = at.value_or(f.clock->now());
                                 }});
        const QString appearanceKey = u"preference/appearance"_s;
        const auto appearance = [](const QString &theme) {
            return JsonObject{{u"v"_s, 1}, {u"theme"_s, theme}};
        };
        // Needs at least three themes in the list, as at() must not go past its end.
        const QString other = ColorTheme::all().at(1).id;
        const QString third = ColorTheme::all().at(2).id;

        choice.theme = other;
        // The theme is not a known one, so the default is applied in its place, and the agreed
        // hash is that of the default rather than of the name received. The local choice has
        // neither a time nor an agreement, so it gives way.
        f.apply(f.item(u"preference"_s, u"appearance"_s, f.bytes(appearance(u"Hologram"_s)), f.clock->now()));
        QCOMPARE(choice.theme, ColorTheme::kDefaultId.toString());
        QCOMPARE(f.state.hashes.value(appearanceKey),
                 *contentHashOfAppearance(AppearancePreference{1, ColorTheme::kDefaultId.toString()}));

        // Chosen here at t (t+30 on the server's clock), other than the agreed theme.
        f.learnServerClock(30);
        choice.theme = other;
        choice.at = f.clock->now();
        // On the server's clock the choice was made at t+30; this item is of t+20 and loses, while
        // the next, of t+31, wins.
        f.apply(f.item(u"preference"_s, u"appearance"_s, f.bytes(appearance(third)), f.clock->now().addingTimeInterval(20)));
        QCOMPARE(choice.theme, other);
        const Date later = f.clock->now().addingTimeInterval(31);
        f.apply(f.item(u"preference"_s, u"appearance"_s, f.bytes(appearance(third)), later));
        QCOMPARE(choice.theme, third);
        // The choice takes the item's time rather than the moment it was applied.
        QCOMPARE(choice.at, std::optional(later));
        QCOMPARE(f.state.hashes.value(appearanceKey), *contentHashOfAppearance(AppearancePreference{1, third}));
    }

    void anotherTimetableEditedHereIsNotReplacedByAnOlderOne()
    {
        using namespace tst_sync_apply_items_detail;
        TimetableStore &store = TimetableStore::shared();
        const QUuid localID = QUuid::createUuid();
        store.save(timetable(localID, u"Mine"_s));
        const Date itemAt = f.clock->now();
        // The local edit is 60 s newer than the item. The two ids differ, but an account has one
        // timetable, so the item has to be weighed against the edit of the other one.
        f.engine->noteChanges({key(u"timetable"_s, localID)}, itemAt.addingTimeInterval(60), false, false);
        const QUuid serverID = QUuid::createUuid();
        const SyncAPI::Item item = f.item(u"timetable"_s, f.upper(serverID),
                                          f.bytes(timetable(serverID, u"Theirs"_s).toJson(syncPayloadDateCoding())),
                                          itemAt);
        f.apply(item);
        QCOMPARE(store.timetable()->id, localID);

        // Once the local one is the agreed one, the account's timetable is the server's.
        f.state.hashes.insert(key(u"timetable"_s, localID), *contentHashOfTimetable(*store.timetable()));
        f.apply(item);
        QCOMPARE(store.timetable()->id, serverID);
        QCOMPARE(store.timetable()->name, u"Theirs"_s);
    }

    void aFolderDeletedOnTheServer()
    {
        auto made = std::make_unique<CourseCategory>(u"Physics"_s, 0);
        // Read before the move below, after which made no longer owns the folder.
        const QUuid folderID = made->id();
        CourseCategory *folder = f.store->insert(std::move(made));
        auto recording = std::make_unique<MeetingProject>(u"Lecture"_s, SourceKind::recording);
        recording->setCategoryID(folderID);
        // Both ids point at the folder, so the test can tell which of them the deletion clears.
        recording->setSuggestedCategoryID(folderID);
        MeetingProject *project = f.store->insert(std::move(recording));
        QVERIFY(f.store->save());
        // Taken from the folder while it still exists. Equal to the agreement, it counts as
        // unedited here, so the server's deletion meets no local change.
        f.state.hashes.insert(key(u"category"_s, folderID), *contentHashOfCategory(CategoryPayload(*folder)));

        // A deletion carries no payload; the last argument marks it.
        f.apply(f.item(u"category"_s, f.upper(folderID), std::nullopt, f.clock->now(), true));
        QVERIFY(f.store->save());
        QVERIFY(!f.store->category(folderID));
        // The recording outlives its folder and becomes unfiled, while the suggested id below is
        // left as it was.
        QCOMPARE(project->categoryID(), std::nullopt);
        QCOMPARE(project->suggestedCategoryID(), std::optional(folderID));
        QVERIFY(!f.state.hashes.contains(key(u"category"_s, folderID)));
    }

    void progressNeverAgreedIsMerged()
    {
        const QUuid id = QUuid::createUuid();
        ReviewProgress local;
        local.position = ReviewPosition{u"card-1"_s, std::nullopt, std::nullopt};
        (void)f.review->replaceProgress(local, id);
        ReviewProgress server;
        // The two positions share no field: the local one names a card, the server's an index and
        // a mode, so taking either side whole would differ from a merge in what it was given.
        server.position = ReviewPosition{std::nullopt, 3, u"quiz"_s};
        const QString progressKey = key(u"reviewprogress"_s, id);

        // The item is 60 s old and no hash is stored for it, so this is a first meeting of two
        // copies rather than a contest of times.
        f.apply(f.item(u"reviewprogress"_s, f.upper(id), f.bytes(server.toJson()), f.clock->now().addingTimeInterval(-60)));
        // The agreement is the server's content, not the merged one, and the change time of now
        // marks the merged result as a change made here.
        QCOMPARE(f.state.hashes.value(progressKey), *contentHashOfReviewProgress(server));
        QCOMPARE(f.engine->changeTime(progressKey), std::optional(f.clock->now()));
        // The expected value comes from the same merge function, so this checks that the engine
        // merges, with the local side first, and not the merge rules themselves.
        QCOMPARE(f.review->progress().value(id), local.merged(server, false));
    }

    void ignoredAndUndecodableItems()
    {
        const QUuid id = QUuid::createUuid();
        // Created before the first item, so that it catches whatever the calls below log.
        test::LogCapture log;
        // The payload is valid, but "abc" is not a UUID, so the item is skipped without a log
        // line.
        f.apply(f.item(u"timetable"_s, u"abc"_s, f.bytes(tst_sync_apply_items_detail::timetable(id, u"X"_s)
                                                              .toJson(syncPayloadDateCoding()))));
        f.apply(f.item(u"hologram"_s, f.upper(id), QByteArray("{}")));
        // The kind is known here but the preference's name is not; like an unknown kind, it is
        // passed over silently.
        f.apply(f.item(u"preference"_s, u"wallpaper"_s, QByteArray("{}")));
        QVERIFY(!TimetableStore::shared().timetable());
        QVERIFY2(log.lines().isEmpty(), qPrintable(log.all()));

        // Unlike the items above, this one has a known kind and a valid id, so a body that cannot
        // be read is worth exactly one log line, naming the kind, the first 8 characters of the id
        // and the revision.
        f.apply(f.item(u"reviewset"_s, f.upper(id), QByteArray("[not json")));
        QCOMPARE(log.lines().size(), 1);
        QVERIFY2(log.all().contains(u"kind reviewset id "_s + f.upper(id).left(8) + u" rev 42 could not be decoded"_s),
                 qPrintable(log.all()));
        QVERIFY(!f.review->findSet(id));
    }
};

PELKO_TEST(SyncApplyItemsTest)

#include "tst_sync_apply_items.moc"
