#pragma once
// Writing edited notes back into the recordings: each chapter of a joined document into its own recording, or
// one recording's notes. A recording whose notes another writer changed since the document was built (its
// NotesBase entry differs) goes through the three-way block merge instead of being written over. Main thread;
// the writes and the store saves happen within the call, and a failed save is left for the next one.
#include "notes/course_chain.h"

#include <QMetaType>


namespace pelko::ChainedNotes {

enum class SaveOutcome {
    done = 0,           // every chapter written back or unchanged
    rebuild = 1,        // a recording is gone, or a chapter was merged: show the document built afresh
    headingsBroken = 2, // the document no longer splits into its chapters; nothing was written
};

// One chapter of a recording whose stored notes changed since `base`. True when the caller must rebuild: the
// user left the chapter alone (the other writer's notes stand) or the merge was written and saved. False when
// the store already holds what the user has.
bool mergeChapter(const std::vector<DocBlock> &blocks, MeetingProject &recording, NotesBase *base,
                  LibraryStore &context);

// Writes each chapter of the joined document into its recording (as version 1, without feedback, trailing blank
// paragraphs trimmed) where it changed, and saves the store once.
SaveOutcome save(const std::vector<DocBlock> &blocks, const Recordings &recordings, NotesBase *base,
                 LibraryStore &context);

// The same for a joined document whose last chapter is the live notes of a recording under way: the earlier
// chapters are written back, and the live chapter is returned (trimmed, at least one empty paragraph). Nothing
// when the headings are broken.
std::optional<SummaryDocument> saveWithCurrent(const std::vector<DocBlock> &blocks, const Recordings &recordings,
                                               NotesBase *base, LibraryStore &context);

// One recording's notes, kept as given (version, blocks, feedback; nothing trimmed). True when the caller must
// rebuild after a merge.
bool saveRecordingNotes(qint64 version, const std::vector<DocBlock> &blocks, const std::vector<DocFeedback> &feedback,
                        MeetingProject *recording, NotesBase *base, LibraryStore &context);

} // namespace pelko::ChainedNotes

Q_DECLARE_METATYPE(pelko::ChainedNotes::SaveOutcome)
