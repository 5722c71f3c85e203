// A key storage that refuses to keep the session, as the user meets it in the main window against the fake server:
// the account's check writes the session again and the keyring refuses it. The window says that the sign-in could
// not be saved and will be asked for at the next launch; that launch is signed out, and the account's recordings,
// the one a recording cut off among them, are still on All Recordings.
#include "account/account_session.h"
#include "account/account_store.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "core/app_language.h"
#include "core/dialog_center.h"
#include "core/settings.h"
#include "library/library_container.h"
#include "model/meeting_project.h"
#include "platform/api_base_url.h"
#include "platform/in_memory_key_storage.h"
#include "platform/key_storage.h"
#include "platform/keychain_store.h"
#include "recording/recording_store.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/player_bench.h"
#include "support/test_registry.h"
#include "ui/homepage/home_view.h"
#include "ui/homepage/interrupted_banner.h"
#include "ui/homepage/recording_card.h"
#include "window_roads.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_unsaved_session_in_window_detail {

// The account of the row that runs: each row's library is its own, as the rows share their folders.
QString user()
{
    return u"unsaved-user-"_s + QString::fromUtf8(QTest::currentDataTag()).toLower();
}

// Key storage that reads and removes what it holds but takes no write, as a keyring that refuses the program.
class RefusingKeyStorage final : public KeyStorage
{
public:
    explicit RefusingKeyStorage(std::shared_ptr<KeyStorage> held) : m_held(std::move(held)) {}
    Item copyMatching(Location location, const QString &service, const QString &account) override
    {
        return m_held->copyMatching(location, service, account);
    }
    Status update(Location, const QString &, const QString &, const QByteArray &) override
    {
        ++m_refused;
        return Status::failure;
    }
    Status add(Location, const QString &, const QString &, const QByteArray &) override
    {
        ++m_refused;
        return Status::failure;
    }
    Status remove(Location location, const QString &service, const QString &account) override
    {
        return m_held->remove(location, service, account);
    }
    int refused() const { return m_refused; }

private:
    std::shared_ptr<KeyStorage> m_held;
    std::atomic<int> m_refused{0};
};

// A recording of the account's library with two lines and a part of audio in its folder.
QUuid storedRecording(LibraryStore &library, const QString &title, const QString &status)
{
    auto made = std::make_unique<MeetingProject>(title, SourceKind::recording);
    made->setStatusRaw(status);
    made->setTranscript({TranscriptSegment{.id = 0, .start = 1.0, .end = 4.0, .text = u"Cells divide."_s},
                         TranscriptSegment{.id = 1, .start = 5.0, .end = 9.0, .text = u"Genes are copied."_s}});
    made->setRecordingParts({RecordingPart{u"part-1.caf"_s, 0.0, 12.0}});
    made->setDurationSeconds(12.0);
    made->refreshSearchText();
    MeetingProject *project = library.insert(std::move(made));
    [&] {
        QVERIFY(library.save());
        QVERIFY(test::writeLevelCaf(RecordingStore::directory(project->id()) + u"/part-1.caf"_s, 12.0, 0.2));
    }();
    return project->id();
}

HomeView *shownHome(MainWindow *window)
{
    auto *root = qobject_cast<RootView *>(window->centralWidget());
    QWidget *page = root ? root->page() : nullptr;
    auto *home = page ? qobject_cast<HomeView *>(page) : nullptr;
    return home || !page ? home : page->findChild<HomeView *>();
}

// The titles of the cards All Recordings shows, and of the interrupted recordings' banners above them.
QStringList shownTitles(MainWindow *window)
{
    QStringList titles;
    HomeView *home = shownHome(window);
    if (!home || !home->isVisible())
        return titles;
    for (RecordingCard *card : home->builtCards())
        if (card->isVisible() && card->project())
            titles << card->project()->title();
    for (InterruptedBanner *banner : home->banners())
        if (banner->isVisible() && banner->project())
            titles << u"banner: "_s + banner->project()->title();
    titles.sort();
    return titles;
}

} // namespace pelko::tst_unsaved_session_in_window_detail

class UnsavedSessionInWindowTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;
    std::shared_ptr<pelko::KeyStorage> m_earlierStorage;

private Q_SLOTS:
    void init()
    {
        using namespace pelko;
        namespace d = tst_unsaved_session_in_window_detail;
        Settings::setStandard(std::make_shared<Settings>());
        LibraryContainer::resetForTesting();
        m_server = std::make_unique<test::FakeServer>();
        QVERIFY(m_server->start());
        m_server->route("GET", u"/v1/me"_s,
                        test::FakeResponse::json(200, QJsonObject{{u"id"_s, d::user()},
                                                                  {u"email"_s, u"ana@example.com"_s},
                                                                  {u"display_name"_s, u"Ana"_s},
                                                                  {u"providers"_s, QJsonArray{u"email"_s}}}));
        qputenv(kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
        m_earlierStorage = KeychainStore::storage();
    }
    void cleanup()
    {
        using namespace pelko;
        DialogCenter::shared().dismiss();
        AppLanguage::applyLive(AppLanguage::en);
        KeychainStore::setStorage(m_earlierStorage);
        KeychainStore::remove(KeychainStore::Key::accountSession);
        AccountSession::forgetProcessCopy();
        qunsetenv(kAPIBaseURLVariable);
        m_server.reset();
        LibraryContainer::resetForTesting();
    }

    void aSessionTheKeyringRefusesIsToldAndHidesNoRecording_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("ok");
        QTest::newRow("English")
            << false << u"Sign-In Not Saved"_s
            << u"Your sign-in couldn’t be saved in the system keyring, so you’ll need to sign in again the next time "
               u"you open Pelko. You stay signed in until then. This account’s recordings stay on this device and are "
               u"shown before you sign in again."_s
            << u"OK"_s;
        QTest::newRow("Chinese") << true << u"登录信息没能保存"_s
                                 << u"你的登录信息没能保存到系统钥匙串里，下次打开 Pelko 时需要重新登录；在此之前你仍保持登录。"
                                    u"这个账户的录音会留在这台设备上，重新登录之前也会显示。"_s
                                 << u"好"_s;
    }
    void aSessionTheKeyringRefusesIsToldAndHidesNoRecording()
    {
        using namespace pelko;
        namespace d = tst_unsaved_session_in_window_detail;
        QFETCH(bool, chinese);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, ok);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        // Signed in at an earlier launch, whose keyring still took the session.
        test::saveAccountSession(u"tok-unsaved"_s, d::user());
        LibraryStore &library = LibraryContainer::shared().container(d::user());
        d::storedRecording(library, u"Cell biology lecture"_s, u"completed"_s);
        d::storedRecording(library, u"Genetics lecture"_s, u"interrupted"_s);
        const QStringList recordings{u"Cell biology lecture"_s, u"Genetics lecture"_s,
                                     u"banner: Genetics lecture"_s};
        auto storage = std::make_shared<d::RefusingKeyStorage>(m_earlierStorage);
        KeychainStore::setStorage(storage);
        KeychainStore::clearCacheForTesting();

        {
            PelkoApp app;
            QVERIFY(app.account().isSignedIn());
            MainWindow *window = app.openMainWindow();
            window->resize(1240, 800);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QApplication::setActiveWindow(window);
            app.router().setLibraryFilter(LibraryFilter::all());
            app.router().navigate(Route::home());
            // The account's check brings the user's name, and the session written again is refused.
            QTRY_VERIFY_WITH_TIMEOUT(storage->refused() > 0, test::kHangLimitMs);
            QTRY_VERIFY_WITH_TIMEOUT(test::dialogButton(ok), test::kHangLimitMs);
            QCOMPARE(DialogCenter::shared().current()->title, title);
            QCOMPARE(DialogCenter::shared().current()->message, message);
            test::clickDialogButton(ok);
            QTRY_VERIFY_WITH_TIMEOUT(!DialogCenter::shared().current(), test::kHangLimitMs);
            // Still signed in for this run, with the account's recordings.
            QVERIFY(app.account().isSignedIn());
            QTRY_COMPARE_WITH_TIMEOUT(d::shownTitles(window), recordings, test::kHangLimitMs);
            window->close();
        }

        // The next launch: a new process has only what the keyring holds, which is no session.
        AccountSession::forgetProcessCopy();
        KeychainStore::clearCacheForTesting();
        LibraryContainer::resetForTesting();
        PelkoApp app;
        QVERIFY(!app.account().isSignedIn());
        MainWindow *window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        app.router().setLibraryFilter(LibraryFilter::all());
        app.router().navigate(Route::home());
        QTRY_COMPARE_WITH_TIMEOUT(d::shownTitles(window), recordings, test::kHangLimitMs);
        window->close();
    }
};

PELKO_TEST(UnsavedSessionInWindowTest)
#include "tst_unsaved_session_in_window.moc"
