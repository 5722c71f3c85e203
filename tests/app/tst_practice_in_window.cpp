// A review set's Practice page in the main window as the user meets it: the set's page opened, Practice chosen,
// "I don't know" clicked and then "Try again". The page fills the window's height below the set's header (up to
// the body's limit), and the buttons it shows lie within it, where a click reaches them. And a set studied from
// end to end in one window: its cards flipped and moved through, its quiz answered to the result, a practice
// answer typed, graded by the fake server and tried again, each mode chosen by a click on its tab. And the study
// modes' symbols, as drawn in either look, readable against the page; and the Practice mode's intro and actions in
// either language, their texts whole and their symbols drawn; and the translation menu that practice questions
// made while Practice shows bring with them. And a recording's Review tab in the window at its smallest: the card's
// answer and the quiz's results whole and apart, scrolled to where the pane is too short for them. And the pages of a
// set as long as a reply may bring (the quiz, the history, the cram page, the cards) built only as far as they show.
#include "ai/review_generator.h"
#include "app/main_window.h"
#include "app/account_library.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "core/app_language.h"
#include "core/settings.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "review/review_store.h"
#include "support/animation_stepper.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/screen_check.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/detail/detail_title_bar.h"
#include "ui/detail/project_detail_view.h"
#include "ui/kit/keyboard_focus_ring.h"
#include "ui/kit/kit_looks.h"
#include "ui/live/live_segmented.h"
#include "ui/review/practice_answer_box.h"
#include "ui/review/review_practice_mode.h"
#include "ui/review/review_set_mode.h"
#include "ui/review/review_set_view.h"
#include "ui/review/review_ui.h"
#include "ui/study/flip_card.h"
#include "ui/study/review_cards_mode.h"
#include "ui/study/review_cram_mode.h"
#include "ui/study/review_mistakes_mode.h"
#include "ui/study/review_quiz_mode.h"
#include "ui/study/review_quiz_model.h"
#include "ui/study/review_set_body.h"
#include "ui/kit/styled_button.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_practice_in_window_detail {

QAbstractButton *buttonNamed(const ReviewPracticeMode &page, const QString &text)
{
    for (QAbstractButton *button : page.buttons()) {
        if (button->text() == text && button->isVisible())
            return button;
    }
    return nullptr;
}

// Whether all of `widget` is on screen inside `window`: no ancestor clips any of it away.
bool wholeOnScreen(const QWidget *widget, const QWidget *window)
{
    QRect visible = widget->rect();
    for (const QWidget *w = widget; w && w != window; w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        if (!parent)
            return false;
        visible.translate(w->pos());
        visible &= parent->rect();
    }
    return visible.size() == widget->size();
}

// Every scroll area that holds `widget` scrolled, innermost first, until it shows, as the user scrolls to it.
void reveal(QWidget *widget)
{
    for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(w))
            area->ensureWidgetVisible(widget, 0, 0);
    }
}

// A click in the middle of `widget`, which must be whole on screen in `window`, where the user can reach it.
void clickOnScreen(QWidget *widget, const QWidget *window)
{
    QVERIFY(widget);
    QVERIFY2(widget->isVisible() && wholeOnScreen(widget, window),
             qPrintable(u"%1 lies outside what the window shows"_s.arg(QString::fromLatin1(widget->metaObject()->className()))));
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Returns once every animation in `window` that ends by itself has ended: a slide between modes, a question
// sliding in, a section fading in.
void waitForRest(const QWidget *window)
{
    if (QTest::qWaitFor([window] { return !test::endingAnimationRunning(window); }))
        return;
    QStringList running;
    for (QAbstractAnimation *animation : window->findChildren<QAbstractAnimation *>()) {
        if (animation->state() == QAbstractAnimation::Running && animation->totalDuration() >= 0)
            running << QString::fromLatin1(animation->parent() ? animation->parent()->metaObject()->className() : "");
    }
    QFAIL(qPrintable(u"animations still run in: "_s + running.join(u", "_s)));
}

// A click on the body's tab of `mode`, and the mode's view once it is on screen.
template<typename Mode>
Mode *chooseTab(ReviewSetBody &body, qint64 mode, const QWidget *window)
{
    const qsizetype index = std::find(kReviewModeTabOrder.begin(), kReviewModeTabOrder.end(), mode) - kReviewModeTabOrder.begin();
    // The body shows the largest of its tab rows that fits, chosen again as it is laid out.
    LiveSegmented *tabs = nullptr;
    [&] {
        QTRY_VERIFY((tabs = body.tabs()) && tabs->isVisible() && wholeOnScreen(tabs, window));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->segmentRect(int(index)).center().toPoint());
    }();
    Mode *view = nullptr;
    // A mode's view may sit inside the pane's own scroll area.
    const auto shown = [&body] {
        QWidget *pane = body.modeView();
        auto *mode = qobject_cast<Mode *>(pane);
        return mode ? mode : pane ? pane->findChild<Mode *>() : nullptr;
    };
    [&] { QTRY_VERIFY((view = shown()) && view->isVisible()); }();
    waitForRest(window);
    return view;
}

// The set stored and its page presented in the window; its body once it shows, or null.
ReviewSetBody *presentSet(PelkoApp &app, MainWindow *window, const ReviewSet &set)
{
    app.review().upsertSet(set);
    app.reviewUI().present(set.id, false);
    auto *root = qobject_cast<RootView *>(window->centralWidget());
    ReviewSetBody *body = nullptr;
    [&] {
        QVERIFY(root);
        QTRY_VERIFY(root->page() && (body = root->page()->findChild<ReviewSetBody *>()) && body->isVisible());
    }();
    return body;
}

ReviewSet studySet()
{
    ReviewSet set;
    set.id = QUuid::createUuid();
    set.title = u"Membranes"_s;
    set.kind = u"custom"_s;
    set.cards = {ReviewCard{u"c1"_s, u"Cell"_s, u"The unit of life"_s, std::nullopt, std::nullopt, std::nullopt, {}},
                 ReviewCard{u"c2"_s, u"Osmosis"_s, u"Water moving through a membrane"_s, std::nullopt, std::nullopt,
                            std::nullopt, {}}};
    ReviewQuestion first;
    first.id = u"k1"_s;
    first.question = u"What lets water through a membrane?"_s;
    first.choices = {u"Osmosis"_s, u"Combustion"_s, u"Erosion"_s};
    first.answer = 0;
    first.explanation = u"Water follows the gradient."_s;
    ReviewQuestion second;
    second.id = u"k2"_s;
    second.question = u"What is the unit of life?"_s;
    second.choices = {u"The atom"_s, u"The cell"_s};
    second.answer = 1;
    set.questions = {first, second};
    ReviewPracticeItem item;
    item.id = u"q1"_s;
    item.question = u"What does the membrane of a cell do?"_s;
    item.answer = u"It controls what enters and leaves the cell."_s;
    item.points = {u"Controls what goes in and out"_s, u"Keeps the inside apart"_s};
    set.practice = QList<ReviewPracticeItem>{item};
    return set;
}

// The contrast findings of the screen check on `window` as it is drawn now.
QStringList contrastFindings(QWidget *window)
{
    QStringList faint;
    for (const test::ScreenFinding &finding : test::checkWindows({window})) {
        if (finding.rule == u"contrast"_s)
            faint.append(finding.toString());
    }
    return faint;
}

// The main window of `app`, open at 1240×800 and on screen; null when it did not come up.
MainWindow *openWindow(PelkoApp &app)
{
    MainWindow *window = app.openMainWindow();
    window->resize(1240, 800);
    return QTest::qWaitForWindowExposed(window) ? window : nullptr;
}

// The findings of the screen check on `window` under the rules `rules`, as it is drawn now.
QStringList findingsUnder(QWidget *window, const QStringList &rules)
{
    QStringList found;
    for (const test::ScreenFinding &finding : test::checkWindows({window})) {
        if (rules.contains(finding.rule))
            found.append(finding.toString());
    }
    return found;
}

// The window at its smallest with a summarised recording's page open on its Review tab, showing `set` made as the
// recording's own review set; the tab's set body once it shows, or null.
ReviewSetBody *presentOnRecording(PelkoApp &app, MainWindow *window, ReviewSet set)
{
    ReviewSetBody *body = nullptr;
    [&] {
        auto made = std::make_unique<MeetingProject>(u"Cell biology lecture"_s, SourceKind::subtitle);
        made->setIsAutoTitle(false);
        made->setStatusRaw(u"completed"_s);
        made->setProgress(1.0);
        MeetingSummary summary;
        summary.overview = u"Water crosses a membrane by osmosis."_s;
        made->setSummary(summary);
        MeetingProject *project = app.library().store().insert(std::move(made));
        QVERIFY(app.library().store().save());
        set.kind = u"lecture"_s;
        set.recordingIDs = {project->id().toString(QUuid::WithoutBraces).toUpper()};
        app.review().upsertSet(set);
        window->resize(window->minimumSize());
        app.router().navigate(Route::detail(project->id()));
        auto *root = qobject_cast<RootView *>(window->centralWidget());
        QVERIFY(root);
        ProjectDetailView *page = nullptr;
        QTRY_VERIFY(root->page() && (page = root->page()->findChild<ProjectDetailView *>()) && page->isVisible());
        QAbstractButton *tab = page->tabBar() ? page->tabBar()->button(int(ProjectDetailView::Tab::review)) : nullptr;
        QVERIFY(tab && tab->isVisible());
        QTest::mouseClick(tab, Qt::LeftButton, {}, tab->rect().center());
        QTRY_VERIFY((body = page->findChild<ReviewSetBody *>()) && body->isVisible());
    }();
    return body;
}

// A click on `widget` once scrolled to, as the user reaches it.
void clickRevealed(QWidget *widget, const QWidget *window)
{
    QVERIFY(widget);
    reveal(widget);
    clickOnScreen(widget, window);
}

// The rectangle of `widget` in `window`'s coordinates.
QRect inWindow(const QWidget *widget, const QWidget *window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// The contrast of the text drawn in `region` of `picture` with what it stands on: the most common colour there is
// the ground, and the colour of at least a few pixels that stands out from it most is the text.
double textContrast(const QImage &picture, const QRect &region)
{
    const auto luminance = [](const QColor &color) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
    };
    QHash<QRgb, int> counts;
    const QRect inside = region & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[picture.pixel(x, y) | 0xff000000u];
    QRgb ground = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(ground))
            ground = it.key();
    const double groundLight = luminance(QColor(ground));
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() < 3)
            continue;
        const double light = luminance(QColor(it.key()));
        best = std::max(best, (std::max(light, groundLight) + 0.05) / (std::min(light, groundLight) + 0.05));
    }
    return best;
}

} // namespace pelko::tst_practice_in_window_detail

class PracticeInWindowTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;

private Q_SLOTS:
    void init()
    {
        pelko::Settings::setStandard(std::make_shared<pelko::Settings>());
        m_server = std::make_unique<pelko::test::FakeServer>();
        QVERIFY(m_server->start());
        qputenv(pelko::kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
        QVERIFY(pelko::KeychainStore::save(u"{\"session_token\":\"tok\",\"user\":{\"id\":\"u\",\"providers\":[]}}"_s,
                                           pelko::KeychainStore::Key::accountSession));
    }
    void cleanup()
    {
        pelko::KeychainStore::remove(pelko::KeychainStore::Key::accountSession);
        qunsetenv(pelko::kAPIBaseURLVariable);
        m_server.reset();
    }

    void practiceFillsTheWindowAndTryAgainIsReached()
    {
        using namespace pelko;
        using namespace pelko::tst_practice_in_window_detail;
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        ReviewSet set;
        set.id = QUuid::createUuid();
        set.title = u"Cells"_s;
        set.kind = u"custom"_s;
        set.cards.append(ReviewCard{u"c1"_s, u"Cell"_s, u"The unit of life"_s, std::nullopt, std::nullopt,
                                    std::nullopt, {}});
        ReviewPracticeItem item;
        item.id = u"q1"_s;
        item.question = u"What does the membrane of a cell do?"_s;
        item.answer = u"It controls what enters and leaves the cell."_s;
        item.points = {u"Controls what goes in and out"_s};
        set.practice = QList<ReviewPracticeItem>{item};
        app.review().upsertSet(set);
        app.reviewUI().present(set.id, false);
        auto *root = qobject_cast<RootView *>(window->centralWidget());
        QVERIFY(root);
        QTRY_VERIFY(root->page() && root->page()->findChild<ReviewSetBody *>());
        auto *body = root->page()->findChild<ReviewSetBody *>();
        auto *practice = chooseTab<ReviewPracticeMode>(*body, ReviewSetMode::practice, window);
        QVERIFY(practice);

        // The mode's pane reaches the window's bottom, or the body's limit in a taller window.
        QWidget *pane = body->modeView();
        QVERIFY(pane);
        const int paneBottom = pane->mapTo(window, QPoint(0, pane->height())).y();
        const int bodyTop = body->mapTo(window, QPoint(0, 0)).y();
        const int reach = std::min(window->height(), bodyTop + ReviewSetView::kMaxBodyHeight);
        test::saveWidgetPng(window, u"practice_in_window-question"_s);
        QVERIFY2(paneBottom >= reach - 24,
                 qPrintable(u"the practice pane ends at %1 of a window %2 tall (it could reach %3)"_s.arg(paneBottom)
                                .arg(window->height())
                                .arg(reach)));

        QAbstractButton *giveUp = buttonNamed(*practice, u"I don’t know"_s);
        QVERIFY(giveUp);
        QVERIFY(wholeOnScreen(giveUp, window));
        QTest::mouseClick(giveUp, Qt::LeftButton, {}, giveUp->rect().center());
        QTRY_VERIFY(practice->hasGivenUp());
        // The model answer and the actions under it come in one after another.
        QAbstractButton *again = nullptr;
        QTRY_VERIFY2((again = buttonNamed(*practice, u"Try again"_s)) && wholeOnScreen(again, window),
                     "\"Try again\" lies outside what the window shows");
        waitForRest(window);
        QVERIFY2(wholeOnScreen(again, window), "\"Try again\" lies outside what the window shows");
        test::saveWidgetPng(window, u"practice_in_window-gave-up"_s);
        QTest::mouseClick(again, Qt::LeftButton, {}, again->rect().center());
        QTRY_VERIFY(!practice->hasGivenUp());
        window->close();
    }

    void cardsQuizAndPracticeInOneWalk()
    {
        using namespace pelko;
        using namespace pelko::tst_practice_in_window_detail;
        const QByteArray grade = R"({"verdict":"partial","score":60,"segments":[{"text":"It lets things in and out.",)"
                                 R"("mark":"correct"}],"missing":["Keeps the inside apart"],"feedback":"Half of it."})";
        m_server->route("POST", u"/v1/review/grade"_s, test::FakeResponse::text(200, grade, "application/json"));
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        ReviewSetBody *body = presentSet(app, window, studySet());
        QVERIFY(body);

        // Cards: a click turns the card to its answer, Next brings the second card's question.
        auto *cards = chooseTab<ReviewCardsMode>(*body, ReviewSetMode::cards, window);
        QVERIFY(cards);
        QCOMPARE(cards->index(), 0);
        QVERIFY(!cards->isFlipped());
        clickOnScreen(cards->card(), window);
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY(cards->isFlipped());
        QTRY_VERIFY(!cards->card()->isTurning());
        test::saveWidgetPng(window, u"review_in_window-card-answer"_s);
        clickOnScreen(cards->nextButton(), window);
        QVERIFY(!QTest::currentTestFailed());
        QTRY_COMPARE(cards->index(), qint64(1));
        QTRY_VERIFY(cards->card() && cards->card()->card().id == u"c2"_s);
        QVERIFY(!cards->isFlipped());

        // Quiz: the right choice, Next, a wrong one, Finish, and the result counts one of two.
        auto *quiz = chooseTab<ReviewQuizMode>(*body, ReviewSetMode::quiz, window);
        QVERIFY(quiz);
        QTRY_COMPARE(quiz->choiceRows().size(), 3);
        clickOnScreen(quiz->choiceRows().at(0), window);
        QVERIFY(!QTest::currentTestFailed());
        QTRY_COMPARE(quiz->choiceRows().at(0)->state(), QuizChoiceRow::State::correct);
        QTRY_VERIFY(quiz->feedbackCard() && quiz->feedbackCard()->isVisible());
        clickOnScreen(quiz->nextButton(), window);
        QVERIFY(!QTest::currentTestFailed());
        QTRY_COMPARE(quiz->choiceRows().size(), 2);
        waitForRest(window);
        clickOnScreen(quiz->choiceRows().at(0), window);
        QVERIFY(!QTest::currentTestFailed());
        QTRY_COMPARE(quiz->choiceRows().at(0)->state(), QuizChoiceRow::State::wrong);
        QCOMPARE(quiz->choiceRows().at(1)->state(), QuizChoiceRow::State::correct);
        QTRY_VERIFY(quiz->finishButton() && quiz->finishButton()->isVisible());
        clickOnScreen(quiz->finishButton(), window);
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY(quiz->results() && quiz->results()->isVisible());
        // Finish went away under the pointer and Qt handed its focus on as Tab would; a click shows no focus ring
        // (it had outlined the whole sidebar, where the focus landed).
        QVERIFY2(!KeyboardFocusRing::ringedWidget(),
                 qPrintable(u"the ring outlines %1"_s.arg(QString::fromLatin1(
                     KeyboardFocusRing::ringedWidget() ? KeyboardFocusRing::ringedWidget()->metaObject()->className() : ""))));
        waitForRest(window);
        test::saveWidgetPng(window, u"review_in_window-quiz-result"_s);
        QCOMPARE(quiz->resultTitle()->text(), u"Finished"_s);
        QVERIFY(quiz->scoreText());
        QCOMPARE(quiz->scoreText()->text(), u"1/2"_s);
        QVERIFY(wholeOnScreen(quiz->tryAgainButton(), window));

        // Practice: an answer typed into the box, Submit, the grade from the server, then Try again.
        auto *practice = chooseTab<ReviewPracticeMode>(*body, ReviewSetMode::practice, window);
        QVERIFY(practice);
        QTRY_VERIFY(practice->answerBox() && practice->answerBox()->editor()->isVisible());
        QWidget *editor = practice->answerBox()->editor();
        QTest::mouseClick(editor, Qt::LeftButton, {}, editor->rect().center());
        QTRY_VERIFY(editor->hasFocus());
        QTest::keyClicks(editor, u"It lets things in and out."_s);
        QTRY_COMPARE(practice->answer(), u"It lets things in and out."_s);
        QAbstractButton *submit = buttonNamed(*practice, u"Submit"_s);
        clickOnScreen(submit, window);
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY_WITH_TIMEOUT(practice->result().has_value(), test::kHangLimitMs);
        QCOMPARE(m_server->requests("POST", u"/v1/review/grade"_s).size(), 1);
        QCOMPARE(practice->result()->score, qint64(60));
        QVERIFY(!practice->error());
        // The grade's sections come in one after another; the actions under them end on screen.
        QAbstractButton *again = nullptr;
        QTRY_VERIFY((again = buttonNamed(*practice, u"Try again"_s)) && wholeOnScreen(again, window));
        waitForRest(window);
        test::saveWidgetPng(window, u"review_in_window-practice-graded"_s);
        clickOnScreen(again, window);
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY(!practice->result());
        QCOMPARE(practice->answer(), u"It lets things in and out."_s);
        QCOMPARE(m_server->requests("POST", u"/v1/review/grade"_s).size(), 1);
        window->close();
    }

    // The quiz's header row, with and without a chapter named for the question: "Question 1" stands at the row's
    // start at its own width and the dots end at the row's end.
    void quizHeaderKeepsItsEnds_data()
    {
        QTest::addColumn<QString>("chapter");
        QTest::newRow("with a chapter") << u"Transport"_s;
        QTest::newRow("without a chapter") << QString();
    }
    void quizHeaderKeepsItsEnds()
    {
        using namespace pelko;
        using namespace pelko::tst_practice_in_window_detail;
        QFETCH(QString, chapter);
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        ReviewSet set = studySet();
        for (ReviewQuestion &question : set.questions)
            question.chapter = chapter.isEmpty() ? std::nullopt : std::optional<QString>(chapter);
        ReviewSetBody *body = presentSet(app, window, set);
        QVERIFY(body);
        auto *quiz = chooseTab<ReviewQuizMode>(*body, ReviewSetMode::quiz, window);
        QVERIFY(quiz);
        QLabel *number = quiz->questionNumber();
        QWidget *dots = quiz->dots();
        QVERIFY(number && number->isVisible() && dots && dots->isVisible());
        test::saveWidgetPng(window, u"review_in_window-quiz-header"_s);
        QWidget *row = number->parentWidget();
        QCOMPARE(dots->parentWidget(), row);
        QCOMPARE(number->x(), 0);
        QCOMPARE(number->width(), number->sizeHint().width());
        QCOMPARE(dots->geometry().right(), row->contentsRect().right());
        window->close();
    }

    // A quiz as long as a reply may bring opens with about as many widgets as a short one: its row of dots is built
    // around the question shown, and moving to the last question brings that question's dot along.
    void aLongQuizBuildsOnlyTheDotsAround()
    {
        using namespace pelko;
        using namespace pelko::tst_practice_in_window_detail;
        PelkoApp app;
        MainWindow *window = openWindow(app);
        QVERIFY(window);
        ReviewSetBody *body = nullptr;
        ReviewSet set;
        const auto quizOf = [&](qsizetype questions) -> ReviewQuizMode * {
            set = studySet();
            const ReviewQuestion model = set.questions.first();
            set.questions.clear();
            for (qsizetype i = 0; i < questions; ++i) {
                ReviewQuestion question = model;
                question.id = u"k%1"_s.arg(i + 1);
                question.question = u"Question %1: what lets water through a membrane?"_s.arg(i + 1);
                set.questions.append(question);
            }
            body = presentSet(app, window, set);
            return body ? chooseTab<ReviewQuizMode>(*body, ReviewSetMode::quiz, window) : nullptr;
        };
        ReviewQuizMode *shortQuiz = quizOf(5);
        QVERIFY(shortQuiz && shortQuiz->dots());
        const qsizetype shortWidgets = shortQuiz->findChildren<QWidget *>().size();
        ReviewQuizMode *longQuiz = quizOf(ReviewGenerator::kResultItemLimit);
        QVERIFY(longQuiz && longQuiz->dots() && longQuiz->dots()->isVisible());
        test::saveWidgetPng(window, u"review_in_window-quiz-long"_s);
        const qsizetype longWidgets = longQuiz->findChildren<QWidget *>().size();
        QVERIFY2(longWidgets - shortWidgets <= ReviewQuizDots::kBuiltDots,
                 qPrintable(u"%1 widgets for 1000 questions, %2 for 5"_s.arg(longWidgets).arg(shortWidgets)));
        QVERIFY(longQuiz->dots()->dot(0) && longQuiz->dots()->dot(0)->isVisible());
        QCOMPARE(longQuiz->dots()->dot(0)->accessibleName(), u"Question 1"_s);

        // The last question, reached through the quiz's model (what its buttons drive): its dot is built, in
        // view, and the first one is gone.
        QVERIFY(body && body->quizModel());
        const qsizetype last = ReviewGenerator::kResultItemLimit - 1;
        body->quizModel()->goTo(set, last);
        QTRY_VERIFY(longQuiz->dots()->dot(last));
        QCOMPARE(longQuiz->dots()->dot(last)->accessibleName(), u"Question 1000"_s);
        QVERIFY(!longQuiz->dots()->dot(0));
        QVERIFY(longQuiz->dots()->builtDots() <= ReviewQuizDots::kBuiltDots);
        const QScrollArea *row = longQuiz->dots()->scrollArea();
        const QRect lastDot(longQuiz->dots()->dot(last)->mapTo(row->viewport(), QPoint(0, 0)),
                            longQuiz->dots()->dot(last)->size());
        QVERIFY(row->viewport()->rect().contains(lastDot));
        window->close();
    }

    // The History page of a set as long as a reply may bring opens with a step of its rows, not one per question;
    // scrolling the page down brings the rest, down to the last question, under a header that counts them all.
    void aLongHistoryBuildsItsRowsAsTheyShow()
    {
        using namespace pelko;
        using namespace pelko::tst_practice_in_window_detail;
        PelkoApp app;
        MainWindow *window = openWindow(app);
        QVERIFY(window);
        ReviewSet set = studySet();
        const ReviewQuestion model = set.questions.first();
        set.questions.clear();
        for (qsizetype i = 0; i < ReviewGenerator::kResultItemLimit; ++i) {
            ReviewQuestion question = model;
            question.id = u"k%1"_s.arg(i + 1);
            question.question = u"Question %1: what lets water through a membrane?"_s.arg(i + 1);
            set.questions.append(question);
        }
        ReviewSetBody *body = presentSet(app, window, set);
        QVERIFY(body);
        body->showHistory();
        ReviewMistakesMode *history = nullptr;
        QTRY_VERIFY((history = body->findChild<ReviewMistakesMode *>()) && history->isVisible());
        waitForRest(window);
        const qsizetype opened = history->rowIDs(u"all"_s).size();
        QVERIFY2(opened > 0 && opened <= 4 * ReviewMistakesMode::kRowsPerStep,
                 qPrintable(u"%1 of 1000 rows built at opening"_s.arg(opened)));
        QVERIFY(!history->row(u"all"_s, u"a999"_s));
        QVERIFY(!history->findChildren<QLabel *>().isEmpty());
        bool counted = false;
        for (const QLabel *label : history->findChildren<QLabel *>())
            counted = counted || (label->isVisible() && label->text() == u"1000"_s);
        QVERIFY(counted);

        // Scrolled to the end again and again, as a reader goes down the list.
        QAbstractScrollArea *page = nullptr;
        for (QWidget *above = history->parentWidget(); above && !page; above = above->parentWidget())
            page = qobject_cast<QAbstractScrollArea *>(above);
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
                                     return history->row(u"all"_s, u"a999"_s) != nullptr;
                                 }()),
                                 test::kHangLimitMs);
        QCOMPARE(history->rowIDs(u"all"_s).size(), ReviewGenerator::kResultItemLimit);
        QCOMPARE(history->pendingRows(), 0);
        window->close();
    }

    // The Cram page of a set with as many sections as a reply may bring opens with a step of them, not one block per
    // section; scrolling the page down brings the rest, down to the last point. And the Cards page of a set as
    // long opens with as many widgets as a set of two cards: it shows one card at a time.
    void aLongCramPageBuildsItsSectionsAsTheyShow()
    {
        using namespace pelko;
        using namespace pelko::tst_practice_in_window_detail;
        PelkoApp app;
        MainWindow *window = openWindow(app);
        QVERIFY(window);
        ReviewSet set = studySet();
        const qsizetype shortWidgets = [&] {
            ReviewSetBody *body = presentSet(app, window, set);
            auto *cards = body ? chooseTab<ReviewCardsMode>(*body, ReviewSetMode::cards, window) : nullptr;
            return cards ? cards->findChildren<QWidget *>().size() : qsizetype(-1);
        }();
        QVERIFY(shortWidgets > 0);
        set.id = QUuid::createUuid();
        const ReviewCard model = set.cards.first();
        set.cards.clear();
        QList<ReviewCramSection> sections;
        for (qsizetype i = 1; i <= ReviewGenerator::kResultItemLimit; ++i) {
            ReviewCard card = model;
            card.id = u"c%1"_s.arg(i);
            card.front = u"Card %1"_s.arg(i);
            set.cards.append(card);
            ReviewCramSection section;
            section.title = u"Section %1"_s.arg(i);
            section.gist = u"What the membrane lets through"_s;
            for (int point = 1; point <= 3; ++point)
                section.points.append({u"key"_s, u"Point %1.%2"_s.arg(i).arg(point), QString()});
            section.check = {u"Why does water move?"_s};
            sections.append(section);
        }
        set.cram = sections;
        ReviewSetBody *body = presentSet(app, window, set);
        QVERIFY(body);
        auto *cards = chooseTab<ReviewCardsMode>(*body, ReviewSetMode::cards, window);
        QVERIFY(cards);
        const qsizetype longWidgets = cards->findChildren<QWidget *>().size();
        QVERIFY2(longWidgets <= shortWidgets + 5,
                 qPrintable(u"%1 widgets for 1000 cards, %2 for 2"_s.arg(longWidgets).arg(shortWidgets)));

        auto *cram = chooseTab<ReviewCramMode>(*body, ReviewSetMode::overview, window);
        QVERIFY(cram);
        test::saveWidgetPng(window, u"review_in_window-cram-long"_s);
        const qsizetype opened = cram->pointButtons().size();
        QVERIFY2(opened > 0 && opened <= 4 * ReviewCramMode::kRowsPerStep,
                 qPrintable(u"%1 of 3000 points built at opening"_s.arg(opened)));
        QVERIFY(cram->findChildren<QWidget *>().size() < 30 * ReviewCramMode::kRowsPerStep);
        QCOMPARE(cram->shownSections().size(), ReviewGenerator::kResultItemLimit);
        const auto lastPointShown = [cram] {
            const QList<QAbstractButton *> points = cram->pointButtons();
            const QLabel *text = points.isEmpty() ? nullptr : points.last()->findChild<QLabel *>(u"pointText"_s);
            return text && text->text() == u"Point 1000.3"_s;
        };
        QVERIFY(!lastPointShown());

        // Scrolled to the end again and again, as a reader goes down the page.
        QAbstractScrollArea *page = nullptr;
        for (QWidget *above = cram->parentWidget(); above && !page; above = above->parentWidget())
            page = qobject_cast<QAbstractScrollArea *>(above);
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
                                     return lastPointShown();
                                 }()),
                                 test::kHangLimitMs);
        QCOMPARE(cram->pointButtons().size(), 3 * ReviewGenerator::kResultItemLimit);
        QCOMPARE(cram->pendingSections(), 0);
        window->close();
    }

    // A card turned to its answer in the window: the chapter named beside "Answer" reads against the card's brand
    // colour (at least 3:1), in either look.
    void answerSideChapterReads_data()
    {
        QTest::addColumn<QString>("look");
        QTest::newRow("light") << u"light"_s;
        QTest::newRow("dark") << u"dark"_s;
    }
    void answerSideChapterReads()
    {
        using namespace pelko;
        using namespace pelko::tst_practice_in_window_detail;
        QFETCH(QString, look);
        kit_test::useLook(look);
        const auto back = qScopeGuard([] { kit_test::useLook(u"light"_s); });
        PelkoApp app;
        MainWindow *window = openWindow(app);
        QVERIFY(window);
        ReviewSet set = studySet();
        for (ReviewCard &card : set.cards)
            card.chapter = u"Light and energy"_s;
        ReviewSetBody *body = presentSet(app, window, set);
        QVERIFY(body);
        auto *cards = chooseTab<ReviewCardsMode>(*body, ReviewSetMode::cards, window);
        QVERIFY(cards && cards->card());
        clickOnScreen(cards->card(), window);
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY(cards->isFlipped() && !cards->card()->isTurning());
        QLabel *chapter = cards->card()->face(true)->chapterLabel();
        QTRY_VERIFY(chapter && chapter->isVisible());
        QCOMPARE(chapter->text(), u"· Light and energy"_s);
        const QImage picture = test::windowPicture(window);
        const qreal scale = qreal(picture.width()) / window->width();
        const QRect drawn = inWindow(chapter, window);
        const QRect pixels(QPoint(int(drawn.left() * scale), int(drawn.top() * scale)), drawn.size() * scale);
        const double ratio = textContrast(picture, pixels);
        QVERIFY2(ratio >= 3.0, qPrintable(u"the chapter reads at %1:1"_s.arg(ratio, 0, 'f', 2)));
        window->close();
    }

    // The Practice mode's own screens in either language: the intro of a set without questions shows all the lines
    // of its text, and the actions under a question's model answer after "I don't know" each draw their symbol.
    void practiceScreensShowWholeTextsAndSymbols_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("withQuestions");
        QTest::addColumn<QString>("giveUp");
        QTest::addColumn<QString>("saveAsCard");
        QTest::addColumn<QString>("rule");
        QTest::newRow("en, intro") << u"en"_s << false << QString() << QString() << u"text-cut"_s;
        QTest::newRow("zh-Hans, intro") << u"zh-Hans"_s << false << QString() << QString() << u"text-cut"_s;
        QTest::newRow("en, gave up") << u"en"_s << true << u"I don’t know"_s << u"Save as card"_s << u"empty-icon"_s;
        QTest::newRow("zh-Hans, gave up") << u"zh-Hans"_s << true << u"不知道"_s << u"存成卡片"_s << u"empty-icon"_s;
    }
    void practiceScreensShowWholeTextsAndSymbols()
    {
        using namespace pelko;
        using namespace pelko::tst_practice_in_window_detail;
        QFETCH(QString, language);
        QFETCH(bool, withQuestions);
        QFETCH(QString, giveUp);
        QFETCH(QString, saveAsCard);
        QFETCH(QString, rule);
        AppLanguage::applyLive(*AppLanguage::fromRaw(language));
        const auto back = qScopeGuard([] { AppLanguage::applyLive(AppLanguage::en); });
        PelkoApp app;
        MainWindow *window = openWindow(app);
        QVERIFY(window);
        ReviewSet set = studySet();
        if (!withQuestions)
            set.practice.reset();
        ReviewSetBody *body = presentSet(app, window, set);
        QVERIFY(body);
        auto *practice = chooseTab<ReviewPracticeMode>(*body, ReviewSetMode::practice, window);
        QVERIFY(practice);
        QCOMPARE(practice->showsIntro(), !withQuestions);
        if (withQuestions) {
            clickOnScreen(buttonNamed(*practice, giveUp), window);
            QVERIFY(!QTest::currentTestFailed());
            QTRY_VERIFY(practice->hasGivenUp());
            // The model answer and the actions under it come in one after another.
            QTRY_VERIFY(buttonNamed(*practice, saveAsCard));
        }
        waitForRest(window);
        test::saveWidgetPng(window, u"practice_in_window-%1-%2"_s.arg(language, withQuestions ? u"gave-up"_s : u"intro"_s));
        const QStringList found = findingsUnder(window, {rule});
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
        window->close();
    }

    // Practice questions made for a set while its Practice mode shows (the generator stores them in the set) bring
    // the mode's translation menu into the tab row beside its questions.
    void practiceQuestionsArrivingBringTheTranslationMenu()
    {
        using namespace pelko;
        using namespace pelko::tst_practice_in_window_detail;
        PelkoApp app;
        MainWindow *window = openWindow(app);
        QVERIFY(window);
        ReviewSet set = studySet();
        const QList<ReviewPracticeItem> made = *set.practice;
        set.practice.reset();
        ReviewSetBody *body = presentSet(app, window, set);
        QVERIFY(body);
        auto *practice = chooseTab<ReviewPracticeMode>(*body, ReviewSetMode::practice, window);
        QVERIFY(practice);
        QVERIFY(practice->showsIntro());
        QVERIFY(body->translateMenuSlot()->isHidden());

        set.practice = made;
        app.review().upsertSet(set);
        QTRY_VERIFY(!practice->showsIntro());
        QTRY_VERIFY(body->translateMenuSlot()->isVisible());
        QVERIFY(wholeOnScreen(body->translateMenuSlot(), window));
        window->close();
    }

    // A recording's Review tab with the window at its smallest, in either look and language: the card turned to its
    // answer keeps at least its least size and the quiz's results keep their title under the score ring, each whole
    // on screen once scrolled to, with no text cut or squeezed on the screen.
    void smallWindowKeepsCardAndResultsWhole_data()
    {
        QTest::addColumn<QString>("look");
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("mode");
        QTest::newRow("light, en, card answer") << u"light"_s << u"en"_s << qint64(pelko::ReviewSetMode::cards);
        QTest::newRow("dark, zh-Hans, card answer") << u"dark"_s << u"zh-Hans"_s << qint64(pelko::ReviewSetMode::cards);
        QTest::newRow("light, en, quiz results") << u"light"_s << u"en"_s << qint64(pelko::ReviewSetMode::quiz);
        QTest::newRow("dark, zh-Hans, quiz results") << u"dark"_s << u"zh-Hans"_s << qint64(pelko::ReviewSetMode::quiz);
    }
    void smallWindowKeepsCardAndResultsWhole()
    {
        using namespace pelko;
        using namespace pelko::tst_practice_in_window_detail;
        QFETCH(QString, look);
        QFETCH(QString, language);
        QFETCH(qint64, mode);
        kit_test::useLook(look);
        AppLanguage::applyLive(*AppLanguage::fromRaw(language));
        const auto back = qScopeGuard([] {
            kit_test::useLook(u"light"_s);
            AppLanguage::applyLive(AppLanguage::en);
        });
        PelkoApp app;
        MainWindow *window = openWindow(app);
        QVERIFY(window);
        ReviewSetBody *body = presentOnRecording(app, window, studySet());
        QVERIFY(body);
        const QString picture = u"practice_in_window-small-%1-%2-%3"_s.arg(
            look, language, mode == ReviewSetMode::cards ? u"card-answer"_s : u"quiz-results"_s);
        QWidget *shown = nullptr;
        QWidget *apartFrom = nullptr;
        if (mode == ReviewSetMode::cards) {
            auto *cards = chooseTab<ReviewCardsMode>(*body, mode, window);
            QVERIFY(cards && cards->card());
            clickRevealed(cards->card(), window);
            QVERIFY(!QTest::currentTestFailed());
            QTRY_VERIFY(cards->isFlipped() && !cards->card()->isTurning());
            shown = cards->card();
        } else {
            auto *quiz = chooseTab<ReviewQuizMode>(*body, mode, window);
            QVERIFY(quiz);
            QTRY_COMPARE(quiz->choiceRows().size(), 3);
            clickRevealed(quiz->choiceRows().at(0), window);
            QVERIFY(!QTest::currentTestFailed());
            QTRY_VERIFY(quiz->nextButton() && quiz->nextButton()->isVisible() && quiz->nextButton()->isEnabled());
            clickRevealed(quiz->nextButton(), window);
            QVERIFY(!QTest::currentTestFailed());
            QTRY_COMPARE(quiz->choiceRows().size(), 2);
            waitForRest(window);
            clickRevealed(quiz->choiceRows().at(0), window);
            QVERIFY(!QTest::currentTestFailed());
            QTRY_VERIFY(quiz->finishButton() && quiz->finishButton()->isVisible());
            clickRevealed(quiz->finishButton(), window);
            QVERIFY(!QTest::currentTestFailed());
            QTRY_VERIFY(quiz->results() && quiz->results()->isVisible() && quiz->resultTitle() && quiz->scoreText());
            waitForRest(window);
            shown = quiz->resultTitle();
            apartFrom = quiz->scoreText()->parentWidget();
        }
        reveal(shown);
        waitForRest(window);
        test::saveWidgetPng(window, picture);
        const QSize least = shown->minimumSizeHint();
        QVERIFY2(shown->height() >= least.height() && shown->width() >= least.width(),
                 qPrintable(u"%1 is %2×%3, less than its least %4×%5"_s.arg(
                     QString::fromLatin1(shown->metaObject()->className())).arg(shown->width()).arg(shown->height())
                                .arg(least.width()).arg(least.height())));
        QVERIFY2(wholeOnScreen(shown, window),
                 qPrintable(u"%1 is not whole on screen even when scrolled to"_s.arg(
                     QString::fromLatin1(shown->metaObject()->className()))));
        if (apartFrom) {
            const QRect over = inWindow(shown, window) & inWindow(apartFrom, window);
            QVERIFY2(over.isEmpty(), qPrintable(u"the results' title lies %1 px over the score ring"_s.arg(over.height())));
        }
        const QStringList found = findingsUnder(window, {u"text-cut"_s, u"squeezed"_s, u"pane-cut"_s});
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
        window->close();
    }

    // The study modes' symbols as drawn, in the light and the dark look: the flashcard's idle star, the card and
    // question arrows at the first and last position, "I don't know" and Submit before an answer is typed each keep
    // 3:1 against what is behind them.
    void studySymbolsKeepTheirContrast_data()
    {
        QTest::addColumn<QString>("look");
        QTest::addColumn<qint64>("mode");
        for (const QString &look : {u"light"_s, u"dark"_s}) {
            QTest::newRow(qPrintable(look + u", cards"_s)) << look << qint64(pelko::ReviewSetMode::cards);
            QTest::newRow(qPrintable(look + u", practice"_s)) << look << qint64(pelko::ReviewSetMode::practice);
        }
    }
    void studySymbolsKeepTheirContrast()
    {
        using namespace pelko;
        using namespace pelko::tst_practice_in_window_detail;
        QFETCH(QString, look);
        QFETCH(qint64, mode);
        kit_test::useLook(look);
        const auto back = qScopeGuard([] { kit_test::useLook(u"light"_s); });
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const ReviewSet set = studySet();
        app.review().upsertSet(set);
        app.reviewUI().present(set.id, false);
        auto *root = qobject_cast<RootView *>(window->centralWidget());
        QVERIFY(root);
        ReviewSetBody *body = nullptr;
        QTRY_VERIFY(root->page() && (body = root->page()->findChild<ReviewSetBody *>()) && body->isVisible());
        if (mode == ReviewSetMode::practice)
            QVERIFY(chooseTab<ReviewPracticeMode>(*body, mode, window));
        else
            QVERIFY(chooseTab<ReviewCardsMode>(*body, mode, window));
        // Whatever the switch between modes still fades in passes; a colour that stays faint never does.
        QStringList faint;
        static_cast<void>(QTest::qWaitFor([&] { return (faint = contrastFindings(window)).isEmpty(); }, 5000));
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(u'\n')));
        window->close();
    }
};

PELKO_TEST(PracticeInWindowTest)
#include "tst_practice_in_window.moc"
