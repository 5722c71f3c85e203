/*
 * Turns left-button drags and selection keys in one window into the chat's quote. An
 * application-wide event filter remembers a press inside the probe, and the release queues a
 * capture with the vertical band between the two points; keys queue one without a band. The
 * capture collects selected lines from the window's widgets, orders them by height and passes them
 * to ChatQuoteState. It does nothing until setProjectID has given a project, and setSegments
 * supplies the lines that a quote's start time is looked up in. The filter only observes: it
 * returns false on every path.
 */
#include "ui/transcript/transcript_quote_source.h"

#include "ai/chat_quote_state.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>

namespace pelko {

TranscriptQuoteSource::TranscriptQuoteSource(QWidget *probe) : QObject(probe), m_probe(probe)
{
    // Mouse and key events go to whichever widget is under the pointer or has focus, often a child
    // of the list, so a filter on the probe alone would miss them.
    qApp->installEventFilter(this);
}

TranscriptQuoteSource::~TranscriptQuoteSource()
{
    // qApp is null once the application object is gone.
    if (qApp)
        qApp->removeEventFilter(this);
}

void TranscriptQuoteSource::setProjectID(const std::optional<QUuid> &projectID)
{
    // m_projectID starts out empty, so without the flag a first call with nullopt would look like
    // no change and skip keepOnlyFor.
    if (!m_hasProjectID || projectID != m_projectID)
        ChatQuoteState::shared().keepOnlyFor(projectID);
    m_hasProjectID = true;
    m_projectID = projectID;
}

void TranscriptQuoteSource::setSegments(const QList<TranscriptSegment> &segments)
{
    m_segments = segments;
}

QRectF TranscriptQuoteSource::probeFrame() const
{
    return QRectF(m_probe->mapTo(m_probe->window(), QPoint(0, 0)), QSizeF(m_probe->size()));
}

bool TranscriptQuoteSource::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::KeyRelease)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !m_probe || !m_probe->window() || widget->window() != m_probe->window())
        return false;
    if (type == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool selectionKey = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right
                               || key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_A;
        if (selectionKey && (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) && !key->isAutoRepeat())
            schedule(std::nullopt, true);
        return false;
    }
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QPointF at = QPointF(widget->mapTo(widget->window(), QPoint(0, 0))) + mouse->position();
    if (type == QEvent::MouseButtonPress) {
        // A press that an ignoring child passes up to its parent arrives again at the same place.
        m_downPoint = probeFrame().contains(at) ? std::optional<QPointF>(at) : std::nullopt;
        return false;
    }
    // Taking the point out means one press yields at most one capture, even if the release is
    // passed on to a parent. Pressing at y 300 and releasing at y 120 gives the band 120 to 300.
    if (const std::optional<QPointF> down = std::exchange(m_downPoint, std::nullopt))
        schedule(std::pair{std::min(down->y(), at.y()), std::max(down->y(), at.y())}, false);
    return false;
}

void TranscriptQuoteSource::schedule(std::optional<std::pair<qreal, qreal>> band, bool keyboard)
{
    // With `this` as context, Qt drops the queued call if the source is destroyed first.
    QMetaObject::invokeMethod(this, [this, band, keyboard] { capture(band, keyboard); }, Qt::QueuedConnection);
}

std::optional<double> TranscriptQuoteSource::startOf(const QString &fullText, const QList<TranscriptSegment> &segments)
{
    for (const TranscriptSegment &segment : segments) {
        // Every string contains the empty one, so an empty fullText may match only a line whose
        // text is empty too.
        if (segment.text == fullText || (!fullText.isEmpty() && segment.text.contains(fullText)))
            return segment.start;
    }
    return std::nullopt;
}

void TranscriptQuoteSource::capture(std::optional<std::pair<qreal, qreal>> band, bool keyboard)
{
    if (!m_probe || !m_probe->window() || !m_projectID)
        return;
    // Lines picked whole by a marquee or a handle are quoted by the list itself; the release that ends such a
    // gesture is no text selection and must not take that quote away.
    if (!keyboard) {
        if (const auto *own = dynamic_cast<const TranscriptTextLines *>(m_probe.data());
            own && own->pressPickedWholeLines())
            return;
    }
    const QRectF frame = probeFrame();
    QList<TranscriptTextLines::Line> found;
    // TranscriptTextLines is no QObject, so findChildren cannot search for it; each widget is cast
    // instead.
    for (const QWidget *widget : m_probe->window()->findChildren<QWidget *>()) {
        const auto *lines = dynamic_cast<const TranscriptTextLines *>(widget);
        if (!lines || !widget->isVisible())
            continue;
        for (const TranscriptTextLines::Line &line : lines->selectedTextLines()) {
            if (!line.frame.intersects(frame) || line.selected.trimmed().isEmpty())
                continue;
            // With a band of 120 to 180 and a tolerance of 2, a line ending at 118 is kept and one
            // ending at 117 is skipped.
            if (!keyboard && band
                && (line.frame.bottom() < band->first - kBandTolerance
                    || line.frame.top() > band->second + kBandTolerance))
                continue;
            found.append(line);
        }
    }
    if (found.isEmpty()) {
        if (!keyboard)
            ChatQuoteState::shared().clearQuote(m_projectID);
        return;
    }
    // Widgets are visited in child order, not by position. The sort puts the top line first, which
    // decides the quote's start; lines of equal height keep their order.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return a.frame.top() < b.frame.top(); });
    QStringList texts;
    QStringList rows;
    for (const TranscriptTextLines::Line &line : found) {
        texts.append(line.selected);
        rows.append(line.full);
    }
    ChatQuoteState::shared().setQuote(
        {*m_projectID, texts.join(u'\n'), startOf(found.first().full, m_segments), rows});
}

} // namespace pelko
