#pragma once
// What the chained notes read of the editor's text: the block format a paragraph's block attribute holds, and the
// origin of the paragraph at a character index (which marks chapter headings).
#include "model/document/attributed_text.h"
#include "model/document/block_info.h"

#include <QVariant>
#include <optional>

namespace pelko {

// The paragraph's format when the value is a block signature (kind|checked|level|origin|style|spacing); else
// nothing.
std::optional<BlockInfo> blockInfo(const QVariant &attributeValue);

// The origin of the paragraph at `index` (UTF-16 units) of the editor's text storage. Nothing without a storage,
// at or past its end, where the character carries no block attribute, or when the origin is absent.
std::optional<qint64> blockOrigin(const AttributedText *storage, qsizetype index);

} // namespace pelko
