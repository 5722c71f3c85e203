#include "app/main_window.h"
#include "core/app_identity.h"
#include "core/app_language.h"
#include "core/settings_migrations.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    pelko::applyApplicationIdentity();
    pelko::AppLanguage::applyAtLaunch();
    pelko::migrateSettingsV1();
    pelko::applyDeepgramDefault();
    pelko::applySonioxDefault();

    pelko::MainWindow window;
    window.show();
    return app.exec();
}
