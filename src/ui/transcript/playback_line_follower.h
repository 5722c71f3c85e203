#pragma once
// An invisible view behind the transcript rows that reports the line at the playing position whenever it changes,
// so the list can mark that line and scroll to it. A player stopped at the very beginning marks no line.
#include "model/transcript_segment.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace pelko {

class TranscriptPlayer;

class PlaybackLineFollower : public QWidget
{
    Q_OBJECT
public:
    using OnChange = std::function<void(std::optional<qint64>)>;

    PlaybackLineFollower(TranscriptPlayer &player, QList<TranscriptSegment> segments, OnChange onChange,
                         QWidget *parent = nullptr);

    void setSegments(QList<TranscriptSegment> segments);
    std::optional<qint64> currentLine() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void follow();

    TranscriptPlayer &m_player;
    QList<TranscriptSegment> m_segments;
    OnChange m_onChange;
    bool m_shown = false;
    std::optional<qint64> m_reported;
};

} // namespace pelko
