// The answers to a check for updates from the menu, as the user meets them: the updater reads the fake web site
// and the window's dialog host shows the card.
#include "account/account_fixture.h"
#include "app/update_check_dialogs.h"
#include "core/dialog_center.h"
#include "notices/web_update_offer.h"
#include "notices/web_updater.h"
#include "support/animation_stepper.h"
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/dialog_host.h"
#include "ui/kit/kit_looks.h"

#include <QImage>
#include <QJsonObject>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

// One updater and one window serve both answers of a row, so the second check also runs after an
// earlier card was closed. Each pass sets the server's reply, awaits the check, reads the dialog
// from the shared DialogCenter, then closes it through its only button.
class UpdateCheckDialogsTest : public QObject
{
    Q_OBJECT
    AccountFixture f;
    std::unique_ptr<SiteOriginOverride> m_site;

private Q_SLOTS:
    void init()
    {
        f.setUp();
        // Takes its address from the fixture's server, so it can only be made after setUp.
        m_site = std::make_unique<SiteOriginOverride>(f.server->baseUrl().toString().toUtf8());
    }
    void cleanup()
    {
        // The override names the fixture's server, so it goes before tearDown.
        m_site.reset();
        // A failed QVERIFY or QCOMPARE leaves the test at once, perhaps with a dialog still open
        // in the shared centre.
        DialogCenter::shared().dismiss();
        f.tearDown();
        // The test empties the shared alert presenter; this installs the alerts again for whatever
        // runs next.
        installDialogAlerts();
    }

    void menuCheckAnswers_data() { kit_test::addLookAndLanguageRows(); }
    void menuCheckAnswers()
    {
        const kit_test::RowLook look;
        QFETCH(bool, chinese);
        QWidget window;
        window.resize(900, 600);
        auto *host = new DialogHost(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        DialogCenter::shared().setAlertPresenter({});

        // The updater keeps a pointer to this holder, so it is declared first and destroyed last.
        WebUpdateOffer holder;
        WebUpdater::Environment environment;
        environment.clock = f.clock.get();
        environment.offer = &holder;
        environment.versionText = u"2.3.0"_s;
        environment.buildText = u"56"_s;
        environment.systemVersion = u"12"_s;
        WebUpdater updater(environment);
        connectUpdateCheckDialogs(updater, &window);

        struct Answer {
            QString name;
            // A QJsonValue, as one answer sends a number and the other a string.
            QJsonValue build;
            QString title;
            QString message;
        };
        QString origin = f.server->baseUrl().toString();
        // Without this, an origin ending in a slash would give "//#download" in the expected
        // message.
        while (origin.endsWith(u'/'))
            origin.chop(1);
        const QString page = origin + u"/#download"_s;
        // The build decides, not the version: the site names 2.4.0 in both replies, yet build 56
        // equals the running 56 and counts as up to date. "57a" is no number, so the check fails
        // although the reply is a 200.
        const QList<Answer> answers{
            {u"up-to-date"_s, 56, chinese ? u"已是最新版本"_s : u"You’re Up to Date"_s,
             chinese ? u"Pelko 2.3.0 是目前的最新版本。"_s : u"Pelko 2.3.0 is the latest version."_s},
            {u"check-failed"_s, u"57a"_s, chinese ? u"没能检查更新"_s : u"Couldn’t Check for Updates"_s,
             chinese ? u"请检查网络后再试，或到官网下载最新版："_s + page
                     : u"Check your connection and try again, or download the latest version from our website: "_s
                           + page},
        };
        for (const Answer &answer : answers) {
            f.server->route("GET", u"/linux/latest.json"_s,
                            FakeResponse::json(200, QJsonObject{{u"version"_s, u"2.4.0"_s},
                                                                {u"build"_s, answer.build},
                                                                {u"url"_s, u"https://pelko.app/linux/p.deb"_s},
                                                                {u"sha256"_s, u"ab"_s}}));
            await(updater.checkForUpdates(true));
            // A copy, so its ids and texts stay usable once the centre's dialog changes.
            const std::optional<DialogModel> shown = DialogCenter::shared().current();
            QVERIFY2(shown, qPrintable(answer.name));
            QCOMPARE(shown->title, answer.title);
            QCOMPARE(shown->message, answer.message);
            QCOMPARE(shown->width, 400.0);
            QCOMPARE(shown->actions.size(), 1);
            QCOMPARE(shown->actions.first().title, chinese ? u"好"_s : u"OK"_s);
            QCOMPARE(shown->actions.first().kind, DialogAction::Kind::normal);
            // Neither answer may leave an update on offer.
            QVERIFY(!holder.offer());

            // The host is stepped first, and its card is checked before its own animations are
            // stepped, so the picture shows the card at rest.
            test::stepAnimations(host, 1500);
            QVERIFY(host->card());
            test::stepAnimations(host->card(), 1500);
            const QString path = test::saveWidgetPng(&window, u"update-check-"_s + answer.name + u"-"_s + look.suffix());
            QVERIFY(!QImage(path).isNull());
            DialogCenter::shared().choose(shown->id, shown->actions.first().id);
            // The centre must be empty here, or the next pass could read this dialog as its own
            // answer.
            QVERIFY(!DialogCenter::shared().current());
            test::stepAnimations(host, 1500);
        }
    }
};

PELKO_TEST(UpdateCheckDialogsTest)

#include "tst_update_check_dialogs.moc"
