#include "app/app_delegate.h"
#include "app/main_window.h"
#include "ai/chat_service.h"
#include "app/pelko_app.h"
#include "app/profile_claim.h"
#include "audio/bands/live_bands.h"
#include "core/app_identity.h"
#include "core/app_paths.h"
#include "core/private_files.h"
#include "core/start_up_workers.h"
#include "core/string_bundle.h"
#include "integrations/share_link_store.h"
#include "library/file_store.h"
#include "library/library_container.h"
#include "model/meeting_project.h"
#include "platform/bus_connections.h"
#include "platform/font_configuration.h"
#include "platform/gui_thread_raster.h"
#include "platform/keychain_store.h"
#include "platform/profile_lock.h"
#include "platform/single_instance.h"
#include "processing/minutes_markdown.h"
#include "sync/legacy_record_copier.h"
#include "ui/homepage/recording_card.h"
#include "ui/kit/app_font.h"
#include "ui/kit/app_style.h"
#include "ui/kit/app_visibility.h"
#include "ui/kit/appearance.h"
#include "ui/kit/first_frame.h"
#include "ui/kit/first_paint_probe.h"
#include "ui/kit/mac_frame_log.h"
#include "ui/kit/symbol_icon.h"
#include "ui/today/today_view.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <cstdio>
#include <optional>

int main(int argc, char **argv)
{
    // Before anything writes or another thread starts: what the program makes is the user's alone.
    pelko::private_files::keepNewFilesPrivate();
    // The painter blends tall areas on the GUI thread instead of waiting for the thread pool (gui_thread_raster.h).
    pelko::gui_thread_raster::keepRasterWorkOnGuiThread();
    pelko::FirstPaintProbe::mark("main");
    // The window's first text needs the system's fonts; their configuration is read while Qt starts.
    pelko::font_configuration::readInBackground();
    QApplication application(argc, argv);
    pelko::FirstPaintProbe::mark("application");
    pelko::AppStyle::install();
    pelko::applyApplicationIdentity();
    // The desktop entry (resources/linux/pelko.desktop) that the desktop matches the windows against.
    QGuiApplication::setDesktopFileName(QStringLiteral("pelko"));
    // The symbols this run draws are kept for the next start, whose first screen then reads no icon theme.
    const QString cacheFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    pelko::keepSymbolPixmapsIn(cacheFolder + QStringLiteral("/symbols.cache"));
    // And the font patterns it substituted, which the next start substitutes on a worker ahead of its text.
    pelko::font_configuration::keepSubstitutionsIn(
        QFile::encodeName(cacheFolder + QStringLiteral("/font-substitutions")).toStdString());

    // A relaunch first lets the instance it replaces finish quitting, so it does not hand itself to that one.
    const QStringList arguments = pelko::SingleInstance::awaitEarlierExit(application.arguments().mid(1));
    // Pelko opened again while it runs: the running one takes the request, this one goes before doing anything. The
    // profile is this process's alone from here to its very end (a static outlives every store opened after it),
    // and nothing of it is read or written before.
    const pelko::SingleInstance::Request request{arguments, QDir::currentPath()};
    static pelko::ProfileLock profile(pelko::appSupportFolder());
    if (const std::optional<int> status = pelko::ProfileClaim::settle(profile, request))
        return *status;
    pelko::FirstPaintProbe::mark("profile");
    // Work for the window ahead of it, on workers, now that this launch is the one that opens it: the fonts, and the
    // string catalogue that the menus' titles, the first texts asked for, are read from.
    pelko::prepareFontsInBackground();
    pelko::StringBundle::prepareCatalogueInBackground();
    // The account's session is the first thing the content reads, and the key storage answers it over the session
    // bus, a few calls to the Secret Service: it is read on a thread of its own while the rest of the start goes on.
    // The read opens no lock; a locked keyring is unlocked by the content's own read. A launch that hands itself to
    // a running instance reads nothing.
    pelko::KeychainStore::readAhead(pelko::KeychainStore::Key::accountSession);
    pelko::runAtStartUp(pelko::bus_connections::connectAhead);
    pelko::SingleInstance instance;
    instance.listen();
    pelko::FirstPaintProbe::mark("single instance");
    // What an older build left readable to other users is closed before anything here writes again: a save file
    // takes the modes of the file it replaces. A profile already private costs a look at each folder.
    pelko::private_files::mendProgramFolders();

    pelko::PelkoApp::runStartUpSteps();
    pelko::FirstPaintProbe::mark("start-up steps");
    pelko::FileStore::clearTempFolder();
    pelko::TodayView::prepareDateLineInBackground();
    pelko::Appearance::shared();
    pelko::AppVisibility &visibility = pelko::AppVisibility::shared();
    // The live spectrum runs only while a window of ours is on screen.
    pelko::LiveSpectrum::shared().setForeground(visibility.visible());
    QObject::connect(&visibility, &pelko::AppVisibility::visibleChanged, &pelko::LiveSpectrum::shared(),
                     &pelko::LiveSpectrum::setForeground);

    // Signed out, the user works in the in-memory guest library, opened when the content first asks for it.
    pelko::LibraryContainer::shared().setLegacyRecordCopier(pelko::legacyRecordCopier());
    // The chat's cross-recording context writes structured summaries as minutes; the writer lives above the chat.
    pelko::ChatService::setMinutesWriter([](const pelko::MeetingProject &project, const pelko::MeetingSummary &summary) {
        return pelko::minutesMarkdown(project, summary, {});
    });
    pelko::ShareLinkStore::setMinutesWriter(
        [](const pelko::MeetingProject &project, const pelko::MeetingSummary &summary) {
            return pelko::minutesMarkdown(project, summary, project.transcript());
        });
    pelko::FirstPaintProbe::mark("appearance");

    pelko::PelkoApp app;
    pelko::FirstPaintProbe::mark("app");
    // The window first, painting its backdrop; the pages are made on the turn after its first frame.
    pelko::MainWindow *window = app.openMainWindow(pelko::PelkoApp::ContentTiming::afterFirstFrame);
    pelko::FirstPaintProbe::mark("window");
    if (pelko::MacFrameLog *frameLog = pelko::MacFrameLog::shared())
        frameLog->start(window);
    pelko::FirstPaintProbe::install(window, pelko::FirstPaintProbe::Content::later);

    // The launch's own work (background services, the tray, what this launch was asked for) waits for the window's
    // first frame as well; it reads the account's session from the key storage, among other things.
    pelko::AppDelegate &delegate = app.delegate();
    pelko::afterFirstFrame(window, [&delegate, &instance, &request] {
        delegate.applicationDidFinishLaunching();
        pelko::FirstPaintProbe::mark("finished launching");
        instance.setAnswering(
            [&delegate](const pelko::SingleInstance::Request &later) { return delegate.handleLaunchRequest(later); });
        // What this launch itself was asked for beyond opening: a desktop-entry action, a file, a link.
        if (!request.arguments.isEmpty()) {
            const QString ownAnswer = delegate.handleLaunchRequest(request);
            if (!ownAnswer.isEmpty()) {
                std::printf("%s\n", ownAnswer.toLocal8Bit().constData());
                std::fflush(stdout);
            }
        }
    });
    // The first screen's cards reserve room by a line of both scripts, whose Chinese fallback takes milliseconds to
    // load: measured while the window paints its first frame, once the window's own fonts are loaded.
    pelko::TodayView::measureCardLinesInBackground();
    // So do the library's cards, which a first sync brings onto the library page by the thousand.
    pelko::RecordingCard::measureLinesInBackground();
    pelko::FirstPaintProbe::mark("event loop");
    const int status = application.exec();
    pelko::awaitStartUpWork();
    pelko::font_configuration::saveSubstitutions();
    return status;
}
