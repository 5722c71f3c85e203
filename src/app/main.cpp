#include "app/main_window.h"
#include "core/app_identity.h"
#include "core/app_language.h"
#include "library/file_store.h"
#include "library/library_container.h"
#include "sync/legacy_record_copier.h"
#include "transcription/settings_migrations.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    pelko::applyApplicationIdentity();

    // The language is settled before anything is shown, then the one-time settings steps run in their order.
    pelko::AppLanguage::applyAtLaunch();
    pelko::migrateSettingsV1();
    pelko::applyDeepgramDefault();
    pelko::applySonioxDefault();
    pelko::FileStore::clearTempFolder();

    // Signed out, the user works in the in-memory guest library.
    pelko::LibraryContainer::shared().setLegacyRecordCopier(pelko::legacyRecordCopier());
    pelko::LibraryContainer::shared().guest();

    pelko::MainWindow window;
    window.show();
    return app.exec();
}
