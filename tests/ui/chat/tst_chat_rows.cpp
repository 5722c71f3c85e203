/*
 * Drives the chat rows and their buttons with simulated mouse clicks and checks what they show and
 * what they hand to their callbacks. Each test builds its widgets on the stack from a ChatTurn or
 * plain strings, passes in lambdas that count or record calls where those matter, and reads the
 * state back through accessors. Timed states, such as the pop and the check mark, run on a
 * ManualClock that is installed before each test and moved by hand, so no test waits in real time.
 * MessageRow and ReplyErrorCard are given a width and the height they ask for at that width before
 * anything in them is clicked.
 */
#include "core/clock.h"
#include "support/test_registry.h"
#include "ui/chat/chat_symbol.h"
#include "ui/chat/chat_text_view.h"
#include "ui/chat/copy_button.h"
#include "ui/chat/error_capsule_button.h"
#include "ui/chat/message_row.h"
#include "ui/chat/rate_button.h"
#include "ui/chat/reply_action_row.h"
#include "ui/chat/reply_error_card.h"
#include "ui/chat/retry_button.h"
#include "ui/kit/shape_effect.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {
namespace chat_rows_test {

// The role is not set, so the turn keeps ChatTurn's default one. A missing quote and an empty
// quote are different values here, and copyingAQuestion passes both.
ChatTurn question(const QString &text, std::optional<QString> quote = std::nullopt)
{
    ChatTurn turn;
    turn.content = text;
    turn.quote = std::move(quote);
    return turn;
}

ChatTurn answer(const QString &text, std::optional<QString> rating = std::nullopt)
{
    ChatTurn turn;
    turn.role = ChatTurn::Role::assistant;
    turn.content = text;
    turn.rating = std::move(rating);
    return turn;
}

} // namespace chat_rows_test

class ChatRowsTest : public QObject
{
    Q_OBJECT
    std::shared_ptr<ManualClock> m_clock;

private Q_SLOTS:
    // QtTest calls init() before each test function and again before each data row, so every run
    // starts on a fresh clock, unaffected by time advanced in the run before.
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
    }
    // Also runs after a failed check, because QCOMPARE and QVERIFY only return from the test
    // function itself.
    void cleanup() { Clock::setShared(nullptr); }

    void ratingButtonsShowTheStoredRatingAndPassThePressedOne_data()
    {
        // QFETCH must name exactly the type a column was added with, so the optional is spelled
        // out here, in the rows and in the fetch.
        QTest::addColumn<std::optional<QString>>("rating");
        QTest::addColumn<QString>("upSymbol");
        QTest::addColumn<QString>("downSymbol");
        QTest::newRow("unrated") << std::optional<QString>() << u"hand.thumbsup"_s << u"hand.thumbsdown"_s;
        QTest::newRow("up") << std::optional<QString>(u"up"_s) << u"hand.thumbsup.fill"_s << u"hand.thumbsdown"_s;
        QTest::newRow("down") << std::optional<QString>(u"down"_s) << u"hand.thumbsup"_s
                              << u"hand.thumbsdown.fill"_s;
    }
    void ratingButtonsShowTheStoredRatingAndPassThePressedOne()
    {
        QFETCH(std::optional<QString>, rating);
        QFETCH(QString, upSymbol);
        QFETCH(QString, downSymbol);
        QStringList pressed;
        // The row is not busy and has an empty retry callback; only the rating callback is
        // recorded.
        ReplyActionRow row(chat_rows_test::answer(u"答案"_s, rating), false, {},
                           [&](const QString &value) { pressed << value; });
        QCOMPARE(row.upButton()->symbol()->name(), upSymbol);
        QCOMPARE(row.downButton()->symbol()->name(), downSymbol);
        // The row hands on what was pressed, also the rating the answer already has: the page then removes it.
        QTest::mouseClick(row.upButton(), Qt::LeftButton);
        QTest::mouseClick(row.downButton(), Qt::LeftButton);
        // Both presses arrive in order whatever the stored rating is: in the "up" row the first
        // value is the rating the answer already has, and it is still passed on.
        QCOMPARE(pressed, QStringList({u"up"_s, u"down"_s}));
        // The pop goes up at once and comes back 80 ms later.
        QVERIFY(row.downButton()->isPopped());
        // Moving the manual clock is enough to end the pop; the next line checks it without
        // running an event loop.
        m_clock->advance(RateButton::kPopDuration);
        QVERIFY(!row.downButton()->isPopped());
        // The claim that the rating stays on this device is gone from both tooltips.
        QVERIFY(!row.upButton()->toolTip().contains(u"本机"_s));
        QVERIFY(!row.downButton()->toolTip().contains(u"本机"_s));
    }

    // One counter serves the arrow and the error card's capsule, so the expected totals add up
    // over the whole test: 0 after the click on the busy arrow, 1 after the capsule, 3 after two
    // clicks on the freed arrow.
    void busyDimsEveryAskAgainArrowButNotTheRetryCapsule()
    {
        int retries = 0;
        ReplyActionRow row(chat_rows_test::answer(u"答案"_s), true, [&] { ++retries; }, {});
        RetryButton *arrow = row.retryButton();
        QVERIFY(!arrow->isEnabled());
        QCOMPARE(arrow->buttonStyle().opacity(arrow->buttonState()), 0.4);
        // A disabled widget drops mouse presses, so neither the callback runs nor the arrow starts
        // to turn.
        QTest::mouseClick(arrow, Qt::LeftButton);
        QCOMPARE(retries, 0);
        QCOMPARE(arrow->turns(), 0.0);

        ReplyErrorCard card(u"网络连接失败"_s, [&] { ++retries; }, {});
        QVERIFY(card.retryButton()->isEnabled());
        // mouseClick without a position aims at the centre of the button, so the card gets its
        // real size first.
        card.resize(360, card.heightForWidth(360));
        QTest::mouseClick(card.retryButton(), Qt::LeftButton);
        QCOMPARE(retries, 1);

        row.setBusy(false);
        QCOMPARE(arrow->buttonStyle().opacity(arrow->buttonState()), 1.0);
        QTest::mouseClick(arrow, Qt::LeftButton);
        QTest::mouseClick(arrow, Qt::LeftButton);
        QCOMPARE(retries, 3);
        // Two accepted presses add 360 each; the click made while the row was busy added nothing.
        QCOMPARE(arrow->turns(), 720.0);
    }

    // The settings button depends on the wording of the message. "API Key" and "API key" both
    // bring it up, while "api key" does not, so the capitals of "API" count.
    void errorCardOffersSettingsOnlyForTheKey_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("settings");
        QTest::newRow("no key") << u"服务器暂时不可用（502）"_s << false;
        QTest::newRow("API Key") << u"还没有填写 API Key"_s << true;
        QTest::newRow("API key") << u"The API key was refused"_s << true;
        QTest::newRow("lower case") << u"the api key was refused"_s << false;
    }
    void errorCardOffersSettingsOnlyForTheKey()
    {
        QFETCH(QString, message);
        QFETCH(bool, settings);
        int opened = 0;
        ReplyErrorCard card(message, {}, [&] { ++opened; });
        // settingsButton() is null when the message does not call for it, which is why the click
        // below is made only in the rows that expect the button.
        QCOMPARE(card.settingsButton() != nullptr, settings);
        QCOMPARE(card.retryButton()->titleKey(), u"重试"_s);
        QVERIFY(card.retryButton()->isProminent());
        if (settings) {
            card.resize(360, card.heightForWidth(360));
            QTest::mouseClick(card.settingsButton(), Qt::LeftButton);
            QCOMPARE(opened, 1);
        }
    }

    void errorCardShowsAnyFailureVerbatimWithinTheRow()
    {
        // A server's dump: markup that must not be read, and one unbroken word far wider than the panel.
        const QString message = u"<b>502</b> &amp; "_s + QString(3000, u'x');
        // The card is a child of a host only 10 pixels high. That does no harm, since the checks
        // read geometry and size hints, not what is visible.
        QWidget host;
        host.resize(340, 10);
        ReplyErrorCard card(message, {}, {}, &host);
        // Read as markup, the text would come back as "502 & " and the letters; equality shows
        // that tags and entities stay as typed.
        QCOMPARE(card.messageView()->toPlainText(), message);
        // A minimum width that grew with the unbroken word would let a layout push the row wider
        // than the panel.
        QVERIFY(card.minimumSizeHint().width() <= 340);
        card.resize(340, card.heightForWidth(340));
        host.show();
        QVERIFY(card.messageView()->geometry().right() <= 340);
        // The 3000 letters have to break over many lines, so a low card would mean that text was
        // cut off.
        QVERIFY(card.heightForWidth(340) > 200);
    }

    void copyingAQuestion_data()
    {
        QTest::addColumn<std::optional<QString>>("quote");
        QTest::addColumn<QString>("copied");
        QTest::addColumn<bool>("disclosure");
        QTest::newRow("plain") << std::optional<QString>() << u"这段讲了什么？"_s << false;
        // An optional that holds an empty string counts as no quote: the copied text has no quote
        // part and there is no disclosure button.
        QTest::newRow("empty quote") << std::optional<QString>(QString()) << u"这段讲了什么？"_s << false;
        // The copy is the question, a blank line and the passage. The "> " stands only before the
        // passage's first line; its second line follows without one.
        QTest::newRow("quote") << std::optional<QString>(u"第一行\n第二行"_s)
                               << u"这段讲了什么？\n\n> 第一行\n第二行"_s << true;
    }
    void copyingAQuestion()
    {
        QFETCH(std::optional<QString>, quote);
        QFETCH(QString, copied);
        QFETCH(bool, disclosure);
        MessageRow row(chat_rows_test::question(u"这段讲了什么？"_s, quote));
        row.resize(360, row.heightForWidth(360));
        QCOMPARE(row.disclosureButton() != nullptr, disclosure);
        QTest::mouseClick(row.copyButton(), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    }

    void quotedPassageStartsFoldedAndUnfolds()
    {
        MessageRow row(chat_rows_test::question(u"为什么？"_s, u"引用的段落"_s));
        row.resize(360, row.heightForWidth(360));
        // Measured before the click, since the same call returns the unfolded height afterwards.
        const int folded = row.heightForWidth(360);
        QVERIFY(!row.isExpanded());
        // Kept as a copy because the same button gives a different tooltip once the passage is
        // open.
        const QString closedTip = row.disclosureButton()->toolTip();
        QTest::mouseClick(row.disclosureButton(), Qt::LeftButton);
        QVERIFY(row.isExpanded());
        QVERIFY(row.heightForWidth(360) > folded);
        // Unfolded, the passage's text gets all the height its lines need.
        row.resize(360, row.heightForWidth(360));
        auto *passage = row.passage()->findChild<ChatTextView *>();
        QVERIFY(passage);
        QVERIFY2(passage->height() >= passage->heightForWidth(passage->width()),
                 qPrintable(u"the passage is %1 px tall, its text needs %2"_s.arg(passage->height())
                                .arg(passage->heightForWidth(passage->width()))));
        // bottom() is the last pixel row inside the rectangle, one less than top plus height, so a
        // passage ending flush with the bubble still passes.
        QVERIFY(row.passage()->geometry().bottom() < row.bubble()->height());
        QVERIFY(row.disclosureButton()->toolTip() != closedTip);
        // The quoting bubble spans the row but for the 40-point gap at the leading edge.
        QCOMPARE(row.bubble()->geometry().left(), 40);
    }

    // Each copy schedules its own return 1500 ms later and a new copy does not cancel the earlier
    // one. Copies at 0 and 1000 ms thus have returns due at 1500 and 2500 ms, and the first of
    // them already ends the state the second copy renewed.
    void copiedStateReturnsCountedFromEachCopy()
    {
        CopyButton button(u"答案"_s, u"复制回答"_s);
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(button.isCopied());
        QCOMPARE(button.symbol()->name(), u"checkmark"_s);
        m_clock->advance(Milliseconds(1000));
        QTest::mouseClick(&button, Qt::LeftButton);
        // The first copy's return comes half a second after the second copy.
        m_clock->advance(Milliseconds(500));
        QVERIFY(!button.isCopied());
        QCOMPARE(button.symbol()->name(), u"doc.on.doc"_s);
        // Moves from 1500 to 2500 ms, where the second copy's return falls due. Without this step
        // it would cut the third copy short.
        m_clock->advance(Milliseconds(1000));
        // With no earlier copy pending, a copy shows for the whole 1.5 s.
        QTest::mouseClick(&button, Qt::LeftButton);
        // One millisecond before the return the check mark must still be there; the next
        // millisecond takes it away, which pins the duration to exactly 1500 ms.
        m_clock->advance(Milliseconds(1499));
        QVERIFY(button.isCopied());
        m_clock->advance(Milliseconds(1));
        QVERIFY(!button.isCopied());
    }
};

PELKO_TEST(ChatRowsTest)

} // namespace pelko

#include "tst_chat_rows.moc"
