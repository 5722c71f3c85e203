#pragma once
// The format of one paragraph without its text. Its signature is the value of the paragraph's block attribute in
// the editor's text; the editor writes signatures itself when it changes a paragraph's format.
#include "model/document/doc_block.h"

#include <QVariant>
#include <optional>

namespace pelko {

struct BlockInfo {
    DocBlockKind kind = DocBlockKind::text;
    bool checked = false;
    qint64 level = 0;
    std::optional<qint64> origin = {};
    std::optional<DocBlockKind> style = {};
    qint64 spacing = 0; // 0 stands for none

    static BlockInfo fromBlock(const DocBlock &block);
    // Sets the block's format fields; a spacing of 0 becomes none.
    void applyTo(DocBlock &block) const;

    // kind|checked|level|origin|style|spacing, e.g. "text|0|0|-|-|0" or "todo|1|2|5|-|12".
    QString signature() const;
    // Nothing when the value is absent, not a string, or its first piece is not a kind; every other piece that
    // cannot be read takes its default.
    static std::optional<BlockInfo> parse(const QVariant &value);

    // The format as an item of list kind `kind` (bullet, numbered, todo, quote), or out of any list when none.
    // A text style travels: a heading made into a bullet keeps the heading as its style, and gets it back as its
    // kind when it leaves the list.
    BlockInfo withListKind(std::optional<DocBlockKind> kind) const;

    bool operator==(const BlockInfo &) const = default;
};

} // namespace pelko
