#include "integrations/search/spotlight_sync.h"

#include "core/settings.h"
#include "integrations/search/spotlight_index.h"
#include "library/library_store.h"
#include "model/meeting_project.h"

#include <QHashFunctions>

namespace pelko {

namespace spotlight_sync_detail {

QList<MeetingProject *> projects(LibraryStore *store)
{
    if (!store)
        return {};
    auto fetched = store->fetchProjects();
    return fetched ? *fetched : QList<MeetingProject *>{};
}

} // namespace spotlight_sync_detail

SpotlightSync::SpotlightSync(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

SpotlightSync::~SpotlightSync() = default;

Settings &SpotlightSync::settings() const
{
    return m_services.settings ? *m_services.settings : Settings::standard();
}

void SpotlightSync::start()
{
    watchStore();
    changed();
}

void SpotlightSync::userChanged()
{
    watchStore();
    changed();
}

void SpotlightSync::watchStore()
{
    LibraryStore *store = m_services.store ? m_services.store() : nullptr;
    if (store == m_watched)
        return;
    disconnect(m_contents);
    disconnect(m_edits);
    m_watched = store;
    if (!store)
        return;
    m_contents = connect(store, &LibraryStore::contentsChanged, this, &SpotlightSync::changed);
    m_edits = connect(store, &LibraryStore::recordEdited, this, [this](StoredRecord *record, int property) {
        // Only these two reach the signature; any other edit would change nothing.
        if (qobject_cast<MeetingProject *>(record)
            && (property == int(MeetingProject::Property::updatedAt)
                || property == int(MeetingProject::Property::deletedAt)))
            changed();
    });
}

QString SpotlightSync::signature() const
{
    const std::optional<QString> user = m_services.userID ? m_services.userID() : std::nullopt;
    size_t hash = QHashSeed::globalSeed();
    for (const MeetingProject *project : spotlight_sync_detail::projects(m_watched)) {
        hash = qHashMulti(hash, project->id(), project->updatedAt().timeIntervalSinceReferenceDate(),
                          !project->deletedAt().has_value());
    }
    return user.value_or(QStringLiteral("-")) + u'#' + QString::number(hash);
}

void SpotlightSync::changed()
{
    const QString current = signature();
    if (m_signature == current)
        return;
    m_signature = current;
    m_wait.reset();
    if (!m_services.index)
        return;
    const bool signedIn = m_services.userID && m_services.userID();
    if (!signedIn) {
        SpotlightIndex::removeAll(*m_services.index, settings());
        return;
    }
    Clock &clock = m_services.clock ? *m_services.clock : Clock::shared();
    m_wait = clock.callAfter(kWait, this, [this] {
        std::unique_ptr<ScheduledCall> done = std::move(m_wait);
        run();
    });
}

void SpotlightSync::run()
{
    if (!m_services.index)
        return;
    watchStore();
    const QList<SpotlightIndex::Entry> entries =
        SpotlightIndex::entries(spotlight_sync_detail::projects(m_watched));
    SpotlightIndex::sync(*m_services.index, entries, settings());
}

} // namespace pelko
