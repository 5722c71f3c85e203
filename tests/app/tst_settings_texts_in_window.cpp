// What Settings tells a guest on this desktop, read in the main window's own pages: the sign-in notice under
// recording speaks of recordings to come (nothing records), Data & Privacy says the text is not synced rather than
// waiting and that feedback leaves on a click, and Offline says that this system has no offline translation at
// all rather than that its version is too old.
#include "app/main_window.h"
#include "account/account_store.h"
#include "app/pelko_app.h"
#include "core/settings.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "ui/onboarding/pelko_loader.h"
#include "ui/settings/mac_privacy_data_sections.h"
#include "ui/settings/offline_pack_section.h"
#include "ui/settings/settings_form.h"
#include "ui/settings/settings_view.h"
#include "window_roads.h"

#include <QDialog>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::tst_settings_texts_in_window_detail {

// Every text a label in `page` shows, one per line.
QString shownTexts(const QWidget *page)
{
    QStringList texts;
    for (const QLabel *label : page->findChildren<QLabel *>())
        texts << label->text();
    return texts.join(u'\n');
}

} // namespace pelko::tst_settings_texts_in_window_detail

class SettingsTextsInWindowTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;

private Q_SLOTS:
    void init()
    {
        using namespace pelko;
        Settings::setStandard(std::make_shared<Settings>());
        m_server = std::make_unique<test::FakeServer>();
        QVERIFY(m_server->start());
        qputenv(kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
        KeychainStore::remove(KeychainStore::Key::accountSession);
    }
    void cleanup()
    {
        qunsetenv(pelko::kAPIBaseURLVariable);
        m_server.reset();
    }

    void guestReadsTrueSettings()
    {
        using namespace pelko;
        namespace d = tst_settings_texts_in_window_detail;
        PelkoApp app;
        QVERIFY(!app.account().isSignedIn());
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // Settings: nothing records, so the notice cannot speak of "this recording".
        app.router().navigate(Route::settings());
        SettingsView *settings = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((settings = window->findChild<SettingsView *>()) && settings->isVisible(),
                                 test::kHangLimitMs);
        QVERIFY(settings->signInNotice()->isVisible());
        QCOMPARE(settings->signInNotice()->text(),
                 u"Sign in to use cloud transcription. Until then, recordings use on-device recognition"_s);

        // Data & Privacy: a guest's text is not synced, and feedback goes on a click.
        QDialog *privacy = test::openSettingsSubpage(app.router(), window, u"privacy"_s);
        QVERIFY(privacy);
        auto *sections = privacy->findChild<MacPrivacyDataSections *>();
        QVERIFY(sections);
        QCOMPARE(sections->syncText()->text(), u"Off (not signed in)"_s);
        QVERIFY(!sections->syncLoader()->isVisible());
        const QString privacyTexts = d::shownTexts(privacy);
        QVERIFY2(privacyTexts.contains(u"Feedback is sent only when you click Send"_s), qPrintable(privacyTexts));
        QVERIFY2(!privacyTexts.contains(u"tap"_s), qPrintable(privacyTexts));
        privacy->reject();
        QTRY_VERIFY_WITH_TIMEOUT(!settings->subpageSheet() || !settings->subpageSheet()->isVisible(),
                                 test::kHangLimitMs);

        // Offline: Linux has no offline translation, whatever its version.
        QDialog *offline = test::openSettingsSubpage(app.router(), window, u"offline"_s);
        QVERIFY(offline);
        auto *pack = offline->findChild<OfflinePackSection *>();
        QVERIFY(pack);
        QTRY_COMPARE_WITH_TIMEOUT(pack->translationRow()->status(), u"Offline translation isn’t available on Linux"_s,
                                  test::kHangLimitMs);
        offline->reject();
        window->close();
    }
};

PELKO_TEST(SettingsTextsInWindowTest)
#include "tst_settings_texts_in_window.moc"
