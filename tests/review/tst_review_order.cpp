// The review area's orders over a real library: courses by position, sets newest first, each set's course, the
// course filter and the course sections of the set list, and action items by due date.
#include "core/stored_json.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "review/review_order.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_review_order_detail {

// Without a second argument the set has no creation time, which the newest-first order has to cope
// with. Each set gets its own id, so equal titles would still be different sets.
ReviewSet setNamed(const QString &title, const QString &createdAt = {})
{
    ReviewSet set;
    set.id = QUuid::createUuid();
    set.title = title;
    set.createdAt = createdAt;
    return set;
}

// Comparing titles instead of sets lets a failed check show the order in readable names.
QStringList titles(const QList<ReviewSet> &sets)
{
    QStringList shown;
    for (const ReviewSet &set : sets)
        shown.append(set.title);
    return shown;
}

// A library with the courses D (-1), B (0), A (2), C (2, after A), fetched in the store's own order.
struct CourseLibrary {
    CourseLibrary()
    {
        // The folder already exists at this point, since members are initialised before the
        // constructor's body runs.
        store = std::move(*LibraryStore::open(folder.filePath(u"library.sqlite"_s)));
        // The courses are inserted out of order on purpose: neither the positions nor the names
        // rise from one to the next. A negative position and a shared one are both included.
        const QList<std::pair<QString, qint64>> courses{{u"C"_s, 2}, {u"A"_s, 2}, {u"D"_s, -1}, {u"B"_s, 0}};
        for (const auto &[name, index] : courses)
            store->insert(std::make_unique<CourseCategory>(name, index));
        // qFatal ends the run. QVERIFY would merely return from the constructor and let the test
        // go on with a library that was not saved.
        if (!store->save())
            qFatal("the library did not save");
    }
    // The pointer belongs to the store and is valid only while the library lives. An unknown name
    // gives nullptr, and callers use the result unchecked, so they must ask for A, B, C or D.
    CourseCategory *course(const QString &name)
    {
        // Held first: a range over the dereferenced temporary would outlive it.
        const QList<CourseCategory *> courses = *store->fetchCategories();
        for (CourseCategory *course : courses) {
            if (course->name() == name)
                return course;
        }
        return nullptr;
    }
    // Each call adds a new recording with its own id, even for the same course. With nullptr the
    // recording is stored without a course. The course is set before saving, so a later fetch of
    // the projects sees it.
    MeetingProject *recording(CourseCategory *course)
    {
        auto *project = store->insert(std::make_unique<MeetingProject>(u"lecture"_s, SourceKind::recording));
        project->setCategoryID(course ? std::optional<QUuid>(course->id()) : std::nullopt);
        if (!store->save())
            qFatal("the library did not save");
        return project;
    }

    // The order of these two members matters: they are destroyed in reverse, so the store closes
    // its database before the folder and the file in it are deleted.
    QTemporaryDir folder;
    std::unique_ptr<LibraryStore> store;
};

} // namespace pelko::tst_review_order_detail

namespace pelko {

// Qt Test runs each private slot as a test, with the _data slots feeding rows to their namesakes.
// Each test builds its own data, so the order in which they run does not matter.
class ReviewOrderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void coursesBySignedPositionKeepingTies_data()
    {
        // Only "minus" has a negative position; X and Y share 0. The second row is the one that
        // proves ties keep their given order, since a sort by name would pass the first row as
        // well.
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("X before Y") << QStringList{u"X"_s, u"Y"_s, u"minus"_s} << QStringList{u"minus"_s, u"X"_s, u"Y"_s};
        QTest::newRow("Y before X") << QStringList{u"Y"_s, u"minus"_s, u"X"_s} << QStringList{u"minus"_s, u"Y"_s, u"X"_s};
    }
    void coursesBySignedPositionKeepingTies()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, expected);
        QTemporaryDir folder;
        std::unique_ptr<LibraryStore> store = std::move(*LibraryStore::open(folder.filePath(u"library.sqlite"_s)));
        QList<CourseCategory *> courses;
        // The courses are passed on in the order of insertion rather than fetched again, because a
        // fetch could bring its own order and hide whether ties are kept.
        for (const QString &name : given)
            courses.append(store->insert(std::make_unique<CourseCategory>(name, name == u"minus" ? -1 : 0)));
        QVERIFY(store->save());
        QStringList names;
        for (const CourseCategory *course : ReviewOrder::courses(courses))
            names.append(course->name());
        QCOMPARE(names, expected);
    }

    void setsNewestFirst()
    {
        using tst_review_order_detail::setNamed;
        // S2 and S4 are the same moment, as 08:30 at +08:00 is 00:30 UTC, so they keep their given
        // order. S6 has no zone and is read as UTC, which puts its .5 seconds before the .250 of
        // S7 and the whole second of S1. S3, S5 and S8 have no readable time and come last in
        // given order. A bare date does not count as one, or S5 would stand before S3.
        const QList<ReviewSet> sets{
            setNamed(u"S1"_s, u"2025-03-01T09:00:00Z"_s),      setNamed(u"S2"_s, u"2025-03-02T08:30:00+08:00"_s),
            setNamed(u"S3"_s),                                 setNamed(u"S4"_s, u"2025-03-02T00:30:00Z"_s),
            setNamed(u"S5"_s, u"2025-03-01"_s),                setNamed(u"S6"_s, u"2025-03-01T09:00:00.5"_s),
            setNamed(u"S7"_s, u"2025-03-01T09:00:00.250Z"_s), setNamed(u"S8"_s, u"not a date at all, long"_s)};
        QCOMPARE(tst_review_order_detail::titles(ReviewOrder::setsNewestFirst(sets)),
                 (QStringList{u"S2"_s, u"S4"_s, u"S6"_s, u"S7"_s, u"S1"_s, u"S3"_s, u"S5"_s, u"S8"_s}));
    }

    // Sets newest first: s1 a lecture whose recording is in A (its stored course B no longer counts), s2 without
    // course, s3 stored under D, s4 combined from two recordings in A, s5 stored under a course the library lacks.
    void sectionsAndFilter_data()
    {
        // The expected text shows the shape as well as the order: brackets mean sections, a plain
        // list of titles means that no sections were made.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");
        // D comes first with position -1, then A with 2, and the sets without a known course come
        // last under "-". B and C have no sets and so get no section.
        QTest::newRow("sections") << QString() << u"D[s3] A[s1 s4] -[s2 s5]"_s;
        QTest::newRow("filter A is flat") << u"A"_s << u"s1 s4"_s;
        QTest::newRow("filter in lower case") << u"a"_s << u"s1 s4"_s;
        // The course exists but nothing belongs to it, so the list is empty and does not fall back
        // to showing all sets.
        QTest::newRow("filter of a course without sets") << u"C"_s << QString();
        QTest::newRow("filter that is no UUID") << u"abc"_s << QString();
        // QUuid itself would accept the braces, so this row pins down that the filter does not
        // take that form.
        QTest::newRow("filter in braces") << u"{A}"_s << QString();
    }
    void sectionsAndFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        tst_review_order_detail::CourseLibrary library;
        const auto text = [&library](const QString &name) { return uuidText(library.course(name)->id()); };
        ReviewSet s1 = tst_review_order_detail::setNamed(u"s1"_s, u"2025-05-05T00:00:00Z"_s);
        s1.kind = u"lecture"_s;
        // The recording's course A has to win over the stored course B set below. If the stored
        // one counted, the first row would show a section for B.
        s1.recordingIDs = {uuidText(library.recording(library.course(u"A"_s))->id())};
        s1.categoryID = text(u"B"_s);
        const ReviewSet s2 = tst_review_order_detail::setNamed(u"s2"_s, u"2025-05-04T00:00:00Z"_s);
        ReviewSet s3 = tst_review_order_detail::setNamed(u"s3"_s, u"2025-05-03T00:00:00Z"_s);
        s3.categoryID = text(u"D"_s);
        // No course is stored here, so A can only come from the two recordings. The second id is
        // in lower case, so s4 also checks that recordings are found whatever the case of their
        // id.
        ReviewSet s4 = tst_review_order_detail::setNamed(u"s4"_s, u"2025-05-02T00:00:00Z"_s);
        s4.recordingIDs = {uuidText(library.recording(library.course(u"A"_s))->id()),
                           uuidText(library.recording(library.course(u"A"_s))->id()).toLower()};
        // The course id is well formed but belongs to nothing in the library, so the set ends up
        // next to s2, which has no course at all.
        ReviewSet s5 = tst_review_order_detail::setNamed(u"s5"_s, u"2025-05-01T00:00:00Z"_s);
        s5.categoryID = uuidText(QUuid::createUuid());
        // In the store's order, which the newest-first sort undoes.
        const QList<ReviewSet> stored{s5, s3, s1, s4, s2};

        const QList<CourseCategory *> courses = ReviewOrder::courses(*library.store->fetchCategories());
        // Both fetches must come after the recordings above were made and saved, or the map would
        // lack them and s1 and s4 would lose their course.
        const ReviewOrder::RecordingCourses map = ReviewOrder::recordingCourses(*library.store->fetchProjects());
        const QSet<QUuid> known = ReviewOrder::courseIDs(courses);
        QString filterText = filter;
        // One letter stands for the id of the course with that name. Lower-case "a" must be caught
        // before the lookup, as no course has that name and course() would return nullptr. The
        // empty filter and "abc" are passed on as they are.
        if (filter.size() == 1)
            filterText = filter == u"a" ? text(u"A"_s).toLower() : text(filter);
        else if (filter == u"{A}")
            filterText = u'{' + text(u"A"_s) + u'}';
        // Filtering comes first, then sorting. The sections are built from this sorted list and
        // keep its order, which is why s1 stands before s4 within A.
        const QList<ReviewSet> shown
            = ReviewOrder::setsNewestFirst(ReviewOrder::setsForFilter(stored, filterText, map, known));
        const std::optional<QList<ReviewSetSection>> sections
            = ReviewOrder::sections(filterText, shown, courses, map, known);
        QString described;
        if (sections) {
            QStringList parts;
            for (const ReviewSetSection &section : *sections) {
                // A section without a course id is the one for sets without a known course and is
                // shown as "-".
                const CourseCategory *course = section.categoryID ? library.store->category(*section.categoryID)
                                                                  : nullptr;
                parts.append((course ? course->name() : u"-"_s) + u'['
                             + tst_review_order_detail::titles(section.sets).join(u' ') + u']');
            }
            described = parts.join(u' ');
        } else {
            described = tst_review_order_detail::titles(shown).join(u' ');
        }
        // An empty expected text stands for no sets and no sections. A single empty section would
        // still show its brackets.
        QCOMPARE(described, expected);
    }

    void setsWithoutAKnownCourseAreFlat()
    {
        tst_review_order_detail::CourseLibrary library;
        // The three sets lack a known course for different reasons: one names a course that does
        // not exist, one is a lecture whose recording has none, and one holds text that is no id
        // at all.
        ReviewSet lost = tst_review_order_detail::setNamed(u"lost"_s);
        lost.categoryID = uuidText(QUuid::createUuid());
        ReviewSet lecture = tst_review_order_detail::setNamed(u"lecture"_s);
        lecture.kind = u"lecture"_s;
        // Its recording has no course, so the stored course is not used.
        lecture.recordingIDs = {uuidText(library.recording(nullptr)->id())};
        // Course A does exist, so if the stored course were used after all, a section would appear
        // and the comparison below would fail.
        lecture.categoryID = uuidText(library.course(u"A"_s)->id());
        ReviewSet unreadable = tst_review_order_detail::setNamed(u"unreadable"_s);
        unreadable.categoryID = u"course A"_s;
        unreadable.recordingIDs = {u"not a recording"_s};
        const QList<CourseCategory *> courses = ReviewOrder::courses(*library.store->fetchCategories());
        const ReviewOrder::RecordingCourses map = ReviewOrder::recordingCourses(*library.store->fetchProjects());
        // The filter is empty, so only the lack of known courses can be the cause of the flat
        // list. The result is no sections at all, not a single one holding everything.
        QCOMPARE(ReviewOrder::sections(QString(), {lost, lecture, unreadable}, courses, map,
                                       ReviewOrder::courseIDs(courses)),
                 std::nullopt);
    }

    void actionItemsByDueDate()
    {
        // The due date is optional so that a missing date and an empty one can be tried
        // separately.
        const auto item = [](const QString &task, const std::optional<QString> &due) {
            ActionItem made;
            made.task = task;
            made.dueDate = due;
            return made;
        };
        // The missing and the empty date both come first, in given order, and the two items of May
        // 30 keep theirs. "6/1/2025" ends up last, where plain text order puts it: "6" sorts after
        // the "2" of "2025-06-01".
        const QList<ActionItem> sorted = ReviewOrder::actionItemsByDueDate(
            {item(u"june"_s, u"2025-06-01"_s), item(u"none"_s, std::nullopt), item(u"may"_s, u"2025-05-30"_s),
             item(u"empty"_s, QString()), item(u"loose"_s, u"6/1/2025"_s), item(u"may again"_s, u"2025-05-30"_s)});
        QStringList tasks;
        for (const ActionItem &entry : sorted)
            tasks.append(entry.task);
        QCOMPARE(tasks, (QStringList{u"none"_s, u"empty"_s, u"may"_s, u"may again"_s, u"june"_s, u"loose"_s}));
    }
};

// The registration stands inside the namespace because the class does, while the .moc include
// comes after the closing brace, since the code in it names the class with its namespace.
PELKO_TEST(ReviewOrderTest)

} // namespace pelko

#include "tst_review_order.moc"
