/*
 * Turns the private block and run properties of a QTextDocument into the fonts, colours, margins
 * and line spacing on screen. Styling goes through apply, which reads a paragraph's BlockInfo,
 * builds its format with paragraphStyle and its runs' formats with runAttributes, and writes back
 * what differs. Notes membership and zoom are kept per document and read when apply starts, so
 * they must be set before it, and changing them restyles nothing by itself. In the other
 * direction, portableText copies a range into a new document with the private properties removed
 * and list markers written out as text.
 */
#include "ui/editor/doc_style.h"

#include "model/document/chained_notes.h"
#include "ui/editor/editor_key.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace pelko {
namespace doc_style_detail {

// Takes the place of the block's size for citation runs, before the dark drop and zoom: in dark
// mode at zoom 1, 12.5 - 1 = 11.5, which font() rounds to 12 pixels.
constexpr qreal kSegmentSize = 12.5;
constexpr qreal kObliqueness = 0.2;

// Pointers serve as keys only and are not dereferenced through the set; addNotesStorage removes
// each one when its document is destroyed.
QSet<const QTextDocument *> &notesStorages()
{
    static QSet<const QTextDocument *> storages;
    return storages;
}



// Halves away from zero, as the layout's numbers are meant.
qreal roundedAway(qreal value)
{
    return std::round(value);
}

// Goes by the stored type, not by convertibility: the string "12" and a Boolean are both not
// numbers here.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A run flag: a true Boolean (or non-zero number) is on; anything else off.
bool flag(const QTextCharFormat &format, int property)
{
    const QVariant value = format.property(property);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return isNumber(value) && value.toDouble() != 0.0;
}

// The link a run shows: its citation's "pelko-seg:" address, else its own link, when either forms a valid URL.
std::optional<QString> linkAddress(const QTextCharFormat &run)
{
    // A numeric citation wins over the run's own link: 7 gives "pelko-seg:7". Otherwise the run's
    // link is tried, and its text is returned as stored, not as QUrl would rewrite it.
    const QVariant segment = run.property(segmentProperty);
    if (segment.isValid()) {
        const QString address = u"pelko-seg:"_s + (isNumber(segment) ? QString::number(segment.toLongLong())
                                                                    : segment.toString());
        if (QUrl(address, QUrl::StrictMode).isValid() && isNumber(segment))
            return address;
    }
    const QVariant link = run.property(linkProperty);
    if (link.typeId() == QMetaType::QString) {
        const QUrl url(link.toString(), QUrl::StrictMode);
        if (url.isValid() && !url.isEmpty())
            return link.toString();
    }
    return std::nullopt;
}

// The platform's fixed font when it is one; some platforms (the offscreen one among them) answer with a
// proportional face, so then the face fontconfig picks for a typewriter hint.
const QString &codeFamily()
{
    // Resolved once, on the first call, and kept for the life of the process. QFontInfo reports
    // the face really chosen, which may differ from the one asked for.
    static const QString family = [] {
        const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        if (QFontInfo(fixed).fixedPitch())
            return QFontInfo(fixed).family();
        QFont typewriter(u"monospace"_s);
        typewriter.setStyleHint(QFont::TypeWriter);
        return QFontInfo(typewriter).family();
    }();
    return family;
}

// A pending format change over the document positions from start up to, but not including, end.
// Changing formats moves no text, so the positions stay valid while a block's edits are applied
// one after another.
struct RunEdit {
    int start = 0;
    int end = 0;
    QTextCharFormat format;
};

} // namespace doc_style_detail

// Subtracted from run sizes before zoom. The scheme is read at the time of the call, so text
// already styled keeps its size until apply runs again.
qreal DocStyle::darkSizeDrop()
{
    return Appearance::currentColorScheme() == ColorScheme::dark ? 1.0 : 0.0;
}

// The kind that decides size, heading weight and secondary colour. A block whose kind carries a
// style looks like that style, or like plain text when none is set, while its margins and indents
// still follow info.kind.
DocBlockKind DocStyle::effectiveKind(const BlockInfo &info)
{
    if (info.kind.carriesStyle())
        return info.style.value_or(DocBlockKind(DocBlockKind::text));
    return info.kind;
}

// Plain text, h5 and list items without a heading style all fall to the default of 16.
qreal DocStyle::baseSize(const BlockInfo &info)
{
    switch (effectiveKind(info).value()) {
    case DocBlockKind::h1: return 28;
    case DocBlockKind::h2: return 22;
    case DocBlockKind::h3: return 19;
    case DocBlockKind::h4: return 17;
    case DocBlockKind::h6: return 13;
    case DocBlockKind::code: return 14;
    case DocBlockKind::header:
    case DocBlockKind::footer: return 12;
    default: return 16;
    }
}

QFont DocStyle::font(bool code, qreal size, QFont::Weight weight)
{
    QFont font;
    // The fixed face is set slightly smaller than the text around it: at size 16, 16 × 0.92 =
    // 14.72, rounded to 15 pixels. The floor of 1 below matters because Qt rejects pixel sizes of
    // zero or less.
    const qreal pixels = code ? size * 0.92 : size;
    // The interface's families, in its language's order; code first in the fixed face.
    QStringList families = appFontFamilies();
    if (code)
        families.prepend(doc_style_detail::codeFamily());
    font.setFamilies(families);
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    font.setWeight(weight);
    return font;
}

QTextBlockFormat DocStyle::paragraphStyle(DocBlockKind kind, qint64 level, std::optional<qint64> origin, qint64 spacing,
                                          qreal size)
{
    QTextBlockFormat format;
    // Fixed direction and absolute alignment keep the left margin on the left even when the
    // paragraph holds right-to-left text.
    format.setLayoutDirection(Qt::LeftToRight);
    format.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    // Extra pixels between lines, not a full line height. At size 16 with spacing 1, 16 × 0.34 =
    // 5.44 rounds to 5, and 2 × 1 + 5 = 7. Headings use a constant 3, and a strongly negative
    // spacing stops at 0.
    const qreal extra = kind.isHeading() ? 3 : doc_style_detail::roundedAway(size * 0.34);
    format.setLineHeight(std::max<qreal>(0, 2.0 * qreal(spacing) + extra), QTextBlockFormat::LineDistanceHeight);

    qreal before = 0, after = 0, firstLine = 0, head = 0, tail = 0;
    // Leaves room to the left of the text for the bullet, number or box: 26 at level 0, 70 at
    // level 2.
    const qreal listIndent = 22.0 * qreal(level) + 26;
    switch (kind.value()) {
    case DocBlockKind::text: after = 12; break;
    case DocBlockKind::h1: before = 20; after = 10; break;
    case DocBlockKind::h2: before = 26; after = 12; break;
    case DocBlockKind::h3: before = 22; after = 10; break;
    case DocBlockKind::h4:
    case DocBlockKind::h5: before = 16; after = 8; break;
    case DocBlockKind::h6: before = 12; after = 6; break;
    case DocBlockKind::bullet:
    case DocBlockKind::numbered:
    case DocBlockKind::todo: after = 4; firstLine = head = listIndent; break;
    case DocBlockKind::quote: after = 10; firstLine = head = 18; break;
    case DocBlockKind::code: after = 2; firstLine = head = 14; tail = -14; break;
    case DocBlockKind::header: after = 14; break;
    case DocBlockKind::footer: before = 14; after = 6; break;
    }
    const bool levelIndented = !kind.isList() && kind != DocBlockKind::quote && kind != DocBlockKind::code;
    // Lists have already counted the level in listIndent, and quotes and code keep their fixed
    // indents, so only the remaining kinds are shifted here, by 22 per level.
    if (levelIndented && level > 0)
        firstLine = head = 22.0 * qreal(level);
    // Must stay after the other indents, since a heading marker replaces whatever the kind and
    // level gave.
    if (ChainedNotes::isHeadingMarker(origin))
        firstLine = head = 14;
    format.setTopMargin(before);
    format.setBottomMargin(after);
    format.setLeftMargin(head);
    format.setTextIndent(firstLine - head);
    // A negative tail indent counts from the right edge of the column.
    format.setRightMargin(tail < 0 ? -tail : 0);
    return format;
}

// Overrides the line distance and vertical margins from paragraphStyle, so it has to run after it;
// the side margins stay. The block's spacing also widens the gap below: a heading with spacing 1
// gets 2 + 6 = 8 pixels.
void DocStyle::applyNotesSpacing(QTextBlockFormat &format, const BlockInfo &info)
{
    const qreal steps = 2.0 * qreal(info.spacing);
    format.setLineHeight(std::max<qreal>(0, steps + 1), QTextBlockFormat::LineDistanceHeight);
    format.setTopMargin(0);
    const qreal after = effectiveKind(info).isHeading() ? 6 : info.kind == DocBlockKind::code ? 3 : 2;
    format.setBottomMargin(std::max<qreal>(0, steps + after));
}

QTextCharFormat DocStyle::runAttributes(const QTextCharFormat &run, const BlockInfo &info, qreal baseSize,
                                        qreal sizeDrop, bool notes, qreal zoom)
{
    using namespace doc_style_detail;
    // Starts from an empty format and copies only the kRunKeys properties, so any other formatting
    // on the run is dropped and the look is derived afresh.
    QTextCharFormat result;
    for (const RunKey &key : kRunKeys) {
        if (run.hasProperty(key.property))
            result.setProperty(key.property, run.property(key.property));
    }
    const DocBlockKind effective = effectiveKind(info);
    // An explicit flag wins either way, so a run marked not bold stays light inside a heading.
    // Without a flag, headings are bold, except in notes.
    bool isBold = false;
    if (run.hasProperty(boldProperty))
        isBold = flag(run, boldProperty);
    else if (!notes)
        isBold = effective.isHeading();
    const bool italic = flag(run, italicProperty);
    const bool code = flag(run, codeProperty) || info.kind == DocBlockKind::code;
    const bool checkedTodo = info.kind == DocBlockKind::todo && info.checked;
    const bool strike = flag(run, strikeProperty) || checkedTodo;
    const bool segment = run.hasProperty(segmentProperty);

    qreal size = baseSize;
    if (segment)
        size = kSegmentSize;
    else if (const QVariant value = run.property(sizeProperty); isNumber(value) && std::isfinite(value.toDouble()))
        size = value.toDouble();
    // For an h2 in dark mode at zoom 1.5, (22 - 1) × 1.5 = 31.5. The drop comes before the zoom,
    // so it scales with the text.
    size = (size - sizeDrop) * zoom;

    const QFont face = font(code && !segment, size, isBold ? QFont::DemiBold : QFont::Normal);
    // FontPropertiesAll overwrites every font property, italic and strike-out included, so those
    // two are set after this call.
    result.setFont(face, QTextCharFormat::FontPropertiesAll);
    // Italic is drawn as the slanted face, so Chinese text slants as well.
    const bool slanted = italic && !segment;
    result.setFontItalic(slanted);
    result.setProperty(obliquenessProperty, slanted ? kObliqueness : 0.0);
    result.setFontStrikeOut(strike);

    // Later choices win: secondary colour over primary, quote colour over both, and the link
    // accent further down over all of them.
    const AdaptiveColor *color = &primaryTextColor();
    if (effective.isSecondaryText() || checkedTodo)
        color = &secondaryTextColor();
    if (info.kind == DocBlockKind::quote)
        color = &quoteText();
    result.setForeground(color->color());

    if (segment) {
        result.setProperty(baselineRaiseProperty, 1.0);
        // The offset is a percentage of the font's height, so this raises the citation by one
        // pixel: with a height of 20 it is 5 percent.
        result.setBaselineOffset(100.0 / std::max<qreal>(1, QFontMetricsF(face).height()));
    }

    if (const std::optional<QString> address = linkAddress(run)) {
        result.setAnchor(true);
        result.setAnchorHref(*address);
        // A linked code run takes the accent colour and no fill. The fill is for inline code only,
        // not for runs inside a code block.
        result.setForeground(accent().color());
    } else if (code && info.kind != DocBlockKind::code && flag(run, codeProperty)) {
        result.setBackground(codeFill().color());
    }
    return result;
}

std::optional<BlockInfo> DocStyle::blockInfo(const QTextBlock &block)
{
    if (!block.isValid())
        return std::nullopt;
    return BlockInfo::parse(block.blockFormat().property(blockProperty));
}

// Paragraph formats are written for every block the range touches; clip limits only the character
// formats to the range itself. A zero length still restyles the paragraph at location.
void DocStyle::apply(QTextDocument *document, qsizetype location, qsizetype length, bool clip)
{
    using namespace doc_style_detail;
    if (!document)
        return;
    const bool notes = isNotesStorage(document);
    const qreal drop = darkSizeDrop() + (notes ? 1 : 0);
    const qreal scale = zoom(document);
    // characterCount includes the final paragraph separator, so an empty document gives 0 and is
    // left untouched.
    const int textLength = document->characterCount() - 1;
    if (textLength <= 0)
        return;
    const int start = int(std::clamp<qsizetype>(location, 0, textLength - 1));
    const int rangeLength = int(std::clamp<qsizetype>(length, 0, textLength - start));
    // A range ending just after a line break does not reach the next paragraph: in "ab\ncd",
    // location 0 and length 3 look up position 2, the break itself, and stop at the first block.
    const int end = start + rangeLength;

    QTextBlock block = document->findBlock(start);
    // The range's last block; a range reaching the end also takes the trailing empty block (the line the caret
    // sits on after a final line break).
    const QTextBlock last = end >= textLength ? document->lastBlock()
                                              : document->findBlock(rangeLength > 0 ? end - 1 : start);
    QTextCursor cursor(document);
    // Groups all the changes into a single undo step and delays relayout until endEditBlock.
    cursor.beginEditBlock();
    for (;; block = block.next()) {
        const BlockInfo info = blockInfo(block).value_or(BlockInfo());
        const qreal base = baseSize(info);
        QTextBlockFormat paragraph = paragraphStyle(info.kind, info.level, info.origin, info.spacing, base);
        if (notes)
            applyNotesSpacing(paragraph, info);
        // setBlockFormat replaces the whole format, so without this the block would lose its kind,
        // level and state. It also has to precede the comparison, or every block would look
        // changed.
        paragraph.setProperty(blockProperty, info.signature());
        if (block.blockFormat() != paragraph) {
            cursor.setPosition(block.position());
            cursor.setBlockFormat(paragraph);
        }
        // The empty line's height and the caret's size come from the block's own character format.
        const QTextCharFormat empty = runAttributes(QTextCharFormat(), info, base, drop, notes, scale);
        if (block.charFormat() != empty) {
            cursor.setPosition(block.position());
            cursor.setBlockCharFormat(empty);
        }

        const int blockStart = block.position();
        const int blockEnd = blockStart + block.length() - 1;
        const int targetStart = clip ? std::max(blockStart, start) : blockStart;
        const int targetEnd = clip ? std::min(blockEnd, end) : blockEnd;
        // Collected first and applied after the walk, because setCharFormat can split or merge
        // fragments and upset the iterator.
        std::vector<RunEdit> edits;
        for (auto it = block.begin(); targetStart < targetEnd && !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = std::max(fragment.position(), targetStart);
            const int to = std::min(fragment.position() + fragment.length(), targetEnd);
            if (from >= to)
                continue;
            QTextCharFormat styled = runAttributes(fragment.charFormat(), info, base, drop, notes, scale);
            if (styled != fragment.charFormat())
                edits.push_back({from, to, std::move(styled)});
        }
        for (const RunEdit &edit : edits) {
            cursor.setPosition(edit.start);
            cursor.setPosition(edit.end, QTextCursor::KeepAnchor);
            cursor.setCharFormat(edit.format);
        }
        if (block == last || !block.next().isValid())
            break;
    }
    cursor.endEditBlock();
}

// Formats for text about to be typed in such a block. Unlike runAttributes, it applies neither the
// dark drop nor the zoom.
DocStyle::TypingAttributes DocStyle::typingAttributes(const BlockInfo &info)
{
    const DocBlockKind effective = effectiveKind(info);
    const qreal base = baseSize(info);
    TypingAttributes result;
    result.character.setProperty(blockProperty, info.signature());
    result.character.setProperty(typingRawProperty, true);
    result.character.setFont(font(info.kind == DocBlockKind::code, base,
                                  effective.isHeading() ? QFont::DemiBold : QFont::Normal),
                             QTextCharFormat::FontPropertiesAll);
    result.character.setForeground(
        (effective.isSecondaryText() ? secondaryTextColor() : primaryTextColor()).color());
    result.paragraph = paragraphStyle(info.kind, info.level, info.origin, info.spacing, base);
    result.paragraph.setProperty(blockProperty, info.signature());
    return result;
}

std::unique_ptr<QTextDocument> DocStyle::portableText(const QTextDocument *document, qsizetype location,
                                                      qsizetype length)
{
    auto result = std::make_unique<QTextDocument>();
    if (!document)
        return result;
    const int textLength = document->characterCount() - 1;
    const int start = int(std::clamp<qsizetype>(location, 0, textLength));
    const int end = int(std::clamp<qsizetype>(location + std::max<qsizetype>(length, 0), start, textLength));
    QTextCursor out(result.get());
    // Drops the properties from UserProperty upwards, where applications keep their own, and the
    // background, leaving standard formatting that other programs can read. The keys are a
    // separate list, so clearing during the loop does not disturb it.
    const auto portable = [](QTextCharFormat format) {
        for (int property : format.properties().keys()) {
            if (property >= QTextFormat::UserProperty)
                format.clearProperty(property);
        }
        format.clearBackground();
        return format;
    };
    int numbered = 0;
    bool first = true;
    for (QTextBlock block = document->findBlock(start); block.isValid(); block = block.next()) {
        // A block starting exactly at the end contributes nothing and would add an empty
        // paragraph; the first is kept so that an empty range still carries its paragraph format.
        if (block.position() > end || (block.position() == end && !first))
            break;
        const BlockInfo info = blockInfo(block).value_or(BlockInfo());
        numbered = info.kind == DocBlockKind::numbered ? numbered + 1 : 0;
        QTextBlockFormat paragraph = block.blockFormat();
        paragraph.clearProperty(blockProperty);
        // A new document already has one empty block, so the first paragraph formats it instead of
        // inserting another.
        if (first)
            out.setBlockFormat(paragraph);
        else
            out.insertBlock(paragraph);
        first = false;

        QString marker;
        if (info.kind == DocBlockKind::bullet)
            marker = u"• "_s;
        else if (info.kind == DocBlockKind::todo)
            marker = info.checked ? u"☑ "_s : u"☐ "_s;
        else if (info.kind == DocBlockKind::numbered)
            marker = QString::number(numbered) + u". "_s;
        // A paragraph entered midway gets no marker but is still counted: starting inside a
        // numbered item, the next one is written as "2. ".
        bool markerPending = block.position() >= start && !marker.isEmpty();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = std::max(fragment.position(), start);
            const int to = std::min(fragment.position() + fragment.length(), end);
            if (from >= to)
                continue;
            const QTextCharFormat format = portable(fragment.charFormat());
            // The marker waits for the first copied fragment to share its format; an item without
            // text gets it in the default format after the loop.
            if (markerPending) {
                out.insertText(marker, format);
                markerPending = false;
            }
            out.insertText(fragment.text().mid(from - fragment.position(), to - from), format);
        }
        if (markerPending)
            out.insertText(marker, QTextCharFormat());
    }
    return result;
}

void DocStyle::addNotesStorage(QTextDocument *document)
{
    // Repeated calls are ignored, which keeps it to one destroyed connection per document.
    // Removing the entry on destruction stops a later document at the same address from being
    // taken for notes.
    if (!document || doc_style_detail::notesStorages().contains(document))
        return;
    doc_style_detail::notesStorages().insert(document);
    QObject::connect(document, &QObject::destroyed, document,
                     [document] { doc_style_detail::notesStorages().remove(document); });
}

bool DocStyle::isNotesStorage(const QTextDocument *document)
{
    return document && doc_style_detail::notesStorages().contains(document);
}

// Stored as a dynamic property on the document, so it goes away with it; a document that never had
// one set reads as 1.0.
void DocStyle::setZoom(QTextDocument *document, qreal zoom)
{
    if (document)
        document->setProperty("pelkoZoom", zoom);
}

qreal DocStyle::zoom(const QTextDocument *document)
{
    const QVariant value = document ? document->property("pelkoZoom") : QVariant();
    return value.isValid() ? value.toDouble() : 1.0;
}

// Looked up on each call because the theme can change. Links already styled keep their old colour
// until apply runs again.
AdaptiveColor DocStyle::accent()
{
    const ColorTheme &theme = ThemeStore::shared().current();
    if (theme.isDefault())
        return AdaptiveColor(QColor::fromRgbF(0.18f, 0.53f, 0.96f), QColor(0x4A8FE7));
    return dynamicColor(theme.brandL, theme.brandD);
}

AdaptiveColor DocStyle::accentSoft()
{
    const ColorTheme &theme = ThemeStore::shared().current();
    if (theme.isDefault())
        return dynamicColor(0xD1E3FC, 0x293B53);
    return dynamicColor(mixColor(theme.brandL, 0xFFFFFF, 0.76), mixColor(theme.brandD, 0x1C1C1E, 0.74));
}

// Independent of the theme, unlike the accents, so one shared instance is enough and a reference
// to it stays valid.
const AdaptiveColor &DocStyle::quoteText()
{
    static const AdaptiveColor color(QColor::fromRgbF(0, 0, 0, 0.72f), QColor::fromRgbF(1, 1, 1, 0.72f));
    return color;
}

const AdaptiveColor &DocStyle::codeFill()
{
    static const AdaptiveColor color(QColor::fromRgbF(0, 0, 0, 0.05f), QColor::fromRgbF(1, 1, 1, 0.06f));
    return color;
}

const AdaptiveColor &DocStyle::tertiaryText()
{
    static const AdaptiveColor color(QColor::fromRgbF(0, 0, 0, 0.26f), QColor::fromRgbF(1, 1, 1, 0.25f));
    return color;
}

} // namespace pelko
