// A recording's transcript in the main window: "Translate This Line Again" from a line's context menu asks the
// translation engine for that line once more, and the new translation shows under the line; the old one is not just
// taken away.
#include "app/account_library.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "core/settings.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/transcript_segment.h"
#include "model/translation_engine.h"
#include "model/translation_segment.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "support/fake_server.h"
#include "support/gateway_replies.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/detail/detail_title_bar.h"
#include "ui/detail/project_detail_view.h"
#include "ui/transcript/transcript_view.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace Qt::StringLiterals;

// Runs the whole path of a retranslation against a local fake server: a finished recording with
// one wrongly translated line is stored, its page opened, and the line's context menu used as a
// user would. The request goes to the fake server, whose canned reply has to replace the stored
// translation. The settings, server address and account session are put in place by init() before
// the test builds the app, and cleanup() takes the address, session and server away again.
class TranscriptRetranslateInWindowTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;

private Q_SLOTS:
    void init()
    {
        pelko::Settings::setStandard(std::make_shared<pelko::Settings>());
        m_server = std::make_unique<pelko::test::FakeServer>();
        QVERIFY(m_server->start());
        // The address is read from the server after it has started, and is set in the environment
        // before any PelkoApp exists.
        qputenv(pelko::kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
        QVERIFY(pelko::KeychainStore::save(u"{\"session_token\":\"tok\",\"user\":{\"id\":\"u\",\"providers\":[]}}"_s,
                                           pelko::KeychainStore::Key::accountSession));
    }
    void cleanup()
    {
        // The keychain entry and the environment variable belong to more than this object, so left
        // behind they would reach tests that run later.
        pelko::KeychainStore::remove(pelko::KeychainStore::Key::accountSession);
        qunsetenv(pelko::kAPIBaseURLVariable);
        m_server.reset();
    }

    void translateThisLineAgain()
    {
        using namespace pelko;
        Settings::standard().setString(TranslationEngine::kDefaultsKey, u"ai"_s);
        // The reply is registered before anything can ask for it. It places photosynthesis in the
        // chloroplasts, while the stored translation below says mitochondria, so the two texts
        // cannot be mistaken for each other.
        m_server->route("POST", u"/v1/chat/completions"_s,
                        test::chatReply(u"{\"items\":[{\"i\":0,\"text\":\"光合作用在叶绿体中进行。\"}]}"_s));
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto made = std::make_unique<MeetingProject>(u"Plants"_s, SourceKind::recording);
        made->setIsAutoTitle(false);
        made->setStatusRaw(u"completed"_s);
        made->setProgress(1.0);
        TranscriptSegment line;
        line.id = 0;
        line.start = 1;
        line.end = 4;
        line.text = u"Photosynthesis happens in the chloroplasts."_s;
        made->setTranscript({line});
        made->setTranslationEnabled(true);
        made->setTranslationLanguageRaw(u"zh-Hans"_s);
        TranslationSegment old;
        // The id matches the line's id 0 and the language matches the project's, which ties this
        // translation to the line.
        old.segmentID = 0;
        old.language = u"zh-Hans"_s;
        old.text = u"光合作用发生在线粒体。"_s;
        made->setTranslations({old});
        // Ownership moves into the store here and `made` is empty afterwards; `project` only
        // points at the stored object.
        MeetingProject *project = app.library().store().insert(std::move(made));
        QVERIFY(app.library().store().save());
        app.router().navigate(Route::detail(project->id()));
        auto *root = qobject_cast<RootView *>(window->centralWidget());
        QVERIFY(root);
        ProjectDetailView *page = nullptr;
        // The condition is evaluated again on each try and assigns `page` as it goes, stopping at
        // the first null, so `page` is set once this passes.
        QTRY_VERIFY(root->page() && (page = root->page()->findChild<ProjectDetailView *>()) && page->isVisible());
        QAbstractButton *tab = page->tabBar() ? page->tabBar()->button(int(ProjectDetailView::Tab::transcript)) : nullptr;
        QVERIFY(tab && tab->isVisible());
        QTest::mouseClick(tab, Qt::LeftButton, {}, tab->rect().center());
        TranscriptView *view = nullptr;
        // Waiting for the row's frame matters because the right click is aimed at its centre.
        QTRY_VERIFY((view = page->findChild<TranscriptView *>()) && view->isVisible() && view->rowFrame(0));
        // Makes sure the old translation is the one loaded, so that a later change can be put down
        // to the menu.
        QCOMPARE(view->translations().value(0).text, old.text);

        // The menu runs its own loop: its item is clicked from inside it, as the user clicks it.
        QString clicked;
        // This has to be queued before the right click is sent: sendEvent does not return while
        // the menu's loop runs, so code after it could not click the item.
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            for (QAction *action : menu->actions()) {
                if (action->text() == u"Translate This Line Again"_s) {
                    clicked = action->text();
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                    // The click ends the menu, so the loop must not go on to its other actions.
                    return;
                }
            }
            // Without the wanted entry the menu would stay open and hold up the test. Closing it
            // lets the right click return, and the empty `clicked` then fails the comparison
            // below.
            menu->close();
        });
        // A right click on the line (the view is not scrolled: its content and viewport points agree); the window
        // system turns the click into this event.
        const QPoint point = view->rowFrame(0)->center().toPoint();
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, point, view->viewport()->mapToGlobal(point));
        QApplication::sendEvent(view->viewport(), &rightClick);
        QTRY_COMPARE(clicked, u"Translate This Line Again"_s);
        // A line without a translation yields an empty default here, so an old text that is
        // removed but never replaced runs into the time limit instead of passing.
        QTRY_VERIFY_WITH_TIMEOUT(view->translations().value(0).text == u"光合作用在叶绿体中进行。"_s,
                                 test::kHangLimitMs);
        // Exactly one request means that opening the page did not ask for a translation by itself
        // and that the menu entry asked only once.
        QCOMPARE(m_server->requests("POST", u"/v1/chat/completions"_s).size(), 1);
        const TranslationSegment now = view->translations().value(0);
        QCOMPARE(now.state, TranslationSegment::State(TranslationSegment::State::done));
        test::saveWidgetPng(window, u"transcript_retranslate_in_window"_s);
        window->close();
    }
};

PELKO_TEST(TranscriptRetranslateInWindowTest)
#include "tst_transcript_retranslate_in_window.moc"
