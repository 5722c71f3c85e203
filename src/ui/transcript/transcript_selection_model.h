#pragma once
// The multi-line selection of one transcript list: the selected lines, the frames of the rows that are laid out
// (what a marquee can reach), the marquee while a drag is under way, the hovered row, and the model of the
// floating toolbar (Ask AI and copy only) shown under a selection. Each list makes one and keeps it for its
// lifetime. Setters tell observers only of a real change; a row's frame report always does.
#include "model/transcript_segment.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QUuid>
#include <optional>

class QPainter;
class QVariantAnimation;
class QWidget;

namespace pelko {

class FormatToolbarModel;
struct FormatAction;

class TranscriptSelectionModel : public QObject
{
    Q_OBJECT
public:
    // A drag selects only once it has moved this far from where it began.
    static constexpr qreal kMinimumDragDistance = 4;
    // Where the toolbar's top-left corner sits: right of the top row's left edge, below the bottom row.
    static constexpr qreal kToolbarInset = 70;
    static constexpr qreal kToolbarGap = 8;
    // The marquee fades out this long (ease-out) when the drag ends.
    static constexpr int kMarqueeFadeMs = 120;

    explicit TranscriptSelectionModel(QObject *parent = nullptr);
    ~TranscriptSelectionModel() override;

    const QSet<qint64> &selected() const { return m_selected; }
    void setSelected(const QSet<qint64> &selected);
    const QHash<qint64, QRectF> &frames() const { return m_frames; }
    void setFrames(const QHash<qint64, QRectF> &frames);
    // One row's frame, in the list's content coordinates; both always notify.
    void setFrame(qint64 id, const QRectF &frame);
    void removeFrame(qint64 id);
    const std::optional<QRectF> &marquee() const { return m_marquee; }
    void setMarquee(const std::optional<QRectF> &marquee);
    const std::optional<qint64> &hovering() const { return m_hovering; }
    void setHovering(const std::optional<qint64> &hovering);
    // Leaving a row clears the hover only when no other row has taken it since.
    void leaveRow(qint64 id);
    FormatToolbarModel &toolbar() const { return *m_toolbar; }

    // The marquee drag: a drag that has not gone kMinimumDragDistance from its start changes nothing; after that
    // every move replaces the selection by the framed rows the marquee touches.
    void dragTo(const QPointF &start, const QPointF &current);
    void endDrag();
    // The handle of a row: that row alone becomes the selection.
    void selectOnly(qint64 id);
    // Escape.
    void clear() { setSelected({}); }

    // The toolbar's top-left corner while it shows: no marquee, a selection, and a framed selected row.
    std::optional<QPointF> toolbarOrigin() const;
    // Shows `toolbar` (a child of the list's viewport) at its origin while it shows, hides it otherwise.
    void placeToolbar(QWidget &toolbar, qreal scrollTop) const;

    static QRectF marqueeRect(const QPointF &start, const QPointF &current);
    // The brand-coloured tint behind a selected row, and the marquee while a drag is under way.
    static void paintRowTint(QPainter &painter, const QRectF &frame);
    void paintMarquee(QPainter &painter) const;
    // The selected lines in list order, whatever order they were selected in.
    static QList<TranscriptSegment> selectedSegments(const QList<TranscriptSegment> &segments,
                                                     const QSet<qint64> &selected);
    // Texts joined by one line feed, nothing after the last; no times, no speakers.
    static QString linesText(const QList<TranscriptSegment> &lines);
    // The start of the first selected line.
    static std::optional<double> selectionStart(const QList<TranscriptSegment> &selectedLines);

    // The toolbar's Ask AI and copy over the selection of `segments` of recording `projectID`: a question goes to
    // the chat side panel (switched to chat and opened), a copy onto the clipboard. Other actions are ignored.
    void performSelectionAction(const FormatAction &action, const QUuid &projectID,
                                const QList<TranscriptSegment> &segments) const;
    // The chat quote after `selected` went from `before` to the current set.
    void offerQuote(const QSet<qint64> &before, const QUuid &projectID, const QList<TranscriptSegment> &segments) const;

Q_SIGNALS:
    // `before`: the selection before the change.
    void selectedChanged(const QSet<qint64> &before);
    void framesChanged();
    void marqueeChanged();
    void hoveringChanged();
    // The ended marquee's fade moved on: its list repaints.
    void marqueeFadeChanged();

private:
    QSet<qint64> m_selected;
    QHash<qint64, QRectF> m_frames;
    std::optional<QRectF> m_marquee;
    std::optional<qint64> m_hovering;
    bool m_dragging = false;
    std::optional<QRectF> m_fadingMarquee;
    QVariantAnimation *m_marqueeFade;
    FormatToolbarModel *m_toolbar;
};

} // namespace pelko
