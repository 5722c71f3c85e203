// The recording payload: built from a project saved in a real store (with and without its device-local group),
// its JSON form and fingerprint, the strict decoder, the apply with its recount rule and its write order, the
// readiness test, and member-by-member equality.
#include "library/library_store.h"
#include "model/chat_conversation.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "support/test_registry.h"
#include "sync/content_hashes.h"
#include "sync/recording_payload.h"
#include "sync/sync_payload_fixtures.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_recording_payload_detail {

// Follows a recording from a MeetingProject into a RecordingPayload, through JSON and the strict
// decoder, and by apply() into another project. Most tests start from fill(), which gives a
// project a value for every carried property, or from fixturePayload(), which decodes a stored
// JSON fixture. Payloads are then compared whole, by their bytes or by their fingerprint. The
// tables change one thing at a time against that full state, so a difference points at the member
// that caused it.
constexpr double kMarch4 = 1709542800.0; // 2024-03-04T09:00:00Z

// A summary with two terms and one conversation with one question, as the model stores them.
QByteArray summaryBytes(int terms)
{
    // The same number of terms gives the same bytes on each call, and another number gives other
    // bytes. The recount test leans on both.
    MeetingSummary summary;
    // summaryBytes(2) holds "entropy 0" and "entropy 1", so a count made from it is 2.
    for (int i = 0; i < terms; ++i)
        summary.terms.append(GlossaryTerm{u"entropy %1"_s.arg(i), u"熵"_s, u"disorder"_s});
    return *summary.encoded();
}

// The same bytes on every call: a conversation's ids and dates are made when it is.
QByteArray chatBytes()
{
    // The static is filled by the first call and shared by all later ones. Building the
    // conversation anew would give fresh ids and dates, and two chats meant to be equal would then
    // differ.
    static const QByteArray bytes = [] {
        // A throwaway project turns the conversation into its stored bytes, so the test does not
        // have to know that format.
        MeetingProject scratch(QString(), SourceKind::text);
        ChatConversation conversation;
        // One question and one answer: a count of the questions asked gives 1, the number the
        // recount rows expect.
        conversation.turns = {ChatTurn{.role = ChatTurn::Role::user}, ChatTurn{.role = ChatTurn::Role::assistant}};
        scratch.setConversations({conversation});
        return *scratch.chatData();
    }();
    return bytes;
}

// Every property a payload carries, none at its default, dates in whole seconds; every blob kind present.
void fill(MeetingProject &project, const QUuid &categoryID)
{
    // Dates are whole seconds because the JSON form drops fractions; a fractional date here would
    // make the round trip unequal.
    project.setTitle(u"Lecture 7 / Heat engines"_s);
    project.setCreatedAt(Date::fromUnixSeconds(kMarch4));
    project.setSourceFileName(u"lecture-7.m4a"_s);
    project.setStatusRaw(u"completed"_s);
    project.setStatusMessage(u"Done"_s);
    // Empty but present, so the round trip has to keep an empty text apart from no text.
    project.setErrorMessage(u""_s);
    project.setSummaryStyleRaw(u"lecture"_s);
    project.setOutputLanguageRaw(u"en"_s);
    project.setSpeechLanguageRaw(u"en-US"_s);
    project.setTranscriptionEngineRaw(u"cloud"_s);
    project.setSummaryGeneratedAt(Date::fromUnixSeconds(kMarch4 + 7200));
    project.setDurationSeconds(10800.5);
    project.setCardSummary(u"Carnot cycle"_s);
    project.setIsAutoTitle(true);
    project.setSearchText(u"lecture 7 heat engines"_s);
    project.setTranslationEnabled(true);
    project.setTranslationLanguageRaw(u"zh-Hans"_s);
    project.setCategoryID(categoryID);
    project.setSuggestedCategoryID(QUuid::createUuid());
    project.setDeletedAt(Date::fromUnixSeconds(kMarch4 + 86400));
    project.setSummarySkipReason(u"short"_s);
    project.setTranscriptData(QByteArray(R"([{"start":0,"text":"Good morning"}])"));
    project.setSummaryData(summaryBytes(2));
    project.setTranslationData(QByteArray(R"([{"index":0,"text":"早上好"}])"));
    project.setChatData(chatBytes());
    project.setSummaryDocData(QByteArray(R"({"version":1,"blocks":[]})"));
    project.setNotesDocData(QByteArray("\0\xff\xfe", 3)); // opaque: carried even when it is no document
    // Belongs to the device-local group, like the stored file name, file size, progress, model,
    // tokens and cost below. A payload made without that group leaves these out.
    project.setRecordingPartsData(QByteArray(R"([{"file":"p1.caf"}])"));
    project.setStoredFileName(u"A1.m4a"_s);
    project.setSourceFileSize(48213377);
    project.setProgress(1.0);
    project.setSummaryModel(u"model-a"_s);
    project.setSummaryInputTokens(1200);
    project.setSummaryOutputTokens(350);
    project.setSummaryCostUSD(0.0125);
    // The two counts match the contents set above, two terms and one question, so counting again
    // gives the same numbers. They are not part of the payload.
    project.setTermsCount(2);
    project.setAskedCount(1);
    project.setUpdatedAt(Date::fromUnixSeconds(kMarch4 + 90000));
}

// Decodes afresh on each call, so a test may change its own copy without disturbing another.
RecordingPayload fixturePayload()
{
    return *RecordingPayload::decode(test::syncFixture(u"recording.json"_s));
}

// Lists the property numbers in the order of the signals, repeats included, so a comparison with a
// fixed list finds a missing, doubled or misplaced write alike.
QList<int> writtenProperties(const QSignalSpy &spy)
{
    QList<int> properties;
    // The first argument of the changed signal is the number of the property.
    for (const QList<QVariant> &signal : spy)
        properties.append(signal.at(0).toInt());
    return properties;
}

} // namespace tst_recording_payload_detail

class RecordingPayloadTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A project saved with every blob kind and read back from the store becomes the same payload, and applying it
    // to a new project gives that project the same payload again, local group included.
    void fromTheStoreAndBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Pelko.store"_s);
        const QUuid categoryID = QUuid::createUuid();
        QUuid projectID;
        {
            // The inner block ends the life of the first store before the file is opened again, so
            // what is read later comes from the file and not from objects still in memory.
            auto store = std::move(*LibraryStore::open(path));
            auto project = std::make_unique<MeetingProject>(QString(), SourceKind::recording);
            tst_recording_payload_detail::fill(*project, categoryID);
            // The id is taken before the project is moved into the store, after which the local
            // pointer is empty.
            projectID = project->id();
            store->insert(std::move(project));
            QVERIFY(store->save());
        }
        auto store = std::move(*LibraryStore::open(path));
        // Projects are fetched before one is looked up by its id.
        QVERIFY(store->fetchProjects());
        const MeetingProject *stored = store->project(projectID);
        QVERIFY(stored);

        const RecordingPayload synced(*stored, false);
        const QByteArray bytes = test::syncBytes(synced.toJson());
        // Building the payload a second time must give the same bytes; any value made up on the
        // way would show here.
        QCOMPARE(test::syncBytes(RecordingPayload(*stored, false).toJson()), bytes);
        const QJsonObject json = QJsonDocument::fromJson(bytes).object();
        // 29 synced fields and the version make 30 members. Since fill() leaves no optional empty,
        // a field dropped from the JSON lowers the number, and a new synced field has to be
        // counted in here.
        QCOMPARE(json.size(), 30);
        QVERIFY(!json.contains(u"local"_s) && !json.contains(u"id"_s) && !json.contains(u"termsCount"_s));
        // Ids are written in upper case without braces, which differs from QUuid's default text.
        QCOMPARE(json.value(u"categoryID"_s).toString(), categoryID.toString(QUuid::WithoutBraces).toUpper());
        // The bytes 00 FF FE regroup into the six-bit values 0, 15, 63 and 62, which are A, P, /
        // and + in standard Base64. The URL-safe alphabet would give "AP_-", so this also pins the
        // alphabet.
        QCOMPARE(json.value(u"notesDoc"_s).toString(), u"AP/+"_s);
        QCOMPARE(json.value(u"durationSeconds"_s).toDouble(), 10800.5);
        // The version closes the object, since "v" sorts after "updatedAt".
        QVERIFY(bytes.contains(R"("v":1})"));

        const RecordingPayload full(*stored, true);
        QVERIFY(full.local);
        QCOMPARE(full.local->storedFileName, std::optional(u"A1.m4a"_s));
        // The local object has eight members: file name, size, parts, progress, model, the two
        // token numbers and the cost.
        QCOMPARE(QJsonDocument::fromJson(test::syncBytes(full.toJson())).object().value(u"local"_s).toObject().size(),
                 8);
        // The fingerprint must not depend on whether the local group is carried, or the same
        // recording would count as changed depending on how its payload was made.
        QCOMPARE(contentHashOfRecording(full), contentHashOfRecording(synced));

        const SyncDecoded<RecordingPayload> received = RecordingPayload::decode(test::syncBytes(full.toJson()));
        QVERIFY(received);
        QCOMPARE(*received, full);
        // The target starts with another title and another source kind, so an equal payload
        // afterwards shows that apply() replaced both.
        MeetingProject copy(u"old"_s, SourceKind::text);
        apply(copy, *received);
        QCOMPARE(RecordingPayload(copy, true), full);
        // The id is no part of the payload: the copy keeps its own.
        QVERIFY(copy.id() != projectID);
    }

    // Device-local fields and fractions of a second never make a recording count as changed; a synced field does.
    void fingerprintFollowsSyncedFieldsOnly()
    {
        // Each row holds a plain function pointer, to which a lambda without captures converts, so
        // the table can be constexpr.
        struct Change {
            const char *name;
            void (*change)(MeetingProject &);
            bool changesFingerprint;
        };
        static constexpr Change changes[] = {
            {"stored file name", [](MeetingProject &p) { p.setStoredFileName(u"other.m4a"_s); }, false},
            {"progress", [](MeetingProject &p) { p.setProgress(0.25); }, false},
            {"input tokens", [](MeetingProject &p) { p.setSummaryInputTokens(1); }, false},
            {"output tokens", [](MeetingProject &p) { p.setSummaryOutputTokens(1); }, false},
            {"cost, model, size, parts",
             [](MeetingProject &p) {
                 // Several local fields change together in this row; as none of them may count,
                 // one row is enough to catch any that does.
                 p.setSummaryCostUSD(3);
                 p.setSummaryModel(std::nullopt);
                 p.setSourceFileSize(1);
                 p.setRecordingPartsData(std::nullopt);
             },
             false},
            {"counts", [](MeetingProject &p) { p.setTermsCount(-1); }, false},
            {"fraction of the creation second",
             [](MeetingProject &p) { p.setCreatedAt(p.createdAt().addingTimeInterval(0.999)); }, false},
            {"title", [](MeetingProject &p) { p.setTitle(u"Lecture 8"_s); }, true},
            {"transcript", [](MeetingProject &p) { p.setTranscriptData(QByteArray("[]")); }, true},
            {"bin", [](MeetingProject &p) { p.setDeletedAt(std::nullopt); }, true},
            {"category", [](MeetingProject &p) { p.setCategoryID(std::nullopt); }, true},
            {"notes", [](MeetingProject &p) { p.setNotesDocData(QByteArray()); }, true},
        };
        for (const Change &change : changes) {
            // A new project for each row keeps one change from adding to the next.
            MeetingProject project(QString(), SourceKind::recording);
            // The random ids do no harm, because the fingerprint before and after is taken from
            // this same project.
            tst_recording_payload_detail::fill(project, QUuid::createUuid());
            const std::optional<QString> before = contentHashOfRecording(RecordingPayload(project, false));
            // The fingerprint is a text of 64 characters. Checking that it exists first keeps two
            // empty results from passing as "unchanged".
            QVERIFY(before && before->size() == 64);
            change.change(project);
            // The creation time row adds 0.999 s to a whole second, so it stays within that second
            // and the fingerprint must stay as it was. Rounding up instead of cutting off would
            // change it.
            const bool changed = contentHashOfRecording(RecordingPayload(project, false)) != before;
            QVERIFY2(changed == change.changesFingerprint, change.name);
        }
    }

    void projectWithoutContent()
    {
        MeetingProject bare(u"Bare"_s, SourceKind::pasted);
        const QByteArray bytes = test::syncBytes(RecordingPayload(bare, false).toJson());
        // Absent values are left out, not written as null. The quotes are part of the search, so
        // "summary" does not match inside "summaryStyleRaw".
        for (const char *key : {"\"summary\"", "\"translation\"", "\"chat\"", "\"summaryDoc\"", "\"notesDoc\"",
                                "\"transcript\"", "\"deletedAt\"", "\"categoryID\"", "\"summaryGeneratedAt\""})
            QVERIFY2(!bytes.contains(key), key);
        const SyncDecoded<RecordingPayload> decoded = RecordingPayload::decode(bytes);
        QVERIFY(decoded && !decoded->summary && !decoded->chat && !decoded->notesDoc && !decoded->local);

        // Applied to a full project on purpose: a member missing from the payload means "no value"
        // and has to erase what is there, not leave it alone.
        MeetingProject full(QString(), SourceKind::recording);
        tst_recording_payload_detail::fill(full, QUuid::createUuid());
        apply(full, *decoded);
        QVERIFY(!full.summaryData() && !full.translationData() && !full.chatData() && !full.summaryDocData()
                && !full.notesDocData() && !full.transcriptData() && !full.deletedAt() && !full.categoryID());
        // With summary and chat gone the counts fall from 2 and 1 to 0. Zero is a count that was
        // made, unlike -1, which stands for one never made.
        QCOMPARE(full.termsCount(), qint64(0));
        QCOMPARE(full.askedCount(), qint64(0));
        QCOMPARE(full.storedFileName(), std::optional(u"A1.m4a"_s)); // no local group: kept
    }

    void strictDecoding_data()
    {
        QTest::addColumn<QString>("key");
        // Holds JSON text, so a string value carries its own quotes, and an empty JSON string is
        // two characters long and does not remove the key.
        QTest::addColumn<QByteArray>("value"); // empty: the key is removed
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<int>("errorKind");
        QTest::addColumn<QString>("description");
        // A filler for rows that decode; the test returns to its value checks without looking at
        // the error kind.
        const int none = -1;
        const int missing = int(SyncPayloadError::Kind::keyNotFound);
        const int type = int(SyncPayloadError::Kind::typeMismatch);
        const int corrupted = int(SyncPayloadError::Kind::dataCorrupted);
        const int null = int(SyncPayloadError::Kind::valueNotFound);
        QTest::newRow("no search text") << u"searchText"_s << QByteArray() << false << missing << QString();
        QTest::newRow("no version") << u"v"_s << QByteArray() << false << missing << QString();
        // Null in a required member is an error of its own kind, distinct from a missing key. In
        // an optional member, as for deletedAt further down, null reads as no value.
        QTest::newRow("null title") << u"title"_s << QByteArray("null") << false << null << QString();
        QTest::newRow("transcript not Base64")
            << u"transcript"_s << QByteArray(R"("not base64!")") << false << corrupted << QString();
        // A lenient decoder would read "QQ" as the letter A. Here the missing padding makes the
        // data corrupted.
        QTest::newRow("Base64 without padding") << u"chat"_s << QByteArray(R"("QQ")") << false << corrupted << QString();
        // In the raw literal the \n is a JSON escape, so the text to decode has a real line break
        // between two valid groups. It must be refused, not skipped.
        QTest::newRow("Base64 with a line break")
            << u"summary"_s << QByteArray(R"("QUFB\nQUFB")") << false << corrupted << QString();
        QTest::newRow("number for a text") << u"title"_s << QByteArray("5") << false << type << QString();
        QTest::newRow("text for a number") << u"durationSeconds"_s << QByteArray(R"("3")") << false << type << QString();
        QTest::newRow("number for a date") << u"createdAt"_s << QByteArray("1709542800") << false << type << QString();
        // A text that is no date is corrupted data and its description quotes the text, whereas a
        // number in the same place is a type mismatch.
        QTest::newRow("word for a date") << u"updatedAt"_s << QByteArray(R"("later")") << false << corrupted
                                         << u"Bad ISO 8601 date: later"_s;
        QTest::newRow("word for an optional date") << u"deletedAt"_s << QByteArray(R"("never")") << false << corrupted
                                                   << u"Bad ISO 8601 date: never"_s;
        QTest::newRow("number for an optional text")
            << u"cardSummary"_s << QByteArray("1") << false << type << QString();
        QTest::newRow("bad UUID") << u"categoryID"_s << QByteArray(R"("5B0E9C1A")") << false << corrupted << QString();
        // A number of the wrong form: 1.5 is a number, so this counts as corrupted data and not as
        // a wrong type.
        QTest::newRow("fraction for the version") << u"v"_s << QByteArray("1.5") << false << corrupted << QString();
        // A Boolean has to be a JSON Boolean; 0 is not taken for false.
        QTest::newRow("Boolean as a number") << u"isAutoTitle"_s << QByteArray("0") << false << type << QString();
        QTest::newRow("local group not an object") << u"local"_s << QByteArray("[]") << false << type << QString();
        // The file name, parts and model are absent as well, but they are optional, so the error
        // names progress.
        QTest::newRow("local group lacks its progress")
            << u"local"_s << QByteArray(R"({"sourceFileSize":1,"summaryInputTokens":0,"summaryOutputTokens":0,)"
                                        R"("summaryCostUSD":0})")
            << false << missing << QString();
        QTest::newRow("null optional date") << u"deletedAt"_s << QByteArray("null") << true << none << QString();
        QTest::newRow("no optional blob") << u"summaryDoc"_s << QByteArray() << true << none << QString();
        // Status texts are carried as they come, so a value this program does not know survives.
        QTest::newRow("unknown status kept") << u"statusRaw"_s << QByteArray(R"("teleporting")") << true << none
                                             << QString();
        // A higher version is no reason to refuse a payload; the number itself is kept.
        QTest::newRow("later version kept") << u"v"_s << QByteArray("2") << true << none << QString();
        QTest::newRow("empty blob") << u"transcript"_s << QByteArray(R"("")") << true << none << QString();
    }
    void strictDecoding()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        QFETCH(bool, decodes);
        QFETCH(int, errorKind);
        QFETCH(QString, description);
        // Starts from the complete fixture, so the one member changed is the sole possible cause
        // of a failure.
        QJsonObject json = test::syncFixtureObject(u"recording.json"_s);
        // A QJsonDocument holds an array or an object, not a bare value, so the new value is
        // parsed inside brackets: 5 becomes [5] and its element 0 goes in.
        if (value.isEmpty())
            json.remove(key);
        else
            json.insert(key, QJsonDocument::fromJson("[" + value + "]").array().at(0));
        const SyncDecoded<RecordingPayload> payload = RecordingPayload::decode(test::payloadText(json));
        QCOMPARE(payload.has_value(), decodes);
        // The second entry point must accept and refuse exactly the same rows.
        QCOMPARE(RecordingPayload::fromJson(test::payloadText(json)).has_value(), decodes);
        if (!decodes) {
            QCOMPARE(int(payload.error().kind), errorKind);
            // A member missing inside the local group is reported under its own name, "progress",
            // but a group of the wrong type is reported as "local". Elsewhere the error names the
            // key that was changed.
            QCOMPARE(payload.error().key, key == u"local"_s && errorKind == int(SyncPayloadError::Kind::keyNotFound) ? u"progress"_s : key);
            if (!description.isEmpty())
                QCOMPARE(payload.error().description, description);
            return;
        }
        if (key == u"statusRaw"_s)
            QCOMPARE(payload->statusRaw, u"teleporting"_s);
        if (key == u"v"_s)
            QCOMPARE(payload->v, qint64(2));
        // Present with no bytes is not the same as absent; the optional has to hold an empty
        // array.
        if (key == u"transcript"_s)
            QCOMPARE(payload->transcript, std::optional(QByteArray()));
        // Also proves that the changed member did not make the decoder drop the local group
        // silently.
        QVERIFY(payload->local); // the fixture's other members all read
    }

    void fixtureReadsAsWritten()
    {
        const RecordingPayload payload = tst_recording_payload_detail::fixturePayload();
        QCOMPARE(payload.title, u"Lecture 7 / Heat engines"_s);
        // This is 11:05:07.25 UTC. Reading keeps the quarter second and writing cuts it off, as
        // the "11:05:07Z" below shows, so a payload with fractions does not survive a round trip
        // unchanged.
        QCOMPARE(payload.updatedAt, Date::fromUnixSeconds(1709550307.25)); // fraction kept on reading
        // The instant is 03:00:00 UTC, which is 11:00 at +08:00. Ignoring the offset would put it
        // eight hours late.
        QCOMPARE(payload.summaryGeneratedAt, std::optional(Date::fromUnixSeconds(1709521200))); // +08:00
        // The id is compared as a QUuid, so its letter case does not matter on reading; on writing
        // it comes out in upper case.
        QCOMPARE(payload.suggestedCategoryID, std::optional(QUuid::fromString(u"0d4f2e6b-8c11-4c2b-9a77-5b0e9c1a3f1d"_s)));
        QCOMPARE(payload.translation, std::optional(QByteArray(R"([{"index":0,"text":"早上好"}])")));
        QCOMPARE(payload.local->sourceFileSize, qint64(48213377));
        const QByteArray bytes = test::syncBytes(payload.toJson());
        QVERIFY(bytes.contains(R"("suggestedCategoryID":"0D4F2E6B-8C11-4C2B-9A77-5B0E9C1A3F1D")"));
        QVERIFY(bytes.contains(R"("updatedAt":"2024-03-04T11:05:07Z")"));
        QVERIFY(!bytes.contains("playbackRate"));
    }

    // The summary and chat bytes decide whether the counts are made again; a count never made is always made.
    void applyRecountsOnlyWhenNeeded_data()
    {
        QTest::addColumn<int>("summaryTermsHere");   // -1: no summary
        QTest::addColumn<int>("summaryTermsThere");
        QTest::addColumn<bool>("chatThere");
        QTest::addColumn<qint64>("askedHere");
        QTest::addColumn<qint64>("termsAfter");
        QTest::addColumn<qint64>("askedAfter");
        // Here the project knows (wrong) counts of 9, so a recount shows.
        QTest::newRow("same bytes, counts known") << 2 << 2 << true << qint64(9) << qint64(9) << qint64(9);
        // The summary and chat are the same, but one count is -1. Both are then made again: terms
        // goes from the wrong 9 to 2 and asked from -1 to 1.
        QTest::newRow("same bytes, a count never made") << 2 << 2 << true << qint64(-1) << qint64(2) << qint64(1);
        // A changed summary renews the question count too, from 9 to 1, although the chat is the
        // same.
        QTest::newRow("other summary") << 2 << 3 << true << qint64(9) << qint64(3) << qint64(1);
        // No summary counts as zero terms, not as an unknown number.
        QTest::newRow("summary removed") << 2 << -1 << true << qint64(9) << qint64(0) << qint64(1);
        QTest::newRow("chat removed") << 2 << 2 << false << qint64(9) << qint64(2) << qint64(0);
    }
    void applyRecountsOnlyWhenNeeded()
    {
        using namespace tst_recording_payload_detail;
        QFETCH(int, summaryTermsHere);
        QFETCH(int, summaryTermsThere);
        QFETCH(bool, chatThere);
        QFETCH(qint64, askedHere);
        QFETCH(qint64, termsAfter);
        QFETCH(qint64, askedAfter);
        MeetingProject project(QString(), SourceKind::recording);
        fill(project, QUuid());
        // Replaces the summary from fill(). With equal numbers here and there the bytes are
        // identical, which is what "same bytes" in the row names rests on.
        project.setSummaryData(summaryTermsHere < 0 ? std::nullopt : std::optional(summaryBytes(summaryTermsHere)));
        // Set after fill(), which would otherwise put the right counts back and hide whether a
        // recount took place.
        project.setTermsCount(9);
        project.setAskedCount(askedHere);
        // Made from the project itself, so the summary and chat set next are the sole members that
        // can differ when it is applied.
        RecordingPayload payload(project, false);
        payload.summary = summaryTermsThere < 0 ? std::nullopt : std::optional(summaryBytes(summaryTermsThere));
        payload.chat = chatThere ? std::optional(chatBytes()) : std::nullopt;
        apply(project, payload);
        QCOMPARE(project.termsCount(), termsAfter);
        QCOMPARE(project.askedCount(), askedAfter);
    }

    void applyLocalGroup()
    {
        MeetingProject project(QString(), SourceKind::recording);
        tst_recording_payload_detail::fill(project, QUuid());
        // Copied out before anything is applied, to compare the whole local group at once.
        const RecordingPayload::LocalFields before = *RecordingPayload(project, true).local;
        RecordingPayload payload = tst_recording_payload_detail::fixturePayload();
        // A payload without the group says nothing about device-local fields, so apply() leaves
        // them alone while the synced title is still replaced.
        payload.local.reset();
        apply(project, payload);
        QCOMPARE(*RecordingPayload(project, true).local, before);
        QCOMPARE(project.title(), payload.title);

        // Here the group is present but its file name, parts and model are unset. Inside a present
        // group that means "none", so the old values are erased, and the token numbers left out
        // are 0.
        payload.local = RecordingPayload::LocalFields{.sourceFileSize = 7, .progress = 0.5, .summaryCostUSD = 0.0};
        apply(project, payload);
        QCOMPARE(project.storedFileName(), std::nullopt);
        QCOMPARE(project.recordingPartsData(), std::nullopt);
        QCOMPARE(project.sourceFileSize(), qint64(7));
        QCOMPARE(project.progress(), 0.5);
        QCOMPARE(project.summaryInputTokens(), qint64(0));
        QCOMPARE(*RecordingPayload(project, true).local, *payload.local);
    }

    // Every write in the order of the fields, the recount right after the three content blobs, the local group
    // after the documents, and the modification time last; the id and the version are never written.
    void applyWritesInOrderAndUpdatedAtLast()
    {
        MeetingProject project(QString(), SourceKind::recording);
        // Known counts on a project without content: the fixture's summary and chat are new to it,
        // so the recount has to run and its two writes must appear in the list.
        project.setTermsCount(9);
        project.setAskedCount(9);
        const QUuid id = project.id();
        const RecordingPayload payload = tst_recording_payload_detail::fixturePayload();
        // Connected after the counts are set; otherwise those two writes would stand at the front
        // of the list.
        QSignalSpy writes(&project, &StoredRecord::changed);
        apply(project, payload);
        using P = MeetingProject::Property;
        // The whole list is compared, so a new payload field needs its place here, and a setter
        // called twice fails as well. The values are cast because the signal carries the property
        // as an int.
        const QList<int> expected{
            int(P::title), int(P::createdAt), int(P::sourceKindRaw), int(P::sourceFileName), int(P::statusRaw),
            int(P::statusMessage), int(P::errorMessage), int(P::summaryStyleRaw), int(P::outputLanguageRaw),
            int(P::speechLanguageRaw), int(P::transcriptionEngineRaw), int(P::summaryGeneratedAt),
            int(P::durationSeconds), int(P::cardSummary), int(P::isAutoTitle), int(P::searchText),
            int(P::translationEnabled), int(P::translationLanguageRaw), int(P::categoryID),
            int(P::suggestedCategoryID), int(P::deletedAt), int(P::summarySkipReason), int(P::transcriptData),
            int(P::summaryData), int(P::translationData), int(P::chatData), int(P::termsCount), int(P::askedCount),
            int(P::summaryDocData), int(P::notesDocData), int(P::storedFileName), int(P::sourceFileSize),
            int(P::recordingPartsData), int(P::progress), int(P::summaryModel), int(P::summaryInputTokens),
            int(P::summaryOutputTokens), int(P::summaryCostUSD), int(P::updatedAt)};
        QCOMPARE(tst_recording_payload_detail::writtenProperties(writes), expected);
        QCOMPARE(project.updatedAt(), payload.updatedAt);
        // The id is compared by itself, since the list would only show a write that raised the
        // signal.
        QCOMPARE(project.id(), id);
    }

    void readiness_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("transcript");
        QTest::addColumn<bool>("ready");
        // Completed and failed recordings are ready even without a transcript, because no further
        // work on them is expected to supply one.
        QTest::newRow("completed") << u"completed"_s << false << true;
        QTest::newRow("failed") << u"failed"_s << false << true;
        // Analyzing is the one status here for which the transcript decides.
        QTest::newRow("analyzing with a transcript") << u"analyzing"_s << true << true;
        QTest::newRow("analyzing without one") << u"analyzing"_s << false << false;
        // From here on each row has a transcript, to show that it does not make these statuses
        // ready.
        QTest::newRow("interrupted") << u"interrupted"_s << true << false;
        QTest::newRow("transcribing") << u"transcribing"_s << true << false;
        QTest::newRow("recording") << u"recording"_s << true << false;
        QTest::newRow("handed off") << u"handedOff"_s << true << false;
        // The capital letter makes this an unknown status: the text is matched exactly, and what
        // is not known is not ready.
        QTest::newRow("unknown") << u"Completed"_s << true << false;
    }
    void readiness()
    {
        QFETCH(QString, status);
        QFETCH(bool, transcript);
        QFETCH(bool, ready);
        MeetingProject project(QString(), SourceKind::recording);
        project.setStatusRaw(status);
        // An empty transcript is still a present one; the test for readiness asks whether there is
        // a value, not how long it is.
        if (transcript)
            project.setTranscriptData(QByteArray()); // present, however empty
        QCOMPARE(isReadyToSync(project), ready);
    }

    // Each step starts again from an unchanged copy and alters one member, so an inequality cannot
    // be left over from the step before.
    void equalityCoversEveryMember()
    {
        const RecordingPayload payload = tst_recording_payload_detail::fixturePayload();
        QCOMPARE(tst_recording_payload_detail::fixturePayload(), payload);
        RecordingPayload other = payload;
        other.v = 2;
        QVERIFY(other != payload);
        other = payload;
        // Reaches into the local group: comparing merely whether both sides have one would miss
        // this.
        other.local->summaryOutputTokens += 1;
        QVERIFY(other != payload);
        other = payload;
        other.local.reset();
        QVERIFY(other != payload);
        other = payload;
        // Empty notes and, in the next step, no notes must each differ from the fixture's notes.
        other.notesDoc = QByteArray();
        QVERIFY(other != payload);
        other = payload;
        other.notesDoc.reset();
        QVERIFY(other != payload);
    }
};

PELKO_TEST(RecordingPayloadTest)
#include "tst_recording_payload.moc"
