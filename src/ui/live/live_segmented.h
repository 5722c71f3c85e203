#pragma once
// A capsule of segment buttons on glass, with a brand pill under the chosen one that slides and resizes to the next
// choice on the shared press spring. Labels shrink, down to a smallest scale, when the capsule is given less room
// than they ask, and are cut short only below it; an index that is no segment's chooses none and shows no pill.
// Titles are drawn as plain text. Each switch moves its own pill. A pressed segment, its pill with it, dips and
// springs back as a bounce button does. With reduce motion on the pill and the segments stand still.
#include <QStringList>
#include <QWidget>

namespace pelko {

class PressBounce;
class SpringAnimation;

class LiveSegmented : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 30;

    LiveSegmented(const QStringList &items, qreal hPad, qreal minScale, QWidget *parent = nullptr);

    QStringList items() const { return m_items; }
    int selection() const { return m_selection; }
    // Moves the pill, sliding it while the switch is on screen; reports selectionChanged when the index differs.
    void setSelection(int index);
    qreal hPad() const { return m_hPad; }
    qreal minScale() const { return m_minScale; }
    // The width the labels ask at full scale, and the scale they get at the present width.
    int naturalWidth() const;
    qreal labelScale() const;
    // Where segment `index` lies at the present width.
    QRectF segmentRect(int index) const;
    // Where the pill is drawn now: on its way while it slides, empty while nothing is chosen.
    QRectF pillRect() const;
    bool isSliding() const;
    // The title of segment `index` as drawn at the present width (cut short with "…" below the smallest scale).
    QString shownTitle(int index) const;
    // The press bounce's scale of segment `index` about its centre: 1 at rest.
    qreal segmentScale(int index) const;

    QSize sizeHint() const override { return QSize(naturalWidth(), kHeight); }
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A segment was clicked, the chosen one too; the selection is already that segment.
    void activated(int index);
    void selectionChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // The left and right arrows choose the segment beside the chosen one, as a click on it does.
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<qreal> labelWidths() const;
    int segmentAt(const QPointF &point) const;
    bool isChosen(int index) const { return index >= 0 && index < m_items.size(); }

    QStringList m_items;
    qreal m_hPad;
    qreal m_minScale;
    int m_selection = -1;
    // The pill while it slides.
    QRectF m_pill;
    SpringAnimation *m_slide;
    // One bounce per switch, on the segment pressed last.
    PressBounce *m_bounce;
    int m_bounced = -1;
    bool m_reduceMotion = false;
};

} // namespace pelko
