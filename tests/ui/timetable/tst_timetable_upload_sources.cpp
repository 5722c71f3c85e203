// The upload sheet's sources and progress, and the presenter of the timetable sheets: picked files and photos as
// sources or unreadable failures (with the size limit), the progress block and its Cancel, the tips, whole imports
// from typed text to the review sheets (the fake maker's server organises), and what the presenter shows for its
// state. The import centre with a temporary data folder, real files written by the test (images, PDFs, calendar
// files, a sparse 200 MB file), a file picker that answers from the test, the manual clock, offscreen widgets.
#include "ai/summary_gateway_fixture.h"
#include "core/bilingual_text.h"
#include "core/snackbar_center.h"
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/styled_button.h"
#include "ui/timetable/exam_review_sheet.h"
#include "ui/timetable/timetable_editor_sheet.h"
#include "ui/timetable/timetable_import_presenter.h"
#include "ui/timetable/timetable_import_state.h"
#include "ui/timetable/timetable_tips_card.h"
#include "ui/timetable/timetable_upload_fixture.h"

#include <QDateEdit>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace tst_timetable_upload_sources_detail {

using Kind = TimetableImporter::Kind;

using test::kThreeClasses;
using test::kTwoExams;

// Follows imports from a picked file, a photo or typed text to a pending job, a failure or an open
// review, and then the presenter that opens and closes sheets as a TimetableImportState changes.
// Tests that inspect a pending job take the fixture's gate first and give it back after
// cancelling; tests that need a result route a server reply and let the fixture settle. The picker
// answers from a list, so an answer has to be queued before the button is pressed. Toasts and the
// timetable store are shared objects, read after the import is over.
QStringList storedNames(const TimetableImportPending &job)
{
    QStringList names;
    for (const TimetableImportPending::StoredFile &file : job.files)
        names.append(file.name);
    return names;
}

// Gives a null string when no toast is up, so a missing toast fails the comparison in the test
// instead of being dereferenced.
QString toastText()
{
    const auto &current = SnackbarCenter::shared().current();
    return current ? current->message : QString();
}

} // namespace tst_timetable_upload_sources_detail

class TimetableUploadSourcesTest : public QObject
{
    Q_OBJECT
    using Fixture = test::TimetableUploadFixture;
    Fixture m_fixture;
    // The server reply a test keeps back. It is a member because a failed check returns from the
    // test at once, and cleanup() must still be able to let go of it.
    std::shared_ptr<test::HeldReply> m_held;

    // Gives the file its length of 200 × 1024 × 1024 bytes without writing any content. It is
    // named as an image, so its size is what rules it out. An empty URL tells the caller that the
    // file could not be made that long.
    QUrl sparseFile()
    {
        const QUrl url = m_fixture.file(u"huge.png"_s, QByteArray());
        QFile file(url.toLocalFile());
        if (!file.resize(200LL * 1024 * 1024))
            return {};
        return url;
    }

    // Picks `files` through a source of the row and waits until they have been read.
    bool pick(TimetableUploadSheet &sheet, StyledButton *source, const QList<QUrl> &files)
    {
        // The answer and the spy must both be in place before the click, which asks the picker
        // straight away.
        m_fixture.picker->answers.append(files);
        QSignalSpy handled(&sheet, &TimetableUploadSheet::sourcesHandled);
        QTest::mouseClick(source, Qt::LeftButton);
        // Waits for a signal that comes after this call, so it relies on the files being read
        // later in the event loop. It gives false when none arrives in time, and the caller's
        // QVERIFY then fails.
        return handled.wait();
    }

    // Sets what the server replies to the next organising job, so it has to be called before the
    // text is sent. A test with two imports calls it again in between.
    void answer(const char *content)
    {
        m_fixture.server.route("POST", QString::fromLatin1(Fixture::kJobs), test::completionReply(QString::fromUtf8(content)));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fixture.startServer()); }
    void init() { m_fixture.setUp(); }
    void cleanup()
    {
        // Null in the tests that hold no reply. A held one is dropped while the fixture still
        // stands.
        if (m_held)
            m_held->drop();
        m_held.reset();
        m_fixture.tearDown();
    }

    // When not one picked file can be used, the row shows its failure, no job is left pending and
    // nothing runs.
    void unreadableFiles()
    {
        using Kind = TimetableImporter::Kind;
        auto sheet = m_fixture.openSheet();
        const TimetableUploadSheet::Row &classes = sheet->row(Kind::classes);
        const QUrl folder = QUrl::fromLocalFile(m_fixture.folder->path());
        // The name holds a line break and a right-to-left override (U+202E). The failure text
        // names no file, so neither can disturb the label.
        const QUrl missing = QUrl::fromLocalFile(m_fixture.folder->filePath(u"gone\nname\u202Egnp.png"_s));
        QVERIFY(pick(*sheet, classes.files, {missing, folder}));
        QVERIFY(!classes.failure->isHidden());
        QCOMPARE(classes.failureText->text(), u"Couldn’t open this file. Try another image, PDF or .ics file. You can "
                                              u"also add them manually."_s);
        QVERIFY(!m_fixture.center->pending());
        QCOMPARE(m_fixture.center->running(), std::nullopt);

        // Larger than any timetable: unreadable, never read into memory.
        const QUrl huge = sparseFile();
        QVERIFY(!huge.isEmpty());
        QVERIFY(pick(*sheet, classes.files, {huge}));
        QVERIFY(!m_fixture.center->pending());
        QVERIFY(!classes.failure->isHidden());
        QCOMPARE(m_fixture.picker->asked.last(), UploadPickers::fileFilters());
    }

    // One file that cannot be used does not spoil the pick: of three, the 200 MB one is left out
    // and the other two make up the job, in the order picked.
    void fileSources()
    {
        using Kind = TimetableImporter::Kind;
        // Taken before anything is picked, so the job stays pending while its stored files are
        // compared.
        m_fixture.gate->acquire(Fixture::kOpen);
        auto sheet = m_fixture.openSheet();
        // The endings are in capitals on purpose: the type is found whatever their case, and the
        // stored name keeps the spelling of the file.
        const QList<QUrl> files{m_fixture.file(u"notes.PDF"_s, test::pdfDocument(1)),
                                m_fixture.file(u"Schedule.ICS"_s, Fixture::calendar(true)), sparseFile()};
        QVERIFY(pick(*sheet, sheet->row(Kind::classes).files, files));
        QVERIFY(m_fixture.center->pending());
        const QList<TimetableImportPending::StoredFile> stored = m_fixture.center->pending()->files;
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[0].name, u"notes.PDF"_s);
        QVERIFY(stored[0].isPDF && !stored[0].isICS);
        QCOMPARE(stored[1].name, u"Schedule.ICS"_s);
        QVERIFY(stored[1].isICS && !stored[1].isPDF);
        // Cancelled while the gate is still held, so that once it opens there is no import left to
        // go on.
        QTest::mouseClick(sheet->row(Kind::classes).cancel, Qt::LeftButton);
        QCOMPARE(m_fixture.center->running(), std::nullopt);
        m_fixture.gate->release(Fixture::kOpen);
    }

    // Of nine files the first seven are used, in the order picked, so "page 7.png" is the last one
    // stored. The rest cost only a toast: the import runs all the same.
    void moreThanSevenFiles()
    {
        using namespace tst_timetable_upload_sources_detail;
        m_fixture.gate->acquire(Fixture::kOpen);
        auto sheet = m_fixture.openSheet();
        QList<QUrl> files;
        for (int i = 1; i <= 9; ++i)
            files.append(m_fixture.file(u"page %1.png"_s.arg(i), Fixture::photo()));
        // pickFiles() is called without a button here, so the answer and the spy that pick() would
        // set up are prepared by hand.
        m_fixture.picker->answers.append(files);
        QSignalSpy handled(sheet.get(), &TimetableUploadSheet::sourcesHandled);
        sheet->pickFiles(Kind::exams);
        QVERIFY(handled.wait());
        QCOMPARE(toastText(), u"Only the first 7 were used"_s);
        QCOMPARE(m_fixture.center->running(), Kind::exams);
        QCOMPARE(m_fixture.center->pending()->files.size(), 7);
        QCOMPARE(storedNames(*m_fixture.center->pending()).last(), u"page 7.png"_s);
        sheet->cancelImport();
        m_fixture.gate->release(Fixture::kOpen);
    }

    void photos()
    {
        using namespace tst_timetable_upload_sources_detail;
        m_fixture.gate->acquire(Fixture::kOpen);
        auto sheet = m_fixture.openSheet();
        const QList<QUrl> picked{m_fixture.file(u"a.png"_s, Fixture::photo()),
                                 QUrl::fromLocalFile(m_fixture.folder->filePath(u"missing.png"_s)),
                                 m_fixture.file(u"c.jpg"_s, Fixture::photo())};
        QVERIFY(pick(*sheet, sheet->row(Kind::classes).photos, picked));
        QCOMPARE(m_fixture.picker->asked.last(), UploadPickers::photoFilters());
        // Photos are named by their place in the pick, not by their file name, and the missing
        // second one leaves its number unused: 1 and 3, not 1 and 2.
        QCOMPARE(storedNames(*m_fixture.center->pending()), (QStringList{u"photo 1"_s, u"photo 3"_s}));
        sheet->cancelImport();
        m_fixture.gate->release(Fixture::kOpen);

        // None loads: the unreadable text for the kind, and nothing runs.
        m_fixture.picker->answers.append({QUrl::fromLocalFile(m_fixture.folder->filePath(u"missing.png"_s))});
        QSignalSpy handled(sheet.get(), &TimetableUploadSheet::sourcesHandled);
        sheet->pickPhotos(Kind::finals);
        QVERIFY(handled.wait());
        QCOMPARE(m_fixture.center->failed().value(Kind::finals),
                 TimetableImporter::description(TimetableImporter::ImportError::unreadable));
        QCOMPARE(m_fixture.center->running(), std::nullopt);
    }

    // The held reply keeps the job at the organising stage for as long as the test needs, so the
    // click on Cancel cannot come too late.
    void cancelWhileOrganizing()
    {
        using Kind = TimetableImporter::Kind;
        m_held = test::HeldReply::make();
        m_fixture.server.route("POST", QString::fromLatin1(Fixture::kJobs), test::FakeResponse::heldBy(m_held));
        auto sheet = m_fixture.openSheet();
        sheet->typeText(Kind::classes);
        sheet->setTypedText(u"Mon 9:00-10:30 Calculus A101"_s);
        sheet->organizeTypedText(Kind::classes);
        const TimetableUploadSheet::Row &classes = sheet->row(Kind::classes);
        // The stage is reached through the event loop, so it is polled for and not compared at
        // once.
        QTRY_COMPARE(classes.stage->text(), u"Organizing…"_s);
        QVERIFY(!classes.progress->isHidden() && classes.sources->isHidden());
        QTest::mouseClick(classes.cancel, Qt::LeftButton);
        QCOMPARE(m_fixture.center->running(), std::nullopt);
        QVERIFY(classes.progress->isHidden() && !classes.sources->isHidden());
        // Cancelling is no failure: the row goes back to its sources with no message.
        QVERIFY(classes.failure->isHidden());
    }

    void tips_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }
    // The tips fade in after the card has opened and fade out fast when it closes, keeping their place until they
    // are gone; with reduce motion they come and go at once.
    void tips()
    {
        QFETCH(bool, reduceMotion);
        ReduceMotion::shared().setOn(reduceMotion);
        // The setting is shared with the other tests, and a failed check returns early; the guard
        // turns it off again on every way out.
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        auto sheet = m_fixture.openSheet();
        TimetableTipsCard *card = sheet->tipsCard();
        // The fade lives in the opacity effect and not in the visibility, so the tips can be shown
        // and still be fully transparent.
        const auto opacity = [card] {
            return qobject_cast<QGraphicsOpacityEffect *>(card->tips()->graphicsEffect())->opacity();
        };
        QCOMPARE(card->chevronAngle(), -90.0);
        QVERIFY(card->tips()->isHidden());
        // The second round shows that closing leaves nothing behind: the tips must wait at 0 and
        // fade in again as they did the first time.
        for (int round = 0; round < 2; ++round) {
            QTest::mouseClick(card->header(), Qt::LeftButton);
            QCOMPARE(card->chevronAngle(), 0.0);
            QVERIFY(!card->tips()->isHidden());
            QCOMPARE(card->tipLabels().size(), 6);
            if (!reduceMotion) {
                // Still waiting for the card to open, then fading in.
                test::stepAnimations(card, 100);
                // The steps add up: at 100 the fade has not begun, at 300 it is under way and at
                // 700 it is complete.
                QCOMPARE(opacity(), 0.0);
                test::stepAnimations(card, 200);
                QVERIFY2(opacity() > 0 && opacity() < 1, qPrintable(QString::number(opacity())));
                test::stepAnimations(card, 400);
            }
            QCOMPARE(opacity(), 1.0);
            QTest::mouseClick(card->header(), Qt::LeftButton);
            QCOMPARE(card->chevronAngle(), -90.0);
            if (!reduceMotion) {
                // Closing is faster: at 40 the tips are partly faded and still keep their place,
                // and by 240 they are hidden.
                test::stepAnimations(card, 40);
                QVERIFY(!card->tips()->isHidden());
                QVERIFY2(opacity() > 0 && opacity() < 1, qPrintable(QString::number(opacity())));
                test::stepAnimations(card, 200);
            }
            QVERIFY(card->tips()->isHidden());
        }
        QVERIFY(!sheet->tipsOpen());
    }

    // While the sheet is open, a finished import only opens its review, and the store changes on
    // Save. One line is typed, yet three classes and then two exams come back, so the counts
    // belong to the routed replies.
    void importsOpenTheirReview()
    {
        using namespace tst_timetable_upload_sources_detail;
        auto sheet = m_fixture.openSheet();
        answer(kThreeClasses);
        sheet->setTypedText(u"Mon 8:00 Physics A1"_s);
        sheet->organizeTypedText(Kind::classes);
        QVERIFY(m_fixture.settle());
        TimetableEditorSheet *editor = sheet->pickers().editor();
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->titleLabel()->text(), u"Review Timetable"_s);
        QVERIFY(editor->aiWarning());
        // Still empty with the editor open; the click on Save below is what fills it.
        QVERIFY(!TimetableStore::shared().timetable());
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QVERIFY(TimetableStore::shared().timetable());
        QCOMPARE(TimetableStore::shared().timetable()->courses.size(), 3);
        QCOMPARE(m_fixture.offer->rows().size(), 3);
        QVERIFY(!sheet->classDraft());

        answer(kTwoExams);
        sheet->setTypedText(u"Calculus June 22 9:00"_s);
        sheet->organizeTypedText(Kind::exams);
        QVERIFY(m_fixture.settle());
        ExamReviewSheet *review = sheet->pickers().examReview();
        QVERIFY(review && review->isVisible());
        QCOMPARE(review->cards().size(), 2);
        QVERIFY(review->aiNotice());
        // The exam review is open but not saved, so no exam may have been added yet.
        QVERIFY(m_fixture.events->manual().isEmpty());
    }

    // Walks one state through the editor and the upload sheet. Each sheet that closes must clear
    // its part of the state, because setting an equal value again is not announced and would open
    // nothing.
    void presenter()
    {
        using namespace tst_timetable_upload_sources_detail;
        QWidget host;
        host.resize(800, 700);
        host.show();
        TimetableImportState state;
        // Built with false, this presenter must ignore the same changes that make the one below
        // open its sheets.
        TimetableImportPresenter inert(state, false, &host, m_fixture.uploadServices());
        state.setShowImport(true);
        state.setDraft(Fixture::term({}));
        QVERIFY(!inert.uploadSheet() && !inert.editor());
        // Cleared before the second presenter exists, so whatever that one opens comes from the
        // changes that follow.
        state.setShowImport(false);
        state.setDraft(std::nullopt);

        TimetableImportPresenter presenter(state, true, &host, m_fixture.uploadServices());
        Fixture::holdTimetable({});
        const Timetable stored = *TimetableStore::shared().timetable();
        // The stored timetable opens for editing, with a way to delete it, while the one made by
        // Fixture::term() further down opens as a review.
        state.setDraft(stored);
        QVERIFY(presenter.editor() && presenter.editor()->isVisible());
        QCOMPARE(presenter.editor()->titleLabel()->text(), u"Edit Timetable"_s);
        QVERIFY(!presenter.editor()->deleteTimetableButton()->isHidden());
        presenter.editor()->reject();
        // Rejecting the editor empties the draft in the state, not only in the presenter.
        QCOMPARE(state.draft(), std::nullopt);
        state.setDraft(Fixture::term({}));
        QCOMPARE(presenter.editor()->titleLabel()->text(), u"Review Timetable"_s);
        presenter.editor()->reject();
        state.addClassesManually(m_fixture.clock->now());
        QVERIFY(presenter.editor()->model().isNew());
        presenter.editor()->reject();

        // Closing the upload sheet clears the state; the next one reads the stored term again.
        state.setShowImport(true);
        // Valid only until this sheet is closed; the presenter is asked again for the next one.
        TimetableUploadSheet *sheet = presenter.uploadSheet();
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(sheet->firstDay()->date(), QDate(2026, 2, 16));
        QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
        QVERIFY(!state.showImport());
        Timetable later = stored;
        // Only the first day differs, 9 March instead of 16 February, so a sheet that was reused
        // or kept its old dates would show the wrong day.
        later.termStart = Fixture::at(QDate(2026, 3, 9), 0, 0);
        TimetableStore::shared().save(later);
        state.setShowImport(true);
        QVERIFY(presenter.uploadSheet() != nullptr);
        QCOMPARE(presenter.uploadSheet()->firstDay()->date(), QDate(2026, 3, 9));
        state.setShowImport(false);
        // Destroys what was left to deleteLater() now, and not at some later turn of the event
        // loop, so no closed sheet lingers when the import starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // With the sheet closed, the centre saves the import itself and tells it.
        answer(kThreeClasses);
        // Starts at the centre itself, with the term passed in, since there is no sheet to take
        // the dates from.
        m_fixture.center->startText(Kind::classes, u"Mon 8:00 Physics A1"_s, later.termStart, later.termEnd, false);
        QVERIFY(m_fixture.settle());
        QCOMPARE(TimetableStore::shared().timetable()->courses.size(), 3);
        QCOMPARE(toastText(), u"Timetable imported (3 classes)"_s);
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        using Kind = TimetableImporter::Kind;
        const kit_test::RowLook look;
        // With the reply held back, the organising stage is still on screen when the second
        // picture is taken.
        m_held = test::HeldReply::make();
        m_fixture.server.route("POST", QString::fromLatin1(Fixture::kJobs), test::FakeResponse::heldBy(m_held));
        auto sheet = m_fixture.openSheet();
        QVERIFY(m_fixture.center->beginLoading(Kind::exams));
        QCoreApplication::sendPostedEvents();
        test::saveWidgetPng(sheet.get(), u"timetable-upload-reading-"_s + look.suffix());
        // Ends the loading of the exams first, as a running import would block the classes; its
        // failure text stays in the second picture.
        m_fixture.center->fail(Kind::exams, TimetableImporter::description(TimetableImporter::ImportError::noText));
        sheet->setTypedText(u"Mon 9:00-10:30 Calculus A101"_s);
        sheet->organizeTypedText(Kind::classes);
        // The rows also run in Chinese, so the expected text is chosen by the language of the row.
        QTRY_COMPARE(sheet->row(Kind::classes).stage->text(), bilingualText(u"正在整理成课表…"_s, u"Organizing…"_s));
        QTest::qWait(50);
        test::saveWidgetPng(sheet.get(), u"timetable-upload-organizing-"_s + look.suffix());
    }
};

// The class with Q_OBJECT stands in a source file, so its moc output has to be included after it,
// at the end.
PELKO_TEST(TimetableUploadSourcesTest)
#include "tst_timetable_upload_sources.moc"
