// Ticking a to-do of the summary document reaches the events of the action item with the same task; a changed
// text, a block of another kind or an unchanged tick does not.
#include "events/todo_changes.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace pelko;

namespace pelko::tst_todo_changes_detail {

// The kind can be changed so that a block with the same text can be something other than a to-do.
DocBlock todo(const QString &text, bool checked, DocBlockKind kind = DocBlockKind::todo)
{
    DocBlock block;
    block.kind = kind;
    block.checked = checked;
    // The second run is a time mark tied to a segment. The expected changes hold only the trimmed
    // text, so this run must stay out of the task.
    block.runs = {DocRun{text}, DocRun{.text = u"00:03"_s, .segment = 2}};
    return block;
}

} // namespace pelko::tst_todo_changes_detail

class TodoChangesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void changedTicksReachTheirActionItems()
    {
        namespace d = tst_todo_changes_detail;
        SummaryDocument before;
        before.blocks = {d::todo(u"Read chapter 4  "_s, false), d::todo(u"Old text"_s, false),
                         d::todo(u"Plain"_s, false, DocBlockKind::bullet), d::todo(u"Submit lab"_s, true),
                         d::todo(u"Same"_s, true)};
        SummaryDocument after = before;
        after.blocks[0].checked = true;
        // Blocks are paired by position. The tick differs here too, but the new text makes it
        // another task.
        after.blocks[1] = d::todo(u"New text"_s, true);
        after.blocks[2] = d::todo(u"Plain"_s, true);
        // Taking a tick away counts as a change as well and is reported with false.
        after.blocks[3].checked = false;
        QCOMPARE(todoChanges(before, after),
                 (QList<TodoChange>{{u"Read chapter 4"_s, true}, {u"Submit lab"_s, false}}));

        auto store = std::move(LibraryStore::openInMemory().value());
        MeetingProject *project =
            store->insert(std::make_unique<MeetingProject>(u"Lecture"_s, SourceKind(SourceKind::recording)));
        // The items stand in the other order than the blocks, and one starts with a dash. Matching
        // goes by the task text without that mark, and the calls follow the order of the blocks.
        project->setSummaryData(QByteArray(R"({"actionItems":[{"task":"- Submit lab"},{"task":"Read chapter 4"}]})"));
        QStringList marked;
        setTodoDoneHandler([&marked](const ActionItem &item, MeetingProject &, LibraryStore *, bool done) {
            marked << item.task + (done ? u" done"_s : u" open"_s);
        });
        applyTodoChanges(before, after, *project, store.get());
        // The handler is global and holds a reference to marked, so it is removed before marked
        // goes out of scope.
        setTodoDoneHandler({});
        QCOMPARE(marked, (QStringList{u"Read chapter 4 done"_s, u"- Submit lab open"_s}));
    }
};

PELKO_TEST(TodoChangesTest)
#include "tst_todo_changes.moc"
