// The notes page over a real library: single and chained notes, saving, the mend for broken chapter headings,
// merges with notes changed elsewhere, waiting for an input method, a course change, Escape and the editing lock.
#include "core/app_language.h"
#include "core/clock.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "live/notes/live_presence_model.h"
#include "notes/course_fixture.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/editor/doc_text_view.h"
#include "ui/editor/editor_fixtures.h"
#include "ui/editor/summary_editor_view.h"
#include "ui/kit/kit_looks.h"
#include "ui/live/notes_edit_lock.h"
#include "ui/notes/notes_format_panel.h"
#include "model/course_category.h"
#include "recording/recording_controller_view.h"
#include "ui/notes/notes_outline_pages.h"
#include "ui/notes/notes_panel_content.h"

#include <QCoroTask>
#include <QInputMethodEvent>
#include <QImage>
#include <QAbstractButton>
#include <QTest>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>

using namespace Qt::StringLiterals;

namespace pelko {
namespace notes_panel_content_test {

using Kind = DocBlock::Kind;

// Builds notes with one text paragraph per line, in order, so blocks[1] is the second line. Tests
// rely on that when they change a single paragraph.
SummaryDocument notesOf(std::initializer_list<QString> lines)
{
    std::vector<DocBlock> blocks;
    for (const QString &line : lines)
        blocks.push_back(editor_test::paragraph(Kind::text, line));
    SummaryDocument document = editor_test::documentOf(std::move(blocks));
    document.version = 1;
    return document;
}

// Reads what the recording holds, not what the editor shows; Page::shown gives the other side.
// Missing notes and empty notes both come back as an empty string, so a test that cares about the
// difference has to look at notesDocData.
QString storedText(const MeetingProject *recording)
{
    const std::optional<SummaryDocument> notes = recording->notesDocument();
    return notes ? notes->plainText() : QString();
}

// A library with a course, a side panel state, a manual clock and a page in a shown window.
class Page
{
public:
    // Replaces the standard settings and the shared clock with fresh ones, so nothing set by an
    // earlier test is seen here. A test therefore has to build its Page first and change
    // Settings::standard() afterwards; a value set before would be lost with the old object.
    Page()
        : state(&settings)
        , clock(std::make_shared<ManualClock>())
    {
        Settings::setStandard(std::make_shared<Settings>());
        Clock::setShared(clock);
    }
    // The window goes first and takes the content with it, as its child, while the library, the
    // state and the clock that the content was given still exist. Then the state shared by the
    // whole process is cleared: a toast left standing would otherwise be read by the next test's
    // toast().
    ~Page()
    {
        delete window;
        LivePresenceModel::resetForTesting();
        Clock::setShared(nullptr);
        SnackbarCenter::shared().dismiss(SnackbarCenter::shared().current() ? std::optional(SnackbarCenter::shared().current()->id) : std::nullopt);
    }

    // Builds the page for one recording and shows it. Settings, courses, recordings and a running
    // recorder that should count from the start have to be in place before the call. Meant to be
    // called once per Page, because the destructor deletes only the window stored last.
    NotesPanelContent &open(MeetingProject *recording)
    {
        window = new QWidget;
        window->resize(380, 640);
        content = new NotesPanelContent(*recording, *library.store, state, nullptr, window);
        content->setTopInset(52);
        content->setGeometry(window->rect());
        window->show();
        QCoreApplication::processEvents();
        return *content;
    }
    DocTextView *text() const { return content->editor()->textView(); }
    QString shown() const { return text()->currentDocument().plainText(); }
    // Types at the end of a paragraph, counted from 0 over all blocks of the document. In chained
    // notes the chapter headings are blocks too, so there the number has to be looked up first.
    // The cursor is a copy, hence setTextCursor before the keys are sent. The text reaches the
    // recording only when the page saves, which tests force with bridge().flush().
    void type(const QString &keys, int paragraph)
    {
        QTextCursor cursor(text()->document()->findBlockByNumber(paragraph));
        cursor.movePosition(QTextCursor::EndOfBlock);
        text()->setTextCursor(cursor);
        QTest::keyClicks(text(), keys);
    }
    QString toast() const
    {
        const auto &current = SnackbarCenter::shared().current();
        return current ? current->message : QString();
    }
    // Runs the event loop three times, so that work posted by one queued call is reached in a
    // later round. The manual clock stands still meanwhile: anything that waits for time also
    // needs clock->advance.
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // The order of these members matters. state is built from the address of settings, so settings
    // has to come first, and since members are destroyed in reverse, it also outlives state.
    test::CourseLibrary library;
    Settings settings;
    ChatPanelState state;
    std::shared_ptr<ManualClock> clock;
    QWidget *window = nullptr;
    NotesPanelContent *content = nullptr;
};

// A recorder that reports one recording as running.
class RunningRecording : public RecordingControllerView
{
public:
    explicit RunningRecording(MeetingProject *recording) : recorded(recording) {}
    bool isActive() const override { return true; }
    MeetingProject *project() const override { return recorded; }
    MeetingProject *recorded;
};

// Moves a new course into the library's store and returns a pointer to it, which the store keeps
// alive. With an id given, the course takes it over before the insert, so that recordings already
// filed under that id belong to this course.
CourseCategory *addCourse(test::CourseLibrary &library, const QString &name, std::optional<QUuid> id = {})
{
    auto course = std::make_unique<CourseCategory>(name, 0);
    if (id)
        course->setId(*id);
    return library.store->insert(std::move(course));
}

// A coroutine that is finished as soon as it runs, for hooks that must return a task but have
// nothing to wait for.
QCoro::Task<> noWait()
{
    co_return;
}

} // namespace notes_panel_content_test

namespace npt = notes_panel_content_test;

class NotesPanelContentTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { AppLanguage::resetForTesting(); }

    void aRecordingWithoutNotesShowsThePlaceholderAndStoresNothingBlank()
    {
        npt::Page page;
        // The placeholder is compared in Chinese, so the language is set before the page is
        // opened; cleanup puts it back.
        AppLanguage::applyLive(AppLanguage::zhHans);
        MeetingProject *recording = page.library.add(u"Lecture"_s, 100);
        NotesPanelContent &content = page.open(recording);
        QVERIFY(!content.chain());
        QCOMPARE(content.editor()->params().placeholder, std::optional(u"从这里开始写"_s));
        QVERIFY(content.editor()->params().docKey.startsWith(u"notes-"_s + uuidText(recording->id())));
        page.type(u"   "_s, 0);
        content.bridge().flush();
        // Three spaces are an edit, but no notes: after the flush the recording must hold no data
        // at all, not an empty document.
        QVERIFY(!recording->notesDocData());

        page.type(u"Entropy"_s, 0);
        content.bridge().flush();
        // The word was typed after the three spaces, which are still in the paragraph, so the
        // comparison trims them.
        QCOMPARE(npt::storedText(recording).trimmed(), u"Entropy"_s);
    }

    void chainedNotesShowOneChapterPerRecording()
    {
        npt::Page page;
        Settings::standard().setBool(ChainedNotes::kChainedSetting.toString(), true);
        MeetingProject *first = page.library.add(u"Week 1"_s, 100, npt::notesOf({u"Cells"_s}));
        MeetingProject *second = page.library.add(u"Week 2"_s, 200, npt::notesOf({u"Photosynthesis"_s}));
        // A recording without notes still gets its chapter, which is why three are expected below.
        page.library.add(u"Week 3"_s, 300);
        NotesPanelContent &content = page.open(second);
        QVERIFY(content.chain());
        QCOMPARE(content.chapters().size(), 3u);
        const SummaryEditorView::Params &params = content.editor()->params();
        QVERIFY(params.docKey.startsWith(u"chained-"_s + uuidText(second->id())));
        // Heading origins count down from kHeadingOrigin by the chapter's index. The second
        // recording has index 1, so the page opens scrolled to kHeadingOrigin - 1, the heading of
        // the recording it was opened for.
        QCOMPARE(params.scrollOrigin, std::optional<qint64>(ChainedNotes::kHeadingOrigin - 1));
        QVERIFY(!params.placeholder);
        const QString shown = page.shown();
        QVERIFY(shown.contains(u"Week 1"_s) && shown.contains(u"Cells"_s) && shown.contains(u"Photosynthesis"_s));

        // Typing in the second chapter stores it in the second recording only.
        const int line = page.text()->document()->find(u"Photosynthesis"_s).blockNumber();
        // The headings shift the paragraph numbers, so the line was found by its text and not
        // counted.
        page.type(u" and light"_s, line);
        content.bridge().flush();
        QCOMPARE(npt::storedText(second).trimmed(), u"Photosynthesis and light"_s);
        QCOMPARE(npt::storedText(first).trimmed(), u"Cells"_s);

        // Off: the recording's own notes.
        Settings::standard().setBool(ChainedNotes::kChainedSetting.toString(), false);
        // Changing the setting is followed by an explicit reload here; after it the page has no
        // chain and is back to one recording.
        content.reloadChain(false);
        QVERIFY(!content.chain());
    }

    void aDeletedChapterHeadingComesBackWithTheTypedText()
    {
        npt::Page page;
        Settings::standard().setBool(ChainedNotes::kChainedSetting.toString(), true);
        MeetingProject *first = page.library.add(u"Week 1"_s, 100, npt::notesOf({u"Cells"_s}));
        MeetingProject *second = page.library.add(u"Week 2"_s, 200, npt::notesOf({u"Leaves"_s}));
        NotesPanelContent &content = page.open(second);

        // The editor hands over a document whose second heading is gone and whose text was edited since.
        SummaryDocument edited = page.text()->currentDocument();
        std::vector<DocBlock> blocks;
        // Goes over copies of the blocks, so the document taken from the editor changes only when
        // the new list is put in its place.
        for (DocBlock block : edited.blocks) {
            // A heading is known by its origin and not by its text. Index 1 is the heading of Week
            // 2, and leaving it out is what a user's deletion would hand to the page.
            if (ChainedNotes::chapterOfMarker(block.origin) == 1)
                continue;
            if (block.plainText() == u"Leaves"_s)
                block.runs = {DocRun{.text = u"Leaves and chlorophyll"_s}};
            blocks.push_back(block);
        }
        edited.blocks = blocks;
        // Calls save directly, so the editor itself still shows the old text with both headings.
        // What it shows afterwards must have been put there by the page.
        content.save(edited);

        // Read before the event loop runs again, so the toast has to be raised within save itself.
        QCOMPARE(page.toast(), u"Chapter titles can’t be deleted, so it was restored"_s);
        page.settle();
        const QString shown = page.shown();
        QVERIFY2(shown.contains(u"Week 2"_s), qPrintable(shown));
        QVERIFY(shown.contains(u"Leaves and chlorophyll"_s));
        // Although its heading was missing, the typed text must land in Week 2 and must not be
        // added to Week 1, the chapter above it.
        QCOMPARE(npt::storedText(second).trimmed(), u"Leaves and chlorophyll"_s);
        QCOMPARE(npt::storedText(first).trimmed(), u"Cells"_s);
    }

    void aSaveThatMeetsAnotherDevicesNotesMerges()
    {
        npt::Page page;
        MeetingProject *recording = page.library.add(u"Lecture"_s, 100, npt::notesOf({u"One"_s, u"Two"_s}));
        NotesPanelContent &content = page.open(recording);
        // Only the editor has this text so far. The recording still holds "One" and "Two", and the
        // other device's version below is built from that.
        page.type(u" mine"_s, 0);
        // Another device's notes arrive before this page has saved.
        SummaryDocument theirs = *recording->notesDocument();
        theirs.blocks[1].runs = {DocRun{.text = u"Two theirs"_s}};
        recording->setNotesDocument(theirs);
        // The save finds notes that are no longer the ones it started from. Each side changed
        // another paragraph, so "One mine" and "Two theirs" can both be kept.
        content.bridge().flush();
        QCOMPARE(page.toast(), u"Merged changes from another device"_s);
        page.settle();
        // Nothing of either side is lost, and the editor shows what the store now holds, in place.
        const QString stored = npt::storedText(recording);
        QVERIFY(stored.contains(u"One mine"_s) && stored.contains(u"Two theirs"_s));
        QCOMPARE(page.shown().trimmed(), stored.trimmed());
        QVERIFY(content.editor()->params().docKey.endsWith(u"-0"_s));
    }

    void notesChangedWhileComposingWaitForTheComposition()
    {
        npt::Page page;
        MeetingProject *recording = page.library.add(u"Lecture"_s, 100, npt::notesOf({u"One"_s}));
        NotesPanelContent &content = page.open(recording);
        QTextCursor cursor(page.text()->document()->findBlockByNumber(0));
        cursor.movePosition(QTextCursor::EndOfBlock);
        page.text()->setTextCursor(cursor);
        // A preedit string without a commit string puts the view into composition, as an input
        // method does while "ni" is being typed. Loading a new document now would tear the
        // unfinished text away.
        QInputMethodEvent composing(u"ni"_s, {});
        QCoreApplication::sendEvent(page.text(), &composing);
        QVERIFY(page.text()->isComposing());

        recording->setNotesDocument(npt::notesOf({u"One"_s, u"From elsewhere"_s}));
        page.settle();
        QVERIFY(content.isWaitingForComposition());
        QVERIFY(!page.shown().contains(u"From elsewhere"_s));
        // Time alone must not end the wait: 400 ms pass on the manual clock while the composition
        // is still open, and the new notes stay out.
        page.clock->advance(Milliseconds(400));
        page.settle();
        QVERIFY(content.isWaitingForComposition());
        QVERIFY(!page.shown().contains(u"From elsewhere"_s));

        QInputMethodEvent commit;
        // A commit string with an empty preedit ends the composition.
        commit.setCommitString(u"你"_s);
        QCoreApplication::sendEvent(page.text(), &commit);
        QVERIFY(!page.text()->isComposing());
        // The page notices the end of the composition through its clock, so time has to move on
        // once more before the new notes are expected in the editor.
        page.clock->advance(Milliseconds(400));
        page.settle();
        QVERIFY(!content.isWaitingForComposition());
        QVERIFY2(page.shown().contains(u"From elsewhere"_s), qPrintable(page.shown()));
    }

    void movingToAnotherCourseReloadsWithANewKey()
    {
        npt::Page page;
        MeetingProject *recording = page.library.add(u"Lecture"_s, 100, npt::notesOf({u"One"_s}));
        NotesPanelContent &content = page.open(recording);
        // A copy, so it still holds the old key after the page has given the editor new params.
        const QString key = content.editor()->params().docKey;
        // No course with this id is in the library. The change of id on the recording is enough to
        // bring a new document key.
        recording->setCategoryID(QUuid::createUuid());
        page.settle();
        QVERIFY(content.editor()->params().docKey != key);
    }

    void escapeClosesOnlyAnUnpinnedSheet()
    {
        npt::Page page;
        MeetingProject *recording = page.library.add(u"Lecture"_s, 100, npt::notesOf({u"One"_s}));
        page.open(recording);
        page.state.setFormatSheetOpen(true);
        page.state.setFormatSheetPinned(true);
        // The key goes to the text view, where the focus is while writing, and has to act on the
        // sheet from there. A pinned sheet ignores it; the same key closes the sheet once it is
        // unpinned.
        QTest::keyClick(page.text(), Qt::Key_Escape);
        QVERIFY(page.state.formatSheetOpen());
        page.state.setFormatSheetPinned(false);
        QTest::keyClick(page.text(), Qt::Key_Escape);
        QVERIFY(!page.state.formatSheetOpen());
    }

    void anotherDeviceTakingTheLockHandsTheTextOverFirst()
    {
        npt::Page page;
        MeetingProject *recording = page.library.add(u"Lecture"_s, 100, npt::notesOf({u"One"_s}));
        NotesPanelContent &content = page.open(recording);
        page.state.setFormatSheetOpen(true);
        page.state.setFormatSheetPinned(true);
        page.settle();
        // Deliberately not flushed: the text is in the editor only, and the page has to store it
        // by itself before it gives up the lock.
        page.type(u" typed"_s, 0);

        QStringList seen;
        // Stands in for the sync and notes how things are at the moment it is called. That catches
        // the order, which a check at the end could not: the sheet closed and the text stored
        // first, the sync after. The lambda is no coroutine itself, so its body runs at the call.
        LivePresenceModel::syncNowAndWait = [&](double) -> QCoro::Task<> {
            seen << u"sheet %1"_s.arg(page.state.formatSheetOpen() ? u"open"_s : u"closed"_s)
                 << u"stored %1"_s.arg(npt::storedText(recording).trimmed());
            return npt::noWait();
        };
        LivePresence reply;
        reply.editor = LivePresence::Editor{u"Ada’s iPad"_s, u"ipad"_s, std::nullopt, false};
        QCoro::Task<> applied = content.presence().apply(reply);
        page.settle();
        // The list also proves that the sync ran exactly once, since a second call would add two
        // more entries. Unlike Escape, losing the lock closes the sheet even though it was pinned.
        QCOMPARE(seen, (QStringList{u"sheet closed"_s, u"stored One typed"_s}));
        QVERIFY(!page.state.formatSheetPinned());
        QVERIFY(content.editLock()->isLocked());
        QVERIFY(content.editLock()->card() && content.editLock()->card()->isVisible());
        QVERIFY(content.editLock()->card()->title().contains(u"Ada’s iPad"_s));
        QVERIFY(!content.editor()->params().editable);
    }

    // Neither a chain nor a running recording gives the corner anything to offer, so there is no
    // button at all, not a hidden one, and no room is kept for it.
    void aSingleRecordingNotBeingRecordedHasNoCornerButton()
    {
        npt::Page page;
        MeetingProject *recording = page.library.add(u"Lecture"_s, 100);
        NotesPanelContent &content = page.open(recording);
        QCOMPARE(content.menuKind(), NotesPanelContent::MenuKind::none);
        QVERIFY(!content.chapterMenuButton());
        QCOMPARE(content.menuRowInset(), 0.0);
    }

    void whileRecordingTheCornerFilesTheRecordingIntoACourse()
    {
        npt::Page page;
        AppLanguage::applyLive(AppLanguage::en);
        CourseCategory *biology = npt::addCourse(page.library, u"Biology"_s);
        (void)page.library.store->save();
        // The last argument files the recording under no course. Without it the recording would be
        // added to the library's own course.
        MeetingProject *recording = page.library.add(u"Lecture"_s, 100, {}, std::nullopt);
        npt::RunningRecording running(recording);
        NotesPanelContent &content = page.open(recording);
        QCOMPARE(content.menuKind(), NotesPanelContent::MenuKind::courseAndChapters);
        QVERIFY(content.chapterMenuButton()->isVisible());
        QCOMPARE(content.chapterMenuButton()->accessibleName(), u"Course and Chapters"_s);
        QVERIFY(content.menuRowInset() > 0);

        QTest::mouseClick(content.chapterMenuButton(), Qt::LeftButton);
        QVERIFY(content.chaptersShown());
        NotesOutlinePages *outline = content.outlinePages();
        QVERIFY(outline && !outline->onChapters());
        // The recording is in no course yet, so the outline opens on the courses with its last
        // row, No Course, checked.
        QVERIFY(outline->courseRows().last()->isChecked());
        QTest::mouseClick(outline->courseRows().first(), Qt::LeftButton);
        // The pick goes all the way to the recording. The popover stays open and turns to the
        // chapters, so the same outline object is still used here.
        QCOMPARE(recording->categoryID(), std::optional(biology->id()));
        QCOMPARE(page.toast(), u"Added to Biology"_s);
        QVERIFY(outline->onChapters());
        page.settle();
        QVERIFY(content.chaptersShown());

        // Undo takes it out again without a toast of its own.
        SnackbarCenter::shared().undo();
        // Undo restores the state before the pick, which was no course. It must also take the old
        // toast away and not announce itself with a new one.
        QCOMPARE(recording->categoryID(), std::nullopt);
        QVERIFY(!SnackbarCenter::shared().current());
        content.setChaptersShown(false);
        QVERIFY(!content.chapterPopover());
    }

    void chaptersJumpAndTheListIsCapped_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("height");
        // Three rows take 3 * 36 + 12 = 120. Twenty would take 732 and are held at 380.
        QTest::newRow("3") << 3 << 120;
        QTest::newRow("20") << 20 << 380;
    }
    void chaptersJumpAndTheListIsCapped()
    {
        QFETCH(int, count);
        QFETCH(int, height);
        npt::Page page;
        Settings::standard().setBool(ChainedNotes::kChainedSetting.toString(), true);
        MeetingProject *first = nullptr;
        for (int i = 0; i < count; ++i) {
            MeetingProject *added = page.library.add(u"Week %1"_s.arg(i + 1), 100 + i);
            // Keeps the first recording added, which is the one the page is opened for.
            first = first ? first : added;
        }
        NotesPanelContent &content = page.open(first);
        // Nothing is being recorded, so the popover holds the chapter list alone, without the
        // course page in front of it.
        QCOMPARE(content.menuKind(), NotesPanelContent::MenuKind::chapters);
        QCOMPARE(content.chapterMenuButton()->accessibleName(), u"Chapters"_s);
        content.setChaptersShown(true);
        NotesChapterList *list = content.chapterList();
        QVERIFY(list);
        QCOMPARE(list->height(), height);
        // The list scrolls only when it was cut: with 3 chapters there must be no range, with 20
        // there must be one.
        QCOMPARE(list->scrollArea()->verticalScrollBar()->maximum() > 0, count == 20);

        QTest::mouseClick(list->rows().at(2), Qt::LeftButton);
        page.settle();
        QVERIFY(!content.chaptersShown());
        QVERIFY(!content.chapterPopover());
        // The third row has index 2, so the editor is sent to the heading with origin
        // kHeadingOrigin - 2.
        QCOMPARE(content.editor()->params().scrollOrigin, std::optional<qint64>(ChainedNotes::kHeadingOrigin - 2));
        // In chained notes the pick is not remembered, yet the row is marked when the list is
        // opened again, so the mark does not come from menuPicked. With a running recording and
        // the outline it is the other way round.
        QCOMPARE(content.menuPicked(), std::nullopt);
        content.setChaptersShown(true);
        QVERIFY(content.chapterList()->rows().at(2)->isCurrent());
    }

    void theOutlineMarksTheLastPickElseTheRunningRecording()
    {
        npt::Page page;
        // Gives the library's own course id a name. The recordings below are filed under it, so
        // the chapter page can show "Biology" as its title.
        npt::addCourse(page.library, u"Biology"_s, page.library.course);
        page.library.add(u"Week 1"_s, 100);
        MeetingProject *running = page.library.add(u"Week 2"_s, 200);
        page.library.add(u"Week 3"_s, 300);
        npt::RunningRecording recorder(running);
        NotesPanelContent &content = page.open(running);
        QCOMPARE(content.chapters().size(), 3u);
        // Nothing has been picked so far, so the marker is on the running recording, Week 2 with
        // index 1.
        QCOMPARE(content.currentChapter(), qint64(1));
        content.setChaptersShown(true);
        NotesOutlinePages *outline = content.outlinePages();
        QVERIFY(outline->onChapters());
        QCOMPARE(outline->chapterPageTitle(), u"Biology"_s);
        QVERIFY(outline->chapterList()->rows().at(1)->isCurrent());
        QTest::mouseClick(outline->chapterList()->rows().at(2), Qt::LeftButton);
        page.settle();
        QVERIFY(!content.chaptersShown());
        // The pick is kept and from now on goes before the running recording, also when the
        // popover is opened again.
        QCOMPARE(content.menuPicked(), std::optional<qint64>(2));
        QCOMPARE(content.currentChapter(), qint64(2));
        content.setChaptersShown(true);
        // Asks for the outline again, because the pointer from before belongs to the popover that
        // was closed by the pick.
        QVERIFY(content.outlinePages()->chapterList()->rows().at(2)->isCurrent());
    }

    // The chapters popover's arrow is part of its card and points up at the middle of the button it hangs from.
    void chaptersPopoverPointsAtItsButton()
    {
        npt::Page page;
        Settings::standard().setBool(ChainedNotes::kChainedSetting.toString(), true);
        page.library.add(u"Cells"_s, 100, npt::notesOf({u"Membranes"_s}));
        MeetingProject *second = page.library.add(u"Energy"_s, 200, npt::notesOf({u"ATP"_s}));
        NotesPanelContent &content = page.open(second);
        page.settle();
        content.setChaptersShown(true);
        page.settle();
        QWidget *popover = content.chapterPopover();
        QVERIFY(popover);
        QAbstractButton *button = content.chapterMenuButton();
        // The middle of the button in the popover's own coordinates, found by way of the screen
        // since the two are separate widgets.
        const int tipX = button->mapToGlobal(QPoint(button->width() / 2, 0)).x() - popover->mapToGlobal(QPoint()).x();
        const QImage picture = popover->grab().toImage();
        const qreal ratio = picture.devicePixelRatio();
        // Takes positions in the widget's units and turns them into pixels of the picture, which
        // is larger on a screen with a higher pixel ratio.
        const auto alphaAt = [&](int x, int y) { return qAlpha(picture.pixel(int(x * ratio), int(y * ratio))); };
        // Six down from the top, the picture is opaque at the tip and fully clear 16 to either
        // side. So the arrow is there, it is narrow, and it stands under the button's middle; an
        // arrow that was off by much would fail one of the three.
        QVERIFY2(alphaAt(tipX, 6) > 200, qPrintable(QString::number(tipX)));
        QCOMPARE(alphaAt(tipX - 16, 6), 0);
        QCOMPARE(alphaAt(tipX + 16, 6), 0);
        // The card itself starts below the arrow.
        QVERIFY(alphaAt(tipX - 16, 12) > 200);
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        kit_test::RowLook look;
        QFETCH(bool, chinese);
        // Picks the sample text for the row's language. It affects only the notes and titles made
        // here.
        const auto t = [chinese](const char *en, const char *zh) { return QString::fromUtf8(chinese ? zh : en); };
        {
            // Each Page has a scope of its own. Its destructor clears the shared clock, so a Page
            // that lived on into the next block would take away the clock of the one built there.
            npt::Page page;
            MeetingProject *recording = page.library.add(t("Lecture", "讲座"), 100);
            page.open(recording);
            page.settle();
            test::saveWidgetPng(page.window, u"notes-page-empty-"_s + look.suffix());
        }
        {
            npt::Page page;
            Settings::standard().setBool(ChainedNotes::kChainedSetting.toString(), true);
            page.library.add(t("Cells", "细胞"), 100, npt::notesOf({t("Membranes and organelles", "细胞膜与细胞器")}));
            page.library.add(t("Energy", "能量"), 200, npt::notesOf({t("ATP and respiration", "ATP 与呼吸作用")}));
            MeetingProject *third = page.library.add(t("Light", "光合作用"), 300, npt::notesOf({t("Chlorophyll", "叶绿素")}));
            NotesPanelContent &content = page.open(third);
            page.settle();
            test::saveWidgetPng(page.window, u"notes-page-chained-"_s + look.suffix());
            content.setChaptersShown(true);
            page.settle();
            // The popover is saved by itself, as a widget apart from the page, and closed before
            // the lock is applied so that the last picture shows only the page with its lock.
            test::saveWidgetPng(content.chapterPopover(), u"notes-chapters-popover-"_s + look.suffix());
            content.setChaptersShown(false);
            LivePresence reply;
            reply.editor = LivePresence::Editor{t("Ada’s iPad", "小明的 iPad"), u"ipad"_s, std::nullopt, false};
            QCoro::Task<> applied = content.presence().apply(reply);
            page.settle();
            test::saveWidgetPng(page.window, u"notes-page-locked-"_s + look.suffix());
        }
    }
};

PELKO_TEST(NotesPanelContentTest)

} // namespace pelko

#include "tst_notes_panel_content.moc"
