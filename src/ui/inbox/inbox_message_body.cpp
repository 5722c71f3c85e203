/*
 * Turns the source text of an inbox message into a column of widgets, and draws each piece of
 * inline text. The source is cut line by line into a flat list of blocks, and the constructor adds
 * one widget per block in source order. Text-bearing blocks end in the same inline widget, which
 * tidies the bold markers, parses the inline Markdown and fills its document run by run. Fonts and
 * colours depend on the light or dark look, so that widget keeps its parsed runs and refills the
 * document when the look changes. Height follows from width, measured on the laid-out lines.
 */
#include "ui/inbox/inbox_message_body.h"

#include "core/text_safety.h"
#include "notices/notice_api.h"
#include "platform/api_base_url.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/selectable_text.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"

#include <QAbstractTextDocumentLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace inbox_message_body_detail {

// Compiled once for the process (function-local statics are made thread-safely) and shared read-only after.
const QRegularExpression &headingPattern()
{
    // Four leading spaces, a seventh "#" or no space after the "#" leave the line a paragraph: "##
    // Fees" captures "Fees", "##Fees" does not match.
    static const QRegularExpression pattern(u"^ {0,3}#{1,6} +(.+)$"_s);
    return pattern;
}

const QRegularExpression &listItemPattern()
{
    // Captures the indent, the marker and the text. The space required after the marker keeps a
    // line starting with "**bold**" from being taken for a "*" item.
    static const QRegularExpression pattern(u"^( *)([-+*•]|\\d{1,9}[.)]) +(.+)$"_s);
    return pattern;
}

const QRegularExpression &boldMarkerPattern()
{
    // The captured text must end in a character that is neither an asterisk nor white space, so
    // trailing blanks fall outside the group and "** **" does not match at all.
    static const QRegularExpression pattern(u"(?<![\\\\*])\\*\\*[ \\t]*([^*\\n]*?[^*\\s])[ \\t]*\\*\\*(?!\\*)"_s);
    return pattern;
}

// The host of the maker's web site, lower-cased; none when its address is refused (then no link is kept).
QSet<QString> allowedLinkHosts()
{
    const auto origin = siteOrigin();
    if (!origin)
        return {};
    // The encoded form spells an international host name in ASCII. An address without a host gives
    // an empty set, not a set holding an empty string.
    const QString host = QUrl(*origin).host(QUrl::FullyEncoded).toLower();
    return host.isEmpty() ? QSet<QString>() : QSet<QString>{host};
}

bool isBlank(const QString &line)
{
    // An empty line counts as blank because the loop never runs. No-break and ideographic spaces
    // are in the separator category, so a line of only those is blank too.
    for (const QChar c : line) {
        if (c != u'\t' && c.category() != QChar::Separator_Space)
            return false;
    }
    return true;
}

QString trimmedSpaces(const QString &line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    const auto space = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    // The bound on both loops makes a line of nothing but spaces end as an empty string.
    while (start < end && space(line.at(start)))
        ++start;
    while (end > start && space(line.at(end - 1)))
        --end;
    return line.mid(start, end - start);
}

// A paragraph line keeps up to sixteen of its leading spaces, as spaces that the layout never collapses.
QString paragraphLine(const QString &line)
{
    qsizetype spaces = 0;
    while (spaces < line.size() && line.at(spaces) == u' ')
        ++spaces;
    // Only plain spaces are counted, and those beyond the limit are dropped: 20 leading spaces
    // become 16 no-break spaces.
    const qsizetype kept = std::min<qsizetype>(spaces, InboxMessageBody::kMaxParagraphIndent);
    return QString(kept, QChar(0x00A0)) + line.mid(spaces);
}

ColorScheme currentScheme()
{
    return Appearance::currentColorScheme();
}

} // namespace inbox_message_body_detail

QString normalizedBoldMarkers(const QString &text)
{
    QString result = text;
    // "\1" is the text between the markers without its edge blanks: "a ** b ** c" becomes "a **b**
    // c", and a pair that is already tight is rewritten to itself.
    result.replace(inbox_message_body_detail::boldMarkerPattern(), u"**\\1**"_s);
    return result;
}

StyledText inboxInlineMarkdown(const QString &text)
{
    // The markers have to be tidied before parsing, because Markdown does not read "** word **" as
    // strong.
    return safeMarkdown(normalizedBoldMarkers(text), inbox_message_body_detail::allowedLinkHosts());
}

// MARK: - Inline text

InboxInlineText::InboxInlineText(const QString &text, bool heading, qreal fontSize, qreal lineSpacing,
                                 qreal letterSpacing, QWidget *parent)
    : QTextBrowser(parent), m_text(inboxInlineMarkdown(text)), m_heading(heading), m_fontSize(fontSize),
      m_lineSpacing(lineSpacing), m_letterSpacing(letterSpacing)
{
    setUpSelectableText(this);
    // The current policy is read, changed in one direction and set back, so its vertical part and
    // flags stay as they were.
    QSizePolicy policy = sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Expanding);
    setSizePolicy(policy);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl &url) { openPopupLink(url); });
    // A repaint would not be enough here: font sizes and link colours are stored in the document's
    // formats, so it has to be filled again.
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, &InboxInlineText::rebuild);
    rebuild();
}

void InboxInlineText::buildDocument(QTextDocument &document, const StyledText &text, bool heading, qreal fontSize,
                                    qreal lineSpacing, qreal letterSpacing, bool dark)
{
    document.clear();
    document.setDocumentMargin(0);
    // With a font size of 17 a heading is 19 in the light look and 18 in the dark one; other text
    // is 17 and 16.
    const qreal size = (heading ? fontSize + 2 : fontSize) - (dark ? 1 : 0);
    QFont base = makeAppFont(dark, size, heading ? FontWeight::bold : FontWeight::regular);
    base.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    document.setDefaultFont(base);

    QTextBlockFormat block;
    block.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    QTextCursor cursor(&document);
    // A cleared document still has one empty block, which needs the line spacing set by hand;
    // later blocks receive it through insertBlock.
    cursor.setBlockFormat(block);
    for (const TextRun &run : text.runs()) {
        // The format takes over the whole font, so each run builds a complete one, tracking
        // included, instead of changing the document's default.
        QFont font = makeAppFont(dark, size, heading || run.bold ? FontWeight::bold : FontWeight::regular);
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
        font.setItalic(run.italic);
        font.setStrikeOut(run.strikethrough);
        QTextCharFormat format;
        format.setFont(font);
        if (run.hasLink()) {
            // Being an anchor does not alter how text is drawn, so the link colour is set on the
            // format itself.
            format.setAnchor(true);
            format.setAnchorHref(run.link.toString(QUrl::FullyEncoded));
            format.setForeground(themeBrandColor().resolved(dark ? ColorScheme::dark : ColorScheme::light));
        }
        // Inserted as plain characters: server markup stays the text it is.
        const QStringList lines = run.text.split(u'\n');
        // The first piece continues the current block, which lets neighbouring runs share a line.
        // "a\n\nb" starts two new blocks, and the empty one between them remains as an empty line.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                cursor.insertBlock(block, format);
            if (!lines.at(i).isEmpty())
                cursor.insertText(lines.at(i), format);
        }
    }
}

void InboxInlineText::rebuild()
{
    // Read once, so that the palette and the document are built for the same look.
    const ColorScheme scheme = inbox_message_body_detail::currentScheme();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    // Text outside links carries no colour in the document and is drawn in this palette colour.
    palette.setColor(QPalette::Text, m_color.value_or(primaryTextColor()).resolved(scheme));
    palette.setColor(QPalette::Link, themeBrandColor().resolved(scheme));
    palette.setColor(QPalette::Highlight, themeSelectedTint().resolved(scheme));
    palette.setColor(QPalette::HighlightedText, primaryTextColor().resolved(scheme));
    setPalette(palette);
    buildDocument(*document(), m_text, m_heading, m_fontSize, m_lineSpacing, m_letterSpacing,
                  scheme == ColorScheme::dark);
    moveCursor(QTextCursor::Start);
    // The new fonts or text may need another height, so the surrounding layout is told to ask
    // again.
    updateGeometry();
}

void InboxInlineText::setStyledText(const StyledText &text)
{
    m_text = text;
    rebuild();
}

void InboxInlineText::setLineLimit(int lines)
{
    // A negative limit becomes 0, which means no limit. The document keeps all its text; only the
    // height reported to the layout shrinks, hence no rebuild.
    m_lineLimit = std::max(0, lines);
    updateGeometry();
}

void InboxInlineText::setTextColor(const AdaptiveColor &color)
{
    // Kept unresolved, so each rebuild can pick the shade for the look of that moment.
    m_color = color;
    rebuild();
}

int InboxInlineText::heightForWidth(int width) const
{
    if (width <= 0)
        return 0;
    QTextDocument *doc = document();
    // Measuring lays out the live document at the asked width, so the width it had is remembered
    // and put back at the end.
    const qreal previous = doc->textWidth();
    doc->setTextWidth(width);
    // The bottom of the last line shown: the document's own height would add the line spacing once more
    // under the last line.
    doc->documentLayout()->documentSize();
    qreal bottom = 0;
    int count = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            // This leaves only the inner loop. Later blocks are still visited but stop at their
            // first line, because the count stays at the limit.
            if (m_lineLimit > 0 && count == m_lineLimit)
                break;
            const QTextLine line = layout->lineAt(i);
            // Line positions are relative to their block: a block at 40 with a line at 24 that is
            // 20 high ends at 84.
            bottom = std::max(bottom, layout->position().y() + line.y() + line.height());
            ++count;
        }
    }
    // Rounded up, because a height of 40.2 cut to 40 would clip the last line.
    const int height = int(std::ceil(bottom));
    // A document that had no width set yet keeps the measured one.
    if (previous > 0 && previous != width)
        doc->setTextWidth(previous);
    return height;
}

QSize InboxInlineText::sizeHint() const
{
    // Before the widget has a width, 320 stands in so that a height can be computed at all.
    const int width = this->width() > 0 ? this->width() : 320;
    return {width, heightForWidth(width)};
}

void InboxInlineText::wheelEvent(QWheelEvent *event)
{
    // The surrounding scroll view scrolls; the text never does.
    event->ignore();
}

void InboxInlineText::resizeEvent(QResizeEvent *event)
{
    QTextBrowser::resizeEvent(event);
    // A new width can wrap the text differently. The layout is asked again only when the height
    // differs, so the exchange ends once the wanted height is granted.
    const int wanted = heightForWidth(width());
    if (wanted != height())
        updateGeometry();
}

// MARK: - Body

InboxMessageBody::InboxMessageBody(const QString &source, qreal fontSize, qreal lineSpacing, qreal paragraphSpacing,
                                   qreal letterSpacing, QWidget *parent)
    : QWidget(parent), m_source(source), m_fontSize(fontSize), m_lineSpacing(lineSpacing),
      m_letterSpacing(letterSpacing)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(std::lround(paragraphSpacing)));
    // Building the views reads the font size and spacings from the members, which the initialiser
    // list has already set.
    for (const Block &block : blocks(source))
        column->addWidget(blockView(block));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QList<InboxMessageBody::Block> InboxMessageBody::blocks(const QString &source)
{
    namespace d = inbox_message_body_detail;
    QString text = source;
    // The pair must be replaced before the lone "\r"; otherwise each "\r\n" would become two line
    // ends, and the blank line between them would split paragraphs.
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    text.replace(u'\t', u"    "_s);

    QList<Block> result;
    QStringList pending;
    // Closes the paragraph being collected. With nothing pending it does nothing, so several blank
    // lines in a row add no empty blocks.
    const auto flush = [&] {
        if (pending.isEmpty())
            return;
        result.append(Block{Block::Kind::paragraph, pending.join(u'\n'), {}, 0});
        pending.clear();
    };
    for (const QString &line : text.split(u'\n')) {
        if (d::isBlank(line)) {
            flush();
            continue;
        }
        const QString trimmed = d::trimmedSpaces(line);
        // Exactly three characters are needed: "----" stays paragraph text, and "- - -" becomes a
        // list item with the text "- -".
        if (trimmed == u"---"_s || trimmed == u"***"_s || trimmed == u"___"_s) {
            flush();
            result.append(Block{Block::Kind::divider, {}, {}, 0});
            continue;
        }
        if (const QRegularExpressionMatch heading = d::headingPattern().match(line); heading.hasMatch()) {
            flush();
            result.append(Block{Block::Kind::heading, heading.captured(1), {}, 0});
            continue;
        }
        // "  3. Pay" gives indent 2, marker "3." and text "Pay". An item is one line long: plain
        // text on the next line starts a new paragraph.
        if (const QRegularExpressionMatch item = d::listItemPattern().match(line); item.hasMatch()) {
            flush();
            const QString marker = item.captured(2);
            const bool ordered = marker.at(0).isDigit();
            const int indent = int(std::min<qsizetype>(item.captured(1).size(), kMaxIndent));
            result.append(Block{Block::Kind::listItem, item.captured(3), ordered ? marker : u"•"_s, indent});
            continue;
        }
        // The untrimmed line is passed on, since its leading spaces are to be kept.
        pending.append(d::paragraphLine(line));
    }
    // A paragraph at the very end has no line after it to close it and would be lost without this
    // call.
    flush();
    return result;
}

QWidget *InboxMessageBody::blockView(const Block &block)
{
    switch (block.kind) {
    case Block::Kind::paragraph:
        return inlineText(block.text, false);
    case Block::Kind::heading:
        return inlineText(block.text, true);
    case Block::Kind::listItem:
        return listItemRow(block.marker, block.text, block.indent);
    // The divider is the one kind that leaves the switch; its line is built below.
    case Block::Kind::divider:
        break;
    }
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    // A half-transparent mid-grey is used in both looks, so the line needs no update when the
    // colours change.
    line->setStyleSheet(u"color: rgba(128, 128, 128, 0.35);"_s);
    return line;
}

QWidget *InboxMessageBody::inlineText(const QString &text, bool heading)
{
    return new InboxInlineText(text, heading, m_fontSize, m_lineSpacing, m_letterSpacing, this);
}

QWidget *InboxMessageBody::listItemRow(const QString &marker, const QString &text, int indent)
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    // The limit is applied again because this method is public and can be given an indent that
    // blocks() has not limited. An indent of 4 gives a margin of 12, the largest one 36.
    layout->setContentsMargins(int(std::lround(kIndentStep * std::clamp(indent, 0, kMaxIndent))), 0, 0, 0);
    layout->setSpacing(int(kMarkerSpacing));
    // The marker is shown exactly as written, never translated, and not read out.
    auto *label = new TextLabel(row);
    label->setTextFormat(Qt::PlainText);
    label->setText(marker);
    label->setAccessibleName(QString());
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    applyAppFont(label, m_fontSize, FontWeight::regular);
    // Aligned to the top, so the marker stays beside the first line when the item wraps.
    layout->addWidget(label, 0, Qt::AlignTop);
    layout->addWidget(new InboxInlineText(text, false, m_fontSize, m_lineSpacing, m_letterSpacing, row), 1);
    return row;
}

} // namespace pelko
