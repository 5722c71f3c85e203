/*
 * Wraps, measures, hit-tests and paints one text with coloured ranges behind it. Measuring,
 * painting and looking up a point all go through wrapped(), so for the same font, width and
 * spacing they agree on the line breaks. Off the application's thread that method wraps anew at
 * each call; on it, a shared cache is asked first. The coloured ranges are worked out at each
 * paint and handed to the draw call, so a kept layout stays unchanged and can serve several
 * instances that show the same text.
 */
#include "ui/transcript/highlighted_text.h"

#include "ai/chat_quote_state.h"
#include "ui/editor/doc_style.h"

#include <QCache>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHashFunctions>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>
#include <QThread>
#include <QVector>
#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

namespace highlighted_text_detail {

struct Wrapped {
    Wrapped(const QString &text, const QFont &font) : layout(text, font) {}
    QTextLayout layout;
    qreal height = 0;
};

// Holds what decides the line breaks and the height. Query, selection and colour are left out, so
// changing them reuses the kept lines.
struct WrapKey {
    QString text;
    QFont font;
    qreal width = 0;
    qreal lineSpacing = 0;
    bool operator==(const WrapKey &) const = default;
};

// Equal keys must hash equally, so a field added to WrapKey belongs here too, or different wraps
// crowd into the same buckets.
size_t qHash(const WrapKey &key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.text, key.font, key.width, key.lineSpacing);
}

// Enough for the rows of a few screens of lines and their translations.
constexpr int kKeptWraps = 512;

// Atomic because layOut() may run on any thread.
std::atomic<quint64> &layoutCounter()
{
    static std::atomic<quint64> count{0};
    return count;
}

using WrapCache = QCache<WrapKey, std::shared_ptr<const Wrapped>>;

// The cache has no lock: keptWraps() hands it out on the application's thread only, and emptying
// it belongs on that thread too.
WrapCache &wrapCache()
{
    // Entries go in at the default cost of 1, so the limit counts texts, not their length.
    static WrapCache kept(kKeptWraps);
    return kept;
}

void emptyWrapCache()
{
    wrapCache().clear();
}

// The kept wraps, on the interface's thread only; none elsewhere.
WrapCache *keptWraps()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // Without an application, or on another thread, the caller gets null and wraps without
    // keeping.
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    // Emptied while the application still holds its fonts: a kept layout holds on to its font engines.
    static const bool emptiedAtExit = (qAddPostRoutine(&emptyWrapCache), true);
    // The static's initialiser runs once, so the clean-up routine is registered once, however
    // often this is called.
    Q_UNUSED(emptiedAtExit);
    return &wrapCache();
}

} // namespace highlighted_text_detail

HighlightedText::HighlightedText(QString text, std::optional<QString> anchor)
    : m_text(std::move(text)), m_anchor(std::move(anchor))
{
}

void HighlightedText::setSearch(const QString &query, const std::optional<QString> &activeAnchor)
{
    m_query = trimmedSearchQuery(query);
    m_activeAnchor = activeAnchor;
}

bool HighlightedText::isActive() const
{
    // Both anchors must be set: a text without an anchor is not active even when the page has no
    // active match either.
    return m_anchor && m_activeAnchor && *m_anchor == *m_activeAnchor;
}

qreal HighlightedText::layOut(QTextLayout &layout, qreal width, qreal lineSpacing)
{
    QTextOption option;
    // A word wider than the whole line is broken inside rather than left to run past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height() + lineSpacing;
    }
    layout.endLayout();
    // A bare tally that orders no other memory, so relaxed access is enough.
    highlighted_text_detail::layoutCounter().fetch_add(1, std::memory_order_relaxed);
    // The loop adds spacing after the last line too, so it is taken off again: three lines of 20
    // with spacing 4 give y = 72 and a height of 68.
    return layout.lineCount() > 0 ? y - lineSpacing : 0;
}

quint64 HighlightedText::layoutCount()
{
    return highlighted_text_detail::layoutCounter().load(std::memory_order_relaxed);
}

void HighlightedText::forgetWraps()
{
    highlighted_text_detail::emptyWrapCache();
}

std::shared_ptr<const highlighted_text_detail::Wrapped>
HighlightedText::wrapped(qreal width, const QFont &font, qreal lineSpacing) const
{
    using namespace highlighted_text_detail;
    WrapCache *kept = keptWraps();
    WrapKey key{m_text, font, width, lineSpacing};
    if (kept) {
        // The lookup also marks the entry as recently used. The shared pointer is copied out, so
        // the layout outlives an eviction while a caller still draws from it.
        if (const std::shared_ptr<const Wrapped> *found = kept->object(key))
            return *found;
    }
    auto made = std::make_shared<Wrapped>(m_text, font);
    made->height = layOut(made->layout, width, lineSpacing);
    if (kept)
        kept->insert(std::move(key), new std::shared_ptr<const Wrapped>(made));
    // The cache owns its own heap-made shared pointer, so dropping the entry does not touch the
    // one returned here.
    return made;
}

qreal HighlightedText::heightForWidth(qreal width, const QFont &font, qreal lineSpacing) const
{
    return wrapped(width, font, lineSpacing)->height;
}

qsizetype HighlightedText::offsetAt(const QPointF &point, qreal width, const QFont &font, qreal lineSpacing) const
{
    return offsetIn(wrapped(width, font, lineSpacing)->layout, point, lineSpacing);
}

// Goes down the lines to the first whose bottom lies below the point. A point above the text gives
// 0, one below the last line the text's end.
qsizetype HighlightedText::offsetIn(const QTextLayout &layout, const QPointF &point, qreal lineSpacing)
{
    if (layout.lineCount() == 0)
        return 0;
    if (point.y() < 0)
        return 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // The gap under a line counts as part of it: with height 20 and spacing 4, y = 22 still
        // falls in the first line.
        if (point.y() < line.y() + line.height() + lineSpacing)
            return line.xToCursor(point.x());
    }
    return layout.text().size();
}

QColor HighlightedText::selectionColor()
{
    QColor selection = QGuiApplication::palette().color(QPalette::Highlight);
    selection.setAlphaF(0.4f);
    return selection;
}

QColor HighlightedText::highlightColor(bool active, bool dark)
{
    // The system yellow; the texts of the current match in a strong wash, every other match in a pale one.
    QColor color = dark ? QColor(0xFFD60A) : QColor(0xFFCC00);
    color.setAlphaF(active ? 0.75f : 0.32f);
    return color;
}

// The order of appending is the order of drawing, so a later range covers an earlier one where
// they overlap.
QList<QTextLayout::FormatRange> HighlightedText::formats(bool dark) const
{
    QList<QTextLayout::FormatRange> formats;
    const auto mark = [&formats](qsizetype from, qsizetype length, const QColor &color) {
        QTextLayout::FormatRange range;
        range.start = int(from);
        range.length = int(length);
        range.format.setBackground(color);
        formats.append(range);
    };
    for (const auto &[from, to] : PageSearchQuery(m_query).ranges(m_text))
        mark(from, to - from, highlightColor(isActive(), dark));
    // The lines of the chat's quote that this text shows, over any find highlight.
    const AdaptiveColor soft = DocStyle::accentSoft();
    for (const QString &line : ChatQuoteState::shared().quotedLines(m_text)) {
        // A quoted line that is not found in the text as it stands is passed over.
        const qsizetype at = m_text.indexOf(line);
        if (at >= 0)
            mark(at, line.size(), dark ? soft.dark() : soft.light());
    }
    // An empty or reversed pair draws nothing.
    if (m_selection && m_selection->first < m_selection->second) {
        mark(m_selection->first, m_selection->second - m_selection->first, selectionColor());
    }
    return formats;
}

qreal HighlightedText::paint(QPainter &painter, const QPointF &topLeft, qreal width, const QFont &font,
                             const QColor &color, qreal lineSpacing) const
{
    // The appearance is read from the text colour: white text (lightness 1) means a dark page,
    // black text (0) a light one.
    const QList<QTextLayout::FormatRange> ranges = formats(color.lightnessF() > 0.5);
    const std::shared_ptr<const Wrapped> text = wrapped(width, font, lineSpacing);
    painter.save();
    // The ranges set backgrounds only, so the glyphs take their colour from this pen.
    painter.setPen(color);
    text->layout.draw(&painter, topLeft, QVector<QTextLayout::FormatRange>(ranges.begin(), ranges.end()));
    painter.restore();
    return text->height;
}

} // namespace pelko
