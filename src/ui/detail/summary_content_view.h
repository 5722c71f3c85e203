#pragma once
// A recording's structured AI summary as one read-only column of headed blocks: overview, topic sections with
// key points and details, timeline, core conclusion, decisions and action items. Every text row carries the
// anchor find-in-page names it by; items with a known source show a chip that jumps to the transcript.
#include "model/meeting_summary.h"
#include "model/summary_style.h"
#include "model/transcript_segment.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

namespace pelko {

// The id of the transcript line at `position`; the position itself when no line is there. Summary jumps carry
// positions, while the transcript scrolls by line id.
qint64 transcriptLineId(const QList<TranscriptSegment> &segments, qint64 position);

class TimeChip : public QAbstractButton
{
    Q_OBJECT
public:
    TimeChip(const QString &label, std::function<void()> action, QWidget *parent = nullptr);

    QString label() const { return text(); }
    bool hovering() const { return m_hovering; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hovering = false;
};

class SummaryContentView : public QWidget
{
    Q_OBJECT
public:
    SummaryContentView(const MeetingSummary &summary, const QList<TranscriptSegment> &segments, SummaryStyle style,
                       std::function<void(qint64)> onJump, QWidget *parent = nullptr);

    // The chip label of transcript source `n`: the line's start as a clock, else "p." and its page, else none.
    static std::optional<QString> sourceLabel(const QList<TranscriptSegment> &segments, qint64 n);
    std::optional<QString> sourceLabel(qint64 n) const { return sourceLabel(m_segments, n); }

    // The headings of the blocks shown, in order.
    QStringList blockHeadings() const { return m_headings; }

private:
    void addBlock(const QString &heading, QWidget *content);
    QWidget *sourcedRow(const QString &anchor, const QString &text, const QList<qint64> &sources,
                        const QString &bullet);

    QList<TranscriptSegment> m_segments;
    std::function<void(qint64)> m_onJump;
    QStringList m_headings;
};

} // namespace pelko
