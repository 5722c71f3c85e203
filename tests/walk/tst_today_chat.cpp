// The Today page's chat as a user has it: a question typed into the ask field and sent with its button, the answer
// from the fake gateway, then the conversation folded away with the button beside the card's title. Every
// screen passes the screen check; the fold button is read out by what it shows ("Close chat", "Open chat"), which
// it is painted with rather than given as its text.
#include "app/root_view.h"
#include "library/library_store.h"
#include "model/route.h"
#include "support/gateway_replies.h"
#include "support/test_registry.h"
#include "ui/kit/styled_button.h"
#include "ui/today/today_ask_card.h"
#include "ui/today/today_view.h"
#include "walk/walk_recordings.h"
#include "walk/walk_window.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::tst_today_chat_detail {

// The questions the user asks; the gateway's own requests get their usual answers.
test::FakeResponse answer(const test::RecordedRequest &request)
{
    test::FakeResponse unprompted = test::unpromptedGatewayReply(request);
    return unprompted.status != 404 ? unprompted : test::chatReply(u"A thin lens bends light to a focus."_s, 10, 10);
}

} // namespace pelko::tst_today_chat_detail

class TodayChatTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void askAndFold_data()
    {
        QTest::addColumn<int>("look");
        const QList<pelko::test::Look> looks = pelko::test::Look::all();
        for (int look = 0; look < looks.size(); ++look)
            QTest::newRow(qPrintable(looks.at(look).name())) << look;
    }

    void askAndFold()
    {
        using namespace pelko;
        using namespace pelko::test;
        namespace d = tst_today_chat_detail;
        QFETCH(int, look);
        WalkWindow walk(WalkAccount::signedIn, Look::all().at(look));
        walk.addOwnText(u"What does a thin lens do?"_s);
        finishedRecording(walk.library(), u"Release planning"_s);
        QVERIFY(walk.library().save());
        walk.server().route("POST", u"/v1/chat/completions"_s, FakeServer::Handler(&d::answer));
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        walk.app().router().navigate(Route::today());
        walk.settleAtRest();
        auto *today = walk.root()->findChild<TodayView *>();
        QVERIFY(today);

        today->askField()->setFocus();
        QTest::keyClicks(today->askField(), u"What does a thin lens do?"_s);
        walk.click(today->sendButton(), u"today > send"_s);
        for (int turn = 0; turn < 100 && today->sending(); ++turn)
            walk.settle();
        QVERIFY(!today->sending());
        QCOMPARE(today->freeTurns().size(), 2);
        walk.visit(u"today > answer"_s);

        StyledButton *fold = today->chatToggle();
        QVERIFY(fold->isVisible());
        const auto readsAsShown = [&](const char *where) {
            QVERIFY2(!fold->accessibleName().isEmpty() && fold->accessibleName() == today->chatToggleLabel(),
                     qPrintable(u"%1: the fold button reads “%2”, it shows “%3”"_s.arg(QString::fromLatin1(where),
                                                                                   fold->accessibleName(),
                                                                                   today->chatToggleLabel())));
        };
        QVERIFY(today->chatOpen());
        readsAsShown("open");
        walk.click(fold, u"today > chat folded"_s);
        QVERIFY(!today->chatOpen());
        readsAsShown("folded");
        walk.visit(u"today > chat folded"_s);
        walk.verifyClean();
    }
};

PELKO_TEST(TodayChatTest)
#include "tst_today_chat.moc"
