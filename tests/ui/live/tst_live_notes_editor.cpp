// The live notes pane over a real feed, notes model and document editor, with the fake server playing the other
// device and a real library holding a course of earlier recordings: plain and chained keys, the chain's cut-off,
// the save path to the server, remote versions replacing the text, a save with lost chapter titles that keeps
// what was typed, and a pane that may not be edited.
#include "core/bilingual_text.h"
#include "core/snackbar_center.h"
#include "live/notes/live_notes_fixture.h"
#include "live/notes/live_notes_model.h"
#include "support/test_registry.h"
#include "ui/editor/doc_text_view.h"
#include "ui/editor/summary_editor_view.h"
#include "ui/live/live_feed_harness.h"
#include "ui/live/live_notes_editor.h"

#include <QApplication>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace pelko {

namespace tst_live_notes_editor_detail {

Date at(const QString &iso)
{
    return Date::fromDateTime(QDateTime::fromString(iso, Qt::ISODate));
}

// Chapter titles are told apart by the marker in a block's origin and not by their text, so a
// typed line that reads like a title is not counted.
int headingCount(const SummaryDocument &document)
{
    int count = 0;
    for (const DocBlock &block : document.blocks)
        count += ChainedNotes::isHeadingMarker(block.origin) ? 1 : 0;
    return count;
}

} // namespace tst_live_notes_editor_detail

// fileCourse fills the library with earlier recordings, open puts the session's fields in place
// and builds the pane, and deliverRemote plays the other device. Whether the pane shows plain
// notes or a chain follows from the session's course, so a test picks the kind through the
// arguments of open.
class LiveNotesEditorTest : public QObject
{
    Q_OBJECT

    test::LiveFeedHarness h;
    test::FakeNotesServer m_notes;
    std::unique_ptr<LiveNotesEditor> m_pane;
    const QUuid m_course = QUuid::fromString(u"7D1C2B3A-0000-4000-8000-00000000C0DE"_s);
    // The library owns the recordings; these are plain pointers into it, cleared in cleanup before
    // the harness is torn down.
    QList<MeetingProject *> m_earlier;

    // The creation time and the course are what the chain goes by, so both are set explicitly here
    // and not left to the moment of the run.
    MeetingProject *recording(const QString &title, const QString &created, std::optional<QUuid> course)
    {
        MeetingProject *project = h.f.library().insert(std::make_unique<MeetingProject>(title, SourceKind::recording));
        project->setCreatedAt(tst_live_notes_editor_detail::at(created));
        project->setCategoryID(course);
        return project;
    }
    // Three earlier recordings of the course (the middle one with notes that don't decode), one made after the
    // session started, one in the bin.
    void fileCourse()
    {
        m_earlier = {recording(u"Week 1"_s, u"2026-02-16T09:00:00Z"_s, m_course),
                     recording(u"  "_s, u"2026-02-23T09:00:00Z"_s, m_course),
                     recording(u"Week 3"_s, u"2026-03-01T09:00:00Z"_s, m_course)};
        m_earlier[0]->setNotesDocument(test::notesOf({u"Earlier one"_s}));
        // Notes that cannot be decoded must not drop the recording from the chain: it still counts
        // as a chapter. Its blank title also makes the pane supply one.
        m_earlier[1]->setNotesDocData(QByteArray("not a document"));
        m_earlier[2]->setNotesDocument(test::notesOf({u"Third notes"_s}));
        recording(u"Later"_s, u"2026-03-02T09:30:00Z"_s, m_course);
        // Its date is before all the others, so being in the bin is the one reason for it to be
        // left out.
        recording(u"Binned"_s, u"2026-02-01T09:00:00Z"_s, m_course)->setDeletedAt(Date::now());
        QVERIFY(h.f.library().save());
    }
    // The session's fields and the notes server must be in place before h.start, as the feed reads
    // them from there on. An absent startedAt or course leaves its key out of the session
    // altogether, which is different from sending an empty one.
    void open(const QString &title = {}, std::optional<QString> startedAt = std::nullopt, bool inCourse = true)
    {
        h.session.insert(u"title"_s, title);
        h.session.insert(u"recording_id"_s, u"0F6A7C2E-1111-4222-8333-444455556666"_s);
        if (inCourse)
            h.session.insert(u"category_id"_s, m_course.toString(QUuid::WithoutBraces));
        if (startedAt)
            h.session.insert(u"started_at"_s, *startedAt);
        m_notes.install(*h.f.server, u"S1"_s);
        h.start({});
        QVERIFY(h.feed->notes().loaded());
        m_pane = std::make_unique<LiveNotesEditor>(*h.feed, &h.f.library(), nullptr);
        m_pane->resize(600, 500);
        m_pane->show();
        QApplication::setActiveWindow(m_pane.get());
        QCoreApplication::processEvents();
    }
    DocTextView &text() const { return *m_pane->editor()->textView(); }
    void deliverRemote(const QStringList &lines, qint64 version)
    {
        m_notes.setDocument(test::notesOf(lines), version);
        QJsonObject notes{{u"version"_s, version}, {u"device_name"_s, u"Phone"_s}, {u"notes"_s, m_notes.notes->toJson()}};
        // Raised with each delivery and not reset between tests, so the "next" value sent is
        // higher than the one deliverRemote sent before.
        ++m_next;
        h.idle->release(test::FakeResponse::json(200, QJsonObject{{u"session"_s, h.session},
                                                            {u"segments"_s, QJsonArray()},
                                                            {u"next"_s, 100 + m_next},
                                                            {u"notes"_s, notes}}));
        h.f.settle();
        QCoreApplication::processEvents();
    }
    qint64 m_next = 0;

private Q_SLOTS:
    void init()
    {
        h.setUp();
        // A new fake server forgets the saves recorded by the test before; version 1 is the base
        // that a remote version, such as 5, must be newer than.
        m_notes = test::FakeNotesServer();
        m_notes.setDocument(test::notesOf({u"Shared start"_s}), 1);
    }
    void cleanup()
    {
        m_pane.reset();
        m_earlier.clear();
        h.tearDown();
    }

    void plainNotesSaveToTheServer()
    {
        // The course exists in the library, but the session names none, so the pane must stay with
        // the plain notes and their key.
        fileCourse();
        open(u"Thermo"_s, std::nullopt, false);
        QCOMPARE(m_pane->docKey(), u"live-notes-S1"_s);
        const SummaryEditorView::Params &params = m_pane->editor()->params();
        QCOMPARE(params.placeholder, std::optional(appLocalized(u"从这里开始写"_s)));
        QVERIFY(!params.scrollOrigin);
        QCOMPARE(params.mode, DocEditorMode::notes);
        QVERIFY(text().toPlainText().contains(u"Shared start"_s));

        const qsizetype before = m_notes.puts().size();
        text().setFocus();
        text().moveCursor(QTextCursor::End);
        QTest::keyClicks(&text(), u" typed"_s);
        // Saving has two stages. After 700 ms the typed text has reached the feed's document; at
        // 1400 ms nothing has been sent yet, and by 1800 ms exactly one save has gone out.
        h.f.run(700ms, 100ms);
        QVERIFY(h.feed->notesDoc().plainText().contains(u"Shared start typed"_s));
        h.f.run(700ms, 100ms);
        QCOMPARE(m_notes.puts().size(), before);
        h.f.run(400ms, 100ms);
        QCOMPARE(m_notes.puts().size(), before + 1);
        QVERIFY(test::FakeNotesServer::sent(m_notes.puts().last())->plainText().contains(u"typed"_s));
    }

    void remoteVersionsReplaceTheTextEvenWhenNotEditable()
    {
        open(u"Thermo"_s, std::nullopt, false);
        m_pane->setEditable(false);
        text().setFocus();
        QTest::keyClicks(&text(), u"zzz"_s);
        h.f.run(700ms, 100ms);
        QVERIFY(!text().toPlainText().contains(u"zzz"_s));
        // A remote version raises the revision by one, and the editor takes that as its
        // replaceToken, which makes it swap the text. The document key stays the same, so this is
        // a replacement within the open document.
        const int revision = h.feed->notes().revision();
        deliverRemote({u"From the phone"_s}, 5);
        QCOMPARE(h.feed->notes().revision(), revision + 1);
        QCOMPARE(m_pane->editor()->params().replaceToken, revision + 1);
        QVERIFY(text().toPlainText().contains(u"From the phone"_s));
        QCOMPARE(m_pane->docKey(), u"live-notes-S1"_s);
    }

    void chainsTheCourseBeforeTheStart_data()
    {
        QTest::addColumn<QString>("startedAt");
        // The same moment with and without a fraction of a second, as both forms must be read;
        // otherwise the cut-off would not fall before the recording of 09:30.
        QTest::newRow("without fraction") << u"2026-03-02T09:00:00Z"_s;
        QTest::newRow("with fraction") << u"2026-03-02T09:00:00.250Z"_s;
    }
    void chainsTheCourseBeforeTheStart()
    {
        QFETCH(QString, startedAt);
        fileCourse();
        open(u"   "_s, startedAt);
        QCOMPARE(m_pane->chain().size(), 3);
        const QString course = m_course.toString(QUuid::WithoutBraces);
        // The key is made of the session, the course, the number of earlier recordings (3) and the
        // reload count (0), so a change in one of them gives the editor a new document.
        QCOMPARE(m_pane->docKey(), u"chained-live-S1-%1-3-0"_s.arg(course));
        const SummaryEditorView::Params &params = m_pane->editor()->params();
        // Title origins count down by one per chapter. The earlier three take offsets 0 to 2, so
        // the live chapter has offset 3, and the editor opens scrolled to it.
        QCOMPARE(params.scrollOrigin, std::optional<qint64>(-1'000'003));
        QCOMPARE(params.scrollToken, 1);
        QVERIFY(!params.placeholder);
        QCOMPARE(tst_live_notes_editor_detail::headingCount(params.document), 4);
        QCOMPARE(m_pane->liveChapterTitle(), u"This class"_s);
        const QString shown = text().toPlainText();
        QVERIFY(shown.contains(u"Earlier one"_s));
        // A blank title is replaced by one from the chapter's position, here the second; the live
        // chapter, blank as well, becomes "This class".
        QVERIFY(shown.contains(u"Class 2"_s));
        QVERIFY(!shown.contains(u"Later"_s));
        QVERIFY(!shown.contains(u"Binned"_s));
    }

    void unreadableStartOrCourseFallsBack()
    {
        fileCourse();
        // With a start that cannot be read, the current time is the cut-off. Set to 5 March, it
        // lets in the recording of 2 March too, giving four chapters and not three.
        h.f.clock->setWallTime(tst_live_notes_editor_detail::at(u"2026-03-05T00:00:00Z"_s));
        open(u"Thermo"_s, u"yesterday"_s);
        QCOMPARE(m_pane->chain().size(), 4);
        // A course that is not a valid id counts as none, so the open pane goes from the chain
        // back to the plain notes.
        h.session.insert(u"category_id"_s, u"not-a-uuid"_s);
        h.deliver({});
        QCoreApplication::processEvents();
        QVERIFY(m_pane->chain().isEmpty());
        QCOMPARE(m_pane->docKey(), u"live-notes-S1"_s);
    }

    void lostChapterTitlesComeBackWithTheTypedText()
    {
        fileCourse();
        open(u"Live class"_s, u"2026-03-02T09:00:00Z"_s);
        // What the editor hands over after a cut across two chapter titles, with edits on both sides.
        SummaryDocument edited = m_pane->editor()->params().document;
        std::vector<DocBlock> blocks;
        for (const DocBlock &block : edited.blocks) {
            // Takes out the second and third chapter titles but keeps the text under them, so the
            // pane has to work out from the remaining blocks which chapter each belongs to.
            if (block.origin == ChainedNotes::kHeadingOrigin - 1 || block.origin == ChainedNotes::kHeadingOrigin - 2)
                continue;
            DocBlock kept = block;
            if (block.plainText() == u"Earlier one"_s)
                kept.runs = {DocRun{.text = u"Earlier one, edited"_s}};
            if (block.plainText() == u"Shared start"_s)
                kept.runs = {DocRun{.text = u"Shared start and typed live"_s}};
            blocks.push_back(kept);
        }
        edited.blocks = blocks;
        const QString key = m_pane->docKey();
        m_pane->save(edited);
        QCoreApplication::processEvents();

        QVERIFY(SnackbarCenter::shared().current());
        QCOMPARE(SnackbarCenter::shared().current()->message, u"Chapter titles can’t be deleted, so it was restored"_s);
        QCOMPARE(m_pane->reloadCount(), 1);
        // The last digit is the reload count going from 0 to 1. The new key makes the editor load
        // the document again, now with the titles put back.
        QCOMPARE(m_pane->docKey(), key.chopped(1) + u'1');
        // Each edit lands with its owner: the one in the first chapter goes to that recording in
        // the library, the one in the live chapter to the feed's notes.
        QVERIFY(m_earlier[0]->notesDocument()->plainText().contains(u"Earlier one, edited"_s));
        QVERIFY(h.feed->notesDoc().plainText().contains(u"typed live"_s));
        const SummaryEditorView::Params &params = m_pane->editor()->params();
        QCOMPARE(tst_live_notes_editor_detail::headingCount(params.document), 4);
        QVERIFY(text().toPlainText().contains(u"Week 3"_s));
        QVERIFY(text().toPlainText().contains(u"typed live"_s));
    }
};

PELKO_TEST(LiveNotesEditorTest)

} // namespace pelko

#include "tst_live_notes_editor.moc"
