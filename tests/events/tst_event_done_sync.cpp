// Done marks between the event list and the to-do blocks of the recordings' summary documents, on a real library
// and settings file: which block a task matches, one save per call, documents built from the summary, and the
// editor's ticks marking the event of the best matching important item.
#include "core/clock.h"
#include "core/settings.h"
#include "events/event_done_sync.h"
#include "events/events_state.h"
#include "library/library_store.h"
#include "model/document/summary_document.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "support/test_registry.h"
#include "event_test_dates.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace pelko;

namespace pelko::tst_event_done_sync_detail {

// Drives the two directions of the done sync against a library in a temporary folder.
// syncEventDoneIntoRecordings takes keys made of recording id and task and ticks to-do blocks,
// while syncTodoTogglesIntoEvents compares two versions of a document and marks events in
// EventsState. The helpers here build blocks, documents, action items and keys, and recording()
// stores a project made from them. Settings, Clock and EventsState are shared by the whole
// process, so init() sets them up for each test and cleanup() takes them down again.
DocBlock block(DocBlock::Kind kind, const QString &text, bool checked = false)
{
    DocBlock made;
    made.kind = kind;
    made.checked = checked;
    made.runs.push_back(DocRun{.text = text});
    return made;
}

DocBlock todo(const QString &text, bool checked = false)
{
    return block(DocBlockKind::todo, text, checked);
}

SummaryDocument document(std::vector<DocBlock> blocks)
{
    SummaryDocument made;
    made.blocks = std::move(blocks);
    return made;
}

QList<bool> ticks(const MeetingProject &project)
{
    QList<bool> result;
    for (const DocBlock &each : project.summaryDocument()->blocks)
        result.append(each.checked);
    return result;
}

// The due date is the same for each item, so tests tell items apart by task and importance only.
ActionItem item(const QString &task, bool important = true)
{
    ActionItem made;
    made.task = task;
    made.important = important;
    made.dueDate = u"2025-03-14"_s;
    return made;
}

// The recording's id in upper case without braces, a bar, then the task exactly as the action item
// spells it. The expected sets are compared with EventsState::done() as plain strings, so a change
// to this format has to be made in both places.
QString key(const MeetingProject &project, const QString &task)
{
    return project.id().toString(QUuid::WithoutBraces).toUpper() + u'|' + task;
}

} // namespace pelko::tst_event_done_sync_detail

class EventDoneSyncTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // A new folder for each test gives it an empty library and an empty settings file, so no
        // done mark is carried over from the test before.
        m_folder = std::make_unique<QTemporaryDir>();
        m_settings = std::make_shared<Settings>(m_folder->filePath(u"settings.json"_s));
        Settings::setStandard(m_settings);
        Clock::setShared(std::make_shared<ManualClock>(test::atOffset(2025, 3, 12, 10, 0, 0)));
        m_store = std::move(LibraryStore::open(m_folder->filePath(u"library.sqlite"_s)).value());
        EventsState::shared().load(u"U1"_s);
        EventsState::shared().setOnAIDoneChange({});
    }
    void cleanup()
    {
        // The callback set in aMarkComesBackWithoutEffect uses m_store, so it has to go before the
        // store does.
        EventsState::shared().setOnAIDoneChange({});
        EventsState::shared().load(std::nullopt);
        m_store.reset();
        Clock::setShared(nullptr);
        Settings::setStandard(nullptr);
    }

    void blocksMatchTasks_data()
    {
        namespace d = tst_event_done_sync_detail;
        QTest::addColumn<DocBlock>("block");
        QTest::addColumn<QString>("task");
        QTest::addColumn<bool>("matches");
        // The block may go on after the task: the task has to be the beginning of the block's
        // text.
        QTest::newRow("says more") << d::todo(u"Essay – due Friday"_s) << u"Essay"_s << true;
        QTest::newRow("case and punctuation") << d::todo(u"ESSAY: first draft!"_s) << u"essay"_s << true;
        QTest::newRow("does not start with it") << d::todo(u"My essay"_s) << u"Essay"_s << false;
        // The reverse doesn't count. A block that says only "Essay" is not taken for the longer
        // task "Essay outline".
        QTest::newRow("says less") << d::todo(u"Essay"_s) << u"Essay outline"_s << false;
        // With punctuation ignored, nothing is left of this task, and an empty beginning would fit
        // any to-do. Such a task therefore matches nothing, not even its own text.
        QTest::newRow("punctuation only task") << d::todo(u"!!! …"_s) << u"!!!"_s << false;
        QTest::newRow("not a to-do") << d::block(DocBlockKind::bullet, u"Essay"_s) << u"Essay"_s << false;
    }
    void blocksMatchTasks()
    {
        QFETCH(DocBlock, block);
        QFETCH(QString, task);
        QTEST(todoBlockMatchesTask(block, task), "matches");
    }

    void doneTicksTheFirstMatchingBlock()
    {
        namespace d = tst_event_done_sync_detail;
        // For "Essay" the first block is no to-do and the second starts with another word, so the
        // third is the first match. The fourth would match too and must stay as it is.
        MeetingProject *project = recording({d::item(u"Essay"_s), d::item(u"Lab"_s)},
                                            {d::block(DocBlockKind::text, u"Essay"_s), d::todo(u"My essay"_s),
                                             d::todo(u"Essay – due Friday"_s), d::todo(u"Essay draft"_s),
                                             d::todo(u"Lab 3 report"_s)});
        // Created after recording(), which saves the library itself, so that only saves made by
        // the sync are counted.
        QSignalSpy saves(m_store.get(), &LibraryStore::saved);
        // Two keys of one recording, malformed ones around them: one document, one save.
        syncEventDoneIntoRecordings({u"no bar"_s, u"not-a-uuid|Essay"_s, d::key(*project, u"Essay"_s),
                                     d::key(*project, u"Lab"_s)},
                                    true, *m_store);
        // The third block is ticked for "Essay" and the fifth for "Lab". The malformed keys are
        // skipped without stopping the others.
        QCOMPARE(d::ticks(*project), (QList<bool>{false, false, true, false, true}));
        QCOMPARE(saves.size(), 1);

        // The first match already has the state: the second is not touched and nothing is saved.
        syncEventDoneIntoRecordings({d::key(*project, u"Essay"_s)}, true, *m_store);
        QCOMPARE(d::ticks(*project), (QList<bool>{false, false, true, false, true}));
        syncEventDoneIntoRecordings({d::key(*project, u"Essay"_s), d::key(*project, u"Lab"_s)}, false, *m_store);
        QCOMPARE(d::ticks(*project), (QList<bool>{false, false, false, false, false}));
        // Clearing both ticks is one more call with a change, hence one more save: two in all.
        QCOMPARE(saves.size(), 2);
        syncEventDoneIntoRecordings({d::key(*project, u"Essay"_s)}, false, *m_store);
        // Clearing what is already clear saves nothing, just like ticking what is already ticked.
        QCOMPARE(saves.size(), 2);
    }

    void recordingsInTheBinAreLeftAlone()
    {
        namespace d = tst_event_done_sync_detail;
        MeetingProject *project = recording({d::item(u"Essay"_s)}, {d::todo(u"Essay"_s)});
        project->setDeletedAt(test::atOffset(2025, 3, 11, 10, 0, 0));
        (void)m_store->save();
        // The raw bytes are kept, so that even a rewrite with the same content but another
        // encoding would be noticed.
        const QByteArray before = *project->summaryDocData();
        QSignalSpy saves(m_store.get(), &LibraryStore::saved);
        syncEventDoneIntoRecordings({d::key(*project, u"Essay"_s)}, true, *m_store);
        QCOMPARE(*project->summaryDocData(), before);
        QCOMPARE(saves.size(), 0);
    }

    void aDocumentIsBuiltFromTheSummary()
    {
        namespace d = tst_event_done_sync_detail;
        // An empty block list makes recording() leave the project without a document.
        MeetingProject *project = recording({d::item(u"Essay"_s)}, {});
        QVERIFY(!project->summaryDocData());
        syncEventDoneIntoRecordings({d::key(*project, u"Nothing like it"_s)}, true, *m_store);
        // A key that matches no block must not leave a newly built document behind.
        QVERIFY(!project->summaryDocData());
        syncEventDoneIntoRecordings({d::key(*project, u"Essay"_s)}, true, *m_store);
        QVERIFY(project->summaryDocData());
        const std::vector<DocBlock> blocks = project->summaryDocument()->blocks;
        // Only one fitting ticked to-do is asked for, since the built document may hold other
        // blocks around it.
        QVERIFY(std::any_of(blocks.begin(), blocks.end(), [](const DocBlock &each) {
            return each.kind == DocBlockKind::todo && each.checked && todoBlockMatchesTask(each, u"Essay"_s);
        }));
    }

    void editorTicksMarkTheirEvent_data()
    {
        namespace d = tst_event_done_sync_detail;
        QTest::addColumn<SummaryDocument>("after");
        QTest::addColumn<QStringList>("done");
        const SummaryDocument before = d::document({d::todo(u"Essay outline – draft"_s), d::todo(u"Lab report"_s)});
        SummaryDocument ticked = before;
        ticked.blocks[0].checked = true;
        // "Essay" and "Essay outline" both begin this block's text. The longer one is the closer
        // match, and only its event is marked.
        QTest::newRow("longest key wins") << ticked << QStringList{u"Essay outline"_s};
        SummaryDocument unimportant = before;
        unimportant.blocks[1].checked = true;
        // The ticked block matches "Lab report" alone, and the test stores that item as not
        // important.
        QTest::newRow("unimportant items only") << unimportant << QStringList();
        SummaryDocument edited = ticked;
        edited.blocks[0].runs[0].text = u"Essay outline – final"_s;
        // A tick counts only if the block's text is the same before and after. Here the ending
        // changed from draft to final in the same step.
        QTest::newRow("text edited too") << edited << QStringList();
        SummaryDocument moved = ticked;
        moved.blocks.insert(moved.blocks.begin(), d::todo(u"New to-do"_s));
        // The new block pushes the ticked one from the first place to the second. There it faces
        // "Lab report" in the earlier version, so no tick is seen.
        QTest::newRow("moved") << moved << QStringList();
    }
    void editorTicksMarkTheirEvent()
    {
        namespace d = tst_event_done_sync_detail;
        QFETCH(SummaryDocument, after);
        QFETCH(QStringList, done);
        // Has to stay equal to the document in the data function, because the rows are edited
        // copies of that one.
        const SummaryDocument before = d::document({d::todo(u"Essay outline – draft"_s), d::todo(u"Lab report"_s)});
        MeetingProject *project =
            recording({d::item(u"Essay"_s), d::item(u"Essay outline"_s), d::item(u"Lab report"_s, false)}, {});
        // Without an earlier version there is nothing to compare with, so a tick already in the
        // document marks no event.
        syncTodoTogglesIntoEvents(std::nullopt, after, *project, *m_store);
        QVERIFY(EventsState::shared().done().isEmpty());
        syncTodoTogglesIntoEvents(before, after, *project, *m_store);
        QSet<QString> expected;
        // The rows list bare tasks because the recording's random id, which the keys need, exists
        // only once the test runs.
        for (const QString &task : done)
            expected.insert(d::key(*project, task));
        QCOMPARE(EventsState::shared().done(), expected);
    }

    void aMarkComesBackWithoutEffect()
    {
        namespace d = tst_event_done_sync_detail;
        MeetingProject *project = recording({d::item(u"Essay"_s)}, {d::todo(u"Essay"_s)});
        // Joins the two directions: a mark set from the editor can come back through this callback
        // to the recording it came from.
        EventsState::shared().setOnAIDoneChange(
            [this](const QStringList &keys, bool done) { syncEventDoneIntoRecordings(keys, done, *m_store); });
        const SummaryDocument before = *project->summaryDocument();
        SummaryDocument after = before;
        after.blocks[0].checked = true;
        // The ticked document is stored before the sync, as after an edit. The returning mark then
        // finds its block already ticked, and the round ends without a save.
        project->setSummaryDocument(after);
        (void)m_store->save();
        QSignalSpy saves(m_store.get(), &LibraryStore::saved);
        syncTodoTogglesIntoEvents(before, after, *project, *m_store);
        QVERIFY(EventsState::shared().done().contains(d::key(*project, u"Essay"_s)));
        QCOMPARE(saves.size(), 0);
    }

private:
    // The store owns the project, so the returned pointer is good only until cleanup() resets
    // m_store. Tests that count saves create their spy after this call, because it saves too.
    MeetingProject *recording(const QList<ActionItem> &items, std::vector<DocBlock> blocks)
    {
        MeetingProject *project =
            m_store->insert(std::make_unique<MeetingProject>(u"Lecture"_s, SourceKind(SourceKind::recording)));
        project->setCreatedAt(test::atOffset(2025, 3, 10, 10, 0, 0));
        MeetingSummary summary;
        summary.actionItems = items;
        project->setSummary(summary);
        if (!blocks.empty())
            project->setSummaryDocument(tst_event_done_sync_detail::document(std::move(blocks)));
        (void)m_store->save();
        return project;
    }

    std::unique_ptr<QTemporaryDir> m_folder;
    std::shared_ptr<Settings> m_settings;
    // cleanup() closes the library before the next init() replaces m_folder, which removes the old
    // folder with the database file in it.
    std::unique_ptr<LibraryStore> m_store;
};

PELKO_TEST(EventDoneSyncTest)
#include "tst_event_done_sync.moc"
