#include "core/clock.h"
#include "core/dialog_center.h"
#include "core/snackbar_center.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace pelko {

class SnackbarCenterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        m_center = std::make_unique<SnackbarCenter>();
    }
    void cleanup()
    {
        m_center.reset();
        Clock::setShared(nullptr);
    }

    void dismissesItselfAfterItsTime()
    {
        m_center->show(u"Link copied"_s, {}, 2);
        m_clock->advance(1999ms);
        QVERIFY(m_center->current());
        m_clock->advance(1ms);
        QVERIFY(!m_center->current());
    }

    void replacedToastsTimerHasNoEffect()
    {
        int firstUndos = 0;
        m_center->show(u"first"_s, [&] { ++firstUndos; }, 5);
        m_clock->advance(1s);
        m_center->show(u"second"_s, {}, 3);
        QCOMPARE(m_center->current()->message, u"second"_s);
        // At 5 s the first toast's time would be up; the second stays until 3 s after it appeared.
        m_clock->advance(3999ms - 1ms);
        QCOMPARE(m_center->current()->message, u"second"_s);
        m_clock->advance(1ms);
        QVERIFY(!m_center->current());
        m_center->undo();
        QCOMPARE(firstUndos, 0);
        QCOMPARE(m_clock->pendingCalls(), 0);
    }

    void undoClearsFirstThenRunsOnce()
    {
        bool clearedWhenRun = false;
        int runs = 0;
        m_center->show(u"Moved to bin"_s, [&] {
            ++runs;
            clearedWhenRun = !m_center->current();
            // The action may show a toast of its own, which then stays with its own time.
            m_center->show(u"Restored"_s, {}, 3);
        }, 6);
        m_center->undo();
        m_center->undo(); // the new toast has no action: only cleared
        QCOMPARE(runs, 1);
        QVERIFY(clearedWhenRun);
        QVERIFY(!m_center->current());
        m_clock->advance(10s);
        QCOMPARE(runs, 1);
    }

    void undoWithoutToastOnlyClears()
    {
        m_center->undo();
        QVERIFY(!m_center->current());
        m_center->show(u"plain"_s, {}, 4);
        m_center->undo();
        QVERIFY(!m_center->current());
        QCOMPARE(m_clock->pendingCalls(), 0);
    }

    void staleDismissLeavesNewToast()
    {
        m_center->show(u"old"_s, {}, 6);
        const QUuid oldId = m_center->current()->id;
        m_center->show(u"new"_s, {}, 6);
        m_center->dismiss(oldId);
        m_center->dismiss(std::nullopt);
        QCOMPARE(m_center->current()->message, u"new"_s);
        m_center->dismiss(m_center->current()->id);
        QVERIFY(!m_center->current());
        QCOMPARE(m_clock->pendingCalls(), 0);
    }

    void notifiesOnlyOnChange()
    {
        QSignalSpy inbox(m_center.get(), &SnackbarCenter::inboxPresentedChanged);
        m_center->setInboxPresented(false);
        m_center->setInboxPresented(true);
        m_center->setInboxPresented(true);
        QCOMPARE(inbox.count(), 1);
        QSignalSpy current(m_center.get(), &SnackbarCenter::currentChanged);
        m_center->dismiss(QUuid::createUuid());
        QCOMPARE(current.count(), 0);
    }

private:
    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<SnackbarCenter> m_center;
};

PELKO_TEST(SnackbarCenterTest)

class DialogOrderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void alertOrder_data()
    {
        QTest::addColumn<QString>("kinds"); // c cancel, n normal, d destructive, in the caller's order
        QTest::addColumn<QString>("order"); // indexes into kinds
        QTest::addColumn<bool>("warning");
        QTest::newRow("cancel normal destructive") << u"cnd"_s << u"120"_s << true;
        QTest::newRow("cancel normal") << u"cn"_s << u"10"_s << false;
        QTest::newRow("normal cancel") << u"nc"_s << u"01"_s << false;
        QTest::newRow("one normal") << u"n"_s << u"0"_s << false;
        QTest::newRow("two cancels keep order") << u"cdc"_s << u"102"_s << true;
        QTest::newRow("destructive first") << u"dnc"_s << u"012"_s << true;
    }
    void alertOrder()
    {
        QFETCH(QString, kinds);
        QFETCH(QString, order);
        QFETCH(bool, warning);
        QList<DialogAction> actions;
        for (qsizetype i = 0; i < kinds.size(); ++i) {
            const auto kind = kinds[i] == u'c'   ? DialogAction::Kind::cancel
                              : kinds[i] == u'n' ? DialogAction::Kind::normal
                                                 : DialogAction::Kind::destructive;
            actions.append({QUuid::createUuid(), QString::number(i), kind, {}});
        }
        QString got;
        for (const DialogAction &action : DialogCenter::alertOrder(actions))
            got += action.title;
        QCOMPARE(got, order);
        QCOMPARE(DialogCenter::alertIsWarning(actions), warning);
    }
};

PELKO_TEST(DialogOrderTest)

} // namespace pelko

#include "tst_snackbar_center.moc"
