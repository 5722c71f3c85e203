#pragma once
// The symbol of the play button: play or pause, or a small loader while the recording's audio is being fetched.
#include <QWidget>

namespace pelko {

class PelkoLoader;
class TranscriptPlayer;

class PlayGlyph : public QWidget
{
    Q_OBJECT
public:
    explicit PlayGlyph(qreal size, TranscriptPlayer &player, QWidget *parent = nullptr);

    bool showsLoader() const;
    QString symbolName() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();

    qreal m_size;
    TranscriptPlayer &m_player;
    PelkoLoader *m_loader;
};

} // namespace pelko
