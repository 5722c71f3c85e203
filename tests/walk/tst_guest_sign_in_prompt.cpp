// The guest's stand-in for uploading and recording ("Please sign in first", the feature's sentence, the sign-in
// button), as the guest reaches it in the main window, read whole by the screen check at both window sizes in
// every look.
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "model/route.h"
#include "support/screen_check.h"
#include "support/test_registry.h"
#include "ui/account/sign_in_required_view.h"
#include "ui/kit/styled_button.h"
#include "walk/walk_window.h"

#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

// Sends a guest to the upload page or the workspace, resizes the window, and at each size looks
// for cut text twice: in the main window with the prompt showing, then again after the prompt's
// sign-in button is clicked. The data method makes one row for each pair of look and page. Windows
// are closed at the end of each round, so the next size starts from the prompt again.
class GuestSignInPromptTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void wholeInTheWindow_data()
    {
        QTest::addColumn<int>("look");
        QTest::addColumn<bool>("upload");
        const QList<pelko::test::Look> looks = pelko::test::Look::all();
        for (int look = 0; look < looks.size(); ++look) {
            for (const bool upload : {true, false})
                QTest::newRow(qPrintable(looks.at(look).name() + (upload ? u", upload"_s : u", record"_s)))
                    << look << upload;
        }
    }

    void wholeInTheWindow()
    {
        using namespace pelko;
        using namespace pelko::test;
        QFETCH(int, look);
        QFETCH(bool, upload);
        WalkWindow walk(WalkAccount::guest, Look::all().at(look));
        walk.start();
        // A failed check inside start() returns only from start(), so the test has to stop itself
        // here.
        QVERIFY(!QTest::currentTestFailed());
        walk.app().router().navigate(upload ? Route::upload() : Route::workspace());
        // Going round twice reaches the large size by growing from the smallest too, and after a
        // sign-in click.
        for (const Size size : {Size::large, Size::smallest, Size::large, Size::smallest}) {
            walk.resize(size);
            walk.settleAtRest();
            SignInRequiredView *prompt = nullptr;
            // Hidden prompts are passed over; with none visible, prompt stays null and the check
            // below fails.
            for (SignInRequiredView *shown : walk.window()->findChildren<SignInRequiredView *>())
                prompt = shown->isVisible() ? shown : prompt;
            QVERIFY2(prompt, qPrintable(WalkWindow::sizeName(size)));
            QStringList cut;
            for (const ScreenFinding &finding : checkWindows({walk.window()})) {
                // Findings of other rules don't fail this test.
                if (finding.rule == u"text-cut"_s)
                    cut.append(finding.toString());
            }
            QVERIFY2(cut.isEmpty(), qPrintable(WalkWindow::sizeName(size) + u": "_s + cut.join(u"; "_s)));
            walk.click(prompt->signInButton(), u"sign in"_s);
            walk.settleAtRest();
            cut.clear();
            for (const ScreenFinding &finding : checkScreen()) {
                if (finding.rule == u"text-cut"_s)
                    cut.append(finding.toString());
            }
            QVERIFY2(cut.isEmpty(), qPrintable(WalkWindow::sizeName(size) + u" sheet: "_s + cut.join(u"; "_s)));
            walk.closeWindows();
        }
    }
};

PELKO_TEST(GuestSignInPromptTest)
#include "tst_guest_sign_in_prompt.moc"
