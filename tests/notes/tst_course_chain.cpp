/*
 * Checks which recordings of a course are chained, when chaining applies, and how chapters and the
 * joined document are built from them. The answers rest on the library in the fixture, the
 * chained-notes setting and the current RecordingControllerView, whose place the fake takes. The
 * setting and the current controller outlive a single call, so a test that depends on the setting
 * puts it in the state it needs, and the fakes live in narrow scopes.
 */
#include "core/app_language.h"
#include "core/settings.h"
#include "notes/course_chain.h"
#include "recording/recording_controller_view.h"
#include "support/test_registry.h"
#include "course_fixture.h"

#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;
namespace CN = pelko::ChainedNotes;

namespace tst_course_chain_detail {

// Constructing one is enough to make it the current controller, and its destruction ends that
// again. It starts active but without a project, so a test has to point recorded at a recording
// before that recording counts as under way.
class FakeController : public RecordingControllerView
{
public:
    bool active = true;
    MeetingProject *recorded = nullptr;

    bool isActive() const override { return active; }
    MeetingProject *project() const override { return recorded; }
};

QStringList titles(const std::optional<CN::Recordings> &recordings)
{
    // No chain and an empty chain both come out as an empty list, so tests for the absence of a
    // chain check the optional itself.
    QStringList result;
    if (recordings) {
        for (const MeetingProject *recording : *recordings)
            result << recording->title();
    }
    return result;
}

void setChained(bool on)
{
    // The setting is not put back afterwards, so a test that depends on it must set it first.
    Settings::standard().setBool(CN::kChainedSetting.toString(), on);
}

} // namespace

class CourseChainTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void chainHoldsTheWholeCourseInOrder()
    {
        test::CourseLibrary library;
        MeetingProject *third = library.add(u"Week 3"_s, 300);
        MeetingProject *first = library.add(u"Week 1"_s, 100);
        library.add(u"Week 2"_s, 200);
        // By date this one belongs between Week 1 and Week 2 of the same course, so its deletion
        // date is what keeps it out. That date is set after add has saved, so the chain has to
        // respect unsaved changes as well.
        library.add(u"Binned"_s, 150)->setDeletedAt(Date::fromReferenceSeconds(400));
        library.add(u"Other course"_s, 50, {}, QUuid::createUuid());
        library.add(u"No course"_s, 60, {}, std::nullopt);

        tst_course_chain_detail::setChained(true);
        const QStringList course{u"Week 1"_s, u"Week 2"_s, u"Week 3"_s};
        QCOMPARE(tst_course_chain_detail::titles(CN::chain(*first, *library.store)), course); // later classes included
        QCOMPARE(tst_course_chain_detail::titles(CN::chain(*third, *library.store)), course);
        tst_course_chain_detail::setChained(false);
        QVERIFY(!CN::chain(*first, *library.store));
    }

    void noChain_data()
    {
        QTest::addColumn<int>("courseSize");
        QTest::addColumn<bool>("binnedSecond");
        QTest::addColumn<bool>("inCourse");
        QTest::newRow("recording without a course") << 3 << false << false;
        QTest::newRow("course of one") << 1 << false << true;
        QTest::newRow("second recording in the trash") << 2 << true << true;
    }
    void noChain()
    {
        QFETCH(int, courseSize);
        QFETCH(bool, binnedSecond);
        QFETCH(bool, inCourse);
        test::CourseLibrary library;
        // A null QUuid tells add to use the fixture's course, while nullopt means no course at
        // all.
        MeetingProject *subject = library.add(u"A"_s, 10, {}, inCourse ? std::optional(QUuid()) : std::nullopt);
        for (int i = 1; i < courseSize; ++i) {
            MeetingProject *other = library.add(u"B"_s, 20 + i);
            if (binnedSecond)
                other->setDeletedAt(Date::fromReferenceSeconds(99));
        }
        tst_course_chain_detail::setChained(true);
        QVERIFY(!CN::chain(*subject, *library.store));
        // Not even for the recording being recorded.
        tst_course_chain_detail::FakeController controller;
        // Being recorded stands in for the setting, but not for a course with a second recording
        // outside the trash, so the answer stays the same in all three rows.
        controller.recorded = subject;
        QVERIFY(!CN::chain(*subject, *library.store));
    }

    void recordingUnderWayIsChainedWithTheSettingOff()
    {
        test::CourseLibrary library;
        MeetingProject *earlier = library.add(u"Earlier"_s, 10);
        MeetingProject *live = library.add(u"Live"_s, 20);
        tst_course_chain_detail::setChained(false);
        QVERIFY(!CN::isRecording(*live));
        {
            tst_course_chain_detail::FakeController controller;
            controller.recorded = live;
            QVERIFY(CN::isRecording(*live));
            QVERIFY(!CN::isRecording(*earlier));
            QCOMPARE(tst_course_chain_detail::titles(CN::chain(*live, *library.store)), (QStringList{u"Earlier"_s, u"Live"_s}));
            // The exception holds for the recording under way alone: Earlier is in the same course
            // and still gets no chain.
            QVERIFY(!CN::chain(*earlier, *library.store));
            controller.active = false; // stopping or finished
            QVERIFY(!CN::isRecording(*live));
            // Set back to true so that the next answer has a single cause, the newer inactive
            // controller taking this one's place.
            controller.active = true;
            {
                // The controller made last is the current one.
                tst_course_chain_detail::FakeController newer;
                newer.active = false;
                QVERIFY(!CN::isRecording(*live));
            }
        }
        QVERIFY(!RecordingControllerView::current());
        {
            // An older controller going away leaves the current one in place.
            auto older = std::make_unique<tst_course_chain_detail::FakeController>();
            tst_course_chain_detail::FakeController current;
            current.recorded = live;
            // The destructor may clear the current controller only if that is the object being
            // destroyed. Clearing it regardless would drop the newer one, and the live recording
            // would no longer count as under way.
            older.reset();
            QVERIFY(CN::isRecording(*live));
        }
        QVERIFY(!RecordingControllerView::current());
        QVERIFY(!CN::isRecording(*live));
    }

    void earlierRecordings()
    {
        test::CourseLibrary library;
        MeetingProject *a = library.add(u"A"_s, 10);
        library.add(u"B"_s, 20);
        library.add(u"At the date"_s, 30);
        library.add(u"Binned"_s, 15)->setDeletedAt(Date::fromReferenceSeconds(40));
        const Date before = Date::fromReferenceSeconds(30);
        const auto names = [](const CN::Recordings &recordings) { return tst_course_chain_detail::titles(recordings); };
        // The limit is exclusive: B at 20 is in, the recording made at 30 is out, and the binned
        // one at 15 is out despite its date.
        QCOMPARE(names(CN::earlierRecordings(library.course, before, std::nullopt, *library.store)),
                 (QStringList{u"A"_s, u"B"_s}));
        // QUuid::toString gives lower-case digits, so the upper-case form shows that the excluded
        // id is matched regardless of case.
        const QString upperId = a->id().toString(QUuid::WithoutBraces).toUpper();
        QCOMPARE(names(CN::earlierRecordings(library.course, before, upperId, *library.store)), QStringList{u"B"_s});
        QVERIFY(CN::earlierRecordings(QUuid::createUuid(), before, std::nullopt, *library.store).isEmpty());
    }

    void chapterTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<QString>("english");
        QTest::newRow("title trimmed") << u"  Linear maps \n"_s << u"Linear maps"_s << u"Linear maps"_s;
        // U+3000 is the ideographic space, which has to be trimmed as well. Nothing is left, so
        // the title falls back to the class number, the index plus one: index 1 gives Class 2. An
        // empty title gives the untitled text instead.
        QTest::newRow("spaces only") << u" \u3000 "_s << u"第 2 次课"_s << u"Class 2"_s;
        QTest::newRow("empty: the untitled text") << QString() << u"未命名"_s << u"Untitled"_s;
    }
    void chapterTitles()
    {
        QFETCH(QString, title);
        QFETCH(QString, chinese);
        QFETCH(QString, english);
        MeetingProject recording(title, SourceKind::recording);
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(CN::chapterTitle(1, &recording), chinese);
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(CN::chapterTitle(1, &recording), english);
    }

    void chaptersAndJoinedDocument()
    {
        AppLanguage::applyLive(AppLanguage::en);
        test::CourseLibrary library;
        MeetingProject *first = library.add(u"Week 1"_s, 100, SummaryDocument{.blocks = {DocBlock{}}});
        MeetingProject *second = library.add(u"Week 2"_s, 200);
        second->setNotesDocData(QByteArray("not a document"));
        const CN::Recordings recordings{first, second};

        const std::vector<CN::Chapter> chapters = CN::chapters(recordings);
        QCOMPARE(chapters.size(), size_t(2));
        QCOMPARE(chapters[1].id, second->id());
        QCOMPARE(chapters[1].index, 1);
        QCOMPARE(chapters[1].title, u"Week 2"_s);
        QCOMPARE(chapters[1].date, CN::chapterDate(second->createdAt()));

        // Empty notes and notes that do not decode each give a heading and one empty paragraph.
        const SummaryDocument joined = CN::joinedDocument(recordings);
        // The blocks are heading, empty paragraph, heading, empty paragraph. A heading's origin is
        // kHeadingOrigin minus the chapter index, here -1000000 minus 1, so the heading of a given
        // chapter can be found by its origin.
        QCOMPARE(joined.blocks.size(), size_t(4));
        QCOMPARE(joined.blocks[2].plainText(), u"Week 2"_s);
        QCOMPARE(joined.blocks[2].origin, std::optional<qint64>(-1'000'001));
        QVERIFY(joined.blocks[3].hasNoText());
    }
};

PELKO_TEST(CourseChainTest)
#include "tst_course_chain.moc"
