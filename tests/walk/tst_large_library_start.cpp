// A signed-in start on a library of a couple of thousand recordings that kept no search texts (a library from a
// build before they were kept): they are all filled in once the pages have painted, a slice a turn, and the Today
// page must hear that as one change. Heard one recording at a time, the page made its Recent and Next 7 Days columns
// anew for each, which on ten thousand recordings kept the window from painting its pages for over a minute. Each
// rebuild leaves the columns it replaced for deletion, so their number tells how often the page was made, whatever
// the machine's speed.
#include "app/interrupted_processing_repair.h"
#include "app/main_window.h"
#include "library/library_store.h"
#include "library/search_text_backfill.h"
#include "model/meeting_project.h"
#include "model/source_kind.h"
#include "support/test_registry.h"
#include "ui/today/today_view.h"
#include "walk/walk_window.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTest>
#include <QWidget>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::test {

// Counts the widgets of a Today page that are deleted later (the columns a rebuild of its lists replaced).
class TodayColumnDisposals : public QObject
{
    Q_OBJECT
public:
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::DeferredDelete) {
            if (auto *widget = qobject_cast<QWidget *>(watched)) {
                for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
                    if (qobject_cast<TodayView *>(up)) {
                        ++count;
                        break;
                    }
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace pelko::test

class LargeLibraryStartTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void searchTextsFilledInAsOneChange()
    {
        using namespace pelko;
        using namespace pelko::test;
        constexpr int kRecordings = 2'000;
        InterruptedProcessingRepair::resetForTesting();
        WalkWindow walk(WalkAccount::signedIn, Look::all().first());
        LibraryStore &library = walk.library();
        for (int i = 0; i < kRecordings; ++i)
            library.insert(std::make_unique<MeetingProject>(u"Lecture %1"_s.arg(i), SourceKind::audio));
        QVERIFY(library.save());

        TodayColumnDisposals disposals;
        qApp->installEventFilter(&disposals);
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        walk.settle();
        // They are filled in after the pages have painted, a slice a turn.
        QVERIFY(walk.settleUntil([&library] { return !SearchTextBackfill::isPending(library); }));
        walk.settle();
        qApp->removeEventFilter(&disposals);

        // The backfill after the start did fill them in.
        const auto projects = library.fetchProjects();
        QVERIFY(projects);
        QCOMPARE(projects->size(), kRecordings);
        QVERIFY(!projects->first()->searchText().isEmpty());
        QVERIFY(!projects->last()->searchText().isEmpty());
        // The page is made a few times on the way up (the library's contents, the account, the events); once a
        // recording it was made thousands of times.
        QVERIFY2(disposals.count < 50, qPrintable(u"the Today page's lists were replaced %1 times"_s.arg(disposals.count)));
        TodayView *today = walk.window()->findChild<TodayView *>();
        QVERIFY(today);
    }
};

PELKO_TEST(LargeLibraryStartTest)
#include "tst_large_library_start.moc"
