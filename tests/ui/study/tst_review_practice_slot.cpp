// The practice page in the body's Practice mode, graded by the real generator against the fake maker's server: the
// answer goes out as typed, the reply shows and is stored, and a grade that arrives after the user moved on is
// dropped.
#include "ai/review_jobs_fixture.h"
#include "processing/review_translator.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/review/review_practice_mode.h"
#include "ui/review/review_set_mode.h"
#include "ui/review/review_ui.h"
#include "ui/review/review_vertical_scroll.h"
#include "ui/study/review_set_body.h"
#include "ui/study/review_slide_stack.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_review_practice_slot_detail {

// Fills the router interface with empty methods, so a request to go elsewhere leaves the practice
// page as it is.
class NoRouter final : public ReviewUI::Router
{
public:
    void showSet(const QUuid &) override {}
    void showRecording(const QUuid &) override {}
    void setPageQuery(const QString &) override {}
};

// The order of the members matters. The fixture comes first because ui and translator are built
// from it, and body comes last so that it is destroyed before the objects its context points to.
// The ui callback captures this, so an area must stay where it was built.
struct PracticeArea {
    test::ReviewJobsFixture jobs;
    NoRouter router;
    // The page runs on the fixture's clock, so its timed steps move on only when settle() advances
    // that clock.
    ReviewUI ui{*jobs.base.clock, [this] { return &router; }};
    ReviewTranslator translator{jobs.base.store};
    ReviewSet set;
    std::unique_ptr<ReviewSetBody> body;

    PracticeArea()
    {
        set = test::ReviewStoreFixture::makeSet(u"Heat"_s, 2);
        for (int i = 1; i <= 2; ++i) {
            ReviewPracticeItem item;
            item.id = u"p%1"_s.arg(i);
            item.question = u"Why does gas %1 expand when heated?"_s.arg(i);
            item.answer = u"Its molecules move faster."_s;
            item.points = {u"speed"_s};
            // The list is optional in a set: the first pass starts from an empty one, the second
            // appends to the list with one item.
            set.practice = set.practice.value_or(QList<ReviewPracticeItem>()) << item;
        }
        jobs.base.store.upsertSet(set);
        // The fake server needs its reply before the page sends anything. The segment repeats the
        // typed answer with its space and line break, and the score 75 is what the page later
        // shows as 8 out of 10.
        jobs.server.route("POST", u"/v1/review/grade"_s,
                          test::FakeResponse::json(200, QJsonObject{{u"verdict"_s, u"partial"_s},
                                                              {u"score"_s, 75},
                                                              {u"segments"_s, QJsonArray{QJsonObject{
                                                                                  {u"text"_s, u" Heat \n"_s},
                                                                                  {u"mark"_s, u"neutral"_s}}}},
                                                              {u"missing"_s, QJsonArray{u"speed"_s}},
                                                              {u"feedback"_s, u"Half."_s}}));
        const ReviewViewContext context{&jobs.base.store, jobs.generator.get(), &ui, jobs.library.get(), &translator};
        body = std::make_unique<ReviewSetBody>(context, set, false, ReviewSetBody::MenuBuilder());
        body->resize(1300, 800);
        body->show();
        body->select(ReviewSetMode::practice);
    }
    // Both casts are checked, so the result is null when the body shows another mode, and the
    // tests verify it before use.
    ReviewPracticeMode *page() const
    {
        auto *scroll = qobject_cast<ReviewVerticalScroll *>(body->modeView());
        return scroll ? qobject_cast<ReviewPracticeMode *>(scroll->content()) : nullptr;
    }
    // Filters by path, so other requests to the same server cannot upset the counts in the tests.
    QList<test::RecordedRequest> grades() const
    {
        QList<test::RecordedRequest> found;
        for (const test::RecordedRequest &request : jobs.server.requests())
            if (request.path == u"/v1/review/grade"_s)
                found.append(request);
        return found;
    }
    // Until the grading request has been answered and its reply handled; the clock moves only for the page's own
    // steps after it.
    bool settle()
    {
        // This limit runs in real time because the request really travels to the fake server; the
        // page's own clock stands still meanwhile.
        QDeadlineTimer deadline(test::kHangLimit);
        // Both conditions are needed: before the request leaves, nothing is in flight yet, and
        // that test alone would end the wait too early.
        while (!deadline.hasExpired() && (grades().isEmpty() || test::ReviewJobsFixture::transferInFlight()))
            QTest::qWait(1);
        QCoreApplication::processEvents();
        // Thirty steps of 100 ms move the page's clock by 3 seconds, in small steps so that a
        // timer started by an earlier step can still run in a later one.
        for (int step = 0; step < 30; ++step)
            jobs.base.clock->advance(Milliseconds(100));
        QCoreApplication::processEvents();
        return !deadline.hasExpired();
    }
    // The state is a local copy, so the entry is returned by value and not as a pointer into it. A
    // question without an entry gives nullopt.
    std::optional<ReviewPracticeState::Entry> stored(const QString &id) const
    {
        const ReviewPracticeState state = jobs.base.store.practiceState(set.id);
        const auto found = state.entries.constFind(id);
        return found == state.entries.cend() ? std::nullopt : std::optional(*found);
    }
};

} // namespace pelko::tst_review_practice_slot_detail

namespace pelko {

using namespace tst_review_practice_slot_detail;

class ReviewPracticeSlotTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { AppLanguage::resetForTesting(); }

    void gradedByTheServer()
    {
        PracticeArea area;
        ReviewPracticeMode *page = area.page();
        QVERIFY(page);
        QCOMPARE(area.body->modeStack()->parentWidget()->maximumWidth(), ReviewSetBody::kPracticeMaxWidth);
        // The space and the line break around the word would vanish if the text were trimmed
        // anywhere on the way to the server.
        page->answerEdited(u" Heat \n"_s);
        page->submit();
        // Grading has begun by the time submit() returns, before the event loop runs.
        QVERIFY(page->isGrading());
        QVERIFY(area.settle());
        QCOMPARE(area.grades().size(), 1);
        const QJsonObject sent = area.grades().first().json().toObject();
        QCOMPARE(sent.value(u"response"_s).toString(), u" Heat \n"_s);
        QCOMPARE(sent.value(u"question"_s).toString(), u"Why does gas 1 expand when heated?"_s);
        QVERIFY(page->result());
        QCOMPARE(page->result()->verdict, u"partial"_s);
        QCOMPARE(page->result()->score, qint64(75));
        // The page and the store must hold the same grade, so it survives closing the page.
        QCOMPARE(area.stored(u"p1"_s)->grade, page->result());
        // Collects the texts of visible labels and the accessible names of visible widgets, so the
        // score is found whichever of the two carries it.
        QStringList shown;
        for (const QLabel *label : page->findChildren<QLabel *>())
            if (label->isVisibleTo(page))
                shown.append(label->text());
        for (const QWidget *widget : page->findChildren<QWidget *>())
            if (widget->isVisibleTo(page))
                shown.append(widget->accessibleName());
        // The score 75 of 100 is 7.5 of 10 and is shown rounded up to 8.
        QVERIFY(shown.contains(u"Estimated score  8 / 10"_s));
        // The slide to the practice mode must be over, or the picture would show it halfway.
        QTRY_VERIFY_WITH_TIMEOUT(!area.body->modeStack()->isSliding(), test::kHangLimitMs);
        QCoreApplication::processEvents();
        test::saveWidgetPng(area.body.get(), u"review-set-body-practice-graded"_s);
    }

    void aGradeAfterMovingOnIsDropped()
    {
        PracticeArea area;
        ReviewPracticeMode *page = area.page();
        QVERIFY(page);
        page->answerEdited(u"first"_s);
        // No turn of the event loop lies between this call and the move to the next question, so
        // the reply cannot have been handled yet.
        page->submit();
        // The reply is on its way while the user goes to the next question.
        page->goToQuestion(1);
        QVERIFY(area.settle());
        // The request did reach the server, so the missing grade below means a dropped reply and
        // not a request that was never sent.
        QCOMPARE(area.grades().size(), 1);
        QCOMPARE(page->index(), 1);
        QVERIFY(!page->result());
        // The entry of the first question exists, with its answer, but must not have received the
        // late grade.
        QVERIFY(!area.stored(u"p1"_s)->grade);
        // Going back shows the typed answer again, still without a result.
        page->goToQuestion(0);
        QCOMPARE(page->answer(), u"first"_s);
        QVERIFY(!page->result());
    }
};

PELKO_TEST(ReviewPracticeSlotTest)

} // namespace pelko

#include "tst_review_practice_slot.moc"
