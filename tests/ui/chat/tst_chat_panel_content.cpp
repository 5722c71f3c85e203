/*
 * Runs the chat page against a scripted gateway and checks three places that have to agree: the
 * page's own conversation, the turns stored on the project, and the library file on disk. A test
 * scripts its replies first, sends through the page, then waits until ChatActivity no longer
 * counts the project as pending. That pending state, the two buses, the quote, the panel state and
 * the toast are shared by the whole process, so the slots run around each test put several of them
 * back. Tests that destroy the page or the project depend on ChatActivity outliving both.
 */
#include "ai/chat_activity.h"
#include "ai/chat_ask_bus.h"
#include "ai/chat_gateway_fixture.h"
#include "ai/chat_quote_state.h"
#include "core/snackbar_center.h"
#include "library/library_store.h"
#include "support/gateway_replies.h"
#include "support/hang_limit.h"
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "ui/chat/chat_panel_content.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/chat/transcript_jump_bus.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace pelko {
namespace chat_panel_content_test {

// A recording with a transcript in a library file, and the page the side panel makes for it.
struct Fixture {
    // The random part gives each fixture a file of its own. The path is kept so that a test can
    // close the store and open the same file again.
    QString path = test::TestEnvironment::instance().current() + u"/library-"_s + QUuid::createUuid().toString(
                       QUuid::WithoutBraces) + u".sqlite"_s;
    // Declared before the page, so it is destroyed after it; the page is handed raw pointers to
    // this store and to a project the store holds.
    std::unique_ptr<LibraryStore> store = std::move(LibraryStore::open(path).value());
    MeetingProject *project = nullptr;
    // One segment ending at 42 s, which is the transcriptEnd expected on an answer further down.
    QList<TranscriptSegment> segments{{0, 0.0, 42.0, {}, u"Entropy never decreases."_s}};
    std::unique_ptr<ChatPanelContent> page;

    Fixture()
    {
        // The store takes over the project and hands back a borrowed pointer. Saving before the
        // page opens means that later hasChanges() checks start from a file that is up to date.
        project = store->insert(
            std::make_unique<MeetingProject>(u"Thermodynamics"_s, SourceKind(SourceKind::recording)));
        (void)store->save();
        open();
    }
    void open()
    {
        // Reads project and store as they are now, so a test that reopens the library has to
        // replace both pointers before calling this.
        page = std::make_unique<ChatPanelContent>(project, segments, false, store.get());
        page->show();
    }
    QList<ChatTurn> storedTurns() const
    {
        // Looks at the project and not at the page, so it also works once the page is gone. The
        // last conversation counts as the current one, and a project without conversations gives
        // an empty list.
        const QList<ChatConversation> stored = project->conversations();
        return stored.isEmpty() ? QList<ChatTurn>() : stored.constLast().turns;
    }
    // Goes through the project pointer for the id, so it must not be called after the project has
    // been removed from the store.
    bool busy() const { return ChatActivity::shared().isPending(project->id()); }
};

} // namespace chat_panel_content_test

// One gateway serves all the tests. Each test that expects a reply scripts it with answer() before
// sending.
class TestChatPanelContent : public QObject
{
    Q_OBJECT

    test::ChatGateway m_gateway;

    // Questions come at least 1.5 s apart, as a person asks them.
    void send(chat_panel_content_test::Fixture &f, const QString &question)
    {
        m_gateway.nextQuestion();
        f.page->sendQuestion(question);
    }
    // Keeps the event loop running while it waits, which a delayed reply needs in order to arrive.
    // It returns false at the time limit, so a reply that never comes fails the test instead of
    // hanging it.
    bool settled(chat_panel_content_test::Fixture &f) { return QTest::qWaitFor([&] { return !f.busy(); },
        pelko::test::kHangLimitMs); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_gateway.start()); }
    void cleanupTestCase() { test::ChatGateway::stop(); }
    void init()
    {
        // Runs before each data row as well as each plain test. The links rows need it: "whole
        // seconds" leaves a jump pending, and "letters" right after it expects none.
        m_gateway.reset();
        ChatAskBus::shared().setPending(std::nullopt);
        TranscriptJumpBus::shared().setPending(std::nullopt);
    }
    void cleanup()
    {
        // Runs after a failed test too, so a toast it left behind does not show up in the next
        // test's checks.
        if (const auto &toast = SnackbarCenter::shared().current())
            SnackbarCenter::shared().dismiss(toast->id);
        test::ChatGateway::release();
    }

    void blankOrBusySendKeepsTheDraft()
    {
        chat_panel_content_test::Fixture f;
        // The 400 ms keep the first real question in flight while the third send below is tried
        // and refused.
        m_gateway.answer({test::chatReply(u"Because of the second law."_s).withDelay(400ms)});
        f.page->draft().setText(u" \n\t "_s);
        send(f, f.page->draft().text());
        // A refused blank send leaves the draft exactly as typed, whitespace included, and stores
        // no turn.
        QCOMPARE(f.page->draft().text(), u" \n\t "_s);
        QVERIFY(f.storedTurns().isEmpty());

        f.page->draft().setText(u"  Why does entropy grow?\n"_s);
        send(f, f.page->draft().text());
        QVERIFY(f.page->draft().text().isEmpty());
        QVERIFY(f.page->isBusy());
        // Stored before it leaves, trimmed.
        QCOMPARE(f.storedTurns().size(), 1);
        QCOMPARE(f.storedTurns().first().content, u"Why does entropy grow?"_s);
        // The question is already in the library file at this point, before any reply has come.
        QVERIFY(!f.store->hasChanges());
        // The last row is not the question but the place kept for its answer, with an id derived
        // from the question's turn.
        QCOMPARE(f.page->rows().last().id, AIChatRow::replyID(f.storedTurns().first().id));

        f.page->draft().setText(u"And why not shrink?"_s);
        send(f, f.page->draft().text());
        // While an answer is awaited a send is refused in the same way as a blank one: the text
        // stays in the draft and no second turn is stored.
        QCOMPARE(f.page->draft().text(), u"And why not shrink?"_s);
        QCOMPARE(f.storedTurns().size(), 1);

        QVERIFY(settled(f));
        QCOMPARE(f.page->conversation().turns.size(), 2);
        QCOMPARE(f.page->conversation().turns.last().content, u"Because of the second law."_s);
        QCOMPARE(f.page->conversation().turns.last().transcriptEnd, std::optional(42.0));
        // Three sends, one request: neither the blank nor the busy one reached the gateway.
        QCOMPARE(m_gateway.sent().size(), 1);
    }

    void replyAfterThePageClosedIsStored()
    {
        chat_panel_content_test::Fixture f;
        m_gateway.answer({test::chatReply(u"It was about heat engines."_s).withDelay(200ms)});
        send(f, u"What was it about?"_s);
        // Copied now because the page is destroyed on the next line. The check below uses it to
        // show that the reply joined the same conversation and did not start another.
        const QUuid conversation = f.page->conversation().id;
        f.page.reset();
        QVERIFY(settled(f));
        QCOMPARE(f.storedTurns().size(), 2);
        QCOMPARE(f.project->conversations().constLast().id, conversation);

        // Saved into the library file, and shown by the next page.
        const QUuid id = f.project->id();
        // The old store is closed before the file is opened again, so what is read next can only
        // have come from disk. The project pointer is stale until it is looked up again by id.
        f.store.reset();
        f.store = std::move(LibraryStore::open(f.path).value());
        f.project = f.store->project(id);
        QVERIFY(f.project);
        QCOMPARE(f.storedTurns().last().content, u"It was about heat engines."_s);
        f.open();
        QCOMPARE(f.page->conversation().turns.size(), 2);
        QVERIFY(f.page->hasMessages());
    }

    void replyForADeletedRecordingOnlyEndsTheWait()
    {
        chat_panel_content_test::Fixture f;
        m_gateway.answer({test::chatReply(u"Too late."_s).withDelay(200ms)});
        send(f, u"Anyone there?"_s);
        // Kept because the project is about to be removed. The wait below asks ChatActivity with
        // this id directly, since settled() would go through the project pointer.
        const QUuid id = f.project->id();
        f.page.reset();
        f.store->remove(f.project);
        QVERIFY(f.store->save());
        QVERIFY(QTest::qWaitFor([&] { return !ChatActivity::shared().isPending(id); }, pelko::test::kHangLimitMs));
        // The late reply ends the pending state without being announced as an arrival, and it
        // leaves the store with nothing to save.
        QVERIFY(!ChatActivity::shared().arrived(id));
        QVERIFY(!f.store->hasChanges());
    }

    void failureIsStoredAndRetriedWithItsQuote()
    {
        chat_panel_content_test::Fixture f;
        // Replies are used in order: the question gets the 500, its retry gets the text.
        m_gateway.answer({test::ChatGateway::failing(500, u"overloaded"_s), test::chatReply(u"Now it works."_s)});
        ChatQuoteState::shared().setQuote({f.project->id(), u"heat flows from hot to cold"_s, 12.5, {}});
        send(f, u"Explain this"_s);
        // Sending takes the quote out of the shared state at once, so the retry has to find it
        // somewhere else.
        QVERIFY(!ChatQuoteState::shared().quote());
        QVERIFY(settled(f));
        QCOMPARE(f.storedTurns().size(), 2);
        // A copy, because the retry removes this turn from the stored list.
        const ChatTurn failed = f.storedTurns().last();
        QVERIFY(failed.error && !failed.error->isEmpty());
        QVERIFY(failed.content.isEmpty());
        // A failed answer carries an error but no content and no transcript end.
        QVERIFY(!failed.transcriptEnd);
        QCOMPARE(f.page->rows().last().stage, AIReplyStage::failed(*failed.error));

        m_gateway.nextQuestion();
        f.page->retry(failed);
        QCOMPARE(f.storedTurns().size(), 1); // only the failed turn went
        QVERIFY(settled(f));
        QCOMPARE(f.storedTurns().size(), 2);
        QCOMPARE(f.storedTurns().last().content, u"Now it works."_s);
        QCOMPARE(f.storedTurns().first().quote, std::optional(u"heat flows from hot to cold"_s));
        // The shared quote was cleared by the first send, so the retried request must have taken
        // it from the stored question.
        QVERIFY(test::messageContent(m_gateway.sent().last(), u"user"_s).contains(u"heat flows from hot to cold"_s));
        // Retrying an answer that is not a failure's neighbour of a question does nothing.
        f.page->retry(f.storedTurns().first());
        // The turn passed in was the question itself, so no request starts.
        QVERIFY(!f.busy());
    }

    // A quote is only ever sent from its own recording's chat; another recording's goes at once, unanimated.
    void onlyThisRecordingsQuoteStays()
    {
        chat_panel_content_test::Fixture f;
        MeetingProject *other
            = f.store->insert(std::make_unique<MeetingProject>(u"Optics"_s, SourceKind(SourceKind::recording)));
        ChatQuoteState &quotes = ChatQuoteState::shared();
        const ChatQuoteState::Quote own{f.project->id(), u"entropy never decreases"_s, 0.0, {}};
        const ChatQuoteState::Quote foreign{other->id(), u"light bends"_s, 4.0, {}};

        quotes.setQuote(own);
        f.page->show();
        // Showing the page again must not cost the user a quote that belongs to this recording.
        QCOMPARE(quotes.quote(), std::optional(own));

        quotes.setQuote(foreign);
        f.page->show();
        QCOMPARE(quotes.quote(), std::nullopt);
        QCOMPARE(quotes.lastTransition(), ChatQuoteState::Transition::none);

        quotes.setQuote(own);
        // The quote itself does not change here; the page moves to another recording, which makes
        // the quote foreign to it.
        f.page->setProject(other);
        QCOMPARE(quotes.quote(), std::nullopt);
        QCOMPARE(quotes.lastTransition(), ChatQuoteState::Transition::none);
    }

    void rating_data()
    {
        QTest::addColumn<std::optional<QString>>("first");
        QTest::addColumn<std::optional<QString>>("second");
        QTest::addColumn<std::optional<QString>>("expected");
        const std::optional<QString> up = u"up"_s, down = u"down"_s, none;
        QTest::newRow("same twice unrates") << up << up << none;
        QTest::newRow("other replaces") << up << down << down;
        QTest::newRow("none clears") << down << none << none;
    }
    void rating()
    {
        QFETCH(std::optional<QString>, first);
        QFETCH(std::optional<QString>, second);
        QFETCH(std::optional<QString>, expected);
        chat_panel_content_test::Fixture f;
        m_gateway.answer({test::chatReply(u"Yes."_s)});
        send(f, u"Is it?"_s);
        QVERIFY(settled(f));
        // Copied before any rating and passed to both calls. For "same twice unrates" the second
        // call therefore has to compare with the stored rating, as this copy knows nothing of the
        // first.
        const ChatTurn answer = f.storedTurns().last();
        f.page->rate(answer, first);
        QCOMPARE(f.storedTurns().last().rating, first);
        f.page->rate(answer, second);
        QCOMPARE(f.storedTurns().last().rating, expected);
        QCOMPARE(f.page->conversation().turns.last().rating, expected);
    }

    void deleteAllAndUndo()
    {
        chat_panel_content_test::Fixture f;
        ChatConversation older;
        older.turns = {ChatTurn{QUuid::createUuid(), ChatTurn::Role::user, u"Old question"_s}};
        f.project->setConversations({older});
        m_gateway.answer({test::chatReply(u"Fine."_s)});
        send(f, u"New question"_s);
        QVERIFY(settled(f));
        const QList<ChatConversation> before = f.project->conversations();
        QCOMPARE(before.size(), 1);
        QVERIFY(f.page->hasMessages());

        QVERIFY(ChatPanelState::shared().hasMessages());
        QSignalSpy drop(f.page.get(), &ChatPanelContent::dropTokenChanged);
        // The request travels through the shared panel state, and the page acts on it before the
        // call returns: the checks below follow without a wait.
        ChatPanelState::shared().requestClearAll(); // the header's delete button
        QVERIFY(f.project->conversations().isEmpty());
        QVERIFY(f.page->conversation().turns.isEmpty());
        QVERIFY(!ChatPanelState::shared().hasMessages());
        QVERIFY(f.page->dropToken());
        QVERIFY(SnackbarCenter::shared().current());
        QCOMPARE(SnackbarCenter::shared().current()->message, u"Deleted all chat history"_s);
        m_gateway.nextQuestion(); // past the drop-in
        QVERIFY(!f.page->dropToken());
        // One change when the token is set by the deletion and one when it is cleared again.
        QCOMPARE(drop.count(), 2);

        // A question asked before Undo is kept along with what comes back.
        send(f, u"Fresh question"_s);
        QVERIFY(settled(f));
        const QList<ChatConversation> fresh = f.project->conversations();
        QCOMPARE(fresh.size(), 1);
        SnackbarCenter::shared().undo();
        // The restored conversations go in front of the fresh one. It stays last, and so stays the
        // one the page shows.
        QCOMPARE(f.project->conversations(), before + fresh);
        QVERIFY(ChatPanelState::shared().hasMessages());
        QCOMPARE(f.page->conversation(), fresh.constLast());
        QVERIFY(!f.store->hasChanges());

        // With nothing left to delete there is no toast.
        f.page->deleteAllHistory();
        // The first deletion still found history and raised a toast. It is dismissed so that the
        // check below sees only what the second deletion does.
        SnackbarCenter::shared().dismiss(SnackbarCenter::shared().current()->id);
        f.page->deleteAllHistory();
        QVERIFY(!SnackbarCenter::shared().current());
    }

    // A question asked before a deletion: its late reply is not stored and does not end a newer question's wait.
    void lateReplyAfterDeletionIsDropped()
    {
        chat_panel_content_test::Fixture f;
        // The old reply is due well before the new one, so it arrives while the new question is
        // still waiting.
        m_gateway.answer({test::chatReply(u"Late answer to the old question."_s).withDelay(300ms),
                          test::chatReply(u"Answer to the new question."_s).withDelay(1500ms)});
        send(f, u"Old question"_s);
        QVERIFY(f.busy());
        f.page->deleteAllHistory();
        QVERIFY(!f.page->isBusy());
        send(f, u"New question"_s);
        QVERIFY(f.busy());
        // The old reply comes back first: dropped, and the new question is still in flight.
        QVERIFY(QTest::qWaitFor([&] { return m_gateway.sent().size() == 2; }, pelko::test::kHangLimitMs));
        // With both requests sent, 600 ms is longer than the old reply's 300 ms and shorter than
        // the new one's 1500 ms: the old reply has come, the new one has not.
        QTest::qWait(600);
        QVERIFY(f.busy());
        QCOMPARE(f.project->conversations().size(), 1);
        QCOMPARE(f.storedTurns().size(), 1);
        QVERIFY(settled(f));
        QCOMPARE(f.project->conversations().size(), 1);
        QCOMPARE(f.storedTurns().size(), 2);
        QCOMPARE(f.storedTurns().first().content, u"New question"_s);
        QCOMPARE(f.storedTurns().last().content, u"Answer to the new question."_s);
    }

    void askBusQuestion()
    {
        chat_panel_content_test::Fixture f;
        m_gateway.answer({test::chatReply(u"It is the definition."_s)});
        // Only what lies past the first 4,000 characters reaches the model once the service trims the quote, so
        // the request shows whether the service was given all of it.
        const QString tail = u"the passage beyond the stored part"_s;
        // 4,000 spaces, the 34-character tail and 966 dots make 5,000 characters. The stored quote
        // is cut to the first 4,000, which are blank, so the tail can reach the request only from
        // the full text.
        const QString quote = QString(4000, u' ') + tail + QString(1000 - tail.size(), u'.');
        // A request for another recording stays for that recording's page.
        const ChatAskBus::Request other{QUuid::createUuid(), QUuid::createUuid(), u"Other?"_s, u"x"_s, {}};
        ChatAskBus::shared().setPending(other);
        QCOMPARE(ChatAskBus::shared().pending(), std::optional(other));
        QVERIFY(f.storedTurns().isEmpty());

        f.page->draft().setText(u"half typed"_s);
        m_gateway.nextQuestion();
        ChatAskBus::shared().post(f.project->id(), u"What is this?"_s, quote, 3.0);
        // The bus has a single pending slot: the post displaced the other recording's request, and
        // the page took the new one straight away.
        QVERIFY(!ChatAskBus::shared().pending());
        QCOMPARE(f.page->draft().text(), u"half typed"_s);
        QCOMPARE(f.storedTurns().first().quote->size(), 4000);
        QCOMPARE(f.storedTurns().first().quoteStart, std::optional(3.0));
        QVERIFY(settled(f));
        QVERIFY(test::messageContent(m_gateway.sent().last(), u"user"_s).contains(tail));
    }

    void links_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<std::optional<double>>("seconds");
        QTest::newRow("seconds with a fraction") << u"pelko-time:93.5"_s << std::optional(93.5);
        QTest::newRow("whole seconds") << u"pelko-time:725"_s << std::optional(725.0);
        QTest::newRow("letters") << u"pelko-time:abc"_s << std::optional<double>();
        // The time text sits in the path here; what counts is the scheme.
        QTest::newRow("web link") << u"https://example.com/pelko-time:5"_s << std::optional<double>();
    }
    void links()
    {
        QFETCH(QString, url);
        QFETCH(std::optional<double>, seconds);
        chat_panel_content_test::Fixture f;
        QCOMPARE(f.page->openLink(QUrl(url)), bool(seconds));
        // No transcript view exists in this test to take the request, so a posted jump is still
        // there to read.
        const std::optional<TranscriptJumpBus::Request> jump = TranscriptJumpBus::shared().pending();
        QCOMPARE(bool(jump), bool(seconds));
        if (jump) {
            QCOMPARE(jump->projectID, f.project->id());
            QCOMPARE(jump->seconds, *seconds);
        }
    }
};

PELKO_TEST(TestChatPanelContent)

} // namespace pelko

#include "tst_chat_panel_content.moc"
