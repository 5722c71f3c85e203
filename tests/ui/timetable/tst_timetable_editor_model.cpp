/*
 * Follows a timetable through TimetableEditorModel from opening to the rows that end up in the
 * shared TimetableStore. On opening, courses that match fold into one class with meeting times; on
 * saving, classRows unfolds the class into one row per weekday and time, and the recorded members
 * give a row back its stored id. The fixture supplies server, clock, toasts and category offer,
 * and is set up anew around each test. Tests that save pass its services() to the model, then read
 * the store, the toast and the dismiss signal.
 */
#include "core/snackbar_center.h"
#include "ui/timetable/timetable_editor_fixture.h"
#include "timetable/timetable_store.h"
#include "ui/timetable/timetable_category_offer.h"
#include "ui/timetable/timetable_editor_model.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace tst_timetable_editor_model_detail {


// Place and teacher are the same for all courses, so two with the same title fold into one class
// unless a test changes a further field.
TimetableCourse editorCourse(const QString &title, int weekday, qint64 start, qint64 end)
{
    TimetableCourse made = test::CoursesFixture::course(title, weekday, start, end);
    made.location = u"Hall A"_s;
    made.teacher = u"Dr. Lee"_s;
    return made;
}

// Each saved row as "title weekday start-end".
QStringList rowTexts(const QList<TimetableCourse> &rows)
{
    // Keeps the order of the rows, so comparing the texts also checks sorting. Ids are left out
    // and checked separately.
    QStringList texts;
    for (const TimetableCourse &row : rows)
        texts.append(u"%1 %2 %3-%4"_s.arg(row.title).arg(row.weekday).arg(row.start).arg(row.end));
    return texts;
}

} // namespace tst_timetable_editor_model_detail

class TimetableEditorModelTest : public QObject
{
    Q_OBJECT
    using Fixture = test::TimetableEditorFixture;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fixture.startServer()); }
    // Environment variables belong to the whole process, so this one is cleared for whatever runs
    // after this class. The server is started once, not per test.
    void cleanupTestCase() { qunsetenv(kAPIBaseURLVariable); }
    // Runs before every data row as well, so stored timetables, toasts and offers do not carry
    // over between rows.
    void init() { m_fixture.setUp(); }
    void cleanup() { m_fixture.tearDown(); }

    // Courses of one name (case and surrounding spaces aside), place, teacher, weeks, colour and alert form one
    // class; an exact duplicate of a meeting, or a place or teacher in another letter case, does not.
    void grouping_data()
    {
        QTest::addColumn<QString>("change"); // what the second course, on Wednesday, changes of the first
        QTest::addColumn<QStringList>("classTitles");
        QTest::newRow("title case and line breaks") << u"title"_s << QStringList{u"Calc"_s};
        // This row moves the second course back to Monday, which makes it equal to the first
        // except for its id. Folding it in would hide one of the two rows, so it stays a class of
        // its own.
        QTest::newRow("exact duplicate") << u"duplicate"_s << QStringList{u"Calc"_s, u"Calc"_s};
        QTest::newRow("place in another case") << u"place"_s << QStringList{u"Calc"_s, u"Calc"_s};
        QTest::newRow("teacher in another case") << u"teacher"_s << QStringList{u"Calc"_s, u"Calc"_s};
        QTest::newRow("weeks") << u"weeks"_s << QStringList{u"Calc"_s, u"Calc"_s};
        QTest::newRow("colour") << u"color"_s << QStringList{u"Calc"_s, u"Calc"_s};
        QTest::newRow("alert") << u"alert"_s << QStringList{u"Calc"_s, u"Calc"_s};
        QTest::newRow("other title") << u"other"_s << QStringList{u"Calc"_s, u"Calc II"_s};
    }
    void grouping()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, classTitles);
        using tst_timetable_editor_model_detail::editorCourse;
        const TimetableCourse first = editorCourse(u"Calc"_s, 1, 480, 570);
        TimetableCourse second = editorCourse(u"Calc"_s, 3, 480, 570);
        // Each branch changes a single field, so a split can be traced to that field. The last
        // branch serves the "other" row; a misspelt change name would also land there.
        if (change == u"title")
            second.title = u"\n CALC \t"_s;
        else if (change == u"duplicate")
            second.weekday = 1;
        else if (change == u"place")
            second.location = u"hall a"_s;
        else if (change == u"teacher")
            second.teacher = u"dr. lee"_s;
        else if (change == u"weeks")
            second.weeks = QList<qint64>{1, 2};
        else if (change == u"color")
            second.color = 2;
        else if (change == u"alert")
            second.alert = 10;
        else
            second.title = u"Calc II"_s;
        TimetableEditorModel model(Fixture::term({first, second}), false, true,
                                   std::nullopt);
        QStringList titles;
        for (const TimetableCourse &shown : model.classes())
            titles.append(shown.title);
        QCOMPARE(titles, classTitles);
        // The class takes over its first course whole, with id and spelling: the title stays
        // "Calc" even when the second one reads "CALC".
        QCOMPARE(model.classes().first(), first);
    }

    void oneClassOnTwoDaysSavesTwoRowsWithTheirIDs()
    {
        using namespace tst_timetable_editor_model_detail;
        const TimetableCourse wednesday = editorCourse(u" calc "_s, 3, 480, 570);
        const TimetableCourse monday = editorCourse(u"Calc"_s, 1, 480, 570);
        // Stored Wednesday first: the class keeps the founding course, rows still come Monday first.
        TimetableCourse founder = wednesday;
        founder.title = u" Calc "_s;
        // The course to focus is given by Monday's id, which is not the class id, since the class
        // is founded by the Wednesday course stored first.
        TimetableEditorModel model(Fixture::term({founder, monday}), false, false, monday.id, services());
        QCOMPARE(model.classes().size(), 1);
        const QUuid classID = founder.id;
        // The id of a member course is translated to the id of its class; otherwise focus and
        // expansion would point at nothing in the list.
        QCOMPARE(model.focus(), std::optional(classID));
        QCOMPARE(model.expanded(), std::optional(classID));
        const QList<TimetableEditorModel::TimeSlot> slots = model.slotsOf(model.classes().first());
        QCOMPARE(slots.size(), 1);
        // Equal start and end on two weekdays make one slot with two days, not two slots.
        QCOMPARE(slots.first().days, (QSet<int>{1, 3}));
        // Members map "weekday-start-end" to the id of the stored row. Saving looks a row's id up
        // by this key, so a meeting keeps its id as long as day, start and end stay the same.
        QCOMPARE(model.members().value(classID),
                 (QHash<QString, QUuid>{{u"3-480-570"_s, founder.id}, {u"1-480-570"_s, monday.id}}));

        // The spy has to exist before save(), since it records just what is emitted after its
        // creation.
        QSignalSpy dismissed(&model, &TimetableEditorModel::dismissRequested);
        QVERIFY(model.save());
        QCOMPARE(dismissed.size(), 1);
        const QList<TimetableCourse> rows = TimetableStore::shared().timetable()->courses;
        // The title " Calc " is trimmed in both rows.
        QCOMPARE(rowTexts(rows), (QStringList{u"Calc 1 480-570"_s, u"Calc 3 480-570"_s}));
        // Ids follow their meeting, not the position: Monday's row comes first although its course
        // was stored second.
        QCOMPARE(rows[0].id, monday.id);
        QCOMPARE(rows[1].id, founder.id);
    }

    void codesDoNotSplitAClass()
    {
        using namespace tst_timetable_editor_model_detail;
        TimetableCourse first = editorCourse(u"Calc"_s, 1, 480, 570);
        first.code = u"MATH 101"_s;
        TimetableCourse second = editorCourse(u"Calc"_s, 2, 480, 570);
        second.code = u"M-101"_s;
        TimetableEditorModel model(Fixture::term({first, second}), false, false, std::nullopt, services());
        QCOMPARE(model.classes().size(), 1);
        QVERIFY(model.save());
        // The class carries the code of its first course, so saving writes "MATH 101" to both rows
        // and "M-101" is gone.
        for (const TimetableCourse &row : TimetableStore::shared().timetable()->courses)
            QCOMPARE(row.code, u"MATH 101"_s);
    }

    // Rows of all classes by weekday and start; an edited meeting whose key was never recorded takes the class id
    // once and fresh ids after that.
    void rowsSortAndKeepIDs()
    {
        using namespace tst_timetable_editor_model_detail;
        const TimetableCourse calcMonday = editorCourse(u"Calc"_s, 1, 480, 570);
        const TimetableCourse calcWednesday = editorCourse(u"Calc"_s, 3, 480, 570);
        const TimetableCourse art = editorCourse(u"Art"_s, 2, 420, 480);
        const TimetableCourse early = editorCourse(u"Gym"_s, 1, 420, 470);
        TimetableEditorModel model(Fixture::term({calcMonday, calcWednesday, art, early}), false, false, std::nullopt,
                                   services());
        QCOMPARE(model.classes().size(), 3);
        TimetableEditorModel::TimeSlot friday;
        friday.days = {5};
        friday.start = 840;
        friday.end = 900;
        // The first slot still holds Monday and Wednesday with their recorded keys. Friday adds
        // the key "5-840-900", which has no stored id.
        model.setSlots(calcMonday.id, QList{model.slotsOf(model.classes().first()).first(), friday});
        QVERIFY(model.save());
        const QList<TimetableCourse> rows = TimetableStore::shared().timetable()->courses;
        // Weekday decides first, then start: on Monday, Gym at 420 comes before Calc at 480, and
        // Art on Tuesday stands between the Calc rows.
        QCOMPARE(rowTexts(rows), (QStringList{u"Gym 1 420-470"_s, u"Calc 1 480-570"_s, u"Art 2 420-480"_s,
                                              u"Calc 3 480-570"_s, u"Calc 5 840-900"_s}));
        QCOMPARE(rows[1].id, calcMonday.id);
        QCOMPARE(rows[3].id, calcWednesday.id);
        const QSet<QUuid> known{calcMonday.id, calcWednesday.id, art.id, early.id};
        // Monday's row already uses the class id, so Friday's row must get a new one; sharing it
        // would give two rows the same id.
        QVERIFY(!known.contains(rows[4].id));

        // Moving the whole class to 8:05: Monday's row takes the class id, Wednesday's a fresh one.
        TimetableEditorModel moved(*TimetableStore::shared().timetable(), false, false, std::nullopt, services());
        const TimetableCourse calc = moved.classes()[moved.indexOfClass(calcMonday.id)];
        QList<TimetableEditorModel::TimeSlot> slots = moved.slotsOf(calc);
        // Monday and Wednesday share 480-570 and fold into one slot; Friday's 840-900 is the
        // second.
        QCOMPARE(slots.size(), 2);
        // The new start changes the keys of both days, from "1-480-570" to "1-485-570" and
        // likewise for day 3, so neither finds its stored id.
        slots[0].start = 485;
        moved.setSlots(calc.id, slots);
        // classRows gives the rows that a save would write without touching the store.
        const QList<TimetableCourse> movedRows = moved.classRows(moved.classes()[moved.indexOfClass(calc.id)]);
        QCOMPARE(rowTexts(movedRows), (QStringList{u"Calc 1 485-570"_s, u"Calc 3 485-570"_s, u"Calc 5 840-900"_s}));
        QCOMPARE(movedRows[0].id, calcMonday.id);
        QVERIFY(!known.contains(movedRows[1].id));
        // Friday's time was not edited, so its key still matches and the id from the first save
        // survives the reopening.
        QCOMPARE(movedRows[2].id, rows[4].id);
    }

    // A new class starts where the last one ends, on the same weekday, and lasts 90 minutes up to
    // 1439 (23:59) at the latest. From 1380 that would reach 1470, so it is cut to 1439. An empty
    // list gives Monday 480-570.
    void addClass_data()
    {
        QTest::addColumn<qint64>("lastEnd"); // -1: no class yet
        QTest::addColumn<int>("weekday");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<bool>("invalid");
        QTest::addColumn<qint64>("savedEnd");
        QTest::newRow("empty list") << qint64(-1) << 1 << qint64(480) << qint64(570) << false << qint64(570);
        QTest::newRow("after 23:00") << qint64(1380) << 4 << qint64(1380) << qint64(1439) << false << qint64(1439);
        // Start and end meet at 1439, which is flagged as invalid. The correction on saving cannot
        // help either, since it also stops at 23:59, so the saved end stays 1439.
        QTest::newRow("after 23:59") << qint64(1439) << 4 << qint64(1439) << qint64(1439) << true << qint64(1439);
    }
    void addClass()
    {
        QFETCH(qint64, lastEnd);
        QFETCH(int, weekday);
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(bool, invalid);
        QFETCH(qint64, savedEnd);
        QList<TimetableCourse> courses;
        if (lastEnd >= 0)
            courses.append(tst_timetable_editor_model_detail::editorCourse(u"Late"_s, 4, 1300, lastEnd));
        TimetableEditorModel model(Fixture::term(courses), false, false, std::nullopt,
                                   services());
        model.addClass();
        TimetableCourse added = model.classes().last();
        QCOMPARE(model.expanded(), std::optional(added.id));
        QCOMPARE(added.title, QString());
        QCOMPARE(model.slotsOf(added),
                 (QList{TimetableEditorModel::TimeSlot{model.slotsOf(added).first().id, {weekday}, start, end}}));
        QCOMPARE(model.hasInvalidTime(added), invalid);
        added.title = u"New"_s;
        // added is a copy; the new title reaches the model just through setClass.
        model.setClass(added);
        const QList<TimetableCourse> rows = model.classRows(model.classes().last());
        QCOMPARE(rows.size(), 1);
        // A new class has no recorded members, so its first row takes the class id.
        QCOMPARE(rows.first().id, added.id);
        QCOMPARE(rows.first().start, start);
        QCOMPARE(rows.first().end, savedEnd);
    }

    // A meeting time whose end is not after its start is stored 45 minutes long; one without days is left out, and
    // a class left with none meets on its own weekday and time.
    void meetingTimesCorrectedOnSave()
    {
        using namespace tst_timetable_editor_model_detail;
        const TimetableCourse physics = editorCourse(u"Physics"_s, 2, 600, 690);
        TimetableEditorModel model(Fixture::term({physics}), false, false, std::nullopt, services());
        // The first slot ends when it starts, so 600-600 becomes 600-645, and its two days make
        // two rows in weekday order. The second has no day to meet on and yields no row.
        model.setSlots(physics.id, QList{TimetableEditorModel::TimeSlot{QUuid::createUuid(), {4, 2}, 600, 600},
                                         TimetableEditorModel::TimeSlot{QUuid::createUuid(), {}, 700, 760}});
        QCOMPARE(rowTexts(model.classRows(physics)), (QStringList{u"Physics 2 600-645"_s, u"Physics 4 600-645"_s}));
        model.setSlots(physics.id, QList{TimetableEditorModel::TimeSlot{QUuid::createUuid(), {}, 700, 760}});
        // Once no slot has days left, the rows fall back to the class's own Tuesday 600-690, so
        // the class is not lost on saving.
        QCOMPARE(rowTexts(model.classRows(physics)), (QStringList{u"Physics 2 600-690"_s}));
        QCOMPARE(model.classRows(physics).first().id, physics.id);
    }

    void weeksText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qint64>>("weeks"); // empty: absent, every week
        QTest::newRow("runs and single weeks") << u"3-5, 7"_s << QList<qint64>{3, 4, 5, 7};
        QTest::newRow("as formatted") << u"1-8, 10"_s << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 10};
        QTest::newRow("empty") << QString() << QList<qint64>{};
        // Text that holds no week number counts like an empty one: the class meets every week.
        QTest::newRow("no week numbers") << u"every other week"_s << QList<qint64>{};
    }
    void weeksText()
    {
        QFETCH(QString, text);
        QFETCH(QList<qint64>, weeks);
        using namespace tst_timetable_editor_model_detail;
        TimetableCourse calc = editorCourse(u"Calc"_s, 1, 480, 570);
        calc.weeks = QList<qint64>{1, 2, 3, 9};
        TimetableEditorModel model(Fixture::term({calc}), false, false, std::nullopt, services());
        // Weeks 1, 2, 3 and 9 are shown as runs when the timetable opens. The same format has to
        // be readable by setWeeksText, which the "as formatted" row checks.
        QCOMPARE(model.weeksText(calc.id), u"1-3, 9"_s);
        model.setWeeksText(calc.id, text);
        QVERIFY(model.save());
        // Every week is stored as an absent value, not as an empty list, so the two must not be
        // mixed up here.
        QCOMPARE(TimetableStore::shared().timetable()->courses.first().weeks,
                 weeks.isEmpty() ? std::nullopt : std::optional(weeks));
    }

    void coloursFollowTheCourseKey()
    {
        using namespace tst_timetable_editor_model_detail;
        TimetableCourse lecture = editorCourse(u"CS 101 Lecture"_s, 1, 480, 570);
        TimetableCourse lab = editorCourse(u"cs101 Lab"_s, 2, 480, 570);
        lab.color = 3;
        TimetableCourse otherLab = editorCourse(u"CS-101 Lab B"_s, 4, 480, 570);
        otherLab.color = 5;
        const TimetableCourse tutorial = editorCourse(u"CS101 Tutorial"_s, 5, 480, 570);
        const TimetableCourse physics = editorCourse(u"Physics"_s, 3, 480, 570);
        TimetableEditorModel model(Fixture::term({lecture, lab, otherLab, tutorial, physics}), false, false,
                                   std::nullopt,
                                   services());
        QVERIFY(model.save());
        QList<std::optional<qint64>> colours;
        for (const TimetableCourse &row : TimetableStore::shared().timetable()->courses)
            colours.append(row.color);
        // Uncoloured rows take the last coloured row's colour of their key in sorted order.
        QCOMPARE(colours, (QList<std::optional<qint64>>{5, 3, std::nullopt, 5, 5}));
    }

    void nameTermAndUnnamedClass()
    {
        using namespace tst_timetable_editor_model_detail;
        const Timetable stored = Fixture::term({editorCourse(u"Calc"_s, 1, 480, 570)});
        // Stored first, so that the model edits an existing timetable; the checks at the end
        // depend on this.
        TimetableStore::shared().save(stored);
        TimetableEditorModel model(stored, false, false, std::nullopt, services());
        model.addClass();
        const QUuid unnamed = model.classes().last().id;
        // addClass leaves the new class expanded. Collapsing it first makes sure that the failed
        // save is what expands it again.
        model.setExpanded(std::nullopt);
        QSignalSpy dismissed(&model, &TimetableEditorModel::dismissRequested);
        // One class without a name stops the whole save: the store keeps the old timetable and the
        // sheet is not asked to close.
        QVERIFY(!model.save());
        QCOMPARE(model.expanded(), std::optional(unnamed));
        QVERIFY(m_fixture.toast());
        QCOMPARE(m_fixture.toast()->message, u"This class needs a name"_s);
        QVERIFY(!m_fixture.toast()->undo);
        QCOMPARE(TimetableStore::shared().timetable(), std::optional(stored));
        QCOMPARE(dismissed.size(), 0);
        // Pins the toast's life to 4000 milliseconds: it is still there after 3999 and gone one
        // later.
        m_fixture.clock->advance(std::chrono::milliseconds(3999));
        QVERIFY(m_fixture.toast());
        m_fixture.clock->advance(std::chrono::milliseconds(1));
        QVERIFY(!m_fixture.toast());

        TimetableCourse named = model.classes().last();
        named.title = u"  Chem  "_s;
        model.setClass(named);
        model.setName(u"  Autumn \n"_s);
        // This end lies before the term's start, and saving raises it to the start, so a stored
        // term never ends before it begins.
        model.setTermEnd(test::CoursesFixture::at(QDate(2026, 2, 1), 0, 0));
        QVERIFY(model.save());
        const Timetable saved = *TimetableStore::shared().timetable();
        QCOMPARE(saved.name, u"Autumn"_s);
        QCOMPARE(saved.termEnd, stored.termStart);
        QCOMPARE(saved.courses.last().title, u"Chem"_s);
        // Editing the stored timetable: no toast and no folder offer.
        QVERIFY(!m_fixture.toast());
        // The offer appears with a delay, so the clock has to pass it before its absence means
        // anything.
        m_fixture.clock->advance(TimetableCategoryOffer::kShowDelay);
        QVERIFY(m_fixture.offer->rows().isEmpty());
        QVERIFY(!m_fixture.offer->isShowing());
    }

    void newTimetableToasts()
    {
        using namespace tst_timetable_editor_model_detail;
        const Timetable imported =
            Fixture::term({editorCourse(u"Calc"_s, 1, 480, 570), editorCourse(u"Art"_s, 2, 480, 570)});
        TimetableEditorModel first(imported, true, true, std::nullopt, services());
        QVERIFY(first.save());
        // The store was empty, so there is nothing to go back to and the toast carries no undo.
        QCOMPARE(m_fixture.toast()->message, u"Timetable saved"_s);
        QVERIFY(!m_fixture.toast()->undo);
        QCOMPARE(m_fixture.offer->rows().size(), 2);

        // Copied before the second save replaces the stored timetable; undo has to bring back
        // exactly this value.
        const Timetable previous = *TimetableStore::shared().timetable();
        // Lets the first offer appear, so that the second save has to replace one that is already
        // showing: its 2 rows become 1.
        m_fixture.clock->advance(TimetableCategoryOffer::kShowDelay);
        QVERIFY(m_fixture.offer->isShowing());
        TimetableEditorModel second(Fixture::term({editorCourse(u"Bio"_s, 3, 480, 570)}), true, true, std::nullopt,
                                    services());
        QVERIFY(second.save());
        QCOMPARE(m_fixture.toast()->message, u"New timetable saved"_s);
        QCOMPARE(TimetableStore::shared().timetable()->courses.first().title, u"Bio"_s);
        QCOMPARE(m_fixture.offer->rows().size(), 1);
        SnackbarCenter::shared().undo();
        QCOMPARE(TimetableStore::shared().timetable(), std::optional(previous));
        // Undo withdraws the offer for the undone timetable and does not bring back the earlier
        // one with its two rows.
        QVERIFY(m_fixture.offer->rows().isEmpty());
        QVERIFY(!m_fixture.offer->isShowing());
    }

    void deleteTimetableWithUndo()
    {
        using namespace tst_timetable_editor_model_detail;
        const Timetable stored = Fixture::term({editorCourse(u"Calc"_s, 1, 480, 570)});
        // The store is still empty here. Deleting a timetable that was never stored does nothing:
        // no signal and no toast.
        TimetableEditorModel nothingStored(stored, false, false, std::nullopt, services());
        QSignalSpy ignored(&nothingStored, &TimetableEditorModel::dismissRequested);
        nothingStored.deleteTimetable();
        QCOMPARE(ignored.size(), 0);
        QVERIFY(!m_fixture.toast());

        TimetableStore::shared().save(stored);
        TimetableEditorModel model(stored, false, false, std::nullopt, services());
        QSignalSpy dismissed(&model, &TimetableEditorModel::dismissRequested);
        model.deleteTimetable();
        QCOMPARE(dismissed.size(), 1);
        QVERIFY(!TimetableStore::shared().timetable());
        QCOMPARE(m_fixture.toast()->message, u"Timetable deleted"_s);
        SnackbarCenter::shared().undo();
        // The whole timetable returns with the ids it had, since it is compared by value with the
        // one stored before.
        QCOMPARE(TimetableStore::shared().timetable(), std::optional(stored));
    }

    // The sheet's own Undo toast goes with the sheet; any other toast stays.
    void closingTakesDownTheSheetsToast()
    {
        TimetableEditorModel model(Fixture::term({}), false, false, std::nullopt,
                                   services());
        SnackbarCenter::shared().show(u"Class deleted"_s, [] {}, 6);
        // Gives the model the id of the toast it is to treat as its own, in place of a real
        // deletion.
        model.setUndoSnack(m_fixture.toast()->id);
        SnackbarCenter::shared().show(u"Elsewhere"_s, [] {}, 6);
        // The model's id belongs to the toast that "Elsewhere" has replaced. Closing compares ids,
        // so it must leave the newer toast alone.
        model.sheetClosed();
        QCOMPARE(m_fixture.toast()->message, u"Elsewhere"_s);
        // Now the id matches the toast on show, and closing the sheet takes it down.
        model.setUndoSnack(m_fixture.toast()->id);
        model.sheetClosed();
        QVERIFY(!m_fixture.toast());
    }

private:
    TimetableEditorServices services() { return m_fixture.services(); }

    // One fixture serves the whole class, so the server started in initTestCase lives through all
    // tests while setUp and tearDown renew the rest.
    Fixture m_fixture;
};

PELKO_TEST(TimetableEditorModelTest)
#include "tst_timetable_editor_model.moc"
