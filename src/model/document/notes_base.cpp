/*
 * Keeps the notes bytes of each recording under its id and later compares them with the current
 * ones or decodes them.
 */
#include "model/document/notes_base.h"

#include "model/meeting_project.h"

namespace pelko {

namespace notes_base_detail {

bool isAttached(const MeetingProject *recording)
{
    return recording && recording->context();
}

} // namespace

void NotesBase::capture(const QList<QPointer<MeetingProject>> &recordings)
{
    for (const QPointer<MeetingProject> &recording : recordings)
        capture(recording.data());
}

void NotesBase::capture(MeetingProject *recording)
{
    // insert replaces an earlier entry, so capturing a recording again moves its base forward.
    if (notes_base_detail::isAttached(recording))
        m_data.insert(recording->id(), recording->notesDocData());
}

bool NotesBase::hasChanged(const MeetingProject *recording) const
{
    if (!notes_base_detail::isAttached(recording))
        return false;
    const auto entry = m_data.constFind(recording->id());
    // The end check guards the dereference. Optionals are compared: absent against bytes counts as
    // changed, absent against absent does not.
    return entry != m_data.cend() && *entry != recording->notesDocData();
}

std::optional<SummaryDocument> NotesBase::baseDocument(const MeetingProject *recording) const
{
    if (!recording)
        return std::nullopt;
    // An unknown id yields an empty optional, the same as a recording captured without notes.
    const std::optional<QByteArray> bytes = m_data.value(recording->id());
    return bytes ? SummaryDocument::decode(*bytes) : std::nullopt;
}

} // namespace pelko
