// The import job: starting, saving, the job body with its points of saved progress, failures and interruptions,
// resuming, and the background notification. What a finished job does is in timetable_import_results.cpp.
#include "timetable/import/timetable_import_center.h"

#include "core/bilingual_text.h"
#include "core/detached_task.h"
#include "core/grapheme_text.h"
#include "core/snackbar_center.h"
#include "events/events_state.h"
#include "events/foreground_presenter.h"
#include "platform/desktop_notifications.h"
#include "platform/local_language_model.h"
#include "timetable/import/calendar_file.h"
#include "timetable/import/timetable_reading.h"
#include "timetable/timetable_store.h"

#include <QStringList>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

TimetableImportCenter &TimetableImportCenter::shared()
{
    // Created on first use and never deleted, so the cancelling in the destructor does not happen
    // for this instance.
    static TimetableImportCenter *center = new TimetableImportCenter;
    return *center;
}

TimetableImportCenter::TimetableImportCenter(QObject *parent)
    : TimetableImportCenter(Services(), parent)
{
}

// Loads the saved job but does not run it; that takes a call of resumePending().
TimetableImportCenter::TimetableImportCenter(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_pending(TimetableImportFiles::loadPending())
{
}

// Both body() and retry() can outlive this object; besides the cancelled tokens, their QPointer
// tells them that it is gone.
TimetableImportCenter::~TimetableImportCenter()
{
    if (m_task)
        m_task->token.cancel();
    m_lifetime.cancel();
}

bool TimetableImportCenter::isAppVisible() const
{
    // Without a service to ask, the application counts as visible: no background notification is
    // sent, and a retry resumes the job after its delay.
    return !m_services.isAppVisible || m_services.isAppVisible();
}

TimetableStore &TimetableImportCenter::timetables() const
{
    // A service handed in takes precedence; otherwise the shared one is looked up at each call and
    // not stored.
    return m_services.timetables ? *m_services.timetables : TimetableStore::shared();
}

EventsState &TimetableImportCenter::events() const
{
    return m_services.events ? *m_services.events : EventsState::shared();
}

TimetableImporter::Recognition TimetableImportCenter::recognition() const
{
    return m_services.recognition ? *m_services.recognition : TimetableImporter::Recognition::system();
}

std::shared_ptr<LocalLanguageModel> TimetableImportCenter::model() const
{
    return m_services.model ? m_services.model : LocalLanguageModel::system();
}

void TimetableImportCenter::setRunning(const std::optional<Kind> &kind)
{
    // An unchanged value is not signalled, and a new one is stored before the signal, so a slot
    // reads the new state.
    if (m_running == kind)
        return;
    m_running = kind;
    Q_EMIT runningChanged();
}

void TimetableImportCenter::setStage(Stage stage)
{
    if (m_stage == stage)
        return;
    m_stage = stage;
    Q_EMIT stageChanged();
}

// Each kind has at most one failure text. No message clears it, and the signal goes out just when
// an entry really changed.
void TimetableImportCenter::setFailed(Kind kind, const std::optional<QString> &message)
{
    if (!message) {
        if (m_failed.remove(kind) > 0)
            Q_EMIT failedChanged();
        return;
    }
    const auto found = m_failed.constFind(kind);
    if (found != m_failed.cend() && *found == *message)
        return;
    m_failed.insert(kind, *message);
    Q_EMIT failedChanged();
}

// Claims the centre for one kind before there is a job, so that a second import is refused.
// start() or startText() of the same kind then takes the claim over, while fail() gives it up.
bool TimetableImportCenter::beginLoading(Kind kind)
{
    if (m_running || m_task)
        return false;
    setRunning(kind);
    setStage(Stage::reading);
    setFailed(kind, std::nullopt);
    return true;
}

void TimetableImportCenter::fail(Kind kind, const std::optional<QString> &message)
{
    // This ends a claim made by beginLoading(), but not a job. An interrupted job has no task yet
    // still holds m_running, which is why m_pending is tested as well.
    if (m_task || m_running != kind || m_pending)
        return;
    setRunning(std::nullopt);
    if (message)
        setFailed(kind, message);
}

TimetableImportCenter::Pending TimetableImportCenter::newJob(Kind kind, Date termStart, Date termEnd,
                                                              bool datesTouched) const
{
    Pending job;
    job.kind = kind.toRaw();
    // The account signed in now, so a result never lands in another one.
    job.userID = timetables().userID();
    job.termStart = termStart;
    job.termEnd = termEnd;
    job.datesTouched = datesTouched;
    // The start time is kept through each resumption, so the age limit in resumePending() counts
    // from here.
    job.started = Clock::shared().now();
    return job;
}

void TimetableImportCenter::start(Kind kind, const QList<TimetableImporter::Source> &sources, Date termStart,
                                  Date termEnd, bool datesTouched)
{
    // A claim or an interrupted job of the same kind does not stand in the way and is replaced;
    // one of another kind is left alone, and so is a running task.
    if (m_task || (m_running && *m_running != kind) || sources.isEmpty())
        return;
    QStringList names;
    for (const TimetableImporter::Source &source : sources)
        names.append(source.name);
    Pending job = newJob(kind, termStart, termEnd, datesTouched);
    job.fileName = names.join(u", "_s);
    job.source = TimetableImportFailure::sourceKind(sources);
    // A saved job that is not running (another account's, say) gives way, and its sources go with it.
    TimetableImportFiles::removeSourceFiles();
    const qsizetype stored = std::min<qsizetype>(sources.size(), TimetableImportFiles::kMaxStoredSources);
    for (qsizetype position = 0; position < stored; ++position) {
        // A source that cannot be stored is passed over. If none is left, body() finds no sources
        // and reports the import as unreadable.
        if (const auto file = TimetableImportFiles::storeSource(int(position), sources.at(position)))
            job.files.append(*file);
    }
    run(job);
}

void TimetableImportCenter::startText(Kind kind, const QString &text, Date termStart, Date termEnd,
                                      bool datesTouched)
{
    if (m_task || (m_running && *m_running != kind))
        return;
    const QString trimmed = text.trimmed();
    // Pasted calendar text takes the path of an .ics file, whole and without the length limit that
    // typed text gets below.
    if (trimmed.startsWith(u"BEGIN:VCALENDAR"_s)) {
        start(kind, {TimetableImporter::Source{trimmed.toUtf8(), u"text.ics"_s, true, false}}, termStart, termEnd,
              datesTouched);
        return;
    }
    Pending job = newJob(kind, termStart, termEnd, datesTouched);
    job.fileName = bilingualText(u"手动输入的文字"_s, LocalizedText(u"typed text"_s));
    job.source = u"text"_s;
    // With a text in place, body() skips recognition and goes straight to organising.
    job.text = graphemePrefix(text, kTypedTextLimit);
    run(job);
}

// Saves the job before any work begins, so that it can be taken up again after a restart. New and
// resumed jobs both come through here.
void TimetableImportCenter::run(const Pending &job)
{
    m_pending = job;
    save();
    const Kind kind = job.importKind();
    setRunning(kind);
    setStage(job.text ? Stage::organizing : Stage::reading);
    setFailed(kind, std::nullopt);
    // The task is in place before the body runs: a body that fails at once ends it before run() returns.
    m_task = Task{++m_generation, CancelToken()};
    // The job must not be read after this line: resumePending() passes *m_pending itself, and a
    // body that ends at once may have reset it.
    runDetached(body(QPointer(this), m_generation));
}

void TimetableImportCenter::save() const
{
    if (m_pending)
        TimetableImportFiles::savePending(*m_pending);
}

// Runs the job from wherever its saved state stands: stored files are recognised into text, and
// the text is organised into a result. A job made up of calendar files alone is imported directly.
QCoro::Task<> TimetableImportCenter::body(QPointer<TimetableImportCenter> self, quint64 generation)
{
    // After every await the centre may be gone, or the job discarded (and perhaps replaced): then nothing of
    // this body may touch what is there now.
    const auto current = [&self, generation] { return self && self->isCurrent(generation) && self->m_pending; };
    // Cancelled while still the current job: the work it awaited is dropped and the job waits, as after a lost
    // connection.
    const auto goesOn = [&self, &current] {
        if (!current())
            return false;
        // The token may be read only after current() has confirmed that this body is still the
        // current one, since m_task can be empty otherwise.
        if (!self->m_task->token.isCancelled())
            return true;
        self->interrupted();
        return false;
    };
    // A current body without a job gives back its task, or m_task would make each later import be
    // refused.
    if (!current()) {
        if (self && self->isCurrent(generation))
            self->m_task.reset();
        co_return;
    }
    // This is a copy, since m_pending can be changed or reset during an await.
    Pending job = *self->m_pending;
    const Kind kind = job.importKind();

    if (!job.text) {
        QList<TimetableImporter::Source> sources;
        for (const Pending::StoredFile &file : std::as_const(job.files)) {
            // Stored files that no longer load are skipped; the job fails as unreadable only when
            // none is left.
            if (std::optional<TimetableImporter::Source> source = TimetableImportFiles::loadSource(file))
                sources.append(std::move(*source));
        }
        if (sources.isEmpty()) {
            self->handleFailure(TimetableImporter::ImportError::unreadable, kind);
            co_return;
        }
        // One file that is not a calendar sends the whole set through recognition instead.
        if (std::all_of(sources.cbegin(), sources.cend(), TimetableImporter::isCalendarSource)) {
            auto importing = TimetableImporter::importSources(sources, kind, self->recognition(), self->model());
            const AsyncResult<TimetableImporter::Result, TimetableImporter::Failure> imported =
                co_await std::move(importing);
            if (!goesOn())
                co_return;
            if (!imported.value)
                self->handleFailure(imported.value.error(), kind);
            else
                self->finish(*imported.value, job);
            co_return;
        }
        self->setStage(Stage::reading);
        auto recognizing = TimetableImporter::recognizeSources(sources, self->recognition());
        const AsyncResult<QString, TimetableImporter::Failure> recognized = co_await std::move(recognizing);
        if (!goesOn())
            co_return;
        if (!recognized.value) {
            self->handleFailure(recognized.value.error(), kind);
            co_return;
        }
        // The job is taken afresh, so that changes made to it during the wait are not overwritten
        // by the older copy.
        job = *self->m_pending;
        job.text = *recognized.value;
        job.files.clear();
        self->m_pending = job;
        // The text is saved before the files go: if the process ends in between, the saved job has
        // its text and no longer needs them. The other way round it would name files that are
        // gone.
        self->save();
        TimetableImportFiles::removeSourceFiles();
        self->setStage(Stage::organizing);
    }

    // The callback may come after the centre is gone or the job replaced; the QPointer covers the
    // first case, and the generation passed to rememberJob() the second.
    OpenAICompatibleClient::JobIDCallback onJob = [self, generation](const std::optional<QString> &jobID) {
        if (self)
            self->rememberJob(generation, jobID);
    };
    // A resumed import hands over the server job remembered from its earlier run, if there was
    // one.
    auto organizing =
        TimetableImporter::organize(*job.text, job.fileName, kind, job.jobID, std::move(onJob), self->model());
    const TimetableImporter::ReadingResult organized = co_await std::move(organizing);
    if (!goesOn())
        co_return;
    if (!organized.value) {
        self->handleFailure(organized.value.error(), kind);
        co_return;
    }
    // The job as it stands now carries the server job the organising step reported.
    self->finish(*organized.value, self->m_pending.value_or(job));
}

void TimetableImportCenter::rememberJob(quint64 generation, const std::optional<QString> &jobID)
{
    // A cancelled task's work is abandoned where it stood: the job keeps the server job it had.
    if (!isCurrent(generation) || !m_pending || m_task->token.isCancelled())
        return;
    // An empty ID clears jobID, but usedServerJob stays true once it has been set.
    m_pending->jobID = jobID;
    if (jobID)
        m_pending->usedServerJob = true;
    save();
}

void TimetableImportCenter::handleFailure(const TimetableImporter::Failure &failure, Kind kind)
{
    // An interruption keeps the job and arranges a retry; any other failure ends it for good and
    // is shown.
    if (TimetableImportFailure::isInterruption(failure)) {
        interrupted();
        return;
    }
    // Named after what the user handed in, which the job still knows until it is discarded.
    const std::optional<QString> source = m_pending ? m_pending->source : std::nullopt;
    discard();
    const QString message = TimetableImportFailure::message(failure, source);
    setFailed(kind, message);
    if (!isAppVisible())
        notifyInBackground(bilingualText(u"课表没能导入"_s, LocalizedText(u"Couldn’t import your timetable"_s)),
                           message);
    // The open upload sheet shows the failure itself.
    if (!m_reviewHandler)
        SnackbarCenter::shared().show(
            bilingualText(u"课表没能导入："_s, LocalizedText(u"Couldn’t import: "_s)) + message, {}, kToastSeconds);
}

void TimetableImportCenter::interrupted()
{
    // The job stays as it is, `running` included, and is taken up again later; the user is told nothing.
    m_task.reset();
    // The reset above has to come first, because resumePending() does nothing while a task is set.
    if (m_pending)
        retryLater();
}

void TimetableImportCenter::retryLater()
{
    runDetached(retry(QPointer(this), m_lifetime));
}

// Several waits can overlap after repeated interruptions; once one of them has resumed the job,
// resumePending() ignores the others while that task runs.
QCoro::Task<> TimetableImportCenter::retry(QPointer<TimetableImportCenter> self, CancelToken lifetime)
{
    auto waiting = Clock::shared().sleep(kRetryDelay, lifetime);
    co_await std::move(waiting);
    if (!self || lifetime.isCancelled())
        co_return;
    // Hidden, the job waits for the next time the application comes to the front.
    if (self->isAppVisible())
        self->resumePending();
}

// Only marks the token. The body notices when its current await ends and treats it as an
// interruption, so the job is kept and retried; to drop the job, discard() has to follow.
void TimetableImportCenter::cancelTask()
{
    if (m_task)
        m_task->token.cancel();
}

// Forgets the job in memory and on disk, together with its stored sources, but leaves the failure
// texts. A body still waiting finds no m_pending, or another generation, and stops.
void TimetableImportCenter::discard()
{
    m_task.reset();
    m_pending.reset();
    setRunning(std::nullopt);
    TimetableImportFiles::removeSourceFiles();
    TimetableImportFiles::removePending();
}

void TimetableImportCenter::discardPending(const QString &userID)
{
    if (!m_pending || m_pending->userID != userID)
        return;
    // Cancelling must come before discard(), which resets m_task and with it the token to cancel.
    cancelTask();
    discard();
}

void TimetableImportCenter::resumePending()
{
    if (m_task || !m_pending)
        return;
    // Another account's job stays on disk until that account is back.
    if (m_pending->userID != timetables().userID())
        return;
    // A job past the limit is dropped without a failure message.
    if (Clock::shared().now().timeIntervalSince(m_pending->started) < kJobLifetimeSeconds)
        run(*m_pending);
    else
        discard();
}

namespace timetable_import_center_detail {

// The notification is taken by value, since it has to survive the wait for the permission.
QCoro::Task<> postIfAllowed(DesktopNotification notification)
{
    DesktopNotifications &notifications = DesktopNotifications::shared();
    auto asking = notifications.isAuthorized();
    if (!co_await std::move(asking))
        co_return;
    notifications.post(notification);
}

} // namespace timetable_import_center_detail

void TimetableImportCenter::notifyInBackground(const QString &title, const QString &body) const
{
    if (isAppVisible())
        return;
    ForegroundPresenter::shared().installAsNotificationDelegate();
    runDetached(timetable_import_center_detail::postIfAllowed(
        DesktopNotification{QString::fromLatin1(kNotificationIdentifier), title, body, QString()}));
}

} // namespace pelko
