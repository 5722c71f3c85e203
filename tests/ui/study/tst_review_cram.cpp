// The Cram mode against a real SQLite library and review store: points taken from the lectures' summaries by their
// markers or, without any, one per section; what is due from today on; sections mode with its "Coming Up"; lecture
// titles; the empty message; and points that open their recording. Pictures of both modes go to the test artifacts.
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "study_fixture.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/study/review_cram_mode.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_review_cram_detail {

// The fixture's clock reads 2026-03-10 in Berlin.
const QString kToday = u"2026-03-10"_s;

// By default an item is important, so a case that must be left out for that reason has to pass
// false. A date of std::nullopt makes an undated item.
ActionItem due(const QString &task, const std::optional<QString> &date, bool important = true)
{
    ActionItem item;
    item.task = task;
    item.dueDate = date;
    item.important = important;
    return item;
}

// Each entry stands for one rule of lectureFrom, and several tests depend on the exact contents.
// Changing an item here means updating the expected lists in markedPointsAndDueItems, lectureMode
// and sectionsModeJoinsTheDueItems.
MeetingSummary markedSummary()
{
    MeetingSummary summary;
    summary.basicInfo.topic = u"Calculus"_s;
    summary.sections = {TopicSection{.title = u"Derivatives"_s,
                                     .keyPoints = {KeyPoint{u"重点：导数"_s}, KeyPoint{u"\n  Exam focus: Limits"_s},
                                                   KeyPoint{u"exam focus: x"_s}, KeyPoint{u"Exam focus:"_s}}}};
    summary.conclusion = u"  Practise every day.\n"_s;
    // The dates are out of order on purpose. Yesterday, Undated and Not important must drop out,
    // the last one although its date lies ahead. Today stays because the current day still counts,
    // and Later and Later too share 2026-03-20 to cover equal dates.
    summary.actionItems = {due(u"Yesterday"_s, u"2026-03-09"_s), due(u"Later"_s, u"2026-03-20"_s),
                           due(u"Today"_s, kToday), due(u"Undated"_s, std::nullopt),
                           due(u"Not important"_s, u"2026-03-12"_s, false), due(u"Later too"_s, u"2026-03-20"_s)};
    return summary;
}

struct CramLibrary {
    CramLibrary() : library(*LibraryStore::open(folder.filePath(u"library.sqlite"_s))) {}
    // Hands a new project to the library and returns its id in the form a review set lists its
    // recordings. Passing std::nullopt leaves the project without any summary, which is a
    // different case from an empty MeetingSummary.
    QString add(const QString &title, const std::optional<MeetingSummary> &summary)
    {
        MeetingProject *project = library->insert(std::make_unique<MeetingProject>(title, SourceKind::recording));
        if (summary)
            project->setSummary(*summary);
        // The save comes after setSummary so that the summary is included. QCOMPARE cannot be used
        // here because it returns without a value, so a failed save aborts the whole run through
        // qFatal.
        if (!library->save())
            qFatal("the library did not save");
        return project->id().toString(QUuid::WithoutBraces);
    }
    // Members are destroyed in reverse order, so the folder must stay declared before the library:
    // it exists before the database file is opened in it and is removed only after the store is
    // gone.
    QTemporaryDir folder;
    std::unique_ptr<LibraryStore> library;
};

// Stores a set and returns the copy read back from the store, so the tests work with what the
// store gives out. Leaving out cram gives a set without sections.
ReviewSet cramSet(test::StudyFixture &study, const QStringList &recordings,
                  const std::optional<QList<ReviewCramSection>> &cram = std::nullopt)
{
    ReviewSet set = test::ReviewStoreFixture::makeSet(u"Set"_s, 1, u"custom"_s, recordings);
    set.cram = cram;
    study.store().upsertSet(set);
    return *study.store().findSet(set.id);
}

// The mode gets plain pointers to the library, translator and ui, so study and library must
// outlive it; the tests declare them first for that reason. No load() call is needed: the lectures
// are already there once show() has returned.
std::unique_ptr<ReviewCramMode> makeCram(test::StudyFixture &study, CramLibrary &library, const ReviewSet &set)
{
    auto mode = std::make_unique<ReviewCramMode>(set, library.library.get(), &study.translator, &study.ui);
    mode->resize(640, 900);
    mode->show();
    return mode;
}

// Folds the exam flag into the text as a leading "!", so one list comparison checks order, text
// and flag together. An exam point with empty text becomes just "!".
QStringList pointTexts(const ReviewCramMode::Lecture &lecture)
{
    QStringList out;
    for (const ReviewCramMode::Point &point : lecture.points)
        out.append((point.exam ? u"!"_s : QString()) + point.text);
    return out;
}

} // namespace pelko::tst_review_cram_detail

namespace pelko {

using namespace tst_review_cram_detail;

class ReviewCramTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this after each test function and each data row, so a language set by one test
    // does not leak into the next.
    void cleanup() { AppLanguage::resetForTesting(); }

    void markedPointsAndDueItems()
    {
        const ReviewCramMode::Lecture lecture
            = ReviewCramMode::lectureFrom(QUuid::createUuid(), u"Recording"_s, markedSummary(), kToday);
        // The summary's topic wins over the recording's own title, which was passed as
        // "Recording".
        QCOMPARE(lecture.title, u"Calculus"_s);
        // Exam points first, a lower-case marker is no marker, a bare marker gives an empty point.
        QCOMPARE(pointTexts(lecture), (QStringList{u"!Limits"_s, u"!"_s, u"导数"_s}));
        // The id is not the zero-based place in the result: Limits is at index 0 and has id 1.
        QCOMPARE(lecture.points.at(0).id, u"1"_s);
        QCOMPARE(lecture.points.at(0).chapter, std::optional<QString>(u"Derivatives"_s));
        QCOMPARE(lecture.conclusion, u"Practise every day."_s);
        QStringList tasks;
        for (const ActionItem &item : lecture.due)
            tasks.append(item.task);
        QCOMPARE(tasks, (QStringList{u"Today"_s, u"Later"_s, u"Later too"_s}));
    }

    void withoutMarkersOnePointPerSection()
    {
        MeetingSummary summary;
        summary.sections = {TopicSection{.title = u"Limits"_s, .keyPoints = {KeyPoint{u"  first "_s}, KeyPoint{u"b"_s}}},
                            TopicSection{.title = u"Empty"_s},
                            TopicSection{.title = u"Series"_s, .keyPoints = {KeyPoint{u"exam focus: c"_s}}}};
        const ReviewCramMode::Lecture lecture = ReviewCramMode::lectureFrom(QUuid(), u"Rec"_s, summary, kToday);
        QCOMPARE(lecture.title, u"Rec"_s);
        // The lower-case marker does not count, so the whole summary takes the unmarked path. Each
        // section gives its first key point with spaces and text untouched, "b" is left out, and
        // the section without key points gives nothing.
        QCOMPARE(pointTexts(lecture), (QStringList{u"  first "_s, u"exam focus: c"_s}));
        // Without markers the point's id is the section title, not a number.
        QCOMPARE(lecture.points.at(1).id, u"Series"_s);
        QCOMPARE(lecture.points.at(1).chapter, std::optional<QString>(u"Series"_s));
    }

    void lectureMode_data()
    {
        QTest::addColumn<int>("lectures");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("one lecture hides its title") << 1 << QStringList();
        QTest::newRow("two show both") << 2 << QStringList{u"Calculus"_s, u"Calculus"_s};
    }
    void lectureMode()
    {
        QFETCH(int, lectures);
        QFETCH(QStringList, titles);
        test::StudyFixture study;
        CramLibrary library;
        // Neither of these two ids may yield a lecture or stop the loading. They also shift the
        // real recordings, so the first lecture is ids.at(2).
        QStringList ids{u"not a uuid"_s, library.add(u"No summary"_s, std::nullopt)};
        for (int i = 0; i < lectures; ++i)
            ids.append(library.add(u"Lecture"_s, markedSummary()));
        // All sections without points: lecture mode.
        const ReviewSet set = cramSet(study, ids, QList<ReviewCramSection>{ReviewCramSection{.title = u"Blank"_s}});
        auto mode = makeCram(study, library, set);
        QCOMPARE(mode->lectures().size(), lectures);
        QCOMPARE(mode->lectureTitles(), titles);
        QCOMPARE(mode->comingUpBlocks().size(), lectures);
        QVERIFY(!mode->emptyMessage());

        // A lecture point opens its recording, with its section to search for.
        mode->pointButtons().first()->click();
        // Opening and searching are delayed one after the other, so the fixture's clock is moved
        // in two steps. The first button is the Limits point, whose chapter Derivatives becomes
        // the query.
        study.advance(ReviewUI::kOpenSourceDelayMs);
        QCOMPARE(study.router.recordings, QList<QUuid>{QUuid::fromString(ids.at(2))});
        study.advance(ReviewUI::kSourceSearchDelayMs);
        QCOMPARE(study.router.queries, QStringList{u"Derivatives"_s});
    }

    void sectionsModeJoinsTheDueItems()
    {
        test::StudyFixture study;
        CramLibrary library;
        MeetingSummary other;
        other.actionItems = {due(u"Essay"_s, u"2026-03-11"_s)};
        const QStringList ids{library.add(u"A"_s, markedSummary()), library.add(u"B"_s, other)};
        ReviewCramSection section;
        section.title = u"Limits"_s;
        section.points = {ReviewCramSection::Point{u"exam"_s, u"ε-δ"_s, u"Know it"_s}};
        section.check = {u"What is a limit?"_s};
        const ReviewSet set = cramSet(study, ids, QList<ReviewCramSection>{section});
        auto mode = makeCram(study, library, set);
        QCOMPARE(mode->shownSections().size(), 1);
        QVERIFY(mode->lectureTitles().isEmpty());
        // The lectures' items share one block, joined in recording order and not sorted again:
        // Essay is due on 2026-03-11 yet follows the items of 2026-03-20 from the first lecture.
        QCOMPARE(mode->comingUpBlocks(),
                 (QList<QStringList>{{u"Today"_s, u"Later"_s, u"Later too"_s, u"Essay"_s}}));
        // A section without a source opens nothing.
        QCOMPARE(mode->pointButtons().size(), 1);
        QVERIFY(!mode->pointButtons().first()->isEnabled());
    }

    void emptyMessageOnlyAfterLoading()
    {
        // The message is compared as English text, so the language is fixed before the mode is
        // built.
        AppLanguage::applyLive(AppLanguage::en);
        test::StudyFixture study;
        CramLibrary library;
        const ReviewSet set = cramSet(study, {library.add(u"Bare"_s, MeetingSummary())});
        // Built directly and not through makeCram, because showing the mode would already load it
        // and the state before load() could not be checked.
        ReviewCramMode mode(set, library.library.get(), nullptr, nullptr);
        QVERIFY(!mode.isLoaded());
        QVERIFY(!mode.emptyMessage());
        mode.load();
        QCOMPARE(mode.emptyMessage()->text(), u"These lectures don’t have summaries yet"_s);
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        // Declared first so that the look is in place before the widgets are built and outlives
        // them both.
        kit_test::RowLook look;
        test::StudyFixture study;
        CramLibrary library;
        const QStringList ids{library.add(u"A"_s, markedSummary()), library.add(u"B"_s, markedSummary())};
        auto lectures = makeCram(study, library, cramSet(study, ids));
        // Lets pending layout and paint events run before the picture is taken; the second round
        // picks up work posted during the first.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        test::saveWidgetPng(lectures.get(), u"review-cram-lectures-"_s + look.suffix());
        ReviewCramSection section;
        section.title = u"Limits"_s;
        section.gist = u"How a function behaves near a point."_s;
        // One exam point with a detail and one concept point without, so the picture shows both
        // forms.
        section.points = {ReviewCramSection::Point{u"exam"_s, u"ε-δ definition"_s, u"Know how to write it out."_s},
                          ReviewCramSection::Point{u"concept"_s, u"One-sided limits"_s, QString()}};
        section.check = {u"What is a limit?"_s};
        section.source = ReviewSource{ids.first(), 65000.0};
        auto sections = makeCram(study, library, cramSet(study, ids, QList<ReviewCramSection>{section}));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        test::saveWidgetPng(sections.get(), u"review-cram-sections-"_s + look.suffix());
    }
};

PELKO_TEST(ReviewCramTest)

} // namespace pelko

#include "tst_review_cram.moc"
