// The shared payload coder (its bytes, its three date readings and their errors), the lenient category and
// event-mark payloads, the content fingerprints of every synced record, and a decode of thousands of mutated
// payloads that must neither crash nor read anything it cannot write back the same way.
#include "events/event_records.h"
#include "library/library_store.h"
#include "model/appearance_preference.h"
#include "model/course_category.h"
#include "model/document/summary_document.h"
#include "review/review_progress.h"
#include "review/review_set.h"
#include "support/test_registry.h"
#include "sync/category_payload.h"
#include "sync/content_hashes.h"
#include "sync/event_mark_payload.h"
#include "sync/recording_payload.h"
#include "sync/sync_payload_coder.h"
#include "sync/sync_payload_fixtures.h"
#include "timetable/timetable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <iterator>
#include <random>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_sync_payloads_detail {

// The tests add fractions such as .001, .25, .678 or .9 to this value; all stay within the same
// second and must therefore be written as the same text.
constexpr double kJan2 = 1704164645.0; // 2024-01-02T03:04:05Z

// The brackets let a lone string, number or null be parsed as the single element of an array:
// "soon" becomes ["soon"] and element 0 is returned. Text that does not parse gives an empty
// array, and so an undefined value.
QJsonValue jsonValue(const QByteArray &text)
{
    return QJsonDocument::fromJson("[" + text + "]").array().at(0);
}

// Changes a valid payload the way a broken or hostile peer might: a byte replaced, dropped or added, the text cut
// short, a member removed, or a member given a value of another type or an edge of its own type. One to three
// changes, some of them inside the nested "local" group.
class Mutator
{
public:
    // Works in two stages: members are changed while the payload is still an object, which keeps
    // the text valid JSON, then one text in four also gets a byte change that may break the JSON
    // itself.
    QByteArray mutate(const QJsonObject &valid)
    {
        QJsonObject object = valid;
        const int changes = pick(3) + 1;
        for (int i = 0; i < changes; ++i) {
            // Asked again on every pass, because an earlier change may have removed local or
            // replaced it with something that is no object. When it is there, about one change in
            // four goes inside it.
            if (object.contains(u"local"_s) && object.value(u"local"_s).isObject() && pick(4) == 0) {
                QJsonObject local = object.value(u"local"_s).toObject();
                changeMember(local);
                // toObject() returned a copy, so the changed group has to be put back or the
                // change would be lost.
                object.insert(u"local"_s, local);
            } else {
                changeMember(object);
            }
        }
        QByteArray text = test::payloadText(object);
        if (pick(4) == 0)
            changeByte(text);
        return text;
    }

private:
    // Gives 0 to count - 1, each equally likely. count must be at least 1, since the distribution
    // needs its lower bound not to exceed its upper one; changeMember therefore leaves before
    // drawing from an empty key list.
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }

    // Removes a member one time in four and otherwise overwrites its value. Keys are taken from
    // the object itself, so no new name ever appears here; an unknown key can only come from a
    // changed byte.
    void changeMember(QJsonObject &object)
    {
        const QStringList keys = object.keys();
        if (keys.isEmpty())
            return;
        const QString key = keys.at(pick(int(keys.size())));
        if (pick(4) == 0)
            object.remove(key);
        else
            object.insert(key, kReplacements[pick(int(std::size(kReplacements)))]());
    }

    void changeByte(QByteArray &text)
    {
        // The position lies between 0 and size - 1, so it always names an existing byte.
        // Truncating at 0 leaves an empty text, which the decoders must also survive.
        const qsizetype at = pick(int(text.size()));
        // Printable ASCII only: pick(95) gives 0 to 94, so the byte runs from 32, a space, to 126,
        // a tilde. It may equal the byte it replaces, which leaves the text as it was.
        const char byte = char(pick(95) + 32);
        switch (pick(4)) {
        case 0: text[at] = byte; break;
        case 1: text.remove(at, 1); break;
        case 2: text.insert(at, byte); break;
        default: text.truncate(at); break;
        }
    }

    using Make = QJsonValue (*)();
    // QJsonValue cannot be built at compile time, so the table holds functions that make the value
    // when drawn. Among the edges are 9007199254740993, which a double rounds to 9007199254740992,
    // dates whose offset carries them past the year 9999 or before the year 1 in UTC, base64 with
    // and without its padding, and a string that starts with a NUL character.
    static constexpr Make kReplacements[] = {
        [] { return QJsonValue(); },
        [] { return QJsonValue(true); },
        [] { return QJsonValue(0); },
        [] { return QJsonValue(-1); },
        [] { return QJsonValue(2.5); },
        [] { return QJsonValue(1e300); },
        [] { return QJsonValue(9007199254740993.0); },
        [] { return QJsonValue(u""_s); },
        [] { return QJsonValue(u"word"_s); },
        [] { return QJsonValue(u"2024-01-02T03:04:05"_s); },
        [] { return QJsonValue(u" 2024-01-02T03:04:05.999999+08:00 "_s); },
        [] { return QJsonValue(u"9999-12-31T23:59:59-23:59"_s); },
        [] { return QJsonValue(u"0001-01-01T00:00:00+01:00"_s); },
        [] { return QJsonValue(u"QQ=="_s); },
        [] { return QJsonValue(u"QQ"_s); },
        [] { return QJsonValue(u"not base64!"_s); },
        [] { return QJsonValue(u"5b0e9c1a-3f1d-4c2b-9a77-0d4f2e6b8c11"_s); },
        [] { return QJsonValue(u"\0\U0001F600\"\\/"_s); },
        [] { return QJsonValue(QJsonArray{1, u"a"_s}); },
        [] { return QJsonValue(QJsonObject{{u"x"_s, 1}}); },
    };

    // The fixed seed gives the same sequence of payloads on every run with the same standard
    // library, so a failure can be repeated. Every draw comes from this one stream: an added draw,
    // or another entry in the table, changes all the payloads that follow.
    std::mt19937 m_random{20240102};
};

// Nothing when the payload does not decode, or when it decodes and encoding it, decoding that and encoding again
// gives the same bytes; otherwise what went wrong.
template<typename Payload>
std::optional<QString> roundTripFault(const QByteArray &data, bool &decoded)
{
    const SyncDecoded<Payload> first = Payload::decode(data);
    // Set before the first return, so the caller can compare it with its own expectation even when
    // no fault is reported.
    decoded = first.has_value();
    if (!first)
        return std::nullopt;
    // The input is not compared with this encoding, because a lenient decode may lose something: a
    // category's sort index of 2.5 reads as 0, and a fraction of a second is dropped on writing.
    // From this first encoding on, the bytes must no longer change.
    const QByteArray once = test::syncBytes(first->toJson());
    // An empty result stands for a failed encoding: the decoder let in a value that the encoder
    // cannot write.
    if (once.isEmpty())
        return u"decoded but cannot be encoded: "_s + QString::fromUtf8(data);
    const SyncDecoded<Payload> second = Payload::decode(once);
    if (!second)
        return u"its own encoding does not decode (%1): %2"_s.arg(second.error().description, QString::fromUtf8(once));
    if (test::syncBytes(second->toJson()) != once)
        return u"encoding changed on the second trip: "_s + QString::fromUtf8(once);
    return std::nullopt;
}

} // namespace tst_sync_payloads_detail

// The class has neither members nor an init slot: each test builds its own records, so any of them
// can run alone and in any order.
class SyncPayloadsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void categoryEncodesSortedWholeSeconds()
    {
        CategoryPayload payload;
        payload.name = u"N"_s;
        payload.createdAt = Date::fromUnixSeconds(tst_sync_payloads_detail::kJan2 + 0.678);
        payload.sortIndex = 2;
        // Compared byte for byte: keys sorted, the .678 cut off, and no colorIndex key at all
        // while the colour is unset.
        QCOMPARE(test::syncBytes(payload.toJson()),
                 QByteArray(R"({"createdAt":"2024-01-02T03:04:05Z","name":"N","sortIndex":2,"v":1})"));
        // A pinned value catches a change of the hashed form that moves both sides of a comparison
        // together, which the equalities below would miss.
        QCOMPARE(contentHashOfCategory(payload),
                 std::optional(u"617d42dde09b00ae7cbc71ce5368d5218e8a386f1682700233751f20832d7d8f"_s));

        CategoryPayload sameSecond = payload;
        sameSecond.createdAt = Date::fromUnixSeconds(tst_sync_payloads_detail::kJan2 + 0.001);
        QCOMPARE(contentHashOfCategory(sameSecond), contentHashOfCategory(payload));
        // Colour 0 is a real choice and not the same as none: it is written out and changes the
        // fingerprint.
        sameSecond.colorIndex = 0;
        QCOMPARE(test::syncBytes(sameSecond.toJson()),
                 QByteArray(R"({"colorIndex":0,"createdAt":"2024-01-02T03:04:05Z","name":"N","sortIndex":2,"v":1})"));
        QVERIFY(contentHashOfCategory(sameSecond) != contentHashOfCategory(payload));
    }

    void dates_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("unixSeconds"); // NaN: fails
        QTest::addColumn<int>("errorKind");
        QTest::addColumn<QString>("description");
        const double jan2 = tst_sync_payloads_detail::kJan2;
        // Error kinds are passed as ints, and -1 marks a row that must decode.
        const int none = -1;
        const int type = int(SyncPayloadError::Kind::typeMismatch);
        const int corrupted = int(SyncPayloadError::Kind::dataCorrupted);
        QTest::newRow("whole seconds") << QByteArray(R"("2024-01-02T03:04:05Z")") << jan2 << none << QString();
        QTest::newRow("fraction kept") << QByteArray(R"("2024-01-02T03:04:05.678Z")") << jan2 + 0.678 << none
                                       << QString();
        // 11:04:05 at eight hours ahead of UTC is 03:04:05 UTC, the same instant as the first row.
        QTest::newRow("offset") << QByteArray(R"("2024-01-02T11:04:05+08:00")") << jan2 << none << QString();
        QTest::newRow("no zone is UTC") << QByteArray(R"("2024-01-02T03:04:05")") << jan2 << none << QString();
        QTest::newRow("spaces, fraction, no zone")
            << QByteArray(R"(" 2024-01-02T03:04:05.5 ")") << jan2 + 0.5 << none << QString();
        QTest::newRow("a word") << QByteArray(R"("soon")") << qQNaN() << corrupted << u"Bad ISO 8601 date: soon"_s;
        // The text itself is still in 9999, but one hour behind UTC makes it 00:30 on 1 January
        // 10000 in UTC, and the date is refused after that conversion.
        QTest::newRow("past the year 9999")
            << QByteArray(R"("9999-12-31T23:30:00-01:00")") << qQNaN() << corrupted
            << u"Bad ISO 8601 date: 9999-12-31T23:30:00-01:00"_s;
        QTest::newRow("a number") << QByteArray("1704164645") << qQNaN() << type << QString();
        QTest::newRow("null") << QByteArray("null") << qQNaN() << type << QString();
    }
    void dates()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, unixSeconds);
        QFETCH(int, errorKind);
        QFETCH(QString, description);
        const SyncDecoded<Date> date = syncPayloadDateDecoding(tst_sync_payloads_detail::jsonValue(json));
        if (errorKind >= 0) {
            QVERIFY(!date);
            QCOMPARE(int(date.error().kind), errorKind);
            // Rows without a description leave the wording open and only demand that a wrong type
            // is not reported as a badly written date.
            if (!description.isEmpty())
                QCOMPARE(date.error().description, description);
            else
                QVERIFY(!date.error().description.startsWith(u"Bad ISO 8601 date"_s));
            // The expected seconds are NaN in the failing rows, and a comparison with NaN would
            // never hold.
            return;
        }
        QVERIFY(date);
        // The decoded date keeps its fraction; the small tolerance only allows for the rounding of
        // doubles.
        QVERIFY(std::abs(date->timeIntervalSince1970() - unixSeconds) < 1e-6);
        // One expected text serves every decoding row, as all of them lie in the same second.
        // Writing cuts the fraction and does not round: .678 still gives 05, not 06.
        QCOMPARE(syncPayloadDateText(*date), u"2024-01-02T03:04:05Z"_s);
    }

    void categoryDecodesLeniently_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<double>("createdAt");
        QTest::addColumn<qint64>("sortIndex");
        QTest::addColumn<int>("colorIndex"); // -1: absent
        QTest::addColumn<qint64>("v");
        const double jan2 = tst_sync_payloads_detail::kJan2;
        // The rows show the fallbacks for a missing or unusable optional value: createdAt becomes
        // 0 in Unix time, the sort index 0, the colour absent and v 1. Only the name has no
        // fallback.
        QTest::newRow("fraction kept") << QByteArray(R"({"name":"N","createdAt":"2024-01-02T03:04:05.678Z","sortIndex":2})")
                                       << true << jan2 + 0.678 << qint64(2) << -1 << qint64(1);
        QTest::newRow("no zone is UTC") << QByteArray(R"({"name":"N","createdAt":"2024-01-02T03:04:05","colorIndex":3})")
                                        << true << jan2 << qint64(0) << 3 << qint64(1);
        QTest::newRow("a word for a date") << QByteArray(R"({"name":"N","createdAt":"Tuesday"})") << true << 0.0
                                           << qint64(0) << -1 << qint64(1);
        QTest::newRow("a number for a date") << QByteArray(R"({"name":"N","createdAt":1704164645})") << true << 0.0
                                             << qint64(0) << -1 << qint64(1);
        QTest::newRow("null colour") << QByteArray(R"({"name":"N","colorIndex":null,"sortIndex":4})") << true << 0.0
                                     << qint64(4) << -1 << qint64(1);
        // Digits in a string are not converted: "3" and "2" count as the wrong type, not as
        // numbers.
        QTest::newRow("text colour, text sort index")
            << QByteArray(R"({"name":"N","colorIndex":"3","sortIndex":"2"})") << true << 0.0 << qint64(0) << -1
            << qint64(1);
        // 2.5 is not cut to 2 but discarded as a whole, and v given as text falls back to 1.
        QTest::newRow("fractional sort index") << QByteArray(R"({"name":"N","sortIndex":2.5,"v":"1"})") << true << 0.0
                                               << qint64(0) << -1 << qint64(1);
        // A higher version is accepted and its number kept, and unknown keys are passed over, so a
        // payload from a later form still yields the fields known here.
        QTest::newRow("later version, unknown keys")
            << QByteArray(R"({"name":"N","v":2,"shelf":{"a":[1]},"sortIndex":-3})") << true << 0.0 << qint64(-3) << -1
            << qint64(2);
        // The values after false are only placeholders; the test returns before it looks at them.
        QTest::newRow("no name") << QByteArray(R"({"createdAt":"2024-01-02T03:04:05Z","sortIndex":2})") << false
                                 << 0.0 << qint64(0) << -1 << qint64(1);
        QTest::newRow("a number for a name") << QByteArray(R"({"name":7})") << false << 0.0 << qint64(0) << -1
                                             << qint64(1);
        QTest::newRow("no object") << QByteArray(R"(["N"])") << false << 0.0 << qint64(0) << -1 << qint64(1);
    }
    void categoryDecodesLeniently()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QFETCH(double, createdAt);
        QFETCH(qint64, sortIndex);
        QFETCH(int, colorIndex);
        QFETCH(qint64, v);
        const SyncDecoded<CategoryPayload> payload = CategoryPayload::decode(json);
        QCOMPARE(payload.has_value(), decodes);
        if (!decodes)
            return;
        QCOMPARE(payload->name, u"N"_s);
        QVERIFY(std::abs(payload->createdAt.timeIntervalSince1970() - createdAt) < 1e-6);
        QCOMPARE(payload->sortIndex, sortIndex);
        // -1 in the table means that the colour must be absent.
        QCOMPARE(payload->colorIndex, colorIndex < 0 ? std::nullopt : std::optional<qint64>(colorIndex));
        QCOMPARE(payload->v, v);
    }

    // Folders with and without a colour, saved in a real store and read back, travel as payloads and are written
    // into a new folder in the order name, date, sort index, colour.
    void categoriesFromTheStoreAndApplied()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Pelko.store"_s);
        {
            // The block closes the first store before the second one opens the same path, so what
            // is read below comes from the disk and not from objects still in memory.
            auto store = std::move(*LibraryStore::open(path));
            auto physics = std::make_unique<CourseCategory>(u"Physics / 1"_s, 1);
            physics->setColorIndex(4);
            // The quarter second shows further down that a fraction in the store reaches neither
            // the payload text nor the fingerprint.
            physics->setCreatedAt(Date::fromUnixSeconds(tst_sync_payloads_detail::kJan2 + 0.25));
            store->insert(std::move(physics));
            // This one never gets a colour, which later tests that applying it removes a colour
            // the target already has.
            store->insert(std::make_unique<CourseCategory>(u"History"_s, 2));
            QVERIFY(store->save());
        }
        auto store = std::move(*LibraryStore::open(path));
        // Sorting by sort index fixes the order, so first() below is the Physics folder with index
        // 1.
        const auto categories = store->fetchCategories({RecordFilter(), {SortOrder::by(CourseCategory::Property::sortIndex)}});
        QVERIFY(categories && categories->size() == 2);
        QCOMPARE(test::syncBytes(CategoryPayload(*categories->first()).toJson()),
                 QByteArray(R"({"colorIndex":4,"createdAt":"2024-01-02T03:04:05Z","name":"Physics \/ 1","sortIndex":1,"v":1})"));
        for (const CourseCategory *category : *categories) {
            const CategoryPayload sent(*category);
            const SyncDecoded<CategoryPayload> received = CategoryPayload::decode(test::syncBytes(sent.toJson()));
            QVERIFY(received);
            // The target starts with another name, sort index and colour, so a field that apply
            // left out would show.
            CourseCategory copy(u"old"_s, 9);
            copy.setColorIndex(7);
            const QUuid id = copy.id();
            // Created after the setup, so setColorIndex(7) is not counted and the spy sees only
            // what apply writes.
            QSignalSpy writes(&copy, &StoredRecord::changed);
            apply(copy, *received);
            using C = CourseCategory::Property;
            // Four writes for both folders: for History the colour 7 is cleared by a write of its
            // own and not skipped. The signal's first argument is the property number, which gives
            // the order.
            QCOMPARE(writes.size(), 4);
            const QList<int> order{int(C::name), int(C::createdAt), int(C::sortIndex), int(C::colorIndex)};
            for (qsizetype i = 0; i < order.size(); ++i)
                QCOMPARE(writes.at(i).at(0).toInt(), order.at(i));
            // The payload has no id, so the target keeps the one it was created with.
            QCOMPARE(copy.id(), id);
            QCOMPARE(copy.name(), category->name());
            QCOMPARE(copy.colorIndex(), category->colorIndex());
            QCOMPARE(copy.sortIndex(), category->sortIndex());
            // The copy made from whole seconds has the fingerprint of the sender, whose date may
            // hold a fraction; otherwise a freshly received folder would look changed.
            QCOMPARE(contentHashOfCategory(CategoryPayload(copy)), contentHashOfCategory(sent));
        }
    }

    void eventMarks()
    {
        // hidden has three states: true, false and not set. It is written here because it is set,
        // while the next mark leaves it unset and has no such key.
        EventMarkPayload hiddenOpen{.eventID = u"K"_s, .done = false, .hidden = true};
        QCOMPARE(test::syncBytes(hiddenOpen.toJson()), QByteArray(R"({"done":false,"eventID":"K","hidden":true,"v":1})"));
        const EventMarkPayload doneVisible{.eventID = u"K"_s, .done = true};
        QCOMPARE(test::syncBytes(doneVisible.toJson()), QByteArray(R"({"done":true,"eventID":"K","v":1})"));

        const SyncDecoded<EventMarkPayload> explicitFalse = EventMarkPayload::decode(R"({"eventID":"K","hidden":false})");
        const SyncDecoded<EventMarkPayload> missing = EventMarkPayload::decode(R"({"eventID":"K"})");
        QVERIFY(explicitFalse && missing);
        QCOMPARE(explicitFalse->hidden, std::optional(false));
        // An explicit false stays distinct from a missing key, in the payload and in the
        // fingerprint. Folding one into the other on decoding would alter the fingerprint of a
        // mark nobody touched.
        QVERIFY(*explicitFalse != *missing);
        QVERIFY(contentHashOfEventMark(*explicitFalse) != contentHashOfEventMark(*missing));

        // Each bad optional value falls back on its own: "yes" leaves done false, 1 does not count
        // as true for hidden, and a null v becomes the default. Only eventID survives.
        const SyncDecoded<EventMarkPayload> malformed =
            EventMarkPayload::decode(R"({"eventID":"K","done":"yes","hidden":1,"v":null,"extra":[]})");
        QVERIFY(malformed);
        QCOMPARE(*malformed, (EventMarkPayload{.eventID = u"K"_s}));
        const SyncDecoded<EventMarkPayload> fromFile = EventMarkPayload::decode(test::syncFixture(u"event_mark.json"_s));
        QVERIFY(fromFile && fromFile->done && fromFile->hidden == false);
        // The required key missing, the key present but null, and text that is no complete JSON.
        for (const QByteArray &json :
             {QByteArray(R"({"done":true})"), QByteArray(R"({"eventID":null})"), QByteArray("[")})
            QVERIFY(!EventMarkPayload::decode(json));
    }

    void fingerprintsOfOtherRecords()
    {
        // Absent data has a fingerprint of its own, which must differ from that of data that is
        // present but empty.
        QCOMPARE(contentHashOfData(std::nullopt),
                 std::optional(u"74234e98afe7498fb5daf1f36ac2d78acc339464f950703b8c019892f982b90b"_s));
        // The length is given because the bytes start with a NUL: measured as a C string they
        // would come out empty.
        QCOMPARE(contentHashOfData(QByteArray("\x00\x01\x02", 3)),
                 std::optional(u"1ed0b317c015f7ffda104d6d3113e99708f8496e4f9c21850b0cc8453561fab9"_s));
        QVERIFY(contentHashOfData(QByteArray()) != contentHashOfData(std::nullopt));
        QCOMPARE(contentHashOfAppearance(AppearancePreference{.theme = u"PelkoBlue"_s}),
                 std::optional(u"6f8aaaff38dbe6069701e675308a1d6a2f4b303933d0d560a93b39a630df4331"_s));

        // The timetable writes its dates in the payload form: a fraction of a second makes no change.
        Timetable timetable;
        timetable.id = QUuid::createUuid();
        timetable.termStart = Date::fromUnixSeconds(tst_sync_payloads_detail::kJan2);
        Timetable sameSecond = timetable;
        // Adding 0.9 to a whole second stays within it; from a start with a fraction it could
        // cross into the next second and rightly change the fingerprint.
        sameSecond.termStart = timetable.termStart.addingTimeInterval(0.9);
        QCOMPARE(contentHashOfTimetable(sameSecond), contentHashOfTimetable(timetable));
        sameSecond.name = u"Spring"_s;
        QVERIFY(contentHashOfTimetable(sameSecond) != contentHashOfTimetable(timetable));

        // A manual event travels in its sync form, internet dates to the second, as the timetable does: the device
        // that pulled it computes the fingerprint of the device that made it.
        ManualEvent made;
        made.id = QUuid::createUuid();
        made.title = u"Exam"_s;
        made.date = Date::fromUnixSeconds(tst_sync_payloads_detail::kJan2).addingTimeInterval(0.9);
        made.endDate = made.date.addingTimeInterval(3600);
        // Goes through the encoded text and back, so the pulled event has only what really
        // travels.
        const QJsonObject sent = QJsonDocument::fromJson(*encodeSyncPayload(JsonValue(made.toJson(syncPayloadDateCoding())))).object();
        QVERIFY(sent.value(u"date"_s).isString());
        // The id is handed over beside the JSON, and both directions use the same date coding; a
        // different one here could not read the date strings.
        const std::optional<ManualEvent> pulled = ManualEvent::fromJson(sent, made.id, syncPayloadDateCoding());
        // The two events do differ, because the .9 was lost on the way; without that difference
        // the equal fingerprints would prove nothing.
        QVERIFY(pulled && *pulled != made);
        QCOMPARE(contentHashOfManualEvent(*pulled), contentHashOfManualEvent(made));

        ManualEvent event;
        event.id = QUuid::createUuid();
        event.title = u"Exam"_s;
        ReviewSet set;
        set.id = QUuid::createUuid();
        ReviewProgress progress;
        SummaryDocument document;
        // Taken while the records hold little more than defaults, and before the edits below. The
        // second list must keep this order, as the two are compared by index.
        const QList<std::optional<QString>> hashes{contentHashOfManualEvent(event), contentHashOfReviewSet(set),
                                                   contentHashOfReviewProgress(progress),
                                                   contentHashOfSummaryDocument(document)};
        // Even nearly empty records must give a fingerprint: 64 characters, with any letters in
        // lower case.
        for (const std::optional<QString> &hash : hashes)
            QVERIFY(hash && hash->size() == 64 && *hash == hash->toLower());
        event.title = u"Exam 2"_s;
        set.title = u"Set"_s;
        // Setting a quiz state that holds only its defaults is already a change, distinct from
        // having none.
        progress.quiz = ReviewQuizState();
        document.version = 2;
        const QList<std::optional<QString>> changed{contentHashOfManualEvent(event), contentHashOfReviewSet(set),
                                                    contentHashOfReviewProgress(progress),
                                                    contentHashOfSummaryDocument(document)};
        for (qsizetype i = 0; i < hashes.size(); ++i)
            QVERIFY(changed.at(i) != hashes.at(i));
    }

    // Thousands of mutated payloads of the three kinds: none crashes the decoder, the lenient kinds fail exactly
    // when their required key is not a string, and whatever decodes encodes to bytes that decode and encode again
    // to the same bytes.
    void mutatedPayloads()
    {
        using namespace tst_sync_payloads_detail;
        // One mutator serves all three kinds, so their payloads are drawn in turn from the same
        // random sequence.
        Mutator mutator;
        const QJsonObject category = test::syncFixtureObject(u"category.json"_s);
        const QJsonObject mark = test::syncFixtureObject(u"event_mark.json"_s);
        const QJsonObject recording = test::syncFixtureObject(u"recording.json"_s);
        int decodedCategories = 0;
        int decodedMarks = 0;
        int decodedRecordings = 0;
        // A second opinion on the same bytes by Qt's own parser: the payload must decode exactly
        // when this finds an object whose required key is a string. A decoder that is stricter or
        // more lenient than that fails the test.
        const auto required = [](const QByteArray &data, const QString &key) {
            const QJsonDocument document = QJsonDocument::fromJson(data);
            return document.isObject() && document.object().value(key).isString();
        };
        for (int i = 0; i < 1500; ++i) {
            bool decoded = false;
            const QByteArray categoryData = mutator.mutate(category);
            std::optional<QString> fault = roundTripFault<CategoryPayload>(categoryData, decoded);
            // value_or keeps the message expression valid when there is no fault, as reading an
            // empty optional directly would not be.
            QVERIFY2(!fault, qPrintable(fault.value_or(QString())));
            QVERIFY2(decoded == required(categoryData, u"name"_s), categoryData.constData());
            // A bool adds 0 or 1, so this counts the payloads that decoded.
            decodedCategories += decoded;

            const QByteArray markData = mutator.mutate(mark);
            fault = roundTripFault<EventMarkPayload>(markData, decoded);
            QVERIFY2(!fault, qPrintable(fault.value_or(QString())));
            QVERIFY2(decoded == required(markData, u"eventID"_s), markData.constData());
            decodedMarks += decoded;

            // Recordings get no check against a required key, since several things can spoil them,
            // such as a missing searchText or a bad transcript. Only the round trip is tested, and
            // the minimum demanded below is lower: 150 instead of 500 of the 1500.
            fault = roundTripFault<RecordingPayload>(mutator.mutate(recording), decoded);
            QVERIFY2(!fault, qPrintable(fault.value_or(QString())));
            decodedRecordings += decoded;
        }
        // Enough of them read for the round trip to mean something.
        QVERIFY2(decodedCategories > 500 && decodedMarks > 500 && decodedRecordings > 150,
                 qPrintable(u"%1 %2 %3"_s.arg(decodedCategories).arg(decodedMarks).arg(decodedRecordings)));
    }
};

// A Q_OBJECT class defined in a .cpp file needs the moc output included after it, named after the
// source file; renaming the file means changing that include as well.
PELKO_TEST(SyncPayloadsTest)
#include "tst_sync_payloads.moc"
