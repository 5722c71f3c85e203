#pragma once
// Shared notes travel between devices as a format name and a body: the block document as JSON ("pelko-doc"),
// Markdown ("markdown") or plain text ("text"). Whatever the format, the result is the canonical document, so two
// devices that read the same body get equal documents, block ids included.
#include "model/document/summary_document.h"

#include <QString>
#include <optional>

namespace pelko {

// Nothing for an unknown format (names compare exactly) or a "pelko-doc" body that is no document.
std::optional<SummaryDocument> decodeNotesBody(const std::optional<QString> &format, const QString &body);
// One block per non-blank line: headings to level 3, to-dos, bullets, quotes and numbered items by their line
// prefix, anything else text. No inline marks. Never empty; not canonical by itself.
SummaryDocument markdownToDocument(const QString &text);

} // namespace pelko
