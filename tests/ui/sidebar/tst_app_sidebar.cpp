// The sidebar's structure, navigation rows, folder naming, folder rows and recordings under a folder, on a real
// library with the real router: what each row selects and opens, what the store holds after each edit, the bottom
// slot's rule, the toasts and their Undo on the manual clock, and pictures of the column.
#include "sidebar_bench.h"
#include "sidebar_test_window.h"
#include "core/snackbar_center.h"
#include "library/library_filtering.h"
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/courses/folder_color_picker.h"
#include "ui/kit/folder_palette.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"
#include "ui/sidebar/sidebar_row_label.h"
#include "ui/sidebar/support/inline_name_field.h"
#include "ui/sidebar/support/sidebar_row_button.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QLayout>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

namespace tst_app_sidebar_detail {

using Bench = sidebar_test::SidebarBench;

// A date at `hour` local time on the library's day.
Date atHour(int hour)
{
    // The minute is fixed at 30, so atHour(6) is 06:30, well away from a change of hour. The time
    // is local, so the hour stays the same in whatever zone the test runs.
    return Date::fromDateTime(QDateTime(QDate(2026, 5, 8), QTime(hour, 30), Qt::LocalTime));
}

void press(QAbstractButton *button)
{
    // Sends a real press and release to the button's centre, without needing a shown window. The
    // button has to survive its own press, because the release goes to the same pointer.
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
}

void typeInto(InlineNameField *field, const QString &text)
{
    // Selecting everything first makes the insert replace the old text. textEdited is emitted with
    // what the line edit really holds, which can differ from the text passed in, so listeners see
    // the same as after typing.
    field->lineEdit()->selectAll();
    field->lineEdit()->insert(text);
    Q_EMIT field->lineEdit()->textEdited(field->lineEdit()->text());
}

QStringList actionTexts(QMenu *menu)
{
    // Separators are written as "-", so one list comparison covers the texts, their order and the
    // places of the separators.
    QStringList texts;
    for (QAction *action : menu->actions())
        texts.append(action->isSeparator() ? u"-"_s : action->text());
    return texts;
}

QAction *action(QMenu *menu, const QString &text)
{
    // Returns the first action whose text matches exactly, or null. The callers here use the
    // result without a check, so ask only for an entry that has to be in the menu.
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

bool dragEnter(QWidget *widget, const QMimeData *mime)
{
    // The event starts out unaccepted, so a true result can only come from the widget or its
    // handlers. It is sent synchronously, and the caller's mime data must live until this returns.
    QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    event.setAccepted(false);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

void dragLeave(QWidget *widget)
{
    QDragLeaveEvent event;
    QApplication::sendEvent(widget, &event);
}

QStringList names(const QList<CourseCategory *> &folders)
{
    QStringList list;
    for (const CourseCategory *folder : folders)
        list.append(folder->name());
    return list;
}

} // namespace tst_app_sidebar_detail

// Tests which row is selected, what the counts and symbols show, which folders are open and what
// stands at the bottom. The tests share one order: fill the bench with folders and recordings,
// build the sidebar with make(), act, then call settle() before reading, because the rows catch up
// with the router and the store only afterwards.
class AppSidebarStructureTest : public QObject
{
    Q_OBJECT
    using Bench = tst_app_sidebar_detail::Bench;

private Q_SLOTS:
    void selectionFollowsRoute_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("selected"); // which navigation row, or "" for none
        // An empty stack counts as Today, so the home row is selected with no route at all. A
        // review set selects the review row, while a recording or a single folder leaves all four
        // navigation rows unselected.
        QTest::newRow("empty stack") << u"none"_s << u"home"_s;
        QTest::newRow("detail") << u"detail"_s << u""_s;
        QTest::newRow("library, all") << u"library"_s << u"library"_s;
        QTest::newRow("library, folder") << u"folder"_s << u""_s;
        QTest::newRow("review") << u"review"_s << u"review"_s;
        QTest::newRow("review set") << u"reviewSet"_s << u"review"_s;
        QTest::newRow("events") << u"events"_s << u"events"_s;
    }
    void selectionFollowsRoute()
    {
        QFETCH(QString, page);
        QFETCH(QString, selected);
        Bench bench;
        CourseCategory *physics = bench.folder(u"Physics"_s, 0);
        MeetingProject *lecture = bench.recording(u"Lecture"_s);
        AppSidebar &sidebar = bench.make();
        if (page == u"detail")
            bench.router.navigate(Route::detail(lecture->id()));
        else if (page == u"library")
            sidebar.showLibrary(LibraryFilter::all());
        else if (page == u"folder")
            sidebar.showLibrary(LibraryFilter::category(physics->id()));
        else if (page == u"review")
            bench.router.navigate(Route::review());
        else if (page == u"reviewSet")
            bench.router.navigate(Route::reviewSet(QUuid::createUuid()));
        else if (page == u"events")
            bench.router.navigate(Route::events());
        // The sidebar is read only after this, since a route change does not reach the rows within
        // the navigate() call itself.
        bench.settle();
        QCOMPARE(sidebar.homeRow()->isSelected(), selected == u"home");
        QCOMPARE(sidebar.libraryRow()->isSelected(), selected == u"library");
        QCOMPARE(sidebar.reviewRow()->isSelected(), selected == u"review");
        QCOMPARE(sidebar.eventsRow()->isSelected(), selected == u"events");
        QCOMPARE(sidebar.folderRow(physics->id())->isSelected(), page == u"folder");
        // Comparing the two booleans covers both directions: on the folder page the selected
        // category must be this folder, and on the other pages it must not be.
        QCOMPARE(sidebar.selectedCategory() == physics, page == u"folder");
    }

    void libraryCountLeavesOutTheBin()
    {
        Bench bench;
        CourseCategory *physics = bench.folder(u"Physics"_s, 0);
        bench.recording(u"A"_s, physics);
        bench.recording(u"B"_s);
        // The last argument puts the recording in the bin. It is filed in a folder as well, so the
        // total of 2 shows that the bin, and not the folder, decides: A is filed and B is not, yet
        // both count.
        bench.recording(u"Binned"_s, physics, true);
        AppSidebar &sidebar = bench.make();
        QCOMPARE(sidebar.libraryLabel()->count(), u"2"_s);
        QCOMPARE(sidebar.libraryRow()->accessibleName(), u"All Recordings, 2 in total"_s);

        MeetingProject *added = bench.library.recording(u"C"_s);
        bench.settle();
        QCOMPARE(sidebar.libraryLabel()->count(), u"3"_s);
        // Moving a recording into the bin and back out is a change to an object the store already
        // has. The count must follow that as well as additions, so it goes from 3 to 2 and back to
        // 3.
        added->setDeletedAt(bench.library.clock->now());
        bench.settle();
        QCOMPARE(sidebar.libraryLabel()->count(), u"2"_s);
        added->setDeletedAt(std::nullopt);
        bench.settle();
        QCOMPARE(sidebar.libraryLabel()->count(), u"3"_s);
        QCOMPARE(sidebar.libraryRow()->accessibleName(), u"All Recordings, 3 in total"_s);
    }

    void homeSymbolFollowsDayPartAndSky_data()
    {
        // Each hour falls inside one part of the day. The sky makes a difference only in the two
        // night rows, where a cloudy sky swaps the starry moon for two different symbols. By day
        // the clear and cloudy columns are the same.
        QTest::addColumn<int>("hour");
        QTest::addColumn<QString>("clear");
        QTest::addColumn<QString>("cloudy");
        QTest::newRow("dawn") << 6 << u"sun.min.fill"_s << u"sun.min.fill"_s;
        QTest::newRow("morning") << 9 << u"sun.max.fill"_s << u"sun.max.fill"_s;
        QTest::newRow("midday") << 12 << u"sun.max.fill"_s << u"sun.max.fill"_s;
        QTest::newRow("afternoon") << 16 << u"sun.max.fill"_s << u"sun.max.fill"_s;
        QTest::newRow("evening") << 19 << u"sun.min.fill"_s << u"sun.min.fill"_s;
        QTest::newRow("night") << 21 << u"moon.stars.fill"_s << u"moon.fill"_s;
        QTest::newRow("late night") << 2 << u"moon.stars.fill"_s << u"moon.zzz.fill"_s;
    }
    void homeSymbolFollowsDayPartAndSky()
    {
        QFETCH(int, hour);
        QFETCH(QString, clear);
        QFETCH(QString, cloudy);
        Bench bench;
        AppSidebar &sidebar = bench.make();
        // Time and sky are set by hand, so the symbol does not depend on when or where the test
        // runs.
        sidebar.setNow(tst_app_sidebar_detail::atHour(hour));
        sidebar.setSkyClear(true);
        QCOMPARE(sidebar.homeLabel()->symbol(), clear);
        sidebar.setSkyClear(false);
        QCOMPARE(sidebar.homeLabel()->symbol(), cloudy);
        // Selected (Today shows), the symbol wears the day part's gradient; elsewhere the plain colour.
        QVERIFY(sidebar.homeLabel()->hasIconGradient());
        bench.router.navigate(Route::events());
        bench.settle();
        QVERIFY(!sidebar.homeLabel()->hasIconGradient());
    }

    void homeTurnsOnceMorePerClick()
    {
        Bench bench;
        AppSidebar &sidebar = bench.make();
        tst_app_sidebar_detail::press(sidebar.homeRow()); // Today already shows
        bench.settle();
        // homeSpin() counts total degrees and is never wound back: one click gives 360 and the
        // second 720. The first click happens on Today, so it must add the turn without pushing a
        // route.
        QCOMPARE(sidebar.homeSpin(), 360.0);
        QVERIFY(bench.router.stack().isEmpty());
        bench.router.navigate(Route::events());
        bench.settle();
        tst_app_sidebar_detail::press(sidebar.homeRow());
        bench.settle();
        QCOMPARE(sidebar.homeSpin(), 720.0);
        // Two names are easy to mix up here: Route::today() is the page behind the home row, while
        // Route::home() is the library page that folders open.
        QCOMPARE(bench.router.currentRoute(), Route::today());
    }

    void selectedLibraryClickOnlyReplaysBounce()
    {
        Bench bench;
        AppSidebar &sidebar = bench.make();
        sidebar.showLibrary(LibraryFilter::all());
        bench.settle();
        // The stack is copied before the click so that it can be shown unchanged afterwards.
        // showLibrary() above is not a click, which is why the tap count below starts at 1.
        const QList<Route> stack = bench.router.stack();
        tst_app_sidebar_detail::press(sidebar.libraryRow());
        bench.settle();
        QCOMPARE(sidebar.libraryTaps(), 1);
        QVERIFY(sidebar.libraryKick()->isRunning());
        QCOMPARE(bench.router.stack(), stack);
        QCOMPARE(bench.router.libraryFilter(), LibraryFilter::all());
        // Every click plays the whole sequence again, from rest.
        tst_app_sidebar_detail::press(sidebar.libraryRow());
        bench.settle();
        QCOMPARE(sidebar.libraryTaps(), 2);
        QVERIFY(sidebar.libraryKick()->isRunning());
        QCOMPARE(bench.router.stack(), stack);
    }

    void revealSelectionOnlyExpandsAnExistingFolder_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("expands");
        QTest::newRow("filed, collapsed") << u"filed"_s << true;
        QTest::newRow("unfiled") << u"unfiled"_s << false;
        QTest::newRow("in the bin") << u"binned"_s << false;
        QTest::newRow("folder id names no folder") << u"orphan"_s << false;
    }
    void revealSelectionOnlyExpandsAnExistingFolder()
    {
        QFETCH(QString, which);
        QFETCH(bool, expands);
        Bench bench;
        CourseCategory *physics = bench.folder(u"Physics"_s, 0);
        // Unfiled recordings get no folder, and the other cases begin in Physics. The third
        // argument is true only for the binned case, and the orphan is given another folder id
        // below.
        MeetingProject *project = which == u"unfiled" ? bench.recording(u"R"_s)
                                                      : bench.recording(u"R"_s, physics, which == u"binned");
        if (which == u"orphan") {
            // A new random id matches no folder. It is saved before the sidebar is built, so the
            // sidebar meets the orphan from the start.
            project->setCategoryID(QUuid::createUuid());
            (void)bench.library.store->save();
        }
        AppSidebar &sidebar = bench.make();
        bench.router.navigate(Route::detail(project->id()));
        bench.settle();
        QCOMPARE(sidebar.expandedIDs().contains(physics->id()), expands);
        // Checking the size as well catches an id that should not be there. For the orphan, the
        // unknown folder id itself must not end up among the expanded ones.
        QCOMPARE(sidebar.expandedIDs().size(), expands ? 1 : 0);
    }

    void collapsedFolderStaysCollapsedUntilRouteChanges()
    {
        Bench bench;
        CourseCategory *physics = bench.folder(u"Physics"_s, 0);
        MeetingProject *first = bench.recording(u"First"_s, physics);
        MeetingProject *second = bench.recording(u"Second"_s, physics);
        AppSidebar &sidebar = bench.make();
        bench.router.navigate(Route::detail(first->id()));
        bench.settle();
        QVERIFY(sidebar.expandedIDs().contains(physics->id()));
        // Opening a recording expands its folder, but the user may close it again while that
        // recording is still shown. The row of the shown recording then goes away as well.
        tst_app_sidebar_detail::press(sidebar.folderChevron(physics->id()));
        bench.settle();
        QVERIFY(!sidebar.expandedIDs().contains(physics->id()));
        QVERIFY(!sidebar.recordingRow(first->id()));
        // Anything but a route change leaves it collapsed.
        bench.library.recording(u"Another"_s);
        bench.settle();
        QVERIFY(!sidebar.expandedIDs().contains(physics->id()));
        // Only this route change may open the folder again. The target lies in the same folder, so
        // the trigger is the change of route and not a change of folder.
        bench.router.navigate(Route::detail(second->id()));
        bench.settle();
        QVERIFY(sidebar.expandedIDs().contains(physics->id()));
        QVERIFY(sidebar.recordingRow(second->id())->isSelected());
    }

    void expandedSettingIsReadLeniently()
    {
        Bench bench;
        CourseCategory *physics = bench.folder(u"Physics"_s, 0);
        CourseCategory *chemistry = bench.folder(u"Chemistry"_s, 1);
        // The id is stored in lower case and without braces, the opposite case of what the sidebar
        // writes. Reading must accept it and skip empty entries, a plain word and a braced text
        // that is no id.
        const QString lower = physics->id().toString(QUuid::WithoutBraces).toLower();
        Settings::standard().setString(QLatin1String(AppSidebar::kExpandedKey),
                                       u",,junk,"_s + lower + u",{not-a-uuid},"_s);
        AppSidebar &sidebar = bench.make();
        QCOMPARE(sidebar.expandedIDs(), QSet<QUuid>{physics->id()});
        // Both folders are empty, so the label for an empty list exists just where a folder is
        // really open. That ties the expanded set to what is shown.
        QVERIFY(sidebar.folderEmptyLabel(physics->id()));
        QVERIFY(!sidebar.folderEmptyLabel(chemistry->id()));
        sidebar.toggleExpanded(chemistry->id());
        const QStringList written =
            Settings::standard().stringValue(QLatin1String(AppSidebar::kExpandedKey))->split(u',');
        // One toggle writes the whole set again in upper case, and the unreadable entries are
        // gone. The ids are compared as sets because the order in the setting is not part of the
        // rule.
        QCOMPARE(QSet<QString>(written.begin(), written.end()),
                 (QSet<QString>{lower.toUpper(), chemistry->id().toString(QUuid::WithoutBraces).toUpper()}));
    }

    void bottomSlotRule_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("onWorkspace");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("slot");
        // This device's own recording goes first. In the first two rows another device records as
        // well, yet the result is nothing on the workspace and the card elsewhere, never the
        // captions row.
        QTest::newRow("recording, on the workspace") << true << true << u"recording"_s << int(AppSidebar::BottomSlot::none);
        QTest::newRow("recording, elsewhere") << true << false << u"recording"_s << int(AppSidebar::BottomSlot::recordingCard);
        QTest::newRow("idle, other device records") << false << false << u"recording"_s << int(AppSidebar::BottomSlot::captionsRow);
        QTest::newRow("idle, other device paused") << false << false << u"paused"_s << int(AppSidebar::BottomSlot::none);
        QTest::newRow("idle, no other device") << false << false << QString() << int(AppSidebar::BottomSlot::none);
    }
    void bottomSlotRule()
    {
        QFETCH(bool, active);
        QFETCH(bool, onWorkspace);
        QFETCH(QString, status);
        QFETCH(int, slot);
        const Route route = onWorkspace ? Route::workspace() : Route::events();
        // A null QString in the table stands for no other device and becomes an empty optional.
        // That is not the same as a device that reports some status, such as "paused".
        const std::optional<QString> other = status.isNull() ? std::nullopt : std::optional(status);
        QCOMPARE(int(AppSidebar::bottomSlotFor(active, route, other)), slot);
    }

    void bottomAreaHoldsCardOffWorkspaceAndAccountLast()
    {
        Bench bench;
        MeetingProject *live = bench.recording(u"Live"_s);
        AppSidebar &sidebar = bench.make();
        QCOMPARE(sidebar.bottomWidgets().size(), 1);
        QCOMPARE(sidebar.bottomWidgets().last()->objectName(), u"accountArea"_s);
        // The recorder gets its project before its phase, so a recording phase is never seen
        // without the project that the card belongs to.
        bench.recorder.setProject(live);
        bench.recorder.setPhase(RecordingController::Phase::recording);
        bench.settle();
        QCOMPARE(sidebar.bottomWidgets().size(), 2);
        QCOMPARE(sidebar.bottomWidgets().first()->objectName(), u"recordingCard"_s);
        QCOMPARE(sidebar.bottomWidgets().last()->objectName(), u"accountArea"_s);
        // The recording goes on, but its workspace is now the page shown, so the card leaves and
        // the account area is alone again. Wherever the card appears, the account area stays last.
        bench.router.navigate(Route::workspace());
        bench.settle();
        QCOMPARE(sidebar.bottomWidgets().size(), 1);
        QCOMPARE(sidebar.bottomWidgets().last()->objectName(), u"accountArea"_s);
    }
};

// Tests the inline name fields for creating and renaming folders: how typed text is cleaned, which
// key commits or drops it, and when the store is saved and a name is handed on for backfilling.
// Cleaning is the same for both, but an existing name is treated differently, as the two tables
// show.
class AppSidebarNamingTest : public QObject
{
    Q_OBJECT
    using Bench = tst_app_sidebar_detail::Bench;

private Q_SLOTS:
    void folderNameRule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // A line break between words turns into one space, and white space at the ends is dropped.
        // Text with nothing left gives an empty name, which callers take as "do nothing".
        QTest::newRow("two lines") << u"Chem\nLab\n"_s << u"Chem Lab"_s;
        QTest::newRow("tabs and ends") << u"\t Optics \t"_s << u"Optics"_s;
        QTest::newRow("blank") << u" \n\n \t"_s << QString();
        QTest::newRow("41 letters") << QString(41, u'x') << QString(40, u'x');
        const QString flag = u"🇨🇳"_s; // two code points, one character
        QString flags;
        for (int i = 0; i < 41; ++i)
            flags += flag;
        // The limit of 40 counts characters as a reader sees them. A flag takes four UTF-16 units,
        // so 41 flags are 164 units and the kept 40 are 160. A cut at 40 units would leave ten
        // flags.
        QTest::newRow("41 flags") << flags << flags.left(flags.size() - flag.size());
        // Trimming comes before the cut. The text is 42 characters long and has nothing to trim at
        // its ends, and the cut at 40 then leaves the 39 letters and one space, which stays.
        QTest::newRow("cut after the trim") << QString(39, u'a') + u"  b"_s << QString(39, u'a') + u" "_s;
    }
    void folderNameRule()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(AppSidebar::cleanFolderName(typed), kept);
    }

    void newFolderCommits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("folders"); // in order, after the commit
        QTest::addColumn<QString>("shown");       // the folder the library shows, "" for none
        QTest::newRow("cleaned") << u"Chem\nLab\n"_s << QStringList{u"Physics"_s, u"Biology"_s, u"Chem Lab"_s} << u"Chem Lab"_s;
        QTest::newRow("blank") << u"  \n"_s << QStringList{u"Physics"_s, u"Biology"_s} << u""_s;
        // Creating a folder under a name that exists in another letter case makes no second
        // folder. It shows the existing one instead.
        QTest::newRow("existing, other case") << u"physics"_s << QStringList{u"Physics"_s, u"Biology"_s} << u"Physics"_s;
    }
    void newFolderCommits()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, folders);
        QFETCH(QString, shown);
        Bench bench;
        // The sort indexes 2 and 5 leave gaps on purpose. A new folder must get 6, one more than
        // the highest, and not 2, the number of folders.
        bench.folder(u"Physics"_s, 2);
        bench.folder(u"Biology"_s, 5);
        AppSidebar &sidebar = bench.make();
        tst_app_sidebar_detail::press(sidebar.newFolderButton());
        bench.settle();
        QVERIFY(sidebar.isCreating());
        tst_app_sidebar_detail::typeInto(sidebar.newFolderField(), typed);
        QTest::keyClick(sidebar.newFolderField()->lineEdit(), Qt::Key_Return);
        bench.settle();
        QVERIFY(!sidebar.isCreating());
        QVERIFY(!sidebar.newFolderField());
        QCOMPARE(tst_app_sidebar_detail::names(sidebar.categories()), folders);
        // The expected list tells the cases apart: three names mean that a folder was created.
        // Only then is its cleaned name expected in the backfill list.
        const bool created = folders.size() == 3;
        QCOMPARE(bench.backfilled, created ? QStringList{folders.last()} : QStringList{});
        if (created)
            QCOMPARE(sidebar.categories().last()->sortIndex(), 6);
        CourseCategory *selected = sidebar.selectedCategory();
        // For blank input nothing is selected, and the null QString used here equals the table's
        // empty one, since Qt compares null and empty strings as equal.
        QCOMPARE(selected ? selected->name() : QString(), shown);
        if (selected) {
            QCOMPARE(bench.router.currentRoute(), Route::home());
            QVERIFY(sidebar.folderRow(selected->id())->isSelected());
        }
        // The folder is in the file, not only in memory.
        QCOMPARE(bench.library.store->hasChanges(), false);
    }

    void buttonCommitsOpenFieldAndEscapeStartsEmpty()
    {
        Bench bench;
        AppSidebar &sidebar = bench.make();
        bench.showInWindow(300, 800);
        sidebar.beginNewCategory();
        bench.settle();
        tst_app_sidebar_detail::typeInto(sidebar.newFolderField(), u"Optics"_s);
        InlineNameField *first = sidebar.newFolderField();
        sidebar.beginNewCategory();
        bench.settle();
        // Starting another folder while a field is open commits what was typed, so the text is not
        // lost. The sidebar then stays in creating mode with a new, empty field.
        QCOMPARE(tst_app_sidebar_detail::names(sidebar.categories()), QStringList{u"Optics"_s});
        QVERIFY(sidebar.isCreating());
        QVERIFY(sidebar.newFolderField() && sidebar.newFolderField() != first);
        QCOMPARE(sidebar.newFolderField()->text(), QString());

        tst_app_sidebar_detail::typeInto(sidebar.newFolderField(), u"Acoustics"_s);
        // Escape drops the text where the button would have committed it. "Acoustics" must
        // therefore appear neither among the folders nor in the next field, and the backfill list
        // still holds only "Optics".
        QTest::keyClick(sidebar.newFolderField()->lineEdit(), Qt::Key_Escape);
        bench.settle();
        QVERIFY(!sidebar.isCreating());
        QCOMPARE(sidebar.categories().size(), 1);
        sidebar.beginNewCategory();
        bench.settle();
        QCOMPARE(sidebar.newFolderField()->text(), QString());
        QCOMPARE(bench.backfilled, QStringList{u"Optics"_s});
    }

    void renameRules_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("backfilled");
        QTest::newRow("own name") << u"Physics"_s << u"Physics"_s << false;
        QTest::newRow("blank") << u"   "_s << u"Physics"_s << false;
        QTest::newRow("letter case only") << u"PHYSICS"_s << u"PHYSICS"_s << true;
        // Renaming to another folder's name is allowed and leaves two folders called Biology.
        // Creating is stricter, because there an existing name only selects its folder.
        QTest::newRow("another folder's name") << u"Biology"_s << u"Biology"_s << true;
        QTest::newRow("cleaned") << u" Quantum\nPhysics "_s << u"Quantum Physics"_s << true;
    }
    void renameRules()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(bool, backfilled);
        Bench bench;
        CourseCategory *physics = bench.folder(u"Physics"_s, 0);
        bench.folder(u"Biology"_s, 1);
        AppSidebar &sidebar = bench.make();
        sidebar.beginRename(*physics);
        bench.settle();
        QVERIFY(sidebar.renameField());
        QCOMPARE(sidebar.renameField()->text(), u"Physics"_s);
        // The spy starts after the field has opened, so it counts just the saves made by the
        // commit: one for a real change, and none for a blank or unchanged name.
        QSignalSpy saved(bench.library.store.get(), &LibraryStore::saved);
        tst_app_sidebar_detail::typeInto(sidebar.renameField(), typed);
        QTest::keyClick(sidebar.renameField()->lineEdit(), Qt::Key_Return);
        bench.settle();
        QVERIFY(!sidebar.renamingID());
        QVERIFY(!sidebar.renameField());
        QCOMPARE(physics->name(), name);
        QCOMPARE(saved.count(), backfilled ? 1 : 0);
        QCOMPARE(bench.backfilled, backfilled ? QStringList{name} : QStringList{});
        // The folder's row has to be back in the place of the field, whether or not the name
        // changed.
        QVERIFY(sidebar.folderRow(physics->id()));
    }

    void namesAreShownAsPlainText()
    {
        Bench bench;
        CourseCategory *marked = bench.folder(u"<b>Bold</b> & <i>x</i>"_s, 0);
        bench.recording(u"<img src=x>"_s, marked);
        AppSidebar &sidebar = bench.make();
        sidebar.toggleExpanded(marked->id());
        bench.settle();
        auto *label = qobject_cast<SidebarRowLabel *>(sidebar.folderRow(marked->id())->content());
        QCOMPARE(label->title(), u"<b>Bold</b> & <i>x</i>"_s);
        // QLabel by default guesses whether its text is rich and would render such a name as
        // markup. A label that holds a "<" must therefore be set to plain text, wherever in the
        // sidebar it sits.
        for (const QLabel *text : sidebar.findChildren<QLabel *>())
            QVERIFY(text->textFormat() == Qt::PlainText || !text->text().contains(u'<'));
    }
};

// Tests the rows of folders: their counts, the opening list and its animation, the menu, the
// colour popup, and deletion with Undo. Edits are made through the sidebar and checked in the
// store as well as in the rows. Objects of deleted folders must not be used again, so the tests
// copy an id first and look the folder up by it afterwards.
class AppSidebarFolderRowsTest : public QObject
{
    Q_OBJECT
    using Bench = tst_app_sidebar_detail::Bench;

private Q_SLOTS:
    void emptyFolderShowsZeroAndEmptyText()
    {
        Bench bench;
        CourseCategory *empty = bench.folder(u"Empty"_s, 0);
        AppSidebar &sidebar = bench.make();
        auto *label = qobject_cast<SidebarRowLabel *>(sidebar.folderRow(empty->id())->content());
        QCOMPARE(label->count(), u"0"_s);
        QCOMPARE(sidebar.folderRow(empty->id())->accessibleName(), u"Folder Empty, 0 recordings"_s);
        // The text for an empty folder belongs to the opened list, so it must not exist while the
        // folder is closed.
        QVERIFY(!sidebar.folderEmptyLabel(empty->id()));
        tst_app_sidebar_detail::press(sidebar.folderChevron(empty->id()));
        bench.settle();
        QVERIFY(sidebar.folderEmptyLabel(empty->id()));
        QCOMPARE(qobject_cast<SidebarRowLabel *>(sidebar.folderEmptyLabel(empty->id()))->title(), u"No recordings yet"_s);
        // The chevron's spoken name gives what the next click will do, so for an open folder it
        // says "Collapse".
        QCOMPARE(sidebar.folderChevron(empty->id())->accessibleName(), u"Collapse Empty"_s);
    }

    void chevronOpensAndClosesTheListOnTheSpring_data()
    {
        QTest::addColumn<bool>("opening");
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("opening") << true << false;
        QTest::newRow("closing") << false << false;
        QTest::newRow("opening with reduce motion") << true << true;
        QTest::newRow("closing with reduce motion") << false << true;
    }
    void chevronOpensAndClosesTheListOnTheSpring()
    {
        QFETCH(bool, opening);
        QFETCH(bool, reduceMotion);
        Bench bench;
        CourseCategory *physics = bench.folder(u"Physics"_s, 0);
        CourseCategory *history = bench.folder(u"History"_s, 1);
        MeetingProject *lecture = bench.recording(u"Lecture"_s, physics);
        bench.recording(u"Lab"_s, physics);
        AppSidebar &sidebar = bench.make();
        // A closing has to start from an open folder. It is opened before the window is shown and
        // the first position is measured, so that opening is not part of what is tested.
        if (!opening)
            sidebar.toggleExpanded(physics->id());
        bench.showInWindow();
        QWidget *content = sidebar.scrollArea()->widget();
        // History is the folder below Physics, so its top moves with the height of the Physics
        // list. Activating the layout first applies pending changes, and mapping to the scrolled
        // content keeps the scroll position out of the number.
        const auto historyTop = [&] {
            content->layout()->activate();
            return sidebar.folderRow(history->id())->mapTo(content, QPoint(0, 0)).y();
        };
        // The chevron is looked up anew on each call, so the helper does not depend on the row
        // surviving a refresh.
        const auto chevronTurn = [&] {
            return qobject_cast<SidebarRowLabel *>(sidebar.folderChevron(physics->id())->content())->iconRotation();
        };
        const int historyBefore = historyTop();
        ReduceMotion::shared().setOn(reduceMotion);
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });

        tst_app_sidebar_detail::press(sidebar.folderChevron(physics->id()));
        // The chevron acts on the way down, on the next turn; its posted events run without the timers.
        QCoreApplication::sendPostedEvents();
        sidebar.flush();
        const qreal endTurn = opening ? 90 : 0;
        std::optional<int> historyMid;
        if (!reduceMotion) {
            // The reveal widget exists only while the list is moving: it must be there now, be
            // gone after the last step, and never appear with reduce motion.
            QWidget *reveal = sidebar.folderListReveal(physics->id());
            QVERIFY(reveal);
            // The rows are there from the start of an opening and to the end of a closing.
            QVERIFY(sidebar.recordingRow(lecture->id()));
            // A picture early on, where the list's box is well short of either end.
            const qint64 duration = standardSpring().duration().count();
            test::stepAnimations(&sidebar, duration / 8);
            content->layout()->activate();
            test::saveWidgetPng(&sidebar, u"app-sidebar-folder-%1-under-way"_s.arg(opening ? u"opening"_s : u"closing"_s));
            // The two steps add up to half the spring's duration. With a duration of 400 they are
            // 50 and 150, so the values below are read at 200, after the picture was taken at 50.
            test::stepAnimations(&sidebar, duration / 2 - duration / 8);
            QCOMPARE_GT(chevronTurn(), 0.0);
            QCOMPARE_LT(chevronTurn(), 90.0);
            QCOMPARE_GT(ShapeEffect::of(reveal)->opacity(), 0.0);
            QCOMPARE_LT(ShapeEffect::of(reveal)->opacity(), 1.0);
            historyMid = historyTop();
            QCOMPARE_GT(reveal->height(), 0);
            // A whole further duration takes the animation past its end from the halfway point.
            // Only then may settle() clear the reveal away.
            test::stepAnimations(&sidebar, duration);
            QCOMPARE(chevronTurn(), endTurn);
            bench.settle();
            QVERIFY(!sidebar.folderListReveal(physics->id()));
        } else {
            QVERIFY(!sidebar.folderListReveal(physics->id()));
        }
        QCOMPARE(chevronTurn(), endTurn);
        QCOMPARE(sidebar.recordingRow(lecture->id()) != nullptr, opening);
        // The folders below end where the list's rows put them.
        const int historyAfter = historyTop();
        if (opening)
            QCOMPARE_GT(historyAfter, historyBefore);
        else
            QCOMPARE_LT(historyAfter, historyBefore);
        // Halfway they are on their way.
        if (historyMid) {
            // Taking the smaller and larger end makes one check serve both directions. If opening
            // moves History from 100 to 160, the halfway value must lie strictly between them, and
            // closing only swaps the ends.
            QCOMPARE_GT(*historyMid, std::min(historyBefore, historyAfter));
            QCOMPARE_LT(*historyMid, std::max(historyBefore, historyAfter));
        }
    }

    void doubleClickSelectsAndStartsRename()
    {
        Bench bench;
        CourseCategory *physics = bench.folder(u"Physics"_s, 0);
        AppSidebar &sidebar = bench.make();
        bench.showInWindow(300, 800);
        QWidget *row = sidebar.folderRow(physics->id());
        // The same row pointer receives the whole double click. The folder is both selected, which
        // shows the library page, and put into rename, so showing the page must not close the new
        // field.
        QTest::mouseDClick(row, Qt::LeftButton, {}, row->rect().center());
        bench.settle();
        QCOMPARE(sidebar.selectedCategory(), physics);
        QCOMPARE(bench.router.currentRoute(), Route::home());
        QVERIFY(sidebar.renameField());
        QCOMPARE(sidebar.renameField()->text(), u"Physics"_s);
    }

    void menuCommitsOpenTitleThenRenamesFolder()
    {
        Bench bench;
        CourseCategory *physics = bench.folder(u"Physics"_s, 0);
        MeetingProject *lecture = bench.recording(u"Lecture"_s, physics);
        AppSidebar &sidebar = bench.make();
        sidebar.toggleExpanded(physics->id());
        bench.settle();
        sidebar.beginRecordingRename(*lecture);
        bench.settle();
        tst_app_sidebar_detail::typeInto(sidebar.recordingField(), u"Lecture 1"_s);
        // The menu is asked for while a recording's title is still being edited. The edit has to
        // be committed and not dropped, and the folder rename that follows must not find the title
        // field still open.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
        QApplication::sendEvent(sidebar.folderRow(physics->id()), &menuEvent);
        bench.settle();
        QCOMPARE(lecture->title(), u"Lecture 1"_s);
        QVERIFY(!sidebar.renamingProjectID());
        // This menu is built apart from the one the event may have opened, and the test owns it.
        // Menus that still belong to the sidebar are closed at the end.
        std::unique_ptr<QMenu> menu(sidebar.categoryMenu(*physics));
        QCOMPARE(tst_app_sidebar_detail::actionTexts(menu.get()), (QStringList{u"Rename"_s, u"Delete Folder"_s}));
        QVERIFY(tst_app_sidebar_detail::action(menu.get(), u"Delete Folder"_s)->property("destructive").toBool());
        tst_app_sidebar_detail::action(menu.get(), u"Rename"_s)->trigger();
        bench.settle();
        QCOMPARE(sidebar.renamingID(), physics->id());
        QCOMPARE(sidebar.renameField()->text(), u"Physics"_s);
        for (QMenu *open : sidebar.findChildren<QMenu *>())
            open->close();
    }

    void folderIconColours_data()
    {
        QTest::addColumn<QVariant>("color"); // an index, or nothing
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("tint"); // "primary", "brand" or "palette"
        QTest::newRow("default") << QVariant() << false << u"folder"_s << u"primary"_s;
        QTest::newRow("default, selected") << QVariant() << true << u"folder.fill"_s << u"brand"_s;
        QTest::newRow("palette") << QVariant(2) << false << u"folder.fill"_s << u"palette"_s;
        QTest::newRow("palette, selected") << QVariant(2) << true << u"folder.fill"_s << u"palette"_s;
        // An index outside the palette still counts as a chosen colour, so the folder symbol is
        // filled, but there is no colour to paint it with and it falls back to the text colour.
        QTest::newRow("outside the palette") << QVariant(99) << false << u"folder.fill"_s << u"primary"_s;
    }
    void folderIconColours()
    {
        QFETCH(QVariant, color);
        QFETCH(bool, selected);
        QFETCH(QString, symbol);
        QFETCH(QString, tint);
        Bench bench;
        // The invalid QVariant in the table stands for no colour and is turned into an empty
        // optional here. Passing 0 instead would be a real index.
        CourseCategory *folder = bench.folder(u"F"_s, 0, color.isValid() ? std::optional<qint64>(color.toInt()) : std::nullopt);
        AppSidebar &sidebar = bench.make();
        if (selected)
            sidebar.selectCategory(*folder);
        bench.settle();
        auto *icon = qobject_cast<SidebarRowLabel *>(sidebar.folderIconButton(folder->id())->content());
        QCOMPARE(icon->symbol(), symbol);
        QCOMPARE(sidebar.folderIconButton(folder->id())->toolTip(), u"Choose folder color"_s);
        // The palette is read only in the middle branch, with the same index 2 that the palette
        // rows of the table use. The selected state changes the tint only for a folder without a
        // colour.
        const AdaptiveColor expected = tint == u"brand"     ? themeBrandColor()
                                       : tint == u"palette" ? *folderColor(2)
                                                            : primaryTextColor();
        QCOMPARE(icon->iconColor(), std::optional(expected));
    }

    void colourPopupPicksAndIsOneAtATime()
    {
        Bench bench;
        CourseCategory *first = bench.folder(u"First"_s, 0, 3);
        CourseCategory *second = bench.folder(u"Second"_s, 1);
        AppSidebar &sidebar = bench.make();
        bench.showInWindow(300, 800);
        tst_app_sidebar_detail::press(sidebar.folderIconButton(first->id()));
        bench.settle();
        QCOMPARE(sidebar.colorPickerFor(), first->id());
        // The popup may be deleted when it closes, so it is held in a QPointer. That lets the
        // check after the second opening accept either a deleted popup or a hidden one.
        QPointer<FolderColorPopover> firstPopover = sidebar.colorPopover();
        QVERIFY(firstPopover && firstPopover->isVisible());
        QCOMPARE(firstPopover->picker()->selected(), std::optional<qint64>(3));
        sidebar.openColorPicker(*second);
        bench.settle();
        QVERIFY(!firstPopover || !firstPopover->isVisible());
        QCOMPARE(sidebar.colorPickerFor(), second->id());
        sidebar.openColorPicker(*first);
        bench.settle();
        // "Default" is the first swatch.
        sidebar.colorPopover()->picker()->swatches().first()->click();
        bench.settle();
        // Choosing "Default" removes the colour and does not store an index for it. The change is
        // saved at once, as the last check of the test shows.
        QCOMPARE(first->colorIndex(), std::nullopt);
        QVERIFY(!sidebar.colorPickerFor());
        QVERIFY(!sidebar.colorPopover());
        QVERIFY(!bench.library.store->hasChanges());
    }

    void deletingTheShownFolderFallsBackToAll()
    {
        Bench bench;
        CourseCategory *shown = bench.folder(u"Shown"_s, 0);
        CourseCategory *other = bench.folder(u"Other"_s, 1);
        AppSidebar &sidebar = bench.make();
        sidebar.selectCategory(*shown);
        bench.settle();
        // Deleting a folder that is not shown must leave the library's filter alone. Only the
        // deletion of the shown folder falls back to all recordings, and the page itself stays the
        // library.
        sidebar.deleteCategory(*other);
        bench.settle();
        QCOMPARE(bench.router.libraryFilter(), LibraryFilter::category(shown->id()));
        sidebar.deleteCategory(*shown);
        bench.settle();
        QCOMPARE(bench.router.libraryFilter(), LibraryFilter::all());
        QCOMPARE(bench.router.currentRoute(), Route::home());
        QVERIFY(sidebar.categories().isEmpty());
    }

    void deleteAndUndoRestoreTheFolderWhole()
    {
        Bench bench;
        bench.folder(u"Before"_s, 0);
        // Index 4 leaves a gap after "Before" at 0. If Undo simply added the folder at the end, it
        // would get 1, so the expected 4 proves that the old value was kept.
        CourseCategory *physics = bench.folder(u"Physics"_s, 4, 5);
        // The id and creation date are copied now, because the folder object must not be read
        // after its deletion.
        const QUuid id = physics->id();
        const Date created = physics->createdAt();
        QList<MeetingProject *> filed;
        for (const QString &title : {u"A"_s, u"B"_s, u"C"_s})
            filed.append(bench.recording(title, physics));
        MeetingProject *binned = bench.recording(u"Binned"_s, physics, true);
        AppSidebar &sidebar = bench.make();
        sidebar.deleteCategory(*physics);
        bench.settle();
        for (MeetingProject *project : filed)
            QCOMPARE(project->categoryID(), std::nullopt);
        // The recording in the bin keeps its folder id while the live ones lose theirs, so Undo
        // has nothing to restore for it.
        QCOMPARE(binned->categoryID(), id);
        QVERIFY(!bench.library.store->category(id));
        QCOMPARE(SnackbarCenter::shared().current()->message, u"Deleted “Physics”"_s);

        // At 5.9 seconds on the manual clock the toast must still be there, just before its six
        // seconds are over.
        bench.library.clock->advance(std::chrono::milliseconds(5900));
        QVERIFY(SnackbarCenter::shared().current());
        SnackbarCenter::shared().undo();
        bench.settle();
        // The folder is looked up by its old id. That id has to be the same as before, or the
        // recordings could not point to it again.
        CourseCategory *back = bench.library.store->category(id);
        QVERIFY(back);
        QCOMPARE(back->name(), u"Physics"_s);
        QCOMPARE(back->sortIndex(), 4);
        QCOMPARE(back->createdAt(), created);
        QCOMPARE(back->colorIndex(), std::optional<qint64>(5));
        for (MeetingProject *project : filed)
            QCOMPARE(project->categoryID(), id);
        QCOMPARE(tst_app_sidebar_detail::names(sidebar.categories()), (QStringList{u"Before"_s, u"Physics"_s}));
        QVERIFY(!bench.library.store->hasChanges());
    }

    void secondDeletionEndsTheFirstUndo()
    {
        Bench bench;
        CourseCategory *first = bench.folder(u"First"_s, 0);
        CourseCategory *second = bench.folder(u"Second"_s, 1);
        const QUuid firstID = first->id();
        AppSidebar &sidebar = bench.make();
        sidebar.deleteCategory(*first);
        bench.settle();
        sidebar.deleteCategory(*second);
        bench.settle();
        QCOMPARE(SnackbarCenter::shared().current()->message, u"Deleted “Second”"_s);
        // Only the latest deletion can be undone. The second toast replaced the first, so this
        // brings back "Second" while "First" stays deleted.
        SnackbarCenter::shared().undo();
        bench.settle();
        QVERIFY(!bench.library.store->category(firstID));
        QCOMPARE(tst_app_sidebar_detail::names(sidebar.categories()), QStringList{u"Second"_s});
    }
};

// Tests the recordings listed under a folder: opening them, renaming, removal with Undo, deletion,
// rows made in batches, and opening by a held drag. Except in the drag and deletion tests, the
// folder is opened by hand first. The manual clock of the bench drives time stamps, toasts and
// drag delays, so advancing it takes the place of waiting.
class AppSidebarRecordingRowsTest : public QObject
{
    Q_OBJECT
    using Bench = tst_app_sidebar_detail::Bench;

private Q_SLOTS:
    void recordingBeingRecordedOpensWorkspace()
    {
        Bench bench;
        CourseCategory *physics = bench.folder(u"Physics"_s, 0);
        MeetingProject *live = bench.recording(u"Live"_s, physics);
        MeetingProject *done = bench.recording(u"Done"_s, physics);
        bench.recorder.setProject(live);
        bench.recorder.setPhase(RecordingController::Phase::recording);
        AppSidebar &sidebar = bench.make();
        sidebar.toggleExpanded(physics->id());
        bench.settle();
        // A click on the recording in progress leads to the workspace, while a finished one in the
        // same folder opens its detail page.
        tst_app_sidebar_detail::press(sidebar.recordingRow(live->id()));
        bench.settle();
        QCOMPARE(bench.router.currentRoute(), Route::workspace());
        tst_app_sidebar_detail::press(sidebar.recordingRow(done->id()));
        bench.settle();
        QCOMPARE(bench.router.currentRoute(), Route::detail(done->id()));
        QVERIFY(sidebar.recordingRow(done->id())->isSelected());

        std::unique_ptr<QMenu> liveMenu(sidebar.recordingMenu(*live));
        QCOMPARE(tst_app_sidebar_detail::actionTexts(liveMenu.get()),
                 (QStringList{u"Rename"_s, u"Remove from “Physics”"_s, u"-"_s, u"Delete"_s}));
        // Delete stays in the menu of the running recording but is disabled, so the entries are
        // the same for both and only their state differs.
        QVERIFY(!tst_app_sidebar_detail::action(liveMenu.get(), u"Delete"_s)->isEnabled());
        std::unique_ptr<QMenu> doneMenu(sidebar.recordingMenu(*done));
        QVERIFY(tst_app_sidebar_detail::action(doneMenu.get(), u"Delete"_s)->isEnabled());
        // A folder id that names no folder offers no removal.
        done->setCategoryID(QUuid::createUuid());
        std::unique_ptr<QMenu> orphanMenu(sidebar.recordingMenu(*done));
        QCOMPARE(tst_app_sidebar_detail::actionTexts(orphanMenu.get()), (QStringList{u"Rename"_s, u"-"_s, u"Delete"_s}));
    }

    void renameTitle_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("title");
        QTest::newRow("trimmed") << u" Lecture 5 "_s << u"Lecture 5"_s;
        QTest::newRow("blank") << u"   "_s << u"Old"_s;
        QTest::newRow("unchanged") << u"Old"_s << u"Old"_s;
        // Titles have no limit of 40 as folder names do. The 100 letters stay, and only the line
        // break at the end is trimmed.
        QTest::newRow("long, kept whole") << QString(100, u'L') + u"\n"_s << QString(100, u'L');
    }
    void renameTitle()
    {
        QFETCH(QString, typed);
        QFETCH(QString, title);
        Bench bench;
        CourseCategory *physics = bench.folder(u"Physics"_s, 0);
        MeetingProject *project = bench.recording(u"Old"_s, physics);
        // The flag is set first so that the test can see it cleared. A real new title ends the
        // automatic one, while blank or unchanged input must leave the flag set.
        project->setIsAutoTitle(true);
        (void)bench.library.store->save();
        const Date before = project->updatedAt();
        // The manual clock stands still by itself. Without this minute, a rename would write the
        // same time again and could not be told from no change.
        bench.library.clock->advance(std::chrono::minutes(1));
        AppSidebar &sidebar = bench.make();
        sidebar.toggleExpanded(physics->id());
        bench.settle();
        sidebar.beginRecordingRename(*project);
        bench.settle();
        QCOMPARE(sidebar.recordingField()->text(), u"Old"_s);
        tst_app_sidebar_detail::typeInto(sidebar.recordingField(), typed);
        QTest::keyClick(sidebar.recordingField()->lineEdit(), Qt::Key_Return);
        bench.settle();
        QVERIFY(!sidebar.renamingProjectID());
        QCOMPARE(project->title(), title);
        const bool changed = title != u"Old"_s;
        QCOMPARE(project->isAutoTitle(), !changed);
        QCOMPARE(project->updatedAt() != before, changed);
        QVERIFY(!bench.library.store->hasChanges());
        // Goes on for one row of the table only, to check that the search text follows the new
        // title: a lower-case query must find "Lecture 5" right after the rename.
        if (title == u"Lecture 5") {
            const QList<MeetingProject *> all = bench.library.store->fetchProjects(activeProjectsQuery()).value();
            const QList<MeetingProject *> found = projectsMatching(all, std::nullopt, u"lecture 5"_s);
            QCOMPARE(found, QList<MeetingProject *>{project});
            QVERIFY(project->searchText().contains(u"lecture 5"_s));
        }
    }

    void removeFromFolderOffersUndoForSixSeconds()
    {
        Bench bench;
        CourseCategory *physics = bench.folder(u"Physics"_s, 0);
        MeetingProject *kept = bench.recording(u"Kept"_s, physics);
        MeetingProject *moved = bench.recording(u"Moved"_s, physics);
        Q_UNUSED(kept);
        AppSidebar &sidebar = bench.make();
        sidebar.removeFromCategory(*moved);
        bench.settle();
        // The time is noted after the removal. Undo comes five seconds later and must leave this
        // time as it is, neither moving it on nor putting back an earlier one.
        const Date removedAt = moved->updatedAt();
        QCOMPARE(moved->categoryID(), std::nullopt);
        QCOMPARE(SnackbarCenter::shared().current()->message, u"Removed from “Physics”"_s);
        QVERIFY(SnackbarCenter::shared().current()->undo);
        QCOMPARE(qobject_cast<SidebarRowLabel *>(sidebar.folderRow(physics->id())->content())->count(), u"1"_s);

        bench.library.clock->advance(std::chrono::seconds(5));
        SnackbarCenter::shared().undo();
        bench.settle();
        QCOMPARE(moved->categoryID(), physics->id());
        QCOMPARE(moved->updatedAt(), removedAt);
        QCOMPARE(qobject_cast<SidebarRowLabel *>(sidebar.folderRow(physics->id())->content())->count(), u"2"_s);

        sidebar.removeFromCategory(*moved);
        // Seven seconds is past the six that the offer lasts, so the toast must be gone. The first
        // removal was undone after five, still within the time.
        bench.library.clock->advance(std::chrono::seconds(7));
        QVERIFY(!SnackbarCenter::shared().current());
    }

    void deletingTheShownRecordingGoesHomeFirst()
    {
        Bench bench;
        CourseCategory *physics = bench.folder(u"Physics"_s, 0);
        MeetingProject *shown = bench.recording(u"Shown"_s, physics);
        AppSidebar &sidebar = bench.make();
        bench.router.navigate(Route::detail(shown->id()));
        bench.settle();
        QVERIFY(sidebar.recordingRow(shown->id()));
        QList<Route> seen;
        // Records the route at each change of the stack. The router is also the context object, so
        // the connection ends with it, and a failing check inside the lambda leaves only the
        // lambda.
        QObject::connect(&bench.router, &AppRouter::stackChanged, &bench.router, [&] {
            seen.append(bench.router.currentRoute());
            // Still live when the page changes.
            QVERIFY(!shown->deletedAt());
        });
        sidebar.deleteRecording(*shown);
        bench.settle();
        // Exactly one change is allowed. Since the recording was still live at that moment, the
        // page is left before the recording goes to the bin.
        QCOMPARE(seen, QList<Route>{Route::home()});
        QVERIFY(shown->deletedAt());
        QVERIFY(!sidebar.recordingRow(shown->id()));
        QCOMPARE(qobject_cast<SidebarRowLabel *>(sidebar.folderRow(physics->id())->content())->count(), u"0"_s);
    }

    void longFolderMakesRowsInBatchesAsTheyComeNear()
    {
        Bench bench;
        CourseCategory *big = bench.folder(u"Big"_s, 0);
        QList<MeetingProject *> filed;
        for (int i = 0; i < 120; ++i) {
            // One second between recordings gives each its own time, which makes "newest first" a
            // definite order. The names run from R000 to R119, and the last one added is the
            // newest.
            bench.library.clock->advance(std::chrono::seconds(1));
            filed.append(bench.recording(u"R%1"_s.arg(i, 3, 10, QLatin1Char('0')), big));
        }
        AppSidebar &sidebar = bench.make(276, 600);
        sidebar.toggleExpanded(big->id());
        bench.settle();
        bench.showInWindow(276, 600);
        const auto made = [&] {
            int count = 0;
            for (MeetingProject *project : filed)
                count += sidebar.recordingRow(project->id()) ? 1 : 0;
            return count;
        };
        // Only the first batch may exist after opening, although the folder holds 120 recordings.
        QCOMPARE(made(), int(AppSidebar::kRowBatch));
        // Newest first: the rows made are those of the newest recordings.
        QVERIFY(sidebar.recordingRow(filed.last()->id()));
        QVERIFY(!sidebar.recordingRow(filed.first()->id()));
        QScrollBar *bar = sidebar.scrollArea()->verticalScrollBar();
        // New rows make the content longer, so the scroll bar's maximum is read again in each
        // round. The limit of five rounds makes a list that stops growing fail the check below and
        // not loop forever.
        for (int round = 0; round < 5 && made() < filed.size(); ++round) {
            bar->setValue(bar->maximum());
            bench.settle();
        }
        QCOMPARE(made(), int(filed.size()));
        QVERIFY(sidebar.recordingRow(filed.first()->id()));
    }

    void textDragHeldOverRowOpensIt()
    {
        Bench bench;
        CourseCategory *physics = bench.folder(u"Physics"_s, 0);
        MeetingProject *first = bench.recording(u"First"_s, physics);
        MeetingProject *second = bench.recording(u"Second"_s, physics);
        AppSidebar &sidebar = bench.make();
        sidebar.toggleExpanded(physics->id());
        bench.settle();
        QMimeData text;
        text.setText(u"notes"_s);
        QMimeData picture;
        picture.setData(u"image/png"_s, "x");
        // Only text may open a row. The picture is refused at the enter event, so no waiting time
        // starts for it.
        QVERIFY(!tst_app_sidebar_detail::dragEnter(sidebar.recordingRow(first->id()), &picture));

        // Leaves after half a second: nothing opens.
        QVERIFY(tst_app_sidebar_detail::dragEnter(sidebar.recordingRow(first->id()), &text));
        // Together with the 600 milliseconds used further down, this places the needed holding
        // time above 500 and at most 600 milliseconds.
        bench.library.clock->advance(std::chrono::milliseconds(500));
        tst_app_sidebar_detail::dragLeave(sidebar.recordingRow(first->id()));
        // A full second more on the clock shows that leaving the row really cancelled the wait and
        // did not just delay it.
        bench.library.clock->advance(std::chrono::seconds(1));
        QVERIFY(bench.router.stack().isEmpty());

        tst_app_sidebar_detail::dragEnter(sidebar.recordingRow(first->id()), &text);
        bench.library.clock->advance(std::chrono::milliseconds(600));
        bench.settle();
        QCOMPARE(bench.router.currentRoute(), Route::detail(first->id()));

        // Over the row already shown: nothing more happens.
        const qsizetype depth = bench.router.stack().size();
        tst_app_sidebar_detail::dragEnter(sidebar.recordingRow(first->id()), &text);
        bench.library.clock->advance(std::chrono::seconds(1));
        bench.settle();
        QCOMPARE(bench.router.stack().size(), depth);
        Q_UNUSED(second);
    }
};

// Draws the whole column in chosen states and saves the pictures for looking at. The body compares
// nothing itself. Each row of the table sets look, language, page and hour together before the
// bench is filled.
class AppSidebarPicturesTest : public QObject
{
    Q_OBJECT
    using Bench = tst_app_sidebar_detail::Bench;

private Q_SLOTS:
    void pictures_data()
    {
        QTest::addColumn<QString>("look");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("hour");
        // Two looks with four scenes each give eight pictures. Language, page and hour are paired
        // and not multiplied out, so each scene shows one language at one time of day.
        for (const char *look : {"light", "dark"}) {
            QTest::newRow(qPrintable(u"%1-en-today-morning"_s.arg(QLatin1String(look)))) << QString::fromLatin1(look) << u"en"_s << u"today"_s << 9;
            QTest::newRow(qPrintable(u"%1-zh-folder-evening"_s.arg(QLatin1String(look)))) << QString::fromLatin1(look) << u"zh"_s << u"folder"_s << 19;
            QTest::newRow(qPrintable(u"%1-en-detail-night"_s.arg(QLatin1String(look)))) << QString::fromLatin1(look) << u"en"_s << u"detail"_s << 22;
            QTest::newRow(qPrintable(u"%1-zh-renaming-midday"_s.arg(QLatin1String(look)))) << QString::fromLatin1(look) << u"zh"_s << u"renaming"_s << 12;
        }
    }
    void pictures()
    {
        QFETCH(QString, look);
        QFETCH(QString, language);
        QFETCH(QString, page);
        QFETCH(int, hour);
        Bench bench;
        // Language and look are set before the sidebar is built, so its first texts and colours
        // are already the right ones.
        AppLanguage::applyLive(language == u"zh" ? AppLanguage::zhHans : AppLanguage::en);
        kit_test::useLook(look);
        CourseCategory *physics = bench.folder(u"Physics 物理"_s, 0, 1);
        // The name is long on purpose, so that the picture shows how a title is cut when it does
        // not fit the column.
        CourseCategory *history = bench.folder(language == u"zh" ? u"中国近代史纲要与很长很长的课程名称"_s : u"A very long course name that is cut at the tail"_s, 1);
        bench.folder(u"Empty"_s, 2);
        MeetingProject *lecture = bench.recording(u"Lecture 3: Waves and optics"_s, physics);
        bench.recording(u"Lab notes"_s, physics);
        bench.recording(u"Seminar"_s, history);
        bench.recording(u"Unfiled"_s);
        AppSidebar &sidebar = bench.make(276, 760);
        sidebar.setNow(tst_app_sidebar_detail::atHour(hour));
        // Only the scene at 22 has a clear sky, so it shows the night symbol with stars. For the
        // other hours used here the sky makes no difference.
        sidebar.setSkyClear(hour == 22);
        // Opening Physics makes the row of the lecture available, which the renaming scene needs
        // for its field.
        sidebar.toggleExpanded(physics->id());
        if (page == u"folder")
            sidebar.selectCategory(*physics);
        if (page == u"detail")
            bench.router.navigate(Route::detail(lecture->id()));
        if (page == u"renaming")
            sidebar.beginRecordingRename(*lecture);
        if (page == u"today")
            sidebar.beginNewCategory();
        bench.settle();
        bench.showInWindow(276, 760);
        if (page == u"folder") {
            // The popup is opened only once the window is shown, and it gets a picture of its own
            // before the one of the column is taken.
            sidebar.openColorPicker(*physics);
            bench.settle();
            test::saveWidgetPng(sidebar.colorPopover(), u"app-sidebar-color-popup-%1"_s.arg(look));
        }
        // The first arg() fills %1 to %3 in one pass and leaves %4 for the hour. Filling them
        // together also keeps a percent sign in one value from being taken as a place for the
        // next.
        test::saveWidgetPng(&sidebar, u"app-sidebar-%1-%2-%3-%4"_s.arg(look, language, page).arg(hour));
        if (sidebar.colorPopover())
            sidebar.colorPopover()->close();
        kit_test::useLook(u"light"_s);
    }
};

PELKO_TEST(AppSidebarStructureTest)
PELKO_TEST(AppSidebarNamingTest)
PELKO_TEST(AppSidebarFolderRowsTest)
PELKO_TEST(AppSidebarRecordingRowsTest)
PELKO_TEST(AppSidebarPicturesTest)

} // namespace pelko

#include "tst_app_sidebar.moc"
