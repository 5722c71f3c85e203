// Stored manual events read tolerantly (only a missing id, title or date refuses one), write their optional
// fields only when present, and the keys that name events keep a fixed length however long the task is.
#include "events/event_records.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace pelko;

namespace pelko::tst_event_records_detail {

// Qt parses UUID text without regard to case, so this value equals the one read from the
// lower-case id in leastObjectReadsWithDefaults. The upper-case spelling matters where tests
// compare text, because written ids and keys are expected in upper case.
const QUuid kEventID = QUuid(u"6F1C2A4E-0B3D-4C5E-8F60-718293A4B5C6"_s);
const QUuid kItemID = QUuid(u"11111111-2222-4333-8444-555555555555"_s);

// Malformed JSON gives a null document, whose object() is empty. A typo in a test's JSON therefore
// appears here as an event refused for lacking its fields, not as a parse error.
std::optional<ManualEvent> read(const QByteArray &json, std::optional<QUuid> syncItemID = std::nullopt)
{
    return ManualEvent::fromJson(QJsonDocument::fromJson(json).object(), syncItemID);
}

} // namespace pelko::tst_event_records_detail

class EventRecordsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void leastObjectReadsWithDefaults()
    {
        namespace d = tst_event_records_detail;
        const auto event =
            d::read(R"({"id":"6f1c2a4e-0b3d-4c5e-8f60-718293a4b5c6","title":"Exam","date":763603200.5})");
        QVERIFY(event);
        QCOMPARE(event->id, d::kEventID);
        QCOMPARE(event->title, u"Exam"_s);
        // The half second is exact in binary, so the date can be compared for equality without a
        // tolerance.
        QCOMPARE(event->date, Date::fromReferenceSeconds(763603200.5));
        QVERIFY(!event->hasTime && !event->remind && !event->undated);
        QCOMPARE(event->leadMinutes, 0);
        QVERIFY(event->notes.isEmpty() && event->location.isEmpty() && event->sourceTitle.isEmpty());
        QVERIFY(!event->endDate && !event->categoryID && !event->sourceProjectID && !event->day);
    }

    void fieldsReadTolerantly_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<bool>("hasTime");
        QTest::addColumn<qint64>("leadMinutes");
        QTest::addColumn<bool>("hasEndDate");
        QTest::addColumn<bool>("hasDay");
        // The braces are left out so that each row can append one more field and close the object
        // itself.
        const QByteArray base = R"("id":"6F1C2A4E-0B3D-4C5E-8F60-718293A4B5C6","title":"Exam","date":763603200)";
        // Values after the JSON are reads, hasTime, leadMinutes, hasEndDate and hasDay. A lead
        // time must be streamed as 0ll, since QTest checks every value against the column's type
        // and a plain 0 is an int, not a qint64. A field of the wrong type falls back to its
        // default and the event still reads.
        QTest::newRow("text under hasTime") << "{" + base + R"(,"hasTime":"yes"})" << true << false << 0ll << false
                                            << false;
        // A fraction is not rounded or cut to 15: the whole field falls back to 0. Negative whole
        // numbers such as -60 are kept.
        QTest::newRow("fraction under leadMinutes") << "{" + base + R"(,"leadMinutes":15.5})" << true << false << 0ll
                                                    << false << false;
        QTest::newRow("whole leadMinutes") << "{" + base + R"(,"leadMinutes":-60})" << true << false << -60ll << false
                                           << false;
        QTest::newRow("text under endDate") << "{" + base + R"(,"endDate":"2025-03-14"})" << true << false << 0ll
                                            << false << false;
        QTest::newRow("endDate number") << "{" + base + R"(,"endDate":763606800})" << true << false << 0ll << true
                                        << false;
        QTest::newRow("all-day day") << "{" + base + R"(,"day":"2025-03-14"})" << true << false << 0ll << false
                                     << true;
        // A day belongs to an event that has a date but no time, so hasTime discards it here and
        // undated discards it in the next row, even though the text itself is well formed.
        QTest::newRow("timed drops day") << "{" + base + R"(,"hasTime":true,"day":"2025-03-14"})" << true << true
                                         << 0ll << false << false;
        QTest::newRow("undated drops day") << "{" + base + R"(,"undated":true,"day":"2025-03-14"})" << true << false
                                           << 0ll << false << false;
        QTest::newRow("no title") << QByteArray(R"({"id":"6F1C2A4E-0B3D-4C5E-8F60-718293A4B5C6","date":1})") << false
                                  << false << 0ll << false << false;
        // A null counts as no date at all. Because the date is required, the event is refused,
        // unlike an optional field that falls back to its default.
        QTest::newRow("null date") << QByteArray(
            R"({"id":"6F1C2A4E-0B3D-4C5E-8F60-718293A4B5C6","title":"x","date":null})") << false << false << 0ll
                                   << false << false;
        QTest::newRow("date as text") << QByteArray(
            R"({"id":"6F1C2A4E-0B3D-4C5E-8F60-718293A4B5C6","title":"x","date":"1"})") << false << false << 0ll
                                      << false << false;
        QTest::newRow("id not an identifier") << QByteArray(R"({"id":"event-1","title":"x","date":1})") << false
                                              << false << 0ll << false << false;
    }
    void fieldsReadTolerantly()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, reads);
        const auto event = tst_event_records_detail::read(json);
        QCOMPARE(event.has_value(), reads);
        // Rows that refuse the event still fill the remaining columns, but those are placeholders:
        // nothing exists to compare them with.
        if (!event)
            return;
        QTEST(event->hasTime, "hasTime");
        QTEST(event->leadMinutes, "leadMinutes");
        QTEST(event->endDate.has_value(), "hasEndDate");
        QTEST(event->day.has_value(), "hasDay");
    }

    void contextIdentifierWins()
    {
        namespace d = tst_event_records_detail;
        // The identifier passed in stands in for a missing id and also overrides one that is
        // present, as withBoth shows. With neither source, the event is refused.
        const auto withoutID = d::read(R"({"title":"Exam","date":1})", d::kItemID);
        QVERIFY(withoutID);
        QCOMPARE(withoutID->id, d::kItemID);
        const auto withBoth = d::read(R"({"id":"6F1C2A4E-0B3D-4C5E-8F60-718293A4B5C6","title":"Exam","date":1})",
                                      d::kItemID);
        QVERIFY(withBoth);
        QCOMPARE(withBoth->id, d::kItemID);
        QVERIFY(!d::read(R"({"title":"Exam","date":1})"));
    }

    void encodingRoundTrips()
    {
        namespace d = tst_event_records_detail;
        ManualEvent event{.id = d::kEventID, .title = u"Essay 2"_s, .date = Date::fromReferenceSeconds(763603200.25),
                          .notes = u"Bring / print"_s, .remind = true, .leadMinutes = 1440,
                          .location = u"Room 101"_s, .sourceTitle = u"Lecture 5"_s};
        const JsonObject sparse = event.toJson();
        // Fourteen fields exist, and four are optional: endDate, categoryID, sourceProjectID and
        // day. The other ten are written even when they hold defaults, as hasTime and undated do
        // here.
        QCOMPARE(sparse.size(), 10);
        const auto bytes = writeJson(JsonValue(sparse));
        QVERIFY(bytes);
        QVERIFY(bytes->contains(R"("id":"6F1C2A4E-0B3D-4C5E-8F60-718293A4B5C6")"));
        QVERIFY(bytes->contains(R"("date":763603200.25)"));
        QCOMPARE(d::read(*bytes), event);

        event.endDate = Date::fromReferenceSeconds(763606800);
        event.categoryID = d::kItemID;
        event.sourceProjectID = d::kItemID;
        // The day survives the round trip because hasTime and undated are both false. Setting
        // either one would make the reader drop it, and the comparison below would fail.
        event.day = u"2025-03-14"_s;
        QCOMPARE(event.toJson().size(), 14);
        QCOMPARE(d::read(*writeJson(JsonValue(event.toJson()))), event);

        ManualEvent renamed = event;
        renamed.sourceTitle = u"Lecture 6"_s;
        QVERIFY(renamed != event);
        // Unequal values may share a hash in general, so this checks something narrower:
        // sourceTitle takes part in the hash and not only in the comparison.
        QVERIFY(qHash(renamed) != qHash(event));
        QCOMPARE(qHash(ManualEvent(event)), qHash(event));
    }

    void keysNameEvents()
    {
        namespace d = tst_event_records_detail;
        const QString longTask(2000, u'x');
        const QString key = aiEventKey(d::kEventID, longTask);
        QCOMPARE(key, u"6F1C2A4E-0B3D-4C5E-8F60-718293A4B5C6|"_s + longTask);
        // "eventmark/" is 10 characters and the digest is cut to 40, giving 50 whatever the key's
        // length, here 37 plus 2000 characters.
        QCOMPARE(eventMarkRecordKey(key).size(), 50);
        QVERIFY(eventMarkRecordKey(key).startsWith(u"eventmark/"_s));
        // Only the last of over two thousand characters differs, so a record key built from a
        // shortened event key would make these two collide.
        QString other = key;
        other[other.size() - 1] = u'y';
        QVERIFY(eventMarkRecordKey(other) != eventMarkRecordKey(key));
        // SHA-256 of "abc", cut to 40 digits.
        QCOMPARE(eventMarkRecordKey(u"abc"_s), u"eventmark/ba7816bf8f01cfea414140de5dae2223b00361a3"_s);

        // A task may contain the separator itself, so splitting a key at each bar would break the
        // task. Here the first bar ends the identifier and the second belongs to the text.
        const QString piped = aiEventKey(d::kEventID, u"Read A|B"_s);
        QCOMPARE(piped.count(u'|'), 2);
        QVERIFY(!isManualEventKey(piped));
        QCOMPARE(manualEventKey(d::kEventID), u"manual|6F1C2A4E-0B3D-4C5E-8F60-718293A4B5C6"_s);
        QVERIFY(isManualEventKey(manualEventKey(d::kEventID)));
        QCOMPARE(manualEventRecordKey(d::kEventID), u"manualevent/6F1C2A4E-0B3D-4C5E-8F60-718293A4B5C6"_s);
        // Being manual follows from manualID; a row that carries just an AI key as its id is not
        // manual.
        QVERIFY(StudyEvent{.manualID = d::kEventID}.isManual());
        QVERIFY(!StudyEvent{.id = key}.isManual());
    }
};

// The moc output is included after the class because Q_OBJECT is used in a .cpp, and the generated
// code needs the full class definition before it.
PELKO_TEST(EventRecordsTest)
#include "tst_event_records.moc"
