// The course-and-chapters outline: page heights, which page opens, picks and their callbacks, the hidden page and
// the chapter marker.
#include "core/app_language.h"
#include "model/course_category.h"
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/notes/notes_outline_pages.h"

#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {
namespace notes_outline_pages_test {

// The courses a test hands to NotesOutlinePages, which takes plain pointers. owned keeps the
// objects alive and list points at them, so this struct has to outlive the pages built from it.
// The pointers stay good while owned grows, because the vector moves only the unique_ptrs and not
// the courses on the heap.
struct Courses {
    std::vector<std::unique_ptr<CourseCategory>> owned;
    QList<CourseCategory *> list;
    explicit Courses(const QStringList &names)
    {
        for (const QString &name : names) {
            // The size is read before the push, so the courses are numbered from 0: of Biology and
            // Physics the first gets 0 and the second 1.
            owned.push_back(std::make_unique<CourseCategory>(name, qint64(owned.size())));
            list.append(owned.back().get());
        }
    }
};

// The index counts from 0, the title from 1 and the date from 3: chapters(2) gives index 0 with
// "Class 1" and "Mar 3", then index 1 with "Class 2" and "Mar 4". The ids are new on each call, so
// a second call describes other chapters, even with the same titles.
std::vector<ChainedNotes::Chapter> chapters(int count, const QString &title = u"Class"_s)
{
    std::vector<ChainedNotes::Chapter> result;
    for (int i = 0; i < count; ++i)
        result.push_back({QUuid::createUuid(), i, u"%1 %2"_s.arg(title).arg(i + 1), u"Mar %1"_s.arg(i + 3)});
    return result;
}

} // namespace notes_outline_pages_test

namespace nop = notes_outline_pages_test;

class NotesOutlinePagesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function and each data row. The tests compare English texts such as
    // "No Course", so the language must not depend on the machine or on what ran before.
    void init() { AppLanguage::applyLive(AppLanguage::en); }
    void cleanup() { AppLanguage::resetForTesting(); }

    void heightsFollowTheRowsAndStopAtTheCap_data()
    {
        QTest::addColumn<int>("courses");
        QTest::addColumn<int>("chapters");
        QTest::addColumn<qreal>("coursePage");
        QTest::addColumn<qreal>("chapterPage");
        // With no courses there is still the No Course row: 32 + 36 + 6 = 74. With no chapters the
        // third argument stands in for the rows: 36 + 1 + 60 = 97.
        QTest::newRow("none") << 0 << 0 << 74.0 << 97.0;
        // Five courses and No Course make six rows, 32 + 6 * 36 + 6 = 254. Three chapters make 36
        // + 1 + 3 * 36 + 12 = 157.
        QTest::newRow("few") << 5 << 3 << 254.0 << 157.0;
        QTest::newRow("more") << 9 << 5 << 398.0 << 229.0;
        // Eleven rows would need 32 + 396 + 6 = 434, so the course page is already held at 412,
        // while ten chapters still fit with 37 + 360 + 12 = 409.
        QTest::newRow("ten") << 10 << 10 << 412.0 << 409.0;
        // The first chapter count past the cap: eleven rows would need 37 + 396 + 12 = 445, but
        // the list stops at 380, which gives 417.
        QTest::newRow("capped") << 30 << 11 << 412.0 << 417.0;
    }
    void heightsFollowTheRowsAndStopAtTheCap()
    {
        QFETCH(int, courses);
        QFETCH(int, chapters);
        QFETCH(qreal, coursePage);
        QFETCH(qreal, chapterPage);
        QCOMPARE(NotesOutlinePages::coursePageHeight(courses, 36), coursePage);
        QCOMPARE(NotesOutlinePages::chapterPageHeight(chapters, 36, 60), chapterPage);
    }

    void heightFollowsThePages_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }

    // The popover's height follows the pages along the toggle spring: on to the chapters and back, and when a course
    // pick brings other chapters. With reduce motion it takes the new height at once.
    void heightFollowsThePages()
    {
        QFETCH(bool, reduceMotion);
        ReduceMotion::shared().setOn(reduceMotion);
        // A failing QVERIFY or QCOMPARE returns from the function at once, so the shared switch is
        // put back by a guard and not by a last line that might be skipped.
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        nop::Courses courses({u"Biology"_s, u"Physics"_s});
        NotesOutlinePages::Params params;
        params.selected = courses.list.first()->id();
        params.categories = courses.list;
        params.chapters = nop::chapters(8);
        NotesOutlinePages pages(params);
        pages.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pages));
        // Two courses and No Course give 32 + 3 * 36 + 6 = 146; eight chapters give 37 + 288 + 12
        // = 337 and two give 37 + 72 + 12 = 121.
        const int courseHeight = 146, eightChapters = 337, twoChapters = 121;
        QCOMPARE(pages.height(), courseHeight);
        // Checks one change of height. With motion, a short step must leave the height strictly
        // between both ends, whichever is larger, and a long step must bring it to rest at the new
        // value. With reduce motion no step is made, so the final comparison holds only if the
        // height was set at once.
        const auto grows = [&](int from, int to, const char *what) {
            if (!reduceMotion) {
                test::stepAnimations(&pages, 60);
                QVERIFY2(pages.height() > std::min(from, to) && pages.height() < std::max(from, to),
                         qPrintable(QString::number(pages.height()) + u' ' + what));
                test::stepAnimations(&pages, 2000);
            }
            QCOMPARE(pages.height(), to);
        };
        pages.setOnChapters(true);
        grows(courseHeight, eightChapters, "on to the chapters");
        params.chapters = nop::chapters(2);
        // params.onChapters was not touched here, yet the height expected next is the chapter
        // page's 121: an update with new chapters must not turn the page back to the courses.
        pages.update(params);
        grows(eightChapters, twoChapters, "fewer chapters");
        pages.setOnChapters(false);
        grows(twoChapters, courseHeight, "back to the courses");
    }

    // Leaves params.selected empty, which stands for a recording filed nowhere. The callbacks
    // capture locals declared before the pages, so those are still alive whenever a click reports
    // to them.
    void aRecordingInNoCourseOpensOnTheCoursePage()
    {
        nop::Courses courses({u"Biology"_s, u"Physics"_s});
        std::vector<std::optional<QUuid>> picks;
        int dismissed = 0;
        NotesOutlinePages::Params params;
        params.categories = courses.list;
        params.onPick = [&](const std::optional<QUuid> &id) { picks.push_back(id); };
        params.dismiss = [&] { ++dismissed; };
        NotesOutlinePages pages(params);
        pages.show();
        QVERIFY(!pages.onChapters());
        QCOMPARE(pages.height(), 32 + 3 * 36 + 6);
        QVERIFY(pages.coursePage()->isVisible());
        QVERIFY(!pages.chapterPage()->isVisible());
        // No Course is an extra row after the two courses, and it carries the check mark because
        // nothing is selected.
        QCOMPARE(pages.courseRows().size(), 3);
        QCOMPARE(pages.courseRows().last()->text(), u"No Course"_s);
        QVERIFY(pages.courseRows().last()->isChecked());
        QVERIFY(!pages.courseRows().first()->isChecked());

        QTest::mouseClick(pages.courseRows().last(), Qt::LeftButton);
        // Clicking the row that is already checked still counts as a pick. It reports an empty id
        // and asks to be dismissed, since a recording in no course has no chapters to go on to.
        QCOMPARE(picks, (std::vector<std::optional<QUuid>>{std::nullopt}));
        QCOMPARE(dismissed, 1);
        QTest::mouseClick(pages.courseRows().first(), Qt::LeftButton);
        QCOMPARE(picks.back(), std::optional(courses.list.first()->id()));
        QVERIFY(pages.onChapters());
        // A real course turns to the chapters and leaves the outline open, so the count stays at
        // the 1 from the No Course click.
        QCOMPARE(dismissed, 1);
    }

    void aRecordingInACourseOpensOnItsChapters()
    {
        nop::Courses courses({u"Biology"_s});
        std::vector<std::optional<QUuid>> picks;
        std::vector<qint64> chosen;
        int dismissed = 0;
        NotesOutlinePages::Params params;
        params.selected = courses.list.first()->id();
        params.categories = courses.list;
        // The markup in the title is there on purpose: the row has to return it as typed, tags
        // included.
        params.chapters = nop::chapters(3, u"<b>Cells</b>"_s);
        params.visibleChapter = 1;
        params.onChapters = true;
        params.onPick = [&](const std::optional<QUuid> &id) { picks.push_back(id); };
        params.onChapter = [&](const ChainedNotes::Chapter &chapter) { chosen.push_back(chapter.index); };
        params.dismiss = [&] { ++dismissed; };
        NotesOutlinePages pages(params);
        pages.show();
        QCOMPARE(pages.height(), 157);
        QCOMPARE(pages.chapterPageTitle(), u"Biology"_s);
        QVERIFY(!pages.coursePage()->isVisible());
        const QList<NotesChapterRow *> &rows = pages.chapterList()->rows();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0)->text(), u"<b>Cells</b> 1"_s);
        QVERIFY(!rows.at(0)->isCurrent() && rows.at(1)->isCurrent() && !rows.at(2)->isCurrent());

        QTest::mouseClick(rows.at(2), Qt::LeftButton);
        // The callback gets the chapter itself, whose index counts from 0, so the third row
        // reports 2.
        QCOMPARE(chosen, std::vector<qint64>{2});
        QCOMPARE(dismissed, 1);

        // Back to the courses, then the same course again: nothing to change, still on to the chapters.
        QTest::mouseClick(pages.backButton(), Qt::LeftButton);
        QVERIFY(!pages.onChapters());
        // onChapters flips with the click, but the page being left stays visible until the move is
        // over, so its hiding is waited for with QTRY_VERIFY.
        QTRY_VERIFY(!pages.chapterPage()->isVisible());
        QVERIFY(pages.coursePage()->isVisible());
        QTest::mouseClick(pages.courseRows().first(), Qt::LeftButton);
        QVERIFY(pages.onChapters());
        QCOMPARE(picks.back(), std::optional(courses.list.first()->id()));
        QTRY_VERIFY(!pages.coursePage()->isVisible());
    }

    void anUnknownCourseAndAMissingChapterMarkNothing()
    {
        nop::Courses courses({u"Biology"_s});
        NotesOutlinePages::Params params;
        // An id that belongs to none of the courses. It is not the same as no selection: the title
        // falls back to "Course", and even the No Course row stays unchecked.
        params.selected = QUuid::createUuid();
        params.categories = courses.list;
        params.chapters = nop::chapters(20);
        params.visibleChapter = 99;
        params.onChapters = true;
        NotesOutlinePages pages(params);
        pages.show();
        // Twenty rows would need 20 * 36 + 12 = 732, so the list is held at 380 under the 36 of
        // the header and the 1 between them.
        QCOMPARE(pages.height(), 36 + 1 + 380);
        QCOMPARE(pages.chapterPageTitle(), u"Course"_s);
        for (const NotesChapterRow *row : pages.chapterList()->rows())
            QVERIFY(!row->isCurrent());
        QCOMPARE(pages.chapterList()->scrollArea()->verticalScrollBar()->value(), 0);
        // Shows that there was room to scroll, so the 0 above means the missing chapter 99 moved
        // nothing.
        QVERIFY(pages.chapterList()->scrollArea()->verticalScrollBar()->maximum() > 0);
        for (const QAbstractButton *row : pages.courseRows())
            QVERIFY(!row->isChecked());

        // A chapter further down is centred when the page shows it.
        params.visibleChapter = 15;
        pages.update(params);
        QVERIFY(pages.chapterList()->scrollArea()->verticalScrollBar()->value() > 0);
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        kit_test::RowLook look;
        QFETCH(bool, chinese);
        nop::Courses courses(chinese ? QStringList{u"生物学"_s, u"大学物理"_s, u"线性代数"_s}
                                     : QStringList{u"Biology"_s, u"University Physics"_s, u"Linear Algebra"_s});
        NotesOutlinePages::Params params;
        params.selected = courses.list.at(1)->id();
        params.categories = courses.list;
        params.chapters = nop::chapters(4, chinese ? u"第几次课"_s : u"Mechanics"_s);
        params.visibleChapter = 2;
        // Takes one picture per page, with a new window each time. The pages are a child of the
        // window on the stack and go with it at the end of the round. The window is sized from the
        // pages, whose height differs between the two.
        for (bool onChapters : {false, true}) {
            params.onChapters = onChapters;
            QWidget window;
            auto *pages = new NotesOutlinePages(params, &window);
            window.resize(pages->size());
            window.setAutoFillBackground(true);
            window.show();
            test::saveWidgetPng(&window, (onChapters ? u"notes-outline-chapters-"_s : u"notes-outline-courses-"_s)
                                             + look.suffix());
        }
    }
};

PELKO_TEST(NotesOutlinePagesTest)

} // namespace pelko

#include "tst_notes_outline_pages.moc"
