/*
 * Drives the Today page's recent list, recording picker and chip row against a real library store,
 * events state and review store kept in a temporary folder, and checks both the page's answers and
 * the widgets that show them. A test fills a Fixture with recordings, folders and review sets,
 * calls open() to save them and build the page, then acts through page methods or simulated clicks
 * and keys. The page borrows pointers to the fixture's stores, so it has to be destroyed before
 * them. Picker tests usually build the popover's content directly on the page, which lets them
 * reach its rows without opening the popover. Animated tests advance the springs by hand instead
 * of waiting for them. State shared by the whole process, such as reduce motion and the standard
 * settings, is put back by the test that changes it.
 */
#include "core/app_language.h"
#include "core/settings.h"
#include "events/event_records.h"
#include "events/events_state.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "platform/reduce_motion.h"
#include "review/review_set.h"
#include "review/review_store.h"
#include "support/animation_stepper.h"
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/homepage/recording_hover_preview.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/press_bounce.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/styled_button.h"
#include "ui/live/live_segmented.h"
#include "ui/today/recent_opened.h"
#include "ui/today/today_picks.h"
#include "ui/today/today_recent.h"
#include "ui/today/today_view.h"

#include <QApplication>
#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {
namespace today_lists_test {

// A library of recordings (with and without transcripts, in folders and not, one in the bin), user defaults in a
// temporary folder, an events store with open and done to-dos and a review store with and without material.
struct Fixture {
    // Members are built in this order and destroyed in reverse, and the order matters: the
    // settings and the library file live in the folder, and the recent list refers to the
    // settings. The folder therefore has to come first, so that it is removed last, after the
    // database in it is closed.
    QTemporaryDir dir;
    Settings settings{dir.filePath(u"defaults.json"_s)};
    RecentOpened recent{settings};
    // open() hands back a result; the store is moved out of it, since a unique_ptr cannot be
    // copied.
    std::unique_ptr<LibraryStore> store = std::move(LibraryStore::open(dir.filePath(u"lib.sqlite"_s)).value());
    EventsState events;
    ReviewStore review;
    // Receives the id of each recording the page asks to open, in order, so a test can check that
    // a click opened the right one exactly once.
    QList<QUuid> opened;
    std::unique_ptr<TodayView> page;

    // The events are kept under this name. A second EventsState loaded under the same name can
    // then be compared with this one.
    Fixture() { events.load(u"U-lists"_s); }
    // The page holds raw pointers to the members above, so it is taken down while they are all
    // still alive. Keep this if a member is ever declared after the page.
    ~Fixture() { page.reset(); }

    // The store takes ownership of the folder; the returned pointer is borrowed and stays usable
    // as long as the store keeps the record. A null colour leaves the folder without an index.
    CourseCategory *folder(const QString &name, std::optional<qint64> color)
    {
        auto *made = store->insert(std::make_unique<CourseCategory>(name, 0));
        made->setColorIndex(color);
        return made;
    }
    // `hoursAgo` orders the recordings: the smaller, the newer.
    MeetingProject *add(const QString &title, int hoursAgo, bool transcript = true, CourseCategory *in = nullptr,
                        const QStringList &toDos = {})
    {
        auto *project = store->insert(std::make_unique<MeetingProject>(title, SourceKind(SourceKind::recording)));
        // The age is turned into seconds before now, so 40 hours become 144000 seconds. Tests with
        // several recordings give them different ages, since the expected order rests on them.
        project->setCreatedAt(Date::fromUnixSeconds(Clock::shared().now().timeIntervalSince1970() - hoursAgo * 3600));
        // Completed is the state in which a card offers its quick actions; a test that needs a
        // recording still in progress overwrites this afterwards.
        project->setStatusRaw(u"completed"_s);
        MeetingSummary summary;
        // The title is repeated in the overview, so a search for a title word would match on
        // either text unless the test replaces the summary.
        summary.overview = title + u" overview"_s;
        for (const QString &task : toDos)
            summary.actionItems.append(ActionItem{task, {}, {}, {}, true, u"2030-01-15"_s, {}, {}, {}});
        project->setSummaryData(summary.encoded());
        // An empty JSON array is enough to make the recording count as having a transcript.
        // Without it the picker does not list the recording, which is how a folder ends up with
        // nothing to offer.
        if (transcript)
            project->setTranscriptData(QByteArray("[]"));
        if (in)
            project->setCategoryID(in->id());
        return project;
    }
    // Returns a copy of the stored set with its id. Changing the copy and upserting it again
    // replaces the stored one, which is how tests add or remove material later. A set without
    // cards is one the picker does not offer.
    ReviewSet reviewSet(const QString &title, bool material)
    {
        ReviewSet set;
        set.id = QUuid::createUuid();
        set.title = title;
        if (material)
            set.cards.append(ReviewCard{u"c1"_s, u"Front"_s, u"Back"_s, {}});
        review.upsertSet(set);
        return set;
    }
    // Saves what has been inserted so far, then builds the page on borrowed pointers to this
    // fixture's stores. Calling it again would replace the page and leave earlier references to it
    // dangling. Recordings added afterwards reach the page through another save().
    TodayView &open()
    {
        (void)store->save();
        TodayView::Sources sources;
        sources.context = store.get();
        sources.events = &events;
        sources.review = &review;
        sources.recent = &recent;
        // No timetable lines are supplied, so the page is built from the recordings, events and
        // review sets alone.
        sources.timetableLines = [] { return QStringList(); };
        sources.openRecording = [this](const QUuid &id) { opened.append(id); };
        page = std::make_unique<TodayView>(std::move(sources));
        // The size is fixed but the page is not shown; tests that need an exposed window or
        // running springs call show() themselves.
        page->resize(760, 1000);
        return *page;
    }
    // Looked up from the page at each call, so a column that was made anew is picked up. Gives
    // null if the page's widget is of another type.
    RecentColumn *column() const { return qobject_cast<RecentColumn *>(page->recentColumn()); }
    // Asks the page which recordings it would list for the events open right now. This is the
    // page's choice and not the widgets; tests compare it with column()->cards() where both
    // matter.
    QList<QUuid> shownIDs() const
    {
        QList<QUuid> ids;
        for (const MeetingProject *p : page->recentRecordings(page->openEvents()))
            ids.append(p->id());
        return ids;
    }
};

QList<QUuid> idsOf(const QList<MeetingProject *> &records)
{
    QList<QUuid> ids;
    for (const MeetingProject *record : records)
        ids.append(record->id());
    return ids;
}

// Counts copies of the unit, not UTF-16 code units. Six copies of a joined emoji made of five code
// units give a string of length 30 that still reads as six characters, a difference the chip label
// tests depend on.
QString repeated(const QString &unit, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += unit;
    return text;
}

} // namespace today_lists_test

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies rows. Each test builds its own Fixture, so tests share no library, events or
// picks, and can run in any order.
class TodayListsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this after every test and every data row, including failed ones. Many checks
    // compare English texts, so a language set by one row must not reach the next.
    void cleanup() { AppLanguage::resetForTesting(); }

    // A start whose library is read on the pool shows the page without waiting for it, from the few recordings it
    // names; the deadlines of the older ones fill in once the read is back, their rows read on the pool as well:
    // no recording the whole list brings is read on the page's thread.
    void olderDeadlinesFillInOnceTheLibraryIsRead()
    {
        namespace t = today_lists_test;
        t::Fixture f;
        // The one recording with a to-do is the oldest, behind six newer ones. It lies outside the
        // few recordings the page reads for itself, so its deadline can arrive only with the whole
        // list.
        f.add(u"Oldest"_s, 50, true, nullptr, {u"Problem set 4"_s});
        for (int n = 0; n < 6; ++n)
            f.add(u"Newer %1"_s.arg(n), n);
        QVERIFY(f.store->save());
        const QString path = f.store->filePath();
        // The first store is closed before the file is opened again. The new one starts with no
        // records in memory, so the page really depends on the read that follows.
        f.store.reset();
        f.store = std::move(LibraryStore::open(path).value());
        f.store->readProjectsAhead();
        TodayView &page = f.open();
        // Checked straight after the page is built: the read is still running, which shows that
        // building the page did not wait for it.
        QVERIFY(f.store->isReadingAhead());
        const auto tasks = [&page] {
            QStringList found;
            for (const StudyEvent &event : page.openEvents())
                found << event.task;
            return found;
        };
        QVERIFY(tasks().isEmpty());
        // Taken after the page has read its own few recordings and before the whole list arrives,
        // so any later increase would come from the older ones being read on this thread.
        const quint64 readHere = f.events.recordingsReadHere();
        // The spy has to be in place before wait() runs the event loop, because wait() succeeds
        // only on a signal that arrives while it is waiting.
        QSignalSpy read(f.store.get(), &LibraryStore::projectsReadAhead);
        QVERIFY(read.wait());
        // The signal says that the projects are back, but the older rows are still being read on
        // the pool at that point, so the check is repeated until the task appears.
        QTRY_COMPARE(tasks(), QStringList{u"Problem set 4"_s});
        QCOMPARE(f.events.recordingsReadHere(), readHere);
        // What the page shows of it is what a build here gives.
        EventsState fresh;
        fresh.load(u"U-lists"_s);
        QCOMPARE(page.events().studyEvents(f.store->fetchProjects().value()),
                 fresh.studyEvents(f.store->fetchProjects().value()));
    }

    // The list keeps the three latest, front first, stored as upper-case UUID texts; equal lists stay silent.
    void recentOpenedKeepsThreeNewestFirst()
    {
        today_lists_test::Fixture f;
        const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid(),
                    d = QUuid::createUuid();
        QSignalSpy changed(&f.recent, &RecentOpened::idsChanged);
        // Four touches on a list of three: a is pushed out by d, leaving d, c, b. Each touch
        // changes the list, hence four signals.
        for (const QUuid &id : {a, b, c, d})
            f.recent.touch(id);
        QCOMPARE(f.recent.ids(), (QList<QUuid>{d, c, b}));
        QCOMPARE(changed.size(), 4);
        // d is already in front, so the list stays equal and the count remains at four.
        f.recent.touch(d);
        QCOMPARE(changed.size(), 4);
        // Touching an id already in the list moves it to the front and does not add a second
        // entry: d, c, b becomes b, d, c.
        f.recent.touch(b);
        QCOMPARE(f.recent.ids(), (QList<QUuid>{b, d, c}));
        const QStringList stored = *f.settings.stringListValue(QString(RecentOpened::kKey));
        QCOMPARE(stored.first(), b.toString(QUuid::WithoutBraces).toUpper());
        // A second object on the same settings reads the order back, so the list is kept in the
        // settings and not just in the first object.
        RecentOpened again(f.settings);
        QCOMPARE(again.ids(), (QList<QUuid>{b, d, c}));
    }

    // The process's list lives in whatever the standard user defaults are when it is used: a store put in its place
    // (the one before it gone) is read and written from then on.
    void recentOpenedFollowsTheStandardSettings()
    {
        const QUuid first = QUuid::createUuid(), earlier = QUuid::createUuid(), second = QUuid::createUuid();
        const QString key(RecentOpened::kKey);
        auto before = std::make_shared<Settings>();
        Settings::setStandard(before);
        RecentOpened::shared().touch(first);
        QCOMPARE(RecentOpened::shared().ids(), QList<QUuid>{first});

        auto after = std::make_shared<Settings>();
        // The replacement store already holds an id of its own. If the shared list went on using
        // what it had cached, the result would contain first instead of earlier.
        after->setStringList(key, {earlier.toString(QUuid::WithoutBraces).toUpper()});
        // A QPointer clears itself when its object is destroyed. Once the standard settings are
        // switched and the test's own reference is dropped, a null pointer here shows that nothing
        // else, the shared list included, keeps the old store alive.
        const QPointer<Settings> gone = before.get();
        Settings::setStandard(after);
        before.reset();
        QVERIFY(!gone);
        RecentOpened::shared().touch(second);
        QCOMPARE(RecentOpened::shared().ids(), (QList<QUuid>{second, earlier}));
        QCOMPARE(*after->stringListValue(key), (QStringList{second.toString(QUuid::WithoutBraces).toUpper(),
                                                            earlier.toString(QUuid::WithoutBraces).toUpper()}));
        // Lets go of this test's store, so that later tests do not read or write their recent ids
        // in it.
        Settings::setStandard(nullptr);
    }

    void recentOpenedDropsBadStoredValues_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("valid");
        const QString a = u"6F1C2A8E-3B4D-4E5F-8A9B-0C1D2E3F4A5B"_s;
        QTest::newRow("junk then id") << QVariant(QStringList{u"junk"_s, a}) << 1;
        // Entries are judged one by one: the two numbers and the text that is not a UUID are
        // dropped, and the one id among them is kept.
        QTest::newRow("numbers among") << QVariant(QVariantList{7, a, 3.5, u"x"_s}) << 1;
        // The text is a valid id, but a lone string is not a list, so nothing is taken from it.
        QTest::newRow("not a list") << QVariant(a) << 0;
        QTest::newRow("number") << QVariant(12) << 0;
    }
    void recentOpenedDropsBadStoredValues()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, valid);
        today_lists_test::Fixture f;
        const QString key(RecentOpened::kKey);
        // The value is written with the setter that matches its type, so that the recent list
        // meets a real string, number or mixed list in the settings and not a converted copy.
        if (stored.typeId() == QMetaType::QStringList)
            f.settings.setStringList(key, stored.toStringList());
        else if (stored.typeId() == QMetaType::QVariantList)
            f.settings.setList(key, stored.toList());
        else if (stored.typeId() == QMetaType::QString)
            f.settings.setString(key, stored.toString());
        else
            f.settings.setInt(key, stored.toInt());
        RecentOpened loaded(f.settings);
        QCOMPARE(loaded.ids().size(), valid);
        // first() must not be called on an empty list, so the id is compared only in rows that
        // expect one.
        if (valid)
            QCOMPARE(loaded.ids().first(), QUuid(u"6F1C2A8E-3B4D-4E5F-8A9B-0C1D2E3F4A5B"_s));
        // The cleaned list is written only at the next touch.
        QCOMPARE(f.settings.typeOf(key).has_value(), true);
        // Loading must leave the stored value as it was: the type may be a string list only if the
        // row stored one. A missing key would pass this line too, which is why the presence of the
        // key is checked just before.
        QVERIFY(f.settings.typeOf(key) != Settings::Type::StringList || stored.typeId() == QMetaType::QStringList);
    }

    void recentListOpenedFirstThenNewest()
    {
        today_lists_test::Fixture f;
        QList<MeetingProject *> others;
        for (int i = 1; i <= 6; ++i)
            others.append(f.add(u"Other %1"_s.arg(i), i));
        MeetingProject *old = f.add(u"Old lecture"_s, 40);
        MeetingProject *binned = f.add(u"Binned"_s, 0);
        // The binned recording is both the newest and among the opened ones, so it would qualify
        // on either ground; it has to be left out of both.
        binned->setDeletedAt(Clock::shared().now());
        f.recent.touch(binned->id());
        f.recent.touch(old->id());
        f.open();
        // The opened lecture leads although it is 40 hours old, and the two places left go to the
        // newest others, aged one and two hours.
        QCOMPARE(f.shownIDs(), (QList<QUuid>{old->id(), others.at(0)->id(), others.at(1)->id()}));
        QCOMPARE(f.column()->cards().size(), 3);
        QCOMPARE(f.column()->cards().first()->recordingID(), old->id());
    }

    // Under "With to-dos" an opened recording without open events is skipped; a done event does not count.
    void recentListWithToDos()
    {
        today_lists_test::Fixture f;
        MeetingProject *newest = f.add(u"Newest"_s, 1);
        MeetingProject *doneOnly = f.add(u"Done only"_s, 2, true, nullptr, {u"Hand in"_s});
        MeetingProject *withTask = f.add(u"With task"_s, 3, true, nullptr, {u"Read ch. 4"_s});
        MeetingProject *openedNoTask = f.add(u"Opened"_s, 9);
        // A to-do is identified by its recording's id together with the task text, so the text
        // here must equal the one given to add().
        f.events.setDone(aiEventKey(doneOnly->id(), u"Hand in"_s), true);
        f.recent.touch(openedNoTask->id());
        TodayView &page = f.open();
        QCOMPARE(f.shownIDs().first(), openedNoTask->id());
        // Filter 1 is "With to-dos". Of the four recordings, two have no task and one has its task
        // done, which leaves a single one; the opened recording loses its lead.
        page.setRecentFilter(1);
        QCOMPARE(f.shownIDs(), QList<QUuid>{withTask->id()});
        // Marking the last open task as done empties the list at once, and the column explains why
        // with the text for this filter.
        f.events.setDone(aiEventKey(withTask->id(), u"Read ch. 4"_s), true);
        QVERIFY(f.shownIDs().isEmpty());
        QCOMPARE(f.column()->emptyText()->text(), u"No to-dos in recent recordings"_s);
        (void)newest;
    }

    // The search narrows the three chosen cards only, and never brings in another recording.
    void recentSearchNarrowsTheShownCards()
    {
        today_lists_test::Fixture f;
        f.add(u"Calculus limits"_s, 1);
        f.add(u"Optics"_s, 2);
        MeetingProject *third = f.add(u"Waves"_s, 3);
        // The fourth newest, so it is not among the three cards. It matches both searches below by
        // title and must still stay out.
        f.add(u"Calc II"_s, 4);
        third->setSummaryData(MeetingSummary{}.encoded());
        MeetingSummary summary;
        summary.overview = u"Uses CALC\nrules"_s;
        third->setSummaryData(summary.encoded());
        TodayView &page = f.open();
        // Spaces and tabs around the query are dropped and case is ignored. Of the three cards,
        // one matches "calc" by its title and one by the "CALC" in its overview.
        page.setSearchQuery(u" calc \t"_s);
        QCOMPARE(f.shownIDs().size(), 2);
        QCOMPARE(f.column()->cards().size(), 2);
        // The overview's line break is shown as a space.
        QCOMPARE(f.column()->cards().last()->overview()->text(), u"Uses CALC rules"_s);
        page.setSearchQuery(u"ii"_s);
        QVERIFY(f.shownIDs().isEmpty());
        QCOMPARE(f.column()->emptyText()->text(), u"Nothing in Recent matches"_s);
        // A query of nothing but spaces counts as no search, so all three cards return.
        page.setSearchQuery(u"   "_s);
        QCOMPARE(f.shownIDs().size(), 3);
        // Trimming covers spaces and tabs but not line breaks. The leading line break stops it at
        // the front, so the space after it stays as well, while the end is trimmed and the letters
        // are lowered.
        QCOMPARE(TodayView::searchKey(u"\n Calc \t"_s), u"\n calc"_s);
    }

    void recentEmptyAndCardHover()
    {
        {
            today_lists_test::Fixture f;
            f.open();
            QCOMPARE(f.column()->emptyText()->text(), u"No recordings yet"_s);
        }
        today_lists_test::Fixture f;
        MeetingProject *busy = f.add(u"Processing"_s, 1);
        // A recording still in progress gets a card without quick actions, so hovering it has
        // nothing to swap in and "View notes" stays.
        busy->setStatusRaw(u"transcribing"_s);
        MeetingProject *done = f.add(u"Done"_s, 2);
        MeetingSummary notes;
        notes.overview = u"My notes"_s;
        for (MeetingProject *p : {busy, done})
            p->setNotesDocument(SummaryDocument::fromSummary(notes, {}, SummaryStyle::standard));
        // The page is not shown in this test, so each hover change takes its end state at once and
        // can be checked without stepping any animation.
        f.open();
        const QList<RecentCard *> cards = f.column()->cards();
        QCOMPARE(cards.size(), 2);
        RecentCard *busyCard = cards.at(0);
        RecentCard *doneCard = cards.at(1);
        QVERIFY(busyCard->viewNotes() && doneCard->viewNotes());
        busyCard->setHovering(true);
        doneCard->setHovering(true);
        QVERIFY(!busyCard->quickActions() && busyCard->viewNotesShown());
        QVERIFY(doneCard->quickActionsShown() && !doneCard->viewNotesShown());
        doneCard->setHovering(false);
        QVERIFY(!doneCard->quickActionsShown() && doneCard->viewNotesShown());
        QTest::mouseClick(doneCard, Qt::LeftButton, {}, QPoint(30, 30));
        QCOMPARE(f.opened, QList<QUuid>{done->id()});
    }

    void recentCardHoverAndPressSprings_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }

    // On screen, hovering a completed recording's card moves its fill, "View notes" and the quick actions (a fade
    // with a scale from 0.8) along one spring and back; a press dips the card and springs it back. With reduce
    // motion both the hover and the press take their end states at once.
    void recentCardHoverAndPressSprings()
    {
        QFETCH(bool, reduceMotion);
        ReduceMotion::shared().setOn(reduceMotion);
        // Reduce motion is shared by the process. The guard puts it back even when a failed check
        // returns early from the test.
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        today_lists_test::Fixture f;
        MeetingProject *done = f.add(u"Done"_s, 2);
        MeetingSummary notes;
        notes.overview = u"My notes"_s;
        done->setNotesDocument(SummaryDocument::fromSummary(notes, {}, SummaryStyle::standard));
        TodayView &page = f.open();
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // value(0) gives null on an empty list where at(0) would assert, so a card that was not
        // made shows up as an ordinary failure in the next line.
        RecentCard *card = f.column()->cards().value(0);
        QVERIFY(card && card->quickActions() && card->pressBounce());
        ShapeEffect *actions = ShapeEffect::of(card->quickActions());
        ShapeEffect *viewNotes = ShapeEffect::of(card->viewNotes());
        QCOMPARE(actions->opacity(), 0.0);

        card->setHovering(true);
        QVERIFY(card->quickActionsShown());
        if (!reduceMotion) {
            // A short step lands in the middle of the spring, where fill, fade and scale must all
            // be strictly between their ends. The long step further down is enough for the spring
            // to settle exactly on them.
            test::stepAnimations(card, 60);
            QVERIFY2(card->hoverAmount() > 0 && card->hoverAmount() < 1, qPrintable(QString::number(card->hoverAmount())));
            QVERIFY(actions->opacity() > 0 && actions->opacity() < 1);
            QVERIFY(actions->scale() > 0.8 && actions->scale() < 1);
            QVERIFY(viewNotes->opacity() > 0 && viewNotes->opacity() < 1);
            test::saveWidgetPng(f.column(), u"today-recent-card-mid-hover"_s);
            test::stepAnimations(card, 3000);
        }
        // Both rows meet here. With reduce motion no step has been taken since the hover, so these
        // values must already be final.
        QCOMPARE(card->hoverAmount(), 1.0);
        QCOMPARE(actions->opacity(), 1.0);
        QCOMPARE(actions->scale(), 1.0);
        QCOMPARE(viewNotes->opacity(), 0.0);
        QVERIFY(!card->viewNotesShown());

        card->setHovering(false);
        if (!reduceMotion) {
            test::stepAnimations(card, 60);
            // On the way out the quick actions still count as shown while they fade; they are
            // hidden when the spring has come to rest.
            QVERIFY(card->quickActionsShown());
            QVERIFY(actions->opacity() > 0 && actions->opacity() < 1);
            test::stepAnimations(card, 3000);
        }
        QVERIFY(!card->quickActionsShown());
        QCOMPARE(viewNotes->opacity(), 1.0);

        // The press dips the card's wrapper, which draws the card and its glow.
        QWidget *holder = card->parentWidget();
        QTest::mousePress(card, Qt::LeftButton, {}, QPoint(30, 30));
        // The press runs on the bounce object and not on the card, so that object is the one to
        // step.
        test::stepAnimations(card->pressBounce(), 45);
        const qreal pressed = ShapeEffect::of(holder)->scale();
        // With motion the scale must be below 1 but still above 0.96. With reduce motion the press
        // leaves the size alone.
        QVERIFY2(reduceMotion ? pressed == 1.0 : pressed < 1 && pressed > 0.96, qPrintable(QString::number(pressed)));
        QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(30, 30));
        test::stepAnimations(card->pressBounce(), 3000);
        QCOMPARE(ShapeEffect::of(holder)->scale(), 1.0);
        // The press and release together also count as one click, so the bounce must neither
        // swallow the opening nor repeat it.
        QCOMPARE(f.opened, QList<QUuid>{done->id()});
        // The glow is a shadow on the same effect that scales the wrapper; after the bounce there
        // must still be exactly one.
        QCOMPARE(ShapeEffect::of(holder)->shadows().size(), 1);
    }

    void pickerRowAndFilterPressSprings_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }
    // A picker row held down shrinks to 98 % about its centre along the press spring and grows back on release;
    // a Recent filter segment dips and springs back as the plain bounce buttons do. With reduce motion the row
    // takes its pressed size at once and the segment does not bounce.
    void pickerRowAndFilterPressSprings()
    {
        QFETCH(bool, reduceMotion);
        ReduceMotion::shared().setOn(reduceMotion);
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        today_lists_test::Fixture f;
        MeetingProject *limits = f.add(u"Limits"_s, 1, true);
        TodayView &page = f.open();
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        // Built on the page without the popover around it. It is declared after the fixture, so it
        // is destroyed before the page it refers to.
        TodayPickerContent content(page);
        content.show();
        QVERIFY(QTest::qWaitForWindowExposed(&content));
        // Releasing the button picks the recording, and a pick can make the rows anew. The
        // QPointer turns null if this row is deleted, so the check after the release proves that
        // the growing row is still the one that was pressed.
        QPointer<PickerRow> row = content.rowsOf(limits->id()).value(0);
        QVERIFY(row);
        QTest::mousePress(row, Qt::LeftButton);
        if (!reduceMotion) {
            // The press only starts the spring; the size has not moved until the first step.
            QCOMPARE(row->pressScale(), 1.0);
            test::stepAnimations(row, 30);
            QVERIFY2(row->pressScale() < 1 && row->pressScale() > PickerRow::kPressedScale,
                     qPrintable(QString::number(row->pressScale())));
            test::stepAnimations(row, 2000);
        }
        QCOMPARE(row->pressScale(), PickerRow::kPressedScale);
        QTest::mouseRelease(row, Qt::LeftButton);
        QVERIFY(row);
        if (!reduceMotion) {
            test::stepAnimations(row, 30);
            QVERIFY2(row->pressScale() < 1 && row->pressScale() > PickerRow::kPressedScale,
                     qPrintable(QString::number(row->pressScale())));
            test::stepAnimations(row, 2000);
        }
        QCOMPARE(row->pressScale(), 1.0);

        QWidget *segment = f.column()->filterSegments().value(0);
        QVERIFY(segment);
        auto *button = qobject_cast<QAbstractButton *>(segment);
        QVERIFY(button);
        QTest::mousePress(button, Qt::LeftButton);
        // Stepped in both rows: with reduce motion this shows that no bounce was started, since
        // the scale is still 1 after the step.
        test::stepAnimations(segment, 45);
        const qreal pressed = ShapeEffect::of(segment)->scale();
        QVERIFY2(reduceMotion ? pressed == 1.0 : pressed < 1 && pressed >= 0.96, qPrintable(QString::number(pressed)));
        QTest::mouseRelease(button, Qt::LeftButton);
        test::stepAnimations(segment, 3000);
        QCOMPARE(ShapeEffect::of(segment)->scale(), 1.0);
    }

    void pickerGroupsAndSharedChecks()
    {
        today_lists_test::Fixture f;
        CourseCategory *calc = f.folder(u"Calculus"_s, 0);
        CourseCategory *phys = f.folder(u"Physics"_s, 42);
        CourseCategory *empty = f.folder(u"Empty"_s, 1);
        MeetingProject *limits = f.add(u"Limits"_s, 1, true, calc);
        // The folder's only recording has no transcript, so the folder has nothing to offer and
        // gets no block in the picker.
        f.add(u"No transcript"_s, 2, false, empty);
        MeetingProject *loose = f.add(u"Loose"_s, 3);
        MeetingProject *optics = f.add(u"Optics"_s, 4, true, phys);
        TodayView &page = f.open();
        QList<PickerGroup> groups = page.pickerGroups();
        // No recently opened askable recording: the list starts with the first folder block.
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups.at(0).category, calc);
        QCOMPARE(groups.at(1).color, TodayView::folderTint(*phys));
        QCOMPARE(groups.at(2).items, (QList<MeetingProject *>{limits, loose, optics}));

        // An opened recording that can be asked about adds the Recent block in front. The same
        // recording now has three rows, under Recent, in its folder and in the full list.
        f.recent.touch(limits->id());
        groups = page.pickerGroups();
        QCOMPARE(groups.size(), 4);
        QCOMPARE(groups.first().title, u"Recent"_s);
        TodayPickerContent content(page);
        QCOMPARE(content.rowsOf(limits->id()).size(), 3);
        // Clicks the row in the middle, the one in the folder; the rows in the other two blocks
        // must show the check as well, since they stand for the same pick.
        QTest::mouseClick(content.rowsOf(limits->id()).at(1), Qt::LeftButton);
        // Lets work posted by the click run before the rows are looked up again.
        QCoreApplication::processEvents();
        QCOMPARE(page.askIDs(), QList<QUuid>{limits->id()});
        for (PickerRow *row : content.rowsOf(limits->id()))
            QVERIFY(row->checked());
        QCOMPARE(content.title(), u"Choose recording"_s);
        // With no review set to offer there is nothing to switch to, so the tab switch is left
        // out.
        QVERIFY(!content.tabSwitch());

        // The plus button opens and closes the popover; the picks stay.
        page.show();
        QTest::mouseClick(page.pickerButton(), Qt::LeftButton);
        QVERIFY(page.pickerShown() && page.pickerPopover());
        QCOMPARE(page.pickerPopover()->width(), TodayPickerContent::kWidth);
        page.togglePicker();
        QVERIFY(!page.pickerShown() && !page.pickerPopover());
        QCOMPARE(page.askIDs(), QList<QUuid>{limits->id()});
    }

    // The popover's rows are made anew when a pick or the library changes; the keys stay where they stood (the
    // same row, the same folder's button), not on the popover itself.
    void pickerKeepsTheKeysAcrossRebuilds()
    {
        today_lists_test::Fixture f;
        CourseCategory *calc = f.folder(u"Calculus"_s, 0);
        f.add(u"Limits"_s, 1, true, calc);
        MeetingProject *series = f.add(u"Series"_s, 2, true, calc);
        TodayView &page = f.open();
        page.show();
        TodayPickerContent content(page);
        content.show();
        QVERIFY(QTest::qWaitForWindowExposed(&content));
        // QApplication::focusWidget() gives a widget only in the active window, so the focus
        // checks below depend on this activation.
        content.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&content));

        PickerRow *row = content.rowsOf(series->id()).value(0);
        QVERIFY(row);
        row->setFocus(Qt::TabFocusReason);
        QTest::keyClick(row, Qt::Key_Space);
        QCoreApplication::processEvents();
        QCOMPARE(page.askIDs(), QList<QUuid>{series->id()});
        // After the pick the old row may have been deleted. contains() compares the pointer
        // without following it, and hasFocus() is reached only if the row is still in the list.
        QVERIFY(!content.rowsOf(series->id()).contains(row) || row->hasFocus());
        QCOMPARE(QApplication::focusWidget(), content.rowsOf(series->id()).value(0));

        // A change of the library (a sync brings a recording) makes the rows again.
        const qsizetype shown = content.rows().size();
        // Saving the new recording is what brings the change to the popover. The rows follow later
        // from the event loop, hence the repeated check.
        MeetingProject *vectors = f.add(u"Vectors"_s, 3, true, calc);
        (void)f.store->save();
        QTRY_VERIFY(!content.rowsOf(vectors->id()).isEmpty());
        QVERIFY(content.rows().size() > shown);
        QCOMPARE(QApplication::focusWidget(), content.rowsOf(series->id()).value(0));

        FolderPickButton *whole = content.folderButton(calc->id());
        QVERIFY(whole);
        whole->setFocus(Qt::TabFocusReason);
        // Picking the whole folder replaces the single pick inside it and changes the rows; the
        // focus must return to the button of the same folder.
        QTest::keyClick(whole, Qt::Key_Space);
        QCoreApplication::processEvents();
        QVERIFY(page.folderPicked(calc->id()));
        QCOMPARE(QApplication::focusWidget(), content.folderButton(calc->id()));
    }

    // Folders replace the single picks inside them; the limits dim and refuse without disabling picked rows.
    void pickerLimits()
    {
        today_lists_test::Fixture f;
        QList<CourseCategory *> folders;
        QList<MeetingProject *> in;
        // Four folders with one recording each, plus four loose ones: one folder more than may be
        // picked whole, and enough recordings to pass the limit of five.
        for (int i = 0; i < 4; ++i) {
            folders.append(f.folder(u"F%1"_s.arg(i), i));
            in.append(f.add(u"In %1"_s.arg(i), i + 1, true, folders.last()));
        }
        QList<MeetingProject *> loose;
        for (int i = 0; i < 4; ++i)
            loose.append(f.add(u"Loose %1"_s.arg(i), 10 + i));
        TodayView &page = f.open();
        TodayPickerContent content(page);
        page.toggleFolderPick(false, *folders.at(0), false);
        page.toggleFolderPick(false, *folders.at(1), false);
        // Four single picks, one of which lies in the third folder. Two whole folders are picked
        // so far, so a third is still allowed.
        for (MeetingProject *p : {in.at(2), loose.at(0), loose.at(1), loose.at(2)})
            page.toggleRecordingPick(false, *p, false);
        QCOMPARE(page.askIDs().size(), 4);
        QVERIFY(!page.folderAtLimit(folders.at(2)->id()));
        // The folder takes over the pick inside it, so four single picks become three and free a
        // place.
        page.toggleFolderPick(false, *folders.at(2), false);
        QCOMPARE(page.askIDs(), (QList<QUuid>{loose.at(0)->id(), loose.at(1)->id(), loose.at(2)->id()}));
        // The recording has a row in its folder and one in the full list. Both are covered by the
        // folder pick, so they are dimmed and cannot be clicked by themselves.
        const QList<PickerRow *> covered = content.rowsOf(in.at(2)->id());
        QCOMPARE(covered.size(), 2);
        for (PickerRow *row : covered) {
            QCOMPARE(row->state(), PickState::covered);
            QCOMPARE(row->rowOpacity(), 0.6);
            QVERIFY(!row->isEnabled());
        }
        // Three whole folders are picked, so the button of the fourth is dimmed, disabled and says
        // why.
        FolderPickButton *other = content.folderButton(folders.at(3)->id());
        QVERIFY(other->atLimit() && !other->isEnabled());
        QCOMPARE(other->buttonOpacity(), 0.4);
        QCOMPARE(other->toolTip(), u"Up to 3 whole folders"_s);
        QCOMPARE(content.folderButton(folders.at(2)->id())->text(), u"Deselect All"_s);
        // Deselecting does not bring the dropped pick back.
        page.toggleFolderPick(true, *folders.at(2), false);
        QCOMPARE(page.askIDs().size(), 3);
        QCOMPARE(content.rowsOf(in.at(2)->id()).first()->state(), PickState::free);

        // Three picks remained after the folder was deselected; these two bring them to the limit
        // of five.
        page.toggleRecordingPick(false, *loose.at(3), false);
        page.toggleRecordingPick(false, *in.at(3), false);
        QCOMPARE(page.askIDs().size(), 5);
        // A sixth is refused; the picked rows stay clickable.
        QCOMPARE(page.recordingPickState(*in.at(2)), PickState::atLimit);
        page.toggleRecordingPick(false, *in.at(2), true);
        QCOMPARE(page.askIDs().size(), 5);
        PickerRow *sixth = content.rowsOf(in.at(2)->id()).first();
        QVERIFY(!sixth->isEnabled());
        QCOMPARE(sixth->rowOpacity(), 0.45);
        // At the limit the picked rows must stay enabled, or there would be no way to make room
        // from the picker.
        for (const QUuid &id : page.askIDs()) {
            for (PickerRow *row : content.rowsOf(id))
                QVERIFY(row->isEnabled() && row->checked());
        }
        // A picked recording that is deleted keeps its place.
        f.store->remove(loose.at(0));
        (void)f.store->save();
        QCOMPARE(page.askIDs().size(), 5);
        // The deleted recording still counts towards the five, so a further pick remains refused.
        QCOMPARE(page.recordingPickState(*in.at(2)), PickState::atLimit);
    }

    void pickerReviewList()
    {
        today_lists_test::Fixture f;
        f.add(u"Limits"_s, 1);
        const ReviewSet deck = f.reviewSet(u"Deck"_s, true);
        f.reviewSet(u"Empty deck"_s, false);
        TodayView &page = f.open();
        TodayPickerContent content(page);
        QCOMPARE(content.title(), u"Choose Content"_s);
        QVERIFY(content.tabSwitch());
        // Tab 1 lists the review sets. The empty deck is not among them, so there is one row.
        page.setPickTab(1);
        QCOMPARE(content.rows().size(), 1);
        QCOMPARE(content.rows().first()->id(), deck.id);
        page.toggleReviewPick(false, deck.id, false);
        QCOMPARE(page.pickedReviewSets().size(), 1);
        QCOMPARE(qobject_cast<PickedItemsRow *>(page.pickedItemsRow())->chips().size(), 1);
        // The set loses its material: no switch, the recordings title, the tab kept, no chip.
        ReviewSet bare = deck;
        bare.cards.clear();
        f.review.upsertSet(bare);
        QVERIFY(!content.tabSwitch());
        QCOMPARE(content.title(), u"Choose recording"_s);
        QCOMPARE(page.pickTab(), 1);
        // Tab 1 is still the chosen one, but with no set to offer the content falls back to the
        // recordings, so the single row is now the recording's.
        QCOMPARE(content.rows().size(), 1);
        QVERIFY(content.rows().first()->id() != deck.id);
        QVERIFY(!page.pickedItemsRow());
        // The pick itself is kept although its chip is gone.
        QCOMPARE(page.askReviewIDs().size(), 1);
    }

    // With no set picked, the sets show only in the picker: a set that gains material (as the sets read at start
    // arrive) changes what the picker offers and leaves the lists as they were made.
    void reviewSetsUnpickedLeaveTheLists()
    {
        today_lists_test::Fixture f;
        f.add(u"Limits"_s, 1);
        const ReviewSet deck = f.reviewSet(u"Deck"_s, false);
        TodayView &page = f.open();
        TodayPickerContent content(page);
        QCOMPARE(content.title(), u"Choose recording"_s);
        // QPointers notice if a column is deleted, so a replacement cannot pass for the old column
        // even if it happened to reuse its address.
        const QPointer<QWidget> recent = page.recentColumn();
        const QPointer<QWidget> upcoming = page.upcomingColumn();
        QVERIFY(recent && upcoming);
        QSignalSpy picks(&page, &TodayView::picksChanged);

        ReviewSet filled = deck;
        filled.cards.append(ReviewCard{u"c1"_s, u"Front"_s, u"Back"_s, {}});
        f.review.upsertSet(filled);
        QCOMPARE(content.title(), u"Choose Content"_s);
        QVERIFY(content.tabSwitch());
        // Deletions asked for with deleteLater() wait for the event loop. Running them here makes
        // sure that a column that had been replaced would be gone before the comparison.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(page.recentColumn(), recent.data());
        QCOMPARE(page.upcomingColumn(), upcoming.data());
        QCOMPARE(picks.count(), 0);
    }

    void chipLabelsAreShortenedByCharacters_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("longest");
        QTest::addColumn<QString>("shown");
        const QString t22 = today_lists_test::repeated(u"a"_s, 22);
        const QString t18 = today_lists_test::repeated(u"b"_s, 18);
        // The ellipsis counts towards the limit: 22 characters are cut to 17 plus the ellipsis,
        // which makes 18. A label of exactly 18 is left alone.
        QTest::newRow("22 of 18") << t22 << 18 << t22.left(17) + u"…"_s;
        QTest::newRow("18 of 18") << t18 << 18 << t18;
        QTest::newRow("folder whole") << u"Calculus · All"_s << 20 << u"Calculus · All"_s;
        // Sixteen characters plus the five of the suffix make 21, one over the limit of 20, so 19
        // are kept and the ellipsis is the twentieth.
        const QString zh = today_lists_test::repeated(u"微"_s, 16) + u" · 全部"_s;
        QTest::newRow("chinese 21") << zh << 20 << zh.left(19) + u"…"_s;
        // Six joined emoji are 30 code units but six characters, so they fit within 18 untouched.
        // In the next row 19 emoji are one too many, and the cut must fall between whole emoji,
        // not inside a surrogate pair.
        const QString emoji = today_lists_test::repeated(u"👩‍💻"_s, 6);
        QTest::newRow("emoji") << emoji << 18 << emoji;
        QTest::newRow("emoji cut") << today_lists_test::repeated(u"🎓"_s, 19) << 18
                                   << today_lists_test::repeated(u"🎓"_s, 17) + u"…"_s;
    }
    void chipLabelsAreShortenedByCharacters()
    {
        QFETCH(QString, label);
        QFETCH(int, longest);
        QFETCH(QString, shown);
        QCOMPARE(PickedItemsRow::shortenedLabel(label, longest), shown);
        QVERIFY(PickedItemsRow::characterCount(shown) <= longest);
    }

    void chipsOrderAndRemoval()
    {
        today_lists_test::Fixture f;
        CourseCategory *a = f.folder(u"Calculus"_s, 0);
        CourseCategory *b = f.folder(u"微积分和线性代数以及概率论统计学期末"_s, 99);
        MeetingProject *one = f.add(u"One"_s, 1);
        MeetingProject *two = f.add(u"Two"_s, 2);
        const ReviewSet deck = f.reviewSet(u"Deck"_s, true);
        TodayView &page = f.open();
        // The picks are made in mixed order: set, Two, second folder, One, first folder. The chips
        // put folders first, then recordings, then review sets, and keep the order of picking
        // within each kind.
        page.toggleReviewPick(false, deck.id, false);
        page.toggleRecordingPick(false, *two, false);
        page.toggleFolderPick(false, *b, false);
        page.toggleRecordingPick(false, *one, false);
        page.toggleFolderPick(false, *a, false);
        auto *row = qobject_cast<PickedItemsRow *>(page.pickedItemsRow());
        QStringList labels;
        for (const PickedItemsRow::Chip &chip : row->chips())
            labels.append(chip.label);
        QCOMPARE(labels, (QStringList{PickedItemsRow::folderLabel(b->name()), u"Calculus · All"_s, u"Two"_s,
                                      u"One"_s, u"Deck"_s}));
        QCOMPARE(row->chips().at(0).view->toolTip(), labels.at(0));
        QCOMPARE(row->chips().at(2).remove->toolTip(), u"Remove this recording"_s);
        // Opened while the recording is still picked, so the check below shows that removing a
        // chip also reaches picker rows that already exist.
        TodayPickerContent content(page);
        QVERIFY(content.rowsOf(two->id()).first()->checked());
        // Chip 2 follows the two folders and belongs to Two; its removal leaves One as the only
        // single recording pick.
        QTest::mouseClick(row->chips().at(2).remove, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(page.askIDs(), QList<QUuid>{one->id()});
        for (PickerRow *r : content.rowsOf(two->id()))
            QVERIFY(!r->checked());
    }

    void snapshots_data() { kit_test::addLookAndLanguageRows(); }
    void snapshots()
    {
        // Declared before the fixtures, so it outlives every widget they make. Its suffix ends
        // each image's file name.
        kit_test::RowLook look;
        QFETCH(bool, chinese);
        today_lists_test::Fixture f;
        {
            today_lists_test::Fixture empty;
            empty.open();
            QWidget *column = empty.page->recentColumn();
            // The page is not shown, so no layout pass can be relied on; the column gets a fixed
            // width and the height it asks for.
            column->resize(640, column->sizeHint().height());
            test::saveWidgetPng(column, u"today-recent-empty-"_s + look.suffix());
        }
        CourseCategory *calc = f.folder(chinese ? u"微积分"_s : u"Calculus"_s, 0);
        CourseCategory *phys = f.folder(chinese ? u"大学物理"_s : u"Physics"_s, 3);
        MeetingProject *limits = f.add(chinese ? u"极限与连续性：从直观到严格的定义"_s
                                                                : u"Limits and continuity, from intuition to rigour"_s,
                                       1, true, calc, {u"Problem set 3"_s});
        MeetingProject *optics = f.add(chinese ? u"几何光学"_s : u"Geometric optics"_s, 5, true, phys);
        MeetingProject *loose = f.add(chinese ? u"学习方法讲座"_s : u"How to study"_s, 30);
        // Works on a copy of the stored summary, so the to-do stays while the overview becomes six
        // lines, long enough to show how a card handles more text than one line.
        MeetingSummary longer = *limits->summary();
        longer.overview = today_lists_test::repeated(
            chinese ? u"本节课从数列极限出发，讨论函数极限的定义与性质。\n"_s
                    : u"We start from limits of sequences and work towards limits of functions.\n"_s,
            6);
        limits->setSummaryData(longer.encoded());
        MeetingSummary notes;
        notes.overview = u"Notes"_s;
        optics->setNotesDocument(SummaryDocument::fromSummary(notes, {}, SummaryStyle::standard));
        loose->setNotesDocument(SummaryDocument::fromSummary(notes, {}, SummaryStyle::standard));
        f.reviewSet(chinese ? u"期中复习"_s : u"Midterm review"_s, true);
        f.recent.touch(loose->id());
        TodayView &page = f.open();
        QWidget *column = page.recentColumn();
        column->resize(640, column->sizeHint().height());
        test::saveWidgetPng(column, u"today-recent-cards-"_s + look.suffix());
        auto *recentColumn = qobject_cast<RecentColumn *>(column);
        // The opened recording leads, so the card at index 1 is the newest one, the one with the
        // long title and overview.
        recentColumn->cards().at(1)->setHovering(true);
        test::saveWidgetPng(column, u"today-recent-hovered-"_s + look.suffix());

        // One whole folder and one single recording, so the image shows a covered row and a
        // checked row side by side.
        page.toggleFolderPick(false, *calc, false);
        page.toggleRecordingPick(false, *optics, false);
        TodayPickerContent content(page);
        content.adjustSize();
        test::saveWidgetPng(&content, u"today-picker-recordings-"_s + look.suffix());
        page.setPickTab(1);
        // The other tab has different rows, so the content is fitted again before it is drawn.
        content.adjustSize();
        test::saveWidgetPng(&content, u"today-picker-review-"_s + look.suffix());
        // Adds a set to the folder and the recording already picked, so the chip row is drawn with
        // one chip of each kind.
        page.toggleReviewPick(false, page.offeredReviewSets().first().id, false);
        QWidget *chips = page.pickedItemsRow();
        chips->adjustSize();
        test::saveWidgetPng(chips, u"today-chips-"_s + look.suffix());
        QCOMPARE(limits->status(), ProjectStatus::completed);
    }
};

PELKO_TEST(TodayListsTest)

} // namespace pelko

#include "tst_today_lists.moc"
