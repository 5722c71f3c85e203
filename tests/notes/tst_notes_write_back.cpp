/*
 * Checks how edited joined notes are split by chapter and written back to their recordings, and
 * how they are merged when the store has changed meanwhile. Chain stores two recordings, joins
 * their notes and captures the stored bytes in a NotesBase; a test then edits a copy of the joined
 * blocks, may change the store behind it, saves, and checks the outcome and the stored notes. The
 * base must come from the same state as the joined document, because comparing it with the store
 * is how a foreign change is noticed. Notes of a single recording and NotesBase itself come last.
 */
#include "model/document/notes_base.h"
#include "notes/notes_write_back.h"
#include "support/test_registry.h"
#include "course_fixture.h"

#include <QCoreApplication>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;
namespace CN = pelko::ChainedNotes;
using Outcome = CN::SaveOutcome;


namespace tst_notes_write_back_detail {

SummaryDocument notes(const QStringList &texts)
{
    // Blocks are made anew on each call, so equal texts come with different ids, which one row of
    // the single-recording test relies on. An empty list gives a document without blocks, which is
    // not the same as no notes.
    SummaryDocument document;
    for (const QString &text : texts) {
        DocBlock block;
        block.runs.push_back(DocRun{.text = text});
        document.blocks.push_back(block);
    }
    return document;
}

QString textOf(const std::optional<SummaryDocument> &document)
{
    // Missing notes get a text of their own, so that cleared notes and empty notes do not compare
    // equal.
    return document ? document->plainText() : u"<none>"_s;
}

// Applies an edit to a block list: "b1>new text" rewrites the block reading b1, "+x" appends a paragraph x,
// "-" removes every block; "" changes nothing.
void edit(std::vector<DocBlock> &blocks, const QString &change, qsizetype appendAt = -1)
{
    if (change.isEmpty())
        return;
    if (change == u"-") {
        blocks.clear();
    } else if (change.startsWith(u'+')) {
        DocBlock block;
        block.runs.push_back(DocRun{.text = change.mid(1)});
        // A negative appendAt means the end. Otherwise it is an index into this same vector and
        // must not exceed its size.
        blocks.insert(appendAt < 0 ? blocks.end() : blocks.begin() + appendAt, block);
    } else {
        // The change is cut at its first '>': "b1>b1 theirs" looks for the text b1 and puts "b1
        // theirs" in its place. Just the runs are replaced, so the block keeps its id. A block is
        // found by its full text, so the texts in the fixture have to be distinct.
        const QString from = change.section(u'>', 0, 0);
        for (DocBlock &block : blocks) {
            if (block.plainText() == from)
                block.runs = {DocRun{.text = change.section(u'>', 1)}};
        }
    }
}

// A course of two recordings with notes a1 a2 and b1 b2, the joined document as built, and the base captured
// as the notes panel does.
struct Chain : test::CourseLibrary {
    MeetingProject *first = nullptr;
    MeetingProject *second = nullptr;
    CN::Recordings recordings;
    NotesBase base;
    SummaryDocument joined;

    Chain()
    {
        first = add(u"Week 1"_s, 100, notes({u"a1"_s, u"a2"_s}));
        SummaryDocument secondNotes = notes({u"b1"_s, u"b2"_s});
        // Gives the chapter some feedback to lose; without it, the later check that a written
        // chapter has none would hold for any code.
        secondNotes.feedback.push_back(DocFeedback{.date = {}, .excerpt = u"b1"_s, .comment = u"old"_s});
        second = add(u"Week 2"_s, 200, secondNotes);
        recordings = {first, second};
        rebuild();
    }
    void rebuild()
    {
        // The joined blocks are, by index: 0 Week 1, 1 a1, 2 a2, 3 an empty paragraph, 4 Week 2, 5
        // b1, 6 b2. Tests insert and erase at these positions, so changing the fixture's notes
        // shifts them. Joining and capturing belong together: after a store change, a refresh of
        // just one would leave the user's text and the base describing different states.
        joined = CN::joinedDocument(recordings);
        base.capture(recordings);
    }
    // Another device's change to a recording's notes, arriving while the user edits.
    void otherWriter(MeetingProject *recording, const QString &change)
    {
        // joined and base are left as they were, which makes the change foreign to the next save.
        // The save happens here, before a test attaches its signal spy, so the spy does not count
        // it.
        std::optional<SummaryDocument> stored = recording->notesDocument();
        edit(stored->blocks, change);
        recording->setNotesDocument(change == u"-" ? std::nullopt : stored);
        (void)store->save();
    }
    // The user's change inside chapter 1 (after its heading).
    std::vector<DocBlock> userEdit(const QString &change) const
    {
        // Works on a copy, so joined stays as built. An added paragraph goes to the end of the
        // whole list, which lies in chapter 1 because that chapter is the last.
        std::vector<DocBlock> blocks = joined.blocks;
        edit(blocks, change, qsizetype(blocks.size()));
        return blocks;
    }
};

} // namespace

class NotesWriteBackTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void unchangedChaptersAreNotWritten_data()
    {
        QTest::addColumn<int>("blankParagraphsAdded");
        QTest::newRow("untouched") << 0;
        QTest::newRow("only trailing empty paragraphs added") << 2;
    }
    void unchangedChaptersAreNotWritten()
    {
        QFETCH(int, blankParagraphsAdded);
        tst_notes_write_back_detail::Chain chain;
        std::vector<DocBlock> blocks = chain.joined.blocks;
        for (int i = 0; i < blankParagraphsAdded; ++i) {
            // Index 3 is right after a2 and before the paragraph that separates the chapters, so
            // both chapters grow blanks at their end. These do not count as an edit, and neither
            // recording is written.
            blocks.insert(blocks.begin() + 3, CN::emptyParagraph()); // end of chapter 0
            blocks.push_back(CN::emptyParagraph());
        }
        const auto bytes = chain.second->notesDocData();
        QSignalSpy saves(chain.store.get(), &LibraryStore::saved);
        QCOMPARE(CN::save(blocks, chain.recordings, &chain.base, *chain.store), Outcome::done);
        QCOMPARE(saves.count(), 0);
        QVERIFY(!chain.store->hasChanges());
        QCOMPARE(chain.second->notesDocData(), bytes);
    }

    void editedChapterIsWrittenBackWithItsIds()
    {
        tst_notes_write_back_detail::Chain chain;
        const std::vector<DocBlock> before = chain.second->notesDocument()->blocks;
        const auto firstBytes = chain.first->notesDocData();
        // An old date makes the later updatedAt check independent of the clock's resolution. It
        // does not touch the notes bytes, so the base still matches the store.
        chain.second->setUpdatedAt(Date::fromReferenceSeconds(0));
        (void)chain.store->save();
        std::vector<DocBlock> blocks = chain.userEdit(u"b2>b2 edited"_s);
        tst_notes_write_back_detail::edit(blocks, u"+b3"_s);

        QSignalSpy saves(chain.store.get(), &LibraryStore::saved);
        QCOMPARE(CN::save(blocks, chain.recordings, &chain.base, *chain.store), Outcome::done);
        QCOMPARE(saves.count(), 1);
        const SummaryDocument written = *chain.second->notesDocument();
        // The joined document kept the stored blocks' ids, so the written chapter keeps them too.
        QCOMPARE(CN::split(chain.joined.blocks, 2)->back(), before);
        QCOMPARE(written.plainText(), u"b1\nb2 edited\nb3"_s);
        QCOMPARE(written.blocks[0].id, before[0].id);
        QCOMPARE(written.blocks[1].id, before[1].id);
        QCOMPARE(written.version, 1);
        QVERIFY(written.feedback.empty()); // a chapter written back carries no feedback
        // A write-back brings the updated date and the search text along, not just the notes.
        QVERIFY(chain.second->updatedAt() > Date::fromReferenceSeconds(0));
        QVERIFY(chain.second->searchText().contains(u"b2 edited"_s));
        QCOMPARE(chain.first->notesDocData(), firstBytes);
        // What the user has is the new base.
        QVERIFY(!chain.base.hasChanged(chain.second));
        // The base has moved to the bytes just written. If it stayed behind, the next save would
        // take the user's own write for someone else's change.
        QCOMPARE(chain.base.data().value(chain.second->id()), chain.second->notesDocData());
    }

    void emptiedChapter_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("visible text is cleared") << QStringList{u"b1"_s} << true;
        QTest::newRow("blank notes stay as they are") << QStringList{QString(), u" "_s} << false;
    }
    void emptiedChapter()
    {
        QFETCH(QStringList, stored);
        QFETCH(bool, cleared);
        tst_notes_write_back_detail::Chain chain;
        chain.second->setNotesDocument(tst_notes_write_back_detail::notes(stored));
        (void)chain.store->save();
        // The notes were replaced after the fixture was built. Without a new joined document and
        // base, the save would treat that as a foreign change and not as the starting point.
        chain.rebuild();
        const auto bytes = chain.second->notesDocData();
        std::vector<DocBlock> blocks = chain.joined.blocks;
        blocks.erase(blocks.begin() + 5, blocks.end()); // chapter 1 down to its heading
        blocks.push_back(CN::emptyParagraph());
        blocks.push_back(CN::emptyParagraph());
        QCOMPARE(CN::save(blocks, chain.recordings, &chain.base, *chain.store), Outcome::done);
        // Emptying a chapter that had visible text removes its notes altogether instead of storing
        // an empty document. If the stored notes were blank already, nothing visible has changed
        // and their bytes stay.
        QCOMPARE(chain.second->notesDocData(), cleared ? std::nullopt : bytes);
        QVERIFY(!chain.store->hasChanges());
    }

    void brokenHeadingsWriteNothingAndKeepTheEdit()
    {
        tst_notes_write_back_detail::Chain chain;
        std::vector<DocBlock> blocks = chain.userEdit(u"b2>b2 edited"_s);
        // Chapter 1's heading has the origin kHeadingOrigin - 1. With it gone, the blocks can no
        // longer be divided between the two recordings, so the edit to b2 must not reach either of
        // them.
        const auto heading = std::ranges::find_if(
            blocks, [](const DocBlock &block) { return block.origin == CN::kHeadingOrigin - 1; });
        blocks.erase(heading);
        const auto firstBytes = chain.first->notesDocData();
        const auto secondBytes = chain.second->notesDocData();

        QSignalSpy saves(chain.store.get(), &LibraryStore::saved);
        QCOMPARE(CN::save(blocks, chain.recordings, &chain.base, *chain.store), Outcome::headingsBroken);
        QCOMPARE(saves.count(), 0);
        QVERIFY(!chain.store->hasChanges());
        QCOMPARE(chain.first->notesDocData(), firstBytes);
        QCOMPARE(chain.second->notesDocData(), secondBytes);

        // The heading comes back around the user's text, which is then saved like any edit.
        const SummaryDocument restored = CN::restoringHeadings(blocks, chain.recordings, &chain.base);
        // The empty line after a2 separates the chapters and is not part of the first recording's
        // notes, so the save that follows leaves those bytes alone.
        QCOMPARE(restored.plainText(), u"Week 1\na1\na2\n\nWeek 2\nb1\nb2 edited"_s);
        QCOMPARE(CN::save(restored.blocks, chain.recordings, &chain.base, *chain.store), Outcome::done);
        QCOMPARE(tst_notes_write_back_detail::textOf(chain.second->notesDocument()), u"b1\nb2 edited"_s);
        QCOMPARE(chain.first->notesDocData(), firstBytes);
    }

    void concurrentWriter_data()
    {
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("mine");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("ourSaves");

        // theirs and mine are edit strings, applied to the stored notes and to the user's blocks,
        // which both start from b1 and b2. Outcome::done is left for the row where both sides made
        // the same edit; in the others the base no longer matches the store, and the caller is
        // asked to rebuild.
        QTest::newRow("user left the chapter alone: theirs stands")
            << u"b1>b1 theirs"_s << QString() << Outcome::rebuild << u"b1 theirs\nb2"_s << 0;
        QTest::newRow("edits to different blocks merge")
            << u"b1>b1 theirs"_s << u"b2>b2 mine"_s << Outcome::rebuild << u"b1 theirs\nb2 mine"_s << 1;
        // Their block stays whole, and of "b2 mine" the part that "b2 theirs" already has is left
        // out, so mine follows as a paragraph of its own.
        QTest::newRow("same block on both sides: theirs, then the rest of the user's text")
            << u"b2>b2 theirs"_s << u"b2>b2 mine"_s << Outcome::rebuild << u"b1\nb2 theirs\nmine"_s << 1;
        QTest::newRow("additions on both sides are both kept")
            << u"+b3 theirs"_s << u"+b3 mine"_s << Outcome::rebuild << u"b1\nb2\nb3 theirs\nb3 mine"_s << 1;
        QTest::newRow("store already holds the user's text")
            << u"b2>b2 same"_s << u"b2>b2 same"_s << Outcome::done << u"b1\nb2 same"_s << 0;
        // The user's chapter comes back in full: b1 and b2 are stored again along with the added
        // b3, because the user's blocks still held them.
        QTest::newRow("their notes cleared, the user's text is kept")
            << u"-"_s << u"+b3"_s << Outcome::rebuild << u"b1\nb2\nb3"_s << 1;
    }
    void concurrentWriter()
    {
        QFETCH(QString, theirs);
        QFETCH(QString, mine);
        QFETCH(Outcome, outcome);
        QFETCH(QString, stored);
        QFETCH(int, ourSaves);
        tst_notes_write_back_detail::Chain chain;
        chain.otherWriter(chain.second, theirs);
        const std::vector<DocBlock> blocks = chain.userEdit(mine);
        QSignalSpy saves(chain.store.get(), &LibraryStore::saved);
        QCOMPARE(CN::save(blocks, chain.recordings, &chain.base, *chain.store), outcome);
        QCOMPARE(tst_notes_write_back_detail::textOf(chain.second->notesDocument()), stored);
        QCOMPARE(saves.count(), ourSaves);
        QVERIFY(!chain.store->hasChanges());
        // Only a store that already held the user's text moves the base; the others wait for the rebuild.
        QCOMPARE(chain.base.hasChanged(chain.second), outcome == Outcome::rebuild);
    }

    void goneRecordingAsksForRebuild_data()
    {
        QTest::addColumn<int>("stage");
        QTest::newRow("removal not saved yet") << 0;
        QTest::newRow("removal saved") << 1;
        QTest::newRow("object deleted") << 2;
    }
    void goneRecordingAsksForRebuild()
    {
        QFETCH(int, stage);
        tst_notes_write_back_detail::Chain chain;
        const std::vector<DocBlock> blocks = chain.userEdit(u"b2>b2 edited"_s);
        chain.store->remove(chain.first);
        if (stage >= 1)
            (void)chain.store->save();
        // A deferred delete waits for the event loop, so it is delivered by hand here. From then
        // on chain.first points to a destroyed object and must not be used, while the entry in
        // recordings reads as null.
        if (stage >= 2)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The pointer is null in the last stage alone. In the first two, a null check would not
        // reveal the removal, yet the outcome has to be the same.
        QCOMPARE(chain.recordings[0].isNull(), stage == 2);
        QCOMPARE(CN::save(blocks, chain.recordings, &chain.base, *chain.store), Outcome::rebuild);
        // One chapter losing its recording does not hold back the other: the edit to the second is
        // still written.
        QCOMPARE(tst_notes_write_back_detail::textOf(chain.second->notesDocument()), u"b1\nb2 edited"_s);
    }

    void liveChapter()
    {
        tst_notes_write_back_detail::Chain chain;
        // The live chapter is not in earlier, so it is joined from a title and a document.
        // saveWithCurrent writes the chapters in earlier and hands the live one back to the
        // caller, or returns nothing if the headings are broken.
        const CN::Recordings earlier{chain.first};
        const SummaryDocument live = CN::joinedDocument(
            {{u"Week 1"_s, chain.first->notesDocument()}, {u"Now"_s, tst_notes_write_back_detail::notes({u"live"_s, QString()})}});
        std::vector<DocBlock> blocks = live.blocks;
        tst_notes_write_back_detail::edit(blocks, u"a1>a1 edited"_s);

        const std::optional<SummaryDocument> current = CN::saveWithCurrent(blocks, earlier, &chain.base, *chain.store);
        QVERIFY(current);
        QCOMPARE(current->plainText(), u"live"_s); // trailing blank trimmed
        QCOMPARE(current->version, 1);
        QCOMPARE(tst_notes_write_back_detail::textOf(chain.first->notesDocument()), u"a1 edited\na2"_s);
        QVERIFY(!chain.store->hasChanges());

        // A live chapter left empty comes back as one empty paragraph.
        blocks.erase(blocks.begin() + 5, blocks.end());
        const auto empty = CN::saveWithCurrent(blocks, earlier, &chain.base, *chain.store);
        QVERIFY(empty);
        QCOMPARE(empty->blocks.size(), size_t(1));
        QVERIFY(empty->blocks[0].kind == DocBlock::Kind::text && empty->blocks[0].hasNoText());

        // Broken headings: nothing written; the headings put back keep the live text typed meanwhile.
        tst_notes_write_back_detail::edit(blocks, u"+typed live"_s);
        // Index 4 is the heading Now, so the typed paragraph moves up behind the first chapter
        // with nothing to mark where the live chapter starts.
        blocks.erase(blocks.begin() + 4);
        const auto bytes = chain.first->notesDocData();
        QVERIFY(!CN::saveWithCurrent(blocks, earlier, &chain.base, *chain.store));
        QCOMPARE(chain.first->notesDocData(), bytes);
        // This part still holds the text live from the first save, while the blocks now hold
        // "typed live". The expected result has just the latter, so text removed by the user does
        // not come back from the part.
        const CN::Part livePart{u"Now"_s, *current};
        const SummaryDocument restored = CN::restoringHeadings(blocks, earlier, &chain.base, livePart);
        QCOMPARE(restored.plainText(), u"Week 1\na1 edited\na2\n\nNow\ntyped live"_s);
        QCOMPARE(CN::saveWithCurrent(restored.blocks, earlier, &chain.base, *chain.store)->plainText(),
                 u"typed live"_s);
    }

    void singleRecordingNotes_data()
    {
        QTest::addColumn<QStringList>("stored"); // empty list: no notes
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<bool>("written");
        QTest::newRow("blank, recording without notes") << QStringList() << QStringList{u" "_s} << false;
        // Blank text over existing notes is stored as a blank document here, whereas a chapter of
        // a joined document would be cleared.
        QTest::newRow("blank, recording with notes") << QStringList{u"x"_s} << QStringList{QString()} << true;
        QTest::newRow("same content, new ids") << QStringList{u"x"_s, QString()} << QStringList{u"x"_s, QString()}
                                               << false;
        // A trailing blank counts as a change for a single recording, while a chapter of a joined
        // document ignores it.
        QTest::newRow("trailing blank is kept") << QStringList{u"x"_s} << QStringList{u"x"_s, QString()} << true;
        QTest::newRow("first notes") << QStringList() << QStringList{u"x"_s} << true;
    }
    void singleRecordingNotes()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, given);
        QFETCH(bool, written);
        test::CourseLibrary library;
        MeetingProject *recording =
            library.add(u"R"_s, 1, stored.isEmpty() ? std::nullopt : std::optional(tst_notes_write_back_detail::notes(stored)));
        NotesBase base;
        base.capture(recording);
        const auto bytes = recording->notesDocData();
        const std::vector<DocFeedback> feedback{
            DocFeedback{.date = Date::fromReferenceSeconds(7), .rating = DocFeedback::Rating::down, .excerpt = u"x"_s}};

        QSignalSpy saves(library.store.get(), &LibraryStore::saved);
        // The result tells whether a merge took place, so it is false both for a plain write and
        // for no write. Feedback is passed in each row, and the unwritten rows show that it does
        // not cause a save by itself.
        QVERIFY(!CN::saveRecordingNotes(3, tst_notes_write_back_detail::notes(given).blocks, feedback, recording, &base, *library.store));
        QCOMPARE(saves.count(), written ? 1 : 0);
        if (!written) {
            QCOMPARE(recording->notesDocData(), bytes);
            return;
        }
        const SummaryDocument document = *recording->notesDocument();
        QCOMPARE(document.version, 3);
        QCOMPARE(document.feedback, feedback);
        QCOMPARE(document.plainText(), given.join(u'\n'));
        QVERIFY(!base.hasChanged(recording));
    }

    void singleRecordingMergesAndKeepsFeedback()
    {
        test::CourseLibrary library;
        MeetingProject *recording = library.add(u"R"_s, 1, tst_notes_write_back_detail::notes({u"x"_s, u"y"_s}));
        NotesBase base;
        base.capture(recording);
        // mine and theirs both start from the captured notes, one changing y and the other x, so
        // the merge can keep both edits without a conflict.
        SummaryDocument mine = *recording->notesDocument();
        tst_notes_write_back_detail::edit(mine.blocks, u"y>y mine"_s);
        mine.feedback.push_back(DocFeedback{
            .date = Date::fromReferenceSeconds(8), .rating = DocFeedback::Rating::comment, .excerpt = u"x"_s,
            .comment = u"c"_s});
        SummaryDocument theirs = *recording->notesDocument();
        tst_notes_write_back_detail::edit(theirs.blocks, u"x>x theirs"_s);
        recording->setNotesDocument(theirs);
        (void)library.store->save();

        QVERIFY(CN::saveRecordingNotes(1, mine.blocks, mine.feedback, recording, &base, *library.store));
        const SummaryDocument merged = *recording->notesDocument();
        QCOMPARE(merged.plainText(), u"x theirs\ny mine"_s);
        // Unlike a chapter written back, the notes of a single recording keep the feedback passed
        // in, even through a merge.
        QCOMPARE(merged.feedback, mine.feedback);
        QVERIFY(!library.store->hasChanges());

        // A recording that is gone is not written.
        library.store->remove(recording);
        // The removal is not saved yet, so the object can still be read to show that nothing was
        // written. False therefore covers a removed recording, and the null one below, as well as
        // a save without a merge.
        QVERIFY(!CN::saveRecordingNotes(1, tst_notes_write_back_detail::notes({u"z"_s}).blocks, {}, recording, &base, *library.store));
        QCOMPARE(recording->notesDocument()->plainText(), u"x theirs\ny mine"_s);
        QVERIFY(!CN::saveRecordingNotes(1, tst_notes_write_back_detail::notes({u"z"_s}).blocks, {}, nullptr, &base, *library.store));
    }

    void notesBase()
    {
        test::CourseLibrary library;
        MeetingProject *recording = library.add(u"R"_s, 1);
        MeetingProject detached(u"D"_s, SourceKind::recording);
        NotesBase base;
        QVERIFY(!base.hasChanged(recording)); // never captured
        // detached was not inserted into the store, and null is what a destroyed recording leaves
        // in the list. Neither gets an entry, so three recordings give a size of 1.
        base.capture(CN::Recordings{recording, &detached, nullptr});
        QCOMPARE(base.data().size(), 1);
        QVERIFY(base.data().contains(recording->id())); // "had no notes" is an entry
        // With an entry for no notes, notes that turn up later count as a change. The recording
        // without an entry above was not reported as changed, because there was nothing to compare
        // it with.
        QVERIFY(!base.hasChanged(recording));
        QVERIFY(!base.baseDocument(recording));

        recording->setNotesDocData(QByteArray("damaged"));
        // The comparison works on the stored bytes, so data that does not decode still counts as a
        // change and can be captured, although it gives no base document.
        QVERIFY(base.hasChanged(recording));
        base.capture(recording);
        QVERIFY(!base.hasChanged(recording));
        QVERIFY(!base.baseDocument(recording));

        // Damaged base bytes: the merge runs without a base and keeps both sides.
        recording->setNotesDocument(tst_notes_write_back_detail::notes({u"theirs"_s}));
        (void)library.store->save();
        // Without a base there is no telling which side added or removed a paragraph, so both are
        // kept, theirs first.
        QVERIFY(CN::mergeChapter(tst_notes_write_back_detail::notes({u"mine"_s}).blocks, *recording, &base, *library.store));
        QCOMPARE(tst_notes_write_back_detail::textOf(recording->notesDocument()), u"theirs\nmine"_s);
    }
};

PELKO_TEST(NotesWriteBackTest)
#include "tst_notes_write_back.moc"
