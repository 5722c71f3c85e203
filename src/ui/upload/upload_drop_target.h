#pragma once
// The upload page's places that take a dropped file: the drop area and the pending row. Each hands a drop to the
// page and lies on a rounded panel, which the drop area tints while a drag hovers over it.
#include <QWidget>

class QHBoxLayout;
class QVariantAnimation;

namespace pelko {

class UploadView;

class UploadDropTarget : public QWidget
{
    Q_OBJECT
public:
    // `highlights`: the fill turns to the selected tint while a drag hovers.
    UploadDropTarget(UploadView &page, qreal cornerRadius, qreal padding, bool highlights, QWidget *parent = nullptr);

    bool isTargeted() const { return m_targeted; }
    QHBoxLayout *contentLayout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setTargeted(bool targeted);

    UploadView &m_page;
    qreal m_cornerRadius;
    bool m_highlights;
    bool m_targeted = false;
    // 0 resting, 1 targeted, moving between on the standard spring's curve.
    qreal m_tint = 0;
    QVariantAnimation *m_animation;
    QHBoxLayout *m_layout;
};

} // namespace pelko
