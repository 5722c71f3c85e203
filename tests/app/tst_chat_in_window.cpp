// The AI chat of a recording as the user meets it in the window: the recording's page, the side panel opened, a
// question typed into the composer and sent with its button, the answer from the fake gateway. Every row of the
// conversation shows all of its text: the answer while it is revealed and once it is finished, a failure card with
// its whole message and its Retry, a question with its quoted passage unfolded.
#include "ai/ai_usage_guard.h"
#include "scene_fixture.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/chat/ai_reply_view.h"
#include "ui/chat/chat_composer.h"
#include "ui/chat/chat_page.h"
#include "ui/chat/chat_text_view.h"
#include "ui/chat/error_capsule_button.h"
#include "ui/chat/mac_reply_row.h"
#include "ui/chat/message_row.h"
#include "ui/chat/reply_error_card.h"
#include "ui/kit/styled_button.h"

#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace pelko::tst_chat_in_window_detail {

constexpr auto kChatPath = "/v1/chat/completions";

// Whether `part`, a child of `row`, lies inside the row's own rectangle: what a row cuts off is not seen.
bool inside(const QWidget *part, const QWidget *row)
{
    const QRect frame(part->mapTo(row, QPoint(0, 0)), part->size());
    return row->rect().contains(frame);
}

// A row is as tall as it asks to be for its width, and the next row starts below it.
QString rowFault(const QWidget *row, const ChatPage &page)
{
    if (row->height() < row->heightForWidth(row->width()))
        return u"row %1 is %2 px tall, its content needs %3"_s.arg(row->objectName())
            .arg(row->height())
            .arg(row->heightForWidth(row->width()));
    const QStringList ids = page.rowIDs();
    const qsizetype at = ids.indexOf(row->objectName());
    if (at >= 0 && at + 1 < ids.size()) {
        const QWidget *next = page.row(ids.at(at + 1));
        if (next->y() < row->y() + row->height())
            return u"row %1 runs under the next row"_s.arg(row->objectName());
    }
    return {};
}

} // namespace pelko::tst_chat_in_window_detail

class ChatInWindowTest : public QObject
{
    Q_OBJECT

    pelko::ChatPage *openChat(pelko::test::Scene &scene, pelko::MeetingProject *project)
    {
        using namespace pelko;
        scene.router->navigate(Route::detail(project->id()));
        scene.settle();
        ChatPanelState::shared().setOpen(true);
        scene.settle(1.0);
        auto *panel = scene.root->page()->findChild<ChatPanel *>();
        return panel ? panel->chatPage() : nullptr;
    }

    static void ask(pelko::ChatPage &page, const QString &question)
    {
        pelko::ChatComposer *composer = page.composer();
        composer->field()->setFocus();
        QTest::keyClicks(composer->field(), question);
        QVERIFY(composer->canSend());
        pelko::test::Scene::click(composer->sendButton());
    }

private Q_SLOTS:
    void answerRowsShowTheirWholeText_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("answer") << false;
        QTest::newRow("failure") << true;
    }

    void answerRowsShowTheirWholeText()
    {
        using namespace pelko;
        using namespace pelko::tst_chat_in_window_detail;
        QFETCH(bool, fails);
        // Each row's question is the first of its scene, not one asked too soon after the last row's.
        AIUsageGuard::resetForTesting();
        test::Scene scene;
        scene.setUp();
        const QString answer = u"The exam is announced near the end: the lecturer says it covers the first five "
                               "chapters and the worked examples from the exercise sheets.\n\n"
                               "She repeats that notes are allowed on one page, written by hand, and that the "
                               "room is the large lecture hall.\n\nAsk again if you want the exact wording."_s;
        if (fails)
            scene.server->route("POST", QString::fromLatin1(kChatPath),
                                FakeResponse::json(500, QJsonObject{{u"error"_s, u"busy"_s}}));
        else
            scene.server->route("POST", QString::fromLatin1(kChatPath), test::chatReply(answer, 200, 60));
        MeetingProject *project = scene.summarizedProject();
        ChatPage *page = openChat(scene, project);
        QVERIFY(page && page->isVisible());

        ask(*page, u"Where in the recording is the exam mentioned?"_s);
        MacReplyRow *reply = nullptr;
        int checkedWhileRevealing = 0;
        // Through the reveal, every turn: the row keeps up with the text it shows.
        QVERIFY(scene.runUntil([&] {
            const QStringList ids = page->rowIDs();
            reply = ids.isEmpty() ? nullptr : qobject_cast<MacReplyRow *>(page->row(ids.last()));
            if (!reply || !reply->turn())
                return false;
            // A revealed line reaches the list through layout requests posted one from another (the view, the row,
            // the list), and a pass over the posted events leaves those posted during it for the next: the check
            // comes once they are all handled, wherever in the turn the line was revealed (late in a slow turn, the
            // last request was still waiting and a row that does grow read as one that does not).
            for (int hop = 0; hop < 4; ++hop)
                QCoreApplication::sendPostedEvents();
            if (reply->replyView()->phase() == AIReplyView::Phase::typing) {
                const QString fault = rowFault(reply, *page);
                if (!fault.isEmpty()) {
                    qWarning().noquote() << fault;
                    return true;
                }
                ++checkedWhileRevealing;
            }
            return reply->replyView()->isSettled();
        }, 120));
        scene.settle(1.0);
        QVERIFY(reply->replyView()->isSettled());
        const qsizetype asked = scene.server->requests("POST", QString::fromLatin1(kChatPath)).size();
        QVERIFY(asked >= 1);
        const QString fault = rowFault(reply, *page);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));

        if (fails) {
            auto *card = qobject_cast<ReplyErrorCard *>(reply->errorCard());
            QVERIFY(card && card->isVisible());
            ChatTextView *message = card->messageView();
            QVERIFY(!message->toPlainText().isEmpty());
            QVERIFY(message->isVisible());
            QVERIFY2(message->height() >= message->heightForWidth(message->width()),
                     qPrintable(u"the message is %1 px tall, its text needs %2"_s.arg(message->height())
                                    .arg(message->heightForWidth(message->width()))));
            QVERIFY(inside(message, reply));
            QVERIFY(card->retryButton()->isVisible());
            QVERIFY(inside(card->retryButton(), reply));
            test::saveWidgetPng(scene.root.get(), u"chat_in_window-failure"_s);
            // Retry asks again, from the button on screen.
            test::Scene::click(card->retryButton());
            QVERIFY(scene.runUntil(
                [&] { return scene.server->requests("POST", QString::fromLatin1(kChatPath)).size() > asked; }, 60));
        } else {
            QVERIFY2(checkedWhileRevealing > 2, "the reply was never seen while it was revealed");
            QWidget *full = reply->replyView()->fullView();
            QVERIFY(full && full->isVisible());
            QVERIFY2(full->height() >= full->heightForWidth(full->width()),
                     qPrintable(u"the answer is %1 px tall, its text needs %2"_s.arg(full->height())
                                    .arg(full->heightForWidth(full->width()))));
            QVERIFY(inside(full, reply));
            QVERIFY(reply->actionRow() && reply->actionRow()->isVisible());
            QVERIFY(inside(reply->actionRow(), reply));
            test::saveWidgetPng(scene.root.get(), u"chat_in_window-answer"_s);
        }
        scene.tearDown();
    }
};

PELKO_TEST(ChatInWindowTest)

#include "tst_chat_in_window.moc"
