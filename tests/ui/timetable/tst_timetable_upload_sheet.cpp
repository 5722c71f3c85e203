// The upload sheet: its term dates and replace warning, what an import of another kind blocks, manual entry, the
// review of finished imports while it is on screen, calendar files opened with the application (and which folders
// go afterwards), and the typing sheet. The import centre with a temporary data folder, real calendar files in the
// incoming folder, the shared timetable store, the manual clock, offscreen widgets.
#include "core/snackbar_center.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"
#include "ui/onboarding/pelko_loader.h"
#include "ui/timetable/exam_review_sheet.h"
#include "ui/timetable/timetable_editor_sheet.h"
#include "ui/timetable/timetable_editor_widgets.h"
#include "ui/timetable/timetable_tips_card.h"
#include "ui/timetable/timetable_typing_sheet.h"
#include "ui/timetable/timetable_upload_fixture.h"

#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace tst_timetable_upload_sheet_detail {

using Kind = TimetableImporter::Kind;

// Opens upload sheets from one fixture, acts on them through their buttons, the import centre or
// the incoming files, and reads the outcome from the row widgets, the class and exam drafts and
// the shared timetable store. The store outlives a sheet, so whether a test fills it before or
// after opening one decides if the sheet reads the term at the start or has to follow a change. A
// review is rejected to drop its draft. Imports and file reading finish in the event loop, so
// those tests wait for a signal or let the fixture settle before they look.
QAction *menuItem(const TimetableUploadSheet::Row &row, const QString &text)
{
    for (QAction *action : row.menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Asks the button's style for the opacity of its present state, which lets a test check the
// blocked look apart from isEnabled().
qreal drawnOpacity(const StyledButton *button)
{
    return button->buttonStyle().opacity(button->buttonState());
}

// Makes `count` classes at the same time of day, their weekday running from 1 to 5 and round
// again: with 12, classes 0, 5 and 10 all get weekday 1. Each class gets a fresh id, so two calls
// never give equal lists.
QList<TimetableCourse> meetings(int count)
{
    QList<TimetableCourse> made;
    for (int i = 0; i < count; ++i) {
        TimetableCourse course = test::CoursesFixture::course(u"Class %1"_s.arg(i), i % 5 + 1, 480, 570);
        course.id = QUuid::createUuid();
        made.append(course);
    }
    return made;
}

} // namespace tst_timetable_upload_sheet_detail

class TimetableUploadSheetTest : public QObject
{
    Q_OBJECT
    using Fixture = test::TimetableUploadFixture;
    // Shared by all test functions: the server starts once, while setUp() and tearDown() run
    // around each function and each data row.
    Fixture m_fixture;

private Q_SLOTS:
    // A failed check here makes Qt Test skip the test functions, so none of them runs without the
    // server.
    void initTestCase() { QVERIFY(m_fixture.startServer()); }
    void init() { m_fixture.setUp(); }
    void cleanup() { m_fixture.tearDown(); }

    // With nothing stored the sheet offers 2 March to 1 September 2026 and no warning; with a
    // stored timetable it takes that one's 16 February to 10 July and warns with its number of
    // classes.
    void termDates()
    {
        auto fresh = m_fixture.openSheet();
        QCOMPARE(fresh->firstDay()->date(), QDate(2026, 3, 2));
        QCOMPARE(fresh->lastDay()->date(), QDate(2026, 9, 1));
        QVERIFY(fresh->replaceWarning()->isHidden());
        QVERIFY(!fresh->datesTouched());
        // Setting the date from code counts as a touch just as an edit by the user does. Both ends
        // of the term are midnight at the start of their day, so the last day is kept as 31 July
        // 0:00.
        fresh->lastDay()->setDate(QDate(2026, 7, 31));
        QVERIFY(fresh->datesTouched());
        QCOMPARE(fresh->termEnd(), Fixture::at(QDate(2026, 7, 31), 0, 0));
        QCOMPARE(fresh->termStart(), Fixture::at(QDate(2026, 3, 2), 0, 0));
        // The last day offers nothing before the first.
        QCOMPARE(fresh->lastDay()->minimumDate(), QDate(2026, 3, 2));

        Fixture::holdTimetable(tst_timetable_upload_sheet_detail::meetings(12));
        auto stored = m_fixture.openSheet();
        QCOMPARE(stored->firstDay()->date(), QDate(2026, 2, 16));
        QCOMPARE(stored->lastDay()->date(), QDate(2026, 7, 10));
        QVERIFY(!stored->replaceWarning()->isHidden());
        QCOMPARE(stored->replaceWarning()->text(), u"A new upload replaces your 12 classes"_s);
    }

    // A timetable saved while the sheet is open (its own upload, reviewed and saved) sets the term the sheet shows
    // and the one Add Classes Manually starts from; the days the sheet opened with would otherwise go back into
    // the stored timetable with the manual entry.
    void termFollowsTheSavedTimetable()
    {
        using namespace tst_timetable_upload_sheet_detail;
        // Opened while the store is still empty, so the dates checked after the save can only come
        // from following the store.
        auto sheet = m_fixture.openSheet();
        QCOMPARE(sheet->firstDay()->date(), QDate(2026, 3, 2));
        Fixture::holdTimetable(meetings(2));
        QCOMPARE(sheet->firstDay()->date(), QDate(2026, 2, 16));
        QCOMPARE(sheet->lastDay()->date(), QDate(2026, 7, 10));
        // The first day moved back from 2 March to 16 February, and the earliest last day has to
        // move with it.
        QCOMPARE(sheet->lastDay()->minimumDate(), QDate(2026, 2, 16));
        // Here the sheet changed the dates itself, which must not pass for a choice of the user.
        QVERIFY(!sheet->datesTouched());
        QTest::mouseClick(sheet->addClassesManuallyButton(), Qt::LeftButton);
        QVERIFY(sheet->classDraft());
        QCOMPARE(sheet->classDraft()->timetable.termStart, Fixture::at(QDate(2026, 2, 16), 0, 0));
        QCOMPARE(sheet->classDraft()->timetable.termEnd, Fixture::at(QDate(2026, 7, 10), 0, 0));
        sheet->pickers().editor()->reject();
    }

    // One running import blocks the whole sheet, not only its own row: the dates, manual entry,
    // the sources of the classes and the upload of the final exams. The end of that import frees
    // them again in the same open sheet.
    void anotherKindRunning()
    {
        using namespace tst_timetable_upload_sheet_detail;
        auto sheet = m_fixture.openSheet();
        // Puts the centre into its loading state with no file or text behind it, so the state
        // holds until the test ends it with fail().
        QVERIFY(m_fixture.center->beginLoading(Kind::exams));
        QVERIFY(!sheet->firstDay()->isEnabled() && !sheet->lastDay()->isEnabled());
        QVERIFY(!sheet->addClassesManuallyButton()->isEnabled());
        QCOMPARE(drawnOpacity(sheet->addClassesManuallyButton()), TimetableUploadSheet::kBlockedOpacity);
        // Besides looking blocked, the button must do nothing: a click leaves no draft behind. The
        // same goes for the typing button further down, which must open no sheet.
        QTest::mouseClick(sheet->addClassesManuallyButton(), Qt::LeftButton);
        QVERIFY(!sheet->classDraft());
        const TimetableUploadSheet::Row &classes = sheet->row(Kind::classes);
        QVERIFY(!classes.sources->isEnabled());
        for (StyledButton *pill : {classes.photos, classes.files, classes.type})
            QCOMPARE(drawnOpacity(pill), TimetableUploadSheet::kBlockedOpacity);
        QTest::mouseClick(classes.type, Qt::LeftButton);
        QVERIFY(!sheet->typingSheet());
        const TimetableUploadSheet::Row &finals = sheet->row(Kind::finals);
        QCOMPARE(drawnOpacity(finals.upload), TimetableUploadSheet::kBlockedOpacity);
        QVERIFY(!finals.upload->isEnabled());
        // The running row: loader in place of its menu, the progress block under it.
        const TimetableUploadSheet::Row &exams = sheet->row(Kind::exams);
        QVERIFY(exams.upload->isHidden() && !exams.loader->isHidden());
        QVERIFY(!exams.progress->isHidden());
        QCOMPARE(exams.stage->text(), u"Reading the text…"_s);

        // Without a text, fail() just ends the loading, which is how the tests here free the sheet
        // again.
        m_fixture.center->fail(Kind::exams, std::nullopt);
        QVERIFY(sheet->addClassesManuallyButton()->isEnabled());
        QCOMPARE(drawnOpacity(classes.photos), 1.0);
        QVERIFY(!exams.upload->isHidden() && exams.loader->isHidden() && exams.progress->isHidden());
    }

    // Manual entry over a stored timetable works on a draft with the same id and the same classes,
    // and only the term comes from the sheet: the first day moved from 16 to 23 February shows up
    // in the draft.
    void manualEntry()
    {
        using namespace tst_timetable_upload_sheet_detail;
        Fixture::holdTimetable(meetings(3));
        // Copied out of the store before the sheet acts, so the comparison is with the timetable
        // as it was held.
        const Timetable stored = *TimetableStore::shared().timetable();
        auto sheet = m_fixture.openSheet();
        sheet->firstDay()->setDate(QDate(2026, 2, 23));
        QTest::mouseClick(sheet->addClassesManuallyButton(), Qt::LeftButton);
        QVERIFY(sheet->classDraft());
        // Refers into the sheet's draft, which the editor's reject() clears below; it must not be
        // read after that.
        const Timetable &copy = sheet->classDraft()->timetable;
        QCOMPARE(copy.id, stored.id);
        QCOMPARE(copy.courses, stored.courses);
        QCOMPARE(copy.termStart, Fixture::at(QDate(2026, 2, 23), 0, 0));
        QVERIFY(!sheet->classDraft()->usedAI);
        TimetableEditorSheet *editor = sheet->pickers().editor();
        QVERIFY(editor && editor->isVisible());
        // The editor counts the draft as new although it carries the id of the stored timetable.
        QVERIFY(editor->model().isNew());
        editor->reject();
        QVERIFY(!sheet->classDraft());

        // Fill In on the final-exam row: one blank final exam of today, and the row's failure goes.
        QVERIFY(m_fixture.center->beginLoading(Kind::finals));
        // The row keeps the text given here and adds its own sentence about Fill In; the row of
        // the classes ends its failures with another one.
        m_fixture.center->fail(Kind::finals, u"Nothing here."_s);
        const TimetableUploadSheet::Row &finals = sheet->row(Kind::finals);
        QVERIFY(!finals.failure->isHidden());
        QCOMPARE(finals.failureText->text(), u"Nothing here. You can also tap Fill In and add them yourself."_s);
        // Triggers the action itself, so no popup menu has to open and take the window.
        menuItem(finals, u"Fill In"_s)->trigger();
        QVERIFY(finals.failure->isHidden());
        QVERIFY(sheet->examDraft());
        QCOMPARE(sheet->examDraft()->kind, Kind::finals);
        QCOMPARE(sheet->examDraft()->items.size(), 1);
        // The fixture's today is 2 March 2026. The day is set but the start is left empty, so an
        // exam without a known time is not taken for one at midnight.
        QCOMPARE(sheet->examDraft()->items[0].day, Fixture::at(QDate(2026, 3, 2), 0, 0));
        QVERIFY(sheet->examDraft()->items[0].title.isEmpty() && !sheet->examDraft()->items[0].start);
        ExamReviewSheet *review = sheet->pickers().examReview();
        QVERIFY(review && review->isVisible());
        QCOMPARE(review->titleLabel()->text(), u"Review Final Exams"_s);
        review->reject();
        QVERIFY(!sheet->examDraft());
    }

    // The handler is what brings a finished import to the sheet for review. It must go when the
    // sheet closes, because without one the centre saves the import itself.
    void reviewHandlerWhileShown()
    {
        auto sheet = m_fixture.openSheet();
        QVERIFY(m_fixture.center->reviewHandler());
        // The sheet object is still owned here after reject(), so the handler has to go on closing
        // and not only on destruction.
        sheet->reject();
        QVERIFY(!m_fixture.center->reviewHandler());
    }

    // The content of a file decides its kind: a calendar with a recurrence rule is read as
    // classes, one without as exams. Each file handed in starts its import at once, with no button
    // pressed.
    void incomingCalendarFiles()
    {
        using Kind = TimetableImporter::Kind;
        // One copy with a recurrence rule, and a user's own folder named "Incoming" handed in beside it.
        const QUrl original = m_fixture.file(u"term.ics"_s, Fixture::calendar(true));
        const std::optional<QUrl> copy = IncomingFiles::copyToIncoming(original);
        QVERIFY(copy);
        // This path contains "/Incoming/" too, so a clean-up that went by the folder's name alone
        // would delete the user's own file.
        const QUrl mine = m_fixture.file(u"Incoming/mine/keep.ics"_s, Fixture::calendar(true));
        const QString copyFolder = QFileInfo(copy->toLocalFile()).absolutePath();
        QVERIFY(copyFolder.contains(u"/Incoming/"_s));

        auto sheet = m_fixture.openSheet();
        // Created before the files are handed in, so that no signal can come before the spy
        // listens.
        QSignalSpy handled(sheet.get(), &TimetableUploadSheet::sourcesHandled);
        m_fixture.incoming->setCalendarFiles({*copy, mine});
        // Checked before any waiting: the sheet picks the kind and empties the list right away,
        // and the reading follows later.
        QCOMPARE(sheet->pickKind(), Kind::classes);
        QVERIFY(m_fixture.incoming->calendarFiles().isEmpty());
        QVERIFY(handled.wait());
        // The whole folder made for the copy goes, not just the file in it, and only once the
        // sources have been handled.
        QVERIFY(!QFileInfo::exists(copyFolder));
        QVERIFY(QFileInfo::exists(mine.toLocalFile()));
        // Finished while the sheet shows: the editor opens on it, nothing is saved.
        QVERIFY(m_fixture.settle());
        QVERIFY(sheet->classDraft());
        QCOMPARE(sheet->classDraft()->timetable.courses.size(), 2);
        QVERIFY(sheet->pickers().editor() && sheet->pickers().editor()->isVisible());
        QVERIFY(!TimetableStore::shared().timetable());
        sheet->pickers().editor()->reject();

        // Without a rule: an exam schedule.
        const std::optional<QUrl> exams = IncomingFiles::copyToIncoming(m_fixture.file(u"exams.ics"_s, Fixture::calendar(false)));
        // The same open sheet takes a second delivery, now that the first review has been
        // rejected.
        m_fixture.incoming->setCalendarFiles({*exams});
        QCOMPARE(sheet->pickKind(), Kind::exams);
        QVERIFY(handled.wait());
        QVERIFY(m_fixture.settle());
        QVERIFY(sheet->examDraft());
        QCOMPARE(sheet->examDraft()->items.size(), 2);
        QVERIFY(sheet->pickers().examReview());
    }

    // Files that arrive during another import stay in the list untouched, and files that cannot be
    // read still lose their temporary copy.
    void incomingWhileBusyOrUnreadable()
    {
        using Kind = TimetableImporter::Kind;
        const std::optional<QUrl> copy = IncomingFiles::copyToIncoming(m_fixture.file(u"t.ics"_s, Fixture::calendar(true)));
        QVERIFY(copy);
        // The import is already running when the sheet opens, so the sheet must know of it from
        // the start and not only from a later change.
        QVERIFY(m_fixture.center->beginLoading(Kind::finals));
        auto sheet = m_fixture.openSheet();
        m_fixture.incoming->setCalendarFiles({*copy});
        // Busy: the files wait.
        QCOMPARE(m_fixture.incoming->calendarFiles(), QList<QUrl>{*copy});
        m_fixture.center->fail(Kind::finals, std::nullopt);

        // A copy that cannot be read (a folder where the file was): nothing in it says classes, so the unreadable
        // failure stands under the exams' row, and the copy goes.
        const QString path = copy->toLocalFile();
        // The file has to go first, since a folder cannot be made where a file of that name
        // stands. The path then exists but cannot be read as a file, whatever the rights of the
        // user running the test.
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
        QSignalSpy handled(sheet.get(), &TimetableUploadSheet::sourcesHandled);
        // Asks again for the list that was left waiting while the centre was busy.
        sheet->takeIncomingCalendarFiles();
        QVERIFY(handled.wait());
        QCOMPARE(m_fixture.center->failed().value(Kind::exams),
                 u"Couldn’t open this file. Try another image, PDF or .ics file."_s);
        QVERIFY(!m_fixture.center->failed().contains(Kind::classes));
        QCOMPARE(m_fixture.center->running(), std::nullopt);
        QVERIFY(!QFileInfo::exists(QFileInfo(path).absolutePath()));
    }

    void typingSheet()
    {
        using Kind = TimetableImporter::Kind;
        auto sheet = m_fixture.openSheet();
        QTest::mouseClick(sheet->row(Kind::classes).type, Qt::LeftButton);
        TimetableTypingSheet *typing = sheet->typingSheet();
        QVERIFY(typing && typing->isVisible());
        QCOMPARE(typing->titleLabel()->text(), u"Class Schedule"_s);
        QVERIFY(typing->hint()->text().startsWith(u"One class per line"_s));
        // Blank space at the end does not count: of these seven characters three remain, which is
        // too few, while the four of "abcd" below are enough.
        typing->editor()->setPlainText(u"abc  \n\n"_s);
        QVERIFY(!typing->organizeButton()->isEnabled());
        // Return is a new line, not Organize.
        QTest::keyClick(typing->editor(), Qt::Key_Return);
        QVERIFY(typing->isVisible());
        typing->editor()->setPlainText(u"abcd"_s);
        QVERIFY(typing->organizeButton()->isEnabled());
        // The open typing sheet follows the centre: an import of any other kind blocks Organize
        // although the text is long enough, and its end allows it again.
        QVERIFY(m_fixture.center->beginLoading(Kind::finals));
        QVERIFY(!typing->organizeButton()->isEnabled());
        m_fixture.center->fail(Kind::finals, std::nullopt);
        QVERIFY(typing->organizeButton()->isEnabled());
        QTest::mouseClick(typing->cancelButton(), Qt::LeftButton);
        QVERIFY(!sheet->typingSheet() && !sheet->typingKind());
        QTest::mouseClick(sheet->row(Kind::classes).type, Qt::LeftButton);
        // The text "abcd" went with Cancel, so the second opening starts empty.
        QVERIFY(sheet->typingSheet()->editor()->toPlainText().isEmpty());
        sheet->typingSheet()->reject();

        // Both exam kinds are typed through the row's menu and share the hint of one exam per
        // line; only the title tells them apart.
        for (const Kind kind : {Kind(Kind::exams), Kind(Kind::finals)}) {
            tst_timetable_upload_sheet_detail::menuItem(sheet->row(kind), u"Type It, AI Organizes"_s)->trigger();
            QCOMPARE(sheet->typingSheet()->kind(), kind);
            QVERIFY(sheet->typingSheet()->hint()->text().startsWith(u"One exam per line"_s));
            QCOMPARE(sheet->typingSheet()->titleLabel()->text(), timetableImportKindTitle(kind));
            sheet->typingSheet()->reject();
        }

        // A pasted calendar export, after blank space, is read as a calendar file of the chosen kind.
        tst_timetable_upload_sheet_detail::menuItem(sheet->row(Kind::exams), u"Type It, AI Organizes"_s)->trigger();
        sheet->typingSheet()->editor()->setPlainText(u"\n   "_s + QString::fromUtf8(Fixture::calendar(false)));
        QTest::mouseClick(sheet->typingSheet()->organizeButton(), Qt::LeftButton);
        QVERIFY(!sheet->typingSheet());
        QVERIFY(m_fixture.settle());
        QVERIFY(sheet->examDraft());
        QCOMPARE(sheet->examDraft()->items.size(), 2);
        // No job reached the server, so the two exams were read from the calendar text itself and
        // not organised by the AI.
        QVERIFY(m_fixture.server.requests("POST", QString::fromLatin1(Fixture::kJobs)).isEmpty());
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        using Kind = TimetableImporter::Kind;
        // Declared before the sheets: they are built under this look, and it is destroyed after
        // them.
        const kit_test::RowLook look;
        auto idle = m_fixture.openSheet();
        // Handles pending layout and update events, so that the picture shows the sheet in its
        // final arrangement.
        QCoreApplication::sendPostedEvents();
        test::saveWidgetPng(idle.get(), u"timetable-upload-idle-"_s + look.suffix());
        // The first sheet goes before the store is filled, so only the second one shows the stored
        // term and the warning.
        idle.reset();

        Fixture::holdTimetable(tst_timetable_upload_sheet_detail::meetings(12));
        QVERIFY(m_fixture.center->beginLoading(Kind::classes));
        m_fixture.center->fail(Kind::classes, TimetableImporter::description(TimetableImporter::ImportError::unreadable));
        auto warned = m_fixture.openSheet();
        warned->setTipsOpen(true);
        // The tips fade in after the card has opened.
        QTest::qWait(TimetableTipsCard::kFadeInDelayMs + TimetableTipsCard::kFadeInMs + 100);
        test::saveWidgetPng(warned.get(), u"timetable-upload-failed-"_s + look.suffix());

        QTest::mouseClick(warned->row(Kind::classes).type, Qt::LeftButton);
        warned->typingSheet()->editor()->setPlainText(u"Mon 9:00-10:30 Calculus A101\nTue 14:00 Physics B2"_s);
        QCoreApplication::sendPostedEvents();
        test::saveWidgetPng(warned->typingSheet(), u"timetable-typed-entry-"_s + look.suffix());
    }
};

PELKO_TEST(TimetableUploadSheetTest)
#include "tst_timetable_upload_sheet.moc"
