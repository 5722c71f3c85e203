/*
 * Fills a QTextDocument from attributed text and reads it back, one block per paragraph. Only the
 * private block signature and run keys cross over, so whatever display formats a block or run
 * carries are dropped on the way out. Line breaks are not stored as characters but stand between
 * blocks, which leaves two cases with no character to hold a block's signature: an empty last
 * block and a text of one empty block. The first travels on the final line break; loading and
 * reading a whole summary document treat the second separately.
 */
#include "ui/editor/doc_text_document.h"

#include "model/document/doc_markup.h"
#include "model/document/text_paragraph.h"
#include "ui/editor/doc_style.h"
#include "ui/editor/editor_key.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <limits>

using namespace Qt::StringLiterals;

namespace pelko {

// Values that are not 64-bit integers, and numbers outside the int range, come back unchanged: 7
// stored as qint64 becomes int 7, while 5000000000 stays 64-bit.
QVariant DocTextDocument::propertyValue(const QVariant &value)
{
    // Qt files text formats by a hash that sees the values of ints but only the type name of 64-bit integers:
    // citations stored as 64-bit numbers would all fall in one bucket and make every format lookup linear.
    if (value.typeId() == QMetaType::LongLong) {
        const qint64 number = value.toLongLong();
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
            return int(number);
    }
    return value;
}

void DocTextDocument::setAttributedText(QTextDocument *document, const AttributedText &text)
{
    if (!document)
        return;
    const DocMarkup &markup = DocMarkup::shared();
    const bool undo = document->isUndoRedoEnabled();
    // Turning undo off drops the existing history and keeps the fill from being recorded; the
    // caller's setting comes back at the end.
    document->setUndoRedoEnabled(false);
    document->clear();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    const QString &string = text.string();
    const auto blockFormat = [&](const QVariant &signature) {
        QTextBlockFormat format;
        if (signature.isValid())
            format.setProperty(blockProperty, signature);
        return format;
    };
    bool first = true;
    TextParagraph::walk(string, [&](qsizetype, const TextParagraph &paragraph) {
        const QTextBlockFormat format = blockFormat(text.attribute(markup.block, paragraph.start));
        // A cleared document still has one empty block, so the first paragraph takes that one
        // over. Inserting a block for it too would leave an empty line on top.
        if (first)
            cursor.setBlockFormat(format);
        else
            cursor.insertBlock(format, QTextCharFormat());
        first = false;
        for (const AttributedText::Stretch &stretch :
             text.stretches(paragraph.start, paragraph.contentEnd - paragraph.start)) {
            // Each run starts from an empty format, so a key missing from this stretch cannot leak
            // in from the one before.
            QTextCharFormat run;
            for (const RunKey &key : kRunKeys) {
                const auto it = stretch.attributes.constFind(key.name.toString());
                if (it != stretch.attributes.cend())
                    run.setProperty(key.property, DocTextDocument::propertyValue(*it));
            }
            cursor.insertText(string.mid(stretch.start, stretch.length), run);
        }
        return false;
    });
    // "a\n" needs two blocks, "a" and an empty one. The empty one has no character of its own, so
    // its signature is read from the break before it.
    if (!string.isEmpty() && TextParagraph::endsParagraph(string.back())) {
        const QVariant next = text.attribute(markup.next, string.size() - 1);
        cursor.insertBlock(blockFormat(next), QTextCharFormat());
    }
    cursor.endEditBlock();
    document->setUndoRedoEnabled(undo);
}

AttributedText DocTextDocument::attributedText(const QTextDocument *document)
{
    AttributedText result;
    if (!document)
        return result;
    const DocMarkup &markup = DocMarkup::shared();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QVariant signature = block.blockFormat().property(blockProperty);
        QVariantMap paragraph;
        if (signature.isValid())
            paragraph.insert(markup.block, signature);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QVariantMap attributes = paragraph;
            const QTextCharFormat format = fragment.charFormat();
            for (const RunKey &key : kRunKeys) {
                if (format.hasProperty(key.property))
                    attributes.insert(key.name.toString(), format.property(key.property));
            }
            result.append(fragment.text(), attributes);
        }
        // The last block adds no line break, so blocks "a" and "b" give "a\nb", and a single empty
        // block gives an empty text.
        const QTextBlock next = block.next();
        if (!next.isValid())
            break;
        // A length of 1 counts only the block's own separator, meaning the block is empty.
        if (next == document->lastBlock() && next.length() == 1) {
            const QVariant following = next.blockFormat().property(blockProperty);
            if (following.isValid())
                paragraph.insert(markup.next, following);
        }
        result.append(u"\n"_s, paragraph);
    }
    return result;
}

void DocTextDocument::load(QTextDocument *document, const SummaryDocument &content)
{
    setAttributedText(document, DocMarkup::shared().attributedString(content.blocks));
    // One block without text leaves no character to carry its format: its block takes it directly.
    if (document && document->isEmpty() && !content.blocks.empty()) {
        QTextCursor cursor(document);
        QTextBlockFormat format;
        format.setProperty(blockProperty, BlockInfo::fromBlock(content.blocks.front()).signature());
        const bool undo = document->isUndoRedoEnabled();
        document->setUndoRedoEnabled(false);
        cursor.setBlockFormat(format);
        document->setUndoRedoEnabled(undo);
    }
}

SummaryDocument DocTextDocument::document(const QTextDocument *document)
{
    const AttributedText text = attributedText(document);
    std::optional<BlockInfo> typing;
    // Only an empty text needs the first block's format passed along; otherwise the signatures are
    // already on the characters.
    if (text.isEmpty() && document)
        typing = DocStyle::blockInfo(document->firstBlock());
    return DocMarkup::shared().blocks(text, typing);
}

} // namespace pelko
