#pragma once
// The playback bar of a recording's page: play/pause button, elapsed time, scrubber, total duration.
#include <QUuid>
#include <QWidget>

class QLabel;

namespace pelko {

class PlaybackScrubber;
class PlayGlyph;
class StyledButton;
class TranscriptPlayer;

class TranscriptPlayControl : public QWidget
{
    Q_OBJECT
public:
    // The page gives the shared player; tests give their own.
    explicit TranscriptPlayControl(TranscriptPlayer &player, QWidget *parent = nullptr);

    // Whether the bar belongs on the page of `projectID`: the player holds it and can play it.
    static bool isAvailable(const QUuid &projectID);
    static bool isAvailable(const QUuid &projectID, const TranscriptPlayer &player);

    void togglePlayback();

    StyledButton *playButton() const { return m_button; }
    PlayGlyph *glyph() const { return m_glyph; }
    PlaybackScrubber *scrubber() const { return m_scrubber; }
    QString elapsedText() const;
    QString totalText() const;

private:
    void refresh();

    TranscriptPlayer &m_player;
    StyledButton *m_button;
    PlayGlyph *m_glyph;
    QLabel *m_elapsed;
    PlaybackScrubber *m_scrubber;
    QLabel *m_total;
};

} // namespace pelko
