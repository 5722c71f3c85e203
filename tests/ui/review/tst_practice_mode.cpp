// The practice page against a real review store in a temporary folder: the typed answer saved half a second after
// the last keystroke and pushed two seconds after it, grading with replies held back so that the page can move
// on first, "I don't know", "Try again", changes pulled from another device, saving a question as a card, and the
// navigation between the questions.
#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "review/review_store_fixture.h"
#include "support/test_registry.h"
#include "support/text_measures.h"
#include "support/widget_snapshot.h"
#include "ui/kit/app_font.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/review/practice_answer_box.h"
#include "ui/review/practice_small_views.h"
#include "ui/review/practice_result.h"
#include "ui/review/practice_style.h"
#include "ui/review/review_error_text.h"
#include "ui/review/review_page_scroll.h"
#include "ui/review/review_practice_mode.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko::tst_practice_mode_detail {

// The tests look up these texts literally, for example "Question 1?" and "Model answer 1." for n =
// 1, and the stored entries are keyed by the IDs q1, q2 and q3. A change of wording here has to be
// carried into the expectations below.
ReviewPracticeItem item(int n)
{
    ReviewPracticeItem made;
    made.id = u"q%1"_s.arg(n);
    made.question = u"Question %1?"_s.arg(n);
    made.answer = u"Model answer %1."_s.arg(n);
    made.points = {u"Point %1"_s.arg(n)};
    return made;
}

// The one segment is marked "wrong" whatever the verdict, so even a "correct" grade carries a
// wrong passage. A test that needs a right passage as well appends its own, and "Feedback." is
// searched for by its text.
PracticeGrade grade(const QString &verdict, qint64 score)
{
    PracticeGrade made;
    made.verdict = verdict;
    made.score = score;
    made.segments = {PracticeGrade::Segment{u"x"_s, u"wrong"_s, u"note"_s}};
    made.feedback = u"Feedback."_s;
    return made;
}

// A grading server whose replies come only when the test says so.
struct HeldGrader {
    struct Request {
        ReviewPracticeItem item;
        QString response;
    };
    // Every call of the grader adds one entry, and the length of the list after that becomes the
    // number of releases the call waits for.
    QList<Request> requests;
    // Read only when the wait is over, so a test may set it after submitting but has to set it
    // before time moves on with a raised count. Left empty, the request ends in the "Down" error
    // instead of a grade.
    std::optional<PracticeGrade> reply;
    // A running total, not a switch: with 1 the first request is answered while a second one goes
    // on waiting until the total reaches 2.
    int releases = 0;

    // The coroutine gets everything as parameters: the closure that starts it may be gone before it ends.
    static QCoro::Task<ReviewPracticeMode::GradeResult> run(HeldGrader *held, int wanted)
    {
        // The count is polled every 10 ms on the shared clock, so raising it does nothing by
        // itself. The tests follow it with advance(), which lets the poll notice the change.
        while (held->releases < wanted) {
            const bool slept = co_await Clock::shared().sleep(Milliseconds(10));
            Q_UNUSED(slept);
        }
        // The reply is looked at through the pointer at this moment, which is why the struct has
        // to outlive the page. It is a member of the test object, and init() assigns a new value
        // in place, so the address stays the same.
        if (held->reply)
            co_return ReviewPracticeMode::GradeResult{*held->reply};
        co_return ReviewPracticeMode::GradeResult{std::unexpected(ReviewGenerator::GenError::message(u"Down"_s))};
    }

    ReviewPracticeMode::Grader grader()
    {
        // The closure holds a pointer to this struct, so the struct must not be moved or destroyed
        // while a page can still call it. The third argument is left unnamed because no test looks
        // at it.
        return [this](ReviewPracticeItem item, QString response, QString) {
            // The append has to come before the size is taken: the first request then waits for
            // release 1, the second for release 2. The other way round the first would wait for 0
            // and be answered without being held.
            requests.append({item, response});
            return run(this, int(requests.size()));
        };
    }
};

} // namespace pelko::tst_practice_mode_detail

namespace pelko {

using namespace tst_practice_mode_detail;

// A test usually seeds the store, builds a page, acts on it and then passes time with advance().
// Checks made before the next advance() therefore cover what the page does at once, and checks
// after it cover what its timers, animations and the grader do.
class PracticeModeTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ReviewStoreFixture> m_fixture;
    // The test's own copy of the set as first stored. Later changes, such as saved cards, have to
    // be read back with findSet(), since nothing here updates this copy.
    ReviewSet m_set;
    HeldGrader m_held;

    // Entries a page should open with have to be recorded before this call, as the tests check the
    // restored question and answer straight after it. The page works on the fixture's store, so it
    // has to be gone before cleanup() drops the fixture; as a local variable of the test it is.
    std::unique_ptr<ReviewPracticeMode> makePage()
    {
        auto page = std::make_unique<ReviewPracticeMode>(m_set, m_fixture->store, nullptr, nullptr, nullptr,
                                                         QList<CourseCategory *>());
        // The held grader is put in before any test can submit. The generator passed above is
        // null, so the replies can come only from here.
        page->setGrader(m_held.grader());
        page->resize(800, 900);
        page->show();
        QCoreApplication::processEvents();
        return page;
    }
    // Time goes forward in steps of at most 10 ms, so 25 becomes 10, 10 and 5. Work that wakes in
    // one step and starts a new wait, like the grader's poll, can then wake again within the same
    // call. Events are handled once, after the last step.
    void advance(int ms)
    {
        for (int done = 0; done < ms; done += 10)
            m_fixture->clock->advance(Milliseconds(std::min(10, ms - done)));
        QCoreApplication::processEvents();
    }
    // The entry is copied out because the iterator points into a local state that ends with this
    // call. An unknown ID gives an empty optional, so callers that use the arrow directly rely on
    // the entry being there.
    std::optional<ReviewPracticeState::Entry> stored(const QString &id) const
    {
        const ReviewPracticeState state = m_fixture->store.practiceState(m_set.id);
        const auto found = state.entries.constFind(id);
        return found == state.entries.cend() ? std::nullopt : std::optional(*found);
    }
    // Counts since the fixture was made. The tests compare with an earlier count and not with
    // zero, so urgent notices from the setup cannot pass for a push of the answer.
    int urgentNotices() const
    {
        return int(std::count_if(m_fixture->notices.cbegin(), m_fixture->notices.cend(),
                                 [](const test::RecordedNotice &n) { return n.urgent; }));
    }
    // Labels and accessible names count only while visible within the page, but the button texts
    // are added without that check. Finding a button's text here shows that the page lists the
    // button, not that the user can see it. A label with an accessible name adds two strings.
    QStringList texts(const ReviewPracticeMode &page) const
    {
        QStringList all;
        for (QLabel *label : page.findChildren<QLabel *>())
            if (label->isVisibleTo(&page))
                all.append(label->text());
        // The verdict badge and the score say what they show in their accessible names.
        for (QWidget *widget : page.findChildren<QWidget *>())
            if (widget->isVisibleTo(&page) && !widget->accessibleName().isEmpty())
                all.append(widget->accessibleName());
        for (QAbstractButton *button : page.buttons())
            all.append(button->text());
        return all;
    }

    // A key pressed as the user presses it: to the widget holding the focus, in an active window, so that the
    // page's shortcuts are found the way the application finds them.
    // The box of a new question takes the focus a moment after it appears.
    void press(ReviewPracticeMode &page, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key goes to whatever has the focus at the moment, not to the page, so a page that
        // lets the focus slip away fails here instead of quietly missing a shortcut.
        QWidget *target = QApplication::focusWidget();
        // On failure the macro leaves only this helper. The failure is recorded, but the calling
        // test runs on to its next line without the key having been sent.
        QVERIFY2(target && page.isAncestorOf(target),
                 qPrintable(u"the focus left the practice page for "_s +
                            (target ? QString::fromLatin1(target->metaObject()->className()) : u"nothing"_s)));
        QTest::keyClick(target, key, modifiers);
        advance(200);
    }
    // Allows 12 steps per channel, so 100 matches 88 to 112 and not 113. Alpha is not compared, so
    // callers that care about transparency check it themselves.
    static bool near(const QColor &a, const QColor &b)
    {
        return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 &&
               std::abs(a.blue() - b.blue()) <= 12;
    }
    // Without an active window QApplication::focusWidget() is null and press() has nowhere to send
    // keys. The result has to be checked, as activation can time out.
    static bool activate(ReviewPracticeMode &page)
    {
        QApplication::setActiveWindow(&page);
        return QTest::qWaitForWindowActive(&page);
    }

private Q_SLOTS:
    // Qt Test runs this before every test function and again for each data row, so no stored
    // entry, notice or held request carries over from one row to the next.
    void init()
    {
        m_fixture = std::make_unique<test::ReviewStoreFixture>();
        m_fixture->loadAccount();
        m_set = test::ReviewStoreFixture::makeSet(u"Cells"_s);
        m_set.practice = QList<ReviewPracticeItem>{item(1), item(2), item(3)};
        m_fixture->store.upsertSet(m_set);
        m_held = HeldGrader();
    }
    // Runs after failed tests too, once the locals of the test function, the page among them, are
    // gone.
    void cleanup() { m_fixture.reset(); }

    void introFollowsTheGenerator()
    {
        ReviewSet empty = test::ReviewStoreFixture::makeSet(u"Empty"_s);
        m_fixture->store.upsertSet(empty);
        // Declared before the page, which keeps a pointer to it, so that it is destroyed after the
        // page.
        ReviewGenerator generator(Settings::standard(), m_fixture->store, {});
        ReviewPracticeMode page(empty, m_fixture->store, &generator, nullptr, nullptr, {});
        page.resize(800, 400);
        page.show();
        QVERIFY(page.showsIntro());
        // The button is searched for anew on each call, because a change of the generator's state
        // may rebuild the intro. The cast gives both returns the same type, which the lambda's
        // deduced return type needs.
        auto makeButton = [&] {
            for (QAbstractButton *button : page.buttons())
                if (button->isVisibleTo(&page))
                    return button;
            return static_cast<QAbstractButton *>(nullptr);
        };
        QCOMPARE(makeButton()->text(), u"Make questions"_s);
        QVERIFY(makeButton()->isEnabled());
        // The running and failed states are keyed by the set's ID. No time is advanced between
        // setting one and checking the button, so the page has to follow the generator's change at
        // once.
        generator.setPracticeRunning({{empty.id, m_fixture->clock->now()}});
        QCOMPARE(makeButton()->text(), u"Making questions…"_s);
        QVERIFY(!makeButton()->isEnabled());
        QVERIFY(texts(page).contains(u"You can leave this page. The questions will be here when they’re ready"_s));
        // A failed generation leaves its message under the button, which can be pressed again.
        generator.setPracticeRunning({});
        generator.setPracticeErrors({{empty.id, u"Couldn’t make the questions. Please try again later."_s}});
        QVERIFY(makeButton()->isEnabled());
        QVERIFY(page.findChild<ReviewErrorText *>());
        QCOMPARE(page.findChild<ReviewErrorText *>()->message(), u"Couldn’t make the questions. Please try again later."_s);
    }

    // Counted from the first edit: nothing is stored at 490 ms, "x" is at 510. The second edit
    // comes at 1510, so at 2000 "x" is still stored and at 2020 "xy" is. The push is missing at
    // 3490, 1980 ms after the second edit, and there at 3520, 2010 ms after it.
    void typingSavesThenPushes()
    {
        auto page = makePage();
        const int before = urgentNotices();
        page->answerEdited(u"x"_s);
        advance(490);
        QVERIFY(!stored(u"q1"_s));
        advance(20);
        QCOMPARE(stored(u"q1"_s)->answer, u"x"_s);
        QCOMPARE(urgentNotices(), before);
        // Typing again within the two seconds postpones both steps.
        advance(1000);
        page->answerEdited(u"xy"_s);
        advance(490);
        QCOMPARE(stored(u"q1"_s)->answer, u"x"_s);
        advance(20);
        QCOMPARE(stored(u"q1"_s)->answer, u"xy"_s);
        advance(1470);
        QCOMPARE(urgentNotices(), before);
        advance(30);
        QVERIFY(urgentNotices() > before);
        QVERIFY(!page->isTyping());
    }

    void answersFromTheStoreStartNoTyping()
    {
        // The entry is written behind the page's back before it exists. The page has to open on
        // the question recorded, index 1, and filling its box with the stored text must not count
        // as the user typing.
        m_fixture->store.recordPractice(m_set.id, u"q2"_s, ReviewStore::PracticeInput{u"saved"_s, {}, false}, false);
        auto page = makePage();
        QCOMPARE(page->index(), 1);
        QCOMPARE(page->answer(), u"saved"_s);
        QVERIFY(!page->isTyping());
    }

    void submitSendsTheAnswerAsTypedAndShowsTheGrade()
    {
        auto page = makePage();
        page->answerEdited(u"  x \n"_s);
        // Submitted with no time passed since the edit, so the answer has to come from the page
        // itself and not from the delayed save. The spaces and the line break must reach the
        // grader untrimmed.
        page->submit();
        QVERIFY(page->isGrading());
        QCOMPARE(m_held.requests.size(), 1);
        QCOMPARE(m_held.requests.first().response, u"  x \n"_s);
        QCOMPARE(m_held.requests.first().item.question, u"Question 1?"_s);
        // "I don't know" while grading does nothing.
        page->giveUp();
        QVERIFY(!page->hasGivenUp());
        m_held.reply = grade(u"partial"_s, 75);
        m_held.releases = 1;
        // Long enough for the grader's next poll and for the result to be taken over. The grade
        // must then be the same on the page and in the store.
        advance(3000);
        QVERIFY(page->result());
        QVERIFY(page->isRevealed());
        QCOMPARE(stored(u"q1"_s)->grade, page->result());
        QVERIFY(texts(*page).contains(u"Partly right"_s));
        // The score is held out of 100 and shown out of 10, rounded to a whole number: 75 gives
        // 7.5, shown as 8.
        QVERIFY(texts(*page).contains(u"Estimated score  8 / 10"_s));
        page->giveUp();
        QVERIFY(!page->hasGivenUp());
    }

    void blankAnswersCannotBeSubmitted()
    {
        auto page = makePage();
        // Only white space, though not an empty string. The request list has to stay empty as
        // well, since a page that merely hid its grading state could still have called the grader.
        page->answerEdited(u" \n\t "_s);
        page->submit();
        QVERIFY(!page->isGrading());
        QVERIFY(m_held.requests.isEmpty());
    }

    void aLateGradeIsDropped()
    {
        auto page = makePage();
        page->answerEdited(u"first"_s);
        page->submit();
        // Leaving the question while its request is held makes the reply worthless, even for the
        // question it was asked about. It may show neither on question 2 nor on question 1 after
        // the return, and may not reach the store, while the typed answer is kept.
        page->goToQuestion(1);
        m_held.reply = grade(u"correct"_s, 100);
        m_held.releases = 1;
        advance(100);
        QCOMPARE(page->index(), 1);
        QVERIFY(!page->result());
        page->goToQuestion(0);
        QCOMPARE(page->answer(), u"first"_s);
        QVERIFY(!page->result());
        QVERIFY(!stored(u"q1"_s)->grade);
    }

    void aGradeAfterThePageIsGoneIsDropped()
    {
        auto page = makePage();
        page->answerEdited(u"kept"_s);
        page->submit();
        // The page goes before any time has passed since typing, so the half-second save has not
        // run; the answer must be stored all the same. The waiting grader is then released with no
        // page left to take its reply.
        page.reset();
        m_held.reply = grade(u"correct"_s, 100);
        m_held.releases = 1;
        advance(100);
        QCOMPARE(stored(u"q1"_s)->answer, u"kept"_s);
        QVERIFY(!stored(u"q1"_s)->grade);
    }

    void pulledChangesWaitForTheWriter()
    {
        auto page = makePage();
        page->answerEdited(u"mine"_s);
        // Goes past both the save and the push, so the page's own answer is in the store before
        // the other device's entry replaces it.
        advance(5000);
        ReviewStore::PracticeInput other{u"theirs"_s, {}, false};
        m_fixture->store.recordPractice(m_set.id, u"q1"_s, other, false);
        page->refreshFromStore();
        QCOMPARE(page->answer(), u"mine"_s);
        // The pulled text has to wait until the writer has paused for a while. With the 5 seconds
        // above, "mine" still stands 20.4 seconds after the edit and "theirs" is there at 20.6.
        advance(15400);
        QCOMPARE(page->answer(), u"mine"_s);
        advance(200);
        QCOMPARE(page->answer(), u"theirs"_s);
        // An entry equal to the page's state changes nothing.
        const int focus = page->focusTick();
        page->refreshFromStore();
        QCOMPARE(page->answer(), u"theirs"_s);
        QCOMPARE(page->focusTick(), focus);
    }

    void savedCardsGetTheirOwnIDs()
    {
        auto page = makePage();
        // The expected IDs depend on the wall clock, so it is fixed first. Both cards are saved at
        // the same instant and must still get different IDs: the second ends in 9 where the first
        // ends in 8.
        m_fixture->clock->setWallTime(Date::fromUnixSeconds(1700000000.0));
        const std::optional<QString> first = page->saveAsCard(*page->shownItem());
        const std::optional<QString> second = page->saveAsCard(*page->shownItem());
        QCOMPARE(first, std::optional<QString>(u"ployw3v28"_s));
        QCOMPARE(second, std::optional<QString>(u"ployw3v29"_s));
        const ReviewSet saved = *m_fixture->store.findSet(m_set.id);
        QVERIFY(saved.edited);
        QCOMPARE(saved.cards.last().front, u"Question 1?"_s);
        QCOMPARE(saved.cards.last().back, u"Model answer 1."_s);
        // Undo names the card by its ID and not by its place: the first of the two goes although
        // the second is the last in the list, and the second must stay.
        page->undoSaveCard(m_set.id, *first);
        const ReviewSet after = *m_fixture->store.findSet(m_set.id);
        QCOMPARE(after.cards.size(), saved.cards.size() - 1);
        QCOMPARE(after.cards.last().id, u"ployw3v29"_s);
    }

    void navigation()
    {
        m_fixture->store.recordPractice(m_set.id, u"q1"_s,
                                        ReviewStore::PracticeInput{u"one"_s, grade(u"incorrect"_s, 40), false}, false);
        // Recorded after q1, so the page opens on question 3. That is the last question, where the
        // button for going on reads "Start over".
        m_fixture->store.recordPractice(m_set.id, u"q3"_s, ReviewStore::PracticeInput{u"three"_s, {}, true}, false);
        auto page = makePage();
        QCOMPARE(page->index(), 2);
        QVERIFY(page->hasGivenUp());
        QVERIFY(texts(*page).contains(u"Start over"_s));
        // Valid indexes run from 0 to 2. The index 3 here and the -1 below have to leave the page
        // where it is, without wrapping round or stopping at the nearest end.
        page->goToQuestion(3);
        QCOMPARE(page->index(), 2);
        // Start over: the first question as stored, nothing cleared.
        page->goToQuestion(0);
        QCOMPARE(page->answer(), u"one"_s);
        QVERIFY(page->result());
        QVERIFY(stored(u"q3"_s)->gaveUp);
        QVERIFY(texts(*page).contains(u"Not quite"_s));
        page->goToQuestion(-1);
        QCOMPARE(page->index(), 0);
    }

    void shortcutsFromTheKeyboard()
    {
        m_fixture->store.recordPractice(m_set.id, u"q2"_s, ReviewStore::PracticeInput{u"two"_s, {}, true}, false);
        // An empty entry, recorded last, is enough to make the page open on question 1 although
        // question 2 is the one with an answer. Question 2 stays given up, which the step after
        // Ctrl+] relies on.
        m_fixture->store.recordPractice(m_set.id, u"q1"_s, ReviewStore::PracticeInput{}, false);
        auto page = makePage();
        QCOMPARE(page->index(), 0);
        QVERIFY(activate(*page));
        QWidget *editor = page->answerBox()->editor();
        editor->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), editor);
        // On the first question Ctrl+[ has nowhere to go.
        press(*page, Qt::Key_BracketLeft, Qt::ControlModifier);
        QCOMPARE(page->index(), 0);
        QTest::keyClicks(editor, u"ab"_s);
        QCOMPARE(page->answer(), u"ab"_s);
        // While typing the arrows move the caret and Ctrl+R is no retry.
        press(*page, Qt::Key_Down);
        press(*page, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(page->index(), 0);
        QVERIFY(!page->isRedoing());
        // Ctrl+] saves the answer before moving on; Ctrl+[ brings it back.
        press(*page, Qt::Key_BracketRight, Qt::ControlModifier);
        QCOMPARE(page->index(), 1);
        QCOMPARE(stored(u"q1"_s)->answer, u"ab"_s);
        QVERIFY(page->hasGivenUp());
        press(*page, Qt::Key_BracketLeft, Qt::ControlModifier);
        QCOMPARE(page->index(), 0);
        QCOMPARE(page->answer(), u"ab"_s);
        // Ctrl+Return submits; once graded the arrows move and Ctrl+R tries again.
        press(*page, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(page->isGrading());
        // The reply is held until here, so the 200 ms that press() lets pass cannot end the
        // grading before it has been checked.
        m_held.reply = grade(u"partial"_s, 50);
        m_held.releases = 1;
        advance(3000);
        QVERIFY(page->result());
        press(*page, Qt::Key_Down);
        QCOMPARE(page->index(), 1);
        // The given-up question opens its box for writing, whose caret the arrows move: Ctrl+[ goes back.
        press(*page, Qt::Key_BracketLeft, Qt::ControlModifier);
        QCOMPARE(page->index(), 0);
        press(*page, Qt::Key_Up);
        QCOMPARE(page->index(), 0);
        press(*page, Qt::Key_R, Qt::ControlModifier);
        QVERIFY(page->isRedoing());
        // The step of trying again still runs after the 200 ms in press() and is over by now. Only
        // then does the grade disappear, and the answer stays in the box to be edited.
        advance(400);
        QVERIFY(!page->result());
        QCOMPARE(page->answer(), u"ab"_s);
    }

    void badgeIconAndLegendSwatches_data()
    {
        QTest::addColumn<QString>("verdict");
        QTest::newRow("correct") << u"correct"_s;
        QTest::newRow("partial") << u"partial"_s;
        QTest::newRow("incorrect") << u"incorrect"_s;
    }
    void badgeIconAndLegendSwatches()
    {
        QFETCH(QString, verdict);
        PracticeGrade graded = grade(verdict, 60);
        // The helper's grade has only a wrong passage. With a right one added, the answer holds
        // both kinds of passage that the legend names, and both of its items are looked up below.
        graded.segments.append(PracticeGrade::Segment{u"y"_s, u"correct"_s, {}});
        m_fixture->store.recordPractice(m_set.id, u"q1"_s, ReviewStore::PracticeInput{u"one"_s, graded, false}, false);
        auto page = makePage();
        advance(2000);
        // The verdict's symbol is drawn in its colour before the label.
        const PracticeVerdict shown = practiceVerdict(verdict);
        const QColor color = shown.color.color();
        auto *icon = page->findChild<QLabel *>(u"practiceVerdictIcon"_s);
        QVERIFY(icon && icon->isVisibleTo(page.get()));
        const QImage symbol = icon->pixmap().toImage();
        int inked = 0;
        for (int y = 0; y < symbol.height(); ++y)
            for (int x = 0; x < symbol.width(); ++x) {
                const QColor pixel = symbol.pixelColor(x, y);
                // Pixels that are nearly opaque and close to the verdict's colour count one each.
                // The alpha limit leaves out the soft edges of the symbol, whose colour says
                // little.
                inked += pixel.alpha() > 200 && near(pixel, color);
            }
        QVERIFY2(inked >= 12, qPrintable(u"%1 inked pixels of %2"_s.arg(inked).arg(shown.icon)));
        // Each legend item starts with its swatch: an edge of the full colour round a quarter-strength inside.
        const std::pair<QString, QColor> items[] = {{u"practiceLegendRight"_s, practiceCorrectGreen().color()},
                                                    {u"practiceLegendWrong"_s, practiceWrongRed().color()}};
        for (const auto &[name, tone] : items) {
            auto *item = page->findChild<QWidget *>(name);
            QVERIFY2(item, qPrintable(name));
            // The point lies 5 points from the left at half height, the middle of a swatch of 10
            // by 10 that starts at the item's left edge. Below, (5, 5) is its centre and (5, 0)
            // lies on its top edge.
            QWidget *swatch = item->childAt(QPoint(5, item->height() / 2));
            QVERIFY(swatch && swatch->size() == QSize(10, 10));
            const QImage image = swatch->grab().toImage();
            const QColor inside = image.pixelColor(5, 5);
            const QColor edge = image.pixelColor(5, 0);
            const QColor ground = swatch->palette().color(QPalette::Window);
            // The expected inside is three parts ground and one part tone, channel by channel: a
            // ground of 1.0 under a tone of 0.2 gives 0.75 + 0.05 = 0.8.
            const QColor quarter = QColor::fromRgbF(ground.redF() * 0.75f + tone.redF() * 0.25f,
                                                    ground.greenF() * 0.75f + tone.greenF() * 0.25f,
                                                    ground.blueF() * 0.75f + tone.blueF() * 0.25f);
            QVERIFY2(near(inside, quarter), qPrintable(name + u" inside "_s + inside.name()));
            QVERIFY2(near(edge, tone), qPrintable(name + u" edge "_s + edge.name()));
        }
    }

    void actionBarArrangements()
    {
        m_fixture->store.recordPractice(m_set.id, u"q1"_s,
                                        ReviewStore::PracticeInput{u"one"_s, grade(u"partial"_s, 50), false}, false);
        auto page = makePage();
        advance(2000);
        auto button = [&](const QString &text) {
            for (QAbstractButton *found : page->buttons())
                if (found->text() == text)
                    return found;
            return static_cast<QAbstractButton *>(nullptr);
        };
        // These pointers are used again after both resizes below, so the bar has to rearrange the
        // same buttons and not build new ones.
        QAbstractButton *save = button(u"Save as card"_s);
        QAbstractButton *previous = button(u"Previous question"_s);
        QAbstractButton *next = button(u"Next question"_s);
        QVERIFY(save && previous && next);
        // The counter "1 / 3" keeps its width from question to question, also in a face whose digits differ.
        if (const std::optional<QString> family = test::unevenDigitsFamily()) {
            auto *counter = page->findChild<QLabel *>(u"PracticeCounter"_s);
            QVERIFY(counter);
            const auto [ones, eights] = test::digitRunWidths(counter, *family);
            QCOMPARE(ones, eights);
        }
        auto top = [&](QWidget *widget) { return widget->mapTo(page.get(), QPoint(0, 0)).y(); };
        // Wide: one row, the two buttons as wide as the wider label.
        QCOMPARE(top(previous), top(next));
        // The save button may differ in height from the others, so the tops need not be equal.
        // Less than one button height between them is enough to show a single row.
        QVERIFY(std::abs(top(save) - top(next)) < next->height());
        QCOMPARE(previous->width(), next->width());
        // Each label over a copy of the other's, Previous's at medium and Next's at semibold: the wider decides,
        // and Next's label reaches 2 points into its padding at each side.
        const qreal previousLabel = buttonLabelSize(appFont(14, FontWeight::medium), previous->text(), true).width();
        const qreal nextLabel = buttonLabelSize(appFont(14, FontWeight::semibold), next->text(), true).width();
        // The padding is 14 points a side and the sum is rounded up to whole points: labels of
        // 110.3 and 118.6 give 118.6 + 28 = 146.6, so both buttons are 147 wide.
        QCOMPARE(previous->width(), int(std::ceil(std::max(previousLabel, nextLabel) + 2 * 14)));
        // Narrow: the actions above, the buttons sharing the row below equally.
        page->resize(330, 900);
        advance(100);
        QVERIFY(top(next) >= top(save) + save->height());
        QCOMPARE(top(previous), top(next));
        // An odd width cannot be halved evenly, hence the one point of difference.
        QVERIFY(std::abs(previous->width() - next->width()) <= 1);
        QVERIFY(next->mapTo(page.get(), QPoint(next->width(), 0)).x() <= page->width() - 16);
        // The section around the bar grows to hold both rows: nothing of the buttons is cut off.
        QWidget *section = next->parentWidget();
        // The enclosing section is found by walking up the parents. If it kept the height of the
        // single row, it would cut off the second one, even with the buttons themselves at their
        // full height.
        while (section && !qobject_cast<PracticeReveal *>(section))
            section = section->parentWidget();
        QVERIFY(section);
        QCOMPARE(next->height(), next->sizeHint().height());
        QVERIFY(top(next) + next->height() <= top(section) + section->height());
        page->resize(800, 900);
        advance(100);
        QVERIFY(std::abs(top(save) - top(next)) < next->height());
    }

    void narrowLabelsShrinkToFit_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<qreal>("least");
        QTest::addColumn<qreal>("most");
        // Page widths of the narrow arrangement: room to spare, a squeeze, and less than 70 % needs.
        QTest::newRow("fits-en") << 560 << false << 1.0 << 1.0;
        QTest::newRow("fits-zh") << 330 << true << 1.0 << 1.0;
        // The same page width as the Chinese row, whose labels fit unshrunk; the English ones must
        // shrink, but not below 0.7. The upper bound of 0.99 makes the row fail if no squeeze
        // happens at all.
        QTest::newRow("tight-en") << 330 << false << 0.7 << 0.99;
    }
    void narrowLabelsShrinkToFit()
    {
        QFETCH(int, width);
        QFETCH(bool, chinese);
        QFETCH(qreal, least);
        QFETCH(qreal, most);
        // Set before the page is built, and before the two button texts are looked up in the same
        // language.
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        // The check macros return early on failure, so the language is put back by a guard and not
        // by a last line that might not be reached.
        const auto restore = qScopeGuard([] { AppLanguage::resetForTesting(); });
        m_fixture->store.recordPractice(m_set.id, u"q2"_s,
                                        ReviewStore::PracticeInput{u"two"_s, grade(u"partial"_s, 50), false}, false);
        auto page = makePage();
        page->resize(width, 900);
        advance(2000);
        QList<StyledButton *> pair;
        // The outer loop goes over the texts, so the pair is in the order previous, next whatever
        // the order of the page's buttons. The size check below guards the two indexes used after
        // it.
        for (const QString &text : {bilingualText(u"上一题"_s, u"Previous question"), bilingualText(u"下一题"_s, u"Next question")})
            for (QAbstractButton *button : page->buttons())
                if (button->text() == text)
                    pair.append(qobject_cast<StyledButton *>(button));
        QCOMPARE(pair.size(), 2);
        QVERIFY(std::abs(pair[0]->width() - pair[1]->width()) <= 1);
        // The longer label decides the squeeze; each label keeps to its button or stops at 70 %.
        const qreal scale = std::min(pair[0]->labelScale(), pair[1]->labelScale());
        QVERIFY2(scale >= least - 1e-9 && scale <= most + 1e-9, qPrintable(QString::number(scale)));
        for (StyledButton *button : pair) {
            const qreal room = button->width() - 2 * button->buttonStyle().horizontalPadding();
            const qreal drawn = buttonLabelSize(button->labelFont(), button->text(), true).width();
            // At the smallest scale a label may be wider than its button, so the fit is demanded
            // only above that scale. One point is allowed for rounding.
            if (button->labelScale() > PracticeButtonWidth::kMinimumScale)
                QVERIFY2(drawn <= room + 1, qPrintable(button->text()));
            QVERIFY(button->labelFont().pixelSize() < button->naturalLabelFont().pixelSize() ||
                    button->labelScale() == 1);
        }
        // Back on one row the labels are at full size again.
        page->resize(1100, 900);
        advance(100);
        for (StyledButton *button : pair)
            QCOMPARE(button->labelScale(), 1.0);
    }

    void progressSpringsToTheQuestion_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("next") << 0 << 1;
        QTest::newRow("previous") << 2 << 1;
        QTest::newRow("start over") << 2 << 0;
    }
    void progressSpringsToTheQuestion()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        auto page = makePage();
        page->goToQuestion(from);
        advance(2000);
        // The bar counts the current question as reached: of three questions, index 0 shows 1/3
        // and index 2 shows a full bar.
        const qreal start = qreal(from + 1) / 3;
        const qreal end = qreal(to + 1) / 3;
        QCOMPARE(page->progressShown(), start);
        page->goToQuestion(to);
        // Right after the move the bar still has its old value, since no time has passed. A jump
        // would fail here, and the check after 60 ms asks for a value strictly between the two
        // ends.
        QCOMPARE(page->progressShown(), start);
        advance(60);
        const qreal early = page->progressShown();
        QVERIFY2(std::min(start, end) < early && early < std::max(start, end), qPrintable(QString::number(early)));
        advance(int(std::ceil(standardSpring().settlingTime() * 1000)));
        QCOMPARE(page->progressShown(), end);
        // The bar drawn: the brand fill ends where the track's share ends.
        QWidget *bar = page->findChild<QWidget *>(u"practiceProgress"_s);
        QVERIFY(bar);
        const QImage image = bar->grab().toImage();
        const qreal track = bar->width() - 12;
        // The track is inset by 6 points at each side, and the samples lie 4 points before and
        // after the end of the fill. For a bar 312 wide at 2/3, the fill ends at 6 + 200 = 206, so
        // the samples are at 202 and 210.
        const int inside = int(6 + track * end) - 4;
        QCOMPARE(image.pixelColor(inside, 2), image.pixelColor(10, 2));
        // A full bar has no bare track to sample. The rows so far end on 1/3 or 2/3, so this
        // matters for a row that ends on the last question.
        if (end < 1) {
            const int outside = int(6 + track * end) + 4;
            QVERIFY(image.pixelColor(inside, 2) != image.pixelColor(outside, 2));
            QCOMPARE(image.pixelColor(outside, 2), image.pixelColor(bar->width() - 10, 2));
        }
    }

    void gaveUpPanelFadesOut_data()
    {
        QTest::addColumn<bool>("reduce");
        QTest::newRow("reduced") << true;
        QTest::newRow("spring") << false;
    }
    void gaveUpPanelFadesOut()
    {
        QFETCH(bool, reduce);
        m_fixture->store.recordPractice(m_set.id, u"q1"_s, ReviewStore::PracticeInput{u"one"_s, {}, true}, false);
        auto page = makePage();
        page->setReduceMotion(reduce);
        advance(2000);
        QVERIFY(page->hasGivenUp());
        page->tryAgain();
        QVERIFY(!page->hasGivenUp());
        QVERIFY(!stored(u"q1"_s)->gaveUp);
        // The answer box is back at once; the panel stays a moment, fading.
        QVERIFY(page->answerBox()->isVisibleTo(page.get()));
        QVERIFY(page->isGaveUpLeaving());
        // Looked up each time and not kept, because the panel may be deleted once it has faded.
        // The last check accepts it either gone or hidden.
        auto panel = [&] { return page->findChild<QWidget *>(u"practiceGaveUp"_s); };
        QVERIFY(panel() && panel()->isVisibleTo(page.get()));
        advance(60);
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(panel()->graphicsEffect());
        QVERIFY(effect && effect->opacity() > 0 && effect->opacity() < 1);
        const int length = int(std::ceil((reduce ? 0.15 : standardSpring().settlingTime()) * 1000));
        // Together with the 60 ms above this stops 20 ms before the end of the fade, and the next
        // step goes 20 ms past it. With motion reduced the fade lasts 150 ms and the checks fall
        // at 60, 130 and 170 ms.
        advance(length - 80);
        QVERIFY(page->isGaveUpLeaving());
        advance(40);
        QVERIFY(!page->isGaveUpLeaving());
        QCoreApplication::processEvents();
        QVERIFY(!panel() || !panel()->isVisibleTo(page.get()));
        QCOMPARE(page->answer(), u"one"_s);
    }

    void aClickOnTheGradedAnswerScrollsToTheNotes_data()
    {
        QTest::addColumn<bool>("reduce");
        QTest::newRow("spring") << false;
        QTest::newRow("reduced") << true;
    }
    // Along the standard spring, or at once with motion reduced.
    void aClickOnTheGradedAnswerScrollsToTheNotes()
    {
        QFETCH(bool, reduce);
        m_fixture->store.recordPractice(m_set.id, u"q1"_s,
                                        ReviewStore::PracticeInput{u"one"_s, grade(u"partial"_s, 50), false}, false);
        QScrollArea area;
        ReviewPageScrollKey key(&area);
        area.setWidgetResizable(true);
        auto *page = new ReviewPracticeMode(m_set, m_fixture->store, nullptr, nullptr, nullptr, {});
        page->setGrader(m_held.grader());
        page->setReduceMotion(reduce);
        // Far taller than the 400 points of the scroll area, so that there is room to scroll down
        // to the notes.
        page->setMinimumHeight(2000);
        // The area takes ownership of the page here, which is why the page is a plain pointer and
        // is never deleted in the test.
        area.setWidget(page);
        area.resize(800, 400);
        area.show();
        advance(2000);
        // The notes shown: a page built anew may still hold the old ones, hidden, until they are deleted.
        QWidget *notes = nullptr;
        for (QWidget *shown : page->findChildren<QWidget *>(u"practiceNotes"_s))
            notes = shown->isVisibleTo(page) ? shown : notes;
        QVERIFY(notes);
        QCOMPARE(area.verticalScrollBar()->value(), 0);
        // On the graded answer's text, where the user clicks.
        PracticeAnswerBox *box = page->answerBox();
        const QPoint middle = box->rect().center();
        QWidget *under = box->childAt(middle) ? box->childAt(middle) : box;
        // A mouse event sent to the box itself would not pass through the child that covers its
        // middle. So it goes to that child, with the point translated into its coordinates.
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(box, middle));
        const int target = notes->mapTo(page, QPoint(0, 0)).y();
        // With the notes at the very top the final comparison would hold without any scrolling.
        QVERIFY(target > 0);
        // On the spring the page has not moved right after the click, is on its way at 50 ms and
        // has arrived by 1050 ms. With motion reduced this block is skipped, so the target has to
        // be reached with no time passed.
        if (!reduce) {
            QCOMPARE(area.verticalScrollBar()->value(), 0);
            advance(50);
            const int halfway = area.verticalScrollBar()->value();
            QVERIFY2(halfway > 0 && halfway < target, qPrintable(u"%1 of %2"_s.arg(halfway).arg(target)));
            advance(1000);
        }
        QCOMPARE(area.verticalScrollBar()->value(), target);
    }

    void pictures_data()
    {
        kit_test::addLookAndLanguageRows();
    }
    void pictures()
    {
        // Its suffix goes into every file name, so the pictures of one row do not overwrite those
        // of another. The pictures are saved here and not compared.
        const kit_test::RowLook look;
        {
            ReviewSet empty = test::ReviewStoreFixture::makeSet(u"Empty"_s);
            m_fixture->store.upsertSet(empty);
            ReviewPracticeMode intro(empty, m_fixture->store, nullptr, nullptr, nullptr, {});
            intro.resize(800, 360);
            intro.show();
            QCoreApplication::processEvents();
            QVERIFY(intro.showsIntro());
            test::saveWidgetPng(&intro, u"practice-page-intro-"_s + look.suffix());
        }
        auto page = makePage();
        page->answerEdited(u"Cells store energy in the nucleus as ATP."_s);
        advance(600);
        test::saveWidgetPng(page.get(), u"practice-page-input-"_s + look.suffix());
        page->submit();
        // No release has been given yet, so the page is still waiting for its grade when this
        // picture is taken.
        advance(1200);
        test::saveWidgetPng(page.get(), u"practice-page-grading-"_s + look.suffix());
        PracticeGrade graded;
        graded.verdict = u"partial"_s;
        graded.score = 75;
        // Joined together, the three passages give exactly the answer typed above, spaces
        // included. A change to the one has to be made in the other.
        graded.segments = {PracticeGrade::Segment{u"Cells store energy "_s, u"correct"_s, {}},
                           PracticeGrade::Segment{u"in the nucleus"_s, u"wrong"_s, u"In the mitochondria."_s},
                           PracticeGrade::Segment{u" as ATP."_s, u"neutral"_s, {}}};
        graded.missing = {u"ATP is made by respiration."_s};
        graded.feedback = u"Mostly right; the place is wrong."_s;
        m_held.reply = graded;
        m_held.releases = 1;
        advance(4000);
        for (int width : {1100, 560, 380}) {
            page->resize(width, 1200);
            advance(100);
            test::saveWidgetPng(page.get(), u"practice-page-graded-%1-"_s.arg(width) + look.suffix());
        }
        page->goToQuestion(1);
        page->giveUp();
        advance(2000);
        test::saveWidgetPng(page.get(), u"practice-page-gave-up-"_s + look.suffix());
    }

    // The question and the model answer lie 6 points further apart than a plain label's lines, the feedback 4.
    void resultTextsKeepTheirLineSpacing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("gap");
        // The texts are those that item(1) and grade() produce, and the label is found by
        // comparing its whole text.
        QTest::newRow("question") << u"Question 1?"_s << 6.0;
        QTest::newRow("model answer") << u"Model answer 1."_s << 6.0;
        QTest::newRow("feedback") << u"Feedback."_s << 4.0;
    }
    void resultTextsKeepTheirLineSpacing()
    {
        QFETCH(QString, text);
        QFETCH(qreal, gap);
        m_fixture->store.recordPractice(m_set.id, u"q1"_s,
                                        ReviewStore::PracticeInput{u"one"_s, grade(u"partial"_s, 50), false}, false);
        auto page = makePage();
        QVERIFY(page->result());
        advance(2000);
        QLabel *found = nullptr;
        for (QLabel *label : page->findChildren<QLabel *>())
            if (label->text() == text)
                found = label;
        QVERIFY(found);
        QCOMPARE(test::extraLineGap(found, 400), gap);
    }

    void tryAgainRunsOnce()
    {
        m_fixture->store.recordPractice(m_set.id, u"q1"_s,
                                        ReviewStore::PracticeInput{u"one"_s, grade(u"partial"_s, 50), false}, false);
        auto page = makePage();
        QVERIFY(page->result());
        page->tryAgain();
        // The second call falls into the step the first one started and has to be ignored. By 310
        // ms the step has run: the grade is gone from the page and the store, and the answer is
        // kept.
        page->tryAgain();
        QVERIFY(page->isRedoing());
        advance(310);
        QVERIFY(!page->result());
        QVERIFY(page->isReopening());
        QCOMPARE(page->answer(), u"one"_s);
        QVERIFY(!stored(u"q1"_s)->grade);
        // Moving within the step leaves the new question alone.
        m_fixture->store.recordPractice(m_set.id, u"q2"_s,
                                        ReviewStore::PracticeInput{u"two"_s, grade(u"partial"_s, 50), false}, false);
        page->goToQuestion(1);
        // Question 2 is left and entered again before its step has run out. The 400 ms below
        // outlast that step, so a timer that was not dropped on leaving would clear the grade of
        // the question now shown.
        page->tryAgain();
        page->goToQuestion(0);
        page->goToQuestion(1);
        advance(400);
        QVERIFY(page->result());
        QVERIFY(stored(u"q2"_s)->grade);
    }
};

PELKO_TEST(PracticeModeTest)

} // namespace pelko

#include "tst_practice_mode.moc"
