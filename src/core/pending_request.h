#pragma once
// The one-slot mailboxes between views (a question for the chat, a moment of the transcript) hand their waiting
// request only to the view of the recording it names; any other view leaves it in the slot.
#include <QUuid>
#include <optional>

namespace pelko {

// The request in `slot` when its `projectID` is `projectID`, which empties the slot; otherwise none.
template<typename Request>
std::optional<Request> takePendingRequest(std::optional<Request> &slot, const QUuid &projectID)
{
    if (!slot || slot->projectID != projectID)
        return std::nullopt;
    std::optional<Request> taken;
    taken.swap(slot);
    return taken;
}

} // namespace pelko
