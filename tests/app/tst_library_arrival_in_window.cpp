// The first recordings of a library arriving at once on All Recordings in the main window, as a first sync brings
// them: the page leaves its empty state for the grid by a fade and settles on every recording, newest first, with
// the count in its chip. A change of the library while the grid is on its way in is not lost: a recording added
// leads the page, a renamed one shows its new name, the grid still fades in, and a recording removed meanwhile never
// has a card drawn or shown.
#include "road_window.h"
#include "app/toolbar_search.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/source_kind.h"
#include "support/test_registry.h"
#include "ui/homepage/home_view.h"
#include "ui/homepage/interrupted_banner.h"
#include "ui/homepage/recording_card.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace pelko::tst_library_arrival_in_window_detail {

constexpr int kArriving = 40;

// All Recordings shown in the window, still empty.
HomeView *emptyLibraryPage(test::RoadWindow &road)
{
    road.router().navigate(Route::home());
    road.settle();
    QWidget *page = road.page();
    auto *home = qobject_cast<HomeView *>(page);
    home = home || !page ? home : page->findChild<HomeView *>();
    return home && home->isVisible() && home->content() == HomeView::Content::emptyLibrary ? home : nullptr;
}

// `count` recordings written into the library as one change and saved, the first the newest, an hour apart; those
// at `interrupted` were cut off while recording.
QList<MeetingProject *> arrive(test::RoadWindow &road, int count, const QSet<int> &interrupted = {})
{
    QList<MeetingProject *> made;
    {
        LibraryStore::ChangeBatch batch(road.store());
        LibraryStore::HeldWrites hold(road.store());
        const Date now = Clock::shared().now();
        for (int at = 0; at < count; ++at) {
            auto project = std::make_unique<MeetingProject>(u"Lecture %1"_s.arg(at), SourceKind::recording);
            project->setIsAutoTitle(false);
            project->setStatusRaw(interrupted.contains(at) ? u"interrupted"_s : u"completed"_s);
            project->setCreatedAt(now.addingTimeInterval(-3600.0 * (at + 1)));
            made << road.store().insert(std::move(project));
        }
    }
    [&] { QVERIFY(road.store().save()); }();
    return made;
}

// Whether the card is on show in the window, by what was shown and hidden on the way up to it.
bool onShow(const RecordingCard *card)
{
    return card->isVisibleTo(card->window());
}

// The titles of the cards on show, row by row, left to right.
QStringList shownTitles(const HomeView *home)
{
    QList<RecordingCard *> cards;
    for (RecordingCard *card : home->builtCards())
        if (onShow(card) && card->project())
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

// Turns of the event loop, one at a time, until `done`; false when it never is.
template<typename Done>
bool turnUntil(Done done, int turns = 200)
{
    for (int turn = 0; turn < turns; ++turn) {
        if (done())
            return true;
        QCoreApplication::processEvents();
    }
    return done();
}

// Whether the page's content is coming in as a picture: its cards are listed while none of them shows yet.
bool fadingIn(const HomeView *home)
{
    const QList<RecordingCard *> cards = home->builtCards();
    return !cards.isEmpty() && std::none_of(cards.cbegin(), cards.cend(), onShow);
}

// Made, but not on show yet: the page holds cards and lists none.
bool onItsWay(const HomeView *home)
{
    return home->builtCards().isEmpty() && !home->findChildren<RecordingCard *>().isEmpty();
}

// Every card painted, the picture of a fade included, while it lives.
class PaintedCards : public QObject
{
public:
    PaintedCards() { qApp->installEventFilter(this); }
    ~PaintedCards() override { qApp->removeEventFilter(this); }
    QList<QUuid> ids;
    int withoutRecording = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            if (auto *card = qobject_cast<RecordingCard *>(watched)) {
                if (card->project())
                    ids << card->project()->id();
                else
                    ++withoutRecording;
            }
        }
        return false;
    }
};

} // namespace pelko::tst_library_arrival_in_window_detail

class LibraryArrivalInWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aChangeWhileTheGridComesInIsShownWhenItSettles_data()
    {
        QTest::addColumn<bool>("adds");
        QTest::newRow("a newer recording added") << true;
        QTest::newRow("the newest renamed") << false;
    }
    void aChangeWhileTheGridComesInIsShownWhenItSettles()
    {
        using namespace pelko;
        namespace d = tst_library_arrival_in_window_detail;
        QFETCH(bool, adds);
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        HomeView *home = d::emptyLibraryPage(road);
        QVERIFY(home);

        const QList<MeetingProject *> arrived = d::arrive(road, d::kArriving);
        QVERIFY(d::turnUntil([&] { return d::onItsWay(home); }));
        QString first;
        if (adds) {
            auto project = std::make_unique<MeetingProject>(u"Just now"_s, SourceKind::recording);
            project->setIsAutoTitle(false);
            project->setStatusRaw(u"completed"_s);
            project->setCreatedAt(Clock::shared().now());
            road.store().insert(std::move(project));
            first = u"Just now"_s;
        } else {
            arrived.first()->setTitle(u"Renamed"_s);
            first = u"Renamed"_s;
        }
        QVERIFY(road.store().save());
        // The grid still comes in by a fade, from the lists of after the change.
        QVERIFY(d::turnUntil([&] { return d::fadingIn(home); }));
        test::stepAnimations(road.window(), 2000);
        road.settle();

        const int count = d::kArriving + (adds ? 1 : 0);
        QCOMPARE(home->content(), HomeView::Content::grid);
        QVERIFY(!home->chipLabels().isEmpty());
        QCOMPARE(home->chipLabels().first(), u"All (%1)"_s.arg(count));
        const QStringList titles = d::shownTitles(home);
        QVERIFY2(titles.size() >= 4, qPrintable(titles.join(u", "_s)));
        QStringList expected{first};
        for (int at = adds ? 0 : 1; expected.size() < titles.size(); ++at)
            expected << u"Lecture %1"_s.arg(at);
        QCOMPARE(titles, expected);
    }

    void aRecordingRemovedWhileTheGridComesInIsNeverDrawn()
    {
        using namespace pelko;
        namespace d = tst_library_arrival_in_window_detail;
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        HomeView *home = d::emptyLibraryPage(road);
        QVERIFY(home);

        const QList<MeetingProject *> arrived = d::arrive(road, d::kArriving);
        QVERIFY(d::turnUntil([&] { return d::onItsWay(home); }));
        // The newest, whose card leads the first screen, goes before anything is on show.
        const QUuid removed = arrived.first()->id();
        const d::PaintedCards painted;
        road.store().remove(arrived.first());
        QVERIFY(road.store().save());
        QVERIFY(d::turnUntil([&] {
            for (RecordingCard *card : home->builtCards())
                if (!card->project() || card->project()->id() == removed)
                    return true;
            return d::fadingIn(home);
        }));
        test::stepAnimations(road.window(), 2000);
        road.settle();

        QVERIFY(!painted.ids.contains(removed));
        QCOMPARE(painted.withoutRecording, 0);
        QVERIFY(!painted.ids.isEmpty());
        QCOMPARE(home->chipLabels().first(), u"All (%1)"_s.arg(d::kArriving - 1));
        const QStringList titles = d::shownTitles(home);
        QVERIFY(!titles.isEmpty());
        QCOMPARE(titles.first(), u"Lecture 1"_s);
        QVERIFY(!titles.contains(u"Lecture 0"_s));
    }

    // A first page of more recordings than the page looks over in one turn (the interrupted ones for the banners,
    // the unfiled ones for the filing key): a keystroke typed while it does so reaches the search field before the
    // page takes the list, the event loop turns again before the grid of the list is made, and the page then shows
    // what a look at the whole list in one go shows.
    void aLargeArrivalIsLookedOverWhileTheWindowAnswers()
    {
        using namespace pelko;
        namespace d = tst_library_arrival_in_window_detail;
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        HomeView *home = d::emptyLibraryPage(road);
        QVERIFY(home);
        const int count = int(2 * HomeView::kFactsSlice) + 300;
        const int slices = int((count + HomeView::kFactsSlice - 1) / HomeView::kFactsSlice);
        const int first = home->factSlices();

        // The keystroke goes in through the event loop, as the user's would, once one slice is read and the others
        // are not.
        QLineEdit *field = road.row()->search()->field();
        std::optional<int> typedAfter;
        connect(field, &QLineEdit::textChanged, home, [&] {
            if (!typedAfter)
                typedAfter = home->factSlices() - first;
        });
        bool posted = false;
        // The grid is made on a turn of its own after the page took the list: the window answers in between too.
        bool turnedBeforeTheGrid = false;
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, home, [&] {
            if (home->projects().size() == count && home->findChildren<RecordingCard *>().isEmpty())
                turnedBeforeTheGrid = true;
            if (!posted && home->factSlices() - first == 1) {
                posted = true;
                QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, Qt::Key_L, Qt::NoModifier, u"L"_s));
            }
        });
        watch.start();
        const QList<MeetingProject *> arrived = d::arrive(road, count, {5, count - 3});
        QTRY_VERIFY_WITH_TIMEOUT(home->projects().size() == count && !home->isReadingLists(), test::kHangLimitMs);
        watch.stop();
        test::stepAnimations(road.window(), 2000);
        road.settle();

        QCOMPARE(home->factSlices() - first, slices);
        QVERIFY2(posted, "the page looked the whole list over in one turn of the event loop");
        QVERIFY(typedAfter);
        QVERIFY2(*typedAfter < slices, "the keystroke waited for the whole list");
        QVERIFY2(turnedBeforeTheGrid, "the grid was made in the turn that took the list");
        QCOMPARE(field->text(), u"L"_s);
        QStringList banners;
        for (const InterruptedBanner *banner : home->banners())
            banners << banner->project()->title();
        QCOMPARE(banners, (QStringList{arrived.at(5)->title(), arrived.at(count - 3)->title()}));
        QCOMPARE(home->lastAutoFileKey(), u"%1-%1"_s.arg(count));
        QCOMPARE(home->content(), HomeView::Content::grid);
        QCOMPARE(home->chipLabels().first(), u"All (%1)"_s.arg(count));
    }
};

PELKO_TEST(LibraryArrivalInWindowTest)

#include "tst_library_arrival_in_window.moc"
