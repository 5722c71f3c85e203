/*
 * Checks that NextTurnCall gathers any number of asks into one run of its work on the next turn of
 * the event loop. A cancel withdraws the ask, and the end of the context object does too. The
 * tests turn the loop by hand, so they can look at the state before and after each turn.
 */
#include "core/next_turn_call.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <memory>

using namespace pelko;
using namespace Qt::StringLiterals;

class NextTurnCallTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Steps: `s` asks for the pass, `c` says the work was done meanwhile, `.` lets the event loop turn.
    void passesFollowTheAsks_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("passes");
        QTest::addColumn<bool>("pendingAtEnd");
        QTest::newRow("nothing asked") << u"."_s << 0 << false;
        QTest::newRow("asked, not yet turned") << u"s"_s << 0 << true;
        QTest::newRow("many asks, one pass") << u"sss."_s << 1 << false;
        QTest::newRow("each turn its own pass") << u"s.s.s."_s << 3 << false;
        QTest::newRow("done meanwhile") << u"sc."_s << 0 << false;
        QTest::newRow("asked again after done meanwhile") << u"scs."_s << 1 << false;
        QTest::newRow("a second turn runs nothing more") << u"s.."_s << 1 << false;
    }
    void passesFollowTheAsks()
    {
        QFETCH(QString, steps);
        QFETCH(int, passes);
        QFETCH(bool, pendingAtEnd);
        // Declared before the call that refers to it, so it is destroyed after it.
        QObject context;
        int ran = 0;
        NextTurnCall call(&context, [&ran] { ++ran; });
        for (const QChar step : std::as_const(steps)) {
            if (step == u's')
                call.schedule();
            else if (step == u'c')
                call.cancel();
            else
                QCoreApplication::processEvents();
        }
        QCOMPARE(ran, passes);
        QCOMPARE(call.pending(), pendingAtEnd);
    }

    // Asked for by its own work, the pass comes again on the next turn, not inside the one running.
    void askedDuringThePassRunsOnceMore()
    {
        QObject context;
        int ran = 0;
        // The pointer exists before the object so that the work can capture it by reference and
        // reach the call it belongs to.
        std::unique_ptr<NextTurnCall> call;
        call = std::make_unique<NextTurnCall>(&context, [&] {
            // Only the first run asks again; asking each time would leave a pass pending for ever.
            if (++ran == 1)
                call->schedule();
        });
        call->schedule();
        // Delivers just the events posted to this context, which stands for one turn. The ask made
        // during the run must still be pending afterwards, and the second delivery carries it out.
        QCoreApplication::sendPostedEvents(&context);
        QCOMPARE(ran, 1);
        QVERIFY(call->pending());
        QCoreApplication::sendPostedEvents(&context);
        QCOMPARE(ran, 2);
        QVERIFY(!call->pending());
    }

    // A view that goes before the turn takes its pass with it.
    void goesWithItsContext()
    {
        // The holder is both the context and the owner of the call, as a view would be. The work
        // reads the counter through the holder, so a pass run after its end would use a destroyed
        // object.
        struct Holder : QObject {
            int *ran;
            NextTurnCall call{this, [this] { ++*ran; }};
            explicit Holder(int *counter) : ran(counter) {}
        };
        int ran = 0;
        auto holder = std::make_unique<Holder>(&ran);
        holder->call.schedule();
        // The holder goes while its pass is still pending, and only then does the loop turn.
        holder.reset();
        QCoreApplication::processEvents();
        QCOMPARE(ran, 0);
    }
};

PELKO_TEST(NextTurnCallTest)
#include "tst_next_turn_call.moc"
