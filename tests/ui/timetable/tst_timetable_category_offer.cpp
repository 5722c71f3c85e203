/*
 * Drives the offer of course folders from a new timetable to the stored folders and what follows.
 * prepare() turns courses into rows, and the sheet comes up after a delay on the manual clock.
 * create() stores the ticked rows that are still new and raises a toast; its Undo deletes those
 * folders, and once the Undo time is over the ones left go to the backfill, which asks the fake
 * gateway. Most tests call the offer directly, while sheet() goes through the host and its
 * buttons. Time passes when a test advances the clock, so both sides of a delay can be checked to
 * the millisecond.
 */
#include "core/snackbar_center.h"
#include "courses/category_suggester.h"
#include "ui/timetable/timetable_editor_fixture.h"
#include "ui/kit/kit_looks.h"
#include "model/meeting_summary.h"
#include "model/project_status.h"
#include "support/accessible_tree.h"
#include "support/gateway_replies.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/sheet_dialog.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/timetable/timetable_category_offer.h"
#include "ui/timetable/timetable_category_offer_host.h"
#include "ui/timetable/timetable_category_offer_sheet.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace tst_timetable_category_offer_detail {


// Weekdays start at 2 and wrap within 1 to 7: the sixth course gets 7, the seventh 7 % 7 + 1 = 1.
// Start and end are the same for all, so the title is what tells the courses apart.
QList<TimetableCourse> classes(const QStringList &titles)
{
    QList<TimetableCourse> made;
    int weekday = 1;
    for (const QString &title : titles)
        made.append(test::CoursesFixture::course(title, weekday++ % 7 + 1, 480, 570));
    return made;
}

QStringList names(const QList<TimetableCategoryOffer::Row> &rows)
{
    QStringList made;
    for (const TimetableCategoryOffer::Row &row : rows)
        made.append(row.name);
    return made;
}

} // namespace tst_timetable_category_offer_detail

// Each test gets a new fixture state and a new offer. The offer's random choice is replaced by a
// fixed one, so colours can be compared exactly.
class TimetableCategoryOfferTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fixture.startServer()); }
    // Unset at the end, so nothing that runs later in this process takes the address of this
    // class's server.
    void cleanupTestCase() { qunsetenv(kAPIBaseURLVariable); }
    void init()
    {
        m_fixture.setUp();
        // Set after setUp(), which makes a new offer for each test. It answers 4 whatever the
        // bound, and notes the bound so a test can check the range asked for.
        m_fixture.offer->setRandomIndex([this](qint64 bound) {
            m_randomBounds.append(bound);
            return qint64(4);
        });
        m_randomBounds.clear();
    }
    void cleanup() { m_fixture.tearDown(); }

    void everyFolderExistsShowsNothing()
    {
        using namespace tst_timetable_category_offer_detail;
        m_fixture.addFolder(u"CALC"_s);
        m_fixture.addFolder(u"art"_s);
        QSignalSpy shown(m_fixture.offer.get(), &TimetableCategoryOffer::isShowingChanged);
        // Folder names are matched without regard to capitals or outer spaces: "Calc" meets "CALC"
        // and " Art " meets "art". With no new name left there are no rows at all, the same as for
        // an empty timetable.
        m_fixture.offer->prepare(classes({u"Calc"_s, u" Art "_s}), m_fixture.store.get());
        QVERIFY(m_fixture.offer->rows().isEmpty());
        m_fixture.offer->prepare({}, m_fixture.store.get());
        QVERIFY(m_fixture.offer->rows().isEmpty());
        // The full delay passes at once, so a sheet that was wrongly scheduled would have sent its
        // signal by now.
        m_fixture.clock->advance(TimetableCategoryOffer::kShowDelay);
        QCOMPARE(shown.size(), 0);
    }

    void rowsTheirColoursAndTicks()
    {
        using namespace tst_timetable_category_offer_detail;
        m_fixture.addFolder(u"history"_s);
        // A name from a long course code read off a photo keeps its first 40 characters, markup and all.
        const QString longCode = u"<b>"_s + QString(60, u'x');
        QList<TimetableCourse> courses = classes({u"Algebra"_s, u"History"_s, u"Chem"_s, u"Bio"_s, u"Art"_s,
                                                  u"Music"_s, u"Drama"_s, u"Lab"_s});
        // The code takes the place of the title "Lab" as the row's name. Cut to 40 characters it
        // is "<b>" and 37 of the 60 x's.
        courses.last().code = longCode;
        m_fixture.offer->prepare(courses, m_fixture.store.get());
        const QList<TimetableCategoryOffer::Row> rows = m_fixture.offer->rows();
        QCOMPARE(names(rows), (QStringList{u"Algebra"_s, u"History"_s, u"Chem"_s, u"Bio"_s, u"Art"_s, u"Music"_s,
                                           u"Drama"_s, longCode.left(40)}));
        QList<qint64> colours;
        for (const TimetableCategoryOffer::Row &row : rows)
            colours.append(row.color);
        // The first seven rows take colours 0 to 6 by position, and History uses up 1 although its
        // folder exists. The eighth has no colour left and takes a random one: bound 7, answer 4.
        QCOMPARE(colours, (QList<qint64>{0, 1, 2, 3, 4, 5, 6, 4}));
        QCOMPARE(m_randomBounds, QList<qint64>{7});
        QVERIFY(rows[1].exists);
        QVERIFY(!rows[1].checked);
        // Eight rows less History, whose folder exists.
        QCOMPARE(m_fixture.offer->selectedCount(), 7);

        // Ticking and clearing all pass over the row whose folder exists, and so does toggle().
        // The last toggle is on a new row, which brings 7 down to 6.
        m_fixture.offer->setAllChecked(false);
        QCOMPARE(m_fixture.offer->selectedCount(), 0);
        QVERIFY(!m_fixture.offer->rows()[1].checked);
        m_fixture.offer->setAllChecked(true);
        QCOMPARE(m_fixture.offer->selectedCount(), 7);
        QVERIFY(!m_fixture.offer->rows()[1].checked);
        m_fixture.offer->toggle(rows[1].id);
        QVERIFY(!m_fixture.offer->rows()[1].checked);
        m_fixture.offer->toggle(rows[0].id);
        QCOMPARE(m_fixture.offer->selectedCount(), 6);
    }

    void theSheetFollowsAfterItsDelay()
    {
        using namespace tst_timetable_category_offer_detail;
        QSignalSpy shown(m_fixture.offer.get(), &TimetableCategoryOffer::isShowingChanged);
        m_fixture.offer->prepare(classes({u"Calc"_s}), m_fixture.store.get());
        // One millisecond short of the delay nothing shows; the next one brings the sheet up.
        m_fixture.clock->advance(TimetableCategoryOffer::kShowDelay - std::chrono::milliseconds(1));
        QVERIFY(!m_fixture.offer->isShowing());
        m_fixture.clock->advance(std::chrono::milliseconds(1));
        QVERIFY(m_fixture.offer->isShowing());
        m_fixture.offer->withdraw();
        QVERIFY(!m_fixture.offer->isShowing());
        QVERIFY(m_fixture.offer->rows().isEmpty());
        // One signal for showing and one for withdrawing. Withdrawing during the wait below adds
        // none, so the count stays at two.
        QCOMPARE(shown.size(), 2);

        // Withdrawn while waiting: the sheet never comes.
        m_fixture.offer->prepare(classes({u"Calc"_s}), m_fixture.store.get());
        m_fixture.clock->advance(std::chrono::milliseconds(300));
        m_fixture.offer->withdraw();
        m_fixture.clock->advance(std::chrono::milliseconds(300));
        QVERIFY(!m_fixture.offer->isShowing());
        QCOMPARE(shown.size(), 2);
    }

    // Create takes the ticked new rows after the largest sort index, but not a name made by hand meanwhile.
    void createSkipsFoldersMadeMeanwhile()
    {
        using namespace tst_timetable_category_offer_detail;
        m_fixture.addFolder(u"Old"_s, 4);
        m_fixture.offer->prepare(classes({u"Calc"_s, u"Bio"_s, u"Art"_s, u"Chem"_s}), m_fixture.store.get());
        // Unticks Chem, the fourth row, which therefore must not become a folder.
        m_fixture.offer->toggle(m_fixture.offer->rows()[3].id);
        m_fixture.addFolder(u"BIO"_s, 1);
        // Saved first, so that the later check for unsaved changes speaks for create() alone.
        QVERIFY(m_fixture.store->save());
        m_fixture.clock->advance(TimetableCategoryOffer::kShowDelay);
        m_fixture.offer->create(m_fixture.store.get());
        QVERIFY(!m_fixture.offer->isShowing());
        QVERIFY(m_fixture.offer->rows().isEmpty());

        QHash<QString, std::pair<qint64, std::optional<qint64>>> made;
        for (CourseCategory *folder : folders())
            made.insert(folder->name(), {folder->sortIndex(), folder->colorIndex()});
        // Old, the BIO made by hand, Calc and Art. The new ones follow Old's sort index 4 as 5 and
        // 6, without a gap for the skipped Bio, but each keeps the colour of its row, so Art has 2
        // and not 1.
        QCOMPARE(made.size(), 4);
        QCOMPARE(made.value(u"Calc"_s), std::pair(qint64(5), std::optional<qint64>(0)));
        QCOMPARE(made.value(u"Art"_s), std::pair(qint64(6), std::optional<qint64>(2)));
        QVERIFY(!m_fixture.store->hasChanges());
        QCOMPARE(m_fixture.toast()->message, u"Created 2 categories"_s);

        // Nothing left to create: no toast.
        SnackbarCenter::shared().dismiss(m_fixture.toast()->id);
        // The only row is overtaken by a folder made by hand under the same name in small letters.
        // create() is called here before the sheet has shown, so it doesn't depend on it.
        m_fixture.offer->prepare(classes({u"Math"_s}), m_fixture.store.get());
        m_fixture.addFolder(u"math"_s);
        m_fixture.offer->create(m_fixture.store.get());
        QVERIFY(!m_fixture.toast());
    }

    void undoDeletesExactlyTheCreatedFolders()
    {
        using namespace tst_timetable_category_offer_detail;
        CourseCategory *kept = m_fixture.addFolder(u"Kept"_s);
        const QUuid keptID = kept->id();
        // Three cases for the Undo: a recording filed in one new folder and suggested for the
        // other, one that is just suggested, and one that belongs to an older folder and must stay
        // as it is.
        MeetingProject *filed = m_fixture.addRecording(u"filed"_s, test::CoursesFixture::monday(9, 0));
        MeetingProject *suggested = m_fixture.addRecording(u"suggested"_s, test::CoursesFixture::monday(9, 0));
        MeetingProject *other = m_fixture.addRecording(u"other"_s, test::CoursesFixture::monday(9, 0));
        other->setCategoryID(keptID);
        other->setSuggestedCategoryID(keptID);
        m_fixture.offer->prepare(classes({u"Calc"_s, u"Art"_s}), m_fixture.store.get());
        m_fixture.offer->create(m_fixture.store.get());
        QCOMPARE(m_fixture.toast()->message, u"Created 2 categories"_s);
        // The ids are gathered before the Undo, because the new folders are gone after it and the
        // settings keys below are built from them.
        QHash<QString, QUuid> ids;
        for (CourseCategory *folder : folders())
            ids.insert(folder->name(), folder->id());
        filed->setCategoryID(ids.value(u"Calc"_s));
        filed->setSuggestedCategoryID(ids.value(u"Art"_s));
        suggested->setSuggestedCategoryID(ids.value(u"Calc"_s));
        QVERIFY(m_fixture.store->save());

        // The Undo comes 5.9 seconds after creating and still has to work.
        m_fixture.clock->advance(std::chrono::milliseconds(5900));
        SnackbarCenter::shared().undo();
        QStringList left;
        for (CourseCategory *folder : folders())
            left.append(folder->name());
        QCOMPARE(left, QStringList{u"Kept"_s});
        // Both links are cleared along with the folders, or the recordings would point at ids that
        // no longer exist. The changes are saved as part of the Undo.
        QVERIFY(!filed->categoryID());
        QVERIFY(!filed->suggestedCategoryID());
        QVERIFY(!suggested->suggestedCategoryID());
        QCOMPARE(other->categoryID(), std::optional(keptID));
        QCOMPARE(other->suggestedCategoryID(), std::optional(keptID));
        QVERIFY(!m_fixture.store->hasChanges());

        // The time at which the backfill would start passes after the Undo, and it must find
        // nothing to do.
        m_fixture.clock->advance(TimetableCategoryOffer::kBackfillDelay);
        // boolValue() returns an optional, so this checks that the key was never written, not that
        // it is false.
        QVERIFY(!Settings::standard().boolValue(CategorySuggester::backfillKey(ids.value(u"Calc"_s))));
        QVERIFY(m_fixture.chatRequests().isEmpty());
    }

    // Past the Undo, each new folder that still exists is handed to the backfill, which asks the gateway.
    void backfillAfterTheUndoWindow()
    {
        using namespace tst_timetable_category_offer_detail;
        MeetingProject *recording = m_fixture.addRecording(u"Week 1"_s, test::CoursesFixture::monday(9, 0));
        MeetingSummary summary;
        summary.basicInfo.topic = u"Limits"_s;
        recording->setSummary(summary);
        recording->setStatusRaw(ProjectStatus(ProjectStatus::completed).toRaw());
        // The answer is put in place before the clock moves, since the request goes out as soon as
        // the delay is over. R1 stands for the one recording of this test.
        m_fixture.answerChat(test::chatReply(u"{\"matches\": [\"R1\"]}"_s));
        m_fixture.offer->prepare(classes({u"Calc"_s, u"Art"_s}), m_fixture.store.get());
        m_fixture.offer->create(m_fixture.store.get());
        QHash<QString, QUuid> ids;
        for (CourseCategory *folder : folders())
            ids.insert(folder->name(), folder->id());
        // Art is deleted by hand while Undo is still possible, so the backfill has to look at what
        // exists when it starts and leave Art out.
        m_fixture.store->remove(m_fixture.store->category(ids.value(u"Art"_s)));
        QVERIFY(m_fixture.store->save());

        m_fixture.clock->advance(TimetableCategoryOffer::kBackfillDelay - std::chrono::milliseconds(1));
        // Still unwritten one millisecond before the delay is over; the next one sets the key for
        // Calc.
        QVERIFY(!Settings::standard().boolValue(CategorySuggester::backfillKey(ids.value(u"Calc"_s))));
        m_fixture.clock->advance(std::chrono::milliseconds(1));
        QCOMPARE(Settings::standard().boolValue(CategorySuggester::backfillKey(ids.value(u"Calc"_s))),
                 std::optional(true));
        QVERIFY(!Settings::standard().boolValue(CategorySuggester::backfillKey(ids.value(u"Art"_s))));
        QVERIFY(m_fixture.server.waitForRequests(1));
        // One request for two created folders, and its text names Calc, so none was sent for Art.
        QCOMPARE(m_fixture.chatRequests().size(), 1);
        QVERIFY(test::messageContent(m_fixture.chatRequests().first(), u"user"_s).startsWith(u"Folder: Calc\n"_s));
        // The answer comes over a real connection, which the manual clock doesn't drive, so this
        // waits in real time.
        QTRY_COMPARE_WITH_TIMEOUT(recording->suggestedCategoryID(), std::optional(ids.value(u"Calc"_s)),
                                  test::kHangLimitMs);
    }

    void sheet()
    {
        using namespace tst_timetable_category_offer_detail;
        m_fixture.addFolder(u"art"_s);
        QWidget window;
        window.resize(800, 700);
        // The window owns the host as its child. It asks for the store through a function, so it
        // gets the store in use at the time of the call.
        new TimetableCategoryOfferHost(*m_fixture.offer, [this] { return m_fixture.store.get(); }, &window);
        window.show();
        m_fixture.offer->prepare(classes({u"CS 101 Intro"_s, u"Art"_s, u"calc"_s}), m_fixture.store.get());
        auto *host = window.findChild<TimetableCategoryOfferHost *>();
        QVERIFY(!host->sheet());
        m_fixture.clock->advance(TimetableCategoryOffer::kShowDelay);
        QVERIFY(host->sheet());
        QCOMPARE(host->sheet()->windowModality(), Qt::WindowModal);
        // The host's sheet is the dialog around it; the rows and buttons belong to its content.
        auto *sheet = qobject_cast<TimetableCategoryOfferSheet *>(host->sheet()->content());
        QVERIFY(sheet);
        const QList<StyledButton *> rows = sheet->rowButtons();
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows[0]->isEnabled());
        // Art has its folder already, so its row can't be clicked and doesn't count: three rows,
        // two to create.
        QVERIFY(!rows[1]->isEnabled());
        QCOMPARE(sheet->createButton()->text(), u"Create 2 Categories"_s);
        QCOMPARE(sheet->selectAllButton()->text(), u"Deselect All"_s);
        // The title line shows only where it says more than the name: "CS 101 Intro" under "CS", none for "calc".
        QCOMPARE(m_fixture.offer->rows()[0].name, u"CS"_s);
        // The second line of text makes the "CS" row taller than the one for "calc".
        QCOMPARE(rows[0]->height() > rows[2]->height(), true);
        // The folder picture beside the title is left out of what assistive technologies read.
        QWidget *icon = sheet->findChild<QWidget *>(u"TimetableCategoryOfferIcon"_s);
        QVERIFY(icon);
        QVERIFY(pelko::test::hiddenFromAccessibility(sheet, icon));

        // Unticking CS leaves one, with the singular on the button, and the other button turns to
        // Select All. Clicking that gives two again, clicking it once more gives none, and with
        // nothing to create the button is disabled. Art stays unticked throughout.
        QTest::mouseClick(sheet->rowButtons()[0], Qt::LeftButton);
        QCOMPARE(sheet->createButton()->text(), u"Create 1 Category"_s);
        QCOMPARE(sheet->selectAllButton()->text(), u"Select All"_s);
        QTest::mouseClick(sheet->selectAllButton(), Qt::LeftButton);
        QCOMPARE(sheet->createButton()->text(), u"Create 2 Categories"_s);
        QTest::mouseClick(sheet->selectAllButton(), Qt::LeftButton);
        QCOMPARE(sheet->createButton()->text(), u"Create 0 Categories"_s);
        QVERIFY(!sheet->createButton()->isEnabled());
        QVERIFY(!m_fixture.offer->rows()[1].checked);

        // Not Now stores nothing; the next timetable is offered afresh.
        QTest::keyClick(sheet, Qt::Key_Escape);
        QVERIFY(!m_fixture.offer->isShowing());
        QVERIFY(!host->sheet());
        // Just the "art" folder from the start.
        QCOMPARE(folders().size(), 1);
        m_fixture.offer->prepare(classes({u"CS 101 Intro"_s, u"Art"_s, u"calc"_s}), m_fixture.store.get());
        m_fixture.clock->advance(TimetableCategoryOffer::kShowDelay);
        QVERIFY(host->sheet());
        // Both new rows are ticked again, although they were all unticked when the last sheet was
        // closed.
        QCOMPARE(m_fixture.offer->selectedCount(), 2);
        // Fetched again, because the first sheet closed with Escape and this is a new one.
        sheet = qobject_cast<TimetableCategoryOfferSheet *>(host->sheet()->content());
        QTest::keyClick(sheet, Qt::Key_Return);
        QVERIFY(!host->sheet());
        // Return creates both ticked rows, which makes three folders with "art".
        QCOMPARE(folders().size(), 3);
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        using namespace tst_timetable_category_offer_detail;
        const kit_test::RowLook look;
        m_fixture.addFolder(u"Art"_s);
        // Puts the different kinds of row in one picture: names cut from a longer title, a folder
        // that exists, and a title with markup. The toggle below leaves Calculus unticked.
        m_fixture.offer->prepare(classes({u"CS 101 Introduction to Programming"_s, u"Art"_s, u"Calculus"_s,
                                  u"Linear Algebra: Vectors"_s, u"<b>Physics</b> Lab"_s}),
                         m_fixture.store.get());
        m_fixture.offer->toggle(m_fixture.offer->rows()[2].id);
        // Built without the host, so no delay has to pass first, and the sheet's callback does
        // nothing.
        SheetDialog dialog(new TimetableCategoryOfferSheet(*m_fixture.offer, [] {}),
                           [] { return themeWindowBackground(); }, {}, nullptr);
        dialog.show();
        const QString path = test::saveWidgetPng(&dialog, u"timetable-category-offer-"_s + look.suffix());
        // An image that can't be loaded has no size, so a picture that wasn't written fails here
        // too.
        QCOMPARE(QImage(path).size(), dialog.size());
    }

private:
    QList<CourseCategory *> folders() const
    {
        // A failed fetch gives an empty list, so the test fails on its counts and names instead of
        // reading a missing result.
        return m_fixture.store->fetchCategories().value_or(QList<CourseCategory *>());
    }

    test::TimetableEditorFixture m_fixture;
    // Holds one entry per random choice, so comparing it with a list of just 7 also shows that a
    // single colour was drawn.
    QList<qint64> m_randomBounds;
};

PELKO_TEST(TimetableCategoryOfferTest)
#include "tst_timetable_category_offer.moc"
