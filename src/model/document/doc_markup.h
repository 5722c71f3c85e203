#pragma once
// The bridge between a document and the editor's attributed text: one paragraph per block, blocks separated by
// "\n", line breaks inside a block as U+2028, and the document's structure carried in "pelko.doc." attributes.
// Display attributes (fonts, colours) are the editor's own: written never, ignored when reading.
#include "model/document/attributed_text.h"
#include "model/document/block_info.h"
#include "model/document/summary_document.h"

#include <QVariantMap>
#include <optional>

namespace pelko {

struct DocMarkup {
    QString block;   // the paragraph's block signature, on every character including its separator
    QString bold;    // true: bold; false: explicitly not bold (when there is no unbold key)
    QString italic;
    QString strike;
    QString code;
    QString size;
    QString link;
    QString segment;
    std::optional<QString> unbold; // the shared markup has none
    QString next;    // on the last separator only, when the final block has no text: that block's signature

    // Built once, never changed; the conversions always receive it.
    static const DocMarkup &shared();

    AttributedText attributedString(const std::vector<DocBlock> &blocks) const;
    // Version 1, the blocks read, no feedback. `typingFormat` is the editor's current typing format, used for a
    // block that has no characters of its own.
    SummaryDocument blocks(const AttributedText &text, const std::optional<BlockInfo> &typingFormat = {}) const;
    QVariantMap attributes(const DocRun &run, const BlockInfo &block) const;
    DocRun run(const QString &text, const QVariantMap &attributes) const;

    struct BlockPosition {
        qsizetype block = 0;
        qsizetype offset = 0;
        bool operator==(const BlockPosition &) const = default;
    };
    // Where a caret position (UTF-16 units) lies: block index and offset in that block's text.
    static BlockPosition blockPosition(qsizetype position, QStringView text);
    // The caret position of an offset in a block, kept inside the block's text and never inside a grapheme.
    static qsizetype location(qsizetype block, qsizetype offset, QStringView text);
};

} // namespace pelko
