#include "app/main_window.h"
#include "app/pelko_app.h"
#include "core/app_identity.h"
#include "library/file_store.h"
#include "library/library_container.h"
#include "sync/legacy_record_copier.h"
#include "ui/kit/app_visibility.h"
#include "ui/kit/appearance.h"
#include "ui/kit/first_paint_probe.h"
#include "ui/kit/mac_frame_log.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    pelko::applyApplicationIdentity();

    pelko::PelkoApp::runStartUpSteps();
    pelko::FileStore::clearTempFolder();
    pelko::Appearance::shared();
    pelko::AppVisibility::shared();

    // Signed out, the user works in the in-memory guest library.
    pelko::LibraryContainer::shared().setLegacyRecordCopier(pelko::legacyRecordCopier());
    pelko::LibraryContainer::shared().guest();

    pelko::PelkoApp app;
    pelko::MainWindow *window = app.openMainWindow();
    if (pelko::MacFrameLog *frameLog = pelko::MacFrameLog::shared())
        frameLog->start(window);
    pelko::FirstPaintProbe::install(window);
    return application.exec();
}
