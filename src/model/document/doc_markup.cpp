/*
 * Converts between document blocks and one attributed text for an editor, and maps positions
 * between the two. Each block becomes a paragraph whose characters carry the block's signature
 * under one key and the run's formats under others; reading walks the paragraphs and rebuilds
 * blocks from those attributes. A final empty paragraph has no characters to hold a format, so the
 * line break before it carries that format under a key of its own. Both directions must use the
 * same set of keys.
 */
#include "model/document/doc_markup.h"

#include "model/document/text_paragraph.h"

#include <QSet>
#include <QTextBoundaryFinder>
#include <QUrl>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace doc_markup_detail {

constexpr QChar kLineSeparator(0x2028);
// Bool is left out on purpose of the list: callers treat a Boolean separately, and a Boolean is
// not accepted as a size or segment.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isFloatingPoint(const QVariant &value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

// A Boolean or a number, read as a Boolean; nothing for any other value.
std::optional<bool> booleanValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isFloatingPoint(value))
        return value.toDouble() != 0.0;
    if (isNumber(value))
        return value.toLongLong() != 0 || value.toULongLong() != 0;
    return std::nullopt;
}

// Off when absent or a false Boolean or number; on for anything else.
bool flagValue(const QVariantMap &attributes, const QString &key)
{
    const auto it = attributes.constFind(key);
    if (it == attributes.cend())
        return false;
    return booleanValue(*it).value_or(true);
}

// Fractions are cut towards zero, so 3.9 gives 3 and -3.9 gives -3. Values that do not fit a
// qint64 give nothing rather than wrapping.
std::optional<qint64> integerValue(const QVariant &value)
{
    if (!isNumber(value))
        return std::nullopt;
    if (isFloatingPoint(value)) {
        const double d = std::trunc(value.toDouble());
        // The upper test is >= because 2^63 is exact as a double but one more than the largest
        // qint64. Converting NaN or an out-of-range double to an integer is undefined, so this
        // must precede the cast.
        if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return std::nullopt;
        return qint64(d);
    }
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
        const quint64 u = value.toULongLong();
        if (u > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    return value.toLongLong();
}

// The format of a final empty paragraph that carries none: the last paragraph's kind, but a heading is not
// continued.
BlockInfo followingBlockFormat(DocBlockKind lastKind)
{
    // Only the kind is carried over; the rest keeps BlockInfo's defaults. After a bullet comes a
    // bullet, after an h2 plain text.
    BlockInfo info;
    info.kind = lastKind.isHeading() ? DocBlockKind(DocBlockKind::text) : lastKind;
    return info;
}

} // namespace

const DocMarkup &DocMarkup::shared()
{
    // The empty optional leaves this markup without a key for unbold, so an unbold run is stored
    // as an explicit false under the bold key.
    static const DocMarkup markup{u"pelko.doc.block"_s, u"pelko.doc.bold"_s,   u"pelko.doc.italic"_s,
                                  u"pelko.doc.strike"_s, u"pelko.doc.code"_s,  u"pelko.doc.size"_s,
                                  u"pelko.doc.link"_s,  u"pelko.doc.segment"_s, std::nullopt,
                                  u"pelko.doc.next"_s};
    return markup;
}

// Bold wins when a run has both bold and unbold set. Without an unbold key, a false bold value
// differs from an absent one, and run() relies on that difference to restore unbold.
QVariantMap DocMarkup::attributes(const DocRun &run, const BlockInfo &blockInfo) const
{
    QVariantMap result;
    result.insert(block, blockInfo.signature());
    if (run.bold)
        result.insert(bold, true);
    else if (run.unbold == true && unbold)
        result.insert(*unbold, true);
    else if (run.unbold == true)
        result.insert(bold, false);
    if (run.italic)
        result.insert(italic, true);
    if (run.strike)
        result.insert(strike, true);
    if (run.code)
        result.insert(code, true);
    if (run.size)
        result.insert(size, *run.size);
    if (run.link)
        result.insert(link, *run.link);
    if (run.segment)
        result.insert(segment, *run.segment);
    return result;
}

AttributedText DocMarkup::attributedString(const std::vector<DocBlock> &blocks) const
{
    AttributedText result;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const DocBlock &docBlock = blocks[i];
        const BlockInfo info = BlockInfo::fromBlock(docBlock);
        for (const DocRun &docRun : docBlock.runs) {
            QString text = normalizedLineBreaks(docRun.text);
            // A line break inside a run must not look like the end of a block, so it becomes
            // U+2028; run() turns it back.
            text.replace(u'\n', doc_markup_detail::kLineSeparator);
            result.append(text, attributes(docRun, info));
        }
        // Breaks stand between blocks, not after the last: three blocks give two breaks. A single
        // block without text therefore gives an empty string, and its format is not kept in the
        // result.
        if (i + 1 == blocks.size())
            break;
        // The break belongs to the block it ends and carries that block's signature, so an empty
        // block in the middle still has a character to hold its format.
        QVariantMap separator{{block, info.signature()}};
        if (i + 2 == blocks.size() && blocks.back().hasNoText())
            separator.insert(next, BlockInfo::fromBlock(blocks.back()).signature());
        result.append(u"\n"_s, separator);
    }
    return result;
}

DocRun DocMarkup::run(const QString &text, const QVariantMap &attributes) const
{
    DocRun result;
    result.text = text;
    result.text.replace(doc_markup_detail::kLineSeparator, u'\n');
    result.bold = doc_markup_detail::flagValue(attributes, bold);
    result.italic = doc_markup_detail::flagValue(attributes, italic);
    result.strike = doc_markup_detail::flagValue(attributes, strike);
    result.code = doc_markup_detail::flagValue(attributes, code);
    // Without an unbold key, only a bold value present and false means unbold; an absent one
    // leaves it unset.
    if (!unbold) {
        if (attributes.contains(bold) && doc_markup_detail::booleanValue(attributes.value(bold)) == false)
            result.unbold = true;
    } else if (doc_markup_detail::flagValue(attributes, *unbold) && !result.bold) {
        result.unbold = true;
    }
    const QVariant sizeValue = attributes.value(size);
    if (doc_markup_detail::isNumber(sizeValue))
        result.size = sizeValue.toDouble();
    result.segment = doc_markup_detail::integerValue(attributes.value(segment));
    const QVariant linkValue = attributes.value(link);
    if (linkValue.typeId() == QMetaType::QString)
        result.link = linkValue.toString();
    else if (linkValue.typeId() == QMetaType::QUrl)
        result.link = linkValue.toUrl().toString(QUrl::FullyEncoded);
    return result;
}

// The typing format is used only for a paragraph that has no characters: the sole one of an empty
// text, or the one after a final line break.
SummaryDocument DocMarkup::blocks(const AttributedText &text, const std::optional<BlockInfo> &typingFormat) const
{
    SummaryDocument document;
    QSet<qint64> seenOrigins;
    const auto appendBlock = [&](const BlockInfo &info, std::vector<DocRun> runs) {
        DocBlock docBlock;
        info.applyTo(docBlock);
        if (docBlock.origin) {
            if (seenOrigins.contains(*docBlock.origin))
                docBlock.origin.reset(); // a block split in two keeps its origin on the first half
            else
                seenOrigins.insert(*docBlock.origin);
        }
        // Every block made here has at least one run, if need be an empty one.
        docBlock.runs = runs.empty() ? std::vector<DocRun>{DocRun()} : std::move(runs);
        document.blocks.push_back(std::move(docBlock));
    };

    if (text.isEmpty()) {
        appendBlock(typingFormat.value_or(BlockInfo()), {});
        return document;
    }

    const QString &string = text.string();
    DocBlockKind lastKind = DocBlockKind::text;
    TextParagraph::walk(string, [&](qsizetype, const TextParagraph &paragraph) {
        const BlockInfo info = BlockInfo::parse(text.attribute(block, paragraph.start)).value_or(BlockInfo());
        lastKind = info.kind;
        std::vector<DocRun> runs;
        for (const AttributedText::Stretch &stretch :
             text.stretches(paragraph.start, paragraph.contentEnd - paragraph.start)) {
            DocRun piece = run(string.mid(stretch.start, stretch.length), stretch.attributes);
            // Neighbouring stretches may differ only in attributes a run does not hold; joining
            // them keeps runs from being split needlessly.
            if (!runs.empty() && runs.back().sameFormat(piece))
                runs.back().text += piece.text;
            else
                runs.push_back(std::move(piece));
        }
        appendBlock(info, std::move(runs));
        return false;
    });

    // The walk does not report the empty paragraph after a final break, so "ab\n" gets its second
    // block here. Its format comes from the typing format, else from the break's next attribute,
    // else from the last kind.
    if (TextParagraph::endsParagraph(string.back())) {
        const qsizetype last = string.size() - 1;
        const BlockInfo info = typingFormat ? *typingFormat
                                            : BlockInfo::parse(text.attribute(next, last))
                                                  .value_or(doc_markup_detail::followingBlockFormat(lastKind));
        appendBlock(info, {});
    }
    return document;
}

DocMarkup::BlockPosition DocMarkup::blockPosition(qsizetype position, QStringView text)
{
    position = std::clamp<qsizetype>(position, 0, text.size());
    std::optional<BlockPosition> answer;
    qsizetype count = 0;
    TextParagraph::walk(text, [&](qsizetype index, const TextParagraph &paragraph) {
        count = index + 1;
        // A position inside a line break longer than one unit is moved back to the end of the
        // paragraph's content.
        if (position <= paragraph.contentEnd)
            answer = BlockPosition{index, position - paragraph.start};
        else if (position < paragraph.end)
            answer = BlockPosition{index, paragraph.contentEnd - paragraph.start};
        return answer.has_value();
    });
    // Reached when the position lies after a final break: in "ab\n", position 3 gives block 1,
    // offset 0.
    return answer.value_or(BlockPosition{count, 0});
}

qsizetype DocMarkup::location(qsizetype block, qsizetype offset, QStringView text)
{
    // Stays the answer when no walked paragraph has this index, which also covers the empty
    // paragraph after a final break.
    qsizetype result = text.size();
    TextParagraph::walk(text, [&](qsizetype index, const TextParagraph &paragraph) {
        if (index != block)
            return false;
        const qsizetype clamped = std::clamp<qsizetype>(offset, 0, paragraph.contentEnd - paragraph.start);
        result = paragraph.start + clamped;
        if (result > paragraph.start && result < text.size()) {
            // An offset inside a grapheme, such as between the two halves of a surrogate pair,
            // moves back to its start, but not before the paragraph's start.
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.toString());
            finder.setPosition(result);
            if (!finder.isAtBoundary())
                result = std::max(paragraph.start, finder.toPreviousBoundary());
        }
        return true;
    });
    return result;
}

} // namespace pelko
