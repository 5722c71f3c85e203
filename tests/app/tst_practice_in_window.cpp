// A review set's Practice page in the main window as the user meets it: the set's page opened, Practice chosen,
// "I don't know" clicked and then "Try again". The page fills the window's height below the set's header (up to
// the body's limit), and the buttons it shows lie within it, where a click reaches them.
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "core/settings.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "review/review_store.h"
#include "support/fake_server.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/review/review_practice_mode.h"
#include "ui/review/review_set_mode.h"
#include "ui/review/review_set_view.h"
#include "ui/review/review_ui.h"
#include "ui/study/review_set_body.h"

#include <QAbstractButton>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_practice_in_window_detail {

QAbstractButton *buttonNamed(const ReviewPracticeMode &page, const QString &text)
{
    for (QAbstractButton *button : page.buttons()) {
        if (button->text() == text && button->isVisible())
            return button;
    }
    return nullptr;
}

// Whether all of `widget` is on screen inside `window`: no ancestor clips any of it away.
bool wholeOnScreen(const QWidget *widget, const QWidget *window)
{
    QRect visible = widget->rect();
    for (const QWidget *w = widget; w && w != window; w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        if (!parent)
            return false;
        visible.translate(w->pos());
        visible &= parent->rect();
    }
    return visible.size() == widget->size();
}

} // namespace pelko::tst_practice_in_window_detail

class PracticeInWindowTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;

private Q_SLOTS:
    void init()
    {
        pelko::Settings::setStandard(std::make_shared<pelko::Settings>());
        m_server = std::make_unique<pelko::test::FakeServer>();
        QVERIFY(m_server->start());
        qputenv(pelko::kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
        QVERIFY(pelko::KeychainStore::save(u"{\"session_token\":\"tok\",\"user\":{\"id\":\"u\",\"providers\":[]}}"_s,
                                           pelko::KeychainStore::Key::accountSession));
    }
    void cleanup()
    {
        pelko::KeychainStore::remove(pelko::KeychainStore::Key::accountSession);
        qunsetenv(pelko::kAPIBaseURLVariable);
        m_server.reset();
    }

    void practiceFillsTheWindowAndTryAgainIsReached()
    {
        using namespace pelko;
        using namespace pelko::tst_practice_in_window_detail;
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        ReviewSet set;
        set.id = QUuid::createUuid();
        set.title = u"Cells"_s;
        set.kind = u"custom"_s;
        set.cards.append(ReviewCard{u"c1"_s, u"Cell"_s, u"The unit of life"_s, std::nullopt, std::nullopt,
                                    std::nullopt, {}});
        ReviewPracticeItem item;
        item.id = u"q1"_s;
        item.question = u"What does the membrane of a cell do?"_s;
        item.answer = u"It controls what enters and leaves the cell."_s;
        item.points = {u"Controls what goes in and out"_s};
        set.practice = QList<ReviewPracticeItem>{item};
        app.review().upsertSet(set);
        app.reviewUI().present(set.id, false);
        auto *root = qobject_cast<RootView *>(window->centralWidget());
        QVERIFY(root);
        QTRY_VERIFY(root->page() && root->page()->findChild<ReviewSetBody *>());
        auto *body = root->page()->findChild<ReviewSetBody *>();
        body->select(ReviewSetMode::practice);
        ReviewPracticeMode *practice = nullptr;
        QTRY_VERIFY((practice = body->findChild<ReviewPracticeMode *>()) && practice->isVisible());
        QTest::qWait(600);

        // The mode's pane reaches the window's bottom, or the body's limit in a taller window.
        QWidget *pane = body->modeView();
        QVERIFY(pane);
        const int paneBottom = pane->mapTo(window, QPoint(0, pane->height())).y();
        const int bodyTop = body->mapTo(window, QPoint(0, 0)).y();
        const int reach = std::min(window->height(), bodyTop + ReviewSetView::kMaxBodyHeight);
        test::saveWidgetPng(window, u"practice_in_window-question"_s);
        QVERIFY2(paneBottom >= reach - 24,
                 qPrintable(u"the practice pane ends at %1 of a window %2 tall (it could reach %3)"_s.arg(paneBottom)
                                .arg(window->height())
                                .arg(reach)));

        QAbstractButton *giveUp = buttonNamed(*practice, u"I don’t know"_s);
        QVERIFY(giveUp);
        QVERIFY(wholeOnScreen(giveUp, window));
        QTest::mouseClick(giveUp, Qt::LeftButton, {}, giveUp->rect().center());
        QTRY_VERIFY(practice->hasGivenUp());
        QTest::qWait(600);
        test::saveWidgetPng(window, u"practice_in_window-gave-up"_s);
        QAbstractButton *again = buttonNamed(*practice, u"Try again"_s);
        QVERIFY(again);
        QVERIFY2(wholeOnScreen(again, window), "\"Try again\" lies outside what the window shows");
        QTest::mouseClick(again, Qt::LeftButton, {}, again->rect().center());
        QTRY_VERIFY(!practice->hasGivenUp());
        window->close();
    }
};

PELKO_TEST(PracticeInWindowTest)
#include "tst_practice_in_window.moc"
