/*
 * Drives the editing actions of TimetableEditorModel in memory: wording of times and weeks,
 * meeting times, duplicate search and merge, course colour, and deletion with undo. A test builds
 * a timetable from small helpers, opens a model on it, acts, and reads the result back from the
 * model; nothing is saved here. Undo runs through the process-wide SnackbarCenter, so init and
 * cleanup bracket the shared clock, language and toast. Slots are mostly compared as short texts,
 * which leaves their ids out of the result.
 */
#include "core/clock.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "core/snackbar_center.h"
#include "support/test_registry.h"
#include "timetable/course_keys.h"
#include "ui/timetable/timetable_editor_model.h"

#include <QTest>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace tst_timetable_editor_actions_detail {

using Slot = TimetableEditorModel::TimeSlot;
using Pair = TimetableEditorModel::DuplicatePair;

// Start and end are minutes after midnight, so 480 is 08:00. The id is new on every call, so a
// test must keep the returned course to address its class in the model later.
TimetableCourse actionCourse(const QString &title, int weekday, qint64 start, qint64 end)
{
    TimetableCourse made;
    made.id = QUuid::createUuid();
    made.title = title;
    made.weekday = weekday;
    made.start = start;
    made.end = end;
    return made;
}

Timetable actionTimetable(const QList<TimetableCourse> &courses)
{
    Timetable made;
    made.id = QUuid::createUuid();
    made.name = u"Spring"_s;
    made.termStart = Date::fromReferenceSeconds(0);
    // 86400 × 120 seconds is 120 days after the start. weekCount needs real calendar dates and
    // overwrites both ends.
    made.termEnd = Date::fromReferenceSeconds(86400.0 * 120);
    made.courses = courses;
    return made;
}

// The slot's id is not set here; comparisons through slotTexts do not see it.
Slot slotOn(QSet<int> days, qint64 start, qint64 end)
{
    Slot slot;
    slot.days = days;
    slot.start = start;
    slot.end = end;
    return slot;
}

// The class's meeting times as "days start-end", days in ascending order.
QStringList slotTexts(const QList<Slot> &slots)
{
    QStringList texts;
    for (const Slot &slot : slots) {
        QList<int> days(slot.days.cbegin(), slot.days.cend());
        // QSet iterates in no fixed order. Without the sort, {1, 3} could read "3,1" in one run
        // and "1,3" in the next.
        std::sort(days.begin(), days.end());
        QStringList dayTexts;
        for (int day : days)
            dayTexts.append(QString::number(day));
        // A slot without days joins to an empty text, so the result starts with a space: "
        // 840-935". Expected values below rely on that space.
        texts.append(u"%1 %2-%3"_s.arg(dayTexts.join(u','), QString::number(slot.start), QString::number(slot.end)));
    }
    return texts;
}

} // namespace tst_timetable_editor_actions_detail

class TimetableEditorActionsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before every data row too, so a row never starts with the language left
    // by the row before it.
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        AppLanguage::applyLive(AppLanguage::en);
    }
    void cleanup()
    {
        // The snackbar centre outlives the test's model, and a toast left here would still be
        // current() in the next test. It goes first, while this test's clock is still installed,
        // and the check avoids reading an id from an empty optional.
        if (current())
            SnackbarCenter::shared().dismiss(current()->id);
        AppLanguage::resetForTesting();
        Clock::setShared(nullptr);
    }

    void slotText_data()
    {
        QTest::addColumn<QList<int>>("days");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("text");
        QTest::newRow("one day, full name") << QList<int>{1} << false << u"Monday 08:00 – 09:40"_s;
        // Weekdays run from 1 for Monday to 7 for Sunday. One day gets its full name; with
        // several, the names are short and in week order whatever order the row lists them in.
        QTest::newRow("short names, Sunday last") << QList<int>{7, 3, 1} << false << u"Mon, Wed, Sun 08:00 – 09:40"_s;
        QTest::newRow("Chinese") << QList<int>{1, 3} << true << u"周一、周三 08:00 – 09:40"_s;
        // Even with no days, the space between day names and time stays.
        QTest::newRow("no days") << QList<int>{} << false << u" 08:00 – 09:40"_s;
    }
    void slotText()
    {
        QFETCH(QList<int>, days);
        QFETCH(bool, chinese);
        QFETCH(QString, text);
        if (chinese)
            AppLanguage::applyLive(AppLanguage::zhHans);
        const QSet<int> daySet(days.cbegin(), days.cend());
        // 480 is 8 × 60, so 08:00, and 580 is 9 × 60 + 40, so 09:40. All rows use this one slot.
        QCOMPARE(TimetableEditorModel::slotText(tst_timetable_editor_actions_detail::slotOn(daySet, 480, 580)), text);
    }

    void labels()
    {
        // Mixes a full-width and an ideographic comma and lists 10 before 9. Weeks 1 to 8 plus 9
        // and 10 close up into the single run 1-10.
        QCOMPARE(TimetableEditorModel::weeksLabel(u"1-8，10、9"_s), u"Weeks 1-10"_s);
        QCOMPARE(TimetableEditorModel::weeksLabel(u"3~5"_s), u"Weeks 3-5"_s);
        // Text without week numbers gives an empty label, not an error or the text itself.
        QCOMPARE(TimetableEditorModel::weeksLabel(u"odd weeks"_s), QString());
        // -1 is also what defaultAlert falls back to, so it has to be among the choices. The order
        // of the list is checked too.
        QCOMPARE(TimetableEditorModel::alertChoices(), (QList<qint64>{-1, 0, 5, 10, 15, 30, 60, 120, 1440}));
    }

    // The lead time counts just in the "apple" row that has one; the other rows fall back to -1,
    // even when a lead of 15 is set.
    void defaultAlert_data()
    {
        QTest::addColumn<QString>("calendar");
        QTest::addColumn<qint64>("lead"); // -2: none
        QTest::addColumn<qint64>("alert");
        QTest::newRow("no calendar") << u"none"_s << qint64(15) << qint64(-1);
        QTest::newRow("system calendar") << u"apple"_s << qint64(15) << qint64(15);
        QTest::newRow("system calendar, no lead") << u"apple"_s << qint64(-2) << qint64(-1);
        QTest::newRow("other calendar") << u"google"_s << qint64(15) << qint64(-1);
    }
    void defaultAlert()
    {
        QFETCH(QString, calendar);
        QFETCH(qint64, lead);
        QFETCH(qint64, alert);
        Timetable timetable = tst_timetable_editor_actions_detail::actionTimetable({});
        timetable.calendar = calendar;
        // For -2 the field keeps its default, so the row checks a timetable without a lead, not
        // one with a lead of -2.
        if (lead != -2)
            timetable.leadMinutes = lead;
        QCOMPARE(TimetableEditorModel(timetable, false, false, std::nullopt).defaultAlert(), alert);
    }

    // Counts the Monday-to-Sunday weeks that the term touches, not spans of seven days. 8 March
    // 2026 is a Sunday and 9 March a Monday, so these two days make 2 weeks, while Tuesday the 3rd
    // to Sunday the 8th makes 1. A term that ends before it starts still counts as 1.
    void weekCount_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<int>("weeks");
        QTest::newRow("one Monday-to-Sunday week") << QDate(2026, 3, 3) << QDate(2026, 3, 8) << 1;
        QTest::newRow("last day before the first") << QDate(2026, 3, 10) << QDate(2026, 3, 2) << 1;
        QTest::newRow("into the next week") << QDate(2026, 3, 8) << QDate(2026, 3, 9) << 2;
    }
    void weekCount()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(int, weeks);
        Timetable timetable = tst_timetable_editor_actions_detail::actionTimetable({});
        // Both ends are local midnight, so the count must include the week of the last day
        // although the term ends at that day's first moment.
        timetable.termStart = Date::fromDateTime(QDateTime(first, QTime(0, 0)));
        timetable.termEnd = Date::fromDateTime(QDateTime(last, QTime(0, 0)));
        QCOMPARE(TimetableEditorModel(timetable, false, false, std::nullopt).weekCount(), weeks);
    }

    void meetingTimes()
    {
        using namespace tst_timetable_editor_actions_detail;
        const TimetableCourse calc = actionCourse(u"Calc"_s, 1, 840, 935);
        TimetableEditorModel model(actionTimetable({calc}), false, false, std::nullopt);
        model.addSlot(calc.id);
        // A new slot copies the time of the last one but starts without days, so the user has to
        // pick them.
        QCOMPARE(slotTexts(model.slotsOf(calc)), (QStringList{u"1 840-935"_s, u" 840-935"_s}));
        model.toggleDay(calc.id, 1, 3);
        model.toggleDay(calc.id, 1, 5);
        // The second toggle of day 3 takes it out again: {3}, {3, 5}, then {5}.
        model.toggleDay(calc.id, 1, 3);
        model.addSlot(calc.id);
        // toggleDay and writeSlot address a slot by position. The slot just added sits at position
        // 2 and is replaced whole, its copied time included.
        model.writeSlot(calc.id, 2, slotOn({2}, 600, 660));
        QCOMPARE(slotTexts(model.slotsOf(calc)), (QStringList{u"1 840-935"_s, u"5 840-935"_s, u"2 600-660"_s}));

        // Removing the second and undoing puts it back second; edits in between are lost.
        const QList<Slot> before = model.slotsOf(calc);
        // Removal goes by slot id, unlike the writes above, so the list as it stands now supplies
        // the id.
        model.removeSlot(calc.id, before[1].id);
        QCOMPARE(current()->message, u"Time removed"_s);
        // The model remembers the id of the toast it raised; sheetClosed later uses it to tell its
        // own toast from others.
        QCOMPARE(model.undoSnack(), std::optional(current()->id));
        QCOMPARE(slotTexts(model.slotsOf(calc)), (QStringList{u"1 840-935"_s, u"2 600-660"_s}));
        // A row built for the third position now lies outside the list: its writes go nowhere.
        model.writeSlot(calc.id, 2, slotOn({7}, 0, 10));
        QVERIFY(!model.slotAt(calc.id, 2));
        // A valid edit after the removal. Undo restores the whole list as it was before the
        // removal, so this 800-900 must vanish and 840-935 return.
        model.writeSlot(calc.id, 0, slotOn({1}, 800, 900));
        SnackbarCenter::shared().undo();
        QCOMPARE(model.slotsOf(calc), before);
    }

    void addSlotToAClassWithoutEntry()
    {
        using namespace tst_timetable_editor_actions_detail;
        TimetableEditorModel model(actionTimetable({}), false, false, std::nullopt);
        const QUuid orphan = QUuid::createUuid();
        model.addSlot(orphan);
        // With no earlier slot to copy, the time is 540-630, which is 09:00 to 10:30, again
        // without days. The slots are kept by id even though no class has that id.
        QCOMPARE(slotTexts(model.slots().value(orphan)), QStringList{u" 540-630"_s});
    }

    // Two classes pair when their titles give the same course key and they share a weekday and a
    // start. The end does not count, and one shared day is enough.
    void duplicatePairs_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("slots"); // one meeting per class: "days start-end"
        QTest::addColumn<QStringList>("pairs"); // "keep-drop" by position
        QTest::newRow("two forms of a code, ends differ") << QStringList{u"CS 101"_s, u"cs-101 Lecture"_s}
                                                           << QStringList{u"1 480-575"_s, u"1 480-580"_s}
                                                           << QStringList{u"0-1"_s};
        QTest::newRow("shared Wednesday") << QStringList{u"Physics"_s, u"Physics"_s}
                                          << QStringList{u"1,3 600-690"_s, u"3 600-690"_s} << QStringList{u"0-1"_s};
        QTest::newRow("other weekday") << QStringList{u"CS 101"_s, u"CS 101"_s}
                                       << QStringList{u"1 480-575"_s, u"2 480-575"_s} << QStringList{};
        QTest::newRow("other start") << QStringList{u"CS 101"_s, u"CS 101"_s}
                                     << QStringList{u"1 480-575"_s, u"1 485-575"_s} << QStringList{};
        // A title without letters or digits gives no usable key, so even identical rows do not
        // pair.
        QTest::newRow("punctuation only") << QStringList{u"--"_s, u"--"_s}
                                          << QStringList{u"1 480-575"_s, u"1 480-575"_s} << QStringList{};
        // The later classes pair with the first one, not with each other: 0-1 and 0-2, but no 1-2.
        QTest::newRow("three of one key") << QStringList{u"Bio"_s, u"bio"_s, u"BIO "_s}
                                          << QStringList{u"1 480-575"_s, u"1 480-575"_s, u"1 480-575"_s}
                                          << QStringList{u"0-1"_s, u"0-2"_s};
    }
    void duplicatePairs()
    {
        QFETCH(QStringList, titles);
        QFETCH(QStringList, slots);
        QFETCH(QStringList, pairs);
        using namespace tst_timetable_editor_actions_detail;
        QList<TimetableCourse> classes;
        for (qsizetype i = 0; i < titles.size(); ++i) {
            const QStringList parts = slots[i].split(u' ');
            const QStringList times = parts[1].split(u'-');
            const QStringList days = parts[0].split(u',');
            // A course holds a single weekday, so just the first day goes in here. "1,3 600-690"
            // opens as Monday alone, and setSlots below supplies the full set.
            classes.append(actionCourse(titles[i], days.first().toInt(), times[0].toInt(), times[1].toInt()));
            // Rooms apart, so opening keeps every row a class of its own.
            classes.last().location = u"Room %1"_s.arg(i);
        }
        TimetableEditorModel model(actionTimetable(classes), false, false, std::nullopt);
        for (qsizetype i = 0; i < titles.size(); ++i) {
            const QStringList parts = slots[i].split(u' ');
            QSet<int> days;
            for (const QString &day : parts[0].split(u','))
                days.insert(day.toInt());
            const QStringList times = parts[1].split(u'-');
            model.setSlots(classes[i].id, QList{slotOn(days, times[0].toInt(), times[1].toInt())});
        }
        QStringList found;
        // Pairs hold random ids; turning them into positions makes them comparable with the rows'
        // "keep-drop" texts.
        for (const Pair &pair : model.duplicatePairs())
            found.append(u"%1-%2"_s.arg(model.indexOfClass(pair.keep)).arg(model.indexOfClass(pair.drop)));
        QCOMPARE(found, pairs);

        // Keep Both silences each pair for good.
        for (const Pair &pair : model.duplicatePairs())
            model.keepBoth(pair);
        // With three classes of one key, silencing 0-1 and 0-2 must not bring up 1-2 in their
        // place.
        QVERIFY(model.duplicatePairs().isEmpty());
    }

    void mergeAndUndo()
    {
        using namespace tst_timetable_editor_actions_detail;
        TimetableCourse a = actionCourse(u"CS 101"_s, 1, 480, 575);
        TimetableCourse b = actionCourse(u"cs101 Lab"_s, 1, 480, 580);
        b.location = u"Lab 2"_s;
        const TimetableCourse c = actionCourse(u"Physics"_s, 2, 600, 690);
        TimetableEditorModel model(actionTimetable({a, b, c}), false, false, std::nullopt);
        // On Monday the later class starts at 480 like the first, so that day is covered although
        // the ends differ (575 and 580). Wednesday is new, and the merge has to carry it over.
        model.setSlots(b.id, QList{slotOn({1, 3}, 480, 580)});
        model.setWeeksText(b.id, u"1-4"_s);
        model.setExpanded(b.id);
        const QList<Pair> pairs = model.duplicatePairs();
        QCOMPARE(pairs, (QList<Pair>{{a.id, b.id}}));
        model.mergeDuplicate(pairs.first());
        // The kept class is unchanged: the location "Lab 2" goes with the dropped one.
        QCOMPARE(model.classes(), (QList<TimetableCourse>{a, c}));
        // Just the uncovered day moves, with the later class's own end: {1, 3} less 1 leaves "3
        // 480-580".
        QCOMPARE(slotTexts(model.slotsOf(a)), (QStringList{u"1 480-575"_s, u"3 480-580"_s}));
        // The expanded class was the dropped one, so nothing stays expanded.
        QCOMPARE(model.expanded(), std::nullopt);
        QCOMPARE(current()->message, u"Merged into one class"_s);
        QCOMPARE(model.undoSnack(), std::optional(current()->id));
        // A second merge of the same pair finds the later class gone: nothing happens.
        const QUuid toast = current()->id;
        model.mergeDuplicate(pairs.first());
        // The same id means no new toast was raised, so the undo of the real merge is still on
        // offer.
        QCOMPARE(current()->id, toast);

        // Undo has to restore the slots and weeks text of the dropped class too, not just its
        // place in the list.
        SnackbarCenter::shared().undo();
        QCOMPARE(model.classes(), (QList<TimetableCourse>{a, b, c}));
        QCOMPARE(slotTexts(model.slotsOf(a)), QStringList{u"1 480-575"_s});
        QCOMPARE(slotTexts(model.slotsOf(b)), QStringList{u"1,3 480-580"_s});
        QCOMPARE(model.weeksText(b.id), u"1-4"_s);

        // Every day of the later class already covered at that start: only the class goes.
        model.setSlots(b.id, QList{slotOn({1}, 480, 600)});
        model.setExpanded(a.id);
        model.mergeDuplicate({a.id, b.id});
        QCOMPARE(slotTexts(model.slotsOf(a)), QStringList{u"1 480-575"_s});
        // Here the kept class was expanded, so the merge leaves it so.
        QCOMPARE(model.expanded(), std::optional(a.id));
    }

    void courseColourFollowsTheCourseKey()
    {
        using namespace tst_timetable_editor_actions_detail;
        const TimetableCourse lecture = actionCourse(u"CS 101 Lecture"_s, 1, 480, 575);
        const TimetableCourse lab = actionCourse(u"CS101 Lab"_s, 2, 480, 575);
        const TimetableCourse physics = actionCourse(u"Physics"_s, 3, 480, 575);
        TimetableEditorModel model(actionTimetable({lecture, lab, physics}), false, false, std::nullopt);
        // Colouring one class colours the classes with the same course key: both CS 101 titles get
        // 6, and Physics keeps none.
        model.setCourseColor(lecture.id, 6);
        QCOMPARE(model.classes()[0].color, std::optional<qint64>(6));
        QCOMPARE(model.classes()[1].color, std::optional<qint64>(6));
        QCOMPARE(model.classes()[2].color, std::nullopt);
    }

    // Only the latest deletion can be undone; it comes back at its place, or last when the list got shorter.
    void deleteClassAndUndo()
    {
        using namespace tst_timetable_editor_actions_detail;
        const TimetableCourse a = actionCourse(u"A"_s, 1, 480, 575);
        const TimetableCourse b = actionCourse(u"B"_s, 2, 480, 575);
        const TimetableCourse c = actionCourse(u"C"_s, 3, 480, 575);
        TimetableEditorModel model(actionTimetable({a, b, c}), false, false, std::nullopt);
        model.setExpanded(b.id);
        model.setWeeksText(b.id, u"1-8, 10"_s);
        model.deleteClass(b.id);
        QCOMPARE(model.classes(), (QList<TimetableCourse>{a, c}));
        QCOMPARE(current()->message, u"Class deleted"_s);
        SnackbarCenter::shared().undo();
        QCOMPARE(model.classes(), (QList<TimetableCourse>{a, b, c}));
        QCOMPARE(model.expanded(), std::optional(b.id));
        QCOMPARE(model.weeksText(b.id), u"1-8, 10"_s);
        QCOMPARE(slotTexts(model.slotsOf(b)), QStringList{u"2 480-575"_s});

        // The second deletion's toast replaces the first, so undo brings back c and a stays
        // deleted.
        model.deleteClass(a.id);
        model.deleteClass(c.id);
        SnackbarCenter::shared().undo();
        QCOMPARE(model.classes(), (QList<TimetableCourse>{b, c}));

        model.deleteClass(QUuid::createUuid());
        // The undo above already took its toast down, so an empty centre shows that deleting an
        // unknown id raises none.
        QVERIFY(!current());
    }

private:
    // Returns a reference to the centre's live item. It changes with the next show, undo or
    // dismissal, so a test that needs an earlier id copies it first, as mergeAndUndo does.
    static const std::optional<SnackbarCenter::Item> &current() { return SnackbarCenter::shared().current(); }
    std::shared_ptr<ManualClock> m_clock;
};

// A Q_OBJECT class declared in a .cpp file needs its moc output included at the end; without it
// the meta-object is undefined when linking.
PELKO_TEST(TimetableEditorActionsTest)
#include "tst_timetable_editor_actions.moc"
