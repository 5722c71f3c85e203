// The canonical document form. Its JSON text is fingerprinted and compared across devices, so it must come out
// byte for byte the same for equal documents: sorted keys, compact, "\/" escaped, whole sizes without ".0".
#include "model/document/summary_document.h"

using namespace Qt::StringLiterals;

namespace pelko {

namespace summary_document_canonical_detail {

// "00000000-0000-4000-8000-" and the position as twelve hexadecimal digits.
QUuid positionalId(qsizetype position)
{
    // Position 10 gives an id ending in "00000000000a", so equal documents get equal ids wherever
    // they are built. The random id is used only when parseUuid rejects the text, and would differ
    // on each call.
    const QString text = u"00000000-0000-4000-8000-"_s + u"%1"_s.arg(qulonglong(position), 12, 16, QLatin1Char('0'));
    return parseUuid(text).value_or(QUuid::createUuid());
}

// The one form that both a document without blocks and a document of a single textless block take
// in canonical().
DocBlock defaultBlock()
{
    DocBlock block;
    block.runs.push_back(DocRun());
    return block;
}

} // namespace

// The result depends on the blocks handled before this one, because seenOrigins is shared across
// one document: the first block with an origin keeps it and later ones with the same origin lose
// it. The id is not copied; canonical() sets it by position.
DocBlock SummaryDocument::canonicalBlock(const DocBlock &block, QSet<qint64> &seenOrigins)
{
    DocBlock result;
    result.kind = block.kind;
    result.checked = block.checked;
    result.level = block.level;
    result.style = block.style;
    for (const DocRun &source : block.runs) {
        DocRun run = source;
        run.text = normalizedLineBreaks(source.text);
        if (run.text.isEmpty())
            continue;
        // Only true on a run that is not bold is kept; false, or true on a bold run, becomes
        // absent. This must precede the sameFormat test, since the runs already in the result have
        // been reduced the same way.
        run.unbold = !run.bold && run.unbold == true ? std::optional<bool>(true) : std::nullopt;
        // Neighbours "ab" and "cd" of one format become "abcd". Empty runs were skipped above, so
        // they do not keep two such neighbours apart.
        if (!result.runs.empty() && result.runs.back().sameFormat(run))
            result.runs.back().text += run.text;
        else
            result.runs.push_back(std::move(run));
    }
    // A block without text still ends up with exactly one run.
    if (result.runs.empty())
        result.runs.push_back(DocRun());
    if (block.origin && !seenOrigins.contains(*block.origin)) {
        seenOrigins.insert(*block.origin);
        result.origin = block.origin;
    }
    // A spacing of 0 and no spacing at all come out alike, as absent.
    if (block.spacing && *block.spacing != 0)
        result.spacing = block.spacing;
    return result;
}

SummaryDocument SummaryDocument::canonical(const std::vector<DocBlock> &blocks)
{
    SummaryDocument document;
    QSet<qint64> seenOrigins;
    document.blocks.reserve(std::max<size_t>(blocks.size(), 1));
    for (const DocBlock &block : blocks)
        document.blocks.push_back(canonicalBlock(block, seenOrigins));
    // A lone textless block loses its kind, level, style and origin here. With two or more blocks,
    // textless ones stay as canonicalBlock made them.
    if (document.blocks.empty())
        document.blocks.push_back(summary_document_canonical_detail::defaultBlock());
    else if (document.blocks.size() == 1 && document.blocks.front().hasNoText())
        document.blocks.front() = summary_document_canonical_detail::defaultBlock();
    // Ids come last because the replacement above swaps the whole block, id included.
    for (size_t i = 0; i < document.blocks.size(); ++i)
        document.blocks[i].id = summary_document_canonical_detail::positionalId(qsizetype(i));
    return document;
}

QString SummaryDocument::canonicalJSON(const std::vector<DocBlock> &blocks)
{
    const std::optional<QByteArray> bytes = writeJson(canonical(blocks).toJson(), {.sortedKeys = true});
    if (!bytes)
        return QString();
    return QString::fromUtf8(*bytes);
}

std::optional<SummaryDocument> SummaryDocument::canonical(const QString &json)
{
    const std::optional<SummaryDocument> decoded = decode(json.toUtf8());
    if (!decoded)
        return std::nullopt;
    return canonical(decoded->blocks);
}

} // namespace pelko
