#pragma once
// A microphone whose head fills from the bottom up with the input level: the outline with the filled symbol over
// it, the filled one showing only through a rectangle that grows upward from 62 % of the symbol's height.
#include <QList>
#include <QWidget>

class QVariantAnimation;

namespace pelko {

class AudioInputMicrophoneGlyph : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kSymbolScale = 0.46;
    static constexpr int kAnimationMilliseconds = 120;

    explicit AudioInputMicrophoneGlyph(QWidget *parent = nullptr);

    float level() const { return m_level; }
    void setLevel(float level);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    // The level being drawn now, on its way to displayedLevel().
    qreal drawnLevel() const { return m_drawn; }

    // `level` within 0 ... 1 while `active`, else 0.
    static qreal displayedLevel(float level, bool active);
    // The last of `levels`, 0 for none.
    static float latestLevel(const QList<float> &levels);
    // The whole percent the level reads as.
    static int percent(qreal displayedLevel);
    // The part of the filled symbol that shows, inside the symbol's own bounds of `symbol`.
    static QRectF fillRect(const QSizeF &symbol, qreal displayedLevel);

    QSize sizeHint() const override { return QSize(84, 84); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void levelDidChange();

    float m_level = 0;
    bool m_active = false;
    qreal m_drawn = 0;
    QVariantAnimation *m_animation;
};

} // namespace pelko
