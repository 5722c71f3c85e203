// The library toolbar's pieces bound to a router and a library file: the count follows the router's folder, day and
// search text and the library's changes (a new recording, one moved to the bin); a day picked on the button lands
// in the router; the title shows when the library page opens.
#include "app/app_router.h"
#include "app/library_toolbar_binding.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "core/settings.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"
#include "ui/kit/styled_button.h"
#include "ui/library/calendar_popover.h"
#include "ui/library/library_toolbar.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace pelko;

namespace tst_library_toolbar_binding_detail {

Date at(int year, int month, int day, int hour)
{
    return Date::fromDateTime(
        QDateTime(QDate(year, month, day), QTime(hour, 0), QTimeZone(QByteArrayLiteral("Europe/Berlin"))));
}

} // namespace tst_library_toolbar_binding_detail

class LibraryToolbarBindingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void followsRouterAndLibrary()
    {
        namespace d = tst_library_toolbar_binding_detail;
        const test::TimeZoneOverride zone(u"Europe/Berlin"_s);
        Settings::setStandard(std::make_shared<Settings>());
        AppLanguage::applyLive(AppLanguage::en);
        auto clock = std::make_shared<ManualClock>(d::at(2026, 3, 10, 11));
        Clock::setShared(clock);
        QTemporaryDir dir;
        auto store = std::move(*LibraryStore::open(dir.filePath(u"library.sqlite"_s)));
        const QUuid folder = store->insert(std::make_unique<CourseCategory>(u"Physics"_s, 0))->id();
        const auto add = [&](const QString &title, Date created, std::optional<QUuid> category) {
            auto *project = store->insert(std::make_unique<MeetingProject>(title, SourceKind::recording));
            project->setCreatedAt(created);
            project->setCategoryID(category);
            return project;
        };
        add(u"Optics"_s, d::at(2026, 3, 10, 9), folder);
        MeetingProject *waves = add(u"Waves"_s, d::at(2026, 3, 9, 9), folder);
        add(u"Reading group"_s, d::at(2026, 3, 9, 18), std::nullopt);
        QVERIFY(store->save().has_value());

        AppRouter router;
        LibraryToolbarBinding binding(router, *store);
        ToolbarLibraryTitle title;
        ToolbarDateButton button;
        binding.bindTitle(&title);
        binding.bindDateButton(&button);
        QVERIFY(title.isHidden()); // the today page is shown
        // Shown, and counted, when the library page opens.
        router.navigate(Route::home());
        QVERIFY(!title.isHidden());
        QCOMPARE(title.count(), qint64(3));

        router.setLibraryFilter(LibraryFilter::category(folder));
        QCOMPARE(title.titleText(), u"Physics"_s);
        QCOMPARE(title.count(), qint64(2));
        router.setSearchQuery(u"wav"_s);
        QCOMPARE(title.count(), qint64(1));
        router.setSearchQuery(QString());

        // A day picked in the button's calendar is stored in the router and comes back to both pieces.
        button.show();
        button.showPicker();
        button.picker()->dayButton(1, 1)->click(); // Monday 9 March 2026
        QCOMPARE(router.filterDate(), std::optional(d::at(2026, 3, 9, 0)));
        QCOMPARE(button.filterDate(), router.filterDate());
        QCOMPARE(title.count(), qint64(1));
        QTRY_COMPARE(title.countText(), u"1 after filtering"_s);
        button.clearButton()->click();
        QCOMPARE(router.filterDate(), std::nullopt);
        QCOMPARE(title.count(), qint64(2));

        // The library changes: a new recording in the folder, then one moved to the bin.
        add(u"Thermodynamics"_s, d::at(2026, 3, 10, 10), folder);
        QCoreApplication::processEvents();
        QCOMPARE(title.count(), qint64(3));
        waves->setDeletedAt(clock->now());
        QVERIFY(store->save().has_value());
        QCoreApplication::processEvents();
        QCOMPARE(title.count(), qint64(2));
        QVERIFY(!button.recordingDays().contains(Calendar::current().startOfDay(d::at(2026, 3, 9, 9))));

        // Hidden on another page, it counts a change when it shows again.
        router.navigate(Route::today());
        QTRY_VERIFY(title.isHidden());
        add(u"Acoustics"_s, d::at(2026, 3, 10, 12), folder);
        QCoreApplication::processEvents();
        router.navigate(Route::home());
        QVERIFY(!title.isHidden());
        QCOMPARE(title.count(), qint64(3));

        store.reset();
        Clock::setShared(nullptr);
        AppLanguage::resetForTesting();
        Settings::setStandard(nullptr);
    }
};

PELKO_TEST(LibraryToolbarBindingTest)

#include "tst_library_toolbar_binding.moc"
