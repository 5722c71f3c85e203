/*
 * Carries a paragraph's format between a DocBlock, the signature string in the editor's text and
 * the list kinds. fromBlock() and applyTo() copy the fields each way, while signature() and
 * parse() go to text and back, so the order of pieces written by the one must match the indexes
 * read by the other.
 */
#include "model/document/block_info.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace pelko {

namespace block_info_detail {

// The whole piece: an optional sign and one or more ASCII digits, within the 64-bit signed range.
std::optional<qint64> decimalInteger(QStringView piece)
{
    QStringView digits = piece;
    if (!digits.isEmpty() && (digits.front() == u'+' || digits.front() == u'-'))
        digits = digits.sliced(1);
    // This also turns down a lone "-", the mark signature() writes for an absent origin.
    if (digits.isEmpty())
        return std::nullopt;
    // Checked by hand because toLongLong() would also accept surrounding whitespace.
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    // Converts the piece with its sign, so the lowest negative value still fits; a number out of
    // range clears `ok`.
    const qint64 value = piece.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

QString optionalText(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : u"-"_s;
}

} // namespace

BlockInfo BlockInfo::withListKind(std::optional<DocBlockKind> listKind) const
{
    // The text style to preserve: the style field where the kind carries one, otherwise the kind
    // itself. Plain text is not recorded, so no base means plain text.
    std::optional<DocBlockKind> base;
    if (kind.carriesStyle())
        base = style;
    else if (kind.isTextStyle() && kind != DocBlockKind::text)
        base = kind;
    // Origin and spacing carry over through this copy; the other fields are set below. An h2 made
    // into a bullet gets style h2, and taking it out of the list gives back kind h2 with no style
    // and level 0.
    BlockInfo result = *this;
    if (!listKind) {
        result.kind = base.value_or(DocBlockKind(DocBlockKind::text));
        result.style.reset();
        result.level = 0;
        result.checked = false;
        return result;
    }
    result.kind = *listKind;
    result.checked = *listKind == DocBlockKind::todo && checked;
    result.level = listKind->isList() ? level : 0;
    result.style = listKind->carriesStyle() ? base : std::nullopt;
    return result;
}

BlockInfo BlockInfo::fromBlock(const DocBlock &block)
{
    return BlockInfo{block.kind, block.checked, block.level, block.origin, block.style, block.spacing.value_or(0)};
}

void BlockInfo::applyTo(DocBlock &block) const
{
    block.kind = kind;
    block.checked = checked;
    block.level = level;
    block.origin = origin;
    block.style = style;
    block.spacing = spacing == 0 ? std::nullopt : std::optional<qint64>(spacing);
}

QString BlockInfo::signature() const
{
    return kind.toRaw() + u'|' + (checked ? u'1' : u'0') + u'|' + QString::number(level) + u'|'
        + block_info_detail::optionalText(origin) + u'|' + (style ? style->toRaw() : u"-"_s) + u'|' + QString::number(spacing);
}

std::optional<BlockInfo> BlockInfo::parse(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString();
    const QList<QStringView> pieces = QStringView(text).split(u'|');
    const auto piece = [&](qsizetype i) { return i < pieces.size() ? pieces[i] : QStringView(); };
    const std::optional<DocBlockKind> kind = DocBlockKind::fromRaw(piece(0));
    if (!kind)
        return std::nullopt;
    BlockInfo info;
    info.kind = *kind;
    info.checked = piece(1) == u"1";
    info.level = block_info_detail::decimalInteger(piece(2)).value_or(0);
    info.origin = block_info_detail::decimalInteger(piece(3));
    info.style = DocBlockKind::fromRaw(piece(4));
    info.spacing = block_info_detail::decimalInteger(piece(5)).value_or(0);
    return info;
}

} // namespace pelko
