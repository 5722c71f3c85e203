// The timetable's one JSON form, read field by field, in both date codings; the class time text, the weekday
// names and the teaching-weeks texts.
#include "core/app_language.h"
#include "core/stored_json.h"
#include "support/test_registry.h"
#include "sync/sync_payload_coder.h"
#include "timetable/timetable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_timetable_records_detail {

using Weeks = std::optional<QList<qint64>>;

// QJsonDocument takes an object or an array at the top level, so the value is wrapped in an array
// and taken out again: 3 is parsed as [3]. This lets rows hold bare numbers, texts and null.
// Broken text gives an undefined value.
QJsonValue parsed(const QByteArray &json)
{
    return QJsonDocument::fromJson("[" + json + "]").array().at(0);
}

// Sorted, so that a test compares which keys are written without depending on the order they are
// written in.
QStringList keysOf(const JsonObject &object)
{
    QStringList keys;
    for (const auto &member : object.members())
        keys << member.first;
    keys.sort();
    return keys;
}

// Dates are seconds from the start of 2001 in UTC: 747100800 is 4 September 2024 and 757382400 is
// 1 January 2025. The course has only a title and a weekday, so it also relies on the defaults for
// the rest.
const QByteArray kTimetable = R"({"v":1,"id":"0b9e6f2a-58d4-4c1e-9a57-3f1d2c6b7e80","name":"Autumn",
    "termStart":747100800,"termEnd":757382400,"courses":[{"title":"Algebra","weekday":2}],"calendar":"apple",
    "leadMinutes":15})";

// Gives the timetable above with one key changed. Empty json removes the key, while the text
// "null" sets it to null, so a missing value and a null one can be tested apart.
QByteArray timetableWith(const QString &key, const QByteArray &json)
{
    QJsonObject object = QJsonDocument::fromJson(kTimetable).object();
    if (json.isEmpty())
        object.remove(key);
    else
        object.insert(key, parsed(json));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace tst_timetable_records_detail

// The data rows change one thing at a time and state what the record should hold afterwards. The
// rule behind them: a damaged optional field falls back to its default without harming its
// neighbours, whereas a timetable lacking its identity or a term date does not read at all.
class TimetableRecordsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // weekdayNames() switches the language for the whole process, so it is put back after each
    // test.
    void cleanup() { AppLanguage::resetForTesting(); }

    // The defaults are weekday 1, start 480 and end 540, in minutes from midnight: Monday, 08:00
    // to 09:00. A field that is absent, null or of the wrong type takes its default.
    void courseFieldsReadOnTheirOwn_data()
    {
        using Weeks = tst_timetable_records_detail::Weeks;
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("weekday");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<Weeks>("weeks");
        QTest::addColumn<std::optional<qint64>>("alert");
        QTest::addColumn<QString>("code");

        const Weeks none;
        const std::optional<qint64> noAlert;
        QTest::newRow("empty object") << QByteArray("{}") << 1 << 480LL << 540LL << none << noAlert << QString();
        QTest::newRow("weekday 0") << QByteArray(R"({"weekday":0})") << 1 << 480LL << 540LL << none << noAlert
                                   << QString();
        // Numbers outside 1 to 7 are moved to the nearer end, so 12 becomes 7 and 0 becomes 1. A
        // weekday given as text is not converted; it counts as absent.
        QTest::newRow("weekday 12") << QByteArray(R"({"weekday":12})") << 7 << 480LL << 540LL << none << noAlert
                                    << QString();
        QTest::newRow("weekday as text") << QByteArray(R"({"weekday":"3"})") << 1 << 480LL << 540LL << none
                                         << noAlert << QString();
        // Only the weekday is limited. The start of -5 is kept as it is, while 1e30 does not fit a
        // 64-bit integer and so leaves the end at 540.
        QTest::newRow("weekday 1e9, start -5") << QByteArray(R"({"weekday":1000000000,"start":-5,"end":1e30})") << 7
                                               << -5LL << 540LL << none << noAlert << QString();
        QTest::newRow("nulls") << QByteArray(R"({"weekday":null,"start":null,"weeks":null,"alert":null,"code":null})")
                               << 1 << 480LL << 540LL << none << noAlert << QString();
        // Reading neither sorts the weeks nor removes doubles; formatWeekList() does that when
        // they are shown. An alert of -1 is an ordinary value and differs from having none.
        QTest::newRow("weeks kept as given") << QByteArray(R"({"weeks":[3,1,3],"alert":-1,"code":"CS 101"})") << 1
                                             << 480LL << 540LL << Weeks(QList<qint64>{3, 1, 3})
                                             << std::optional<qint64>(-1) << u"CS 101"_s;
        // One element of the wrong type discards the whole list, not just that element, and 2.5 is
        // not rounded to an alert.
        QTest::newRow("weeks with a text") << QByteArray(R"({"weeks":[1,"2"],"alert":2.5})") << 1 << 480LL << 540LL
                                           << none << noAlert << QString();
        QTest::newRow("wrong types") << QByteArray(R"({"start":"9:00","end":[],"weeks":{},"code":7,"weekday":4})")
                                     << 4 << 480LL << 540LL << none << noAlert << QString();
    }

    void courseFieldsReadOnTheirOwn()
    {
        QFETCH(QByteArray, json);
        const auto course = TimetableCourse::fromJson(tst_timetable_records_detail::parsed(json));
        QVERIFY(course);
        QVERIFY(!course->id.isNull());
        QTEST(course->weekday, "weekday");
        QTEST(course->start, "start");
        QTEST(course->end, "end");
        QTEST(course->weeks, "weeks");
        QTEST(course->alert, "alert");
        QTEST(course->code, "code");
        QVERIFY(course->title.isEmpty());
        QVERIFY(!course->color);
    }

    void courseIdentity()
    {
        // Every course without a readable id gets a fresh one; a readable one is kept in either case.
        const auto first = TimetableCourse::fromJson(QJsonObject());
        // An unreadable id does not reject the course: it is replaced, and two such courses must
        // not end up sharing one.
        const auto second = TimetableCourse::fromJson(QJsonObject{{u"id"_s, u"not-a-uuid"_s}});
        QVERIFY(first && second);
        QVERIFY(first->id != second->id);
        const auto lower = TimetableCourse::fromJson(QJsonObject{{u"id"_s, u"0b9e6f2a-58d4-4c1e-9a57-3f1d2c6b7e80"_s}});
        // The id is given in small letters and comes back in capitals, so texts of ids should be
        // compared only after they have passed through uuidText().
        QCOMPARE(uuidText(lower->id), u"0B9E6F2A-58D4-4C1E-9A57-3F1D2C6B7E80"_s);
        QVERIFY(!TimetableCourse::fromJson(QJsonValue(3)));
    }

    // Rows that do not read lack a valid id, termStart or termEnd, or are no object. Their
    // remaining columns are fillers, since timetableReading() returns before comparing them.
    void timetableReading_data()
    {
        using tst_timetable_records_detail::timetableWith;
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<int>("courses");
        QTest::addColumn<QString>("calendar");
        QTest::addColumn<std::optional<qint64>>("leadMinutes");

        const std::optional<qint64> lead(15);
        QTest::newRow("whole") << tst_timetable_records_detail::kTimetable << true << 1 << u"apple"_s << lead;
        QTest::newRow("no courses") << timetableWith(u"courses"_s, {}) << true << 0 << u"apple"_s << lead;
        // One entry that is no object costs the whole list: the result is 0 courses, not the 2
        // that could be read. The timetable itself still reads.
        QTest::newRow("a number among courses")
            << timetableWith(u"courses"_s, R"([{"title":"A"},3,{"title":"B"}])") << true << 0 << u"apple"_s << lead;
        QTest::newRow("courses not a list") << timetableWith(u"courses"_s, R"({"title":"A"})") << true << 0
                                            << u"apple"_s << lead;
        QTest::newRow("no calendar") << timetableWith(u"calendar"_s, {}) << true << 1 << u"none"_s << lead;
        // A calendar name that is not known is kept, so writing the record back does not lose it.
        // Only a missing one becomes "none".
        QTest::newRow("unknown calendar kept") << timetableWith(u"calendar"_s, R"("outlook")") << true << 1
                                               << u"outlook"_s << lead;
        QTest::newRow("null lead") << timetableWith(u"leadMinutes"_s, "null") << true << 1 << u"apple"_s
                                   << std::optional<qint64>();
        QTest::newRow("lead as text") << timetableWith(u"leadMinutes"_s, R"("15")") << true << 1 << u"apple"_s
                                      << std::optional<qint64>();
        QTest::newRow("no termEnd") << timetableWith(u"termEnd"_s, {}) << false << 0 << QString() << lead;
        // The stored form takes dates as numbers. ISO text belongs to the sync coding and makes
        // the timetable unreadable here, because a term date has no default.
        QTest::newRow("termStart as text") << timetableWith(u"termStart"_s, R"("2024-09-02T00:00:00Z")") << false
                                           << 0 << QString() << lead;
        QTest::newRow("no id") << timetableWith(u"id"_s, {}) << false << 0 << QString() << lead;
        QTest::newRow("id not a uuid") << timetableWith(u"id"_s, R"("timetable-1")") << false << 0 << QString()
                                       << lead;
        QTest::newRow("not an object") << QByteArray("[1]") << false << 0 << QString() << lead;
    }

    void timetableReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, reads);
        const auto timetable = Timetable::fromJson(tst_timetable_records_detail::parsed(json));
        QCOMPARE(bool(timetable), reads);
        if (!reads)
            return;
        // QTEST needs the same type as the column, which is declared as int, while size() gives a
        // qsizetype.
        QTEST(int(timetable->courses.size()), "courses");
        QTEST(timetable->calendar, "calendar");
        QTEST(timetable->leadMinutes, "leadMinutes");
        QCOMPARE(timetable->termStart, Date::fromReferenceSeconds(747100800));
    }

    void syncItemIdentity()
    {
        using tst_timetable_records_detail::timetableWith;
        const QUuid itemID = QUuid::createUuid();
        const QJsonValue withoutID = tst_timetable_records_detail::parsed(timetableWith(u"id"_s, {}));
        QVERIFY(!Timetable::fromJson(withoutID));
        // The same payload that was refused a line earlier now reads, because the identity handed
        // in stands in for the missing id.
        QCOMPARE(Timetable::fromJson(withoutID, kStoredDateCoding, itemID)->id, itemID);
        // The item's identity wins over the payload's own, even a broken one.
        const QJsonValue brokenID = tst_timetable_records_detail::parsed(timetableWith(u"id"_s, "7"));
        QCOMPARE(Timetable::fromJson(brokenID, kStoredDateCoding, itemID)->id, itemID);
    }

    void encodedKeys()
    {
        TimetableCourse course;
        // A default course writes eight keys. The weeks, color and alert it does not have are left
        // out, not written as null.
        QCOMPARE(tst_timetable_records_detail::keysOf(course.toJson()),
                 (QStringList{u"code"_s, u"end"_s, u"id"_s, u"location"_s, u"start"_s, u"teacher"_s, u"title"_s,
                              u"weekday"_s}));
        // An empty list, colour 0 and alert -1 are all set values and must not be mistaken for
        // absent ones: three more keys make 11, and reading them back gives an equal course.
        course.weeks = QList<qint64>{};
        course.color = 0;
        course.alert = -1;
        QCOMPARE(course.toJson().size(), 11);
        QCOMPARE(TimetableCourse::fromJson(JsonValue(course.toJson()).toQJson()), std::optional(course));

        Timetable timetable;
        timetable.id = QUuid::createUuid();
        timetable.courses = {course};
        const QByteArray written = *writeJson(timetable.toJson());
        QVERIFY(!written.contains("null"));
        QVERIFY(!written.contains("leadMinutes"));
        // These are v, id, name, termStart, termEnd, courses and calendar. The name is written
        // although it is empty; leadMinutes is left out because it has no value.
        QCOMPARE(timetable.toJson().size(), 7);
    }

    void storedAndSyncForms()
    {
        Timetable timetable;
        timetable.id = QUuid::createUuid();
        timetable.name = u"Spring/Summer"_s;
        // The quarter of a second tells the two forms apart: it survives the stored form, but is
        // gone from the sync payload.
        timetable.termStart = Date::fromReferenceSeconds(747100800.25);
        timetable.termEnd = Date::fromReferenceSeconds(757382400);
        timetable.courses = {TimetableCourse{}};
        timetable.leadMinutes = 10;

        // The store keeps dates as numbers, to the fraction of a second.
        const QJsonValue stored = JsonValue(timetable.toJson()).toQJson();
        QVERIFY(stored[u"termStart"_s].isDouble());
        QCOMPARE(Timetable::fromJson(stored), std::optional(timetable));

        // The sync payload: ISO 8601 text and sorted keys; a stored-form date does not read there.
        const QByteArray payload = *encodeSyncPayload(timetable.toJson(syncPayloadDateCoding()));
        // The payload starts with calendar and courses, and the first course with code, which
        // shows that keys are sorted at both levels.
        QVERIFY(payload.startsWith(R"({"calendar":"none","courses":[{"code":"",)"));
        QVERIFY(payload.contains(R"("termStart":"2024-09-04T00:00:00Z")"));
        const QJsonValue synced = QJsonDocument::fromJson(payload).object();
        const auto pulled = Timetable::fromJson(synced, syncPayloadDateCoding(), timetable.id);
        QVERIFY(pulled);
        // The date comes back as 747100800 without its .25, so a timetable with a fractional date
        // does not return from sync equal to what was sent. The courses do.
        QCOMPARE(pulled->termStart, Date::fromReferenceSeconds(747100800));
        QCOMPARE(pulled->courses, timetable.courses);
        // Read with the default stored coding, the payload's ISO dates fail, so the caller has to
        // name the coding that fits the source.
        QVERIFY(!Timetable::fromJson(synced));

        QJsonObject fractional = synced.toObject();
        // Reading accepts a fraction in ISO text even though writing drops it. No item identity is
        // passed below, so the id comes from the payload itself.
        fractional.insert(u"termEnd"_s, u"2025-01-01T00:00:00.5Z"_s);
        QCOMPARE(Timetable::fromJson(fractional, syncPayloadDateCoding())->termEnd,
                 Date::fromReferenceSeconds(757382400.5));
    }

    // Times are minutes from midnight: 485 is 8 × 60 + 5, shown as 08:05. An end past midnight is
    // not wrapped round, so 1500 shows as 25:00, which keeps it visibly later than its start.
    void timeText_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<QString>("text");
        QTest::newRow("morning") << 485LL << 590LL << u"08:05 – 09:50"_s;
        QTest::newRow("whole day") << 0LL << 1439LL << u"00:00 – 23:59"_s;
        QTest::newRow("past midnight") << 1380LL << 1500LL << u"23:00 – 25:00"_s;
    }

    void timeText()
    {
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        TimetableCourse course;
        course.start = start;
        course.end = end;
        QTEST(course.timeText(), "text");
    }

    // Weekdays run from 1 for Monday to 7 for Sunday, and the second argument asks for the short
    // form. The names follow the language in force at the call, so a switch takes effect at once.
    void weekdayNames()
    {
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(weekdayName(7, true), u"Sun"_s);
        QCOMPARE(weekdayName(1, false), u"Monday"_s);
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(weekdayName(1, false), u"星期一"_s);
        QCOMPARE(weekdayName(6, true), u"周六"_s);
    }

    // The text is split at Western and Chinese separators, and each piece is read as a number or a
    // range. A piece that makes no sense is dropped while the others stay; when nothing is left
    // the result is no value, not an empty list.
    void weekListTexts_data()
    {
        using Weeks = tst_timetable_records_detail::Weeks;
        QTest::addColumn<QString>("text");
        QTest::addColumn<Weeks>("weeks");
        QTest::newRow("mixed separators") << u"1-8，10、12~14"_s
                                          << Weeks(QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 13, 14});
        QTest::newRow("words around") << u"第3周"_s << Weeks(QList<qint64>{3});
        QTest::newRow("spaced range") << u"5 - 7"_s << Weeks(QList<qint64>{5, 6, 7});
        QTest::newRow("dashes") << u"1–2, 4—5"_s << Weeks(QList<qint64>{1, 2, 4, 5});
        // A range that runs backwards is not turned round, and numbers out of range such as 0 and
        // 60 are not moved to the nearest week. With no other piece, these rows give no value.
        QTest::newRow("backwards") << u"8-1"_s << Weeks();
        QTest::newRow("zero") << u"0"_s << Weeks();
        QTest::newRow("sixty") << u"60"_s << Weeks();
        QTest::newRow("three numbers") << u"1-2-3"_s << Weeks();
        QTest::newRow("empty") << QString() << Weeks();
        // Only the digits 0 to 9 count. The Chinese numeral and the full-width 12 are dropped as
        // pieces, and the 7 remains.
        QTest::newRow("Chinese and full-width numerals") << u"三,１２,7"_s << Weeks(QList<qint64>{7});
        QTest::newRow("too long for a number") << u"99999999999999999999,2"_s << Weeks(QList<qint64>{2});
    }

    void weekListTexts()
    {
        QFETCH(QString, text);
        QTEST(parseWeekList(text), "weeks");
    }

    void weekListFormat()
    {
        QCOMPARE(formatWeekList(QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 10}), u"1-8, 10"_s);
        // The weeks are sorted and doubles removed before runs are joined: 10, 1, 2, 3, 3 becomes
        // 1, 2, 3, 10 and is written as "1-3, 10". An empty list and no list both give empty text.
        QCOMPARE(formatWeekList(QList<qint64>{10, 1, 2, 3, 3}), u"1-3, 10"_s);
        QCOMPARE(formatWeekList(QList<qint64>{}), QString());
        QCOMPARE(formatWeekList(std::nullopt), QString());
        // Reading and writing again brings different separators to one form, so the text shown may
        // differ from the one typed while the weeks are the same.
        QCOMPARE(formatWeekList(parseWeekList(u"1-8，10、12~14"_s)), u"1-8, 10, 12-14"_s);
    }
};

PELKO_TEST(TimetableRecordsTest)
#include "tst_timetable_records.moc"
