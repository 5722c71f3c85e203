// The readers of model answers: classes with term dates, exams, times of day, the course and exam orders, and the
// import's file types.
#include "core/calendar.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"
#include "timetable/import/reply_readers.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace pelko;
using namespace pelko::TimetableImporter;
using namespace Qt::StringLiterals;

namespace tst_reply_readers_detail {

// A course that is valid as it stands, with single fields replaced or added. Since the rest is
// valid, a row that spoils one field shows the effect of that field alone.
QJsonObject course(const QJsonObject &changes = {})
{
    QJsonObject object{{u"title"_s, u"Calculus"_s}, {u"weekday"_s, 1}, {u"start"_s, u"08:00"_s},
                       {u"end"_s, u"09:40"_s}};
    for (auto it = changes.begin(); it != changes.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// The courses go in last, so they win over a "courses" key in the extra fields.
QJsonObject reply(const QJsonArray &courses, const QJsonObject &extra = {})
{
    QJsonObject object = extra;
    object.insert(u"courses"_s, courses);
    return object;
}

// Text that does not parse gives an empty object without any warning, so a typing error in a
// test's JSON looks like a reply without lists.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// The result depends on the current calendar, so a test that overrides the time zone calls this
// after the override. The optional is dereferenced unchecked, which suits the fixed, valid dates
// passed here.
Date midnight(int year, int month, int day)
{
    return *Calendar::current().startOfDayNumber(QDate(year, month, day).toJulianDay());
}

} // namespace tst_reply_readers_detail

class ReplyReadersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void courseFields_data()
    {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<bool>("kept");
        // Models may quote numbers, so digits as text are accepted; the rows below show that
        // neither a day's name nor a digit with a blank before it is.
        QTest::newRow("weekday as the text 3") << QJsonObject{{u"weekday"_s, u"3"_s}} << true;
        QTest::newRow("weekday Wed") << QJsonObject{{u"weekday"_s, u"Wed"_s}} << false;
        QTest::newRow("weekday with a blank") << QJsonObject{{u"weekday"_s, u" 3"_s}} << false;
        QTest::newRow("weekday 0") << QJsonObject{{u"weekday"_s, 0}} << false;
        QTest::newRow("weekday 8") << QJsonObject{{u"weekday"_s, 8}} << false;
        QTest::newRow("weekday 2.5") << QJsonObject{{u"weekday"_s, 2.5}} << false;
        QTest::newRow("24:00") << QJsonObject{{u"start"_s, u"24:00"_s}} << false;
        QTest::newRow("08:60") << QJsonObject{{u"start"_s, u"08:60"_s}} << false;
        QTest::newRow("0800") << QJsonObject{{u"start"_s, u"0800"_s}} << false;
        // 480 would be 08:00 in minutes, but a time has to be text.
        QTest::newRow("a number") << QJsonObject{{u"start"_s, 480}} << false;
        // The end must be later than the start; a class of no length is dropped.
        QTest::newRow("end equal to start") << QJsonObject{{u"start"_s, u"09:00"_s}, {u"end"_s, u"09:00"_s}} << false;
        QTest::newRow("title of blanks") << QJsonObject{{u"title"_s, u" \n "_s}} << false;
        // QJsonValue() is null, not undefined, so the key stays in the object and holds null.
        QTest::newRow("no title") << QJsonObject{{u"title"_s, QJsonValue()}} << false;
    }
    void courseFields()
    {
        using namespace tst_reply_readers_detail;
        QFETCH(QJsonObject, changes);
        QFETCH(bool, kept);
        const auto result = coursesFromReply(reply({course(changes)}));
        // The reply holds just this one course, so dropping it leaves no courses, and the whole
        // reading ends in nothingFound instead of an empty list.
        QCOMPARE(result.has_value(), kept);
        if (!kept)
            QCOMPARE(result.error(), ImportError::nothingFound);
    }

    void courseValuesRead()
    {
        using namespace tst_reply_readers_detail;
        // Four entries go in: one with untidy but readable values, one with a full-width colon and
        // unusable weeks, one with an empty week list, and one without times.
        const auto result = coursesFromReply(reply(
            {course({{u"title"_s, u"  Calculus \n"_s}, {u"weekday"_s, u"3"_s}, {u"start"_s, u"8:00"_s},
                     {u"end"_s, u"9.40"_s}, {u"weeks"_s, QJsonArray{1, 2, u"3"_s, 2, 0, 60, true, 2.5}},
                     {u"code"_s, u"  ATG   210 "_s}, {u"location"_s, u" A101 "_s}, {u"teacher"_s, 5},
                     {u"guessedTime"_s, true}}),
             course({{u"title"_s, u"Optics"_s}, {u"start"_s, u"08：00"_s}, {u"end"_s, u"10:00"_s},
                     {u"weeks"_s, u"1-16"_s}, {u"code"_s, QString(30, u'X')}}),
             course({{u"title"_s, u"Lab"_s}, {u"weeks"_s, QJsonArray()}}),
             QJsonObject{{u"title"_s, u"no times"_s}, {u"weekday"_s, 2}}}));
        QVERIFY(result);
        // The entry without times is dropped on its own and does not spoil the other three.
        QCOMPARE(result->courses.size(), 3);
        // The courses come back by weekday, then start. Optics and Lab share weekday 1 and 08:00
        // and keep the order of the reply; Calculus, first in the reply, comes last with weekday
        // 3.
        const TimetableCourse &optics = result->courses[0];
        QCOMPARE(optics.title, u"Optics"_s);
        QCOMPARE(optics.start, 480);
        // The text "1-16" is not a list and is not taken apart; the course stays, with no weeks
        // set.
        QCOMPARE(optics.weeks, std::nullopt);
        // Codes are cut at 24 characters; the reply gave 30.
        QCOMPARE(optics.code, QString(24, u'X'));
        QCOMPARE(result->courses[1].title, u"Lab"_s);
        // An empty list means the same as no list, not a course that takes place in no week.
        QCOMPARE(result->courses[1].weeks, std::nullopt);
        QCOMPARE(result->courses[1].code, QString());
        const TimetableCourse &calculus = result->courses[2];
        QCOMPARE(calculus.title, u"Calculus"_s);
        QCOMPARE(calculus.weekday, 3);
        QCOMPARE(calculus.start, 480);
        QCOMPARE(calculus.end, 580);
        // From 1, 2, "3", 2, 0, 60, true and 2.5, the text "3" counts as a number, the second 2 is
        // dropped as a repeat, and 0, 60, true and 2.5 are left out without losing the course.
        QCOMPARE(calculus.weeks, (std::optional<QList<qint64>>{{1, 2, 3}}));
        // Blanks at the ends go, and a run of blanks inside shrinks to one.
        QCOMPARE(calculus.code, u"ATG 210"_s);
        QCOMPARE(calculus.location, u"A101"_s);
        // The reply gave the number 5; an optional text field of the wrong type becomes empty
        // rather than rejecting the course.
        QCOMPARE(calculus.teacher, QString());
        QCOMPARE(calculus.color, std::nullopt);
        QCOMPARE(calculus.alert, std::nullopt);
        QVERIFY(result->usedAI);
        QVERIFY(result->exams.isEmpty());
        QVERIFY(calculus.id != optics.id);
    }

    void duplicatesAndOrder()
    {
        using namespace tst_reply_readers_detail;
        // The second course repeats the first but for the case of its title and its location, so
        // it is a duplicate and the first one stays. The third has the same title on another day
        // and at another time, and is kept.
        const auto result = coursesFromReply(reply(
            {course({{u"weekday"_s, 3}, {u"location"_s, u"first"_s}}),
             course({{u"title"_s, u"CALCULUS"_s}, {u"weekday"_s, 3}, {u"location"_s, u"second"_s}}),
             course({{u"weekday"_s, 1}, {u"start"_s, u"10:00"_s}, {u"end"_s, u"11:00"_s}}),
             course({{u"title"_s, u"Art"_s}, {u"weekday"_s, 1}, {u"start"_s, u"10:00"_s}, {u"end"_s, u"12:00"_s}}),
             course({{u"title"_s, u"Early"_s}, {u"weekday"_s, 1}})}));
        QVERIFY(result);
        QStringList order;
        for (const TimetableCourse &course : result->courses)
            order.append(course.title + u'/' + QString::number(course.weekday) + u'/' + course.location);
        // Early starts at 08:00 and leads weekday 1. Calculus stands before Art although both
        // start at 10:00, so titles do not decide a tie.
        QCOMPARE(order, (QStringList{u"Early/1/"_s, u"Calculus/1/"_s, u"Art/1/"_s, u"Calculus/3/first"_s}));
    }

    void termDates_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("read");
        QTest::newRow("yyyy-MM-dd") << QJsonValue(u"2025-09-01"_s) << true;
        // Only the first ten characters are read, so the time and its zone have no influence on
        // the day.
        QTest::newRow("followed by a time") << QJsonValue(u"2025-09-01T08:00:00Z"_s) << true;
        QTest::newRow("8 characters") << QJsonValue(u"2025-9-1"_s) << false;
        // Long enough, but the tenth character is the x: length alone is not proof of a date, the
        // digits must stand in their places.
        QTest::newRow("one-digit month, 10 characters") << QJsonValue(u"2025-9-01x"_s) << false;
        QTest::newRow("no such day") << QJsonValue(u"2025-02-30"_s) << false;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
        QTest::newRow("a number") << QJsonValue(20250901) << false;
    }
    void termDates()
    {
        using namespace tst_reply_readers_detail;
        const test::TimeZoneOverride zone(u"Asia/Shanghai"_s);
        QFETCH(QJsonValue, value);
        QFETCH(bool, read);
        // The same value goes into both fields, so each row checks start and end at once.
        const auto result = coursesFromReply(reply({course()}, {{u"termStart"_s, value}, {u"termEnd"_s, value}}));
        // An unreadable date costs only the date; the course is still returned.
        QVERIFY(result);
        // A date is expected as midnight in the overridden zone, not as midnight UTC.
        const std::optional<Date> expected = read ? std::optional(midnight(2025, 9, 1)) : std::nullopt;
        QCOMPARE(result->termStart, expected);
        QCOMPARE(result->termEnd, expected);
    }

    void classReplyWithoutUsableCourses()
    {
        using namespace tst_reply_readers_detail;
        // A readable term start does not rescue a reply whose only course lacks its weekday and
        // times.
        QCOMPARE(coursesFromReply(json(R"({"termStart":"2025-09-01","courses":[{"title":"x"}]})")).error(),
                 ImportError::nothingFound);
        // An entry that is no object voids the whole list, even next to a valid course. That is
        // stricter than an object with missing fields, which is dropped alone.
        QCOMPARE(coursesFromReply(json(R"({"courses":[{"title":"A","weekday":1,"start":"8:00","end":"9:00"},3]})"))
                     .error(),
                 ImportError::nothingFound);
        QCOMPARE(coursesFromReply(json(R"({"courses":{}})")).error(), ImportError::nothingFound);
    }

    void minutesFromTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minutes");
        // Minutes since midnight: 8 × 60 + 5 = 485.
        QTest::newRow("8:05") << u"8:05"_s << 485;
        QTest::newRow("9.40") << u"9.40"_s << 580;
        QTest::newRow("full-width colon") << u"08：00"_s << 480;
        QTest::newRow("seconds ignored") << u"08:00:00"_s << 480;
        QTest::newRow("blanks in the pieces") << u" 8 : 05 "_s << 485;
        // The last minute of the day, 23 × 60 + 59; the next row shows that 24:00 is already out
        // of range.
        QTest::newRow("23:59") << u"23:59"_s << 1439;
        QTest::newRow("24:00") << u"24:00"_s << -1;
        QTest::newRow("08:60") << u"08:60"_s << -1;
        QTest::newRow("0800") << u"0800"_s << -1;
        QTest::newRow("8") << u"8"_s << -1;
        // The pieces left are 8 and 30, so the text reads as 8:30, which is 510.
        QTest::newRow("a piece that is no number is skipped") << u"8:x:30"_s << 510;
        // The hour does not fit a 64-bit integer; it must give no time rather than one from a
        // wrapped number.
        QTest::newRow("huge") << u"99999999999999999999:00"_s << -1;
    }
    void minutesFromTime()
    {
        QFETCH(QString, text);
        QFETCH(int, minutes);
        // -1 stands for no time, which is unambiguous because real results run from 0 to 1439.
        QCOMPARE(TimetableImporter::minutesFromTime(text).value_or(-1), minutes);
        QCOMPARE(TimetableImporter::minutesFromTime(std::nullopt), std::nullopt);
    }

    void examListShape_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("no exams") << QByteArray(R"({"courses":[]})");
        QTest::newRow("exams not a list") << QByteArray(R"({"exams":{"title":"A","date":"2026-01-10"}})");
        // As with courses, one entry that is no object voids the list, although the first exam is
        // valid.
        QTest::newRow("one element not an object")
            << QByteArray(R"({"exams":[{"title":"A","date":"2026-01-10"},"B"]})");
        // One exam has a title of blanks, the other a month without its leading zero. The result
        // is an empty list; unlike the course reader, this one returns no error.
        QTest::newRow("all rejected") << QByteArray(R"({"exams":[{"title":" ","date":"2026-01-10"},{"title":"B","date":"2026-1-10"}]})");
    }
    void examListShape()
    {
        QFETCH(QByteArray, reply);
        QVERIFY(examItems(QJsonDocument::fromJson(reply).object()).isEmpty());
    }

    void examItemsRead()
    {
        using namespace tst_reply_readers_detail;
        const test::TimeZoneOverride zone(u"Europe/Berlin"_s);
        // The second exam repeats the first in all but the case of its title, its end and its
        // place: "9:00" and "09:00" are the same minute, so it is a duplicate. The third has
        // another start and is kept. "Short date" is dropped for its nine-character date.
        const QList<ExamItem> items = examItems(json(R"({"exams":[
            {"title":"  Calculus Final ","date":"2026-01-10T09:00","start":"09:00","end":"11:00","location":" A1 ","notes":"seat 4"},
            {"title":"CALCULUS FINAL","date":"2026-01-10","start":"9:00","end":"12:00","location":"B2"},
            {"title":"Calculus Final","date":"2026-01-10","start":"14:00"},
            {"title":"Physics Quiz","date":"2026-01-10","end":"10:00"},
            {"title":"Chemistry","date":"2026-01-10","start":"10:00","end":"10:00"},
            {"title":"Biology","date":"2026-01-09","start":"24:00","end":"08:00","notes":3},
            {"title":"Short date","date":"2026-01-1"},
            {"title":"Optics","date":"2026-01-11","start":"08:00","end":null}
        ]})"));
        QStringList order;
        for (const ExamItem &item : items) {
            // The day is written as a distance from 10 January 2026, so the 9th is -1 and the 11th
            // is 1, and -1 in the next two places means no time.
            order.append(u"%1|%2|%3|%4|%5|%6"_s.arg(item.title)
                             .arg(Calendar::current().dayNumber(item.day) - QDate(2026, 1, 10).toJulianDay())
                             .arg(item.start.value_or(-1))
                             .arg(item.end.value_or(-1))
                             .arg(item.location, item.notes));
        }
        // Sorted by day, then start, with exams without a start ahead of the timed ones. An end
        // survives only with a start before it: Physics Quiz has no start, Biology's 24:00 is
        // unreadable, and Chemistry ends when it starts, so all three lose their end but stay in
        // the list.
        QCOMPARE(order, (QStringList{u"Biology|-1|-1|-1||"_s, u"Physics Quiz|0|-1|-1||"_s,
                                     u"Calculus Final|0|540|660|A1|seat 4"_s, u"Chemistry|0|600|-1||"_s,
                                     u"Calculus Final|0|840|-1||"_s, u"Optics|1|480|-1||"_s}));
        // The date was given with T09:00, yet the day is plain midnight; the time comes from the
        // start field alone.
        QCOMPARE(items[2].day, midnight(2026, 1, 10));
        QVERIFY(items[0].id != items[1].id);
    }

    void calendarFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("calendar");
        // The case of the extension does not matter, and a folder before the name does no harm.
        QTest::newRow("TIMETABLE.ICS") << u"Downloads/TIMETABLE.ICS"_s << true;
        QTest::newRow("week.IFB") << u"week.IFB"_s << true;
        QTest::newRow("term.ical") << u"term.ical"_s << true;
        QTest::newRow("notes.txt") << u"notes.txt"_s << false;
        QTest::newRow("no extension") << u"README"_s << false;
        QTest::newRow("unknown extension") << u"a.zzqq"_s << false;
        // 200,000 quotes and NUL bytes after a dot: the type database is never asked of such an extension.
        QTest::newRow("absurd extension") << (u"x."_s + QString(215736, u'"') + QString(9000, QChar(0)) + u"ics"_s)
                                          << false;
        QTest::newRow("long extension") << (u"lecture."_s + QString(40, u'a')) << false;
    }
    void calendarFiles()
    {
        QFETCH(QString, path);
        // The test creates none of these files, so the answer has to come from the path text
        // alone.
        QTEST(isCalendarFile(path), "calendar");
    }

    void allowedContentTypes()
    {
        const QList<ContentType> types = TimetableImporter::allowedContentTypes();
        // The order is part of what is checked: images, PDF, calendar by its type, then a bare
        // pattern. The size comes first because the lines below index into the list.
        QCOMPARE(types.size(), 4);
        QVERIFY(types[0].mimeTypes.contains(u"image/png"_s) && types[0].mimeTypes.contains(u"image/jpeg"_s));
        QVERIFY(types[0].patterns.contains(u"*.jpg"_s));
        QCOMPARE(types[1].mimeTypes, QStringList{u"application/pdf"_s});
        QVERIFY(types[1].nameFilter().contains(u"*.pdf"_s));
        QCOMPARE(types[2].mimeTypes, QStringList{u"text/calendar"_s});
        // Calendar files are also offered by pattern, besides the text/calendar entry above.
        QCOMPARE(types[3].patterns, QStringList{u"*.ics"_s});
    }
};

PELKO_TEST(ReplyReadersTest)

#include "tst_reply_readers.moc"
