// The course menu and course changes over a real library and the fake server: no change for the same course, the
// undoable toast, the relay's report of the relayed recording, and a watcher's live course change.
#include "core/app_language.h"
#include "live/live_relay_fixture.h"
#include "model/course_category.h"
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/task_result.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/notes/notes_category_menu.h"

#include <QAction>
#include <QJsonDocument>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {
namespace notes_category_menu_test {

// Flattens the menu into strings that one comparison can check. A separator becomes "# " plus its
// text, a checked entry gets "✓ " in front, and the rest stay bare. The text is the action's raw
// text, so a course named "Chem & Lab" reads "✓ Chem && Lab" when chosen.
QStringList entries(QMenu *menu)
{
    QStringList shown;
    // Separators are tested before the check mark because the menu's question is itself a
    // separator with text. It takes a place in the list like the entries do.
    for (QAction *action : menu->actions())
        shown << (action->isSeparator() ? u"# "_s + action->text() : (action->isChecked() ? u"✓ "_s : u""_s) + action->text());
    return shown;
}

} // namespace notes_category_menu_test

namespace ncm = notes_category_menu_test;

// The tests share one fixture, which is set up and torn down around every test function and every
// data row, so courses, toasts and recorded requests start fresh each time.
class NotesCategoryMenuTest : public QObject
{
    Q_OBJECT
    test::LiveRelayFixture f;

    // The library takes ownership of the course. The returned pointer is only borrowed, so a test
    // must neither delete it nor use it after the fixture is torn down.
    CourseCategory *addCourse(const QString &name, qint64 index)
    {
        return f.library().insert(std::make_unique<CourseCategory>(name, index));
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        // The tests compare literal English texts, so the language is fixed here instead of coming
        // from the machine.
        AppLanguage::applyLive(AppLanguage::en);
    }
    void cleanup()
    {
        AppLanguage::resetForTesting();
        f.tearDown();
    }

    void theMenuListsCoursesAndChecksTheChoice()
    {
        // With no courses and no choice, the menu still has its question and "No Course", and the
        // check mark sits on the latter.
        NotesCategoryMenu empty(std::nullopt, {}, {});
        QCOMPARE(empty.title(), u"Choose Course"_s);
        QCOMPARE(ncm::entries(empty.menu()),
                 (QStringList{u"# Which course is this recording for?"_s, u"✓ No Course"_s}));

        CourseCategory *biology = addCourse(u"Biology"_s, 0);
        CourseCategory *chemistry = addCourse(u"Chem & Lab"_s, 1);
        // Starts as a null id, not as an empty optional. The last check expects std::nullopt, so
        // it can pass only if the callback really delivered it.
        std::optional<QUuid> picked = QUuid();
        NotesCategoryMenu menu(chemistry->id(), [&](const std::optional<QUuid> &id) { picked = id; },
                               {biology, chemistry});
        QCOMPARE(menu.title(), u"Chem & Lab"_s);
        // Qt reads a single "&" in an action's text as a shortcut marker, so the entry doubles it
        // while the button's title keeps the name as typed.
        QCOMPARE(ncm::entries(menu.menu()), (QStringList{u"# Which course is this recording for?"_s, u"Biology"_s,
                                                         u"✓ Chem && Lab"_s, u"No Course"_s}));
        // Index 0 is the question, so Biology, the first course, is at 1. "No Course" comes last.
        menu.menu()->actions().at(1)->trigger();
        QCOMPARE(picked, std::optional(biology->id()));
        menu.menu()->actions().last()->trigger();
        QCOMPARE(picked, std::nullopt);

        // An id that matches no course: "Choose Course" and no check mark anywhere.
        menu.setSelected(QUuid::createUuid());
        QCOMPARE(menu.title(), u"Choose Course"_s);
        QVERIFY(!ncm::entries(menu.menu()).join(u'|').contains(u"✓"_s));
    }

    void aNewCourseCrossFadesTheTitle_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }
    // A new choice fades the old title out and the new one in along the toggle spring; with reduce motion the new
    // title stands at once.
    void aNewCourseCrossFadesTheTitle()
    {
        QFETCH(bool, reduceMotion);
        // The switch is shared by the whole process. The guard below turns it off again even when
        // a failed check returns early, so later tests don't inherit it.
        ReduceMotion::shared().setOn(reduceMotion);
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        CourseCategory *biology = addCourse(u"Biology"_s, 0);
        NotesCategoryMenu menu(std::nullopt, {}, {biology});
        menu.show();
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        menu.setSelected(biology->id());
        // The title already names the new course before any animation step. Only changeProgress()
        // tells how far the fade has come.
        QCOMPARE(menu.title(), u"Biology"_s);
        if (!reduceMotion) {
            // A step of 60 must land inside the fade, strictly between 0 and 1, and the further
            // 2000 must bring it to its end. With reduce motion no step is taken, so the final
            // check expects 1.0 straight after the choice.
            test::stepAnimations(&menu, 60);
            QVERIFY2(menu.changeProgress() > 0 && menu.changeProgress() < 1,
                     qPrintable(QString::number(menu.changeProgress())));
            test::saveWidgetPng(&menu, u"notes-course-menu-changing"_s);
            test::stepAnimations(&menu, 2000);
        }
        QCOMPARE(menu.changeProgress(), 1.0);
    }

    void theSameCourseChangesNothing()
    {
        CourseCategory *biology = addCourse(u"Biology"_s, 0);
        MeetingProject *inCourse = f.addProject(u"Cells"_s);
        inCourse->setCategoryID(biology->id());
        MeetingProject *inNone = f.addProject(u"Loose"_s);
        // Saved first, so that hasChanges() below can only report something the two assignments
        // did.
        QVERIFY(f.library().save());
        const Date before = inCourse->updatedAt();
        // Both kinds of "same" are covered: a course given again, and no course for a recording
        // that has none. Neither may touch the modification date, leave unsaved changes or show a
        // toast.
        assignRecordingCourse(*inCourse, biology->id(), {biology});
        assignRecordingCourse(*inNone, std::nullopt, {biology});
        QCOMPARE(inCourse->updatedAt(), before);
        QVERIFY(!f.library().hasChanges());
        QVERIFY(!SnackbarCenter::shared().current());
    }

    void aChangeIsSavedWithAnUndoableToast()
    {
        CourseCategory *biology = addCourse(u"Biology"_s, 0);
        CourseCategory *physics = addCourse(u"Physics"_s, 1);
        MeetingProject *recording = f.addProject(u"Cells"_s);
        recording->setCategoryID(biology->id());
        QVERIFY(f.library().save());

        assignRecordingCourse(*recording, std::nullopt, {biology, physics});
        QCOMPARE(recording->categoryID(), std::nullopt);
        // The test never calls save() after the assignment, so no pending changes means that the
        // assignment saved by itself. The same holds for Undo below.
        QVERIFY(!f.library().hasChanges());
        QCOMPARE(f.shownToast(), u"Removed from the course"_s);

        // A second change within 5 s replaces the toast; its Undo goes back to the course before it.
        f.clock->advance(std::chrono::seconds(2));
        assignRecordingCourse(*recording, physics->id(), {biology, physics});
        QCOMPARE(f.shownToast(), u"Added to Physics"_s);
        // The recording went from Biology to none to Physics. Undo takes back only the last step,
        // so it ends with no course and not in Biology.
        SnackbarCenter::shared().undo();
        QCOMPARE(recording->categoryID(), std::nullopt);
        QVERIFY(!f.library().hasChanges());
        QVERIFY(!SnackbarCenter::shared().current());

        assignRecordingCourse(*recording, biology->id(), {biology, physics});
        // The undoable toast lasts 5 s on the fixture's clock: still up at 4.9 s, gone at 5.1 s.
        f.clock->advance(std::chrono::milliseconds(4900));
        QVERIFY(SnackbarCenter::shared().current());
        f.clock->advance(std::chrono::milliseconds(200));
        QVERIFY(!SnackbarCenter::shared().current());
    }

    void theRelayReportsOnlyTheRelayedRecording()
    {
        MeetingProject *recording = f.addProject(u"Cells"_s);
        const QUuid course = QUuid::createUuid();
        recording->setCategoryID(course);
        // The route exists before the first report, so a report sent too early would be answered
        // and counted instead of failing unnoticed.
        f.server->route("POST", u"/v1/live/sessions/s-1/category"_s, test::FakeResponse::json(200, QJsonObject{}));
        // Nothing is bound yet: no project, no session, no recording id. The next attempt has the
        // project and session but still lacks the recording id, and neither may reach the server.
        f.relay->reportCategory();
        f.recorder->setProject(recording);
        f.relay->setSessionID(u"s-1"_s);
        f.relay->reportCategory(); // not bound to this recording yet
        f.settle();
        QCOMPARE(f.server->requests().size(), 0);
        f.relay->recordingID = recording->id();
        f.relay->reportCategory();
        QVERIFY(f.server->waitForRequests(1));
        // The count was zero before the id was set, so the first request is the report made once
        // everything matched.
        const QJsonObject body = QJsonDocument::fromJson(f.server->requests().first().body).object();
        QCOMPARE(body.value(u"category_id"_s).toString(), uuidText(course));
        QCOMPARE(body.value(u"device_id"_s).toString(), LiveAPI::liveDeviceID());
    }

    // The error code in the body picks the toast, not the status alone: 409 with "session_ended"
    // gets its own text, while 409 with a body that is not valid JSON gets the general one. Status
    // 0 marks the row in which the connection is dropped.
    void aLiveChangeEndsInSuccessOrAToast_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("toast");
        const QString again = u"Couldn’t change it. Check your connection and try again."_s;
        QTest::newRow("2xx") << 204 << QByteArray() << true << QString();
        QTest::newRow("ended") << 409 << QByteArray(R"({"error":{"code":"session_ended"}})") << false
                               << u"The recording ended. Change its course from the recording."_s;
        QTest::newRow("other code") << 403 << QByteArray(R"({"error":{"code":"forbidden"}})") << false << again;
        QTest::newRow("odd body") << 409 << QByteArray("[1,2") << false << again;
        QTest::newRow("dropped") << 0 << QByteArray() << false << again;
    }
    void aLiveChangeEndsInSuccessOrAToast()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, accepted);
        QFETCH(QString, toast);
        const QString path = u"/v1/live/sessions/s-9/category"_s;
        f.server->route("POST", path, status ? test::FakeResponse::text(status, body, "application/json") : test::FakeResponse::dropped());
        // The outer optional stays empty until the coroutine finishes, and that is what the wait
        // below looks for. Being shared, the result stays valid for the coroutine even if a failed
        // check leaves the test early.
        auto result = std::make_shared<std::optional<bool>>();
        const QUuid course = QUuid::createUuid();
        // The accepted row sends a course and the refused rows send none, so both forms of the
        // request body are covered.
        QCoro::Task<void> run = test::keepResult(changeLiveSessionCourse(u"s-9"_s, accepted ? std::optional(course) : std::nullopt), result);
        QTRY_VERIFY(result->has_value());
        QCOMPARE(**result, accepted);
        const QJsonObject sent = QJsonDocument::fromJson(f.server->requests().first().body).object();
        QCOMPARE(sent.value(u"device_id"_s).toString(), LiveAPI::liveDeviceID());
        // "No course" must travel as an explicit null. A missing key would read as undefined,
        // which does not equal null, and the check would fail.
        QCOMPARE(sent.value(u"category_id"_s), accepted ? QJsonValue(uuidText(course)) : QJsonValue(QJsonValue::Null));
        QCOMPARE(f.shownToast(), toast);
        if (!accepted) {
            // A refused change has nothing to take back, so its toast offers no Undo. It also goes
            // sooner than the undoable one, after 4 s: up at 3.9 s, gone at 4.1 s.
            QVERIFY(!SnackbarCenter::shared().current()->undo);
            f.clock->advance(std::chrono::milliseconds(3900));
            QVERIFY(SnackbarCenter::shared().current());
            f.clock->advance(std::chrono::milliseconds(200));
            QVERIFY(!SnackbarCenter::shared().current());
        }
    }

    void aSessionIDStaysOnePathSegment()
    {
        // Answers every path under the prefix, so a wrongly built path still gets a reply and
        // shows up in the comparison below instead of as a failed request.
        f.server->routePrefix("POST", u"/v1/live/"_s, [](const test::RecordedRequest &) { return test::FakeResponse::json(200, QJsonObject{}); });
        auto result = std::make_shared<std::optional<bool>>();
        QCoro::Task<void> run = test::keepResult(changeLiveSessionCourse(u"a/../b"_s, std::nullopt), result);
        QTRY_VERIFY(result->has_value());
        // The target is compared in its encoded form: each "/" of the id becomes "%2F" and the
        // dots stay, so "a/../b" remains a single segment between "sessions/" and "/category".
        QCOMPARE(f.server->requests().first().target, QByteArray("/v1/live/sessions/a%2F..%2Fb/category"));
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        kit_test::RowLook look;
        QFETCH(bool, chinese);
        CourseCategory *biology = addCourse(chinese ? u"生物学"_s : u"Biology"_s, 0);
        CourseCategory *physics = addCourse(chinese ? u"大学物理"_s : u"University Physics"_s, 1);
        QWidget window;
        window.resize(260, 200);
        // Two buttons are drawn in one picture, the upper with a course chosen and the lower with
        // none. The window owns both.
        auto *menu = new NotesCategoryMenu(physics->id(), {}, {biology, physics}, &window);
        menu->setGeometry(QRect(QPoint(16, 12), menu->sizeHint()));
        auto *none = new NotesCategoryMenu(std::nullopt, {}, {biology, physics}, &window);
        none->setGeometry(QRect(QPoint(16, 56), none->sizeHint()));
        window.show();
        test::saveWidgetPng(&window, u"notes-category-button-"_s + look.suffix());
        QMenu *popup = menu->menu();
        // popup() returns at once, where exec() would block until the menu closed. The menu is a
        // window of its own and therefore gets a separate picture.
        popup->popup(QPoint(0, 0));
        QCoreApplication::processEvents();
        test::saveWidgetPng(popup, u"notes-category-menu-"_s + look.suffix());
        popup->close();
    }
};

PELKO_TEST(NotesCategoryMenuTest)

} // namespace pelko

#include "tst_notes_category_menu.moc"
