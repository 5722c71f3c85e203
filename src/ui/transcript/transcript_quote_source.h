#pragma once
// Offers text the user selects in a transcript list to the chat as its quote. It watches the list's window: after
// a left-button release whose press began inside the list, and after Shift- or Ctrl-arrow and Ctrl-A key releases,
// it reads every line with selected text from the lists in that window (TranscriptTextLines), on the next turn of
// the event loop so that the list has handled the event first. The lines at the dragged height (or, for keys, all
// of them) become one quote, top line first, starting where the first transcript line showing the top line
// starts. A mouse gesture that leaves nothing selected removes the recording's quote; keys never do.
#include "model/transcript_segment.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QUuid>
#include <optional>

class QWidget;

namespace pelko {

// A list of transcript lines whose texts can be selected.
class TranscriptTextLines
{
public:
    struct Line {
        QRectF frame; // in the window's coordinates
        QString selected;
        QString full;
    };
    virtual ~TranscriptTextLines() = default;
    // The shown lines that hold selected text.
    virtual QList<Line> selectedTextLines() const = 0;
    // The last press in the list picked whole lines (a marquee or a handle), not text.
    virtual bool pressPickedWholeLines() const = 0;
};

class TranscriptQuoteSource : public QObject
{
    Q_OBJECT
public:
    // Lines reach into a mouse band with this much slack.
    static constexpr qreal kBandTolerance = 2;

    // `probe`: the list whose presses start a capture; it lives as long as this source.
    explicit TranscriptQuoteSource(QWidget *probe);
    ~TranscriptQuoteSource() override;

    // Another recording drops a quote of any other recording.
    void setProjectID(const std::optional<QUuid> &projectID);
    void setSegments(const QList<TranscriptSegment> &segments);

    // The start of the first line whose text is, or holds, `fullText`.
    static std::optional<double> startOf(const QString &fullText, const QList<TranscriptSegment> &segments);
    // Reads the window's selections now: with a band (top, bottom in window coordinates) only the lines reaching
    // into it; `keyboard` reads all and never clears.
    void capture(std::optional<std::pair<qreal, qreal>> band, bool keyboard);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRectF probeFrame() const;
    void schedule(std::optional<std::pair<qreal, qreal>> band, bool keyboard);

    QPointer<QWidget> m_probe;
    std::optional<QUuid> m_projectID;
    bool m_hasProjectID = false;
    QList<TranscriptSegment> m_segments;
    std::optional<QPointF> m_downPoint;
};

} // namespace pelko
