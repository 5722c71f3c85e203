/*
 * Finds a paragraph's origin by parsing the block attribute of one character as a signature. A
 * missing attribute arrives as an invalid QVariant, which parse() turns down, so it ends as no
 * origin.
 */
#include "model/document/block_origin.h"

#include "model/document/doc_markup.h"

namespace pelko {

std::optional<BlockInfo> blockInfo(const QVariant &attributeValue)
{
    return BlockInfo::parse(attributeValue);
}

std::optional<qint64> blockOrigin(const AttributedText *storage, qsizetype index)
{
    if (!storage || index < 0 || index >= storage->length())
        return std::nullopt;
    const std::optional<BlockInfo> info = blockInfo(storage->attribute(DocMarkup::shared().block, index));
    return info ? info->origin : std::nullopt;
}

} // namespace pelko
