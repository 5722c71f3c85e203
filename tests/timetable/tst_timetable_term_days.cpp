// The term's first and last days are calendar days: a timetable kept or synced in one time zone reads the same days,
// the same teaching weeks and the same classes in another, in both date codings; a day an earlier build kept as
// the local midnight of its zone reads as the day it was written for.
#include "core/calendar.h"
#include "core/stored_json.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"
#include "sync/sync_payload_coder.h"
#include "timetable/timetable.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_timetable_term_days_detail {

// The start of the day in the process's zone, as the import and the editor make a term day.
Date startOf(QDate day)
{
    return Date::fromDateTime(QDateTime(day, QTime(0, 0), Qt::LocalTime));
}

// The day a date falls on in the process's zone.
QDate dayOf(Date date)
{
    return date.toDateTime().toLocalTime().date();
}

TimetableCourse course(const QString &title, std::optional<QList<qint64>> weeks = {})
{
    TimetableCourse made;
    made.title = title;
    made.weekday = 1;
    made.start = 9 * 60;
    made.end = 10 * 60;
    made.weeks = std::move(weeks);
    return made;
}

QStringList titles(const QList<TimetableCourse> &courses)
{
    QStringList made;
    for (const TimetableCourse &course : courses)
        made << course.title;
    return made;
}

// A stored form's date as the instant of a given local time in a given zone.
double referenceSeconds(const QString &zone, QDate day)
{
    return Date::fromDateTime(QDateTime(day, QTime(0, 0), QTimeZone(zone.toUtf8()))).timeIntervalSinceReferenceDate();
}

} // namespace tst_timetable_term_days_detail

class TimetableTermDaysTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Made and kept (or sent) under one zone, read under another: the term's days, Monday 4 January's week and its
    // classes are the same.
    void sameDaysInEveryZone_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("read");
        QTest::addColumn<bool>("synced");
        const QStringList zones{u"UTC"_s, u"America/Los_Angeles"_s, u"Asia/Shanghai"_s, u"Pacific/Auckland"_s,
                                u"Pacific/Honolulu"_s, u"Europe/Berlin"_s};
        for (const QString &written : zones)
            for (const QString &read : zones)
                for (const bool synced : {false, true})
                    QTest::addRow("%s to %s, %s", qPrintable(written), qPrintable(read), synced ? "synced" : "stored")
                        << written << read << synced;
    }
    void sameDaysInEveryZone()
    {
        namespace d = tst_timetable_term_days_detail;
        QFETCH(QString, written);
        QFETCH(QString, read);
        QFETCH(bool, synced);
        const JsonDateCoding coding = synced ? syncPayloadDateCoding() : kStoredDateCoding;
        QJsonObject json;
        QUuid id;
        {
            const test::TimeZoneOverride zone(written);
            Timetable timetable;
            timetable.id = id = QUuid::createUuid();
            timetable.termStart = d::startOf(QDate(2027, 1, 4));
            timetable.termEnd = d::startOf(QDate(2027, 5, 17));
            timetable.courses = {d::course(u"Algebra"_s), d::course(u"Moved lab"_s, QList<qint64>{2})};
            json = JsonValue(timetable.toJson(coding)).toQJson().toObject();
        }
        const test::TimeZoneOverride zone(read);
        const std::optional<Timetable> timetable = Timetable::fromJson(json, coding, id);
        QVERIFY(timetable);
        QCOMPARE(d::dayOf(timetable->termStart), QDate(2027, 1, 4));
        QCOMPARE(d::dayOf(timetable->termEnd), QDate(2027, 5, 17));
        // Held as the start of the day here, as the day rules and the date fields take it.
        QCOMPARE(timetable->termStart, d::startOf(QDate(2027, 1, 4)));
        const Date firstMonday = Date::fromDateTime(QDateTime(QDate(2027, 1, 4), QTime(10, 0), Qt::LocalTime));
        QCOMPARE(timetable->weekNumber(firstMonday), 1);
        QVERIFY(timetable->isInTerm(firstMonday));
        QVERIFY(!timetable->isInTerm(d::startOf(QDate(2027, 1, 3))));
        QVERIFY(timetable->isInTerm(d::startOf(QDate(2027, 5, 17))));
        QVERIFY(!timetable->isInTerm(d::startOf(QDate(2027, 5, 18))));
        QCOMPARE(d::titles(timetable->coursesOn(firstMonday)), QStringList{u"Algebra"_s});
        const Date secondMonday = Date::fromDateTime(QDateTime(QDate(2027, 1, 11), QTime(10, 0), Qt::LocalTime));
        QCOMPARE(d::titles(timetable->coursesOn(secondMonday)), (QStringList{u"Algebra"_s, u"Moved lab"_s}));
        QCOMPARE(timetable->classDates(timetable->courses[1]), QList<Date>{d::startOf(QDate(2027, 1, 11))});

        // Written again here, it is the same stored form: nothing moves by a day on its way back.
        QCOMPARE(JsonValue(timetable->toJson(coding)).toQJson().toObject(), json);
    }

    // What is stored today and what earlier builds and other devices keep: 00:00 UTC of the day, or the local
    // midnight of the zone that wrote it. Each reads as the day it was written for.
    void storedInstantsReadAsTheirDay_data()
    {
        namespace d = tst_timetable_term_days_detail;
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("read");
        const QDate day(2027, 1, 4);
        const QStringList readers{u"UTC"_s, u"America/Los_Angeles"_s, u"Asia/Shanghai"_s, u"Pacific/Honolulu"_s,
                                  u"Asia/Kolkata"_s};
        const QStringList writers{u"UTC"_s, u"America/Los_Angeles"_s, u"Asia/Shanghai"_s, u"America/New_York"_s,
                                  u"Asia/Kolkata"_s, u"Pacific/Honolulu"_s, u"Asia/Tokyo"_s};
        for (const QString &writer : writers)
            for (const QString &reader : readers)
                QTest::addRow("midnight of %s, read in %s", qPrintable(writer), qPrintable(reader))
                    << d::referenceSeconds(writer, day) << reader;
        // A zone twelve hours or more from UTC: its own midnight reads as its day where it was written.
        QTest::newRow("midnight of Auckland, read there")
            << d::referenceSeconds(u"Pacific/Auckland"_s, day) << u"Pacific/Auckland"_s;
        QTest::newRow("midnight of Kiritimati, read there")
            << d::referenceSeconds(u"Pacific/Kiritimati"_s, day) << u"Pacific/Kiritimati"_s;
    }
    void storedInstantsReadAsTheirDay()
    {
        namespace d = tst_timetable_term_days_detail;
        QFETCH(double, stored);
        QFETCH(QString, read);
        const test::TimeZoneOverride zone(read);
        QJsonObject json{{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                         {u"termStart"_s, stored},
                         {u"termEnd"_s, stored}};
        const std::optional<Timetable> timetable = Timetable::fromJson(json);
        QVERIFY(timetable);
        QCOMPARE(d::dayOf(timetable->termStart), QDate(2027, 1, 4));
        QCOMPARE(timetable->termStart, d::startOf(QDate(2027, 1, 4)));
        // Written back as 00:00 UTC of that day.
        QCOMPARE(JsonValue(timetable->toJson()).toQJson().toObject().value(u"termStart"_s).toDouble(),
                 d::referenceSeconds(u"UTC"_s, QDate(2027, 1, 4)));
    }
};

PELKO_TEST(TimetableTermDaysTest)
#include "tst_timetable_term_days.moc"
