/*
 * Checks the slot on a recording card that offers to file the recording under a suggested course.
 * CourseAutoFile stores the suggestion, and the slot asks a chip factory for a widget while there
 * is a suggestion and the recording has no folder. The factory here builds a plain chip with two
 * buttons wired to the slot's accept and dismiss callbacks. Accepting files every recording
 * waiting for the same course and shows a toast with an undo; dismissing only records the refusal.
 * Toast times run on the fixture's clock, and the chip's fades are stepped by hand.
 */
#include "core/bilingual_text.h"
#include "courses/course_auto_file.h"
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/courses/course_suggestion_slot.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/styled_button.h"
#include "ui/courses/courses_view_fixture.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {
namespace course_suggestion_slot_test {

// The chip a card might hand in: the course and its count, with the two actions as buttons.
struct ChipLog {
    // Counts how often the factory ran, so a test can tell one chip from a chip that was built
    // again.
    int made = 0;
};

// The log is optional and held as a bare pointer by the returned function, so it has to outlive
// the slot that uses the factory.
inline CourseSuggestionSlot::ChipFactory chipFactory(ChipLog *log = nullptr)
{
    return [log](const QString &course, qint64 count, std::function<void()> accept, std::function<void()> dismiss) {
        if (log)
            ++log->made;
        auto *chip = new QWidget;
        auto *row = new QHBoxLayout(chip);
        // The count is written only above one: "Physics · 3" for three recordings, plain "Physics"
        // for one.
        auto *add = new StyledButton(std::make_unique<SecondaryButtonStyle>(),
                                     count > 1 ? course + u" · "_s + QString::number(count) : course, chip);
        // chipButton() finds the two buttons by these object names.
        add->setObjectName(u"accept"_s);
        auto *no = new StyledButton(std::make_unique<IconButtonStyle>(24), QString(), chip);
        no->setSymbolName(u"xmark"_s);
        no->setObjectName(u"dismiss"_s);
        // The chip is the context of both connections, so the callbacks cannot run once it is
        // gone.
        QObject::connect(add, &QAbstractButton::clicked, chip, std::move(accept));
        QObject::connect(no, &QAbstractButton::clicked, chip, std::move(dismiss));
        row->addWidget(add);
        row->addWidget(no);
        return chip;
    };
}

inline QAbstractButton *chipButton(const CourseSuggestionSlot &slot, const QString &name)
{
    // Gives null when there is no chip as well as when the chip has no child of that name, so
    // check it before use if the chip may be absent.
    return slot.chip() ? slot.chip()->findChild<QAbstractButton *>(name) : nullptr;
}

} // namespace course_suggestion_slot_test

class CourseSuggestionSlotTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { m_fixture.setUp(); }
    void cleanup() { m_fixture.tearDown(); }

    void chipFollowsTheSuggestionAndTheFolder()
    {
        namespace t = course_suggestion_slot_test;
        MeetingProject *recording = m_fixture.addRecording(u"Lecture"_s);
        t::ChipLog log;
        CourseSuggestionSlot slot(recording, m_fixture.store.get(), std::nullopt, t::chipFactory(&log));
        // With nothing suggested yet the slot must stay empty, but it already has to be listening
        // for the write below.
        QVERIFY(!slot.chip());

        // Written anywhere (here the filing code), the suggestion shows at once.
        CourseAutoFile::setSuggestedCourse(u"Physics"_s, recording->id());
        QVERIFY(slot.chip());
        QCOMPARE(slot.chipCourse(), u"Physics"_s);
        // One suggestion builds one chip; a higher number would mean that the slot rebuilds it for
        // a single change.
        QCOMPARE(log.made, 1);

        // A recording in a folder offers no course, even with one suggested.
        recording->setCategoryID(m_fixture.addFolder(u"Maths"_s)->id());
        QVERIFY(!slot.chip());
        recording->setCategoryID(std::nullopt);
        // The suggestion was only hidden while the recording had a folder, so it comes back
        // without being written again.
        QVERIFY(slot.chip());

        CourseAutoFile::setSuggestedCourse(std::nullopt, recording->id());
        QVERIFY(!slot.chip());
    }

    void chipFadesInAndOut_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }
    // A suggestion's chip fades in along the standard spring and, when the suggestion goes, fades out in its place
    // before it is gone; with reduce motion it comes and goes at once.
    void chipFadesInAndOut()
    {
        namespace t = course_suggestion_slot_test;
        QFETCH(bool, reduceMotion);
        ReduceMotion::shared().setOn(reduceMotion);
        // A failed QVERIFY returns from the function at once. The guard still resets the shared
        // setting then, so later tests do not run with reduced motion.
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        MeetingProject *recording = m_fixture.addRecording(u"Lecture"_s);
        CourseSuggestionSlot slot(recording, m_fixture.store.get(), std::nullopt, t::chipFactory());
        slot.resize(300, 40);
        slot.show();
        QVERIFY(QTest::qWaitForWindowExposed(&slot));
        CourseAutoFile::setSuggestedCourse(u"Physics"_s, recording->id());
        // A guarded pointer, because the slot gives up the chip before the widget itself is
        // deleted and the test needs to see both moments.
        QPointer<QWidget> chip = slot.chip();
        QVERIFY(chip);
        // The fade is read from a button inside the chip, since it is applied to the parts and not
        // to the chip as a whole.
        const auto opacity = [&chip] { return ShapeEffect::of(chip->findChild<QWidget *>(u"accept"_s))->opacity(); };
        if (!reduceMotion) {
            test::stepAnimations(&slot, 60);
            // Strictly between the ends: a chip that appeared at once or had not started to fade
            // would both fail here.
            QVERIFY2(opacity() > 0 && opacity() < 1, qPrintable(QString::number(opacity())));
            test::stepAnimations(&slot, 2000);
        }
        QCOMPARE(opacity(), 1.0);

        CourseAutoFile::setSuggestedCourse(std::nullopt, recording->id());
        // The slot reports no chip as soon as the suggestion goes, although the widget is still on
        // screen fading out.
        QVERIFY(!slot.chip());
        if (!reduceMotion) {
            test::stepAnimations(&slot, 60);
            QVERIFY(chip && chip->isVisible());
            QVERIFY2(opacity() > 0 && opacity() < 1, qPrintable(QString::number(opacity())));
            test::stepAnimations(&slot, 2000);
        }
        // Widgets given to deleteLater() are deleted only when this event is delivered. No event
        // loop runs here to do so, so it is sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!chip);
    }

    void aFiledRecordingShowsNoChipFromTheStart()
    {
        // The recording is filed before the slot exists, so the slot has to check the folder when
        // it is built and not only when it changes.
        MeetingProject *recording = m_fixture.addRecording(u"Lecture"_s, m_fixture.addFolder(u"Maths"_s)->id());
        CourseAutoFile::setSuggestedCourse(u"Physics"_s, recording->id());
        CourseSuggestionSlot slot(recording, m_fixture.store.get(), std::nullopt,
                                  course_suggestion_slot_test::chipFactory());
        QVERIFY(!slot.chip());
    }

    void countComesFromTheCardElseFromTheLibrary_data()
    {
        QTest::addColumn<std::optional<CourseSuggestionSlot::Counts>>("counts");
        QTest::addColumn<qint64>("expected");
        using Counts = CourseSuggestionSlot::Counts;
        // Three recordings wait for Physics in the store, so 3 means that the slot counted for
        // itself, while 5 or 1 comes from the number handed in.
        QTest::newRow("no counts: the three waiting") << std::optional<Counts>() << qint64(3);
        QTest::newRow("counts without the name: the three waiting")
            << std::optional<Counts>(Counts{{u"Chemistry"_s, 9}}) << qint64(3);
        QTest::newRow("the card's number") << std::optional<Counts>(Counts{{u"Physics"_s, 5}}) << qint64(5);
        // The recording on the card is waiting itself, so a count below one is raised to 1.
        QTest::newRow("0 shows 1") << std::optional<Counts>(Counts{{u"Physics"_s, 0}}) << qint64(1);
        QTest::newRow("1 shows 1") << std::optional<Counts>(Counts{{u"Physics"_s, 1}}) << qint64(1);
    }
    void countComesFromTheCardElseFromTheLibrary()
    {
        QFETCH(std::optional<CourseSuggestionSlot::Counts>, counts);
        QFETCH(qint64, expected);
        const QList<MeetingProject *> recordings = threeWaitingFor(u"Physics"_s);
        CourseSuggestionSlot slot(recordings.first(), m_fixture.store.get(), counts,
                                  course_suggestion_slot_test::chipFactory());
        QCOMPARE(slot.chipCount(), expected);
    }

    void aLoneSuggestionCountsOne()
    {
        MeetingProject *recording = m_fixture.addRecording(u"Lecture"_s);
        CourseAutoFile::setSuggestedCourse(u"Physics"_s, recording->id());
        CourseSuggestionSlot slot(recording, m_fixture.store.get(), std::nullopt,
                                  course_suggestion_slot_test::chipFactory());
        QCOMPARE(slot.chipCount(), 1);
    }

    void acceptingSharedSuggestionFilesAllAndUndoBringsThemBack_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::newRow("en") << false;
        QTest::newRow("zh") << true;
    }
    void acceptingSharedSuggestionFilesAllAndUndoBringsThemBack()
    {
        namespace t = course_suggestion_slot_test;
        QFETCH(bool, chinese);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        const QList<MeetingProject *> recordings = threeWaitingFor(u"Physics"_s);
        // One slot for each recording, so that the test sees the other cards react to an
        // acceptance made on the first.
        std::vector<std::unique_ptr<CourseSuggestionSlot>> slots;
        for (MeetingProject *recording : recordings)
            slots.push_back(std::make_unique<CourseSuggestionSlot>(recording, m_fixture.store.get(), std::nullopt,
                                                                   t::chipFactory()));
        // Only the slot that gets clicked has to be visible; the others must follow the data
        // without being shown.
        slots.front()->show();
        QTest::mouseClick(t::chipButton(*slots.front(), u"accept"_s), Qt::LeftButton);

        // The wording depends on how many recordings are filed: several give "Created", a single
        // one "Added to".
        QCOMPARE(m_fixture.toastMessage(), chinese ? u"已新建「Physics」"_s : u"Created Physics"_s);
        const std::optional<QUuid> folder = recordings.first()->categoryID();
        QVERIFY(folder);
        for (qsizetype i = 0; i < recordings.size(); ++i) {
            // The three must share one folder; creating one folder per recording would pass a mere
            // check for any folder.
            QCOMPARE(recordings.at(i)->categoryID(), folder);
            QVERIFY(!slots.at(size_t(i))->chip());
        }

        // Just inside the six seconds of the toast, so undo must still be on offer.
        m_fixture.clock->advance(std::chrono::milliseconds(5900));
        QVERIFY(SnackbarCenter::shared().current());
        SnackbarCenter::shared().undo();
        QVERIFY(!SnackbarCenter::shared().current());
        for (qsizetype i = 0; i < recordings.size(); ++i) {
            QVERIFY(!recordings.at(i)->categoryID());
            // Undo restores the suggestions along with the empty folders; without them the chips
            // could not come back.
            QCOMPARE(CourseAutoFile::suggestedCourse(recordings.at(i)->id()), u"Physics"_s);
            QVERIFY(slots.at(size_t(i))->chip());
            // Compared with retries, because the count may settle a little later than the chip
            // appears.
            QTRY_COMPARE(slots.at(size_t(i))->chipCount(), 3);
        }
    }

    void afterSixSecondsTheToastIsGoneAndTheAcceptanceStays()
    {
        namespace t = course_suggestion_slot_test;
        const QList<MeetingProject *> recordings = threeWaitingFor(u"Physics"_s);
        CourseSuggestionSlot slot(recordings.last(), m_fixture.store.get(), std::nullopt, t::chipFactory());
        slot.accept();
        QVERIFY(SnackbarCenter::shared().current());
        // At exactly six seconds the toast is gone. Its end only takes away the undo and must not
        // touch what was filed.
        m_fixture.clock->advance(std::chrono::seconds(6));
        QVERIFY(!SnackbarCenter::shared().current());
        for (MeetingProject *recording : recordings)
            QVERIFY(recording->categoryID());
    }

    void acceptingALoneSuggestionAddsToTheFolder_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<QString>("message");
        QTest::newRow("en, new folder") << false << false << u"Added to Physics"_s;
        // The message is the same whether the folder has to be created or is already there.
        QTest::newRow("en, existing folder") << false << true << u"Added to Physics"_s;
        QTest::newRow("zh") << true << false << u"已放进「Physics」"_s;
    }
    void acceptingALoneSuggestionAddsToTheFolder()
    {
        QFETCH(bool, chinese);
        QFETCH(bool, folderExists);
        QFETCH(QString, message);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        if (folderExists)
            m_fixture.addFolder(u"Physics"_s);
        MeetingProject *recording = m_fixture.addRecording(u"Lecture"_s);
        CourseAutoFile::setSuggestedCourse(u"Physics"_s, recording->id());
        CourseSuggestionSlot slot(recording, m_fixture.store.get(), std::nullopt,
                                  course_suggestion_slot_test::chipFactory());
        slot.accept();
        QCOMPARE(m_fixture.toastMessage(), message);
        QVERIFY(recording->categoryID());
        // An accepted suggestion is used up, so the chip would not return if the recording left
        // the folder later.
        QVERIFY(!CourseAutoFile::suggestedCourse(recording->id()));
    }

    void acceptingAVanishedSuggestionShowsNothing()
    {
        MeetingProject *recording = m_fixture.addRecording(u"Lecture"_s);
        CourseAutoFile::setSuggestedCourse(u"Physics"_s, recording->id());
        CourseSuggestionSlot slot(recording, m_fixture.store.get(), std::nullopt,
                                  course_suggestion_slot_test::chipFactory());
        // The stored value is overwritten directly in the settings and not through CourseAutoFile,
        // so the slot may still hold the old course. accept() has to go by what is stored now.
        Settings::standard().setString(CourseAutoFile::suggestedCourseKey(recording->id()), QString());
        slot.accept();
        QVERIFY(!SnackbarCenter::shared().current());
        // No folder may be made from the course name the chip was built with.
        QVERIFY(!recording->categoryID());
        QVERIFY(!slot.chip());
    }

    void dismissingTurnsTheSuggestionDownForGood()
    {
        namespace t = course_suggestion_slot_test;
        MeetingProject *recording = m_fixture.addRecording(u"Lecture"_s);
        CourseAutoFile::setSuggestedCourse(u"Physics"_s, recording->id());
        CourseSuggestionSlot slot(recording, m_fixture.store.get(), std::nullopt, t::chipFactory());
        slot.show();
        QTest::mouseClick(t::chipButton(slot, u"dismiss"_s), Qt::LeftButton);
        QVERIFY(!slot.chip());
        // The key itself has to go, not just its value; the refusal is kept apart from it in the
        // suggestion state.
        QVERIFY(!Settings::standard().contains(CourseAutoFile::suggestedCourseKey(recording->id())));
        QVERIFY(CourseAutoFile::suggestState(recording->id()).dismissed);
        QVERIFY(!recording->categoryID());
        // Turning a course down moves nothing, so there is nothing to announce or undo.
        QVERIFY(!SnackbarCenter::shared().current());
    }

    void chipPictures_data() { kit_test::addLookAndLanguageRows(); }
    void chipPictures()
    {
        kit_test::RowLook look;
        // Three recordings and a long name give the widest chip, with the count after the name.
        const QList<MeetingProject *> recordings =
            threeWaitingFor(u"Introduction to Quantum Field Theory and Its Many Applications"_s);
        CourseSuggestionSlot slot(recordings.first(), m_fixture.store.get(), std::nullopt,
                                  course_suggestion_slot_test::chipFactory());
        // The slot is not shown, so it takes the size it asks for before the picture is made.
        slot.resize(slot.sizeHint());
        test::saveWidgetPng(&slot, u"course-suggestion-chip-"_s + look.suffix());
    }

private:
    // Adds three unfiled recordings that wait for the same course and returns them in the order
    // they were made. The clock moves on a minute for each one, so the suggestions are not all
    // written at the same moment.
    QList<MeetingProject *> threeWaitingFor(const QString &course)
    {
        QList<MeetingProject *> recordings;
        for (int i = 0; i < 3; ++i) {
            MeetingProject *recording = m_fixture.addRecording(u"Lecture "_s + QString::number(i + 1));
            m_fixture.clock->advance(std::chrono::minutes(1));
            CourseAutoFile::setSuggestedCourse(course, recording->id());
            recordings.append(recording);
        }
        return recordings;
    }

    test::CoursesViewFixture m_fixture;
};

PELKO_TEST(CourseSuggestionSlotTest)

} // namespace pelko

#include "tst_course_suggestion_slot.moc"
