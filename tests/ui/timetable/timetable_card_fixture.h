/*
 * Sets up the process-wide state a timetable card reads, then builds the card on demand and takes
 * it all down again. The constructor installs the clock, empties the settings and makes the store,
 * the import centre that points at it, and the swipe handlers; show() then puts a card into a new
 * window. A card's swipe targets land in a hash by id, where a test can find their frame and call
 * them. The clock, settings, language and swipe handlers are shared, so two fixtures must not live
 * at once.
 */
#pragma once
// What the timetable card tests share: a fixed time zone, the manual clock, a timetable store on the real
// settings file, an import centre, and a card in a bare window of fixed height.
#include "core/app_language.h"
#include "core/clock.h"
#include "core/settings.h"
#include "support/time_zone_override.h"
#include "timetable/import/timetable_import_center.h"
#include "timetable/timetable_store.h"
#include "ui/timetable/timetable_courses_card.h"
#include "ui/timetable/timetable_import_state.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>
#include <memory>

namespace pelko::timetable_card_test {

// Reads the time in the zone in force at the call, so a test makes its dates after the fixture has
// set the zone.
inline Date at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime));
}

inline TimetableCourse course(const QString &title, int weekday, qint64 start, qint64 end,
                              const QString &location = {}, const QString &teacher = {})
{
    TimetableCourse course;
    course.title = title;
    course.weekday = weekday;
    course.start = start;
    course.end = end;
    course.location = location;
    course.teacher = teacher;
    return course;
}

// A term from Wednesday 2 September to Thursday 31 December 2026.
inline Timetable term(const QList<TimetableCourse> &courses)
{
    Timetable timetable;
    timetable.id = QUuid::createUuid();
    timetable.name = QStringLiteral("Autumn");
    timetable.termStart = at(2026, 9, 2);
    timetable.termEnd = at(2026, 12, 31);
    timetable.courses = courses;
    timetable.leadMinutes = 10;
    return timetable;
}

struct Fixture {
    // "Now" is a local time of the zone, which is set first.
    Fixture(int year, int month, int day, int hour, int minute, const QString &zone = QStringLiteral("Asia/Shanghai"))
        : zone(zone), clock(std::make_shared<ManualClock>(at(year, month, day, hour, minute)))
    {
        Clock::setShared(clock);
        // Emptied before the store is made, as the store works on these settings and could
        // otherwise start with an earlier test's timetables.
        for (const QString &key : Settings::standard().keys())
            Settings::standard().remove(key);
        AppLanguage::applyLive(AppLanguage::en);
        store = std::make_unique<TimetableStore>();
        TimetableImportCenter::Services services;
        services.isAppVisible = [] { return true; };
        services.timetables = store.get();
        imports = std::make_unique<TimetableImportCenter>(std::move(services));
        TimetableCoursesCard::setSwipeTargets({
            [this](const QUuid &id, const QRectF &frame, std::function<void(bool)> swipe) {
                // A second report for the same id replaces the first, so the hash keeps the latest
                // frame.
                targets.insert(id, {frame, std::move(swipe)});
            },
            [this](const QUuid &id) { targets.remove(id); },
        });
    }
    ~Fixture()
    {
        // The card goes before the window, its Qt parent, which would otherwise delete it too. The
        // handlers are cleared after that, since they capture this fixture, and the import centre
        // goes before the store it points to.
        card.reset();
        window.reset();
        TimetableCoursesCard::setSwipeTargets({});
        imports.reset();
        store.reset();
        Clock::setShared(nullptr);
        AppLanguage::resetForTesting();
    }

    // The card in a window of its own, shown, with its first cards made.
    TimetableCoursesCard &show(Date date, QSize size = QSize(600, 380))
    {
        // Dropped before the window is replaced, for the same reason as in the destructor.
        card.reset();
        window = std::make_unique<QWidget>();
        // Leaves 20 on each side: a 600 by 380 card gets a window of 640 by 420.
        window->resize(size.width() + 40, size.height() + 40);
        card = std::make_unique<TimetableCoursesCard>(state, date, TimetableCardSources{store.get(), imports.get()},
                                                      window.get());
        card->setGeometry(20, 20, size.width(), size.height());
        window->show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return *card;
    }

    struct Target {
        QRectF frame;
        std::function<void(bool)> swipe;
    };

    // Members are initialised in this order, so the zone is in force when the clock's start time
    // is worked out.
    test::TimeZoneOverride zone;
    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<TimetableStore> store;
    std::unique_ptr<TimetableImportCenter> imports;
    TimetableImportState state;
    QHash<QUuid, Target> targets;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<TimetableCoursesCard> card;
};

} // namespace pelko::timetable_card_test
