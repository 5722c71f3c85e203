// The bin page on a real library file: its order, its rows' texts, restoring with the toast's undo on the manual
// clock, the confirmation before a delete forever, the list following recordings binned elsewhere, and its
// pictures in both looks and both languages.
#include "core/app_language.h"
#include "core/clock.h"
#include "core/date_formatters.h"
#include "core/dialog_center.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "platform/in_memory_key_storage.h"
#include "platform/keychain_store.h"
#include "processing/processing_coordinator.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/time_zone_override.h"
#include "support/widget_snapshot.h"
#include "ui/kit/dialog_host.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"
#include "ui/trash/trash_list.h"
#include "ui/trash/trash_row.h"
#include "ui/trash/trash_view.h"

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace pelko;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tst_trash_view_detail {

// Everything a bin page needs, on a temporary folder and a clock that stands still. It replaces
// process-wide services (clock, settings, key storage, language, dialogs) and puts them back or
// clears them at the end, so only one may live at a time. Tests declare it before the view, which
// makes the view go first, while the store and coordinator it was given still exist.
struct Bin {
    // The start is exactly noon UTC, so going back by whole days keeps the time at 12:00 in the
    // expected texts.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(Date::fromUnixSeconds(1778241600)); // 2026-05-08
    std::unique_ptr<QTemporaryDir> folder = std::make_unique<QTemporaryDir>();
    std::unique_ptr<LibraryStore> store;
    std::unique_ptr<ProcessingCoordinator> coordinator;

    Bin()
    {
        // The clock comes first, so that whatever is created below already runs on it.
        Clock::setShared(clock);
        Settings::setStandard(std::make_shared<Settings>(folder->filePath(u"settings.json"_s)));
        KeychainStore::setStorage(std::make_shared<InMemoryKeyStorage>());
        // Clearing the cache after the storage is swapped keeps values read by an earlier test
        // from showing up here.
        KeychainStore::clearCacheForTesting();
        // English is the base for the expected texts. Tests in Chinese switch after this
        // constructor and before they build their view.
        AppLanguage::applyLive(AppLanguage::en);
        store = std::move(*LibraryStore::open(folder->filePath(u"library.sqlite"_s)));
        coordinator = std::make_unique<ProcessingCoordinator>();
        // The presenter turns each dialog down by returning false, and the tests then read the
        // dialog from the center's current() and answer it with choose().
        DialogCenter::shared().setAlertPresenter([](const DialogModel &) { return false; });
    }
    ~Bin()
    {
        // The dialog and toast centers are shared by the whole process, so anything still open
        // would leak into the next test.
        DialogCenter::shared().dismiss();
        const auto &toast = SnackbarCenter::shared().current();
        SnackbarCenter::shared().dismiss(toast ? std::optional(toast->id) : std::nullopt);
        // Pending calls run now, while the coordinator and the store they may need are still
        // alive. Letting go of those two first would leave the calls with nothing to work on.
        clock->advance(1h); // every pending call ends
        // The coordinator goes before the store, in the reverse of the order they were made, and
        // the shared clock is taken away last.
        coordinator.reset();
        store.reset();
        KeychainStore::setStorage(nullptr);
        KeychainStore::clearCacheForTesting();
        AppLanguage::resetForTesting();
        Settings::setStandard(nullptr);
        Clock::setShared(nullptr);
    }

    // A recording binned `secondsAgo` before now.
    MeetingProject *binned(const QString &title, double secondsAgo, SourceKind kind = SourceKind::recording,
                           double duration = 0)
    {
        MeetingProject *project = store->insert(std::make_unique<MeetingProject>(title, kind));
        // The store owns the recording, so the returned pointer holds only until the recording is
        // removed. A larger secondsAgo means an earlier deletion and a lower place in the list.
        project->setDeletedAt(clock->now().addingTimeInterval(-secondsAgo));
        project->setDurationSeconds(duration);
        // QVERIFY leaves its function with a plain return when it fails, which a function
        // returning a pointer does not allow. The lambda returns nothing, so it can hold the
        // check. A failure is recorded, but this function still goes on.
        [&] { QVERIFY(store->save()); }();
        return project;
    }

    // Posted events go first, because they bring the list up to date and so start the animations
    // that are then stepped to their end. The manual clock does not move, so a toast's time does
    // not run out here.
    void settle(TrashView &view)
    {
        QCoreApplication::processEvents();
        test::stepAnimations(&view, 1500);
    }
};

// Reads only rows that have been built, so it stands for the whole list just where that is short
// enough to be built in full.
QStringList titles(const TrashView &view)
{
    QStringList result;
    for (const TrashRow *row : view.list()->builtRows())
        result.append(row->titleText());
    return result;
}

// An empty string means that no toast is showing.
QString toastMessage()
{
    const auto &toast = SnackbarCenter::shared().current();
    return toast ? toast->message : QString();
}

} // namespace tst_trash_view_detail

// The tests call the view's buttons, menus and methods directly and answer dialogs through the
// shared center. After a change they call settle or process events before they read the rows,
// since the list catches up with the store later than the store itself changes.
class TrashViewTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rowsNewestDeletionFirstAndStable()
    {
        tst_trash_view_detail::Bin bin;
        // Inserted out of order on purpose: deletions 10, 100, 100 and 300 seconds ago must come
        // out in that order, with the two equal times keeping their insertion order, A before B.
        bin.binned(u"Oldest"_s, 300);
        bin.binned(u"Tie A"_s, 100);
        bin.binned(u"Newest"_s, 10);
        bin.binned(u"Tie B"_s, 100);
        // This recording has no deletion date, so it must not appear in the bin.
        bin.store->insert(std::make_unique<MeetingProject>(u"Live"_s, SourceKind::recording));
        QVERIFY(bin.store->save());
        TrashView view(bin.store.get(), bin.coordinator.get());
        QStringList sorted;
        for (const MeetingProject *project : view.sortedTrashed())
            sorted.append(project->title());
        QCOMPARE(sorted, (QStringList{u"Newest"_s, u"Tie A"_s, u"Tie B"_s, u"Oldest"_s}));
        view.resize(640, 480);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(tst_trash_view_detail::titles(view), sorted);
        QVERIFY(!view.showsEmptyState());
        // isHidden tells whether a button was hidden itself, so the same check also works in tests
        // that never show the view.
        QVERIFY(!view.restoreAllButton()->isHidden() && !view.deleteAllButton()->isHidden());
        QCOMPARE(view.titleText(), u"Bin"_s);
    }

    void rowsAreBuiltNearTheViewportOnly()
    {
        tst_trash_view_detail::Bin bin;
        // Recording i was binned 10 + i seconds ago, so its number is also its place in the list.
        for (int i = 0; i < 200; ++i)
            bin.binned(u"Recording %1"_s.arg(i), 10 + i);
        TrashView view(bin.store.get(), bin.coordinator.get());
        view.resize(640, 480);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.list()->count(), 200);
        const QList<TrashRow *> first = view.list()->builtRows();
        // The limit of 40 is a loose one: it proves that most of the 200 rows are not built
        // without tying the test to a row height.
        QVERIFY(!first.isEmpty() && first.size() < 40);
        QCOMPARE(first.first()->titleText(), u"Recording 0"_s);
        // The rows at the end are read right after the jump, with no events processed in between,
        // so they must be built as the scroll bar moves.
        view.list()->verticalScrollBar()->setValue(view.list()->verticalScrollBar()->maximum());
        const QList<TrashRow *> last = view.list()->builtRows();
        QVERIFY(last.size() < 40);
        QCOMPARE(last.last()->titleText(), u"Recording 199"_s);
    }

    void detailLineAndIcon_data()
    {
        QTest::addColumn<double>("deletedDaysAgo");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("icon");
        QTest::newRow("this year, no length") << 2.0 << 0.0 << u"recording"_s << u"Deleted May 6 · 12:00"_s
                                              << u"waveform"_s;
        // 200 days before 8 May 2026 is 20 October 2025, so the year is written out. The length
        // comes from durationText, which keeps its format out of this test.
        QTest::newRow("another year, with length") << 200.0 << 125.0 << u"audio"_s
                                                   << u"Deleted Oct 20, 2025 · 12:00 · "_s + durationText(125)
                                                   << u"doc.text"_s;
        // A length below zero is left out just like zero, and a kind that is not known gets the
        // document icon.
        QTest::newRow("unknown kind, negative length") << 0.0 << -1.0 << u"hologram"_s << u"Deleted May 8 · 12:00"_s
                                                       << u"doc.text"_s;
    }
    void detailLineAndIcon()
    {
        QFETCH(double, deletedDaysAgo);
        QFETCH(double, duration);
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        QFETCH(QString, icon);
        // The zone is fixed because the detail line shows a local time. Anywhere else, noon UTC
        // would read differently and could even fall on another day.
        test::TimeZoneOverride zone(u"UTC"_s);
        tst_trash_view_detail::Bin bin;
        MeetingProject *project = bin.binned(u"Talk"_s, deletedDaysAgo * 86400, SourceKind::recording, duration);
        // The kind is set as raw text after the recording is made, so that a row can also use a
        // word that is no known kind.
        project->setSourceKindRaw(kind);
        QCOMPARE(TrashRow::detailLine(*project, bin.clock->now()), expected);
        QCOMPARE(TrashRow::iconName(*project), icon);
        // Without a deletion date only the length remains, and with no positive length either the
        // line is empty.
        project->setDeletedAt(std::nullopt);
        QCOMPARE(TrashRow::detailLine(*project, bin.clock->now()), duration > 0 ? durationText(duration) : QString());
    }

    void emptyBin_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("text");
        QTest::newRow("en") << false << u"Bin is empty"_s;
        QTest::newRow("zh") << true << u"回收站是空的"_s;
    }
    void emptyBin()
    {
        QFETCH(bool, chinese);
        QFETCH(QString, text);
        tst_trash_view_detail::Bin bin;
        // The language must change before the view is built, and after Bin, whose constructor sets
        // English.
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        TrashView view(bin.store.get(), bin.coordinator.get());
        QVERIFY(view.showsEmptyState());
        QCOMPARE(view.emptyText(), text);
        QVERIFY(view.restoreAllButton()->isHidden() && view.deleteAllButton()->isHidden());
        QCOMPARE(view.list()->count(), 0);
    }

    void restoreShowsToastAndUndoPutsBack_data()
    {
        QTest::addColumn<bool>("all");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("message");
        QTest::newRow("one") << false << false << u"Restored 1 recording"_s;
        QTest::newRow("all two") << true << false << u"Restored 2 recordings"_s;
        QTest::newRow("one, zh") << false << true << u"已恢复 1 条录音"_s;
    }
    void restoreShowsToastAndUndoPutsBack()
    {
        using namespace tst_trash_view_detail;
        QFETCH(bool, all);
        QFETCH(bool, chinese);
        QFETCH(QString, message);
        Bin bin;
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        MeetingProject *older = bin.binned(u"Older"_s, 60);
        MeetingProject *newer = bin.binned(u"Newer"_s, 30);
        MeetingProject *third = bin.binned(u"Third"_s, 90);
        TrashView view(bin.store.get(), bin.coordinator.get());
        view.resize(640, 480);
        // Removing the third recording leaves two, so restoring all must count to two. The list
        // settles before the click, so the view no longer holds the removed one.
        if (all) {
            bin.store->remove(third);
            QVERIFY(bin.store->save());
            bin.settle(view);
            view.restoreAllButton()->click();
        } else {
            // Only the oldest of the three clicks restore here, or rather its row does, so the
            // other two must stay in the bin.
            view.list()->rowFor(older->id())->restoreButton()->click();
        }
        QCOMPARE(toastMessage(), message);
        QVERIFY(!older->deletedAt());
        QCOMPARE(bool(newer->deletedAt()), !all);
        bin.settle(view);
        QCOMPARE(titles(view), all ? QStringList() : (QStringList{u"Newer"_s, u"Third"_s}));

        // 5900 ms is just inside the toast's six seconds, so undo still works. The animation steps
        // in settle do not count towards that time.
        bin.clock->advance(5900ms);
        SnackbarCenter::shared().undo();
        // Undo bins the recording as of now and does not bring back its old date. Older, once 60
        // seconds behind, therefore returns to the top, ahead of Newer and Third.
        QCOMPARE(older->deletedAt(), std::optional(bin.clock->now()));
        QCOMPARE(newer->deletedAt(), all ? std::optional(bin.clock->now()) : newer->deletedAt());
        bin.settle(view);
        QCOMPARE(view.list()->count(), all ? 2 : 3);
        if (!all)
            QCOMPARE(titles(view), (QStringList{u"Older"_s, u"Newer"_s, u"Third"_s}));
    }

    void toastGoesAfterSixSecondsAndTheRestoreStands()
    {
        tst_trash_view_detail::Bin bin;
        MeetingProject *project = bin.binned(u"Lecture"_s, 10);
        TrashView view(bin.store.get(), bin.coordinator.get());
        view.restore({project});
        // The toast is still there at 5999 ms and gone one millisecond later, which pins the limit
        // to exactly six seconds. Its going must not bin the recording again.
        bin.clock->advance(5999ms);
        QVERIFY(SnackbarCenter::shared().current());
        bin.clock->advance(1ms);
        QVERIFY(!SnackbarCenter::shared().current());
        QVERIFY(!project->deletedAt());
    }

    void undoSkipsARecordingRemovedMeanwhile()
    {
        tst_trash_view_detail::Bin bin;
        MeetingProject *kept = bin.binned(u"Kept"_s, 10);
        MeetingProject *gone = bin.binned(u"Gone"_s, 20);
        // The id is copied while the recording exists, because the pointer cannot be used once the
        // store has removed it.
        const QUuid goneID = gone->id();
        TrashView view(bin.store.get(), bin.coordinator.get());
        view.restore({kept, gone});
        // The sync engine applies a server delete before the user presses Undo.
        bin.store->remove(gone);
        QVERIFY(bin.store->save());
        QCoreApplication::processEvents();
        // Undo has to pass over the recording that is gone and still bin the other one. The lookup
        // by id then shows that the removed one was not brought back.
        SnackbarCenter::shared().undo();
        QVERIFY(kept->deletedAt());
        QVERIFY(!bin.store->project(goneID));
        bin.settle(view);
        QCOMPARE(tst_trash_view_detail::titles(view), QStringList{u"Kept"_s});
    }

    void confirmationWording_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("firstTitle");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("confirm");
        // The title is quoted for a single recording only. From two upwards the wording gives the
        // count, so firstTitle has no effect on the rows with three.
        QTest::newRow("one") << 1 << u"Lecture"_s << false << u"Delete “Lecture” forever?"_s << u"Delete Forever"_s;
        QTest::newRow("three") << 3 << u"Lecture"_s << false << u"Delete 3 recordings forever?"_s
                               << u"Delete 3 Forever"_s;
        QTest::newRow("one untitled") << 1 << QString() << false << u"Delete “Untitled” forever?"_s
                                      << u"Delete Forever"_s;
        QTest::newRow("one, zh") << 1 << u"讲座"_s << true << u"永久删除「讲座」？"_s << u"永久删除录音"_s;
        QTest::newRow("three, zh") << 3 << u"讲座"_s << true << u"永久删除回收站里的 3 条录音？"_s
                                   << u"永久删除 3 条录音"_s;
    }
    void confirmationWording()
    {
        QFETCH(int, count);
        QFETCH(QString, firstTitle);
        QFETCH(bool, chinese);
        QFETCH(QString, title);
        QFETCH(QString, confirm);
        tst_trash_view_detail::Bin bin;
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        // The first recording is the most recently binned, so it is also the first row, where the
        // Untitled check looks.
        for (int i = 0; i < count; ++i)
            bin.binned(i == 0 ? firstTitle : u"Other %1"_s.arg(i), 10 + i);
        TrashView view(bin.store.get(), bin.coordinator.get());
        if (count == 1 && firstTitle.isEmpty())
            QCOMPARE(view.list()->builtRows().first()->titleText(), u"Untitled"_s);
        view.deleteAllButton()->click();
        const std::optional<DialogModel> &dialog = DialogCenter::shared().current();
        QVERIFY(dialog);
        QCOMPARE(dialog->title, title);
        // The width and message are the same for one recording and for several. Only the title and
        // the confirm button depend on the count.
        QCOMPARE(dialog->width, 400.0);
        QCOMPARE(dialog->message, chinese ? u"录音文件、转录、翻译、AI 总结和 AI 对话都会被永久删除，无法恢复。"_s
                                          : u"Audio, transcript, translations, AI summary and chat will be "
                                            u"permanently deleted. This can’t be undone."_s);
        QCOMPARE(dialog->actions.size(), 2);
        // The order matters to the other tests too: they pick the cancel action as number 0 and
        // the destructive one as number 1.
        QCOMPARE(dialog->actions.at(0).title, chinese ? u"保留录音"_s : u"Keep"_s);
        QCOMPARE(dialog->actions.at(0).kind, DialogAction::Kind::cancel);
        QCOMPARE(dialog->actions.at(1).title, confirm);
        QCOMPARE(dialog->actions.at(1).kind, DialogAction::Kind::destructive);
    }

    void keepChangesNothingAndConfirmDeletesForGood()
    {
        tst_trash_view_detail::Bin bin;
        bin.binned(u"A"_s, 10);
        bin.binned(u"B"_s, 20);
        TrashView view(bin.store.get(), bin.coordinator.get());
        view.resize(640, 480);
        view.deleteAllButton()->click();
        // Choosing by the ids of the dialog and its action stands in for a click on Keep, with no
        // dialog window needed.
        DialogCenter::shared().choose(DialogCenter::shared().current()->id,
                                      DialogCenter::shared().current()->actions.at(0).id);
        bin.settle(view);
        QCOMPARE(view.list()->count(), 2);
        // The store is asked as well as the list, since the rows alone would not show whether the
        // recordings were really kept.
        QCOMPARE(bin.store->fetchProjects()->size(), 2);

        // The row's menu asks the same question for its own recording.
        TrashRow *row = view.list()->builtRows().first();
        // The view becomes the menu's parent, so the menu is freed with it. The menu is never
        // opened: triggering the action is enough.
        QMenu *menu = row->makeContextMenu(&view);
        const QList<QAction *> actions = menu->actions();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions.at(0)->text(), u"Restore"_s);
        QVERIFY(actions.at(1)->isSeparator());
        QCOMPARE(actions.at(2)->text(), u"Delete Forever…"_s);
        actions.at(2)->trigger();
        QCOMPARE(DialogCenter::shared().current()->title, u"Delete “A” forever?"_s);
        DialogCenter::shared().choose(DialogCenter::shared().current()->id,
                                      DialogCenter::shared().current()->actions.at(1).id);
        // The store has lost the recording as soon as the answer is given, while the row leaves
        // the list only after settling.
        QCOMPARE(bin.store->fetchProjects()->size(), 1);
        bin.settle(view);
        QCOMPARE(tst_trash_view_detail::titles(view), QStringList{u"B"_s});
        QVERIFY(!SnackbarCenter::shared().current()); // no toast and no undo after a delete forever
    }

    void followsRecordingsBinnedElsewhere()
    {
        tst_trash_view_detail::Bin bin;
        bin.binned(u"Earlier"_s, 10);
        MeetingProject *live = bin.store->insert(std::make_unique<MeetingProject>(u"Live"_s, SourceKind::recording));
        QVERIFY(bin.store->save());
        TrashView view(bin.store.get(), bin.coordinator.get());
        view.resize(640, 480);
        // The recording is binned through the coordinator and not through the page, so the view
        // has to notice the change by itself.
        bin.coordinator->binRecording(*live, *bin.store);
        // Only events are processed, not settle, so that the new row is caught while it is still
        // coming in. Live is binned now and Earlier ten seconds ago, so Live comes first.
        QCoreApplication::processEvents();
        QCOMPARE(tst_trash_view_detail::titles(view), (QStringList{u"Live"_s, u"Earlier"_s}));
        // On its way in, the new row scales up from 0.97 and fades in.
        TrashRow *row = view.list()->rowFor(live->id());
        QVERIFY(row->presence() < 1);
        bin.settle(view);
        QCOMPARE(row->presence(), 1.0);
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        kit_test::RowLook look;
        QFETCH(bool, chinese);
        test::TimeZoneOverride zone(u"UTC"_s);
        tst_trash_view_detail::Bin bin;
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        bin.binned(chinese ? u"线性代数 第三讲"_s : u"Linear Algebra, Lecture 3"_s, 3600, SourceKind::recording, 3125);
        bin.binned(chinese ? u"组会纪要"_s : u"Lab meeting notes"_s, 86400 * 3, SourceKind::audio, 1500);
        // Covers two cases in one row: no title, and a deletion 220 days back, which falls in 2025
        // and so shows the year.
        bin.binned(QString(), 86400 * 220, SourceKind::pdf);

        QWidget window;
        window.resize(760, 420);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *view = new TrashView(bin.store.get(), bin.coordinator.get(), &window);
        layout->addWidget(view);
        // The host is made after the page and left out of the layout. Qt stacks later siblings on
        // top, so the dialog is drawn over the rows. The window owns both and goes before the Bin.
        auto *host = new DialogHost(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        view->list()->builtRows().at(1)->setHovering(true);
        test::stepAnimations(&window, 500);
        const QString rows = test::saveWidgetPng(&window, u"trash-rows-"_s + look.suffix());
        // Reading the picture back proves that a file was written and can be decoded.
        QVERIFY(!QImage(rows).isNull());

        view->deleteAllButton()->click();
        // The host is stepped first so that the card exists, and the card is then stepped by
        // itself to finish its own entrance before the picture is taken.
        test::stepAnimations(host, 1500);
        QVERIFY(host->card());
        test::stepAnimations(host->card(), 1500);
        test::saveWidgetPng(&window, u"trash-confirm-"_s + look.suffix());
        DialogCenter::shared().choose(DialogCenter::shared().current()->id,
                                      DialogCenter::shared().current()->actions.at(1).id);
        // Events come before the animation steps for the same reason as in settle: the rows start
        // to leave only once the list has heard of the deletion.
        QCoreApplication::processEvents();
        test::stepAnimations(&window, 1500);
        QVERIFY(view->showsEmptyState());
        test::saveWidgetPng(&window, u"trash-empty-"_s + look.suffix());
    }
};

PELKO_TEST(TrashViewTest)
#include "tst_trash_view.moc"
