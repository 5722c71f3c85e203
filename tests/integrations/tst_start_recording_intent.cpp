/*
 * Checks what StartRecordingIntent::perform answers for combinations of stored setting, running
 * recording and unfinished onboarding, and what it does to the shared QuickRecordRequest.
 * answers_data() works out the expected sentence per row; answers() stores the setting, calls
 * perform twice and watches the pending flag, its signal and the third callback. Settings,
 * language and the request are shared by the whole process, so init() and cleanup() reset them
 * around each row.
 */
#include "core/app_language.h"
#include "core/settings.h"
#include "integrations/quick_record_request.h"
#include "integrations/start_recording_intent.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

class StartRecordingIntentTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The absent rows store nothing, so they depend on a newly made Settings object and not
        // the one the last row wrote to.
        Settings::setStandard(std::make_shared<Settings>());
        QuickRecordRequest::shared().setPending(false);
    }
    void cleanup()
    {
        QuickRecordRequest::shared().setPending(false);
        AppLanguage::resetForTesting();
        Settings::setStandard(nullptr);
    }

    void answers_data()
    {
        QTest::addColumn<QVariant>("enabled"); // invalid: never written
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("onboarding");
        QTest::addColumn<QString>("answer");
        const QString off = u"快捷录音已在 Pelko 设置里关闭。"_s;
        const QString busy = u"Pelko 已经在录音了。"_s;
        const QString signIn = u"请先在 Pelko 里完成登录。"_s;
        const QString starting = u"正在开始录音…"_s;
        const QList<QVariant> settings{QVariant(), QVariant(false), QVariant(true), QVariant(u"no"_s)};
        for (const QVariant &enabled : settings) {
            for (const bool recording : {false, true}) {
                for (const bool onboarding : {false, true}) {
                    // An invalid QVariant also gives false from toBool(), so the type test keeps
                    // absent rows from counting as off. The text "no" is not a bool and does not
                    // count as off either.
                    const bool isOff = enabled.typeId() == QMetaType::Bool && !enabled.toBool();
                    // The order sets which answer wins: with true, recording and onboarding
                    // together it is busy. Only idle/done with absent, true or "no" starts, 3 of
                    // the 16 rows.
                    const QString answer = isOff ? off : recording ? busy : onboarding ? signIn : starting;
                    QTest::addRow("%s/%s/%s", enabled.isValid() ? qPrintable(enabled.toString()) : "absent",
                                  recording ? "recording" : "idle", onboarding ? "onboarding" : "done")
                        << enabled << recording << onboarding << answer;
                }
            }
        }
    }
    void answers()
    {
        QFETCH(QVariant, enabled);
        QFETCH(bool, recording);
        QFETCH(bool, onboarding);
        QFETCH(QString, answer);
        AppLanguage::applyLive(AppLanguage::zhHans);
        Settings &settings = Settings::standard();
        if (enabled.typeId() == QMetaType::Bool)
            settings.setBool(u"quickRecord.enabled"_s, enabled.toBool());
        else if (enabled.isValid())
            settings.setString(u"quickRecord.enabled"_s, enabled.toString());
        int yielded = 0;
        const StartRecordingIntent::Services services{[recording] { return recording; },
                                                      [onboarding] { return onboarding; }, [&yielded] { ++yielded; }};
        QSignalSpy changed(&QuickRecordRequest::shared(), &QuickRecordRequest::pendingChanged);
        QCOMPARE(StartRecordingIntent::perform(services), answer);
        const bool starts = answer == u"正在开始录音…"_s;
        QCOMPARE(QuickRecordRequest::shared().pending(), starts);
        QCOMPARE(yielded, starts ? 1 : 0);
        QCOMPARE(changed.size(), starts ? 1 : 0);
        // Asked again while the request waits: the same answer, and nobody is told again.
        QCOMPARE(StartRecordingIntent::perform(services), answer);
        // The spy is not cleared between the calls, so 1 here is still the first call's signal.
        QCOMPARE(changed.size(), starts ? 1 : 0);
    }

    void englishAnswers()
    {
        AppLanguage::applyLive(AppLanguage::en);
        // No setting is written here, so the answer also relies on an absent one not counting as
        // off.
        const StartRecordingIntent::Services services{[] { return true; }, [] { return false; }, [] {}};
        QCOMPARE(StartRecordingIntent::perform(services), u"Pelko is already recording."_s);
    }
};

PELKO_TEST(StartRecordingIntentTest)
#include "tst_start_recording_intent.moc"
