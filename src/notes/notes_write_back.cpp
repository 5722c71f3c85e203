#include "notes/notes_write_back.h"

#include "library/library_store.h"
#include "live/three_way_merge.h"
#include "model/document/notes_base.h"
#include "model/meeting_project.h"

namespace pelko::ChainedNotes {

namespace notes_write_back_detail {

// Deleted from the store (its removal saved or not) or no longer in one.
bool isGone(const MeetingProject *recording, const LibraryStore &context)
{
    return !recording || !recording->context() || context.isRemoved(*recording);
}

std::vector<DocBlock> trimmedBlocks(const std::optional<SummaryDocument> &document)
{
    return document ? trimmingTrailingBlank(document->blocks) : std::vector<DocBlock>();
}

// After the recording's notes were written or cleared: the record's change time and search text follow the new
// notes, and when they are what the user has on screen they become the base (`captureInto`).
void noteWritten(MeetingProject &recording, NotesBase *captureInto)
{
    if (captureInto)
        captureInto->capture(&recording);
    recording.touch();
    recording.refreshSearchText();
}

void saveStore(LibraryStore &context)
{
    // A failed save keeps the changes pending in the store; the next save or autosave writes them.
    (void)context.save();
}

// The merge path: `local` is what the user has (its version and feedback are kept in a merged write).
bool mergeInto(MeetingProject &recording, SummaryDocument local, NotesBase *base, LibraryStore &context)
{
    const std::optional<SummaryDocument> current = recording.notesDocument();
    const std::optional<SummaryDocument> baseDocument = base ? base->baseDocument(&recording) : std::nullopt;
    local.blocks = trimmingTrailingBlank(std::move(local.blocks));
    if (sameContent(trimmedBlocks(baseDocument), local.blocks))
        return true; // the user left it alone: the other writer's notes stand
    if (sameContent(trimmedBlocks(current), local.blocks)) {
        if (base)
            base->capture(&recording);
        return false;
    }
    const SummaryDocument merged = mergeDocuments(baseDocument, current, local);
    if ((current && sameContent(current->blocks, merged.blocks)) || merged.blocks.empty())
        return true;
    recording.setNotesDocument(merged);
    noteWritten(recording, nullptr); // the rebuild that follows captures the merged notes
    saveStore(context);
    return true;
}

// Writes the chapters into the recordings, one each, in order. Returns whether a rebuild is needed; saves the
// store when something was written outside the merge path (which saves by itself).
bool writeChapters(const std::vector<std::vector<DocBlock>> &chapters, const Recordings &recordings, NotesBase *base,
                   LibraryStore &context)
{
    bool rebuild = false;
    bool wrote = false;
    for (qsizetype i = 0; i < recordings.size(); ++i) {
        MeetingProject *recording = recordings[i];
        const std::vector<DocBlock> blocks = trimmingTrailingBlank(chapters[size_t(i)]);
        if (isGone(recording, context)) {
            rebuild = true;
            continue;
        }
        if (base && base->hasChanged(recording)) {
            rebuild = mergeChapter(blocks, *recording, base, context) || rebuild;
            continue;
        }
        const std::optional<SummaryDocument> stored = recording->notesDocument();
        bool changed = false;
        if (stored && blocks.empty()) {
            if (hasVisibleText(stored->blocks)) {
                recording->setNotesDocData(std::nullopt);
                changed = true;
            }
        } else if (stored ? !sameContent(trimmingTrailingBlank(stored->blocks), blocks) : hasVisibleText(blocks)) {
            // Notes that do not decode are replaced only by a chapter with visible text.
            recording->setNotesDocument(SummaryDocument{.version = 1, .blocks = blocks});
            changed = true;
        }
        if (changed) {
            noteWritten(*recording, base);
            wrote = true;
        }
    }
    if (wrote)
        saveStore(context);
    return rebuild;
}

} // namespace

bool mergeChapter(const std::vector<DocBlock> &blocks, MeetingProject &recording, NotesBase *base,
                  LibraryStore &context)
{
    return notes_write_back_detail::mergeInto(recording, SummaryDocument{.version = 1, .blocks = blocks}, base, context);
}

SaveOutcome save(const std::vector<DocBlock> &blocks, const Recordings &recordings, NotesBase *base,
                 LibraryStore &context)
{
    const auto chapters = split(blocks, recordings.size());
    if (!chapters)
        return SaveOutcome::headingsBroken;
    return notes_write_back_detail::writeChapters(*chapters, recordings, base, context) ? SaveOutcome::rebuild : SaveOutcome::done;
}

std::optional<SummaryDocument> saveWithCurrent(const std::vector<DocBlock> &blocks, const Recordings &recordings,
                                               NotesBase *base, LibraryStore &context)
{
    const auto chapters = split(blocks, recordings.size() + 1);
    if (!chapters)
        return std::nullopt;
    notes_write_back_detail::writeChapters(*chapters, recordings, base, context);
    std::vector<DocBlock> live = trimmingTrailingBlank(chapters->back());
    if (live.empty())
        live.push_back(emptyParagraph());
    return SummaryDocument{.version = 1, .blocks = std::move(live)};
}

bool saveRecordingNotes(qint64 version, const std::vector<DocBlock> &blocks, const std::vector<DocFeedback> &feedback,
                        MeetingProject *recording, NotesBase *base, LibraryStore &context)
{
    if (notes_write_back_detail::isGone(recording, context))
        return false;
    const SummaryDocument given{.version = version, .blocks = blocks, .feedback = feedback};
    if (base && base->hasChanged(recording))
        return notes_write_back_detail::mergeInto(*recording, given, base, context);
    const std::optional<SummaryDocument> stored = recording->notesDocument();
    if (stored ? sameContent(stored->blocks, blocks) : !hasVisibleText(blocks))
        return false;
    recording->setNotesDocument(given);
    notes_write_back_detail::noteWritten(*recording, base);
    notes_write_back_detail::saveStore(context);
    return false;
}

} // namespace pelko::ChainedNotes
