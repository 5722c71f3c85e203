// Settings' switches flipped the way a screen reader flips them (the accessible element's Press action), in the
// main window's own Settings page: the switch turns and its setting is stored, once, and read back by the next
// launch from the settings file; the switch following its setting when something else writes it stores nothing.
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "core/settings.h"
#include "core/stored_settings.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "ui/kit/elastic_switch.h"
#include "ui/settings/course_settings_section.h"
#include "ui/settings/settings_form.h"
#include "ui/settings/settings_view.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_settings_switches_in_window_detail {

// The row on the Settings page whose switch stores `key`.
SettingsSwitchRow *rowOf(SettingsView &view, const QString &key)
{
    if (key == QLatin1StringView(kVoiceBoostKey))
        return view.voiceBoostRow();
    if (key == QLatin1StringView(kDeepgramKeytermsKey))
        return view.keytermsRow();
    auto *courses = view.findChild<CourseSettingsSection *>();
    return key == QLatin1StringView(kNotesChainedKey) && courses ? courses->chainedRow() : nullptr;
}

// The main window open on Settings; its page once it shows, or none.
SettingsView *openSettings(PelkoApp &app, MainWindow *&window)
{
    window = app.openMainWindow();
    if (!QTest::qWaitForWindowExposed(window))
        return nullptr;
    app.router().navigate(Route::settings());
    SettingsView *settings = nullptr;
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT((settings = window->findChild<SettingsView *>()) && settings->isVisible(),
                                 test::kHangLimitMs);
    }();
    return QTest::currentTestFailed() ? nullptr : settings;
}

// The switch's own element for assistive technologies, told to do its Press action, as AT-SPI's "Press" does.
void pressAccessibly(ElasticSwitch *control)
{
    QAccessibleInterface *element = QAccessible::queryAccessibleInterface(control);
    QVERIFY(element && element->actionInterface());
    QVERIFY(element->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    element->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

} // namespace pelko::tst_settings_switches_in_window_detail

class SettingsSwitchesInWindowTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;

private Q_SLOTS:
    void init()
    {
        using namespace pelko;
        // The profile's own settings file, so that a later launch reads what this one stored.
        Settings::setStandard(nullptr);
        m_server = std::make_unique<test::FakeServer>();
        QVERIFY(m_server->start());
        qputenv(kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
        // Signed in, so that the cloud engine's rows (the course keyword hints) show.
        QVERIFY(KeychainStore::save(u"{\"session_token\":\"tok\",\"user\":{\"id\":\"u\",\"providers\":[]}}"_s,
                                    KeychainStore::Key::accountSession));
    }
    void cleanup()
    {
        using namespace pelko;
        KeychainStore::remove(KeychainStore::Key::accountSession);
        qunsetenv(kAPIBaseURLVariable);
        m_server.reset();
        Settings::setStandard(std::make_shared<Settings>());
    }

    void pressStoresTheSetting_data()
    {
        using namespace pelko;
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("byDefault");
        QTest::newRow("Voice Boost") << QString::fromLatin1(kVoiceBoostKey) << true;
        QTest::newRow("Course keyword hints") << QString::fromLatin1(kDeepgramKeytermsKey) << true;
        QTest::newRow("Link Notes in a Course") << QString::fromLatin1(kNotesChainedKey) << false;
    }
    void pressStoresTheSetting()
    {
        using namespace pelko;
        namespace d = tst_settings_switches_in_window_detail;
        QFETCH(QString, key);
        QFETCH(bool, byDefault);
        {
            PelkoApp app;
            MainWindow *window = nullptr;
            SettingsView *settings = d::openSettings(app, window);
            QVERIFY(settings);
            const auto close = qScopeGuard([window] { window->close(); });
            SettingsSwitchRow *row = d::rowOf(*settings, key);
            QVERIFY(row && row->isVisible());
            ElasticSwitch *control = row->toggle();
            QCOMPARE(control->isChecked(), byDefault);
            QVERIFY(!Settings::standard().contains(key));

            // Each press turns the switch and stores its new state, once.
            QSignalSpy writes(&Settings::standard(), &Settings::valueChanged);
            for (const bool on : {!byDefault, byDefault, !byDefault}) {
                writes.clear();
                d::pressAccessibly(control);
                QCOMPARE(control->isChecked(), on);
                QCOMPARE(Settings::standard().boolValue(key), std::optional(on));
                int written = 0;
                for (const QList<QVariant> &write : std::as_const(writes))
                    written += write.first().toString() == key;
                QCOMPARE(written, 1);
            }

            // Written elsewhere, the switch follows and stores nothing of its own: a setting taken away goes back
            // to its default without the default being stored.
            Settings::standard().remove(key);
            QCOMPARE(control->isChecked(), byDefault);
            QVERIFY(!Settings::standard().contains(key));
            Settings::standard().setBool(key, !byDefault);
            QCOMPARE(control->isChecked(), !byDefault);
        }

        // The next launch reads the choice from the settings file and shows it.
        Settings::setStandard(nullptr);
        QCOMPARE(Settings::standard().boolValue(key), std::optional(!byDefault));
        PelkoApp app;
        MainWindow *window = nullptr;
        SettingsView *settings = d::openSettings(app, window);
        QVERIFY(settings);
        const auto close = qScopeGuard([window] { window->close(); });
        SettingsSwitchRow *row = d::rowOf(*settings, key);
        QVERIFY(row);
        QCOMPARE(row->toggle()->isChecked(), !byDefault);
    }
};

PELKO_TEST(SettingsSwitchesInWindowTest)
#include "tst_settings_switches_in_window.moc"
