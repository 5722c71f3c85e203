// The events page on a real library, events store and settings file at a fixed now: its sections and units, the
// search narrowing the list, the tiles and the dots, the day view (fading in when a day is clicked) and the empty
// states, the cards' checkbox, menu and Open Recording, saving an edited found event, the New Event menu with and
// without a timetable, the menus' icons in either look, a calendar file handed in while the page shows, and pictures of the whole page.
#include "core/app_language.h"
#include "core/clock.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "events/events_state.h"
#include "import/incoming_files.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/text_measures.h"
#include "support/time_zone_override.h"
#include "support/widget_snapshot.h"
#include "timetable/timetable_store.h"
#include "ui/events/events_view.h"
#include "ui/events/month_calendar.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/menu_icon_contrast.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/styled_button.h"
#include "ui/timetable/timetable_import_state.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <memory>

using namespace Qt::StringLiterals;
using namespace pelko;

namespace tst_events_view_detail {

// Gives a moment in 2026 at a fixed offset of 8 hours, the same as the fixture's Asia/Shanghai
// zone, so a day built here is the same calendar day for the page whatever zone the machine is in.
// The month comes last and defaults to March: at(18, 14, 20) is 18 March at 14:20, and at(1, 9, 0,
// 5) is 1 May at 9:00.
inline Date at(int day, int hour, int minute = 0, int month = 3)
{
    return Date::fromDateTime(QDateTime(QDate(2026, month, day), QTime(hour, minute), QTimeZone(8 * 3600)));
}

// One page with its own stores, plus the process-wide settings, clock and language it needs. The
// constructor installs the shared ones and the destructor takes them away, so two fixtures must
// not be alive at once. A test calls seed() or adds its own data first, then open(), and reaches
// the page through the returned reference or card().
struct Fixture {
    Fixture()
        : zone(u"Asia/Shanghai"_s)
        , settings(std::make_shared<Settings>(folder.filePath(u"settings.json"_s)))
        , clock(std::make_shared<ManualClock>(at(18, 14, 20)))
    {
        // The shared settings, clock and language are replaced before the stores are made, so
        // whatever those read while loading comes from the temporary folder and from 18 March
        // 2026, 14:20, not from the machine.
        Settings::setStandard(settings);
        Clock::setShared(clock);
        AppLanguage::applyLive(AppLanguage::en);
        library = LibraryStore::openInMemory().value();
        events = std::make_unique<EventsState>();
        events->load(u"U1"_s);
        timetable = std::make_unique<TimetableStore>();
    }
    ~Fixture()
    {
        // The view goes first because it was given bare pointers to the three stores. They follow
        // while the shared clock and settings are still installed, and those are taken away last.
        view.reset();
        // The snackbar center is shared by the whole process, and a message left by a deletion may
        // hold an undo action for this fixture's stores. The id is passed only when there is a
        // current message, otherwise an empty optional.
        SnackbarCenter::shared().dismiss(SnackbarCenter::shared().current() ? SnackbarCenter::shared().current()->id
                                                                              : std::optional<QUuid>());
        IncomingFiles::shared().setCalendarFiles({});
        timetable.reset();
        events.reset();
        library.reset();
        Clock::setShared(nullptr);
        Settings::setStandard(nullptr);
        AppLanguage::resetForTesting();
    }
    // Puts a recording into the library, which takes it over; the returned pointer is for later
    // changes and must not be used once the library is reset. The items are pasted as they stand
    // between {"actionItems": and the closing brace, so they must already be a valid JSON array.
    MeetingProject *recording(const QString &title, Date createdAt, const QByteArray &items,
                              std::optional<QUuid> course = std::nullopt)
    {
        MeetingProject *project =
            library->insert(std::make_unique<MeetingProject>(title, SourceKind(SourceKind::recording)));
        project->setCreatedAt(createdAt);
        project->setSummaryData(QByteArray(R"({"actionItems":)") + items + '}');
        if (course)
            project->setCategoryID(course);
        return project;
    }
    // A recording made today with an overdue deadline, an older one with a few in the next days, and a manual one.
    void seed()
    {
        const QUuid course = library->insert(std::make_unique<CourseCategory>(u"Linear Algebra"_s, 0))->id();
        fresh = recording(u"Lecture 7: Eigenvalues"_s, at(18, 10), R"([
            {"task":"Problem set 6","important":true,"dueDate":"2026-03-16"},
            {"task":"Read chapter 7","important":true,"dueDate":"2026-03-27"}])",
                          course);
        older = recording(u"Seminar on memory"_s, at(10, 9), R"([
            {"task":"Reading response","important":true,"dueDate":"2026-03-18"},
            {"task":"Lab report draft","important":true,"dueDate":"2026-03-20"},
            {"task":"Group presentation slides","important":true,"dueDate":"2026-03-22"},
            {"task":"Final essay proposal","important":true,"dueDate":"2026-04-20"}])");
        ManualEvent gym;
        gym.id = QUuid::createUuid();
        gym.title = u"Book the gym for the club"_s;
        gym.date = at(19, 16);
        gym.hasTime = true;
        gym.location = u"Sports Centre"_s;
        // Three lines on purpose: the card shows at most two, which the notes check in the actions
        // test relies on.
        gym.notes = u"Ask for the big hall\nBring the club card\nPay the deposit"_s;
        events->addManualEvent(gym);
    }
    // Builds a new page over the current stores, shows it and runs the event loop once so that it
    // is laid out. An earlier page is destroyed first, so references and cards taken from it are
    // no longer valid. Requests to open a recording end up in opened instead of leading anywhere.
    EventsView &open(const QString &search = {})
    {
        view.reset();
        EventsView::Sources sources{library.get(), events.get(), timetable.get()};
        view = std::make_unique<EventsView>(
            sources, search, [this](const QUuid &id, const QString &text) { opened.append({id, text}); });
        view->resize(1200, 1400);
        view->show();
        QCoreApplication::processEvents();
        return *view;
    }
    // Reads the titles of the sections that really exist as widgets, in the order they were added.
    // Each section carries its group as a number in the "section" property, and the title is
    // looked up from that, so this does not check the text drawn in the header.
    QStringList sectionTitles() const
    {
        QStringList titles;
        for (QWidget *section : view->listArea()->findChildren<QWidget *>(u"EventSection"_s))
            titles.append(eventGroupTitle(EventGroup(section->property("section").toInt())));
        return titles;
    }
    // Finds a card by its exact task text, or null when no such card is built, as for a done event
    // while the completed list is closed or a row of a long list still waiting. Refreshing can
    // replace cards, so look one up again afterwards instead of keeping the pointer.
    EventCard *card(const QString &task) const
    {
        for (EventCard *card : view->findChildren<EventCard *>()) {
            if (card->event().task == task)
                return card;
        }
        return nullptr;
    }

    // Declared first because the settings path is taken from it while the members are being
    // initialised. Members are destroyed in reverse order, so the folder is also removed last.
    QTemporaryDir folder;
    test::TimeZoneOverride zone;
    std::shared_ptr<Settings> settings;
    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<LibraryStore> library;
    std::unique_ptr<EventsState> events;
    std::unique_ptr<TimetableStore> timetable;
    std::unique_ptr<EventsView> view;
    // Set by seed() and null before it. Both point into library.
    MeetingProject *fresh = nullptr;
    MeetingProject *older = nullptr;
    // The recording id and the text passed with each request to open a recording, oldest first.
    QList<std::pair<QUuid, QString>> opened;
};

} // namespace tst_events_view_detail

// What the list shows for given data: which sections exist, how events are grouped into units, how
// rows are laid out, and how many cards are built. Each test makes its own Fixture, so no test
// sees another's events or open units.
class EventsViewListTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sectionsTilesAndSearch()
    {
        namespace d = tst_events_view_detail;
        d::Fixture f;
        f.seed();
        EventsView &view = f.open();
        // The overdue event of today's recording leads in "new" and is still counted as overdue.
        QCOMPARE(f.sectionTitles(),
                 (QStringList{u"New Events"_s, u"Today"_s, u"Next 7 Days"_s, u"Later"_s}));
        // The 1 is the deadline of 16 March. The 4 matches those of 18, 19, 20 and 22 March, as 27
        // March lies nine days ahead. The 7 is the whole seed, since nothing is done yet.
        QCOMPARE(view.statCounts()[0]->text(), u"1"_s);
        QCOMPARE(view.statCounts()[1]->text(), u"4"_s);
        QCOMPARE(view.statCounts()[2]->text(), u"7"_s);
        // Today's recording gives a unit named after its course.
        auto *unit = view.findChild<RecordingUnitCard *>();
        QVERIFY(unit);
        QVERIFY(!unit->isExpanded());
        QCOMPARE(view.unitTitle(f.fresh->id(), f.fresh->title()), u"Linear Algebra"_s);
        QCOMPARE(unit->badge()->text(), u"0/2"_s);
        // The tiles' counts, a section's count and a unit's badge keep their widths as their digits change, also
        // in a face whose digits differ.
        if (const std::optional<QString> family = test::unevenDigitsFamily()) {
            // Left out on a machine without a font whose digits differ in width, since equal
            // digits would prove nothing.
            auto *sectionCount = view.findChild<QLabel *>(u"SectionCount"_s);
            QVERIFY(sectionCount);
            for (QLabel *label : {view.statCounts()[0], unit->badge(), sectionCount}) {
                const auto [ones, eights] = test::digitRunWidths(label, *family);
                QCOMPARE(ones, eights);
            }
        }

        // A search of spaces alone narrows nothing. The next one shows that outer spaces and case
        // are ignored and that a manual event's location is searched; its single match also leaves
        // a single marked day in the calendar.
        view.setSearchText(u"   "_s);
        QCOMPARE(view.lists().visible.size(), 7);
        view.setSearchText(u" sports CENTRE"_s);
        QCOMPARE(view.lists().pending.size(), 1);
        QCOMPARE(view.lists().markedDays.size(), 1u);
        // "Seminar" stands in the recording's title and in none of its tasks, so a match on the
        // title brings in all four of its events. Today's recording does not match, and its
        // section goes with it.
        view.setSearchText(u"seminar"_s);
        QCOMPARE(view.lists().pending.size(), 4);
        QVERIFY(!f.sectionTitles().contains(u"New Events"_s));
        view.setSearchText(QString(2000, u'题'));
        QVERIFY(view.lists().visible.isEmpty());
        QVERIFY(view.listArea()->findChild<QWidget *>(u"EventsEmptyState"_s));
    }

    void noNewSectionWithoutARecordingToday()
    {
        namespace d = tst_events_view_detail;
        d::Fixture f;
        f.seed();
        // Less than fifteen hours before the fixed now, but on the day before: the calendar day
        // decides what counts as new, not the time elapsed. The date is changed before open(), so
        // the page never sees the old one. With no "new" section to lead in, the deadline of 16
        // March gets its place under Overdue.
        f.fresh->setCreatedAt(d::at(17, 23, 30));
        EventsView &view = f.open();
        QVERIFY(view.lists().newRecordingIDs.isEmpty());
        QVERIFY(!f.sectionTitles().contains(u"New Events"_s));
        QVERIFY(f.sectionTitles().contains(u"Overdue"_s));
    }

    void unitsExpandPerSection()
    {
        namespace d = tst_events_view_detail;
        d::Fixture f;
        f.seed();
        // The older recording has two events in the next 7 days: a unit there; its other events stand alone.
        EventsView &view = f.open();
        // The key joins the section and the recording, so a recording with units in two sections
        // can be open in one and closed in the other.
        const QString weekKey = unitKey(EventGroup::week, f.older->id());
        view.toggleUnit(weekKey);
        RecordingUnitCard *expanded = nullptr;
        for (RecordingUnitCard *unit : view.findChildren<RecordingUnitCard *>()) {
            if (unit->isExpanded())
                expanded = unit;
        }
        QVERIFY(expanded);
        // These are the deadlines of 20 and 22 March. Those of 18 March and 20 April are alone in
        // their sections and make no unit, so with the one in "new" the page has two units
        // altogether.
        QCOMPARE(expanded->cards().size(), 2);
        for (EventCard *card : expanded->cards())
            QVERIFY(!card->sourceLink());
        QVERIFY(!view.expandedGroups().contains(unitKey(EventGroup::new_, f.fresh->id())));
        QCOMPARE(view.findChildren<RecordingUnitCard *>().size(), 2);
        // The week holds a manual event and a unit: two columns.
        QVERIFY(view.listArea()->findChild<QWidget *>(u"EventColumns"_s));
        // The unit of "new" is alone in its section: a pair row whose right half is empty.
        view.toggleUnit(weekKey);
        // Starts as false so that a missing "new" section fails the check as well as a missing
        // filler.
        bool fillerSeen = false;
        for (QWidget *section : view.listArea()->findChildren<QWidget *>(u"EventSection"_s)) {
            if (section->property("section").toInt() == int(EventGroup::new_))
                fillerSeen = section->findChild<QWidget *>(u"EventPairFiller"_s) != nullptr;
        }
        QVERIFY(fillerSeen);
    }

    void openUnitsPushTheRowsBelowDown()
    {
        namespace d = tst_events_view_detail;
        d::Fixture f;
        // The lab's deadline of 25 March would fit the next seven days, but as a recording of
        // today it goes to "new" as a whole. The week section therefore keeps the single unit that
        // the second pass of the loop opens.
        f.seed();
        // A second recording of this morning: "new" holds two units side by side.
        MeetingProject *lab = f.recording(u"Lab meeting"_s, d::at(18, 8), R"([
            {"task":"Order the reagents","important":true,"dueDate":"2026-03-25"},
            {"task":"Book the microscope","important":true,"dueDate":"2026-03-30"}])");
        EventsView &view = f.open();
        // An open unit beside a closed one, and one beside a single event.
        for (const EventGroup group : {EventGroup::new_, EventGroup::week}) {
            // Laid out before the next paint, with no turn of the event loop in between.
            view.toggleUnit(unitKey(group, group == EventGroup::new_ ? f.fresh->id() : f.older->id()));
            QWidget *list = view.listArea();
            const QList<RecordingUnitCard *> units = list->findChildren<RecordingUnitCard *>();
            for (RecordingUnitCard *unit : units) {
                // Cards sit several widgets deep, so both boxes are mapped to the list's
                // coordinates before they are compared.
                const QRect box(unit->mapTo(list, QPoint(0, 0)), unit->size());
                for (EventCard *card : unit->cards()) {
                    const QRect cardBox(card->mapTo(list, QPoint(0, 0)), card->size());
                    // Two ways a row can be too short: the card sticks out of its unit, or it is
                    // squeezed inside it below the height its content needs. Checking the box
                    // alone would miss the second.
                    QVERIFY2(box.contains(cardBox), qPrintable(card->event().task));
                    QVERIFY(card->height() >= card->minimumSizeHint().height());
                }
            }
            // The closed unit beside the open one keeps its own height.
            if (group == EventGroup::new_) {
                RecordingUnitCard *open = nullptr;
                RecordingUnitCard *closed = nullptr;
                for (RecordingUnitCard *unit : units) {
                    if (unit->isExpanded())
                        open = unit;
                    else if (unit->header()->property("unitRecording").toUuid() == lab->id())
                        closed = unit;
                }
                QVERIFY(open && closed);
                // The two share a row and must line up at the top. The closed one is exactly as
                // tall as its header, so it was not stretched to the height of its open neighbour.
                QCOMPARE(open->y(), closed->y());
                QCOMPARE(closed->height(), closed->header()->height());
                QVERIFY(open->height() > 2 * closed->height());
            }
            // Sections follow one another without overlapping.
            int bottom = 0;
            // Direct children only, so that y() and geometry() are already in the list's
            // coordinates; the rows inside still have to be mapped. QRect::bottom() is the last
            // line inside the box: a section at y 0 with a height of 100 gives 99.
            for (QWidget *section : list->findChildren<QWidget *>(u"EventSection"_s, Qt::FindDirectChildrenOnly)) {
                QVERIFY(section->y() >= bottom);
                bottom = section->geometry().bottom();
                for (QWidget *row : section->findChildren<QWidget *>(u"EventPairRow"_s)) {
                    const QRect rowBox(row->mapTo(list, QPoint(0, 0)), row->size());
                    QVERIFY(rowBox.bottom() <= bottom);
                }
            }
        }
    }

    void dayViewAndEmptyStates()
    {
        namespace d = tst_events_view_detail;
        d::Fixture f;
        f.seed();
        EventsView &view = f.open();
        // One event is done and a scan is running before the day is chosen, so the day view is
        // asked for in the state where the page would have a completed section. It must keep the
        // scan banner and drop that section.
        f.events->setDone(f.card(u"Reading response"_s)->event().id, true);
        f.events->setScanning(true);
        view.refresh();
        view.setSelectedDay(d::at(20, 0));
        QVERIFY(view.listArea()->findChild<QWidget *>(u"DayHeader"_s));
        QVERIFY(view.listArea()->findChild<QWidget *>(u"ScanBanner"_s));
        QVERIFY(!view.listArea()->findChild<QWidget *>(u"CompletedSection"_s));
        QVERIFY(view.listArea()->findChildren<QWidget *>(u"EventSection"_s).isEmpty());
        // 20 March has one deadline, the lab report; 21 March has none and gives the empty state
        // below.
        QCOMPARE(view.findChildren<EventCard *>().size(), 1);
        QCOMPARE(view.monthCalendar()->selected(), std::optional<Date>(d::at(20, 0)));
        view.setSelectedDay(d::at(21, 0));
        QVERIFY(view.listArea()->findChild<QWidget *>(u"EventsEmptyState"_s));
        // A day of another year shows its year.
        view.setSelectedDay(d::at(5, 0, 1).addingTimeInterval(365 * 86400.0));
        QVERIFY(view.listArea()->findChild<QLabel *>(u"DayTitle"_s)->text().contains(u"2027"_s));
        view.setSelectedDay(std::nullopt);
        f.events->setScanning(false);

        // Every open event done: all caught up, then the Completed section.
        for (const StudyEvent &event : view.lists().pending)
            f.events->setDone(event.id, true);
        view.refresh();
        QVERIFY(view.listArea()->findChild<QWidget *>(u"EventsEmptyState"_s));
        QVERIFY(view.listArea()->findChild<QWidget *>(u"CompletedSection"_s));
        QVERIFY(view.findChildren<EventCard *>().isEmpty());
        view.setShowDone(true);
        // The six events finished in the loop and the one finished at the start of the test.
        QCOMPARE(view.findChildren<EventCard *>().size(), 7);
    }

    void choosingADayFadesTheListIn_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }
    // A day clicked in the calendar brings the day view in along the toggle spring, and Show All Dates brings the
    // sections back the same way; with reduce motion each stands at once.
    void choosingADayFadesTheListIn()
    {
        namespace d = tst_events_view_detail;
        QFETCH(bool, reduceMotion);
        ReduceMotion::shared().setOn(reduceMotion);
        // Reduce motion is shared by the whole process. The guard also runs when a failed check
        // returns early, so the next row and the later tests start with motion on.
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        d::Fixture f;
        f.seed();
        EventsView &view = f.open();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        MonthCalendar *calendar = view.monthCalendar();
        const QList<std::optional<Date>> cells = calendar->days();
        // The calendar's cells include blanks that hold no date, so the cell is searched for
        // rather than worked out from the day number. The same index then gives the rectangle to
        // click.
        qsizetype index = -1;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (cells[i] && calendar->calendar().isDate(*cells[i], d::at(20, 0)))
                index = i;
        }
        QVERIFY(index >= 0);
        // Read without giving the widget an effect it did not have.
        const auto opacity = [](QWidget *widget) {
            const auto *effect = qobject_cast<ShapeEffect *>(widget->graphicsEffect());
            return effect ? effect->opacity() : 1.0;
        };
        // Steps the animations by hand, so the result does not depend on the machine's speed:
        // after 60 the part must be strictly between hidden and shown, after a further 2000 it
        // must be complete. A failed check in here leaves only the lambda, and the test goes on.
        const auto fadesIn = [&](QWidget *part, const QString &picture) {
            if (reduceMotion) {
                QCOMPARE(opacity(part), 1.0);
                return;
            }
            test::stepAnimations(&view, 60);
            QVERIFY2(opacity(part) > 0 && opacity(part) < 1, qPrintable(QString::number(opacity(part))));
            test::saveWidgetPng(&view, picture);
            test::stepAnimations(&view, 2000);
            QCOMPARE(opacity(part), 1.0);
        };

        QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->cellRect(int(index)).center().toPoint());
        QCOMPARE(view.selectedDay(), std::optional<Date>(d::at(20, 0)));
        auto *header = view.listArea()->findChild<QWidget *>(u"DayHeader"_s);
        QVERIFY(header);
        fadesIn(header, u"events-day-view-fading-in"_s);

        StyledButton *clear = nullptr;
        for (StyledButton *button : header->findChildren<StyledButton *>()) {
            if (button->accessibleName() == u"Show All Dates"_s)
                clear = button;
        }
        QVERIFY(clear);
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(view.selectedDay(), std::nullopt);
        // A widget handed to deleteLater() stays a child of the list until its delete event
        // arrives, and the search below could still find it. Only these events are sent, so the
        // fade does not get a full turn of the event loop before it is measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<QWidget *> sections = view.listArea()->findChildren<QWidget *>(u"EventSection"_s);
        QVERIFY(!sections.isEmpty());
        fadesIn(sections.first(), u"events-sections-fading-in"_s);
    }

    // A section shows its first 12 cards and the completed list its first 24, each until its own
    // key is passed to showAll(). Thirty events on 1 May are more than both limits, and as they
    // all fall under Later they test one section alone. Opening Later in full does not open the
    // completed list, which starts again at 24.
    void limitsOfSectionsAndCompleted()
    {
        namespace d = tst_events_view_detail;
        d::Fixture f;
        for (int i = 0; i < 30; ++i) {
            ManualEvent event;
            event.id = QUuid::createUuid();
            event.title = u"Task "_s + QString::number(i);
            event.date = d::at(1, 9, 0, 5);
            f.events->addManualEvent(event);
        }
        EventsView &view = f.open();
        QCOMPARE(view.findChildren<EventCard *>().size(), 12);
        auto *showAll = view.listArea()->findChild<StyledButton *>(u"ShowAllButton"_s);
        QVERIFY(showAll);
        QVERIFY(showAll->findChild<QLabel *>()->text().contains(u"30"_s));
        view.showAll(sectionKey(EventGroup::later));
        QCOMPARE(view.findChildren<EventCard *>().size(), 30);
        for (const StudyEvent &event : view.lists().pending)
            f.events->setDone(event.id, true);
        view.refresh();
        view.setShowDone(true);
        QCOMPARE(view.findChildren<EventCard *>().size(), 24);
        view.showAll(u"done"_s);
        QCOMPARE(view.findChildren<EventCard *>().size(), 30);
    }

    // With two cards to a row, 1000 single events make 500 rows. The test follows them from the
    // first build through a jump to the end and back to the middle, and counts the cards built
    // each time.
    void longListsBuildOnlyRowsInSight()
    {
        namespace d = tst_events_view_detail;
        d::Fixture f;
        // A thousand recordings of last month, each with one deadline in May.
        for (int i = 0; i < 1000; ++i)
            f.recording(u"Lecture "_s + QString::number(i), d::at(1 + i % 28, 9, 0, 2),
                        R"([{"task":"Task )" + QByteArray::number(i) + R"(","important":true,"dueDate":"2026-05-01"}])");
        EventsView &view = f.open();
        view.showAll(sectionKey(EventGroup::later));
        // Several turns of the event loop, so the count below also shows that waiting rows are not
        // built merely because time passes.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // The first rows are made at once; the rest wait as space of a row's height.
        QCOMPARE(view.findChildren<EventCard *>().size(), 2 * EventsView::kEagerRows);
        QCOMPARE(view.waitingRows(), 500 - EventsView::kEagerRows);
        // The events share one due date, so the last one is read from the list instead of being
        // assumed to be the last one added.
        const QString last = view.lists().pending.last().task;
        QVERIFY(!f.card(last));

        QScrollBar *bar = view.scrollArea()->verticalScrollBar();
        // Over 40000 for 500 rows, possible only if waiting rows already take up room. Without
        // that the bar would grow as rows are built and the end could not be reached in one jump.
        QVERIFY(bar->maximum() > 400 * 100);
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        QVERIFY(f.card(last));
        const qsizetype built = view.findChildren<EventCard *>().size();
        QVERIFY(built > 2 * EventsView::kEagerRows);
        // Fewer than 200 of the 1000 cards: the jump built the rows at the end and passed over
        // those between.
        QVERIFY(built < 200);
        // Rows between stay unbuilt until the page passes them.
        bar->setValue(bar->maximum() / 2);
        QCoreApplication::processEvents();
        QVERIFY(view.findChildren<EventCard *>().size() > built);
        QVERIFY(view.waitingRows() > 0);
    }
};

// What the user can do from the page: tick an event, use its menu, undo a deletion, save an edit,
// and start or import a timetable. The checks look at the stores as well as the cards, since an
// action has to reach both.
class EventsViewActionsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cardsCheckboxAndLabels()
    {
        namespace d = tst_events_view_detail;
        d::Fixture f;
        f.seed();
        EventsView &view = f.open();
        // A copy of the id, because the refresh below may replace the card it came from.
        const QString key = f.card(u"Reading response"_s)->event().id;
        f.events->setDone(key, true);
        view.refresh();
        view.setShowDone(true);
        EventCard *done = f.card(u"Reading response"_s);
        QVERIFY(done->isDone());
        QCOMPARE(done->checkbox()->property("symbol").toString(), u"checkmark.square.fill"_s);
        QCOMPARE(done->checkbox()->accessibleName(), u"Mark as not done"_s);
        QVERIFY(done->taskLabel()->font().strikeOut());
        // The task's lines lie 2 points further apart than a plain label's.
        QCOMPARE(test::extraLineGap(done->taskLabel(), 300), 2.0);
        // The click is delivered to the widget directly, so the checkbox is first shown to be in
        // sight, where a user could reach it.
        QVERIFY(!done->checkbox()->visibleRegion().isEmpty());
        QTest::mouseClick(done->checkbox(), Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(!f.events->done().contains(key));
        // Unticking puts the event back among the open ones, without a call to refresh(): one turn
        // of the event loop is enough.
        QVERIFY(view.lists().pending.size() == 7);

        // The overdue date is red; an undated deadline shows the clock alone.
        view.setSearchText(u"Problem set"_s);
        view.toggleUnit(unitKey(EventGroup::new_, f.fresh->id()));
        EventCard *overdue = f.card(u"Problem set 6"_s);
        QVERIFY(overdue->dateLabel());
        QVERIFY(overdue->dateLabel()->property("overdue").toBool());
        // The seed has no event without a date, so one is made from a copy and given to a card
        // built by hand. It never enters the stores. The card is declared after the fixture and so
        // is destroyed before the page it refers to.
        StudyEvent undated = overdue->event();
        undated.due.reset();
        undated.deadlineText = u"before the midterm"_s;
        EventCard undatedCard(view, undated, false, true);
        QVERIFY(!undatedCard.dateLabel());
        QCOMPARE(undatedCard.deadlineLabel()->text(), u"before the midterm"_s);
        // Notes longer than two lines are cut.
        view.setSearchText({});
        EventCard *gym = f.card(u"Book the gym for the club"_s);
        // Paints at once, where update() would wait for the event loop, so the label is read after
        // a paint. At most one line break left means at most two of the three lines.
        gym->repaint();
        QVERIFY(gym->notesLabel()->text().count(u'\n') <= 1);
        // Their two lines lie 2 points further apart than a plain label's, as the task's do.
        QCOMPARE(test::extraLineGap(gym->notesLabel(), 300), 2.0);
    }

    void menuOpenDeleteAndUndo()
    {
        namespace d = tst_events_view_detail;
        d::Fixture f;
        f.seed();
        EventsView &view = f.open();
        // Made without a parent, so the test owns the menu and the unique_ptr deletes it. A manual
        // event has Edit and Delete; one found in a recording has a third entry between them, so
        // Delete moves from index 1 to index 2.
        std::unique_ptr<QMenu> manualMenu(view.rowMenu(f.card(u"Book the gym for the club"_s)->event(), nullptr));
        QCOMPARE(manualMenu->actions().size(), 2);
        QCOMPARE(manualMenu->actions()[0]->text(), u"Edit"_s);
        QCOMPARE(manualMenu->actions()[1]->text(), u"Delete"_s);

        StudyEvent long40 = f.card(u"Final essay proposal"_s)->event();
        // A changed copy of the event is enough, since the menu works from the event it is given.
        // The text must arrive in full at the callback, not shortened, next to the id of the
        // recording it came from.
        long40.task = u"Write the forty character long task text"_s;
        QCOMPARE(long40.task.size(), 40);
        std::unique_ptr<QMenu> foundMenu(view.rowMenu(long40, nullptr));
        QCOMPARE(foundMenu->actions().size(), 3);
        foundMenu->actions()[1]->trigger();
        QCOMPARE(f.opened.size(), 1);
        QCOMPARE(f.opened[0].first, f.older->id());
        QCOMPARE(f.opened[0].second, long40.task);

        // Delete of a found event, then Undo.
        const StudyEvent essay = f.card(u"Final essay proposal"_s)->event();
        foundMenu.reset(view.rowMenu(essay, nullptr));
        foundMenu->actions()[2]->trigger();
        QCoreApplication::processEvents();
        view.refresh();
        QVERIFY(!f.card(u"Final essay proposal"_s));
        QVERIFY(SnackbarCenter::shared().current() && SnackbarCenter::shared().current()->undo);
        // Undo is called through the snackbar, the same way its button would reach it, and must
        // bring the found event back into the list.
        SnackbarCenter::shared().current()->undo();
        view.refresh();
        QVERIFY(f.card(u"Final essay proposal"_s));
    }

    // A found event cannot be rewritten in its recording, so saving an edit adds a manual event
    // that remembers the source and hides the found one. If hiding failed, the list would show
    // both.
    void savingAnEditedFoundEvent()
    {
        namespace d = tst_events_view_detail;
        d::Fixture f;
        f.seed();
        EventsView &view = f.open();
        const StudyEvent found = f.card(u"Final essay proposal"_s)->event();
        ManualEvent copy;
        copy.id = QUuid::createUuid();
        copy.title = u"Final essay proposal (500 words)"_s;
        copy.date = d::at(21, 9, 0, 4);
        copy.sourceProjectID = f.older->id();
        copy.sourceTitle = f.older->title();
        view.saveEdit(copy, found);
        view.refresh();
        QVERIFY(f.events->hidden().contains(found.id));
        QVERIFY(!f.card(u"Final essay proposal"_s));
        EventCard *manual = f.card(u"Final essay proposal (500 words)"_s);
        QVERIFY(manual);
        QVERIFY(manual->event().isManual());
        QCOMPARE(manual->event().projectID, std::optional<QUuid>(f.older->id()));
        // The copy and the gym from the seed. The second save keeps the same id and so replaces
        // the copy; a new id would make it three.
        QCOMPARE(f.events->manual().size(), 2);
        // Saving the manual one again replaces it.
        copy.title = u"Proposal"_s;
        view.saveEdit(copy, manual->event());
        QCOMPARE(f.events->manual().size(), 2);
    }

    void newEventMenuAndCalendarFiles()
    {
        namespace d = tst_events_view_detail;
        d::Fixture f;
        EventsView &view = f.open();
        // Asks the page for the menu on each call, so the texts are current even after a saved
        // timetable has changed them. A separator is an action with an empty text and counts in
        // the indices: entry 3 is the fourth line, Add Classes Manually.
        const auto texts = [&view] {
            QStringList out;
            for (QAction *action : view.newEventMenu()->actions())
                out.append(action->text());
            return out;
        };
        QCOMPARE(texts(), (QStringList{u"New Event"_s, QString(), u"Add Timetable or Exams"_s,
                                       u"Add Classes Manually"_s}));
        view.newEventMenu()->actions()[3]->trigger();
        QVERIFY(view.courseImporter().draft());
        f.timetable->save(TimetableImportState::newTimetable(d::at(1, 0), d::at(1, 0, 7)));
        QCoreApplication::processEvents();
        QCOMPARE(texts().last(), u"Edit Timetable"_s);

        // Watches the import from before the first file arrives. The second hand-over comes while
        // the import is already showing and must not announce it again, hence one signal for two
        // calls. The files are never written to disk; their addresses are enough here.
        QSignalSpy shown(&view.courseImporter(), &TimetableImportState::showImportChanged);
        view.courseImporter().setDraft(std::nullopt);
        IncomingFiles::shared().setCalendarFiles({QUrl::fromLocalFile(f.folder.filePath(u"term.ics"_s))});
        QVERIFY(view.courseImporter().showImport());
        IncomingFiles::shared().setCalendarFiles({QUrl::fromLocalFile(f.folder.filePath(u"term.ics"_s)),
                                                  QUrl::fromLocalFile(f.folder.filePath(u"exams.ics"_s))});
        QCOMPARE(shown.size(), 1);
        view.courseImporter().setShowImport(false);
    }
};

// Saves four pictures of the page for each look and language, to be looked at by a person. A test
// fails only when a picture cannot be saved or a step before it breaks; nothing is compared with a
// stored image.
class EventsViewPicturesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        namespace d = tst_events_view_detail;
        d::Fixture f;
        // After the fixture, whose constructor sets English: the row's language has to be applied
        // last. The tasks are plain data and not translated, so card() still finds them by their
        // English text.
        const kit_test::RowLook look;
        f.seed();
        f.recording(u"Lab meeting"_s, d::at(18, 8), R"([
            {"task":"Order the reagents","important":true,"dueDate":"2026-03-25"},
            {"task":"Book the microscope","important":true,"dueDate":"2026-03-30"}])");
        EventsView &view = f.open();
        f.events->setDone(f.card(u"Reading response"_s)->event().id, true);
        view.refresh();
        view.setShowDone(true);
        view.toggleUnit(unitKey(EventGroup::new_, f.fresh->id()));
        QCoreApplication::processEvents();
        QVERIFY(!test::saveWidgetPng(&view, u"events-page-"_s + look.suffix()).isEmpty());
        view.setSelectedDay(d::at(20, 0));
        QCoreApplication::processEvents();
        QVERIFY(!test::saveWidgetPng(&view, u"events-page-day-"_s + look.suffix()).isEmpty());
        view.setSelectedDay(d::at(21, 0));
        QCoreApplication::processEvents();
        QVERIFY(!test::saveWidgetPng(&view, u"events-page-empty-day-"_s + look.suffix()).isEmpty());
        // The day is cleared first, so that the last picture shows the empty state of a search and
        // not that of a day.
        view.setSelectedDay(std::nullopt);
        view.setSearchText(u"nothing matches this"_s);
        QCoreApplication::processEvents();
        QVERIFY(!test::saveWidgetPng(&view, u"events-page-caught-up-"_s + look.suffix()).isEmpty());
    }
};

// Opens both menus the way a user does and counts the icon pixels that stand out from the
// background, in each look and after a switch in each direction. The switched rows matter because
// icons coloured once, when the page is made, would pass the first two rows and fail the others.
class EventsViewMenuIconsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The New Event menu, opened from its button, and a card's menu, opened by a right click, show their icons in
    // the menu's text colours, in the look the page was made in and after a switch: they were the icon theme's dark
    // pictures, dark on the dark menu.
    void iconsStandOutInEitherLook_data()
    {
        QTest::addColumn<QString>("madeIn");
        QTest::addColumn<QString>("shownIn");
        QTest::newRow("light") << u"light"_s << u"light"_s;
        QTest::newRow("dark") << u"dark"_s << u"dark"_s;
        QTest::newRow("light-then-dark") << u"light"_s << u"dark"_s;
        QTest::newRow("dark-then-light") << u"dark"_s << u"light"_s;
    }
    void iconsStandOutInEitherLook()
    {
        namespace d = tst_events_view_detail;
        QFETCH(QString, madeIn);
        QFETCH(QString, shownIn);
        const kit_test::ProgramStyle style;
        // Declared before the fixture, so it runs after the page is gone: the light look comes
        // back for later tests without repainting this one.
        const auto lightAgain = qScopeGuard([] { kit_test::useLook(u"light"_s); });
        d::Fixture f;
        f.seed();
        kit_test::useLook(madeIn);
        EventsView &view = f.open();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        kit_test::useLook(shownIn);
        QCoreApplication::processEvents();

        // Looks at each entry twice, plain and hovered, as the highlight changes the background
        // behind the icon. Separators have no icon and are passed over. The picture's name tells
        // the case, for example events-menu-icons-card-light-dark-hover.
        const auto check = [&](QMenu *menu, const QString &name) {
            QTRY_VERIFY(menu->isVisible());
            for (QAction *action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                QVERIFY2(!action->icon().isNull(), qPrintable(action->text()));
                for (const bool hovered : {false, true}) {
                    const QString picture = u"events-menu-icons-%1-%2-%3%4"_s.arg(name, madeIn, shownIn,
                                                                                  hovered ? u"-hover"_s : QString());
                    const int standing = kit_test::iconPixelsStandingOut(menu, action, hovered, picture);
                    QVERIFY2(standing >= 12, qPrintable(u"%1: %2 icon pixels at 3:1 (hovered %3)"_s
                                                            .arg(action->text())
                                                            .arg(standing)
                                                            .arg(hovered)));
                }
            }
            menu->close();
        };

        auto *button = view.findChild<StyledButton *>(u"NewEventMenuButton"_s);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        check(view.newEventMenu(), u"new-event"_s);
        // A failed check inside the lambda returns only from the lambda, so the test has to stop
        // itself here before it opens a second menu.
        if (QTest::currentTestFailed())
            return;

        EventCard *card = f.card(u"Book the gym for the club"_s);
        QVERIFY(card);
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, card->rect().center(),
                                     card->mapToGlobal(card->rect().center()));
        // Returns once the card has handled the event, and the menu is looked for only then. The
        // card must therefore show it without blocking: a menu run with exec() would hold the test
        // here until someone closed it.
        QCoreApplication::sendEvent(card, &rightClick);
        QMenu *cardMenu = card->findChild<QMenu *>();
        QVERIFY(cardMenu);
        check(cardMenu, u"card"_s);
    }
};

// The classes use Q_OBJECT inside a .cpp file, so the generated .moc has to be included below
// them, where their definitions are already known.
PELKO_TEST(EventsViewListTest)
PELKO_TEST(EventsViewActionsTest)
PELKO_TEST(EventsViewPicturesTest)
PELKO_TEST(EventsViewMenuIconsTest)
#include "tst_events_view.moc"
