/*
 * Turns styled runs into a text document and measures it for the layout around it. render stores
 * its inputs and calls rebuild, which also runs by itself when the colours change. rebuild
 * replaces the shown document when both the key and the resulting HTML differ, because replacing
 * it drops the selection. Height queries go through sizeFor, which lays out the live document and
 * then puts its earlier width back.
 */
#include "ui/chat/selectable_answer_text.h"

#include "ui/editor/doc_style.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/arrow_overlay.h"
#include "ui/kit/selectable_text.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>
#include <cmath>
#include <limits>

namespace pelko {

namespace selectable_answer_text_detail {

QFont monospaced(qreal size, FontWeight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Qt takes whole pixels and rejects sizes of 0 or less, so 12.5 becomes 13 and anything below
    // 1 becomes 1.
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setWeight(QFont::Weight(cssWeight(weight)));
    return font;
}

QFont runFont(const TextRun &run, const QFont &base, qreal size)
{
    QFont font = base;
    // Bold code has to be tested first; either single test below would also match it and lose the
    // other style.
    if (run.bold && run.code)
        font = monospaced(size, FontWeight::bold);
    else if (run.bold)
        font = makeAppFont(false, size, FontWeight::bold);
    else if (run.code)
        font = monospaced(size, FontWeight::regular);
    if (run.italic)
        font.setItalic(true);
    return font;
}

ColorScheme scheme(bool dark)
{
    return dark ? ColorScheme::dark : ColorScheme::light;
}

} // namespace selectable_answer_text_detail

SelectableAnswerText::SelectableAnswerText(QWidget *parent) : QTextBrowser(parent)
{
    setUpSelectableText(this);
    connect(this, &QTextBrowser::anchorClicked, this, &SelectableAnswerText::linkClicked);
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, &SelectableAnswerText::rebuild);
    applyColors();
}

void SelectableAnswerText::render(const StyledText &text, qreal size, qreal lineSpacing,
                                  std::function<void(const QUrl &)> openURL)
{
    // An empty function is replaced by one that does nothing, so linkClicked can call m_open
    // without a test.
    m_open = openURL ? std::move(openURL) : [](const QUrl &) {};
    m_text = text;
    m_size = size;
    m_lineSpacing = lineSpacing;
    rebuild();
}

void SelectableAnswerText::rebuild()
{
    const QString theme = ThemeStore::shared().current().id;
    if (m_themeID != theme) {
        m_themeID = theme;
        applyColors();
        viewport()->update();
    }
    const bool dark = Appearance::currentColorScheme() == ColorScheme::dark;
    Key key{m_text, m_size, dark, m_lineSpacing, theme};
    // An unchanged key leaves the document alone, and with it the user's selection.
    if (m_key == key)
        return;
    m_key = std::move(key);

    // The text is built aside first. When a new key gives the same HTML, the shown document and
    // its selection stay; the key is already stored, so the next equal render stops at the test
    // above. In the dark look a size of 15 is built at 14.
    QTextDocument built;
    buildDisplayText(built, m_text, dark ? m_size - 1 : m_size, m_lineSpacing, dark);
    if (built.toHtml() == document()->toHtml())
        return;
    document()->clear();
    buildDisplayText(*document(), m_text, dark ? m_size - 1 : m_size, m_lineSpacing, dark);
    // The view's caret moved along with the inserted text; at the end it would scroll the answer to its bottom.
    moveCursor(QTextCursor::Start);
    // The height depends on the text, so the layout has to ask for it again.
    updateGeometry();
}

void SelectableAnswerText::applyColors()
{
    QPalette palette = this->palette();
    const ColorScheme scheme = Appearance::currentColorScheme();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Highlight, DocStyle::accentSoft().resolved(scheme));
    palette.setColor(QPalette::HighlightedText, primaryTextColor().resolved(scheme));
    palette.setColor(QPalette::Link, DocStyle::accent().resolved(scheme));
    setPalette(palette);
}

// Text goes in at the start of the document, so it must arrive empty; rebuild clears the shown one
// first.
void SelectableAnswerText::buildDisplayText(QTextDocument &document, const StyledText &text, qreal size,
                                            qreal lineSpacing, bool dark)
{
    using namespace selectable_answer_text_detail;
    document.setDocumentMargin(0);
    QFont base = makeAppFont(dark, size, FontWeight::regular);
    document.setDefaultFont(base);
    const QColor label = primaryTextColor().resolved(scheme(dark));
    const QColor link = DocStyle::accent().resolved(scheme(dark));

    QTextBlockFormat paragraph;
    paragraph.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    QTextCursor cursor(&document);
    // A new document already holds one block, which insertBlock never formats; without this the
    // first paragraph would lack the line spacing.
    cursor.setBlockFormat(paragraph);
    for (const TextRun &run : text.runs()) {
        QTextCharFormat format;
        format.setFont(runFont(run, base, size));
        format.setForeground(label);
        if (run.hasLink()) {
            format.setAnchor(true);
            format.setAnchorHref(run.link.toString());
            format.setForeground(link);
            format.setFontUnderline(false);
        }
        // Line feeds become paragraphs: "a\nb" gives two blocks, and a lone "\n" gives one break
        // and no text. A run without a line feed continues the current paragraph, since the cursor
        // stays where the last run ended.
        const QStringList lines = run.text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                cursor.insertBlock(paragraph, format);
            if (!lines.at(i).isEmpty())
                cursor.insertText(lines.at(i), format);
        }
    }
}

std::optional<QSize> SelectableAnswerText::sizeFor(std::optional<qreal> proposedWidth)
{
    const qreal width = proposedWidth.value_or(kDefaultWidth);
    if (width <= 0)
        return std::nullopt;
    QTextDocument *doc = document();
    const qreal previous = doc->textWidth();
    if (previous != width)
        doc->setTextWidth(width);
    const qreal height = doc->documentLayout()->documentSize().height();
    // Measuring for another width must not leave the shown text laid out at it.
    if (previous != width && previous > 0)
        doc->setTextWidth(previous);
    // Rounding up keeps the last line from being cut: a height of 40.2 gives 41.
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

int SelectableAnswerText::heightForWidth(int width) const
{
    // The cast is needed because measuring sets the document's width for a moment. A width of 0 or
    // less gives -1.
    const std::optional<QSize> size = const_cast<SelectableAnswerText *>(this)->sizeFor(qreal(width));
    return size ? size->height() : -1;
}

QSize SelectableAnswerText::sizeHint() const
{
    // Before the first layout there may be no width, so the hint is measured at 320.
    const int width = this->width() > 0 ? this->width() : int(kDefaultWidth);
    return {width, heightForWidth(width)};
}

void SelectableAnswerText::wheelEvent(QWheelEvent *event)
{
    // The chat list scrolls, never the answer.
    event->ignore();
}

void SelectableAnswerText::mouseMoveEvent(QMouseEvent *event)
{
    if (ArrowOverlayHostingView::hitsOverlay(viewport(), event)) {
        viewport()->setCursor(Qt::ArrowCursor);
        // The base class is left out here, as it would set its own text or link cursor again.
        event->accept();
        return;
    }
    QTextBrowser::mouseMoveEvent(event);
}

void SelectableAnswerText::linkClicked(const QUrl &url)
{
    // The browser never navigates (openLinks is off); a link that forms no URL is swallowed all the same.
    if (url.isValid() && !url.isEmpty())
        m_open(url);
}

} // namespace pelko
