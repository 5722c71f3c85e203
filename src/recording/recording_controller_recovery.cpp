// The recovery at launch: recordings cut off by a crash or a quit are rebuilt from their folders (the line journals,
// the audio parts as measured on disk) and kept as "interrupted", the user is told how many came back, and counters
// that were never computed are filled in slowly in the background, as are the search texts an older build never kept
// (SearchTextBackfill). An unchanged folder is recognised by its newest modification time, so it is not merged again
// at every launch.
#include "recording/recording_controller.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/module_loader.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "core/stored_json.h"
#include "audio/sound_file_module.h"
#include "library/library_store.h"
#include "library/search_text_backfill.h"
#include "model/caught_up_lines.h"
#include "model/meeting_project.h"
#include "model/output_language.h"
#include "model/project_status.h"
#include "processing/processing_coordinator.h"
#include "processing/transcribe_from_parts.h"
#include "recording/recording_line_files.h"
#include "recording/recording_store.h"
#include "transcription/transcription_service.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QMap>
#include <QPromise>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace pelko {

namespace recording_controller_recovery_detail {

constexpr auto kMergedStampsKey = "recovery.mergedStamps";
constexpr auto kSweptProperty = "pelko.recoverySwept";
constexpr Milliseconds kNoticeDelay{2500};
constexpr double kNoticeSeconds = 5.0;
constexpr Milliseconds kBackfillDelay{8000};
constexpr Milliseconds kBackfillPause{400};
constexpr qsizetype kBackfillBatch = 5;
// A part this short holds no audio worth keeping; a recording this short with no line was not worth restoring.
constexpr double kShortestPart = 0.05;
constexpr double kShortestRestored = 0.5;

QMap<QString, double> readStamps()
{
    const std::optional<QVariantMap> stored = Settings::standard().dictValue(QString::fromLatin1(kMergedStampsKey));
    QMap<QString, double> stamps;
    if (!stored)
        return stamps;
    for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
        const int type = it.value().typeId();
        if (type != QMetaType::Double && type != QMetaType::LongLong && type != QMetaType::Int)
            return {};
        stamps.insert(it.key(), it.value().toDouble());
    }
    return stamps;
}

void writeStamps(const QMap<QString, double> &stamps)
{
    QVariantMap stored;
    for (auto it = stamps.cbegin(); it != stamps.cend(); ++it)
        stored.insert(it.key(), it.value());
    Settings::standard().setDict(QString::fromLatin1(kMergedStampsKey), stored);
}

// The seconds of audio in a part file; 0 when it does not open. The sound-file module is loaded.
double measuredDuration(const QString &path)
{
    const auto file = loadModule<SoundFileModule>()->open(path);
    if (!file)
        return 0.0;
    const int rate = (*file)->sampleRate();
    return rate > 0 ? double((*file)->frames()) / double(rate) : 0.0;
}

// A part cut off by a crash has a header that disagrees with its data; repaired, it opens again. The header is made
// to agree before any measuring: a part closed normally and cut short later still opens, but with a data length past
// the file's end the sound-file library counts 8 bytes (4 frames) short of the audio there. A header that agrees
// is left as it is.
double measuredOrRepaired(const QString &path)
{
    // Without the module nothing can be measured: the part keeps its recorded length and its file is left alone.
    if (!loadModule<SoundFileModule>())
        return 0.0;
    RecordingStore::repairCAFHeader(path);
    return measuredDuration(path);
}

QString restoredNotice(qint64 count)
{
    if (count == 1)
        return bilingualText(u"已找回上次中断的录音"_s, u"Recovered your interrupted recording"_s);
    const QString number = QString::number(count);
    return bilingualText(u"已找回 "_s + number + u" 条中断的录音"_s,
                         LocalizedText(u"Recovered %@ interrupted recordings"_s, {number}));
}

QCoro::Task<> showNotice(qint64 count)
{
    co_await Clock::shared().sleep(kNoticeDelay);
    SnackbarCenter::shared().show(restoredNotice(count), {}, kNoticeSeconds);
}

QCoro::Task<> backfillCounts(QPointer<LibraryStore> store)
{
    co_await Clock::shared().sleep(kBackfillDelay);
    QSet<QUuid> handled;
    while (true) {
        if (!store)
            co_return;
        if (const RecordingController *controller = RecordingController::shared()) {
            // The store is left to a running recording; the next launch picks the work up again.
            const RecordingController::Phase phase = controller->phase();
            if (controller->isActive() || phase == RecordingController::Phase::stopping)
                co_return;
        }
        const auto projects = store->fetchProjects();
        if (!projects)
            co_return;
        QList<MeetingProject *> batch;
        for (MeetingProject *project : *projects) {
            if (project->needsCountBackfill() && !handled.contains(project->id()))
                batch.append(project);
            if (batch.size() == kBackfillBatch)
                break;
        }
        if (batch.isEmpty())
            co_return;
        for (MeetingProject *project : std::as_const(batch)) {
            project->refreshCounts();
            handled.insert(project->id());
        }
        (void)store->save();
        co_await Clock::shared().sleep(kBackfillPause);
    }
}

// Stored lines and journal lines by id, a journal line winning; numbered by position when the ids have gaps. The
// map from each old id to its new one is filled only when lines were renumbered.
QList<TranscriptSegment> mergedLines(const QList<TranscriptSegment> &stored, const QList<TranscriptSegment> &journal,
                                     QHash<qint64, qint64> &renumbered)
{
    QMap<qint64, TranscriptSegment> byId;
    for (const TranscriptSegment &line : stored)
        byId.insert(line.id, line);
    for (const TranscriptSegment &line : journal)
        byId.insert(line.id, line);
    QList<TranscriptSegment> lines = byId.values();
    bool gaps = false;
    for (qsizetype i = 0; i < lines.size(); ++i)
        gaps = gaps || lines[i].id != i;
    if (!gaps)
        return lines;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        renumbered.insert(lines[i].id, i);
        lines[i].id = i;
    }
    return lines;
}

// Translations follow their lines to the new ids (when lines were renumbered); one whose line is gone has nothing
// to stand beside and would turn up beside whatever line takes that number later.
QList<TranslationSegment> repointed(const QList<TranslationSegment> &translations,
                                    const QList<TranscriptSegment> &lines, const QHash<qint64, qint64> &renumbered)
{
    QSet<qint64> present;
    for (const TranscriptSegment &line : lines)
        present.insert(line.id);
    QList<TranslationSegment> kept;
    for (TranslationSegment translation : translations) {
        if (!renumbered.isEmpty()) {
            const auto line = renumbered.constFind(translation.segmentID);
            if (line == renumbered.cend())
                continue;
            translation.segmentID = *line;
        }
        if (present.contains(translation.segmentID))
            kept.append(translation);
    }
    return TranslationSegment::merge(kept, {});
}

// A tail shorter than this after a part's last line is the speaker's pause, not lost words.
constexpr double kShortestTail = 1.0;

// The catch-up of each project running now, by project.
QHash<QUuid, QFuture<void>> &catchUps()
{
    static QHash<QUuid, QFuture<void>> running;
    return running;
}

// The tails of the parts not looked at before are added to what the recording's folder says is owed; the parts
// are then marked as looked at, so that a later recovery does not transcribe the same silence again.
void noteUntranscribed(const MeetingProject &project)
{
    RecordingStore::Untranscribed owed = RecordingStore::readUntranscribed(project.id());
    QList<RecordingPart> unchecked;
    for (const RecordingPart &part : project.recordingParts()) {
        if (!owed.checkedParts.contains(part.fileName))
            unchecked.append(part);
    }
    if (unchecked.isEmpty())
        return;
    for (const PartRange &range : RecordingController::untranscribedTails(unchecked, project.transcript())) {
        if (!owed.ranges.contains(range))
            owed.ranges.append(range);
    }
    for (const RecordingPart &part : std::as_const(unchecked))
        owed.checkedParts.append(part.fileName);
    RecordingStore::writeUntranscribed(project.id(), owed);
}

// Whether a catch-up of its own may change the project: not while it is recorded again or processed (the run
// awaits the catch-up itself) or went to another device.
bool mayCatchUpAlone(const MeetingProject &project)
{
    if (RecordingController::activeRecordingID() == project.id())
        return false;
    const std::optional<ProjectStatus> status = ProjectStatus::fromRaw(project.statusRaw());
    return status && (*status == ProjectStatus::interrupted || *status == ProjectStatus::completed);
}

// The end the user had begun when the crash came, carried out as the stop would have: kept as completed with the
// skip reason, or on to its summary.
void finishEnding(MeetingProject &project, const RecordingStore::Session &session)
{
    if (session.ending->skipReason) {
        project.setStatusRaw(u"completed"_s);
        project.setStatusMessage(std::nullopt);
        project.setSummarySkipReason(*session.ending->skipReason);
        return;
    }
    const SummaryLanguageSource chosen =
        SummaryLanguageSource::fromRaw(session.summarySource.value_or(QString())).value_or(SummaryLanguageSource::recording);
    const SummaryLanguageSource source = project.translationEnabled() ? chosen : SummaryLanguageSource::recording;
    project.setOutputLanguageRaw(RecordingController::summaryOutputLanguage(project, source).toRaw());
    project.setStatusRaw(u"analyzing"_s);
    project.setStatusMessage(bilingualText(u"准备总结…"_s, u"Preparing summary…"_s));
}

} // namespace recording_controller_recovery_detail

QList<PartRange> RecordingController::untranscribedTails(const QList<RecordingPart> &parts,
                                                         const QList<TranscriptSegment> &lines)
{
    namespace detail = recording_controller_recovery_detail;
    QList<PartRange> tails;
    for (const RecordingPart &part : parts) {
        const double partEnd = part.startOffset + part.duration;
        double heard = part.startOffset;
        // A line belongs to the part it starts in.
        for (const TranscriptSegment &line : lines) {
            const std::optional<double> start = line.start ? line.start : line.end;
            const std::optional<double> end = line.end ? line.end : line.start;
            if (start && *start >= part.startOffset && *start < partEnd)
                heard = std::max(heard, std::min(*end, partEnd));
        }
        if (partEnd - heard > detail::kShortestTail)
            tails.append({part.fileName, heard, partEnd});
    }
    return tails;
}

QList<TranscriptSegment> RecordingController::insertedByTime(const QList<TranscriptSegment> &lines,
                                                             const QList<TranscriptSegment> &added,
                                                             QHash<qint64, qint64> &renumbered)
{
    // Old lines keep their order; an added line goes before the first old line that starts after it.
    JoinedLines joined = linesInsertedByTime(lines, added);
    for (auto it = joined.kept.cbegin(); it != joined.kept.cend(); ++it) {
        if (it.key() != it.value())
            renumbered.insert(it.key(), it.value());
    }
    return std::move(joined.lines);
}

QCoro::Task<> RecordingController::completeTranscript(MeetingProject &project, LibraryStore &context)
{
    return catchUp(QPointer<MeetingProject>(&project), QPointer<LibraryStore>(&context), true);
}

QCoro::Task<> RecordingController::catchUp(QPointer<MeetingProject> project, QPointer<LibraryStore> context,
                                           bool forRun)
{
    namespace detail = recording_controller_recovery_detail;
    if (!project || !context)
        co_return;
    const QUuid id = project->id();
    // One catch-up per project at a time; the later one takes what the earlier one left.
    while (detail::catchUps().contains(id)) {
        const QFuture<void> earlier = detail::catchUps().value(id);
        co_await earlier;
        if (!project || !context)
            co_return;
    }
    const RecordingStore::Untranscribed owed = RecordingStore::readUntranscribed(id);
    if (owed.ranges.isEmpty() || (!forRun && !detail::mayCatchUpAlone(*project)))
        co_return;
    QPromise<void> done;
    done.start();
    detail::catchUps().insert(id, done.future());

    std::unique_ptr<TranscriptionService> transcriber;
    if (ProcessingCoordinator *coordinator = ProcessingCoordinator::current())
        transcriber = coordinator->makeTranscriber(TranscriptionEngine::onDevice, {});
    std::optional<TranscriptionResult> heard;
    if (transcriber) {
        auto transcribing = transcribePartRanges(project->recordingParts(), owed.ranges, project->speechLanguage(),
                                                 RecordingStore::folderPath(id), *transcriber);
        heard = co_await std::move(transcribing);
    }
    detail::catchUps().remove(id);
    done.finish();
    if (!heard || !project || !context || (!forRun && !detail::mayCatchUpAlone(*project)))
        co_return;
    // Anything but silence is tried again later; the audio stays.
    if (!heard->value && !heard->value.error().isNoSpeech())
        co_return;

    if (heard->value) {
        QHash<qint64, qint64> renumbered;
        const QList<TranscriptSegment> lines = insertedByTime(project->transcript(), *heard->value, renumbered);
        // The journal takes the new numbers too: a later recovery reads it by id.
        (void)rewriteTranscriptFile(lines, u"transcript"_s, id);
        project->setTranscript(lines);
        if (!renumbered.isEmpty()) {
            const QList<TranslationSegment> translations =
                detail::repointed(project->translations(), lines, renumbered);
            (void)rewriteTranslationFile(translations, u"translations"_s, id);
            project->setTranslations(translations);
        }
        const double lastEnd = lines.isEmpty() ? 0.0 : lines.last().end.value_or(0.0);
        project->setDurationSeconds(std::max(project->durationSeconds(), lastEnd));
        project->refreshSearchText();
    }
    RecordingStore::Untranscribed left = RecordingStore::readUntranscribed(id);
    left.ranges.removeIf([&](const PartRange &range) { return owed.ranges.contains(range); });
    RecordingStore::writeUntranscribed(id, left);
    (void)context->save();
}

QCoro::Task<> RecordingController::catchUpAll(QList<QPointer<MeetingProject>> projects, QPointer<LibraryStore> context)
{
    for (const QPointer<MeetingProject> &project : std::as_const(projects)) {
        auto catching = catchUp(project, context, false);
        co_await std::move(catching);
    }
}

std::optional<QUuid> RecordingController::activeRecordingID()
{
    const RecordingController *controller = shared();
    if (!controller || !controller->m_project)
        return std::nullopt;
    if (!controller->isActive() && controller->m_phase != Phase::stopping)
        return std::nullopt;
    return controller->m_project->id();
}

void RecordingController::recoverRecording(MeetingProject &project)
{
    namespace detail = recording_controller_recovery_detail;
    const QUuid id = project.id();

    const QList<TranscriptSegment> stored = project.transcript();
    QHash<qint64, qint64> renumbered;
    const QList<TranscriptSegment> lines =
        detail::mergedLines(stored, RecordingStore::transcriptForRecovery(id), renumbered);
    if (!renumbered.isEmpty()) {
        // The journal takes the new numbers as well: read again after a crash or at a later launch, it must give
        // the same lines rather than the old ids beside the new ones.
        (void)rewriteTranscriptFile(lines, u"transcript"_s, id);
        project.setTranscript(lines);
    } else if (lines.size() != stored.size()) {
        project.setTranscript(lines);
    }

    const QList<TranslationSegment> journal =
        TranslationSegment::merge(readTranslatideVives(kTranslationLinesFile, id), {});
    if (!journal.isEmpty() || !renumbered.isEmpty()) {
        const QList<TranslationSegment> translations =
            detail::repointed(TranslationSegment::merge(journal, project.translations()), project.transcript(),
                              renumbered);
        if (!renumbered.isEmpty())
            (void)rewriteTranslationFile(translations, u"translations"_s, id);
        project.setTranslations(translations);
    }

    QList<RecordingPart> parts = project.recordingParts();
    if (parts.isEmpty()) {
        if (const std::optional<RecordingStore::Session> session = RecordingStore::readSession(id))
            parts = session->parts;
    }
    const QDir folder(RecordingStore::directory(id));
    double cursor = 0.0;
    for (RecordingPart &part : parts) {
        const double measured = detail::measuredOrRepaired(folder.filePath(part.fileName));
        // Parts never overlap, and a gap recorded between two of them stays.
        part.startOffset = std::max(part.startOffset, cursor);
        if (measured > 0.0)
            part.duration = measured;
        cursor = part.startOffset + part.duration;
    }
    parts.removeIf([](const RecordingPart &part) { return part.duration <= detail::kShortestPart; });
    project.setRecordingParts(parts);

    const QList<TranscriptSegment> now = project.transcript();
    const double lastLineEnd = now.isEmpty() ? 0.0 : now.last().end.value_or(0.0);
    project.setDurationSeconds(std::max(cursor, lastLineEnd));
    project.refreshSearchText();
}

void RecordingController::recoverInterruptedRecordings(LibraryStore &context)
{
    namespace detail = recording_controller_recovery_detail;
    if (context.property(detail::kSweptProperty).toBool())
        return;
    context.setProperty(detail::kSweptProperty, true);
    const auto projects = context.fetchProjects();
    if (!projects)
        return;

    QMap<QString, double> stamps = detail::readStamps();
    const std::optional<QUuid> active = activeRecordingID();
    bool changed = false;
    qint64 restored = 0;
    const QString crashedMessage =
        appLocalized(u"录音意外中断（App 被关闭或崩溃）。已保存的音频和转录都还在。"_s);

    QList<MeetingProject *> ended;
    QList<QPointer<MeetingProject>> owing;
    // A library from before search texts were kept owes one for every project: they are filled in after the
    // pages have painted (SearchTextBackfill), not on the way there.
    QList<MeetingProject *> owingSearchText;
    // The pages that follow the store hear the sweep's writes as one change, not one rebuild a project.
    std::optional<LibraryStore::HeldWrites> held;
    held.emplace(context);
    for (MeetingProject *project : *projects) {
        const QUuid id = project->id();
        if (active == id)
            continue;
        const QString status = project->statusRaw();
        const bool cutOff = status == u"recording"_s || status == u"paused"_s;
        const bool interrupted = status == u"interrupted"_s;
        if (cutOff || interrupted) {
            if (RecordingStore::folderExists(id)) {
                if (interrupted) {
                    const std::optional<double> modified = RecordingStore::latestModificationTime(id);
                    const auto stamp = stamps.constFind(uuidText(id));
                    // Nothing in the folder changed since it was merged.
                    if (modified && stamp != stamps.cend() && *stamp == *modified) {
                        if (!RecordingStore::readUntranscribed(id).ranges.isEmpty())
                            owing.append(project);
                        continue;
                    }
                }
                recoverRecording(*project);
                if (cutOff) {
                    detail::noteUntranscribed(*project);
                    const std::optional<RecordingStore::Session> session = RecordingStore::readSession(id);
                    if (session && session->ending) {
                        detail::finishEnding(*project, *session);
                        if (project->statusRaw() == u"analyzing"_s)
                            ended.append(project);
                    } else {
                        project->setStatusRaw(u"interrupted"_s);
                        project->setStatusMessage(crashedMessage);
                    }
                    if (project->durationSeconds() > detail::kShortestRestored || !project->transcript().isEmpty())
                        ++restored;
                }
                if (const std::optional<double> modified = RecordingStore::latestModificationTime(id))
                    stamps.insert(uuidText(id), *modified);
                changed = true;
            } else if (cutOff) {
                project->setStatusRaw(u"interrupted"_s);
                changed = true;
            }
        }
        // The title first: it is in memory, where the transcript and the summary would be read from the disk.
        if (!project->hasSearchText()
            && (!project->title().isEmpty() || project->hasTranscript() || project->summaryData()))
            owingSearchText.append(project);
        // Only the recordings of this sweep are looked at, so the other projects' folders are never read.
        if ((cutOff || interrupted) && detail::mayCatchUpAlone(*project) && RecordingStore::folderExists(id)
            && !RecordingStore::readUntranscribed(id).ranges.isEmpty())
            owing.append(project);
    }
    held.reset();

    if (changed && context.save())
        detail::writeStamps(stamps);
    SearchTextBackfill::owe(context, owingSearchText);
    // An end that a crash cut short goes on to its summary; the run completes the transcript first.
    if (ProcessingCoordinator *coordinator = ProcessingCoordinator::current()) {
        for (MeetingProject *project : std::as_const(ended))
            coordinator->start(*project, context, false);
    }
    resumeInterruptedProcessing(context);
    if (!owing.isEmpty())
        (void)catchUpAll(std::move(owing), QPointer<LibraryStore>(&context));
    (void)detail::backfillCounts(QPointer<LibraryStore>(&context));
    if (restored > 0)
        (void)detail::showNotice(restored);
}

} // namespace pelko
