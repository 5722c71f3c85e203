// The coordinator's translation bookkeeping over a real library, a real centre (AI against the fake gateway,
// the system engine through a scripted session host) and a fake network watch: one runner per project, results
// merged into the project, the retry of lines that waited for a language pack, and the reset on account change.
#include "model/stable_hash.h"
#include "processing/processing_coordinator.h"
#include "processing/translation_center.h"
#include "processing/translation_runner.h"
#include "processing_fixture.h"
#include "support/hang_limit.h"
#include "support/scripted_engine.h"
#include "support/test_registry.h"
#include "translation_fixtures.h"

#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

namespace tst_translation_coordinator_detail {

// Builds the record of a line that failed offline because its language pack wasn't installed: no
// text, state failed, and "offline-wait" in the engine field. The hash must come from the line's
// current text, so that the record belongs to the line as it stands.
TranslationSegment waitingForPack(qint64 line, const QString &text, const QString &language = u"zh-Hans"_s)
{
    return TranslationSegment{line, language, QString(), TranslationSegment::State::failed, fnv1aHash(text),
                              u"offline-wait"_s, Date()};
}

// "id:language:engine:state:text" per stored translation.
QStringList stored(const MeetingProject &project)
{
    // The language is part of the string because a project can hold translations of one line into
    // several languages. The expected lists run by line id and then by language, whatever order
    // the records were set in.
    QStringList result;
    for (const TranslationSegment &t : project.translations())
        result.append(QString::number(t.segmentID) + u':' + t.language + u':' + t.engine + u':' + t.state.toRaw()
                      + u':' + t.text);
    return result;
}

} // namespace tst_translation_coordinator_detail

// The tests start work on the coordinator and then let the event loop run until the runner is
// gone, or hold a batch at the session host to step in while it is in flight. The coordinator, the
// centre, the network and the clock are shared by the helpers and renewed for each test.
class TranslationCoordinatorTest : public QObject
{
    Q_OBJECT

    ProcessingFixture m_fixture;
    TranslationSetup m_setup;
    // Works with a bare pointer to the centre in m_setup. Declared last, it is destroyed first,
    // and cleanup keeps the same order.
    std::unique_ptr<ProcessingCoordinator> m_coordinator;

    // Makes an English project with the given lines, with ids from 0, and saves it, so that
    // unsaved changes seen later come from the code under test.
    MeetingProject *project(const QStringList &lines, const QString &target = u"zh-Hans"_s)
    {
        MeetingProject *made = m_fixture.addProject();
        made->setSpeechLanguageRaw(u"en-US"_s);
        made->setTranslationLanguageRaw(target);
        made->setTranscript(transcriptLines(lines));
        // QVERIFY returns without a value when it fails, which a function returning a pointer
        // can't do, so it sits in a lambda. A failure is recorded, but the helper carries on.
        [&] { QVERIFY(m_fixture.store->save()); }();
        return made;
    }
    void waitUntilIdle(const QUuid &id)
    {
        // The macro keeps the event loop running while it polls. An absent runner means the work
        // is finished, so this must come after the call that starts the runner, or it passes at
        // once.
        QTRY_VERIFY_WITH_TIMEOUT(!m_coordinator->existingTranslationRunner(id), pelko::test::kHangLimitMs);
    }
    void advance(double seconds)
    {
        // Seconds become whole milliseconds, so 2.9 moves the clock by 2900 ms. Rounding keeps a
        // product just below a whole number from losing one.
        m_setup.clock->advance(std::chrono::milliseconds(qRound64(seconds * 1000)));
        // Work that became due with the new time runs only when events are processed.
        QCoreApplication::processEvents();
    }
    // The system engine leaves the last line of each batch untranslated.
    void systemLeavesTheLastLineOut()
    {
        // The list is taken by value because it is shortened here. For "One" and "Two" only "One"
        // gets a translation, and "Two" ends as a failed line.
        m_setup.host->setAnswer([](const TranslationPair &pair, QList<TranslationSession::Request> requests) {
            requests.removeLast();
            return prefixedTranslations(pair, requests);
        });
    }

private Q_SLOTS:
    void init()
    {
        m_fixture.setUp();
        m_setup.setUp();
        // The coordinator comes after both setups, because it is given the centre that m_setup has
        // just made.
        m_coordinator = std::make_unique<ProcessingCoordinator>();
        m_coordinator->setTranslationCenter(m_setup.center.get());
    }
    void cleanup()
    {
        // The coordinator goes first, since it still points to the centre that tearDown takes
        // away.
        m_coordinator.reset();
        m_setup.tearDown();
        m_fixture.tearDown();
    }

    // The whole transcript goes through the chosen engine, skipping current translations; the results are merged
    // into the project and saved, and the runner leaves the table when its work is done.
    void theTranslationStepMergesAndSaves()
    {
        using tst_translation_coordinator_detail::stored;
        MeetingProject *made = project({u"Hello"_s, u"Old line"_s, u"World"_s});
        made->setTranslations({TranslationSegment{1, u"zh-Hans"_s, u"旧行"_s, TranslationSegment::State::done,
                                                  fnv1aHash(u"Old line"_s), u"ai"_s, Date()},
                               TranslationSegment{0, u"fr"_s, u"Bonjour"_s, TranslationSegment::State::done,
                                                  fnv1aHash(u"Hello"_s), u"system"_s, Date()}});
        m_setup.center->resetErrors();
        // A 500 leaves an error message without marking the AI engine unavailable, which gives the
        // step below something to clear.
        m_setup.gateway->answer([](const QString &, const QString &) { return FakeResponse::json(500, {}); });
        QCoro::waitFor(m_setup.center->translate(transcriptLines({u"x"_s}), SpeechLanguage::enUS,
                                                  TranslationLanguage::zhHans, TranslationEngine::ai, {}));
        QVERIFY(m_setup.center->lastError());
        // The normal answer has to be back before the step starts, or its own request would fail
        // as well.
        m_setup.gateway->answer([](const QString &, const QString &user) { return TranslationGateway::echo(user, u"译:"_s); });

        // Moving the clock on separates the time of the merge from the time the project was made,
        // so the updatedAt check below means something.
        m_setup.clock->advance(std::chrono::seconds(60));
        m_coordinator->translate(*made, *m_fixture.store);
        // The step starts from a clean slate.
        QVERIFY(!m_setup.center->lastError());
        // translate() returns before the work is done, and the runner is in the table at once,
        // without waiting for the event loop.
        QVERIFY(m_coordinator->existingTranslationRunner(made->id()));
        waitUntilIdle(made->id());

        QCOMPARE(stored(*made), (QStringList{u"0:fr:system:done:Bonjour"_s, u"0:zh-Hans:ai:done:译:Hello"_s,
                                             u"1:zh-Hans:ai:done:旧行"_s, u"2:zh-Hans:ai:done:译:World"_s}));
        QCOMPARE(made->updatedAt(), m_setup.clock->now());
        // The last request is the one to look at, because the failing "x" is in the list too. "Old
        // line" must not be in it.
        QCOMPARE(TranslationGateway::numberedLines(
                     TranslationGateway::userMessage(m_setup.gateway->completions().last())),
                 (QStringList{u"Hello"_s, u"World"_s}));
        // The merge was saved by the coordinator itself; the test doesn't call save after it.
        QVERIFY(!m_fixture.store->hasChanges());
    }

    void anUnknownTargetMeansChinese_data()
    {
        QTest::addColumn<QString>("target");
        // A null QString, the value of a project whose target was never chosen.
        QTest::newRow("empty") << QString();
        QTest::newRow("unknown") << u"klingon"_s;
    }
    void anUnknownTargetMeansChinese()
    {
        QFETCH(QString, target);
        MeetingProject *made = project({u"Hello"_s}, target);
        m_coordinator->translate(*made, *m_fixture.store);
        waitUntilIdle(made->id());
        // The result is stored under "zh-Hans", not under the unknown name.
        QCOMPARE(tst_translation_coordinator_detail::stored(*made), QStringList{u"0:zh-Hans:ai:done:译:Hello"_s});
    }

    void chosenLinesAreTranslatedAlone()
    {
        MeetingProject *made = project({u"One"_s, u"Two"_s, u"Three"_s});
        // An empty choice must not be taken to mean the whole transcript, and it starts no runner.
        m_coordinator->translateSegments({}, *made, *m_fixture.store);
        QVERIFY(!m_coordinator->existingTranslationRunner(made->id()));
        m_coordinator->translateSegments({made->transcript().at(1)}, *made, *m_fixture.store);
        waitUntilIdle(made->id());
        // The line keeps its id from the transcript, 1, although it was the only one sent.
        QCOMPARE(tst_translation_coordinator_detail::stored(*made), QStringList{u"1:zh-Hans:ai:done:译:Two"_s});
    }

    void withoutACentreNothingStarts()
    {
        MeetingProject *made = project({u"One"_s});
        // A line is waiting, so it is the absent centre that stops the work below, not a lack of
        // lines.
        made->setTranslations({tst_translation_coordinator_detail::waitingForPack(0, u"One"_s)});
        m_coordinator->setTranslationCenter(nullptr);
        m_coordinator->translate(*made, *m_fixture.store);
        // Going offline leads to the branch that would register a wait; without a centre that must
        // not happen either.
        m_setup.network->setPath(false);
        m_coordinator->fillOfflineTranslations(*made, *m_fixture.store);
        QVERIFY(!m_coordinator->existingTranslationRunner(made->id()));
        QVERIFY(m_coordinator->offlineFillWaiting().isEmpty());
    }

    // Online, only the lines that waited for the pack go again, to the on-device engine whatever the setting.
    void linesThatWaitedForThePackGoToTheSystemEngine()
    {
        using tst_translation_coordinator_detail::waitingForPack;
        MeetingProject *made = project({u"One"_s, u"Two"_s, u"Three"_s});
        // Two records wait for Chinese, one waits for French, and one is an ordinary AI failure.
        // Only the first two have both the project's target and the "offline-wait" mark.
        made->setTranslations(
            {waitingForPack(0, u"One"_s), waitingForPack(2, u"Three"_s), waitingForPack(1, u"Two"_s, u"fr"_s),
             TranslationSegment{1, u"zh-Hans"_s, QString(), TranslationSegment::State::failed, fnv1aHash(u"Two"_s),
                                u"ai"_s, Date()}});
        // Checked first, because the batch at the system engine shows that the setting is passed
        // over only if the setting is AI.
        QCOMPARE(TranslationCenter::currentEngine(), TranslationEngine::ai);
        m_coordinator->fillOfflineTranslations(*made, *m_fixture.store);
        waitUntilIdle(made->id());
        QCOMPARE(m_setup.systemBatches(), (QList<QStringList>{{u"One"_s, u"Three"_s}}));
        QVERIFY(m_setup.gateway->completions().isEmpty());
        QCOMPARE(tst_translation_coordinator_detail::stored(*made),
                 (QStringList{u"0:zh-Hans:system:done:zh-Hans:One"_s, u"1:fr:offline-wait:failed:"_s,
                              u"1:zh-Hans:ai:failed:"_s, u"2:zh-Hans:system:done:zh-Hans:Three"_s}));
    }

    void nothingToFillDoesNothing_data()
    {
        QTest::addColumn<bool>("online");
        QTest::newRow("online") << true;
        QTest::newRow("offline") << false;
    }
    void nothingToFillDoesNothing()
    {
        QFETCH(bool, online);
        MeetingProject *made = project({u"One"_s});
        // The waiting record is for Japanese while the project's target is Chinese, so there is
        // nothing to retry.
        made->setTranslations({tst_translation_coordinator_detail::waitingForPack(0, u"One"_s, u"ja"_s)});
        m_setup.network->setPath(online);
        m_coordinator->fillOfflineTranslations(*made, *m_fixture.store);
        QVERIFY(!m_coordinator->existingTranslationRunner(made->id()));
        // Offline, not even a wait is registered when no line would use it.
        QVERIFY(m_coordinator->offlineFillWaiting().isEmpty());
    }

    // Offline, calls for a project share one wait; 3 s after the network is back the lines are retried once.
    void offlineOneWaitAndOneRetry()
    {
        MeetingProject *made = project({u"One"_s});
        made->setTranslations({tst_translation_coordinator_detail::waitingForPack(0, u"One"_s)});
        m_setup.network->setPath(false);
        m_coordinator->fillOfflineTranslations(*made, *m_fixture.store);
        // The second call finds the first one's wait. The set couldn't show a doubled wait, since
        // it holds an id once; the single batch at the end does.
        m_coordinator->fillOfflineTranslations(*made, *m_fixture.store);
        QCOMPARE(m_coordinator->offlineFillWaiting(), QSet<QUuid>{made->id()});
        // Time alone doesn't end the wait: 30 s pass with the network still down.
        advance(30);
        QVERIFY(!m_coordinator->existingTranslationRunner(made->id()));

        m_setup.network->setPath(true);
        // Lets the waiting code notice the network before the clock moves, so that the 3 s are
        // counted from this moment.
        QCoreApplication::processEvents();
        // 2.9 s is just short of the delay and nothing has been sent; the next 0.1 s completes the
        // 3 s.
        advance(2.9);
        QVERIFY(m_setup.systemBatches().isEmpty());
        advance(0.1);
        // The project leaves the waiting set when the retry starts, not when the retry has
        // finished.
        QVERIFY(m_coordinator->offlineFillWaiting().isEmpty());
        waitUntilIdle(made->id());
        QCOMPARE(m_setup.systemBatches(), QList<QStringList>{{u"One"_s}});
        QCOMPARE(tst_translation_coordinator_detail::stored(*made),
                 QStringList{u"0:zh-Hans:system:done:zh-Hans:One"_s});
    }

    void aProjectBinnedWhileWaitingIsNotRetried()
    {
        MeetingProject *made = project({u"One"_s});
        made->setTranslations({tst_translation_coordinator_detail::waitingForPack(0, u"One"_s)});
        m_setup.network->setPath(false);
        m_coordinator->fillOfflineTranslations(*made, *m_fixture.store);
        // The project is binned after the wait was registered, so it has to be checked again when
        // the wait ends and not just at the call.
        made->setDeletedAt(m_setup.clock->now());
        m_setup.network->setPath(true);
        QCoreApplication::processEvents();
        advance(3);
        // The wait is still cleared away, though no retry follows from it.
        QVERIFY(m_coordinator->offlineFillWaiting().isEmpty());
        QVERIFY(!m_coordinator->existingTranslationRunner(made->id()));
        QVERIFY(m_setup.systemBatches().isEmpty());
    }

    // After an account change no runner is left; a batch in flight still writes its successful translations and
    // drops its failed ones. Removing one project's runner works the same way.
    void resettingRunnersKeepsOnlyFinishedTranslations_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("account change") << true;
        QTest::newRow("one project") << false;
    }
    void resettingRunnersKeepsOnlyFinishedTranslations()
    {
        QFETCH(bool, all);
        // The system engine is chosen because its scripted host can hold a batch back.
        Settings::standard().setString(u"translation.engine"_s, u"system"_s);
        systemLeavesTheLastLineOut();
        // Set before translate(), so that the session opened for this project is already held.
        m_setup.host->holdNewSessions = true;
        MeetingProject *made = project({u"One"_s, u"Two"_s});
        m_coordinator->translate(*made, *m_fixture.store);
        // The batch must be in flight before the runner is removed, otherwise there would be no
        // late result to test.
        QVERIFY(m_setup.host->firstBatchHeld());

        if (all)
            m_coordinator->resetTranslationRunners();
        else
            m_coordinator->removeTranslationRunner(made->id());
        // The runner is out of the table at once, while its batch is still held.
        QVERIFY(!m_coordinator->existingTranslationRunner(made->id()));
        m_setup.host->sessions.first()->release();
        // waitUntilIdle would return at once here, because the runner is gone already, so the late
        // write itself is awaited.
        QTRY_VERIFY_WITH_TIMEOUT(!made->translations().isEmpty(), pelko::test::kHangLimitMs);
        QCoreApplication::processEvents();
        // "Two" had no translation. A failed record for it would show up here as a second entry.
        QCOMPARE(tst_translation_coordinator_detail::stored(*made),
                 QStringList{u"0:zh-Hans:system:done:zh-Hans:One"_s});
    }

    // Results for a project that left its store change nothing; its runner stays until it is removed.
    void resultsForADeletedProjectAreDropped()
    {
        m_setup.host->holdNewSessions = true;
        Settings::standard().setString(u"translation.engine"_s, u"system"_s);
        MeetingProject *made = project({u"One"_s});
        // Copied now, because the project is removed below and must not be read after that.
        const QUuid id = made->id();
        m_coordinator->translate(*made, *m_fixture.store);
        QVERIFY(m_setup.host->firstBatchHeld());
        m_fixture.store->remove(made);
        QVERIFY(m_fixture.store->save());

        m_setup.host->sessions.first()->release();
        // The runner stays in the table here, so waitUntilIdle would never succeed; the end of the
        // work shows in pendingCount instead.
        QTRY_VERIFY_WITH_TIMEOUT(m_coordinator->existingTranslationRunner(id)->pendingCount() == 0,
            pelko::test::kHangLimitMs);
        QCoreApplication::processEvents();
        QVERIFY(m_coordinator->existingTranslationRunner(id));
        // A late write to the removed project would leave the store with unsaved changes.
        QVERIFY(!m_fixture.store->hasChanges());
        // Nothing else clears this runner, so it has to be removed by the project's id, which
        // works although the project is gone.
        m_coordinator->removeTranslationRunner(id);
        QVERIFY(!m_coordinator->existingTranslationRunner(id));
    }
};

PELKO_TEST(TranslationCoordinatorTest)
#include "tst_translation_coordinator.moc"
