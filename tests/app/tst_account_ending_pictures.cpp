// The three dialogs of an ended session as the user meets them: the card of the dialog host over the main window.
#include "account/account_store_fixture.h"
#include "core/dialog_center.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/dialog_host.h"
#include "ui/kit/kit_looks.h"

#include <QImage>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

// Runs three ways a session can end against a fake server and saves a picture of the dialog each
// one raises. Each data row sets a look and language, then one window and its dialog host serve
// all three endings in turn. The checks cover the dialog, the signed-out state and a readable
// picture file; the pixels are compared with nothing.
class AccountEndingPicturesTest : public QObject
{
    Q_OBJECT
    AccountStoreFixture f;

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup()
    {
        f.tearDown();
        // Undoes the cleared presenter of pictures(), which lives in the shared dialog center; a
        // failed check returns early from the test, so the restoring is done here.
        installDialogAlerts();
    }

    void pictures_data()
    {
        kit_test::addLookAndLanguageRows();
    }
    void pictures()
    {
        const kit_test::RowLook look;
        QWidget window;
        window.resize(900, 600);
        auto *host = new DialogHost(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // With no alert presenter the dialog has to appear as the host's card, which is what gets
        // pictured.
        DialogCenter::shared().setAlertPresenter({});

        struct Ending {
            QString name;
            std::function<void()> run;
        };
        const QList<Ending> endings{
            {u"replaced"_s, [this] { f.store->handleSessionReplaced(std::nullopt); }},
            {u"sign-in-again"_s, [this] { f.store->handleUnauthorized(u"tok-1"_s); }},
            {u"disabled"_s,
             [this] {
                 f.server->route("GET", u"/v1/me"_s,
                                 FakeResponse::json(403, QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, u"account_banned"_s}}}}));
                 await(f.store->refreshUser());
             }},
        };
        for (const Ending &ending : endings) {
            // The previous ending signed the account out, so each round needs a new session to
            // end.
            f.signIn();
            ending.run();
            QVERIFY2(DialogCenter::shared().current(), qPrintable(ending.name));
            QVERIFY(!f.store->isSignedIn());
            test::stepAnimations(host, 1500);
            QVERIFY(host->card());
            test::stepAnimations(host->card(), 1500);
            const QString path = test::saveWidgetPng(&window, u"account-ending-"_s + ending.name + u"-"_s + look.suffix());
            QVERIFY(!QImage(path).isNull());
            // Without this, the next round's check for a current dialog could pass on this one.
            DialogCenter::shared().dismiss();
            test::stepAnimations(host, 1500);
        }
    }
};

PELKO_TEST(AccountEndingPicturesTest)

#include "tst_account_ending_pictures.moc"
