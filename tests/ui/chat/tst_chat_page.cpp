/*
 * Runs the whole chat page inside its side panel, with a library file on disk and a test gateway
 * that gives scripted answers. Each fixture stores a recording, hands its library to the panel
 * through the shared default services and opens the panel. A question then goes from the composer,
 * a suggestion or the content object to the gateway, and the tests look at the rows, the scroll
 * position and the stored turns. Answers must be scripted before the question is sent. Delayed
 * ones keep the page busy long enough to be examined, and those tests wait for the end of the
 * request before the fixture goes away.
 */
#include "ai/chat_activity.h"
#include "ai/chat_gateway_fixture.h"
#include "ai/chat_service.h"
#include "library/library_store.h"
#include "support/animation_stepper.h"
#include "support/gateway_replies.h"
#include "support/hang_limit.h"
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/chat/chat_composer.h"
#include "ui/chat/chat_follow_state.h"
#include "ui/chat/chat_page.h"
#include "ui/chat/chat_panel.h"
#include "ui/chat/chat_panel_content.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/chat/chat_symbol.h"
#include "ui/chat/error_capsule_button.h"
#include "ui/chat/mac_reply_row.h"
#include "ui/chat/message_row.h"
#include "ui/chat/rate_button.h"
#include "ui/chat/reply_action_row.h"
#include "ui/chat/reply_error_card.h"
#include "ui/chat/retry_button.h"
#include "ui/kit/chain_drop.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace pelko {
namespace chat_page_test {

// Sets only role and content; a quote, rating or error is added by the caller where a test needs
// one.
ChatTurn turn(ChatTurn::Role role, const QString &content)
{
    ChatTurn result;
    result.role = role;
    result.content = content;
    return result;
}

// A recording in a library file, shown in a side panel of a page wide enough for it.
struct Fixture {
    // A new name for each fixture keeps libraries apart, even when one test builds several
    // fixtures.
    QString path = test::TestEnvironment::instance().current() + u"/library-"_s
                   + QUuid::createUuid().toString(QUuid::WithoutBraces) + u".sqlite"_s;
    // Members are initialised in the order they are declared, so this must stay below path, which
    // it reads. Destruction runs the other way: host and its child panel go before the store they
    // use.
    std::unique_ptr<LibraryStore> store = std::move(LibraryStore::open(path).value());
    MeetingProject *project = nullptr;
    QWidget host;
    ChatPanel *panel = nullptr;

    explicit Fixture(const QList<ChatTurn> &turns = {})
    {
        // The store takes ownership of the recording; project only points at it and is valid as
        // long as the store is.
        project = store->insert(std::make_unique<MeetingProject>(u"热力学第二讲"_s, SourceKind(SourceKind::recording)));
        if (!turns.isEmpty()) {
            // Without turns no conversation is stored, which is how a test gets the empty page.
            ChatConversation conversation;
            conversation.turns = turns;
            project->setConversations({conversation});
        }
        (void)store->save();
        // The panel's constructor is given only a parent, so the library reaches it through these
        // defaults, which are set before it is built.
        ChatPanel::setDefaultServices({store.get(), {}, {}});
        ChatPanelState::shared().setOpen(true);
        host.resize(1100, 760);
        panel = new ChatPanel(&host);
        panel->setTopInset(52);
        panel->setProject(project);
        panel->setSegments({{0, 0.0, 42.0, {}, u"熵不会减少。"_s}});
        // Puts the panel at the right edge over the full height: 1100 - 388 gives a left edge of
        // 712.
        panel->setGeometry(1100 - 388, 0, 388, 760);
        host.show();
        QCoreApplication::processEvents();
    }
    ~Fixture()
    {
        // This body runs while the members are still alive. The defaults hold a bare pointer to
        // the store, so they are emptied before the store is destroyed.
        ChatPanelState::shared().setOpen(false);
        ChatPanel::setDefaultServices({});
    }
    ChatPage &page() const { return *panel->chatPage(); }
    // The row's id is made from the question's id, so a reply can be found while it is still
    // pending and has no turn of its own. The result is null when there is no such row or it is of
    // another type.
    MacReplyRow *reply(const ChatTurn &question) const
    {
        return qobject_cast<MacReplyRow *>(page().row(AIChatRow::replyID(question.id)));
    }
    void settle()
    {
        // Queued work runs first because it may start the animations; the second pass handles what
        // they queue while being stepped.
        QCoreApplication::processEvents();
        test::stepAnimations(panel, 3000);
        QCoreApplication::processEvents();
    }
};

// Two exchanges that the tests address by index: 0 is a question with a quote, 1 its answer rated
// up, 2 a second question and 3 its failed reply.
QList<ChatTurn> conversation()
{
    ChatTurn question = turn(ChatTurn::Role::user, u"老师说的熵增是什么意思？"_s);
    question.quote = u"孤立系统的熵永远不会减少，这就是热力学第二定律。"_s;
    ChatTurn answer = turn(ChatTurn::Role::assistant,
                           u"**熵增**指孤立系统的无序程度只会增加。\n\n- 00:12:05 老师给出定义\n- 00:15:40–00:16:10 举了冰块融化的例子"_s);
    answer.rating = u"up"_s;
    ChatTurn second = turn(ChatTurn::Role::user, u"冰块的例子里熵怎么变？"_s);
    // A failed reply is an assistant turn with empty content and the message in its error field.
    ChatTurn failure = turn(ChatTurn::Role::assistant, QString());
    failure.error = u"服务器暂时不可用（502），请稍后再试。"_s;
    return {question, answer, second, failure};
}

} // namespace chat_page_test

// One gateway serves all tests: it is started once, reset before each test and stopped at the end.
// Library, panel and page belong to the fixture each test builds for itself.
class ChatPageTest : public QObject
{
    Q_OBJECT
    test::ChatGateway m_gateway;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_gateway.start()); }
    void cleanupTestCase() { test::ChatGateway::stop(); }
    void init()
    {
        m_gateway.reset();
        AppLanguage::applyLive(AppLanguage::zhHans);
    }
    void cleanup()
    {
        test::ChatGateway::release();
        AppLanguage::resetForTesting();
    }

    void suggestionsFollowTheRecordingsState_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("summary");
        QTest::addColumn<bool>("document");
        QTest::addColumn<bool>("finished");
        QTest::newRow("no summary yet") << false << false << false << false;
        // Either form of summary is enough for the finished suggestions, as this row and the next
        // show.
        QTest::newRow("summary") << false << true << false << true;
        QTest::newRow("summary document") << false << false << true << true;
        // A live recording gets the in-progress suggestions even with both summaries stored.
        QTest::newRow("live") << true << true << true << false;
    }
    void suggestionsFollowTheRecordingsState()
    {
        QFETCH(bool, live);
        QFETCH(bool, summary);
        QFETCH(bool, document);
        QFETCH(bool, finished);
        MeetingProject project(u"课"_s, SourceKind(SourceKind::recording));
        if (summary)
            project.setSummaryData(QByteArray("{}"));
        if (document)
            project.setSummaryDocData(QByteArray("{}"));
        QCOMPARE(ChatPage::suggestions(project, live),
                 finished ? ChatService::finishedSuggestions() : ChatService::inProgressSuggestions());
    }

    void emptyPageOffersSuggestionsAndSendsOneScrolledToTheTop()
    {
        chat_page_test::Fixture f;
        QVERIFY(f.page().emptyState());
        const QList<StyledButton *> buttons = f.page().suggestionButtons();
        QCOMPARE(buttons.size(), ChatService::inProgressSuggestions().size());
        // Opened without a deletion, the items are there at once.
        for (StyledButton *button : buttons)
            QVERIFY(button->findChild<ChainDrop *>()->isShown());

        // The delay holds the answer back so that the busy state and the pending row can be
        // checked before it arrives.
        m_gateway.answer({test::chatReply(u"讲的是熵。"_s).withDelay(300ms)});
        // The draft differs from the suggestion, so the checks can tell that the click sent the
        // suggestion and also emptied the field.
        f.page().composer()->setText(u"草稿"_s);
        m_gateway.nextQuestion();
        QTest::mouseClick(buttons.first(), Qt::LeftButton);
        QVERIFY(f.page().composer()->text().isEmpty());
        QVERIFY(f.page().content().isBusy());
        f.settle();
        QVERIFY(!f.page().emptyState());
        const QList<ChatTurn> turns = f.page().content().conversation().turns;
        // While the reply is pending only the question is a turn; the reply's row exists without
        // one.
        QCOMPARE(turns.size(), 1);
        QCOMPARE(turns.first().content, ChatService::inProgressSuggestions().first());
        QVERIFY(!f.page().follow().following());
        // The pending reply: the dots alone, no actions, no card.
        MacReplyRow *pending = f.reply(turns.first());
        QVERIFY(pending);
        QVERIFY(!pending->actionRow());
        QVERIFY(!pending->errorCard());
        QVERIFY(QTest::qWaitFor([&] { return !f.page().content().isBusy(); }, pelko::test::kHangLimitMs));
    }

    void newQuestionIsScrolledToTheTop()
    {
        QList<ChatTurn> turns;
        // Six long answers make the list taller than its viewport; otherwise there would be
        // nothing to scroll and the bar would stay at 0.
        for (int i = 0; i < 6; ++i) {
            turns << chat_page_test::turn(ChatTurn::Role::user, u"第 %1 个问题"_s.arg(i + 1));
            turns << chat_page_test::turn(ChatTurn::Role::assistant, QString(u"很长的回答。"_s).repeated(40));
        }
        chat_page_test::Fixture f(turns);
        f.settle();
        m_gateway.answer({test::chatReply(u"好的。"_s).withDelay(300ms)});
        f.page().composer()->setText(u"最后一个问题"_s);
        m_gateway.nextQuestion();
        QTest::keyClick(f.page().composer()->field(), Qt::Key_Return);
        f.settle();
        const ChatTurn question = f.page().content().conversation().turns.last();
        QWidget *row = f.page().row(uuidText(question.id));
        QVERIFY(row);
        QScrollBar *bar = f.page().scrollArea()->verticalScrollBar();
        QVERIFY(bar->value() > 0);
        // The question's row goes to just below the header strip, as far as the list can scroll.
        const double header = ChatPage::headerHeight(52, ChatPanelState::shared().headerBottom());
        // The fixture's top inset is 52, so only the part of the header beyond it is added to the
        // spacing. A header of 60 would add 8, one of 52 or less nothing.
        const int top = ChatPage::kSpacing + int(std::lround(std::max(0.0, header - 52)));
        // The reply below the question is still short, so the end of the list may come before the
        // question reaches its place; the smaller value covers both cases.
        QCOMPARE(bar->value(), std::min(row->y() - top, bar->maximum()));
        QVERIFY(QTest::qWaitFor([&] { return !f.page().content().isBusy(); }, pelko::test::kHangLimitMs));
    }

    void busyDimsAskAgainAndRatingsToggle()
    {
        const QList<ChatTurn> turns = chat_page_test::conversation();
        chat_page_test::Fixture f(turns);
        f.settle();
        MacReplyRow *answer = f.reply(turns[0]);
        QVERIFY(answer && answer->actionRow());
        ReplyActionRow *actions = answer->actionRow();
        // The filled symbol comes from the stored "up" rating, before any click.
        QCOMPARE(actions->upButton()->symbol()->name(), u"hand.thumbsup.fill"_s);
        // Thumbs up again unrates; thumbs down then rates down alone.
        QTest::mouseClick(actions->upButton(), Qt::LeftButton);
        // Read from the project, so a click that changed only the button would fail here. Turn 1
        // is the answer to the first question.
        QCOMPARE(f.project->conversations().last().turns[1].rating, std::nullopt);
        QCOMPARE(actions->upButton()->symbol()->name(), u"hand.thumbsup"_s);
        // The rating goes from none to up and then straight to down, which shows that the second
        // click replaces the first.
        QTest::mouseClick(actions->upButton(), Qt::LeftButton);
        QTest::mouseClick(actions->downButton(), Qt::LeftButton);
        QCOMPARE(f.project->conversations().last().turns[1].rating, std::optional<QString>(u"down"_s));
        QVERIFY(!actions->upButton()->isOn());
        QVERIFY(actions->downButton()->isOn());

        // The failure in the list offers only asking again.
        auto *card = qobject_cast<ReplyErrorCard *>(f.reply(turns[2])->errorCard());
        QVERIFY(card);
        QVERIFY(!card->settingsButton());

        m_gateway.answer({test::chatReply(u"熵增加了。"_s).withDelay(300ms)});
        m_gateway.nextQuestion();
        f.page().content().sendQuestion(u"再解释一下？"_s);
        QVERIFY(f.page().content().isBusy());
        // While a question is in flight, asking again is disabled and dimmed on the ordinary
        // answer, but the retry button on the failure card stays enabled. Code that disables both
        // would break this.
        QVERIFY(!actions->retryButton()->isEnabled());
        QCOMPARE(actions->retryButton()->buttonStyle().opacity(actions->retryButton()->buttonState()), 0.4);
        QVERIFY(card->retryButton()->isEnabled());
        QVERIFY(QTest::qWaitFor([&] { return !f.page().content().isBusy(); }, pelko::test::kHangLimitMs));
        QVERIFY(actions->retryButton()->isEnabled());
    }

    void blankDraftIsHandedOnAndIgnored()
    {
        chat_page_test::Fixture f;
        f.page().composer()->setText(u"  \n  "_s);
        QVERIFY(!f.page().composer()->sendButton()->isEnabled());
        QTest::keyClick(f.page().composer()->field(), Qt::Key_Return);
        QVERIFY(f.page().content().conversation().turns.isEmpty());
        // The page ignores the blank question but keeps the draft exactly as typed, white space
        // included.
        QCOMPARE(f.page().content().draft().text(), u"  \n  "_s);
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        kit_test::RowLook look;
        // The suffix names the picture files, and its ending also selects the language of the
        // sample texts.
        const bool chinese = look.suffix().endsWith(u"zh"_s);
        {
            // Each fixture gets its own block. Two alive at once would share the open state and
            // the default services, and the first to be destroyed would reset them for the other.
            chat_page_test::Fixture f;
            f.settle();
            test::saveWidgetPng(f.panel, u"chat-panel-empty-"_s + look.suffix());
        }
        QList<ChatTurn> turns = chat_page_test::conversation();
        // Only the texts are exchanged; the ids, the rating and the order of the turns stay as
        // they were.
        if (!chinese) {
            turns[0].content = u"What does the lecturer mean by entropy increase?"_s;
            turns[0].quote = u"The entropy of an isolated system never decreases; that is the second law."_s;
            turns[1].content = u"**Entropy increase** means disorder in an isolated system only grows.\n\n"
                               u"- 00:12:05 the definition\n- 00:15:40–00:16:10 the melting ice example"_s;
            turns[2].content = u"How does entropy change in the ice example?"_s;
            turns[3].error = u"The server is unavailable right now (502). Please try again later."_s;
        }
        {
            QList<ChatTurn> middle = turns.mid(0, 2);
            chat_page_test::Fixture f(middle);
            f.settle();
            if (auto *row = qobject_cast<MessageRow *>(f.page().row(uuidText(middle[0].id))))
                row->setExpanded(true);
            // Expanding the question changes the layout, so the page has to settle again before
            // the picture is taken.
            f.settle();
            test::saveWidgetPng(f.panel, u"chat-panel-conversation-"_s + look.suffix());
        }
        {
            turns[3].error = chinese ? u"还没有配置 AI Chat 的 API Key（在开发者设置里填写）。"_s
                                     : u"No API Key is set up for AI Chat yet (enter it in the developer settings)."_s;
            chat_page_test::Fixture f(turns);
            f.settle();
            // The error card belongs to the last turn, so the list is moved to its end to get it
            // into the picture.
            f.page().scrollArea()->verticalScrollBar()->setValue(f.page().scrollArea()->verticalScrollBar()->maximum());
            test::saveWidgetPng(f.panel, u"chat-panel-error-"_s + look.suffix());
        }
    }
};

PELKO_TEST(ChatPageTest)

} // namespace pelko

#include "tst_chat_page.moc"
