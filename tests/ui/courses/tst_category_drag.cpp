/*
 * Plays the dragging of a recording card onto a sidebar row with synthetic mouse events, and
 * checks each stage of it. Rows register their window frames with a CategoryDrag; moving a pressed
 * card updates its item, location and hovered target, and the release either lands on a row and
 * files the recording or sends the ghost back. Resets, bounces and toasts run on the fixture's
 * clock, so a test has to advance it to reach them, while the widgets' animations are stepped
 * separately. init() builds the same two folders, two recordings, three rows and two cards for
 * each test.
 */
#include "courses/course_auto_file.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/courses/courses_view_fixture.h"
#include "ui/courses/drag_host.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/shape_effect.h"

#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace pelko {

class CategoryDragTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_fixture.setUp();
        m_drag = std::make_unique<CategoryDrag>();
        m_physics = m_fixture.addFolder(u"Physics"_s, 0);
        m_maths = m_fixture.addFolder(u"Maths"_s);
        m_lecture = m_fixture.addRecording(u"Mechanics, week 3"_s);
        m_other = m_fixture.addRecording(u"Seminar"_s);
        // Saving here means that a later hasChanges() reports only what the test itself left
        // unsaved.
        QVERIFY(m_fixture.saved());
        // The host works on this CategoryDrag by reference, so the drag has to exist first and
        // outlive it.
        m_host = std::make_unique<test::DragHost>(*m_drag, m_fixture.store.get());
        m_allRow = m_host->addRow(u"All Recordings"_s, DropTarget::all());
        m_physicsRow = m_host->addRow(u"Physics"_s, DropTarget::category(m_physics->id()));
        m_mathsRow = m_host->addRow(u"Maths"_s, DropTarget::category(m_maths->id()));
        m_card = m_host->addCard(m_lecture);
        m_otherCard = m_host->addCard(m_other, QSize(260, 80));
        m_host->show();
        // The gestures and the registered frames need a window that is laid out and on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    }
    void cleanup()
    {
        // The reverse of init(): the host refers to the drag and to the fixture's store, so it
        // goes before both.
        m_host.reset();
        m_drag.reset();
        m_fixture.tearDown();
    }

    void rowsRegisterTheirFramesInWindowCoordinates()
    {
        QCOMPARE(m_drag->targets().size(), 3);
        const QRectF frame = m_drag->targets().value(DropTarget::category(m_maths->id()));
        QCOMPARE(frame, QRectF(m_mathsRow->mapTo(m_host.get(), QPoint(0, 0)), QSizeF(m_mathsRow->size())));
        // Moving anything the row sits in moves its registered frame.
        m_host->sidebar->move(m_host->sidebar->pos() + QPoint(0, 40));
        // The row keeps its place inside its parent here; only an ancestor moves. A modifier that
        // listened to its own row alone would leave a stale frame and drops would miss.
        QCOMPARE(m_drag->targets().value(DropTarget::category(m_maths->id())).top(), frame.top() + 40);
    }

    void hitTestIncludesTheMinimumEdgesOnly_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("hit");
        // The frame used below covers x from 100 up to but not including 150, and y from 100 up to
        // but not including 120. Leaving out the far edges means a point on the border of two
        // touching rows belongs to just one of them.
        QTest::newRow("top left corner") << QPointF(100, 100) << true;
        QTest::newRow("just inside the far corner") << QPointF(149.9, 119.9) << true;
        QTest::newRow("right edge") << QPointF(150, 110) << false;
        QTest::newRow("bottom edge") << QPointF(120, 120) << false;
        QTest::newRow("left of it") << QPointF(99.9, 110) << false;
    }
    void hitTestIncludesTheMinimumEdgesOnly()
    {
        QFETCH(QPointF, point);
        QFETCH(bool, hit);
        // A drag of its own with a frame set by hand, so the result does not depend on the layout
        // of the host's rows.
        CategoryDrag drag;
        drag.setTargetFrame(DropTarget::all(), QRectF(100, 100, 50, 20));
        QCOMPARE(drag.hitTest(point).has_value(), hit);
        // The frame stays registered, but a hidden sidebar makes the hit test miss at a point that
        // may lie inside it.
        drag.setSidebarVisible(false);
        QVERIFY(!drag.hitTest(point));
    }

    void aShortPressStaysTheCardsClick_data()
    {
        QTest::addColumn<int>("distance");
        QTest::addColumn<bool>("drags");
        QTest::newRow("5 points: a click") << 5 << false;
        QTest::newRow("6 points: a drag") << 6 << true;
    }
    void aShortPressStaysTheCardsClick()
    {
        QFETCH(int, distance);
        QFETCH(bool, drags);
        const QPoint start = m_card->mapTo(m_host.get(), QPoint(40, 40));
        // What counts is the distance from the press, not the path travelled. In the 5 point row
        // the pointer goes 3 to the right and then to 5 below the start, a path of about 8.8, and
        // it is still a click.
        m_host->drag(m_card, QPoint(40, 40), {start + QPoint(3, 0), start + QPoint(0, distance)});
        QCOMPARE(m_card->clicks, drags ? 0 : 1);
        QCOMPARE(m_drag->item().has_value(), drags);
        if (drags) {
            // The start is the pressed point, not the later point where the press turned into a
            // drag.
            QCOMPARE(m_drag->item()->startPoint, QPointF(start));
            QCOMPARE(m_drag->item()->projectID, m_lecture->id());
            QCOMPARE(m_drag->item()->title, u"Mechanics, week 3"_s);
            // The pointer was let go beside the card's start and not over a row, so there is
            // nothing to land on.
            QCOMPARE(m_drag->phase().kind, CategoryDrag::Phase::Kind::returning);
        }
        // The card keeps its own click for the next press.
        QTest::mouseClick(m_card, Qt::LeftButton);
        // After a drag this is the first click; after a short press it is the second. A drag that
        // left the card's press state behind would lose it.
        QCOMPARE(m_card->clicks, drags ? 1 : 2);
    }

    void theSecondPressOfADoubleClickCanDrag()
    {
        QTest::mouseClick(m_card, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
        // Qt delivers the second press as a double click event instead of an ordinary press, so
        // the card has to start a drag from that event too.
        QTest::mouseDClick(m_card, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
        // Mouse positions are relative to the card, hence the mapping back from the host. This
        // single move both passes the drag distance and reaches the row.
        QTest::mouseMove(m_card, m_card->mapFrom(m_host.get(), m_host->centreOf(m_mathsRow)));
        // Without a position QTest releases at the card's centre. The recording is still expected
        // in Maths, so the drop has to go by the last move and not by the release point.
        QTest::mouseRelease(m_card, Qt::LeftButton);
        QCOMPARE(m_lecture->categoryID(), std::optional(m_maths->id()));
    }

    void rowsOfOneTargetShareOneEntry()
    {
        auto *second = new test::TestRow(u"All Recordings"_s);
        second->setParent(m_host->content);
        second->setGeometry(600, 400, 200, 32);
        // A second modifier for a target that m_allRow has already registered; the frame
        // registered last replaces the earlier one.
        new CategoryDropTargetModifier(second, DropTarget::all(), *m_drag);
        second->show();
        QCOMPARE(m_drag->targets().value(DropTarget::all()), QRectF(600, 400, 200, 32));
        // Whichever row goes first takes the entry along.
        second->hide();
        // The entry belongs to the target, not to a row. m_allRow is still visible, yet its frame
        // is not put back when the other row hides.
        QVERIFY(!m_drag->targets().contains(DropTarget::all()));
        QVERIFY(m_allRow->isVisible());
    }

    void withTheSidebarHiddenEveryDropFliesBack()
    {
        m_drag->setSidebarVisible(false);
        // The pointer is let go exactly over the Physics row, so only the hidden sidebar can turn
        // the drop down.
        m_host->drag(m_card, QPoint(40, 40), {m_host->centreOf(m_physicsRow)});
        QCOMPARE(m_drag->phase().kind, CategoryDrag::Phase::Kind::returning);
        QVERIFY(!m_drag->hovered());
        QVERIFY(!m_lecture->categoryID());
        QVERIFY(!SnackbarCenter::shared().current());
        // The location goes back to the start at once, while the item stays so that the ghost can
        // be drawn flying home.
        QCOMPARE(m_drag->location(), m_drag->item()->startPoint);
        // Only after this delay is the item dropped and the phase set back to its resting value,
        // ready for the next drag.
        m_fixture.clock->advance(CategoryDrag::kReturnReset);
        QVERIFY(!m_drag->item());
        QCOMPARE(m_drag->phase().kind, CategoryDrag::Phase::Kind::dragging);
    }

    void ghostPoses_data()
    {
        QTest::addColumn<qreal>("distance");
        QTest::addColumn<bool>("overTarget");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<qreal>("opacity");
        // The expected values follow a line that stops at 360: scale is 1 - 0.58 * d / 360 and
        // opacity is 1 - 0.32 * d / 360. At 180 that gives 0.71 and 0.84. Over a target the scale
        // is multiplied by 0.85, so at 500 it is 0.42 * 0.85 = 0.357, while the opacity stays at
        // 0.68.
        QTest::newRow("at the start") << 0.0 << false << 1.0 << 1.0;
        QTest::newRow("at the start, over a target") << 0.0 << true << 0.85 << 1.0;
        QTest::newRow("half way") << 180.0 << false << 0.71 << 0.84;
        QTest::newRow("at 360") << 360.0 << false << 0.42 << 0.68;
        QTest::newRow("beyond 360, over a target") << 500.0 << true << 0.357 << 0.68;
    }
    void ghostPoses()
    {
        QFETCH(qreal, distance);
        QFETCH(bool, overTarget);
        QFETCH(qreal, scale);
        QFETCH(qreal, opacity);
        CategoryDrag drag;
        const QRectF card(100, 100, 200, 120);
        const QPointF start(120, 110);
        const QPointF location = start + QPointF(distance, 0);
        if (overTarget)
            drag.setTargetFrame(DropTarget::all(), QRectF(location - QPointF(5, 5), QSizeF(10, 10)));
        // The target frame has to be in place before this call, because update() works out the
        // hover from the location it is given.
        drag.update(*m_lecture, card, start, location);
        const CategoryDragGhost::Pose pose = CategoryDragGhost::targetPose(drag);
        QVERIFY(qAbs(pose.scale - scale) < 1e-9);
        QVERIFY(qAbs(pose.opacity - opacity) < 1e-9);
        // The grabbed spot stays under the pointer.
        const QPointF expected = location + scale * (card.center() - start);
        // The offset from the grabbed spot to the card's centre shrinks with the scale. At 180 the
        // pointer is at (300, 110) and the offset is (80, 50), so the centre belongs at (300 +
        // 0.71 * 80, 110 + 0.71 * 50) = (356.8, 145.5).
        QVERIFY(QLineF(pose.position, expected).length() < 1e-9);

        drag.land(QRectF(0, 0, 40, 20));
        // Landing aims at the centre of the given frame, (20, 10) here, and shrinks and fades the
        // ghost out there.
        QCOMPARE(CategoryDragGhost::targetPose(drag), (CategoryDragGhost::Pose{QPointF(20, 10), 0.12, 0}));
        drag.returnToStart();
        // The way back ends on the centre of the card's frame at full size, not on the pressed
        // point, so the ghost fades out exactly over the card.
        QCOMPARE(CategoryDragGhost::targetPose(drag), (CategoryDragGhost::Pose{card.center(), 1, 0}));
    }

    void ghostIsAsWideAsTheCardAndAtMost96High_data()
    {
        QTest::addColumn<bool>("tall");
        QTest::addColumn<QSizeF>("expected");
        // Only the height is capped: the 120 high card is cut to 96 and keeps its width of 260,
        // and the 80 high one stays as it is.
        QTest::newRow("120 high") << true << QSizeF(260, 96);
        QTest::newRow("80 high") << false << QSizeF(260, 80);
    }
    void ghostIsAsWideAsTheCardAndAtMost96High()
    {
        QFETCH(bool, tall);
        QFETCH(QSizeF, expected);
        test::TestCard *card = tall ? m_card : m_otherCard;
        // The move of 8 is just past the 6 needed for a drag. The last argument keeps the button
        // down, since the ghost has to be measured while the drag is still going on.
        m_host->drag(card, QPoint(30, 30), {card->mapTo(m_host.get(), QPoint(30, 30)) + QPoint(0, 8)}, false);
        QCOMPARE(CategoryDragGhost::cardSize(*m_drag), expected);
        QVERIFY(m_host->ghost->isShowingCard());
        const QRectF drawn = m_host->ghost->cardRect();
        const qreal scale = m_host->ghost->pose().scale;
        // cardSize() is the unscaled size, whereas the drawn rectangle already has the ghost's
        // current scale in it.
        QVERIFY(qAbs(drawn.width() - expected.width() * scale) < 1e-6);
        QVERIFY(qAbs(drawn.height() - expected.height() * scale) < 1e-6);
        QTest::mouseRelease(card, Qt::LeftButton);
    }

    void everyCardOfTheDraggedRecordingDims()
    {
        // The same recording can be on screen twice; dimming goes by recording, so both of its
        // cards have to react.
        test::TestCard *twin = m_host->addCard(m_lecture);
        m_host->drag(m_card, QPoint(30, 30), {m_card->mapTo(m_host.get(), QPoint(30, 60))}, false);
        // The dimming is animated, so it has to run to its end before exact values can be
        // compared.
        test::stepAnimations(m_host.get(), 200);
        QCOMPARE(ShapeEffect::of(m_card)->opacity(), CategoryDraggable::kDimmedOpacity);
        QCOMPARE(ShapeEffect::of(twin)->opacity(), CategoryDraggable::kDimmedOpacity);
        QCOMPARE(test::DragHost::draggable(m_otherCard)->opacity(), 1.0);

        // Dimmed until the reset, then back.
        QTest::mouseRelease(m_card, Qt::LeftButton);
        test::stepAnimations(m_host.get(), 200);
        QCOMPARE(test::DragHost::draggable(twin)->opacity(), CategoryDraggable::kDimmedOpacity);
        // The fade back starts with the reset and not with the release, so that the card does not
        // reappear while its ghost is still flying.
        m_fixture.clock->advance(CategoryDrag::kReturnReset);
        test::stepAnimations(m_host.get(), 200);
        QCOMPARE(ShapeEffect::of(m_card)->opacity(), 1.0);
        QCOMPARE(ShapeEffect::of(twin)->opacity(), 1.0);
    }

    void droppingMovesSavesAndAnnounces_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<bool>("startFiled");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("message");
        // In the row column, "all" picks the All Recordings row and its target; the other value
        // stands for Physics.
        QTest::newRow("en, into a folder") << false << false << u"physics"_s << u"Moved to “Physics”"_s;
        QTest::newRow("zh, into a folder") << true << false << u"physics"_s << u"已移到「Physics」"_s;
        QTest::newRow("en, out of every folder")
            << false << true << u"all"_s << u"Moved to All Recordings (Uncategorized)"_s;
        QTest::newRow("zh, out of every folder") << true << true << u"all"_s << u"已移到所有录音（未分类）"_s;
    }
    void droppingMovesSavesAndAnnounces()
    {
        QFETCH(bool, chinese);
        QFETCH(bool, startFiled);
        QFETCH(QString, row);
        QFETCH(QString, message);
        // The toast takes its words when the drop happens, so the language has to be set before
        // the drag.
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        if (startFiled) {
            // Dropping onto All Recordings only changes something if the recording has a folder to
            // lose.
            m_lecture->setCategoryID(m_maths->id());
            QVERIFY(m_fixture.saved());
        }
        const Date before = m_lecture->updatedAt();
        const QString suggestState = u"{\"dismissed\":true}"_s;
        // A filing record and a proposal are planted here so that the checks below can show that a
        // drop leaves both alone.
        Settings::standard().setString(CourseAutoFile::suggestStateKey(m_lecture->id()), suggestState);
        m_lecture->setSuggestedCategoryID(m_maths->id());
        QVERIFY(m_fixture.saved());
        // Without a step of the clock the new updatedAt would equal the old one, and a missing
        // update would go unseen.
        m_fixture.clock->advance(1min);

        QWidget *target = row == u"all" ? m_allRow : m_physicsRow;
        // Two moves, so the hover is worked out more than once before the release.
        m_host->drag(m_card, QPoint(30, 30), {m_host->centreOf(target) + QPoint(0, 20), m_host->centreOf(target)});
        QCOMPARE(m_drag->phase().kind, CategoryDrag::Phase::Kind::landing);
        // The ghost lands on the middle of the registered frame, wherever on the row the pointer
        // was let go.
        QCOMPARE(m_drag->phase().landingPoint, m_drag->targets().value(row == u"all" ? DropTarget::all()
                                                                                     : DropTarget::category(m_physics->id()))
                                                   .center());
        QVERIFY(!m_drag->hovered());
        // All Recordings is not a folder: dropping there clears the recording's folder.
        QCOMPARE(m_lecture->categoryID(), row == u"all" ? std::optional<QUuid>() : std::optional(m_physics->id()));
        QCOMPARE(m_lecture->updatedAt(), m_fixture.clock->now());
        QVERIFY(m_lecture->updatedAt() != before);
        // The drop has saved already; nobody else has to do it afterwards.
        QVERIFY(!m_fixture.store->hasChanges());
        // Only the folder moved: the proposal and the filing records stay.
        QCOMPARE(m_lecture->suggestedCategoryID(), std::optional(m_maths->id()));
        QCOMPARE(Settings::standard().stringValue(CourseAutoFile::suggestStateKey(m_lecture->id())), suggestState);
        QCOMPARE(m_fixture.toastMessage(), message);

        // The bounce waits until the ghost has had time to arrive at the row.
        QVERIFY(!m_drag->bounce());
        m_fixture.clock->advance(CategoryDrag::kBounceDelay);
        QVERIFY(m_drag->bounce());
        QCOMPARE(m_drag->bounce()->tick, qint64(1));
        // Both delays count from the drop, so only the rest of the landing time is left to pass.
        m_fixture.clock->advance(CategoryDrag::kLandingReset - CategoryDrag::kBounceDelay);
        QVERIFY(!m_drag->item());
    }

    void droppingWhereTheRecordingAlreadyIsChangesNothing_data()
    {
        QTest::addColumn<bool>("filed");
        QTest::newRow("its own folder") << true;
        QTest::newRow("unfiled onto all recordings") << false;
    }
    void droppingWhereTheRecordingAlreadyIsChangesNothing()
    {
        QFETCH(bool, filed);
        if (filed) {
            m_lecture->setCategoryID(m_physics->id());
            QVERIFY(m_fixture.saved());
        }
        const Date before = m_lecture->updatedAt();
        m_fixture.clock->advance(1min);
        m_host->drag(m_card, QPoint(30, 30), {m_host->centreOf(filed ? m_physicsRow : m_allRow)});
        // The ghost still lands on the row as in a real move; only the writing, the toast and the
        // bounce are left out.
        QCOMPARE(m_drag->phase().kind, CategoryDrag::Phase::Kind::landing);
        QCOMPARE(m_lecture->updatedAt(), before);
        QVERIFY(!m_fixture.store->hasChanges());
        // Long enough for the bounce delay and the reset, so a bounce that was merely late would
        // show up here.
        m_fixture.clock->advance(1s);
        QVERIFY(!m_drag->bounce());
        QVERIFY(!SnackbarCenter::shared().current());
        QVERIFY(!m_drag->item());
    }

    void undoPutsBackExactlyTheFolderItHad_data()
    {
        QTest::addColumn<bool>("fromMaths");
        QTest::newRow("from no folder") << false;
        QTest::newRow("from another folder") << true;
    }
    void undoPutsBackExactlyTheFolderItHad()
    {
        QFETCH(bool, fromMaths);
        // Undo has to bring back either state, no folder as well as another folder.
        const std::optional<QUuid> previous = fromMaths ? std::optional(m_maths->id()) : std::nullopt;
        m_lecture->setCategoryID(previous);
        QVERIFY(m_fixture.saved());
        m_host->drag(m_card, QPoint(30, 30), {m_host->centreOf(m_physicsRow)});
        QCOMPARE(m_lecture->categoryID(), std::optional(m_physics->id()));
        // This stays within the toast's six seconds, and it moves the clock on so that the stamp
        // of the undo differs from that of the move.
        m_fixture.clock->advance(2s);
        SnackbarCenter::shared().undo();
        QCOMPARE(m_lecture->categoryID(), previous);
        // Undo is a change of its own: it stamps the recording with the present time instead of
        // restoring the old stamp.
        QCOMPARE(m_lecture->updatedAt(), m_fixture.clock->now());
        QVERIFY(!m_fixture.store->hasChanges());
    }

    void aSecondMoveReplacesTheFirstToast()
    {
        m_host->drag(m_card, QPoint(30, 30), {m_host->centreOf(m_physicsRow)});
        // The first landing has to be over before the next drag, because a drop during a landing
        // moves nothing.
        m_fixture.clock->advance(1s);
        m_host->drag(m_otherCard, QPoint(30, 30), {m_host->centreOf(m_mathsRow)});
        QCOMPARE(m_fixture.toastMessage(), u"Moved to “Maths”"_s);
        // The first toast's timer is gone with it: the second stays its full six seconds.
        m_fixture.clock->advance(5500ms);
        // It is now 6.5 seconds since the first move and 5.5 since the second. A timer left over
        // from the first toast would have closed this one half a second ago.
        QVERIFY(SnackbarCenter::shared().current());
        SnackbarCenter::shared().undo();
        // Undo belongs to the toast on show, so only the second recording goes back and the first
        // keeps its folder.
        QVERIFY(!m_other->categoryID());
        QCOMPARE(m_lecture->categoryID(), std::optional(m_physics->id()));
    }

    void undoOfADeletedRecordingDoesNothing()
    {
        m_host->drag(m_card, QPoint(30, 30), {m_host->centreOf(m_physicsRow)});
        m_fixture.clock->advance(1s);
        // The store may destroy the recording when it is removed, so the test holds it through a
        // pointer that turns null by itself.
        const QPointer<MeetingProject> lecture(m_lecture);
        m_fixture.store->remove(m_lecture);
        QVERIFY(m_fixture.saved());
        SnackbarCenter::shared().undo();
        // An undo that wrote to the deleted recording would leave the store with something to
        // save.
        QVERIFY(!m_fixture.store->hasChanges());
        QVERIFY(!m_fixture.store->project(lecture ? lecture->id() : QUuid()));
    }

    void aRecordingDeletedMeanwhileFliesBack()
    {
        // The id is taken while the recording is certain to exist; it is needed again after the
        // rollback.
        const QUuid id = m_lecture->id();
        m_host->drag(m_card, QPoint(30, 30), {m_host->centreOf(m_physicsRow)}, false);
        QCOMPARE(m_drag->hovered(), std::optional(DropTarget::category(m_physics->id())));
        // The removal comes between hover and release and is not saved, so the drop has to look
        // the recording up again instead of relying on the item from the start of the drag.
        m_fixture.store->remove(m_lecture);
        QTest::mouseRelease(m_card, Qt::LeftButton, Qt::NoModifier,
                            m_card->mapFrom(m_host.get(), m_host->centreOf(m_physicsRow)));
        QCOMPARE(m_drag->phase().kind, CategoryDrag::Phase::Kind::returning);
        QVERIFY(!SnackbarCenter::shared().current());
        // Rolling back brings the recording back, which lets the test see that the failed drop
        // gave it no folder.
        m_fixture.store->rollback();
        QVERIFY(!m_fixture.store->project(id)->categoryID());
    }

    void threeMovesGiveTicksOneTwoThree()
    {
        // Each row differs from where the recording is at that point: none to Physics, to Maths,
        // to none. A drop on the folder it already has would give no tick.
        const QList<QWidget *> rows{m_physicsRow, m_mathsRow, m_allRow};
        for (qsizetype move = 0; move < rows.size(); ++move) {
            m_host->drag(m_card, QPoint(30, 30), {m_host->centreOf(rows.at(move))});
            // This passes the bounce delay as well as the reset, so the next round can start a
            // drag of its own. The bounce outlives the item.
            m_fixture.clock->advance(CategoryDrag::kLandingReset);
            QCOMPARE(m_drag->bounce()->tick, qint64(move + 1));
            test::stepAnimations(m_host.get(), 60);
            // The row that received the recording bounces, and only that one.
            for (QWidget *row : rows) {
                CategoryDropTargetModifier *modifier = test::DragHost::modifier(row);
                // The trigger follows the latest bounce only: in the second round Maths has 2 and
                // Physics is back at 0.
                QCOMPARE(modifier->bounceTrigger(), row == rows.at(move) ? qint64(move + 1) : qint64(0));
                QCOMPARE(modifier->scale() > 1.0, row == rows.at(move));
            }
            // The bounce has to be over before the next round, or a row still settling would be
            // taken for one that bounces.
            test::stepAnimations(m_host.get(), 500);
            QCOMPARE(test::DragHost::modifier(rows.at(move))->scale(), 1.0);
        }
    }

    void bounceRisesThenSettles()
    {
        QCOMPARE(CategoryDropTargetModifier::bounceScaleAt(0), 1.0);
        // The curve starts at 1, peaks at 1.06 when the rise ends and is back at 1 by 0.42
        // seconds; at 0.06 it is still between the two.
        QVERIFY(qAbs(CategoryDropTargetModifier::bounceScaleAt(CategoryDropTargetModifier::kBounceRise) - 1.06) < 1e-9);
        QVERIFY(CategoryDropTargetModifier::bounceScaleAt(0.06) > 1.0);
        QVERIFY(CategoryDropTargetModifier::bounceScaleAt(0.06) < 1.06);
        QCOMPARE(CategoryDropTargetModifier::bounceScaleAt(0.42), 1.0);
    }

    void hoverLightsAndGrowsTheRow()
    {
        m_host->drag(m_card, QPoint(30, 30), {m_host->centreOf(m_mathsRow)}, false);
        test::stepAnimations(m_host.get(), 200);
        CategoryDropTargetModifier *maths = test::DragHost::modifier(m_mathsRow);
        QVERIFY(maths->isHovered());
        // Exact values can be compared because the hover animation has been stepped to its end.
        QCOMPARE(maths->hoverAmount(), 1.0);
        QCOMPARE(maths->scale(), CategoryDropTargetModifier::kHoverScale);
        QCOMPARE(test::DragHost::modifier(m_physicsRow)->hoverAmount(), 0.0);
        // The middle of the area around the cards lies outside the rows, so the hover has to end
        // while the button is still down.
        QTest::mouseMove(m_card, m_card->mapFrom(m_host.get(), m_host->centreOf(m_host->grid->parentWidget())));
        test::stepAnimations(m_host.get(), 200);
        QCOMPARE(maths->hoverAmount(), 0.0);
        QTest::mouseRelease(m_card, Qt::LeftButton);
    }

    void aRowThatDisappearsWhileHoveredTakesItsFrameAlong()
    {
        const QPoint over = m_host->centreOf(m_mathsRow);
        m_host->drag(m_card, QPoint(30, 30), {over}, false);
        QCOMPARE(m_drag->hovered(), std::optional(DropTarget::category(m_maths->id())));
        // Hiding sends no mouse event, so the drag is not told that the row under the pointer is
        // gone.
        m_mathsRow->hide();
        QVERIFY(!m_drag->targets().contains(DropTarget::category(m_maths->id())));
        // The release comes at the same point with no move in between. The drop must therefore
        // check that the target is still registered instead of trusting the last hover.
        QTest::mouseRelease(m_card, Qt::LeftButton, Qt::NoModifier, m_card->mapFrom(m_host.get(), over));
        QCOMPARE(m_drag->phase().kind, CategoryDrag::Phase::Kind::returning);
        QVERIFY(!m_lecture->categoryID());
        QVERIFY(!SnackbarCenter::shared().current());

        // Hovering it again in a later drag: the next pointer movement clears the hover.
        m_fixture.clock->advance(CategoryDrag::kReturnReset);
        m_mathsRow->show();
        m_host->drag(m_card, QPoint(30, 30), {over}, false);
        QVERIFY(m_drag->hovered());
        m_mathsRow->hide();
        // One point aside is still where the row used to be, so it is the missing frame that
        // clears the hover and not the distance.
        QTest::mouseMove(m_card, m_card->mapFrom(m_host.get(), over + QPoint(1, 0)));
        QVERIFY(!m_drag->hovered());
        QTest::mouseRelease(m_card, Qt::LeftButton);
    }

    void aDropWhileThePreviousDragLandsMovesNothing()
    {
        m_host->drag(m_card, QPoint(30, 30), {m_host->centreOf(m_physicsRow)});
        QCOMPARE(m_drag->phase().kind, CategoryDrag::Phase::Kind::landing);
        const CategoryDrag::Item first = *m_drag->item();
        // With the first toast out of the way, any toast found later must come from the second
        // drop.
        SnackbarCenter::shared().dismiss(SnackbarCenter::shared().current()->id);

        // A second drag within the landing: the first item stays, the pointer and the hover follow.
        const QPoint otherStart = m_otherCard->mapTo(m_host.get(), QPoint(20, 20));
        m_host->drag(m_otherCard, QPoint(20, 20), {m_host->centreOf(m_mathsRow)}, false);
        // The item of the running landing is kept, because the ghost is still drawn from it.
        QCOMPARE(*m_drag->item(), first);
        QCOMPARE(m_drag->hovered(), std::optional(DropTarget::category(m_maths->id())));
        QTest::mouseRelease(m_otherCard, Qt::LeftButton, Qt::NoModifier,
                            m_otherCard->mapFrom(m_host.get(), m_host->centreOf(m_mathsRow)));
        // The second drop neither files the other recording nor moves the first one on to Maths.
        QCOMPARE(m_lecture->categoryID(), std::optional(m_physics->id()));
        QVERIFY(!m_other->categoryID());
        QVERIFY(!SnackbarCenter::shared().current());
        QVERIFY(!m_fixture.store->hasChanges());

        // After the reset the next gesture starts a drag of its own, from its own start.
        m_fixture.clock->advance(CategoryDrag::kLandingReset);
        QVERIFY(!m_drag->item());
        m_host->drag(m_otherCard, QPoint(20, 20), {otherStart + QPoint(0, 10), m_host->centreOf(m_mathsRow)});
        QCOMPARE(m_drag->item()->projectID, m_other->id());
        // Nothing may be left of the ignored gesture: the start is this press and not a point from
        // the earlier drag.
        QCOMPARE(m_drag->item()->startPoint, QPointF(otherStart));
        QCOMPARE(m_other->categoryID(), std::optional(m_maths->id()));
    }

    void ghostPictures_data() { kit_test::addLookAndLanguageRows(); }
    void ghostPictures()
    {
        kit_test::RowLook look;
        // A title far longer than the card, in two scripts and on two lines, is cut to one line.
        m_lecture->setTitle(u"经典力学 Classical Mechanics, week 3:\nLagrangian and Hamiltonian formulations"_s);
        m_host->drag(m_card, QPoint(40, 40), {m_host->centreOf(m_physicsRow) + QPoint(30, 0)}, false);
        // The ghost follows its target pose with an animation, so it gets time to arrive before
        // the picture is taken.
        test::stepAnimations(m_host.get(), 400);
        QVERIFY(m_host->ghost->isShowingCard());
        test::saveWidgetPng(m_host.get(), u"category-drag-ghost-"_s + look.suffix());
        QTest::mouseRelease(m_card, Qt::LeftButton);
    }

private:
    test::CoursesViewFixture m_fixture;
    // Declared before m_host, so that even without cleanup() the host is destroyed before the drag
    // it refers to.
    std::unique_ptr<CategoryDrag> m_drag;
    std::unique_ptr<test::DragHost> m_host;
    // These pointers are set anew by init() and must not be used after cleanup(), which tears down
    // what they point to.
    CourseCategory *m_physics = nullptr;
    CourseCategory *m_maths = nullptr;
    MeetingProject *m_lecture = nullptr;
    MeetingProject *m_other = nullptr;
    QWidget *m_allRow = nullptr;
    QWidget *m_physicsRow = nullptr;
    QWidget *m_mathsRow = nullptr;
    test::TestCard *m_card = nullptr;
    test::TestCard *m_otherCard = nullptr;
};

PELKO_TEST(CategoryDragTest)

} // namespace pelko

#include "tst_category_drag.moc"
