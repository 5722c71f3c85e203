#include "ui/review/review_host.h"

#include "account/account_store.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "review/review_store.h"
#include "onboarding/first_visit_tips.h"
#include "ui/kit/first_frame.h"
#include "ui/review/new_review_set_sheet.h"
#include "ui/review/review_ui.h"

#include <QHashFunctions>
#include <QList>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <utility>

namespace pelko {

struct ReviewHost::TitleWalk {
    QList<QPointer<MeetingProject>> projects;
    qsizetype next = 0;
    size_t digest = 0;
    QHash<QString, QString> titles;
    quint64 generation = 0;
};

ReviewHost::ReviewHost(QWidget *root, Services services) : QObject(root), m_root(root), m_services(std::move(services))
{
    if (m_services.account)
        connect(m_services.account, &AccountStore::userChanged, this, &ReviewHost::userChanged);
    if (ReviewUI *ui = m_services.context().ui)
        connect(ui, &ReviewUI::creatingChanged, this, &ReviewHost::creatingChanged);
    userChanged();
    if (m_services.titlesAfterFirstFrame && m_root) {
        m_titlesWaiting = true;
        followLibrary();
        afterFirstFrame(m_root, [self = QPointer(this)] {
            if (self)
                self->titlesNeeded();
        });
    } else {
        libraryChanged();
    }
    creatingChanged();
}

ReviewHost::~ReviewHost()
{
    // The sheet lives on the window, which outlasts a root view made anew; the next host shows a fresh one for a
    // request still pending.
    if (m_sheet) {
        disconnect(m_sheet, nullptr, this, nullptr);
        m_sheet->close();
    }
}

NewReviewSetSheet *ReviewHost::sheet() const
{
    return m_sheet;
}

void ReviewHost::userChanged()
{
    const std::optional<AccountUser> user = m_services.account ? m_services.account->user() : std::nullopt;
    const std::optional<QString> id = user ? std::optional(user->id) : std::nullopt;
    const std::optional<Date> created = user ? user->createdAt : std::nullopt;
    if (m_firstRun || id != m_userKey) {
        m_userKey = id;
        if (ReviewStore *store = m_services.context().store)
            store->loadInBackground(id);
    }
    if (m_firstRun || created != m_createdKey) {
        m_createdKey = created;
        FirstVisitTips::shared().setAccountCreated(created);
    }
    m_firstRun = false;
}

void ReviewHost::libraryChanged()
{
    followLibrary();
    projectsChanged();
}

void ReviewHost::titlesNeeded()
{
    if (std::exchange(m_titlesWaiting, false))
        projectsChanged();
}

void ReviewHost::followLibrary()
{
    LibraryStore *library = m_services.context().library;
    if (library != m_library) {
        if (m_library)
            disconnect(m_library, nullptr, this, nullptr);
        m_library = library;
        if (library) {
            connect(library, &LibraryStore::contentsChanged, this, &ReviewHost::projectsChanged);
            // On a turn of its own once the read ahead is back: the titles of a large library are a stretch of
            // their own.
            if (library->isReadingAhead())
                library->afterProjectsReadAhead(this, [this] { projectsChanged(); });
            else
                connect(library, &LibraryStore::projectsReadAhead, this, &ReviewHost::projectsChanged);
            connect(library, &LibraryStore::recordEdited, this, [this](StoredRecord *record, int property) {
                if (qobject_cast<MeetingProject *>(record) && property == int(MeetingProject::Property::title))
                    projectsChanged();
            });
        }
    }
}

QHash<QString, QString> ReviewHost::titles(LibraryStore *library)
{
    QHash<QString, QString> titles;
    if (!library)
        return titles;
    for (const MeetingProject *project : library->fetchProjects().value_or(QList<MeetingProject *>()))
        titles.insert(project->id().toString(QUuid::WithoutBraces).toUpper(), project->displayTitle());
    return titles;
}

void ReviewHost::projectsChanged()
{
    // The first working-out, still to come, reads the library as it is then; so does the end of a read ahead under
    // way, which reading the library here too would only hold up.
    if (m_titlesWaiting || (m_library && m_library->isReadingAhead()))
        return;
    // A walk under way read the library as it was: it starts again from what the library holds now.
    m_titleWalk.reset();
    m_titleTurns = 0;
    const QList<MeetingProject *> projects =
        m_library ? m_library->fetchProjects().value_or(QList<MeetingProject *>()) : QList<MeetingProject *>();
    // A library of one turn's recordings has its titles at once.
    m_titleWalk = std::make_unique<TitleWalk>();
    m_titleWalk->generation = ++m_titleWalks;
    m_titleWalk->projects.reserve(projects.size());
    for (MeetingProject *project : projects)
        m_titleWalk->projects.append(project);
    m_titleWalk->titles.reserve(projects.size());
    walkTitles();
}

void ReviewHost::walkTitles()
{
    if (!m_titleWalk)
        return;
    TitleWalk &walk = *m_titleWalk;
    ++m_titleTurns;
    const qsizetype end = std::min(walk.next + kTitlesPerTurn, walk.projects.size());
    for (; walk.next < end; ++walk.next) {
        // One deleted while the event loop turned changed the library, which starts the walk again.
        const MeetingProject *project = walk.projects[walk.next];
        if (!project)
            continue;
        const QString title = project->displayTitle();
        walk.digest = qHashMulti(walk.digest, project->id(), title);
        walk.titles.insert(project->id().toString(QUuid::WithoutBraces).toUpper(), title);
    }
    if (walk.next < walk.projects.size()) {
        QTimer::singleShot(0, this, [this, generation = walk.generation] {
            // A walk begun anew meanwhile has a turn of its own waiting.
            if (m_titleWalk && m_titleWalk->generation == generation)
                walkTitles();
        });
        return;
    }
    const std::unique_ptr<TitleWalk> done = std::move(m_titleWalk);
    titlesWorkedOut(done->digest, std::move(done->titles));
}

void ReviewHost::titlesWorkedOut(size_t digest, QHash<QString, QString> titles)
{
    if (m_digest == digest)
        return;
    m_digest = digest;
    ++m_titleRuns;
    // The presentation state notifies only when the map differs.
    if (ReviewUI *ui = m_services.context().ui)
        ui->setTitles(std::move(titles));
}

void ReviewHost::creatingChanged()
{
    ReviewUI *ui = m_services.context().ui;
    const std::optional<ReviewUI::NewSetRequest> request = ui ? ui->creating() : std::nullopt;
    if (!request) {
        if (m_sheet) {
            disconnect(m_sheet, nullptr, this, nullptr);
            m_sheet->close();
        }
        m_sheet = nullptr;
        m_sheetRequest.reset();
        return;
    }
    if (m_sheet && m_sheetRequest == request->id)
        return;
    // A new request replaces the sheet on screen with a fresh one.
    if (m_sheet) {
        disconnect(m_sheet, nullptr, this, nullptr);
        m_sheet->close();
    }
    auto *sheet = new NewReviewSetSheet(m_services.context(), request->categoryID, m_root ? m_root->window() : nullptr);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    m_sheetRequest = request->id;
    const QUuid id = request->id;
    connect(sheet, &QDialog::finished, this, [this, sheet, id] { sheetClosed(sheet, id); });
    sheet->open();
}

void ReviewHost::sheetClosed(NewReviewSetSheet *sheet, const QUuid &request)
{
    if (sheet != m_sheet)
        return;
    m_sheet = nullptr;
    m_sheetRequest.reset();
    ReviewUI *ui = m_services.context().ui;
    if (ui && ui->creating() && ui->creating()->id == request)
        ui->setCreating(std::nullopt);
}

} // namespace pelko
