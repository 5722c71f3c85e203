#include "integrations/search/spotlight_sync.h"

#include "core/settings.h"
#include "integrations/search/spotlight_index.h"
#include "library/library_store.h"
#include "model/meeting_project.h"

#include <QElapsedTimer>
#include <QHashFunctions>
#include <QPointer>
#include <QTimer>
#include <QtConcurrentRun>

namespace pelko {

namespace spotlight_sync_detail {

QList<MeetingProject *> projects(LibraryStore *store)
{
    if (!store)
        return {};
    auto fetched = store->fetchProjects();
    return fetched ? *fetched : QList<MeetingProject *>{};
}

// Reading a recording's texts reads what the library left on the disk (the documents are not read ahead): ten
// thousand of them took half a second. At most this long between two turns of the event loop.
constexpr qint64 kGatherSliceMs = 8;

} // namespace spotlight_sync_detail

// The recordings of a sync under way and the sources read of them so far.
struct SpotlightSync::Gathering {
    QList<QPointer<MeetingProject>> projects;
    qsizetype next = 0;
    QList<SpotlightIndex::EntrySource> sources;
};

SpotlightSync::SpotlightSync(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    m_worker.setMaxThreadCount(1);
    m_worker.setExpiryTimeout(-1);
    connect(&m_work, &QFutureWatcherBase::finished, this, &SpotlightSync::workDone);
}

SpotlightSync::~SpotlightSync()
{
    m_wait.reset();
    // Work that has begun goes to its end, and what it did is kept; a sync still reading the recordings has
    // written nothing yet, and the next start runs it.
    if (m_busy && !m_gathering) {
        disconnect(&m_work, nullptr, this, nullptr);
        QFuture<SpotlightIndex::Bookkeeping> work = m_work.future();
        work.waitForFinished();
        SpotlightIndex::saveBookkeeping(settings(), work.result());
    }
    // A sign-out whose deletion never started: the next run does it first.
    if (m_removalWanted)
        SpotlightIndex::saveBookkeeping(settings(), SpotlightIndex::Bookkeeping{{}, true});
}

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
        // A sync asked for before the sign-out would put the signed-out library back.
        m_syncWanted = false;
        m_removalWanted = true;
        next();
        return;
    }
    Clock &clock = m_services.clock ? *m_services.clock : Clock::shared();
    m_wait = clock.callAfter(kWait, this, [this] {
        std::unique_ptr<ScheduledCall> done = std::move(m_wait);
        m_syncWanted = true;
        next();
    });
}

void SpotlightSync::next()
{
    if (m_busy || !m_services.index)
        return;
    std::shared_ptr<SearchIndex> index = m_services.index;
    QFuture<SpotlightIndex::Bookkeeping> work;
    if (m_removalWanted) {
        m_removalWanted = false;
        // The stamps go at once; the mark stays until the deletion has gone through, so a failed or cut-short one
        // is done again first by the next run.
        SpotlightIndex::saveBookkeeping(settings(), SpotlightIndex::Bookkeeping{{}, true});
        work = QtConcurrent::run(&m_worker, [index] {
            return SpotlightIndex::Bookkeeping{{}, !SpotlightIndex::removeAll(*index)};
        });
    } else if (m_syncWanted) {
        m_syncWanted = false;
        watchStore();
        // Only reading the recordings needs the main thread; decoding their texts goes with the rest.
        m_busy = true;
        m_gathering = std::make_unique<Gathering>();
        const QList<MeetingProject *> projects = spotlight_sync_detail::projects(m_watched);
        m_gathering->projects.reserve(projects.size());
        for (MeetingProject *project : projects)
            m_gathering->projects.append(project);
        gatherSources();
        return;
    } else {
        return;
    }
    m_busy = true;
    m_work.setFuture(work);
}

void SpotlightSync::gatherSources()
{
    if (!m_gathering)
        return;
    Gathering &gathering = *m_gathering;
    QElapsedTimer slice;
    slice.start();
    while (gathering.next < gathering.projects.size()) {
        // One gone or binned while the event loop turned is left out, as the library now has it.
        const QPointer<MeetingProject> &project = gathering.projects[gathering.next++];
        if (project && !project->deletedAt())
            gathering.sources.append(SpotlightIndex::EntrySource::fromProject(*project));
        if (slice.elapsed() >= spotlight_sync_detail::kGatherSliceMs && gathering.next < gathering.projects.size()) {
            QTimer::singleShot(0, this, &SpotlightSync::gatherSources);
            return;
        }
    }
    const std::unique_ptr<Gathering> done = std::move(m_gathering);
    std::shared_ptr<SearchIndex> index = m_services.index;
    SpotlightIndex::Bookkeeping kept = SpotlightIndex::loadBookkeeping(settings());
    m_work.setFuture(QtConcurrent::run(&m_worker, [index, sources = std::move(done->sources), kept = std::move(kept)] {
        return SpotlightIndex::sync(*index, SpotlightIndex::entries(sources), kept);
    }));
}

void SpotlightSync::workDone()
{
    m_busy = false;
    SpotlightIndex::saveBookkeeping(settings(), m_work.result());
    next();
}

} // namespace pelko
