// What this device keeps of an account that has left it, in the main window against the fake server. The account
// deleted here with "Also delete content on this device" off: its recordings stay on All Recordings signed out,
// open with their audio, go into the archive of Export All Data and are there again at the next launch. The
// account deleted on another device while a recording runs here: the server refuses the session, the recording
// goes on, its end keeps the transcript without asking for a summary that needs the account, and the recording is
// then shown, playable and exported signed out, with its session file saying how it ended.
#include "account/account_store.h"
#include "account/recording_consent_gate.h"
#include "app/account_library.h"
#include "app/mac_toolbar_row.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/project_detail_container.h"
#include "app/recording_toolbar_buttons.h"
#include "app/root_view.h"
#include "core/detached_task.h"
#include "core/dialog_center.h"
#include "core/settings.h"
#include "processing/summary_skip_reason.h"
#include "window_roads.h"
#include "export/library/data_export_center.h"
#include "library/library_container.h"
#include "model/meeting_project.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "recording/recording_controller.h"
#include "recording/recording_store.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/player_bench.h"
#include "support/test_registry.h"
#include "ui/detail/project_detail_view.h"
#include "ui/homepage/home_view.h"
#include "ui/homepage/interrupted_banner.h"
#include "ui/homepage/recording_card.h"
#include "ui/kit/styled_button.h"
#include "ui/settings/data_export_section.h"
#include "ui/settings/mac_delete_account_section.h"
#include "ui/settings/sheet_parts.h"
#include "core/app_language.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko::tst_kept_library_in_window_detail {

// A recording of the account's library with `lines` and one part of `seconds` of audio in its folder.
MeetingProject *storedRecording(LibraryStore &library, const QString &title, const QString &status,
                                const QStringList &lines, double seconds)
{
    auto made = std::make_unique<MeetingProject>(title, SourceKind::recording);
    made->setStatusRaw(status);
    QList<TranscriptSegment> transcript;
    for (const QString &line : lines) {
        const double start = 2.0 + 5.0 * double(transcript.size());
        transcript.append(TranscriptSegment{.id = transcript.size(), .start = start, .end = start + 4.0, .text = line});
    }
    made->setTranscript(transcript);
    made->setRecordingParts({RecordingPart{u"part-1.caf"_s, 0.0, seconds}});
    made->setDurationSeconds(seconds);
    made->refreshSearchText();
    MeetingProject *project = library.insert(std::move(made));
    [&] {
        QVERIFY(library.save());
        QVERIFY(test::writeLevelCaf(RecordingStore::directory(project->id()) + u"/part-1.caf"_s, seconds, 0.2));
    }();
    return project;
}

HomeView *shownHome(RootView &root)
{
    QWidget *page = root.page();
    auto *home = page ? qobject_cast<HomeView *>(page) : nullptr;
    return home || !page ? home : page->findChild<HomeView *>();
}

RootView *rootOf(MainWindow *window)
{
    return qobject_cast<RootView *>(window->centralWidget());
}

// All Recordings shows a card of the recording titled `title`; its page opens with the recording's audio in the
// player.
void reachable(PelkoApp &app, MainWindow *window, const QString &title)
{
    app.router().setLibraryFilter(LibraryFilter::all());
    app.router().navigate(Route::home());
    MeetingProject *shown = nullptr;
    QTRY_VERIFY2_WITH_TIMEOUT(
        [&] {
            RootView *root = rootOf(window);
            HomeView *home = root ? shownHome(*root) : nullptr;
            shown = nullptr;
            for (RecordingCard *card : home ? home->builtCards() : QList<RecordingCard *>{})
                shown = card->isVisible() && card->project() && card->project()->title() == title ? card->project()
                                                                                                  : shown;
            return home && home->isVisible() && home->content() == HomeView::Content::grid && shown;
        }(),
        qPrintable(u"All Recordings does not show \"%1\""_s.arg(title)), test::kHangLimitMs);
    app.router().navigate(Route::detail(shown->id()));
    ProjectDetailView *detail = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            RootView *root = rootOf(window);
            auto *container = root ? qobject_cast<ProjectDetailContainer *>(root->page()) : nullptr;
            detail = container ? qobject_cast<ProjectDetailView *>(container->shownView()) : nullptr;
            return detail && detail->isVisible() && detail->project() == shown;
        }(),
        test::kHangLimitMs);
    QTRY_VERIFY2_WITH_TIMEOUT(detail->playerHoldsAudio(), "the recording's page plays no audio", test::kHangLimitMs);
}

// Settings › Export › Export All Data, as the user presses it: the names in the archive it makes.
QString exportedNames(PelkoApp &app, MainWindow *window)
{
    QString names;
    [&] {
        QDialog *subpage = test::openSettingsSubpage(app.router(), window, u"export"_s);
        QVERIFY(subpage);
        DataExportSection *section = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((section = subpage->findChild<DataExportSection *>())
                                     && section->exportButton()->isVisible(),
                                 test::kHangLimitMs);
        QTest::mouseClick(section->exportButton(), Qt::LeftButton, {}, section->exportButton()->rect().center());
        DataExportCenter &center = DataExportCenter::shared();
        QTRY_VERIFY_WITH_TIMEOUT(center.phase().kind == DataExportCenter::Phase::Kind::ready, test::kHangLimitMs);
        QProcess unzip;
        unzip.start(u"unzip"_s, {u"-Z1"_s, center.phase().archive});
        QVERIFY(unzip.waitForFinished(test::kHangLimitMs));
        names = QString::fromUtf8(unzip.readAllStandardOutput());
        // The save panel the archive waits in is not this test's subject.
        center.cancel();
        DialogCenter::shared().dismiss();
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top != window && top->isVisible())
                top->close();
    }();
    return names;
}

// The archive holds the recording titled `title` in its folder under "Recordings", with its audio.
bool packs(const QString &names, const QString &title)
{
    for (const QString &name : names.split(u'\n')) {
        const QStringList path = name.split(u'/');
        if (path.size() == 4 && path[1] == u"Recordings"_s && path[2].endsWith(title) && path[3].endsWith(u".caf"_s))
            return true;
    }
    return false;
}

// The visible texts of the library page's empty block, top to bottom.
QStringList emptyLibraryTexts(MainWindow *window)
{
    RootView *root = rootOf(window);
    HomeView *home = root ? shownHome(*root) : nullptr;
    if (!home || !home->isVisible() || home->content() != HomeView::Content::emptyLibrary)
        return {};
    QList<QLabel *> labels;
    for (QLabel *label : home->findChildren<QLabel *>())
        if (label->isVisible() && !label->text().isEmpty())
            labels.append(label);
    std::ranges::sort(labels, {}, [home](QLabel *label) { return label->mapTo(home, QPoint()).y(); });
    QStringList texts;
    for (QLabel *label : labels)
        texts.append(label->text());
    return texts;
}

} // namespace pelko::tst_kept_library_in_window_detail

class KeptLibraryInWindowTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;

private Q_SLOTS:
    void init()
    {
        pelko::Settings::setStandard(std::make_shared<pelko::Settings>());
        pelko::LibraryContainer::resetForTesting();
        m_server = std::make_unique<pelko::test::FakeServer>();
        QVERIFY(m_server->start());
        qputenv(pelko::kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
    }
    void cleanup()
    {
        pelko::DialogCenter::shared().dismiss();
        pelko::KeychainStore::remove(pelko::KeychainStore::Key::accountSession);
        qunsetenv(pelko::kAPIBaseURLVariable);
        m_server.reset();
        pelko::LibraryContainer::resetForTesting();
    }

    // Signed out from the account sheet, the library is the empty one of nobody's account, and says that the
    // account's recordings are not gone: they are on this computer until that account signs in again.
    void signedOutLibrarySaysTheAccountsRecordingsAreKept_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("English") << false
                                 << QStringList{u"Nothing here yet"_s,
                                                u"The recordings of the account you signed out of are still on this "
                                                u"computer and come back when you sign in again."_s};
        QTest::newRow("Chinese") << true
                                 << QStringList{u"还没有任何记录"_s,
                                                u"退出登录前的录音都还在这台电脑上，重新登录那个账户就会回来。"_s};
    }
    void signedOutLibrarySaysTheAccountsRecordingsAreKept()
    {
        using namespace pelko;
        namespace d = tst_kept_library_in_window_detail;
        QFETCH(bool, chinese);
        QFETCH(QStringList, texts);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        const auto language = qScopeGuard([] { AppLanguage::resetForTesting(); });
        const QString user = u"leaving-user"_s;
        const QString title = u"Plant cells lecture"_s;
        test::saveAccountSession(u"tok-leaving"_s, user);
        d::storedRecording(LibraryContainer::shared().container(user), title, u"completed"_s,
                           {u"Plant cells have a wall."_s}, 4.0);

        PelkoApp app;
        QVERIFY(app.account().isSignedIn());
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QApplication::setActiveWindow(window);
        test::askToSignOut(app.router(), window);
        if (QTest::currentTestFailed())
            return;
        test::confirmSignOut();
        QTRY_VERIFY_WITH_TIMEOUT(!app.account().isSignedIn(), test::kHangLimitMs);
        QApplication::setActiveWindow(window);
        app.router().setLibraryFilter(LibraryFilter::all());
        app.router().navigate(Route::home());
        QStringList shown;
        QTRY_VERIFY2_WITH_TIMEOUT((shown = d::emptyLibraryTexts(window)).size() >= 2,
                                  "All Recordings does not show the empty library", test::kHangLimitMs);
        QCOMPARE(shown.first(), texts.first());
        QVERIFY2(shown.contains(texts.last()), qPrintable(shown.join(u" | "_s)));
        window->close();
    }

    // Settings › Delete Account with the switch for this device's content left off. The dialogs say that the
    // recordings on this device are kept; signed out, they are there to open, play and export, and stay after a
    // restart.
    void recordingsKeptByTheDeletionStayReachable()
    {
        using namespace pelko;
        namespace d = tst_kept_library_in_window_detail;
        const QString user = u"kept-user"_s;
        const QString title = u"Cell biology lecture"_s;
        test::saveAccountSession(u"tok-kept"_s, user);
        m_server->route("GET", u"/v1/me/deletion"_s, test::FakeResponse::json(200, QJsonObject{{u"can_delete"_s, true}}));
        m_server->route("DELETE", u"/v1/me"_s, test::FakeResponse::json(200, QJsonObject()));
        const QUuid id =
            d::storedRecording(LibraryContainer::shared().container(user), title, u"completed"_s,
                               {u"Cells divide and grow every day."_s}, 6.0)
                ->id();

        {
            PelkoApp app;
            QVERIFY(app.account().isSignedIn());
            MainWindow *window = app.openMainWindow();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QApplication::setActiveWindow(window);
            QDialog *subpage = test::openSettingsSubpage(app.router(), window, u"deleteAccount"_s);
            QVERIFY(subpage);
            auto *section = subpage->findChild<MacDeleteAccountSection *>();
            QVERIFY(section);
            QVERIFY(!section->wipe());
            QTest::mouseClick(section->deleteButton(), Qt::LeftButton, {}, section->deleteButton()->rect().center());
            using S = MacDeleteAccountSection;
            test::clickDialogButton(S::dialogTexts(1, false).destructive);
            QTRY_VERIFY_WITH_TIMEOUT(test::dialogButton(S::dialogTexts(2, false).destructive), test::kHangLimitMs);
            QCOMPARE(S::dialogTexts(2, false).message, u"Recordings on this device are kept unless you choose to delete them too."_s);
            test::clickDialogButton(S::dialogTexts(2, false).destructive);
            // The last question names the button it shows, as a desktop's pointer presses it.
            QTRY_VERIFY_WITH_TIMEOUT(test::dialogButton(u"Delete Account"_s), test::kHangLimitMs);
            QVERIFY2(test::dialogShowsText(u"Clicking Delete Account signs you out right away."_s),
                     "the last question does not say what clicking its button does");
            test::clickDialogButton(S::dialogTexts(3, false).destructive);
            QTRY_VERIFY_WITH_TIMEOUT(!app.account().isSignedIn(), test::kHangLimitMs);
            QCOMPARE(m_server->requests("DELETE", u"/v1/me"_s).size(), 1);

            d::reachable(app, window, title);
            const QString names = d::exportedNames(app, window);
            QVERIFY2(d::packs(names, title), qPrintable(names));
            window->close();
        }

        // The next launch, still signed out, opens them again from the same store.
        LibraryContainer::resetForTesting();
        PelkoApp app;
        QVERIFY(!app.account().isSignedIn());
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        d::reachable(app, window, title);
        QVERIFY(app.library().store().project(id));
        window->close();
    }

    // The account is deleted on another device while this one records: the server refuses the session on every
    // route, the recording goes on, and its end offers to keep the transcript (a summary needs the account). The
    // recording is then saved as completed, its session file says so, and signed out it is shown, plays and is
    // exported.
    void recordingRunningAtTheDeletionIsKept()
    {
        using namespace pelko;
        namespace d = tst_kept_library_in_window_detail;
        using Phase = RecordingController::Phase;
        const QString user = u"recording-user"_s;
        const QString title = u"Genetics lecture"_s;
        test::saveAccountSession(u"tok-rec"_s, user);
        RecordingConsentGate::recordRecordingConsent();
        m_server->route("GET", u"/v1/me"_s,
                        test::FakeResponse::json(200, QJsonObject{{u"id"_s, user},
                                                                  {u"email"_s, u"ana@example.com"_s},
                                                                  {u"providers"_s, QJsonArray{u"email"_s}}}));
        // A recording cut off earlier, long and full enough for the end's ordinary question.
        MeetingProject *stored = d::storedRecording(
            LibraryContainer::shared().container(user), title, u"interrupted"_s,
            {u"Genes are carried on chromosomes in the nucleus."_s, u"Each parent passes on one copy of each gene."_s,
             u"Dominant traits show up when one copy is present."_s},
            60.0);
        const QUuid id = stored->id();

        PelkoApp app;
        QVERIFY(app.account().isSignedIn());
        MainWindow *window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QApplication::setActiveWindow(window);

        // All Recordings › the recording's banner › Continue: it records here again.
        app.router().setLibraryFilter(LibraryFilter::all());
        app.router().navigate(Route::home());
        InterruptedBanner *banner = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                RootView *root = d::rootOf(window);
                HomeView *home = root ? d::shownHome(*root) : nullptr;
                banner = nullptr;
                for (InterruptedBanner *shown : home ? home->banners() : QList<InterruptedBanner *>{})
                    banner = shown->isVisible() && shown->project() && shown->project()->id() == id ? shown : banner;
                return banner != nullptr;
            }(),
            test::kHangLimitMs);
        QTest::mouseClick(banner->continueButton(), Qt::LeftButton, {}, banner->continueButton()->rect().center());
        QTRY_COMPARE_WITH_TIMEOUT(app.recorder().phase(), Phase::recording, test::kHangLimitMs);
        const QPointer<MeetingProject> project = app.recorder().project();
        QVERIFY(project && project->id() == id);

        // From now on the server refuses the session on every route; the account's next check meets it.
        const auto refused = [](const test::RecordedRequest &) {
            return test::FakeResponse::json(401, QJsonObject{{u"error"_s, u"unauthorized"_s}});
        };
        m_server->route("GET", u"/v1/me"_s, refused);
        for (const QByteArray method : {"GET", "POST", "PUT", "PATCH", "DELETE"})
            m_server->routePrefix(method, u"/"_s, refused);
        runDetached(app.account().refreshUser());
        QTRY_VERIFY_WITH_TIMEOUT(!app.account().isSignedIn(), test::kHangLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(DialogCenter::shared().current(), test::kHangLimitMs);
        QVERIFY(DialogCenter::shared().current()->message.contains(
            u"Your recording and transcript are still saved on this device."_s));
        test::clickDialogButton(u"Close"_s);
        QCOMPARE(app.recorder().phase(), Phase::recording);

        // The toolbar's Stop: the end keeps the transcript; nothing offers a summary that cannot be made.
        auto *row = window->findChild<MacToolbarRow *>();
        QVERIFY(row);
        QAbstractButton *stop = row->recordingButtons()->stopButton();
        QTRY_VERIFY_WITH_TIMEOUT(stop->isVisible() && stop->isEnabled(), test::kHangLimitMs);
        QTest::mouseClick(stop, Qt::LeftButton, {}, stop->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(DialogCenter::shared().current(), test::kHangLimitMs);
        QVERIFY2(!test::dialogButton(u"End and Summarize"_s), "a summary is offered to a signed-out recording");
        test::clickDialogButton(u"Keep Transcript Only"_s);

        QTRY_VERIFY_WITH_TIMEOUT(project && project->statusRaw() == u"completed"_s
                                     && app.recorder().phase() != Phase::stopping,
                                 test::kHangLimitMs);
        QCOMPARE(project->transcript().size(), 3);
        QVERIFY(project->summarySkipReason()
                && summary_skip_reason::shown(*project->summarySkipReason()).contains(u"Sign in"_s));
        const std::optional<RecordingStore::Session> session = RecordingStore::readSession(id);
        QVERIFY(session);
        QCOMPARE(session->status, u"completed"_s);

        d::reachable(app, window, title);
        const QString names = d::exportedNames(app, window);
        QVERIFY2(d::packs(names, title), qPrintable(names));
        window->close();
    }
};

PELKO_TEST(KeptLibraryInWindowTest)
#include "tst_kept_library_in_window.moc"
