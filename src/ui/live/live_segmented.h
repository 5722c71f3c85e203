#pragma once
// A capsule of segment buttons with a brand highlight that slides to the chosen one. Labels shrink, down to a
// smallest scale, when the capsule is given less room than they ask; an index that is no segment's chooses none.
#include <QStringList>
#include <QWidget>

class QVariantAnimation;

namespace pelko {

class LiveSegmented : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 30;

    LiveSegmented(const QStringList &items, qreal hPad, qreal minScale, QWidget *parent = nullptr);

    QStringList items() const { return m_items; }
    int selection() const { return m_selection; }
    // Moves the highlight; does not report a choice.
    void setSelection(int index);
    qreal hPad() const { return m_hPad; }
    qreal minScale() const { return m_minScale; }
    // The width the labels ask at full scale, and the scale they get at the present width.
    int naturalWidth() const;
    qreal labelScale() const;
    // Where segment `index` lies at the present width.
    QRectF segmentRect(int index) const;

    QSize sizeHint() const override { return QSize(naturalWidth(), kHeight); }
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A segment was clicked; the owner decides what the selection becomes.
    void activated(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QList<qreal> labelWidths() const;

    QStringList m_items;
    qreal m_hPad;
    qreal m_minScale;
    int m_selection = -1;
    // The highlight's left edge and width while it slides.
    QRectF m_highlight;
    QVariantAnimation *m_slide;
};

} // namespace pelko
