// The quiz of an open set against a real review store: loading the saved quiz, picks, finishing with its merged
// answers and new cards, Try Again, pulled progress; and the quiz views: rows, feedback, navigation, keys, drags,
// dots and results. Pictures of a question before and after a right and a wrong pick, the dots and both results go
// to the test artifacts.
#include "core/settings.h"
#include "core/stored_json.h"
#include "study_fixture.h"
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/text_measures.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/press_bounce.h"
#include "ui/review/review_page_scroll.h"
#include "ui/kit/styled_button.h"
#include "ui/study/review_quiz_mode.h"
#include "ui/study/review_quiz_model.h"
#include "ui/study/review_set_body.h"

#include <QCoreApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantMap>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_review_quiz_detail {

using State = QuizChoiceRow::State;

// `count` questions q0, q1, ... with three choices each; the right one is the first. Question 1 of a set of four
// or more has a source, a chapter and an explanation.
ReviewSet quizSet(int questions, int cards = 1)
{
    // The cards come from the shared fixture; their number matters to tests that check the id or
    // the count of new cards.
    ReviewSet set = test::ReviewStoreFixture::makeSet(u"Set"_s, cards);
    for (int i = 0; i < questions; ++i) {
        const QString n = QString::number(i);
        // The question's number is part of every choice, so rows left over from another question
        // are noticed by their text.
        set.questions.append(ReviewQuestion{u"q"_s + n,
                                            u"Which enzyme starts question "_s + n + u"?"_s,
                                            {u"Amylase "_s + n, u"Lipase "_s + n, u"Pepsin "_s + n},
                                            0,
                                            u"Amylase breaks starch down in the mouth."_s,
                                            std::nullopt,
                                            std::nullopt,
                                            {}});
    }
    if (questions >= 4) {
        set.questions[1].chapter = u"Digestion"_s;
        // pictures() registers a title under this same id, so the two have to stay equal.
        set.questions[1].source = ReviewSource{u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s, 65000.0};
    }
    return set;
}

// Returns the store's copy and not the argument. A set has to go through here before saveQuiz or
// makeMode can use its id.
ReviewSet stored(test::StudyFixture &study, const ReviewSet &set)
{
    study.store().upsertSet(set);
    return *study.store().findSet(set.id);
}

// Reads the present progress first, so card states and the archive stay as they are. The position
// is always overwritten: leaving it out clears a saved one. The write goes past any model, much as
// progress pulled from elsewhere does.
void saveQuiz(test::StudyFixture &study, const ReviewSet &set, const ReviewQuizState &quiz,
              const std::optional<ReviewPosition> &position = std::nullopt)
{
    ReviewProgress progress = study.store().progressForSet(set.id);
    progress.quiz = quiz;
    progress.position = position;
    study.store().replaceProgress(progress, set.id);
}

// The saved form uses text keys while the model's answers use numbers, so a test can also put in
// keys that are not valid. A qid or done that is left out stays unset, which differs from an empty
// or false value.
ReviewQuizState savedAnswers(const QMap<QString, qint64> &answers, std::optional<QString> qid = std::nullopt,
                             std::optional<bool> done = std::nullopt)
{
    ReviewQuizState quiz;
    quiz.answers = answers;
    quiz.qid = std::move(qid);
    quiz.done = done;
    return quiz;
}

// The mode loads the model from the store while it is set up, so tests that use it need no load()
// of their own, and a saved quiz has to be written before this call. The model is held by
// reference and must outlive the returned mode.
std::unique_ptr<ReviewQuizMode> makeMode(test::StudyFixture &study, const ReviewSet &set, ReviewQuizModel &model,
                                         bool show = true)
{
    auto mode = std::make_unique<ReviewQuizMode>(*study.store().findSet(set.id), model, study.store(),
                                                 &study.translator, &study.ui);
    mode->resize(640, 720);
    if (show)
        mode->show();
    return mode;
}

// Widgets added to a shown parent appear on the next turn of the event loop; pictures wait for it.
QString picture(QWidget *widget, const QString &name)
{
    // Twice: the layouts of what appeared settle on the turn after.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return test::saveWidgetPng(widget, name);
}

// One state per row from top to bottom, so a single comparison covers the whole question.
QList<State> states(const ReviewQuizMode &mode)
{
    QList<State> out;
    for (const QuizChoiceRow *row : mode.choiceRows())
        out.append(row->state());
    return out;
}

QStringList rowTexts(const ReviewQuizMode &mode)
{
    QStringList out;
    for (const QuizChoiceRow *row : mode.choiceRows())
        out.append(row->text());
    return out;
}

} // namespace pelko::tst_review_quiz_detail

namespace pelko {

using namespace tst_review_quiz_detail;

class ReviewQuizTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { AppLanguage::resetForTesting(); }

    // --- The model ---

    void finishMergesScoresAndMakesCards()
    {
        AppLanguage::applyLive(AppLanguage::en);
        test::StudyFixture study;
        // Ten cards, so the new card made below is the eleventh, which its id must show.
        const ReviewSet set = stored(study, quizSet(4, 10));
        // The answer to question 3 is in the store before the model exists, as if left from an
        // earlier session.
        saveQuiz(study, set, savedAnswers({{u"3"_s, 0}}, u"q0"_s));
        ReviewQuizModel model(set.id, study.store());
        auto mode = makeMode(study, set, model);
        QCOMPARE(model.index(), 0);
        // The first number is the question, the second the choice: question 0 gets its right
        // choice 0, and question 2 gets choice 1, which is wrong. Question 1 stays open.
        model.answer(set, 0, 0);
        model.answer(set, 2, 1);
        model.finish(*study.store().findSet(set.id));

        // The two new picks stand beside the saved one; finishing must not lose the answer to
        // question 3.
        QCOMPARE(model.answers(), (QMap<qint64, qint64>{{0, 0}, {2, 1}, {3, 0}}));
        QVERIFY(model.isFinished());
        const ReviewQuizState quiz = *study.store().progressForSet(set.id).quiz;
        // Questions 0 and 3 are right, which makes 2. The total of 4 includes the unanswered
        // question 1, but that one does not appear among the wrong ones.
        QCOMPARE(quiz.lastScore, 2);
        QCOMPARE(quiz.lastTotal, 4);
        QCOMPARE(quiz.wrong, QList<qint64>{2});
        QCOMPARE(quiz.done, std::optional<bool>(true));
        const ReviewSet after = *study.store().findSet(set.id);
        // Ten cards plus one for question 2; the unanswered question makes none.
        QCOMPARE(after.cards.size(), 11);
        const ReviewCard &card = after.cards.last();
        // The id holds the card's number, 11, and eight hexadecimal digits that change from run to
        // run, so a pattern is checked and not a fixed text.
        QVERIFY2(QRegularExpression(u"^c11_[0-9a-f]{8}$"_s).match(card.id).hasMatch(), qPrintable(card.id));
        QCOMPARE(card.front, set.questions.at(2).question);
        // The back has the text of the right choice, an empty line and then the explanation.
        QCOMPARE(card.back, u"Amylase 2\n\nAmylase breaks starch down in the mouth."_s);
        QCOMPARE(card.fromQuiz, std::optional<bool>(true));

        // The results: 2 of 4, one missed, and the line on the new card.
        mode->setSet(after);
        // The mode was made before the quiz was finished, so this also shows that it switches to
        // the results by itself.
        QVERIFY(mode->results()->isVisibleTo(mode.get()));
        QCOMPARE(mode->scoreText()->text(), u"2/4"_s);
        QCOMPARE(mode->resultTitle()->text(), u"Finished"_s);
        QCOMPARE(mode->missedLine()->text(), u"1 missed question was added to your cards."_s);
    }

    // Either row blocks the new card: a card with that front already exists, or the answer points
    // at no choice and there is no text for the back.
    void missedQuestionsThatMakeNoCard_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("front already a card") << u"front"_s;
        QTest::newRow("answer outside the choices") << u"answer"_s;
    }
    void missedQuestionsThatMakeNoCard()
    {
        QFETCH(QString, change);
        test::StudyFixture study;
        ReviewSet set = quizSet(2, 1);
        if (change == u"front")
            set.cards[0].front = set.questions.at(1).question;
        else
            set.questions[1].answer = 7;
        // The change is made before the set is stored, so the store and the model work on the same
        // question.
        set = stored(study, set);
        ReviewQuizModel model(set.id, study.store());
        model.load(set);
        // Choice 1 is wrong in both rows, whether the answer is 0 or 7.
        model.answer(set, 1, 1);
        model.finish(set);
        QCOMPARE(study.store().findSet(set.id)->cards.size(), 1);
        // The question still counts as missed; only the card is left out.
        QCOMPARE(study.store().progressForSet(set.id).quiz->wrong, QList<qint64>{1});
        QCOMPARE(study.store().progressForSet(set.id).quiz->lastScore, 0);
    }

    void load_data()
    {
        QTest::addColumn<int>("questions");
        QTest::addColumn<QVariantMap>("answers");
        QTest::addColumn<QString>("qid");
        QTest::addColumn<bool>("done");
        QTest::addColumn<int>("position");
        QTest::addColumn<QVariantMap>("expected");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<int>("index");
        const QVariantMap none;
        // A quiz whose qid is not the first question's id is dropped whole: its answers, its done
        // mark and so its results.
        QTest::newRow("stale qid") << 3 << QVariantMap{{u"0"_s, 0}, {u"1"_s, 1}} << u"old"_s << true << -1 << none
                                   << false << 0;
        // Only the key 1 names one of the three questions. The index is 0 because that is the
        // first question without an answer.
        QTest::newRow("keys 1, x and 7") << 3 << QVariantMap{{u"1"_s, 2}, {u"x"_s, 1}, {u"7"_s, 0}} << u"q0"_s
                                         << false << -1 << QVariantMap{{u"1"_s, 2}} << false << 0;
        // The key 9 names no question, so no answer is left, and the done mark alone does not open
        // the results.
        QTest::newRow("done without a valid answer")
            << 3 << QVariantMap{{u"9"_s, 1}} << QString() << true << -1 << none << false << 0;
        // One valid answer is enough for the results of a done quiz. The saved position 2 is still
        // kept under them.
        QTest::newRow("done with answers shows results")
            << 3 << QVariantMap{{u"0"_s, 0}} << u"q0"_s << true << 2 << QVariantMap{{u"0"_s, 0}} << true << 2;
        // Position 5 does not exist among three questions, so the first unanswered one, 0, is
        // shown.
        QTest::newRow("position beyond the list") << 3 << none << QString() << false << 5 << none << false << 0;
        // Without a saved position, questions 0 and 1 are skipped as answered and the quiz opens
        // at 2.
        QTest::newRow("first unanswered") << 3 << QVariantMap{{u"0"_s, 0}, {u"1"_s, 1}} << QString() << false << -1
                                          << QVariantMap{{u"0"_s, 0}, {u"1"_s, 1}} << false << 2;
        // With no question left to answer, it opens at the first one. It is not finished, since
        // the quiz was never marked done.
        QTest::newRow("all answered") << 2 << QVariantMap{{u"0"_s, 0}, {u"1"_s, 1}} << QString() << false << -1
                                      << QVariantMap{{u"0"_s, 0}, {u"1"_s, 1}} << false << 0;
        QTest::newRow("no questions") << 0 << QVariantMap{{u"0"_s, 0}} << QString() << false << -1 << none << false
                                      << 0;
    }
    void load()
    {
        QFETCH(int, questions);
        QFETCH(QVariantMap, answers);
        QFETCH(QString, qid);
        QFETCH(bool, done);
        QFETCH(int, position);
        QFETCH(QVariantMap, expected);
        QFETCH(bool, finished);
        QFETCH(int, index);
        test::StudyFixture study;
        const ReviewSet set = stored(study, quizSet(questions));
        QMap<QString, qint64> saved;
        for (auto it = answers.cbegin(); it != answers.cend(); ++it)
            saved.insert(it.key(), it.value().toLongLong());
        saveQuiz(study, set, savedAnswers(saved, qid.isEmpty() ? std::nullopt : std::optional(qid), done),
                 position < 0 ? std::nullopt : std::optional(ReviewPosition{std::nullopt, position, std::nullopt}));
        ReviewQuizModel model(set.id, study.store());
        model.load(set);
        QMap<qint64, qint64> want;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            want.insert(it.key().toLongLong(), it.value().toLongLong());
        QCOMPARE(model.answers(), want);
        QCOMPARE(model.isFinished(), finished);
        QCOMPARE(model.index(), index);
        QVERIFY(model.isLoaded());
        // A second load reads nothing again.
        saveQuiz(study, set, savedAnswers({}, std::nullopt));
        // The store holds an empty quiz by now, so reading it again would wipe the answers
        // compared below.
        model.load(set);
        QCOMPARE(model.answers(), want);
    }

    void firstPickAfterAStaleQuizStartsItOver()
    {
        test::StudyFixture study;
        const ReviewSet set = stored(study, quizSet(3));
        // The stale quiz has answers, wrong questions and a done mark, so each of them could leak
        // into the new one.
        ReviewQuizState old = savedAnswers({{u"0"_s, 1}, {u"1"_s, 1}}, u"old"_s, true);
        old.wrong = {0, 1};
        saveQuiz(study, set, old);
        ReviewQuizModel model(set.id, study.store());
        model.load(set);
        // The pick is for question 2, which the old quiz did not answer, so anything left of the
        // old answers would stand beside it.
        model.answer(set, 2, 0);
        const ReviewQuizState quiz = *study.store().progressForSet(set.id).quiz;
        // Only the new pick is saved. Compare finishMergesScoresAndMakesCards, where the qid
        // matches and the saved answer is kept.
        QCOMPARE(quiz.answers, (std::optional<QMap<QString, qint64>>(QMap<QString, qint64>{{u"2"_s, 0}})));
        QVERIFY(quiz.wrong.isEmpty());
        // The pick also writes the first question's present id, so the next load accepts the quiz.
        QCOMPARE(quiz.qid, std::optional<QString>(u"q0"_s));
        QCOMPARE(quiz.done, std::optional<bool>(false));
    }

    void aSecondPickChangesNothing()
    {
        test::StudyFixture study;
        const ReviewSet set = stored(study, quizSet(3));
        ReviewQuizModel model(set.id, study.store());
        model.load(set);
        model.answer(set, 0, 1);
        // Counted after the first pick, so only a write caused by the second one can change the
        // number.
        const qsizetype notices = study.base.notices.size();
        QSignalSpy changed(&model, &ReviewQuizModel::answersChanged);
        // The second pick is the right choice, and even that must not correct the first one.
        model.answer(set, 0, 0);
        QCOMPARE(model.answers(), (QMap<qint64, qint64>{{0, 1}}));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(study.base.notices.size(), notices);
        QCOMPARE(study.store().progressForSet(set.id).quiz->answers->value(u"0"_s), 1);
    }

    void movesLeaveTheResultsAndSaveThePosition()
    {
        test::StudyFixture study;
        const ReviewSet set = stored(study, quizSet(3));
        ReviewQuizModel model(set.id, study.store());
        model.load(set);
        model.answer(set, 0, 0);
        model.finish(set);
        // The question already shown: only the results close; no position is written.
        const qsizetype notices = study.base.notices.size();
        // Question 0 is still the current one behind the results, so this call has nothing to
        // move.
        model.goTo(set, 0);
        QVERIFY(!model.isFinished());
        QCOMPARE(study.base.notices.size(), notices);
        // With three questions, 3 is one past the end and -1 is before the start; both calls leave
        // the index alone.
        model.goTo(set, 3);
        model.goTo(set, -1);
        QCOMPARE(model.index(), 0);
        model.goTo(set, 2);
        // The direction follows the last move: from 0 to 2 is forward, and the return to 0 by
        // reviewAnswers() below is backward.
        QVERIFY(model.isForward());
        QCOMPARE(study.store().progressForSet(set.id).position->question, std::optional<qint64>(2));
        model.finish(set);
        // Called from question 2, so that going back to the first question is a real move that
        // saves a position.
        model.reviewAnswers(set);
        QVERIFY(!model.isFinished());
        QCOMPARE(model.index(), 0);
        QVERIFY(!model.isForward());
        QCOMPARE(study.store().progressForSet(set.id).position->question, std::optional<qint64>(0));
        // The saved quiz stays done: reopened, the set shows its results again.
        ReviewQuizModel reopened(set.id, study.store());
        // reviewAnswers() closed the results only in the first model; the done mark in the store
        // was left alone.
        reopened.load(set);
        QVERIFY(reopened.isFinished());
    }

    void tryAgainKeepsTheLastScore()
    {
        test::StudyFixture study;
        const ReviewSet set = stored(study, quizSet(3));
        ReviewQuizModel model(set.id, study.store());
        model.load(set);
        model.answer(set, 0, 0);
        model.answer(set, 1, 2);
        // The quiz is finished from the last question, so the return to 0 after Try Again can be
        // seen.
        model.goTo(set, 2);
        model.finish(set);
        // A copy taken before tryAgain() writes to the store, for comparing score, total and time
        // afterwards.
        const ReviewQuizState finished = *study.store().progressForSet(set.id).quiz;
        model.tryAgain(*study.store().findSet(set.id));
        QVERIFY(model.answers().isEmpty());
        QCOMPARE(model.index(), 0);
        QVERIFY(!model.isFinished());
        const ReviewProgress progress = study.store().progressForSet(set.id);
        QCOMPARE(progress.quiz->lastScore, finished.lastScore);
        QCOMPARE(progress.quiz->lastTotal, finished.lastTotal);
        QCOMPARE(progress.quiz->lastAt, finished.lastAt);
        // Question 1 was missed with choice 2 and stays listed as wrong after Try Again, although
        // the answers are gone.
        QCOMPARE(progress.quiz->wrong, QList<qint64>{1});
        // The saved answers are present but empty, not unset, so the arrow on the optional is
        // valid here.
        QVERIFY(progress.quiz->answers->isEmpty());
        QCOMPARE(progress.position->question, std::optional<qint64>(0));
    }

    void pulledProgressUpdatesTheQuizInPlace()
    {
        test::StudyFixture study;
        const ReviewSet set = stored(study, quizSet(3));
        ReviewQuizModel early(set.id, study.store());
        QSignalSpy earlyChanged(&early, &ReviewQuizModel::answersChanged);
        // A model that was never loaded ignores a refresh and does not load itself through it.
        early.refresh(set);
        QCOMPARE(earlyChanged.count(), 0);
        QVERIFY(!early.isLoaded());

        // The body makes its own model and passes on changes from the store; the bare model above
        // has no such link.
        ReviewSetBody body(study.context(), set, true, {});
        body.resize(720, 800);
        body.show();
        ReviewQuizModel *model = body.quizModel();
        QVERIFY(model && model->isLoaded());
        auto *mode = qobject_cast<ReviewQuizMode *>(body.modeContent());
        QVERIFY(mode);
        // The mode's frame shows the question once its content was laid out.
        QWidget *content = nullptr;
        // The inner parentheses keep the pointer that ends the wait, so the same widget can be
        // compared after the pull.
        QTRY_VERIFY((content = mode->questionContent()));

        QSignalSpy changed(model, &ReviewQuizModel::answersChanged);
        saveQuiz(study, set, savedAnswers({{u"0"_s, 2}}, u"q0"_s));
        // Nothing calls refresh() here: the write to the store has already reached the model when
        // saveQuiz returns.
        QCOMPARE(model->answers(), (QMap<qint64, qint64>{{0, 2}}));
        QCOMPARE(changed.count(), 1);
        // The content is still the same widget, so the pulled pick was shown in place and the
        // question was not rebuilt.
        QCOMPARE(mode->questionContent(), content);
        // The pulled pick is 2: the first row is the right one, the last was picked wrongly and
        // the one between is dimmed.
        QCOMPARE(states(*mode), (QList<State>{State::correct, State::dimmed, State::wrong}));
        // The same saved state pulled again changes nothing.
        ReviewProgress same = study.store().progressForSet(set.id);
        // Only the position changes, so the store has something new to write while the quiz in it
        // stays equal.
        same.position = ReviewPosition{u"c1"_s, std::nullopt, std::nullopt};
        study.store().replaceProgress(same, set.id);
        QCOMPARE(changed.count(), 1);
        // Done on another device: the results.
        saveQuiz(study, set, savedAnswers({{u"0"_s, 2}, {u"1"_s, 0}}, u"q0"_s, true));
        // One question of three is unanswered, yet the done mark brings up the results.
        QVERIFY(model->isFinished());
        QVERIFY(mode->results()->isVisibleTo(mode));
    }

    // --- The views ---

    void insideAScrollingPage()
    {
        test::StudyFixture study;
        const ReviewSet set = stored(study, quizSet(4));
        QScrollArea page;
        // Lets the content take the width of the page, so only the height is left to scroll.
        page.setWidgetResizable(true);
        new ReviewPageScrollKey(&page);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->addWidget(new QLabel(u"Above the pane"_s));
        // The space pushes the tabs well below the top, so bringing them there needs a real
        // scroll.
        column->addSpacing(300);
        auto *body = new ReviewSetBody(study.context(), set, true, {});
        column->addWidget(body);
        page.setWidget(content);
        page.resize(720, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto *mode = qobject_cast<ReviewQuizMode *>(body->modeContent());
        QVERIFY(mode);
        // The navigation sits at the bottom of what the page shows.
        QCOMPARE(mode->questionPage()->minimumHeight(), page.viewport()->height() - 65);
        QTRY_VERIFY(mode->questionContent());
        // The question has no scroll area of its own here; the surrounding page does all the
        // scrolling.
        QVERIFY(mode->questionContent()->findChildren<QScrollArea *>().isEmpty());
        // The page scrolls once it has laid out the question page's height.
        QTRY_VERIFY(page.verticalScrollBar()->maximum() > 0);
        // Another question brings the tabs to the top of the page.
        page.verticalScrollBar()->setValue(0);
        // The page was put back to the top just before, so the new value can only come from this
        // move.
        body->quizModel()->goTo(set, 2);
        const QWidget *tabs = content->findChild<QWidget *>(u"lectureReviewTabs"_s);
        QVERIFY(tabs);
        // The target is the tabs' height within the content. The scroll bar stops at its maximum,
        // so when the content below the tabs is too short for that, the maximum is the expected
        // value.
        QCOMPARE(page.verticalScrollBar()->value(),
                 std::min(tabs->mapTo(content, QPoint()).y(), page.verticalScrollBar()->maximum()));
        // Without this check a page that never scrolled could pass with 0 on both sides.
        QVERIFY(page.verticalScrollBar()->value() > 0);
    }

    void noQuestionsShowsOnlyTheText()
    {
        AppLanguage::applyLive(AppLanguage::en);
        test::StudyFixture study;
        const ReviewSet set = stored(study, quizSet(0));
        ReviewQuizModel model(set.id, study.store());
        auto mode = makeMode(study, set, model);
        QCOMPARE(mode->emptyLabel()->text(), u"This set has no questions."_s);
        // The dots and buttons are not made at all for an empty set, so callers get null and not a
        // hidden widget.
        QVERIFY(!mode->dots());
        QVERIFY(!mode->previousButton());
        QVERIFY(!mode->finishButton());
        // A key that moves nothing is reported as not handled.
        QVERIFY(!mode->pressKey(Qt::Key_Right));
        QVERIFY(!mode->pressKey(Qt::Key_Left));
    }

    // An explanation's lines lie 2 points further apart than a plain label's.
    void explanationKeepsItsLineSpacing()
    {
        const ReviewExplanation explanation(u"Because."_s);
        QLabel *body = nullptr;
        // The explanation may hold other labels too, so the body is found by its text.
        for (QLabel *label : explanation.findChildren<QLabel *>())
            if (label->text() == u"Because."_s)
                body = label;
        QVERIFY(body);
        QCOMPARE(test::extraLineGap(body, 400), 2.0);
    }

    void oneQuestionFinishesOnlyAfterAPick()
    {
        test::StudyFixture study;
        const ReviewSet set = stored(study, quizSet(1));
        ReviewQuizModel model(set.id, study.store());
        auto mode = makeMode(study, set, model);
        // A single question is both the first and the last: there is nothing before it, and Finish
        // takes the place of Next but waits for a pick.
        QVERIFY(!mode->previousButton()->isEnabled());
        QVERIFY(!mode->nextButton()->isVisibleTo(mode.get()));
        QVERIFY(mode->finishButton()->isVisibleTo(mode.get()));
        QVERIFY(!mode->finishButton()->isEnabled());
        QVERIFY(!mode->pressKey(Qt::Key_Right));
        QVERIFY(!mode->pressKey(Qt::Key_Left));
        // A wrong choice will do; Finish depends on there being a pick and not on its being right.
        mode->choiceRows().at(1)->click();
        QVERIFY(mode->finishButton()->isEnabled());
        mode->finishButton()->click();
        QVERIFY(model.isFinished());
    }

    void picksMarkTheRows_data()
    {
        QTest::addColumn<qint64>("pick");
        QTest::addColumn<QList<State>>("expected");
        QTest::addColumn<QString>("feedback");
        QTest::addColumn<QString>("icon");
        QTest::newRow("right") << qint64(0) << QList<State>{State::correct, State::dimmed, State::dimmed}
                               << u"Correct"_s << u"checkmark"_s;
        QTest::newRow("wrong") << qint64(2) << QList<State>{State::correct, State::dimmed, State::wrong}
                               << u"Wrong — will be added to your cards when you finish"_s << u"xmark"_s;
        // The pick 9 belongs to no row, so no row is marked wrong, but the feedback still counts
        // the answer as wrong.
        QTest::newRow("no such choice") << qint64(9) << QList<State>{State::correct, State::dimmed, State::dimmed}
                                        << u"Wrong — will be added to your cards when you finish"_s << u"xmark"_s;
    }
    void picksMarkTheRows()
    {
        QFETCH(qint64, pick);
        QFETCH(QList<State>, expected);
        QFETCH(QString, feedback);
        QFETCH(QString, icon);
        AppLanguage::applyLive(AppLanguage::en);
        test::StudyFixture study;
        const ReviewSet set = stored(study, quizSet(3));
        ReviewQuizModel model(set.id, study.store());
        auto mode = makeMode(study, set, model);
        QCOMPARE(states(*mode), (QList<State>{State::open, State::open, State::open}));
        QVERIFY(!mode->feedbackCard());
        // The pick goes through the model, because a click could never produce the pick 9. The
        // rows and the feedback have to follow the model's signal.
        model.answer(set, 0, pick);
        QCOMPARE(states(*mode), expected);
        QVERIFY(mode->feedbackCard());
        // The card's name carries the question's index, here 0.
        QCOMPARE(mode->feedbackCard()->objectName(), u"explain-0"_s);
        QCOMPARE(mode->feedbackTitle()->text(), feedback);
        // The check or cross is found by its object name, which is the icon's name.
        QVERIFY(mode->feedbackCard()->findChild<QWidget *>(icon));
        // No row reacts any more.
        QuizChoiceRow *other = mode->choiceRows().at(1);
        // A real mouse click on a row that was not picked: neither the answer nor the rows may
        // change.
        QTest::mouseClick(other, Qt::LeftButton, {}, other->rect().center());
        QCOMPARE(model.answers().value(0), pick);
        QCOMPARE(states(*mode), expected);
    }

    void answerMarkBouncesOnAPick_data()
    {
        QTest::addColumn<qint64>("pick");
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("right") << qint64(0) << false;
        QTest::newRow("wrong") << qint64(2) << false;
        QTest::newRow("reduce motion") << qint64(0) << true;
    }
    // A pick bounces the feedback's check or cross (a dip, then past its size, then back); a question opened with
    // its pick made, or reduce motion on, shows the mark standing still.
    void answerMarkBouncesOnAPick()
    {
        QFETCH(qint64, pick);
        QFETCH(bool, reduceMotion);
        ReduceMotion::shared().setOn(reduceMotion);
        // The switch is shared by the whole process. A failed check returns early from the test,
        // and the guard puts the switch back in that case too.
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        test::StudyFixture study;
        const ReviewSet set = stored(study, quizSet(3));
        ReviewQuizModel model(set.id, study.store());
        auto mode = makeMode(study, set, model);
        // The question has to be on screen without a pick first, because only a pick made while it
        // shows starts the bounce.
        QCoreApplication::processEvents();
        // Looks the mark up anew on each call and gives null when there is no feedback card or no
        // bounce in it.
        const auto markBounce = [](const ReviewQuizMode &shown) -> SymbolBounce * {
            QWidget *card = shown.feedbackCard();
            return card ? card->findChild<SymbolBounce *>() : nullptr;
        };
        model.answer(set, 0, pick);
        SymbolBounce *bounce = markBounce(*mode);
        QVERIFY(bounce);
        // The bounce starts from the full size, so there is no jump at the moment of the pick.
        QCOMPARE(bounce->scale(), 1.0);
        // The three steps catch the phases in turn: below full size now, above it after the next
        // step and exactly 1.0 after the last. With reduce motion the size never changes.
        test::stepAnimations(mode->feedbackCard(), 60);
        if (reduceMotion) {
            QCOMPARE(bounce->scale(), 1.0);
        } else {
            QCOMPARE_LT(bounce->scale(), 1.0);
            test::stepAnimations(mode->feedbackCard(), 160);
            QCOMPARE_GT(bounce->scale(), 1.0);
        }
        test::stepAnimations(mode->feedbackCard(), 400);
        QCOMPARE(bounce->scale(), 1.0);

        // Away and back: the question comes back with its pick, and its mark stands still.
        QVERIFY(mode->pressKey(Qt::Key_Right));
        test::stepAnimations(mode.get(), 1000);
        // The long steps before and after this key let each change of question finish, so the
        // first question is fully back when its mark is checked.
        QVERIFY(mode->pressKey(Qt::Key_Left));
        test::stepAnimations(mode.get(), 1000);
        QCoreApplication::processEvents();
        QCOMPARE(mode->shownIndex(), 0);
        QVERIFY(markBounce(*mode));
        // The same step as the first one after the pick, where a running bounce was below full
        // size; staying at 1.0 shows that none was started.
        test::stepAnimations(mode->feedbackCard(), 60);
        QCOMPARE(markBounce(*mode)->scale(), 1.0);
    }

    void keysAndDragsMoveWithinTheList_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("index");
        // The list does not wrap around: a move past either end leaves the index where it is.
        QTest::newRow("right on the last") << 2 << u"right"_s << 2;
        QTest::newRow("left on the first") << 0 << u"left"_s << 0;
        QTest::newRow("right") << 0 << u"right"_s << 1;
        QTest::newRow("left") << 1 << u"left"_s << 0;
        // This row and the next differ only in the downward part. With 60 to the left, 50 down is
        // not taken as a swipe and 40 down is.
        QTest::newRow("drag 60 left, 50 down") << 0 << u"-60,50"_s << 0;
        QTest::newRow("drag 60 left, 40 down") << 0 << u"-60,40"_s << 1;
        // Dragging to the right goes back, as the left key does.
        QTest::newRow("drag right") << 1 << u"70,0"_s << 0;
        QTest::newRow("drag left on the last") << 2 << u"-80,0"_s << 2;
    }
    void keysAndDragsMoveWithinTheList()
    {
        QFETCH(int, start);
        QFETCH(QString, input);
        QFETCH(int, index);
        test::StudyFixture study;
        const ReviewSet set = stored(study, quizSet(3));
        // The starting question comes from the saved position, which the mode reads when it loads
        // the model.
        saveQuiz(study, set, savedAnswers({}), ReviewPosition{std::nullopt, start, std::nullopt});
        ReviewQuizModel model(set.id, study.store());
        auto mode = makeMode(study, set, model);
        QCOMPARE(model.index(), start);
        // Any input other than the two key names is read as "x,y", the distance of a drag.
        if (input == u"right")
            mode->pressKey(Qt::Key_Right);
        else if (input == u"left")
            mode->pressKey(Qt::Key_Left);
        else
            mode->swipeEnded(QPointF(input.section(u',', 0, 0).toDouble(), input.section(u',', 1, 1).toDouble()));
        QCOMPARE(model.index(), index);
        // Moving on from the last question must not finish the quiz by accident.
        QVERIFY(!model.isFinished());
    }

    void dotsWidthAndScrolling_data()
    {
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("5") << 5 << 84 << false;
        // Five dots fit into their strip; thirty would need more than its 160 points and scroll
        // inside it.
        QTest::newRow("30") << 30 << 160 << true;
    }
    void dotsWidthAndScrolling()
    {
        QFETCH(int, questions);
        QFETCH(int, width);
        QFETCH(bool, scrolls);
        test::StudyFixture study;
        const ReviewSet set = stored(study, quizSet(questions));
        ReviewQuizModel model(set.id, study.store());
        auto mode = makeMode(study, set, model);
        QCOMPARE(mode->dots()->width(), width);
        // The scroll bar has a range above 0 only when the dots do not fit.
        QCOMPARE(mode->dots()->scrollArea()->horizontalScrollBar()->maximum() > 0, scrolls);
        // Dots are counted from 0 and named from 1: for five questions, dot 4 is called "Question
        // 5". Checking the last one also shows that all the dots were made.
        QCOMPARE(mode->dots()->dot(questions - 1)->accessibleName(),
                 u"Question "_s + QString::number(questions));
    }

    void aDotOnTheResultsOpensThatQuestion()
    {
        test::StudyFixture study;
        const ReviewSet set = stored(study, quizSet(4));
        ReviewQuizModel model(set.id, study.store());
        auto mode = makeMode(study, set, model);
        model.answer(set, 0, 0);
        model.answer(set, 2, 1);
        // Finishing happens on question 3, so opening question 2 from the dots is a real move.
        model.goTo(set, 3);
        model.finish(set);
        QVERIFY(mode->results()->isVisibleTo(mode.get()));
        mode->resultDots()->dot(2)->click();
        QVERIFY(!model.isFinished());
        QCOMPARE(model.index(), 2);
        QVERIFY(mode->questionPage()->isVisibleTo(mode.get()));
        // Question 2 was answered with choice 1, so its middle row is the wrong one, and the last
        // is dimmed.
        QCOMPARE(states(*mode), (QList<State>{State::correct, State::wrong, State::dimmed}));
        QVERIFY(mode->feedbackCard());
    }

    void results_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QList<qint64>>("picks");
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("missed");
        // -1: no pick.
        QTest::newRow("perfect") << false << QList<qint64>{0, 0, 0} << u"3/3"_s << u"Perfect!"_s << QString();
        QTest::newRow("perfect zh") << true << QList<qint64>{0, 0, 0} << u"3/3"_s << u"全对！"_s << QString();
        // Two right, one wrong and two open: the score is 2 of 5, and only the one wrong pick
        // counts as missed.
        QTest::newRow("unanswered count neither way")
            << false << QList<qint64>{0, 0, 1, -1, -1} << u"2/5"_s << u"Finished"_s
            << u"1 missed question was added to your cards."_s;
        QTest::newRow("none right zh") << true << QList<qint64>{1, 1, 2, 2} << u"0/4"_s << u"做完了"_s
                                       << u"4 道错题已经加进卡片，复习卡片时会再出现。"_s;
    }
    void results()
    {
        QFETCH(bool, chinese);
        QFETCH(QList<qint64>, picks);
        QFETCH(QString, score);
        QFETCH(QString, title);
        QFETCH(QString, missed);
        // The language is set before the mode is made, so its texts are built in that language
        // from the start.
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        test::StudyFixture study;
        // The number of picks in the row sets the number of questions, so each question has its
        // entry, if only a -1.
        const ReviewSet set = stored(study, quizSet(int(picks.size())));
        ReviewQuizModel model(set.id, study.store());
        auto mode = makeMode(study, set, model);
        for (qsizetype i = 0; i < picks.size(); ++i)
            if (picks.at(i) >= 0)
                model.answer(set, i, picks.at(i));
        model.finish(set);
        QCOMPARE(mode->scoreText()->text(), score);
        QCOMPARE(mode->resultTitle()->text(), title);
        // Without a missed question there is no line at all and the pointer is null, which counts
        // as an empty text here.
        QCOMPARE(mode->missedLine() ? mode->missedLine()->text() : QString(), missed);
        // Try Again starts over at once, from its own click.
        mode->tryAgainButton()->click();
        // Checked right after the click, without a turn of the event loop, so a delayed restart
        // would fail.
        QVERIFY(model.answers().isEmpty());
        QVERIFY(mode->questionPage()->isVisibleTo(mode.get()));
        // The first question is shown again with its three choices open; no mark of the earlier
        // pick remains.
        QCOMPARE(states(*mode), QList<State>(3, State::open));
    }

    void choiceLetters_data()
    {
        QTest::addColumn<qint64>("index");
        QTest::addColumn<QString>("letter");
        QTest::newRow("first") << qint64(0) << u"A"_s;
        QTest::newRow("26th") << qint64(25) << u"Z"_s;
        // The letters simply follow the character codes from A on, so the place after Z gives "[".
        QTest::newRow("27th") << qint64(26) << u"["_s;
        // 0x110000 is one past the last Unicode code point, so there is no such character and a
        // bullet stands in for it.
        QTest::newRow("no character") << qint64(0x110000) << u"•"_s;
    }
    void choiceLetters()
    {
        QFETCH(qint64, index);
        QFETCH(QString, letter);
        QCOMPARE(QuizChoiceRow::letter(index), letter);
    }

    void translationsWithOtherChoiceCountsAreNotUsed()
    {
        test::StudyFixture study;
        ReviewSet set = stored(study, quizSet(2));
        ReviewTranslationBatch batch;
        const ReviewQuestion first = set.questions.at(0);
        const ReviewQuestion second = set.questions.at(1);
        // Three translated choices for three choices, and the fingerprint of the question as it is
        // now: this translation can be used.
        batch.questions.insert(u"q0"_s, ReviewTranslatedQuestion{u"Frage 0"_s, {u"A0"_s, u"B0"_s, u"C0"_s},
                                                                 u"Erklärung"_s, first.translationFingerprint()});
        // Only two translated choices for a question with three. Using them would leave a row
        // without a text or move the answers, so the question must stay in its own language.
        batch.questions.insert(u"q1"_s, ReviewTranslatedQuestion{u"Frage 1"_s, {u"A1"_s, u"B1"_s}, u"E"_s,
                                                                 second.translationFingerprint()});
        study.store().applyTranslations(set.id, u"de"_s, batch);
        // The set is read again, since the copy from before has no translations.
        set = *study.store().findSet(set.id);
        // Shown in German from an earlier session, so no run starts.
        Settings::standard().setDict(QString::fromLatin1(ReviewTranslator::kShownKey), {{uuidText(set.id), u"de"_s}});
        // A translator of its own, made after the setting was written, so that it can start with
        // German as the shown language.
        ReviewTranslator translator(study.store());
        ReviewQuizModel model(set.id, study.store());
        // The last argument, the ui, may be null; this test needs no titles.
        ReviewQuizMode mode(set, model, study.store(), &translator, nullptr);
        mode.resize(640, 720);
        mode.show();
        QCOMPARE(rowTexts(mode), (QStringList{u"A0"_s, u"B0"_s, u"C0"_s}));
        model.goTo(set, 1);
        // All three rows fall back together, so translated and original choices are never mixed in
        // one question.
        QCOMPARE(rowTexts(mode), (QStringList{u"Amylase 1"_s, u"Lipase 1"_s, u"Pepsin 1"_s}));
        // A translation that arrives while the question shows replaces its texts in place.
        ReviewTranslationBatch later;
        // Now all three choices are there, for the same fingerprint, so the translation of
        // question 1 becomes usable.
        later.questions.insert(u"q1"_s, ReviewTranslatedQuestion{u"Frage 1"_s, {u"A1"_s, u"B1"_s, u"C1"_s}, u"E"_s,
                                                                 second.translationFingerprint()});
        study.store().applyTranslations(set.id, u"de"_s, later);
        // The mode keeps the set it was given, so it has to be handed the new one to see the later
        // translation.
        mode.setSet(*study.store().findSet(set.id));
        // The question stays where it is; only its texts change.
        QCOMPARE(model.index(), 1);
        QCOMPARE(rowTexts(mode), (QStringList{u"A1"_s, u"B1"_s, u"C1"_s}));
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        kit_test::RowLook look;
        test::StudyFixture study;
        // The title belongs to the id that quizSet() puts into the source of question 1.
        study.ui.setTitles({{u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s, u"Biology 101"_s}});
        // Five questions, because a set needs at least four for question 1 to get a chapter and a
        // source.
        const ReviewSet set = stored(study, quizSet(5));
        // Opens the mode at question 1, the one with the most to show.
        saveQuiz(study, set, savedAnswers({}), ReviewPosition{std::nullopt, 1, std::nullopt});
        ReviewQuizModel model(set.id, study.store());
        auto mode = makeMode(study, set, model);
        picture(mode.get(), u"review-quiz-question-"_s + look.suffix());
        picture(mode->dots(), u"review-quiz-dots-5-"_s + look.suffix());
        model.answer(set, 1, 0);
        picture(mode.get(), u"review-quiz-right-"_s + look.suffix());
        // A second model on the same set: the first one has its pick already, and a pick cannot be
        // changed.
        ReviewQuizModel wrongModel(set.id, study.store());
        // The right pick of the first model is in the store by now. It has to be cleared before
        // the second mode loads, or question 1 would open as answered.
        saveQuiz(study, set, savedAnswers({}), ReviewPosition{std::nullopt, 1, std::nullopt});
        auto wrongMode = makeMode(study, set, wrongModel);
        wrongModel.answer(set, 1, 2);
        picture(wrongMode.get(), u"review-quiz-wrong-"_s + look.suffix());
        // A second wrong pick, so the results show two missed questions and three that were left
        // open.
        wrongModel.answer(set, 0, 1);
        wrongModel.finish(set);
        picture(wrongMode.get(), u"review-quiz-finished-"_s + look.suffix());
        // Clears the first model's pick and also the saved answers, where the second model left
        // its two wrong ones; after that all five questions can be answered right.
        model.tryAgain(set);
        for (int i = 0; i < 5; ++i)
            model.answer(set, i, 0);
        model.finish(set);
        picture(mode.get(), u"review-quiz-perfect-"_s + look.suffix());

        const ReviewSet many = stored(study, quizSet(30));
        ReviewQuizModel manyModel(many.id, study.store());
        auto manyMode = makeMode(study, many, manyModel);
        // Every third pick is wrong: 0, 3, 6 and 9 miss and the other eight are right, so the
        // strip shows both colours.
        for (int i = 0; i < 12; ++i)
            manyModel.answer(many, i, i % 3 == 0 ? 1 : 0);
        // Moves to the first question without an answer, so the picture also has a current dot and
        // open ones after it.
        manyModel.goTo(many, 12);
        picture(manyMode->dots(), u"review-quiz-dots-30-"_s + look.suffix());
    }
};

PELKO_TEST(ReviewQuizTest)

} // namespace pelko

#include "tst_review_quiz.moc"
