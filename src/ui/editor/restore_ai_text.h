#pragma once
// Puts paragraphs of a summary back to the text the AI wrote for them. A paragraph finds its AI block by the
// origin it carries (when the block still looks like it) or else by its text; paragraphs that match nothing are
// the user's own and stay, paragraphs still equal to their block stay too. The rest is replaced back to front
// as one undo step, and a toast tells what happened.
#include "model/document/chained_notes.h"
#include "model/document/doc_block.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace pelko {

class DocTextView;
struct SummaryDocument;

class RestoreAIText
{
public:
    using TextRange = ChainedNotes::TextRange;

    struct Change {
        TextRange content; // the paragraph without its line break
        DocBlock block;    // the AI block it goes back to
    };
    struct Plan {
        std::vector<Change> changes; // in text order
        int ownCount = 0;            // paragraphs that match no AI block
    };

    // The whole paragraphs that `range` touches, the range first clamped into the text; the caret's paragraph
    // for an empty range; the empty range at 0 for an empty text.
    static TextRange clampedParagraphRange(const DocTextView &view, TextRange range);

    // The AI block still looks like the paragraph of `kind` with `text` that names it as its origin.
    static bool isSimilar(const DocBlock &aiBlock, DocBlockKind kind, const QString &text);
    // The first AI block whose text equals the paragraph's, or equals it without its first character.
    static std::optional<size_t> textMatch(const std::vector<DocBlock> &aiBlocks, const QString &text);

    static Plan plan(const DocTextView &view, TextRange selection, const std::vector<DocBlock> &aiBlocks);

    // The restore of `selection` with its toast. `aiDocument` is none when the recording has no AI summary (or the
    // editor is gone); `hideToolbar` runs before the first change.
    static void restore(DocTextView &view, TextRange selection, const std::optional<SummaryDocument> &aiDocument,
                        const std::function<void()> &hideToolbar);

private:
    static void apply(DocTextView &view, const std::vector<Change> &changes);
};

} // namespace pelko
