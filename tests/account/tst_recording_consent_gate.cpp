/*
 * Tests the consent asked for before recording: which stored settings count as consent, how
 * acceptance of the terms is recorded, which version texts may go into a header, and what the
 * dialog's two buttons do. The gate keeps its answers in the standard Settings and shows its
 * dialog through the shared DialogCenter, so both are reset around each row. The version texts in
 * the rows must match the gate's current one.
 */
#include "account/recording_consent_gate.h"
#include "account_fixture.h"
#include "core/dialog_center.h"
#include "support/test_registry.h"

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class RecordingConsentGateTest : public QObject
{
    Q_OBJECT
    AccountFixture m_fixture;

private Q_SLOTS:
    void init()
    {
        m_fixture.setUp();
        DialogCenter::shared().setAlertPresenter({});
    }
    void cleanup()
    {
        // The dialog centre is shared, so a dialog left open by a failed check would still be
        // there for the next row.
        DialogCenter::shared().dismiss();
        m_fixture.tearDown();
    }

    void freshProfile()
    {
        QVERIFY(!RecordingConsentGate::storedConsent());
        QVERIFY(!RecordingConsentGate::termsAccepted());
        // The current version exists from the start, but the header stays empty until the terms
        // have been accepted.
        QCOMPARE(RecordingConsentGate::termsVersionHeader(), std::nullopt);
        QCOMPARE(RecordingConsentGate::termsVersion(), std::optional(u"2026-11-29"_s));
    }

    void storedConsent_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("cloud"); // 0 false, 1 true, 2 absent, 3 the text "false"
        QTest::addColumn<bool>("consent");
        // A missing cloud choice doesn't stand in the way of consent; only a stored false does, as
        // two rows below.
        QTest::newRow("current, no cloud choice") << u"2026-11-29"_s << 2 << true;
        QTest::newRow("current, cloud true") << u"2026-11-29"_s << 1 << true;
        QTest::newRow("current, cloud false") << u"2026-11-29"_s << 0 << false;
        // Text isn't a boolean, so this counts as no choice at all: consent holds and
        // cloudChoice() is empty.
        QTest::newRow("current, cloud as text") << u"2026-11-29"_s << 3 << true;
        // An outdated version outweighs a cloud choice of true.
        QTest::newRow("older version") << u"2025-06-01"_s << 1 << false;
    }
    void storedConsent()
    {
        QFETCH(QString, version);
        QFETCH(int, cloud);
        QFETCH(bool, consent);
        Settings &settings = Settings::standard();
        settings.setString(RecordingConsentGate::kRecordingVersionKey, version);
        if (cloud == 0 || cloud == 1)
            settings.setBool(RecordingConsentGate::kCloudTranscriptionKey, cloud == 1);
        else if (cloud == 3)
            settings.setString(RecordingConsentGate::kCloudTranscriptionKey, u"false"_s);
        QCOMPARE(RecordingConsentGate::storedConsent(), consent);
        QCOMPARE(RecordingConsentGate::cloudChoice().has_value(), cloud == 0 || cloud == 1);
    }

    void termsRecords()
    {
        // Moving the clock first shows that the recorded time is that of the acceptance and not of
        // the set-up.
        m_fixture.clock->advance(90s);
        RecordingConsentGate::recordTermsAcceptance();
        QVERIFY(RecordingConsentGate::termsAccepted());
        QCOMPARE(RecordingConsentGate::termsVersionHeader(), std::optional(u"2026-11-29"_s));
        QCOMPARE(Settings::standard().doubleValue(RecordingConsentGate::kTermsAtKey),
                 std::optional(m_fixture.clock->now().timeIntervalSinceReferenceDate()));
        // Read from the file again: the records outlive the process.
        Settings reread(Settings::standard().filePath());
        QCOMPARE(reread.stringValue(RecordingConsentGate::kTermsVersionKey), std::optional(u"2026-11-29"_s));
    }

    void headerSafe_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("safe");
        QTest::newRow("current") << u"2026-11-29"_s << true;
        QTest::newRow("dots and underscores") << u"v1.2_beta"_s << true;
        // 32 is the longest length allowed, tested here and one past it in the next row.
        QTest::newRow("32 characters") << QString(32, u'a') << true;
        QTest::newRow("33 characters") << QString(33, u'a') << false;
        // CR LF would end the header line early.
        QTest::newRow("CR LF") << u"2026\r\n"_s << false;
        QTest::newRow("space") << u"2026 11"_s << false;
        // These full-width characters are digits in Unicode, so a check with QChar::isDigit would
        // let them through.
        QTest::newRow("non-ASCII digit") << u"２０２６"_s << false;
    }
    void headerSafe()
    {
        QFETCH(QString, version);
        QFETCH(bool, safe);
        QCOMPARE(RecordingConsentGate::isHeaderSafe(version), safe);
    }

    void gate_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::newRow("agree") << true;
        QTest::newRow("cancel") << false;
    }
    void gate()
    {
        QFETCH(bool, agree);
        QStringList log;
        // Both callbacks write to one log, so their order can be checked as well as their number.
        RecordingConsentGate::present([&log] { log << u"continue"_s; }, [&log] { log << u"close"_s; });
        const std::optional<DialogModel> dialog = DialogCenter::shared().current();
        QVERIFY(dialog);
        QCOMPARE(dialog->title, u"Before You Record"_s);
        QCOMPARE(dialog->message.split(u"\n\n"_s).size(), 3);
        QCOMPARE(dialog->actions.size(), 2);
        QCOMPARE(dialog->actions[0].title, u"Agree and Start Recording"_s);
        QCOMPARE(dialog->actions[1].title, u"Cancel"_s);
        QCOMPARE(dialog->actions[1].kind, DialogAction::Kind::cancel);
        DialogCenter::shared().choose(dialog->id, dialog->actions[agree ? 0 : 1].id);
        // On agreement close runs before continue; on cancelling, close runs alone.
        QCOMPARE(log, agree ? (QStringList{u"close"_s, u"continue"_s}) : QStringList{u"close"_s});
        QCOMPARE(RecordingConsentGate::storedConsent(), agree);
        // Cancelling stores nothing, not even a refusal, so the profile looks as if the question
        // had not been asked.
        if (!agree)
            for (const QString &key : {RecordingConsentGate::kRecordingVersionKey, RecordingConsentGate::kCloudTranscriptionKey})
                QVERIFY(!Settings::standard().contains(key));
    }
};

PELKO_TEST(RecordingConsentGateTest)

#include "tst_recording_consent_gate.moc"
