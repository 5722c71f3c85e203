// The exam review sheet: what Add to Events makes of the exams (trimmed names, skipped exams, times, notes, the
// alert), the Time switch, deleting with Undo in place, and which toasts outlive the sheet. Real events store on a
// settings file, the import centre that adds the events, the shared toast centre, offscreen widgets.
#include "core/snackbar_center.h"
#include "events/events_state.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/elastic_switch.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"
#include "ui/timetable/exam_review_sheet.h"
#include "ui/timetable/timetable_upload_fixture.h"

#include <QLabel>
#include <QDateEdit>
#include <QLineEdit>
#include <QTimeEdit>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace tst_exam_review_sheet_detail {

using ExamItem = TimetableImporter::ExamItem;
using Kind = TimetableImporter::Kind;

// Start and end are minutes after midnight, so 540 is 9:00; without a start the exam has no time.
// The day is stored as its local midnight.
ExamItem exam(const QString &title, std::optional<int> start = std::nullopt, std::optional<int> end = std::nullopt,
              QDate day = QDate(2026, 6, 22))
{
    ExamItem made;
    made.title = title;
    made.day = test::CoursesFixture::at(day, 0, 0);
    made.start = start;
    made.end = end;
    return made;
}

QStringList titles(const ExamReviewSheet &sheet)
{
    QStringList made;
    for (const ExamItem &item : sheet.items())
        made.append(item.title);
    return made;
}

// Compares the whole title, so finding "Calculus Final" also shows that the spaces and line break
// around it were trimmed. Null when no event has the title.
const ManualEvent *eventNamed(const EventsState &events, const QString &title)
{
    for (const ManualEvent &event : events.manual()) {
        if (event.title == title)
            return &event;
    }
    return nullptr;
}

// Empty when no toast is up, so comparing with QString() checks that there is none.
QString toastText()
{
    const auto &current = SnackbarCenter::shared().current();
    return current ? current->message : QString();
}

} // namespace tst_exam_review_sheet_detail

// The server is started once, while the stores, import centre and toast are set up and taken down
// around each test, so events added by one test aren't seen as duplicates in the next.
class ExamReviewSheetTest : public QObject
{
    Q_OBJECT
    test::TimetableUploadFixture m_fixture;

    // The test owns the sheet, so it can still read its result and visibility after the sheet has
    // closed.
    std::unique_ptr<ExamReviewSheet> open(TimetableImporter::Kind kind, const QList<TimetableImporter::ExamItem> &items)
    {
        auto sheet = std::make_unique<ExamReviewSheet>(kind, false, items, m_fixture.center.get());
        sheet->show();
        return sheet;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fixture.startServer()); }
    void init() { m_fixture.setUp(); }
    void cleanup() { m_fixture.tearDown(); }

    void addToEventsMakesEvents_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("notes");
        // The kind travels through the data table as an int and is cast back in the test.
        QTest::newRow("exams") << int(TimetableImporter::Kind::exams) << u"Exam"_s;
        QTest::newRow("finals") << int(TimetableImporter::Kind::finals) << u"Final exam"_s;
    }
    void addToEventsMakesEvents()
    {
        using namespace tst_exam_review_sheet_detail;
        QFETCH(int, kind);
        QFETCH(QString, notes);
        // Five exams give three events. The first is trimmed to "Calculus Final", the blank one is
        // skipped, and the third is skipped as a repeat of the first; Physics and Optics stay.
        // Optics runs from 600 to 540, that is 10:00 to 9:00.
        auto sheet = open(Kind(TimetableImportKindCase(kind)),
                          {exam(u" Calculus Final\n"_s), exam(u"   "_s), exam(u"Calculus Final"_s), exam(u"Physics"_s),
                           exam(u"Optics"_s, 600, 540)});
        // Skipping happens when the events are added, so the blank and repeated exams still have
        // cards and count here.
        QCOMPARE(sheet->cards().size(), 5);
        QCOMPARE(sheet->countLabel()->text(), u"Exams (5)"_s);
        // The Time switch on Physics gives 9:00 to 11:00.
        sheet->cards()[3].timeSwitch->click();
        QTest::mouseClick(sheet->addToEventsButton(), Qt::LeftButton);
        QVERIFY(!sheet->isVisible());
        QCOMPARE(sheet->result(), int(QDialog::Accepted));

        const EventsState &events = *m_fixture.events;
        QCOMPARE(events.manual().size(), 3);
        const ManualEvent *calculus = eventNamed(events, u"Calculus Final"_s);
        QVERIFY(calculus);
        QVERIFY(!calculus->hasTime);
        QCOMPARE(calculus->date, test::CoursesFixture::at(QDate(2026, 6, 22), 0, 0));
        // An exam without a time also keeps its date as text, while a timed one leaves that field
        // empty, as checked for Physics below.
        QCOMPARE(calculus->day, std::optional<QString>(u"2026-06-22"_s));
        QCOMPARE(calculus->notes, notes);
        const ManualEvent *physics = eventNamed(events, u"Physics"_s);
        QVERIFY(physics && physics->hasTime);
        QCOMPARE(physics->date, test::CoursesFixture::at(QDate(2026, 6, 22), 9, 0));
        QCOMPARE(physics->endDate, std::optional(test::CoursesFixture::at(QDate(2026, 6, 22), 11, 0)));
        QCOMPARE(physics->day, std::nullopt);
        // 1440 minutes, so the alert comes one day ahead.
        QCOMPARE(physics->leadMinutes, 1440);
        QVERIFY(physics->remind);
        // An end before the start is dropped.
        const ManualEvent *optics = eventNamed(events, u"Optics"_s);
        QVERIFY(optics && optics->hasTime);
        QCOMPARE(optics->date, test::CoursesFixture::at(QDate(2026, 6, 22), 10, 0));
        QCOMPARE(optics->endDate, std::nullopt);

        // Counts the events made, not the five cards. One Undo takes all three back.
        QCOMPARE(toastText(), u"Added 3 exams to Events"_s);
        SnackbarCenter::shared().undo();
        QVERIFY(m_fixture.events->manual().isEmpty());
    }

    void onlySkippedExamsCloseQuietly()
    {
        using namespace tst_exam_review_sheet_detail;
        auto first = open(Kind::exams, {exam(u"Calculus Final"_s)});
        first->addToEvents();
        // Taken down so that the empty toast at the end speaks for the second sheet alone.
        SnackbarCenter::shared().dismiss(SnackbarCenter::shared().current()->id);
        // The first name matches, once trimmed, an event the first sheet stored, and the other is
        // empty. Nothing is left to add, so the sheet closes without a toast and the store keeps
        // its one event.
        auto second = open(Kind::exams, {exam(u"Calculus Final "_s), exam(QString())});
        QTest::keyClick(second.get(), Qt::Key_Return);
        QVERIFY(!second->isVisible());
        QCOMPARE(m_fixture.events->manual().size(), 1);
        QCOMPARE(toastText(), QString());
    }

    void timeSwitch()
    {
        using namespace tst_exam_review_sheet_detail;
        auto sheet = open(Kind::exams, {exam(u"Calculus"_s)});
        // A copy of the card's widget pointers, used to the end of the test: the switch has to
        // hide and show the same row, not build a new one.
        const ExamReviewSheet::Card card = sheet->cards()[0];
        QVERIFY(card.timeRow->isHidden());
        card.timeSwitch->click();
        QVERIFY(!card.timeRow->isHidden());
        QCOMPARE(card.start->time(), QTime(9, 0));
        QCOMPARE(card.end->time(), QTime(11, 0));
        card.start->setTime(QTime(14, 30));
        card.end->setTime(QTime(16, 0));
        // 14:30 is 14 × 60 + 30 = 870.
        QCOMPARE(sheet->items()[0].start, std::optional(870));
        card.timeSwitch->click();
        QCOMPARE(sheet->items()[0].start, std::nullopt);
        QCOMPARE(sheet->items()[0].end, std::nullopt);
        // Switching off forgot 14:30 to 16:00, so switching on starts again from 540 and 660,
        // which is 9:00 to 11:00.
        card.timeSwitch->click();
        QCOMPARE(sheet->items()[0].start, std::optional(540));
        QCOMPARE(sheet->items()[0].end, std::optional(660));
        QCOMPARE(card.end->time(), QTime(11, 0));
    }

    void deleteAndUndoInPlace()
    {
        using namespace tst_exam_review_sheet_detail;
        auto sheet = open(Kind::exams, {exam(u"A"_s), exam(u"B"_s), exam(u"C"_s)});
        QTest::mouseClick(sheet->cards()[1].remove, Qt::LeftButton);
        QCOMPARE(titles(*sheet), (QStringList{u"A"_s, u"C"_s}));
        QCOMPARE(toastText(), u"Exam deleted"_s);
        // The sheet remembers the id of its own toast, so it can tell that one from others when it
        // closes.
        QCOMPARE(sheet->undoSnack(), std::optional(SnackbarCenter::shared().current()->id));
        SnackbarCenter::shared().undo();
        QCOMPARE(titles(*sheet), (QStringList{u"A"_s, u"B"_s, u"C"_s}));

        // The third back in third place, before the exam added meanwhile.
        sheet->deleteExam(sheet->items()[2].id);
        sheet->addExam();
        QCOMPARE(sheet->items()[2].day, sheet->items()[1].day);
        sheet->cards()[2].name->setText(u"D"_s);
        // QLineEdit sends textEdited for a user's typing but not for setText, so the test sends it
        // by hand to carry the name into the item.
        Q_EMIT sheet->cards()[2].name->textEdited(u"D"_s);
        SnackbarCenter::shared().undo();
        QCOMPARE(titles(*sheet), (QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s}));
    }

    void toastsWhenTheSheetCloses()
    {
        using namespace tst_exam_review_sheet_detail;
        auto cancelled = open(Kind::exams, {exam(u"A"_s), exam(u"B"_s)});
        cancelled->deleteExam(cancelled->items()[0].id);
        QCOMPARE(toastText(), u"Exam deleted"_s);
        // Cancelling also takes down the delete toast, since its Undo would act on a sheet that
        // has closed.
        QTest::keyClick(cancelled.get(), Qt::Key_Escape);
        QVERIFY(!cancelled->isVisible());
        QCOMPARE(toastText(), QString());
        QVERIFY(m_fixture.events->manual().isEmpty());

        auto added = open(Kind::exams, {exam(u"A"_s), exam(u"B"_s), exam(u"C"_s)});
        added->deleteExam(added->items()[2].id);
        added->addToEvents();
        // The sheet is destroyed before the toast is read and undone, so both must work without
        // it.
        added.reset();
        QCOMPARE(toastText(), u"Added 2 exams to Events"_s);
        SnackbarCenter::shared().undo();
        QVERIFY(m_fixture.events->manual().isEmpty());
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        using namespace tst_exam_review_sheet_detail;
        const kit_test::RowLook look;
        // The markup in the title lets the picture show whether it is drawn as plain text.
        ExamItem timed = exam(u"Calculus Final <b>bold</b>"_s, 540, 660);
        timed.location = u"Hall 1"_s;
        timed.notes = u"Seat 14"_s;
        auto sheet = std::make_unique<ExamReviewSheet>(Kind::finals, true, QList<ExamItem>{timed, exam(u"Optics"_s)},
                                                       m_fixture.center.get());
        sheet->show();
        QCoreApplication::sendPostedEvents();
        const QString path = test::saveWidgetPng(sheet.get(), u"exam-review-sheet-"_s + look.suffix());
        // Read back from the file: an image that can't be loaded has no size, so a picture that
        // wasn't written fails here as well.
        QCOMPARE(QImage(path).size(), sheet->size());
    }
};

PELKO_TEST(ExamReviewSheetTest)
#include "tst_exam_review_sheet.moc"
