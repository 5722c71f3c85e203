// Pictures of the manage page signed in: with the pending and the rejected review notice, with the address editor
// and the code editor open, and scrolled to its lower sections; light and dark, English and Chinese.
#include "account/account_store_fixture.h"
#include "core/settings.h"
#include "support/animation_stepper.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "sync/sync_engine.h"
#include "ui/account/manage/account_manage_view.h"
#include "ui/account/manage/profile_review_notice.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/theme_colors.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

using namespace pelko;
using namespace pelko::test;
using namespace Qt::StringLiterals;

// Every look and language row runs states() once, which builds two views in turn over the same
// store and sync engine and saves five pictures: pending notice, address editor, rejected notice,
// lower sections and code editor. The fake server's replies and the stored review field decide
// what a view shows, so each is set before the view that reads it. The second view relies on the
// sign-in made ahead of the first.
class AccountManagePicturesTest : public QObject
{
    Q_OBJECT
    AccountStoreFixture f;

    // The replies go in before the store signs in, so a request set off by the sign-in already
    // finds them. The same fields serve the server's user and the local one, which keeps name and
    // address equal in both.
    void signIn(const QJsonObject &review)
    {
        const QJsonObject fields{{u"email"_s, u"ana.lindqvist@example.com"_s}, {u"display_name"_s, u"Ana Lindqvist"_s}};
        f.reply("GET", u"/v1/me"_s, 200, userJson(u"U1"_s, fields));
        f.reply("GET", u"/v1/me/profile-review"_s, 200, review);
        f.signIn(u"tok-1"_s, u"U1"_s, fields);
    }
    // A failed QVERIFY leaves only this helper: the row is marked as failed, but states() goes on
    // to its next picture.
    static void snap(AccountManageView &view, const QString &name)
    {
        // The state at rest: a form that replaced another has faded in and the area taken its height.
        stepAnimations(&view, 2000);
        // processEvents() alone does not carry out a deleteLater() made at this loop level, so the
        // deletions are sent explicitly. Otherwise a replaced form could still be in the picture.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QTest::qWait(20);
        QVERIFY(!saveWidgetPng(&view, name).isEmpty());
    }

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void states_data() { kit_test::addLookAndLanguageRows(); }
    void states()
    {
        kit_test::RowLook look;
        SyncEngine engine;
        // Ten minutes before the fixture's clock, not the real one.
        engine.setLastSyncedAt(f.clock->now().addingTimeInterval(-600));
        // The view stands here without a host window, so it fills its own background with the
        // theme's window colour.
        const auto paint = [](QWidget *widget) {
            widget->setAutoFillBackground(true);
            QPalette palette = widget->palette();
            palette.setColor(QPalette::Window, themeWindowBackground().color());
            widget->setPalette(palette);
        };

        Settings::standard().setString(QString(kProfileReviewLastFieldKey), u"avatar"_s);
        signIn(QJsonObject{{u"status"_s, u"pending"_s}});
        {
            AccountManageView view(*f.store, [] {}, &engine);
            paint(&view);
            view.resize(480, AccountManageView::kHeight);
            view.show();
            // The review reply arrives through the event loop, so the notice is not there right
            // after show().
            QTRY_VERIFY_WITH_TIMEOUT(view.reviewNotice()->isVisibleTo(&view), kHangLimitMs);
            snap(view, u"account-manage-pending-"_s + look.suffix());
            view.startEmailEdit();
            view.emailField()->setText(u"new@example.com"_s);
            snap(view, u"account-manage-email-editor-"_s + look.suffix());
        }
        Settings::standard().setString(QString(kProfileReviewLastFieldKey), u"name"_s);
        f.reply("GET", u"/v1/me/profile-review"_s, 200,
                QJsonObject{{u"status"_s, u"rejected"_s}, {u"message"_s, u"no"_s}});
        f.reply("POST", u"/v1/me/email/start"_s, 200, QJsonObject{{u"ok"_s, true}});
        // The sync state changes between the two blocks, while no view exists.
        engine.setSyncingForTesting(true);
        {
            AccountManageView view(*f.store, [] {}, &engine);
            paint(&view);
            view.resize(480, AccountManageView::kHeight);
            view.show();
            // Visibility comes first because the notice's content is read through a pointer; the
            // rejected flag then tells this notice from a pending one.
            QTRY_VERIFY_WITH_TIMEOUT(view.reviewNotice()->isVisibleTo(&view)
                                         && view.reviewNotice()->content()->rejected,
                                     kHangLimitMs);
            snap(view, u"account-manage-rejected-"_s + look.suffix());
            // The lower sections: devices and Sign Out.
            if (auto *scroll = view.findChild<QScrollArea *>())
                scroll->ensureWidgetVisible(view.signOutButton());
            snap(view, u"account-manage-lower-"_s + look.suffix());
            view.startEmailEdit();
            view.emailField()->setText(u"new@example.com"_s);
            view.sendEmailCode();
            // The code editor replaces the address editor only after the server's answer to the
            // start request.
            QTRY_VERIFY_WITH_TIMEOUT(view.editing() == AccountManageView::Editing::emailCode, kHangLimitMs);
            snap(view, u"account-manage-code-editor-"_s + look.suffix());
        }
    }
};

PELKO_TEST(AccountManagePicturesTest)

#include "tst_account_manage_pictures.moc"
