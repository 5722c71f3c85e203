// The new-set sheet with its lecture and chapter picker and the review language menu, against a SQLite library
// with recordings in courses, without course, in the bin and without summary, the real generator talking to the
// fake maker's server, the review store in a temporary folder and the manual clock. Pictures of the sheet's states
// go to the test artifacts.
#include "ai/review_jobs_fixture.h"
#include "ai/review_language.h"
#include "core/app_language.h"
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "loader_ending.h"
#include "ui/onboarding/pelko_loading_view.h"
#include "ui/review/flow_chips.h"
#include "ui/review/new_review_set_sheet.h"
#include "ui/review/new_review_set_state.h"
#include "ui/review/review_content_slot.h"
#include "ui/review/review_error_text.h"
#include "ui/review/review_language_menu.h"
#include "ui/review/review_lecture_picker.h"
#include "ui/review/review_lecture_row.h"
#include "ui/review/review_ui.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>
#include <optional>

using namespace Qt::StringLiterals;

namespace pelko::tst_new_review_set_detail {

class SheetRouter final : public ReviewUI::Router
{
public:
    void showSet(const QUuid &setID) override { shown.append(setID); }
    void showRecording(const QUuid &) override {}
    void setPageQuery(const QString &) override {}
    QList<QUuid> shown;
};

const QStringList kGenesChapters{u"DNA"_s, u"RNA"_s, u"Proteins"_s, u"Mutation"_s, u"Heredity"_s};

struct SheetArea {
    test::ReviewJobsFixture jobs;
    SheetRouter router;
    ReviewUI ui{*jobs.base.clock, [this] { return &router; }};

    ReviewViewContext context() { return {&jobs.base.store, jobs.generator.get(), &ui, jobs.library.get()}; }

    // A recording `minutesAgo` before now, so that the newest-first order is the order of making.
    MeetingProject *lecture(const QString &title, const QStringList &sections, CourseCategory *course = nullptr,
                            int minutesAgo = 0)
    {
        MeetingProject *project = jobs.recording({title, std::nullopt, sections, course, false});
        project->setCreatedAt(jobs.base.clock->now().addingTimeInterval(-60.0 * minutesAgo));
        (void)jobs.library->save();
        return project;
    }
    // The state's request as the server received it.
    QJsonObject postedBody() const
    {
        const QList<test::RecordedRequest> posts = jobs.posts();
        return posts.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(posts.last().body).object();
    }
    // Lets the queued start of a generation run.
    static void startQueued() { QCoreApplication::processEvents(); }
};

// What the sheet showed at the moment the generator let go of its set: the content and the loader's ending.
struct EndWatch {
    std::optional<NewReviewSetSheet::Content> content;
    std::optional<bool> ending;
    EndWatch(ReviewGenerator *generator, NewReviewSetSheet &sheet)
    {
        QObject::connect(generator, &ReviewGenerator::runningChanged, &sheet, [this, generator, &sheet] {
            if (content || generator->isGenerating(sheet.setID()))
                return;
            content = sheet.content();
            if (sheet.loadingView())
                ending = test::endingOf(sheet.loadingView());
        });
    }
};

QStringList lectureTitles(const QList<MeetingProject *> &projects)
{
    QStringList titles;
    for (const MeetingProject *project : projects)
        titles.append(project->displayTitle());
    return titles;
}

// The picture as the window would show it once settled: a content change has faded in, posted layout requests run
// first.
inline void sheetSnapshot(QWidget *widget, const QString &name)
{
    test::stepAnimations(widget, 2000);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    test::saveWidgetPng(widget, name);
}

} // namespace pelko::tst_new_review_set_detail

namespace pelko {

using namespace tst_new_review_set_detail;

class NewReviewSetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        AppLanguage::resetForTesting();
        kit_test::useLook(u"light"_s);
    }

    // Cell whole and four of Genes' five chapters, both of course Bio: what the server gets.
    void makeSendsChaptersTitleCourseAndLanguage_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("title");
        QTest::newRow("en") << false << u"Bio · 2 lectures"_s;
        QTest::newRow("zh") << true << u"Bio · 2 节课"_s;
    }
    void makeSendsChaptersTitleCourseAndLanguage()
    {
        QFETCH(bool, chinese);
        QFETCH(QString, title);
        SheetArea area;
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        CourseCategory *bio = area.jobs.course(u"Bio"_s);
        MeetingProject *cell = area.lecture(u"Cell"_s, {u"Membrane"_s, u"Nucleus"_s}, bio, 1);
        MeetingProject *genes = area.lecture(u"Genes"_s, kGenesChapters, bio, 2);
        area.jobs.accept(u"j1"_s);
        NewReviewSetState state(area.jobs.library.get(), area.jobs.generator.get(), std::nullopt);
        state.toggleLecture(*cell);
        state.toggleLecture(*genes);
        state.toggleChapter(u"Proteins"_s, *genes);
        QVERIFY(state.makeReview());
        QVERIFY(state.started());
        SheetArea::startQueued();
        QTRY_COMPARE(area.jobs.posts().size(), 1);

        const QJsonObject body = area.postedBody();
        const QJsonArray sources = body.value(u"sources"_s).toArray();
        QCOMPARE(sources.size(), 2);
        QVERIFY(!sources.at(0).toObject().contains(u"chapters"_s));
        QCOMPARE(sources.at(1).toObject().value(u"chapters"_s).toArray(),
                 QJsonArray({u"DNA"_s, u"RNA"_s, u"Mutation"_s, u"Heredity"_s}));
        QCOMPARE(body.value(u"language"_s).toString(), chinese ? u"zh-Hans"_s : u"en"_s);
        QVERIFY(area.jobs.generator->isGenerating(state.setID()));
        const std::optional<NewReviewSetState::Request> request = state.request();
        QVERIFY(request);
        QCOMPARE(request->title, title);
        QCOMPARE(request->kind, u"custom"_s);
        QCOMPARE(request->categoryID, std::optional(NewReviewSetState::uuidText(bio->id())));
        QVERIFY(!request->regenerate);
    }

    void titles_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("title");
        QTest::newRow("two without course") << false << u"none"_s << u"Alpha + 1 more"_s;
        QTest::newRow("two without course zh") << true << u"none"_s << u"Alpha 等 2 节课"_s;
        QTest::newRow("one untitled") << false << u"untitled"_s << u"Untitled"_s;
        QTest::newRow("one untitled zh") << true << u"untitled"_s << u"未命名"_s;
        QTest::newRow("course and none") << false << u"mixed"_s << u"Alpha + 1 more"_s;
        QTest::newRow("folder deleted") << false << u"deletedFolder"_s << u"Alpha + 1 more"_s;
        QTest::newRow("three of one course") << false << u"three"_s << u"Bio · 3 lectures"_s;
    }
    void titles()
    {
        QFETCH(bool, chinese);
        QFETCH(QString, shape);
        QFETCH(QString, title);
        SheetArea area;
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        CourseCategory *bio = area.jobs.course(u"Bio"_s);
        QList<MeetingProject *> lectures;
        QList<CourseCategory *> courses{bio};
        if (shape == u"untitled") {
            lectures = {area.lecture(QString(), {u"A"_s})};
        } else if (shape == u"none") {
            lectures = {area.lecture(u"Alpha"_s, {}), area.lecture(u"Beta"_s, {})};
        } else if (shape == u"mixed") {
            lectures = {area.lecture(u"Alpha"_s, {}, bio), area.lecture(u"Beta"_s, {})};
        } else if (shape == u"deletedFolder") {
            lectures = {area.lecture(u"Alpha"_s, {}, bio), area.lecture(u"Beta"_s, {}, bio)};
            courses.clear();
        } else {
            lectures = {area.lecture(u"Alpha"_s, {}, bio), area.lecture(u"Beta"_s, {}, bio),
                        area.lecture(u"Gamma"_s, {}, bio)};
        }
        QCOMPARE(NewReviewSetState::setTitle(lectures, courses), title);
    }

    // With the filter on "All" the set takes a course only when every picked lecture with a course shares it and
    // the first picked one has it.
    void courseOfTheNewSet_data()
    {
        QTest::addColumn<QStringList>("courses"); // per picked lecture: "A", "B" or "" for none
        QTest::addColumn<QString>("expected");
        QTest::newRow("one course") << QStringList{u"A"_s, u"A"_s} << u"A"_s;
        QTest::newRow("two courses") << QStringList{u"A"_s, u"B"_s} << QString();
        QTest::newRow("first without course") << QStringList{QString(), u"A"_s, u"A"_s} << QString();
        QTest::newRow("later without course") << QStringList{u"A"_s, QString()} << u"A"_s;
    }
    void courseOfTheNewSet()
    {
        QFETCH(QStringList, courses);
        QFETCH(QString, expected);
        SheetArea area;
        QHash<QString, CourseCategory *> byName{{u"A"_s, area.jobs.course(u"A"_s)}, {u"B"_s, area.jobs.course(u"B"_s)}};
        QList<MeetingProject *> lectures;
        for (qsizetype i = 0; i < courses.size(); ++i)
            lectures.append(area.lecture(u"L%1"_s.arg(i), {}, byName.value(courses.at(i)), int(i)));
        const std::optional<QString> course = NewReviewSetState::newSetCategory(QString(), lectures);
        QCOMPARE(course, expected.isEmpty() ? std::nullopt
                                            : std::optional(NewReviewSetState::uuidText(byName.value(expected)->id())));
        // A chosen course filter is the set's course, whatever the lectures say.
        QCOMPARE(NewReviewSetState::newSetCategory(u"X"_s, lectures), std::optional(u"X"_s));
    }

    // Which recordings are offered, under which filter, and what a search keeps.
    void offeredAndSearched()
    {
        SheetArea area;
        CourseCategory *bio = area.jobs.course(u"Bio"_s);
        CourseCategory *art = area.jobs.course(u"Art"_s);
        area.lecture(u"Cell"_s, {u"Membrane"_s}, bio, 1);
        area.lecture(u"Colour"_s, {u"Hue"_s}, art, 2);
        area.lecture(QString(), {u"Intro"_s}, nullptr, 3);
        MeetingProject *docOnly = area.jobs.recording({u"Notes"_s, u"Only a document"_s, {}, nullptr, false});
        docOnly->setCreatedAt(area.jobs.base.clock->now().addingTimeInterval(-240));
        area.jobs.recording({u"Binned"_s, std::nullopt, {u"X"_s}, bio, true});
        area.jobs.recording({u"Bare"_s, std::nullopt, {}, nullptr, false});
        (void)area.jobs.library->save();

        NewReviewSetState state(area.jobs.library.get(), area.jobs.generator.get(), std::nullopt);
        QCOMPARE(lectureTitles(state.offeredLectures()), (QStringList{u"Cell"_s, u"Colour"_s, u"Untitled"_s, u"Notes"_s}));
        state.setCategory(NewReviewSetState::uuidText(bio->id()));
        QCOMPARE(lectureTitles(state.offeredLectures()), QStringList{u"Cell"_s});
        state.setCategory(QString());

        // Spaces and tabs filter nothing; the untitled word finds the untitled recording, in any letter case.
        state.setSearch(u" \t "_s);
        QCOMPARE(state.visibleLectures().size(), 4);
        state.setSearch(u"  untit "_s);
        QCOMPARE(lectureTitles(state.visibleLectures()), QStringList{u"Untitled"_s});
        state.setSearch(u"CO"_s);
        QCOMPARE(lectureTitles(state.visibleLectures()), QStringList{u"Colour"_s});
        state.setSearch(u"<b>%@ 未"_s);
        QVERIFY(state.visibleLectures().isEmpty());

        // A recording with only a document has no chapter button and is sent whole.
        state.clearSearch();
        state.toggleLecture(*docOnly);
        QVERIFY(!state.expanded().contains(docOnly->id()));
        ReviewLecturePicker picker(state, area.context());
        QVERIFY(picker.row(docOnly->id()));
        QVERIFY(!picker.row(docOnly->id())->chapterButton());
        const std::optional<NewReviewSetState::Request> request = state.request();
        QVERIFY(request);
        QCOMPARE(request->sources.size(), 1);
        QVERIFY(request->sources.first().chapters.isEmpty());
        QCOMPARE(request->categoryID, std::nullopt);
    }

    // The list follows the library at once; a pick whose recording went to the bin counts for nothing and is not
    // sent, and counts again when the recording comes back.
    void followsTheLibrary()
    {
        SheetArea area;
        MeetingProject *cell = area.lecture(u"Cell"_s, {u"A"_s}, nullptr, 1);
        MeetingProject *genes = area.lecture(u"Genes"_s, {u"B"_s}, nullptr, 2);
        MeetingProject *bare = area.jobs.recording({u"Bare"_s, std::nullopt, {}, nullptr, false});
        NewReviewSetState state(area.jobs.library.get(), area.jobs.generator.get(), std::nullopt);
        ReviewLecturePicker picker(state, area.context());
        state.toggleLecture(*cell);
        state.toggleLecture(*genes);
        cell->setDeletedAt(area.jobs.base.clock->now());
        QVERIFY(!picker.row(cell->id()));
        QCOMPARE(state.request()->sources.size(), 1);
        QCOMPARE(state.request()->sources.first().project, genes);
        QCOMPARE(state.request()->title, u"Genes"_s);
        bare->setSummaryDocument(SummaryDocument{1, SummaryDocument::paragraphBlocks(u"Now"_s, DocBlockKind::text), {}});
        QVERIFY(picker.row(bare->id()));
        cell->setDeletedAt(std::nullopt);
        QCOMPARE(state.pickedLectures().size(), 2);
        QVERIFY(picker.row(cell->id())->isPicked());
    }

    // Nothing offered: the empty text depends on whether the search holds anything at all.
    void emptyTexts_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("text");
        QTest::newRow("no search") << QString() << u"No summarized recordings here yet."_s;
        QTest::newRow("only spaces") << u"   "_s << u"No matches."_s;
    }
    void emptyTexts()
    {
        QFETCH(QString, search);
        QFETCH(QString, text);
        SheetArea area;
        area.jobs.recording({u"Bare"_s, std::nullopt, {}, nullptr, false});
        NewReviewSetState state(area.jobs.library.get(), area.jobs.generator.get(), std::nullopt);
        state.setSearch(search);
        ReviewLecturePicker picker(state, area.context());
        QVERIFY(!picker.emptyLabel()->isHidden());
        QCOMPARE(picker.emptyLabel()->text(), text);
        QVERIFY(picker.hintLabel()->isHidden());
        QVERIFY(!picker.selectAllButton()->isEnabled());
        // Nothing to select: Select All is drawn as a control that is off (its label in the colour of text that is
        // off, not the offered brand), not offered.
        const ButtonStyle &style = picker.selectAllButton()->buttonStyle();
        QCOMPARE(style.foreground(picker.selectAllButton()->buttonState()), std::optional(disabledTextColor().color()));
        QVERIFY(style.foreground(ButtonState{}) != style.foreground(picker.selectAllButton()->buttonState()));
    }

    // 150 lectures: 120 rows, Select All picks them all, the limit shows and the button is off.
    void selectAllBeyondTheShownRows()
    {
        SheetArea area;
        for (int i = 0; i < 150; ++i)
            area.lecture(u"Lecture %1"_s.arg(i), {u"A"_s, u"B"_s}, nullptr, i);
        NewReviewSetState state(area.jobs.library.get(), area.jobs.generator.get(), std::nullopt);
        ReviewLecturePicker picker(state, area.context());
        QCOMPARE(picker.rows().size(), 120);
        QCOMPARE(picker.selectAllButton()->text(), u"Select All"_s);
        picker.selectAllButton()->click();
        QCOMPARE(state.picked().size(), 150);
        QVERIFY(state.expanded().isEmpty());
        QCOMPARE(picker.selectAllButton()->text(), u"Deselect All"_s);
        QVERIFY(!picker.overLimitLabel()->isHidden());
        QCOMPARE(picker.overLimitLabel()->text(), u"Up to 12 lectures at a time. Deselect a few."_s);
        QVERIFY(!picker.makeButton()->isEnabled());
        QVERIFY(!state.makeReview());
        QVERIFY(!state.started());
    }

    // Deselect All unpicks what shows and closes its chips; picks the search hides stay.
    void deselectAllKeepsHiddenPicks()
    {
        SheetArea area;
        MeetingProject *cell = area.lecture(u"Cell"_s, {u"A"_s, u"B"_s}, nullptr, 1);
        MeetingProject *genes = area.lecture(u"Genes"_s, kGenesChapters, nullptr, 2);
        NewReviewSetState state(area.jobs.library.get(), area.jobs.generator.get(), std::nullopt);
        state.toggleLecture(*cell);
        state.toggleLecture(*genes);
        QCOMPARE(state.expanded().size(), 2);
        state.setSearch(u"gen"_s);
        QVERIFY(state.allVisiblePicked());
        state.toggleSelectAll();
        QCOMPARE(state.picked(), QSet<QUuid>{cell->id()});
        QCOMPARE(state.expanded(), QSet<QUuid>{cell->id()});
    }

    // Picks made under one course neither count nor go out under another, and count again back there.
    void picksFollowTheCourseFilter()
    {
        SheetArea area;
        CourseCategory *bio = area.jobs.course(u"Bio"_s);
        CourseCategory *art = area.jobs.course(u"Art"_s);
        MeetingProject *cell = area.lecture(u"Cell"_s, {u"A"_s}, bio, 1);
        MeetingProject *colour = area.lecture(u"Colour"_s, {u"A"_s}, art, 2);
        NewReviewSetState state(area.jobs.library.get(), area.jobs.generator.get(),
                                NewReviewSetState::uuidText(bio->id()));
        state.toggleLecture(*cell);
        state.setCategory(NewReviewSetState::uuidText(art->id()));
        QVERIFY(state.pickedLectures().isEmpty());
        QVERIFY(!state.canMake());
        state.toggleLecture(*colour);
        QCOMPARE(state.request()->sources.size(), 1);
        QCOMPARE(state.request()->sources.first().project, colour);
        state.setCategory(NewReviewSetState::uuidText(bio->id()));
        QCOMPARE(state.pickedLectures(), QList<MeetingProject *>{cell});
    }

    // The course chips are one exclusive choice: the chosen one is checked (a screen reader says so), a click on
    // another chooses it, and a click on the chosen one leaves it chosen.
    void courseChipsAreOneChoice()
    {
        SheetArea area;
        CourseCategory *bio = area.jobs.course(u"Bio"_s);
        area.lecture(u"Cell"_s, {u"A"_s}, bio, 1);
        NewReviewSetState state(area.jobs.library.get(), area.jobs.generator.get(), std::nullopt);
        ReviewLecturePicker picker(state, area.context());
        const QList<StyledButton *> chips = picker.courseChips();
        QCOMPARE(chips.size(), 2);
        const auto checked = [&chips] {
            QList<bool> states;
            for (const StyledButton *chip : chips)
                states.append(chip->isChecked());
            return states;
        };
        QCOMPARE(checked(), (QList<bool>{true, false}));
        chips.at(1)->click();
        QCOMPARE(state.category(), NewReviewSetState::uuidText(bio->id()));
        QCOMPARE(checked(), (QList<bool>{false, true}));
        chips.at(1)->click();
        QCOMPARE(checked(), (QList<bool>{false, true}));
        chips.at(0)->click();
        QCOMPARE(state.category(), QString());
        QCOMPARE(checked(), (QList<bool>{true, false}));
    }

    // Chips narrow the choice; the last one off unpicks, and a tap picks again with every chapter.
    void chaptersAndRowTaps()
    {
        SheetArea area;
        MeetingProject *genes = area.lecture(u"Genes"_s, kGenesChapters);
        NewReviewSetState state(area.jobs.library.get(), area.jobs.generator.get(), std::nullopt);
        ReviewLecturePicker picker(state, area.context());
        ReviewLectureRow *row = picker.row(genes->id());
        QVERIFY(row);
        row->rowButton()->click();
        QVERIFY(row->isPicked());
        QVERIFY(row->chips());
        QCOMPARE(row->chips()->selected().size(), 5);
        for (StyledButton *chip : row->chips()->chips().mid(0, 2))
            chip->click();
        QCOMPARE(row->detailLabel()->text(), u"3/5 chapters"_s);
        QCOMPARE(state.request()->sources.first().chapters, (QStringList{u"Proteins"_s, u"Mutation"_s, u"Heredity"_s}));
        for (const QString &title : kGenesChapters.mid(2))
            state.toggleChapter(title, *genes);
        QVERIFY(!state.picked().contains(genes->id()));
        QVERIFY(!state.expanded().contains(genes->id()));
        QVERIFY(!row->chips());
        QVERIFY(!row->chapterButton());
        row->rowButton()->click();
        QCOMPARE(state.chapters().value(genes->id()).size(), 5);
        QVERIFY(state.request()->sources.first().chapters.isEmpty());
        // The chapter button closes and opens the chips.
        row->chapterButton()->click();
        QVERIFY(!row->chips());
        row->chapterButton()->click();
        QVERIFY(row->chips());
    }

    void chipsAndLanguageMenuFade_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }
    // Opened chapter chips fade in from 6 points above along the standard spring and fade out before they go; the
    // language menu fades in with the first pick and out after the last. With reduce motion all of it is at once.
    void chipsAndLanguageMenuFade()
    {
        QFETCH(bool, reduceMotion);
        ReduceMotion::shared().setOn(reduceMotion);
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        SheetArea area;
        MeetingProject *genes = area.lecture(u"Genes"_s, kGenesChapters);
        NewReviewSetState state(area.jobs.library.get(), area.jobs.generator.get(), std::nullopt);
        ReviewLecturePicker picker(state, area.context());
        picker.resize(600, 700);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        ReviewLectureRow *row = picker.row(genes->id());
        const auto between = [](qreal value, qreal low, qreal high) { return value > low && value < high; };

        row->rowButton()->click();
        QVERIFY(row->chips() && picker.languageMenu());
        ShapeEffect *chip = ShapeEffect::of(row->chips()->chips().first());
        ShapeEffect *language = ShapeEffect::of(picker.languageMenu()->parentWidget());
        if (!reduceMotion) {
            test::stepAnimations(&picker, 60);
            QVERIFY2(between(chip->opacity(), 0, 1), qPrintable(QString::number(chip->opacity())));
            QVERIFY2(between(chip->offset().y(), -6, 0), qPrintable(QString::number(chip->offset().y())));
            QVERIFY(between(language->opacity(), 0, 1));
            test::saveWidgetPng(&picker, u"review-picker-chips-opening"_s);
            test::stepAnimations(&picker, 2000);
        }
        QCOMPARE(chip->opacity(), 1.0);
        QCOMPARE(chip->offset(), QPointF());
        QCOMPARE(language->opacity(), 1.0);

        QPointer<FlowChips> closing = row->chips();
        row->chapterButton()->click();
        QVERIFY(!row->chips());
        if (!reduceMotion) {
            test::stepAnimations(&picker, 60);
            QVERIFY(closing && closing->isVisible());
            QVERIFY(between(chip->opacity(), 0, 1));
            test::stepAnimations(&picker, 2000);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!closing);

        QPointer<ReviewLanguageMenu> menu = picker.languageMenu();
        row->rowButton()->click();
        QVERIFY(!picker.languageMenu());
        if (!reduceMotion) {
            test::stepAnimations(&picker, 60);
            QVERIFY(menu && menu->isVisible());
            QVERIFY(between(language->opacity(), 0, 1));
            test::stepAnimations(&picker, 2000);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!menu);
    }

    void aNewContentFadesIn_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }
    // A content that replaces another fades in from the ground colour along the standard spring; the first content
    // and every content with reduce motion stand at once.
    void aNewContentFadesIn()
    {
        QFETCH(bool, reduceMotion);
        ReduceMotion::shared().setOn(reduceMotion);
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        QWidget host;
        auto *column = new QVBoxLayout(&host);
        ReviewContentSlot slot(column, 0, nullptr);
        slot.setFadeGround([] { return QColor(Qt::white); });
        host.resize(300, 200);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        slot.show(new QLabel(u"First"_s));
        QCOMPARE(slot.fadeProgress(), 1.0);
        slot.show(new QLabel(u"Second"_s));
        if (!reduceMotion) {
            QCOMPARE(slot.fadeProgress(), 0.0);
            test::stepAnimations(&host, 60);
            QVERIFY2(slot.fadeProgress() > 0 && slot.fadeProgress() < 1, qPrintable(QString::number(slot.fadeProgress())));
            test::stepAnimations(&host, 2000);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QCOMPARE(slot.fadeProgress(), 1.0);
        QVERIFY(!slot.current()->findChild<QWidget *>());
    }

    // A make button too narrow for its label shrinks the label, to 75 % at the least; a wide one keeps it whole.
    void makeLabelShrinksToFit()
    {
        SheetArea area;
        NewReviewSetState state(area.jobs.library.get(), area.jobs.generator.get(), std::nullopt);
        ReviewLecturePicker picker(state, area.context());
        picker.resize(600, 700);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        StyledButton *make = picker.makeButton();
        const qreal natural = make->naturalLabelSize().width();
        make->resize(int(natural * 0.85) + 32, 50);
        QVERIFY2(make->labelScale() < 1 && make->labelScale() > 0.75, qPrintable(QString::number(make->labelScale())));
        make->resize(int(natural * 0.3), 50);
        QCOMPARE(make->labelScale(), ReviewLecturePicker::kMakeLabelMinimumScale);
        make->resize(int(natural) + 100, 50);
        QCOMPARE(make->labelScale(), 1.0);
    }

    // The make button and the limit text for 0, 12 and 13 picked lectures.
    void limitAndButton_data()
    {
        QTest::addColumn<int>("picked");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("overLimit");
        QTest::addColumn<QString>("label");
        QTest::newRow("none") << 0 << false << false << u"Pick Lectures First"_s;
        QTest::newRow("twelve") << 12 << true << false << u"Make Review"_s;
        QTest::newRow("thirteen") << 13 << false << true << u"Make Review"_s;
    }
    void limitAndButton()
    {
        QFETCH(int, picked);
        QFETCH(bool, enabled);
        QFETCH(bool, overLimit);
        QFETCH(QString, label);
        SheetArea area;
        QList<MeetingProject *> lectures;
        for (int i = 0; i < 13; ++i)
            lectures.append(area.lecture(u"L%1"_s.arg(i), {u"A"_s}, nullptr, i));
        NewReviewSetState state(area.jobs.library.get(), area.jobs.generator.get(), std::nullopt);
        ReviewLecturePicker picker(state, area.context());
        for (int i = 0; i < picked; ++i)
            state.pick(*lectures.at(i), false);
        QCOMPARE(picker.makeButton()->isEnabled(), enabled);
        QCOMPARE(picker.makeButton()->text(), label);
        QCOMPARE(!picker.overLimitLabel()->isHidden(), overLimit);
        QCOMPARE(picker.languageMenu() != nullptr, picked > 0);
    }

    // The sheet's states: picker, right after the make action still the picker, the loader while the job runs,
    // its ending, then the ready state; Start Reviewing closes and opens the set 0.4 s later, not as a quiz.
    void sheetSucceeds()
    {
        SheetArea area;
        CourseCategory *bio = area.jobs.course(u"Bio"_s);
        MeetingProject *cell = area.lecture(u"Cell"_s, {u"Membrane"_s}, bio, 1);
        area.lecture(u"Colour"_s, {u"Hue"_s}, nullptr, 2);
        area.jobs.accept(u"j1"_s);
        area.jobs.answerJob("GET", u"/v1/review/jobs/j1"_s,
                            {test::ReviewJobsFixture::notYet(),
                             test::FakeResponse::json(200, test::ReviewJobsFixture::result(3, 2))});
        NewReviewSetSheet sheet(area.context(), NewReviewSetState::uuidText(bio->id()));
        NewReviewSetSheet other(area.context(), std::nullopt);
        QVERIFY(sheet.setID() != other.setID());
        QCOMPARE(sheet.minimumSize(), QSize(520, 600));
        QCOMPARE(sheet.windowModality(), Qt::WindowModal);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QCOMPARE(lectureTitles(sheet.state().visibleLectures()), QStringList{u"Cell"_s});

        sheet.picker()->row(cell->id())->rowButton()->click();
        sheet.picker()->makeButton()->click();
        QVERIFY(sheet.state().started());
        QCOMPARE(sheet.content(), NewReviewSetSheet::Content::picker);
        SheetArea::startQueued();
        QVERIFY(area.jobs.generator->isGenerating(sheet.setID()));
        QCOMPARE(sheet.content(), NewReviewSetSheet::Content::generating);
        QVERIFY(sheet.loaderUp());
        const EndWatch watch(area.jobs.generator.get(), sheet);
        QVERIFY(area.jobs.runUntilDone(sheet.setID()));
        QVERIFY(area.jobs.base.store.findSet(sheet.setID()));
        // The success ending plays before the ready state.
        QCOMPARE(watch.content, std::optional(NewReviewSetSheet::Content::generating));
        QCOMPARE(watch.ending, std::optional(true));
        test::playLoaderEnding(*area.jobs.base.clock);
        QCOMPARE(sheet.content(), NewReviewSetSheet::Content::ready);
        QVERIFY(sheet.startButton());

        sheet.startButton()->click();
        QVERIFY(!sheet.isVisible());
        QVERIFY(area.router.shown.isEmpty());
        area.jobs.base.clock->advance(Milliseconds(NewReviewSetSheet::kPresentDelayMs - 1));
        QVERIFY(area.router.shown.isEmpty());
        area.jobs.base.clock->advance(Milliseconds(1));
        QCOMPARE(area.router.shown, QList<QUuid>{sheet.setID()});
        QVERIFY(!area.ui.isQuizRequested(sheet.setID()));
    }

    // A failure: the failure ending, then the picker with the error line; making again keeps the set id.
    void sheetFailsAndMakesAgain()
    {
        SheetArea area;
        MeetingProject *cell = area.lecture(u"Cell"_s, {u"Membrane"_s});
        area.jobs.answerJob("POST", test::ReviewJobsFixture::kJobsPath,
                            {test::FakeResponse::json(400, QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, u"bad_count"_s}}}}),
                             test::ReviewJobsFixture::accepted(u"j2"_s)});
        NewReviewSetSheet sheet(area.context(), std::nullopt);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        const QUuid setID = sheet.setID();
        sheet.state().toggleLecture(*cell);
        QVERIFY(sheet.state().makeReview());
        SheetArea::startQueued();
        const EndWatch watch(area.jobs.generator.get(), sheet);
        QVERIFY(area.jobs.runUntilDone(setID));
        QVERIFY(!area.jobs.errorOf(setID).isEmpty());
        QCOMPARE(watch.content, std::optional(NewReviewSetSheet::Content::generating));
        QCOMPARE(watch.ending, std::optional(false));
        test::playLoaderEnding(*area.jobs.base.clock);
        QCOMPARE(sheet.content(), NewReviewSetSheet::Content::picker);
        QVERIFY(sheet.picker()->errorText());
        QCOMPARE(sheet.picker()->errorText()->message(), area.jobs.errorOf(setID));
        // The picks survived the round trip; making again goes out under the same id.
        QVERIFY(sheet.picker()->makeButton()->isEnabled());
        QCOMPARE(sheet.state().makeReview()->setID, setID);
        SheetArea::startQueued();
        QVERIFY(area.jobs.generator->isGenerating(setID));
        QTRY_COMPARE(area.jobs.posts().size(), 2);
    }

    // Closing (the button or Escape) in any state never stops the job; the set is stored all the same.
    void closingLeavesTheJobRunning_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("whileGenerating");
        QTest::newRow("close button while generating") << false << true;
        QTest::newRow("escape while generating") << true << true;
        QTest::newRow("escape on the picker") << true << false;
    }
    void closingLeavesTheJobRunning()
    {
        QFETCH(bool, escape);
        QFETCH(bool, whileGenerating);
        SheetArea area;
        MeetingProject *cell = area.lecture(u"Cell"_s, {u"Membrane"_s});
        area.jobs.accept(u"j1"_s);
        area.jobs.answerJob("GET", u"/v1/review/jobs/j1"_s,
                            {test::FakeResponse::json(200, test::ReviewJobsFixture::result(2, 1))});
        NewReviewSetSheet sheet(area.context(), std::nullopt);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        const QUuid setID = sheet.setID();
        if (whileGenerating) {
            sheet.state().toggleLecture(*cell);
            sheet.state().makeReview();
            SheetArea::startQueued();
            QCOMPARE(sheet.content(), NewReviewSetSheet::Content::generating);
        }
        if (escape)
            QTest::keyClick(&sheet, Qt::Key_Escape);
        else
            sheet.closeButton()->click();
        QVERIFY(!sheet.isVisible());
        QCOMPARE(area.jobs.generator->isGenerating(setID), whileGenerating);
        if (whileGenerating) {
            QVERIFY(area.jobs.runUntilDone(setID));
            QVERIFY(area.jobs.base.store.findSet(setID));
        }
    }

    // The chip shows the option of the stored source when it fits these lectures, else the app option; the
    // stored choice is never changed by that fallback, and picking the checked item changes nothing visible.
    void languageMenu()
    {
        SheetArea area;
        MeetingProject *ja = area.lecture(u"Ja"_s, {u"A"_s});
        ja->setTranslationEnabled(true);
        ja->setTranslationLanguageRaw(u"ja"_s);
        MeetingProject *plain = area.lecture(u"Plain"_s, {u"A"_s});
        (void)area.jobs.library->save();
        const QString appTitle = u"App language (English)"_s;

        ReviewLanguageMenu fresh({ja, plain});
        QCOMPARE(fresh.current().source, ReviewLanguage(ReviewLanguage::app));
        QCOMPARE(fresh.current().title, appTitle);
        QVERIFY(fresh.itemsMenu()->actions().first()->isChecked());

        ReviewLanguage::setSaved(ReviewLanguage::translation);
        ReviewLanguageMenu mixed({ja, plain});
        QCOMPARE(mixed.current().title, appTitle);
        QCOMPARE(mixed.accessibleDescription(), appTitle);
        QCOMPARE(ReviewLanguage::saved(), ReviewLanguage(ReviewLanguage::translation));

        ReviewLanguageMenu one({ja});
        QCOMPARE(one.current().source, ReviewLanguage(ReviewLanguage::translation));
        QStringList checked;
        for (QAction *action : one.itemsMenu()->actions())
            if (action->isChecked())
                checked.append(action->data().toString());
        QCOMPARE(checked, QStringList{u"translation"_s});
        const QSize before = one.sizeHint();
        one.itemsMenu()->actions().last()->trigger();
        QCOMPARE(one.current().source, ReviewLanguage(ReviewLanguage::translation));
        QCOMPARE(one.sizeHint(), before);
        one.itemsMenu()->actions().first()->trigger();
        QCOMPARE(ReviewLanguage::saved(), ReviewLanguage(ReviewLanguage::app));
        QCOMPARE(one.current().title, appTitle);
    }

    // Pictures: the picker with picks and open chips, the over-limit footer, the generating and ready states.
    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        SheetArea area;
        kit_test::RowLook look;
        CourseCategory *bio = area.jobs.course(u"Bio"_s);
        area.jobs.course(u"Art <i>history</i>"_s);
        MeetingProject *genes = area.lecture(u"Genes and <b>heredity</b>"_s, kGenesChapters, bio, 1);
        MeetingProject *cell = area.lecture(u"Cell"_s, {u"Membrane"_s, u"Nucleus"_s}, bio, 2);
        area.lecture(QString(), {u"Intro"_s}, nullptr, 3);
        NewReviewSetSheet sheet(area.context(), std::nullopt);
        sheet.resize(600, 720);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        sheet.state().toggleLecture(*genes);
        sheet.state().toggleChapter(u"RNA"_s, *genes);
        sheet.state().pick(*cell, false);
        sheetSnapshot(&sheet, u"new-review-set-picker-"_s + look.suffix());

        for (int i = 0; i < 12; ++i)
            sheet.state().pick(*area.lecture(u"Extra %1"_s.arg(i), {u"A"_s}, nullptr, 10 + i), false);
        sheetSnapshot(&sheet, u"new-review-set-over-limit-"_s + look.suffix());

        // Generating and ready, driven by the generator's marks and the store.
        NewReviewSetSheet made(area.context(), std::nullopt);
        made.resize(600, 720);
        made.show();
        QVERIFY(QTest::qWaitForWindowExposed(&made));
        made.state().toggleLecture(*cell);
        area.jobs.accept(u"j1"_s);
        area.jobs.answerJob("GET", u"/v1/review/jobs/j1"_s,
                            {test::FakeResponse::json(200, test::ReviewJobsFixture::result(2, 1))});
        made.state().makeReview();
        SheetArea::startQueued();
        sheetSnapshot(&made, u"new-review-set-generating-"_s + look.suffix());
        QVERIFY(area.jobs.runUntilDone(made.setID()));
        test::playLoaderEnding(*area.jobs.base.clock);
        QCOMPARE(made.content(), NewReviewSetSheet::Content::ready);
        sheetSnapshot(&made, u"new-review-set-ready-"_s + look.suffix());
    }
};

// Inside the namespace: the file may open a unity batch, where nothing before it brings the class into scope.
PELKO_TEST(NewReviewSetTest)

} // namespace pelko

#include "tst_new_review_set.moc"
