// Roads through the main window that a user met on a real desktop: an "Update" with no browser to open it, the
// Events page with only completed events at a small window, a search typed far down All Recordings, the export's
// save dialog, the summary skip note read on a device in another language, the transcriber's progress on an
// import's page, and the feedback form's screenshots and wording. And the account menu's roads: Devices over the
// account card, and Bin chosen while a first-visit tip stands over Home.
#include "window_roads.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "app/toolbar_search.h"
#include "core/app_language.h"
#include "core/dialog_center.h"
#include "core/settings.h"
#include "events/event_records.h"
#include "events/events_state.h"
#include "library/library_container.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "notices/web_update_offer.h"
#include "notices/whats_new_state.h"
#include "notices/web_updater.h"
#include "onboarding/first_visit_tips.h"
#include "onboarding/onboarding_state.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "processing/summary_skip_reason.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/playing_browser.h"
#include "support/screen_check.h"
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "ui/account/devices/mac_devices_sheet.h"
#include "ui/account/manage/account_manage_view.h"
#include "ui/events/events_view.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/homepage/home_view.h"
#include "ui/homepage/recording_card.h"
#include "ui/inbox/feedback_parts.h"
#include "ui/inbox/feedback_screenshots.h"
#include "ui/inbox/feedback_view.h"
#include "ui/notices/update_card.h"
#include "ui/notices/whats_new_flow.h"
#include "ui/onboarding/first_visit_tip.h"
#include "ui/notices/update_prompt_host.h"
#include "ui/settings/data_export_section.h"
#include "ui/sidebar/account/account_area.h"
#include "ui/sidebar/account/account_menu_card.h"
#include "ui/sidebar/account/menu_row.h"
#include "ui/trash/trash_view.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGraphicsEffect>
#include <QPointer>
#include <QEnterEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::tst_new_ground_in_window_detail {

// One account id serves the saved session, the library that storedRecording() fills and the /v1/me
// answer in init(). If they differed, the recordings would lie in another account's container than
// the one signed in.
constexpr auto kUser = "new-ground-user";

// Call it before PelkoApp is built, as the cases here do, so the session is already stored when
// the app starts. cleanup() removes it again.
void signIn()
{
    test::saveAccountSession(u"tok"_s, QString::fromLatin1(kUser));
}

// Puts a finished project into the test account's library and saves it. The library owns the
// project; the pointer returned is a plain view of it, which the cases later compare with what the
// pages show or change in place.
MeetingProject *storedRecording(const QString &title, const QString &status)
{
    LibraryStore &library = LibraryContainer::shared().container(QString::fromLatin1(kUser));
    auto made = std::make_unique<MeetingProject>(title, SourceKind::recording);
    made->setIsAutoTitle(false);
    made->setStatusRaw(status);
    // "completed" gives 1.0; another status, such as "transcribing", leaves the recording part way
    // at 0.3.
    made->setProgress(status == u"completed"_s ? 1.0 : 0.3);
    made->setTranscript({TranscriptSegment{.id = 0, .start = 0.0, .end = 5.0, .text = u"Light bends."_s}});
    // Comes after the title and transcript are set and before the insert, so the search text is
    // refreshed from the final content.
    made->refreshSearchText();
    MeetingProject *project = library.insert(std::move(made));
    // QVERIFY expands to a bare return on failure, which would not compile in a function that
    // returns a value, so it sits in a lambda of its own. A failed save therefore marks the case
    // as failed, but this function still runs on and returns the project.
    [&] { QVERIFY(library.save()); }();
    return project;
}

// The file dialog the form opened, once it is on screen.
QFileDialog *openFileDialog(QWidget *window)
{
    // Stays null if no dialog turns up within the limit, so callers check the result before using
    // it.
    QFileDialog *dialog = nullptr;
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     // Evaluated anew at each poll. Hidden dialogs left among the
                                     // window's children from an earlier choice are passed over;
                                     // if several were visible, the last one found would be taken.
                                     for (QFileDialog *each : window->findChildren<QFileDialog *>())
                                         if (each->isVisible())
                                             dialog = each;
                                     return dialog != nullptr;
                                 }()),
                                 test::kHangLimitMs);
    }();
    return dialog;
}

// Takes the result of a findChild() directly: a null or hidden widget fails the check instead of
// being clicked. The failure returns from this helper alone, so the calling case goes on to its
// next line.
void click(QWidget *widget)
{
    QVERIFY(widget && widget->isVisible());
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace pelko::tst_new_ground_in_window_detail

// Qt Test runs init() and cleanup() around each case, and around each row of a case that has a
// _data slot. Settings, dialogs, language, events and tips live in process-wide objects that
// outlast a case's PelkoApp. What cleanup() does not put back, the case that changed it restores
// with a scope guard.
class NewGroundInWindowTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;

private Q_SLOTS:
    // Runs before the case builds its PelkoApp, so settings, server and address are in place when
    // the app first reads them. If a check fails here, Qt Test skips the case itself.
    void init()
    {
        using namespace pelko;
        // A new settings object for each case, so a value set in one is not carried in memory to
        // the next. The onboarding key has to follow, as it is written into this new object.
        Settings::setStandard(std::make_shared<Settings>());
        Settings::standard().setBool(QString::fromLatin1(kOnboardingDoneKey), true);
        m_server = std::make_unique<test::FakeServer>();
        QVERIFY(m_server->start());
        // The server must be started first, since its base URL is read here to point the app's API
        // calls at it.
        qputenv(kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
        // Answers with the same id as the stored session, and with an empty list of providers.
        m_server->route("GET", u"/v1/me"_s,
                        test::FakeResponse::json(200, QJsonObject{{u"id"_s, QString::fromLatin1(
                                                                                 tst_new_ground_in_window_detail::kUser)},
                                                                  {u"providers"_s, QJsonArray()}}));
    }
    // Also runs after a case that a failed check left early. By then the case's own PelkoApp and
    // window, being locals, are already destroyed, so the server is dropped after everything that
    // could still call it.
    void cleanup()
    {
        using namespace pelko;
        // A dialog lives in the shared DialogCenter, not in the window, so one left open by a
        // failed case would still be current in the next.
        DialogCenter::shared().dismiss();
        KeychainStore::remove(KeychainStore::Key::accountSession);
        // applyLive() changes the language for the whole process. Without this reset, a case that
        // picks no language, such as the export one, would run in whichever the previous case
        // chose.
        AppLanguage::resetForTesting();
        qunsetenv(kAPIBaseURLVariable);
        m_server.reset();
    }

    // What's New over the window: each headline stands on the flow's gradient without a box of its own, no tip
    // bubble is drawn over it, and Escape closes it.
    void whatsNewHeadlineOnTheGradientAndEscape()
    {
        using namespace pelko;
        namespace d = tst_new_ground_in_window_detail;
        d::signIn();
        AppLanguage::applyLive(AppLanguage::en);
        // Declared before the app, so it runs after the app is destroyed, as locals go in reverse
        // order. It also covers a check that fails before Escape has closed the flow.
        const auto restore = qScopeGuard([] { WhatsNewState::shared().isShowing.set(false); });
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        WhatsNewState::shared().showPreview();
        WhatsNewFlow *flow = nullptr;
        // The flow may not exist yet when the first poll runs, so the search is repeated inside
        // the condition. The order of the parts matters: each pointer is tested before it is used.
        QTRY_VERIFY_WITH_TIMEOUT((flow = window->findChild<WhatsNewFlow *>()) && flow->isVisible()
                                     && flow->noteLabel() && flow->noteLabel()->isVisible(),
                                 test::kHangLimitMs);
        // Past the wait of a first-visit tip of the page beneath.
        QTest::qWait(2500);
        // findChildren() also returns hidden bubbles, so visibility decides. With no bubble at all
        // the loop passes.
        for (TipBubble *bubble : window->findChildren<TipBubble *>())
            QVERIFY2(!bubble->isVisible(), qPrintable(u"a tip stands over the flow: "_s + bubble->tipText()));

        const QImage shot = flow->grab().toImage();
        // Climbs from the headline label to the scroll area that holds it, as that area is what
        // could paint a box of its own. The climb ends at null if there is none, and the check
        // below then stops the case.
        QWidget *box = flow->noteLabel()->parentWidget();
        while (box && !qobject_cast<QScrollArea *>(box))
            box = box->parentWidget();
        QVERIFY(box);
        const QRect area(box->mapTo(flow, QPoint(0, 0)), box->size());
        // One pixel inside the box's left edge and three outside it, on the same row. The two
        // points lie four pixels apart, so the gradient itself hardly changes between them and a
        // larger step must come from the box.
        const QColor inside = shot.pixelColor(area.left() + 1, area.top() + 1);
        const QColor beside = shot.pixelColor(area.left() - 3, area.top() + 1);
        const int difference = std::abs(inside.red() - beside.red()) + std::abs(inside.green() - beside.green())
                               + std::abs(inside.blue() - beside.blue());
        // The difference is summed over the three channels. A step of 3 in each gives 9 and
        // passes; a step of 4 in each gives 12 and fails.
        QVERIFY2(difference < 12, qPrintable(u"the headline's box is %1 on a gradient of %2"_s.arg(inside.name(),
                                                                                                    beside.name())));

        // The key goes straight to the flow, and the shared state is what is checked, since that
        // is what says whether the flow is showing.
        QTest::keyClick(flow, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!WhatsNewState::shared().isShowing.value(), test::kHangLimitMs);
        window->close();
    }

    // The preview beside a recording card, as a desktop without a compositor shows it: a window's transparent
    // pixels come out black there, and only what the window's shape holds is drawn.
    void hoverPreviewLooksRightWithoutACompositor()
    {
        using namespace pelko;
        namespace d = tst_new_ground_in_window_detail;
        d::signIn();
        AppLanguage::applyLive(AppLanguage::en);
        MeetingProject *project = d::storedRecording(u"Optics"_s, u"completed"_s);
        QVERIFY(project);
        MeetingSummary summary;
        summary.overview = u"Light bends where it enters glass."_s;
        project->setSummary(summary);
        // storedRecording() saved before the summary existed, so the library is saved once more to
        // store it.
        QVERIFY(LibraryContainer::shared().container(QString::fromLatin1(d::kUser)).save());
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        app.router().navigate(Route::home());
        RecordingCard *card = nullptr;
        // The card is recognised by the address of its project, not by its title. That works
        // because the home page draws from the same library container that storedRecording()
        // filled.
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     if (auto *home = window->findChild<HomeView *>())
                                         for (RecordingCard *each : home->builtCards())
                                             if (each->isVisible() && each->project() == project)
                                                 card = each;
                                     return card != nullptr;
                                 }()),
                                 test::kHangLimitMs);
        // Gives the page time to settle, as the card's position is mapped to window and screen
        // coordinates next.
        QTest::qWait(300);
        // The three points are the same spot in card, window and screen coordinates. The event is
        // made by hand and sent directly, so the real mouse pointer neither moves nor matters.
        QEnterEvent enter(QPointF(20, 20), card->mapTo(window, QPointF(20, 20)), card->mapToGlobal(QPointF(20, 20)));
        QCoreApplication::sendEvent(card, &enter);
        QWidget *popover = nullptr;
        // The preview is a window of its own, so it is looked for by object name among the
        // application's top-level widgets.
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     for (QWidget *top : QApplication::topLevelWidgets())
                                         if (top->objectName() == u"recordingPreviewPopover"_s && top->isVisible())
                                             popover = top;
                                     return popover != nullptr;
                                 }()),
                                 test::kHangLimitMs);
        // In the premultiplied format a colour is already scaled by its alpha, and pixel() returns
        // it so. A fully transparent pixel reads as 0,0,0, and white at alpha 20 reads as
        // 20,20,20. That is the colour left once alpha is ignored.
        const QImage shot = popover->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // mask() is empty when no shape was set, and then the whole rectangle counts as shown. In
        // that case the check on the top left pixel at the end fails, so a preview without a shape
        // cannot pass.
        const QRegion shown = popover->mask().isEmpty() ? QRegion(popover->rect()) : popover->mask();
        int black = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                // The four corners, inside the card's padding, where no text stands.
                const bool corner = (x < 14 || x >= shot.width() - 14) && (y < 14 || y >= shot.height() - 14);
                // Pixels outside the shape are not drawn on such a desktop, so their colour does
                // not matter. For instance, (20, 5) is skipped because x is not within 14 of a
                // side, while (5, 5) is judged if the mask holds it.
                if (!corner || !shown.contains(QPoint(x, y)))
                    continue;
                // Without a compositor the alpha is dropped: what is left of the colour is what shows.
                const QRgb pixel = shot.pixel(x, y);
                // All three channels must be under 24, so a dark but clearly tinted pixel is not
                // counted. White at alpha 23 would be counted, at alpha 24 it would not.
                if (qRed(pixel) < 24 && qGreen(pixel) < 24 && qBlue(pixel) < 24)
                    ++black;
            }
        }
        QVERIFY2(black == 0, qPrintable(u"%1 black pixels on the preview"_s.arg(black)));
        // The rounded shape must leave the outermost corner pixel out. Without this check, a
        // preview with opaque square corners would pass the count above.
        QVERIFY(!shown.contains(QPoint(0, 0)));
        window->close();
    }

    // "Update" on the update card, with no browser on the desktop: the user is told, reads the address and can
    // copy it.
    void updateWithoutBrowserShowsTheAddress()
    {
        using namespace pelko;
        AppLanguage::applyLive(AppLanguage::en);
        const test::SiteOriginOverride site(m_server->baseUrl().toString().toUtf8());
        auto browser = std::make_shared<test::PlayingBrowser>();
        browser->refuse = true;
        BrowserOpener::setShared(browser);
        // Both the browser and the offer are shared by the process. Left in place, the refusing
        // browser and the update card would show up in later cases.
        const auto restore = qScopeGuard([] {
            BrowserOpener::setShared(nullptr);
            WebUpdateOffer::shared().setOffer(std::nullopt);
        });
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        WebUpdater::Release release;
        release.version = u"9.0.0"_s;
        release.build = 900000;
        release.url = m_server->baseUrl().toString() + u"/linux/pelko_9.0.0_amd64.deb"_s;
        release.sha256 = u"ab"_s;
        // Offered once the window is up, so the card has to appear in a window that is already
        // open.
        WebUpdater::shared().offerRelease(release);
        UpdateCard *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = window->findChild<UpdateCard *>()) && card->isVisible(), test::kHangLimitMs);
        QTest::qWait(400);
        QTest::mouseClick(card->updateButton(), Qt::LeftButton, {}, card->updateButton()->rect().center());
        // Exactly one attempt: a refusal must not lead to a second try. The count is read straight
        // after the click, without waiting, so the attempt has to happen within the click itself.
        QCOMPARE(browser->opened.size(), 1);
        // The fully encoded form is what both the dialog's message and the clipboard are held to.
        const QString address = browser->opened.first().toString(QUrl::FullyEncoded);

        QTRY_VERIFY_WITH_TIMEOUT(DialogCenter::shared().current().has_value(), test::kHangLimitMs);
        // A copy, so the message can still be read whatever becomes of the current dialog.
        const DialogModel shown = *DialogCenter::shared().current();
        QVERIFY2(shown.message.contains(address), qPrintable(shown.message));
        // Emptied first, so that an address left on the clipboard from before cannot make the
        // comparison pass.
        QGuiApplication::clipboard()->clear();
        test::clickDialogButton(u"Copy Address"_s);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), address);
        window->close();
    }

    // Only completed events, in a 1024×700 window: the Completed section lies below the fold, and the page's
    // scroll bar says that more follows.
    void completedBelowTheFoldShowsTheScrollBar()
    {
        using namespace pelko;
        namespace d = tst_new_ground_in_window_detail;
        d::signIn();
        AppLanguage::applyLive(AppLanguage::en);
        // Walks a copy of the list, because each removal changes the list held by the shared
        // state.
        const auto restore = qScopeGuard([] {
            for (const ManualEvent &event : QList<ManualEvent>(EventsState::shared().manual()))
                EventsState::shared().removeManualEvent(event.id);
        });
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        window->resize(1024, 700);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Three events, one, two and three days ahead (86400 seconds is one day), each marked as
        // done right after it is added. None is left open, so the page has completed events alone
        // to show.
        for (int i = 0; i < 3; ++i) {
            ManualEvent event;
            event.id = QUuid::createUuid();
            event.title = u"Lab report %1"_s.arg(i);
            event.date = Date::now().addingTimeInterval(86400.0 * (i + 1));
            event.hasTime = true;
            EventsState::shared().addManualEvent(event);
            // The done mark is kept under a key made from the event's id, so the id must be set
            // before this call.
            EventsState::shared().setDone(manualEventKey(event.id), true);
        }
        app.router().navigate(Route::events());
        EventsView *view = nullptr;
        QWidget *header = nullptr;
        // The header is assigned as the last step of the condition. It needs only to exist, not to
        // be in view, since the case is about its lying below the fold.
        QTRY_VERIFY_WITH_TIMEOUT((view = window->findChild<EventsView *>()) && view->isVisible()
                                     && (header = view->findChild<QWidget *>(u"CompletedHeader"_s)),
                                 test::kHangLimitMs);
        QTest::qWait(300);
        auto *scroll = view->findChild<QScrollArea *>();
        QVERIFY(scroll);
        // The header's top edge measured from the top of the visible part, with the page not yet
        // scrolled.
        const QPoint top = header->mapTo(scroll->viewport(), QPoint(0, 0));
        // Confirms the case's own premise before the scroll bar is judged. With a visible height
        // of 600 and a header of 30, the header must start at 570 or lower. If it started at 400,
        // the section would be in view and the bar would prove nothing.
        QVERIFY2(top.y() >= scroll->viewport()->height() - header->height(),
                 "the Completed section is in view at this size; the case needs it below the fold");
        QVERIFY2(scroll->verticalScrollBar()->isVisible(), "nothing shows that more follows below the fold");
        window->close();
    }

    // A search typed after scrolling far down All Recordings shows its results from their top.
    void newSearchStartsAtTheTop()
    {
        using namespace pelko;
        namespace d = tst_new_ground_in_window_detail;
        d::signIn();
        AppLanguage::applyLive(AppLanguage::en);
        // Forty recordings make the page more than 1000 pixels longer than its view, which the
        // wait below asks for.
        for (int i = 0; i < 40; ++i) {
            MeetingProject *project = d::storedRecording(u"Optics lecture %1"_s.arg(i), u"completed"_s);
            QVERIFY(project);
        }
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        app.router().navigate(Route::home());
        HomeView *home = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((home = window->findChild<HomeView *>()) && home->isVisible()
                                     && home->scrollArea()->verticalScrollBar()->maximum() > 1000,
                                 test::kHangLimitMs);
        QScrollBar *bar = home->scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QTest::qWait(200);
        // Shows that the page really was far down before the search. Otherwise the 0 at the end
        // could simply be where it started.
        QVERIFY(bar->value() > 1000);
        // All forty titles contain these words, so the results are a long list too. A short list
        // would force the bar to 0 by itself and hide a position carried over.
        app.router().setSearchQuery(u"Optics lecture"_s);
        QTRY_COMPARE_WITH_TIMEOUT(home->content(), HomeView::Content::grid, test::kHangLimitMs);
        // Leaves time for a late layout or scroll after the results appear, so the position
        // checked is the one that stays.
        QTest::qWait(500);
        QCOMPARE(bar->value(), 0);
        window->close();
    }

    // Settings › Export: the save dialog opens among the user's own files.
    void exportSaveDialogOpensInTheUsersFolder()
    {
        using namespace pelko;
        namespace d = tst_new_ground_in_window_detail;
        d::signIn();
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QDialog *sheet = test::openSettingsSubpage(app.router(), window, u"export"_s);
        QVERIFY(sheet);
        auto *section = sheet->findChild<DataExportSection *>();
        QVERIFY(section);
        QAbstractButton *start = nullptr;
        // Picks the start button by being visible and enabled rather than by its text, as this
        // case sets no language. If several qualify, the last one found is used.
        for (QAbstractButton *button : section->findChildren<QAbstractButton *>())
            if (button->isVisible() && button->isEnabled())
                start = button;
        QVERIFY(start);
        QTest::mouseClick(start, Qt::LeftButton, {}, start->rect().center());
        // saveDialog() may be null until the dialog is made, so it is tested before its
        // visibility. The wait is ten times the usual limit.
        QTRY_VERIFY_WITH_TIMEOUT(section->saveDialog() && section->saveDialog()->isVisible(), 10 * test::kHangLimitMs);
        const QString folder = section->saveDialog()->directory().absolutePath();
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Both sides are made absolute, so the same folder written in two ways still matches.
        QVERIFY2(folder == QDir(documents).absolutePath() || folder == QDir::home().absolutePath(),
                 qPrintable(u"the dialog opens in "_s + folder));
        // Refuses the process's working directory unless that is the home folder. This also covers
        // a system that reports no documents folder: QDir of an empty path is the working
        // directory, so the check above alone would accept it.
        QVERIFY(folder != QDir::current().absolutePath() || folder == QDir::home().absolutePath());
        // Cancels, so the case ends without choosing a file to save to.
        section->saveDialog()->reject();
        window->close();
    }

    // The note of a recording without a summary, written by a device in the other language, reads in this
    // device's language on the recording's page.
    void skipReasonReadsInThisDevicesLanguage_data()
    {
        // Each row gives the note as stored, whether this device is set to Chinese, and the text
        // its page must show.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("shown");
        QTest::newRow("English text, Chinese device") << u"This recording was not saved."_s << true
                                                      << u"这段录音没有保存。"_s;
        QTest::newRow("Chinese text, English device") << u"这段录音没有保存。"_s << false
                                                      << u"This recording was not saved."_s;
        // Here the stored note is a key and not a sentence, and the page has to turn it into the
        // full text.
        QTest::newRow("key, English device")
            << pelko::summary_skip_reason::tooShort() << false
            << u"The recording is under 45 seconds, too little for an AI summary. You can read it under Transcript."_s;
        // A text that matches no known reason is shown exactly as stored, even on a device in the
        // other language.
        QTest::newRow("a reason of its own") << u"Kept by hand."_s << true << u"Kept by hand."_s;
    }
    void skipReasonReadsInThisDevicesLanguage()
    {
        using namespace pelko;
        namespace d = tst_new_ground_in_window_detail;
        QFETCH(QString, stored);
        QFETCH(bool, chinese);
        QFETCH(QString, shown);
        d::signIn();
        // Applied before the window opens, so the page is built in the row's language from the
        // start.
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        MeetingProject *project = d::storedRecording(u"Optics"_s, u"completed"_s);
        QVERIFY(project);
        project->setSummarySkipReason(stored);
        // The note is set after storedRecording() has saved, so the library is saved again.
        QVERIFY(LibraryContainer::shared().container(QString::fromLatin1(d::kUser)).save());
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        app.router().navigate(Route::detail(project->id()));
        QWidget *notice = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((notice = window->findChild<QWidget *>(u"skipNotice"_s)) && notice->isVisible(),
                                 test::kHangLimitMs);
        // The notice may hold several labels. One of them must equal the expected text in full; a
        // label that merely contains it does not count.
        QStringList texts;
        for (QLabel *label : notice->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY2(texts.contains(shown), qPrintable(texts.join(u" | "_s)));
        window->close();
    }

    // An import being transcribed in the cloud: its page shows the transcriber's progress, as its card does, and
    // follows it.
    void importPageShowsTheTranscribersProgress()
    {
        using namespace pelko;
        namespace d = tst_new_ground_in_window_detail;
        d::signIn();
        AppLanguage::applyLive(AppLanguage::en);
        MeetingProject *project = d::storedRecording(u"Long lecture"_s, u"transcribing"_s);
        QVERIFY(project);
        // Changed on the live project and not saved again: the page reads the same object the
        // library holds, so the value in memory is what it shows.
        project->setStatusMessage(u"Uploading and transcribing 00:30:00 / 03:00:00"_s);
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        app.router().navigate(Route::detail(project->id()));
        QLabel *title = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((title = window->findChild<QLabel *>(u"workingTitle"_s)) && title->isVisible(),
                                 test::kHangLimitMs);
        QCOMPARE(title->text(), u"Uploading and transcribing 00:30:00 / 03:00:00"_s);
        // A second message on the open page, without navigating again, shows that the page follows
        // the project and did not just read it once.
        project->setStatusMessage(u"Uploading and transcribing 01:00:00 / 03:00:00"_s);
        // The label is looked up again at each poll, as the page may replace it when the message
        // changes. The earlier pointer is not relied on.
        QTRY_VERIFY_WITH_TIMEOUT((title = window->findChild<QLabel *>(u"workingTitle"_s))
                                     && title->text() == u"Uploading and transcribing 01:00:00 / 03:00:00"_s,
                                 test::kHangLimitMs);
        window->close();
    }

    // The feedback form's screenshots: its texts speak of files, its image filter names each ending once, and the
    // red line about an image that could not be used goes once a later image went in, or one was removed.
    void feedbackScreenshotsAndTheirNotice()
    {
        using namespace pelko;
        namespace d = tst_new_ground_in_window_detail;
        d::signIn();
        AppLanguage::applyLive(AppLanguage::en);
        // Removes itself and its files at the end of the case. It is declared before the app, so
        // the files outlast the form that reads them.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString broken = folder.filePath(u"broken.png"_s);
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The name ends in .png, so the dialog's filter lets it through, but the content cannot be
        // decoded as an image. That is the unusable image the notice speaks of.
        file.write("not a picture");
        // Closing writes the buffered text to disk before the form opens the file.
        file.close();
        const QString good = folder.filePath(u"good.png"_s);
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(good));

        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *root = qobject_cast<RootView *>(window->centralWidget());
        QVERIFY(root);
        root->setFeedbackShown(true);
        FeedbackView *form = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((form = window->findChild<FeedbackView *>()) && form->isVisible(), test::kHangLimitMs);
        FeedbackScreenshotSection *section = form->screenshotSection();
        QVERIFY(!section->hint()->text().contains(u"Photos"_s));
        QVERIFY(!section->addTile()->photosAction()->text().contains(u"Photos"_s));

        // Runs one whole choice: triggers the action, checks the dialog's filters and title, picks
        // the file and waits for it to load. A check that fails inside returns from this lambda
        // alone, so the case carries on with its next line.
        const auto choose = [&](QAction *action, const QString &path) {
            // trigger() has to return while the dialog is still open. A dialog run with exec()
            // would hold the case here, and the lines below could not fill it in.
            action->trigger();
            QFileDialog *dialog = d::openFileDialog(window);
            QVERIFY(dialog);
            QStringList patterns;
            // Takes the patterns out of each filter's brackets. "Images (*.png *.jpg)" becomes
            // "*.png *.jpg)" after the section, loses the last bracket through chopped(1), and
            // splits into "*.png" and "*.jpg".
            for (const QString &filter : dialog->nameFilters())
                patterns << filter.section(u'(', 1).chopped(1).split(u' ', Qt::SkipEmptyParts);
            // The patterns of all filters are gathered in one list, so an ending named twice is
            // caught within one filter as well as across two. Equal lists mean nothing was removed
            // as a duplicate.
            QStringList once = patterns;
            once.removeDuplicates();
            QCOMPARE(patterns, once);
            QVERIFY(!dialog->windowTitle().contains(u"Photos"_s));
            dialog->selectFile(path);
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the cast changes only the access and the file dialog's own version still runs.
            static_cast<QDialog *>(dialog)->accept();
            // Loading may go on after the dialog has closed, so the form's images and error are
            // read once it has ended.
            QTRY_VERIFY_WITH_TIMEOUT(!form->loadingImages(), test::kHangLimitMs);
        };
        const QString notice = u"1 image couldn’t be used. Try another."_s;
        choose(section->addTile()->fileAction(), broken);
        QCOMPARE(form->images().size(), 0);
        QVERIFY(form->errorRow()->isVisible());
        QCOMPARE(form->errorText()->text(), notice);
        // The other action of the add tile is used for the good image, so both ways in are covered
        // by the same checks. The one image that went in must also take the notice away.
        choose(section->addTile()->photosAction(), good);
        QCOMPARE(form->images().size(), 1);
        QVERIFY2(!form->errorRow()->isVisible(), qPrintable(form->errorText()->text()));

        // A removal after another unusable one.
        choose(section->addTile()->fileAction(), broken);
        QCOMPARE(form->errorText()->text(), notice);
        const QList<FeedbackScreenshotTile *> tiles = section->tiles();
        // Just the good image has a tile; the two unusable ones left none behind.
        QCOMPARE(tiles.size(), 1);
        QTest::mouseClick(tiles.first()->removeButton(), Qt::LeftButton, {},
                          tiles.first()->removeButton()->rect().center());
        // The tile may take a moment to go, so the count is waited for. The notice must go with
        // the removal, although no new image was added.
        QTRY_COMPARE(form->images().size(), 0);
        QVERIFY2(!form->errorRow()->isVisible(), qPrintable(form->errorText()->text()));

        // The first failed send says so, after an unusable image's notice.
        m_server->route("POST", u"/v1/feedback"_s, test::FakeResponse::json(500, QJsonObject{}));
        // Puts the notice up once more, so the failed send has an older error to replace.
        choose(section->addTile()->fileAction(), broken);
        QCOMPARE(form->errorText()->text(), notice);
        form->titleEdit()->setPlainText(u"Typing in notes lags"_s);
        form->detailEdit()->setPlainText(u"Every key press in the notes takes a moment to appear on screen."_s);
        QTest::mouseClick(form->sendButton(), Qt::LeftButton, {}, form->sendButton()->rect().center());
        // Before the click takes effect, sending() is false as well. Asking for an error other
        // than the notice keeps the wait from ending on that earlier state.
        QTRY_VERIFY_WITH_TIMEOUT(!form->sending() && form->error() && *form->error() != notice, test::kHangLimitMs);
        QVERIFY2(form->errorText()->text().startsWith(u"Couldn’t send"_s), qPrintable(form->errorText()->text()));
        window->close();
    }

    // Account › Devices, in either language: the devices card covers the account card it opens over, whole, so
    // one card and one close button are in sight.
    void devicesOpenWholeOverTheAccountCard_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::newRow("zh-Hans") << true;
        QTest::newRow("en") << false;
    }
    void devicesOpenWholeOverTheAccountCard()
    {
        using namespace pelko;
        namespace d = tst_new_ground_in_window_detail;
        QFETCH(bool, chinese);
        d::signIn();
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *area = window->findChild<AccountArea *>();
        QVERIFY(area);
        // The menu card is there as soon as the click returns, since the next line checks it
        // without waiting.
        d::click(area->findChild<QAbstractButton *>(u"accountButton"_s));
        QVERIFY(area->card());
        d::click(area->card()->accountHeader());
        QDialog *sheet = nullptr;
        AccountManageView *manage = nullptr;
        // Clicking the menu's header leads to the account sheet. Both the sheet and the view
        // inside it must be on screen before the Devices button can be clicked.
        QTRY_VERIFY_WITH_TIMEOUT((sheet = area->sheet(AccountArea::Sheet::account)) && sheet->isVisible()
                                     && (manage = sheet->findChild<AccountManageView *>()) && manage->isVisible(),
                                 test::kHangLimitMs);
        QTest::qWait(500);
        d::click(manage->devicesButton());
        MacDevicesSheet *devices = nullptr;
        // The devices card stands in a dialog of its own, so it is found by that dialog's object
        // name among the top-level widgets, and the sheet is then taken from inside it.
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     for (QWidget *top : QApplication::topLevelWidgets())
                                         if (top->isVisible() && top->objectName() == u"MacDevicesSheetDialog"_s)
                                             devices = top->findChild<MacDevicesSheet *>();
                                     return devices != nullptr;
                                 }()),
                                 test::kHangLimitMs);
        QWidget *dialog = devices->window();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // With the account sheet as its parent, the dialog belongs above that sheet and not merely
        // above the main window.
        QCOMPARE(dialog->parentWidget(), sheet);
        const QRect card = dialog->geometry();
        // Both are windows, so both geometries are in screen coordinates. Shared edges count as
        // covered: 600×500 at 100,100 holds 560×460 at 120,120, as well as a sheet of its own size
        // at the same place.
        QVERIFY2(card.contains(sheet->geometry()),
                 qPrintable(u"the devices card %1×%2 at %3,%4 over the account card %5×%6 at %7,%8"_s
                                .arg(card.width()).arg(card.height()).arg(card.x()).arg(card.y())
                                .arg(sheet->width()).arg(sheet->height()).arg(sheet->x()).arg(sheet->y())));
        // The card fills its dialog, so the dialog's rectangle measured above is the area the card
        // really covers.
        QCOMPARE(devices->size(), dialog->size());
        // The account card's close button lies under the devices card; the devices card's own is the one in sight.
        const QRect accountClose(manage->closeButton()->mapToGlobal(QPoint(0, 0)), manage->closeButton()->size());
        QVERIFY(card.contains(accountClose));
        QVERIFY(devices->closeButton()->isVisible());
        window->close();
    }

    // Bin chosen from the account menu while a first-visit tip stands over Home: once the tip has gone with its
    // page, nothing of it is left on the window (its shadow stayed there as an empty box until the mouse moved).
    void binFromTheMenuLeavesNoBoxBehind()
    {
        using namespace pelko;
        namespace d = tst_new_ground_in_window_detail;
        d::signIn();
        AppLanguage::applyLive(AppLanguage::en);
        // No tip seen yet, as on a new account's first days.
        FirstVisitTips::shared().resetForTesting();
        // Forgets the tips this case has shown as well, so the next case does not start from its
        // marks.
        const auto restore = qScopeGuard([] { FirstVisitTips::shared().resetForTesting(); });
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *area = window->findChild<AccountArea *>();
        QVERIFY(area);
        // The menu opens first and stays open while the tip appears, so Bin can be clicked with
        // both of them up.
        d::click(area->findChild<QAbstractButton *>(u"accountButton"_s));
        QVERIFY(area->card());
        TipBubble *tip = nullptr;
        // Waits until the bubble is almost fully faded in. One that had barely begun to show would
        // leave too little behind to tell.
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     for (TipBubble *bubble : window->findChildren<TipBubble *>())
                                         if (bubble->isVisible() && bubble->appearProgress() > 0.9)
                                             tip = bubble;
                                     return tip != nullptr;
                                 }()),
                                 test::kHangLimitMs);
        // Where the bubble and its shadow were drawn.
        const QRect drawn = tip->graphicsEffect()->boundingRectFor(QRectF(tip->geometry())).toAlignedRect();
        // Turns null when the bubble is deleted, which is how the wait below sees it go. The raw
        // pointer must not be used after the click.
        const QPointer<TipBubble> gone = tip;
        d::click(area->card()->binRow());
        // Three things must be done: the Bin page is showing, the bubble is deleted and not just
        // hidden, and the menu card is gone.
        QTRY_VERIFY_WITH_TIMEOUT(window->findChild<TrashView *>() && window->findChild<TrashView *>()->isVisible()
                                     && !gone && !area->card(),
                                 test::kHangLimitMs);
        QTest::qWait(1000); // the page and the menu come to rest
        // The first picture is taken before anything is asked to repaint, the second after the
        // whole window has been marked for repainting. Where they differ, the window was still
        // showing something old. The order cannot be swapped, as the repaint would wipe out the
        // traces looked for.
        const QImage shown = test::windowPicture(window).convertToFormat(QImage::Format_RGB32);
        for (QWidget *each : window->findChildren<QWidget *>())
            each->update();
        window->update();
        const QImage painted = test::windowPicture(window).convertToFormat(QImage::Format_RGB32);
        // The picture may have more pixels than the window has units. A window 1240 wide with a
        // picture 2480 wide gives 2, so a tip at 100 is looked for from pixel 200.
        const qreal scale = qreal(shown.width()) / window->width();
        // The shadow may reach past the window's edge. Cutting the area to the picture keeps
        // pixel() from being asked for points outside it.
        const QRect pixels = QRect(QPoint(int(drawn.left() * scale), int(drawn.top() * scale)), drawn.size() * scale)
                             & shown.rect();
        // Compared exactly, with no tolerance, so even a faint shadow counts. This is also why the
        // page has to be at rest first: an animation still running here would count as a leftover.
        int stale = 0;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            for (int x = pixels.left(); x <= pixels.right(); ++x)
                stale += shown.pixel(x, y) != painted.pixel(x, y) ? 1 : 0;
        QVERIFY2(stale == 0, qPrintable(u"%1 pixels where the tip stood are left from before"_s.arg(stale)));
        window->close();
    }
};

PELKO_TEST(NewGroundInWindowTest)

#include "tst_new_ground_in_window.moc"
