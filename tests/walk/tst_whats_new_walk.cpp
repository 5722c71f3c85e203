// The what's-new pages shown over the signed-in window and walked to their end with the button a user clicks:
// every page change fades the pages in and out, and the pages hold buttons that draw through effects of their own
// (the clip player's control), so the fade must draw them without a painter warning.
#include "notices/whats_new_state.h"
#include "support/test_registry.h"
#include "ui/kit/styled_button.h"
#include "ui/notices/whats_new_flow.h"
#include "walk/walk_window.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

class WhatsNewWalkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyPageChangeDrawsCleanly()
    {
        test::WalkWindow walk(test::WalkAccount::signedIn, test::Look{false, u"en"_s});
        walk.start();
        QVERIFY(!QTest::currentTestFailed());
        walk.settle();
        WhatsNewState::shared().showPreview();
        walk.settleAtRest();
        int pages = 0;
        for (; pages < 20 && WhatsNewState::shared().isShowing.value(); ++pages) {
            auto *flow = walk.window()->findChild<WhatsNewFlow *>();
            QVERIFY(flow);
            const QString trail = u"whats new > page %1"_s.arg(pages);
            walk.visit(trail);
            walk.click(flow->mainButton(), trail + u" > next"_s);
            walk.settleAtRest();
        }
        QVERIFY2(pages > 1, "the preview shows more than one page");
        QVERIFY2(!WhatsNewState::shared().isShowing.value(), "the last page's button closes the pages");
        walk.visit(u"after whats new"_s);
        walk.verifyClean();
    }
};

} // namespace pelko

PELKO_TEST(WhatsNewWalkTest)
#include "tst_whats_new_walk.moc"
