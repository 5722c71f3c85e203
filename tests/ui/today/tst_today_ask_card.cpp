// The Today page's ask card: its placeholder for each pick, the header and chips, the Send button and keys, the
// chat toggle and the ring across a send, a pending answer behind a closed chat, a change of user, the picker's
// popup, and pictures of the card in its states.
#include "account/account_store.h"
#include "ai/chat_gateway_fixture.h"
#include "events/events_state.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "review/review_set.h"
#include "review/review_store.h"
#include "support/gateway_replies.h"
#include "support/hang_limit.h"
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/homepage/ask_card_surfaces.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"
#include "ui/notices/app_promo_rotator.h"
#include "ui/onboarding/first_visit_tip.h"
#include "ui/today/event_hint_line.h"
#include "ui/today/today_ask_card.h"
#include "ui/today/today_conversation.h"
#include "ui/today/today_view.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {
namespace today_ask_card_test {

// A library of three recordings and two folders, a signed-in account, a review set, and the page on them.
struct Fixture {
    // A random name gives each fixture its own database, so rows that bin a recording or add
    // folders can't affect one another.
    QString path = test::TestEnvironment::instance().current() + u"/ask-"_s
                   + QUuid::createUuid().toString(QUuid::WithoutBraces) + u".sqlite"_s;
    std::unique_ptr<LibraryStore> store = std::move(LibraryStore::open(path).value());
    AccountStore account;
    EventsState events;
    ReviewStore review;
    // Borrowed pointers: insert() takes the object over and hands back a plain pointer, so these
    // are good only as long as the store lives.
    CourseCategory *physics = nullptr;
    CourseCategory *maths = nullptr;
    QList<MeetingProject *> recordings;
    std::unique_ptr<TodayView> page;

    // Signs in and fills the store before the page is built, so the page starts out with U1, both
    // folders and all three recordings in place.
    explicit Fixture(const QUrl &server) : account(server)
    {
        signIn(u"U1"_s);
        events.load(u"U1"_s);
        physics = store->insert(std::make_unique<CourseCategory>(u"Physics"_s, 0));
        maths = store->insert(std::make_unique<CourseCategory>(u"Maths"_s, 1));
        // The order matters to the tests: first(n) picks from the front, and the binned recording
        // is Optics, so Waves is what remains of a pick of two.
        for (const QString &title : {u"Optics"_s, u"Waves"_s, u"Heat"_s}) {
            auto *made = store->insert(std::make_unique<MeetingProject>(title, SourceKind(SourceKind::recording)));
            made->setTranscriptData(QByteArray("[]"));
            recordings.append(made);
        }
        (void)store->save();
        TodayView::Sources sources;
        // The page is given addresses of the fixture's own members. They are declared before the
        // page and therefore outlive it.
        sources.context = store.get();
        sources.account = &account;
        sources.events = &events;
        sources.review = &review;
        sources.timetableLines = [] { return QStringList(); };
        page = std::make_unique<TodayView>(std::move(sources));
        page->resize(900, 900);
    }
    ~Fixture()
    {
        // The page goes first, so that signing out doesn't run a user change through a page that
        // is being torn down.
        page.reset();
        account.signOut();
    }
    // Adopts a ready-made session instead of going through a login; U1 gets the token tok-U1. A
    // second call with another id is how userChangeResets switches the user.
    void signIn(const QString &user)
    {
        AccountSession session;
        session.sessionToken = u"tok-"_s + user;
        session.user.id = user;
        account.adoptSession(session);
    }
    // Stores a set with a single card before returning its id, so the id already resolves when a
    // test hands it to the page as a pick.
    QUuid reviewSet()
    {
        ReviewSet set;
        set.id = QUuid::createUuid();
        set.title = u"Deck"_s;
        set.cards.append(ReviewCard{u"c1"_s, u"Front"_s, u"Back"_s, {}});
        review.upsertSet(set);
        return set.id;
    }
    // Runs the event loop until the page stops sending. It returns false at the time limit instead
    // of failing by itself, so callers wrap it in QVERIFY.
    bool settled() const { return QTest::qWaitFor([this] { return !page->sending(); }, test::kHangLimitMs); }
    // The cast is unchecked: the shared clock has to be a ManualClock whenever a test calls this.
    ManualClock &clock() const { return static_cast<ManualClock &>(Clock::shared()); }
    QWidget *header() const { return page->findChild<QWidget *>(u"TodayAskHeader"_s); }
    QWidget *chips() const { return page->findChild<QWidget *>(u"TodayAskChips"_s); }
    // Asks whether the widget would be visible if the card were, so it also works on a page that
    // was never shown, as in placeholderAndHeader. A null widget counts as not shown.
    bool shown(QWidget *widget) const { return widget && widget->isVisibleTo(page->askCard()); }
};

} // namespace today_ask_card_test

// One gateway serves the whole class, while each test or data row builds its own fixture.
// Time-driven steps are moved by hand through the fixture's clock; replies and focus arrive
// through the event loop and are waited for.
class TodayAskCardTest : public QObject
{
    Q_OBJECT

    test::ChatGateway m_gateway;

    // Read anew for each fixture, and so only after initTestCase has started the gateway.
    QUrl server() const { return QUrl(QString::fromUtf8(qgetenv(kAPIBaseURLVariable))); }

private Q_SLOTS:
    // A failure here makes Qt Test skip all the test functions, so none of them runs without a
    // gateway.
    void initTestCase() { QVERIFY(m_gateway.start()); }
    void cleanupTestCase() { test::ChatGateway::stop(); }
    void init() { m_gateway.reset(); }
    // Runs after a failed row too. The fixture is a local of the test function, so it has already
    // signed out by the time the keychain storage is taken away.
    void cleanup()
    {
        KeychainStore::setStorage(nullptr);
        test::ChatGateway::release();
    }

    // Picks give the placeholder (first matching rule wins) and decide whether chips replace the header; review
    // sets never count, nor do picks whose recording is gone.
    void placeholderAndHeader_data()
    {
        QTest::addColumn<bool>("chinese");
        // The two counts say how many items are taken from the front of the fixture's lists, so
        // they may not exceed 2 folders and 3 recordings. deleteOne bins the first recording,
        // whatever the count.
        QTest::addColumn<int>("folders");
        QTest::addColumn<int>("recordings");
        QTest::addColumn<bool>("deleteOne");
        QTest::addColumn<bool>("reviewSet");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<bool>("chips");
        QTest::newRow("fresh") << false << 0 << 0 << false << false << u"Ask anything…"_s << false;
        QTest::newRow("fresh zh") << true << 0 << 0 << false << false << u"问点什么…"_s << false;
        QTest::newRow("one recording") << false << 0 << 1 << false << false << u"Ask about “Optics”…"_s << true;
        QTest::newRow("one recording zh") << true << 0 << 1 << false << false << u"围绕「Optics」提问…"_s << true;
        QTest::newRow("one folder") << false << 1 << 0 << false << false << u"Ask about the course “Physics”…"_s
                                    << true;
        // Two folders without a recording share the mixed wording of the "folder and recording"
        // row; a course is named only when it is the sole pick.
        QTest::newRow("two folders zh") << true << 2 << 0 << false << false << u"围绕选中的课程和录音提问…"_s << true;
        QTest::newRow("folder and recording")
            << false << 1 << 1 << false << false << u"Ask about the selected courses and recordings…"_s << true;
        // Three picks less the binned one leave 2, and the text counts those that still resolve,
        // not the ids held.
        QTest::newRow("three, one deleted") << false << 0 << 3 << true << false
                                            << u"Ask about the 2 selected recordings…"_s << true;
        QTest::newRow("three, one deleted zh") << true << 0 << 3 << true << false << u"围绕选中的 2 条录音提问…"_s
                                               << true;
        // Optics and Waves are picked and Optics is binned. With one left, the text changes from a
        // count to the name of the survivor.
        QTest::newRow("two, one deleted") << false << 0 << 2 << true << false << u"Ask about “Waves”…"_s << true;
        QTest::newRow("review set only") << false << 0 << 0 << false << true << u"Ask anything…"_s << false;
    }
    void placeholderAndHeader()
    {
        QFETCH(bool, chinese);
        QFETCH(int, folders);
        QFETCH(int, recordings);
        QFETCH(bool, deleteOne);
        QFETCH(bool, reviewSet);
        QFETCH(QString, placeholder);
        QFETCH(bool, chips);
        // The language is set before the fixture, so the page is built in it from the start.
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        today_ask_card_test::Fixture f(server());
        QList<QUuid> folderIDs, recordingIDs;
        for (CourseCategory *folder : QList<CourseCategory *>{f.physics, f.maths}.first(folders))
            folderIDs.append(folder->id());
        for (MeetingProject *recording : f.recordings.first(recordings))
            recordingIDs.append(recording->id());
        // The picks are handed over before the recording is binned below, so the page really holds
        // an id that stops resolving afterwards.
        f.page->setAskCategoryIDs(folderIDs);
        f.page->setAskIDs(recordingIDs);
        if (reviewSet)
            f.page->setAskReviewIDs({f.reviewSet()});
        // Binned meanwhile: the pick no longer resolves.
        if (deleteOne)
            f.recordings.first()->setDeletedAt(Clock::shared().now());
        // Nothing runs the event loop between the binning and these checks, so both the computed
        // text and the one in the field have to be right at once.
        QCOMPARE(f.page->askPlaceholder(), placeholder);
        QCOMPARE(f.page->askField()->placeholderText(), placeholder);
        QCOMPARE(f.page->headerShowsChips(), chips);
        // Chips and header exclude each other: exactly one of them is shown in every row.
        QCOMPARE(f.shown(f.chips()), chips);
        QCOMPARE(f.shown(f.header()), !chips);
    }

    // A fresh card: no chat toggle, the ring at 0, the hint line showing, Send disabled; a question of spaces
    // keeps Send disabled and neither Return nor Ctrl+Return sends it; Shift+Return starts a new line.
    void freshCardAndKeys()
    {
        today_ask_card_test::Fixture f(server());
        TodayView &page = *f.page;
        page.show();
        // The field can take keyboard focus only in a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(!f.shown(page.chatToggle()));
        QCOMPARE(page.ringProgress(), 0.0);
        QCOMPARE(page.askCard()->ring()->progress(), 0.0);
        QVERIFY(!page.hintHidden());
        QVERIFY(!page.sendButton()->isEnabled());
        QCOMPARE(page.sendButton()->toolTip(), u"Send (Ctrl+Return)"_s);
        // The null check comes first, so a card without a tip fails the test instead of crashing
        // it.
        auto *tip = FirstVisitTipModifier::of(page.askCard());
        QVERIFY(tip && tip->id() == FirstVisitTipID::ask && !tip->below());

        page.askField()->setFocus();
        // Focus is delivered through window events, so it is waited for and not checked straight
        // after setFocus().
        QVERIFY(QTest::qWaitFor([&page] { return page.focused(); }, test::kHangLimitMs));
        QVERIFY(page.askCard()->findChild<AskInputRow *>()->flow()->isActive());
        QTest::keyClicks(page.askField(), u"   "_s);
        QCOMPARE(page.question(), u"   "_s);
        // Spaces count for the hint: it hides while the focused field holds any text.
        QVERIFY(page.hintHidden());
        // The same three spaces are text for the hint but not a question for Send, so the two
        // rules must not share one emptiness test.
        QVERIFY(!page.sendButton()->isEnabled());
        QTest::keyClick(page.askField(), Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClick(page.askField(), Qt::Key_Return);
        QVERIFY(page.freeTurns().isEmpty() && !page.sending());
        QCOMPARE(m_gateway.sent().size(), 0);

        // The field keeps its focus here and only loses its text, which shows that focus alone
        // doesn't hide the hint.
        page.setQuestion({});
        QVERIFY(!page.hintHidden());
        QTest::keyClicks(page.askField(), u"Line one"_s);
        QTest::keyClick(page.askField(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(page.askField(), u"two"_s);
        QCOMPARE(page.question(), u"Line one\ntwo"_s);
        QVERIFY(!page.sending());
        // The field has grown with the text: the line break inserted by Shift+Return gives it a
        // second visible line.
        QCOMPARE(page.askField()->shownLines(), 2);
        QVERIFY(page.sendButton()->isEnabled());
    }

    // The first send adds Close chat, shows the list and draws the ring in over 0.45 s; closing while the answer
    // is pending hides the list and draws the ring out, and the answer is there when the chat opens again.
    void sendToggleAndRing()
    {
        today_ask_card_test::Fixture f(server());
        TodayView &page = *f.page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // A held reply keeps the answer pending, so the checks on the sending state don't race
        // against a quick answer.
        const auto hold = test::HeldReply::make();
        m_gateway.answer({test::FakeResponse::heldBy(hold)});
        m_gateway.nextQuestion();
        page.askField()->setFocus();
        QTest::keyClicks(page.askField(), u"What is due?"_s);
        QTest::keyClick(page.askField(), Qt::Key_Return);
        // Sending starts and the field empties within the key press itself; nothing is waited for
        // in between.
        QVERIFY(page.sending() && page.question().isEmpty());
        QVERIFY(f.shown(page.chatToggle()));
        QCOMPARE(page.chatToggleLabel(), u"Close chat"_s);
        QVERIFY(page.conversationVisible() && f.shown(page.conversation()));
        QVERIFY(page.hintHidden());
        // The page's ringProgress() is the target and jumps to 1 at once, while
        // presentedProgress() is what is drawn and follows with the clock.
        MacAIRing *ring = page.askCard()->ring();
        QCOMPARE(page.ringProgress(), 1.0);
        QVERIFY(ring->isProgressAnimating());
        // 200 ms is partway through the 450 ms drawing; another 260 ms makes 460 ms, just past its
        // end.
        f.clock().advance(Milliseconds(200));
        QVERIFY(ring->presentedProgress() > 0 && ring->presentedProgress() < 1);
        f.clock().advance(Milliseconds(260));
        QCOMPARE(ring->presentedProgress(), 1.0);

        QTest::mouseClick(page.chatToggle(), Qt::LeftButton);
        QVERIFY(!page.chatOpen() && !f.shown(page.conversation()));
        QCOMPARE(page.chatToggleLabel(), u"Open chat"_s);
        // The toggle stays while the chat is closed, as it is the way back to the pending answer.
        QVERIFY(f.shown(page.chatToggle()));
        QCOMPARE(page.ringProgress(), 0.0);
        // The way out is quicker than the way in: it must be finished within 310 ms.
        f.clock().advance(Milliseconds(310));
        QCOMPARE(ring->presentedProgress(), 0.0);

        // The request travels through the event loop and may not have reached the gateway yet, so
        // the reply is let go only once a request is waiting for it.
        QVERIFY(QTest::qWaitFor([&hold] { return hold->waiting() == 1; }, test::kHangLimitMs));
        hold->release(test::chatReply(u"The essay."_s));
        QVERIFY(f.settled());
        // The question and its answer are one turn each. The answer is recorded behind the closed
        // chat and doesn't open it.
        QCOMPARE(page.freeTurns().size(), 2);
        QVERIFY(!f.shown(page.conversation()));
        page.toggleChat();
        QVERIFY(f.shown(page.conversation()));
        QCOMPARE(page.ringProgress(), 1.0);
        QCOMPARE(page.conversation()->rows().size(), 2);
    }

    // Another user signing in empties the conversation, the field and the picks; the chat stays as it was.
    void userChangeResets()
    {
        today_ask_card_test::Fixture f(server());
        TodayView &page = *f.page;
        m_gateway.answer({test::chatReply(u"Yes."_s)});
        m_gateway.nextQuestion();
        page.setQuestion(u"Is it on?"_s);
        page.submitQuestion({});
        QVERIFY(f.settled());
        // The send opened the chat, so this closes it. The later check on chatOpen() then finds
        // the state the user left, not one set by the reset.
        page.toggleChat();
        page.setQuestion(u"half typed"_s);
        page.setAskIDs({f.recordings.first()->id()});
        page.setAskReviewIDs({f.reviewSet()});
        // The same account object gets a new user, and the checks follow without a wait, so the
        // page must reset itself while the session is being adopted.
        f.signIn(u"U2"_s);
        QVERIFY(page.freeTurns().isEmpty() && page.question().isEmpty());
        QVERIFY(page.askIDs().isEmpty() && page.askCategoryIDs().isEmpty() && page.askReviewIDs().isEmpty());
        QVERIFY(page.askField()->toPlainText().isEmpty());
        QVERIFY(!page.chatOpen());
        // Closed alone wouldn't hide the toggle, as sendToggleAndRing shows; it is gone because no
        // turns are left to open.
        QVERIFY(!f.shown(page.chatToggle()));
        QCOMPARE(page.askPlaceholder(), u"Ask anything…"_s);
    }

    // The picker hangs under the card's leading area and closes on Escape, which clears pickerShown.
    void pickerPopup()
    {
        today_ask_card_test::Fixture f(server());
        TodayView &page = *f.page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.togglePicker();
        QWidget *popover = page.pickerPopover();
        // A popup is a window of its own, so its position is in screen coordinates. That is why
        // the anchor is mapped to global ones before the two are compared.
        QVERIFY(popover && popover->windowFlags().testFlag(Qt::Popup));
        QCOMPARE(popover->width(), 400);
        const QPoint anchor = page.pickerAnchor()->mapToGlobal(QPoint(0, 0));
        QCOMPARE(popover->pos().x(), anchor.x());
        // Vertically only a lower bound is checked: the popup starts at least 32 pixels below the
        // anchor's top edge.
        QVERIFY(popover->pos().y() >= anchor.y() + 32);
        QTest::keyClick(popover, Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&page] { return !page.pickerShown(); }, test::kHangLimitMs));
        // The page has let go of the popup by now, so the local pointer must not be used after the
        // Escape key.
        QVERIFY(!page.pickerPopover());
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        // Declared before the fixture, so the row's look is in force when the page is built and
        // lasts until it is gone.
        const kit_test::RowLook look;
        today_ask_card_test::Fixture f(server());
        TodayView &page = *f.page;
        // The states below build on one another in a single page, so the order of the steps
        // matters: each one clears what would show up in the next picture.
        page.resize(900, 520);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Watches the opacity effect of the promo rotator, not the hint line's own opacity. The
        // effect is looked up on each poll, and a missing one counts as not faded yet.
        const auto hintFadedOut = [&page] {
            return QTest::qWaitFor(
                [&page] {
                    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(page.promoRotator()->graphicsEffect());
                    return effect && effect->opacity() == 0;
                },
                test::kHangLimitMs);
        };
        const auto snap = [&](const QString &state) {
            // Layout requests travel up one level per pass.
            for (int pass = 0; pass < 4; ++pass)
                QCoreApplication::processEvents();
            test::saveWidgetPng(page.askCard(), u"today-ask-"_s + state + u"-"_s + look.suffix());
        };
        snap(u"fresh"_s);
        page.askField()->setFocus();
        QTest::keyClicks(page.askField(), u"What is due this week?"_s);
        // The manual clock doesn't move by itself, so animations that follow it need this push to
        // reach their end before the picture.
        f.clock().advance(Milliseconds(1500));
        QVERIFY(hintFadedOut());
        snap(u"focused"_s);
        page.setQuestion({});
        // One folder and one recording, Physics and Waves, put a chip of each kind into the
        // picture.
        page.setAskCategoryIDs({f.physics->id()});
        page.setAskIDs({f.recordings.at(1)->id()});
        snap(u"chips"_s);
        page.setAskCategoryIDs({});
        page.setAskIDs({});
        m_gateway.answer({test::chatReply(u"The **lab report** is due on Thursday."_s)});
        m_gateway.nextQuestion();
        page.setQuestion(u"What is due?"_s);
        page.submitQuestion({});
        QVERIFY(f.settled());
        for (int i = 0; i < 200; ++i)
            m_gateway.nextQuestion();
        // The conversation carries a graphics effect while it is coming in; a picture taken before
        // the effect is gone would catch it half drawn.
        QVERIFY(QTest::qWaitFor([&page] { return !page.conversation()->graphicsEffect(); }, test::kHangLimitMs));
        QVERIFY(hintFadedOut());
        snap(u"open"_s);
        page.toggleChat();
        // Long enough for the ring to be drawn out completely, which takes at most 310 ms.
        f.clock().advance(Milliseconds(400));
        snap(u"closed"_s);
    }
};

PELKO_TEST(TodayAskCardTest)

} // namespace pelko

#include "tst_today_ask_card.moc"
