/*
 * Builds one window by hand with the account widgets in their normal, disabled, busy and
 * part-filled states, and saves two pictures of it for each row of theme, look and language. The
 * look and theme are applied first, since colours and texts are read while the widgets are built.
 * Two columns are then filled, the window is shown and made active, and focus is given to one code
 * field and then another. Animations are stepped between each focus change and its picture.
 */
#include "core/bilingual_text.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "sync/sync_engine.h"
#include "ui/account/account_text.h"
#include "ui/account/error_line.h"
#include "ui/account/widgets/account_button_styles.h"
#include "ui/account/widgets/apple_sign_in_button.h"
#include "ui/account/widgets/auth_labels.h"
#include "ui/account/widgets/code_field.h"
#include "ui/account/widgets/sync_cloud_icon.h"
#include "ui/account/widgets/themed_list_row.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using namespace pelko;
using namespace Qt::StringLiterals;

// Every account widget on one page, in light and dark, English and Chinese, under the default theme and Sage.
class AccountWidgetPicturesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Two themes, two looks and two languages make eight rows, with names such as Sage-dark-zh.
    void pictures_data()
    {
        QTest::addColumn<QString>("look");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("theme");
        for (const QString &theme : {u"PelkoBlue"_s, u"Sage"_s}) {
            for (const QString &look : {u"light"_s, u"dark"_s}) {
                for (bool chinese : {false, true}) {
                    const QString name = theme + u'-' + look + (chinese ? u"-zh"_s : u"-en"_s);
                    QTest::newRow(qPrintable(name)) << look << chinese << theme;
                }
            }
        }
    }
    void pictures()
    {
        kit_test::RowLook look;
        QFETCH(QString, theme);
        // Must come before the palette below, which takes the window colour as a plain value at
        // that moment.
        ThemeStore::shared().adopt(ColorTheme::theme(theme), Date::now());

        QWidget page;
        page.setAutoFillBackground(true);
        QPalette palette = page.palette();
        palette.setColor(QPalette::Window, themeWindowBackground().color());
        page.setPalette(palette);
        page.resize(760, 640);
        // This layout is installed on the page, and the columns are added to it before they are
        // filled. Widgets put into them therefore become children of the page, which deletes them
        // when the test returns, even after a failed check.
        auto *columns = new QHBoxLayout(&page);
        columns->setContentsMargins(24, 24, 24, 24);
        columns->setSpacing(28);
        auto *left = new QVBoxLayout;
        auto *right = new QVBoxLayout;
        left->setSpacing(10);
        right->setSpacing(14);
        columns->addLayout(left, 1);
        columns->addLayout(right, 1);

        auto *header = new QHBoxLayout;
        header->addWidget(new SheetIconButton(u"chevron.left"_s, bilingualText(u"返回"_s, u"Back"_s), [] {}));
        header->addStretch(1);
        header->addWidget(new SheetIconButton(u"xmark"_s, bilingualText(u"关闭"_s, u"Close"_s), [] {}));
        // The two buttons have no parent until here; adding the row to a column that already
        // belongs to the page gives them one. The row of clouds further down works the same way.
        left->addLayout(header);

        const QString send = bilingualText(u"发送验证码"_s, u"Send Code"_s);
        left->addWidget(makeAuthButton(send, true));
        StyledButton *filledOff = makeAuthButton(send, true);
        filledOff->setEnabled(false);
        left->addWidget(filledOff);
        // Buttons made with an empty text get a label widget through setContent() instead, which
        // can hold more than plain words, here the busy state.
        StyledButton *busy = makeAuthButton({}, true);
        busy->setContent(busyButtonLabel(true, bilingualText(u"登录"_s, u"Sign In"_s)));
        left->addWidget(busy);
        // Handed over as a function and not as a colour, so a label can ask for the current colour
        // whenever it needs it.
        const auto primary = [] { return primaryTextColor(); };
        StyledButton *email = makeAuthButton({}, false);
        email->setContent(new AuthLabel(u"envelope.fill"_s, bilingualText(u"用邮箱继续"_s, u"Continue with Email"_s),
                                        bilingualText(u"上次使用"_s, u"Last used"_s), primary));
        left->addWidget(email);
        StyledButton *google = makeAuthButton({}, false);
        google->setContent(new GoogleAuthLabel(bilingualText(u"用 Google 继续"_s, u"Continue with Google"_s), primary));
        left->addWidget(google);
        StyledButton *outlinedOff = makeAuthButton(bilingualText(u"取消"_s, u"Cancel"_s), false);
        outlinedOff->setEnabled(false);
        left->addWidget(outlinedOff);
        auto *apple = new AppleSignInFillButton(16, [] {});
        apple->setFixedHeight(44);
        left->addWidget(apple);
        auto *appleOff = new AppleSignInFillButton(16, [] {});
        appleOff->setFixedHeight(44);
        appleOff->setEnabled(false);
        left->addWidget(appleOff);
        auto *error = new ErrorLine;
        error->setText(bilingualText(u"验证码不对，请检查邮件里的 6 位数字后再试一次。"_s,
                                     u"That code didn't work. Check the six digits in the e-mail and try again."_s));
        left->addWidget(error);
        left->addStretch(1);

        auto *empty = new CodeField(44, [] {});
        auto *half = new CodeField(44, [] {});
        auto *full = new CodeField(44, [] {});
        // Three of six digits here and all six below, so the fields show the empty, part-filled
        // and complete states. Their callbacks do nothing, so a complete code starts no sign-in.
        half->setCode(u"482"_s);
        full->setCode(u"482913"_s);
        for (CodeField *field : {empty, half, full})
            right->addWidget(field);

        auto *clouds = new QHBoxLayout;
        clouds->setSpacing(18);
        // One engine for each state of the icon: the first is left as built, the second is
        // syncing, the third holds an error and the fourth has just synced.
        std::array<SyncEngine, 4> engines;
        engines[1].setSyncingForTesting(true);
        engines[2].setLastError(u"offline"_s);
        engines[3].setLastSyncedAt(Date::now());
        for (SyncEngine &engine : engines)
            clouds->addWidget(new SyncCloudIcon(18, &engine));
        clouds->addStretch(1);
        clouds->addWidget(makePillButton(bilingualText(u"取消"_s, u"Cancel"_s)));
        StyledButton *pillOff = makePillButton(bilingualText(u"重试"_s, u"Retry"_s));
        pillOff->setEnabled(false);
        clouds->addWidget(pillOff);
        right->addLayout(clouds);

        for (int i = 0; i < 2; ++i) {
            auto *row = new AccountText(i == 0 ? bilingualText(u"邮箱"_s, u"Email"_s)
                                               : bilingualText(u"登录设备"_s, u"Signed-in Devices"_s),
                                        {14, FontWeight::regular}, primary);
            row->setContentsMargins(12, 10, 12, 10);
            // Gives the plain text line the background of a list row, so the two lines are drawn
            // as rows without a real list around them.
            themedListRowBackground(row);
            right->addWidget(row);
        }
        right->addStretch(1);

        page.show();
        QApplication::setActiveWindow(&page);
        // Qt gives keyboard focus only to widgets in the active window, so the focus changes below
        // have to wait for this.
        QVERIFY(QTest::qWaitForWindowActive(&page));
        half->setFocused(true);
        test::stepAnimations(&page, 1500);
        // The theme is part of the name because the same look and language occur under both
        // themes, and their pictures would otherwise overwrite each other.
        const QString suffix = theme + u'-' + look.suffix();
        // Loads the saved file again: the image is null when the file is missing or can't be
        // decoded, so this checks the picture itself and not just that a path came back.
        QVERIFY(!QImage(test::saveWidgetPng(&page, u"account-widgets-"_s + suffix)).isNull());

        // Moves the focus from the part-filled field to the complete one for the second picture.
        full->setFocused(true);
        test::stepAnimations(&page, 1500);
        // A layout is not a widget, so the field's parent is the page itself and this picture
        // shows the whole page again.
        QWidget *codes = full->parentWidget();
        QVERIFY(!QImage(test::saveWidgetPng(codes, u"account-widgets-full-focused-"_s + suffix)).isNull());
        // The theme store is shared by the process, so the default theme is put back for the tests
        // that run later.
        ThemeStore::shared().adopt(ColorTheme::theme(ColorTheme::kDefaultId), Date::now());
    }
};

PELKO_TEST(AccountWidgetPicturesTest)

#include "tst_account_widget_pictures.moc"
