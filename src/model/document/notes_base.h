#pragma once
// The notes of each shown recording as they were when the document on screen was built. At save time a
// recording whose stored notes no longer match it was changed by another writer meanwhile, and its chapter is
// merged rather than written over. Shared by the view that shows the document and the save path; main thread.
#include "model/document/summary_document.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <optional>

namespace pelko {

class MeetingProject;

class NotesBase
{
public:
    // Records each recording's notesDocData, an absent value included ("had no notes" differs from "not
    // captured"). Recordings that are gone or detached are skipped; entries of others stay as they were.
    void capture(const QList<QPointer<MeetingProject>> &recordings);
    void capture(MeetingProject *recording);
    // Whether the stored notes differ from the captured ones; false for a recording gone, detached or never
    // captured.
    bool hasChanged(const MeetingProject *recording) const;
    // The captured notes decoded afresh; nothing when none were captured or they do not decode.
    std::optional<SummaryDocument> baseDocument(const MeetingProject *recording) const;

    const QHash<QUuid, std::optional<QByteArray>> &data() const { return m_data; }

private:
    QHash<QUuid, std::optional<QByteArray>> m_data;
};

} // namespace pelko
