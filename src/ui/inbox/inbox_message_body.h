#pragma once
// The body of a message from the maker's server, written in a light line-based Markdown: every line is a blank, a
// divider, a heading, a list item or a paragraph line on its own (no nesting, code, quotes or tables), and inline
// emphasis, strong emphasis, strikethrough and links inside. Server text is never read as HTML: markup in it is
// drawn as the characters it is. Links survive only to the maker's web site (or a sub-domain) and the
// application's own links; a click opens them the way a notice's link opens.
#include "core/styled_text.h"
#include "ui/kit/adaptive_color.h"

#include <QList>
#include <QString>
#include <QTextBrowser>
#include <QWidget>
#include <optional>

class QTextDocument;

namespace pelko {

// The inline text of a body line or a preview: spaces just inside "** word **" dropped so it reads as strong, then
// safe inline Markdown with the maker's web domain as the one allowed link host.
StyledText inboxInlineMarkdown(const QString &text);
// "**" pairs on one line lose the spaces and tabs just inside them unless a backslash or another asterisk touches
// the pair from outside.
QString normalizedBoldMarkers(const QString &text);

// One piece of inline text as the body draws it: selectable, never scrolling, as tall as its text at its width.
class InboxInlineText : public QTextBrowser
{
    Q_OBJECT
public:
    InboxInlineText(const QString &text, bool heading, qreal fontSize, qreal lineSpacing, qreal letterSpacing,
                    QWidget *parent = nullptr);

    // The runs as styled text: bold for a heading or a strong run, italic, struck through, links as anchors; the
    // heading 2 points larger, every size 1 point smaller in the dark look; tracking `letterSpacing` and
    // `lineSpacing` between lines. No colour is set on the text.
    static void buildDocument(QTextDocument &document, const StyledText &text, bool heading, qreal fontSize,
                              qreal lineSpacing, qreal letterSpacing, bool dark);

    // Shows `text` as it is, without reading Markdown (a title).
    void setStyledText(const StyledText &text);
    const StyledText &styledText() const { return m_text; }
    // At most `lines` lines are shown (0: all), the rest cut off; used by previews.
    void setLineLimit(int lines);
    // The text's colour in place of the primary label colour.
    void setTextColor(const AdaptiveColor &color);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();

    StyledText m_text;
    bool m_heading;
    qreal m_fontSize;
    qreal m_lineSpacing;
    qreal m_letterSpacing;
    int m_lineLimit = 0;
    std::optional<AdaptiveColor> m_color;
};

class InboxMessageBody : public QWidget
{
    Q_OBJECT
public:
    struct Block {
        enum class Kind : quint8 { paragraph, heading, listItem, divider };
        Kind kind = Kind::paragraph;
        QString text;   // paragraph lines joined with "\n", the heading, or the item's text
        QString marker; // list items only: "•" for every bullet, a number's marker as written
        int indent = 0; // list items only: leading spaces, at most 12

        bool operator==(const Block &) const = default;
    };

    static constexpr int kMaxIndent = 12;
    static constexpr int kMaxParagraphIndent = 16;
    static constexpr qreal kIndentStep = 3;
    static constexpr qreal kMarkerSpacing = 7;

    InboxMessageBody(const QString &source, qreal fontSize, qreal lineSpacing, qreal paragraphSpacing,
                     qreal letterSpacing, QWidget *parent = nullptr);

    // The blocks of a body, in order. Line ends of any kind read as "\n" and a tab as four spaces.
    static QList<Block> blocks(const QString &source);

    const QString &source() const { return m_source; }
    // The view of one block, at the body's sizes.
    QWidget *blockView(const Block &block);
    QWidget *inlineText(const QString &text, bool heading);
    QWidget *listItemRow(const QString &marker, const QString &text, int indent);

private:
    QString m_source;
    qreal m_fontSize;
    qreal m_lineSpacing;
    qreal m_letterSpacing;
};

} // namespace pelko
