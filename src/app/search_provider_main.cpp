// pelko-search-provider: answers the desktop shell's search from the index file, started by the session bus when
// the shell first asks.
#include "core/app_identity.h"
#include "platform/search_index.h"
#include "platform/search_provider.h"

#include <QCoreApplication>
#include <QDBusConnection>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    pelko::applyApplicationIdentity();
    pelko::SearchProvider::registerTypes();
    pelko::SearchProvider provider(pelko::SqliteSearchIndex::defaultFilePath());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QString::fromLatin1(pelko::SearchProvider::kObjectPath), &provider,
                            QDBusConnection::ExportAllSlots)
        || !bus.registerService(QString::fromLatin1(pelko::SearchProvider::kBusName)))
        return 1;
    return application.exec();
}
