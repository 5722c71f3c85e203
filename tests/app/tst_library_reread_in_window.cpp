// All Recordings in the main window reading the whole library again after a change, on the pool, while it keeps
// showing what it showed: a recording removed, binned or added before that read is back, or a search typed then,
// leaves the page right once it settles, and a removed recording is dropped from the page the moment the library
// says so, never listed or drawn after that.
#include "road_window.h"
#include "app/mac_toolbar_row.h"
#include "app/toolbar_search.h"
#include "library/library_filtering.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/source_kind.h"
#include "support/test_registry.h"
#include "ui/homepage/home_view.h"
#include "ui/homepage/recording_card.h"

#include <QEvent>
#include <QLineEdit>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko::tst_library_reread_in_window_detail {

constexpr int kRecordings = 40;

// All Recordings shown in the window.
HomeView *libraryPage(test::RoadWindow &road)
{
    road.router().navigate(Route::home());
    road.settle();
    QWidget *page = road.page();
    auto *home = qobject_cast<HomeView *>(page);
    home = home || !page ? home : page->findChild<HomeView *>();
    return home && home->isVisible() ? home : nullptr;
}

// `count` recordings saved as one change, "Lecture 0" the newest, an hour apart.
QList<MeetingProject *> arrive(test::RoadWindow &road, int count)
{
    QList<MeetingProject *> made;
    {
        LibraryStore::ChangeBatch batch(road.store());
        LibraryStore::HeldWrites hold(road.store());
        const Date now = Clock::shared().now();
        for (int at = 0; at < count; ++at) {
            auto project = std::make_unique<MeetingProject>(u"Lecture %1"_s.arg(at), SourceKind::recording);
            project->setIsAutoTitle(false);
            project->setStatusRaw(u"completed"_s);
            project->setCreatedAt(now.addingTimeInterval(-3600.0 * (at + 1)));
            made << road.store().insert(std::move(project));
        }
    }
    [&] { QVERIFY(road.store().save()); }();
    return made;
}

// The titles of the cards on show, row by row, left to right.
QStringList shownTitles(const HomeView *home)
{
    QList<RecordingCard *> cards;
    for (RecordingCard *card : home->builtCards())
        if (card->isVisibleTo(card->window()) && card->project())
            cards << card;
    std::sort(cards.begin(), cards.end(), [](const RecordingCard *a, const RecordingCard *b) {
        const QPoint pa = a->mapTo(a->window(), QPoint()), pb = b->mapTo(b->window(), QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    QStringList titles;
    for (const RecordingCard *card : cards)
        titles << card->project()->title();
    return titles;
}

// The ids of the recordings whose cards were painted while it lives.
class PaintedCards : public QObject
{
public:
    PaintedCards() { qApp->installEventFilter(this); }
    ~PaintedCards() override { qApp->removeEventFilter(this); }
    QSet<QUuid> ids;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            if (auto *card = qobject_cast<RecordingCard *>(watched); card && card->project())
                ids.insert(card->project()->id());
        return false;
    }
};

enum class Change { removed, binned, added };

} // namespace pelko::tst_library_reread_in_window_detail

class LibraryRereadInWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aChangeWhileTheWholeReadIsOutIsRightWhenItSettles_data()
    {
        using Change = pelko::tst_library_reread_in_window_detail::Change;
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("search");
        QTest::newRow("removed") << Change::removed << QString();
        QTest::newRow("binned") << Change::binned << QString();
        QTest::newRow("added") << Change::added << QString();
        QTest::newRow("removed, then a search typed") << Change::removed << u"Lecture 1"_s;
        QTest::newRow("added, then a search typed") << Change::added << u"Lecture 1"_s;
    }
    void aChangeWhileTheWholeReadIsOutIsRightWhenItSettles()
    {
        using namespace pelko;
        namespace d = tst_library_reread_in_window_detail;
        QFETCH(d::Change, change);
        QFETCH(QString, search);
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        HomeView *home = d::libraryPage(road);
        QVERIFY(home);
        const QList<MeetingProject *> arrived = d::arrive(road, d::kRecordings);
        QTRY_VERIFY_WITH_TIMEOUT(home->projects().size() == d::kRecordings && !home->isReadingLists(),
                                 test::kHangLimitMs);
        for (int round = 0; round < 3; ++round) {
            road.settle();
            test::stepAnimations(road.window(), 2000);
        }
        road.settle();
        QCOMPARE(home->content(), HomeView::Content::grid);
        QCOMPARE(home->projects().size(), qsizetype(d::kRecordings));

        // A rename has the page read the whole library again on the turn after; the change under test comes on
        // the turn the read goes out, before it can be back.
        LibraryStore &store = road.store();
        MeetingProject *victim = arrived.at(1); // "Lecture 1", on the first screen and a match of the search
        const QUuid victimID = victim->id();
        d::PaintedCards painted;
        bool outWhenChanged = false;
        bool listedAfterRemoval = true;
        bool drawnAfterRemoval = true;
        // A read the store answers at once from a list it holds is not out: the page is renamed again for another.
        int renames = 0;
        QMetaObject::Connection edited;
        edited = connect(&store, &LibraryStore::recordEdited, home, [&] {
            QMetaObject::invokeMethod(home, [&] {
                if (outWhenChanged)
                    return;
                outWhenChanged = home->isReadingLists() && home->projects().size() == d::kRecordings;
                if (!outWhenChanged) {
                    if (++renames < 20)
                        arrived.last()->setTitle(u"Lecture 39 renamed"_s + QString(renames, u'!'));
                    return;
                }
                disconnect(edited);
                switch (change) {
                case d::Change::removed:
                    store.remove(victim);
                    painted.ids.clear();
                    break;
                case d::Change::binned:
                    victim->setDeletedAt(Clock::shared().now());
                    break;
                case d::Change::added: {
                    auto made = std::make_unique<MeetingProject>(u"Lecture 1 made meanwhile"_s, SourceKind::recording);
                    made->setIsAutoTitle(false);
                    made->setStatusRaw(u"completed"_s);
                    made->setCreatedAt(Clock::shared().now());
                    store.insert(std::move(made));
                    break;
                }
                }
                const bool saved = bool(store.save());
                if (change == d::Change::removed) {
                    listedAfterRemoval = !saved || home->projects().contains(victim);
                    const QList<RecordingCard *> cards = home->findChildren<RecordingCard *>();
                    drawnAfterRemoval = std::any_of(cards.cbegin(), cards.cend(), [victim](const RecordingCard *card) {
                        return card->project() == victim;
                    });
                }
                if (!search.isEmpty())
                    QTest::keyClicks(road.row()->search()->field(), search);
            }, Qt::QueuedConnection);
        });
        arrived.last()->setTitle(u"Lecture 39 renamed"_s);
        QVERIFY(store.save());
        QTRY_VERIFY_WITH_TIMEOUT(outWhenChanged || !home->isReadingLists(), test::kHangLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!home->isReadingLists(), test::kHangLimitMs);
        // The page's motions run to their end, over the turns they take.
        for (int round = 0; round < 3; ++round) {
            road.settle();
            test::stepAnimations(road.window(), 2000);
        }
        road.settle();
        QVERIFY2(outWhenChanged, "the change did not come while the whole read was out");
        if (change == d::Change::removed) {
            QVERIFY2(!listedAfterRemoval, "the page still listed the removed recording");
            QVERIFY2(!drawnAfterRemoval, "the page still held a card of the removed recording");
            QVERIFY(!painted.ids.contains(victimID));
        }

        // What the library holds now, newest first, the search applied.
        QStringList expected;
        for (const MeetingProject *project : store.fetchProjects(activeProjectsQuery()).value_or(QList<MeetingProject *>()))
            if (search.isEmpty() || project->title().contains(search, Qt::CaseInsensitive))
                expected << project->title();
        QCOMPARE(expected.contains(u"Lecture 1"_s), change == d::Change::added);
        QCOMPARE(expected.contains(arrived.last()->title()), search.isEmpty());
        QCOMPARE(home->projects().size(), qsizetype(d::kRecordings) + (change == d::Change::added ? 1 : -1));
        QCOMPARE(home->content(), HomeView::Content::grid);
        if (search.isEmpty())
            QCOMPARE(home->chipLabels().first(), u"All (%1)"_s.arg(expected.size()));
        const QStringList titles = d::shownTitles(home);
        QVERIFY2(titles.size() >= 4, qPrintable(titles.join(u", "_s)));
        QCOMPARE(titles, expected.mid(0, titles.size()));
    }
};

PELKO_TEST(LibraryRereadInWindowTest)

#include "tst_library_reread_in_window.moc"
