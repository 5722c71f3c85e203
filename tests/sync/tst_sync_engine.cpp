// When the sync engine runs: a schedule after local changes or saves (sooner when urgent, a later schedule
// replacing an earlier one), at once when asked, never without a signed-in user; what it forgets when the account
// changes.
#include "account/account_store.h"
#include "core/clock.h"
#include "library/library_container.h"
#include "support/test_registry.h"
#include "sync/sync_engine.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class SyncEngineTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_clock = std::make_shared<pelko::ManualClock>();
        pelko::Clock::setShared(m_clock);
        m_runs = 0;
        m_engine = std::make_unique<pelko::SyncEngine>();
        m_engine->setRunner([this]() -> QCoro::Task<> {
            ++m_runs;
            co_return;
        });
    }
    void cleanup()
    {
        m_engine.reset();
        pelko::Clock::setShared(nullptr);
    }

    void runsAreScheduled()
    {
        using namespace pelko;
        m_engine->scheduleSoon();
        QVERIFY(m_engine->isDirty());
        m_clock->advance(1500ms);
        m_engine->scheduleSoon(); // replaces the first
        m_clock->advance(1999ms);
        QCOMPARE(m_runs, 0);
        m_clock->advance(1ms);
        QCOMPARE(m_runs, 1);

        const Date early = m_clock->now();
        m_engine->noteChanges({u"event:a"_s}, early.addingTimeInterval(10), false, false);
        m_engine->noteChanges({u"event:a"_s}, early, true, true);
        QCOMPARE(m_engine->changeTime(u"event:a"_s), std::optional(early.addingTimeInterval(10)));
        QCOMPARE(m_engine->lastActivity(), std::optional(m_clock->now()));
        m_clock->advance(300ms);
        QCOMPARE(m_runs, 2);

        m_engine->noteContextSave(LibraryContainer::shared().guest(), false);
        m_clock->advance(10s);
        QCOMPARE(m_runs, 2);
        m_engine->markDirtyNow();
        QCOMPARE(m_runs, 3);
    }

    void anotherAccountForgetsWhatWasNoted()
    {
        using namespace pelko;
        m_engine->accountChanged(u"u1"_s);
        m_engine->noteChanges({u"k"_s}, m_clock->now(), false, false);
        m_engine->accountChanged(u"u1"_s);
        QVERIFY(m_engine->changeTime(u"k"_s));
        m_engine->scheduleSoon();
        m_engine->accountChanged(std::nullopt);
        QVERIFY(!m_engine->changeTime(u"k"_s));
        QVERIFY(!m_engine->fullySyncedUser());
        // The run scheduled when the busy work ended comes after the switch all the same.
        m_clock->advance(2s);
        QCOMPARE(m_runs, 1);
    }

    void noRunWithoutAUser()
    {
        using namespace pelko;
        AccountStore account(QUrl(u"https://api.example.invalid"_s));
        QVERIFY(!account.isSignedIn());
        m_engine->scheduleSoon();
        auto run = m_engine->syncNow(account, LibraryContainer::shared().guest());
        QVERIFY(run.isReady());
        QVERIFY(m_engine->isDirty());
    }

private:
    std::shared_ptr<pelko::ManualClock> m_clock;
    std::unique_ptr<pelko::SyncEngine> m_engine;
    int m_runs = 0;
};

PELKO_TEST(SyncEngineTest)

#include "tst_sync_engine.moc"
