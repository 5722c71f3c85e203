// A summarised recording's page in the main window, its tabs chosen by a click as the user chooses them: the
// Glossary's count names one term in the singular and more in the plural, and the Review tab's error line, after
// Make Review failed on the server, stands clear of the page's bottom edge; a job whose reply brings far more than a
// review holds is refused with its own text and stores nothing, and one as large as a review may hold is read while the
// window answers, its set counted whole and built a card at a time. And the recording deleted from its card's
// menu on the library page: the toast names one recording in the singular.
#include "ai/review_generator.h"
#include "app/main_window.h"
#include "app/account_library.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "platform/network_policy.h"
#include "review/review_store.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/detail/detail_title_bar.h"
#include "ui/detail/project_detail_view.h"
#include "ui/homepage/recording_card.h"
#include "ui/review/lecture_review_pane.h"
#include "ui/review/review_error_text.h"
#include "ui/study/review_set_body.h"
#include "ui/kit/styled_button.h"
#include "ui/onboarding/pelko_loading_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace pelko::tst_recording_tabs_in_window_detail {

// The window with one summarised recording holding `terms` glossary terms, its page open.
struct Window {
    // Destroying this struct destroys the application, and the window and its pages go down with
    // it. theWindowGoesWhileAReviewIsLoading relies on that when it resets the whole struct in
    // place of deleting the window.
    PelkoApp app;
    // Set by open() and not cleared if the window is deleted, so after such a deletion neither
    // this pointer nor `page` may be used.
    MainWindow *window = nullptr;
    ProjectDetailView *page = nullptr;

    // Must run before choose(), which needs `page`. A failed QVERIFY in a helper returns from the
    // helper alone and the test would carry on with null pointers, so every caller checks
    // QTest::currentTestFailed() right after the call.
    void open(int terms)
    {
        window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // deleteFromTheCardNamesOneRecording looks for its card by this title, so the two strings
        // must stay the same.
        auto made = std::make_unique<MeetingProject>(u"Membranes"_s, SourceKind::subtitle);
        made->setIsAutoTitle(false);
        made->setStatusRaw(u"completed"_s);
        made->setProgress(1.0);
        MeetingSummary summary;
        summary.overview = u"Water crosses a membrane by osmosis."_s;
        // Terms are numbered from 1. With `terms` at 0 the summary keeps its overview and an empty
        // glossary, which is enough for a test that stays off the Glossary tab.
        for (int i = 1; i <= terms; ++i)
            summary.terms.append(GlossaryTerm{u"Term %1"_s.arg(i), u"术语"_s, u"What it means."_s});
        made->setSummary(summary);
        // The move leaves `made` empty. From here on the recording is reached through the pointer
        // the store hands back.
        MeetingProject *project = app.library().store().insert(std::move(made));
        QVERIFY(app.library().store().save());
        app.router().navigate(Route::detail(project->id()));
        auto *root = qobject_cast<RootView *>(window->centralWidget());
        QVERIFY(root);
        // The condition is tried again until the page is there, and it assigns `page` on the way.
        // The order of the parts matters: the root's page is tested before it is searched, and the
        // result before it is asked whether it is visible.
        QTRY_VERIFY(root->page() && (page = root->page()->findChild<ProjectDetailView *>()) && page->isVisible());
        QTest::qWait(300);
    }

    // A click on the tab's button in the page's tab row.
    void choose(ProjectDetailView::Tab tab)
    {
        // The enum's value serves as the button's number in the row. A missing tab row gives a
        // null button, which fails the check below with a message where a call through it would
        // crash.
        QAbstractButton *button = page->tabBar() ? page->tabBar()->button(int(tab)) : nullptr;
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        // The click may take effect on a later turn of the event loop, so the tab is polled; the
        // wait after it lets the new tab's content settle before a test looks at it or takes a
        // picture.
        QTRY_COMPARE(page->tab(), tab);
        QTest::qWait(300);
    }
};

} // namespace pelko::tst_recording_tabs_in_window_detail

// Each row of each test gets its own fake server and settings, while what goes into the account's
// store outlives a row. Qt Test runs the slots in the order they are declared, so tests that count
// stored sets from zero have to stand above those that leave sets behind.
class RecordingTabsInWindowTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;

private Q_SLOTS:
    void init()
    {
        // Fresh settings, so that a value changed by one row does not reach the next.
        pelko::Settings::setStandard(std::make_shared<pelko::Settings>());
        m_server = std::make_unique<pelko::test::FakeServer>();
        QVERIFY(m_server->start());
        // The address is known once the server has started, and it has to be in the environment
        // before a test builds its PelkoApp, which happens after init() has returned.
        qputenv(pelko::kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
        // The same user id in every row, hence the same account and the same stored data from row
        // to row.
        QVERIFY(pelko::KeychainStore::save(u"{\"session_token\":\"tok\",\"user\":{\"id\":\"u\",\"providers\":[]}}"_s,
                                           pelko::KeychainStore::Key::accountSession));
    }
    void cleanup()
    {
        // The session and the variable belong to the whole process, not to this class, so they are
        // taken back here; Qt Test calls cleanup() after a failed row too.
        pelko::KeychainStore::remove(pelko::KeychainStore::Key::accountSession);
        qunsetenv(pelko::kAPIBaseURLVariable);
        m_server.reset();
    }

    // The separator after the word is part of the expected text. Without it "1 term" would also
    // match the start of "1 terms · " and the singular row could not fail.
    void glossaryCountsItsTerms_data()
    {
        QTest::addColumn<int>("terms");
        QTest::addColumn<QString>("count");
        QTest::newRow("one") << 1 << u"1 term · "_s;
        QTest::newRow("two") << 2 << u"2 terms · "_s;
    }
    void glossaryCountsItsTerms()
    {
        using namespace pelko;
        QFETCH(int, terms);
        QFETCH(QString, count);
        tst_recording_tabs_in_window_detail::Window shown;
        shown.open(terms);
        QVERIFY(!QTest::currentTestFailed());
        shown.choose(ProjectDetailView::Tab::glossary);
        QVERIFY(!QTest::currentTestFailed());
        test::saveWidgetPng(shown.window, u"recording_tabs_in_window-glossary"_s);
        QLabel *line = nullptr;
        // The count's label is found by words further along its own line, so a wrong count still
        // finds the label and the failure prints the text it really holds.
        for (QLabel *label : shown.page->findChildren<QLabel *>()) {
            if (label->isVisible() && label->text().contains(u"Explanations give"_s))
                line = label;
        }
        QVERIFY(line);
        QVERIFY2(line->text().startsWith(count), qPrintable(line->text()));
        shown.window->close();
    }

    // The distance is measured on the laid-out window, in pixels, so the result depends on the
    // size open() gives it.
    void reviewErrorStandsClearOfThePageEdge()
    {
        using namespace pelko;
        // Every route answers 404 unless scripted: the job is refused as interrupted.
        tst_recording_tabs_in_window_detail::Window shown;
        shown.open(1);
        QVERIFY(!QTest::currentTestFailed());
        shown.choose(ProjectDetailView::Tab::review);
        QVERIFY(!QTest::currentTestFailed());
        LectureReviewPane *pane = nullptr;
        // The pane is looked up again on every try, and its button is clicked once it is both
        // visible and enabled; a click on a disabled button would do nothing and the wait for the
        // error would run to its limit.
        QTRY_VERIFY((pane = shown.page->findChild<LectureReviewPane *>()) && pane->makeButton()
                    && pane->makeButton()->isVisible() && pane->makeButton()->isEnabled());
        QTest::mouseClick(pane->makeButton(), Qt::LeftButton, {}, pane->makeButton()->rect().center());
        // Both halves are needed: the error line has to show, and the pane has to be back from
        // loading to its start content, the layout in which the distances are measured. The longer
        // limit leaves room for the trip to the server.
        QTRY_VERIFY_WITH_TIMEOUT(pane->errorText() && pane->errorText()->isVisible()
                                     && pane->content() == LectureReviewPane::Content::start,
                                 test::kHangLimitMs);
        QTest::qWait(600);
        test::saveWidgetPng(shown.window, u"recording_tabs_in_window-review-error"_s);
        QLabel *text = pane->errorText()->label();
        QVERIFY(text && text->isVisible());
        // Both bottoms are mapped into the window's coordinates, since each widget's own start at
        // zero. Text ending at y = 700 on a page ending at 760 leaves 60 px and passes; ending at
        // 745 it leaves 15 and fails. Text running past the page gives a negative number, which
        // fails as well.
        const int textBottom = text->mapTo(shown.window, QPoint(0, text->height())).y();
        const int pageBottom = shown.page->mapTo(shown.window, QPoint(0, shown.page->height())).y();
        QVERIFY2(pageBottom - textBottom >= 24,
                 qPrintable(u"the error line ends %1 px above the page's bottom edge"_s.arg(pageBottom - textBottom)));
        // The same measure at the left edge, where the subtraction is turned round because the
        // text lies to the right of the edge.
        const int textLeft = text->mapTo(shown.window, QPoint(0, 0)).x();
        const int pageLeft = shown.page->mapTo(shown.window, QPoint(0, 0)).x();
        QVERIFY2(textLeft - pageLeft >= 24,
                 qPrintable(u"the error line starts %1 px from the page's left edge"_s.arg(textLeft - pageLeft)));
        shown.window->close();
    }

    void aReviewReplyPastTheLimitsIsRefused_data()
    {
        QTest::addColumn<int>("cards");
        QTest::addColumn<int>("questions");
        // Past the byte limit, cut off on the wire; and under it but past the item limit.
        QTest::newRow("100,000 cards and 100,000 questions") << 100000 << 100000;
        // One card more than the limit and a single question, so the number of cards is the one
        // thing wrong with this reply. Taking the number from the generator's constant keeps the
        // row just past the limit if the limit moves.
        QTest::newRow("a card past the limit") << int(pelko::ReviewGenerator::kResultItemLimit) + 1 << 1;
    }
    // Follows a job from its start to the refusal: the POST names the job, the GET brings the
    // oversized result, and the pane returns to its start content with the error.
    void aReviewReplyPastTheLimitsIsRefused()
    {
        using namespace pelko;
        QFETCH(int, cards);
        QFETCH(int, questions);
        QJsonArray cardList, questionList;
        for (int i = 1; i <= cards; ++i)
            cardList.append(QJsonObject{{u"front"_s, u"Front %1"_s.arg(i)}, {u"back"_s, u"Back"_s}});
        for (int i = 1; i <= questions; ++i)
            questionList.append(QJsonObject{{u"question"_s, u"Question %1?"_s.arg(i)},
                                            {u"choices"_s, QJsonArray{u"Yes"_s, u"No"_s}},
                                            {u"answer"_s, 0}});
        // The id in this reply becomes the last part of the path that is asked for next, so it
        // must match the "j1" in the GET route; any other id would meet a 404 and show a different
        // error.
        m_server->route("POST", u"/v1/review/jobs"_s, test::FakeResponse::json(202, QJsonObject{{u"id"_s, u"j1"_s}}));
        m_server->route("GET", u"/v1/review/jobs/j1"_s,
                        test::FakeResponse::json(200, QJsonObject{{u"cards"_s, cardList}, {u"questions"_s, questionList}}));
        tst_recording_tabs_in_window_detail::Window shown;
        shown.open(1);
        QVERIFY(!QTest::currentTestFailed());
        shown.choose(ProjectDetailView::Tab::review);
        QVERIFY(!QTest::currentTestFailed());
        LectureReviewPane *pane = nullptr;
        QTRY_VERIFY((pane = shown.page->findChild<LectureReviewPane *>()) && pane->makeButton()
                    && pane->makeButton()->isVisible() && pane->makeButton()->isEnabled());
        QTest::mouseClick(pane->makeButton(), Qt::LeftButton, {}, pane->makeButton()->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(pane->errorText() && pane->errorText()->isVisible()
                                     && pane->content() == LectureReviewPane::Content::start,
                                 test::kHangLimitMs);
        // A single request for the result: a reply that is too large is not fetched a second time.
        QCOMPARE(m_server->requests("GET", u"/v1/review/jobs/j1"_s).size(), 1);
        // The exact text tells this refusal from the other ways a job can fail, which also end
        // with an error line on the start content.
        QCOMPARE(pane->errorText()->label()->text(), ReviewGenerator::tooLargeText());
        // Looks at the whole store, not at this recording's sets, and so depends on no earlier row
        // having stored a set.
        QVERIFY(shown.app.review().sets().isEmpty());
        test::saveWidgetPng(shown.window, u"recording_tabs_in_window-review-too-large"_s);
        shown.window->close();
    }

    // A reply as large as a review may hold (1,000 cards, 1,000 questions, 1,000 cram sections) is read off the
    // window's thread: between its arrival and the set's landing in the store the window answers its events. The
    // set then shows its count, and its pages open with a screenful of rows.
    void aLargeReviewReplyIsReadWhileTheWindowAnswers()
    {
        using namespace pelko;
        // Exactly the limit, the counterpart of the row with one card more in the test above:
        // together they fix the boundary from both sides.
        constexpr int items = int(ReviewGenerator::kResultItemLimit);
        QJsonArray cardList, questionList, cram;
        for (int i = 1; i <= items; ++i) {
            cardList.append(QJsonObject{{u"front"_s, u"Front %1"_s.arg(i)}, {u"back"_s, u"The back of card %1"_s.arg(i)}});
            questionList.append(QJsonObject{{u"question"_s, u"Question %1?"_s.arg(i)},
                                            {u"choices"_s, QJsonArray{u"Yes"_s, u"No"_s, u"Maybe"_s, u"Never"_s}},
                                            {u"answer"_s, 0},
                                            {u"explanation"_s, u"Because of the membrane."_s}});
            QJsonArray points;
            for (int point = 1; point <= 3; ++point)
                points.append(QJsonObject{{u"kind"_s, u"key"_s}, {u"text"_s, u"Point %1.%2"_s.arg(i).arg(point)}});
            cram.append(QJsonObject{{u"title"_s, u"Section %1"_s.arg(i)}, {u"points"_s, points},
                                    {u"check"_s, QJsonArray{u"Why?"_s}}});
        }
        // Serialised here, and not left to FakeResponse::json, so that the number of bytes can be
        // checked before it is sent.
        const QByteArray body = QJsonDocument(QJsonObject{{u"cards"_s, cardList}, {u"questions"_s, questionList},
                                                          {u"cram"_s, cram}})
                                    .toJson(QJsonDocument::Compact);
        // A check on the fixture itself. Were the body to outgrow the byte limit, the reply would
        // be refused for its size, and the test would fail far from the cause.
        QVERIFY(body.size() <= ReviewGenerator::kReplyByteLimit);
        m_server->route("POST", u"/v1/review/jobs"_s, test::FakeResponse::json(202, QJsonObject{{u"id"_s, u"j1"_s}}));
        m_server->route("GET", u"/v1/review/jobs/j1"_s, test::FakeResponse::text(200, body, "application/json"));
        tst_recording_tabs_in_window_detail::Window shown;
        shown.open(1);
        QVERIFY(!QTest::currentTestFailed());
        // Closes the window on every way out, a failed check included. It is declared after
        // `shown`, so it runs while the window still exists.
        const auto closeWindow = qScopeGuard([&shown] { shown.window->close(); });
        shown.choose(ProjectDetailView::Tab::review);
        QVERIFY(!QTest::currentTestFailed());
        LectureReviewPane *pane = nullptr;
        QTRY_VERIFY((pane = shown.page->findChild<LectureReviewPane *>()) && pane->makeButton()
                    && pane->makeButton()->isVisible() && pane->makeButton()->isEnabled());

        // The reply's arrival posts an event to the window's thread; whether it ran is looked at when the set lands.
        bool arrived = false;
        // Turns true when the window's thread gets round to the event posted on the reply's
        // arrival.
        bool answered = false;
        // Three states: empty until a set lands, then whether the window had answered by that
        // moment. Empty is what the wait below looks for, so "not stored yet" is not mistaken for
        // "did not answer".
        std::optional<bool> answeredWhenStored;
        // The manager signals every finished request, the POST among them, so the handler picks
        // the result by its path and takes the first one alone.
        const QMetaObject::Connection finished = QObject::connect(
            &NetworkPolicy::session(), &QNetworkAccessManager::finished, shown.window, [&](QNetworkReply *reply) {
                if (reply->url().path() != u"/v1/review/jobs/j1"_s || arrived)
                    return;
                arrived = true;
                // A queued call runs after control has gone back to the event loop. If the reply
                // were parsed and stored in the same turn, `answered` would still be false when
                // setsChanged comes; with the reading on another thread, the queued call gets its
                // turn first.
                QMetaObject::invokeMethod(shown.window, [&answered] { answered = true; }, Qt::QueuedConnection);
            });
        const QMetaObject::Connection stored
            = QObject::connect(&shown.app.review(), &ReviewStore::setsChanged, shown.window, [&] {
                  // Records the first landing and leaves it alone afterwards, since a later change
                  // would come after the event had long run and turn a false into a true.
                  if (arrived && !answeredWhenStored && !shown.app.review().sets().isEmpty())
                      answeredWhenStored = answered;
              });
        // The handlers write to this function's locals, so they are cut off before those locals
        // go. Being declared last, this guard runs ahead of the one that closes the window.
        const auto disconnect = qScopeGuard([&] {
            QObject::disconnect(finished);
            QObject::disconnect(stored);
        });
        QTest::mouseClick(pane->makeButton(), Qt::LeftButton, {}, pane->makeButton()->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(answeredWhenStored.has_value(), test::kHangLimitMs);
        QVERIFY2(*answeredWhenStored, "the reply was read and stored without the window answering in between");
        // One set in the whole store: this test, too, needs the rows before it to have stored
        // none.
        QCOMPARE(shown.app.review().sets().size(), 1);
        const ReviewSet set = shown.app.review().sets().first();
        QCOMPARE(set.cards.size(), items);
        QCOMPARE(set.questions.size(), items);
        // A set without cram sections counts as 0 here and fails the comparison.
        QCOMPARE(set.cram.value_or(QList<ReviewCramSection>()).size(), items);
        // The card at the end of the list carries the number 1000, so the numbering starts at one
        // and runs through to the last card. The number is written out, here and in the counter
        // below, and has to be changed along with the limit.
        QVERIFY2(set.cards.last().id.startsWith(u"c1000"_s), qPrintable(set.cards.last().id));

        // The set's page shows, counting every card, with one card built.
        QTRY_VERIFY_WITH_TIMEOUT(pane->content() == LectureReviewPane::Content::body && pane->body()
                                     && pane->body()->isVisible(),
                                 test::kHangLimitMs);
        // Compares the whole text of a visible label: the first card of all 1,000, not of the few
        // that have been built.
        const auto counted = [pane] {
            for (const QLabel *label : pane->body()->findChildren<QLabel *>()) {
                if (label->isVisible() && label->text() == u"1 / 1000"_s)
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(counted());
        // Even one widget for each card would bring the pane to 1,000 and fail, so this holds only
        // while cards are built as they are needed.
        QVERIFY2(pane->findChildren<QWidget *>().size() < 1000,
                 qPrintable(u"%1 widgets in the pane"_s.arg(pane->findChildren<QWidget *>().size())));
        test::saveWidgetPng(shown.window, u"recording_tabs_in_window-review-large"_s);
    }

    // The window goes while the Review tab still shows its loading view: Make Review waiting for the server, or the
    // set made and the loading view still playing its end. The window is closed and deleted by the user's way out,
    // or taken down with the application as the scene ends; the pane goes with it and builds nothing on the way out.
    void theWindowGoesWhileAReviewIsLoading_data()
    {
        QTest::addColumn<bool>("made");
        QTest::addColumn<bool>("withTheApplication");
        // Four rows, each way of loading with each way out, named for instance "set made, window
        // deleted".
        for (const bool made : {false, true}) {
            for (const bool withTheApplication : {false, true})
                QTest::newRow(qPrintable(QString(made ? u"set made, "_s : u"waiting for the server, "_s)
                                         + (withTheApplication ? u"application ends"_s : u"window deleted"_s)))
                    << made << withTheApplication;
        }
    }
    void theWindowGoesWhileAReviewIsLoading()
    {
        using namespace pelko;
        QFETCH(bool, made);
        QFETCH(bool, withTheApplication);
        // Made in both cases, though the set-made rows do not route it, so that the end of the
        // test can let it go without asking which case it was.
        const std::shared_ptr<test::HeldReply> held = test::HeldReply::make();
        if (made) {
            // Here the whole job is answered at once, and the loading view is caught in the time
            // it takes to play its end.
            m_server->route("POST", u"/v1/review/jobs"_s, test::FakeResponse::json(202, QJsonObject{{u"id"_s, u"j1"_s}}));
            const QJsonArray cards{QJsonObject{{u"front"_s, u"Osmosis"_s}, {u"back"_s, u"Water across a membrane"_s}}};
            const QJsonArray questions{QJsonObject{{u"question"_s, u"Does water cross?"_s},
                                                   {u"choices"_s, QJsonArray{u"Yes"_s, u"No"_s}},
                                                   {u"answer"_s, 0}}};
            m_server->route("GET", u"/v1/review/jobs/j1"_s,
                            test::FakeResponse::json(200, QJsonObject{{u"cards"_s, cards}, {u"questions"_s, questions}}));
        } else {
            // The POST itself is left without an answer, so the pane stays in loading for as long
            // as the test needs.
            m_server->route("POST", u"/v1/review/jobs"_s, test::FakeResponse::heldBy(held));
        }
        // On the heap, so that the application can be destroyed in the middle of the test.
        auto shown = std::make_unique<tst_recording_tabs_in_window_detail::Window>();
        shown->open(1);
        QVERIFY(!QTest::currentTestFailed());
        shown->choose(ProjectDetailView::Tab::review);
        QVERIFY(!QTest::currentTestFailed());
        LectureReviewPane *pane = nullptr;
        QTRY_VERIFY((pane = shown->page->findChild<LectureReviewPane *>()) && pane->makeButton()
                    && pane->makeButton()->isVisible() && pane->makeButton()->isEnabled());
        // Looked at as each change lands: the loading view may play its end and let go on any later turn. (The
        // sets that earlier rows made stay in the account's store.)
        const qsizetype setsBefore = shown->app.review().sets().size();
        bool loadingWhenMade = false;
        const QMetaObject::Connection stored
            = QObject::connect(&shown->app.review(), &ReviewStore::setsChanged, shown->window, [&] {
                  // Compared with the count from before the click: with one set left by an earlier
                  // test, the new one makes two. A change that adds nothing leaves the flag as it
                  // was.
                  if (shown->app.review().sets().size() > setsBefore)
                      loadingWhenMade = pane->content() == LectureReviewPane::Content::loading && pane->loaderUp();
              });
        QTest::mouseClick(pane->makeButton(), Qt::LeftButton, {}, pane->makeButton()->rect().center());
        // The wait ends at the moment each case needs: a new set in the store, or one request that
        // has reached the server and is being held there.
        if (made)
            QTRY_VERIFY_WITH_TIMEOUT(shown->app.review().sets().size() > setsBefore, test::kHangLimitMs);
        else
            QTRY_VERIFY_WITH_TIMEOUT(held->waiting() == 1, test::kHangLimitMs);
        // The handler holds the bare `pane` pointer, and the pane is about to be destroyed, so a
        // change signalled during the teardown must not reach it.
        QObject::disconnect(stored);
        // With a set made, the answer is the one noted as it landed, because the pane may have
        // moved on by now; a held request changes nothing, so there the pane is asked directly.
        QVERIFY(made ? loadingWhenMade : pane->content() == LectureReviewPane::Content::loading);
        QVERIFY(pane->loadingView() && pane->loadingView()->isVisible());
        // Becomes null by itself when the pane is destroyed, which the bare pointer could not
        // show.
        const QPointer<LectureReviewPane> watched(pane);
        if (withTheApplication)
            shown.reset();
        else
            delete shown->window;
        // Tested before any event is handled: the pane has to go within the destruction itself,
        // not through a deletion put off until later.
        QVERIFY(!watched);
        // processEvents() does not by itself carry out every deferred deletion, so those are sent
        // first. Whatever the pane or its loading view left in the queue then runs here, inside
        // the test, where a touch on something destroyed would show.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        // Ends the application where the window alone was deleted; in the other case the pointer
        // is empty already and this does nothing. The held reply is let go after that, with no
        // client left, and before cleanup() takes the server down.
        shown.reset();
        held->drop();
    }

    void deleteFromTheCardNamesOneRecording()
    {
        using namespace pelko;
        tst_recording_tabs_in_window_detail::Window shown;
        shown.open(0);
        QVERIFY(!QTest::currentTestFailed());
        shown.app.router().navigate(Route::home());
        RecordingCard *card = nullptr;
        // The cards are searched anew on each try and `card` starts from null, so a card from an
        // earlier try is not kept. Where several visible cards carry the title, the last one is
        // taken, and any of them serves.
        QTRY_VERIFY([&] {
            card = nullptr;
            for (RecordingCard *each : shown.window->findChildren<RecordingCard *>())
                card = each->isVisible() && each->project() && each->project()->title() == u"Membranes"_s ? each : card;
            return card != nullptr;
        }());
        QAbstractButton *more = nullptr;
        // Found by its accessible name, so that name is part of what this test relies on.
        for (QAbstractButton *button : card->findChildren<QAbstractButton *>())
            more = button->isVisible() && button->accessibleName() == u"More Actions"_s ? button : more;
        QVERIFY(more);
        QTest::mouseClick(more, Qt::LeftButton, {}, more->rect().center());
        QMenu *menu = nullptr;
        // An open menu is a popup window of its own, so it is asked for from the application and
        // not searched for inside the card.
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) && menu->isVisible());
        QAction *remove = nullptr;
        for (QAction *action : menu->actions())
            remove = action->text() == u"Delete"_s ? action : remove;
        QVERIFY(remove);
        // An action is not a widget and cannot be clicked itself; the click goes to the menu, at
        // the middle of the rectangle the action takes up there.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(remove).center());
        QTRY_VERIFY(SnackbarCenter::shared().current());
        // The whole text is compared, so "Deleted 1 recordings" would fail.
        QCOMPARE(SnackbarCenter::shared().current()->message, u"Deleted 1 recording"_s);
        // The snackbar center is shared by the whole process, and a toast left up would be the
        // current one for whichever test comes next.
        SnackbarCenter::shared().dismiss(SnackbarCenter::shared().current()->id);
        shown.window->close();
    }
};

// The class carries Q_OBJECT inside a .cpp file, so its moc code is included below, where the
// class is already fully defined.
PELKO_TEST(RecordingTabsInWindowTest)
#include "tst_recording_tabs_in_window.moc"
