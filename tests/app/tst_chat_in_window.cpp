// The AI chat of a recording as the user meets it in the application's main window: the recording's page, the side
// panel opened from the toolbar, a question typed into the composer and sent with its button, the answer from the
// fake gateway. Every row of the conversation shows all of its text: the answer while it is revealed and once it is
// finished, a failure card with its whole message and its Retry, a question asked about transcript lines selected
// with the mouse, with its quoted passage unfolded.
#include "ai/ai_usage_guard.h"
#include "ai/chat_quote_state.h"
#include "road_window.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/chat/ai_chat_toolbar_control.h"
#include "ui/chat/ai_reply_view.h"
#include "ui/chat/chat_composer.h"
#include "ui/chat/chat_page.h"
#include "ui/chat/chat_text_view.h"
#include "ui/chat/error_capsule_button.h"
#include "ui/chat/mac_reply_row.h"
#include "ui/chat/message_row.h"
#include "ui/chat/reply_error_card.h"
#include "ui/chat/selectable_answer_text.h"
#include "ui/detail/detail_title_bar.h"
#include "ui/detail/project_detail_view.h"
#include "ui/kit/styled_button.h"
#include "ui/transcript/transcript_line_row.h"
#include "ui/transcript/transcript_view.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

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

    // The recording's page, and the side panel opened with the toolbar's button.
    static pelko::ChatPage *openChat(pelko::test::RoadWindow &road, pelko::MeetingProject *project)
    {
        using namespace pelko;
        road.router().navigate(Route::detail(project->id()));
        road.settle();
        auto *control = road.row() ? road.row()->findChild<AIChatToolbarControl *>() : nullptr;
        if (!control || !control->openButton()->isVisible())
            return nullptr;
        test::RoadWindow::click(control->openButton());
        road.settle(1.0);
        auto *panel = road.page() ? road.page()->findChild<ChatPanel *>() : nullptr;
        return panel && ChatPanelState::shared().isOpen() ? panel->chatPage() : nullptr;
    }

    // The Transcript tab of the recording's page, and a drag with the mouse from inside the first line's text to
    // inside the second's: the lines become the quote of the chat's next question.
    static void selectTheFirstTwoLines(pelko::test::RoadWindow &road, pelko::MeetingProject &project)
    {
        using namespace pelko;
        ProjectDetailView *detail = road.page() ? road.page()->findChild<ProjectDetailView *>() : nullptr;
        QVERIFY(detail && detail->isVisible());
        QAbstractButton *tab = detail->tabBar()->button(int(ProjectDetailView::Tab::transcript));
        QVERIFY(tab && tab->isVisible());
        test::RoadWindow::click(tab);
        TranscriptView *lines = nullptr;
        QTRY_VERIFY((lines = detail->findChild<TranscriptView *>()) && lines->isVisible()
                    && lines->shownLines().size() == 2);
        road.settle();
        const auto textPoint = [lines](qsizetype index, int character) {
            const TranscriptSegment &line = lines->shownLines().at(index);
            const QRectF text = lines->lineRow(line).textRect(*lines->rowFrame(line.id));
            return QPoint(int(text.left()) + 1 + character * 8, int(text.top() + 8) - lines->verticalScrollBar()->value());
        };
        QWidget *viewport = lines->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, textPoint(0, 2));
        QTest::mouseMove(viewport, textPoint(0, 12));
        QTest::mouseMove(viewport, textPoint(1, 12));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, textPoint(1, 12));
        QTRY_VERIFY(ChatQuoteState::shared().quoteFor(project.id()));
    }

    static void ask(pelko::ChatPage &page, const QString &question)
    {
        pelko::ChatComposer *composer = page.composer();
        composer->field()->setFocus();
        QTest::keyClicks(composer->field(), question);
        QVERIFY(composer->canSend());
        pelko::test::RoadWindow::click(composer->sendButton());
    }

private Q_SLOTS:
    void answerRowsShowTheirWholeText_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("quoting");
        QTest::newRow("answer") << false << false;
        QTest::newRow("failure") << true << false;
        QTest::newRow("quoted question") << false << true;
    }

    void answerRowsShowTheirWholeText()
    {
        using namespace pelko;
        using namespace pelko::tst_chat_in_window_detail;
        QFETCH(bool, fails);
        QFETCH(bool, quoting);
        // Each row's question is the first of its window, not one asked too soon after the last row's.
        AIUsageGuard::resetForTesting();
        ChatQuoteState::shared().clear();
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        const QString answer = u"The exam is announced near the end: the lecturer says it covers the first five "
                               "chapters and the worked examples from the exercise sheets.\n\n"
                               "She repeats that notes are allowed on one page, written by hand, and that the "
                               "room is the large lecture hall.\n\nAsk again if you want the exact wording."_s;
        if (fails)
            road.server->route("POST", QString::fromLatin1(kChatPath),
                               FakeResponse::json(500, QJsonObject{{u"error"_s, u"busy"_s}}));
        else
            road.server->route("POST", QString::fromLatin1(kChatPath), test::chatReply(answer, 200, 60));
        MeetingProject *project = road.summarizedProject();
        ChatPage *page = openChat(road, project);
        QVERIFY2(page && page->isVisible(), "the toolbar's button opened no chat beside the recording");
        std::optional<ChatQuoteState::Quote> quote;
        if (quoting) {
            selectTheFirstTwoLines(road, *project);
            if (QTest::currentTestFailed())
                return;
            quote = ChatQuoteState::shared().quoteFor(project->id());
            // The composer shows the lines above its field, whole, in the panel.
            ChatComposer *composer = page->composer();
            QTRY_VERIFY(composer->quoteChip() && composer->quoteChip()->isVisible());
            road.settle();
            QWidget *chip = composer->quoteChip();
            QVERIFY2(chip->height() >= chip->heightForWidth(chip->width()),
                     qPrintable(u"the quote is %1 px tall, its text needs %2"_s.arg(chip->height())
                                    .arg(chip->heightForWidth(chip->width()))));
            QVERIFY(chip->geometry().bottom() < composer->inputBox()->geometry().top());
            QVERIFY(inside(composer, page));
            test::saveWidgetPng(road.window(), u"chat_in_window-quote-chip"_s);
        }

        ask(*page, u"Where in the recording is the exam mentioned?"_s);
        MacReplyRow *reply = nullptr;
        int checkedWhileRevealing = 0;
        QString revealFault;
        // Through the reveal, every turn: the row keeps up with the text it shows.
        QVERIFY(road.runUntil([&] {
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
                revealFault = rowFault(reply, *page);
                if (!revealFault.isEmpty())
                    return true;
                ++checkedWhileRevealing;
            }
            return reply->replyView()->isSettled();
        }, 120));
        QVERIFY2(revealFault.isEmpty(), qPrintable(u"while the answer was revealed: "_s + revealFault));
        road.settle(1.0);
        QVERIFY(reply->replyView()->isSettled());
        const qsizetype asked = road.server->requests("POST", QString::fromLatin1(kChatPath)).size();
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
            test::saveWidgetPng(road.window(), u"chat_in_window-failure"_s);
            // Retry asks again, from the button on screen, and the failure comes back in the same place.
            test::RoadWindow::click(card->retryButton());
            QVERIFY(road.runUntil(
                [&] { return road.server->requests("POST", QString::fromLatin1(kChatPath)).size() > asked; }, 60));
            QVERIFY(road.runUntil([&] {
                const QStringList ids = page->rowIDs();
                auto *last = ids.isEmpty() ? nullptr : qobject_cast<MacReplyRow *>(page->row(ids.last()));
                return last && last->replyView()->isSettled() && last->errorCard() && last->errorCard()->isVisible();
            }, 60));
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
            if (!quoting)
                test::saveWidgetPng(road.window(), u"chat_in_window-answer"_s);
        }

        if (quoting) {
            // The question carries the lines selected, folded; its button unfolds them, and the row makes room.
            MessageRow *question = nullptr;
            for (const QString &id : page->rowIDs())
                question = question ? question : qobject_cast<MessageRow *>(page->row(id));
            QVERIFY(question && question->isVisible());
            QVERIFY(question->turn().quote && quote);
            QCOMPARE(*question->turn().quote, quote->text);
            QVERIFY(question->disclosureButton() && question->disclosureButton()->isVisible());
            QVERIFY(!question->passage()->isVisible());
            test::RoadWindow::click(question->disclosureButton());
            road.settle(1.0);
            for (int hop = 0; hop < 4; ++hop)
                QCoreApplication::sendPostedEvents();
            QVERIFY(question->isExpanded());
            QWidget *passage = question->passage();
            QVERIFY(passage->isVisible());
            const QString questionFault = rowFault(question, *page);
            QVERIFY2(questionFault.isEmpty(), qPrintable(questionFault));
            QVERIFY(inside(passage, question->bubble()));
            auto *passageText = passage->findChild<ChatTextView *>();
            QVERIFY(passageText && passageText->isVisible());
            QCOMPARE(passageText->toPlainText(), quote->text);
            QVERIFY2(passageText->height() >= passageText->heightForWidth(passageText->width()),
                     qPrintable(u"the passage is %1 px tall, its text needs %2"_s.arg(passageText->height())
                                    .arg(passageText->heightForWidth(passageText->width()))));
            QVERIFY(inside(passageText, passage));
            test::saveWidgetPng(road.window(), u"chat_in_window-quoted-question"_s);
        }
        road.tearDown();
    }

    // An answer naming a time past the end of a two-minute recording, and one in Arabic-Indic digits: only the time
    // inside the recording, in ASCII digits, is shown as a link; the others read as the plain text they are.
    void onlyTimesInsideTheRecordingAreLinks()
    {
        using namespace pelko;
        using namespace pelko::tst_chat_in_window_detail;
        AIUsageGuard::resetForTesting();
        ChatQuoteState::shared().clear();
        test::RoadWindow road;
        road.setUp();
        if (QTest::currentTestFailed())
            return;
        const QString answer =
            u"The beta comes up at 00:00:05, not at [99:59:59] nor at \u0660\u0661:\u0660\u0662:\u0660\u0663."_s;
        road.server->route("POST", QString::fromLatin1(kChatPath), test::chatReply(answer, 200, 60));
        MeetingProject *project = road.summarizedProject();
        project->setDurationSeconds(120);
        QVERIFY(road.store().save());
        ChatPage *page = openChat(road, project);
        QVERIFY2(page && page->isVisible(), "the toolbar's button opened no chat beside the recording");
        ask(*page, u"When does the beta come up?"_s);
        MacReplyRow *reply = nullptr;
        QVERIFY(road.runUntil([&] {
            const QStringList ids = page->rowIDs();
            reply = ids.isEmpty() ? nullptr : qobject_cast<MacReplyRow *>(page->row(ids.last()));
            return reply && reply->turn() && reply->replyView()->isSettled();
        }, 120));
        road.settle(1.0);
        auto *full = qobject_cast<SelectableAnswerText *>(reply->replyView()->fullView());
        QVERIFY(full && full->isVisible());
        QCOMPARE(full->toPlainText(), answer);
        // Each linked stretch of the text shown, as "text=target".
        QStringList links;
        for (QTextBlock block = full->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (fragment.isValid() && fragment.charFormat().isAnchor())
                    links << fragment.text() + u'=' + fragment.charFormat().anchorHref();
            }
        }
        QCOMPARE(links, QStringList{u"00:00:05=pelko-time:5"_s});
        road.tearDown();
    }
};

PELKO_TEST(ChatInWindowTest)

#include "tst_chat_in_window.moc"
