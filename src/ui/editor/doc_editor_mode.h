#pragma once
// The two small values an embedded block editor is configured with: what it edits, and what its footer shows.
#include "model/meeting_summary.h"

#include <QString>

namespace pelko {

// A recording's summary document, or notes.
enum class DocEditorMode : quint8 { summary, notes };

// The content of a summary's footer: the footer is built again only when this changes.
struct DocFooterKey {
    QString title;
    MeetingSummary summary;
    bool operator==(const DocFooterKey &) const = default;
};

} // namespace pelko
