/*
 * Drives the Today page's chat against a scripted gateway and checks what the page keeps, what its
 * rows show and what was sent. A fixture builds a fresh library, a signed-in account and the page
 * for a test; the test types a question, submits it, waits for the page to settle, then compares
 * turns, row ids and recorded requests. The gateway belongs to the test class and is shared by its
 * tests: it starts once, is reset before each test and lets go of held replies after each. Answers
 * have to be scripted before the question that will use them is submitted.
 */
#include "account/account_store.h"
#include "ai/chat_gateway_fixture.h"
#include "events/events_state.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "platform/secret_service_key_storage.h"
#include "support/gateway_replies.h"
#include "support/hang_limit.h"
#include "support/secret_service_probe.h"
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/chat/ai_reply_view.h"
#include "ui/chat/chat_follow_state.h"
#include "ui/kit/kit_looks.h"
#include "ui/today/today_conversation.h"
#include "ui/today/today_view.h"
#include "ui/today/today_viewport.h"

#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {
namespace today_view_test {

// A library with a folder and two recordings, a signed-in account whose session sits in the desktop's Secret
// Service (in memory where none answers), and the page on them.
struct Fixture {
    // The random UUID in the name gives each fixture its own database, so recordings from one test
    // do not turn up in another. This member has to stay above the store: members are initialised
    // in declaration order, and opening the store reads the path.
    QString path = test::TestEnvironment::instance().current() + u"/today-"_s
                   + QUuid::createUuid().toString(QUuid::WithoutBraces) + u".sqlite"_s;
    std::unique_ptr<LibraryStore> store = std::move(LibraryStore::open(path).value());
    AccountStore account;
    EventsState events;
    CourseCategory *folder = nullptr;
    MeetingProject *optics = nullptr;
    MeetingProject *waves = nullptr;
    // Works through plain pointers to the store, the account and the events, so it must be created
    // after them and destroyed before them.
    std::unique_ptr<TodayView> page;

    explicit Fixture(const QUrl &server) : account(server)
    {
        // The storage is chosen before the session is adopted, so that the session is handled by
        // that storage from the start. Where no Secret Service is on the bus, nothing is installed
        // here.
        if (test::secretServiceOnBus())
            KeychainStore::setStorage(std::make_shared<SecretServiceKeyStorage>());
        AccountSession session;
        session.sessionToken = u"tok-today"_s;
        session.user.id = u"U1"_s;
        account.adoptSession(session);
        events.load(u"U1"_s);
        // The store takes ownership of what is inserted and hands back a plain pointer, so these
        // pointers are usable only while the store lives.
        folder = store->insert(std::make_unique<CourseCategory>(u"Physics"_s, 0));
        // Optics is two hours old and Waves one hour, so a newest-first list reads Waves, Optics,
        // the reverse of the order in which they are added. Only Optics is filed in the folder.
        optics = add(u"Optics"_s, u"Lenses and mirrors"_s, 2);
        optics->setCategoryID(folder->id());
        waves = add(u"Waves"_s, u"Standing waves"_s, 1);
        (void)store->save();
        TodayView::Sources sources;
        sources.context = store.get();
        sources.account = &account;
        sources.events = &events;
        sources.timetableLines = [] { return QStringList(); };
        page = std::make_unique<TodayView>(std::move(sources));
        page->resize(720, 900);
    }
    ~Fixture()
    {
        // The page goes first, so the sign-out that follows does not reach a page that is being
        // torn down. This runs before the class's cleanup(), because the fixture is a local of the
        // test, so the chosen key storage is still in place for the sign-out.
        page.reset();
        account.signOut();
    }
    MeetingProject *add(const QString &title, const QString &overview, int hoursAgo)
    {
        auto *project = store->insert(std::make_unique<MeetingProject>(title, SourceKind(SourceKind::recording)));
        // The age is subtracted in seconds from the shared clock: hoursAgo 2 gives a creation time
        // 7200 seconds back, and 0 gives the present moment, which sorts ahead of the other
        // recordings.
        project->setCreatedAt(Date::fromUnixSeconds(Clock::shared().now().timeIntervalSince1970() - hoursAgo * 3600));
        MeetingSummary summary;
        summary.overview = overview;
        project->setSummaryData(summary.encoded());
        return project;
    }
    void type(const QString &text) { page->setQuestion(text); }
    // Runs the event loop until the page stops sending and gives false if the hang limit passes
    // first. With nothing pending it is true at once, which is what the refused rows of canSend()
    // rely on.
    bool settled() const { return QTest::qWaitFor([this] { return !page->sending(); }, test::kHangLimitMs); }
    TodayConversation &thread() const { return *page->conversation(); }
    // Ids in the order the thread lists its rows, so one comparison checks both which rows exist
    // and where they stand.
    QStringList rowIDs() const
    {
        QStringList ids;
        for (const AIChatRow &row : thread().rows())
            ids.append(row.id);
        return ids;
    }
};

} // namespace today_view_test

// Each test builds its own fixture as a local, while the gateway member outlives them all. Qt Test
// runs init() and cleanup() around every data row, so rows do not inherit scripted answers or
// recorded requests from each other.
class TodayViewTest : public QObject
{
    Q_OBJECT

    test::ChatGateway m_gateway;

    // Questions come at least 1.5 s apart, as a person asks them.
    void submit(today_view_test::Fixture &f, const QString &question)
    {
        // Moves the gateway's manual clock on before the text is typed, so a question that is
        // refused is refused for the page's own state and not for following the last one too
        // closely.
        m_gateway.nextQuestion();
        f.type(question);
        f.page->submitQuestion(f.page->openEvents());
    }
    test::FakeResponse held(const std::shared_ptr<test::HeldReply> &hold) { return test::FakeResponse::heldBy(hold); }
    bool waitHeld(const std::shared_ptr<test::HeldReply> &hold)
    {
        // One waiting request means that the question has reached the gateway and its answer is
        // being held, so the page is certainly in its pending state when the test goes on.
        return QTest::qWaitFor([&] { return hold->waiting() == 1; }, test::kHangLimitMs);
    }
    // Read anew at each call. Tests call it while building their fixture, which is after
    // initTestCase() has started the gateway.
    QUrl server() const { return QUrl(QString::fromUtf8(qgetenv(kAPIBaseURLVariable))); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_gateway.start()); }
    void cleanupTestCase() { test::ChatGateway::stop(); }
    void init() { m_gateway.reset(); }
    void cleanup()
    {
        // Undoes the storage that a fixture may have installed, since that setting is static and
        // would carry over to the next test. Both lines also run after a failed test, so a reply
        // still held when a check failed is let go here.
        KeychainStore::setStorage(nullptr);
        test::ChatGateway::release();
    }

    void startingValuesAndLiveQueries()
    {
        today_view_test::Fixture f(server());
        TodayView &page = *f.page;
        QVERIFY(page.chatOpen());
        QVERIFY(!page.sending() && !page.pickerShown() && !page.focused());
        QVERIFY(page.askIDs().isEmpty() && page.askCategoryIDs().isEmpty() && page.askReviewIDs().isEmpty());
        QCOMPARE(page.pickTab(), 0);
        QCOMPARE(page.recentFilter(), 0);
        QCOMPARE(page.ringProgress(), 0.0);
        // The viewport stands in at 700 points until the page's scroll area reports its height.
        QCOMPARE(page.viewport().height(), 700.0);
        page.show();
        QCOMPARE(page.viewport().height(), 900.0);
        QVERIFY(f.thread().scrollArea()->maximumHeight() <= 570);
        QVERIFY(page.freeTurns().isEmpty() && page.question().isEmpty());
        QVERIFY(f.thread().rows().isEmpty());
        QCOMPARE(f.thread().endMarker()->objectName(), u"end"_s);
        // Newest first: Waves is one hour old, Optics two.
        QCOMPARE(page.projects(), (QList<MeetingProject *>{f.waves, f.optics}));
        QCOMPARE(page.categories(), QList<CourseCategory *>{f.folder});

        // Binned, the recording leaves at once; restored, it is back in creation order.
        f.waves->setDeletedAt(Clock::shared().now());
        QCOMPARE(page.projects(), QList<MeetingProject *>{f.optics});
        f.waves->setDeletedAt(std::nullopt);
        QCOMPARE(page.projects(), (QList<MeetingProject *>{f.waves, f.optics}));
        auto *newest = f.add(u"Heat"_s, u"Entropy"_s, 0);
        QCOMPARE(page.projects().first(), newest);
        auto *chemistry = f.store->insert(std::make_unique<CourseCategory>(u"Chemistry"_s, 1));
        QCOMPARE(page.categories(), (QList<CourseCategory *>{f.folder, chemistry}));
        // Categories follow their sort index, and the list is compared again without any reload.
        // Physics has 0, so Chemistry comes after it with 1 and before it with -1.
        chemistry->setSortIndex(-1);
        QCOMPARE(page.categories(), (QList<CourseCategory *>{chemistry, f.folder}));
    }

    void canSend_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("ready");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("blanks and line breaks") << u"  \n\t \n"_s << false;
        QTest::newRow("a question") << u" Why?\n"_s << true;
    }
    void canSend()
    {
        QFETCH(QString, question);
        QFETCH(bool, ready);
        today_view_test::Fixture f(server());
        f.type(question);
        // The same verdict is checked twice, first as the page reports it and then by submitting
        // anyway, so a disagreement between canSend() and submitQuestion() shows up.
        QCOMPARE(f.page->canSend(), ready);
        m_gateway.answer({test::chatReply(u"never"_s)});
        f.page->submitQuestion({});
        // Checked straight after the call, before any events run: an accepted question marks the
        // page as sending at once, and a refused one leaves the typed text exactly as it was,
        // blanks included.
        QCOMPARE(f.page->sending(), ready);
        if (!ready) {
            QCOMPARE(f.page->question(), question);
            QVERIFY(f.page->freeTurns().isEmpty());
        }
        QVERIFY(f.settled());
        // The gateway's own record confirms the result: one request for the real question, none
        // for empty or blank text, although an answer was scripted for each row.
        QCOMPARE(m_gateway.sent().size(), ready ? 1 : 0);
    }

    void sendPath()
    {
        today_view_test::Fixture f(server());
        const auto hold = test::HeldReply::make();
        m_gateway.answer({held(hold)});
        // The chat starts closed here to show that submitting a question opens it.
        f.page->setChatOpen(false);
        submit(f, u"  What is due?\n"_s);
        QVERIFY(f.page->question().isEmpty());
        QVERIFY(f.page->chatOpen());
        QVERIFY(f.page->sending());
        QCOMPARE(f.page->freeTurns().size(), 1);
        const ChatTurn question = f.page->freeTurns().first();
        // The stored turn is trimmed: the two leading blanks and the line break typed above are
        // gone.
        QCOMPARE(question.content, u"What is due?"_s);
        QCOMPARE(question.role, ChatTurn::Role::user);
        QVERIFY(!question.error && !question.quote && !question.rating);

        // Pending: no second send, and the typed text stays.
        submit(f, u"And next week?"_s);
        QVERIFY(!f.page->canSend());
        QCOMPARE(f.page->question(), u"And next week?"_s);
        // send() is tried directly as well, so the refusal while an answer is pending is shown to
        // hold without going through submitQuestion().
        f.page->send({});
        QCOMPARE(f.page->freeTurns().size(), 1);
        QCOMPARE(f.page->question(), u"And next week?"_s);

        // The reply row's id is derived from the question's id, so it is known before there is any
        // answer and stays the same when the answer arrives.
        const QString replyID = AIChatRow::replyID(question.id);
        QCOMPARE(f.rowIDs(), (QStringList{uuidText(question.id), replyID}));
        // A QPointer turns null if the view is deleted. The comparison after the answer therefore
        // fails if the row was rebuilt, even if a new view were to land at the same address.
        const QPointer<AIReplyView> waiting = f.thread().replyView(replyID);
        QVERIFY(waiting && waiting->stage().isWaiting());

        QVERIFY(waitHeld(hold));
        hold->release(test::chatReply(u"The **lab report** is due [Thursday](https://evil.example)."_s));
        QVERIFY(f.settled());
        QCOMPARE(f.page->freeTurns().size(), 2);
        // The turn keeps the answer's text as it came, with the bold marks and the link still in
        // their source form.
        QCOMPARE(f.page->freeTurns().last().content, u"The **lab report** is due [Thursday](https://evil.example)."_s);
        // The waiting row became the answer: same id, same view.
        QCOMPARE(f.rowIDs(), (QStringList{uuidText(question.id), replyID}));
        QCOMPARE(f.thread().replyView(replyID), waiting.data());
        QVERIFY(waiting->stage().isDone());

        const QList<test::RecordedRequest> sent = m_gateway.sent();
        QCOMPARE(sent.size(), 1);
        const QJsonObject body = sent.first().json().toObject();
        // With nothing picked, the request carries the plain home key, and the system message
        // speaks of all recordings and lists Waves among them.
        QCOMPARE(body.value(u"prompt_cache_key"_s).toString(), u"pelko-chat-home"_s);
        const QString system = test::messageContent(sent.first(), u"system"_s);
        QVERIFY(system.contains(u"All recordings and Events"_s));
        QVERIFY(system.contains(u"] [Recording] Waves — recorded "_s));
        QVERIFY(test::messageContent(sent.first(), u"user"_s).startsWith(u"What is due?"_s));
    }

    void pickedMaterialCacheKeys_data()
    {
        QTest::addColumn<QString>("pick");
        QTest::addColumn<QString>("cacheKey");
        QTest::addColumn<QString>("title");
        QTest::newRow("a folder") << u"folder"_s << u"pelko-chat-home-course"_s << u"Physics"_s;
        QTest::newRow("a recording") << u"recording"_s << u"pelko-chat-home-picked"_s << u"Waves"_s;
        // A pick whose id matches nothing in the library counts as no pick: the request falls back
        // to the home key and to all recordings.
        QTest::newRow("a recording that is gone") << u"gone"_s << u"pelko-chat-home"_s << u"All recordings"_s;
        QTest::newRow("a folder that is gone") << u"gone folder"_s << u"pelko-chat-home"_s << u"All recordings"_s;
    }
    void pickedMaterialCacheKeys()
    {
        QFETCH(QString, pick);
        QFETCH(QString, cacheKey);
        QFETCH(QString, title);
        today_view_test::Fixture f(server());
        // Each row sets one kind of pick before the question is asked, because the request is
        // built from the picks at that time. The last two branches use a new random UUID, which
        // stands for an item the library does not hold.
        if (pick == u"folder")
            f.page->setAskCategoryIDs({f.folder->id()});
        else if (pick == u"recording")
            f.page->setAskIDs({f.waves->id()});
        else if (pick == u"gone")
            f.page->setAskIDs({QUuid::createUuid()});
        else
            f.page->setAskCategoryIDs({QUuid::createUuid()});
        m_gateway.answer({test::chatReply(u"Fine."_s)});
        submit(f, u"Summarise it"_s);
        QVERIFY(f.settled());
        QCOMPARE(m_gateway.sent().size(), 1);
        QCOMPARE(m_gateway.sent().first().json().toObject().value(u"prompt_cache_key"_s).toString(), cacheKey);
        // The system message must name the picked material too, so a right cache key over the
        // wrong material still fails the row.
        QVERIFY(test::messageContent(m_gateway.sent().first(), u"system"_s).contains(title));
    }

    void failuresStayAndAreNotHistory()
    {
        today_view_test::Fixture f(server());
        m_gateway.answer({test::ChatGateway::failing(503, u"busy"_s)});
        submit(f, u"First?"_s);
        QVERIFY(f.settled());
        submit(f, u"Second?"_s);
        QVERIFY(f.settled());

        const QList<ChatTurn> turns = f.page->freeTurns();
        // Two questions and two failures alternate: 0 and 2 are the user's turns, 1 and 3 the
        // failed answers. A failure is an assistant turn with empty content and its message in the
        // error field.
        QCOMPARE(turns.size(), 4);
        for (const int i : {1, 3}) {
            QCOMPARE(turns[i].role, ChatTurn::Role::assistant);
            QVERIFY(turns[i].content.isEmpty());
            QVERIFY(turns[i].error && !turns[i].error->isEmpty());
        }
        // The first failure is compared with the exact text for status 503. The second has to be
        // non-empty and is compared below with what its row shows.
        QCOMPARE(*turns[1].error, ChatService::ChatError::server(503).description());
        // Each failure row carries its own question's id and reads the error beside the warning symbol.
        QCOMPARE(f.rowIDs(), (QStringList{uuidText(turns[0].id), AIChatRow::replyID(turns[0].id),
                                           uuidText(turns[2].id), AIChatRow::replyID(turns[2].id)}));
        AIReplyView *failed = f.thread().replyView(AIChatRow::replyID(turns[2].id));
        QVERIFY(failed->stage().isFailed());
        QCOMPARE(failed->stage().text(), *turns[3].error);

        // The second request carries the first question as history, never its failure.
        const QJsonArray messages = test::ChatGateway::messagesOf(m_gateway.sent().last());
        QStringList roles;
        for (const QJsonValue &message : messages)
            roles.append(message[u"role"_s].toString());
        // The history has both user questions, First? and Second?, and no assistant message, since
        // an empty failed turn would otherwise be sent as if the model had said it.
        QCOMPARE(roles.count(u"assistant"_s), 0);
        QCOMPARE(roles.count(u"user"_s), 2);
    }

    void unreadableReplyBecomesAFailure()
    {
        today_view_test::Fixture f(server());
        // The status is 200, so the failure must come from reading the body: HTML is not the JSON
        // reply the page expects, and the turn ends with the bad-response error instead of showing
        // the markup.
        m_gateway.answer({test::FakeResponse::text(200, "<html>gateway</html>", "text/html")});
        submit(f, u"Anything new?"_s);
        QVERIFY(f.settled());
        QCOMPARE(f.page->freeTurns().size(), 2);
        const ChatTurn failure = f.page->freeTurns().last();
        QVERIFY(failure.content.isEmpty());
        QCOMPARE(failure.error, std::optional(ChatService::ChatError::badResponse().description()));
    }

    // An answer that comes back for a user who has gone leaves nothing behind.
    void signingOutWhilePending()
    {
        today_view_test::Fixture f(server());
        const auto hold = test::HeldReply::make();
        m_gateway.answer({held(hold)});
        f.page->setAskIDs({f.waves->id()});
        submit(f, u"What did I miss?"_s);
        // The request has to be under way before the sign-out, or the test would not cover an
        // answer that arrives late.
        QVERIFY(waitHeld(hold));
        f.type(u"half typed"_s);
        f.account.signOut();
        // Checked before the reply is released: signing out itself clears the turns, the
        // half-typed text and the picks.
        QVERIFY(f.page->freeTurns().isEmpty());
        QVERIFY(f.page->question().isEmpty() && f.page->askIDs().isEmpty());
        hold->release(test::chatReply(u"For U1 only."_s));
        QVERIFY(f.settled());
        QVERIFY(f.page->freeTurns().isEmpty());
        QVERIFY(f.thread().rows().isEmpty());
    }

    void scrolling()
    {
        today_view_test::Fixture f(server());
        f.page->show();
        ChatFollowState &follow = f.page->follow();
        m_gateway.answer({test::chatReply(u"Yes."_s)});
        // The user scrolled up the list before asking.
        follow.setHovering(true);
        // The positive distance counts as scrolling up and sets both user-scrolled flags, which
        // the next question has to clear.
        follow.scrollWheel(40);
        QVERIFY(follow.userScrolled() && follow.userScrolledUp());
        submit(f, u"Is it on?"_s);
        // A new question overrides the user's scrolling: the flags are reset and the thread heads
        // for its end marker, so the new question comes into view.
        QVERIFY(!follow.following() && !follow.userScrolled() && !follow.userScrolledUp());
        QCOMPARE(f.thread().lastScrollTarget(), TodayConversation::kEndMarker);
        QVERIFY(f.settled());

        // While the answer unfolds its question stays at the top...
        const QString question = uuidText(f.page->freeTurns().first().id);
        // followReply() is called by hand, so the target can be read at a known point. With no
        // scrolling since the question, it moves from the end marker to the question's row.
        f.thread().followReply();
        QCOMPARE(f.thread().lastScrollTarget(), question);
        // ...unless the user scrolled up meanwhile.
        submit(f, u"And then?"_s);
        QVERIFY(f.settled());
        QCOMPARE(f.thread().lastScrollTarget(), TodayConversation::kEndMarker);
        // The wheel is turned after the answer has settled, since submitting would have cleared
        // it. followReply() then leaves the target where it was, at the end marker.
        follow.scrollWheel(40);
        f.thread().followReply();
        QCOMPARE(f.thread().lastScrollTarget(), TodayConversation::kEndMarker);
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        const kit_test::RowLook look;
        today_view_test::Fixture f(server());
        // The answers are used in order: the first question gets the text, the second the failure,
        // so one picture shows both kinds of row.
        m_gateway.answer({test::chatReply(u"The **lab report** is due on Thursday, and the essay on Wednesday. "
                                          "Start with the essay: it counts for more."_s),
                          test::ChatGateway::failing(503, u"busy"_s)});
        submit(f, u"What is due this week?"_s);
        QVERIFY(f.settled());
        submit(f, u"And next week?"_s);
        QVERIFY(f.settled());
        // The reveal runs on the manual clock: run it to its end.
        for (int i = 0; i < 400; ++i)
            m_gateway.nextQuestion();
        f.page->viewport().setHeight(900);
        // Wide enough for the lists row: Recent beside the 340-point Next 7 Days column.
        f.page->resize(1040, 900);
        f.page->show();
        // Replies fade in as they join the list: the picture shows them settled.
        for (const AIChatRow &row : f.thread().rows()) {
            // A row without a view is skipped, and a view whose effect is missing or disabled
            // passes at once, so time is spent only on rows still fading.
            if (QWidget *view = f.thread().rowView(row.id)) {
                QVERIFY(QTest::qWaitFor([view] { return !view->graphicsEffect() || !view->graphicsEffect()->isEnabled(); },
                                        test::kHangLimitMs));
            }
        }
        // Lets pending layout and paint events run before the page is saved as an image.
        QCoreApplication::processEvents();
        test::saveWidgetPng(f.page.get(), u"today-conversation-"_s + look.suffix());
    }
};

PELKO_TEST(TodayViewTest)

} // namespace pelko

#include "tst_today_view.moc"
