#pragma once
// The editor's styler: derives every display property of the editor's QTextDocument (fonts, margins, line
// spacing, colours, links, inline code fill) from the private block and run properties (editor_key.h). It never
// changes the text and never changes a private property, so a styled text converts back to the same blocks.
#include "model/document/block_info.h"
#include "ui/kit/adaptive_color.h"

#include <QFont>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <memory>
#include <optional>

class QTextBlock;
class QTextDocument;

namespace pelko {

class DocStyle
{
public:
    // Restyles every block the range touches (clamped to the text; an empty text is left alone). With `clip` only
    // the characters inside the range get new run formats; the block formats of the touched blocks are always set.
    static void apply(QTextDocument *document, qsizetype location, qsizetype length, bool clip);

    // The format for typing into an empty paragraph of `info`: the block signature, typingRaw, the nominal-size
    // font and colour. The view adjusts it (size drop, notes spacing) before installing it.
    struct TypingAttributes {
        QTextCharFormat character;
        QTextBlockFormat paragraph;
    };
    static TypingAttributes typingAttributes(const BlockInfo &info);

    // Margins, indents and line spacing of a paragraph, nominal (no notes compaction), plus left-to-right layout.
    static QTextBlockFormat paragraphStyle(DocBlockKind kind, qint64 level, std::optional<qint64> origin,
                                           qint64 spacing, qreal size);
    // The compact spacing of notes: replaces line spacing and the space before and after, keeps the indents.
    static void applyNotesSpacing(QTextBlockFormat &format, const BlockInfo &info);
    // Latin text in the system face (or the monospaced one for code, at 0.92 of the size), Chinese text in Noto
    // Sans CJK SC of the same weight.
    static QFont font(bool code, qreal size, QFont::Weight weight);
    // 1 in the dark look, else 0.
    static qreal darkSizeDrop();
    static qreal baseSize(const BlockInfo &info);
    // The style of a styled item (text when it has none), else the kind itself.
    static DocBlockKind effectiveKind(const BlockInfo &info);

    // The display format of one run: its private properties kept, everything else derived.
    static QTextCharFormat runAttributes(const QTextCharFormat &run, const BlockInfo &info, qreal baseSize,
                                         qreal sizeDrop, bool notes, qreal zoom = 1);

    // The block's format, read from its block property; nothing when that is missing or unreadable.
    static std::optional<BlockInfo> blockInfo(const QTextBlock &block);

    // The rich text of a range for other applications: display formats only, italic as the italic face, list
    // markers ("• ", "☑ ", "☐ ", "1. ") before the paragraphs whose start is inside the range.
    static std::unique_ptr<QTextDocument> portableText(const QTextDocument *document, qsizetype location,
                                                       qsizetype length);

    // Notes documents are styled compactly. Held weakly: a document leaves the set when it is destroyed.
    static void addNotesStorage(QTextDocument *document);
    static bool isNotesStorage(const QTextDocument *document);
    // The notes zoom a document's text is drawn at (1 unless set); apply() sizes the text by it.
    static void setZoom(QTextDocument *document, qreal zoom);
    static qreal zoom(const QTextDocument *document);

    // Themed colours, read from the current theme on every call.
    static AdaptiveColor accent();
    static AdaptiveColor accentSoft();
    static const AdaptiveColor &quoteText();
    static const AdaptiveColor &codeFill();
    // The platform's tertiary label colour: placeholders, list markers, unchecked boxes.
    static const AdaptiveColor &tertiaryText();
};

} // namespace pelko
